#pragma once
// One way to read a zip archive from a mirror, shared by every extraction and by the unpacking
// of downloads. Archives come from untrusted mirrors and are made by many tools, so opening one
// vets its whole central directory before any entry is inflated:
//  - no more entries than the limit;
//  - only stored and deflated entries (another method is refused with a code that names it,
//    zip_err_method), and none encrypted;
//  - each entry's local header names the entry exactly as its central record does;
//  - no two entries share bytes of the archive (one stream listed many times would inflate to
//    far more than the archive holds).
// Reading an entry is refused before inflating when its announced size passes the caller's cap
// or would take the bytes read from the archive past the total, and stopped when it inflates
// past its announced size. Zip64 sizes and offsets are read.
//
//   zip_archive a(bytes, n, url);
//   if (err_code_t e = a.open(limits)) ...;
//   for (err_code_t e = a.first(); e == 0; e = a.next()) { a.entry(); a.read(...); }
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <unzip.h>

#include "core/base/errors/err_code.h"

struct zip_limits {
	uint64_t max_entry_bytes = 0;  // one entry, uncompressed
	uint64_t max_total_bytes = 0;  // every entry read from one archive, together
	uint64_t max_entries = 0;      // records in the central directory
};

// Entries a manifest archive may hold: the manifest, and the folders and resource forks some
// archivers add around it.
constexpr uint64_t zip_manifest_max_entries = 64;

struct zip_entry_info {
	std::string name;         // the central record's name, whole
	uint64_t compressed_size = 0;
	uint64_t uncompressed_size = 0;
	uint32_t external_fa = 0;  // high 16 bits: Unix mode
	tm_unz date{};
	bool is_folder() const { return !name.empty() && name.back() == '/'; }
	bool is_link() const { return (external_fa & 0xA0000000u) == 0xA0000000u; }
};

class zip_archive {
public:
	// The archive in memory (not owned; must outlive this). label names it in the log.
	zip_archive(const void* data, size_t size, const std::string& label);
	// The archive file at path.
	explicit zip_archive(const std::string& path);
	~zip_archive();
	zip_archive(const zip_archive&) = delete;
	zip_archive& operator=(const zip_archive&) = delete;

	// Opens and vets the archive (above). 0, zip_err_open when it is no zip archive, or the
	// refusal; every refusal is logged with the label.
	err_code_t open(const zip_limits& limits);

	// The walk: 0 on an entry, zip_err_end_of_list after the last, or an error.
	err_code_t first();
	err_code_t next();
	const zip_entry_info& entry() const { return entry_; }

	// The current entry, exactly its announced size, handed to sink in chunks (sink's non-zero
	// result stops the read and is returned). Refused before inflating when the size passes cap
	// or the archive's total. The CRC is checked once every byte is read.
	err_code_t read(uint64_t cap, const std::function<err_code_t(const char*, size_t)>& sink);
	err_code_t read_all(uint64_t cap, std::vector<char>& out);

	uint64_t bytes_read() const { return bytes_read_; }
	const std::string& label() const { return label_; }

private:
	err_code_t load_entry();
	err_code_t vet_entries();
	err_code_t refuse(err_code_t code, const char* format, ...);
	bool read_at(uint64_t offset, void* buf, size_t n);

	struct source;
	std::unique_ptr<source> src_;
	std::string label_;
	unzFile zf_ = nullptr;
	zip_limits limits_;
	zip_entry_info entry_;
	uint64_t local_offset_ = 0;  // of the current entry's local header
	int method_ = 0;
	uint32_t crc_ = 0;
	size_t index_ = 0;                    // of the current entry in the walk
	std::vector<uint64_t> data_offsets_;  // where each entry's data starts, from the vetting
	uint64_t bytes_read_ = 0;
};
