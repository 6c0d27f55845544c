// The installation lock: one process at a time per installation folder, the same process taking
// it again freely, the kernel letting it go when the holder dies, its file removed on release
// and nothing followed through a link.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "engine/driver/install_lock.h"
#include "engine/pipeline/ins_spool.h"
#include "support/log_capture.h"
#include "support/other_installer_lock.h"
#include "support/scratch_dir.h"

namespace {

// The code a take returns when another process holds the lock.
const err_code_t k_busy = err_make(err_dom_ins, ins_err_install_busy);

// The lock is process-wide state, so it is released before and after each test to keep tests
// apart.
class install_lock : public ::testing::Test {
protected:
	void SetUp() override { install_lock_release(); }
	void TearDown() override { install_lock_release(); }

	// The lock file lives in the download spool folder of the installation folder.
	std::string lock_file(const std::string& dest) const { return ins_spool_folder(dest) + install_lock_file_name; }
	// lstat reports a link as itself rather than its target; 0 means nothing is there.
	static mode_t mode_of(const std::string& path)
	{
		struct stat st;
		return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
	}

	scratch_dir dir;
	log_capture log;
};

TEST_F(install_lock, another_process_is_refused_until_the_holder_releases_or_dies)
{
	const std::string dest = dir / "Skyvane 11/";
	// Both loops end the other holder differently: by release, or by killing the process that
	// holds it.
	for (bool dies : {false, true}) {
		SCOPED_TRACE(dies ? "the holder dies" : "the holder releases");
		// A fresh holder each loop; taken() of 0 means it holds the lock before this process
		// tries.
		other_installer_lock other(dest);
		ASSERT_EQ(other.taken(), 0u);
		// The refused take returns k_busy, holds nothing, logs the folder and leaves the holder's
		// file in place.
		EXPECT_EQ(install_lock_take(dest), k_busy);
		EXPECT_FALSE(install_lock_held());
		EXPECT_NE(log.text().find("Another installer is working on " + dest), std::string::npos) << log.text();
		EXPECT_TRUE(S_ISREG(mode_of(lock_file(dest)))) << "the refused run removed the holder's file";

		if (dies)
			other.kill();
		else
			other.release();
		// Once the holder is gone the take succeeds and records this folder.
		EXPECT_EQ(install_lock_take(dest), 0u);
		EXPECT_TRUE(install_lock_held());
		EXPECT_EQ(install_lock_folder(), dest);
		install_lock_release();
	}
}

TEST_F(install_lock, the_same_process_takes_it_again_and_another_folder_lets_the_first_go)
{
	const std::string a = dir / "a/", b = dir / "b/";
	ASSERT_EQ(install_lock_take(a), 0u);
	// A second take of the folder this process already holds succeeds.
	ASSERT_EQ(install_lock_take(a), 0u) << "taken again while held";
	EXPECT_EQ(install_lock_folder(), a);
	// The lock file is made 0600 and the spool folder 0700; the spool path's trailing slash is cut
	// so lstat looks at the folder entry itself.
	EXPECT_EQ(mode_of(lock_file(a)) & (S_IFMT | 0777), S_IFREG | 0600u);
	EXPECT_EQ(mode_of(ins_spool_folder(a).substr(0, ins_spool_folder(a).size() - 1)) & (S_IFMT | 0777),
	          S_IFDIR | 0700u);

	// Taking b lets a go, and a's spool folder no longer exists afterwards.
	ASSERT_EQ(install_lock_take(b), 0u);
	EXPECT_EQ(install_lock_folder(), b);
	EXPECT_FALSE(dir.exists("a/.skyvane-downloads")) << "the first folder's lock file and empty folder stay";
	EXPECT_TRUE(S_ISREG(mode_of(lock_file(b))));
}

// Release deletes only the lock file; the spool folder stays while a partial download is in it and
// goes once it is empty.
TEST_F(install_lock, release_removes_the_lock_file_and_nothing_else)
{
	const std::string dest = dir.path();
	dir.mkdirs(".skyvane-downloads");
	dir.write(".skyvane-downloads/Skyvane 11-abc.part", "half a download");
	ASSERT_EQ(install_lock_take(dest), 0u);
	install_lock_release();
	EXPECT_FALSE(install_lock_held());
	EXPECT_FALSE(dir.exists(".skyvane-downloads/install.lock"));
	EXPECT_EQ(dir.read(".skyvane-downloads/Skyvane 11-abc.part"), "half a download");

	// Without the partial download the folder goes with the lock file.
	std::filesystem::remove(dir / ".skyvane-downloads/Skyvane 11-abc.part");
	ASSERT_EQ(install_lock_take(dest), 0u);
	install_lock_release();
	EXPECT_FALSE(dir.exists(".skyvane-downloads"));
}

TEST_F(install_lock, a_lock_file_removed_under_the_holder_is_made_again_when_taken_again)
{
	const std::string dest = dir.path();
	ASSERT_EQ(install_lock_take(dest), 0u);
	// The lock file is deleted while held; taking again must make a new regular file.
	ASSERT_EQ(unlink(lock_file(dest).c_str()), 0);
	ASSERT_EQ(install_lock_take(dest), 0u);
	EXPECT_TRUE(install_lock_held());
	EXPECT_TRUE(S_ISREG(mode_of(lock_file(dest))));
	install_lock_release();
	// After release another process can take the lock, so the lock on the deleted file was let go
	// too.
	other_installer_lock other(dest);
	EXPECT_EQ(other.taken(), 0u) << "the first file's lock was let go";
}

TEST_F(install_lock, never_through_a_link)
{
	struct link_case {
		const char* what;
		const char* link;  // below the installation folder
	} cases[] = {
	    {"the download folder is a link", ".skyvane-downloads"},
	    {"the lock file is a link", ".skyvane-downloads/install.lock"},
	};
	// Each case uses fresh folders and puts a link either where the spool folder or where the lock
	// file would be.
	for (const link_case& c : cases) {
		SCOPED_TRACE(c.what);
		scratch_dir inst, elsewhere;
		elsewhere.write("install.lock", "not ours");
		inst.mkdirs(".skyvane-downloads");
		// The entry at that name is removed first so the link can take its place.
		std::filesystem::remove(inst / c.link);
		const std::string target =
		    std::string(c.link) == ".skyvane-downloads" ? elsewhere.folder() : elsewhere / "install.lock";
		inst.link(target, c.link);

		// The take returns 0 so the run goes on, but no lock is held, the link stays, the target
		// is untouched, nothing is added beside it, and the log names the folder.
		EXPECT_EQ(install_lock_take(inst.path()), 0u) << "the run goes on without a lock";
		EXPECT_FALSE(install_lock_held());
		EXPECT_TRUE(inst.is_link(c.link));
		EXPECT_EQ(elsewhere.read("install.lock"), "not ours");
		EXPECT_EQ(elsewhere.names().size(), 1u);
		EXPECT_NE(log.text().find("No installation lock for " + inst.path()), std::string::npos) << log.text();
	}
}

}  // namespace
