#pragma once
// Shows its child while the provider's value for its id is non-zero; collapses it to nothing
// (and drops focus held inside it) when the value is 0.
#include "core/GUI/tree/gui_widget.h"
#include "core/base/thread/UTL_listener.h"

class gui_controls_provider;

class gui_squisher : public gui_widget, public UTL_listener {
public:
	gui_squisher(int id, gui_widget* parent, gui_controls_provider* provider, bool owns_provider);
	~gui_squisher() override;

	void repack() override;
	void minimum_width(int& w) override;
	void minimum_height(int width, int& h) override;
	void ReceiveMessage(long, long) override { inval_repack(repack_self | repack_min_width | repack_min_height); }
	bool is_open();

private:
	gui_widget* child() const { return count_children() ? get_nth_child(count_children() - 1) : nullptr; }
	gui_controls_provider* provider_;
	bool owns_;
};
