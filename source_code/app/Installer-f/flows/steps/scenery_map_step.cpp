/*
 * World-map scenery step. open() prepares the plan, either by scanning a new destination or by
 * reading the installed scenery, then recalculates the disk sizes. go() enables Continue only
 * while the selection fits and appends the shortfall to the message. check_can_close asks the
 * very-large-download question only when the cause is Continue.
 */
#include "app/Installer-f/flows/steps/scenery_map_step.h"

#include "app/Installer-f/flows/step_bodies.h"
#include "app/Installer-f/flows/steps/any_checksum.h"
#include "app/Installer-f/flows/steps/disk_space.h"
#include "app/Installer-f/wizard/wizard_collection.h"
#include "app/Installer-f/wizard/wizard_screen.h"
#include "core/shell/text/translate.h"
#include "engine/plan/install_dest.h"
#include "engine/plan/install_plan.h"

any_scenery_map::any_scenery_map(wizard_collection* owner, int new_installation, const any_scenery_map_msgs& msgs)
    : wizard_func(owner, msgs.list_title, msgs.analytics_name), new_installation(new_installation), msgs(msgs)
{
}

wizard_func* any_scenery_map::open()
{
	if (new_installation) {
		err_code_t err = 0;
		std::string path;
		// A failed scan stores its error and readable text on the wizard and jumps to the final
		// step, so this screen is never shown.
		if (!scan_new_destination(err, path)) {
			owner->error_code = err;
			owner->error_text = scan_error_text(err, path);
			return owner->final_step();
		}
	} else {
		scenery_from_install(0);
		// The selection was just reread from the installation, so any earlier map changes are gone
		// and the flag is reset to match.
		selection_changed = 0;
	}
	recalc_disk_sizes();
	return this;
}

wizard_func* any_scenery_map::go(wizard_screen& screen)
{
	screen.title = tr("Select Scenery");
	screen.message = msgs.message;
	screen.back_step = owner->prev_for_step(this);
	const disk_space_need need = disk_space_check_dest();
	screen.next_step = need.enough() ? owner->next_for_step(this) : wiz_target_none;
	if (!need.enough())
		screen.message += "\n\n" + disk_space_short_text(dest_dir_path, need.short_kb);
	return this;
}

bool any_scenery_map::check_can_close(ins_btn_type cause)
{
	return cause == ins_btn_next ? UTIL_question_huge_dls() : wizard_func::check_can_close(cause);
}

gui_widget_controller* any_scenery_map::build_screen_body()
{
	step_bodies* bodies = installed_step_bodies();
	return bodies ? bodies->scenery_map(msgs.enough_space, msgs.not_enough_space, &selection_changed) : nullptr;
}
