// Folders the plan needs before any file is written.
#include "engine/plan/install_plan.h"

#include <cerrno>
#include <set>

#include "engine/plan/install_dest.h"
#include "engine/plan/install_filter.h"
#include "engine/plan/install_plan_paths.h"
#include "core/base/files/file_ops.h"
#include "engine/product/sim_info.h"
#include "core/shell/shell/alert.h"
#include "core/base/log/log.h"
#include "core/shell/text/translate.h"
#include "core/base/thread/main_thread.h"

namespace {

// Relative to dest_dir_path; each parent comes before its sub-folders, so they are made in order.
const char* const standard_folders[] = {
    "Output/", "Output/FMS plans/", "Output/logbooks/", "Output/replays/", "Output/situations/", "Output/preferences/",
};

// A folder below a link would be made inside the link's target; the writer refuses such files
// anyway, so the folder is not needed.
bool skip_below_link(const std::string& rel)
{
	// include_last is false, so only the folders above rel are checked, not rel itself.
	if (!plan_crosses_link(rel, false))
		return false;
	skyvane_log_write(log_warn, "INS", "Not making folder %s%s: a folder on its path is a symbolic link\n",
	                  dest_dir_path.c_str(), rel.c_str());
	return true;
}

}  // namespace

std::vector<std::string> plan_needed_folders()
{
	std::set<std::string> folders;  // byte order: a folder sorts before everything below it
	for (const file_history_struct& f : sim_info.files) {
		const file_version_struct& v = f.cur();
		if (!v.want_install || !file_passes_filters(v))
			continue;
		// Starting at 1 skips a leading "/". Each later slash yields the prefix before it, so
		// "a/b/c.txt" gives "a" and "a/b", and the file's own name is never taken as a folder.
		for (size_t i = 1; i < v.path.size(); ++i)
			if (v.path[i] == '/')
				folders.insert(v.path.substr(0, i));
	}
	// The set drops duplicates, so a folder shared by many files is made once.
	return std::vector<std::string>(folders.begin(), folders.end());
}

void make_dir_error(const std::string& path, err_code_t err)
{
	RADAVI_alert(UTL_translate_string("The installer is unable to install or update Skyvane. An error occurred while creating "
	                           "new folders. Make sure the directory you are trying to install to is not set as "
	                           "read-only in your operating system."),
	             UTL_translate_string("Error: ") + error_str(err), UTL_translate_string("Install Location: ") + dest_dir_path,
	             UTL_translate_string("Install Path:") + path, alert_mode_warning);
}

err_code_t make_dirs()
{
	SKY_ASSERT_MAIN_THREAD();
	// A destination that is not a full folder path is reported as EINVAL before anything is
	// created.
	if (!plan_dest_is_usable()) {
		const err_code_t err = err_from_errno(EINVAL);
		make_dir_error(dest_dir_path, err);
		return err;
	}

	// The installation folder, from its outermost missing parent inward.
	const std::string whole = dest_dir_path.substr(0, dest_dir_path.size() - 1);
	// i visits each "/" of whole and then its end. For "/a/b/", whole is "/a/b", so "/a" is made,
	// then "/a/b".
	for (size_t i = 1; i <= whole.size(); ++i) {
		if (i < whole.size() && whole[i] != '/')
			continue;
		const std::string prefix = whole.substr(0, i);
		const err_code_t err = make_folder(prefix);
		// Only errors that show_make_dir_err picks stop the run; any others let the loop go on.
		if (show_make_dir_err(err)) {
			make_dir_error(prefix, err);
			return err;
		}
		// The permission result does not stop make_dirs: a folder that cannot be written only
		// raises a warning alert.
		double_check_path_permissions(prefix, nullptr);
	}

	// The list is ascending, so a parent is made before the folders inside it.
	for (const std::string& folder : plan_needed_folders()) {
		if (skip_below_link(folder))
			continue;
		const std::string path = dest_dir_path + folder;
		const err_code_t err = make_folder(path);
		if (show_make_dir_err(err)) {
			make_dir_error(path, err);
			return err;
		}
		double_check_path_permissions(path, nullptr);
	}

	for (const char* folder : standard_folders) {
		if (skip_below_link(folder))
			continue;
		const std::string path = dest_dir_path + folder;
		const err_code_t err = make_folder(path);
		// Unlike the installation and plan folders, a standard folder that fails is reported, and
		// make_dirs still returns 0.
		if (show_make_dir_err(err))
			make_dir_error(path, err);
	}
	return 0;
}
