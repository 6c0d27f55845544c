#pragma once
// The shared proxy setting as the settings popup changes it while transfers run: from a thread
// that is neither a transfer's nor the one that made it. Cleared when the guard goes, so no later
// test goes through a proxy that is gone.
#include <string>
#include <thread>

#include "core/shell/settings/proxy_setting.h"

class proxy_setting_guard {
public:
	proxy_setting_guard() = default;
	proxy_setting_guard(const proxy_setting_guard&) = delete;
	proxy_setting_guard& operator=(const proxy_setting_guard&) = delete;
	~proxy_setting_guard() { UTL_set_proxy_host(""); }

	void set_from_another_thread(const std::string& host)
	{
		std::thread([host] { UTL_set_proxy_host(host); }).join();
	}
};
