// What one download yields for each way a mirror answers: the error, the data, the source, and
// whether the server is put to rest. Every failure of a mirror's making rests it; what it sent of
// the file is kept when that is the start of the file.
#include <gtest/gtest.h>

#include <atomic>
#include <map>

#include "support/http_fixture.h"
#include "support/odd_mirror.h"
#include "url_reader_rig.h"

namespace {

const err_code_t short_body = 0x10000012;  // the line's fault: what came is kept

// prefix: the start of the body as far as it came, kept so that a retry asks only for the rest.
enum class want_data { body, flipped, empty, prefix };

struct outcome_case {
	const char* name;
	http_route route;
	bool refuse = false;
	err_code_t code = 0;
	want_data data = want_data::body;
	bool rests = false;
	bool retry_line = false;  // "  (will retry, tries = 0" on standard output
};

class url_reader_outcome : public url_reader_test {
protected:
	http_fixture srv;
};

http_route route_of(http_fault f, size_t fault_bytes = 0, std::string redirect_to = "")
{
	http_route r;
	r.body = pattern(50000);
	r.fault = f;
	r.fault_bytes = fault_bytes;
	r.redirect_to = std::move(redirect_to);
	return r;
}

}  // namespace

TEST_F(url_reader_outcome, each_answer_of_a_mirror)
{
	const std::string body = pattern(50000);
	std::string flipped = body;
	flipped[777] = static_cast<char>(flipped[777] ^ 0xFF);
	srv.serve("/m/target.bin", body);

	const outcome_case cases[] = {
	    {"ok", route_of(http_fault::none)},
	    {"redirect_followed", route_of(http_fault::redirect, 0, srv.url("/m/target.bin"))},
	    {"wrong_bytes_pass_untouched", route_of(http_fault::wrong_bytes, 777), false, 0, want_data::flipped},
	    {"status_404", route_of(http_fault::status_404), false, 0x20000194, want_data::empty},
	    {"status_500", route_of(http_fault::status_500), false, 0x200001F4, want_data::empty, true},
	    {"refused", route_of(http_fault::none), true, 0x10000007, want_data::empty, true},
	    {"stall", route_of(http_fault::stall_after, 1000), false, 0x1000001C, want_data::prefix, true},
	    {"truncate", route_of(http_fault::truncate, 20000), false, short_body, want_data::prefix, true, true},
	    {"drop_mid_body", route_of(http_fault::drop_mid_body, 20000), false, short_body, want_data::prefix, true, true},
	    // Never a local file, whatever the mirror says; the mirror rests for it.
	    {"redirect_to_file", route_of(http_fault::redirect, 0, "file:///etc/passwd"), false, 0x10000001,
	     want_data::empty, true},
	};
	ins_url_reader_limits quick;
	quick.stall_us = 300 * 1000;
	for (const outcome_case& c : cases) {
		SCOPED_TRACE(c.name);
		const std::string path = std::string("/m/") + c.name + ".bin";
		srv.serve(path, c.route);
		const std::string base = c.refuse ? srv.refused_url("/m/") : srv.url("/m/");
		reader_rig rig(base, quick);
		testing::internal::CaptureStdout();
		encoded_ptr got = rig.fetch(std::string(c.name) + ".bin", {3, 4});
		std::string printed = testing::internal::GetCapturedStdout();

		EXPECT_EQ(got->err.code, c.code) << error_str(got->err.code);
		EXPECT_EQ(got->slots, (std::vector<int>{3, 4}));
		const std::string url = base + c.name + ".bin";
		switch (c.data) {
		case want_data::body: EXPECT_TRUE(data_of(*got) == body); break;
		case want_data::flipped: EXPECT_TRUE(data_of(*got) == flipped); break;
		case want_data::empty: EXPECT_TRUE(got->data.empty()); break;
		case want_data::prefix:
			EXPECT_EQ(got->data.size(), c.route.fault_bytes);
			EXPECT_TRUE(data_of(*got) == body.substr(0, got->data.size()));
			break;
		}
		if (c.code == 0) {
			EXPECT_EQ(got->source, url);
		} else {
			EXPECT_EQ(got->source, "");
			EXPECT_EQ(got->err.what, url);
			EXPECT_EQ(got->err.stage, ins_stage_download);
		}
		EXPECT_EQ(printed.find("  (will retry, tries = 0\n") != std::string::npos, c.retry_line) << printed;
		if (c.rests) {
			EXPECT_EQ(rig.reader->error_count, 1);
			EXPECT_FLOAT_EQ(rig.reader->timeout_until, 1000.25f);
			EXPECT_TRUE(wait_until([&] { return rig.resting(); }));
		} else {
			EXPECT_EQ(rig.reader->error_count, 0);
			EXPECT_FLOAT_EQ(rig.reader->timeout_until, -1.0f);
		}
		srv.release();
	}
	EXPECT_NE(log.text().find("will time out for 0.250000 seconds.  Error count is now 1."), std::string::npos);
}

// Answers no sound web server gives: each is that mirror's fault (it rests), never "out of
// memory" or the file's; the bytes kept from an earlier try survive an answer that added none.
TEST_F(url_reader_outcome, odd_answers_are_the_mirrors_fault)
{
	const std::string body = pattern(3000, 2);
	const std::string kept = body.substr(0, 1000);
	const struct {
		const char* name;
		std::string answer;
		err_code_t code;
		bool keeps;  // what the request brought is still there to resume from
	} cases[] = {
	    {"redirect_to_file", odd_mirror::redirect("file:///etc/passwd"), 0x10000001, true},
	    {"redirect_loop", odd_mirror::redirect("/m/redirect_loop"), 0x1000002F, true},
	    {"not_http", "SSH-2.0-banner of some other service\r\n\r\n", 0x10000001, true},
	    {"huge_header", "HTTP/1.1 200 OK\r\nX-Pad: " + std::string(1 << 20, 'a') + "\r\n\r\n",
	     err_make(err_dom_ins, ins_err_answer_header), true},
	    {"gzip_unasked", odd_mirror::ok(body, "Content-Encoding: gzip\r\n"), err_make(err_dom_ins, ins_err_answer_encoded),
	     true},
	    {"five_gigabytes", "HTTP/1.1 200 OK\r\nContent-Length: 5000000000\r\n\r\n" + body,
	     err_make(err_dom_ins, ins_err_answer_too_long), true},
	    {"odd_status", "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n", 0x20000190, true},
	};
	std::map<std::string, std::string> answers;
	for (const auto& c : cases)
		answers["/m/" + std::string(c.name)] = c.answer;
	odd_mirror mirror([&](const std::string& path) {
		const auto it = answers.find(path);
		return odd_answer{it == answers.end() ? std::string() : it->second};
	});
	announce({3.1});
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		reader_rig rig("http://" + mirror.host() + "/m/");
		auto* req = new ins_req_file{{0}, c.name};
		req->kept.assign(kept.begin(), kept.end());
		rig.in.write(req, -1);
		encoded_ptr got = rig.take();
		ASSERT_TRUE(got);
		EXPECT_EQ(got->err.code, c.code) << error_str(got->err.code);
		EXPECT_EQ(error_str(got->err.code).find("memory"), std::string::npos) << error_str(got->err.code);
		EXPECT_EQ(data_of(*got) == kept, c.keeps) << got->data.size();
		EXPECT_EQ(rig.reader->error_count, 1) << "the mirror rests";
	}
}

// A 416 that says the file is exactly as long as what we hold: we hold all of it (a run killed
// while it unpacked a complete download), and nothing is fetched again.
TEST_F(url_reader_outcome, a_complete_download_answered_416_is_used_as_it_stands)
{
	const std::string body = pattern(5000, 4);
	std::atomic<int> asked{0};
	odd_mirror mirror([&](const std::string&) {
		++asked;
		return odd_answer{"HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */" +
		                  std::to_string(asked == 1 ? body.size() : body.size() + 1) + "\r\nContent-Length: 0\r\n\r\n"};
	});
	announce({5.1});
	reader_rig rig("http://" + mirror.host() + "/m/");
	auto* req = new ins_req_file{{0}, "whole.bin"};
	req->kept.assign(body.begin(), body.end());
	rig.in.write(req, -1);
	encoded_ptr got = rig.take();
	ASSERT_TRUE(got);
	EXPECT_EQ(got->err.code, 0u) << error_str(got->err.code);
	EXPECT_TRUE(data_of(*got) == body);
	EXPECT_EQ(asked.load(), 1);
}

// The handle is reused: a failed transfer leaves nothing behind for the next one (no range asked
// for a whole file after a resumed one, no bytes of one file in another).
TEST_F(url_reader_outcome, one_reader_after_failures_still_fetches_whole_files)
{
	const std::string body = pattern(200000, 3);
	srv.serve("/m/a.bin", body);
	srv.serve("/m/cut.bin", route_of(http_fault::truncate, 10));
	srv.serve("/m/gone.bin", route_of(http_fault::status_404));
	reader_rig rig(srv.url("/m/"));
	for (const char* name : {"a.bin", "cut.bin", "a.bin", "gone.bin", "a.bin"}) {
		SCOPED_TRACE(name);
		encoded_ptr got = rig.fetch(name);
		if (std::string(name) == "a.bin") {
			EXPECT_EQ(got->err.code, 0u) << error_str(got->err.code);
			EXPECT_TRUE(data_of(*got) == body);
		} else {
			EXPECT_NE(got->err.code, 0u);
			EXPECT_EQ(got->data.size(), std::string(name) == "cut.bin" ? 10u : 0u);
		}
	}
	EXPECT_EQ(srv.request_count("/m/a.bin"), 3u);
	for (const http_request_record& q : srv.requests("/m/a.bin"))
		EXPECT_EQ(q.range, "");
}
