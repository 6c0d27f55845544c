// The display scale: which source decides, how a DPI becomes one of the accepted scales, the
// monitor-size guard of the start-up scale, the Xft.dpi resource and the --scale value.
#include <gtest/gtest.h>

#include <string>

#include "core/platform/window/WIN_dpi_scale.h"
#include "core/platform/wmgr/wmgr_positions.h"
#include "support/state_guard.h"

namespace {

TEST(DpiScale, StrongestUsableSourceDecidesAndTheMonitorMustHoldTheScaledWindow)
{
	struct scale_case {
		float option;
		const char* gdk;
		float xft, dpi;
		int monitor_w, monitor_h;
		float want;
		const char* source;
	} cases[] = {
	    {0, nullptr, 0, 0, 3840, 2160, 1, "default"},
	    // The option over everything, either way.
	    {2, "1", 96, 96, 3840, 2160, 2, "--scale"},
	    {1, "2", 192, 192, 3840, 2160, 1, "--scale"},
	    // GDK_SCALE over the X resource and the display; a value that is no scale passes on.
	    {0, "2", 96, 96, 3840, 2160, 2, "GDK_SCALE"},
	    {0, "1", 192, 192, 3840, 2160, 1, "GDK_SCALE"},
	    {0, "3", 0, 0, 3840, 2160, 2, "GDK_SCALE"},
	    {0, "1.5", 0, 0, 3840, 2160, 1.5f, "GDK_SCALE"},
	    {0, "abc", 192, 0, 3840, 2160, 2, "Xft.dpi"},
	    {0, "0", 0, 144, 3840, 2160, 1.5f, "display DPI"},
	    {0, "", 0, 0, 3840, 2160, 1, "default"},
	    // Xft.dpi over the display's DPI, both rounded to 1, 1.5 or 2 (a tie to the smaller).
	    {0, nullptr, 192, 96, 3840, 2160, 2, "Xft.dpi"},
	    {0, nullptr, 96, 192, 3840, 2160, 1, "Xft.dpi"},
	    {0, nullptr, 120, 0, 3840, 2160, 1, "Xft.dpi"},
	    {0, nullptr, 121, 0, 3840, 2160, 1.5f, "Xft.dpi"},
	    {0, nullptr, 168, 0, 3840, 2160, 1.5f, "Xft.dpi"},
	    {0, nullptr, 169, 0, 3840, 2160, 2, "Xft.dpi"},
	    {0, nullptr, 384, 0, 3840, 2160, 2, "Xft.dpi"},
	    {0, nullptr, 72, 0, 3840, 2160, 1, "Xft.dpi"},
	    {0, nullptr, 0, 92, 3840, 2160, 1, "display DPI"},
	    {0, nullptr, 0, 163, 3840, 2160, 1.5f, "display DPI"},
	    {0, nullptr, 0, 220, 3840, 2160, 2, "display DPI"},
	    // A monitor that cannot hold 800 x 600 at that scale with 5% to spare keeps 1.
	    {2, nullptr, 0, 0, 1920, 1080, 1, "--scale"},
	    {0, "2", 0, 0, 2560, 1260, 1, "GDK_SCALE"},
	    {0, nullptr, 144, 0, 1260, 946, 1, "Xft.dpi"},
	    {0, nullptr, 144, 0, 1920, 1080, 1.5f, "Xft.dpi"},
	    {0, nullptr, 192, 0, 1681, 1261, 2, "Xft.dpi"},
	};
	for (const scale_case& c : cases) {
		WIN_scale_sources s;
		s.option = c.option, s.gdk_scale = c.gdk, s.xft_dpi = c.xft, s.display_dpi = c.dpi;
		const char* source = nullptr;
		const float chosen = WIN_choose_dpi_scale(s, &source);
		SCOPED_TRACE(testing::Message() << "option " << c.option << ", GDK_SCALE " << (c.gdk ? c.gdk : "unset")
		                                << ", Xft.dpi " << c.xft << ", dpi " << c.dpi << ", monitor " << c.monitor_w
		                                << "x" << c.monitor_h);
		EXPECT_STREQ(source, c.source);
		EXPECT_EQ(wmgr_startup_scale(c.monitor_w, c.monitor_h, chosen), c.want);
	}
}

TEST(DpiScale, XftDpiIsReadThroughTheResourceDatabase)
{
	const struct {
		const char* resources;
		float dpi;
	} cases[] = {
	    {"Xft.dpi:\t192\n", 192},
	    {"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 144},
	    {"Xft.dpi: 96.5", 96.5f},
	    {"*dpi:\t120\n", 120},  // a wildcard entry matches as it does for every X client
	    {"Xft.antialias:\t1\n", 0},
	    {"Xft.dpi:\tabc\n", 0},
	    {"Xft.dpi:\t-96\n", 0},
	    {"Xft.dpi:\n", 0},
	    {"", 0},
	    {nullptr, 0},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.resources ? c.resources : "(none)");
		EXPECT_EQ(WIN_xft_dpi_from_resources(c.resources), c.dpi);
	}
}

TEST(DpiScale, OptionTakesOneOrTwoOnly)
{
	float scale = 0;
	ASSERT_TRUE(WIN_parse_scale_option("1", &scale));
	EXPECT_EQ(scale, 1.0f);
	ASSERT_TRUE(WIN_parse_scale_option("2", &scale));
	EXPECT_EQ(scale, 2.0f);
	for (const char* bad : {"", "0", "1.5", "3", " 2", "2x", "two", "-1"}) {
		scale = 7;
		EXPECT_FALSE(WIN_parse_scale_option(bad, &scale)) << "'" << bad << "'";
		EXPECT_EQ(scale, 7.0f) << "'" << bad << "'";
	}
}

// The live reading takes the option given to the program, else the variable of the environment.
TEST(DpiScale, LiveReadingTakesTheOptionThenTheEnvironment)
{
	env_guard env;
	env.set("GDK_SCALE", "2");
	WIN_set_scale_option(1);
	EXPECT_EQ(WIN_get_os_dpi_scale(), 1.0f);
	WIN_set_scale_option(0);
	EXPECT_EQ(WIN_get_os_dpi_scale(), 2.0f);
	env.set("GDK_SCALE", "1");
	EXPECT_EQ(WIN_get_os_dpi_scale(), 1.0f);
}

}  // namespace
