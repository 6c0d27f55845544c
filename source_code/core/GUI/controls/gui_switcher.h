#pragma once
// A page switcher: shows the child whose id is the provider's value, with the pages side by side
// so that a change can slide (animated) and a horizontal drag can turn pages (swipeable).
#include <vector>

#include "core/GUI/tree/gui_widget.h"
#include "core/base/thread/UTL_listener.h"

class gui_controls_provider;

class gui_switcher : public gui_widget, public UTL_listener {
public:
	gui_switcher(int id, gui_controls_provider* provider, gui_widget* parent, bool swipeable, bool animated);
	void ReceiveMessage(long, long) override;
	void repack() override;
	void minimum_width(int& w) override;
	void minimum_height(int width, int& h) override;
	// Only the page shown takes clicks and can be seen.
	int get_all_click_eligible_widgets_recursive(float x, float y, int button, int clicks,
	                                             std::vector<gui_widget*>& out) override;
	bool shows_child(const gui_widget* child) override;
	void child_removed(gui_widget* child) override;
	gui_event_result click_down(float x, float y, int button, int clicks) override;
	gui_event_result click_drag(float x, float y, int button) override;
	void click_up(float x, float y, int button) override;
	void click_cancel(int button) override;

	// The index of the child shown; -1 when no child has the provider's value as its id.
	int current_index();
	// 0 shows the first child, 1 the second; in between while sliding or dragged.
	float page_position() const { return page_; }

private:
	// Gives the shown child the command focus when it has changed.
	void follow_value();
	float width() const { return static_cast<float>(bounds()[2] - bounds()[0]); }

	gui_controls_provider* provider_;
	bool swipeable_, animated_;
	float page_ = 0;
	bool placed_ = false;
	gui_widget* shown_ = nullptr;
	bool dragging_ = false;
	float drag_x_ = 0, drag_page_ = 0, last_x_ = 0, last_step_ = 0;
};
