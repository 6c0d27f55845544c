// Large downloads in pieces: the layout a size gives, the names of the piece files, and joining
// them in order into the download's partial file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/pipeline/split_download.h"
#include "support/scratch_dir.h"

TEST(split_download, the_layout_follows_from_the_size_alone)
{
	split_above_bytes = 1000;
	const struct {
		uint64_t bytes;
		std::vector<split_range> want;
	} cases[] = {
	    {999, {}},                                                // below the size that is split
	    {1000, {{0, 249}, {250, 499}, {500, 749}, {750, -1}}},   // pieces of a quarter of it
	    {1499, {{0, 298}, {299, 597}, {598, 896}, {897, 1195}, {1196, -1}}},  // none below a quarter
	    {100000, {{0, 12499}, {12500, 24999}, {25000, 37499}, {37500, 49999}, {50000, 62499}, {62500, 74999},
	              {75000, 87499}, {87500, -1}}},      // eight at most
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.bytes);
		const std::vector<split_range> got = split_ranges(c.bytes);
		ASSERT_EQ(got.size(), c.want.size());
		for (size_t i = 0; i < got.size(); ++i) {
			EXPECT_EQ(got[i].from, c.want[i].from) << i;
			EXPECT_EQ(got[i].to, c.want[i].to) << i;
		}
	}
	split_above_bytes = 0;
	EXPECT_TRUE(split_ranges(uint64_t(1) << 40).empty()) << "0: never split";
	split_above_bytes = k_split_default_above;
}

TEST(split_download, piece_files_are_named_after_their_first_byte)
{
	EXPECT_EQ(split_piece_path("/d/r-k.part", 4096), "/d/r-k.part@4096");
	const struct {
		const char* name;
		bool piece;
	} cases[] = {{"r-k.part@0", true}, {"r-k.part@123", true}, {"r-k.part", false},  {"r-k.part@", false},
	             {"r-k.part@1x", false}, {"r-k.parts@1", false}, {"x-k.part@1", false}};
	for (const auto& c : cases)
		EXPECT_EQ(split_is_piece_of(c.name, "r-k.part"), c.piece) << c.name;
}

TEST(split_download, pieces_join_in_order_and_a_short_one_spoils_nothing)
{
	scratch_dir dir;
	const std::string partial = dir.path() + "r-k.part";
	const split_join join(partial, {{0, 3}, {4, 7}, {8, -1}});
	auto put = [&](uint64_t from, const std::string& bytes) { dir.write("r-k.part@" + std::to_string(from), bytes); };

	put(0, "abcd");
	put(4, "efgh");
	put(8, "ij");
	ASSERT_EQ(join.join(), 0u);
	EXPECT_EQ(scratch_dir::read_file(partial), "abcdefghij");
	EXPECT_EQ(dir.names().size(), 1u) << "the piece files are gone";

	// A middle piece shorter than its range: the server sent less than asked.
	std::filesystem::remove(partial);
	put(0, "abcd");
	put(4, "ef");
	put(8, "ij");
	EXPECT_EQ(join.join(), err_make(err_dom_ins, ins_err_no_ranges));
	EXPECT_TRUE(dir.names().empty()) << "neither a torn partial nor a piece is left to resume from";
}
