// The keeper of what the four flows print: each runs unattended against the sample release on a
// loopback nginx, and its standard output, with what changes from run to run masked (paths
// below the test's folder, the port, rates, times, free space, how often progress is printed),
// must equal the transcript kept in tests/app/data/transcripts/<flow>.txt.
//
// After a deliberate change of what a flow prints, write the transcripts anew and read the diff:
//   UPDATE_TRANSCRIPTS=1 ./test_app --gtest_filter='transcripts.*'
//   git diff tests/app/data/transcripts/
#include "sample_release_rig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

std::string replace_all(std::string text, const std::string& from, const std::string& to)
{
	for (size_t at = 0; !from.empty() && (at = text.find(from, at)) != std::string::npos; at += to.size())
		text.replace(at, from.size(), to);
	return text;
}

// A progress line, "  42%" with or without its text after it.
bool is_progress(const std::string& line)
{
	static const std::regex re("^ +[0-9]+%");
	return std::regex_search(line, re);
}

// out with what differs between two runs of the same flow replaced by fixed marks.
std::string masked(const std::string& out, const update_run_rig& rig)
{
	std::string text = replace_all(out, rig.work.path(), "<WORK>/");
	text = replace_all(text, "127.0.0.1:" + rig.port, "127.0.0.1:<PORT>");
	if (const char* home = std::getenv("HOME"); home && *home)
		text = replace_all(text, "\u201c" + std::string(home) + "/", "\u201c<HOME>/");
	static const std::pair<std::regex, const char*> k_marks[] = {
	    {std::regex("^(CPU count *|Start time|end time|DL Time|DL Rate|DL deviation): .*$"), "$1: <n>"},
	    // The pipeline's own account of where each stage spent its time.
	    {std::regex("^([A-Za-z ]+): [0-9.]+% wait input, [0-9.]+% work, [0-9.]+% wait output\\.$"), "$1: <shares>"},
	    {std::regex("[0-9]+(\\.[0-9]+)? ?([KMG]B|bytes)/s(ec)?"), "<RATE>"},
	};

	static const std::regex k_slow_search("\\): [0-9]+ usec$");
	static const std::regex k_kbytes("^([A-Za-z ]+ kbytes: )([0-9]+\\.[0-9]+)$");

	// How many progress lines a step prints, and which mirror state the install step shows
	// meanwhile, depend on the speed of the run: each run of them becomes one mark.
	std::istringstream in(text);
	std::string line, result, section, pending;
	while (std::getline(in, line)) {
		for (const auto& [re, mark] : k_marks)
			line = std::regex_replace(line, re, mark);
		// Printed only when the map's covering search took long.
		if (std::regex_search(line, k_slow_search))
			continue;
		// Sums of floats, whose last digits follow the order the files finished in.
		std::smatch kb;
		if (std::regex_match(line, kb, k_kbytes)) {
			char rounded[64];
			std::snprintf(rounded, sizeof rounded, "%.1f", std::stod(kb[2]));
			line = kb[1].str() + rounded;
		}
		if (line.rfind("== ", 0) == 0)
			section = line;
		const bool status = section == "== Install ==" && line.rfind("  ", 0) == 0;
		const char* mark = status ? "  <status>" : is_progress(line) ? "  <progress>" : nullptr;
		if (mark) {
			pending = mark;
			continue;
		}
		if (!pending.empty())
			result += pending + "\n";
		pending.clear();
		result += line + "\n";
	}
	if (!pending.empty())
		result += pending + "\n";
	return result;
}

std::string transcript_path(const std::string& flow)
{
	return std::string(SKY_SOURCE_DIR) + "/tests/app/data/transcripts/" + flow + ".txt";
}

TEST(transcripts, each_flow_prints_what_it_printed_before)
{
	const char* update = std::getenv("UPDATE_TRANSCRIPTS");
	const bool rewrite = update && *update && std::string(update) != "0";
	sample_release_rig rig;
	const std::string parent = rig.work / "inst/";
	rig.work.mkdirs("inst");
	const std::string installed = rig.work / "Skyvane 11 r1/";
	const std::string demo_installed = rig.work / "Skyvane 11 demo/";
	rig.make_installation(installed, 1, false);
	rig.make_installation(demo_installed, 1, true);
	const struct {
		const char* flow;
		std::vector<std::string> args;
		std::vector<std::string> registered;
	} runs[] = {
	    {"demo", {"--choice=0", "--accept_eula", "--dest_parent=" + parent, "--dest_name=Demo"}, {}},
	    {"full_install", {"--choice=1", "--accept_eula", "--dest_parent=" + parent, "--dest_name=Full"}, {}},
	    {"update", {"-path", installed}, {installed}},
	    // Region 0 stays (the demo's one block grows whole), Western Europe comes, the rest goes.
	    {"scenery", {"-path", "SCN" + demo_installed, "--regions=0,9"}, {demo_installed}},
	};
	for (const auto& r : runs) {
		SCOPED_TRACE(r.flow);
		rig.register_installations(r.registered);
		std::string out;
		EXPECT_EQ(rig.run_installer(r.args, out), 0) << out;
		const std::string got = masked(out, rig);
		const std::string path = transcript_path(r.flow);
		if (rewrite) {
			std::ofstream(path, std::ios::binary | std::ios::trunc) << got;
			continue;
		}
		const std::string want = scratch_dir::read_file(path);
		ASSERT_FALSE(want.empty()) << "no transcript at " << path << "; make it with UPDATE_TRANSCRIPTS=1";
		EXPECT_EQ(got, want) << "the unmasked output:\n" << out;
	}
}

}  // namespace
