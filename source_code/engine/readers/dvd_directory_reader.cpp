#include "engine/readers/dvd_directory_reader.h"

#include "engine/readers/ins_read_open.h"
#include "engine/readers/manifest_reader.h"
#include "engine/readers/release_signature.h"
#include "engine/product/vendor_hosts.h"
#include "core/base/files/temp_folder.h"
#include "core/base/files/xmap_class.h"
#include "core/base/files/zip/zip_err.h"
#include "core/base/files/zip/zip_extract.h"
#include "core/shell/shell/alert.h"
#include "core/base/log/log.h"
#include "core/shell/text/translate.h"

#include <cerrno>

namespace {

std::string no_disc(const std::string&) { return std::string(); }

const int k_dvd_versions[] = {1000, 1100, 0};

// Reads the description into info; returns 0, 7, 8 or 10.
int read_dvd_version(const std::string& file, sim_info_struct& info)
{
	xmap_class m(file);
	// A missing description counts as a wrong header, as on the reference.
	if (int r = ins_read_check_open(m, "DVD description", file))
		return r == ins_read_cannot_open ? ins_read_bad_dvd : r;
	const int version = m.check_file(xmap_kind_text, k_dvd_versions, "DVD", nullptr);
	if (version == 0)
		return ins_read_bad_dvd;
	if (version == 1000)
		return ins_read_old_dvd;
	std::string line;
	while (!m.at_end()) {
		if (m.scan_keyword("VERSION", true)) {
			m.TXT_str_scan_eoln(&info.install_name);
		} else {
			m.TXT_str_scan_eoln(&line);
			if (!line.empty())
				info.dvd_info_lines.push_back(line);
		}
	}
	return ins_read_ok;
}

void alert_cannot_extract(err_code_t err, const std::string& zip_path, const std::string& dest)
{
	RADAVI_alert(UTL_translate_string("Error during DVD scan: The installer cannot extract a file. Please report this to "
	                           "Skyvane techincal support at ") +
	                 vendor_support_email() + UTL_translate_string(", and include the information below:"),
	             UTL_string_sub(UTL_translate_string("Error: %1:message%."), error_str(err)),
	             UTL_string_sub(UTL_translate_string("Compressed File: %1:file%."), zip_path),
	             UTL_string_sub(UTL_translate_string("Destination Path: %1:file%."), dest), alert_mode_fatal);
}

}  // namespace

dvd_locate_fn_t dvd_locate_fn = no_disc;
// The disc's file list is unpacked under a fixed name: in this run's own folder, never shared.
static std::string run_temp_folder() { return temp_folder_of_process(temp_folder_path()); }

dvd_temp_path_fn_t dvd_temp_path_fn = run_temp_folder;
dvd_limit_lang_fn_t dvd_limit_lang_fn = nullptr;

int UTL_read_dvd_directory(sim_info_struct& info)
{
	if (info.dvd_root.empty() && dvd_locate_fn)
		info.dvd_root = dvd_locate_fn(INS_DVD_KEY_FILE);
	if (info.dvd_root.empty())
		return ins_read_no_dvd;
	if (!info.install_name.empty())
		return ins_read_not_read;

	const std::string version_file = info.dvd_root + INS_DVD_KEY_FILE;
	if (int r = read_dvd_version(version_file, info)) {
		skyvane_log_write(log_error, "INS", "DVD description %s not usable (result %d)", version_file.c_str(), r);
		return r;
	}
	if (dvd_limit_lang_fn)
		dvd_limit_lang_fn(version_file);
	if (info.install_name.empty())
		return ins_read_not_read;
	// The name becomes a folder on the disc: it gets the checks a manifest path gets, and may
	// not end with "/" (the release folder is joined with its own separator).
	if (!manifest_path_is_safe(info.install_name) || info.install_name.back() == '/') {
		skyvane_log_write(log_error, "INS", "DVD install name refused (absolute, '.', '..', NUL, '\\' or ':'): \"%s\"",
		                  info.install_name.c_str());
		info.install_name.clear();
		return ins_read_bad_path;
	}

	const std::string zip_path = info.dvd_root + info.install_name + "/" INS_DIRECTORY_FILE ".zip";
	const std::string temp = dvd_temp_path_fn ? dvd_temp_path_fn() : std::string();
	// Without a temporary folder the archive would land in the working folder.
	zip_limits limits;
	limits.max_entry_bytes = limits.max_total_bytes = ins_read_max_bytes;
	limits.max_entries = zip_manifest_max_entries;
	const err_code_t err = temp.empty()
	                           ? err_from_errno(ENOENT)
	                           : zip_extract_member(zip_path, nullptr, 0, false, temp + INS_DIRECTORY_FILE, limits);
	if (err == zip_err_member_missing)
		return ins_read_not_a_list;
	if (err) {
		skyvane_log_write(log_error, "INS", "Cannot extract %s into %s: %s", zip_path.c_str(), temp.c_str(),
		                  error_str(err).c_str());
		alert_cannot_extract(err, zip_path, temp);
		return ins_read_cannot_open;
	}
	// Checked the same way as from a mirror, bound to the disc's install name.
	const release_sig_answer sig =
	    release_sig_answer_from_file(info.dvd_root + info.install_name + "/" INS_DIRECTORY_FILE RELEASE_SIG_SUFFIX);
	bool verified = false;
	if (const err_code_t refused =
	        release_sig_check_file("file list", "the disc at " + info.dvd_root, temp + INS_DIRECTORY_FILE,
	                               release_sig_manifest_prefix(info.install_name), sig, &verified)) {
		info.install_name.clear();
		return err_domain(refused) == err_dom_read ? err_value(refused) : ins_read_bad_signature;
	}
	return UTL_read_directory(temp + INS_DIRECTORY_FILE, info, ins_src_dvd);
}
