/*
 * Shows one Contact Support button in a frame at the top left. A press opens the vendor's support
 * page in the browser.
 */
#include "app/Installer-f/screens/bodies/ins_ui_get_support.h"

#include "app/Installer-f/screens/bodies/body_kit.h"
#include "core/GUI/builder/gui_builder.h"
#include "core/GUI/screen_kit/ui_screen_helpers.h"
#include "core/GUI/theme/gui_theme.h"
#include "core/shell/text/translate.h"
#include "engine/product/vendor_hosts.h"

ins_ui_get_support::ins_ui_get_support() : gui_widget_controller("Support btn")
{
	gui_builder b(this, &g_pln_theme, 1.0f);
	b.START_frame(align_left, align_top, 0, 8, 0, 8, 0, "Support btn frame");
	// Command 0, which btn_command_received does not check.
	ui_screen_helpers::add_minor_btn(b, tr("Contact Support"), 0, 15, 20);
	b.PROP_set_help_tip("Click here to go to a web page with contact information for Customer Support.");
	b.END_frame();
	b.finish();
}

// The id is ignored, so the button's command number plays no part here.
void ins_ui_get_support::btn_command_received(int) { body_open_vendor_page(VENDOR_PAGE_SUPPORT); }
