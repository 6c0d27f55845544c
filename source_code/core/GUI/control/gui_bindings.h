/*
 * Each binding wraps a pointer to an int, bool, ratio or string and serves both the control and
 * the text interface for that variable, ignoring the id, so one binding drives one control. The
 * abstract class's defaults report a value of 0 in a 0 to 1 range and empty text that cannot be
 * set. The concrete classes override only what their type needs and keep the last reported value
 * for the per-frame change check.
 */
#pragma once
// Two-way bindings: a control edits a plain variable directly, and changes made to the
// variable by other code reach the control once per frame. Main thread only.
#include <string>
#include <vector>

#include "core/GUI/control/gui_providers.h"
#include "core/base/thread/UTL_listener.h"

class abstract_2_way_binding_provider : public gui_controls_provider, public gui_text_provider {
public:
	// Registers the binding for the per-frame check; the destructor unregisters it.
	abstract_2_way_binding_provider();
	~abstract_2_way_binding_provider() override;

	void get_control_limits(int, float& min, float& max) override { min = 0, max = 1; }
	float get_control_value(int) override { return 0; }
	void set_control_value(int, float) override {}
	bool is_control_enabled(int) override { return true; }
	void begin_control_edit(int) override {}
	void end_control_edit(int) override {}
	float get_control_detent_spacing(int id) override;
	void control_subscribe(int, UTL_listener* l, long msg, long param) override;
	// Must report a change once and then forget it; the per-frame update calls it once for each
	// registered binding every frame.
	virtual bool data_model_changed_since_last_frame() = 0;

	void get_text(int, std::string& out) override { out.clear(); }
	bool set_text(int, const std::string&) override { return false; }
	// True for every binding; whether an edit actually sticks is given by set_text's result.
	bool can_edit(int) override { return true; }
	void text_subscribe(int, UTL_listener* l, long msg, long param) override;

	// Called at the start of each frame, before any controller's pre-frame work.
	static void update_2_way_bindings_per_frame();

private:
	// Owned postcards, deleted in the destructor.
	std::vector<UTL_postcard*> subscribers_;
};

class int_2_way_binding_provider : public abstract_2_way_binding_provider {
public:
	// v must be non-null because the current value is read at once; seen_ starts at that value, so
	// nothing is reported until it changes.
	int_2_way_binding_provider(int* v, int min, int max) : v_(v), min_(min), max_(max), seen_(*v) {}
	void get_control_limits(int, float& min, float& max) override { min = float(min_), max = float(max_); }
	float get_control_value(int) override { return float(*v_); }
	void set_control_value(int, float v) override;
	void get_text(int, std::string& out) override { out = std::to_string(*v_); }
	bool set_text(int, const std::string& t) override;
	bool data_model_changed_since_last_frame() override;

private:
	int* v_;
	// seen_ is the value last reported to subscribers.
	int min_, max_, seen_;
};

class bool_2_way_binding_provider : public abstract_2_way_binding_provider {
public:
	explicit bool_2_way_binding_provider(bool* v) : v_(v), seen_(*v) {}
	float get_control_value(int) override { return *v_ ? 1.0f : 0.0f; }
	void set_control_value(int, float v) override;
	void get_text(int, std::string& out) override;
	// Text cannot set a bool, though get_text shows it as a translated True or False.
	bool set_text(int, const std::string&) override { return false; }
	bool data_model_changed_since_last_frame() override;

private:
	bool* v_;
	bool seen_;
};

// For a variable holding 0 to 1; controls see it as 0 to 100.
template <class T>
class ratio_2_way_binding_provider : public abstract_2_way_binding_provider {
public:
	explicit ratio_2_way_binding_provider(T* v) : v_(v), seen_(*v) {}
	void get_control_limits(int, float& min, float& max) override { min = 0, max = 100; }
	float get_control_value(int) override { return float(*v_ * 100); }
	void set_control_value(int, float v) override;
	void get_text(int, std::string& out) override;
	bool set_text(int, const std::string& t) override;
	bool data_model_changed_since_last_frame() override;

private:
	T* v_;
	T seen_;
};

class string_2_way_binding_provider : public abstract_2_way_binding_provider {
public:
	// The value present at construction is not upper-cased; only later changes are.
	string_2_way_binding_provider(std::string* v, bool upper_case) : v_(v), upper_(upper_case), seen_(*v) {}
	void get_text(int, std::string& out) override { out = *v_; }
	bool set_text(int, const std::string& t) override;
	bool data_model_changed_since_last_frame() override;

private:
	std::string* v_;
	// When true, text set through set_text and outside changes found by the per-frame check are
	// stored in upper case.
	bool upper_;
	std::string seen_;
};

// Each returns a new provider; the variable it points to must outlive it.
abstract_2_way_binding_provider* bind_int(int* v, int min, int max);
abstract_2_way_binding_provider* bind_bool(bool* v);
abstract_2_way_binding_provider* bind_ratio(float* v);
abstract_2_way_binding_provider* bind_string(std::string* v, bool upper_case = false);
