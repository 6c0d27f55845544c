#pragma once
// The download stage: fetches downloads from one mirror server. The install driver makes one
// reader per server, all reading one request queue and writing one encoded queue, so a slow or
// failing server simply takes fewer requests. A server that fails on the network rests for a
// growing time while the others go on. While any reader lives, idle sleep is held off.
//
// Every request yields exactly one ins_encoded_file, its err (stage 1) naming the URL; the
// reader never retries by itself. Only the worker thread touches the handle and the back-off
// state; the rate meter is shared with the main thread under its lock.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/pipeline/UTL_fifo_processor.h"
#include "engine/pipeline/ins_memory_gate.h"
#include "engine/pipeline/ins_records.h"
#include "engine/download/rate_meter.h"

// Time limits of a reader's transfers; tests shorten the stall. A mirror that sends nothing for
// this long hands the rest of the file to the others: on a flaky line waiting a minute cost more
// than asking again.
struct ins_url_reader_limits {
	int64_t stall_us = 15 * 1000000LL;  // no byte for longer than this: timed out
	long connect_timeout_s = 10;
};

// The largest body a download may have: a generous multiple of the larger of what the manifest
// announces for it and what the archive may hold (the installed sizes of every member of a
// folder archive), plus a floor for archive overhead and tiny files.
uint64_t ins_download_body_limit(double announced_kb, double archive_installed_kb);
// The same from the announced download sizes of the slots alone (sum of download_kb in
// sim_info); slots outside sim_info count for nothing. For requests that bring no limit.
uint64_t ins_url_reader_body_limit(const std::vector<int>& slots);

// Rests after a server's failures in a row: a quarter of a second, doubling with each repeat, at
// most 30 seconds; a download it serves well ends the series. A reset line or a busy mirror is the norm
// on real networks: a long first rest only left the others to do its share.
constexpr float ins_url_reader_rest_seconds(int error_count)
{
	float rest = 0.25f;
	for (int i = 0; i < error_count && rest < 30.0f; ++i)
		rest *= 2.0f;
	return rest < 30.0f ? rest : 30.0f;
}

class ins_url_reader final : public UTL_fifo_processor<ins_req_file*, ins_encoded_file*> {
public:
	// base_url: "http://" + host + path; prefixed to relative request URLs, and the server's
	// name in log lines.
	// mirror: this reader's number, written into its output and matched against a request's not_on.
	ins_url_reader(UTL_atomic_fifo<ins_req_file*>* requests, UTL_atomic_fifo<ins_encoded_file*>* out,
	               const std::string& base_url, const ins_url_reader_limits& limits = ins_url_reader_limits(),
	               int mirror = 0);
	~ins_url_reader() override;

	// Returns the seconds to rest: 0, or the back-off after a network-class error.
	float process(ins_req_file* const& in, ins_encoded_file*& out) override;
	// A request this mirror said it does not have goes back to the queue for the others.
	bool pass_on(ins_req_file* const& in) override;
	// Frees the handle, on the worker thread as it ends.
	void cleanup() override;
	// A rest ends early once the application clock passes its end (tests move it), or once a
	// mirror that could not be reached answers a look every few seconds.
	int pause_check_ms() override { return 100; }
	bool pause_may_end() override;
	// Aborts the transfer under way and every later request, and wakes a resting worker.
	void cancel();
	// Kilobytes per second delivered over the last few seconds of wall-clock time.
	float get_dl_rate_now();
	// How long the transfer under way has waited for a byte; -1 when none is under way.
	float get_quiet_seconds();
	// kilobytes received and seconds spent in transfers so far, read together.
	void get_totals(float& kb, float& seconds);
	// Kilobytes of interrupted downloads that were not fetched again, thanks to resuming.
	float get_resumed_kb();

	// The full URL of a request: relative ones go after base_url; blanks become "%20".
	static std::string full_url(const std::string& base_url, const std::string& request_url);

	std::atomic<int32_t> cancel_flag{0};
	// Set before the first request: what a download holds in memory is taken from it before the
	// transfer starts (none: no limit).
	ins_memory_gate* gate = nullptr;
	std::atomic<int32_t> passed_back{0};  // requests for other mirrors written back to the queue
	const std::string base_url;
	const int mirror;
	rate_meter<20> meter;
	wall_rate_window window;  // every byte as it arrives
	// Back-off state, written by the worker thread only; the screen reads the rest and its cause.
	int error_count = 0;                        // consecutive network errors of this server
	std::atomic<float> timeout_until{-1};       // application clock until which the server rests
	std::atomic<err_code_t> rest_cause{0};      // the failure that began the rest
	// The transfer under way: bytes it still has to bring (-1: none, or its length is unknown).
	std::atomic<int64_t> transfer_left{-1};
	// Set by the driver: give up the transfer under way, keeping its bytes, for a faster mirror.
	std::atomic<int32_t> hand_off{0};
	std::atomic<int32_t> in_request{0};  // 1 from taking a request until its result is out
	// Set by the driver: this mirror got too many files wrong, and every request another mirror may
	// still serve goes to the others. mirror_count: the readers of the run, set before the first request.
	std::atomic<int32_t> refused{0};
	int mirror_count = 1;
	// The person paused the downloads: the transfer under way stops keeping its bytes, none starts.
	std::atomic<int32_t> paused{0};

private:
	static size_t on_write(char* p, size_t size, size_t n, void* self);
	static size_t on_header(char* p, size_t size, size_t n, void* self);
	static int on_progress(void* self, int64_t total, int64_t received, int64_t, int64_t);
	void hold_to_limit(size_t bytes);
	bool not_for_me(const ins_req_file& req) const;
	void set_options(void* handle, const std::string& url);
	bool answers_again();
	void deliver_piece(ins_encoded_file& out);
	int transfer(void* handle, std::vector<char>& buf, long& status);
	bool judge_answer(int result, long status, uint64_t kept, const std::string& url, ins_encoded_file& out);
	bool spill_to_disk();
	void start_over(std::vector<char>& buf);
	float back_off(const ins_err& err);

	const ins_url_reader_limits limits_;
	void* curl = nullptr;     // one handle for all requests, so connections are kept alive
	float total_kb = 0;       // guarded by meter.lock
	float total_seconds = 0;  // guarded by meter.lock
	float resumed_kb = 0;     // guarded by meter.lock
	std::vector<char>* receive_buffer = nullptr;
	int64_t last_data_time = 0;  // microseconds, monotonic
	int64_t next_look_us = 0;    // when a resting mirror that could not be reached is looked at
	int stalled = 0;
	bool over_limit = false;
	uint64_t body_limit = 0;
	// The transfer under way: where it resumes, what the answer is, what its body brought.
	uint64_t resume_from = 0;
	// A piece of a split download: its first and last byte (-1: to the end) in the whole body.
	bool piece_request = false;
	uint64_t piece_from = 0;
	int64_t piece_to = -1;
	long answer_status = 0;
	bool body_is_file = false;    // 200, or 206 from the right byte: the body goes into the buffer
	bool range_mismatch = false;  // a 206 that does not start where we asked
	bool complete_at_resume = false;  // a 416 saying the file is as long as what we hold
	bool encoded = false;             // a Content-Encoding nobody asked for
	bool restart_pending = false;     // a 200 to a range: what we hold goes once its body comes
	bool spool_from_start = false;    // the request may be large: its body goes to disk from the first byte
	bool handed_off = false;          // the transfer ended because the driver handed it off
	uint64_t file_bytes = 0;          // body bytes of this transfer added to the file
	uint64_t received = 0;        // body bytes of this transfer, the file's or an error page's
	int passes_in_row = 0;        // requests handed back since the last one served
	// A body above ins_spool_threshold goes to this file instead of receive_buffer.
	std::string spool_path;
	std::unique_ptr<ins_spool> spool;
	err_code_t disk_err = 0;  // writing the spool failed (a full disk): the transfer stops
};
