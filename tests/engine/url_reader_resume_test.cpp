// Resuming: a request that brings the start of its file asks only for the rest and joins the
// parts; a mirror that ignores the range is read whole; a refused or misplaced range starts over.
// A request for other mirrors only goes back to the queue unasked.
#include <gtest/gtest.h>


#include "support/http_fixture.h"
#include "support/wait_until.h"
#include "url_reader_rig.h"

namespace {

class url_reader_resume : public url_reader_test {
protected:
	http_fixture srv;
};

encoded_ptr fetch_kept(reader_rig& rig, const std::string& url, const std::string& kept)
{
	auto* req = new ins_req_file{{0}, url};
	req->kept.assign(kept.begin(), kept.end());
	rig.in.write(req, -1);
	return rig.take();
}

}  // namespace

TEST_F(url_reader_resume, the_rest_is_asked_for_and_joined)
{
	const std::string body = pattern(300000, 5);
	const struct {
		const char* name;
		std::string kept;
		bool ignore_range;
		const char* first_range;  // the Range of the first request
		size_t requests;
		float resumed_kb;
	} cases[] = {
	    {"resumed", body.substr(0, 120000), false, "bytes=120000-", 1, 120.0f},
	    {"range_ignored", body.substr(0, 120000), true, "bytes=120000-", 1, 0.0f},
	    // Kept bytes past the end: 416, then the file whole.
	    {"past_the_end", body + "xyz", false, "bytes=300003-", 2, 0.0f},
	    {"nothing_kept", "", false, "", 1, 0.0f},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		const std::string path = std::string("/m/") + c.name;
		http_route r;
		r.body = body;
		r.ignore_range = c.ignore_range;
		srv.serve(path, r);
		reader_rig rig(srv.url("/m/"));
		encoded_ptr got = fetch_kept(rig, c.name, c.kept);
		ASSERT_TRUE(got);
		EXPECT_EQ(got->err.code, 0u) << error_str(got->err.code);
		EXPECT_TRUE(data_of(*got) == body) << got->data.size();
		const auto reqs = srv.requests(path);
		ASSERT_EQ(reqs.size(), c.requests);
		EXPECT_EQ(reqs[0].range, c.first_range);
		if (c.requests > 1) {
			EXPECT_EQ(reqs[1].range, "") << "started over without a range";
		}
		EXPECT_FLOAT_EQ(rig.reader->get_resumed_kb(), c.resumed_kb);
	}
}

// Cut again while resuming: both parts are kept, and the next asks from where the cut one ended.
TEST_F(url_reader_resume, a_resumed_download_cut_again_keeps_both_parts)
{
	const std::string body = pattern(200000, 9);
	http_route r;
	r.body = body;
	r.fault = http_fault::truncate;
	r.fault_bytes = 150000;  // the resumed answer stops here in the file
	r.faulty_requests = 1;
	srv.serve("/m/f", r);
	reader_rig rig(srv.url("/m/"));
	encoded_ptr got = fetch_kept(rig, "f", body.substr(0, 100000));
	ASSERT_TRUE(got);
	EXPECT_NE(got->err.code, 0u);
	EXPECT_TRUE(data_of(*got) == body.substr(0, 150000)) << got->data.size();
	encoded_ptr again = fetch_kept(rig, "f", data_of(*got));
	ASSERT_TRUE(again);
	EXPECT_EQ(again->err.code, 0u);
	EXPECT_TRUE(data_of(*again) == body);
	const auto reqs = srv.requests("/m/f");
	ASSERT_EQ(reqs.size(), 2u);
	EXPECT_EQ(reqs[0].range, "bytes=100000-");
	EXPECT_EQ(reqs[1].range, "bytes=150000-");
}

// An error answer while resuming leaves the kept bytes as they were, for the next mirror.
TEST_F(url_reader_resume, an_error_answer_keeps_what_was_kept)
{
	http_route r;
	r.body = pattern(1000);
	r.fault = http_fault::status;
	r.status = 503;
	srv.serve("/m/busy", r);
	reader_rig rig(srv.url("/m/"));
	encoded_ptr got = fetch_kept(rig, "busy", "start");
	ASSERT_TRUE(got);
	EXPECT_EQ(got->err.code, 0x200001F7u);
	EXPECT_EQ(data_of(*got), "start");
	EXPECT_EQ(got->mirror, 0);
}

// Reader 1 was told the file is not on it: reader 0 serves it, and reader 1 never asks.
TEST_F(url_reader_resume, a_request_not_for_this_mirror_goes_to_the_other)
{
	http_fixture other;
	srv.serve("/m/f", "from zero");
	other.serve("/m/f", "from one");
	UTL_atomic_fifo<ins_req_file*> in(8);
	UTL_atomic_fifo<ins_encoded_file*> out(8);
	{
		// The excluded reader first, alone, so that it takes the request and must hand it back.
		ins_url_reader one(&in, &out, other.url("/m/"), ins_url_reader_limits(), 1);
		auto* req = new ins_req_file{{0}, "f"};
		req->not_on = {1};
		in.write(req, -1);
		ASSERT_TRUE(wait_until([&] { return one.passed_back.load() > 0; })) << "reader 1 never handed it back";
		ins_url_reader zero(&in, &out, srv.url("/m/"), ins_url_reader_limits(), 0);
		ins_encoded_file* f = nullptr;
		ASSERT_TRUE(out.read(f, 20000));
		encoded_ptr got(f);
		EXPECT_EQ(got->err.code, 0u);
		EXPECT_EQ(data_of(*got), "from zero");
		EXPECT_EQ(got->mirror, 0);
		zero.send_end_markers();
		one.send_end_markers();
	}
	EXPECT_EQ(other.total_request_count(), 0u);
}
