/*
 * Shows the disk-space summary for dest_dir_path with the caller's two wordings. It is computed
 * once in the constructor so the first frame has text, and again in every pre_per_frame.
 */
#include "app/Installer-f/screens/bodies/ins_ui_show_disk_space.h"

#include "app/Installer-f/flows/steps/disk_space.h"
#include "app/Installer-f/screens/bodies/body_kit.h"
#include "core/GUI/builder/gui_builder.h"
#include "core/GUI/control/gui_bindings.h"
#include "core/GUI/theme/gui_theme.h"
#include "engine/plan/install_dest.h"

ins_ui_show_disk_space::ins_ui_show_disk_space(const std::string& enough_text, const std::string& too_little_text)
    : gui_widget_controller("Support btn"), enough_(enough_text), too_little_(too_little_text)
{
	text_ = UTIL_disk_space(dest_dir_path, enough_, too_little_);
	gui_builder b(this, &g_pln_theme, 1.0f);
	b.START_frame(align_h_fill, align_bottom, 0, 0, 0, 8, 0, "Support btn frame");
	b.ADD_text(bind_string(&text_), body_style(7));
	b.END_frame();
	b.finish();
}

// No caching: dest_dir_path and the plan's totals can change beside this body between frames.
void ins_ui_show_disk_space::pre_per_frame() { text_ = UTIL_disk_space(dest_dir_path, enough_, too_little_); }
