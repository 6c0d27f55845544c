/*
 * Expands "RESOURCE:" names into a resource folder. The folder is chosen once, beside the
 * executable, and cached under s_lock unless a setter fixed it earlier.
 */
#include "core/base/files/resource_path.h"

#include <mutex>
#include <sys/stat.h>

#include "core/base/files/paths.h"

const char* const resource_prefix = "RESOURCE:";

namespace {
std::mutex s_lock;
bool s_known = false;
std::string s_folder;

bool is_dir(const std::string& p)
{
	struct stat st;
	return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

// 9 is the length of the prefix; a shorter string never matches.
bool is_resource_path(const std::string& path) { return path.compare(0, 9, resource_prefix) == 0; }

std::string files_get_resource_folder()
{
	std::lock_guard<std::mutex> g(s_lock);
	if (!s_known) {
		std::string exe_dir;
		get_OS_abs_path(os_dir_this_app, exe_dir);
		std::string build = exe_dir + "resources/";
		std::string installed = exe_dir + "../share/skyvane-installer/resources/";
		// The build-tree folder wins unless it is missing and the installed one exists. If neither
		// exists, the build-tree path is still returned.
		s_folder = !is_dir(build) && is_dir(installed) ? installed : build;
		s_known = true;
	}
	return s_folder;
}

void files_set_resource_folder(const std::string& folder)
{
	std::lock_guard<std::mutex> g(s_lock);
	s_folder = folder;
	if (!s_folder.empty() && s_folder.back() != '/')
		s_folder += '/';
	// Marking the folder known keeps the disk lookup from ever overwriting the value set here.
	s_known = true;
}

void resolve_resource_path(std::string& path)
{
	if (is_resource_path(path))
		path = files_get_resource_folder() + path.substr(9);
}
