#pragma once
// One run of the install driver, from the call that builds its pipeline to the tear-down: the
// pipeline and everything the driver counts and remembers while it runs. Owned by the driver and
// touched by the main thread only; the stages get what they need (the installation folder) when
// they are made, so nothing the wizard changes during a run reaches them.
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/download/ins_url_reader.h"
#include "engine/driver/install_driver.h"
#include "engine/pipeline/UTL_atomic_fifo.h"
#include "engine/pipeline/ins_memory_gate.h"
#include "engine/pipeline/ins_records.h"
#include "engine/stages/ins_decompressor.h"
#include "engine/stages/ins_dvd_reader.h"
#include "engine/stages/ins_hd_writer.h"

constexpr int k_request_capacity = 400;
constexpr int k_encoded_capacity = 400;
constexpr int k_decoded_capacity = 32;
// Results are a few bytes a file: the writer never waits for a frame to read them.
constexpr int k_result_capacity = 1024;

// The download readers of one request queue. They stop together: every end marker goes in
// first, or one reader could take another's and that one's stop would wait for ever; then they
// are destroyed from the last to the first.
struct net_reader_set {
	std::vector<std::unique_ptr<ins_url_reader>> readers;
	std::vector<std::string> names;  // server names, as the servers were when the readers were made

	net_reader_set() = default;
	net_reader_set(const net_reader_set&) = delete;
	net_reader_set& operator=(const net_reader_set&) = delete;
	~net_reader_set()
	{
		for (auto& r : readers)
			if (!r->stop_sent)
				r->send_end_markers();
		while (!readers.empty())
			readers.pop_back();
	}
};

// The stages of a run and their queues. Members are destroyed in the reverse order of their
// declaration, which is the order a tear-down needs: the disc reader, the download readers, the
// decompressor, the writer, then the queues they all used.
struct install_pipeline {
	explicit install_pipeline(const std::string& dest) : hd_writer(&decode_fifo, &out_fifo, dest, &gate),
	                                                      decompressor(&encode_fifo, &decode_fifo, dest) {}

	ins_memory_gate gate;  // network downloads: their memory, taken by the readers
	UTL_atomic_fifo<ins_req_file*> in_fifo{k_request_capacity};
	UTL_atomic_fifo<ins_encoded_file*> encode_fifo{k_encoded_capacity};
	UTL_atomic_fifo<ins_decoded_file*> decode_fifo{k_decoded_capacity};
	UTL_atomic_fifo<ins_file_result*> out_fifo{k_result_capacity};
	ins_hd_writer hd_writer;
	ins_decompressor decompressor;
	net_reader_set net_readers;
	std::unique_ptr<ins_dvd_reader> dvd_reader;
};

// Every folder-archive member by (folder, disc), in manifest order, wanted or not.
using folder_index = std::map<std::pair<std::string, int>, std::vector<int>>;

// What went wrong with one download so far, across mirrors.
struct download_faults {
	std::map<int, int> by_mirror;  // answers or contents each mirror got wrong
	int total = 0;                 // answers and contents that could not be used, whoever sent them
	std::set<int> kept_from;       // mirrors whose bytes the kept start of the download holds
	std::set<int> damaged_by;      // mirrors that sent it whole but failing its check, on their own
	std::set<int> odd_by;          // mirrors whose answer for it could not be used
};

struct install_run {
	install_run(std::string dest_folder, bool net_source, int paths)
	    : dest(std::move(dest_folder)), net(net_source), taken(static_cast<size_t>(paths), 0),
	      written(static_cast<size_t>(paths), 0), pipe(dest) {}
	install_run(const install_run&) = delete;
	install_run& operator=(const install_run&) = delete;
	~install_run()
	{
		for (ins_req_file* r : retry_list)
			delete r;
	}

	// Fixed for the run, copied when it starts.
	const std::string dest;  // the installation folder, ending with "/"
	const bool net;          // mirrors, not a disc
	bool took_lock = false;  // the run took the folder's lock and gives it back at its end
	folder_index folder_members;  // so gathering an archive's members never scans the whole manifest

	// Requests.
	std::list<ins_req_file*> retry_list;  // did not fit into the request queue; sent first, in order
	std::vector<char> taken;              // per path: already part of a request of this run
	// Mirrors not to ask for a download again, by its first path: they said they lack it, or sent
	// it wrong more than once.
	std::map<int, std::set<int>> not_on;
	std::map<int, download_faults> faults;  // by first path, until the download is written
	int tickets_in = 0;                   // requests put into the request queue
	int tickets_out = 0;                  // results taken from the result queue
	double in_flight_kb = 0;              // what the requests under way or waiting hold (disc runs)

	// Results.
	int installed_files = 0;
	int bad_dl = 0;   // downloads retried after an answer or a content that could not be used
	int bad_net = 0;  // network failures retried
	std::map<int, mirror_blame> blamed;  // by mirror: what it was shown to get wrong
	std::map<int, std::set<int>> odd_for;       // by mirror: downloads it answered oddly for
	std::map<int, std::set<int>> odd_left_out;  // by mirror: those its odd answers had it left out for
	std::set<int> refused;               // mirrors that got too many files wrong: not asked again
	std::map<int, std::set<int>> suspect;  // by mirror: downloads (first paths) it sent wrong, proven or not
	float down_tot = 0;  // kilobytes this run downloads
	float down_now = 0;  // kilobytes of the files installed so far
	double fetched_kb = 0;  // what the downloads that came sound weigh, whole archives included
	float start_time = 0;
	int64_t start_us = 0;  // monotonic, when the run began
	int64_t first_byte_us = -1;  // monotonic, when progress first saw a byte arrive
	bool paused = false;         // the person paused the downloads
	// A network failure was retried while some reader still worked; once every reader rests the
	// caller hears of it, even when no further result comes in to show it.
	ins_err pending_rest;

	// For the screen: the manifest sizes of the downloads whose bytes are accounted for (written,
	// or thrown away as corrupt), whether every path has been asked for, and which are written.
	double accounted_kb = 0;
	bool all_requested = false;
	std::vector<char> written;
	int first_unwritten = 0;

	// Last, so that it goes first: no stage outlives what the run hands it.
	install_pipeline pipe;
};
