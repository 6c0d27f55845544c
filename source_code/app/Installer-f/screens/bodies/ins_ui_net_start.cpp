/*
 * Builds the update's welcome body: a "Learn More" button, a check box bound straight to the
 * caller's int, and a warning under them. The button opens the vendor's betas page. The check box
 * writes into the int as it changes, so the int has to stay valid for as long as the body is
 * shown.
 */
#include "app/Installer-f/screens/bodies/ins_ui_net_start.h"

#include "app/Installer-f/screens/bodies/body_kit.h"
#include "core/GUI/builder/gui_builder.h"
#include "core/GUI/control/gui_bindings.h"
#include "core/GUI/screen_kit/ui_screen_helpers.h"
#include "core/GUI/theme/gui_theme.h"
#include "core/shell/text/translate.h"
#include "engine/product/vendor_hosts.h"

ins_ui_net_start::ins_ui_net_start(int* get_beta) : gui_layout_widget_controller("Net start WC")
{
	using H = ui_screen_helpers;
	gui_builder b(this, &g_pln_theme, 1.0f);
	b.START_packer("Net start outer container");
	b.pack_bottom();
	b.START_col(align_h_fill, align_v_fill, "Betas container");
	b.START_packer("Warning and more info btn");
	b.pack_right();
	H::add_tertiary_btn(b, tr("Learn More"), 0, 15, 12);
	b.pack_fill();
	b.START_frame(align_left, align_v_center, "Checkbox frame");
	H::add_small_checkbox(b, tr("Check for new betas as well as updates"), bind_int(get_beta, 0, 1));
	b.END_frame();
	b.END_packer();
	b.ADD_spacer_v(8);
	b.ADD_text_static(tr("Leave this off unless you understand the risks of using Skyvane betas!"), body_style(7));
	b.END_col();
	b.pack_fill();
	b.ADD_spacer();
	b.END_packer();
	b.finish();
}

// "Learn More" is the only button here, so any command id opens the betas page.
void ins_ui_net_start::btn_command_received(int) { body_open_vendor_page(VENDOR_PAGE_BETAS); }
