// The install screen's server lines from the driver's progress: a mirror resting after errors, or
// one whose transfer has had no byte for 5 seconds, reads "Unable to download from server ...";
// one that is slow but delivering, or has nothing to do, does not.
#include <gtest/gtest.h>

#include "app/Installer-f/flows/steps/any_run_install.h"
#include "engine/driver/install_driver.h"

TEST(run_install_progress, quiet_or_resting_mirrors_show_as_failing)
{
	struct line_case {
		const char* name;
		install_progress::server server;
		float shown;
		const char* line;
	} cases[] = {
	    {"delivering", {"A", 12.6f, false, 0.2f}, 12.6f, "Downloading at 12 kilobytes/second from A."},
	    {"waiting_a_little", {"A", 3.0f, false, 4.9f}, 3.0f, "Downloading at 3 kilobytes/second from A."},
	    {"quiet_five_seconds", {"A", 3.0f, false, 5.0f}, -1, "Unable to download from server A."},
	    {"resting", {"A", 0.0f, true, -1}, -1, "Unable to download from server A."},
	    {"idle", {"A", 0.0f, false, -1}, 0, "Contacting A."},
	};
	for (const line_case& c : cases) {
		SCOPED_TRACE(c.name);
		install_progress p;
		p.servers = {c.server, {"B", 40.0f, false, 0.0f}};
		const auto shown = shown_server_rates(p);
		ASSERT_EQ(shown.size(), 2u);
		EXPECT_EQ(shown[0].first, "A");
		EXPECT_FLOAT_EQ(shown[0].second, c.shown);
		EXPECT_FLOAT_EQ(shown[1].second, 40.0f);
		const std::string m = run_install_message(shown, 100, 500);
		EXPECT_NE(m.find(std::string("\n\n") + c.line), std::string::npos) << m;
		EXPECT_NE(m.find("\n\nDownloading at 40 kilobytes/second from B."), std::string::npos) << m;
	}
}
