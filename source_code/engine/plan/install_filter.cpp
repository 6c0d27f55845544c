/*
 * Decides whether a manifest version belongs to this install, and checks that a target path exists
 * and its owner may write it. set_install_filter fills the four flags that file_passes_filters
 * reads, using one value for both extra packages. double_check_path_permissions reports a failure
 * either through *out or through a warning alert, never both.
 */
#include "engine/plan/install_filter.h"

#include <cerrno>
#include <sys/stat.h>

#include "core/base/files/paths.h"
#include "core/shell/shell/alert.h"
#include "core/shell/settings/stg.h"

int g_want_sim = 1;
int g_want_scenery = 1;
int g_want_regional = 1;
int g_want_global = 1;

void set_install_filter(int want_sim, int want_scenery, int want_extras)
{
	g_want_sim = want_sim;
	g_want_scenery = want_scenery;
	g_want_regional = want_extras;
	g_want_global = want_extras;
}

bool file_passes_filters(const file_version_struct& v)
{
	if ((v.package_bits & ins_pkg_regional) && !g_want_regional)
		return false;
	if ((v.package_bits & ins_pkg_global) && !g_want_global)
		return false;
	// Scenery versions are judged by g_want_scenery and all others by g_want_sim, whatever their
	// package bits.
	if (v.is_scenery ? !g_want_scenery : !g_want_sim)
		return false;
	return v.os == 0 || v.os == stg.target_os;
}

bool double_check_path_permissions(const std::string& path, err_code_t* out)
{
	std::string p = path;
	set_path_to_full(p);
	// Trailing slashes are dropped, keeping a lone "/", so lstat looks at a link itself rather
	// than the folder it points to.
	while (p.size() > 1 && p.back() == '/')
		p.pop_back();
	// lstat: a link is replaced, never written through, so what it points to does not matter.
	struct stat st;
	const int looked = lstat(p.c_str(), &st);
	if (looked == 0 && (st.st_mode & S_IWUSR))
		return true;
	// A path the file system cannot even name is no question of permissions.
	const bool too_long = looked != 0 && errno == ENAMETOOLONG;
	if (out)
		*out = too_long ? err_from_errno(ENAMETOOLONG) : err_permission_denied;
	else
		RADAVI_alert("The installer is not able to write to the required path:", path,
		             "You may be able to correct the file permissions using your computer's file browser.", "",
		             alert_mode_warning);
	return false;
}
