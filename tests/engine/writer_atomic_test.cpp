// Atomic replacement: a reader never sees a torn file, a killed or failed write leaves the old
// file, and the leftovers of a killed run are cleaned without following links.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <latch>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "engine/stages/ins_atomic_write.h"
#include "support/log_capture.h"
#include "support/scratch_dir.h"

namespace {

class writer_atomic : public ::testing::Test {
protected:
	// Lists the names in dest folder rel that ins_is_temp_name takes for temporaries. An empty
	// list after a test means no replacement left anything behind.
	std::vector<std::string> temp_names(const std::string& rel = "")
	{
		std::vector<std::string> out;
		for (const std::string& n : dest.names(rel))
			if (ins_is_temp_name(n))
				out.push_back(n);
		return out;
	}
	// Runs fn in a child process limited to `limit` bytes per file; returns its wait status.
	template <class Fn>
	int in_child_with_file_limit(rlim_t limit, Fn fn)
	{
		// The child sets both the soft and the hard RLIMIT_FSIZE, so the limit binds only that
		// process. fn's result becomes the exit status through _exit, which skips the static
		// destructors and atexit handlers the child copied from the parent. The raw wait status is
		// returned for WIFSIGNALED and WIFEXITED.
		pid_t pid = fork();
		if (pid == 0) {
			struct rlimit rl = {limit, limit};
			setrlimit(RLIMIT_FSIZE, &rl);
			_exit(fn());
		}
		int status = 0;
		EXPECT_EQ(waitpid(pid, &status, 0), pid);
		return status;
	}

	scratch_dir dest;
	log_capture log;
};

TEST_F(writer_atomic, reader_never_sees_a_partial_file)
{
	const std::string a(256 * 1024, 'a'), b(256 * 1024, 'b');
	dest.write("f.bin", a);
	// Both threads meet here, so the reads overlap the replacements from the first one on.
	std::latch go(2);
	std::atomic<bool> done{false};
	int reads = 0, torn = 0;
	std::thread reader([&] {
		go.arrive_and_wait();
		// The do-while reads at least once, even if every replacement has already finished, which
		// the reads > 0 check relies on.
		do {
			std::string seen = dest.read("f.bin");
			++reads;
			// Any content that is not exactly all of a or all of b is counted as torn.
			if (seen != a && seen != b)
				++torn;
		} while (!done.load());
	});
	go.arrive_and_wait();
	// Even k writes b and odd k writes a. The last pass, k = 59, writes a, which the final read
	// expects.
	for (int k = 0; k < 60; ++k) {
		const std::string& c = k % 2 ? a : b;
		ASSERT_EQ(ins_replace_file(dest.path(), "f.bin", c.data(), c.size(), 0644, 1500000000), 0u);
	}
	done.store(true);
	reader.join();
	EXPECT_GT(reads, 0);
	EXPECT_EQ(torn, 0);
	EXPECT_EQ(dest.read("f.bin"), a);
	EXPECT_TRUE(temp_names().empty());
}

TEST_F(writer_atomic, killed_write_leaves_the_old_file_and_a_leftover_that_is_cleaned)
{
	dest.write("f.bin", "old content");
	const std::string big(1 << 20, 'n');
	// Going past the file-size limit kills the child (SIGXFSZ) in the middle of its write.
	int status = in_child_with_file_limit(64 * 1024, [&] {
		// Restores the default action for SIGXFSZ, so the signal ends the child in the middle of
		// writing 1 MiB against a 64 KiB limit.
		signal(SIGXFSZ, SIG_DFL);
		ins_replace_file(dest.path(), "f.bin", big.data(), big.size(), 0644, 1500000000);
		return 0;
	});
	ASSERT_TRUE(WIFSIGNALED(status));
	EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
	EXPECT_EQ(dest.read("f.bin"), "old content");
	// The killed child leaves exactly one temporary while f.bin is untouched, which shows the new
	// content was going into a separate file.
	ASSERT_EQ(temp_names().size(), 1u);

	// Returns how many files were removed, here the single leftover. The removal is also logged.
	EXPECT_EQ(clean_stray_temp_files(dest.path()), 1);
	EXPECT_TRUE(temp_names().empty());
	EXPECT_EQ(dest.read("f.bin"), "old content");
	EXPECT_NE(log.text().find("Removed the stray temporary file"), std::string::npos);
}

TEST_F(writer_atomic, failed_write_leaves_the_old_file_and_nothing_else)
{
	dest.write("f.bin", "old content");
	const std::string big(1 << 20, 'n');
	int status = in_child_with_file_limit(64 * 1024, [&] {
		signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
		err_code_t e = ins_replace_file(dest.path(), "f.bin", big.data(), big.size(), 0644, 1500000000);
		// Gtest checks made in the child would not reach the parent, so the child reports through
		// its exit code: 0 only for the EFBIG error code.
		return e == err_from_errno(EFBIG) ? 0 : 1;
	});
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0) << "the error comes back as EFBIG";
	EXPECT_EQ(dest.read("f.bin"), "old content");
	// Unlike the killed run, the failed write also removes its own temporary.
	EXPECT_EQ(dest.names(), std::vector<std::string>{"f.bin"});
}

TEST_F(writer_atomic, cleaning_removes_only_our_leftovers_and_never_follows_links)
{
	scratch_dir outside;
	outside.write("kept", "outside");
	// A leftover-shaped name in another folder, which must survive because cleaning stays below
	// dest.
	outside.write(".x.skytmp-1-2", "outside leftover");
	dest.mkdirs("a/b");
	dest.mkdirs(".f.skytmp-5-6");  // a folder is never removed
	struct row {
		const char* name;
		bool removed;
	};
	// A removed name starts with a dot, then the leaf, then ".skytmp-", digits, a dash and digits,
	// at any depth. A missing or non-digit number, no leading dot, a suffix after the numbers, or
	// another tag keeps the file.
	const row rows[] = {
	    {".f.bin.skytmp-123-4", true},    {"a/b/.deep name.txt.skytmp-99-0", true},
	    {"a/..hidden.skytmp-7-8", true},  {".f.bin.skytmp-123-", false},
	    {".f.bin.skytmp-x-4", false},     {"f.bin.skytmp-1-2", false},
	    {".f.bin.skytmp-1-2.txt", false}, {".f.bin.unzip-1-2", false},
	    {"a/ordinary.txt", false},
	};
	for (const row& r : rows)
		dest.write(r.name, "x");
	dest.link(outside / "kept", ".link.skytmp-3-4");  // removed as a link; its target stays
	dest.link(outside.path(), "a/outside_folder");    // never entered

	// Four removals: the three matching rows plus the link with a leftover name. The matching
	// folder is neither removed nor counted.
	EXPECT_EQ(clean_stray_temp_files(dest.path()), 4);
	for (const row& r : rows)
		EXPECT_EQ(dest.exists(r.name), !r.removed) << r.name;
	EXPECT_FALSE(dest.exists(".link.skytmp-3-4"));
	EXPECT_TRUE(dest.exists(".f.skytmp-5-6"));
	EXPECT_EQ(outside.read("kept"), "outside");
	EXPECT_EQ(outside.read(".x.skytmp-1-2"), "outside leftover");
	// A folder that does not exist gives 0, not an error.
	EXPECT_EQ(clean_stray_temp_files(dest / "no such folder/"), 0);
}

TEST_F(writer_atomic, temporary_names_fit_and_are_recognised)
{
	// At 255 bytes the leaf plus the added dot and tag cannot fit, so the leaf must be cut. The
	// name must still stay within 255 bytes, still be recognised, and still begin with a dot and
	// the leaf's first ten characters.
	for (size_t len : {size_t(1), size_t(64), size_t(255)}) {
		std::string leaf(len, 'n');
		std::string tmp = ins_temp_name(leaf);
		EXPECT_TRUE(ins_is_temp_name(tmp)) << tmp;
		EXPECT_LE(tmp.size(), 255u);
		EXPECT_EQ(tmp.rfind("." + leaf.substr(0, 10), 0), 0u);
	}
	// Two names for the same leaf differ, so two replacements of one file never share a temporary.
	EXPECT_NE(ins_temp_name("a"), ins_temp_name("a"));
}

}  // namespace

TEST_F(writer_atomic, a_batch_renames_only_on_commit_and_removes_what_it_did_not_commit)
{
	dest.write("old.txt", "old");
	dest.mkdirs("sub");
	{
		// Staging writes each file to a temporary and leaves the real names untouched. commit
		// renames the files and returns one code per staged file, in staging order.
		ins_write_batch batch(dest.path());
		ASSERT_EQ(batch.stage_file("old.txt", "new", 3, 0644, 1000000), 0u);
		ASSERT_EQ(batch.stage_file("sub/a.txt", "a", 1, -1, 1000000), 0u);
		// A parent folder that does not exist fails at staging with ENOENT, and that file stays
		// out of the batch.
		EXPECT_EQ(batch.stage_file("missing/b.txt", "b", 1, -1, 1000000), err_from_errno(ENOENT));
		EXPECT_EQ(batch.size(), 2u) << "a file that failed is not staged";
		EXPECT_EQ(dest.read("old.txt"), "old") << "nothing is in place before the commit";
		EXPECT_FALSE(dest.exists("sub/a.txt"));
		EXPECT_EQ(batch.commit(), (std::vector<err_code_t>{0, 0}));
		EXPECT_EQ(batch.size(), 0u);
	}
	EXPECT_EQ(dest.read("old.txt"), "new");
	EXPECT_EQ(dest.read("sub/a.txt"), "a");
	EXPECT_TRUE(temp_names().empty());
	EXPECT_TRUE(temp_names("sub").empty());

	{
		// A batch destroyed without commit removes its temporaries and changes no target.
		ins_write_batch abandoned(dest.path());
		ASSERT_EQ(abandoned.stage_file("old.txt", "never", 5, -1, 1000000), 0u);
		EXPECT_EQ(temp_names().size(), 1u);
	}
	EXPECT_EQ(dest.read("old.txt"), "new") << "an uncommitted batch changes nothing";
	EXPECT_TRUE(temp_names().empty());
}

// A batch of small files holds no descriptor per file: a folder archive's thousands of files
// are one batch (one sync) even under a low descriptor limit; a lone file is still synced.
TEST_F(writer_atomic, a_batch_of_many_small_files_holds_no_descriptor_each)
{
	dest.mkdirs("many");
	struct rlimit saved {};
	ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
	struct rlimit low = saved;
	// Lowers the soft descriptor limit to at most 256, below the 600 files staged, so a batch
	// holding one descriptor per file would fail partway. The hard limit is left as it is, so the
	// saved limit can be restored.
	low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 256);
	ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
	std::vector<err_code_t> results;
	{
		ins_write_batch batch(dest.path());
		// The first staging error is reported once and ends the loop; commit still runs on what
		// was staged.
		for (int i = 0; i < 600; ++i) {
			const std::string text = "file " + std::to_string(i);
			err_code_t e = batch.stage_file("many/f" + std::to_string(i), text.data(), text.size(), 0644, 1000000);
			if (e) {
				ADD_FAILURE() << "file " << i << ": " << e;
				break;
			}
		}
		results = batch.commit();
	}
	// Restored before the checks, so a failing check does not leave later tests under the low
	// limit.
	setrlimit(RLIMIT_NOFILE, &saved);
	EXPECT_EQ(results, std::vector<err_code_t>(600, 0));
	for (int i : {0, 1, 299, 599})
		EXPECT_EQ(dest.read("many/f" + std::to_string(i)), "file " + std::to_string(i));
	EXPECT_TRUE(temp_names("many").empty());

	// A batch of one file over an existing file goes through the same commit.
	ins_write_batch lone(dest.path());
	ASSERT_EQ(lone.stage_file("many/f0", "again", 5, -1, 1000000), 0u);
	EXPECT_EQ(lone.commit(), std::vector<err_code_t>{0});
	EXPECT_EQ(dest.read("many/f0"), "again");
}
