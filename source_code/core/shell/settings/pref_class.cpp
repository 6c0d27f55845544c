/*
 * Reads or writes the installer preference file in one scan_class pass, where each setting uses
 * the same call for reading and for writing. Values pass to and from their owners: the language
 * index, the fields of stg, the proxy host and the rate limit.
 */
#include "core/shell/settings/pref_class.h"

#include "core/base/files/paths.h"
#include "core/shell/settings/lang_setting.h"
#include "core/shell/settings/proxy_setting.h"
#include "core/shell/settings/rate_limit_setting.h"
#include "core/shell/settings/scan_class.h"
#include "core/shell/settings/stg.h"

namespace {
std::string s_path_override;
}  // namespace

std::string pref_file_path()
{
	// An override replaces the whole path, file name included.
	if (!s_path_override.empty())
		return s_path_override;
	std::string folder;
	get_OS_abs_path(os_dir_prefs, folder);
	return folder + "Skyvane Installer.prf";
}

void pref_set_file_path(const std::string& path) { s_path_override = path; }

void pref_class::IO_set(pref_type_t type, int write, bool, bool)
{
	if (type != pref_type_installer)
		return;
	// In write mode the scan_class saves the file in its destructor, at the end of this function.
	scan_class s(pref_file_path(), write ? scan_class::mode_write : scan_class::mode_read, false);

	int lang = UTL_get_lang_index();
	s.int_io(&lang, "_lang");
	// The translation tables are reloaded only when the language read differs from the current
	// one.
	if (!write && lang != UTL_get_lang_index()) {
		UTL_set_lang_index(lang);
		UTL_translate_setup_for_lang();
	}

	s.int_io(&stg.get_beta, "_get_beta");
	s.int_io(&stg.require_signature, "_require_signature");
	s.int_io(&stg.signed_final_version, "_signed_final_version");

	std::string proxy;
	UTL_get_proxy_host(proxy);
	std::string unused;
	if (write) {
		if (!proxy.empty())
			s.fetch_or_get(proxy, unused, "_proxy_host");
	} else {
		s.fetch_or_get("", proxy, "_proxy_host");
	}
	UTL_set_proxy_host(proxy);

	int max_rate = UTL_get_max_rate_kbs();
	// Like the proxy: no line while there is no limit.
	if (!write || max_rate > 0)
		s.int_io(&max_rate, "_max_rate");
	UTL_set_max_rate_kbs(max_rate);
}
