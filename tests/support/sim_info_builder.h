#pragma once
// Hand-made manifests in sim_info: one path at a time, its current version returned for the
// test to fill in. The reference holds until the next path is added.
//
//   sim_info_add("a.txt").sig_want = md5_text("alpha");
//   sim_info_add_missing("b.txt", 2, 4);
#include <string>

#include "engine/product/sim_info.h"

// A placeholder checksum that no content of the tests has.
inline const char* const k_some_md5 = "0123456789abcdef0123456789abcdef";

// A new manifest path with one version, the last of sim_info.files.
inline file_version_struct& sim_info_add(const std::string& path)
{
	file_version_struct& v = sim_info.files.emplace_back().versions.emplace_back();
	v.path = path;
	return v;
}

// The index of the path added last.
inline int sim_info_last() { return static_cast<int>(sim_info.files.size()) - 1; }

// A path the folder does not have yet, so the plan fetches it.
inline file_version_struct& sim_info_add_missing(const std::string& path, double download_kb, double disk_kb)
{
	file_version_struct& v = sim_info_add(path);
	v.sig_want = k_some_md5;
	v.sig_have = "NONE";
	v.download_kb = download_kb;
	v.disk_kb = disk_kb;
	return v;
}
