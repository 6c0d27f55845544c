// The start-up loading screen: its status line and progress bar follow update() on the next
// frame, the ratio kept within 0..1, in a band across the bottom of the screen.
#include "core/GUI/controls/gui_slider.h"
#include "core/GUI/controls/gui_text.h"
#include "app/Installer-f/screens/shell/ui_screen_loading.h"
#include "gui/gui_fixture.h"

namespace {

template <typename T>
T* find_widget(gui_widget* w)
{
	if (auto* t = dynamic_cast<T*>(w))
		return t;
	for (int i = 0; i < w->count_children(); ++i)
		if (T* t = find_widget<T>(w->get_nth_child(i)))
			return t;
	return nullptr;
}

TEST_F(gui_frames, LoadingScreenShowsItsStatusAndProgressInABottomBand)
{
	auto* loading = new ui_screen_loading(false);
	run_as_root(loading);
	loading->update("Starting application.", 0.5f);
	frame();
	EXPECT_EQ(loading->status(), "Starting application.");
	auto* slider = find_widget<gui_slider>(loading->get_root_widget());
	auto* text = find_widget<gui_text>(loading->get_root_widget());
	ASSERT_NE(slider, nullptr);
	ASSERT_NE(text, nullptr);
	gui_widget* band = text->get_parent();
	EXPECT_EQ(band->bounds()[1], 0);
	EXPECT_EQ(band->bounds()[0], 0);
	EXPECT_EQ(band->bounds()[2], 800);
	// The status sits above the bar, both inside the band's 40-unit sides.
	EXPECT_GT(text->bounds()[1], slider->bounds()[3] - 1);
	EXPECT_EQ(slider->bounds()[0], 40);
	struct ratio_case {
		float in, kept;
	} cases[] = {{0.25f, 0.25f}, {1.5f, 1.0f}, {-0.5f, 0.0f}};
	for (const ratio_case& c : cases) {
		loading->update("Will initialize plugins.", c.in);
		frame();
		EXPECT_EQ(loading->ratio(), c.kept) << c.in;
	}
}

}  // namespace
