#include "core/sockets/UTL_http_safety.h"

#include <curl/curl.h>

#include <string>


// Treats handle as a libcurl easy handle and sets seven options on it. Redirects stop after 5 and
// may use only http or https. An empty proxy is passed as nullptr, so a reused handle drops the
// proxy of its previous request.
void UTL_http_set_safe_options(void* handle, long connect_timeout_s, const std::string& proxy)
{
	CURL* h = static_cast<CURL*>(handle);
	curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
	curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
	curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
	curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
	curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, connect_timeout_s);
	curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
	curl_easy_setopt(h, CURLOPT_PROXY, proxy.empty() ? nullptr : proxy.c_str());
}
