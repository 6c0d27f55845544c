#pragma once
// The world map screen part: the picker over "Select All" / "Select None". Its region flags
// start from the blocks stg.wrl_sel holds (the smallest-waste cover) and go back into
// stg.wrl_sel every frame, so the disk-space line and the install plan follow each click.
// Main thread only.
#include <string>
#include <vector>

#include "app/Installer-f/scenery/world_map_regions.h"
#include "core/GUI/control/gui_widget_controller.h"

class scenery_picker_widget;

class ins_ui_world_map : public gui_layout_widget_controller {
public:
	enum { cmd_select_all = 0, cmd_select_none = 1 };

	// changed, when given, is set to 1 once the regions differ from those shown at first.
	explicit ins_ui_world_map(int* changed = nullptr);
	~ins_ui_world_map() override;

	void pre_per_frame() override;
	void btn_command_received(int cmd) override;
	bool is_cmnd_btn_enabled(int cmd) override;

	world_map_regions& regions() { return regions_; }
	scenery_picker_widget* picker() const { return picker_; }

private:
	void note_change();

	world_map_regions regions_;
	scenery_picker_widget* picker_ = nullptr;  // owned by the widget tree
	int* changed_;
	std::vector<region_t> first_shown_;
};

// A scenery step's body: the world map above the disk-space summary, which shows enough_text or
// too_little_text (both translated).
class ins_ui_scenery_picker : public gui_layout_widget_controller {
public:
	ins_ui_scenery_picker(const std::string& enough_text, const std::string& too_little_text, int* changed = nullptr);

	ins_ui_world_map* world_map() const { return map_; }

private:
	ins_ui_world_map* map_ = nullptr;
};
