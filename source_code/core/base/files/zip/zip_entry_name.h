#pragma once
// Which names from an archive may reach the file system.
#include <string>

// False for a name that is empty, absolute, or has an empty, "." or ".." component
// ("\\" counts as a separator here, so "..\\x" is refused too). A trailing "/" marks a folder.
bool zip_entry_name_is_safe(const std::string& name);

// The text rules of a link target: false when a link stored at entry_name with this target is
// empty, absolute, holds a NUL, climbs above the extraction folder (more ".." than the entry's
// depth), or has a ".." after a name ("a/.."). Where the target really leads is judged on disk
// by link_target_stays_inside (core/base/files/link_target.h).
bool zip_link_target_is_contained(const std::string& entry_name, const std::string& target);
