#pragma once
// Runs a command line through /bin/sh, with one quoting rule for the words put into it.
//
//   std::string out;
//   int rc = run_shell("ls " + shell_quote(dir), &out);
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

// A word the shell takes as it is, whatever it holds.
inline std::string shell_quote(const std::string& word)
{
	std::string out = "'";
	for (char c : word)
		out += c == '\'' ? std::string("'\\''") : std::string(1, c);
	return out + "'";
}

// The words quoted and joined by blanks.
inline std::string shell_words(const std::vector<std::string>& words)
{
	std::string out;
	for (const std::string& w : words)
		out += (out.empty() ? "" : " ") + shell_quote(w);
	return out;
}

// The exit status of cmd (-1 when it did not start or did not exit); its standard output is
// added to out when given, dropped otherwise.
inline int run_shell(const std::string& cmd, std::string* out = nullptr)
{
	FILE* p = popen(cmd.c_str(), "r");
	if (!p)
		return -1;
	char buf[4096];
	size_t n;
	while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
		if (out)
			out->append(buf, n);
	const int st = pclose(p);
	return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}
