/*
 * Owns a wizard's steps, deleting them with the wizard, and answers Back and Continue by position
 * in steps: Back walks to earlier steps, and Continue past the last step means quit.
 */
#include "app/Installer-f/wizard/wizard_collection.h"

#include "app/Installer-f/wizard/wizard_func.h"

wizard_collection::~wizard_collection()
{
	for (wizard_func* s : steps)
		delete s;
}

// Here rather than inline: Cancel asks the whole wizard.
bool wizard_func::check_can_close(ins_btn_type cause)
{
	// Only Cancel can be refused here, and a step with no owner lets even that through.
	return cause != ins_btn_cancel || !owner || owner->confirm_cancel();
}

bool wizard_collection::holds_choices() const
{
	for (const wizard_func* s : steps)
		if (s->holds_choices())
			return true;
	return false;
}

int wizard_collection::index_of(const wizard_func* step) const
{
	for (size_t i = 0; i < steps.size(); ++i)
		if (steps[i] == step)
			return static_cast<int>(i);
	return -1;
}

wizard_func* wizard_collection::prev_for_step(wizard_func* step)
{
	int i = index_of(step);
	if (i < 0)
		return wiz_target_none;
	// Example: for steps A, B (skips back), C, Back from C gives A, and Back from A gives parent.
	for (int j = i - 1; j >= 0; --j)
		if (!steps[j]->skip_back())
			return steps[j];
	return parent;
}

wizard_func* wizard_collection::next_for_step(wizard_func* step)
{
	int i = index_of(step);
	if (i < 0)
		return wiz_target_none;
	if (i + 1 == static_cast<int>(steps.size()))
		return wiz_target_quit;
	return steps[i + 1];
}
