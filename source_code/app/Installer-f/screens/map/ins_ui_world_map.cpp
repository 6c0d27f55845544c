/*
 * Builds the map part and the scenery step body that holds it. The map controller lays out the
 * picker over Select All / Select None and passes their commands to its regions. Each frame the
 * regions update, then the selection is compared with the one captured at construction to raise
 * the caller's changed flag.
 */
#include "app/Installer-f/screens/map/ins_ui_world_map.h"

#include "app/Installer-f/screens/bodies/ins_ui_show_disk_space.h"
#include "app/Installer-f/screens/map/scenery_picker_widget.h"
#include "core/GUI/builder/gui_builder.h"
#include "core/GUI/screen_kit/ui_screen_helpers.h"
#include "core/GUI/theme/gui_theme.h"
#include "core/shell/text/translate.h"

// regions_ is declared before first_shown_, so it is built first and the starting selection can be
// copied from it.
ins_ui_world_map::ins_ui_world_map(int* changed)
    : gui_layout_widget_controller("World map WC"), changed_(changed), first_shown_(regions_.selected_regions())
{
	gui_builder b(this, &g_pln_theme, 1.0f);
	b.START_packer("Map scenery picker container");
	b.pack_bottom();
	b.START_row(align_right, align_v_fill, "All/none btns");
	b.PROP_row_col_set_padding(0, 0, 0, 0, 8);
	ui_screen_helpers::add_tertiary_btn(b, tr("Select All"), cmd_select_all, 60, 20);
	ui_screen_helpers::add_tertiary_btn(b, tr("Select None"), cmd_select_none, 60, 20);
	b.END_row();
	b.pack_fill();
	picker_ = new scenery_picker_widget(0, nullptr, regions_.region_flags());
	b.ADD_custom_widget(picker_);
	b.END_packer();
	b.finish();
}

// The region flags die after the widget tree (the base class deletes it), which never reads
// them while dying. A click in the turn that left the step has seen no frame yet.
ins_ui_world_map::~ins_ui_world_map() { note_change(); }

void ins_ui_world_map::note_change()
{
	// The flag is only ever raised: going back to the first selection later leaves it at 1.
	if (changed_ && regions_.selected_regions() != first_shown_)
		*changed_ = 1;
}

void ins_ui_world_map::pre_per_frame()
{
	// Regions update first, so the comparison sees this frame's selection.
	regions_.pre_per_frame();
	note_change();
}

void ins_ui_world_map::btn_command_received(int cmd) { regions_.btn_command_received(cmd); }

bool ins_ui_world_map::is_cmnd_btn_enabled(int cmd) { return regions_.is_cmnd_btn_enabled(cmd); }

ins_ui_scenery_picker::ins_ui_scenery_picker(const std::string& enough_text, const std::string& too_little_text,
                                             int* changed)
    : gui_layout_widget_controller("Scenery picker WC")
{
	gui_builder b(this, &g_pln_theme, 1.0f);
	b.START_packer("Scenery picker container");
	b.pack_bottom();
	b.ADD_wc_placeholder(1);
	b.pack_fill();
	b.ADD_wc_placeholder(0);
	b.END_packer();
	b.finish();
	// These fill the placeholders laid out above: id 1 at the bottom takes the disk-space summary,
	// and id 0 in the fill area takes the map.
	add_sub_widget_controller(1, new ins_ui_show_disk_space(enough_text, too_little_text));
	map_ = new ins_ui_world_map(changed);
	add_sub_widget_controller(0, map_);
}
