// The generated interface art, read back through the program's own PNG decoder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "art.h"
#include "core/OGL/gl/OGL_resource.h"
#include "core/OGL/tex/TEX_codecs.h"
#include "core/platform/input/WIN_cursor.h"

namespace fs = std::filesystem;

namespace {

struct image {
	int w = 0, h = 0;
	std::vector<unsigned char> px;  // RGBA, bottom row first, as the decoder gives it
	// y counted from the top, as a person reads the file.
	const unsigned char* at(int x, int y) const { return &px[(static_cast<size_t>(h - 1 - y) * w + x) * 4]; }
	int alpha(int x, int y) const { return at(x, y)[3]; }
};

image load(const std::string& path)
{
	image img;
	unsigned char* p = nullptr;
	TEX_image_desc d;
	if (!TEX_load_any(path, p, TEX_fmt_rgba, 0, png_alpha_keep, d))
		return img;
	img.w = d.width;
	img.h = d.height;
	img.px.assign(p, p + static_cast<size_t>(d.width) * d.height * 4);
	free(p);
	return img;
}

// One generated folder for the whole suite.
class art : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		dir_ = (fs::temp_directory_path() / ("sky_art_" + std::to_string(getpid()))).string() + "/";
		fs::create_directories(dir_);
		written_ = art_write_all(dir_);
	}
	static void TearDownTestSuite() { fs::remove_all(dir_); }
	static image plain(const art_image_info& i) { return load(dir_ + i.name); }
	static image doubled(const art_image_info& i) { return load(dir_ + art_2x_name(i.name)); }
	static const art_image_info& info(const std::string& name)
	{
		for (const art_image_info& i : k_art_images)
			if (name == i.name)
				return i;
		ADD_FAILURE() << name << " is not in art_names.h";
		return k_art_images[0];
	}
	static std::string dir_;
	static bool written_;
};
std::string art::dir_;
bool art::written_ = false;

// The renderer's own cap for a nine-sliced axis of natural size n: its texture fraction.
float cap_fraction(float n)
{
	gui_resource_grid g;
	gui_layout_resource_grid(n, n, 0, 1, 0, 1, 0, 0, 10 * n, 10 * n, pos_nine_slice, pos_nine_slice, aspect_free, &g);
	return g.s[1];
}

TEST_F(art, every_image_is_written_plain_and_at_twice_the_size)
{
	ASSERT_TRUE(written_);
	for (const art_image_info& i : k_art_images) {
		SCOPED_TRACE(i.name);
		const image a = plain(i), b = doubled(i);
		EXPECT_EQ(a.w, i.w);
		EXPECT_EQ(a.h, i.h);
		EXPECT_EQ(b.w, 2 * i.w);
		EXPECT_EQ(b.h, 2 * i.h);
		EXPECT_EQ(i.w % i.columns, 0);
		EXPECT_EQ(i.h % i.rows, 0);
		// Something is drawn in every cell.
		const int cw = i.w / i.columns, ch = i.h / i.rows;
		for (int cy = 0; cy < i.rows; ++cy)
			for (int cx = 0; cx < i.columns; ++cx) {
				int seen = 0;
				for (int y = cy * ch; y < (cy + 1) * ch; ++y)
					for (int x = cx * cw; x < (cx + 1) * cw; ++x)
						seen += a.alpha(x, y) > 64;
				EXPECT_GT(seen, 0) << "cell " << cx << "," << cy;
			}
	}
}

// The names the installer's screens, builder, theme and controls ask for.
TEST_F(art, the_names_the_program_uses_are_all_drawn)
{
	const char* used[] = {
	    // g_pln_theme, in its order
	    "scroll_btn_v.png", "scroll_btn_h.png", "scrollbar_v.png", "scrollbar_h.png", "scrollbar_thumb_v.png",
	    "scrollbar_thumb_h.png", "scrollbar_corner.png", "disclose.png", "splitter_v.png", "splitter_h.png",
	    "focus_res_major.png",
	    // screen helpers, main window, loading screen, help tips
	    "button_minor.png", "button_minor_disableable.png", "button_tertiary.png", "button_tertiary_disableable.png",
	    "focus_res_minor.png", "focus_res_tertiary.png", "focus_res_tertiary_glow_only.png", "focus_res_checkbox.png",
	    "focus_res_radio.png", "focus_res_square.png", "button_settings_gray.png", "logo_ins.png",
	    "separator_hor_tight.png", "icon_check_sm.png", "slider_handle_empty.png", "slider_bg_graph.png",
	    "slider_fg_h_hover.png", "image_background_screenshot_ins.png", "help_tip_anchor.png",
	    "help_tip_anchor_inverted.png",
	    // builder and controls
	    "dg_checkbox.png", "dg_radiobutton.png", "dg_radiobutton_large.png", "dropdown.png", "dropdown_expanded.png",
	    "dropdown_expanded_bottom.png", "button_rad_v11_dropdown.png", "dropdown_popup_separator.png",
	    "fill_box_text.png", "fill_box_text_spacious.png", "floating_window.png"};
	for (const char* n : used) {
		SCOPED_TRACE(n);
		EXPECT_TRUE(fs::exists(dir_ + n));
		EXPECT_TRUE(fs::exists(dir_ + art_2x_name(n)));
	}
	// Every drawer has a table entry and every entry a drawer.
	for (const art_image_info& i : k_art_images)
		EXPECT_NE(art_drawer_for(i.name), nullptr) << i.name;
}

// Image names written in the program's sources are either drawn here or come from elsewhere
// (the map regions, the built-in solid images), and each has its "@2x" file for a scaled display
// (a solid colour needs none; cursors are the system's, drawn at its own size).
TEST_F(art, every_image_name_in_the_sources_is_produced_with_its_2x)
{
	const std::set<std::string> solid{"white.png", "black.png", "black_opaque.png", "palette.png"};
	const std::string committed = std::string(SKY_SOURCE_DIR) + "/resources/";
	std::set<std::string> drawn = solid;
	for (const art_image_info& i : k_art_images)
		drawn.insert(i.name);
	for (const art_cursor_info& i : k_art_cursors)
		drawn.insert(i.name);
	const std::regex lit("\"(?:RESOURCE:)?([a-z0-9_]+\\.png)\"");
	int seen = 0;
	for (const auto& e : fs::recursive_directory_iterator(std::string(SKY_SOURCE_DIR) + "/source_code")) {
		const std::string ext = e.path().extension().string();
		if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h"))
			continue;
		std::ifstream f(e.path());
		std::string line;
		while (std::getline(f, line)) {
			const size_t comment = line.find("//");
			const std::string code = comment == std::string::npos ? line : line.substr(0, comment);
			for (std::sregex_iterator m(code.begin(), code.end(), lit), end; m != end; ++m) {
				const std::string name = (*m)[1];
				++seen;
				if (name.rfind("ins_map_", 0) == 0) {
					EXPECT_TRUE(fs::exists(committed + name)) << name << " in " << e.path();
					EXPECT_TRUE(fs::exists(committed + art_2x_name(name))) << name << " in " << e.path();
					continue;
				}
				EXPECT_TRUE(drawn.count(name)) << name << " in " << e.path();
				if (!solid.count(name) && name.rfind("mc_", 0) != 0)
					EXPECT_TRUE(fs::exists(dir_ + art_2x_name(name))) << name << " in " << e.path();
			}
		}
	}
	EXPECT_GT(seen, 0);  // the scan found the sources
}

// What is stretched is only the middle third that the renderer stretches: every row (or
// column) of it is the same, at both densities.
TEST_F(art, nine_slice_middles_are_uniform_so_stretching_keeps_the_caps)
{
	for (const art_image_info& i : k_art_images) {
		if (!i.nine_h && !i.nine_v)
			continue;
		for (int s = 1; s <= 2; ++s) {
			SCOPED_TRACE(std::string(i.name) + " at " + std::to_string(s));
			const image img = s == 1 ? plain(i) : doubled(i);
			const int cw = img.w / i.columns, ch = img.h / i.rows;
			const int cap_x = static_cast<int>(std::lround(cap_fraction(i.w / i.columns) * cw));
			const int cap_y = static_cast<int>(std::lround(cap_fraction(i.h / i.rows) * ch));
			EXPECT_EQ(cap_x, s * static_cast<int>(std::lround((i.w / i.columns) / 3.0)));
			for (int r = 0; r < i.rows; ++r)
				for (int col = 0; col < i.columns; ++col) {
					const int x0 = col * cw, y0 = r * ch;
					for (int y = y0; y < y0 + ch; ++y)
						for (int x = x0; x < x0 + cw; ++x) {
							if (i.nine_h && x > x0 + cap_x && x < x0 + cw - cap_x) {
								ASSERT_EQ(0, memcmp(img.at(x, y), img.at(x0 + cap_x, y), 4)) << x << "," << y;
							}
							if (i.nine_v && y > y0 + cap_y && y < y0 + ch - cap_y) {
								ASSERT_EQ(0, memcmp(img.at(x, y), img.at(x, y0 + cap_y), 4)) << x << "," << y;
							}
						}
				}
		}
	}
}

// Rounded shapes: transparent corners, opaque middles, soft (anti-aliased) curves, and
// straight edges that stay crisp at both densities because they sit on whole units.
TEST_F(art, rounded_faces_have_clear_corners_soft_curves_and_crisp_straight_edges)
{
	for (const char* n : {"button_minor.png", "button_tertiary.png", "fill_box_text.png", "dropdown.png",
	                      "dg_checkbox.png", "dg_radiobutton.png"}) {
		const art_image_info& i = info(n);
		for (int s = 1; s <= 2; ++s) {
			SCOPED_TRACE(std::string(n) + " at " + std::to_string(s));
			const image img = s == 1 ? plain(i) : doubled(i);
			const int cw = img.w / i.columns, ch = img.h / i.rows;
			for (int r = 0; r < i.rows; ++r) {
				const int y0 = r * ch;
				EXPECT_EQ(img.alpha(0, y0), 0);
				EXPECT_EQ(img.alpha(cw - 1, y0 + ch - 1), 0);
				int soft = 0;
				for (int y = y0; y < y0 + ch; ++y)
					for (int x = 0; x < cw; ++x)
						soft += img.alpha(x, y) > 0 && img.alpha(x, y) < 255;
				EXPECT_GT(soft, 0);
				if (std::string(n).find("radio") == std::string::npos) {
					// The top edge, half-way along: clear above the 1-unit inset, and on it
					// at least as solid as the face's middle (no half-covered row).
					EXPECT_EQ(img.alpha(cw / 2, y0 + s - 1), 0);
					EXPECT_GE(img.alpha(cw / 2, y0 + s), img.alpha(cw / 2, y0 + ch / 2));
					EXPECT_GT(img.alpha(cw / 2, y0 + s), 64);
				}
			}
		}
	}
}

// The @2x image is the same drawing: averaged down by 2 x 2 it matches the plain one.
TEST_F(art, double_density_images_average_down_to_the_plain_ones)
{
	for (const art_image_info& i : k_art_images) {
		SCOPED_TRACE(i.name);
		const image a = plain(i), b = doubled(i);
		ASSERT_EQ(b.w, 2 * a.w);
		double err = 0;
		for (int y = 0; y < a.h; ++y)
			for (int x = 0; x < a.w; ++x)
				for (int k = 0; k < 4; ++k) {
					// Premultiplied, so that the colour of clear pixels does not count.
					auto pm = [&](const image& im, int px, int py) {
						const unsigned char* p = im.at(px, py);
						return k == 3 ? p[3] : p[k] * p[3] / 255.0;
					};
					const double down = (pm(b, 2 * x, 2 * y) + pm(b, 2 * x + 1, 2 * y) + pm(b, 2 * x, 2 * y + 1) +
					                     pm(b, 2 * x + 1, 2 * y + 1)) /
					                    4;
					err += std::fabs(down - pm(a, x, y));
				}
		EXPECT_LT(err / (a.w * a.h * 4), 6.0);
	}
}

// Focus rings leave the widget visible: clear inside, solid on the ring.
TEST_F(art, focus_rings_are_hollow)
{
	for (const art_image_info& i : k_art_images) {
		const std::string n = i.name;
		if (n.rfind("focus_res_", 0) != 0)
			continue;
		SCOPED_TRACE(n);
		const image img = plain(i);
		EXPECT_EQ(img.alpha(img.w / 2, img.h / 2), 0);
		if (n.find("glow") == std::string::npos) {
			EXPECT_GT(img.alpha(img.w / 2, 0), 200);
			EXPECT_GT(img.alpha(0, img.h / 2), 200);
		} else {
			// A glow fades outwards from the widget's edge (2 units in).
			EXPECT_GT(img.alpha(img.w / 2, 2), img.alpha(img.w / 2, 0));
		}
	}
}

// The six toggle frames differ, and only the two "on" frames carry the mark.
TEST_F(art, toggle_stacks_show_their_state)
{
	for (const char* n : {"dg_checkbox.png", "dg_radiobutton.png", "dg_radiobutton_large.png"}) {
		SCOPED_TRACE(n);
		const art_image_info& i = info(n);
		const image img = plain(i);
		const int ch = img.h / k_art_toggle_frames;
		auto white = [&](int frame) {  // bright pixels in the frame (row `frame` from the bottom)
			int count = 0;
			for (int y = img.h - (frame + 1) * ch; y < img.h - frame * ch; ++y)
				for (int x = 0; x < img.w; ++x) {
					const unsigned char* p = img.at(x, y);
					count += p[3] > 100 && p[0] > 150 && p[1] > 150 && p[2] > 150;
				}
			return count;
		};
		EXPECT_GT(white(5), 0);  // on
		EXPECT_GT(white(0), 0);  // on, dimmed
		for (int f : {1, 2, 3, 4})
			EXPECT_EQ(white(f), 0) << "frame " << f;
		// Row by row: at() counts rows from the bottom, so a frame is not one run of memory.
		auto same = [&](int f, int g) {
			for (int r = 0; r < ch; ++r)
				if (memcmp(img.at(0, img.h - (f + 1) * ch + r), img.at(0, img.h - (g + 1) * ch + r), img.w * 4) != 0)
					return false;
			return true;
		};
		for (int f = 0; f < k_art_toggle_frames; ++f)
			for (int g = f + 1; g < k_art_toggle_frames; ++g)
				EXPECT_FALSE(same(f, g)) << f << " vs " << g;
	}
}

// One cursor per type that has an image, named as the cursor loader names it, drawn at the hot
// spot; no density variants (the loader opens the exact name).
TEST_F(art, cursors_cover_every_type_and_their_hot_spots)
{
	std::set<std::string> want{"mc_handle_dragging.png"};
	for (int t = mc_rot1; t <= mc_splitter_v; ++t)
		want.insert(std::string(mouse_cursor_to_string(t)) + ".png");
	std::set<std::string> have;
	for (const art_cursor_info& c : k_art_cursors) {
		SCOPED_TRACE(c.name);
		have.insert(c.name);
		const image img = load(dir_ + c.name);
		ASSERT_EQ(img.w, c.w);
		ASSERT_EQ(img.h, c.h);
		EXPECT_FALSE(fs::exists(dir_ + art_2x_name(c.name)));
		EXPECT_EQ(img.alpha(0, 0), 0);
		// The hot pixel as the platform layer places it: (hot_x, height - hot_y) from the top-left.
		const int hx = c.hot_x, hy = c.h - c.hot_y;
		ASSERT_TRUE(hx >= 0 && hx < c.w && hy >= 0 && hy < c.h);
		int near = 0;
		for (int y = std::max(0, hy - 2); y <= std::min(c.h - 1, hy + 2); ++y)
			for (int x = std::max(0, hx - 2); x <= std::min(c.w - 1, hx + 2); ++x)
				near = std::max(near, img.alpha(x, y));
		EXPECT_EQ(near, 255);
	}
	EXPECT_EQ(have, want);
}

// The help-tip anchors point away from the tip: the normal one down, the inverted one up.
TEST_F(art, help_tip_anchors_point_at_the_mouse)
{
	const image down = plain(info("help_tip_anchor.png")), up = plain(info("help_tip_anchor_inverted.png"));
	EXPECT_EQ(down.alpha(down.w / 2, 0), 255);
	EXPECT_EQ(down.alpha(0, down.h - 1), 0);
	EXPECT_EQ(up.alpha(up.w / 2, up.h - 1), 255);
	EXPECT_EQ(up.alpha(0, 0), 0);
}

}  // namespace

// The desktop icon fills its square at every size: clear corners, an opaque tile edge to edge
// through the middle, and the white wing at the centre.
TEST(app_icon, every_size_is_the_whole_drawing)
{
	const std::string dir = (fs::temp_directory_path() / ("sky_icons_" + std::to_string(getpid()))).string() + "/";
	ASSERT_TRUE(art_write_app_icons(dir));
	for (int px : k_app_icon_sizes) {
		SCOPED_TRACE(px);
		const image img = load(dir + std::to_string(px) + "x" + std::to_string(px) + "/apps/skyvane-installer.png");
		ASSERT_EQ(img.w, px);
		ASSERT_EQ(img.h, px);
		EXPECT_EQ(img.alpha(0, 0), 0);
		EXPECT_EQ(img.alpha(px - 1, px - 1), 0);
		const int inset = px * 4 / 48;  // just inside the tile's edge, where its corners are straight
		EXPECT_EQ(img.alpha(inset, px / 2), 255);
		EXPECT_EQ(img.alpha(px - 1 - inset, px / 2), 255);
		int white = 0;
		for (int y = px * 3 / 8; y < px * 5 / 8; ++y)
			for (int x = px * 3 / 8; x < px * 5 / 8; ++x)
				white += img.at(x, y)[0] > 200 && img.at(x, y)[1] > 200 && img.at(x, y)[2] > 200;
		EXPECT_GT(white, 0);
	}
	fs::remove_all(dir);
}
