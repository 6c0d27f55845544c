#include "core/platform/system/WIN_open_url.h"
#include "core/platform/system/WIN_spawn.h"

#include <cstdio>
#include <string>
#include <thread>

bool WIN_open_url_and_wait(const char* url)
{
	const std::string u = url ? url : "";
	bool ok = false;
	// A leading '-' would reach the handler as an option.
	if (!u.empty() && u[0] != '-') {
		const std::string opener = WIN_find_in_path("xdg-open");
		if (!opener.empty()) {
			pid_t pid = WIN_spawn(opener, {opener, u}, WIN_spawn_options(), nullptr);
			ok = pid > 0 && WIN_wait_child(pid) == 0;
		}
	}
	if (!ok) {
		printf("URL-Open '%s' failed.\n", u.c_str());
		fflush(stdout);
	}
	return ok;
}

namespace {

void open_in_background(const std::string& url)
{
	// xdg-open may take a while to find and start a browser; the frame loop must not wait.
	std::thread([url] { WIN_open_url_and_wait(url.c_str()); }).detach();
}

}  // namespace

WIN_url_opener_fn WIN_url_opener = open_in_background;

void WIN_open_url(const char* url)
{
	const std::string u = url ? url : "";
	if (WIN_url_opener)
		WIN_url_opener(u);
}
