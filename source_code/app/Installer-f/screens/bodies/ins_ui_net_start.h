#pragma once
// The update's welcome body: the opt-in for betas, written straight into the int it is given.
#include "core/GUI/control/gui_widget_controller.h"

class ins_ui_net_start : public gui_layout_widget_controller {
public:
	explicit ins_ui_net_start(int* get_beta);
	void btn_command_received(int id) override;
};
