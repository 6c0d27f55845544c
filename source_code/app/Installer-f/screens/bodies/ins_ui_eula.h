#pragma once
// The licence body: the agreement points and box, the navigation-data provider's terms in a
// scrolling block, and the usage-data opt-in (control id 0, the step's box; it starts unticked).
#include "core/GUI/control/gui_widget_controller.h"

class ins_ui_eula : public gui_layout_widget_controller {
public:
	ins_ui_eula(int* agreed, int* usage_data);

	float get_control_value(int id) override;
	// Ticking the usage-data box sends nothing: consent counts once the person continues. Clearing
	// it withdraws consent at once (a started session is not ended).
	void set_control_value(int id, float v) override;
	void btn_command_received(int id) override;

private:
	int* usage_data_;
};

// The provider's terms, shown unchanged (never translated): the introduction, then section 1's
// heading, its lettered points, the further sections and the closing line.
struct meridian_terms {
	const char* intro;
	const char* section_1;
	const char* const* points;  // a to f
	int point_count;
	const char* const* sections;  // 2 to 15
	int section_count;
	const char* closing;
};
const meridian_terms& meridian_nav_data_terms();
