#pragma once
// A large download fetched in byte ranges from several mirrors at once. Its pieces are requests
// like any other, taken by whichever reader is free, each into a partial file of its own beside
// the download's (so a kill keeps every piece's bytes); the reader that delivers the last piece
// joins them in order into the download's partial file, which is then unpacked as if it had come
// whole. The layout follows from the download's size alone, so a later run finds its pieces.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/errors/err_code.h"

// Downloads from this size on are split (tests lower it).
extern std::atomic<uint64_t> split_above_bytes;
constexpr uint64_t k_split_default_above = uint64_t(16) << 20;
constexpr int k_split_most_pieces = 8;

struct split_range {
	uint64_t from = 0;
	int64_t to = -1;  // the last byte, inclusive; -1: to the end (the size is known to a kilobyte only)
};

// The pieces of a download of about `bytes`: pieces of a quarter of the split size or more, four
// to eight of them, the last open-ended. Empty when it is not worth splitting.
std::vector<split_range> split_ranges(uint64_t bytes);

// The partial file of the piece that starts at `from`.
std::string split_piece_path(const std::string& partial, uint64_t from);
// Whether a file name in the download folder is a piece of the partial download named `partial`.
bool split_is_piece_of(const std::string& name, const std::string& partial);

// Shared by the piece requests of one download.
struct split_join {
	split_join(std::string partial_path, std::vector<split_range> r)
	    : partial(std::move(partial_path)), ranges(std::move(r)), left(static_cast<int>(ranges.size()))
	{
	}
	const std::string partial;  // the whole download's partial file
	const std::vector<split_range> ranges;
	std::atomic<int> left;                 // pieces not yet delivered
	std::atomic<bool> abandoned{false};    // fetched whole instead, or given up: pieces are dropped

	// Called as a piece is delivered: true for the one that delivers the last, which then joins.
	bool piece_delivered() { return left.fetch_sub(1) == 1 && !abandoned.load(); }
	// The pieces in order into the partial file (the first renamed, the others appended), each
	// but the last checked for its length; the piece files go.
	err_code_t join() const;
	// Every piece file removed.
	void remove_pieces() const;
};

// What a request, a record on its way and a result know of the piece they are. No split: a
// download fetched whole. A split and a piece: that piece. A split and no piece: the download
// joined from its pieces, which came from several mirrors.
struct ins_piece_of {
	std::shared_ptr<split_join> split;
	int piece = -1;
	bool is_piece() const { return split && piece >= 0; }
	bool joined() const { return split && piece < 0; }
	const split_range& range() const { return split->ranges[static_cast<size_t>(piece)]; }
};
