// A large download in pieces over three mirrors: every mirror sends a range and the file installs
// whole; a mirror that will not send ranges has it fetched whole; a piece cut short goes on from
// what arrived; a run killed half way leaves its pieces for the next, which fetches only the rest.
#include <sys/stat.h>

#include <set>

#include "engine/driver_fixture.h"
#include "engine/pipeline/ins_spool.h"
#include "support/http_fixture.h"

namespace {

constexpr size_t k_size = 600 * 1000;

std::string big_content()
{
	std::string s(k_size, '\0');
	for (size_t i = 0; i < s.size(); ++i)
		s[i] = static_cast<char>('a' + (i * 31 + i / 997) % 26);
	return s;
}

class driver_split : public driver_test {
protected:
	void SetUp() override
	{
		driver_test::SetUp();
		split_above_bytes = 400 * 1000;  // 600 KB: six pieces of 100 KB
		driver_set_model({{"big.dat", ins_comp_stored, 1, content}});
		for (int i = 0; i < 3; ++i)
			add_server(srv.host(), "/m/", "Mirror " + std::to_string(i));
	}
	void serve(http_route r = http_route())
	{
		r.body = content;
		srv.serve("/m/rel/big.dat", std::move(r));
	}
	std::set<std::string> ranges_asked() const
	{
		std::set<std::string> out;
		for (const http_request_record& r : srv.requests("/m/rel/big.dat"))
			out.insert(r.range);
		return out;
	}
	std::vector<std::string> spool_names() const
	{
		std::vector<std::string> out;
		std::error_code ec;
		for (const auto& e : std::filesystem::directory_iterator(ins_spool_folder(dest_dir_path), ec))
			out.push_back(e.path().filename().string());
		return out;
	}
	void expect_installed()
	{
		EXPECT_EQ(scratch_dir::read_file(dest_dir_path + "big.dat"), content);
		for (const std::string& name : spool_names())
			EXPECT_EQ(name.find('@'), std::string::npos) << "a piece file left: " << name;
	}

	const std::string content = big_content();
	http_fixture srv;
};

}  // namespace

TEST_F(driver_split, a_large_file_comes_in_ranges_from_every_mirror_and_installs_whole)
{
	serve();
	ASSERT_NO_FATAL_FAILURE(run_to_end());
	expect_installed();
	const std::set<std::string> ranges = ranges_asked();
	EXPECT_EQ(ranges.size(), 6u);
	EXPECT_TRUE(ranges.count("bytes=0-100015")) << "the first piece, of the 600,100 bytes announced";
	EXPECT_TRUE(ranges.count("bytes=500080-")) << "the last piece, to the end";
	EXPECT_NE(log.text().find("Joined the 6 pieces of"), std::string::npos) << log.text();
	EXPECT_LE(srv.total_sent(), k_size + 1000) << "no byte fetched twice";
}

TEST_F(driver_split, a_mirror_that_will_not_send_ranges_has_the_file_fetched_whole)
{
	http_route r;
	r.ignore_range = true;
	serve(r);
	ASSERT_NO_FATAL_FAILURE(run_to_end());
	expect_installed();
	EXPECT_NE(log.text().find("would not send it in pieces"), std::string::npos) << log.text();
	EXPECT_TRUE(ranges_asked().count("")) << "the whole file asked for without a range";
	dl_stats s;
	install_get_download_stats(s);
	EXPECT_EQ(s.files_installed, 1);
}

TEST_F(driver_split, a_piece_cut_short_goes_on_from_what_arrived)
{
	http_route r;
	r.fault = http_fault::truncate;
	r.fault_bytes = 150 * 1000;  // the second piece breaks off half way, once
	r.faulty_requests = 6;       // the pieces' first tries
	serve(r);
	ASSERT_NO_FATAL_FAILURE(run_to_end());
	expect_installed();
	bool resumed_inside = false;
	for (const std::string& range : ranges_asked())
		resumed_inside |= range == "bytes=150000-200031";
	EXPECT_TRUE(resumed_inside) << "the broken piece was asked again from its first missing byte";
}

TEST_F(driver_split, a_killed_run_leaves_its_pieces_and_the_next_fetches_only_the_rest)
{
	http_route slow;
	slow.fault = http_fault::slow_rate;
	slow.rate_bytes = 4000;
	slow.tick_ms = 10;  // 400 KB a second a piece
	serve(slow);
	EXPECT_EQ(step(), install_files_going);
	ASSERT_TRUE(wait_until([&] {
		step();
		return srv.total_sent() >= k_size / 2;
	}));
	install_files_kill();
	size_t pieces = 0;
	for (const std::string& name : spool_names())
		pieces += name.find('@') != std::string::npos;
	EXPECT_GE(pieces, 2u) << "the pieces stay on disk";
	const size_t first_run = srv.total_sent();

	serve();  // counts afresh
	next_index = done_index = 0;
	ASSERT_NO_FATAL_FAILURE(run_to_end());
	expect_installed();
	EXPECT_LT(srv.total_sent(), k_size - first_run + k_size / 10)
	    << "the second run fetched what the first had not (" << first_run << " bytes), not the whole file again";
}
