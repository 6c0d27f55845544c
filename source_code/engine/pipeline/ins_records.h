#pragma once
// The records that travel between pipeline stages. Each is made with new by the stage that
// produces it and deleted by the one that consumes it; each names its files by index into
// sim_info.files and carries an ins_err (code 0: success).
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "engine/pipeline/byte_buffer.h"
#include "engine/pipeline/ins_spool.h"
#include "core/base/errors/err_code.h"
#include "engine/pipeline/split_download.h"

// A request to fetch one download.
struct ins_req_file {
	ins_req_file() = default;
	ins_req_file(std::vector<int> slots, std::string url) : slots(std::move(slots)), url(std::move(url)) {}

	std::vector<int> slots;   // the files this download serves: one file, or every file of a folder archive
	std::string url;          // network: relative to the server's base URL, or absolute ("http..."); disc: full path
	std::vector<int> not_on;  // mirrors (reader numbers) that said they do not have it: never asked again
	std::vector<char> kept;   // the start of an interrupted download: only the rest is asked for
	uint64_t body_limit = 0;  // the largest body allowed; 0: the reader's own rule for the slots
	// Where a body above ins_spool_threshold goes, and where an earlier try left its start;
	// empty: memory only.
	std::string spool_path;
	double memory_kb = 0;  // what it holds in memory on its way (ins_memory_gate)
	// May exceed ins_spool_early_bytes: on disk from its first byte, so a kill loses nothing.
	bool spool_from_start = false;
	ins_piece_of piece;  // one byte range of a download split over mirrors (spool_path: the piece's)
};

// One fetched download.
struct ins_encoded_file {
	std::vector<int> slots;  // moved from the request
	std::vector<char> data;  // zip, 7-Zip or the stored file itself; after an error only what may be resumed
	std::string source;      // the URL or path it came from, set on success
	ins_err err;             // stage 0 or 1
	int mirror = -1;         // the reader that answered; -1 for a disc
	std::unique_ptr<ins_spool> spool;  // the body on disk instead of in data
	double memory_kb = 0;              // taken from the memory gate by the reader; the writer gives it back
	ins_piece_of piece;                // a piece's outcome (err: ins_err_piece_done when it came); none once joined
};

class ins_temp_file;  // engine/stages/ins_atomic_write.h

struct one_decoded_file {
	int index = -1;
	std::vector<char> data;  // the content; for a symbolic link the link's target text
	// Local modification date; month 0-11, full year.
	int tm_sec = 0, tm_min = 0, tm_hour = 0, tm_mday = 0, tm_mon = 0, tm_year = 0;
	uint16_t mode = 0;  // Unix mode bits; 0 keeps the mode the file is created with
	ins_err err;        // stage 2
	// A large content already written and verified under its temporary name (data empty): the
	// writer only renames it. Shared, so records need not see the type to be deleted.
	std::shared_ptr<ins_temp_file> staged;
};

// The files unpacked from one download.
struct ins_decoded_file {
	std::vector<int> slots;  // copied from the encoded file
	std::vector<one_decoded_file> files;
	ins_err err;             // copied from the encoded file, or an archive error of stage 2
	int mirror = -1;         // copied from the encoded file
	std::vector<char> kept;  // a failed download's bytes that may be resumed
	double memory_kb = 0;    // copied from the encoded file
	ins_piece_of piece;      // copied from the encoded file
};

struct one_file_result {
	int index = -1;
	ins_err err;  // the decode error carried forward, or a write error of stage 3
};

// What the writer reports for one download.
struct ins_file_result {
	std::vector<one_file_result> results;  // one per decoded file, same order
	ins_err err;                           // copied from the decoded file
	std::vector<int> slots;
	int mirror = -1;         // copied from the decoded file
	std::vector<char> kept;  // moved from the decoded file
	ins_piece_of piece;      // copied from the decoded file
};

struct ins_checksum_req {
	int index = -1;
	int quick = 0;  // 1: only test whether the file exists
};

// The reader hashes what it reads: the checksum travels, never the content.
struct ins_checksum_data {
	int index = -1;
	int quick = 0;
	int exists = 0;
	std::string digest;  // of the content, or of a link's target text; empty when quick
	ins_err err;         // stage 3
};

struct ins_checksum_result {
	int index = -1;
	ins_err err;
};
