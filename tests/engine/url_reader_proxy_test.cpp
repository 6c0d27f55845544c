// The settings popup changes the proxy on the main thread while the readers download: a download
// keeps the proxy it started with to its end, also when it has to ask again for the file whole,
// and the reader's next download takes the new setting. The "proxy" is a second loopback server
// that answers the absolute request targets a client sends to a proxy, with bytes of its own, so
// every body tells which way it came.
#include <gtest/gtest.h>

#include <utility>

#include "support/http_fixture.h"
#include "support/proxy_setting_guard.h"
#include "support/wait_until.h"
#include "url_reader_rig.h"

namespace {

using tally = std::pair<size_t, size_t>;  // requests that came directly, through the proxy

class url_reader_proxy : public url_reader_test {
protected:
	proxy_setting_guard setting;
	http_fixture origin, proxy;
};

}  // namespace

TEST_F(url_reader_proxy, a_download_keeps_its_proxy_and_the_next_takes_the_new_one)
{
	const size_t size = 300000, held_at = 100000;
	const std::string direct_body = pattern(size, 0), proxied_body = pattern(size, 1);
	const struct {
		const char* what;
		bool via_proxy_first;
		// Held before the first answer, which then refuses the kept bytes' range: the download
		// asks again for the file whole. Otherwise held in the middle of the body.
		bool start_over;
	} cases[] = {
	    {"a proxy set in the middle of the body", false, false},
	    {"the proxy cleared in the middle of the body", true, false},
	    {"a proxy set before the download starts over", false, true},
	    {"the proxy cleared before the download starts over", true, true},
	};
	int n = 0;
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		const std::string running = "run" + std::to_string(n), next = "next" + std::to_string(n);
		++n;
		auto counts = [&](const std::string& file) {
			return tally(origin.request_count("/m/" + file), proxy.request_count(origin.url("/m/" + file)));
		};
		for (const std::string& file : {running, next}) {
			http_route d, p;
			d.body = direct_body;
			p.body = proxied_body;
			// Only the way the download begins holds it; the other answers at once.
			http_route& held = c.via_proxy_first ? p : d;
			if (file == running && c.start_over) {
				held.held_requests = 1;
			} else if (file == running) {
				held.fault = http_fault::pause_after;
				held.fault_bytes = held_at;
			}
			origin.serve("/m/" + file, d);
			proxy.serve(origin.url("/m/" + file), p);
		}
		http_fixture& first = c.via_proxy_first ? proxy : origin;
		const std::string first_key = c.via_proxy_first ? origin.url("/m/" + running) : "/m/" + running;
		UTL_set_proxy_host(c.via_proxy_first ? proxy.host() : "");
		reader_rig rig(origin.url("/m/"));

		auto* req = new ins_req_file{{0}, running};
		if (c.start_over)
			req->kept.assign(size + 3, 'k');  // past the end of either body: refused with 416
		rig.in.write(req, -1);
		if (c.start_over)
			ASSERT_TRUE(wait_until([&] { return first.request_count(first_key) == 1; }));
		else
			ASSERT_TRUE(first.wait_body_sent(first_key, held_at));
		setting.set_from_another_thread(c.via_proxy_first ? "" : proxy.host());
		first.release();
		encoded_ptr got = rig.take();
		ASSERT_TRUE(got);
		ASSERT_EQ(got->err.code, 0u) << error_str(got->err.code);
		EXPECT_TRUE(data_of(*got) == (c.via_proxy_first ? proxied_body : direct_body)) << "whole, the way it began";
		const size_t asked = c.start_over ? 2 : 1;
		EXPECT_EQ(counts(running), c.via_proxy_first ? tally(0, asked) : tally(asked, 0));

		got = rig.fetch(next);
		ASSERT_TRUE(got);
		ASSERT_EQ(got->err.code, 0u) << error_str(got->err.code);
		EXPECT_TRUE(data_of(*got) == (c.via_proxy_first ? direct_body : proxied_body)) << "the new setting's way";
		EXPECT_EQ(counts(next), c.via_proxy_first ? tally(1, 0) : tally(0, 1));
	}
}
