// Signed releases end to end: the real installer against two nginx mirrors serving a release the
// release builder signed. With --require_signature it installs; with one file's line changed in
// the first mirror's manifest that mirror is refused and the release comes from the other; a
// machine that does not trust the key installs nothing and says why.
#include "update_run_rig.h"

#include "support/release_keys.h"
#include "support/zip_maker.h"

#include <gtest/gtest.h>

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const update_run_rig::product k_old = {
    {"Aircraft/plane.acf", "plane version 1"},
    {"Resources/a.txt", "alpha"},
};
const update_run_rig::product k_new = {
    {"Aircraft/plane.acf", "plane version 2, somewhat longer"},
    {"Resources/a.txt", "alpha"},
    {"Resources/new.txt", "brand new"},
};

// A second mirror: an nginx of its own serving a folder of its own.
struct second_mirror {
	explicit second_mirror(scratch_dir& work) : root(work / "mirror2/"), run_dir(work / "nginx2/")
	{
		work.mkdirs("mirror2");
		std::string out;
		EXPECT_EQ(run_shell(update_run_rig::nginx_script() + " start " + shell_quote(run_dir) + " " +
		                        shell_quote(root) + " --count 1",
		                    &out),
		          0)
		    << out;
		port = out.substr(0, out.find('\n'));
	}
	~second_mirror() { run_shell(update_run_rig::nginx_script() + " stop " + shell_quote(run_dir)); }
	std::string root, run_dir, port;
};

TEST(update_signed, signed_release_installs_when_required_and_a_changed_manifest_is_refused_on_its_mirror)
{
	update_run_rig rig;
	second_mirror other(rig.work);
	ASSERT_FALSE(other.port.empty());
	test_key_pair key;
	rig.work.write("release.pem", key.private_pem());
	rig.work.write("release.pub.pem", key.public_pem());
	rig.publish("skyvane11_r1", k_new, "", "",
	            {"--sign-key", rig.work / "release.pem", "--mirror", "127.0.0.1:" + other.port + "/"});
	ASSERT_EQ(run_shell("cp -a " + shell_quote(rig.root) + ". " + shell_quote(other.root)), 0);
	const std::vector<std::string> trusted = {"--require_signature", "--trusted_key=" + rig.work / "release.pub.pem",
	                                          "--on_modified=replace"};

	// The release as built.
	update_run_rig::write_tree(rig.dest, k_old);
	std::string out;
	ASSERT_EQ(rig.run_update(trusted, out), 0) << out << rig.log();
	EXPECT_EQ(rig.read_dest("Aircraft/plane.acf"), "plane version 2, somewhat longer");
	EXPECT_TRUE(has(rig.log(), "The server list from 127.0.0.1:" + rig.port + " is signed by the vendor."))
	    << rig.log();
	EXPECT_TRUE(has(rig.log(), "The file list from Mirror 1 (127.0.0.1:" + rig.port + ") is signed by the vendor."))
	    << rig.log();

	// One file's line changed in the first mirror's manifest: refused there, taken from the other.
	const std::string manifest_path = rig.root + "skyvane11_r1/directory.txt";
	std::string manifest = scratch_dir::read_file(manifest_path);
	const size_t line = manifest.find(" new.txt\n");  // under "DIR Resources/"
	ASSERT_NE(line, std::string::npos) << manifest;
	manifest[line - 1] = manifest[line - 1] == '0' ? '1' : '0';  // the last digit of its checksum
	ASSERT_TRUE(write_zip_file(rig.root + "skyvane11_r1/directory.txt.zip", {{"directory.txt", manifest}}));
	update_run_rig::write_tree(rig.dest, k_old);
	std::remove((rig.dest + "Resources/new.txt").c_str());
	ASSERT_EQ(rig.run_update(trusted, out), 0) << out << rig.log();
	EXPECT_TRUE(has(rig.log(), "the file list from Mirror 1 is not signed by the vendor")) << rig.log();
	EXPECT_TRUE(has(rig.log(), "Asking mirror Mirror 2")) << rig.log();
	EXPECT_EQ(rig.read_dest("Aircraft/plane.acf"), "plane version 2, somewhat longer");
	EXPECT_EQ(rig.read_dest("Resources/new.txt"), "brand new");

	// A machine that does not trust the key: nothing installed, and the final screen says why.
	update_run_rig::write_tree(rig.dest, k_old);
	std::remove((rig.dest + "Resources/new.txt").c_str());
	EXPECT_EQ(rig.run_update({"--require_signature", "--on_modified=replace"}, out), 1) << out;
	EXPECT_TRUE(has(out, "Nothing was installed, because the release on the servers is not signed by the vendor."))
	    << out;
	EXPECT_TRUE(has(out, "the server list from 127.0.0.1:" + rig.port + " is not signed by the vendor")) << out;
	EXPECT_EQ(rig.read_dest("Aircraft/plane.acf"), "plane version 1");
	EXPECT_FALSE(rig.dest_has("Resources/new.txt"));
}

}  // namespace
