/*
 * Sets up libcurl once per process and tears it down at most once. Keeps a verbose flag. Sorts
 * curl-domain and http-domain error codes into three groups: network failures, retry-later
 * statuses and not-here statuses. Builds the user-agent string from a platform tag derived from
 * the system version. The tag lives in s_platform_tag under s_tag_lock. UTL_http_init fills it,
 * and UTL_http_user_agent fills it on demand when init has not run yet.
 */
#include "core/sockets/UTL_http.h"

#include <atomic>
#include <curl/curl.h>
#include <mutex>
#include <sys/utsname.h>

#include "core/sockets/UTL_http_internal.h"
#include "core/base/errors/error_str_curl.h"
#include "core/shell/shell/system_facts.h"

namespace {

std::once_flag s_global_once;
std::atomic<bool> s_inited{false};
std::atomic<bool> s_verbose{false};
UTL_critical_section s_tag_lock = 0;
std::string s_platform_tag;

const char* curl_text(int code) { return curl_easy_strerror(static_cast<CURLcode>(code)); }

void str_erase_all(std::string& s, const std::string& what)
{
	// find restarts at 0 after each erase, so an occurrence formed by joining the two sides is
	// removed too: "BuBuildild" becomes "Build", then "".
	for (size_t at; (at = s.find(what)) != std::string::npos;)
		s.erase(at, what.size());
}

// The system's version text: the distribution's name, else the kernel release.
std::string system_version_text()
{
	// When the pretty name is empty and uname fails, the result is "".
	std::string version = system_facts_read().os_pretty_name;
	if (version.empty()) {
		struct utsname u;
		if (uname(&u) == 0)
			version = u.release;
	}
	return version;
}

}  // namespace

void UTL_http_global_setup()
{
	// call_once keeps curl_global_init to a single run even when several threads reach this first.
	std::call_once(s_global_once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool UTL_http_verbose() { return s_verbose.load(); }
void UTL_http_set_verbose(bool on) { s_verbose.store(on); }

void UTL_http_init()
{
	UTL_http_global_setup();
	// Gives the error-text layer curl_easy_strerror, through curl_text, for rendering curl-domain
	// codes.
	error_str_set_curl_text(&curl_text);
	UTL_http_set_platform_tag(UTL_http_platform_tag_for(system_version_text()));
	s_inited.store(true);
}

bool UTL_http_is_inited() { return s_inited.load(); }

void UTL_http_shutdown()
{
	// exchange returns the previous value, so cleanup runs only after a completed init, and a
	// second shutdown does nothing.
	if (s_inited.exchange(false))
		curl_global_cleanup();
}

void UTL_http_encode_url(std::string& url)
{
	// Only spaces are replaced. Restarting at 0 is harmless because "%20" holds no space: "a b c"
	// becomes "a%20b%20c".
	for (size_t at; (at = url.find(' ')) != std::string::npos;)
		url.replace(at, 1, "%20");
}

bool UTL_http_is_error_bad_net(err_code_t code)
{
	if (err_domain(code) != err_dom_curl)
		return false;
	switch (err_value(code)) {
	case CURLE_COULDNT_RESOLVE_PROXY:
	case CURLE_COULDNT_RESOLVE_HOST:
	case CURLE_COULDNT_CONNECT:
	case CURLE_PARTIAL_FILE:
	case CURLE_OPERATION_TIMEDOUT:
	case CURLE_GOT_NOTHING:
	case CURLE_SEND_ERROR:
	case CURLE_RECV_ERROR: return true;
	default: return false;
	}
}

bool UTL_http_is_error_try_later(err_code_t code)
{
	if (err_domain(code) != err_dom_http)
		return false;
	const int s = err_value(code);
	// 5xx, plus 408 (request timeout) and 429 (too many requests), count as worth retrying later.
	return (s >= 500 && s <= 599) || s == 408 || s == 429;
}

bool UTL_http_is_error_not_here(err_code_t code)
{
	if (err_domain(code) != err_dom_http)
		return false;
	const int s = err_value(code);
	return s == 403 || s == 404 || s == 410;
}

std::string UTL_http_platform_tag_for(const std::string& system_version)
{
	std::string v = system_version;
	str_erase_all(v, "Version");
	str_erase_all(v, "Build");
	str_erase_all(v, " ");
	char buf[256];
	// A kernel release "6.1.0-13-amd64" on a 64-bit build gives "LIN6.1.0-13-amd64_64bit". Text
	// past the 256-byte buffer is truncated.
	snprintf(buf, sizeof buf, "LIN%s_%dbit", v.c_str(), static_cast<int>(sizeof(void*) * 8));
	return buf;
}

void UTL_http_set_platform_tag(const std::string& tag)
{
	UTL_cs_guard g(&s_tag_lock);
	s_platform_tag = tag;
}

std::string UTL_http_user_agent(int beta)
{
	std::string tag;
	{
		UTL_cs_guard g(&s_tag_lock);
		tag = s_platform_tag;
	}
	// A stored tag always starts with "LIN", so empty here means nothing was set yet, for example
	// when init has not run.
	if (tag.empty()) {
		tag = UTL_http_platform_tag_for(system_version_text());
		UTL_http_set_platform_tag(tag);
	}
	// The fixed name, then "-beta-" for any nonzero beta or "-final-" otherwise, then the tag.
	return std::string("Skyvane Installer 4.01r1") + (beta ? "-beta-" : "-final-") + tag;
}
