// Recognising a folder that holds a simulator installation, on real folders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/registry/install_registry.h"
#include "support/scratch_dir.h"

namespace {

enum entry_kind { folder, file, link_to_folder };

// One item to create in the case's folder. A link always points at the sibling folder "elsewhere".
struct entry {
	std::string name;
	entry_kind kind;
};

// All four present as real folders make a folder count as an installation.
const std::vector<entry> k_four = {
    {"Airfoils", folder}, {"Instructions", folder}, {"Output", folder}, {"Resources", folder}};

TEST(path_is_to_a_sim, by_the_folders_it_holds)
{
	// Matching is by substring in the names of listed real folders. One folder whose name holds
	// all four words is enough, while files, links, hidden folders or a different letter case do
	// not count.
	const struct {
		const char* name;
		std::vector<entry> entries;
		bool expected;
	} cases[] = {
	    {"the_four_folders", k_four, true},
	    {"names_containing_them",
	     {{"My Airfoils", folder},
	      {"Instructions (old)", folder},
	      {"Output2", folder},
	      {"Resources", folder},
	      {"Skyvane.app", file}},
	     true},
	    {"one_folder_holding_every_name", {{"AirfoilsInstructionsOutputResources", folder}}, true},
	    {"one_missing", {{"Airfoils", folder}, {"Instructions", folder}, {"Output", folder}}, false},
	    {"the_names_as_files", {{"Airfoils", file}, {"Instructions", file}, {"Output", file}, {"Resources", file}}, false},
	    {"one_as_a_file", {{"Airfoils", folder}, {"Instructions", folder}, {"Output", folder}, {"Resources", file}}, false},
	    {"one_as_a_link",
	     {{"Airfoils", folder}, {"Instructions", folder}, {"Output", folder}, {"Resources", link_to_folder}},
	     false},
	    {"case_matters",
	     {{"airfoils", folder}, {"Instructions", folder}, {"Output", folder}, {"Resources", folder}},
	     false},
	    {"hidden_folder_not_listed",
	     {{".Airfoils", folder}, {"Instructions", folder}, {"Output", folder}, {"Resources", folder}},
	     false},
	    {"empty_folder", {}, false},
	};
	for (const auto& c : cases) {
		// A fresh scratch_dir per case keeps one case's entries out of the next.
		scratch_dir dir;
		// "elsewhere" exists in every case as the link target. It is a real folder, but its name
		// holds none of the four words, so it never changes the verdict.
		dir.mkdirs("elsewhere");
		for (const entry& e : c.entries) {
			if (e.kind == folder)
				dir.mkdirs(e.name);
			else if (e.kind == file)
				dir.write(e.name, "x");
			else
				dir.link(dir / "elsewhere", e.name);
		}
		EXPECT_EQ(path_is_to_a_sim(dir.path()), c.expected) << c.name;
		// Callers walking up from a chosen folder may hand it over without its "/".
		EXPECT_EQ(path_is_to_a_sim(dir.folder()), c.expected) << c.name << " without the final /";
	}
	// An empty path and a path that does not exist both give false rather than an error.
	EXPECT_FALSE(path_is_to_a_sim("")) << "no folder";
	EXPECT_FALSE(path_is_to_a_sim("/nonexistent/skyvane/")) << "missing folder";
}

}  // namespace
