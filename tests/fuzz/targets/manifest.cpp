// The manifest reader over any bytes: a good read only ever yields paths that are safe to join
// to the installation folder and sizes the plan and the decompressor can take as they are.
#include "fuzz/fuzz_support.h"

#include <cmath>

#include "engine/readers/manifest_reader.h"

int fuzz_manifest(const uint8_t* data, size_t size)
{
	fuzz_begin();
	const std::string path = fuzz_write("directory.txt", data, size);
	// The source decides whether DISK lines count; both readings are worth the time.
	for (ins_data_src src : {ins_src_dvd, ins_src_net}) {
		sim_info_struct info;
		int r = -1;
		fuzz_until_fatal([&] { r = UTL_read_directory(path, info, src); });
		if (r != ins_read_ok) {
			fuzz_check(info.files.empty() || !fuzz_fatal_alerts().empty());
			continue;
		}
		fuzz_check(info.version == 1100);
		double total_kb = 0;
		for (const file_history_struct& h : info.files) {
			fuzz_check(!h.versions.empty());
			for (const file_version_struct& v : h.versions) {
				fuzz_check(manifest_path_is_safe(v.path) && v.path.back() != '/');
				fuzz_check(std::isfinite(v.download_kb) && v.download_kb >= 0);
				fuzz_check(std::isfinite(v.disk_kb) && v.disk_kb >= 0);
				// The decompressor turns the installed size into a byte cap.
				fuzz_check(v.disk_kb * 1024.0 < 1.8e19);
				fuzz_check(src == ins_src_dvd || v.disk == -1);
				if (v.is_scenery)
					fuzz_check(v.tile_lon_min >= 0 && v.tile_lon_max < 36 && v.tile_lat_min >= 0 &&
					           v.tile_lat_max < 18);
				total_kb += v.download_kb + v.disk_kb;
			}
		}
		fuzz_check(std::isfinite(total_kb));
	}
	return 0;
}
