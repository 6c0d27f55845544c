#pragma once
// Frames of a headless root controller on the application clock: the pre-frame walk, the
// bindings, the layout pass and the end of frame, without a window or drawing.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/GUI/control/gui_widget_controller.h"
#include "core/GUI/tree/gui_widget.h"
#include "core/shell/shell/app_clock.h"

// A widget of a fixed minimum size that may take focus.
class fixed_widget : public gui_widget {
public:
	fixed_widget(gui_widget* parent, int w, int h, bool focusable = false)
	    : gui_widget(parent, gui_widget_no_flags), w_(w), h_(h), focusable_(focusable)
	{
	}
	void minimum_width(int& w) override { w = w_; }
	void minimum_height(int, int& h) override { h = h_; }
	bool can_take_focus() override { return focusable_; }
	void repack() override { ++repacks; }
	int repacks = 0;

private:
	int w_, h_;
	bool focusable_;
};

// A controller whose control values come from a table, recording what it is told.
class table_controller : public gui_layout_widget_controller {
public:
	explicit table_controller(const std::string& name, bool* deleted = nullptr)
	    : gui_layout_widget_controller(name), deleted_(deleted)
	{
	}
	~table_controller() override
	{
		if (deleted_)
			*deleted_ = true;
	}
	float get_control_value(int id) override { return values[id]; }
	void get_text(int id, std::string& out) override { out = texts[id]; }
	void pre_per_frame() override
	{
		++pre_frames;
		if (on_pre)
			on_pre(this);
	}
	void will_become_active(bool) override { ++activations; }
	void did_become_inactive(bool) override { ++deactivations; }

	std::map<int, float> values;
	std::map<int, std::string> texts;
	int pre_frames = 0, activations = 0, deactivations = 0;
	void (*on_pre)(table_controller*) = nullptr;

private:
	bool* deleted_;
};

// A table controller that stores the values controls set, and records their edits ("begin set end ")
// and the commands buttons send; the control and command with id `disabled` are off.
class recording_controller : public table_controller {
public:
	explicit recording_controller(const std::string& name) : table_controller(name) {}
	void set_control_value(int id, float v) override
	{
		values[id] = v;
		edits += "set ";
		table_controller::set_control_value(id, v);
	}
	void begin_control_edit(int) override { edits += "begin "; }
	void end_control_edit(int) override { edits += "end "; }
	bool is_control_enabled(int id) override { return id != disabled; }
	void btn_command_received(int id) override { commands.push_back(id); }
	bool is_cmnd_btn_enabled(int id) override { return id != disabled; }

	std::string edits;
	std::vector<int> commands;
	int disabled = -100;
};

class gui_frames : public ::testing::Test {
protected:
	void TearDown() override
	{
		gui_widget_controller::set_root_controller(nullptr);
		owned_root_.reset();
		// Scheduled deletions of a failed test must not leak into the next.
		while (gui_widget_controller::garbage_collection_disabled())
			gui_widget_controller::reenable_garbage_collection();
		gui_widget_controller::end_widgets_per_frame();
	}

	// One frame at the next tick of the application clock (30 a second).
	void frame(const std::array<int, 4>& bounds = {0, 0, 800, 600})
	{
		now_ += 1.0 / 30;
		app_clock_set(now_);
		gui_widget_controller::begin_widgets_per_frame(bounds.data());
		gui_widget_controller::end_widgets_per_frame();
	}

	// Makes the controller the root; it is deleted when another takes its place or after the test.
	void run_as_root(gui_widget_controller* c)
	{
		gui_widget_controller::set_root_controller(c);
		owned_root_.reset(c);
	}

	// A left-button event at a point.
	static click_event_info_t at(float x, float y)
	{
		click_event_info_t i;
		i.x = x, i.y = y;
		return i;
	}

	static std::array<int, 4> rect(const gui_widget* w)
	{
		return {w->bounds()[0], w->bounds()[1], w->bounds()[2], w->bounds()[3]};
	}

private:
	double now_ = 100.0;
	std::unique_ptr<gui_widget_controller> owned_root_;
};
