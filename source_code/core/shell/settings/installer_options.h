#pragma once
// This installer's own command-line options, beyond those of the product family's usage text.
// The code that reads an option names it through this table, and --help prints the table, so an
// option cannot exist without being documented.
#include <string>

enum installer_option_id {
	opt_unattended,
	opt_choice,
	opt_accept_eula,
	opt_dest_parent,
	opt_dest_name,
	opt_regions,
	opt_on_modified,
	opt_on_error,
	opt_launch,
	opt_send_analytics,
	opt_disc_wait,
	opt_net_wait,
	opt_lookup_host,
	opt_analytics_host,
	opt_analytics_id,
	opt_vendor_site,
	opt_support_email,
	opt_server,
	opt_add_server,
	opt_server_clone,
	opt_install_name,
	opt_trusted_key,
	opt_require_signature,
	opt_os,
	opt_log_path,
	opt_num_workers,
	opt_scale,
	opt_max_rate,
	opt_count
};

struct installer_option {
	installer_option_id id;
	const char* section;  // heading it is listed under in --help
	const char* name;     // "--" + key, as given on the command line
	const char* value;    // what follows "=", empty for a switch
	const char* help;     // one line
};

const installer_option& installer_option_info(installer_option_id id);
inline const char* installer_option_name(installer_option_id id) { return installer_option_info(id).name; }

// The section --help prints after the family's usage text: the table, then the exit statuses.
std::string installer_options_help();
