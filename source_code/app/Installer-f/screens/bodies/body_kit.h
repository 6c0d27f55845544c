#pragma once
// What the step bodies share: font styles by number and the maker's web pages.
#include <string>

#include "core/OGL/font/OGL_font_table.h"

inline gui_font_style body_style(int s) { return static_cast<gui_font_style>(s); }

// Opens a page under the lookup server's folder in the browser (what the browser makes of it is
// its own business).
void body_open_vendor_page(const char* page);

// Whether a folder chooser can run; when none is installed, note says which program to install
// (followed by what_else), otherwise note is cleared.
bool body_folder_chooser_ready(std::string& note, const std::string& what_else);
