// Where a link would really lead: its target walked against the links already on disk.
#include "core/base/files/link_target.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "support/scratch_dir.h"

namespace {

struct link_case {
	const char* rel;
	const char* target;
	bool inside;
};

TEST(link_target, judged_by_where_it_leads_on_disk)
{
	scratch_dir dest;
	dest.mkdirs("Resources/data");
	dest.mkdirs("A/B");
	dest.link(".", "Resources/p");            // harmless alone
	dest.link("data", "Resources/cur");       // harmless
	dest.link("..", "A/B/parent");            // harmless: A
	dest.link("../..", "Resources/up");       // planted: above the folder
	dest.link("/etc", "Resources/abs");       // planted: absolute
	dest.link("loop_b", "Resources/loop_a");  // planted: a loop
	dest.link("loop_a", "Resources/loop_b");
	dest.link("gone/../..", "Resources/dangling");  // planted: climbs back out of a missing name
	dest.write("Resources/data/file.txt", "x");

	const link_case cases[] = {
	    {"Resources/q", "p/p/p/p/p/p/../../../../../..", false},  // five levels above the folder
	    {"Resources/q", "p/p/p/data/file.txt", true},
	    {"Resources/q", "../A/B/file.txt", true},
	    {"Resources/q", "cur/file.txt", true},
	    {"Resources/q", "not/there/yet", true},
	    {"Resources/q", "..", true},  // the installation folder itself
	    {"A/B/q", "parent/parent/x", true},
	    {"Resources/q", "/etc/passwd", false},
	    {"Resources/q", "abs/passwd", false},
	    {"Resources/q", "up", false},
	    {"Resources/q", "up/x", false},
	    {"Resources/q", "../Resources/up/x", false},
	    {"Resources/q", "loop_a/x", false},
	    {"Resources/q", "q/x", false},  // the link through itself
	    {"Resources/q", "dangling", false},
	    {"Resources/q", "data/../..", false},
	    {"Resources/q", "../..", false},
	    {"q", "..", false},
	    {"Resources/q", "", false},
	};
	const int root = open(dest.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
	ASSERT_GE(root, 0);
	for (const link_case& c : cases)
		EXPECT_EQ(link_target_stays_inside(root, c.rel, c.target), c.inside) << c.rel << " -> " << c.target;
	close(root);
}

}  // namespace
