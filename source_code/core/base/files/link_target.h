#pragma once
// Where a symbolic link the installer is about to make would really lead. Reading the target as
// text is not enough: "Resources/q" -> "p/p/../.." stays inside on paper but leaves the folder
// when "Resources/p" is a link to ".". So the target is walked component by component against
// what is on disk below the folder, splicing in the links met on the way, and never looking
// at anything outside the folder.
#include <string>

// True when a link at rel (a plain relative path below the folder open as root_fd) holding
// target would lead to that folder or into it. False when the target breaks the text rules of
// zip_link_target_is_contained, climbs above the folder, passes an absolute link, meets links
// that loop or nest too deep, or climbs back out of a name that does not exist yet. rel's own
// folders are taken as they are on disk; the writers refuse linked folders before asking.
bool link_target_stays_inside(int root_fd, const std::string& rel, const std::string& target);
