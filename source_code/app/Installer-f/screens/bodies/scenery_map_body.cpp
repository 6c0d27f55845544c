// The scenery steps' body: the world map above the disk-space summary.
#include "app/Installer-f/screens/bodies/ins_step_bodies.h"
#include "app/Installer-f/screens/map/ins_ui_world_map.h"

gui_widget_controller* ins_step_bodies::scenery_map(const std::string& enough, const std::string& not_enough,
                                                    int* changed)
{
	return new ins_ui_scenery_picker(enough, not_enough, changed);
}
