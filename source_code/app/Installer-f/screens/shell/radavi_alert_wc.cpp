#include "app/Installer-f/screens/shell/radavi_alert_wc.h"

#include "core/GUI/builder/gui_builder.h"
#include "core/GUI/control/gui_modal.h"
#include "app/Installer-f/screens/shell/radavi_language_wc.h"
#include "core/GUI/screen_kit/ui_screen_helpers.h"
#include "core/GUI/theme/gui_theme.h"
#include "core/platform/input/WIN_keys.h"
#include "core/platform/system/WIN_open_url.h"
#include "core/platform/wmgr/wmgr_hooks.h"
#include "core/platform/wmgr/wmgr_wins.h"
#include "core/shell/shell/RADAVI_shell.h"
#include "core/shell/shell/alert.h"
#include "core/shell/text/translate.h"

namespace {
enum { id_main = 0, id_learn_more = 1, id_first_line = 2 };
// The legacy window number the alert runs in.
const int k_alert_window = 994;

radavi_alert_wc* s_alert = nullptr;
radavi_language_wc* s_language = nullptr;
std::string s_built_title;  // the alert's title in the language it was built in

bool s_showing = false;  // an alert or the language choice is on the screen

// The alerts are built at start-up, before the language is loaded; a title that no longer reads
// as the current translation means both are built again in the language now in use. Neither is
// on the screen then, so the old ones go at once: an alert raised as the program ends (the
// preferences not saved) would leave them for a frame that never comes.
void rebuild_if_language_changed(const gui_widget_controller* root)
{
	if (s_showing || root == s_alert || root == s_language || s_built_title == tr("BE ADVISED"))
		return;
	delete s_alert;
	delete s_language;
	s_alert = new radavi_alert_wc();
	s_language = new radavi_language_wc();
}

bool starts_with(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

bool show_in_window(const std::string lines[4], RADAVI_alert_mode_t mode, const std::string& location)
{
	gui_widget_controller* old_root = gui_widget_controller::get_root_controller();
	if (!s_alert || !s_language || !old_root)
		return false;  // no window yet: the platform's alert
	if (const auto reset_gl = wmgr_render().reset_state)
		reset_gl();
	rebuild_if_language_changed(old_root);
	s_alert->reset();
	s_alert->set_strings(lines[0], lines[1], lines[2], lines[3], mode == alert_mode_fatal_loc ? location : "");
	s_language->reset();
	// Mode 0 is the language choice.
	gui_synchronous_widget_controller* shown =
	    mode == alert_mode_lang ? static_cast<gui_synchronous_widget_controller*>(s_language) : s_alert;
	// The screen behind steps aside without being deactivated; a warning brings it back.
	const int number = wins.number;
	const std::pair<float, float> xy(static_cast<float>(wins.offset_x), static_cast<float>(wins.offset_y));
	wins.start_win(k_alert_window, wmgr_loop_enter);
	s_showing = true;
	gui_run_modal(shown);
	s_showing = false;
	if (mode != alert_mode_fatal && mode != alert_mode_fatal_loc)
		restore_from_modal_state(number, xy, old_root);
	s_alert->reset();
	return true;
}
}  // namespace

radavi_alert_wc::radavi_alert_wc() : gui_synchronous_widget_controller("RADAVI alert WC")
{
	reset();
	gui_builder b(this, &g_pln_theme, 1.0f);
	s_built_title = tr("BE ADVISED");
	ui_screen_helpers::START_centered_window(b, s_built_title, "", id_main, tr("Learn More"), id_learn_more, "", -1);
	b.START_v_scroll_controller();
	b.START_col(align_h_fill, align_top, "Alert lines");
	b.PROP_row_col_set_padding(0, 0, 0, 0, 8);
	for (int i = 0; i < 5; ++i) {
		b.START_squisher(id_first_line + i);
		b.ADD_text(id_first_line + i, static_cast<gui_font_style>(3));
		b.END_squisher();
	}
	b.END_col();
	b.END_scroll_controller();
	ui_screen_helpers::END_centered_window(b);
	b.finish();
}

void radavi_alert_wc::reset()
{
	for (std::string& l : lines_)
		l.clear();
	link_.clear();
	button_ = tr("Understood");
	done_ = false;
	quitting_at_start_ = sim_is_done;
}

void radavi_alert_wc::set_strings(const std::string& s2, const std::string& s3, const std::string& s4,
                                  const std::string& s5, const std::string& s6)
{
	const std::string in[5] = {s2, s3, s4, s5, s6};
	for (int i = 0; i < 5; ++i)
		lines_[i] = in[i];
	std::string& fourth = lines_[3];
	if (starts_with(fourth, "http://")) {
		link_ = fourth;
		fourth.clear();
	} else if (fourth.size() >= 4 && starts_with(fourth, "[ ") && fourth.compare(fourth.size() - 2, 2, " ]") == 0) {
		button_ = fourth.substr(2, std::min<size_t>(fourth.size() - 4, 199));
		fourth.clear();
	}
}

// A quit asked for while the alert shows (the window closed) ends it too; one asked for before
// (an alert raised during shutdown) does not, or the user would never see it.
bool radavi_alert_wc::is_done() { return done_ || (sim_is_done && !quitting_at_start_); }

void radavi_alert_wc::get_text(int id, std::string& out)
{
	if (id == id_main)
		out = button_;
	else if (id >= id_first_line && id < id_first_line + 5)
		out = lines_[id - id_first_line];
	else
		gui_synchronous_widget_controller::get_text(id, out);
}

float radavi_alert_wc::get_control_value(int id)
{
	if (id == id_learn_more)
		return link_.empty() ? 0.0f : 1.0f;
	if (id >= id_first_line && id < id_first_line + 5)
		return lines_[id - id_first_line].empty() ? 0.0f : 1.0f;
	return 0;
}

void radavi_alert_wc::btn_command_received(int id)
{
	if (id == id_learn_more && !link_.empty())
		WIN_open_url(link_.c_str());
	done_ = true;
}

int radavi_alert_wc::handle_keyboard_input(int ch, int vkey, int flags)
{
	if ((flags & gui_key_down) && (WIN_is_return_vkey(vkey) || vkey == 27)) {
		btn_command_received(id_main);
		return 1;
	}
	return gui_synchronous_widget_controller::handle_keyboard_input(ch, vkey, flags);
}

void prep_gui_radavi_alerts()
{
	if (!s_alert)
		s_alert = new radavi_alert_wc();
	if (!s_language)
		s_language = new radavi_language_wc();
	alert_set_gui(show_in_window);
}

radavi_alert_wc* gui_radavi_alert() { return s_alert; }
radavi_language_wc* gui_radavi_language() { return s_language; }
