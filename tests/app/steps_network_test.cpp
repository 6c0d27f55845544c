// The network step against a loopback lookup host and mirror: which release is fetched, the
// progress shown before sizes are known, failures reaching the report step with sim_info kept,
// a newer format, a new fetch on every visit, the DVD skip, and Back passing over work steps.
#include "app/Installer-f/flows/steps/any_checksum.h"
#include "app/Installer-f/flows/steps/any_get_install_info_net.h"
#include "app/Installer-f/flows/steps/new_format.h"
#include "core/platform/system/WIN_open_url.h"
#include "engine/product/vendor_hosts.h"
#include "core/shell/shell/alert.h"
#include "core/shell/shell/app_clock.h"
#include "app/steps_fixture.h"
#include "support/mirror_fixture.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>

namespace {

// The placeholders are filled in by the step. For example, "%1:server name%" becomes "Loopback
// One", and "%1:progress%%" with a progress of 25 becomes "25%": the placeholder followed by a
// literal percent sign.
const any_get_install_info_net_msgs k_msgs = {"Search for Updates", "Contacting the lookup host.",
                                              "Downloading patch info from %1:server name%.",
                                              "Checking. %1:progress%% done checking."};

// The release builder packs these four files, so every successful fetch must list exactly four.
const std::vector<std::pair<std::string, std::string>> k_product = {
    {"Skyvane.app", "#!/bin/sh\necho fly\n"},
    {"Resources/a.txt", "alpha alpha alpha\n"},
    {"Resources/b.txt", "bravo\n"},
    {"Output/readme.txt", "out\n"},
};

using network_step = release_test;

TEST_F(network_step, beta_only_where_allowed_and_refetched_every_visit)
{
	make_release(k_product);
	struct fetch_case {
		int get_beta;
		bool beta_allowed;
		const char* want;
	};
	// The beta is fetched only when both the setting and the step allow it; either one alone gives
	// the final release.
	const fetch_case cases[] = {{1, true, beta_name}, {1, false, final_name}, {0, true, final_name}};
	// The server's counts are never reset in this test, so each of the six visits must add exactly
	// one server-list request. The manifest counts then follow: 2 for the beta, and 2 + 2 for the
	// final.
	size_t lists = 0;
	for (const fetch_case& c : cases) {
		stg.get_beta = c.get_beta;
		step_wizard w;
		auto* s = w.finish(new any_get_install_info_net(&w, false, false, c.beta_allowed, k_msgs));
		for (int visit = 0; visit < 2; ++visit) {
			ASSERT_EQ(s->open(), s);
			wizard_screen screen;
			EXPECT_EQ(run_until_moved(s, screen), w.after) << c.want;
			EXPECT_EQ(screen.title, "Search for Updates");
			s->close();
			EXPECT_EQ(server.request_count(server_list_route), ++lists);
			EXPECT_EQ(sim_info.install_name, c.want);
			EXPECT_EQ(sim_info.source, ins_src_net);
			EXPECT_EQ(sim_info.files.size(), k_product.size());
			ASSERT_EQ(server_list.servers.size(), 1u);
			EXPECT_EQ(server_list.servers[0].name, "Loopback One");
		}
		EXPECT_EQ(w.error_code, 0u);
	}
	EXPECT_EQ(server.request_count(manifest_route(beta_name)), 2u);
	EXPECT_EQ(server.request_count(manifest_route(final_name)), 4u);
}

TEST_F(network_step, full_release_measures_the_rate_and_skips_for_a_disc_set)
{
	make_release(k_product);
	step_wizard w;
	// The first argument asks for the full release. The transfer record is cleared first so that
	// its byte and second counts can only come from this fetch.
	auto* s = w.finish(new any_get_install_info_net(&w, true, false, false, k_msgs));
	s_manifest_transfer = {};
	ASSERT_EQ(s->open(), s);
	wizard_screen screen;
	EXPECT_EQ(run_until_moved(s, screen), w.after);
	s->close();
	EXPECT_EQ(sim_info.source, ins_src_net_full);
	EXPECT_GT(s_manifest_transfer.bytes, 0);
	EXPECT_GT(s_manifest_transfer.seconds, 0);

	// For a disc set, opening the full-release step goes straight to after and sends no request at
	// all.
	sim_info.source = ins_src_dvd;
	const size_t before = server.total_request_count();
	EXPECT_EQ(s->open(), w.after);
	EXPECT_EQ(server.total_request_count(), before);
	auto* update = w.finish(new any_get_install_info_net(&w, false, false, true, k_msgs));
	EXPECT_EQ(update->open(), update);  // only the full release is skipped for a disc set
}

// Answers every request for a path it has a body for with that body, of no announced length: the
// first bytes at once, the rest (then the end of the connection) only once its path is released.
// Other paths get 404 at once.
class unsized_server {
public:
	unsized_server()
	{
		// sin_port is left at zero, so the system picks a free port, and getsockname reads back
		// which one it chose.
		fd_ = socket(AF_INET, SOCK_STREAM, 0);
		sockaddr_in a{};
		a.sin_family = AF_INET;
		a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
		socklen_t n = sizeof a;
		getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
		port_ = ntohs(a.sin_port);
		listen(fd_, 8);
		thread_ = std::thread([this] { serve(); });
	}
	// Releasing every path lets each waiting answer thread finish. Shutting down the listening
	// socket makes accept fail, which ends serve. serve is joined before the client threads
	// because it is the only thread that adds to clients_, so the vector stops changing before it
	// is walked.
	~unsized_server()
	{
		release();
		shutdown(fd_, SHUT_RDWR);
		close(fd_);
		thread_.join();
		for (auto& t : clients_)
			t.join();
	}
	std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
	void set_body(const std::string& path, const std::string& body)
	{
		std::lock_guard<std::mutex> g(mu_);
		bodies_[path] = body;
	}
	// An empty path sets all_released_, which also frees requests for paths that have no entry of
	// their own in released_.
	void release(const std::string& path = "")  // "" releases every path
	{
		std::lock_guard<std::mutex> g(mu_);
		if (path.empty())
			all_released_ = true;
		released_.insert(path);
		cv_.notify_all();
	}
	// Waits until a request for path has had its first bytes.
	bool wait_started(const std::string& path)
	{
		// Gives up after 20 seconds and returns false; the tests ASSERT on the result.
		std::unique_lock<std::mutex> lk(mu_);
		return cv_.wait_for(lk, std::chrono::seconds(20), [&] { return started_.count(path) > 0; });
	}

private:
	// Every connection gets its own thread, so one held body does not block other requests. The
	// loop ends when accept fails.
	void serve()
	{
		for (;;) {
			const int c = accept(fd_, nullptr, nullptr);
			if (c < 0)
				return;
			clients_.emplace_back([this, c] { answer(c); });
		}
	}
	// Reads until the blank line that ends the headers. The path is the text between the first two
	// spaces of the request line, so "GET /m/x HTTP/1.1" gives "/m/x", percent-encoding kept as
	// sent.
	void answer(int c)
	{
		std::string req;
		char buf[2048];
		while (req.find("\r\n\r\n") == std::string::npos) {
			const ssize_t n = recv(c, buf, sizeof buf, 0);
			if (n <= 0)
				break;
			req.append(buf, static_cast<size_t>(n));
		}
		const size_t sp = req.find(' ');
		const std::string path = req.substr(sp + 1, req.find(' ', sp + 1) - sp - 1);
		std::string body;
		bool known;
		{
			std::lock_guard<std::mutex> g(mu_);
			known = bodies_.count(path) > 0;
			body = known ? bodies_[path] : std::string();
		}
		if (!known) {  // e.g. a signature this release does not have
			const std::string none = "HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
			send(c, none.data(), none.size(), MSG_NOSIGNAL);
			close(c);
			return;
		}
		// The header has no Content-Length and says the connection will close, so the client
		// learns where the body ends only when the socket closes and cannot know the size while it
		// reads.
		const std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
		// At most 4 bytes go out before the wait; a body shorter than that is sent whole at this
		// point.
		const size_t first = std::min<size_t>(4, body.size());
		send(c, head.data(), head.size(), MSG_NOSIGNAL);
		send(c, body.data(), first, MSG_NOSIGNAL);
		{
			// started_ is marked and announced under the same mutex that the wait then uses.
			// notify_all wakes every waiter, including other answer threads, and each one checks
			// its own condition again.
			std::unique_lock<std::mutex> lk(mu_);
			started_.insert(path);
			cv_.notify_all();
			cv_.wait(lk, [&] { return all_released_ || released_.count(path) > 0; });
		}
		send(c, body.data() + first, body.size() - first, MSG_NOSIGNAL);
		close(c);
	}

	std::map<std::string, std::string> bodies_;
	int fd_ = -1;
	int port_ = 0;
	std::thread thread_;
	std::vector<std::thread> clients_;
	// mu_ guards bodies_, released_, started_ and all_released_, and cv_ signals changes to any of
	// them.
	std::mutex mu_;
	std::condition_variable cv_;
	bool all_released_ = false;
	std::set<std::string> released_;
	std::set<std::string> started_;
};

TEST_F(network_step, progress_before_sizes_are_known)
{
	make_release(k_product);
	unsized_server raw;  // both the lookup host and the mirror
	// Every mention of the fixture server's host in the built server list is replaced, so the one
	// mirror the list names is raw as well.
	std::string list = scratch_dir::read_file(dir / "out/_lookup_11_/server_list_11.txt");
	for (size_t at; (at = list.find(server.host())) != std::string::npos;)
		list.replace(at, server.host().size(), raw.host());
	const std::string manifest = "/m/Skyvane%2011%20Final/directory.txt.zip";
	raw.set_body(server_list_route, list);
	raw.set_body(manifest, scratch_dir::read_file(dir / "out/" + std::string(final_name) + "/directory.txt.zip"));
	const std::string host = "--lookup_host=" + raw.host();
	const char* argv[] = {"test", host.c_str()};
	// The command line is parsed again so that the lookup host becomes raw, in place of the
	// fixture server that SetUp set.
	cmdline.clear();
	cmdline.parse(2, argv);

	step_wizard w;
	auto* s = w.finish(new any_get_install_info_net(&w, false, false, false, k_msgs));
	ASSERT_EQ(s->open(), s);
	wizard_screen screen;
	// The first frame starts the job. While raw holds the server list after its first bytes, the
	// screen must show the lookup message at zero progress, with Back and no Next.
	ASSERT_EQ(s->go(screen), s);
	ASSERT_TRUE(raw.wait_started(server_list_route));
	screen.reset();
	ASSERT_EQ(s->go(screen), s);
	EXPECT_EQ(screen.message, "Contacting the lookup host.");
	EXPECT_EQ(screen.progress, 0.0f);
	EXPECT_EQ(screen.back_step, w.start);
	EXPECT_EQ(screen.next_step, wiz_target_none);
	raw.release(server_list_route);

	// Stops when the job is gone or has reached the manifest state; the next line tells the two
	// apart.
	ASSERT_EQ(go_until(s, screen, [&] { return !s->job || s->job->state == dld_manifest; }), s);
	ASSERT_TRUE(s->job && s->job->state == dld_manifest);
	ASSERT_TRUE(raw.wait_started(manifest));
	screen.reset();
	// While the manifest's length is still unknown, the screen must show the mirror's name and a
	// progress of 0.25, both as a number and in the filled-in text.
	ASSERT_EQ(s->go(screen), s);
	EXPECT_EQ(screen.message, "Downloading patch info from Loopback One.");
	EXPECT_EQ(screen.progress_text, "Checking. 25% done checking.");
	EXPECT_FLOAT_EQ(screen.progress, 0.25f);
	raw.release(manifest);
	EXPECT_EQ(run_until_moved(s, screen), w.after);
	EXPECT_EQ(sim_info.files.size(), k_product.size());
	s->close();
}

TEST_F(network_step, failures_reach_the_report_step)
{
	make_release(k_product);
	struct fail_case {
		const char* name;
		std::function<void()> break_it;
		int domain;
		bool keeps_sim_info;
	};
	// The server list is the only failure that happens before sim_info is touched, so only that
	// case keeps "kept". Index 3 names a mirror that the one-entry list does not have. A domain of
	// 0 means the domain is not checked.
	const fail_case cases[] = {
	    {"server list 404", [&] { server.serve(server_list_route, http_route{.fault = http_fault::status_404}); },
	     err_dom_http, true},
	    {"manifest 500", [&] { server.serve(manifest_route(final_name), http_route{.fault = http_fault::status_500}); },
	     err_dom_http, false},
	    {"manifest not a zip", [&] { server.serve(manifest_route(final_name), "plain text"); }, 0, false},
	    {"no such mirror", [&] { stg.server_index = 3; }, err_dom_ins, false},
	};
	for (const fail_case& c : cases) {
		// Serving the release again undoes the previous case's break before this case applies its
		// own.
		serve_release();
		stg.server_index = 0;
		c.break_it();
		sim_info.clear();
		sim_info.install_name = "kept";
		step_wizard w;
		auto* s = w.finish(new any_get_install_info_net(&w, false, false, false, k_msgs));
		ASSERT_EQ(s->open(), s);
		wizard_screen screen;
		EXPECT_EQ(run_until_moved(s, screen), w.report) << c.name;
		EXPECT_NE(w.error_code, 0u) << c.name;
		if (c.domain)
			EXPECT_EQ(err_domain(w.error_code), c.domain) << c.name;
		// The report text is the error string alone, with no address after it.
		EXPECT_EQ(w.error_text, error_str(w.error_code)) << c.name;
		EXPECT_EQ(sim_info.install_name == "kept", c.keeps_sim_info) << c.name;
		EXPECT_EQ(s->job, nullptr);
	}
}

// A failed fetch stays on its screen: what failed, a countdown that runs out by itself (and grows
// with each failure), "Try Again" at once, and Back to the step before. Once the lookup host
// answers again the flow goes on.
TEST_F(network_step, a_failed_fetch_counts_down_and_tries_again)
{
	make_release(k_product);
	server.serve(server_list_route, http_route{.fault = http_fault::status_500});
	// The clock is set by hand from here on, and its real_time is restored afterwards.
	state_guard<double> saved_clock{xtim.real_time};
	step_wizard w;
	auto* s = w.finish(new any_get_install_info_net(&w, false, false, false, k_msgs));
	ASSERT_EQ(s->open(), s);
	wizard_screen screen;
	// Waits until the server has seen `lists` server-list requests and the step offers a retry,
	// then draws one more frame into screen. run_until_moved is not used here because it would
	// give up on the retry.
	auto wait_for_retry = [&](size_t lists) {
		EXPECT_EQ(go_until(s, screen,
		                   [&] {
			                   return server.request_count(server_list_route) == lists &&
			                          s->offer().kind == wiz_offers_retry;
		                   }),
		          s);
		screen.reset();
		EXPECT_EQ(s->go(screen), s);
	};
	app_clock_set(1000);
	wait_for_retry(1);
	const std::string failed = error_str(err_make(err_dom_http, 500));
	EXPECT_NE(screen.message.find(failed), std::string::npos) << screen.message;
	EXPECT_NE(screen.message.find("Trying again in 10 seconds."), std::string::npos) << screen.message;
	EXPECT_EQ(screen.action_label, "Try Again");
	EXPECT_EQ(screen.back_step, w.start);
	EXPECT_EQ(screen.next_step, wiz_target_none);

	// 9.5 seconds after the failure at 1000, 0.5 seconds are left and the screen shows "1 second",
	// so the remaining time is rounded up. No second request has been made yet.
	app_clock_set(1009.5);
	screen.reset();
	ASSERT_EQ(s->go(screen), s);
	EXPECT_NE(screen.message.find("Trying again in 1 second."), std::string::npos) << screen.message;
	EXPECT_EQ(server.request_count(server_list_route), 1u);
	// Past the 10 seconds, the step tries again by itself. The second failure then waits 20
	// seconds.
	app_clock_set(1010.5);
	wait_for_retry(2);
	EXPECT_NE(screen.message.find("Trying again in 20 seconds."), std::string::npos) << screen.message;

	serve_release();
	// act() is the Try Again button, pressed here without waiting for the countdown.
	s->act();
	EXPECT_EQ(run_until_moved(s, screen), w.after);
	EXPECT_EQ(server.request_count(server_list_route), 1u) << "served anew: the count starts over";
	EXPECT_EQ(w.error_code, 0u);
	EXPECT_EQ(sim_info.files.size(), k_product.size());
	s->close();
}

// The manifest from the other mirrors in turn when the one in use is down or answers an error;
// every mirror failing reports what the first one asked answered, after three rounds when a line
// failed.
TEST_F(network_step, manifest_from_the_next_mirror_in_turn)
{
	make_release(k_product);
	const std::string manifest_rel = std::string(final_name) + "/directory.txt.zip";
	// up, refused, not_found and broken are the four mirror modes used in the cases below.
	const mirror_mode up{}, refused{.refuse = true};
	const mirror_mode not_found{.fault = http_fault::status_404};
	const mirror_mode broken{.fault = http_fault::status_500};
	struct failover_case {
		const char* name;
		std::vector<mirror_mode> modes;
		int start;               // stg.server_index before the step
		bool garbage_first;      // the first mirror asked serves a manifest that is no zip
		std::vector<int> asked;  // mirrors named on the screen, in order
		int served;              // -1: every mirror failed
		err_code_t want_error;
	};
	// With "all fail", a refused line forces three rounds over both mirrors (six asks), and the
	// error reported is the 404 of the first mirror asked. With "all lack it", both mirrors answer
	// 404, so one round is enough.
	const failover_case cases[] = {
	    {"first refuses", {refused, up}, 0, false, {0, 1}, 1, 0},
	    {"first answers 404", {not_found, up}, 0, false, {0, 1}, 1, 0},
	    {"first answers 500", {broken, up, up}, 0, false, {0, 1}, 1, 0},
	    {"first is unreadable", {up, up}, 0, true, {0, 1}, 1, 0},
	    {"wraps from the one in use", {up, broken, refused}, 1, false, {1, 2, 0}, 0, 0},
	    {"the one in use is up", {up, up}, 1, false, {1}, 1, 0},
	    // A failed line (refused, 5xx) says nothing of a mirror's file list: three rounds then.
	    {"all fail", {not_found, refused}, 0, false, {0, 1, 0, 1, 0, 1}, -1, err_make(err_dom_http, 404)},
	    {"all fail from the second", {refused, broken}, 1, false, {1, 0, 1, 0, 1, 0}, -1, err_make(err_dom_http, 500)},
	    {"all lack it", {not_found, not_found}, 0, false, {0, 1}, -1, err_make(err_dom_http, 404)},
	};
	for (const failover_case& c : cases) {
		SCOPED_TRACE(c.name);
		mirror_fixture mirrors(dir / "out", c.modes, "/m/");
		if (c.garbage_first)
			mirrors.server(c.start).serve(mirrors.route(manifest_rel), "plain text");
		// The server list is written by hand: format 1100, the beta, final and full release names,
		// then a host, path and name for each mirror.
		std::string list = "I\n1100 version\nSERVERS\n\nBETA " + std::string(beta_name) + "\nFINAL " + final_name +
		                   "\nFULL " + final_name + "\n\n";
		for (const UTL_server_info& info : mirrors.server_infos())
			list += "SERVER " + info.host + "\n" + info.path + "\n" + info.name + "\n";
		server.serve(server_list_route, list + "ENDOFLIST\n");
		stg.server_index = c.start;
		sim_info.clear();

		step_wizard w;
		auto* s = w.finish(new any_get_install_info_net(&w, false, false, false, k_msgs));
		ASSERT_EQ(s->open(), s);
		std::vector<std::string> shown;
		wizard_screen screen;
		// Records each "Downloading" message once per change, so the order in which mirrors were
		// named on the screen can be compared with the order in which they were asked.
		wizard_func* moved_to = run_until_moved(s, screen, 60, [&] {
			if (screen.message.rfind("Downloading", 0) == 0 && (shown.empty() || shown.back() != screen.message))
				shown.push_back(screen.message);
		});
		std::vector<std::string> want_shown;
		for (int i : c.asked)
			want_shown.push_back("Downloading patch info from Mirror " + std::to_string(i) + ".");
		EXPECT_EQ(shown, want_shown);
		// A mirror that is not in asked must have received no request at all.
		for (size_t i = 0; i < c.modes.size(); ++i) {
			if (std::find(c.asked.begin(), c.asked.end(), static_cast<int>(i)) == c.asked.end()) {
				EXPECT_EQ(mirrors.total_requests(i), 0u) << "mirror " << i << " was asked";
			}
		}
		if (c.served >= 0) {
			EXPECT_EQ(moved_to, w.after);
			EXPECT_EQ(w.error_code, 0u);
			EXPECT_EQ(stg.server_index, c.served);
			EXPECT_EQ(sim_info.version, 1100);
			EXPECT_EQ(sim_info.files.size(), k_product.size());
			// The mirror that served the manifest received exactly one request for it.
			EXPECT_EQ(mirrors.request_count(c.served, manifest_rel), 1u);
		} else {
			EXPECT_EQ(moved_to, w.report);
			EXPECT_EQ(w.error_code, c.want_error);
			EXPECT_EQ(w.error_text, error_str(c.want_error));
			// When every mirror fails, the mirror in use stays the one the step started with.
			EXPECT_EQ(stg.server_index, c.start);
		}
		s->close();
	}
}

TEST_F(network_step, newer_server_list_format_asks_for_a_new_installer)
{
	// A server list whose format number is higher than the step reads.
	server.serve(server_list_route, "I\n9999 version\nSERVERS\n");
	std::vector<std::string> events;
	// The hooks are captureless lambdas, so they reach the local events vector through this static
	// pointer.
	static std::vector<std::string>* s_events;
	s_events = &events;
	const auto saved_quit = new_format_quit_fn;
	const auto saved_opener = WIN_url_opener;
	new_format_quit_fn = [] { s_events->push_back("quit"); };
	WIN_url_opener = [](const std::string& url) { s_events->push_back("open " + url); };
	alert_set_gui([](const std::string[4], RADAVI_alert_mode_t, const std::string&) {
		s_events->push_back("alert");
		return true;
	});
	step_wizard w;
	auto* s = w.finish(new any_get_install_info_net(&w, false, true, false, k_msgs));
	ASSERT_EQ(s->open(), s);
	wizard_screen screen;
	ASSERT_EQ(go_until(s, screen, [&] { return std::find(events.begin(), events.end(), "quit") != events.end(); }), s);
	s->close();
	new_format_quit_fn = saved_quit;
	WIN_url_opener = saved_opener;
	alert_set_gui(nullptr);
	// The last three events must be the alert, then the page opened, then quit. No manifest is
	// fetched and no error is recorded.
	ASSERT_GE(events.size(), 3u);
	EXPECT_EQ(events.back(), "quit");
	// The alert, then the page of the newest installer on the lookup host, through the platform.
	EXPECT_EQ(events[events.size() - 3], "alert");
	EXPECT_EQ(events[events.size() - 2], "open " + vendor_page_url("new_full_installer_400.html"));
	EXPECT_NE(events[events.size() - 2].find("/_lookup_11_/new_full_installer_400.html"), std::string::npos);
	EXPECT_EQ(w.error_code, 0u);
	EXPECT_EQ(server.request_count(manifest_route(final_name)), 0u);
}

// The inner wizard's parent is the outer wizard's start step. The network and scan steps both skip
// Back, so Back from after or from scan lands on w.start. When w.start skips Back as well, it
// lands on the parent step.
TEST(work_steps, back_passes_over_them)
{
	const any_get_install_info_net_msgs msgs{};
	for (bool start_skips : {false, true}) {
		plain_step* parent_step = nullptr;
		step_wizard parent_wizard;
		parent_step = parent_wizard.start;
		step_wizard w(parent_step);
		w.start->skips = start_skips;
		w.add_step(new any_get_install_info_net(&w, false, false, true, msgs));
		auto* scan = w.add_step(new any_checksum(&w, {1, 1, 1, 0}, {"Checking Installed Files", "%1:folder path%"}));
		auto* after = w.add_step(new plain_step(&w, "after"));
		EXPECT_EQ(w.prev_for_step(after), start_skips ? static_cast<wizard_func*>(parent_step) : w.start);
		EXPECT_EQ(w.prev_for_step(scan), start_skips ? static_cast<wizard_func*>(parent_step) : w.start);
		EXPECT_TRUE(scan->skip_back());
	}
}

}  // namespace
