#pragma once
// The install driver: builds the install pipeline for the source at hand (one download reader per
// mirror server, or one disc reader; then the decompressor and the writer), turns the plan into
// requests, reads the writer's results, retries broken downloads and decides when to give up.
// A step function, called once per frame from the main thread; it never waits, except while a
// run is cancelled or torn down.
#include <string>
#include <utility>
#include <vector>
#include "core/base/errors/err_code.h"

// Download statistics, shown by the install screens and sent by analytics.
struct dl_stats {
	int files_installed = 0;
	int tickets_done = 0;  // results read
	float kb_done = 0;     // kilobytes of the files installed
	float seconds = 0;     // since the pipeline was built
	float rate_mean = 0;   // kilobytes per second, over all servers
	float rate_stddev = 0;
	int error_count = 0;   // network failures and corrupt downloads retried
	float kb_resumed = 0;  // kilobytes of interrupted downloads not fetched again
	float kb_received = 0;  // kilobytes the mirrors sent, sound or not
	// What was received beyond what the downloads that came sound weigh: bytes fetched again after
	// a fault or a hand-off that could not be kept, and error pages. Bytes a partial download of
	// an earlier run kept make it smaller.
	float kb_twice = 0;
};

// What install_files returns.
enum {
	install_files_going = 0,
	install_files_done = 1,       // the pipeline is gone
	install_files_next_disc = 2,  // all done so far; the next file lies on another disc
	install_files_failed = 3,     // a request failed for good (install_files_get_error); the run goes on
	install_files_retrying = 4    // retried, but every server rests, or a disc read was corrupt
};

// One step. next_index (the next manifest path to request) and done_index (one past the highest
// path written so far) start at 0 and are kept by the caller. disk: the disc being read, -1 for
// network sources. Returns one of the values above.
int install_files(int& next_index, int disk, int& done_index);

// The files the download that starts at path index serves; returns the index after them.
int get_slot_set(int index, std::vector<int>& slots);

// The name a file is fetched under, by the compression of path index: the path itself, + ".zip",
// + ".7z", or its folder + ".zip" for a folder archive ("a/b/c.txt": "a/b.zip").
std::string suffix_for_file(const std::string& path, int index);

// The error that stopped a request, and its text; with clear both are reset.
err_code_t install_files_get_error(std::string& text, bool clear);

// While the pipeline runs, from its counters; afterwards, as saved at the tear-down.
void install_get_download_stats(dl_stats& stats);

// A mirror shown wrong in a run, counted in downloads: bytes that failed their check where another
// mirror's copy then came sound, and odd answers that had it left out for a download.
struct mirror_blame {
	std::string name;  // the server's name in the server list
	int damaged_files = 0;
	int odd_answer_files = 0;
};
// Only the mirrors blamed, in server-list order; while the pipeline runs, so far; afterwards, as
// saved at the tear-down.
void install_get_blamed_mirrors(std::vector<mirror_blame>& blamed);

// For network sources, one (server name, kilobytes per second) per server in server-list order,
// -1 while the server rests; nothing for a disc. kb_done and kb_total: what is installed so far
// and what the run downloads in all.
void install_get_download_rates(std::vector<std::pair<std::string, float>>& rates, float& kb_done, float& kb_total);

// What the install screen shows, sampled once per frame.
struct install_progress {
	struct server {
		std::string name;
		float kb_per_sec = 0;      // delivered over the last few seconds of wall-clock time
		bool resting = false;      // after network errors (the engine's back-off)
		float quiet_seconds = -1;  // the transfer under way has waited this long for a byte; -1 none
		bool busy = false;             // a request is under way (connecting or receiving)
		float rest_left_seconds = -1;  // while resting: until it asks again
		err_code_t rest_cause = 0;     // while resting: the failure that sent it to rest
		bool refused = false;          // got too many files wrong: not asked again in this run
	};
	std::vector<server> servers;  // network sources, in server-list order
	// Kilobytes received of what this run downloads, written yet or not (a file counts as it
	// arrives, not once it is installed), and in all.
	float kb_done = 0;
	float kb_total = 0;
	bool all_arrived = false;  // every download is in: what is left is unpacking and writing
	// While downloads are still owed: seconds since any mirror last delivered a byte (or since
	// the run began), whatever the reason; -1 when none is owed.
	float net_silent_seconds = -1;
	float seconds_receiving = -1;  // since the run's first byte arrived; -1 before it
	int first_unwritten = -1;  // the lowest path still to be written; -1 when none
};
void install_get_progress(install_progress& p);

// Ends the rests of every resting download server now, so each asks again at once.
void install_files_try_now();

// Pauses or resumes the downloads of the run: transfers under way stop keeping what they received,
// none starts until resumed. The unpacking and writing of what arrived goes on.
void install_files_pause(bool paused);
bool install_files_paused();

// Cancels a running install: every request still under way ends, then the pipeline is torn down.
void install_files_kill();

// Tears the pipeline down, saving the statistics. Work still under way is cancelled first.
void nuke_any_pipeline();

// Whether a pipeline exists (between the first call and the end of the run).
bool install_files_running();

// The time limits of the next run's download readers; null restores the defaults. Tests.
struct ins_url_reader_limits;
void install_set_reader_limits(const ins_url_reader_limits* limits);

// What the downloads under way may hold in memory, in kilobytes; 0 restores the default. Tests.
void install_set_in_flight_budget_kb(double kb);
