#pragma once
// Puts the program's command line in place as start-up would see it: args after the program name.
#include <string>
#include <vector>

#include "core/shell/settings/UTL_cmdline.h"

inline void set_cmdline(std::vector<std::string> args)
{
	args.insert(args.begin(), "skyvane-installer");
	std::vector<const char*> argv;
	for (const std::string& a : args)
		argv.push_back(a.c_str());
	cmdline.clear();
	cmdline.parse(static_cast<int>(argv.size()), argv.data());
}
