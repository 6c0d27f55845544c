// The scenery wizard in the real window under Xvfb on a full installation of the sample release:
// regions clicked on and off on the world map change the disk space needed, a drag selects
// several, "Select None" then Continue removes the scenery, "Select All" then Continue installs
// it, and resting on the map shows its tip. Screenshots stay in build/test_shots/.
#include <filesystem>
#include <memory>
#include <cstdio>
#include <cstdlib>

#include "sample_release_rig.h"
#include "window_rig.h"

namespace {

namespace fs = std::filesystem;

// Points well inside the land of a region (no border or coast under them).
struct place {
	float lon, lat;
};
const place k_ohio{-83.f, 40.f}, k_france{2.35f, 47.f}, k_australia{133.9f, -23.7f}, k_brazil{-55.f, -10.f},
    k_south_africa{22.f, -28.f}, k_siberia{120.f, 62.f};

class map_walk : public installer_window {
protected:
	void SetUp() override
	{
		installer_window::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		rig.reset(new sample_release_rig());
		rig->make_installation(rig->dest, 1, false);
		lookup_host = "127.0.0.1:" + rig->port;
	}
	void TearDown() override
	{
		installer_window::TearDown();
		rig.reset();
	}

	// Scenery files of the installation.
	int scenery_files() const
	{
		int n = 0;
		const fs::path base = fs::path(rig->dest) / "Global Scenery";
		if (!fs::exists(base))
			return 0;
		for (auto it = fs::recursive_directory_iterator(base); it != fs::recursive_directory_iterator(); ++it)
			n += it->is_regular_file() && it->path().extension() == ".dsf";
		return n;
	}

	// Presses the button whose label holds word, read on a fresh shot.
	bool press(const std::string& shot, const std::string& word)
	{
		int x = 0, y = 0;
		if (!wait_until([&] { return locate(shot, word, &x, &y); }, std::chrono::seconds(30),
		                std::chrono::milliseconds(300)))
			return false;
		click(x, y);
		return true;
	}

	// Finds the map in a shot: the 540 x 210 rectangle of the map's sea colour (26, 38, 51) in
	// the body. Its top left goes to map_x0, map_top.
	bool find_map(const std::string& shot)
	{
		std::string box;
		run_shell("/usr/bin/convert " + shell_quote(window_shots_dir() + shot + ".png") +
		              " -crop 900x340+200+140 +repage -fill black +opaque 'rgb(26,38,51)' -fill white -opaque "
		              "'rgb(26,38,51)' -format '%@' info:",
		          &box);
		int w = 0, h = 0, x = 0, y = 0;
		if (std::sscanf(box.c_str(), "%dx%d+%d+%d", &w, &h, &x, &y) != 4)
			return false;
		map_x0 = 200 + x, map_top = 140 + y;
		return w == 540 && h == 210;
	}
	// The window point of a longitude and latitude on the map.
	std::pair<int, int> geo(float lon, float lat) const
	{
		return {map_x0 + static_cast<int>((lon + 180) * 1.5f), map_top + 209 - static_cast<int>((lat + 60) * 1.4f)};
	}
	void click_geo(float lon, float lat)
	{
		const auto p = geo(lon, lat);
		click(p.first, p.second);
	}
	// Whether the land at a point shows the selection's blue in a shot.
	bool blue_at(const std::string& shot, float lon, float lat)
	{
		const auto p = geo(lon, lat);
		const std::string rgb = pixel(shot, p.first, p.second);
		const int r = std::atoi(rgb.c_str()), b = std::atoi(rgb.substr(rgb.rfind(',') + 1).c_str());
		return r < 60 && b > 150;
	}
	// Waits until every place shows (or does not show) the selection's blue, the pointer off the
	// map so that neither a hover tint nor a fading tip covers it; the last shot is kept as shot.
	bool blue_everywhere(const std::string& shot, std::initializer_list<place> places, bool blue)
	{
		xdo("mousemove --window W 600 30");
		return wait_until(
		    [&] {
			    shoot(shot);
			    for (const place& p : places)
				    if (blue_at(shot, p.lon, p.lat) != blue)
					    return false;
			    return true;
		    },
		    std::chrono::seconds(20), std::chrono::milliseconds(200));
	}
	// Moves the pointer off the map so no hover tint is drawn, then waits for the line.
	bool shows_needed(const std::string& shot, const std::string& figure, std::string* text)
	{
		xdo("mousemove --window W 600 30");
		return screen_shows(shot, {"Disk space needed to install: " + figure}, text, std::chrono::seconds(30));
	}
	// From the menu of the registered installation to the map.
	void open_map(const std::string& shot)
	{
		std::string text;
		ASSERT_TRUE(screen_shows(shot + "_menu", {"Add or Remove Scenery"}, &text)) << text;
		ASSERT_TRUE(press(shot + "_menu", "Scenery"));
		ASSERT_TRUE(screen_shows(shot + "_pick", {"found the following copy"}, &text, std::chrono::seconds(60))) << text;
		// The longest step title of the list ("Select an Skyvane Installation") fits without widening the window.
		EXPECT_EQ(window_width(), 800);
		xdo("key --window W Return");
		xdo("mousemove --window W 600 30");
		ASSERT_TRUE(screen_shows(shot, {"Click on the world map"}, &text, std::chrono::seconds(90))) << text;
		ASSERT_TRUE(find_map(shot)) << "no map in " << shot;
	}
	// Continue on the map, then the finish screen's message.
	void continue_to_finish(const std::string& shot, const std::string& message)
	{
		xdo("key --window W Return");
		std::string text;
		EXPECT_TRUE(screen_shows(shot, {message}, &text, std::chrono::seconds(120))) << text;
	}

	std::unique_ptr<sample_release_rig> rig;
	int map_x0 = 0, map_top = 0;
};

TEST_F(map_walk, RegionsClickedDraggedSelectNoneAndSelectAll)
{
	const int installed = scenery_files();
	ASSERT_GT(installed, 0);
	dir_.write("config/skyvane_install_11.txt", rig->dest + "\n");
	start();
	std::string text;

	// The installation holds scenery in five regions: they start selected. "Select None" and
	// Continue remove every scenery file.
	open_map("map_full");
	EXPECT_TRUE(blue_everywhere("map_full", {k_ohio, k_france, k_australia, k_brazil, k_siberia}, true));
	EXPECT_TRUE(blue_everywhere("map_full", {k_south_africa}, false));
	ASSERT_TRUE(press("map_full", "None"));
	EXPECT_TRUE(blue_everywhere("map_none", {k_ohio, k_france, k_australia, k_brazil, k_siberia}, false));
	ASSERT_TRUE(shows_needed("map_none", "0 MB", &text)) << text;
	continue_to_finish("map_removed", "Scenery has been removed to match your choices on the map.");
	EXPECT_EQ(scenery_files(), 0);
	stop();

	// Again with nothing installed: three regions clicked on need a megabyte (the sample's tiles
	// are small), one clicked off again less.
	start();
	open_map("map_empty");
	EXPECT_TRUE(blue_everywhere("map_empty", {k_ohio, k_france, k_australia, k_brazil, k_siberia}, false));
	ASSERT_TRUE(shows_needed("map_empty_space", "0 MB", &text)) << text;
	click_geo(k_ohio.lon, k_ohio.lat);
	click_geo(k_france.lon, k_france.lat);
	click_geo(k_australia.lon, k_australia.lat);
	ASSERT_TRUE(shows_needed("map_three", "1 MB", &text)) << text;
	EXPECT_TRUE(blue_everywhere("map_three", {k_ohio, k_france, k_australia}, true));
	click_geo(k_australia.lon, k_australia.lat);
	ASSERT_TRUE(shows_needed("map_two", "0 MB", &text)) << text;
	EXPECT_TRUE(blue_everywhere("map_two", {k_australia}, false));
	EXPECT_TRUE(blue_everywhere("map_two", {k_ohio, k_france}, true));

	// A drag from Brazil to South Africa selects both, and what lies between has no land.
	const auto a = geo(k_brazil.lon, k_brazil.lat), b = geo(k_south_africa.lon, k_south_africa.lat);
	xdo("mousemove --window W " + std::to_string(a.first) + " " + std::to_string(a.second) + " mousedown 1");
	for (int i = 1; i <= 6; ++i)
		xdo("mousemove --window W " + std::to_string(a.first + (b.first - a.first) * i / 6) + " " +
		    std::to_string(a.second + (b.second - a.second) * i / 6));
	// While the button is held the rubber band shows and the swept regions are already on.
	EXPECT_TRUE(wait_until(
	    [&] {
		    shoot("map_dragging");
		    const auto sa = geo(k_south_africa.lon, k_south_africa.lat);
		    const std::string rgb = pixel("map_dragging", sa.first, sa.second);
		    return std::atoi(rgb.substr(rgb.rfind(',') + 1).c_str()) > 150;
	    },
	    std::chrono::seconds(20), std::chrono::milliseconds(200)));
	xdo("mouseup 1");
	ASSERT_TRUE(shows_needed("map_dragged", "1 MB", &text)) << text;
	EXPECT_TRUE(blue_everywhere("map_dragged", {k_brazil, k_south_africa, k_ohio, k_france}, true));
	EXPECT_TRUE(blue_everywhere("map_dragged", {k_australia, k_siberia}, false));

	// Resting on the map: the tip names the region under the pointer (near the window's edge it
	// sits further left).
	const auto s = geo(k_siberia.lon, k_siberia.lat);
	xdo("mousemove --window W " + std::to_string(s.first) + " " + std::to_string(s.second));
	EXPECT_TRUE(region_shows("map_tip", s.first - 300, s.second - 70, 500, 62, true, "Siberia", &text)) << text;
	EXPECT_NE(text.find("not selected"), std::string::npos) << text;

	// "Select All" and Continue install the scenery of every region again.
	ASSERT_TRUE(press("map_tip", "All"));
	ASSERT_TRUE(shows_needed("map_all", "1 MB", &text)) << text;
	EXPECT_TRUE(blue_everywhere("map_all", {k_ohio, k_france, k_australia, k_brazil, k_south_africa, k_siberia}, true));
	continue_to_finish("map_installed", "New scenery has been installed to match your choices on the map.");
	EXPECT_EQ(scenery_files(), installed);
}

}  // namespace
