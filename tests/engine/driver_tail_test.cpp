// The end game over a slow and a fast mirror: when the slow one took the large file, it hands
// the rest to the fast one once that has nothing else to do; the fast one asks only for the rest
// (by range), so nothing is fetched twice beyond what was under way, and the file is whole.
#include <chrono>
#include <memory>

#include "engine/driver_fixture.h"
#include "support/http_fixture.h"

namespace {

using driver_tail = driver_test;

TEST_F(driver_tail, a_slow_mirror_hands_the_rest_of_a_large_file_to_an_idle_fast_one)
{
	std::string big(1'500'000, '\0');
	for (size_t i = 0; i < big.size(); ++i)
		big[i] = static_cast<char>((i * 7919) >> 5);
	std::vector<driver_model_file> files = {{"big.dat", ins_comp_stored, 1, big}};
	for (int i = 0; i < 6; ++i)
		files.push_back({"small" + std::to_string(i) + ".dat", ins_comp_stored, 1, std::string(60'000, char('a' + i))});
	const std::string big_route = "/m/rel/big.dat";

	// Which reader takes the first request is the threads' race: runs go on until the slow
	// mirror has taken the large file.
	for (int attempt = 0; attempt < 12; ++attempt) {
		SCOPED_TRACE("attempt " + std::to_string(attempt));
		auto slow = std::make_unique<http_fixture>();
		auto fast = std::make_unique<http_fixture>();
		driver_set_model(files);
		server_list.clear();
		for (const driver_model_file& f : files) {
			http_route r;
			r.body = f.content;
			r.fault = http_fault::slow_rate;
			r.rate_bytes = 1000;  // about 50 kB/s: alone, 30 s for the large file
			r.tick_ms = 20;
			slow->serve("/m/rel/" + f.path, r);
			fast->serve("/m/rel/" + f.path, f.content);
		}
		add_server(slow->host(), "/m/", "Slow");
		add_server(fast->host(), "/m/", "Fast");
		dest_dir_path = dir / ("try" + std::to_string(attempt) + "/");
		std::filesystem::create_directories(dest_dir_path);
		next_index = done_index = 0;
		const std::string log_before = log.text();

		ASSERT_TRUE(run(
		    [&](int r) {
			    EXPECT_NE(r, install_files_failed);
			    return false;
		    },
		    -1, 60));
		for (const driver_model_file& f : files)
			EXPECT_EQ(scratch_dir::read_file(dest_dir_path + f.path), f.content) << f.path;
		const auto slow_asked = slow->requests(big_route);
		if (slow_asked.empty() || !slow_asked[0].range.empty())
			continue;  // the fast mirror took it first: no end game to see
		const auto fast_asked = fast->requests(big_route);
		ASSERT_EQ(fast_asked.size(), 1u);
		EXPECT_FALSE(fast_asked[0].range.empty()) << "the fast mirror is asked only for the rest";
		EXPECT_NE(log.text().find("a faster server takes the rest", log_before.size()), std::string::npos);
		EXPECT_LT(slow->total_sent() + fast->total_sent(), big.size() + 6 * 60'000 + 200'000)
		    << "beyond what was under way nothing is fetched twice";
		return;
	}
	GTEST_SKIP() << "the slow mirror never took the large file first";
}

}  // namespace

namespace {

// Pause and resume: while paused no mirror sends a byte and no request is answered; once resumed
// the downloads go on from what arrived (nothing fetched twice beyond a few kilobytes in flight)
// and every file is whole.
TEST_F(driver_tail, paused_downloads_send_nothing_and_resume_from_what_arrived)
{
	std::vector<driver_model_file> files;
	for (int i = 0; i < 4; ++i) {
		std::string content(200'000, '\0');
		for (size_t k = 0; k < content.size(); ++k)
			content[k] = static_cast<char>((k * 31 + i) >> 3);
		files.push_back({"f" + std::to_string(i) + ".dat", ins_comp_stored, 1, content});
	}
	driver_set_model(files);
	http_fixture mirrors[2];
	for (int m = 0; m < 2; ++m) {
		for (const driver_model_file& f : files) {
			http_route r;
			r.body = f.content;
			r.fault = http_fault::slow_rate;
			r.rate_bytes = 2000;  // about 100 kB/s
			r.tick_ms = 20;
			mirrors[m].serve("/m/rel/" + f.path, r);
		}
		add_server(mirrors[m].host(), "/m/", "Mirror " + std::to_string(m));
	}
	std::filesystem::create_directories(dest_dir_path);
	const auto sent = [&] { return mirrors[0].total_sent() + mirrors[1].total_sent(); };

	ASSERT_TRUE(run([&](int r) {
		EXPECT_NE(r, install_files_failed);
		return sent() > 100'000;
	}));
	install_files_pause(true);
	EXPECT_TRUE(install_files_paused());
	// Frames go on while paused: what arrived is written, nothing more comes.
	const auto pause_start = std::chrono::steady_clock::now();
	size_t settled = 0;
	ASSERT_TRUE(run([&](int r) {
		EXPECT_NE(r, install_files_done);
		if (std::chrono::steady_clock::now() - pause_start < std::chrono::milliseconds(500))
			return false;
		settled = sent();
		return true;
	}));
	const auto quiet_start = std::chrono::steady_clock::now();
	ASSERT_TRUE(run([&](int) { return std::chrono::steady_clock::now() - quiet_start > std::chrono::seconds(1); }));
	EXPECT_EQ(sent(), settled) << "a paused run asks for nothing";

	install_files_pause(false);
	EXPECT_FALSE(install_files_paused());
	ASSERT_TRUE(run([&](int r) {
		EXPECT_NE(r, install_files_failed);
		return false;
	}));
	for (const driver_model_file& f : files)
		EXPECT_EQ(scratch_dir::read_file(dest_dir_path + f.path), f.content) << f.path;
	EXPECT_LT(sent(), 4 * 200'000 + 100'000) << "resumed from what arrived";
}

}  // namespace
