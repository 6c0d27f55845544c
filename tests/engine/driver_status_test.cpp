// Installs of the sample release from three loopback mirrors when one answers with an HTTP error
// status: "try later" rests that mirror, "not here" skips it for that file only; the others
// carry the install. When every mirror says "not here" the file fails; when every mirror says
// "try later" the install waits as for a network outage, and trying again ends its rests at once.
#include <algorithm>
#include <chrono>

#include "engine/driver_fixture.h"
#include "support/mirror_fixture.h"

namespace {

bool contains(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

class driver_status : public driver_test {
protected:
	void SetUp() override
	{
		driver_test::SetUp();
		load_release(DRIVER_R1);
		scan();
		plan();
	}
	std::string download_of(int i) const
	{
		return std::string(DRIVER_R1) + "/" + suffix_for_file(sim_info.files[static_cast<size_t>(i)].cur().path, i);
	}
	int first_wanted() const
	{
		for (size_t i = 0; i < sim_info.files.size(); ++i)
			if (sim_info.files[i].cur().want_install)
				return static_cast<int>(i);
		return -1;
	}
};

TEST_F(driver_status, one_mirror_answering_an_error_status_does_not_stop_the_install)
{
	const struct {
		int status;
		bool rests;  // false: the file is not on that mirror, which is not asked for it again
	} cases[] = {{500, true}, {502, true},  {503, true},  {408, true},
	             {429, true}, {404, false}, {403, false}, {410, false}};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.status);
		// A fresh folder each time: everything is fetched again.
		std::filesystem::remove_all(dest_dir_path);
		sim_info.clear();
		server_list.clear();
		next_index = done_index = 0;
		const size_t log_from = log.text().size();
		ASSERT_NO_FATAL_FAILURE(load_release(DRIVER_R1));
		ASSERT_NO_FATAL_FAILURE(scan());
		ASSERT_NO_FATAL_FAILURE(plan());

		mirror_mode bad;
		if (!c.rests) {
			bad.fault = http_fault::status;  // every file: a mirror that has not synced the release
			bad.status = c.status;
		}
		mirror_fixture m(root, {{}, bad, {}});
		if (c.rests)
			m.server(1).fail_next(3, c.status);
		for (size_t i = 0; i < m.size(); ++i)
			add_server(m.host(i), m.path(), "Mirror " + std::to_string(i));

		ASSERT_NO_FATAL_FAILURE(run_to_end());
		expect_installation_matches();
		const std::string text = log.text().substr(log_from);
		const std::string mirror1 = "http://" + m.host(1) + "/mirror/";
		EXPECT_EQ(contains(text, "Server " + mirror1 + " hit error"), c.rests) << text;
		EXPECT_FALSE(contains(text, "Server http://" + m.host(0) + "/mirror/ hit error"));
		EXPECT_FALSE(contains(text, "Server http://" + m.host(2) + "/mirror/ hit error"));
		dl_stats s;
		install_get_download_stats(s);
		EXPECT_EQ(s.files_installed, wanted_count());
		if (c.rests) {
			EXPECT_GE(s.error_count, 1) << "counted with the network retries";
		} else {
			EXPECT_EQ(s.error_count, 0) << "a file elsewhere is no error";
			EXPECT_TRUE(contains(text, "is not on server " + mirror1)) << text;
			size_t asked = 0;
			for (const std::string& rel : m.files()) {
				EXPECT_LE(m.request_count(1, rel), 1u) << rel << " asked again where it is not";
				asked += m.request_count(1, rel);
			}
			EXPECT_GT(asked, 0u);
		}
	}
}

TEST_F(driver_status, a_file_no_mirror_has_fails_with_its_status)
{
	mirror_fixture m(root, {{}, {}, {}});
	const int missing = first_wanted();
	ASSERT_GE(missing, 0);
	const std::string rel = download_of(missing);
	for (size_t i = 0; i < m.size(); ++i) {
		http_route r;
		r.fault = http_fault::status_404;
		m.server(i).serve(m.route(rel), r);
		add_server(m.host(i), m.path(), "Mirror " + std::to_string(i));
	}
	ASSERT_EQ(run_until(install_files_failed), install_files_failed);
	std::string text;
	EXPECT_EQ(install_files_get_error(text, true), 0x20000194u);
	for (size_t i = 0; i < m.size(); ++i)
		EXPECT_EQ(m.request_count(i, rel), 1u) << "mirror " << i;
	// The run goes on with the other files.
	ASSERT_NO_FATAL_FAILURE(run_to_end());
	dl_stats s;
	install_get_download_stats(s);
	EXPECT_EQ(s.files_installed, wanted_count() - 1);
}

TEST_F(driver_status, every_mirror_saying_try_later_waits_like_an_outage)
{
	mirror_fixture m(root, {{}, {}, {}});
	for (size_t i = 0; i < m.size(); ++i) {
		m.server(i).fail_next(1, 503);
		add_server(m.host(i), m.path(), "Mirror " + std::to_string(i));
	}
	ASSERT_EQ(run_while_going(60), install_files_retrying);
	std::string text;
	EXPECT_EQ(install_files_get_error(text, false), 0x200001F7u);
	EXPECT_EQ(text.rfind(error_str(0x200001F7u) + ": http://", 0), 0u) << "names the address that failed: " << text;
	expect_every_server_resting(3);
	// After their first rest the mirrors serve again.
	ASSERT_NO_FATAL_FAILURE(run_to_end());
	expect_installation_matches();
}

// Eight failures in a row rest a mirror for over 60 seconds; asked to try again whenever every
// mirror rests, the install ends in a few. The screen learns what began each rest and how long
// it has left.
TEST_F(driver_status, trying_again_ends_the_rests_of_an_outage)
{
	mirror_fixture m(root, {{}, {}});
	for (size_t i = 0; i < m.size(); ++i) {
		m.server(i).fail_next(8, 503);
		add_server(m.host(i), m.path(), "Mirror " + std::to_string(i));
	}
	install_progress first_outage;
	const auto start = std::chrono::steady_clock::now();
	ASSERT_TRUE(run([&](int r) {
		install_progress p;
		install_get_progress(p);
		if (!p.servers.empty() &&
		    std::all_of(p.servers.begin(), p.servers.end(), [](const auto& sv) { return sv.resting; })) {
			if (first_outage.servers.empty())
				first_outage = p;
			install_files_try_now();
		}
		return r == install_files_failed;
	}));
	EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
	ASSERT_EQ(first_outage.servers.size(), 2u);
	for (const install_progress::server& sv : first_outage.servers) {
		EXPECT_EQ(sv.rest_cause, 0x200001F7u) << sv.name;
		EXPECT_GE(sv.rest_left_seconds, 0.0f) << sv.name;
		EXPECT_LE(sv.rest_left_seconds, 30.0f) << sv.name;
	}
	EXPECT_EQ(results[install_files_failed], 0);
	expect_installation_matches();
}

}  // namespace
