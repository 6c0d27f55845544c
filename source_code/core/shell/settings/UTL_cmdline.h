#pragma once
// The command-line options as a dictionary any part of the program may query.
#include <map>
#include <string>

#include "core/shell/settings/installer_options.h"

// The family's options that other parts of the program read (the usage text lists them).
inline constexpr const char* cmdline_lang = "--lang";                      // =<lang code>
inline constexpr const char* cmdline_missing_strings = "--missing_strings";
inline constexpr const char* cmdline_translate_test = "--translate_test";  // every text as X's

class UTL_cmdline {
public:
	typedef std::map<std::string, std::string> dictionary;

	void init_unix(int argc, const char* const* argv);  // parse, then init_common()
	void init_common();                                 // immediate options: print and exit(0)
	int has_option(const char* key) const;
	std::string get_option(const char* key) const;
	// This installer's own options are named through their table.
	int has_option(installer_option_id id) const { return has_option(installer_option_name(id)); }
	std::string get_option(installer_option_id id) const { return get_option(installer_option_name(id)); }
	void get_options(dictionary& out) const;
	int no_alerts() const;
	void force_no_alerts() { forced_no_alerts_ = 1; }

	// Parsing alone, without the immediate options (tests and init_unix).
	void parse(int argc, const char* const* argv);
	void clear()
	{
		options_.clear();
		forced_no_alerts_ = 0;
	}

private:
	dictionary options_;
	int forced_no_alerts_ = 0;
};

extern UTL_cmdline cmdline;
