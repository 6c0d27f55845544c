/*
 * Lets the person pick which found installation to use. There is a radio row for each entry of
 * all_skysuites, up to ten; wording that switches between the one-copy and many-copy texts; and
 * "Find It", which runs a folder chooser and registers the installation it leads to. The choice
 * lives in the caller's string, and get_selected_rad_btn and set_selected_rad_btn read and write
 * it by matching paths. pre_per_frame polls the chooser and relabels the rows, so a list grown by
 * "Find It" shows in the next frame.
 */
#include "app/Installer-f/screens/bodies/ins_ui_pick_dest.h"

#include <cstdlib>

#include "app/Installer-f/screens/bodies/body_kit.h"
#include "app/Installer-f/shell/installer_globals.h"
#include "core/GUI/builder/gui_builder.h"
#include "core/GUI/control/gui_bindings.h"
#include "core/GUI/controls/gui_button.h"
#include "core/GUI/screen_kit/ui_screen_helpers.h"
#include "core/GUI/theme/gui_theme.h"
#include "core/base/files/paths.h"
#include "core/platform/system/WIN_pick_folder.h"
#include "core/shell/shell/alert.h"
#include "core/shell/text/translate.h"
#include "engine/registry/install_registry.h"

namespace {
// Left-justified, wrapping static text in the body style; every paragraph of this body uses it.
void wrapped(gui_builder& b, const std::string& text)
{
	b.ADD_text_static(text, body_style(7));
	b.PROP_text_set_just(just_left);
	b.PROP_text_set_wrapping(true);
}
}  // namespace

ins_ui_pick_dest::ins_ui_pick_dest(const std::string& single_text, const std::string& multi_text,
                                   std::string* selected_path)
    : gui_layout_widget_controller("Net pick dest WC"), selected_(selected_path)
{
	// Only the single installation is pre-selected; a selection already held, even one not in the
	// list, is left alone.
	if (all_skysuites.size() == 1 && selected_->empty())
		*selected_ = all_skysuites.front();

	gui_builder b(this, &g_pln_theme, 1.0f);
	b.START_packer("Pick destination container");
	b.pack_top();
	// get_control_value answers id_top with child_one or child_many, so this switcher shows either
	// the single-copy text or the multi-copy column.
	b.START_switcher(id_top);
	wrapped(b, single_text);
	b.PROP_set_id(child_one);
	b.START_col(align_h_fill, align_v_fill, "Instructions for multiple installs");
	b.PROP_set_id(child_many);
	wrapped(b, tr("You have more than one copy of Skyvane 11 installed on this computer."));
	b.ADD_spacer_v(8);
	wrapped(b, multi_text);
	b.END_col();
	b.END_switcher();
	b.ADD_spacer_v(8);

	b.pack_bottom();
	b.START_col(align_h_fill, align_v_fill, "Find other install");
	b.ADD_spacer_v(16);
	// Driven by the same value as the top switcher: with several copies it asks whether one is
	// missing from the list, and with one copy whether a different copy is wanted.
	b.START_switcher(id_bottom);
	wrapped(b, tr("Is the copy of Skyvane 11 you’re looking for missing from this list?"));
	b.PROP_set_id(child_many);
	wrapped(b, tr("Are you looking for a different copy of Skyvane 11 on your computer?"));
	b.PROP_set_id(child_one);
	b.END_switcher();
	b.ADD_spacer_v(8);
	b.START_frame(align_left, align_v_center, "Radio btn packer");
	ui_screen_helpers::add_minor_btn(b, tr("Find It"), cmd_find_it, 15, 20);
	b.END_frame();
	// Opens only while note_ holds text.
	b.START_squisher(id_note);
	b.START_frame(align_h_fill, align_v_fill, 0, 0, 0, 8, 0, "Find it note");
	b.ADD_text(bind_string(&note_), body_style(7));
	b.END_frame();
	b.END_squisher();
	b.END_col();

	b.pack_fill();
	b.START_v_scroll_controller();
	b.START_col(align_h_fill, align_top, "Installations available");
	b.PROP_row_col_set_padding(0, 0, 0, 0, 4);
	// All ten rows are built up front. get_control_value collapses the squishers past the end of
	// all_skysuites, and pre_per_frame fills in the labels. Radio value i + 1 stands for row i,
	// matching get_selected_rad_btn.
	for (int i = 0; i < id_rows; ++i) {
		b.START_squisher(id_row + i);
		b.START_frame(align_left, align_v_center, "Radio btn packer");
		b.ADD_radio_button_std_text("", 0, i + 1, body_style(3), "focus_res_radio.png");
		// Kept so pre_per_frame can relabel the row; if the last widget is not a basic button the
		// pointer is null and that row is never relabelled.
		rows_[i] = dynamic_cast<gui_basic_button*>(b.last());
		b.END_frame();
		b.END_squisher();
	}
	b.END_col();
	b.END_scroll_controller();
	b.END_packer();
	b.finish();
}

float ins_ui_pick_dest::get_control_value(int id)
{
	// Row squishers: id 12 + i is open only when installation i exists. With three found, rows 12
	// to 14 are open and 15 to 21 are collapsed.
	if (id >= id_row && id < id_row + id_rows)
		return static_cast<size_t>(id - id_row) < all_skysuites.size() ? 1.0f : 0.0f;
	if (id == id_top || id == id_bottom)
		return all_skysuites.size() == 1 ? float(child_one) : float(child_many);
	if (id == id_note)
		return note_.empty() ? 0.0f : 1.0f;
	return 0.0f;
}

void ins_ui_pick_dest::pre_per_frame()
{
	// An empty answer changes nothing.
	if (chooser_.poll() && !chooser_.answer().empty())
		found_folder(chooser_.answer().c_str());
	for (int i = 0; i < id_rows; ++i) {
		std::string label;
		if (static_cast<size_t>(i) < all_skysuites.size()) {
			label = all_skysuites[i];
			set_path_to_os_native_dirchars(label);
		}
		// A label is set only when its text differs, so rows are not rewritten every frame; rows
		// past the list get an empty label.
		if (rows_[i] && label != labels_[i]) {
			labels_[i] = label;
			rows_[i]->set_all_label(label);
		}
	}
}

int ins_ui_pick_dest::get_selected_rad_btn(int group)
{
	if (group != 0)
		return -1;
	// Radio values are 1-based. A selection that is not in the list returns one past the last row,
	// so no row shows as chosen; with three copies that value is 4.
	for (size_t i = 0; i < all_skysuites.size(); ++i)
		if (all_skysuites[i] == *selected_)
			return static_cast<int>(i) + 1;
	return static_cast<int>(all_skysuites.size()) + 1;
}

void ins_ui_pick_dest::set_selected_rad_btn(int group, int value)
{
	// Values outside 1..size are ignored and the selection stays as it was.
	if (group == 0 && value >= 1 && static_cast<size_t>(value) <= all_skysuites.size())
		*selected_ = all_skysuites[value - 1];
}

void ins_ui_pick_dest::btn_command_received(int id)
{
	// A row's radio value, 1 to 10, arriving as a command selects that row; values past the list
	// are ignored by set_selected_rad_btn.
	if (id >= 1 && id <= id_rows) {
		set_selected_rad_btn(0, id);
		return;
	}
	if (id != cmd_find_it)
		return;
	// When this returns false no chooser is started; it receives note_ and the command-line hint.
	if (!body_folder_chooser_ready(note_, tr("A copy that is not listed can also be named on the command line: "
	                                          "skyvane-installer -path FOLDER")))
		return;
	// Its own process: the window keeps drawing, and the answer arrives in a later frame.
	chooser_.start(tr("Select Skyvane 11").c_str(), selected_->c_str());
}

void ins_ui_pick_dest::found_folder(const char* chosen)
{
	if (!chosen)
		return;
	// Restored if no installation is found along the path.
	const std::string before = *selected_;
	std::string path = chosen;
	const std::string shown = path;
	// Every tested path ends in "/": "C:/Sky" becomes "C:/Sky/", while the root "/" stays as it
	// is.
	if (path != "/" && (path.empty() || path.back() != '/'))
		path += '/';
	// A folder inside an installation (its application, say) finds the installation around it.
	for (;;) {
		// Found: register it, rebuild all_skysuites so the new copy gets a row, and select it.
		if (path_is_to_a_sim(path)) {
			UTL_register_skyvane(path);
			UTL_locate_all_skyvanes(all_skysuites);
			*selected_ = path;
			return;
		}
		std::string parent;
		get_path_with_path(parent, path.size() > 1 ? path.substr(0, path.size() - 1) : path);
		// The climb ends at the top, where there is no parent or the parent is the path itself.
		if (parent.empty() || parent == path)
			break;
		path = parent;
	}
	*selected_ = before;
	// Nothing up the chain was an installation; the alert shows the folder as it was chosen,
	// before the "/" was added.
	RADAVI_alert(tr("You selected the folder path:"), shown,
	             tr("But it does not appear to be an installed copy of Skyvane 11."),
	             tr("Please be sure to select the folder that contains the Skyvane application."), alert_mode_warning);
}
