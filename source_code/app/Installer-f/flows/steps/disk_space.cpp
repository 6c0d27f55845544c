/*
 * Sizes, durations and disk-space verdicts for the install steps. disk_space_judge compares a
 * volume's free space, read through the replaceable disk_space_reader, with the plan's totals in
 * stg. UTIL_disk_space and disk_space_check_dest first call recalc_disk_sizes so those totals are
 * current. Download-time estimates use download_rate_to_trust, which prefers the last install
 * run's measured transfer over the manifest's.
 */
#include "app/Installer-f/flows/steps/disk_space.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/plan/install_dest.h"
#include "engine/plan/install_plan.h"
#include "app/Installer-f/flows/questions.h"
#include "app/Installer-f/flows/steps/download_directory.h"
#include "core/base/files/file_ops.h"
#include "core/base/files/paths.h"
#include "engine/product/sim_info.h"
#include "core/shell/settings/stg.h"
#include "core/shell/text/translate.h"

// Tests can swap this pointer to feed chosen total and free byte counts.
disk_space_reader_fn disk_space_reader = get_free_space;

namespace {
std::string format(const char* fmt, double v)
{
	char buf[64];
	std::snprintf(buf, sizeof buf, fmt, v);
	return buf;
}

// Estimates divide by a measured rate that may be 0; such a time reads as the longest one
// shown instead of an undefined conversion.
constexpr float max_seconds = 3600.0f * 1e6f;

float download_seconds(double kb, float bytes_per_sec)
{
	// The negated test also catches negative and NaN rates. A kb here is 1000 bytes, so 50,000 kb
	// at 1,000,000 bytes a second gives 50 s.
	if (!(bytes_per_sec > 0))
		return max_seconds;
	return static_cast<float>(kb * 1000.0 / bytes_per_sec);
}
}  // namespace

std::string size_str_kb(double kb)
{
	// The test is strict: 1,500,000 kb reads "1.5 GB", but exactly 1,000,000 kb reads "1000 MB".
	return kb > 1000000.0 ? format("%.1f GB", kb / 1000000.0) : format("%.0f MB", kb / 1000.0);
}

std::string size_str_kb_up(double kb)
{
	// The value is rounded up to a tenth of a GB: 1,234,567 kb becomes ceil(12.34567) = 13, then
	// "1.3 GB".
	if (kb > 1000000.0)
		return format("%.1f GB", std::ceil(kb / 100000.0) / 10.0);
	// At least 1 MB, so 0 or 200 kb still reads "1 MB".
	return format("%.0f MB", std::max(1.0, std::ceil(kb / 1000.0)));
}

std::string size_str_volume_bytes(uint64_t bytes)
{
	// Integer division drops the last partial thousand bytes. 1,000,001,000 bytes is 1,000,001 kb,
	// the first value that size_str_kb's "> 1,000,000" would show in GB.
	const double kb = static_cast<double>(bytes / 1000);
	return bytes >= 1000001000ull ? format("%.1f GB", kb / 1000000.0) : format("%.0f MB", kb / 1000.0);
}

std::string get_time_str_one_unit(float seconds)
{
	if (!(seconds > 0))
		seconds = 0;  // also NaN
	if (seconds > max_seconds)
		seconds = max_seconds;
	// For example, 150 s gives "2 minutes", 7199 s gives "119 minutes" and 7200 s gives "2 hours".
	if (seconds < 120) {
		const int n = static_cast<int>(seconds);
		return UTL_string_sub(UTL_translate_plural(n, "%1:seconds% second", "%1:seconds% seconds"), std::to_string(n));
	}
	if (seconds < 7200) {
		const int n = static_cast<int>(seconds / 60);
		return UTL_string_sub(UTL_translate_plural(n, "%1:minutes% minute", "%1:minutes% minutes"), std::to_string(n));
	}
	const int n = static_cast<int>(seconds / 3600);
	return UTL_string_sub(UTL_translate_plural(n, "%1:hours% hour", "%1:hours% hours"), std::to_string(n));
}

disk_space_need disk_space_judge(const std::string& path)
{
	disk_space_need need;
	// On a read error the verdict stays unknown and all sizes stay 0.
	if (disk_space_reader(path, &need.total_bytes, &need.free_bytes) != 0)
		return need;
	const double free_kb = static_cast<double>(need.free_bytes) / 1000.0;
	// An archive lies whole in the download folder while it is unpacked beside it.
	need.needed_kb = stg.install_total_kb + stg.spool_peak_kb;
	// Equal values count as short, with short_kb 0. Worked case: 10,000,000 kb needed and
	// 9,500,000 kb free gives short_kb 500,000, shown as "500 MB".
	if (free_kb > need.needed_kb) {
		need.verdict = disk_space_enough;
	} else {
		need.verdict = disk_space_short;
		need.short_kb = need.needed_kb - free_kb;
	}
	return need;
}

disk_space_need disk_space_check_dest()
{
	recalc_disk_sizes();
	return disk_space_judge(dest_dir_path);
}

std::string disk_space_short_text(const std::string& path, double short_kb)
{
	// A new installation's folder does not exist yet: name the folder its volume is read from.
	std::string folder = path;
	// A path without a trailing "/" is first reduced with get_path_with_path. The loop then
	// repeats that step until dir_exists holds, or the string is empty or "/".
	if (folder.empty() || folder.back() != '/')
		get_path_with_path(folder, std::string(folder));
	while (!folder.empty() && folder != "/" && !dir_exists(folder)) {
		std::string parent;
		get_path_with_path(parent, folder);
		folder = parent;
	}
	if (folder.empty())
		folder = "/";
	set_path_to_os_native_dirchars(folder);
	return UTL_string_sub(
	    UTL_translate_string("Skyvane needs %1:size% more free space on the disk that holds the folder “%2:folder%.”"),
	    size_str_kb_up(short_kb), folder);
}

std::string UTIL_disk_space(const std::string& path, const std::string& enough_text, const std::string& not_enough_text)
{
	recalc_disk_sizes();
	const disk_space_need need = disk_space_judge(path);
	// An empty string lets the caller show no summary at all.
	if (need.verdict == disk_space_unknown)
		return std::string();
	const std::string status =
	    need.enough() ? enough_text : not_enough_text + " " + disk_space_short_text(path, need.short_kb);
	const std::string total_s = size_str_volume_bytes(need.total_bytes);
	const std::string free_s = size_str_volume_bytes(need.free_bytes);
	const std::string need_s = size_str_kb(need.needed_kb);
	const float rate = download_rate_to_trust();
	// The download size and time lines appear only when a measured rate passes the thresholds.
	if (rate > 0) {
		const std::string dl_s = size_str_kb(stg.download_total_kb);
		const std::string time_s = get_time_str_one_unit(download_seconds(stg.download_total_kb, rate));
		return UTL_string_sub(
		    UTL_translate_string("Disk size: %1:total disk space%\nFree disk space: %2:free disk space%\nDisk space "
		                         "needed to install: %3:required disk space%\nDownload size: %4:download size% "
		                         "(%5:download time%)\n\n%6:status message%"),
		    total_s, free_s, need_s, dl_s, time_s, status);
	}
	return UTL_string_sub(UTL_translate_string("Disk size: %1:total disk space%\nFree disk space: %2:free disk "
	                                           "space%\nDisk space needed to install: %3:required disk "
	                                           "space%\n\n%4:status message%"),
	                      total_s, free_s, need_s, status);
}

measured_transfer s_last_run_transfer;

float download_rate_to_trust(const measured_transfer& last_run, const measured_transfer& manifest)
{
	// The last run is checked before the manifest, and the first one that meets both minimums
	// wins. For example, 1,048,576 bytes in 2 s gives 524,288 bytes a second, whatever the
	// manifest measured.
	for (const measured_transfer& m : {last_run, manifest})
		if (m.bytes >= k_rate_min_bytes && m.seconds >= k_rate_min_seconds)
			return static_cast<float>(m.bytes / m.seconds);
	return 0;
}

float download_rate_to_trust() { return download_rate_to_trust(s_last_run_transfer, s_manifest_transfer); }

bool UTIL_has_enough_disk_space() { return disk_space_check_dest().enough(); }

bool UTIL_question_huge_dls()
{
	// For any other source, or below huge_download_kb, the function goes on without asking.
	if (sim_info.source != ins_src_net_full || stg.download_total_kb < huge_download_kb)
		return true;
	const float rate = download_rate_to_trust();
	const std::string disk_s = size_str_kb(stg.install_total_kb);
	const std::string how_long =
	    rate > 0 ? UTL_string_sub(UTL_translate_string("This will take approximately %1:time% to complete, and it will "
	                                                   "consume %2:disk space% on your hard drive."),
	                              get_time_str_one_unit(download_seconds(stg.download_total_kb, rate)), disk_s)
	             : UTL_string_sub(UTL_translate_string("This will take a long time to complete, and it will consume "
	                                                   "%1:disk space% on your hard drive."),
	                              disk_s);
	const bool change = abort_alert(
	    UTL_translate_string("LONG INSTALLATION TIME EXPECTED"),
	    UTL_translate_string("You have selected a very large amount of scenery to install.") + "\n\n" + how_long,
	    UTL_translate_string("Change Scenery"),
	    UTL_translate_string("To select less scenery for a faster installation."),
	    UTL_translate_string("Continue Install"),
	    UTL_translate_string("To keep your current scenery selection (and corresponding long installation time)."),
	    question_huge_download);
	// The alert's answer is inverted here, because this function returns true to go on.
	return !change;
}
