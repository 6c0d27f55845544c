/*
 * Builds the licence screen: three agreement points with an agree box, the navigation-data terms
 * in a scrolling block, and the usage-data box with a Learn More button. The agree box is bound
 * directly to the step's flag. The usage-data box, control id 0, goes through get_control_value
 * and set_control_value, so clearing it can withdraw analytics consent. The terms come from
 * constant tables, and meridian_nav_data_terms hands out the same tables.
 */
#include "app/Installer-f/screens/bodies/ins_ui_eula.h"

#include <cmath>

#include "app/Installer-f/analytics/analytics_recorder.h"
#include "app/Installer-f/screens/bodies/body_kit.h"
#include "core/GUI/builder/gui_builder.h"
#include "core/GUI/control/gui_bindings.h"
#include "core/GUI/screen_kit/ui_screen_helpers.h"
#include "core/GUI/theme/gui_theme.h"
#include "core/shell/text/translate.h"
#include "engine/product/vendor_hosts.h"

namespace {

// Section 1's lettered points; unlike the tr() strings below, they are shown as written.
const char* const k_points[] = {
    "a. Meridian grants you a non-exclusive, non-transferable licence to use the navigation data only with Skyvane, "
    "on computers you own or control.",
    "b. You may not copy, extract, resell or redistribute the navigation data, in whole or in part.",
    "c. You may not use the navigation data to build another database or product.",
    "d. You may not remove or alter any notice of copyright or ownership in the navigation data.",
    "e. The licence ends when you stop using Skyvane or break these terms; you must then delete the navigation data.",
    "f. Meridian and its suppliers keep every right in the navigation data not granted to you here.",
};

const char* const k_sections[] = {
    "2. Not for real navigation. The navigation data is for simulation and entertainment only. It is not current, "
    "is not certified, and must never be used to plan or conduct a real flight.",
    "3. No warranty. The navigation data is provided as is, without warranty of any kind, including fitness for a "
    "particular purpose, accuracy or completeness.",
    "4. Limitation of liability. Meridian is not liable for any loss or damage arising from the use of the "
    "navigation data, to the extent the law allows.",
    "5. Updates. Meridian may update or withdraw the navigation data at any time; updates are covered by these terms.",
    "6. Ownership. The navigation data is owned by Meridian and its suppliers and is protected by copyright.",
    "7. Export. You will follow every export law that applies to the navigation data.",
    "8. Third-party data. Parts of the navigation data come from public sources; their owners make no promise "
    "about them either.",
    "9. Audit. On request you will confirm in writing that you use the navigation data within these terms.",
    "10. Government use. Use by a government body is commercial use and is subject to these terms.",
    "11. Assignment. You may not pass these terms or the licence to anyone else.",
    "12. Severability. If a part of these terms cannot be enforced, the rest still applies.",
    "13. Waiver. Not enforcing a term at once does not give up the right to enforce it later.",
    "14. Governing law. These terms are governed by the law of the place where Brightfold has its seat.",
    "15. Entire agreement. These terms are the whole agreement between you and Meridian about the navigation data.",
};

// The counts come from sizeof, so adding a string to k_points or k_sections updates point_count or
// section_count with no other change.
const meridian_terms k_terms = {
    "Skyvane includes aeronautical navigation data licensed from Meridian Navigation Data (\"Meridian\"). Before "
    "you install Skyvane, you must accept the following terms for that data.",
    "1. Licence. Subject to these terms:",
    k_points,
    static_cast<int>(sizeof k_points / sizeof k_points[0]),
    k_sections,
    static_cast<int>(sizeof k_sections / sizeof k_sections[0]),
    "Read, understood and agreed to.",
};

// Every static block is left-justified and wraps. style is a font style number that body_style
// converts.
void static_text(gui_builder& b, const std::string& text, int style)
{
	b.ADD_text_static(text, body_style(style));
	b.PROP_text_set_just(just_left);
	b.PROP_text_set_wrapping(true);
}

// Style 7 is the same as the analytics note's.
void bullet_point(gui_builder& b, const std::string& text)
{
	static_text(b, std::string(ui_screen_helpers::bullet) + text, 7);
}

}  // namespace

const meridian_terms& meridian_nav_data_terms() { return k_terms; }

// Three parts go into the outer packer: the agreement column at the top, the analytics column at
// the bottom, and the scrolling terms packed with pack_fill.
ins_ui_eula::ins_ui_eula(int* agreed, int* usage_data)
    : gui_layout_widget_controller("EULA WC"), usage_data_(usage_data)
{
	using H = ui_screen_helpers;
	gui_builder b(this, &g_pln_theme, 1.0f);
	b.START_packer("EULA outer container");

	b.pack_top();
	b.START_col(align_h_fill, align_v_fill, "EULA body container");
	b.PROP_row_col_set_padding(0, 8, 0, 8, 8);
	// UTL_string_sub puts vendor_site_name() into the placeholder of the already translated
	// sentence, so translators keep %1:vendor site% as it is.
	bullet_point(b, UTL_string_sub(tr("You agree to use Skyvane for personal, non-commercial purposes only. Licences "
	                                  "for professional training and other commercial use are available at "
	                                  "%1:vendor site%."),
	                               vendor_site_name()));
	bullet_point(b, tr("You agree that Skyvane is a simulation for entertainment and must never be used to plan or "
	                   "conduct a real flight."));
	bullet_point(b, tr("You agree to not distribute the artwork from Skyvane, or any derivative thereof, without "
	                   "permission from Brightfold."));
	b.START_frame(align_left, align_v_center, 0, 4, 0, 4, 0, "Agree frame");
	// Bound straight to the step's agreed flag as 0 or 1, with no override involved.
	H::add_small_checkbox(b, tr("I agree to the terms of the EULA"), bind_int(agreed, 0, 1));
	b.END_frame();
	b.ADD_text_static(tr("Additional Terms for Meridian Navigation Data"), body_style(29));
	b.END_col();

	b.pack_bottom();
	b.START_col(align_h_fill, align_v_fill, "Analytics container");
	b.PROP_row_col_set_padding(0, 0, 0, 16, 4);
	static_text(b,
	            tr("Help make Skyvane better by allowing Skyvane to send us information about how you use it. We do "
	               "not collect personally identifying information."),
	            7);
	b.START_packer("Checkbox and more btn");
	b.pack_right();
	// Command 1. btn_command_received ignores the id, so this press always opens the analytics
	// page.
	H::add_tertiary_btn(b, tr("Learn More"), 1, 15, 12);
	b.PROP_set_help_tip("Click to learn more about how Brightfold collects diagnostic information");
	b.pack_fill();
	// Given 0 rather than a binding: this is control id 0, read and written through
	// get_control_value and set_control_value.
	H::add_small_checkbox(b, tr("Send diagnostic and usage data to Brightfold"), 0,
	                      "If you check this, Skyvane will send usage data to Brightfold so we can learn how you use "
	                      "Skyvane and make it better.");
	b.END_packer();
	b.END_col();

	b.pack_fill();
	b.START_v_scroll_controller();
	// Read with the keys too: a Tab stop of its own between the two check boxes.
	b.PROP_scroll_set_keyboard_scrolling("focus_res_square.png");
	b.START_col(align_h_fill, align_top, "Meridian EULA body container");
	b.PROP_row_col_set_padding(8, 16, 8, 8, 16);
	b.PROP_add_decorator_solid_bkgnd(60, 1);
	static_text(b, k_terms.intro, 26);
	static_text(b, k_terms.section_1, 3);
	// An inner column with the same name whose own padding sets the lettered points apart from the
	// numbered sections that follow.
	b.START_col(align_h_fill, align_top, "Meridian EULA body container");
	b.PROP_row_col_set_padding(32, 0, 0, 0, 8);
	for (int i = 0; i < k_terms.point_count; ++i)
		static_text(b, k_terms.points[i], 3);
	b.END_col();
	for (int i = 0; i < k_terms.section_count; ++i)
		static_text(b, k_terms.sections[i], 3);
	static_text(b, k_terms.closing, 3);
	b.END_col();
	b.END_scroll_controller();
	b.END_packer();
	b.finish();
}

// Returns 1 only for id 0 while *usage_data_ is nonzero; any other id reads 0.
float ins_ui_eula::get_control_value(int id) { return id == 0 && *usage_data_ ? 1.0f : 0.0f; }

// The value is rounded before it is tested: 0.6 rounds to 1 and stores 1, while 0.4 rounds to 0
// and stores 0. Only the clearing path calls ins_analytics_set_consent.
void ins_ui_eula::set_control_value(int id, float v)
{
	if (id != 0)
		return;
	*usage_data_ = std::lround(v) != 0 ? 1 : 0;
	if (!*usage_data_)
		ins_analytics_set_consent(0);
}

// The id is ignored, so any button on this body opens the analytics page.
void ins_ui_eula::btn_command_received(int) { body_open_vendor_page(VENDOR_PAGE_ABOUT_ANALYTICS); }
