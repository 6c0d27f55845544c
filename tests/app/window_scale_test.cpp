// The window at display scale 2 on a 3840 x 2160 screen: the 800 x 600 layout in 1600 x 1200 device
// pixels, drawn from the "@2x" art with fonts rasterised for that density (compared with the same
// screen at scale 1), clicks at device positions landing on the logical widget, the focus ring
// following. Each source of the scale decides it end to end; a --scale value that is no scale ends
// the run. Screenshots stay in build/test_shots/ for a person to look at.
#include "window_rig.h"

#include <algorithm>
#include <cmath>

// After the test framework: Xlib defines macros (None, Bool) that its headers use as names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// A grey picture of part of a shot, rows from the top; resize ("200%") is applied after the crop.
struct grey_crop {
	int w = 0, h = 0;
	std::string px;
	int at(int x, int y) const { return static_cast<unsigned char>(px[static_cast<size_t>(y) * w + x]); }
};

grey_crop read_grey(const std::string& png, const int r[4], const std::string& resize = "")
{
	std::string pgm;
	run_shell("/usr/bin/convert " + shell_quote(png) + " -crop " + std::to_string(r[2]) + "x" + std::to_string(r[3]) +
	              "+" + std::to_string(r[0]) + "+" + std::to_string(r[1]) + " +repage " +
	              (resize.empty() ? "" : "-filter Triangle -resize " + resize + " ") + "-colorspace Gray -depth 8 pgm:-",
	          &pgm);
	grey_crop g;
	std::istringstream in(pgm);
	std::string magic;
	int maxval = 0;
	in >> magic >> g.w >> g.h >> maxval;
	in.get();
	if (magic != "P5" || g.w <= 0 || g.h <= 0)
		return grey_crop{};
	g.px.resize(static_cast<size_t>(g.w) * g.h);
	in.read(g.px.data(), static_cast<std::streamsize>(g.px.size()));
	return g;
}

// Ink against the ground (the crop's top-left pixel): its bounding box (left, top, right, bottom)
// and how many pixels sit on its edges (a fifth to four fifths of the way to the strongest contrast)
// for each pixel of solid ink. Drawn for the density that ratio is low; a picture stretched from
// fewer pixels has wide soft edges.
struct ink {
	int box[4] = {-1, -1, -1, -1};
	double edge_ratio = -1;
};

ink ink_of(const grey_crop& g)
{
	ink out;
	if (g.px.empty())
		return out;
	const int ground = g.at(0, 0);
	int strongest = 0;
	for (unsigned char c : g.px)
		strongest = std::max(strongest, std::abs(c - ground));
	if (strongest < 60)
		return out;
	long edge = 0, solid = 0;
	int l = g.w, t = g.h, r = -1, b = -1;
	for (int y = 0; y < g.h; ++y)
		for (int x = 0; x < g.w; ++x) {
			const double k = std::abs(g.at(x, y) - ground) / double(strongest);
			if (k >= 0.8)
				++solid;
			else if (k > 0.2)
				++edge;
			if (k > 0.5)
				l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
		}
	out.box[0] = l, out.box[1] = t, out.box[2] = r, out.box[3] = b;
	out.edge_ratio = solid ? double(edge) / solid : -1;
	return out;
}

// Where two shots differ: "WxH+X+Y" read into (left, top, right, bottom); all -1 when they do not.
void changed_box(const std::string& a, const std::string& b, int box[4])
{
	std::string out;
	run_shell("/usr/bin/convert " + shell_quote(a) + " " + shell_quote(b) +
	              " -compose difference -composite -colorspace Gray -threshold 4% -format '%@' info:",
	          &out);
	int w = 0, h = 0, x = 0, y = 0;
	box[0] = box[1] = box[2] = box[3] = -1;
	if (std::sscanf(out.c_str(), "%dx%d+%d+%d", &w, &h, &x, &y) == 4 && w > 0 && h > 0)
		box[0] = x, box[1] = y, box[2] = x + w - 1, box[3] = y + h - 1;
}

std::string box_text(const int b[4])
{
	return "(" + std::to_string(b[0]) + ", " + std::to_string(b[1]) + ", " + std::to_string(b[2]) + ", " +
	       std::to_string(b[3]) + ")";
}

// The menu's pieces in the 800 x 600 layout (left, top, width, height): the logo is art alone, the
// title and the step list's row are type.
struct region {
	const char* what;
	int logical[4];
	int slack;  // device pixels the ink may sit away from twice its place at scale 1
};
const region k_regions[] = {
    {"logo", {14, 14, 170, 44}, 1},
    // Fonts rasterised for 26 pixels instead of 13 round their metrics at that size: a line may sit
    // a device pixel or two apart from twice its place.
    {"title", {236, 76, 170, 30}, 4},
    {"step row label", {60, 92, 100, 24}, 4},
};

class scaled_window : public installer_window {
protected:
	scaled_window() { screen = "3840x2160x24"; }

	// A shot of the window at rest: two in a row alike.
	bool settled(const std::string& name)
	{
		return wait_until(
		    [&] {
			    shoot(name);
			    shoot(name + "_again");
			    return differing_pixels(name, name + "_again") == 0;
		    },
		    std::chrono::seconds(20), std::chrono::milliseconds(200));
	}

	// The menu at one scale: its shot, and another with the first control's focus ring.
	void menu_shots(const std::string& scale, const std::string& prefix)
	{
		start({"--scale=" + scale});
		std::string text;
		ASSERT_TRUE(screen_shows(prefix + "menu", {"What would you like to install?", "Install a Free Demo of Skyvane",
		                                           "Cancel Installation"},
		                         &text))
		    << text;
		xdo("mousemove 3830 2150");  // no hover look in the shots
		ASSERT_TRUE(settled(prefix + "menu_still")) << "the menu does not come to rest";
		xdo("key --window W Tab");
		ASSERT_TRUE(shot_settles(prefix + "tab", prefix + "menu_still", false));
	}
};

TEST_F(scaled_window, AtScale2TheLayoutDoublesWithArtAndTypeForThatDensity)
{
	menu_shots("1", "scale1_");
	EXPECT_EQ(window_size(), std::make_pair(800, 600));
	EXPECT_EQ(quit_with_ctrl_q(), 0);

	menu_shots("2", "scale2_");
	EXPECT_EQ(window_size(), std::make_pair(1600, 1200));
	EXPECT_NE(log().find("Display scale 2 from --scale"), std::string::npos) << log();
	const std::string one = window_shots_dir() + "scale1_menu_still.png";
	const std::string two = window_shots_dir() + "scale2_menu_still.png";
	for (const region& r : k_regions) {
		SCOPED_TRACE(r.what);
		const int* c = r.logical;
		const int doubled[4] = {2 * c[0], 2 * c[1], 2 * c[2], 2 * c[3]};
		const ink at1 = ink_of(read_grey(one, c));
		const ink stretched = ink_of(read_grey(one, c, "200%"));
		const ink at2 = ink_of(read_grey(two, doubled));
		ASSERT_GT(at1.edge_ratio, 0);
		ASSERT_GT(at2.edge_ratio, 0);
		for (int i = 0; i < 4; ++i)
			EXPECT_NEAR(at2.box[i], 2 * at1.box[i] + (i >= 2 ? 1 : 0), r.slack)
			    << "ink " << box_text(at2.box) << " at scale 2, " << box_text(at1.box) << " at scale 1";
		// Twice as wide strokes with the same one-pixel edges: about half the edge of scale 1, and
		// well below scale 1's picture stretched (or merely doubled).
		EXPECT_LT(at2.edge_ratio, 0.8 * std::min(at1.edge_ratio, stretched.edge_ratio))
		    << "edge " << at2.edge_ratio << " at scale 2, " << at1.edge_ratio << " at scale 1, "
		    << stretched.edge_ratio << " stretched";
	}

	// The focus ring around the first menu row: twice its place and size at scale 1.
	int ring1[4], ring2[4];
	changed_box(one, window_shots_dir() + "scale1_tab.png", ring1);
	changed_box(two, window_shots_dir() + "scale2_tab.png", ring2);
	ASSERT_GE(ring1[0], 0);
	for (int i = 0; i < 4; ++i)
		EXPECT_NEAR(ring2[i], 2 * ring1[i] + (i >= 2 ? 1 : 0), 6)
		    << "ring " << box_text(ring2) << " at scale 2, " << box_text(ring1) << " at scale 1";

	// A click at the device pixels of the demo row's logical place opens its flow.
	xdo("mousemove --window W " + std::to_string(2 * k_menu_row_1[0]) + " " + std::to_string(2 * k_menu_row_1[1]) +
	    " click 1");
	xdo("mousemove 3830 2150");
	std::string text;
	EXPECT_TRUE(screen_shows("scale2_licence", {"End User License Agreement", "agree to the terms of the EULA",
	                                            "Check Servers", "Finish"},
	                         &text))
	    << text;
	EXPECT_EQ(quit_with_ctrl_q(), 0);
}

// A window made smaller than twice 800 x 600 drops to the scale it allows (never back up); its
// type and art are then made again for that density: the logo, the step row's label and the title
// come out exactly as in a window opened at scale 1.
TEST_F(scaled_window, ScaleLoweredByAResizeRedrawsTypeAndArtForTheNewDensity)
{
	const std::vector<std::string> parts = {"170x44+14+14", "100x24+60+92", "170x30+236+76"};
	auto crops = [&](const std::string& shot) {
		for (size_t i = 0; i < parts.size(); ++i)
			run_shell("/usr/bin/convert " + shell_quote(window_shots_dir() + shot + ".png") + " -crop " + parts[i] +
			          " +repage " + shell_quote(window_shots_dir() + shot + "_part" + std::to_string(i) + ".png"));
	};
	std::string text;
	start({"--scale=1"});
	ASSERT_TRUE(screen_shows("lowered_at_1", {"What would you like to install?"}, &text)) << text;
	xdo("mousemove 3830 2150");
	ASSERT_TRUE(settled("lowered_at_1"));
	crops("lowered_at_1");
	EXPECT_EQ(quit_with_ctrl_q(), 0);

	start({"--scale=2"});
	ASSERT_TRUE(screen_shows("lowered_from_2", {"What would you like to install?"}, &text)) << text;
	xdo("windowsize W 1000 800");
	xdo("mousemove 3830 2150");
	ASSERT_TRUE(wait_until([&] { return window_size() == std::make_pair(1000, 800); }, std::chrono::seconds(20),
	                       std::chrono::milliseconds(100)));
	ASSERT_TRUE(wait_until(
	    [&] {
		    shoot("lowered_from_2");
		    crops("lowered_from_2");
		    for (size_t i = 0; i < parts.size(); ++i) {
			    const std::string n = "_part" + std::to_string(i);
			    if (differing_pixels("lowered_from_2" + n, "lowered_at_1" + n) != 0)
				    return false;
		    }
		    return true;
	    },
	    std::chrono::seconds(20), std::chrono::milliseconds(200)))
	    << "part " << parts[0] << ": " << differing_pixels("lowered_from_2_part0", "lowered_at_1_part0")
	    << " pixels differ, " << parts[1] << ": " << differing_pixels("lowered_from_2_part1", "lowered_at_1_part1")
	    << ", " << parts[2] << ": " << differing_pixels("lowered_from_2_part2", "lowered_at_1_part2");
	EXPECT_EQ(quit_with_ctrl_q(), 0);
}

// Sets the X server's resource string (what xrdb leaves on the root window).
bool set_x_resources(const std::string& display, const std::string& text)
{
	Display* d = XOpenDisplay(display.c_str());
	if (!d)
		return false;
	XChangeProperty(d, DefaultRootWindow(d), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
	                reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
	XSync(d, False);
	XCloseDisplay(d);
	return true;
}

TEST_F(scaled_window, EachSourceDecidesTheScaleOnAScreenLargeEnough)
{
	const struct source_case {
		const char* screen;
		const char* gdk_scale;  // "" unset
		const char* resources;  // "" none
		const char* option;     // "" none
		std::pair<int, int> size;
		const char* logged;
	} cases[] = {
	    {"3840x2160x24", "2", "", "", {1600, 1200}, "Display scale 2 from GDK_SCALE"},
	    {"3840x2160x24", "", "Xft.antialias:\t1\nXft.dpi:\t192\n", "", {1600, 1200}, "Display scale 2 from Xft.dpi"},
	    {"3840x2160x24", "", "Xft.dpi:\t144\n", "", {1200, 900}, "Display scale 1.5 from Xft.dpi"},
	    {"3840x2160x24", "2", "Xft.dpi:\t192\n", "--scale=1", {800, 600}, "Display scale 1 from --scale"},
	    {"3840x2160x24", "", "", "", {800, 600}, "Display scale 1 from default"},
	    // Too small a screen for 1600 x 1200 with room to spare.
	    {"1600x1200x24", "", "", "--scale=2", {800, 600}, "Display scale 2 from --scale"},
	};
	for (const source_case& c : cases) {
		SCOPED_TRACE(std::string(c.screen) + " GDK_SCALE=" + c.gdk_scale + " resources=" + c.resources + " " + c.option);
		stop();
		x_.reset(new xvfb(dir_.path(), c.screen));
		ASSERT_FALSE(x_->display().empty());
		if (*c.resources)
			ASSERT_TRUE(set_x_resources(x_->display(), c.resources));
		extra_env["GDK_SCALE"] = c.gdk_scale;
		std::filesystem::remove(dir_ / "log.txt");
		start(*c.option ? std::vector<std::string>{c.option} : std::vector<std::string>{});
		std::string text;
		EXPECT_TRUE(screen_shows("scale_source", {"Install a Free Demo of Skyvane"}, &text)) << text;
		EXPECT_EQ(window_size(), c.size);
		EXPECT_EQ(quit_with_ctrl_q(), 0);
		EXPECT_NE(log().find(c.logged), std::string::npos) << log();
	}
}

// A value that is no scale: status 1 and a message naming it, before any display is touched.
TEST(window_scale_option, AValueThatIsNoScaleEndsTheRun)
{
	scratch_dir home;
	const std::string exe = std::string(SKY_BINARY_DIR) + "/skyvane-installer";
	for (const char* bad : {"3", "1.5", "0", "two", ""}) {
		SCOPED_TRACE(std::string("--scale=") + bad);
		const std::string cmd = "env -u XDG_RUNTIME_DIR -u WAYLAND_DISPLAY DISPLAY=:97 HOME=" + shell_quote(home.folder()) +
		                        " XDG_CONFIG_HOME=" + shell_quote(home / "config") + " " + shell_quote(exe) +
		                        " --scale=" + bad + " 2>" + shell_quote(home / "stderr.txt");
		std::string out;
		EXPECT_EQ(run_shell(cmd, &out), 1);
		EXPECT_EQ(home.read("stderr.txt"),
		          std::string("Skyvane Installer: --scale=") + bad + ": the display scale must be 1 or 2.\n");
		std::filesystem::remove(home / "stderr.txt");
		EXPECT_TRUE(std::filesystem::is_empty(home.folder())) << "no log, preference or other file";
	}
}

}  // namespace
