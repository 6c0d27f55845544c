/*
 * Keeps every live binding in one registry and, once per frame, asks each whether its variable
 * changed since the last check, sending all of that binding's postcards when it did. Each concrete
 * provider converts between its variable and the float or text the controls use, and keeps a copy
 * of the value it last reported so each change is reported once. The bind_ functions create
 * providers on the heap; deleting one unregisters it and frees its postcards.
 */
#include "core/GUI/control/gui_bindings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/GUI/tree/gui_redraw.h"
#include "core/shell/text/translate.h"

namespace {
// A function-local static, so the registry exists before any binding built during static
// initialisation registers itself.
std::vector<abstract_2_way_binding_provider*>& registry()
{
	static std::vector<abstract_2_way_binding_provider*> s;
	return s;
}

std::string upper(std::string s)
{
	// Each char is cast to unsigned char first because std::toupper is undefined for negative
	// values.
	for (char& c : s)
		c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
	return s;
}
}  // namespace

abstract_2_way_binding_provider::abstract_2_way_binding_provider() { registry().push_back(this); }

abstract_2_way_binding_provider::~abstract_2_way_binding_provider()
{
	auto& r = registry();
	r.erase(std::remove(r.begin(), r.end(), this), r.end());
	for (UTL_postcard* p : subscribers_)
		delete p;
}

// The detent step grows with the current value: 75 steps by 5, 1.5 by 1, 0.8 by 0.1.
float abstract_2_way_binding_provider::get_control_detent_spacing(int id)
{
	const float v = get_control_value(id);
	if (v > 100)
		return 10;
	if (v > 50)
		return 5;
	if (v > 20)
		return 2;
	if (v > 1)
		return 1;
	return 0.1f;
}

// The id is ignored: all subscribers of a binding are notified together, whether they came in
// through the control or the text interface.
void abstract_2_way_binding_provider::control_subscribe(int, UTL_listener* l, long msg, long param)
{
	subscribers_.push_back(new UTL_postcard(l, msg, param));
}

void abstract_2_way_binding_provider::text_subscribe(int, UTL_listener* l, long msg, long param)
{
	subscribers_.push_back(new UTL_postcard(l, msg, param));
}

void abstract_2_way_binding_provider::update_2_way_bindings_per_frame()
{
	// Iterates a copy and skips bindings that are no longer registered, because a send can delete
	// bindings.
	std::vector<abstract_2_way_binding_provider*> all = registry();
	for (abstract_2_way_binding_provider* b : all) {
		if (std::find(registry().begin(), registry().end(), b) == registry().end())
			continue;
		if (!b->data_model_changed_since_last_frame())
			continue;
		gui_redraw_next_frame();
		// Dead postcards are skipped here but stay in the list until the binding is destroyed.
		std::vector<UTL_postcard*> cards = b->subscribers_;
		for (UTL_postcard* p : cards)
			if (!p->dead())
				p->send();
	}
}

void int_2_way_binding_provider::set_control_value(int, float v)
{
	// std::lround turns 2.5 into 3 and -2.5 into -3; the clamp then keeps the result in [min_,
	// max_], so 150 with max 100 stores 100.
	const long r = std::lround(v);  // half away from zero
	*v_ = static_cast<int>(std::clamp<long>(r, min_, max_));
}

bool int_2_way_binding_provider::set_text(int id, const std::string& t)
{
	// Text that is not a number parses as 0 and is then clamped; the edit is always accepted.
	set_control_value(id, static_cast<float>(std::atoi(t.c_str())));
	return true;
}

bool int_2_way_binding_provider::data_model_changed_since_last_frame()
{
	const bool changed = *v_ != seen_;
	// The setters do not update seen_, so a value the control wrote itself is still reported on
	// the next frame.
	seen_ = *v_;
	return changed;
}

// 0.5 and above store true; 0.4 and any negative value store false.
void bool_2_way_binding_provider::set_control_value(int, float v) { *v_ = std::lround(v) > 0; }
void bool_2_way_binding_provider::get_text(int, std::string& out)
{
	out = UTL_translate_string(*v_ ? "True" : "False");
}
bool bool_2_way_binding_provider::data_model_changed_since_last_frame()
{
	const bool changed = *v_ != seen_;
	seen_ = *v_;
	return changed;
}

// Control values are percentages: 150 stores 1.0 and 25 stores 0.25.
template <class T>
void ratio_2_way_binding_provider<T>::set_control_value(int, float v)
{
	*v_ = static_cast<T>(std::clamp(v, 0.0f, 100.0f) / 100.0f);
}

template <class T>
void ratio_2_way_binding_provider<T>::get_text(int, std::string& out)
{
	char buf[64];
	// A stored 0.256 prints as "26%".
	std::snprintf(buf, sizeof buf, "%0.0f%%", static_cast<double>(*v_) * 100);
	out = buf;
}

template <class T>
bool ratio_2_way_binding_provider<T>::set_text(int id, const std::string& t)
{
	// std::atof stops at the first character that is not part of a number, so "50%" stores 0.5.
	set_control_value(id, static_cast<float>(std::atof(t.c_str())));
	return true;
}

template <class T>
bool ratio_2_way_binding_provider<T>::data_model_changed_since_last_frame()
{
	// NaN never compares equal, so a NaN on either side is reported as a change every frame until
	// both are numbers.
	const bool changed = std::isnan(static_cast<double>(*v_)) || std::isnan(static_cast<double>(seen_)) || *v_ != seen_;
	seen_ = *v_;
	return changed;
}
// Only the float form is instantiated, which is the one bind_ratio creates.
template class ratio_2_way_binding_provider<float>;

bool string_2_way_binding_provider::set_text(int, const std::string& t)
{
	*v_ = upper_ ? upper(t) : t;
	return true;
}

bool string_2_way_binding_provider::data_model_changed_since_last_frame()
{
	// Upper-casing here applies to changes made by outside code: the variable itself is rewritten
	// in upper case before seen_ records it.
	if (*v_ == seen_)
		return false;
	if (upper_)
		*v_ = upper(*v_);
	seen_ = *v_;
	return true;
}

// The control's range is min to max, and set values are clamped into it.
abstract_2_way_binding_provider* bind_int(int* v, int min, int max)
{
	return new int_2_way_binding_provider(v, min, max);
}
abstract_2_way_binding_provider* bind_bool(bool* v) { return new bool_2_way_binding_provider(v); }
abstract_2_way_binding_provider* bind_ratio(float* v) { return new ratio_2_way_binding_provider<float>(v); }
abstract_2_way_binding_provider* bind_string(std::string* v, bool upper_case)
{
	return new string_2_way_binding_provider(v, upper_case);
}
