/*
 * Builds the two help-tip windows with the layout builder. The box is a padded packer with a
 * rounded background, filled by a text bound to the caller's string, so changing that string
 * changes what the box shows. The anchor is a switcher between two images whose ids, 0 and 1,
 * match the values the anchor's inverted field reports through get_control_value.
 */
#include "core/GUI/help/help_tip_wc.h"

#include "core/GUI/builder/gui_builder.h"
#include "core/GUI/control/gui_bindings.h"
#include "core/GUI/theme/gui_theme.h"

namespace {
const gui_font_style k_tip_style = static_cast<gui_font_style>(47);
}

help_tip_wc::help_tip_wc(std::string* text) : gui_layout_widget_controller("Help tip WC")
{
	// The style is kept so that help_class can measure the text with the same font the box draws
	// it in.
	font_style_from_enum(k_tip_style, &style_);
	gui_builder b(this, &g_pln_theme, 1.0f);
	b.START_packer("Help tip outer packer");
	b.PROP_packer_set_padding(8, 4);
	b.PROP_add_decorator_rounded_solid_bkgnd(4, 72, 1);
	b.pack_fill();
	// The text is bound to *text, so that string must outlive the window.
	b.ADD_text(bind_string(text), k_tip_style);
	b.END_packer();
	b.finish();
}

help_tip_anchor_wc::help_tip_anchor_wc() : gui_layout_widget_controller("Help tip anchor WC")
{
	gui_builder b(this, &g_pln_theme, 1.0f);
	b.START_packer("Help tip outer packer");
	b.pack_fill();
	b.START_switcher(0);
	b.ADD_image_static("help_tip_anchor.png", pos_center, pos_start, 1, aspect_fit, false);
	// The ids match inverted: 0 is the normal anchor and 1 the inverted one.
	b.PROP_set_id(0);
	b.ADD_image_static("help_tip_anchor_inverted.png", pos_center, pos_start, 1, aspect_fit, false);
	b.PROP_set_id(1);
	b.END_switcher();
	b.END_packer();
	b.finish();
}
