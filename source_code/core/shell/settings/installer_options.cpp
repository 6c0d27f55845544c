/*
 * Holds the installer's options in one table indexed by installer_option_id and renders that table
 * as a help section. Two compile-time checks keep exactly one row per id, each at its id's index,
 * so installer_option_info can index the array directly and installer_option_name, which
 * UTL_cmdline uses, always lands on a real row. installer_options_help walks the rows in order,
 * starts a heading each time the section changes, and finishes with the exit statuses.
 */
#include "core/shell/settings/installer_options.h"

#include <cstdio>
#include <iterator>

namespace {

// installer_options_help compares sections by pointer, so the rows of a section share these
// constants; the same heading text stored twice would count as two sections.
constexpr const char* k_unattended = "Unattended mode";
constexpr const char* k_hosts = "Vendor hosts and mirrors (also with the window)";
constexpr const char* k_trust = "Release signatures (also with the window)";
constexpr const char* k_run = "Running";
constexpr const char* k_window = "The window";

// A heading is printed whenever a row's section differs from the previous row's, so a section
// whose rows are split by another section prints its heading once for each run of rows.
constexpr installer_option k_table[] = {
    {opt_unattended, k_unattended, "--unattended", "",
     "no window: steps and progress go to standard output; Continue is pressed"},
    {opt_choice, k_unattended, "--choice", "N", "the menu row (from 0) to take on a menu screen"},
    {opt_accept_eula, k_unattended, "--accept_eula", "", "accept the licence (a new installation needs it)"},
    {opt_dest_parent, k_unattended, "--dest_parent", "FOLDER/", "parent folder of a new installation"},
    {opt_dest_name, k_unattended, "--dest_name", "NAME", "folder name of a new installation"},
    {opt_regions, k_unattended, "--regions", "default|all|none|R,R,...", "scenery regions (numbers 0 to 20)"},
    {opt_on_modified, k_unattended, "--on_modified", "keep|replace|cancel",
     "answer to every changed-file question (default keep)"},
    {opt_on_error, k_unattended, "--on_error", "continue|stop", "answer after an install error (default stop)"},
    {opt_launch, k_unattended, "--launch", "", "start the simulator at the end instead of quitting"},
    {opt_send_analytics, k_unattended, "--send_analytics", "", "send anonymous usage data (not sent without it)"},
    {opt_disc_wait, k_unattended, "--disc_wait", "SECONDS", "longest wait for a requested disc (default 600)"},
    {opt_net_wait, k_unattended, "--net_wait", "SECONDS",
     "longest time in which no download server delivers a byte (default 600)"},
    {opt_lookup_host, k_hosts, "--lookup_host", "HOST[:PORT]", "the lookup server (server list, web pages)"},
    {opt_analytics_host, k_hosts, "--analytics_host", "HOST[:PORT]", "where usage data is sent"},
    {opt_analytics_id, k_hosts, "--analytics_id", "ID", "the usage data's tracking id"},
    {opt_vendor_site, k_hosts, "--vendor_site", "HOST", "the vendor web site named on screens"},
    {opt_support_email, k_hosts, "--support_email", "ADDRESS", "the support address named on screens"},
    {opt_server, k_hosts, "--server", "HOST[:PORT]/PATH/", "use only this mirror server"},
    {opt_add_server, k_hosts, "--add_server", "HOST[:PORT]/PATH/", "add this mirror to the server list's"},
    {opt_server_clone, k_hosts, "--server_clone", "N", "download from N more copies of the first mirror"},
    {opt_install_name, k_hosts, "--install_name", "NAME", "the release folder on the mirrors"},
    {opt_trusted_key, k_trust, "--trusted_key", "FILE",
     "also trust the Ed25519 public keys (PEM) in FILE for release signatures"},
    {opt_require_signature, k_trust, "--require_signature", "",
     "refuse a server list or release without a valid signature (preference _require_signature=1)"},
    {opt_os, k_run, "--os", "ALL|APL|IBM|LIN", "whose operating system's files to install (default LIN)"},
    {opt_log_path, k_run, "--log_path", "FILE", "write the log here instead of the desktop folder"},
    {opt_num_workers, k_run, "--num_workers", "N", "number of worker threads (1 to 32)"},
    {opt_scale, k_window, "--scale", "1|2",
     "display scale, over GDK_SCALE, Xft.dpi and the display's DPI (2 needs a screen over 1680 x 1260)"},
    {opt_max_rate, k_run, "--max_rate", "KB/s",
     "download speed limit, every server together (0: none); kept in the preferences"},
};

// Stops the build when a row is added or removed without the enum being changed to match.
static_assert(std::size(k_table) == opt_count, "one row per installer_option_id");

// Evaluated at compile time: row i must carry id i, so the order of the rows follows the enum.
constexpr bool rows_in_id_order()
{
	for (int i = 0; i < opt_count; ++i)
		if (k_table[i].id != i)
			return false;
	return true;
}
static_assert(rows_in_id_order(), "the table is indexed by installer_option_id");

const char* const k_exit_statuses =
    "Exit statuses:\n"
    "  0    done, also when the installation was already up to date\n"
    "  1    the final step reports an error (also after --on_error=stop), a step cannot go on by\n"
    "       itself, a wait ran out, an option value is wrong, or there is no display for the window\n"
    "  3    a question's answer cancelled the run (--on_modified=cancel)\n";

}  // namespace

// No range check: id must be below opt_count.
const installer_option& installer_option_info(installer_option_id id) { return k_table[id]; }

std::string installer_options_help()
{
	// The -path argument is written out here by hand; the table does not hold it.
	std::string out =
	    "\nSkyvane Installer options (each given as --option=value, one argument):\n"
	    "  -path FOLDER/               update (or add scenery to) the installation in FOLDER\n";
	// Starts as null so that the first row always opens a heading.
	const char* section = nullptr;
	for (const installer_option& o : k_table) {
		if (section != o.section) {
			section = o.section;
			out += std::string("\n") + section + ":\n";
		}
		// A switch, whose value text is empty, is shown bare; otherwise "=" and the placeholder
		// follow, as in "--choice=N".
		std::string left = std::string("  ") + o.name + (*o.value ? std::string("=") + o.value : std::string());
		// A row longer than the buffer is cut short by snprintf.
		char line[512];
		// A left part under 30 characters gets its help padded to column 30 on the same line; "
		// --add_server=HOST[:PORT]/PATH/" has 32 characters, so its help goes on the next line
		// after 30 blanks.
		if (left.size() < 30)
			std::snprintf(line, sizeof line, "%-30s%s\n", left.c_str(), o.help);
		else
			std::snprintf(line, sizeof line, "%s\n%-30s%s\n", left.c_str(), "", o.help);
		out += line;
	}
	// A blank line, then the exit statuses.
	return out + "\n" + k_exit_statuses;
}
