#include "engine/product/vendor_hosts.h"

#include "core/shell/settings/UTL_cmdline.h"
#include "core/base/log/log.h"

#include <map>
#include <mutex>

namespace {

bool usable_value(const std::string& v)
{
	if (v.empty())
		return false;
	for (unsigned char c : v)
		if (c <= ' ' || c == 0x7F || c == '/')
			return false;
	return true;
}

// Each rejected value is logged once, not on every URL built from it.
std::string option_or(installer_option_id id, const char* fallback)
{
	const char* option = installer_option_name(id);
	// An absent option falls back quietly; only one that is present but unusable is logged.
	if (!cmdline.has_option(option))
		return fallback;
	std::string v = cmdline.get_option(option);
	if (usable_value(v))
		return v;
	static std::mutex lock;
	static std::map<std::string, std::string> warned;
	std::lock_guard<std::mutex> hold(lock);
	auto it = warned.find(option);
	// The record is keyed by option name and keeps the last refused value. A repeated bad value is
	// not logged again, but a different one is.
	if (it == warned.end() || it->second != v) {
		warned[option] = v;
		skyvane_log_write(log_warn, "NET", "Ignoring %s=\"%s\": not a single host or name; using %s", option, v.c_str(),
		                  fallback);
	}
	return fallback;
}

}  // namespace

std::string vendor_lookup_host() { return option_or(opt_lookup_host, "lookup.skyvane.example"); }
std::string vendor_site_name() { return option_or(opt_vendor_site, "www.skyvane.example"); }
std::string vendor_support_email() { return option_or(opt_support_email, "support@skyvane.example"); }
std::string vendor_analytics_host() { return option_or(opt_analytics_host, "analytics.skyvane.example"); }
std::string vendor_tracking_id() { return option_or(opt_analytics_id, "UA-00000000-1"); }

std::string vendor_lookup_url(const std::string& path) { return "http://" + vendor_lookup_host() + path; }
std::string vendor_server_list_url() { return vendor_lookup_url(VENDOR_SERVER_LIST_PATH); }
std::string vendor_page_url(const std::string& page) { return vendor_lookup_url(VENDOR_LOOKUP_DIR + page); }

std::string mirror_manifest_url(const UTL_server_info& server, const std::string& install_name)
{
	// Adjacent literals join at compile time: "/" INS_DIRECTORY_FILE ".zip" becomes
	// "/directory.txt.zip".
	return "http://" + server.host + server.path + install_name + "/" INS_DIRECTORY_FILE ".zip";
}

std::string mirror_manifest_sig_url(const UTL_server_info& server, const std::string& install_name)
{
	return "http://" + server.host + server.path + install_name + "/" INS_DIRECTORY_FILE ".sig";
}
