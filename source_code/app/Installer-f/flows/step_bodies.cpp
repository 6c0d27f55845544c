/*
 * Keeps the one step_bodies pointer the window installs; a final step gets the support body only
 * after its wizard failed.
 */
#include "app/Installer-f/flows/step_bodies.h"

#include "app/Installer-f/wizard/wizard_collection.h"

namespace {
step_bodies* s_bodies = nullptr;
}

void set_step_bodies(step_bodies* bodies) { s_bodies = bodies; }

step_bodies* installed_step_bodies() { return s_bodies; }

gui_widget_controller* final_step_support_body(const wizard_collection& wizard)
{
	return wizard.error_code && s_bodies ? s_bodies->contact_support() : nullptr;
}
