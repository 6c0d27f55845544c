// The unattended mode's options as main reads them: the waits and the changed-file answer, with
// the message for a value that cannot be used.
#include "app/Installer-f/unattended/unattended_options.h"
#include "core/shell/settings/UTL_cmdline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct unattended_options_test : ::testing::Test {
	// cmdline is shared by the whole process; clearing it keeps one test's arguments from reaching
	// the next.
	void TearDown() override { cmdline.clear(); }
	bool read(std::vector<const char*> args, unattended_options& out, std::string& problem)
	{
		// The program name goes first, as argv[0] would, so the parser treats only what follows as
		// options.
		args.insert(args.begin(), "skyvane-installer");
		cmdline.clear();
		cmdline.parse(static_cast<int>(args.size()), args.data());
		return unattended_read_options(out, problem);
	}
};

TEST_F(unattended_options_test, waits_and_the_changed_file_answer)
{
	// Both waits default to 600 seconds and take whole seconds from 0 to 604800. One more, a
	// negative, a fraction or an empty value is refused with a message naming the option.
	// on_modified defaults to keep and takes only its three words.
	const struct {
		std::vector<const char*> args;
		const char* problem;  // nullptr: usable; with a problem the other fields are not looked at
		double disc_wait;
		double net_wait;
		file_conflict_answer_t on_modified;
	} cases[] = {
	    {{}, nullptr, 600, 600, file_conflict_keep},
	    {{"--disc_wait=5", "--net_wait=7"}, nullptr, 5, 7, file_conflict_keep},
	    {{"--net_wait=0"}, nullptr, 600, 0, file_conflict_keep},
	    {{"--disc_wait=604800"}, nullptr, 604800, 600, file_conflict_keep},
	    {{"--disc_wait=604801"}, "--disc_wait needs whole seconds", 0, 0, file_conflict_keep},
	    {{"--disc_wait=-1"}, "--disc_wait needs whole seconds", 0, 0, file_conflict_keep},
	    {{"--net_wait=2.5"}, "--net_wait needs whole seconds", 0, 0, file_conflict_keep},
	    {{"--net_wait="}, "--net_wait needs whole seconds", 0, 0, file_conflict_keep},
	    {{"--on_modified=keep"}, nullptr, 600, 600, file_conflict_keep},
	    {{"--on_modified=replace"}, nullptr, 600, 600, file_conflict_replace},
	    {{"--on_modified=cancel"}, nullptr, 600, 600, file_conflict_cancel},
	    {{"--on_modified=all"}, "--on_modified takes keep, replace or cancel", 0, 0, file_conflict_keep},
	};
	for (const auto& c : cases) {
		std::string trace;
		for (const char* a : c.args)
			trace += std::string(a) + " ";
		SCOPED_TRACE(trace);
		unattended_options out;
		std::string problem;
		// A true result must come with an empty problem, and a false one with the expected
		// message.
		EXPECT_EQ(read(c.args, out, problem), c.problem == nullptr);
		EXPECT_EQ(problem, c.problem ? c.problem : "");
		if (c.problem)
			continue;
		EXPECT_EQ(out.disc_wait, c.disc_wait);
		EXPECT_EQ(out.net_wait, c.net_wait);
		EXPECT_EQ(out.on_modified, c.on_modified);
	}
}

}  // namespace
