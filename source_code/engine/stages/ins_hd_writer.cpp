#include "engine/stages/ins_hd_writer.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <string>
#include <vector>

#include "engine/stages/ins_atomic_write.h"
#include "engine/product/sim_info.h"
#include "core/base/thread/UTL_threads.h"

namespace {

bool is_link_mode(uint16_t mode) { return (mode & 0xA000) == 0xA000; }

// Staged small files hold no descriptor, so a folder archive of a few thousand files is one
// batch; the cap bounds what a kill would leave for the next run to clean.
constexpr size_t k_batch_files = 4096;
constexpr size_t k_batch_open_files = 128;  // large files keep their descriptor until the commit

// The files of one download: links at once, regular files staged and committed in batches, so
// a folder archive of many small files pays for one sync per batch instead of one per file.
class record_writer {
public:
	record_writer(ins_file_result& out, const std::string& dest) : out_(out), dest_(dest), batch_(dest) {}
	~record_writer() { commit(); }

	void write(one_decoded_file& f, size_t result)
	{
		ins_err& err = out_.results[result].err;
		if (!sim_info.valid_index(f.index)) {
			INS_ERR_SET(err, err_from_errno(EINVAL), dest_, ins_stage_disk);
			return;
		}
		const file_version_struct& v = sim_info.files[f.index].cur();
		const time_t when = decoded_file_time(f);
		err_code_t e = 0;
		if (f.staged) {
			batch_.add(std::move(f.staged));  // written and checked by the decompressor
			staged_.push_back(result);
		} else if (is_link_mode(f.mode)) {
			e = ins_replace_with_link(dest_, v.path, std::string(f.data.begin(), f.data.end()), when);
			if (!e)
				done(f.index);
		} else {
			e = batch_.stage_file(v.path, f.data.data(), f.data.size(), f.mode ? (f.mode & 0x1FF) : -1, when);
			if (!e)
				staged_.push_back(result);
		}
		f.data.clear();
		f.data.shrink_to_fit();
		if (e)
			INS_ERR_SET(err, e, dest_ + v.path, ins_stage_disk);
		if (batch_.size() >= k_batch_files || batch_.open_files() >= k_batch_open_files)
			commit();
	}

	void commit()
	{
		const std::vector<err_code_t> results = batch_.commit();
		for (size_t i = 0; i < results.size(); ++i) {
			one_file_result& r = out_.results[staged_[i]];
			if (results[i])
				INS_ERR_SET(r.err, results[i], dest_ + sim_info.files[r.index].cur().path, ins_stage_disk);
			else
				done(r.index);
		}
		staged_.clear();
	}

private:
	// The local copy now matches: only once the file is in place.
	static void done(int index)
	{
		file_version_struct& v = sim_info.files[index].cur();
		v.sig_have = v.sig_want;
		v.local_ok = 1;
	}

	ins_file_result& out_;
	const std::string& dest_;
	ins_write_batch batch_;
	std::vector<size_t> staged_;  // out_.results index of each staged file
};

}  // namespace

time_t decoded_file_time(const one_decoded_file& f)
{
	// mktime reads the time zone file again at every call; the files of one archive mostly share
	// their date, so the last answer of this thread is kept.
	struct last_answer {
		int key[6] = {-1, -1, -1, -1, -1, -1};
		time_t when = 0;
	};
	thread_local last_answer last;
	const int key[6] = {f.tm_sec, f.tm_min, f.tm_hour, f.tm_mday, f.tm_mon, f.tm_year};
	if (std::equal(key, key + 6, last.key))
		return last.when;
	time_t now = time(nullptr);
	struct tm t;
	localtime_r(&now, &t);  // the fields the entry does not give
	t.tm_sec = f.tm_sec;
	t.tm_min = f.tm_min;
	t.tm_hour = f.tm_hour;
	t.tm_mday = f.tm_mday;
	t.tm_mon = f.tm_mon;
	t.tm_year = f.tm_year - 1900;
	t.tm_isdst = -1;
	time_t when = mktime(&t);
	if (when == static_cast<time_t>(-1))
		return now;
	std::copy(key, key + 6, last.key);
	last.when = when;
	return when;
}

ins_file_result* write_decoded_files(ins_decoded_file* in, const std::string& dest)
{
	auto* out = new ins_file_result;
	out->results.reserve(in->files.size());
	out->err = in->err;
	out->slots = in->slots;
	out->mirror = in->mirror;
	out->kept = std::move(in->kept);
	out->piece = in->piece;
	for (one_decoded_file& f : in->files) {
		one_file_result r;
		r.index = f.index;
		r.err = f.err;
		out->results.push_back(std::move(r));
	}
	{
		record_writer w(*out, dest);
		for (size_t i = 0; i < in->files.size(); ++i)
			if (!in->files[i].err.code)
				w.write(in->files[i], i);
	}
	delete in;
	return out;
}

int writer_thread_count() { return std::clamp(UTL_count_processors(), 1, 4); }

ins_hd_writer::ins_hd_writer(UTL_atomic_fifo<ins_decoded_file*>* in, UTL_atomic_fifo<ins_file_result*>* out,
                             std::string dest, ins_memory_gate* gate)
    : UTL_fifo_processor(writer_thread_count(), in, out, nullptr, "HDD Writer"), dest_(std::move(dest)), gate_(gate)
{
	start();
}

ins_hd_writer::~ins_hd_writer() { stop(); }

float ins_hd_writer::process(ins_decoded_file* const& in, ins_file_result*& out)
{
	const double kb = in->memory_kb;
	out = write_decoded_files(in, dest_);
	if (gate_)
		gate_->release(kb);
	return 0;
}
