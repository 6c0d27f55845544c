/*
 * Reads the mirror server list into UTL_server_info_list. After the open and header checks,
 * keyword lines fill the release names, installer entries and versions, SERVER entries add
 * mirrors, and ENDOFLIST stops the scan. Command-line options are applied last, so they override
 * the file: an install name replaces all three release names, --server replaces the mirrors,
 * --add_server appends one and --server_clone repeats the first. The list is cleared before
 * anything else, so a failed read returns before any entry or override is added.
 */
#include "engine/readers/server_list_reader.h"

#include "engine/readers/ins_read_open.h"
#include "core/base/files/xmap_class.h"
#include "core/shell/settings/UTL_cmdline.h"
#include "core/base/log/log.h"

#include <cstdlib>

namespace {

const int k_server_list_versions[] = {1100, 0};

void read_entries(xmap_class& m, UTL_server_info_list& list)
{
	// Each branch consumes its line. A keyword not listed skips one line, so unknown lines are
	// ignored.
	while (!m.at_end()) {
		if (m.scan_keyword("BETA"))
			m.TXT_str_scan_eoln(&list.beta_name);
		else if (m.scan_keyword("FINAL"))
			m.TXT_str_scan_eoln(&list.final_name);
		else if (m.scan_keyword("FULL"))
			m.TXT_str_scan_eoln(&list.full_name);
		else if (m.scan_keyword("BETA_INSTALLER_MAC")) {
			m.TXT_str_scan_space(&list.beta_installer_word);
			m.TXT_str_scan_eoln(&list.beta_installer_rest);
		} else if (m.scan_keyword("FINAL_INSTALLER_MAC")) {
			m.TXT_str_scan_space(&list.final_installer_word);
			m.TXT_str_scan_eoln(&list.final_installer_rest);
		} else if (m.scan_keyword("BETA_VERSION")) {
			list.beta_version = m.scan_int();
			m.skip_line();
		} else if (m.scan_keyword("FINAL_VERSION")) {
			list.final_version = m.scan_int();
			m.skip_line();
		} else if (m.scan_keyword("ENDOFLIST", true)) {
			return;
		} else if (m.scan_keyword("SERVER", true)) {
			UTL_server_info s;
			// Three scans to the end of a line take host, path and name in that order.
			m.TXT_str_scan_eoln(&s.host);
			m.TXT_str_scan_eoln(&s.path);
			m.TXT_str_scan_eoln(&s.name);
			list.servers.push_back(std::move(s));
		} else {
			m.skip_line();
		}
	}
}

}  // namespace

bool server_list_split_mirror(const std::string& value, UTL_server_info& out)
{
	// Example: "lookup.example/pub/x" gives host "lookup.example", path "/pub/x" with the slash
	// kept, and the whole value as name. A value with no slash, or one starting with a slash, is
	// refused and out is left unchanged.
	const size_t slash = value.find('/');
	if (slash == std::string::npos || slash == 0)
		return false;
	out.host = value.substr(0, slash);
	out.path = value.substr(slash);
	out.name = value;
	return true;
}

void server_list_apply_overrides(UTL_server_info_list& list)
{
	if (cmdline.has_option(opt_install_name)) {
		const std::string v = cmdline.get_option(opt_install_name);
		if (v.empty()) {
			skyvane_log_write(log_warn, "NET", "Ignoring --install_name without a value");
		} else {
			// One value becomes all three release names. An empty value is ignored instead of
			// blanking them.
			list.final_name = list.beta_name = list.full_name = v;
			skyvane_log_write(log_info, "NET", "Install name set to \"%s\" from the command line", v.c_str());
		}
	}
	// Returns true only for a present, well-formed option, and fills out only in that case.
	auto mirror_option = [](installer_option_id id, UTL_server_info& out) {
		const char* option = installer_option_name(id);
		if (!cmdline.has_option(option))
			return false;
		const std::string v = cmdline.get_option(option);
		if (server_list_split_mirror(v, out))
			return true;
		skyvane_log_write(log_warn, "NET", "Ignoring %s=\"%s\": expected a host, then a path starting with \"/\"",
		                  option, v.c_str());
		return false;
	};
	UTL_server_info s;
	// --server is applied before --add_server, so giving both leaves the replacement mirror plus
	// the added one.
	if (mirror_option(opt_server, s)) {
		list.servers.assign(1, s);
		skyvane_log_write(log_info, "NET", "Mirror server list replaced by %s from the command line", s.name.c_str());
	}
	if (mirror_option(opt_add_server, s)) {
		list.servers.push_back(s);
		skyvane_log_write(log_info, "NET", "Mirror server %s added from the command line", s.name.c_str());
	}
	// Cloning runs after both mirror options, so it copies whichever server is first at that
	// point. With no servers it does nothing.
	if (cmdline.has_option(opt_server_clone) && !list.servers.empty()) {
		// atoi gives 0 for a non-number, and a count of 0 or less adds nothing. Example:
		// --server_clone=3 on servers A, B gives A, B, A, A, A.
		int n = std::atoi(cmdline.get_option(opt_server_clone).c_str());
		if (n > server_list_max_clones) {
			skyvane_log_write(log_warn, "NET", "--server_clone=%d cut to %d copies", n, server_list_max_clones);
			n = server_list_max_clones;
		}
		if (n > 0) {
			// The first server is copied out before insert, since inserting may reallocate the
			// vector a reference would point into.
			const UTL_server_info first = list.servers.front();
			list.servers.insert(list.servers.end(), static_cast<size_t>(n), first);
		}
	}
}

int UTL_read_server_list(const std::string& path, UTL_server_info_list& list)
{
	list.clear();
	xmap_class m(path);
	if (int r = ins_read_check_open(m, "server list", path))
		return r;
	int header = ins_read_ok;
	const int version = ins_read_check_header(m, k_server_list_versions, "SERVERS", "server list", path, &header);
	if (!version)
		return header;
	read_entries(m, list);
	// version is set after the entries, and overrides apply only when the header check has passed.
	list.version = version;
	server_list_apply_overrides(list);
	return ins_read_ok;
}
