/*
 * Builds a loading screen whose text and slider are bound to status_ and ratio_, so update only
 * stores values and the next frame shows them. The tip and advertising setters only keep their
 * texts.
 */
#include "app/Installer-f/screens/shell/ui_screen_loading.h"

#include <algorithm>

#include "core/GUI/builder/gui_builder.h"
#include "core/GUI/control/gui_bindings.h"
#include "core/GUI/theme/gui_theme.h"

// The flag is ignored; the same layout is built either way.
ui_screen_loading::ui_screen_loading(bool) : gui_layout_widget_controller("Loading screen")
{
	gui_builder b(this, &g_pln_theme, 1.0f);
	b.START_packer("image_background_screenshot_ins.png", bkgnd_cover, "Loading screen bg image");
	b.pack_bottom();
	b.START_col(align_h_fill, align_bottom, "Bottom container");
	b.PROP_add_decorator_solid_bkgnd(60, 0.8f);
	b.PROP_row_col_set_padding(40, 16, 40, 16, 16);
	b.ADD_text(bind_string(&status_), static_cast<gui_font_style>(3));
	b.ADD_slider(bind_ratio(&ratio_), "slider_handle_empty.png", "slider_bg_graph.png", "", "slider_fg_h_hover.png", "",
	             false, 100);
	b.END_col();
	b.END_packer();
	b.finish();
}

void ui_screen_loading::update(const std::string& text, float ratio)
{
	status_ = text;
	// Out-of-range progress is pinned: 1.4 shows as 1 and -0.2 as 0.
	ratio_ = std::clamp(ratio, 0.0f, 1.0f);
}

void ui_screen_loading::set_tip_message(int index, const std::string& text)
{
	// Indexes outside 0 to 3 are dropped.
	if (index >= 0 && index < 4)
		tips_[index] = text;
}

void ui_screen_loading::set_advertising_message(const std::string& text) { advertising_.push_back(text); }
