/*
 * Licence step: Continue stays off until agreed is set. Leaving forward passes the usage-data box
 * to the consent taker, which by default only stores it in stg.send_analytics.
 */
#include "app/Installer-f/flows/steps/see_eula.h"

#include "app/Installer-f/flows/step_bodies.h"
#include "app/Installer-f/wizard/wizard_collection.h"
#include "app/Installer-f/wizard/wizard_screen.h"
#include "core/shell/settings/stg.h"
#include "core/shell/text/translate.h"

namespace {
void keep_consent(int send) { stg.send_analytics = send ? 1 : 0; }
usage_consent_fn s_consent_taker = keep_consent;
}  // namespace

// Passing null restores the default, so s_consent_taker is never null when it is called.
void set_usage_consent_taker(usage_consent_fn fn) { s_consent_taker = fn ? fn : keep_consent; }

see_eula::see_eula(wizard_collection* owner) : wizard_func(owner, UTL_translate_string("License"), "EULA") {}

wizard_func* see_eula::go(wizard_screen& screen)
{
	screen.title = UTL_translate_string("End User License Agreement");
	screen.back_step = owner->prev_for_step(this);
	screen.next_step = agreed ? owner->next_for_step(this) : wiz_target_none;
	return this;
}

gui_widget_controller* see_eula::build_screen_body()
{
	step_bodies* bodies = installed_step_bodies();
	return bodies ? bodies->licence(this) : nullptr;
}

bool see_eula::check_can_close(ins_btn_type cause)
{
	if (cause != ins_btn_next)
		return wizard_func::check_can_close(cause);
	// Back and the other causes return above, so consent is recorded only when the user leaves
	// forward.
	s_consent_taker(usage_data);
	return true;
}
