#pragma once
// The project's release tools as the tests call them: the release builder, the sample release
// and the sample product, each with its arguments quoted and its output (both streams) kept.
//
//   std::string out;
//   ASSERT_EQ(run_release_tool("make_release.py", {product, root, "--install-name", "R1"}, &out), 0) << out;
#include <string>
#include <vector>

#include "support/process_runner.h"

// A file of the source tree, quoted for the shell.
inline std::string source_path_quoted(const std::string& rel)
{
	return shell_quote(std::string(SKY_SOURCE_DIR) + "/" + rel);
}

// tools/<tool> with args: a .py by python3, a .sh by bash. Its exit status; its standard output
// and error go to out when given.
inline int run_release_tool(const std::string& tool, const std::vector<std::string>& args, std::string* out = nullptr)
{
	const bool python = tool.size() > 3 && tool.compare(tool.size() - 3, 3, ".py") == 0;
	const std::string cmd = std::string(python ? "python3 " : "bash ") + source_path_quoted("tools/" + tool) + " " +
	                        shell_words(args) + " 2>&1";
	return run_shell(cmd, out);
}
