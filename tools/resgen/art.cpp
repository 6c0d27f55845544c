/*
 * Finds the drawing function for an image or cursor name across the four family tables, and uses
 * it to render every entry of k_art_images and k_art_cursors to PNG files. art_render sizes the
 * canvas to one cell of the image's grid (w / columns by h / rows) with columns × rows cells at
 * the given scale, then runs the drawer on it. art_write_all renders each image at scales 1 and 2
 * and each cursor at scale 1. It reports names with no drawer and failed writes on stderr and
 * keeps going.
 */
#include "art.h"

#include <cstdio>

// Searches the tables in the order listed, one entry at a time, and returns the first match. A
// name present in two families therefore resolves to the earlier one.
art_drawer art_drawer_for(const std::string& name)
{
	const struct {
		const art_entry* e;
		int n;
	} families[] = {{k_art_controls, k_art_controls_count},
	                {k_art_theme, k_art_theme_count},
	                {k_art_brand, k_art_brand_count},
	                {k_art_cursor_drawers, k_art_cursor_drawers_count}};
	for (const auto& f : families)
		for (int i = 0; i < f.n; ++i)
			if (name == f.e[i].name)
				return f.e[i].draw;
	return nullptr;
}

canvas art_render(const art_image_info& info, int scale)
{
	// Integer division gives the cell size. For example, w 64 with 4 columns gives cells 16 wide.
	canvas c(info.w / info.columns, info.h / info.rows, scale, info.columns, info.rows);
	// An unknown name leaves the canvas blank instead of failing.
	if (art_drawer d = art_drawer_for(info.name))
		d(c);
	return c;
}

canvas art_render_cursor(const art_cursor_info& info)
{
	canvas c(info.w, info.h, 1);
	if (art_drawer d = art_drawer_for(info.name))
		d(c);
	return c;
}

std::string art_2x_name(const std::string& name)
{
	const size_t dot = name.rfind('.');
	return dot == std::string::npos ? name + "@2x" : name.substr(0, dot) + "@2x" + name.substr(dot);
}

bool art_write_all(const std::string& dir)
{
	bool ok = true;
	// Captures ok by reference, so one failed write makes the result false while the remaining
	// files are still attempted.
	auto put = [&](const canvas& c, const std::string& name) {
		if (!c.write_png(dir + name)) {
			fprintf(stderr, "sky_resgen: could not write %s%s\n", dir.c_str(), name.c_str());
			ok = false;
		}
	};
	for (const art_image_info& i : k_art_images) {
		// A name with no drawer counts as a failure and writes neither its plain nor its "@2x"
		// file.
		if (!art_drawer_for(i.name)) {
			fprintf(stderr, "sky_resgen: no drawing for %s\n", i.name);
			ok = false;
			continue;
		}
		put(art_render(i, 1), i.name);
		put(art_render(i, 2), art_2x_name(i.name));
	}
	for (const art_cursor_info& i : k_art_cursors) {
		if (!art_drawer_for(i.name)) {
			fprintf(stderr, "sky_resgen: no drawing for %s\n", i.name);
			ok = false;
			continue;
		}
		put(art_render_cursor(i), i.name);
	}
	return ok;
}
