// Failures judged by whose fault they are. A mirror that answers oddly, sends a damaged copy or
// drops its line costs a retry elsewhere and is named; only a download that no mirror sends
// sound ends in an error, and only for that file. A flaky line costs little more than its
// faults: what arrived before a cut is kept, and a stalled mirror hands the rest to another.
#include <atomic>
#include <map>
#include <mutex>

#include "engine/download/ins_url_reader.h"
#include "engine/driver_fixture.h"
#include "support/flaky_proxy.h"
#include "support/http_fixture.h"
#include "support/odd_mirror.h"

namespace {

std::string name_of(int i) { return "f/file " + std::to_string(i) + ".dat"; }
std::string content_of(int i, size_t size = 0)
{
	std::string s = "content of file " + std::to_string(i) + std::string(size ? size : 200 + i % 50, 'x');
	for (size_t k = 0; k < s.size(); k += 97)
		s[k] = static_cast<char>('a' + (k / 97 + i) % 26);
	return s;
}

class driver_faults : public driver_test {
protected:
	// n stored files, served whole by the healthy mirror; sizes from size_of (0: a few hundred bytes).
	void serve_release(int n, size_t size = 0)
	{
		count = n;
		file_size = size;
		std::vector<driver_model_file> files;
		for (int i = 0; i < n; ++i)
			files.push_back({name_of(i), ins_comp_stored, 1, content_of(i, size)});
		driver_set_model(files);
		std::filesystem::create_directories(dest_dir_path + "f");
		for (int i = 0; i < n; ++i)
			srv.serve("/m/rel/" + name_of(i), content_of(i, size));
	}
	// The healthy mirror's path of file i, as a request asks for it.
	static std::string url_path(int i) { return "/m/rel/f/file%20" + std::to_string(i) + ".dat"; }

	int installed_count()
	{
		int n = 0;
		for (int i = 0; i < count; ++i)
			n += scratch_dir::read_file(dest_dir_path + name_of(i)) == content_of(i, file_size);
		return n;
	}
	size_t release_bytes() const
	{
		size_t n = 0;
		for (int i = 0; i < count; ++i)
			n += content_of(i, file_size).size();
		return n;
	}
	// The body of file i, when path names one; empty when it names none.
	std::string body_for(const std::string& path, int& index) const
	{
		for (int i = 0; i < count; ++i)
			if (path == url_path(i)) {
				index = i;
				return content_of(i, file_size);
			}
		index = -1;
		return std::string();
	}

	int partial_downloads() const
	{
		int n = 0;
		std::error_code ec;
		for (const auto& e : std::filesystem::directory_iterator(dest_dir_path + ".skyvane-downloads", ec))
			n += e.path().extension() == ".part";
		return n;
	}

	http_fixture srv;
	int count = 0;
	size_t file_size = 0;
};

}  // namespace

// One mirror answers every request oddly, the other soundly: every file arrives, the run never
// fails, and the log names the odd mirror.
TEST_F(driver_faults, one_oddly_answering_mirror_never_fails_the_run)
{
	const struct {
		const char* name;
		std::function<odd_answer(const std::string& body)> answer;
	} cases[] = {
	    {"redirect_to_a_local_file", [](const std::string&) { return odd_answer{odd_mirror::redirect("file:///etc/passwd")}; }},
	    {"redirect_loop", [](const std::string&) { return odd_answer{odd_mirror::redirect("/m/rel/loop")}; }},
	    {"not_http", [](const std::string&) { return odd_answer{"SSH-2.0-banner\r\n\r\n"}; }},
	    {"megabyte_header", [](const std::string&) {
		     return odd_answer{"HTTP/1.1 200 OK\r\nX-Pad: " + std::string(1 << 20, 'a') + "\r\n\r\n"};
	     }},
	    {"gzip_unasked", [](const std::string& b) { return odd_answer{odd_mirror::ok(b, "Content-Encoding: gzip\r\n")}; }},
	    {"five_gigabytes", [](const std::string& b) {
		     return odd_answer{"HTTP/1.1 200 OK\r\nContent-Length: 5000000000\r\n\r\n" + b};
	     }},
	    {"damaged_copy", [](const std::string& b) {
		     std::string bad = b;
		     bad[bad.size() / 2] ^= 0x20;
		     return odd_answer{odd_mirror::ok(bad)};
	     }},
	    {"cut_short", [](const std::string& b) {
		     return odd_answer{"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(b.size()) + "\r\n\r\n" +
		                       b.substr(0, b.size() / 2)};
	     }},
	    {"reset", [](const std::string& b) {
		     return odd_answer{"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(b.size()) + "\r\n\r\n" +
		                           b.substr(0, 10),
		                       odd_answer::then::reset};
	     }},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		const size_t log_before = log.text().size();
		dest_dir_path = dir / (std::string(c.name) + "/");
		next_index = done_index = 0;
		server_list.clear();
		serve_release(30);
		odd_mirror odd([&](const std::string& path) {
			int i = -1;
			const std::string body = body_for(path, i);
			return c.answer(body);
		});
		add_server(odd.host(), "/m/", "Odd");
		add_server(srv.host(), "/m/", "Sound");
		ASSERT_NO_FATAL_FAILURE(run_to_end());
		EXPECT_EQ(installed_count(), count);
		EXPECT_GT(odd.connections(), 0) << "the odd mirror was asked";
		const std::string logged = log.text().substr(log_before);
		EXPECT_NE(logged.find("http://" + odd.host() + "/m/"), std::string::npos) << logged;
		EXPECT_EQ(logged.find("Out of memory"), std::string::npos) << logged;
		EXPECT_EQ(partial_downloads(), 0) << "nothing left behind";
	}
}

// The limit is per download, across mirrors: a file damaged on its only mirror every time fails
// after two tries, naming the file, and the run goes on with the rest; a file damaged once is
// simply fetched again, however many others were.
TEST_F(driver_faults, only_a_download_no_mirror_sends_sound_fails_and_only_it)
{
	serve_release(300);
	const int hopeless = 7;
	for (int i = 0; i < 12; ++i) {
		http_route r;
		r.body = content_of(i);
		r.fault = http_fault::wrong_bytes;
		r.fault_bytes = 3;
		r.faulty_requests = i == hopeless ? -1 : 1;
		srv.serve("/m/rel/" + name_of(i), std::move(r));
	}
	add_server(srv.host(), "/m/", "Only");

	ASSERT_EQ(run_until(install_files_failed), install_files_failed);
	std::string text;
	EXPECT_EQ(install_files_get_error(text, true), err_make(err_dom_ins, ins_err_corrupt));
	EXPECT_NE(text.find(name_of(hopeless)), std::string::npos) << "the message names the file: " << text;
	EXPECT_NE(text.find(srv.host()), std::string::npos) << "and the server: " << text;
	EXPECT_EQ(srv.request_count("/m/rel/" + name_of(hopeless)), 2u);

	ASSERT_NO_FATAL_FAILURE(run_to_end());
	EXPECT_EQ(installed_count(), count - 1);
	EXPECT_NE(scratch_dir::read_file(dest_dir_path + name_of(hopeless)), content_of(hopeless));
	for (int i = 0; i < 12; ++i) {
		if (i == hopeless)
			continue;
		EXPECT_EQ(srv.request_count("/m/rel/" + name_of(i)), 2u) << i;
	}
	dl_stats s;
	install_get_download_stats(s);
	EXPECT_EQ(s.files_installed, count - 1);
	EXPECT_EQ(s.error_count, 12);
}

// A mirror that sends a damaged copy of every file: each file it took comes again from the
// other, and the log names the mirror that sent it damaged.
TEST_F(driver_faults, a_damaged_copy_is_blamed_on_its_mirror_once_another_sends_it_sound)
{
	serve_release(20);
	for (int i = 0; i < count; ++i)  // each download announced at its size, as a release does
		sim_info.files[static_cast<size_t>(i)].cur().download_kb = static_cast<double>(content_of(i).size()) / 1000.0;
	http_fixture bad;
	for (int i = 0; i < count; ++i) {
		http_route r;
		r.body = content_of(i);
		r.fault = http_fault::wrong_bytes;
		r.fault_bytes = 5;
		bad.serve("/m/rel/" + name_of(i), std::move(r));
	}
	add_server(bad.host(), "/m/", "Damaging");
	add_server(srv.host(), "/m/", "Sound");

	ASSERT_NO_FATAL_FAILURE(run_to_end());
	EXPECT_EQ(installed_count(), count);
	const std::string logged = log.text();
	EXPECT_NE(logged.find("Server http://" + bad.host() + "/m/ sent a bad copy of f/file "), std::string::npos)
	    << logged;
	EXPECT_EQ(logged.find("Server http://" + srv.host() + "/m/ sent a bad copy"), std::string::npos) << logged;
	// What the damaging mirror sent was fetched again: the statistics count it as fetched twice.
	size_t damaged_bytes = 0;
	for (int i = 0; i < count; ++i)
		damaged_bytes += bad.request_count("/m/rel/" + name_of(i)) * content_of(i).size();
	dl_stats s;
	install_get_download_stats(s);
	EXPECT_GT(damaged_bytes, 0u);
	EXPECT_NEAR(s.kb_twice * 1000.0, static_cast<double>(damaged_bytes), 1.0);
}

// 20 % of the answers of both mirrors reset and another 20 % cut short, on a release of files of
// 40 to 120 KB: the install completes and verifies, and what came before each cut is kept, so
// the bytes on the line stay within a tenth above the release.
TEST_F(driver_faults, a_flaky_line_completes_with_little_fetched_twice)
{
	serve_release(30, 80000);
	flaky_line line;
	line.reset_percent = 20;
	line.cut_percent = 20;
	line.seed = 11;
	flaky_proxy a(srv.port(), line);
	line.seed = 12;
	flaky_proxy b(srv.port(), line);
	add_server(a.host(), "/m/", "A");
	add_server(b.host(), "/m/", "B");
	ASSERT_NO_FATAL_FAILURE(run_to_end());
	EXPECT_EQ(installed_count(), count);
	EXPECT_GT(a.faults() + b.faults(), 10) << "the line did fail";
	const double sent = static_cast<double>(a.bytes_to_clients() + b.bytes_to_clients());
	EXPECT_GT(sent, static_cast<double>(release_bytes()));
	dl_stats s;
	install_get_download_stats(s);
	EXPECT_GT(s.kb_resumed, 0.0f);
	EXPECT_LT(s.kb_received * 1000.0, 1.10 * static_cast<double>(release_bytes()))
	    << "received " << s.kb_received << " kB for a release of " << release_bytes() << " bytes";
}

// A mirror that stops sending part way: once no byte has come for the stall limit, the rest of
// the file is asked of the other mirror from where the first stopped.
TEST_F(driver_faults, a_stalled_mirror_hands_the_rest_to_another_at_once)
{
	ins_url_reader_limits quick;
	quick.stall_us = 400 * 1000;
	install_set_reader_limits(&quick);
	serve_release(1, 900000);
	// Two addresses of one server: whichever mirror asks first meets the stall, the other the rest.
	http_route r;
	r.body = content_of(0, file_size);
	r.fault = http_fault::stall_after;
	r.fault_bytes = 300000;
	r.faulty_requests = 1;
	srv.serve("/m/rel/" + name_of(0), r);
	flaky_proxy second_address(srv.port(), flaky_line{});
	add_server(srv.host(), "/m/", "One");
	add_server(second_address.host(), "/m/", "Two");
	run_to_end();
	install_set_reader_limits(nullptr);
	srv.release();
	EXPECT_EQ(installed_count(), 1);
	const auto reqs = srv.requests("/m/rel/" + name_of(0));
	ASSERT_EQ(reqs.size(), 2u);
	EXPECT_EQ(reqs[1].range, "bytes=300000-") << "only the rest is asked for";
	EXPECT_NE(log.text().find("will time out for 0.250000 seconds"), std::string::npos) << "the stalled mirror rests";
	dl_stats s;
	install_get_download_stats(s);
	EXPECT_FLOAT_EQ(s.kb_resumed, 300.0f);
}

// What the driver holds against each mirror after a run, counted in downloads: damage only where
// another mirror's copy then came sound, odd answers only where they left the mirror out for the
// file (twice for one file, or refused for the rest of the run). A mirror that damages a file and
// then sends it sound itself is not blamed.
TEST_F(driver_faults, blamed_mirrors_are_counted_per_download_and_kept_after_the_run)
{
	enum class bad_kind { damaging, odd, damaging_once_alone };
	const struct {
		const char* name;
		bad_kind kind;
		int sound_mirrors;
		int lacking;    // the first files the sound mirrors lack: only the bad one may send them
		bool odd_once;  // the odd mirror answers each file oddly the first time only
	} cases[] = {
	    {"damaging beside a sound mirror", bad_kind::damaging, 1, 0, false},
	    {"odd answers beside a sound mirror", bad_kind::odd, 1, 1, false},
	    // Three files answered oddly, once each, with two other mirrors left: it is refused for the
	    // run and left out for each of them, though it then sends them sound.
	    {"odd first answers beside two sound mirrors", bad_kind::odd, 2, 3, true},
	    // Last: nothing of the earlier runs may show.
	    {"one mirror damaging each file once", bad_kind::damaging_once_alone, 0, 0, false},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		const size_t log_before = log.text().size();
		dest_dir_path = dir / (std::string(c.name) + "/");
		next_index = done_index = 0;
		server_list.clear();
		http_fixture sound[2];
		http_fixture damaging;
		std::mutex asked_mutex;
		std::map<std::string, int> odd_asked;  // by path
		odd_mirror odd([&](const std::string& path) {
			int i = -1;
			const std::string body = body_for(path, i);
			std::lock_guard<std::mutex> lock(asked_mutex);
			if (++odd_asked[path] > 1 && c.odd_once)
				return odd_answer{odd_mirror::ok(body)};
			return odd_answer{odd_mirror::ok(body, "Content-Encoding: gzip\r\n")};
		});
		serve_release(30);
		for (int i = 0; i < count; ++i) {
			http_route r;
			r.body = content_of(i);
			r.fault = http_fault::wrong_bytes;
			r.fault_bytes = 5;
			r.faulty_requests = c.kind == bad_kind::damaging_once_alone ? 1 : -1;
			(c.kind == bad_kind::damaging_once_alone ? srv : damaging).serve("/m/rel/" + name_of(i), std::move(r));
			for (http_fixture& s : sound)
				if (i < c.lacking)
					s.serve("/m/rel/" + name_of(i), http_route{.body = "", .fault = http_fault::status_404});
				else
					s.serve("/m/rel/" + name_of(i), content_of(i));
		}
		switch (c.kind) {
		case bad_kind::damaging: add_server(damaging.host(), "/m/", "Damaging"); break;
		case bad_kind::odd: add_server(odd.host(), "/m/", "Odd"); break;
		case bad_kind::damaging_once_alone: add_server(srv.host(), "/m/", "Only"); break;
		}
		for (int k = 0; k < c.sound_mirrors; ++k)
			add_server(sound[k].host(), "/m/", "Sound " + std::to_string(k));

		// A file only the odd mirror has and never sends sound fails once it is left out for it; the
		// run goes on.
		int failed = 0;
		ASSERT_TRUE(run([&](int r) {
			if (r == install_files_failed) {
				++failed;
				std::string text;
				install_files_get_error(text, true);
			}
			return false;
		})) << "the run did not end";
		const int lost = c.kind == bad_kind::odd && !c.odd_once ? c.lacking : 0;
		EXPECT_EQ(failed, lost);
		EXPECT_EQ(installed_count(), count - lost);

		std::vector<mirror_blame> blamed;
		install_get_blamed_mirrors(blamed);
		const std::string logged = log.text().substr(log_before);
		const bool refused = logged.find("Server http://" + odd.host() + "/m/ got") != std::string::npos;
		EXPECT_EQ(refused, c.kind == bad_kind::odd && c.sound_mirrors == 2) << logged;
		// Downloads the damaging mirror was asked for; for the odd one, those it was left out for:
		// asked twice, or asked at all once it was refused.
		int asked = 0;
		for (int i = 0; i < count; ++i)
			if (c.kind == bad_kind::damaging)
				asked += damaging.request_count("/m/rel/" + name_of(i)) > 0;
			else if (c.kind == bad_kind::odd)
				asked += odd_asked[url_path(i)] >= (refused ? 1 : 2);
		switch (c.kind) {
		case bad_kind::damaging:
			ASSERT_EQ(blamed.size(), 1u);
			EXPECT_EQ(blamed[0].name, "Damaging");
			EXPECT_GT(blamed[0].damaged_files, 0);
			EXPECT_EQ(blamed[0].damaged_files, asked);
			EXPECT_EQ(blamed[0].odd_answer_files, 0);
			break;
		case bad_kind::odd:
			ASSERT_EQ(blamed.size(), 1u);
			EXPECT_EQ(blamed[0].name, "Odd");
			EXPECT_GE(blamed[0].odd_answer_files, c.lacking) << "the files only it could send";
			EXPECT_EQ(blamed[0].odd_answer_files, asked);
			EXPECT_EQ(blamed[0].damaged_files, 0);
			break;
		case bad_kind::damaging_once_alone:
			EXPECT_TRUE(blamed.empty()) << blamed.front().name << " " << blamed.front().damaged_files;
			EXPECT_EQ(srv.request_count("/m/rel/" + name_of(0)), 2u) << "damaged once, then sent sound";
			break;
		}
	}
}

// A mirror with a damaged copy of the whole release is asked no more once it got three files
// wrong (another copy proving each), so it does not cost a retry for every file; the sound
// mirrors finish the install, and its server line says it is no longer used.
TEST_F(driver_faults, a_mirror_that_gets_three_files_wrong_is_not_asked_again_in_the_run)
{
	serve_release(40);
	http_fixture damaging;
	for (int i = 0; i < count; ++i) {
		http_route r;
		r.body = content_of(i);
		r.fault = http_fault::wrong_bytes;
		r.fault_bytes = 7;
		damaging.serve("/m/rel/" + name_of(i), std::move(r));
	}
	add_server(damaging.host(), "/m/", "Damaging");
	add_server(srv.host(), "/m/", "Sound 1");
	add_server(srv.host(), "/m/", "Sound 2");
	bool shown_refused = false;
	size_t asked_before = 0;  // requests it had when it was refused
	auto asked = [&] {
		size_t n = 0;
		for (int i = 0; i < count; ++i)
			n += damaging.request_count("/m/rel/" + name_of(i));
		return n;
	};
	ASSERT_TRUE(run([&](int r) {
		install_progress p;
		install_get_progress(p);
		if (!shown_refused && !p.servers.empty() && p.servers[0].refused) {
			shown_refused = true;
			asked_before = asked();
		}
		return r == install_files_failed;
	}));
	EXPECT_EQ(installed_count(), count);
	EXPECT_NE(log.text().find("Server http://" + damaging.host() + "/m/ got 3 files wrong; it is not asked again"),
	          std::string::npos)
	    << log.text();
	EXPECT_TRUE(shown_refused);
	// The request it held as it was refused may still reach it; none after.
	EXPECT_LE(asked(), asked_before + 1);
	EXPECT_LT(asked(), static_cast<size_t>(count));
	std::vector<mirror_blame> blamed;
	install_get_blamed_mirrors(blamed);
	ASSERT_EQ(blamed.size(), 1u);
	EXPECT_GE(blamed[0].damaged_files, 3);
}
