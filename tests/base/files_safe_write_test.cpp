// The one way a whole file is written: what it leaves at the target and beside it for each kind
// of thing found there, and the shared pieces the streaming writers use.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "base/files_fixture.h"
#include "core/base/files/safe_write.h"

namespace {

mode_t current_umask()
{
	const mode_t m = umask(0);
	umask(m);
	return m;
}

struct safe_write : files_test {
	// The table's set-up steps make things through these.
	using files_test::link;
	using files_test::mkdirs;
	using files_test::path;
	using files_test::write;

	// Names in the folder that look like ours: nothing may stay behind, whatever happened.
	std::vector<std::string> leftovers(const std::string& rel = "") const
	{
		std::vector<std::string> out;
		std::error_code ec;
		for (const auto& e : std::filesystem::directory_iterator(path(rel), ec))
			if (safe_is_temp_name(e.path().filename().string()))
				out.push_back(e.path().filename().string());
		return out;
	}
	mode_t mode_of(const std::string& rel) const
	{
		struct stat st;
		return lstat(path(rel).c_str(), &st) == 0 ? st.st_mode : 0;
	}
};

TEST_F(safe_write, what_the_target_becomes)
{
	const struct {
		const char* name;
		std::function<void(safe_write&)> before;  // what is at "t" (and around it) first
		int mode;
		err_code_t result;
		mode_t want_mode;  // of the regular file "t" afterwards; 0: not checked
	} cases[] = {
	    {"new file", [](safe_write&) {}, -1, 0, 0666 & ~current_umask()},
	    {"new file with its mode", [](safe_write&) {}, 0640, 0, 0640},
	    {"file replaced keeps its mode",
	     [](safe_write& t) {
		     t.write("t", "an older and longer content");
		     chmod(t.path("t").c_str(), 0604);
	     },
	     -1, 0, 0604},
	    {"file replaced with a mode given",
	     [](safe_write& t) { t.write("t", "old"); },
	     0700, 0, 0700},
	    // The link is replaced by the file; what it pointed to is untouched.
	    {"link to a file",
	     [](safe_write& t) {
		     t.write("outside", "keep");
		     t.link(t.path("outside"), "t");
	     },
	     -1, 0, 0666 & ~current_umask()},
	    {"dangling link",
	     [](safe_write& t) { t.link(t.path("nowhere"), "t"); },
	     -1, 0, 0666 & ~current_umask()},
	    {"folder in the way", [](safe_write& t) { t.mkdirs("t/inner"); }, -1, 0x40000015u, 0},  // EISDIR
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		TearDown();
		SetUp();
		c.before(*this);
		EXPECT_EQ(safe_write_file(path("t"), std::string("new content"), c.mode), c.result);
		if (c.result == 0) {
			EXPECT_TRUE(S_ISREG(mode_of("t")));
			EXPECT_EQ(read("t"), "new content");
			EXPECT_EQ(mode_of("t") & 0777, c.want_mode);
		}
		if (exists_nofollow("outside")) {
			EXPECT_EQ(read("outside"), "keep");
		}
		EXPECT_TRUE(leftovers().empty()) << leftovers().front();
	}
}

TEST_F(safe_write, failures_leave_nothing_behind)
{
	EXPECT_EQ(safe_write_file(path("missing/t"), std::string("x")), 0x40000002u);  // ENOENT
	EXPECT_EQ(safe_write_file(path("folder/"), std::string("x")), 0x40000015u);   // a folder's name
	// The folder is taken as named, even when it is a link (the user's own choice).
	mkdirs("real");
	link(path("real"), "linked");
	EXPECT_EQ(safe_write_file(path("linked/t"), std::string("via the folder")), 0u);
	EXPECT_EQ(read("real/t"), "via the folder");
	EXPECT_TRUE(leftovers().empty());
	EXPECT_TRUE(leftovers("real").empty());
}

TEST_F(safe_write, folders_below_a_root_are_walked_without_links)
{
	mkdirs("root/a/b");
	mkdirs("elsewhere/b");
	link(path("elsewhere"), "root/via");
	fd_holder root(open(path("root").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
	ASSERT_GE(root.fd, 0);
	const struct {
		const char* rel;
		err_code_t result;
		const char* leaf;
		const char* link_at;
	} cases[] = {
	    {"f", 0, "f", ""},
	    {"a/b/f", 0, "f", ""},
	    {"a/b/", 0, "b", ""},  // a folder's own name: the folder holding it
	    {"via/b/f", err_make(err_dom_ins, ins_err_through_link), "", "via"},
	    {"a/missing/f", 0x40000002u, "", ""},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.rel);
		fd_holder parent;
		std::string leaf, link_at;
		EXPECT_EQ(safe_open_folder_below(root.fd, c.rel, O_PATH, parent, leaf, &link_at), c.result);
		EXPECT_EQ(leaf, c.leaf);
		EXPECT_EQ(link_at, c.link_at);
		EXPECT_EQ(parent.fd >= 0, c.result == 0);
	}
}

TEST_F(safe_write, pieces_the_streaming_writers_share)
{
	// Every byte arrives however small the pieces one call takes.
	std::string data(1000, '\0');
	for (size_t i = 0; i < data.size(); ++i)
		data[i] = static_cast<char>(i * 31);
	fd_holder f(safe_open_nofollow(AT_FDCWD, path("w").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600));
	ASSERT_GE(f.fd, 0);
	EXPECT_EQ(safe_write_all(f.fd, data.data(), data.size(), 7), 0u);
	EXPECT_EQ(read("w"), data);
	// At an offset (a file read while written): the offset follows what went in.
	uint64_t at = 10;
	EXPECT_EQ(safe_write_all_at(f.fd, "abcdefgh", 8, at, 3), 0u);
	EXPECT_EQ(at, 18u);
	EXPECT_EQ(read("w"), data.substr(0, 10) + "abcdefgh" + data.substr(18));
	fd_holder full(open("/dev/full", O_WRONLY | O_CLOEXEC));
	EXPECT_EQ(safe_write_all(full.fd, "x", 1), 0x4000001Cu);  // ENOSPC
	EXPECT_EQ(safe_write_all(-1, "x", 1), 0x40000009u);       // EBADF

	// A link is never opened.
	write("target", "keep");
	link(path("target"), "link");
	EXPECT_LT(safe_open_nofollow(AT_FDCWD, path("link").c_str(), O_WRONLY | O_TRUNC), 0);
	EXPECT_EQ(errno, ELOOP);
	EXPECT_EQ(read("target"), "keep");

	// A temporary file not committed goes with its object; a committed one replaces the target.
	fd_holder dir_fd(open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
	{
		safe_temp_file t;
		ASSERT_EQ(t.create(dir_fd.fd, "target", 0600), 0u);
		ASSERT_EQ(t.write("dropped", 7), 0u);
		EXPECT_EQ(leftovers().size(), 1u);
	}
	EXPECT_TRUE(leftovers().empty());
	EXPECT_EQ(read("target"), "keep");
	{
		safe_temp_file t;
		ASSERT_EQ(t.create(dir_fd.fd, "link", 0600), 0u);
		ASSERT_EQ(t.write("streamed", 8), 0u);
		EXPECT_EQ(t.commit(true), 0u);
	}
	EXPECT_TRUE(S_ISREG(mode_of("link")));
	EXPECT_EQ(read("link"), "streamed");
	EXPECT_EQ(read("target"), "keep");
	EXPECT_TRUE(leftovers().empty());
}

TEST(safe_temp_names, are_recognised)
{
	const struct {
		const char* name;
		bool ours;
	} cases[] = {
	    {".f.bin.skytmp-123-4", true},   {"..hidden.skytmp-7-8", true},  {".f.bin.skytmp-123-", false},
	    {".f.bin.skytmp-x-4", false},    {"f.bin.skytmp-1-2", false},    {".f.bin.skytmp-1-2.txt", false},
	    {".f.bin.unzip-1-2", false},     {".skytmp-1-2", false},
	};
	for (const auto& c : cases)
		EXPECT_EQ(safe_is_temp_name(c.name), c.ours) << c.name;
	const std::string made = safe_temp_name(std::string(300, 'n'));
	EXPECT_TRUE(safe_is_temp_name(made)) << made;
	EXPECT_LT(made.size(), 255u) << "a long name is cut to fit";
	EXPECT_NE(safe_temp_name("a"), safe_temp_name("a"));
}

}  // namespace
