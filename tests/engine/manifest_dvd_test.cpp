// The DVD set: finding the disc, its description file, and its zipped manifest.
#include "engine/readers/dvd_directory_reader.h"
#include "engine/manifest_fixture.h"
#include "support/zip_maker.h"

namespace {

// The hooks installed in SetUp are capture-free lambdas, so the disc root, the record of hook
// calls and the temp folder they hand out live in these file-scope globals, reset for each test.
std::string g_disc_root;
std::vector<std::string> g_calls;
std::string g_temp;

// Each test gets a scratch folder holding disc/ and temp/, with the three DVD hooks pointed at
// them; TearDown puts back whatever hooks were in force before the fixture was built.
class manifest_dvd : public reader_test {
protected:
	void SetUp() override
	{
		g_calls.clear();
		dir.mkdirs("disc/");
		dir.mkdirs("temp/");
		g_disc_root = dir / "disc/";
		g_temp = dir / "temp/";
		// Each call of the locate hook is logged with its key and answers the scratch disc root,
		// so a test can check both which file the reader searched for and that the root it stores
		// is the one found.
		dvd_locate_fn = [](const std::string& key) {
			g_calls.push_back("locate:" + key);
			return g_disc_root;
		};
		dvd_temp_path_fn = [] { return g_temp; };
		// The language hook only records the full path it receives, so a test can confirm it runs
		// on the description file found on the disc.
		dvd_limit_lang_fn = [](const std::string& file) { g_calls.push_back("lang:" + file); };
	}
	void TearDown() override
	{
		dvd_locate_fn = saved_locate_;
		dvd_temp_path_fn = saved_temp_;
		dvd_limit_lang_fn = saved_lang_;
	}

	// Zips the manifest text as directory.txt inside disc/<install_name>/directory.txt.zip, where
	// the reader looks once the description names the install.
	void disc_manifest(const std::string& install_name, const std::string& manifest)
	{
		dir.mkdirs("disc/" + install_name);
		ASSERT_TRUE(
		    write_zip_file(dir / ("disc/" + install_name + "/directory.txt.zip"), {{"directory.txt", manifest}}));
	}

	sim_info_struct info;

private:
	// These initializers run when the fixture is constructed, before SetUp swaps the hooks, so
	// they hold the originals for TearDown to restore.
	dvd_locate_fn_t saved_locate_ = dvd_locate_fn;
	dvd_temp_path_fn_t saved_temp_ = dvd_temp_path_fn;
	dvd_limit_lang_fn_t saved_lang_ = dvd_limit_lang_fn;
};

// Description header the reader accepts: version 1100 with the DVD keyword; tests append VERSION
// and info lines after it.
const std::string dvd_11 = "I\n1100 version\nDVD\n";

TEST_F(manifest_dvd, reads_the_description_and_the_manifest)
{
	// The blank line is dropped, the VERSION line becomes the install name, and the other lines
	// are kept as info lines with leading blanks trimmed but trailing blanks kept.
	dir.write("disc/dvd_version.txt", dvd_11 + "Skyvane 11 DVD Set\n\nVERSION Skyvane 11.50 DVD\n  Disc 1 of 8 \n");
	disc_manifest("Skyvane 11.50 DVD", k_manifest_header +
	                                       "FILE 0 0 0 0 0 0 1 1 d41d8cd98f00b204e9800998ecf8427e a.txt\n"
	                                       "DISK 4\n"
	                                       "FILE 0 0 0 0 0 0 1 1 d41d8cd98f00b204e9800998ecf8427e b.txt\n");
	// Returns 0 only after both the description and the zipped manifest were read; the manifest is
	// unpacked into the temp folder, checked below.
	ASSERT_EQ(UTL_read_dvd_directory(info), 0);
	EXPECT_EQ(info.dvd_root, g_disc_root);
	EXPECT_EQ(info.install_name, "Skyvane 11.50 DVD");
	EXPECT_EQ(info.dvd_info_lines, (std::vector<std::string>{"Skyvane 11 DVD Set", "Disc 1 of 8 "}));
	EXPECT_EQ(info.source, ins_src_dvd);
	EXPECT_EQ(info.version, 1100);
	ASSERT_EQ(info.files.size(), 2u);
	// A disc source starts files on disk 0, and a DISK 4 line moves every later FILE to disk 4.
	EXPECT_EQ(info.files[0].cur().disk, 0);
	EXPECT_EQ(info.files[1].cur().disk, 4);
	EXPECT_TRUE(dir.exists("temp/directory.txt"));
	// Exactly one search, for the description file by name, then the language hook on that file's
	// full path; no further locate call is made for the manifest.
	EXPECT_EQ(g_calls, (std::vector<std::string>{"locate:dvd_version.txt", "lang:" + g_disc_root + "dvd_version.txt"}));
}

// Every case stops before a manifest is read, so files stay empty; the results seen are 6 when no
// disc is found, 1 when the install name is already set or no VERSION line exists, 8 for a missing
// description or another keyword, and 7 for an older version.
TEST_F(manifest_dvd, results_before_the_manifest)
{
	const struct {
		const char* name;
		const char* description;  // nullptr: no file on the disc
		std::string known_root;   // set before the call; "" asks the volume search
		std::string disc_found;   // what the volume search answers
		std::string install_name;
		int result;
		std::vector<std::string> info_lines;
	} cases[] = {
	    {"no_disc", nullptr, "", "", "", 6, {}},
	    {"name_already_known", "I\n1100\nDVD\nVERSION other\n", "", "DISC", "Known", 1, {}},
	    {"no_description", nullptr, "", "DISC", "", 8, {}},
	    {"wrong_keyword", "I\n1100\nSERVERS\nVERSION v\n", "", "DISC", "", 8, {}},
	    {"older_disc", "I\n1000\nDVD\nVERSION v\n", "", "DISC", "", 7, {}},
	    {"no_version_line", "I\n1100\nDVD\nVERSIONS v\nNotes\n", "", "DISC", "", 1, {"VERSIONS v", "Notes"}},
	    {"root_known_no_search", "I\n1000\nDVD\n", "DISC", "", "", 7, {}},
	};
	for (const auto& c : cases) {
		std::filesystem::remove(dir / "disc/dvd_version.txt");
		if (c.description)
			dir.write("disc/dvd_version.txt", c.description);
		// Static so the capture-free locate lambda can read the answer for the current case.
		static std::string found;
		found = c.disc_found == "DISC" ? g_disc_root : c.disc_found;
		dvd_locate_fn = [](const std::string&) { return found; };
		info.clear();
		// "DISC" stands for the scratch disc root; a preset root is used without a search, so
		// root_known_no_search still reads the older description and returns 7 although the search
		// would find nothing.
		info.dvd_root = c.known_root == "DISC" ? g_disc_root : c.known_root;
		info.install_name = c.install_name;
		EXPECT_EQ(UTL_read_dvd_directory(info), c.result) << c.name;
		// The root stays empty only when no disc was found and none was preset; a found root is
		// kept even when the read fails afterwards.
		EXPECT_EQ(info.dvd_root, c.disc_found.empty() && c.known_root.empty() ? "" : g_disc_root) << c.name;
		EXPECT_EQ(info.install_name, c.install_name) << c.name;
		EXPECT_EQ(info.dvd_info_lines, c.info_lines) << c.name;
		EXPECT_TRUE(info.files.empty()) << c.name;
	}
}

TEST_F(manifest_dvd, install_names_that_leave_the_disc_are_refused)
{
	// A real manifest waits where each name would lead, so only the check can stop the read.
	dir.mkdirs("elsewhere/");
	ASSERT_TRUE(write_zip_file(
	    dir / "elsewhere/directory.txt.zip",
	    {{"directory.txt", k_manifest_header + "FILE 0 0 0 0 0 0 1 1 d41d8cd98f00b204e9800998ecf8427e a.txt\n"}}));
	const std::string outside = dir / "elsewhere";
	// Each name climbs out of the disc, is absolute, ends in a separator, uses a backslash or
	// holds a colon; each must fail with ins_read_bad_path before any manifest is unpacked into
	// temp.
	for (const std::string& name : std::vector<std::string>{"../elsewhere", outside, "R1/../../elsewhere",
	                                                        "./../elsewhere", "R1/", "R1\\..\\x", "C:R1"}) {
		dir.write("disc/dvd_version.txt", dvd_11 + "VERSION " + name + "\n");
		info.clear();
		EXPECT_EQ(UTL_read_dvd_directory(info), ins_read_bad_path) << name;
		EXPECT_EQ(info.install_name, "") << name;
		EXPECT_TRUE(info.files.empty()) << name;
		EXPECT_FALSE(dir.exists("temp/directory.txt")) << name;
		// The log quotes the refused name, so support can see exactly what the description held.
		EXPECT_NE(log.text().find("\"" + name + "\""), std::string::npos) << name;
	}
}

TEST_F(manifest_dvd, a_manifest_that_cannot_be_extracted_is_fatal)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// No disc/R1 folder or zip exists, so unpacking the manifest fails; the expected output names
	// the zip under disc/R1 and the temp folder as destination, and the process exits with code 0.
	dir.write("disc/dvd_version.txt", dvd_11 + "VERSION R1\n");
	// The child runs the test afresh, in a scratch folder of its own.
	EXPECT_EXIT(UTL_read_dvd_directory(info), ::testing::ExitedWithCode(0),
	            "Error during DVD scan: The installer cannot extract a file\\. Please report this to Skyvane techincal "
	            "support at support@skyvane\\.example, and include the information below:\nError: .+\\.\n"
	            "Compressed File: /[^\n]+/disc/R1/directory\\.txt\\.zip\\.\n"
	            "Destination Path: /[^\n]+/temp/\\.\n");
}

}  // namespace
