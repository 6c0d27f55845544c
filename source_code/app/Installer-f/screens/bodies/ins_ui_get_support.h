#pragma once
// "Contact Support" under a final screen that reports a failure: the support page in the browser.
#include "core/GUI/control/gui_widget_controller.h"

class ins_ui_get_support : public gui_widget_controller {
public:
	ins_ui_get_support();
	void btn_command_received(int id) override;
};
