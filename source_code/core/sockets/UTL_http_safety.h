#pragma once
#include <string>

// The transfer options every request of the installer needs for safety, in one place: a mirror
// may redirect, but only to another web address (never file: or the like) and not forever; a
// connection that cannot be made gives up in time; no signals on worker threads; the transfer's
// proxy, cleared when it has none (handles are reused between requests).
// handle: a libcurl easy handle. proxy: "host:port" as the settings held it when the transfer
// began (the settings popup may change it while transfers run), "" for none.
void UTL_http_set_safe_options(void* handle, long connect_timeout_s, const std::string& proxy);
