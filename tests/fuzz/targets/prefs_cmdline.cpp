// The command line and the preference file together, as start-up meets them: the input is the
// arguments (one a line) up to its first NUL byte, then the preference file. What was read is
// written back and read again without the command line: it must come back unchanged.
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <cstring>

#include "engine/readers/server_list_reader.h"
#include "core/shell/settings/UTL_cmdline.h"
#include "core/shell/settings/lang_setting.h"
#include "core/shell/settings/pref_class.h"
#include "core/shell/settings/proxy_setting.h"
#include "core/shell/settings/stg.h"

namespace {

struct state {
	int lang = 0;
	int beta = 0;
	std::string proxy;
	bool operator==(const state& o) const { return lang == o.lang && beta == o.beta && proxy == o.proxy; }
};

state now()
{
	state s;
	s.lang = UTL_get_lang_index();
	s.beta = stg.get_beta;
	UTL_get_proxy_host(s.proxy);
	return s;
}

void reset()
{
	cmdline.clear();
	UTL_set_lang_index(0);
	stg.get_beta = 0;
	UTL_set_proxy_host("");
	pref_set_file_path("");
}

}  // namespace

int fuzz_prefs_cmdline(const uint8_t* data, size_t size)
{
	fuzz_begin();
	reset();
	const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
	const size_t args_len = nul ? static_cast<size_t>(nul - data) : size;

	std::vector<std::string> args{"skyvane-installer"};
	std::string arg;
	for (size_t i = 0; i <= args_len; ++i) {
		if (i == args_len || data[i] == '\n') {
			args.push_back(arg);
			arg.clear();
		} else {
			arg.push_back(static_cast<char>(data[i]));
		}
	}
	std::vector<const char*> argv;
	for (const std::string& a : args)
		argv.push_back(a.c_str());
	cmdline.parse(static_cast<int>(argv.size()), argv.data());

	const std::string file = nul ? fuzz_write("Skyvane Installer.prf", nul + 1, size - args_len - 1)
	                             : fuzz_write("Skyvane Installer.prf", nullptr, 0);
	fuzz_until_fatal([&] {
		pref_set_file_path(file);
		pref_class::IO_set(pref_type_installer, 0);

		UTL_server_info_list list;
		list.servers.push_back({"127.0.0.1:8080", "/mirror/", "first"});
		server_list_apply_overrides(list);
		fuzz_check(list.servers.size() >= 1 && list.servers.size() <= 2u + server_list_max_clones);
		for (const UTL_server_info& s : list.servers)
			fuzz_check(!s.host.empty() && s.path.compare(0, 1, "/") == 0);

		// A line break inside a value cannot be stored in a one-line-per-value file.
		const state read = now();
		if (read.proxy.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
			return;
		const std::string again = fuzz_scratch() + "again.prf";
		pref_set_file_path(again);
		pref_class::IO_set(pref_type_installer, 1);
		cmdline.clear();
		UTL_set_proxy_host("");
		stg.get_beta = -7;
		UTL_set_lang_index(-7);
		pref_class::IO_set(pref_type_installer, 0);
		fuzz_check(now() == read);
	});
	reset();
	return 0;
}
