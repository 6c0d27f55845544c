#include "engine/stages/ins_decompressor.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <map>
#include <new>
#include <functional>
#include <memory>
#include <set>

#include "engine/download/ins_url_reader.h"
#include "engine/scan/md5_text.h"
#include "engine/stages/ins_atomic_write.h"
#include "engine/stages/ins_hd_writer.h"
#include "core/base/files/zip/zip_archive.h"
#include "core/base/files/zip/zip_entry_name.h"
#include "core/base/files/zip/zip_err.h"
#include "engine/product/sim_info.h"
#include "core/base/thread/UTL_threads.h"
#include "core/base/log/log.h"

namespace {

constexpr err_code_t err_corrupt_contents = err_make(err_dom_ins, ins_err_corrupt);
// An entry gave fewer bytes than it announced.
constexpr err_code_t err_entry_short = err_make(err_dom_ins, ins_err_zip_short_read);
constexpr size_t k_name_buffer = 256;
constexpr uint64_t k_download_max_entries = 65536;

const file_version_struct& file_of(int index) { return sim_info.files[static_cast<size_t>(index)].cur(); }

std::string last_component(const std::string& path)
{
	size_t slash = path.rfind('/');
	return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What the manifest lets a file take: its installed size, whole 4 KB blocks of 1024 bytes.
uint64_t size_cap(const file_version_struct& v)
{
	return v.disk_kb > 0 ? static_cast<uint64_t>(std::ceil(v.disk_kb)) * 1024u : 0;
}

void set_date_now(one_decoded_file& f)
{
	time_t now = time(nullptr);
	struct tm t;
	localtime_r(&now, &t);
	f.tm_sec = t.tm_sec;
	f.tm_min = t.tm_min;
	f.tm_hour = t.tm_hour;
	f.tm_mday = t.tm_mday;
	f.tm_mon = t.tm_mon;
	f.tm_year = t.tm_year + 1900;
}

one_decoded_file failed_entry(int index, err_code_t code, const std::string& what)
{
	one_decoded_file f;
	f.index = index;
	INS_ERR_SET(f.err, code, what, ins_stage_decompress);
	return f;
}

void archive_failed(ins_decoded_file* out, const ins_encoded_file* in, err_code_t code)
{
	INS_ERR_SET(out->err, code, in->source, ins_stage_decompress);
	if (in->spool)
		skyvane_log_write(log_error, "INS", "%s: Original DL blob size: %llu (on disk)\n", in->source.c_str(),
		                  static_cast<unsigned long long>(in->spool->size()));
	else
		log_raw_zip_err(in->source, in->data);
}

using block_sink = std::function<err_code_t(const char*, size_t)>;

// A large content straight into its temporary file beside the target, hashed on the way, in
// blocks: it never sits whole in memory. Staged only when the checksum matched, so a corrupt
// block never reaches the rename; otherwise f.err says why and the temporary file is gone.
// Returns read's own failure (the archive's), 0 otherwise.
err_code_t stream_to_temp(const std::string& dest, one_decoded_file& f,
                          const std::function<err_code_t(const block_sink&)>& read)
{
	const file_version_struct& v = file_of(f.index);
	std::unique_ptr<ins_temp_file> tmp;
	err_code_t disk = ins_temp_file::create(dest, v.path, tmp);
	err_code_t e = 0;
	md5_stream md5;
	if (!disk) {
		e = read([&](const char* p, size_t n) {
			md5.add(p, n);
			disk = tmp->write(p, n);
			return disk;
		});
	}
	if (!disk && !e) {
		const std::string have = md5.text();
		if (have != v.sig_want) {
			INS_ERR_SET(f.err, err_corrupt_contents, v.path + "-" + have, ins_stage_decompress);
			return 0;
		}
		disk = tmp->finish(f.mode ? (f.mode & 0x1FF) : -1, decoded_file_time(f));
	}
	if (disk) {
		INS_ERR_SET(f.err, disk, dest + v.path, ins_stage_disk);
		return 0;
	}
	if (!e)
		f.staged = std::move(tmp);
	return e;
}

// A stored download on disk, block by block.
err_code_t copy_blocks(const ins_spool& spool, const block_sink& sink)
{
	std::vector<char> block(ins_spool_block);
	uint64_t at = 0;
	for (;;) {
		size_t got = 0;
		if (err_code_t e = spool.read_at(at, block.data(), block.size(), got))
			return e;
		if (got == 0)
			return at == spool.size() ? 0 : err_entry_short;
		at += got;
		if (err_code_t e = sink(block.data(), got))
			return e;
	}
}

// A stored download already on disk, checked and then moved beside its target instead of copied:
// false when it cannot move (another file system), for the caller to copy it.
bool adopt_stored(const std::string& dest, one_decoded_file& f, ins_spool& spool)
{
	if (!spool.owned())
		return false;
	const file_version_struct& v = file_of(f.index);
	md5_stream md5;
	// A read that fails leaves it to the copy, which reports the error.
	if (copy_blocks(spool, [&](const char* p, size_t n) {
		    md5.add(p, n);
		    return err_code_t(0);
	    }) != 0)
		return false;
	const std::string have = md5.text();
	if (have != v.sig_want) {
		INS_ERR_SET(f.err, err_corrupt_contents, v.path + "-" + have, ins_stage_decompress);
		return true;
	}
	std::unique_ptr<ins_temp_file> tmp;
	const err_code_t moved = ins_temp_file::adopt(dest, v.path, spool.path(), spool.fd(), tmp);
	if (moved == err_from_errno(EXDEV))
		return false;
	if (!moved)
		spool.keep();  // its name is gone: nothing for it to remove
	err_code_t e = moved ? moved : tmp->finish(f.mode ? (f.mode & 0x1FF) : -1, decoded_file_time(f));
	if (e)
		INS_ERR_SET(f.err, e, dest + v.path, ins_stage_disk);
	else
		f.staged = std::move(tmp);
	return true;
}

bool goes_through_disk(uint64_t size) { return size >= ins_spool_threshold.load(); }

// One entry the download was asked for: refused when larger than its installed size allows, else
// read whole with its date and mode. False when the archive itself failed (out->err is set).
bool take_entry(const std::string& dest, zip_archive& a, int index, ins_encoded_file* in, ins_decoded_file* out)
{
	const zip_entry_info& info = a.entry();
	const file_version_struct& v = file_of(index);
	if (info.uncompressed_size > size_cap(v)) {
		skyvane_log_write(log_error, "INS",
		                  "%s: entry %s announces %llu bytes, more than the %llu its installed size allows\n",
		                  in->source.c_str(), info.name.c_str(), static_cast<unsigned long long>(info.uncompressed_size),
		                  static_cast<unsigned long long>(size_cap(v)));
		out->files.push_back(failed_entry(index, err_corrupt_contents, v.path));
		return true;
	}
	one_decoded_file f;
	f.index = index;
	f.mode = static_cast<uint16_t>(info.external_fa >> 16);
	f.tm_sec = static_cast<int>(info.date.tm_sec);
	f.tm_min = static_cast<int>(info.date.tm_min);
	f.tm_hour = static_cast<int>(info.date.tm_hour);
	f.tm_mday = static_cast<int>(info.date.tm_mday);
	f.tm_mon = static_cast<int>(info.date.tm_mon);
	f.tm_year = static_cast<int>(info.date.tm_year);
	err_code_t e = 0;
	if (goes_through_disk(info.uncompressed_size) && !info.is_link())
		e = stream_to_temp(dest, f, [&](const block_sink& sink) { return a.read(size_cap(v), sink); });
	else
		e = a.read_all(size_cap(v), f.data);
	if (e) {
		archive_failed(out, in, e == zip_err_short_read ? err_entry_short : e);
		return false;
	}
	out->files.push_back(std::move(f));
	return true;
}

// What one download's archive may hold: its files' installed sizes with the download margin, and
// as many entries as a zip without extensions can list.
zip_limits download_limits(const std::vector<int>& slots)
{
	double installed_kb = 0;
	for (int index : slots)
		installed_kb += std::max(0.0, file_of(index).disk_kb);
	zip_limits l;
	l.max_entry_bytes = UINT64_MAX;  // each entry is held to its own file's size
	l.max_total_bytes = ins_download_body_limit(0, installed_kb);
	l.max_entries = std::max<uint64_t>(k_download_max_entries, slots.size());
	return l;
}

// Walks the archive's entries and takes those in wanted (entry name -> file index), each once;
// found collects the files taken.
void read_wanted_entries(const std::string& dest, ins_encoded_file* in, const std::vector<int>& slots,
                         std::map<std::string, int>& wanted, std::set<int>& found, ins_decoded_file* out)
{
	std::unique_ptr<zip_archive> from_file;
	if (in->spool)
		from_file = std::make_unique<zip_archive>(in->spool->path());
	zip_archive from_memory(in->data.data(), in->data.size(), in->source);
	zip_archive& a = from_file ? *from_file : from_memory;
	err_code_t e = a.open(download_limits(slots));
	if (e == 0)
		e = a.first();
	for (; e == 0; e = a.next()) {
		const std::string& name = a.entry().name;
		// A cut name, or one with a NUL inside, is nothing we asked for.
		bool whole = name.size() < k_name_buffer && name.find('\0') == std::string::npos;
		if (whole && !zip_entry_name_is_safe(name)) {
			skyvane_log_write(log_error, "INS", "%s: zip entry name refused (absolute, empty, . or ..): %s\n",
			                  in->source.c_str(), name.c_str());
			e = zip_err_bad_zip;
			break;
		}
		auto it = whole ? wanted.find(name) : wanted.end();
		if (it != wanted.end()) {
			const int index = it->second;
			wanted.erase(it);  // a second entry of the same name is ignored
			if (!take_entry(dest, a, index, in, out))
				return;
			found.insert(index);
		}
	}
	if (e != zip_err_end_of_list)
		archive_failed(out, in, e);
}

void unpack_archive(const std::string& dest, ins_encoded_file* in, const std::vector<int>& slots, ins_decoded_file* out)
{
	std::map<std::string, int> wanted;  // entry name -> file index
	for (int index : slots)
		wanted.emplace(last_component(file_of(index).path), index);
	std::set<int> found;
	read_wanted_entries(dest, in, slots, wanted, found, out);

	// Left to itself a missing file would pass unnoticed and the run would end as if it were installed.
	for (int index : slots) {
		if (!found.insert(index).second)
			continue;
		if (out->err.code) {
			one_decoded_file f;
			f.index = index;
			f.err = out->err;
			out->files.push_back(std::move(f));
		} else {
			skyvane_log_write(log_error, "INS", "%s: the archive does not hold %s\n", in->source.c_str(),
			                  file_of(index).path.c_str());
			out->files.push_back(failed_entry(index, err_corrupt_contents, file_of(index).path));
		}
	}
}

void verify(ins_decoded_file* out)
{
	for (one_decoded_file& f : out->files) {
		if (f.err.code || f.staged)
			continue;  // a staged content was checked as it was written
		const file_version_struct& v = file_of(f.index);
		std::string have = md5_text(f.data);
		if (have != v.sig_want) {
			f.data.clear();
			f.data.shrink_to_fit();
			INS_ERR_SET(f.err, err_corrupt_contents, v.path + "-" + have, ins_stage_decompress);
		}
	}
}

}  // namespace

int decompressor_thread_count() { return std::clamp(UTL_count_processors(), 1, 8); }

void log_raw_zip_err(const std::string& source, const std::vector<char>& data)
{
	skyvane_log_write(log_error, "INS", "%s: Original DL blob size: %zd\n", source.c_str(),
	                  static_cast<ssize_t>(data.size()));
	if (!data.empty())
		skyvane_log_write(log_error, "INS", "Raw file checksum: %s\n", md5_text(data).c_str());
}

ins_decoded_file* decompress_download(ins_encoded_file* in, const std::string& dest)
{
	auto* out = new ins_decoded_file;
	out->err = in->err;
	out->slots = in->slots;
	out->memory_kb = in->memory_kb;
	out->mirror = in->mirror;
	out->piece = in->piece;
	std::vector<int> slots;  // the slots that name a file of the model
	for (int index : in->slots)
		if (sim_info.valid_index(index))
			slots.push_back(index);

	if (in->err.code) {
		out->kept = std::move(in->data);  // the start of an interrupted download, for its retry
		for (int index : slots) {
			one_decoded_file f;
			f.index = index;
			f.err = in->err;
			out->files.push_back(std::move(f));
		}
	} else if (!slots.empty()) {
		bool stored = std::any_of(slots.begin(), slots.end(),
		                          [](int index) { return file_of(index).compression == ins_comp_stored; });
		if (stored) {
			one_decoded_file f;
			f.index = slots.front();
			f.mode = 0644;
			set_date_now(f);
			if (in->spool && adopt_stored(dest, f, *in->spool)) {
				// moved into place, or refused with f.err set
			} else if (in->spool) {
				if (err_code_t e = stream_to_temp(dest, f, [&](const block_sink& sink) { return copy_blocks(*in->spool, sink); }))
					archive_failed(out, in, e);
			} else {
				f.data = std::move(in->data);
			}
			if (!out->err.code)
				out->files.push_back(std::move(f));
			else
				out->files.push_back(failed_entry(f.index, out->err.code, in->source));
		} else {
			unpack_archive(dest, in, slots, out);
		}
		verify(out);
	}
	delete in;
	return out;
}

ins_decompressor::ins_decompressor(UTL_atomic_fifo<ins_encoded_file*>* in, UTL_atomic_fifo<ins_decoded_file*>* out,
                                   std::string dest)
    : UTL_fifo_processor(decompressor_thread_count(), in, out, nullptr, "Decompress"), dest_(std::move(dest))
{
	start();
}

ins_decompressor::~ins_decompressor() { stop(); }

float ins_decompressor::process(ins_encoded_file* const& in, ins_decoded_file*& out)
{
	out = decompress_download(in, dest_);
	return 0;
}
