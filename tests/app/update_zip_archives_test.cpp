// Zip archives as other archivers and hostile mirrors make them, end to end through an
// unattended update against a loopback nginx.
#include "update_run_rig.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/zip_forge.h"

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const update_run_rig::product k_release1 = {
    {"Aircraft/plane.acf", "plane version 1"},
    {"Resources/a.txt", std::string(5000, 'a')},
    {"Resources/b.txt", "bravo"},
    {"Resources/sub/c.txt", "charlie"},
};

update_run_rig::product release2()
{
	update_run_rig::product p = k_release1;
	p["Aircraft/plane.acf"] = "plane version 2";
	return p;
}

// Bytes of the regular files below folder; the extraction folders left there go to leftovers.
uint64_t bytes_below(const std::string& folder, std::string* leftovers)
{
	uint64_t total = 0;
	std::error_code ec;
	for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
	     it != std::filesystem::recursive_directory_iterator(); ++it) {
		if (it->path().filename().string().rfind(".unzip-", 0) == 0)
			*leftovers += it->path().string() + "\n";
		if (it->is_regular_file() && !it->is_symlink())
			total += it->file_size();
	}
	return total;
}

void replace_file(const std::string& path, const std::vector<char>& bytes)
{
	FILE* f = std::fopen(path.c_str(), "wb");
	ASSERT_NE(f, nullptr) << path;
	std::fwrite(bytes.data(), 1, bytes.size(), f);
	std::fclose(f);
}

}  // namespace

TEST(update_zip_archives, releases_zipped_by_other_archivers_install)
{
	for (const char* tool : {"zip64", "7z", "bsdtar"}) {
		SCOPED_TRACE(tool);
		update_run_rig rig;
		// Per-file archives for Aircraft/, one archive per folder for Resources/.
		rig.publish("skyvane11_r1", k_release1, "", "", {"--zip-tool", tool, "--per-folder", "Resources/*"});
		rig.work.mkdirs("Skyvane 11");
		std::string out;
		EXPECT_EQ(rig.run_update({}, out), 0) << out << rig.log();
		for (const auto& [rel, bytes] : k_release1)
			EXPECT_EQ(rig.read_dest(rel), bytes) << rel;
	}
}

TEST(update_zip_archives, refused_manifest_archives_end_the_run_and_leave_nothing)
{
	std::vector<forged_entry> bomb{forged_entry::deflated("directory.txt", std::string(1 << 20, 'I'))};
	for (int i = 1; i < 1500; ++i) {
		forged_entry e{"directory.txt", ""};  // every record on the first one's bytes
		e.shares_local_of = 0;
		bomb.push_back(e);
	}
	struct refusal {
		const char* what;
		std::vector<char> zip;
		const char* sentence;
	};
	const refusal cases[] = {
	    // An earlier run's manifest is still in the temporary folder: it must not be read.
	    {"no manifest inside", forge_zip({{"readme.txt", "nothing to see"}}),
	     "The server's answer was not a release file list"},
	    {"1,500 records on one deflated MiB", forge_zip(bomb), "The downloaded file has corrupt contents"},
	};
	for (const refusal& c : cases) {
		SCOPED_TRACE(c.what);
		update_run_rig rig;
		rig.publish("skyvane11_r1", k_release1);
		update_run_rig::write_tree(rig.dest, k_release1);
		std::string out;
		ASSERT_EQ(rig.run_update({}, out), 0) << out;
		ASSERT_TRUE(has(out, "is already up to date")) << out;

		rig.publish("skyvane11_r2", release2(), "skyvane11_r1");
		replace_file(rig.root + "skyvane11_r2/directory.txt.zip", c.zip);
		out.clear();
		EXPECT_EQ(rig.run_update({}, out), 1) << out;
		EXPECT_FALSE(has(out, "is already up to date")) << out;
		EXPECT_TRUE(has(out, c.sentence)) << out;
		EXPECT_EQ(rig.read_dest("Aircraft/plane.acf"), "plane version 1");
		std::string leftovers;
		EXPECT_LT(bytes_below(rig.work / "tmp", &leftovers), 1u << 20);
		EXPECT_EQ(leftovers, "") << "extraction folders are removed";
	}
}
