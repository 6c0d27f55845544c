// The real installer against a real nginx when mirrors misbehave: the first mirror is down and
// the second answers 503 to every tenth request; the update still completes, resting each. With
// every mirror down, --net_wait bounds the wait of an unattended run. A mirror that damages what
// it sends is named at the end.
#include "sample_release_rig.h"
#include "support/http_fixture.h"
#include "support/refusing_port.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>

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

// A mirror that sends every file damaged: the files come sound from the other, and the final
// screen (here the unattended output) names the damaging mirror with the number of files it was
// shown to have damaged, which is every file it was asked for.
TEST(update_flaky_mirrors, the_final_screen_names_a_mirror_that_sent_damaged_files)
{
	update_run_rig rig;
	update_run_rig::product r1, r2;
	for (int i = 0; i < 24; ++i) {
		const std::string rel = "Resources/file" + std::to_string(i) + ".txt";
		r1[rel] = "version 1 of " + rel;
		r2[rel] = "version 2 of " + rel + std::string(static_cast<size_t>(40 + i), 'x');
	}
	rig.publish("skyvane11_r1", r1);
	rig.publish("skyvane11_r2", r2, "skyvane11_r1");
	update_run_rig::write_tree(rig.dest, r1);

	http_fixture damaging;
	std::vector<std::string> routes;
	for (const auto& e : std::filesystem::recursive_directory_iterator(rig.root)) {
		if (!e.is_regular_file())
			continue;
		http_route r;
		r.body = scratch_dir::read_file(e.path().string());
		r.fault = http_fault::wrong_bytes;
		r.fault_bytes = r.body.size() / 2;
		routes.push_back("/" + std::filesystem::relative(e.path(), rig.root).string());
		damaging.serve(routes.back(), std::move(r));
	}
	std::string out;
	const int status = rig.run_update(
	    {"--server=127.0.0.1:" + rig.port + "/", "--add_server=" + damaging.host() + "/"}, out);
	ASSERT_EQ(status, 0) << out << rig.log();
	for (const auto& [rel, bytes] : r2)
		EXPECT_EQ(rig.read_dest(rel), bytes) << rel;

	int asked = 0;
	for (const std::string& route : routes)
		asked += damaging.request_count(route) > 0;
	ASSERT_GT(asked, 0) << "the damaging mirror was never asked:\n" << out;
	const std::string line = "Mirror " + damaging.host() + "/ sent damaged data for " + std::to_string(asked) +
	                         (asked == 1 ? " file." : " files.");
	const size_t final_screen = out.find("Finished Web Update");
	ASSERT_NE(final_screen, std::string::npos) << out;
	EXPECT_TRUE(has(out.substr(final_screen), line)) << line << "\n" << out;
	EXPECT_FALSE(has(out, "Mirror 127.0.0.1:" + rig.port + "/ sent")) << out;
	EXPECT_FALSE(has(out, "answered oddly")) << out;
}
