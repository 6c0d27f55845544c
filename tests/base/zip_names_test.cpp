/*
 * Checks two archive path predicates against tables of expected verdicts: zip_entry_name_is_safe
 * on entry names, and zip_link_target_is_contained on a link entry's path paired with its target
 * text. Each failing row names its input in the message.
 */
#include "core/base/files/zip/zip_entry_name.h"

#include <gtest/gtest.h>

struct name_case {
	const char* name;
	bool safe;
};

TEST(zip_entry_name, refuses_names_that_could_leave_the_folder)
{
	// A '..' inside a longer part ('..a', 'a..b') passes, as does a backslash inside a name; empty
	// names, leading '/' or '\', '.' or '..' parts, and empty parts ('a//b') fail.
	const name_case cases[] = {
	    {"a.txt", true},   {"a/b/c.txt", true}, {"a/", true},         {"..a", true},           {"a..b/c", true},
	    {".hidden", true}, {"a\\b", true},      {"", false},          {"/etc/passwd", false},  {"\\x", false},
	    {"../x", false},   {"..", false},       {"a/../../x", false}, {"a/..", false},         {"./x", false},
	    {"a/./b", false},  {"a//b", false},     {"..\\x", false},     {"a\\..\\..\\x", false}, {"/", false},
	};
	for (const name_case& c : cases)
		EXPECT_EQ(zip_entry_name_is_safe(c.name), c.safe) << "'" << c.name << "'";
}

struct link_case {
	const char* entry;
	const char* target;
	bool contained;
};

TEST(zip_entry_name, link_targets_must_stay_inside_the_folder)
{
	// Containment is judged from the link's own folder. For example, "a/b/l" with "../../c" climbs
	// two levels from "a/b" and lands on "c", still inside. "a/l" with "../../b" climbs past the
	// top, and a '..' after a named part is refused even when it would land inside.
	const link_case cases[] = {
	    {"Skyvane.app/Contents/Resources", "Versions/Current/Resources", true},
	    {"a/l", "b", true},
	    {"a/l", "../b", true},
	    {"a/b/l", "../../c", true},
	    {"a/l", "./../b", true},
	    {"a/l", "../../b", false},
	    {"l", "..", false},
	    {"l", "x/../../y", false},
	    {"a/l", "b/../c", false},  // what "b" is may change after the link is made
	    {"a/l", "../b/..", false},
	    {"l", "/etc", false},
	    {"l", "", false},
	};
	for (const link_case& c : cases)
		EXPECT_EQ(zip_link_target_is_contained(c.entry, c.target), c.contained) << c.entry << " -> " << c.target;
}
