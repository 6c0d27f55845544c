// The real installer against a real nginx when mirrors misbehave: the first mirror is down and
// the second answers 503 to every tenth request; the update still completes, resting each. With
// every mirror down, --net_wait bounds the wait of an unattended run.
#include "sample_release_rig.h"
#include "support/refusing_port.h"

#include <chrono>
#include <cstdlib>

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Sets a switch of the mirror script for as long as the rig starts its nginx.
struct mirror_switch {
	mirror_switch(const char* name, const char* value) : name(name) { setenv(name, value, 1); }
	const char* name;
};
// The sample rig with its nginx answering 503 as the switch says (the first base sets it).
struct busy_release_rig : mirror_switch, sample_release_rig {
	busy_release_rig(const char* name, const char* value) : mirror_switch(name, value) { unsetenv(name); }
};

}  // namespace

TEST(update_flaky_mirrors, a_down_mirror_and_a_busy_one_still_complete_the_update)
{
	busy_release_rig rig("MIRROR_503_EVERY_TENTH", "1");
	refusing_port down;
	rig.make_installation(rig.dest, 1, false);
	std::string out;
	const int status =
	    rig.run_update({"--server=" + down.host() + "/", "--add_server=127.0.0.1:" + rig.port + "/"}, out);
	const std::string log = rig.log();
	ASSERT_EQ(status, 0) << out << log;
	EXPECT_TRUE(has(out, "Complete: yes")) << out;
	EXPECT_TRUE(has(log, "Server http://" + down.host() + "/ hit error")) << log;
	const size_t rest = log.find("Server http://127.0.0.1:" + rig.port + "/ hit error");
	ASSERT_NE(rest, std::string::npos) << log;
	EXPECT_TRUE(has(log.substr(rest, log.find('\n', rest) - rest), "503")) << log;
	// The installation's scenery stays as chosen: what it has is the new release's.
	int same = 0;
	for (const std::string& rel : rig.product_files(2))
		if (rig.dest_has(rel)) {
			EXPECT_TRUE(rig.read_dest(rel) == rig.product_bytes(2, rel)) << rel;
			++same;
		}
	EXPECT_GT(same, 100);
}

TEST(update_flaky_mirrors, net_wait_ends_an_unattended_run_when_no_mirror_answers)
{
	// The manifest comes; every file then meets 503, on both mirrors.
	busy_release_rig rig("MIRROR_503_MATCH", "^/skyvane11_r2/(?!directory\\.txt\\.(zip|sig)$)");
	rig.make_installation(rig.dest, 1, false);
	std::string out;
	const auto t0 = std::chrono::steady_clock::now();
	const int status = rig.run_update(
	    {"--server=127.0.0.1:" + rig.port + "/", "--add_server=127.0.0.1:" + rig.port + "/", "--net_wait=3"}, out);
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
	EXPECT_EQ(status, 1) << out;
	EXPECT_TRUE(has(out, "Unable to download. Please check your internet connection.")) << out;
	EXPECT_TRUE(has(out, "503")) << out;
	EXPECT_TRUE(has(out, "Exit status 1")) << out;
	EXPECT_LT(seconds, 60) << "ended by --net_wait, not by the mirrors' rests";
}
