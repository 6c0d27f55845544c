// The region table, the covering search (against a plain reference of the same search and a
// brute-force minimum), the write-back, the two buttons and the log of the map's start.
#include "app/Installer-f/scenery/scenery_region_table.h"
#include "app/Installer-f/scenery/world_map_regions.h"
#include "core/shell/settings/stg.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using grid = int[scn_grid_cols][scn_grid_rows];
using block_set = std::set<std::pair<int, int>>;

// Region r's set of blocks in the shared table; SetUp must have filled the table before any call.
const tile_bitset& tiles(int r) { return s_10x10_tiles_for_region[r]; }

// Turns a bitset into (column, row) pairs by testing every grid cell's block number, so the result
// can be compared with the blocks of a selection grid.
block_set blocks_of(const tile_bitset& t)
{
	block_set out;
	for (int x = 0; x < scn_grid_cols; ++x)
		for (int y = 0; y < scn_grid_rows; ++y)
			if (t.test(scn_block_number(x, y)))
				out.insert({x, y});
	return out;
}

// The nonzero cells of a selection grid from first_row up. The default of 0 also takes the rows
// below the map, and any nonzero value counts, not just 1.
block_set blocks_of(const grid& g, int first_row = 0)
{
	block_set out;
	for (int x = 0; x < scn_grid_cols; ++x)
		for (int y = first_row; y < scn_grid_rows; ++y)
			if (g[x][y])
				out.insert({x, y});
	return out;
}

// Bit r of mask stands for region r; the result is the OR of those regions' words, and mask 0
// gives an empty set.
tile_bitset union_of(unsigned mask)
{
	tile_bitset u;
	for (int r = 0; r < region_count; ++r)
		if (mask & (1u << r))
			for (int i = 0; i < scn_tile_words; ++i)
				u.w[i] |= tiles(r).w[i];
	return u;
}

void fill(grid& g, const tile_bitset& t)
{
	// The grid is cleared first, so cells the bitset lacks end as 0 rather than keeping what was
	// there.
	std::memset(g, 0, sizeof(grid));
	for (int x = 0; x < scn_grid_cols; ++x)
		for (int y = 0; y < scn_grid_rows; ++y)
			if (t.test(scn_block_number(x, y)))
				g[x][y] = 1;
}

// Regions come out in ascending order, so comparing this with the search's list with EXPECT_EQ
// also checks that order.
std::vector<region_t> regions_of(unsigned mask)
{
	std::vector<region_t> out;
	for (int r = 0; r < region_count; ++r)
		if (mask & (1u << r))
			out.push_back(static_cast<region_t>(r));
	return out;
}

// Waste is the number of blocks the chosen regions bring that the target lacks; for example, a
// union of 15 blocks that holds all 12 target blocks wastes 3.
int waste_of(unsigned mask, const tile_bitset& target)
{
	tile_bitset u = union_of(mask);
	int n = 0;
	for (int i = 0; i < scn_tile_words; ++i)
		n += std::popcount(u.w[i] & ~target.w[i]);
	return n;
}

// The search as plainly described, without the branch bound, for comparison. The union of the
// chosen regions is carried down so that the waste of a mask is one pass over the words.
struct reference_search {
	tile_bitset target, uncovered;
	std::vector<bool> visited = std::vector<bool>(1u << region_count);
	// The search starts with the empty mask and a waste of 541, and records a cover only when its
	// waste is strictly lower. If no cover is ever found, run returns mask 0.
	std::pair<int, int> best{0, 541};

	// Tries each region not yet chosen that covers at least one still-uncovered block, so a region
	// that would add only waste is never taken. visited is indexed by mask, so a set of regions
	// reached in another order is not explored twice.
	void step(int& chosen, const tile_bitset& chosen_union)
	{
		const int saved = chosen;
		for (int r = 0; r < region_count; ++r) {
			if (chosen & (1 << r))
				continue;
			const int cand = chosen | (1 << r);
			if (visited[cand])
				continue;
			tile_bitset taken, u;
			for (int i = 0; i < scn_tile_words; ++i)
				taken.w[i] = uncovered.w[i] & tiles(r).w[i];
			if (taken.none())
				continue;
			int e = 0;
			for (int i = 0; i < scn_tile_words; ++i) {
				uncovered.w[i] &= ~taken.w[i];
				u.w[i] = chosen_union.w[i] | tiles(r).w[i];
				e += std::popcount(u.w[i] & ~target.w[i]);
			}
			chosen = cand;
			visited[cand] = true;
			// Adding regions can only grow the union, so waste never falls deeper down. A partial
			// pick whose waste already reaches the best cannot lead to a better cover and is not
			// expanded. The strict < keeps the first cover found among equal wastes.
			if (uncovered.any()) {
				if (e < best.second)
					step(chosen, u);
			} else if (e < best.second) {
				best = {cand, e};
			}
			// A zero-waste cover cannot be beaten, so the walk stops at once, without undoing its
			// changes to chosen or uncovered.
			if (best.second == 0)
				return;
			// Undoes this region's pick, so the next candidate sees the same chosen mask and
			// uncovered blocks as this one did.
			chosen = saved;
			for (int i = 0; i < scn_tile_words; ++i)
				uncovered.w[i] |= taken.w[i];
		}
	}
	unsigned run(const tile_bitset& t)
	{
		// When some target block is in no region, uncovered never empties and the result is the
		// empty mask. When the target is empty, no region takes anything and the result is also
		// empty.
		target = uncovered = t;
		int chosen = 0;
		step(chosen, tile_bitset{});
		return static_cast<unsigned>(best.first);
	}
};

// The smallest waste of any cover, over all 2^21 masks; -1 when none covers.
int brute_force_min_waste(const tile_bitset& target)
{
	int best = -1;
	// unions[d] holds the union at depth d of the current path. Regions are taken in rising index
	// order, so each subset is visited exactly once. The empty set is checked too, so an empty
	// target gives 0.
	std::vector<tile_bitset> unions(region_count + 1);
	// Depth-first over masks so each union is one OR away from its parent's.
	auto walk = [&](auto&& self, int next, int depth) -> void {
		const tile_bitset& u = unions[depth];
		bool covers = true;
		int waste = 0;
		for (int i = 0; i < scn_tile_words; ++i) {
			covers = covers && (target.w[i] & ~u.w[i]) == 0;
			waste += std::popcount(u.w[i] & ~target.w[i]);
		}
		if (covers && (best < 0 || waste < best))
			best = waste;
		for (int r = next; r < region_count; ++r) {
			for (int i = 0; i < scn_tile_words; ++i)
				unions[depth + 1].w[i] = u.w[i] | tiles(r).w[i];
			self(self, r + 1, depth + 1);
		}
	};
	walk(walk, 0, 0);
	return best;
}

class scenery_regions : public ::testing::Test {
protected:
	void SetUp() override
	{
		// The whole settings record is saved and put back in TearDown, so a selection changed by
		// one test does not leak into the next. The tile table is built only once per process.
		saved_ = stg;
		std::memset(stg.wrl_sel, 0, sizeof(stg.wrl_sel));
		if (s_10x10_tiles_for_region.empty())
			initialize_10x10_tiles();
	}
	void TearDown() override { stg = saved_; }

	std::vector<region_t> search(const grid& g)
	{
		world_map_regions map;  // constructed on the empty stg selection
		return map.find_optimal_covering_set(g, region_count);
	}

	stg_record saved_;
};

TEST_F(scenery_regions, table_block_counts_overlaps_and_open_ocean)
{
	// Each region's block count, followed by the rule that no region holds a block in the rows
	// below the map.
	const int expected[region_count] = {15, 21, 34, 41, 23, 48, 31, 63,  15, 22, 9,
	                                    20, 36, 40, 14, 45, 21, 23, 103, 76, 40};
	ASSERT_EQ(s_10x10_tiles_for_region.size(), size_t(region_count));
	for (int r = 0; r < region_count; ++r) {
		EXPECT_EQ(tiles(r).count(), expected[r]) << s_region_names[r];
		for (const auto& [x, y] : blocks_of(tiles(r)))
			EXPECT_GE(y, scn_first_map_row) << s_region_names[r] << " holds (" << x << "," << y << ")";
	}

	block_set none;
	int shared = 0, most = 0;
	// Over the map rows, this counts blocks held by no region, blocks held by two or more, and the
	// largest number of regions sharing one block.
	for (int x = 0; x < scn_grid_cols; ++x)
		for (int y = scn_first_map_row; y < scn_grid_rows; ++y) {
			int n = 0;
			for (int r = 0; r < region_count; ++r)
				n += tiles(r).test(scn_block_number(x, y));
			if (n == 0)
				none.insert({x, y});
			shared += n >= 2;
			most = std::max(most, n);
		}
	// 11 listed blocks, 5 in row 17, 6 in column 15 and 10 in columns 25 and 26 make the 32
	// checked below.
	block_set ocean = {{0, 15},  {0, 16},  {0, 17},  {13, 11}, {13, 12}, {14, 11},
	                   {14, 17}, {15, 17}, {16, 17}, {17, 16}, {17, 17}};
	for (int x = 9; x <= 13; ++x)
		ocean.insert({x, 17});
	for (int y = 3; y <= 8; ++y)
		ocean.insert({15, y});
	for (int y = 3; y <= 7; ++y)
		ocean.insert({25, y}), ocean.insert({26, y});
	EXPECT_EQ(ocean.size(), 32u);
	EXPECT_EQ(none, ocean);
	EXPECT_EQ(shared, 196);
	EXPECT_EQ(most, 4);
}

TEST_F(scenery_regions, exact_region_selection_yields_that_region_alone)
{
	// A selection that is exactly one region's blocks has a zero-waste cover, so the search must
	// return that region alone, not a larger set that also covers it.
	for (int r = 0; r < region_count; ++r) {
		grid g;
		fill(g, tiles(r));
		EXPECT_EQ(search(g), std::vector<region_t>{static_cast<region_t>(r)}) << s_region_names[r];
	}
}

TEST_F(scenery_regions, search_cases)
{
	struct test_case {
		const char* what;
		std::vector<std::pair<int, int>> blocks;
		std::vector<region_t> expected;
	};
	// One block that no region holds makes the whole selection uncoverable, so the search returns
	// nothing, not a partial cover. Cells below the map do not count as part of the selection.
	const test_case cases[] = {
	    {"nothing", {}, {}},
	    {"equal waste: the first found wins", {{32, 14}}, {region_siberia}},
	    {"a block in no region", {{15, 5}}, {}},
	    {"a block in no region beside coverable ones", {{17, 13}, {18, 13}, {15, 5}}, {}},
	    {"rows 0..2 play no part", {{10, 0}, {20, 2}, {0, 1}, {32, 14}}, {region_siberia}},
	    {"one block, smallest region holding it", {{21, 13}}, {region_eastern_europe}},
	    {"two far blocks", {{9, 12}, {33, 4}}, {region_eastern_us, region_australia}},
	};
	for (const test_case& c : cases) {
		grid g = {};
		for (const auto& [x, y] : c.blocks)
			g[x][y] = 1;
		EXPECT_EQ(search(g), c.expected) << c.what;
	}
}

// A selection of random regions and blocks; the search must give exactly what the plain search
// gives, and that must be a cover of the smallest waste there is.
TEST_F(scenery_regions, search_matches_the_plain_search_and_the_minimum_waste)
{
	std::vector<int> region_blocks;
	const tile_bitset every_region = union_of((1u << region_count) - 1);
	for (int n = 0; n < scn_block_count; ++n)
		if (every_region.test(n))
			region_blocks.push_back(n);
	// The fixed seed makes every run use the same 40 selections. Singles and removals are drawn
	// only from blocks some region holds, so every selection here has a cover.
	std::mt19937 rng(11);
	for (int round = 0; round < 40; ++round) {
		tile_bitset t;
		const int regions = int(rng() % 4), singles = int(rng() % 6), removed = int(rng() % 4);
		for (int i = 0; i < regions; ++i) {
			const tile_bitset& reg = tiles(int(rng() % region_count));
			for (int w = 0; w < scn_tile_words; ++w)
				t.w[w] |= reg.w[w];
		}
		for (int i = 0; i < singles; ++i)
			t.set(region_blocks[rng() % region_blocks.size()]);
		for (int i = 0; i < removed; ++i)
			t.reset(region_blocks[rng() % region_blocks.size()]);

		grid g;
		fill(g, t);
		const std::vector<region_t> got = search(g);
		const unsigned ref = reference_search().run(t);
		EXPECT_EQ(got, regions_of(ref)) << "round " << round;
		const int min_waste = brute_force_min_waste(t);
		// An empty selection gets no regions. The minimum-waste check is skipped for it.
		if (t.none()) {
			EXPECT_TRUE(got.empty());
			continue;
		}
		ASSERT_GE(min_waste, 0) << "round " << round;
		unsigned mask = 0;
		for (region_t r : got)
			mask |= 1u << r;
		EXPECT_EQ(waste_of(mask, t), min_waste) << "round " << round;
	}
}

// Selections that make the search walk many masks: each forces the regions it needs through
// blocks no other region holds, or wastes a block that only one needed region holds.
TEST_F(scenery_regions, search_of_selections_that_need_many_regions)
{
	// only_in[n] is the one region holding block n, or -1 when zero or several regions hold it;
	// the loop stores the last holder and then clears it unless there was exactly one.
	std::vector<int> only_in(scn_block_count, -1);
	for (int n = 0; n < scn_block_count; ++n) {
		int count = 0;
		for (int r = 0; r < region_count; ++r)
			if (tiles(r).test(n))
				++count, only_in[n] = r;
		if (count != 1)
			only_in[n] = -1;
	}
	// One block that only region r holds, for every region that has one.
	tile_bitset one_each;
	unsigned forced = 0;
	// forced marks each region that already has its block, so each region gets the lowest-numbered
	// block that it alone holds.
	for (int n = 0; n < scn_block_count; ++n)
		if (only_in[n] >= 0 && !(forced & (1u << only_in[n])))
			one_each.set(n), forced |= 1u << only_in[n];
	// Every region block but one that only South America holds.
	tile_bitset all_but_one = union_of((1u << region_count) - 1);
	all_but_one.reset(scn_block_number(13, 5));
	// This checks that (13, 5) really is South America's alone, so the selection cannot be covered
	// without wasting that one block.
	ASSERT_EQ(only_in[scn_block_number(13, 5)], int(region_south_america));

	for (const tile_bitset& t : {one_each, all_but_one}) {
		grid g;
		fill(g, t);
		const std::vector<region_t> got = search(g);
		EXPECT_EQ(got, regions_of(reference_search().run(t)));
		unsigned mask = 0;
		for (region_t r : got)
			mask |= 1u << r;
		EXPECT_EQ(waste_of(mask, t), brute_force_min_waste(t));
	}
}

TEST_F(scenery_regions, write_back_is_the_union_of_the_flags_and_keeps_rows_below_the_map)
{
	// Because (15, 5) is in no region, the constructor finds no cover and every flag starts off.
	// Each region still has an entry in the map.
	stg.wrl_sel[15][5] = 1;  // in no region: nothing covers the selection
	stg.wrl_sel[17][13] = 1;
	stg.wrl_sel[4][0] = 7;
	stg.wrl_sel[30][2] = 1;
	world_map_regions map;
	for (const auto& [region, on] : map.flags())
		EXPECT_FALSE(on) << s_region_names[region];
	EXPECT_EQ(map.flags().size(), size_t(region_count));

	// With no flag on, the write-back clears every map-row cell, including (17, 13), which was
	// selected. Cells below the map keep their values, even the 7.
	map.pre_per_frame();
	EXPECT_EQ(blocks_of(stg.wrl_sel, scn_first_map_row), block_set{});
	EXPECT_EQ(stg.wrl_sel[4][0], 7);
	EXPECT_EQ(stg.wrl_sel[30][2], 1);

	(*map.region_flags())[region_scandinavia] = true;
	(*map.region_flags())[region_islands_left] = true;  // its box reaches row 2
	map.pre_per_frame();
	EXPECT_EQ(blocks_of(stg.wrl_sel, scn_first_map_row),
	          blocks_of(union_of((1u << region_scandinavia) | (1u << region_islands_left))));
	EXPECT_EQ(stg.wrl_sel[4][0], 7);
	// Island flags still leave row 2 untouched: the write-back reaches only the map rows.
	EXPECT_EQ(stg.wrl_sel[1][2], 0);
	EXPECT_EQ(stg.wrl_sel[30][2], 1);
}

TEST_F(scenery_regions, start_from_the_default_selection_and_write_back)
{
	// Three rectangles of 40, 9 and 20 blocks. The constructor must cover them as the reference
	// does, with the least waste.
	for (int x = 5; x <= 12; ++x)
		for (int y = 12; y <= 16; ++y)
			stg.wrl_sel[x][y] = 1;
	for (int x = 17; x <= 19; ++x)
		for (int y = 13; y <= 15; ++y)
			stg.wrl_sel[x][y] = 1;
	for (int x = 29; x <= 33; ++x)
		for (int y = 5; y <= 8; ++y)
			stg.wrl_sel[x][y] = 1;
	tile_bitset t;
	for (const auto& [x, y] : blocks_of(stg.wrl_sel))
		t.set(scn_block_number(x, y));
	world_map_regions map;
	const std::vector<region_t> got = map.selected_regions();
	EXPECT_EQ(got, regions_of(reference_search().run(t)));
	unsigned mask = 0;
	for (region_t r : got)
		mask |= 1u << r;
	EXPECT_EQ(waste_of(mask, t), brute_force_min_waste(t));
	// A cover only adds blocks, so each selected block must survive the write-back, and the result
	// must be exactly the cover's union.
	map.pre_per_frame();
	const block_set after = blocks_of(stg.wrl_sel);
	for (const auto& b : blocks_of(t))
		EXPECT_TRUE(after.count(b)) << "(" << b.first << "," << b.second << ") was dropped";
	EXPECT_EQ(after, blocks_of(union_of(mask)));
}

TEST_F(scenery_regions, select_all_and_none_and_the_button_states)
{
	for (const auto& [x, y] : blocks_of(tiles(region_siberia)))
		stg.wrl_sel[x][y] = 1;
	world_map_regions map;
	EXPECT_EQ(map.selected_regions(), std::vector<region_t>{region_siberia});
	EXPECT_TRUE(map.is_cmnd_btn_enabled(0));
	EXPECT_TRUE(map.is_cmnd_btn_enabled(1));

	// Command 0 turns every flag on and disables itself. Command 1, below, turns them all off but
	// keeps an entry for each region.
	map.btn_command_received(0);
	EXPECT_EQ(map.selected_regions().size(), size_t(region_count));
	EXPECT_FALSE(map.is_cmnd_btn_enabled(0));
	EXPECT_TRUE(map.is_cmnd_btn_enabled(1));
	map.pre_per_frame();
	EXPECT_EQ(blocks_of(stg.wrl_sel, scn_first_map_row), blocks_of(union_of((1u << region_count) - 1)));

	map.btn_command_received(1);
	EXPECT_TRUE(map.selected_regions().empty());
	EXPECT_TRUE(map.is_cmnd_btn_enabled(0));
	EXPECT_FALSE(map.is_cmnd_btn_enabled(1));
	EXPECT_EQ(map.flags().size(), size_t(region_count));
	map.pre_per_frame();
	// Checked from row 0: the fixture cleared the rows below the map, and Siberia lies only in map
	// rows, so the whole grid ends empty.
	EXPECT_EQ(blocks_of(stg.wrl_sel), block_set{});
}

// Keeps the text after "SCN: " on each captured line (the +5 skips that prefix); other lines are
// dropped.
std::vector<std::string> scn_messages(const std::string& log)
{
	std::vector<std::string> out;
	std::istringstream in(log);
	std::string line;
	while (std::getline(in, line)) {
		const auto at = line.find("SCN: ");
		if (at != std::string::npos)
			out.push_back(line.substr(at + 5));
	}
	return out;
}

TEST_F(scenery_regions, start_log_lists_every_block_in_wrapped_lines_and_the_regions)
{
	log_capture log;
	block_set selected;
	for (const auto& b : blocks_of(tiles(region_western_europe)))
		selected.insert(b);
	selected.insert({15, 5});  // in no region
	selected.insert({2, 0});   // below the map
	for (const auto& [x, y] : selected)
		stg.wrl_sel[x][y] = 1;
	{
		world_map_regions map;
		map.btn_command_received(1);
		(*map.region_flags())[region_scandinavia] = true;
	}
	const std::vector<std::string> m = scn_messages(log.text());
	ASSERT_GE(m.size(), 3u);
	EXPECT_EQ(m.front(), "Found some or all of the DSFs in the following 10x10 regions:");
	size_t i = 1;
	std::string listed;
	std::vector<size_t> lengths;
	// The block list is the run of tab-led lines right after the header. It ends at the first line
	// without a tab.
	for (; i < m.size() && !m[i].empty() && m[i][0] == '\t'; ++i) {
		listed += m[i].substr(1);
		lengths.push_back(m[i].size() - 1);
	}
	std::string expected_list;
	for (const auto& [x, y] : selected) {
		char b[32];
		// Each block takes 10 characters, and the set is ordered by column then row, so (2, 0)
		// from below the map is listed first.
		std::snprintf(b, sizeof b, "(%02d, %02d)  ", x, y);
		expected_list += b;
	}
	EXPECT_EQ(listed, expected_list);  // every block, column by column, in order
	// Eight blocks fit in an 80-character line, so 17 blocks would give 3 lines of 80, 80 and 10.
	ASSERT_EQ(lengths.size(), (selected.size() + 7) / 8);
	for (size_t k = 0; k + 1 < lengths.size(); ++k)
		EXPECT_EQ(lengths[k], 80u) << "line " << k;
	EXPECT_LE(lengths.back(), 80u);

	// Nothing covers (15, 5): no region is mapped.
	const std::vector<std::string> rest(m.begin() + long(i), m.end());
	const std::vector<std::string> expected_rest = {
	    "Mapped those DSFs to the following regions:",
	    "Scenery selection complete! User settled on the following regions:",
	    "\tScandinavia",
	};
	EXPECT_EQ(rest, expected_rest);
}

TEST_F(scenery_regions, start_log_of_an_empty_selection_and_of_a_mapped_one)
{
	struct test_case {
		std::vector<std::pair<int, int>> blocks;
		std::vector<std::string> expected;
	};
	const test_case cases[] = {
	    {{},
	     {"Found some or all of the DSFs in the following 10x10 regions:",
	      "Mapped those DSFs to the following regions:",
	      "Scenery selection complete! User settled on the following regions:"}},
	    {{{9, 12}, {33, 4}},
	     {"Found some or all of the DSFs in the following 10x10 regions:", "\t(09, 12)  (33, 04)  ",
	      "Mapped those DSFs to the following regions:", "\tEastern United States", "\tAustralia & New Zealand",
	      "Scenery selection complete! User settled on the following regions:", "\tEastern United States",
	      "\tAustralia & New Zealand"}},
	};
	for (const test_case& c : cases) {
		log_capture log;
		std::memset(stg.wrl_sel, 0, sizeof(stg.wrl_sel));
		for (const auto& [x, y] : c.blocks)
			stg.wrl_sel[x][y] = 1;
		{
			// Building and dropping the map writes the whole start log; an empty selection gives
			// the three headers with no tab lines.
			world_map_regions map;
		}
		EXPECT_EQ(scn_messages(log.text()), c.expected);
	}
}

}  // namespace
