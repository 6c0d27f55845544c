/*
 * Runs as a one-thread fifo stage that takes decoded batches, writes each file into the
 * destination folder and passes on per-file results. write_decoded_files copies the batch's error,
 * slots, mirror and kept data into a new result, writes every file that arrived without an error,
 * and deletes the input batch, so the output owns all that follows. A successful write marks the
 * file's current version as held locally.
 */
#include "app/Installer-f/engine/stages/ins_hd_writer.h"

#include <cerrno>
#include <ctime>

#include "app/Installer-f/engine/plan/install_dest.h"
#include "core/installer/sim_info.h"

namespace {

bool is_link_mode(uint16_t mode) { return (mode & 0xA000) == 0xA000; }

void write_one(one_decoded_file& f, ins_err& err)
{
	// An index outside sim_info's file list is reported as EINVAL against the destination folder
	// rather than against a file path.
	if (!sim_info.valid_index(f.index)) {
		INS_ERR_SET(err, err_from_errno(EINVAL), dest_dir_path, ins_stage_disk);
		return;
	}
	file_version_struct& v = sim_info.files[f.index].cur();
	time_t when = decoded_file_time(f);
	// For link entries the data is the link target. Other files get the low nine bits of their
	// mode, or -1 when the mode is zero.
	err_code_t e = is_link_mode(f.mode)
	                   ? ins_replace_with_link(dest_dir_path, v.path, std::string(f.data.begin(), f.data.end()), when)
	                   : ins_replace_file(dest_dir_path, v.path, f.data.data(), f.data.size(),
	                                      f.mode ? (f.mode & 0x1FF) : -1, when);
	// The bytes are freed right after the write, whether or not it succeeded.
	f.data.clear();
	f.data.shrink_to_fit();
	if (e) {
		INS_ERR_SET(err, e, dest_dir_path + v.path, ins_stage_disk);
		return;
	}
	// Reached only on success: the wanted signature becomes the one held.
	v.sig_have = v.sig_want;
	v.local_ok = 1;
}

}  // namespace

time_t decoded_file_time(const one_decoded_file& f)
{
	time_t now = time(nullptr);
	struct tm t;
	localtime_r(&now, &t);  // the fields the entry does not give
	t.tm_sec = f.tm_sec;
	t.tm_min = f.tm_min;
	t.tm_hour = f.tm_hour;
	t.tm_mday = f.tm_mday;
	t.tm_mon = f.tm_mon;
	// The entry holds the full year, so 2015 becomes 115.
	t.tm_year = f.tm_year - 1900;
	// Letting mktime decide daylight saving. If mktime fails, the current time stands in.
	t.tm_isdst = -1;
	time_t when = mktime(&t);
	return when == static_cast<time_t>(-1) ? now : when;
}

ins_file_result* write_decoded_files(ins_decoded_file* in)
{
	auto* out = new ins_file_result;
	out->results.reserve(in->files.size());
	out->err = in->err;
	out->slots = in->slots;
	out->mirror = in->mirror;
	out->kept = std::move(in->kept);
	for (one_decoded_file& f : in->files) {
		one_file_result r;
		r.index = f.index;
		r.err = f.err;
		if (!f.err.code)
			write_one(f, r.err);
		out->results.push_back(std::move(r));
	}
	delete in;
	return out;
}

ins_hd_writer::ins_hd_writer(UTL_atomic_fifo<ins_decoded_file*>* in, UTL_atomic_fifo<ins_file_result*>* out)
    : UTL_fifo_processor(1, in, out, nullptr, "HDD Writer")
{
	// The thread starts here, and the destructor stops it.
	start();
}

ins_hd_writer::~ins_hd_writer() { stop(); }

float ins_hd_writer::process(ins_decoded_file* const& in, ins_file_result*& out)
{
	out = write_decoded_files(in);
	return 0;
}
