#pragma once
// The unattended mode's options, read from the command line once.
#include <string>
#include <vector>

#include "engine/plan/file_conflict_seam.h"

struct unattended_options {
	int choice = -1;  // --choice=N, -1 when not given
	bool accept_eula = false;
	std::string dest_parent;                                  // --dest_parent=FOLDER/
	std::string dest_name;                                    // --dest_name=NAME
	std::string regions = "default";                          // default | all | none | R,R,...
	std::vector<int> region_list;                             // the numbers of R,R,...
	file_conflict_answer_t on_modified = file_conflict_keep;  // the changed-file question's button
	bool on_error_continue = false;                           // --on_error=continue
	bool launch = false;
	bool send_analytics = false;
	double disc_wait = 600;  // seconds
	double net_wait = 600;   // seconds with every download server failing
};

// Fills out from the global command line; false with a message for a value it cannot use.
bool unattended_read_options(unattended_options& out, std::string& problem);
