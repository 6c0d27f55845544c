#pragma once
// The disk-space summary of dest_dir_path's volume against the plan, recomputed every frame so
// a changed selection beside it shows at once.
#include <string>

#include "core/GUI/control/gui_widget_controller.h"

class ins_ui_show_disk_space : public gui_widget_controller {
public:
	ins_ui_show_disk_space(const std::string& enough_text, const std::string& too_little_text);
	void pre_per_frame() override;
	const std::string& text() const { return text_; }

private:
	std::string enough_, too_little_, text_;
};
