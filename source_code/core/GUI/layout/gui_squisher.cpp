/*
 * Keeps its last child at full size or collapsed, by reading the provider's value under its own
 * id. The constructor subscribes it to that control. Each message it receives asks for a new
 * layout and new minimum sizes, so repack and the minima read the value again.
 */
#include "core/GUI/layout/gui_squisher.h"

#include "core/GUI/control/gui_providers.h"

gui_squisher::gui_squisher(int id, gui_widget* parent, gui_controls_provider* provider, bool owns_provider)
    : gui_widget(id, parent, gui_widget_no_flags), provider_(provider), owns_(owns_provider)
{
	if (provider_)
		provider_->control_subscribe(id, this, 0, 0);
}

gui_squisher::~gui_squisher()
{
	// Deletes the provider only when constructed to own it.
	if (owns_)
		delete provider_;
}

bool gui_squisher::is_open() { return provider_ && provider_->get_control_value(id_) != 0; }

void gui_squisher::repack()
{
	gui_widget* c = child();
	if (!c)
		return;
	if (is_open()) {
		c->set_bounds(bounds());
		return;
	}
	// Cutting the chain above the squisher hands focus to the nearest ancestor that takes it.
	if (c->is_in_focus_chain())
		give_up_focus();
	// Collapses the child to an empty rectangle at its bottom-left corner instead of detaching it.
	c->set_bounds(bounds()[0], bounds()[1], bounds()[0], bounds()[1]);
}

void gui_squisher::minimum_width(int& w)
{
	w = 0;
	if (child() && is_open())
		child()->get_minimum_width(w);
}

void gui_squisher::minimum_height(int width, int& h)
{
	h = 0;
	if (child() && is_open())
		child()->get_minimum_height(width, h);
}
