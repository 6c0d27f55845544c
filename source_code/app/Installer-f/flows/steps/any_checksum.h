#pragma once
// Work step: checksum the files of the installation folder that the manifest lists, one slice
// per frame. A failure goes to the wizard's last step; Back passes over this step.
#include <string>

#include "app/Installer-f/wizard/wizard_func.h"
#include "core/base/errors/err_code.h"

struct any_checksum_config {
	int want_sim;
	int want_scenery;
	int want_extras;
	int scan_mode;  // 0 reads and hashes every file, 1 only tests that each exists
};

struct any_checksum_msgs {
	std::string title;
	std::string scanning;  // "%1:folder path%"
};

class any_checksum : public wizard_func {
public:
	any_checksum(wizard_collection* owner, const any_checksum_config& config, const any_checksum_msgs& msgs);

	wizard_func* go(wizard_screen& screen) override;
	wizard_func* open() override;
	void close() override;
	bool skip_back() override { return true; }
	wizard_offer offer() override { return {.kind = wiz_offers_work}; }

	int scan_position = 0;
	int running = 0;
	any_checksum_config config;
	any_checksum_msgs msgs;
};

// What a wizard reports of a scan failure. A scan fails on one file only, and the text names it
// whatever the error ("Is a directory: /x/Resources/b.txt"), so the person can find it.
std::string scan_error_text(err_code_t err, const std::string& path);

// The scan of dest_dir_path where a new installation is about to be made: it has no files yet,
// so the scan ends at once. False after a failure, which is logged (the scan is stopped) and
// left in err with the file it concerns in path.
bool scan_new_destination(err_code_t& err, std::string& path);
