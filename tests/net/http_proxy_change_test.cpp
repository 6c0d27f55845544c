// The settings popup changes the proxy on the main thread while transfers run on their own: a
// transfer keeps the proxy it was made with to its end, and the next one takes the new setting.
// The "proxy" is a second loopback server that answers the absolute request targets a client
// sends to a proxy, with bytes of its own, so every body tells which way it came.
#include "core/sockets/UTL_http.h"

#include <gtest/gtest.h>

#include <utility>

#include "core/shell/settings/proxy_setting.h"
#include "support/http_fixture.h"
#include "support/proxy_setting_guard.h"

namespace {

std::string pattern(size_t n, unsigned seed)
{
	std::string s(n, '\0');
	for (size_t i = 0; i < n; ++i)
		s[i] = static_cast<char>('a' + (i * 7 + i / 251 + seed) % 26);
	return s;
}

std::string body_of(UTL_http_get_file& g)
{
	std::vector<char> v;
	g.swap_data(v);
	return std::string(v.begin(), v.end());
}

}  // namespace

TEST(http_proxy_change, a_running_transfer_keeps_its_proxy_and_the_next_takes_the_new_one)
{
	UTL_http_init();
	proxy_setting_guard setting;
	http_fixture origin, proxy;
	const size_t size = 400000, held_at = 100000;
	const std::string direct_body = pattern(size, 0), proxied_body = pattern(size, 1);
	// Both serve both files; where a request arrives is counted apart.
	for (const char* path : {"/running", "/next"}) {
		http_route d, p;
		d.body = direct_body;
		p.body = proxied_body;
		if (std::string(path) == "/running") {
			d.fault = p.fault = http_fault::pause_after;
			d.fault_bytes = p.fault_bytes = held_at;
		}
		origin.serve(path, d);
		proxy.serve(origin.url(path), p);
	}

	const struct {
		const char* what;
		bool via_proxy_first;
	} cases[] = {{"a proxy set while a direct transfer runs", false}, {"the proxy cleared while it is used", true}};
	// Requests for path that reached the origin directly and through the proxy.
	auto counts = [&](const char* path) {
		return std::make_pair(origin.request_count(path), proxy.request_count(origin.url(path)));
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		http_fixture& first = c.via_proxy_first ? proxy : origin;
		const std::string first_key = c.via_proxy_first ? origin.url("/running") : "/running";
		UTL_set_proxy_host(c.via_proxy_first ? proxy.host() : "");
		auto [running_direct, running_proxied] = counts("/running");
		auto [next_direct, next_proxied] = counts("/next");

		UTL_http_get_file running(origin.url("/running"), "", 0, nullptr);
		ASSERT_TRUE(first.wait_body_sent(first_key, held_at));
		EXPECT_FALSE(running.is_done());
		setting.set_from_another_thread(c.via_proxy_first ? "" : proxy.host());
		first.release();
		ASSERT_EQ(running.block_until_done(-1), 1);
		ASSERT_TRUE(running.is_ok()) << std::hex << running.get_error();
		EXPECT_TRUE(body_of(running) == (c.via_proxy_first ? proxied_body : direct_body)) << "whole and unchanged";
		EXPECT_EQ(counts("/running"),
		          std::make_pair(running_direct + !c.via_proxy_first, running_proxied + c.via_proxy_first));

		UTL_http_get_file next(origin.url("/next"), "", 0, nullptr);
		ASSERT_EQ(next.block_until_done(-1), 1);
		ASSERT_TRUE(next.is_ok()) << std::hex << next.get_error();
		EXPECT_TRUE(body_of(next) == (c.via_proxy_first ? direct_body : proxied_body)) << "the new setting's way";
		EXPECT_EQ(counts("/next"), std::make_pair(next_direct + c.via_proxy_first, next_proxied + !c.via_proxy_first));
	}
	ASSERT_EQ(proxy.request_count(origin.url("/next")), 1u);
	EXPECT_EQ(proxy.requests(origin.url("/next"))[0].target, origin.url("/next")) << "the proxy is sent the whole address";
}
