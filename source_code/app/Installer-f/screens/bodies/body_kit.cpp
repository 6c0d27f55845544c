/*
 * Opens vendor web pages in the browser, and checks for a folder chooser before a step body offers
 * to browse for a folder.
 */
#include "app/Installer-f/screens/bodies/body_kit.h"

#include "core/platform/system/WIN_open_url.h"
#include "core/platform/system/WIN_pick_folder.h"
#include "core/shell/text/translate.h"
#include "engine/product/vendor_hosts.h"

void body_open_vendor_page(const char* page) { WIN_open_url(vendor_page_url(page).c_str()); }

bool body_folder_chooser_ready(std::string& note, const std::string& what_else)
{
	if (WIN_folder_chooser_name()) {
		note.clear();
		return true;
	}
	// what_else is joined after a space and is not passed through tr here.
	note = tr("No folder chooser is installed. Install zenity or kdialog to browse for a folder.") + " " + what_else;
	return false;
}
