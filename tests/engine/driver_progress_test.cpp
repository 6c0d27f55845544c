// What the install screen is given while bytes arrive slowly from two rate-limited mirrors: each
// mirror's rate and the total against what the mirrors themselves count as sent over wall-clock
// time, the done count moving with the bytes, the time left falling, and "every download has
// arrived" only once the last one is in.
#include <chrono>

#include "engine/driver_fixture.h"
#include "support/http_fixture.h"

namespace {

class driver_progress : public driver_test {
protected:
	http_fixture mirrors[2];
};

struct progress_sample {
	double t;           // seconds since the run started
	size_t sent[2];     // body bytes each mirror has sent
	install_progress p;
};

// The mirrors' own rate over the window that ends at sample i (the readers' window is 4 s).
double served_kb_per_sec(const std::vector<progress_sample>& s, size_t i, int mirror)
{
	size_t j = i;
	while (j > 0 && s[i].t - s[j].t < 4.0)
		--j;
	const double bytes = mirror < 0 ? double(s[i].sent[0] + s[i].sent[1]) - double(s[j].sent[0] + s[j].sent[1])
	                                : double(s[i].sent[mirror]) - double(s[j].sent[mirror]);
	return bytes / 1000.0 / (s[i].t - s[j].t);
}

TEST_F(driver_progress, rates_and_time_left_follow_what_the_mirrors_send)
{
	// 4 files of 160 kB, each mirror sending about 50 kB/s a request: some 6 seconds, each file
	// taking three of them.
	std::vector<driver_model_file> files;
	for (int i = 0; i < 4; ++i)
		files.push_back({"f" + std::to_string(i) + ".dat", ins_comp_stored, 1, std::string(160000, char('a' + i))});
	driver_set_model(files);
	for (int m = 0; m < 2; ++m) {
		for (const driver_model_file& f : files) {
			http_route r;
			r.body = f.content;
			r.fault = http_fault::slow_rate;
			r.rate_bytes = 1000;
			r.tick_ms = 20;
			mirrors[m].serve("/m/rel/" + f.path, r);
		}
		add_server(mirrors[m].host(), "/m/", "Mirror " + std::to_string(m));
	}
	std::filesystem::create_directories(dest_dir_path);

	std::vector<progress_sample> samples;
	const auto start = std::chrono::steady_clock::now();
	auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
	double next_sample = 0;
	int last = -1;
	ASSERT_TRUE(run([&](int r) {
		last = r;
		EXPECT_NE(r, install_files_failed);
		if (r == install_files_going && seconds() >= next_sample) {
			progress_sample s;
			s.t = seconds();
			s.sent[0] = mirrors[0].total_sent();
			s.sent[1] = mirrors[1].total_sent();
			install_get_progress(s.p);
			samples.push_back(s);
			next_sample = s.t + 0.25;
		}
		return false;
	}));
	ASSERT_EQ(last, install_files_done);
	ASSERT_GT(samples.size(), 16u) << "the run was too quick to judge its progress";

	int compared = 0;
	double last_left = 1e9, last_left_t = 0, last_done = -1, last_done_t = 0;
	for (size_t i = 0; i < samples.size(); ++i) {
		const progress_sample& s = samples[i];
		SCOPED_TRACE("at " + std::to_string(s.t) + " s");
		ASSERT_EQ(s.p.servers.size(), 2u);
		float shown_total = 0;
		for (const auto& sv : s.p.servers)
			shown_total += sv.kb_per_sec;
		// Once the window is full and while both mirrors still have work.
		if (s.t >= 4.5 && !s.p.all_arrived && s.p.kb_done < 0.8f * s.p.kb_total) {
			for (int m = 0; m < 2; ++m)
				EXPECT_NEAR(s.p.servers[m].kb_per_sec, served_kb_per_sec(samples, i, m),
				            0.25 * served_kb_per_sec(samples, i, m))
				    << "mirror " << m;
			EXPECT_NEAR(shown_total, served_kb_per_sec(samples, i, -1), 0.25 * served_kb_per_sec(samples, i, -1));
			++compared;
		}
		if (!s.p.all_arrived) {
			EXPECT_LT(s.p.kb_done, s.p.kb_total);
			// The done count moves with the bytes: at least once a second.
			if (s.t - last_done_t >= 1.0) {
				EXPECT_GT(s.p.kb_done, last_done);
				last_done = s.p.kb_done, last_done_t = s.t;
			}
			// The time left, as the screen works it out, falls steadily once a rate is known.
			if (s.t >= 1.5 && s.t - last_left_t >= 1.0) {
				const double left = (s.p.kb_total - s.p.kb_done) / shown_total;
				EXPECT_LT(left, last_left);
				last_left = left, last_left_t = s.t;
			}
		} else {
			EXPECT_GT(s.p.kb_done, 0.95f * s.p.kb_total) << "every download arrived only at the end";
		}
		for (const auto& sv : s.p.servers) {
			EXPECT_FALSE(sv.resting);
			EXPECT_LT(sv.quiet_seconds, 1.0f) << sv.name << " is sending all the time";
		}
	}
	EXPECT_GE(compared, 2) << "too few samples with a full window";
}

}  // namespace
