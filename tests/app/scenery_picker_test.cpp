// The world map without a window: hit tests on the region images (land, coast, sea, outside the
// map), clicks and drags against the flags with release and cancel, the keyboard ring, the tip,
// and the map controller writing its flags into the world selection.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "app/Installer-f/scenery/scenery_region_table.h"
#include "app/Installer-f/screens/bodies/ins_ui_show_disk_space.h"
#include "app/Installer-f/screens/map/ins_ui_world_map.h"
#include "app/Installer-f/screens/map/scenery_picker_widget.h"
#include "core/GUI/controls/gui_button.h"
#include "core/GUI/tree/gui_widget.h"
#include "core/base/files/resource_path.h"
#include "core/shell/settings/stg.h"

namespace {

using point = std::pair<float, float>;

// The widget is 100 wider and taller than the map, so the map starts 50 in.
const int k_left = 100, k_bottom = 40;

class scenery_picker : public ::testing::Test {
protected:
	void SetUp() override
	{
		files_set_resource_folder(std::string(SKY_BINARY_DIR) + "/resources/");
		if (s_10x10_tiles_for_region.empty())
			initialize_10x10_tiles();
		for (int r = 0; r < region_count; ++r)
			flags[static_cast<region_t>(r)] = false;
		w.reset(new scenery_picker_widget(0, nullptr, &flags));
		w->set_bounds(k_left, k_bottom, k_left + scn_map_width + 100, k_bottom + scn_map_height + 100);
		for (int r = 0; r < region_count; ++r)
			ASSERT_TRUE(w->has_mask(static_cast<region_t>(r))) << s_map_region_assets[r];
	}

	// The window point of a longitude and latitude.
	static point geo(float lon, float lat)
	{
		return {k_left + 50 + (lon + 180) * 1.5f, k_bottom + 50 + (lat + 60) * 1.4f};
	}
	region_t hit(float lon, float lat) const { return w->get_hovered_region(geo(lon, lat)); }
	// Whether any region image has a pixel at the point.
	bool any_alpha(point p) const
	{
		const int px = static_cast<int>(p.first + 0.5f) - k_left - 50, py = static_cast<int>(p.second + 0.5f) - k_bottom - 50;
		for (int r = 0; r < region_count; ++r)
			if (w->mask(static_cast<region_t>(r))->at(px, py))
				return true;
		return false;
	}
	void click(point p)
	{
		w->click_down(p.first, p.second, 0, 1);
		w->click_up(p.first, p.second, 0);
	}
	// Press, a few drag events on the way, and release at the end point unless cancelled.
	void drag(point a, point b, bool cancel = false)
	{
		w->click_down(a.first, a.second, 0, 1);
		for (int i = 1; i <= 4; ++i)
			w->click_drag(a.first + (b.first - a.first) * i / 4, a.second + (b.second - a.second) * i / 4, 0);
		EXPECT_TRUE(w->is_dragging());
		if (cancel)
			w->click_cancel(0);
		else
			w->click_up(b.first, b.second, 0);
		EXPECT_FALSE(w->is_dragging());
	}
	std::set<int> selected() const
	{
		std::set<int> out;
		for (const auto& [r, on] : flags)
			if (on)
				out.insert(r);
		return out;
	}
	void key(int vkey) { w->handle_keyboard_input(vkey == 32 ? ' ' : 0, vkey, gui_key_down); }

	region_flag_map flags;
	std::unique_ptr<scenery_picker_widget> w;
};

TEST_F(scenery_picker, hit_test_follows_the_land_of_each_region)
{
	struct hit_case {
		const char* what;
		float lon, lat;
		int region;
		bool on_land;  // the point's own pixel is some region's
	};
	const hit_case cases[] = {
	    {"Paris", 2.35f, 48.85f, region_western_europe, true},
	    {"Kansas", -98.f, 38.5f, region_western_us, true},  // column 8 is in both United States regions
	    {"Ohio", -83.f, 40.f, region_eastern_us, true},
	    {"Alice Springs", 133.9f, -23.7f, region_australia, true},
	    {"Sao Paulo inland", -47.f, -22.f, region_south_america, true},
	    {"Kirov oblast", 50.f, 63.f, region_western_russia, true},
	    {"Moscow (also in two more regions: the lowest wins)", 37.6f, 55.75f, region_eastern_europe, true},
	    {"Yakutia", 120.f, 62.f, region_siberia, true},
	    {"Johannesburg", 28.f, -26.2f, region_southern_africa, true},
	    // Off the coast: the sea pixel itself is transparent; the land in the square around it wins.
	    {"a degree west of Lisbon", -10.4f, 38.7f, region_western_europe, false},
	    {"a degree off Perth", 114.6f, -32.f, region_australia, false},
	    {"Gulf of Mexico off Texas", -94.5f, 28.4f, region_eastern_us, false},
	    // No land within 12 pixels: nothing.
	    {"mid South Pacific", -130.f, -45.f, region_none, false},
	    {"mid Atlantic", -38.f, 25.f, region_none, false},
	};
	for (const hit_case& c : cases) {
		EXPECT_EQ(hit(c.lon, c.lat), c.region) << c.what;
		EXPECT_EQ(any_alpha(geo(c.lon, c.lat)), c.on_land) << c.what;
	}
}

TEST_F(scenery_picker, points_outside_the_map_hit_nothing)
{
	int x0, y0;
	w->map_origin(&x0, &y0);
	EXPECT_EQ(x0, k_left + 50);
	EXPECT_EQ(y0, k_bottom + 50);
	// Inside the widget but beside the map, next to land at the map's edge (Chukotka, Antarctic
	// Peninsula's latitude cut, Fiji).
	const point outside[] = {{x0 - 2.f, y0 + 190.f}, {x0 + 541.f, y0 + 190.f}, {x0 + 150.f, y0 - 3.f},
	                         {x0 + 400.f, y0 + 212.f}, {-500.f, -500.f}};
	for (const point& p : outside)
		EXPECT_EQ(w->get_hovered_region(p), region_none) << p.first << "," << p.second;
	// The last column and row inside still count.
	EXPECT_EQ(w->get_hovered_region({x0 + 539.f, y0 + 195.f}), region_siberia);
}

TEST_F(scenery_picker, click_toggles_and_a_miss_changes_nothing)
{
	click(geo(2.35f, 48.85f));
	EXPECT_EQ(selected(), std::set<int>{region_western_europe});
	click(geo(-38.f, 25.f));
	EXPECT_EQ(selected(), std::set<int>{region_western_europe});
	click(geo(2.35f, 48.85f));
	EXPECT_TRUE(selected().empty());
}

TEST_F(scenery_picker, drag_paints_every_region_it_sweeps_then_cancel_restores)
{
	flags[region_scandinavia] = true;
	flags[region_australia] = true;
	const region_flag_map before = flags;
	// From Spain (not selected: the drag selects) across Europe to the Urals.
	const point from = geo(-4.f, 40.f), to = geo(58.f, 58.f);
	w->click_down(from.first, from.second, 0, 1);
	w->click_drag(to.first, to.second, 0);
	for (int r : {region_western_europe, region_eastern_europe, region_western_russia, region_scandinavia,
	              region_australia})
		EXPECT_TRUE(flags[static_cast<region_t>(r)]) << s_region_names[r];
	EXPECT_FALSE(flags[region_eastern_us]);
	w->click_cancel(0);
	EXPECT_EQ(flags, before);
	EXPECT_FALSE(w->is_dragging());

	// The same drag released: the region under the release point (Western Russia) ends
	// selected like the rest, and Scandinavia, selected before, stays selected.
	drag(from, to);
	const std::set<int> got = selected();
	for (int r : {region_western_europe, region_eastern_europe, region_western_russia, region_scandinavia,
	              region_australia})
		EXPECT_TRUE(got.count(r)) << s_region_names[r];
	EXPECT_FALSE(got.count(region_eastern_us));
	EXPECT_FALSE(got.count(region_southern_africa));
}

TEST_F(scenery_picker, drag_from_a_selected_region_deselects_what_it_sweeps)
{
	flags[region_eastern_us] = true;
	flags[region_western_us] = true;
	flags[region_eastern_canada] = true;
	// From Ohio (selected) west to Utah, released over Western US.
	drag(geo(-83.f, 40.f), geo(-112.f, 39.f));
	EXPECT_FALSE(flags[region_eastern_us]);
	EXPECT_FALSE(flags[region_western_us]);
	EXPECT_TRUE(flags[region_eastern_canada]);

	// Released over a region that was not selected: a deselecting drag leaves it off.
	flags = {};
	for (int r = 0; r < region_count; ++r)
		flags[static_cast<region_t>(r)] = r == region_eastern_us;
	drag(geo(-83.f, 40.f), geo(-100.f, 22.f));  // into Mexico
	EXPECT_FALSE(flags[region_eastern_us]);
	EXPECT_FALSE(flags[region_central_america]);
}

TEST_F(scenery_picker, drag_from_the_sea_takes_its_mode_from_the_first_region_met)
{
	flags[region_western_europe] = true;
	// From the Atlantic east over Western Europe (selected, met first) to Eastern Europe.
	drag(geo(-30.f, 45.f), geo(25.f, 47.f));
	EXPECT_FALSE(flags[region_western_europe]);
	EXPECT_FALSE(flags[region_eastern_europe]);
	// A release without a press, or a drag without one, changes nothing.
	flags[region_siberia] = true;
	const region_flag_map before = flags;
	w->click_drag(10, 10, 0);
	w->click_up(geo(100.f, 60.f).first, geo(100.f, 60.f).second, 0);
	w->click_cancel(0);
	EXPECT_EQ(flags, before);
}

TEST_F(scenery_picker, keys_move_the_ring_and_space_toggles)
{
	EXPECT_EQ(w->focused_region(), region_none);
	key(39);  // the first arrow rings the first region
	EXPECT_EQ(w->focused_region(), region_eastern_us);
	key(32);
	EXPECT_EQ(selected(), std::set<int>{region_eastern_us});
	key(40);  // south of the eastern United States: Mexico
	EXPECT_EQ(w->focused_region(), region_central_america);
	key(32);
	EXPECT_EQ(selected(), (std::set<int>{region_eastern_us, region_central_america}));
	key(32);
	EXPECT_EQ(selected(), std::set<int>{region_eastern_us});
	key(38);
	EXPECT_EQ(w->focused_region(), region_eastern_us);
	key(39);  // east, across the Atlantic in the end
	EXPECT_NE(w->focused_region(), region_eastern_us);
	for (int i = 0; i < 6; ++i)
		key(39);
	EXPECT_NE(w->focused_region(), region_eastern_us);
	EXPECT_EQ(selected(), std::set<int>{region_eastern_us});
	// Key releases, other keys and chords are not the map's.
	EXPECT_EQ(w->handle_keyboard_input(' ', 32, gui_key_up), 0);
	EXPECT_EQ(w->handle_keyboard_input(0, 27, gui_key_down), 0);
	EXPECT_EQ(w->handle_keyboard_input(' ', 32, gui_key_down | gui_key_control), 0);
	// Nothing further north than the northernmost ring: the key is passed on.
	for (int i = 0; i < 20; ++i)
		key(38);
	EXPECT_EQ(w->handle_keyboard_input(0, 38, gui_key_down), 0);
}

TEST_F(scenery_picker, tip_names_the_region_and_its_state)
{
	std::string tip;
	const point paris = geo(2.35f, 48.85f);
	EXPECT_EQ(w->get_help_tip(paris.first, paris.second, &tip), gui_ate_it);
	EXPECT_EQ(tip, "Western Europe: not selected. Click to install this region's scenery.");
	click(paris);
	w->get_help_tip(paris.first, paris.second, &tip);
	EXPECT_EQ(tip, "Western Europe: selected. Click to remove this region's scenery.");
	const point sea = geo(-38.f, 25.f);
	w->get_help_tip(sea.first, sea.second, &tip);
	EXPECT_NE(tip.find("drag across the map"), std::string::npos);
}

// The controller: its flags start from the world selection, the buttons follow them, and every
// frame puts them back into the selection.
TEST(ins_ui_world_map_test, flags_start_from_the_selection_and_go_back_every_frame)
{
	files_set_resource_folder(std::string(SKY_BINARY_DIR) + "/resources/");
	int saved[stg_wrl_lon_count][stg_wrl_lat_count];
	std::memcpy(saved, stg.wrl_sel, sizeof saved);
	std::memset(stg.wrl_sel, 0, sizeof stg.wrl_sel);
	if (s_10x10_tiles_for_region.empty())
		initialize_10x10_tiles();
	for (int x = 0; x < scn_grid_cols; ++x)
		for (int y = 0; y < scn_grid_rows; ++y)
			if (s_10x10_tiles_for_region[region_scandinavia].test(scn_block_number(x, y)))
				stg.wrl_sel[x][y] = 1;
	{
		ins_ui_scenery_picker body("Enough.", "Not enough.");
		ins_ui_world_map* map = body.world_map();
		ASSERT_NE(map, nullptr);
		ASSERT_NE(map->picker(), nullptr);
		int disk_lines = 0;
		for (gui_widget_controller* c : body.child_controllers())
			disk_lines += dynamic_cast<ins_ui_show_disk_space*>(c) != nullptr;
		EXPECT_EQ(disk_lines, 1);
		EXPECT_EQ(map->regions().selected_regions(), std::vector<region_t>{region_scandinavia});
		EXPECT_TRUE(map->is_cmnd_btn_enabled(ins_ui_world_map::cmd_select_all));
		EXPECT_TRUE(map->is_cmnd_btn_enabled(ins_ui_world_map::cmd_select_none));
		std::set<std::string> labels;
		std::vector<gui_widget*> todo{body.get_root_widget()};
		while (!todo.empty()) {
			gui_widget* x = todo.back();
			todo.pop_back();
			if (auto* b = dynamic_cast<gui_basic_button*>(x))
				labels.insert(b->phase_label(0));
			for (int i = 0; i < x->count_children(); ++i)
				todo.push_back(x->get_nth_child(i));
		}
		EXPECT_EQ(labels, (std::set<std::string>{"Select All", "Select None"}));

		// A click in western Russia through the picker reaches the selection at the next frame.
		scenery_picker_widget* p = map->picker();
		p->set_bounds(0, 0, scn_map_width, scn_map_height);
		const float mx = (50.f + 180) * 1.5f, my = (63.f + 60) * 1.4f;
		p->click_down(mx, my, 0, 1);
		p->click_up(mx, my, 0);
		EXPECT_EQ(stg.wrl_sel[23][15], 0);
		map->pre_per_frame();
		EXPECT_EQ(stg.wrl_sel[23][15], 1);
		EXPECT_EQ(stg.wrl_sel[19][15], 1);  // still Scandinavia

		map->btn_command_received(ins_ui_world_map::cmd_select_none);
		map->pre_per_frame();
		EXPECT_FALSE(map->is_cmnd_btn_enabled(ins_ui_world_map::cmd_select_none));
		EXPECT_EQ(stg.wrl_sel[19][15], 0);
		map->btn_command_received(ins_ui_world_map::cmd_select_all);
		map->pre_per_frame();
		EXPECT_FALSE(map->is_cmnd_btn_enabled(ins_ui_world_map::cmd_select_all));
		EXPECT_EQ(stg.wrl_sel[33][5], 1);  // Sydney
	}
	std::memcpy(stg.wrl_sel, saved, sizeof saved);
}

// The map tells its step when the person changed the regions: being shown is no change (though
// the cover of a lone block writes its whole region back), nor a click undone before the next
// frame; a click is, at the next frame or when the body goes before one.
TEST(ins_ui_world_map_test, tells_when_the_person_changed_the_regions)
{
	files_set_resource_folder(std::string(SKY_BINARY_DIR) + "/resources/");
	int saved[stg_wrl_lon_count][stg_wrl_lat_count];
	std::memcpy(saved, stg.wrl_sel, sizeof saved);
	if (s_10x10_tiles_for_region.empty())
		initialize_10x10_tiles();
	const float mx = (50.f + 180) * 1.5f, my = (63.f + 60) * 1.4f;  // western Russia
	auto one_block = [] {
		std::memset(stg.wrl_sel, 0, sizeof stg.wrl_sel);
		stg.wrl_sel[19][15] = 1;  // in Scandinavia
	};
	auto click = [&](ins_ui_world_map* map) {
		map->picker()->set_bounds(0, 0, scn_map_width, scn_map_height);
		map->picker()->click_down(mx, my, 0, 1);
		map->picker()->click_up(mx, my, 0);
	};
	{
		one_block();
		int changed = 0;
		ins_ui_scenery_picker body("Enough.", "Not enough.", &changed);
		ins_ui_world_map* map = body.world_map();
		map->pre_per_frame();
		map->pre_per_frame();
		EXPECT_NE(stg.wrl_sel[20][16], 0) << "the cover did not write its region back";
		EXPECT_EQ(changed, 0) << "shown only";
		click(map);
		click(map);
		map->pre_per_frame();
		EXPECT_EQ(changed, 0) << "a click undone";
		click(map);
		map->pre_per_frame();
		EXPECT_EQ(changed, 1);
		click(map);
		map->pre_per_frame();
		EXPECT_EQ(changed, 1) << "undone after a frame: the step keeps what it was told";
	}
	{
		one_block();
		int changed = 0;
		{
			ins_ui_scenery_picker body("Enough.", "Not enough.", &changed);
			body.world_map()->btn_command_received(ins_ui_world_map::cmd_select_all);
		}
		EXPECT_EQ(changed, 1) << "Select All with no frame before the body went";
	}
	std::memcpy(stg.wrl_sel, saved, sizeof saved);
}

}  // namespace
