#pragma once
// Disk-space texts and tests shared by the location, disk-space and scenery steps, the
// very-large-download question and the one-unit duration text.
#include <cstdint>
#include <string>

#include "core/base/errors/err_code.h"

// What the plan needs on a volume: the installed files plus the largest archive the run keeps
// in the download folder while unpacking it.
enum disk_space_verdict {
	disk_space_unknown,        // the free space cannot be read: the run may go on
	disk_space_enough,         // the files and the largest archive beside them fit
	disk_space_short,          // short_kb more is needed
};
struct disk_space_need {
	disk_space_verdict verdict = disk_space_unknown;
	uint64_t total_bytes = 0, free_bytes = 0;
	double needed_kb = 0;  // what the run will hold at most, as it will run
	double short_kb = 0;   // more free space it needs; 0 unless short
	bool enough() const { return verdict != disk_space_short; }
};
// The plan's current totals (stg) against path's volume; no recalculation.
disk_space_need disk_space_judge(const std::string& path);
// The plan recalculated and judged for dest_dir_path.
disk_space_need disk_space_check_dest();
// "Skyvane needs N more free space on the disk that holds the folder “F.”", F being the
// nearest existing folder of path.
std::string disk_space_short_text(const std::string& path, double short_kb);

// The summary of path's volume against the plan's totals; "" when the volume cannot be read.
std::string UTIL_disk_space(const std::string& path, const std::string& enough_text,
                            const std::string& not_enough_text);
// For dest_dir_path (disk_space_check_dest); true when its free space cannot be read.
bool UTIL_has_enough_disk_space();
// True to go on; asks only for a network full install of at least 30 GiB of downloads.
bool UTIL_question_huge_dls();
constexpr double huge_download_kb = 31457280.0;  // 30 x 1024 x 1024

// Bytes that came over a line in some seconds.
struct measured_transfer {
	double bytes = 0;
	double seconds = 0;
};
// What a transfer must move, and for how long, before its rate says anything of the line: the
// manifest alone gave 41 s, 32 s and 2 s for one download on three visits.
constexpr double k_rate_min_bytes = 256.0 * 1024.0;
constexpr double k_rate_min_seconds = 0.5;
// The rate a download-time estimate rests on, in bytes a second; 0 (no estimate) when neither
// is worth trusting. last_run: what the mirrors sent over the previous install run of this
// process, taken first; manifest: the manifest's own transfer.
float download_rate_to_trust(const measured_transfer& last_run, const measured_transfer& manifest);
// What the mirrors sent over the last network install run of this process, from its start to its
// end (the install step sets it).
extern measured_transfer s_last_run_transfer;
// The same from s_last_run_transfer and s_manifest_transfer.
float download_rate_to_trust();

// "N seconds" below 120 s, "N minutes" below 7200 s, else "N hours", truncated.
std::string get_time_str_one_unit(float seconds);

// Plan kilobytes: "%.1f GB" of kb / 1e6 above 1,000,000 kb, else "%.0f MB" of kb / 1000.
std::string size_str_kb(double kb);
// The same units rounded up (at least 1 MB), for an amount to free.
std::string size_str_kb_up(double kb);
// A volume's bytes: "%.1f GB" from 1,000,001,000 bytes, else "%.0f MB", of bytes / 1000 as kb.
std::string size_str_volume_bytes(uint64_t bytes);

// Seam for tests: the free-space reader (default get_free_space).
typedef err_code_t (*disk_space_reader_fn)(const std::string& path, uint64_t* total_bytes, uint64_t* free_bytes);
extern disk_space_reader_fn disk_space_reader;
