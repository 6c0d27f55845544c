#pragma once
// One step of a wizard, asked once per frame what the window shows and where to go next.
#include <cstdint>
#include <string>

class wizard_collection;
struct wizard_screen;
class gui_widget_controller;

// The cause of a requested change of step.
enum ins_btn_type {
	ins_btn_cancel = 0,  // the Cancel button
	ins_btn_back = 1,    // Back or Escape
	ins_btn_next = 2,    // Continue, Return or a menu row
	ins_btn_none = 3     // the step's own go() result: check_can_close is not asked
};

// What a step lets its user do besides the buttons and menu rows of its screen (the rows travel
// on the screen). A host without a window acts on a step through this, never by its name or class,
// so that a new or renamed step cannot change what such a run does.
enum wizard_offer_kind {
	wiz_offers_screen = 0,    // texts, buttons and menu rows only
	wiz_offers_licence = 1,   // the agreement box
	wiz_offers_location = 2,  // a new installation's parent folder and name
	wiz_offers_map = 3,       // the scenery map, over stg.wrl_sel
	wiz_offers_work = 4,      // work that moves on by itself; Continue stays disabled meanwhile
	wiz_offers_install = 5,   // such work that may also wait for a disc or for a download server
	wiz_offers_retry = 6      // a failure it will try again after a countdown, or give up on
};

// The step's own fields behind what it offers; only those of its kind are set.
struct wizard_offer {
	wizard_offer_kind kind = wiz_offers_screen;
	int* agreed = nullptr;                  // licence
	int* usage_data = nullptr;              // licence: the usage-data box
	std::string* parent_folder = nullptr;   // location: ends with "/"
	std::string* install_name = nullptr;    // location
	int* recheck = nullptr;                 // location: set to 1 to validate a changed choice
	const int* waiting_for_disc = nullptr;  // install
	// install: seconds since any download server delivered a byte while downloads are owed; -1 none
	const float* net_silent_seconds = nullptr;
	int* give_up = nullptr;  // retry: set to 1 to report the failure instead of waiting

	bool runs_work() const { return kind == wiz_offers_work || kind == wiz_offers_install; }
};

class wizard_func {
public:
	wizard_func(wizard_collection* owner, const std::string& title, const std::string& name)
	    : owner(owner), title(title), name(name)
	{
	}
	virtual ~wizard_func() = default;
	wizard_func(const wizard_func&) = delete;
	wizard_func& operator=(const wizard_func&) = delete;

	// Fills the screen for this frame; returns this to stay, another step, or a special target.
	// Never none.
	virtual wizard_func* go(wizard_screen& screen) = 0;
	// A new controller for the step's own body area, or none.
	virtual gui_widget_controller* build_screen_body() { return nullptr; }
	// About to become current: this to accept, or the step to show instead.
	virtual wizard_func* open() { return this; }
	virtual void close() {}
	// Asked before a user button leaves this step. Cancel defers to the wizard (confirm_cancel).
	virtual bool check_can_close(ins_btn_type cause);
	// The person typed or ticked something here that quitting would throw away.
	virtual bool holds_choices() const { return false; }
	// Back from a later step passes over this one (automatic work steps).
	virtual bool skip_back() { return false; }
	// The step's wizard_offer; a plain screen unless the step says more.
	virtual wizard_offer offer() { return wizard_offer(); }
	// The button of the screen's action_label was pressed.
	virtual void act() {}

	wizard_collection* const owner;
	std::string title;  // translated; shown in the step list and in step-change log lines
	std::string name;   // internal, for the start-up log line
};

// Targets that are not steps. They are compared, never dereferenced.
inline wizard_func* const wiz_target_none = nullptr;                                       // button disabled
inline wizard_func* const wiz_target_quit = reinterpret_cast<wizard_func*>(uintptr_t{1});  // end of the wizard
inline wizard_func* const wiz_target_run_sim =
    reinterpret_cast<wizard_func*>(uintptr_t{3});  // launch the simulator and quit

// True for a pointer to a real step.
inline bool wiz_is_step(const wizard_func* target)
{
	return target != wiz_target_none && target != wiz_target_quit && target != wiz_target_run_sim;
}
