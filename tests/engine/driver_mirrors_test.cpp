// Installs of the sample release from loopback mirrors: one refusing and one corrupting while a
// healthy one carries on; every mirror down until one comes back; cancelling while all rest.
#include "engine/download/ins_url_reader.h"
#include "engine/driver_fixture.h"
#include "support/down_mirror.h"
#include "support/mirror_fixture.h"

namespace {

bool contains(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

size_t count_of(const std::string& text, const std::string& what)
{
	size_t n = 0;
	for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
		++n;
	return n;
}

class driver_mirrors : public driver_test {
protected:
	// The first file the plan fetches with this compression, or -1.
	int first_wanted(int compression) const
	{
		for (size_t i = 0; i < sim_info.files.size(); ++i)
			if (sim_info.files[i].cur().want_install && sim_info.files[i].cur().compression == compression)
				return static_cast<int>(i);
		return -1;
	}
	// With the plan made and every mirror of m down, steps until every reader rests.
	void every_mirror_down(down_mirror (&m)[3])
	{
		for (int i = 0; i < 3; ++i)
			add_server(m[i].host(), down_mirror::path(), "Mirror " + std::to_string(i));
		ASSERT_EQ(run_while_going(60), install_files_retrying);
	}
};

TEST_F(driver_mirrors, one_refusing_and_one_corrupting_mirror_still_install_every_file)
{
	load_release(DRIVER_R1);
	scan();
	plan();
	ASSERT_GT(wanted_count(), 100);

	mirror_fixture m(root, {{}, {.refuse = true}, {}});
	// Two downloads arrive damaged the first time each healthy mirror sends them: a stored file and
	// a folder archive. That makes four corrupt downloads at most, below the limit that halts a run.
	std::vector<std::string> damaged;
	for (int compression : {ins_comp_stored, ins_comp_folder_zip}) {
		const int i = first_wanted(compression);
		ASSERT_GE(i, 0) << "the sample release has no download with compression " << compression;
		damaged.push_back(std::string(DRIVER_R1) + "/" + suffix_for_file(sim_info.files[i].cur().path, i));
	}
	for (const std::string& rel : damaged)
		for (size_t s : {size_t(0), size_t(2)}) {
			http_route r;
			r.body = scratch_dir::read_file(root + rel);
			ASSERT_FALSE(r.body.empty()) << rel;
			r.fault = http_fault::wrong_bytes;
			r.fault_bytes = r.body.size() / 2;
			r.faulty_requests = 1;
			m.server(s).serve(m.route(rel), std::move(r));
		}
	for (size_t i = 0; i < m.size(); ++i)
		add_server(m.host(i), m.path(), "Mirror " + std::to_string(i));

	bool refusing_rested = false, healthy_rested = false;
	std::vector<std::pair<std::string, float>> rates;
	float kb_done = 0, kb_total = 0;
	int last = -1;
	ASSERT_TRUE(run([&](int r) {
		last = r;
		install_get_download_rates(rates, kb_done, kb_total);
		if (r == install_files_done) {
			EXPECT_TRUE(rates.empty()) << "no servers once the pipeline is gone";
			return true;
		}
		EXPECT_EQ(rates.size(), 3u);
		if (rates.size() == 3) {
			EXPECT_EQ(rates[1].first, "Mirror 1");
			refusing_rested |= rates[1].second == -1;
			healthy_rested |= rates[0].second == -1 || rates[2].second == -1;
			for (const auto& rate : rates)
				EXPECT_TRUE(rate.second == -1 || rate.second >= 0) << rate.second;
		}
		EXPECT_NE(r, install_files_failed);
		return r == install_files_failed;
	}));
	ASSERT_EQ(last, install_files_done);
	EXPECT_TRUE(refusing_rested) << "the refusing mirror is shown as resting";
	EXPECT_FALSE(healthy_rested);
	EXPECT_NEAR(kb_done, kb_total, kb_total * 1e-4);
	EXPECT_GT(kb_total, 0.0f);

	expect_installation_matches();
	const std::string text = log.text();
	EXPECT_TRUE(contains(text, "Server http://" + m.host(1) + "/mirror/ hit error")) << text;
	EXPECT_TRUE(contains(text, "Error processing http://" + m.host(1) + "/mirror/")) << "the refused fetch is logged";
	const size_t retried = count_of(text, "We will retry the file to see if we can get a clean download.");
	EXPECT_GE(retried, 2u);
	EXPECT_LE(retried, 4u);
	EXPECT_FALSE(contains(text, "Halting on our"));
	for (const std::string& rel : damaged)
		EXPECT_GE(m.request_count(0, rel) + m.request_count(2, rel), 2u) << rel << " was fetched again";

	dl_stats s;
	install_get_download_stats(s);
	EXPECT_EQ(s.files_installed, wanted_count());
	EXPECT_GE(s.error_count, static_cast<int>(retried) + 1) << "the refused fetch counts too";
	EXPECT_GE(s.tickets_done, s.error_count + 1);
	EXPECT_NEAR(s.kb_done, kb_total, kb_total * 1e-4);
	EXPECT_GT(s.rate_mean, 0.0f);
	EXPECT_GE(s.rate_stddev, 0.0f);
	EXPECT_FALSE(install_files_running());
}

TEST_F(driver_mirrors, with_every_mirror_down_calls_return_4_until_one_comes_back)
{
	load_release(DRIVER_R1);
	scan();
	plan();
	down_mirror m[3];
	ASSERT_NO_FATAL_FAILURE(every_mirror_down(m));
	std::string text;
	const err_code_t e = install_files_get_error(text, false);
	EXPECT_TRUE(UTL_http_is_error_bad_net(e)) << std::hex << e;
	EXPECT_EQ(text.rfind(error_str(e) + ": http://", 0), 0u) << "names the address that failed: " << text;
	EXPECT_EQ(expect_every_server_resting(3), 0);

	// Once back, the mirror is used when its rest ends on the clock, however long the rest was.
	m[1].revive(root);
	skip_ahead(ins_url_reader_rest_seconds(100));
	ASSERT_NO_FATAL_FAILURE(run_to_end());
	EXPECT_GE(results[install_files_retrying], 1);
	expect_installation_matches();
	dl_stats s;
	install_get_download_stats(s);
	EXPECT_EQ(s.files_installed, wanted_count());
	EXPECT_GE(s.error_count, 3);
}

TEST_F(driver_mirrors, cancelling_while_every_reader_rests_ends_at_once)
{
	load_release(DRIVER_R1);
	scan();
	plan();
	// Every failure comes after this moment, and the rest it begins lasts at least the first rest,
	// so no rest can run out by itself before rests_end.
	const double rests_end = app_clock_now() + ins_url_reader_rest_seconds(0);
	down_mirror m[3];
	ASSERT_NO_FATAL_FAILURE(every_mirror_down(m));

	install_files_kill();
	EXPECT_LT(app_clock_now(), rests_end) << "the cancel came back only once a rest had run out";
	EXPECT_FALSE(install_files_running());
	dl_stats s;
	install_get_download_stats(s);
	EXPECT_EQ(s.files_installed, 0);
	EXPECT_GE(s.error_count, 1);
	// Every request issued came back (cancelled) before the pipeline went.
	EXPECT_GE(s.tickets_done, 3);
	// Nothing is left to kill.
	install_files_kill();
}

}  // namespace
