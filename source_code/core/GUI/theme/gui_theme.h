#pragma once
// The images a screen's controls take by default.
#include <string>
#include <vector>

class gui_theme {
public:
	explicit gui_theme(const std::vector<std::string>& images) : images_(images) {}
	enum {
		scroll_btn_v,
		scroll_btn_h,
		scrollbar_v,
		scrollbar_h,
		scrollbar_thumb_v,
		scrollbar_thumb_h,
		scrollbar_corner,
		disclose,
		splitter_v,
		splitter_h,
		focus_res
	};
	const std::string& image(int which) const { return images_.at(which); }
	// The focus resource for an interface scale ("@2x"-style names come from the scale helper).
	std::string get_focus_res(float scale) const;

private:
	std::vector<std::string> images_;
};

// The one theme every Installer screen is built with.
extern gui_theme g_pln_theme;
