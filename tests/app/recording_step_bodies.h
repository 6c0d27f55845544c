#pragma once
// Step bodies that build nothing and remember the last body asked for: which one, the step or
// value it is bound to, and its texts. Installed while the object lives.
#include <string>
#include <utility>
#include <vector>

#include "app/Installer-f/flows/step_bodies.h"

class recording_step_bodies : public step_bodies {
public:
	recording_step_bodies() { set_step_bodies(this); }
	~recording_step_bodies() override { set_step_bodies(nullptr); }
	recording_step_bodies(const recording_step_bodies&) = delete;
	recording_step_bodies& operator=(const recording_step_bodies&) = delete;

	gui_widget_controller* licence(see_eula* step) override { return note("licence", step, {}); }
	gui_widget_controller* location(any_pick_install* step) override { return note("location", step, {}); }
	gui_widget_controller* installation_choice(std::string* dest, const std::string& found_one,
	                                           const std::string& pick_one) override
	{
		return note("installation_choice", dest, {found_one, pick_one});
	}
	gui_widget_controller* run_choice(pick_run_sim* step, const std::string& prompt) override
	{
		return note("run_choice", step, {prompt});
	}
	gui_widget_controller* scenery_map(const std::string& enough, const std::string& not_enough, int* changed) override
	{
		return note("scenery_map", changed, {enough, not_enough});
	}
	gui_widget_controller* disk_space(const std::string& enough, const std::string& not_enough) override
	{
		return note("disk_space", nullptr, {enough, not_enough});
	}
	gui_widget_controller* update_welcome(int* get_beta) override { return note("update_welcome", get_beta, {}); }
	gui_widget_controller* contact_support() override { return note("contact_support", nullptr, {}); }

	int calls = 0;
	std::string body;             // the last one asked for
	const void* bound = nullptr;  // the step or value it is bound to
	std::vector<std::string> texts;

private:
	gui_widget_controller* note(const char* which, const void* to, std::vector<std::string> given)
	{
		++calls;
		body = which;
		bound = to;
		texts = std::move(given);
		return nullptr;
	}
};
