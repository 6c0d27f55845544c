/*
 * Finds the product disc by scanning mounted volumes for the fixed volume name and testing a key
 * file under each match. Locates the disc a manifest file needs and records it in current_disk and
 * sim_info.dvd_root. Reads the disc directory into sim_info. The key-file globals are written just
 * before UTL_locate_dvd runs, and the callbacks read them. Each locate therefore depends on the
 * key set right before it. The main-thread asserts guard the two sim_info entry points.
 */
#include "engine/disc/dvd_locate.h"

#include "engine/plan/install_dest.h"
#include "engine/plan/install_plan.h"
#include "core/base/files/file_ops.h"
#include "core/base/files/xmap_class.h"
#include "engine/readers/dvd_directory_reader.h"
#include "engine/disc/mounted_volumes.h"
#include "engine/product/sim_info.h"
#include "core/base/log/log.h"
#include "core/base/thread/main_thread.h"

#include <vector>

std::string dvd_desc_key_file = INS_DVD_KEY_FILE;
std::string dvd_check_key_file;
// -1 until a scan or a disc check sets it.
int current_disk = -1;
int want_file_disk = 0;

namespace {

// An empty file is still there: only being able to open it counts.
int can_open(const std::string& path)
{
	xmap_class m(path);
	// xmap_class decides openness, so a zero-length key file still answers 1.
	return m.is_open() ? 1 : 0;
}

// The DVD description reader sits below the volume search; it is handed the search here.
[[maybe_unused]] const bool s_reader_seam_set = [] {
	// Runs during static initialization, so dvd_locate_fn is set before any description read can
	// use it.
	dvd_locate_fn = dvd_locate_for_description;
	return true;
}();

}  // namespace

std::string UTL_locate_dvd(int (*has_file)(const std::string& root))
{
	std::vector<mounted_volume> volumes;
	// A null callback returns "" without reading the mount table.
	if (!has_file)
		return std::string();
	if (!mounted_volumes_list(volumes)) {
		skyvane_log_write(log_warn, "INS", "Cannot read the table of mounted volumes");
		return std::string();
	}
	for (const mounted_volume& v : volumes) {
		// The name must equal the volume name exactly. The first match, in mount order, that holds
		// the key wins.
		if (v.name != INS_DVD_VOLUME_NAME)
			continue;
		std::string root = v.mount_path;
		if (root.back() != '/')
			root += '/';
		if (has_file(root))
			return root;
	}
	return std::string();
}

int dvd_has_file(const std::string& root) { return can_open(root + dvd_check_key_file); }

int dvd_desc_has_file(const std::string& root) { return can_open(root + dvd_desc_key_file); }

std::string UTIL_locate_dvd_by_root_file(const std::string& root_file)
{
	dvd_check_key_file = root_file;
	return UTL_locate_dvd(dvd_has_file);
}

std::string dvd_locate_for_description(const std::string& key)
{
	dvd_desc_key_file = key;
	return UTL_locate_dvd(dvd_desc_has_file);
}

int UTIL_scan_dvd()
{
	SKY_ASSERT_MAIN_THREAD();
	const int r = UTL_read_dvd_directory(sim_info);
	if (r == 0) {
		current_disk = 0;
		init_directory();
	}
	return r;
}

std::string dvd_download_name(int index) { return ins_download_name(sim_info.files[index].cur()); }

bool UTIL_verify_disk()
{
	SKY_ASSERT_MAIN_THREAD();
	// want_file_disk is an index into sim_info.files, so it is checked before the lookup.
	if (want_file_disk < 0 || want_file_disk >= static_cast<int>(sim_info.files.size())) {
		skyvane_log_write(log_error, "INS", "Disc check for file %d of a manifest of %zu files", want_file_disk,
		                  sim_info.files.size());
		return false;
	}
	const int disk = sim_info.files[want_file_disk].cur().disk;
	// -1 marks a file that does not come from a disc, so no disc is needed and current_disk
	// becomes -1.
	if (disk == -1) {
		current_disk = -1;
		return true;
	}
	const std::string key = sim_info.install_name + "/" + dvd_download_name(want_file_disk);
	dvd_check_key_file = key;
	const std::string root = UTL_locate_dvd(dvd_has_file);
	// No disc at all: the bare key would be looked up beside the executable.
	if (root.empty() || !file_exists(root + key))
		return false;
	current_disk = disk;
	sim_info.dvd_root = root;
	return true;
}

