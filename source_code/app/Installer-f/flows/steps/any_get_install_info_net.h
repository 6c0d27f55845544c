#pragma once
// Work step: fetch the server list and the release manifest (download_directory), then move on
// by itself. A failed fetch stays on the screen with what failed, tries again after a countdown
// or at once on "Try Again", and goes to the wizard's last step only when the host gives up (or
// when trying again cannot help: a refused signature). Back passes over this step.
#include <string>

#include "app/Installer-f/flows/steps/download_directory.h"
#include "app/Installer-f/wizard/wizard_func.h"

struct any_get_install_info_net_msgs {
	std::string title;        // screen heading
	std::string contacting;   // while the server list comes in
	std::string downloading;  // "%1:server name%"
	std::string progress;     // "%1:progress%%"
};

class any_get_install_info_net : public wizard_func {
public:
	any_get_install_info_net(wizard_collection* owner, bool full, bool demo, bool beta_allowed,
	                         const any_get_install_info_net_msgs& msgs);
	~any_get_install_info_net() override;

	wizard_func* go(wizard_screen& screen) override;
	wizard_func* open() override;
	void close() override;
	bool skip_back() override { return true; }
	wizard_offer offer() override;
	void act() override;  // Try Again

	// Seconds before the next try after this many failed ones in a row.
	static double retry_wait_seconds(int failed_tries);

	download_directory* job = nullptr;
	// While waiting to try again: what failed and when the next try starts (application clock).
	err_code_t failed_error = 0;
	std::string failed_server;
	double retry_at = -1;
	int failed_tries = 0;
	int give_up = 0;
	bool full;
	bool demo;
	bool beta_allowed;
	any_get_install_info_net_msgs msgs;
};
