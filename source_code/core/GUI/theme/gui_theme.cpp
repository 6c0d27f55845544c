/*
 * Builds the global theme, whose images follow gui_theme's enum order, and resolves its focus
 * image for an interface scale.
 */
#include "core/GUI/theme/gui_theme.h"

#include "core/OGL/gl/OGL_resource.h"

gui_theme g_pln_theme({"scroll_btn_v.png", "scroll_btn_h.png", "scrollbar_v.png", "scrollbar_h.png",
                       "scrollbar_thumb_v.png", "scrollbar_thumb_h.png", "scrollbar_corner.png", "disclose.png",
                       "splitter_v.png", "splitter_h.png", "focus_res_major.png"});

// at() throws std::out_of_range if the list has no entry at focus_res.
std::string gui_theme::get_focus_res(float scale) const { return gui_scale_res_path(images_.at(focus_res), scale); }
