/*
 * Turns the global command line into an unattended_options, checking each value as it is read.
 * parse_int is the shared strict number reader, parse_regions splits a comma list through it, and
 * read_seconds handles the two wait options. unattended_read_options starts from the defaults,
 * fills the fields in order and stops at the first value it cannot use, leaving the message in
 * problem.
 */
#include "app/Installer-f/unattended/unattended_options.h"

#include <cerrno>
#include <cstdlib>

#include "core/shell/settings/UTL_cmdline.h"

namespace {
// Accepts only text that strtol reads completely, in base 10, within [lo, hi]. "12x" fails on the
// leftover character and a huge number fails on errno's range error. strtol still skips leading
// whitespace and takes a sign, so " 5" and "+5" pass.
bool parse_int(const std::string& text, long lo, long hi, long& out)
{
	if (text.empty())
		return false;
	char* end = nullptr;
	errno = 0;
	long v = std::strtol(text.c_str(), &end, 10);
	if (errno || *end || v < lo || v > hi)
		return false;
	out = v;
	return true;
}

bool parse_regions(const std::string& text, std::vector<int>& out)
{
	// Every piece between commas must be a number from 0 to 20, so "3,7" gives {3, 7} while "3,,7"
	// or a trailing comma fails on the empty piece. For the last piece comma is npos, and substr
	// clamps the length to the rest of the text.
	out.clear();
	std::string::size_type start = 0;
	while (true) {
		std::string::size_type comma = text.find(',', start);
		long r;
		if (!parse_int(text.substr(start, comma - start), 0, 20, r))
			return false;
		out.push_back(static_cast<int>(r));
		if (comma == std::string::npos)
			return true;
		start = comma + 1;
	}
}

// A wait of at most a week, when the option is given.
bool read_seconds(installer_option_id option, double& out, std::string& problem)
{
	// An absent option leaves out at its default of 600.
	if (!cmdline.has_option(option))
		return true;
	long v;
	// The upper bound 86400 * 7 is 604800 seconds.
	if (!parse_int(cmdline.get_option(option), 0, 86400 * 7, v)) {
		problem = std::string(installer_option_name(option)) + " needs whole seconds";
		return false;
	}
	out = static_cast<double>(v);
	return true;
}
}  // namespace

bool unattended_read_options(unattended_options& out, std::string& problem)
{
	// Reset first so options not given keep their defaults. On failure out is left partly filled.
	out = unattended_options();
	if (cmdline.has_option(opt_choice)) {
		long v;
		if (!parse_int(cmdline.get_option(opt_choice), 0, 1000, v)) {
			problem = "--choice needs a row number from 0";
			return false;
		}
		out.choice = static_cast<int>(v);
	}
	out.accept_eula = cmdline.has_option(opt_accept_eula);
	out.dest_parent = cmdline.get_option(opt_dest_parent);
	// Guarantees the trailing "/" so a folder name can be appended directly; an empty value stays
	// empty.
	if (!out.dest_parent.empty() && out.dest_parent.back() != '/')
		out.dest_parent += '/';
	out.dest_name = cmdline.get_option(opt_dest_name);
	if (out.dest_name.find('/') != std::string::npos) {
		problem = "--dest_name is a folder name, without \"/\"";
		return false;
	}
	if (cmdline.has_option(opt_regions)) {
		out.regions = cmdline.get_option(opt_regions);
		// The three keywords stay as text; only a number list fills region_list.
		if (out.regions != "default" && out.regions != "all" && out.regions != "none" &&
		    !parse_regions(out.regions, out.region_list)) {
			problem = "--regions takes default, all, none or region numbers 0 to 20 separated by commas";
			return false;
		}
	}
	if (cmdline.has_option(opt_on_modified)) {
		std::string v = cmdline.get_option(opt_on_modified);
		if (v == "keep")
			out.on_modified = file_conflict_keep;
		else if (v == "replace")
			out.on_modified = file_conflict_replace;
		else if (v == "cancel")
			out.on_modified = file_conflict_cancel;
		else {
			problem = "--on_modified takes keep, replace or cancel";
			return false;
		}
	}
	if (cmdline.has_option(opt_on_error)) {
		std::string v = cmdline.get_option(opt_on_error);
		if (v != "continue" && v != "stop") {
			problem = "--on_error takes continue or stop";
			return false;
		}
		out.on_error_continue = v == "continue";
	}
	out.launch = cmdline.has_option(opt_launch);
	out.send_analytics = cmdline.has_option(opt_send_analytics);
	// The && stops at the first bad wait, so problem names that option and net_wait is then not
	// read.
	return read_seconds(opt_disc_wait, out.disc_wait, problem) && read_seconds(opt_net_wait, out.net_wait, problem);
}
