#pragma once
// A download's bytes in a file instead of memory. Bodies above the threshold are appended to a
// file in the installation's download folder as they arrive, and read back in blocks by the
// decompressor, so a file larger than memory installs. A disc's file is read in place the same
// way. What an interrupted download received stays in its file (named after the release and
// the download's checksum), and the next try, or the next run, asks only for the rest.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/base/errors/err_code.h"

// Bodies and contents from this size on go through disk; smaller ones stay in memory.
constexpr uint64_t ins_spool_default_threshold = uint64_t(4) << 20;
extern std::atomic<uint64_t> ins_spool_threshold;  // tests lower it
// A download that may be larger than this goes to its file from the first byte, so that a
// killed run keeps what it received.
constexpr uint64_t ins_spool_early_bytes = uint64_t(256) << 10;
// What one download through disk holds in memory at most: its read and write blocks.
constexpr uint64_t ins_spool_block = uint64_t(1) << 20;

// The folder of partial downloads inside an installation folder (dest ends with "/").
std::string ins_spool_folder(const std::string& dest);
// A download's file name there: release name, "-", key (the file's checksum), ".part".
std::string ins_spool_name(const std::string& release, const std::string& key);

class ins_spool {
public:
	// The partial download at path, made (with its folder) when missing; what it holds already is
	// the start of the body. Removed with its holder unless kept.
	static err_code_t open_partial(const std::string& path, std::unique_ptr<ins_spool>& out);
	// A file read in place (a disc's): never written, never removed.
	static err_code_t open_existing(const std::string& path, std::unique_ptr<ins_spool>& out);
	~ins_spool();
	ins_spool(const ins_spool&) = delete;
	ins_spool& operator=(const ins_spool&) = delete;

	err_code_t append(const void* data, size_t size);
	err_code_t start_over();  // drops what it holds
	// Up to n bytes from offset at; got: how many (0 at the end).
	err_code_t read_at(uint64_t at, void* buf, size_t n, size_t& got) const;
	uint64_t size() const { return size_; }
	const std::string& path() const { return path_; }
	int fd() const { return fd_; }
	// A download's own file, not a disc's read in place: it may be moved where it belongs.
	bool owned() const { return owned_; }
	// Left on disk when the holder goes, for a later try to resume.
	void keep() { keep_ = true; }

private:
	ins_spool() = default;
	static std::unique_ptr<ins_spool> made(const std::string& path, int fd, uint64_t size, bool owned);
	std::string path_;
	int fd_ = -1;
	uint64_t size_ = 0;
	bool owned_ = false;
	bool keep_ = false;
};
