// The install screen's server lines from the driver's progress: a mirror resting after errors
// (with its next try), or one whose transfer has had no byte for 5 seconds, reads "Unable to
// download from server ..."; one that is slow but delivering does not; one without a request is
// idle, one whose request has no byte yet is being contacted, one that got too many files wrong
// is no longer asked.
#include <gtest/gtest.h>

#include "app/Installer-f/flows/steps/any_run_install.h"
#include "engine/driver/install_driver.h"

namespace {

install_progress::server server(const char* name, float rate, bool resting, float quiet, bool busy,
                                float rest_left = -1)
{
	install_progress::server s;
	s.name = name;
	s.kb_per_sec = rate;
	s.resting = resting;
	s.quiet_seconds = quiet;
	s.busy = busy;
	s.rest_left_seconds = rest_left;
	return s;
}

install_progress::server refused(install_progress::server s)
{
	s.refused = true;
	return s;
}

TEST(run_install_progress, each_mirror_says_what_it_does)
{
	struct line_case {
		const char* name;
		install_progress::server server;
		server_shown shown;
		const char* line;
	} cases[] = {
	    {"delivering", server("A", 12.6f, false, 0.2f, true), server_shown::sending,
	     "Downloading at 12 kilobytes/second from A."},
	    {"waiting_a_little", server("A", 3.0f, false, 4.9f, true), server_shown::sending,
	     "Downloading at 3 kilobytes/second from A."},
	    {"quiet_five_seconds", server("A", 3.0f, false, 5.0f, true), server_shown::failing,
	     "Unable to download from server A."},
	    {"resting", server("A", 0.0f, true, -1, false, 6.2f), server_shown::failing,
	     "Unable to download from server A. Trying again in 7 seconds."},
	    {"connecting", server("A", 0.0f, false, 0.5f, true), server_shown::contacting, "Contacting A."},
	    {"nothing_to_do", server("A", 0.0f, false, -1, false), server_shown::idle, "Nothing left for A to send."},
	    {"refused", refused(server("A", 0.0f, true, -1, false, 3.0f)), server_shown::refused,
	     "A sent damaged files and is no longer asked."},
	};
	for (const line_case& c : cases) {
		SCOPED_TRACE(c.name);
		install_progress p;
		p.servers = {c.server, server("B", 40.0f, false, 0.0f, true)};
		const auto shown = shown_servers(p);
		ASSERT_EQ(shown.size(), 2u);
		EXPECT_EQ(shown[0].name, "A");
		EXPECT_EQ(shown[0].state, c.shown);
		EXPECT_EQ(shown[1].state, server_shown::sending);
		const std::string m = run_install_message(shown, 100, 500, 10);
		EXPECT_NE(m.find(std::string("\n\n") + c.line), std::string::npos) << m;
		EXPECT_NE(m.find("\n\nDownloading at 40 kilobytes/second from B."), std::string::npos) << m;
		// The status line counts the mirrors that send.
		const int sending = c.shown == server_shown::sending ? 2 : 1;
		EXPECT_NE(m.find("from " + std::to_string(sending) + " download server"), std::string::npos) << m;
	}
}

}  // namespace
