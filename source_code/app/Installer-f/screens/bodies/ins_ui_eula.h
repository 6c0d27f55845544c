#pragma once
// The licence body: the agreement points and box, the navigation-data provider's terms in a
// scrolling block, and the usage-data opt-in (stg.send_analytics, control id 0).
#include "core/GUI/control/gui_widget_controller.h"

class ins_ui_eula : public gui_layout_widget_controller {
public:
	explicit ins_ui_eula(int* agreed);

	float get_control_value(int id) override;
	// Ticking the usage-data box starts a session at once; clearing it ends none.
	void set_control_value(int id, float v) override;
	void btn_command_received(int id) override;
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
