#pragma once
// The interface art that sky_resgen draws, with the facts the toolkit needs to draw it.
// Self-contained (no includes) so that toolkit code and tests can read the same table.
//
// Sizes are logical units; the plain file is drawn at one pixel per unit, the "@2x" file at
// exactly twice the pixels (density 2). Sprite cells: `columns` x `rows` equal cells, rows
// counted from the BOTTOM of the image as gui_plot_resource counts them, so frame k of a
// vertical stack is row k. A nine-sliced axis keeps caps of round(cell size / 3) units (the
// renderer's rule), and the art keeps every corner, arrow and fade inside those caps.

struct art_image_info {
	const char* name;
	int w, h;             // logical size of the whole image
	int columns, rows;    // sprite cells
	bool nine_h, nine_v;  // stretched along this axis by nine-slicing
};

// Frames of the action-button images (button_*.png), bottom row first.
enum art_button_frame { art_btn_idle = 0, art_btn_pressed = 1, art_btn_hover = 2, art_btn_disabled = 3 };
constexpr int k_art_button_frames = 4;
// Background frame for each button phase 0..6 (idle, pressed, hovered, on, on pressed,
// disabled, disabled on) of an action button built on a button_*.png image.
constexpr int k_art_button_phase_frames[7] = {0, 1, 2, 0, 1, 3, 3};

// Frames of the six-frame toggle stacks (dg_checkbox.png, dg_radiobutton*.png,
// button_rad_v11_dropdown.png), matching the builder's phase frames 2, 4, 3, 5, 0, 1, 0:
// 0 on and dimmed (on pressed, disabled on), 1 off and dimmed (disabled off), 2 off,
// 3 off hovered, 4 off pressed, 5 on.
constexpr int k_art_toggle_frames = 6;
constexpr int k_art_toggle_phase_frames[7] = {2, 4, 3, 5, 0, 1, 0};

// fill_box_text*.png: row 0 the field as drawn, row 1 the same field with a focused border.
// scroll_btn_v.png: row 0 the down arrow, row 1 the up arrow (as they sit on screen).
// scroll_btn_h.png: column 0 the left arrow, column 1 the right arrow.
// floating_window.png: column 0 the close button, column 1 the collapse button.
// disclose.png: column 0 closed (points right), column 1 open (points down).
// splitter_v.png is the bar between side-by-side panes; splitter_h.png between stacked ones.

constexpr art_image_info k_art_images[] = {
    // Buttons: four-frame stacks, nine-sliced both ways.
    {"button_minor.png", 24, 112, 1, 4, true, true},                 // primary: Continue, menu rows
    {"button_minor_disableable.png", 24, 112, 1, 4, true, true},     // primary with an outlined disabled frame
    {"button_tertiary.png", 24, 112, 1, 4, true, true},              // secondary: Back, Cancel
    {"button_tertiary_disableable.png", 24, 112, 1, 4, true, true},  // secondary with an outlined disabled frame
    {"button_settings_gray.png", 24, 96, 1, 4, false, false},        // the Settings gear, icon button
    // Focus rings: drawn over the widget's bounds grown by 2 units.
    {"focus_res_major.png", 24, 24, 1, 1, true, true},
    {"focus_res_minor.png", 24, 24, 1, 1, true, true},
    {"focus_res_tertiary.png", 24, 24, 1, 1, true, true},
    {"focus_res_tertiary_glow_only.png", 24, 24, 1, 1, true, true},
    {"focus_res_checkbox.png", 24, 24, 1, 1, true, true},
    {"focus_res_radio.png", 24, 24, 1, 1, true, true},
    {"focus_res_square.png", 24, 24, 1, 1, true, true},
    // Check boxes and radio buttons: six-frame stacks at natural size.
    {"dg_checkbox.png", 16, 96, 1, 6, false, false},
    {"dg_radiobutton.png", 16, 96, 1, 6, false, false},
    {"dg_radiobutton_large.png", 20, 120, 1, 6, false, false},
    // Drop-down: the closed and open button (arrow in the right cap), the popup's bottom cap,
    // the list row (six-frame radio stack) and the list separator.
    {"dropdown.png", 96, 28, 1, 1, true, false},
    {"dropdown_expanded.png", 96, 28, 1, 1, true, false},
    {"dropdown_expanded_bottom.png", 24, 8, 1, 1, true, false},
    {"button_rad_v11_dropdown.png", 24, 144, 1, 6, true, true},
    {"dropdown_popup_separator.png", 24, 9, 1, 1, true, false},
    // Edit fields: two cells, nine-sliced both ways.
    {"fill_box_text.png", 24, 48, 1, 2, true, true},
    {"fill_box_text_spacious.png", 24, 64, 1, 2, true, true},
    // Slider and progress bar: track, filled part, hollow thumb.
    {"slider_bg_graph.png", 24, 8, 1, 1, true, false},
    {"slider_fg_h_hover.png", 24, 8, 1, 1, true, false},
    {"slider_handle_empty.png", 16, 16, 1, 1, false, false},
    // The theme g_pln_theme, in its order.
    {"scroll_btn_v.png", 14, 28, 1, 2, false, false},
    {"scroll_btn_h.png", 28, 14, 2, 1, false, false},
    {"scrollbar_v.png", 14, 42, 1, 1, false, true},
    {"scrollbar_h.png", 42, 14, 1, 1, true, false},
    {"scrollbar_thumb_v.png", 14, 30, 1, 1, false, true},
    {"scrollbar_thumb_h.png", 30, 14, 1, 1, true, false},
    {"scrollbar_corner.png", 14, 14, 1, 1, false, false},
    {"disclose.png", 24, 12, 2, 1, false, false},
    {"splitter_v.png", 8, 24, 1, 1, false, true},
    {"splitter_h.png", 24, 8, 1, 1, true, false},
    // Separators, help-tip anchors, icons, logo, loading background.
    {"separator_hor_tight.png", 24, 1, 1, 1, true, false},
    {"floating_window.png", 40, 20, 2, 1, false, false},          // title-bar buttons: close, collapse
    {"help_tip_anchor.png", 10, 4, 1, 1, false, false},           // under the tip, points down
    {"help_tip_anchor_inverted.png", 10, 4, 1, 1, false, false},  // over the tip, points up
    {"icon_check_sm.png", 12, 12, 1, 1, false, false},
    {"logo_ins.png", 168, 36, 1, 1, false, false},
    {"image_background_screenshot_ins.png", 800, 600, 1, 1, false, false},
};
constexpr int k_art_image_count = sizeof(k_art_images) / sizeof(k_art_images[0]);

// Mouse cursors: "mc_<type>.png" at one pixel per unit only (the cursor loader opens the exact
// name); hot spots in image pixels, x from the left, y from the bottom row.
struct art_cursor_info {
	const char* name;
	int w, h;
	int hot_x, hot_y;
};

constexpr art_cursor_info k_art_cursors[] = {
    {"mc_rot1.png", 62, 28, 31, 14},
    {"mc_rot1_lft.png", 30, 28, 15, 14},
    {"mc_rot1_rgt.png", 30, 28, 15, 14},
    {"mc_rot2.png", 62, 36, 31, 18},
    {"mc_rot2_lft.png", 30, 36, 15, 18},
    {"mc_rot2_rgt.png", 30, 36, 15, 18},
    {"mc_rot3.png", 64, 46, 32, 23},
    {"mc_rot3_lft.png", 32, 46, 16, 23},
    {"mc_rot3_rgt.png", 32, 46, 16, 23},
    {"mc_up_dn.png", 18, 48, 9, 24},
    {"mc_dn.png", 18, 28, 9, 4},
    {"mc_up.png", 18, 24, 9, 19},
    {"mc_lft_rgt.png", 64, 18, 32, 9},
    {"mc_lft.png", 32, 16, 19, 8},
    {"mc_rgt.png", 32, 16, 12, 8},
    {"mc_button.png", 30, 26, 15, 19},
    {"mc_handle.png", 24, 24, 12, 18},
    {"mc_butn_up.png", 32, 32, 16, 11},
    {"mc_butn_dn.png", 32, 32, 16, 18},
    {"mc_four_arrows.png", 40, 40, 20, 20},
    {"mc_splitter_h.png", 32, 32, 16, 17},
    {"mc_splitter_v.png", 32, 32, 16, 17},
    {"mc_handle_dragging.png", 24, 24, 12, 18},
};
constexpr int k_art_cursor_count = sizeof(k_art_cursors) / sizeof(k_art_cursors[0]);
