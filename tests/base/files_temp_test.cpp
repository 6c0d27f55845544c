/*
 * Tests the per-user temporary folder, the creation of files in it, and the per-process folders on
 * a POSIX system. temp_folder_make should give a private 0700 folder named for the uid under the
 * given base and reuse it when asked again. When something that is not private holds that name, it
 * should pick a fresh name ending in '-' plus a suffix and leave the planted object untouched.
 * Created files must be new with mode 0600, and each process gets a separate folder that is
 * removed when the process exits.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/files_fixture.h"
#include "core/base/files/temp_folder.h"

namespace {
// Uses lstat, so a link reports its own mode rather than its target's. A missing path gives 0,
// which fails both the S_ISDIR check and the 0700 check.
mode_t mode_of(const std::string& p)
{
	struct stat st;
	return lstat(p.c_str(), &st) == 0 ? st.st_mode : 0;
}
ssize_t write_fd(int fd, const char* s) { return ::write(fd, s, strlen(s)); }
std::string own_name(const std::string& base) { return base + "skyvane-installer-" + std::to_string(getuid()); }
}  // namespace

TEST_F(files_test, temp_folder_is_made_private_and_reused)
{
	std::string out;
	ASSERT_EQ(temp_folder_make(dir, getuid(), out), 0u);
	EXPECT_EQ(out, own_name(dir) + "/");
	EXPECT_TRUE(S_ISDIR(mode_of(own_name(dir))));
	EXPECT_EQ(mode_of(own_name(dir)) & 0777, 0700u);
	std::string again;
	// The base is passed without its final '/' to check that the separator is added. The second
	// call must find the existing folder and return the same name.
	ASSERT_EQ(temp_folder_make(dir.substr(0, dir.size() - 1), getuid(), again), 0u);
	EXPECT_EQ(again, out);
}

TEST_F(files_test, temp_folder_refuses_what_is_not_private)
{
	enum plant_t { plant_link, plant_open_mode, plant_file, plant_foreign_owner };
	struct {
		const char* what;
		plant_t plant;
	} cases[] = {
	    {"a link to a folder", plant_link},
	    {"a folder open to others", plant_open_mode},
	    {"a file", plant_file},
	    {"a folder of another user", plant_foreign_owner},
	};
	mkdirs("elsewhere");
	for (auto& c : cases) {
		// Each case gets its own base, so an object planted by one case cannot affect the next.
		std::string base = path(std::string("base") + std::to_string(c.plant) + "/");
		mkdirs(base.substr(dir.size()));
		std::string name = own_name(base);
		switch (c.plant) {
		case plant_link: ASSERT_EQ(symlink(path("elsewhere").c_str(), name.c_str()), 0); break;
		case plant_open_mode:
			ASSERT_EQ(mkdir(name.c_str(), 0700), 0);
			ASSERT_EQ(chmod(name.c_str(), 0777), 0);
			break;
		case plant_file: close(open(name.c_str(), O_CREAT | O_WRONLY, 0600)); break;
		case plant_foreign_owner:
			ASSERT_EQ(mkdir(name.c_str(), 0700), 0);
			if (geteuid() == 0) {
				ASSERT_EQ(chown(name.c_str(), 65534, 65534), 0);
			}
			break;
		}
		// Recorded so that the end of the loop can prove the refused object was neither changed
		// nor replaced.
		mode_t planted = mode_of(name);
		std::string out;
		// Without root the foreign owner is played by asking for another uid.
		uid_t uid = c.plant == plant_foreign_owner && geteuid() != 0 ? getuid() + 1 : getuid();
		ASSERT_EQ(temp_folder_make(base, uid, out), 0u) << c.what;
		EXPECT_NE(out, name + "/") << c.what;
		EXPECT_EQ(out.rfind(name + "-", 0), 0u) << c.what << ": " << out;
		// The 07777 mask also takes in the setuid, setgid and sticky bits, so the fresh folder
		// must carry exactly 0700 and no extra bits.
		EXPECT_EQ(mode_of(out.substr(0, out.size() - 1)) & 07777, 0700u) << c.what;
		EXPECT_EQ(mode_of(name), planted) << c.what << " was changed";
	}
	// Nothing was created in the folder the link pointed to.
	EXPECT_TRUE(std::filesystem::is_empty(path("elsewhere")));
}

TEST_F(files_test, temp_files_are_new_and_never_follow_links)
{
	int fd = -1;
	ASSERT_EQ(temp_folder_create_file(dir, "a.txt", fd), 0u);
	ASSERT_GE(fd, 0);
	ASSERT_EQ(write_fd(fd, "abc"), 3);
	close(fd);
	EXPECT_EQ(read("a.txt"), "abc");
	EXPECT_EQ(mode_of(path("a.txt")) & 0777, 0600u);
	EXPECT_EQ(temp_folder_create_file(dir, "a.txt", fd), 0x40000011u);  // never an existing file
	write("target", "keep");
	link(path("target"), "planted");
	EXPECT_EQ(temp_folder_create_file(dir.substr(0, dir.size() - 1), "planted", fd), 0x40000011u);
	EXPECT_EQ(read("target"), "keep");
}

TEST_F(files_test, each_process_has_a_folder_of_its_own_removed_when_it_exits)
{
	const std::string mine = temp_folder_of_process(dir);
	ASSERT_FALSE(mine.empty());
	EXPECT_EQ(mine.rfind(dir, 0), 0u) << mine;
	EXPECT_EQ(mine.back(), '/');
	EXPECT_EQ(mode_of(mine.substr(0, mine.size() - 1)) & 07777, 0700u);
	EXPECT_EQ(temp_folder_of_process(dir.substr(0, dir.size() - 1)), mine) << "asked again: the same folder";
	mkdirs("other");
	EXPECT_NE(temp_folder_of_process(path("other/")), mine);

	// Another process: a folder of its own, holding what it wrote, gone once it exits.
	int answer[2];
	ASSERT_EQ(pipe(answer), 0);
	// Flushing stdio before fork stops buffered output from being written twice, once by each
	// process.
	std::fflush(nullptr);
	const pid_t pid = fork();
	if (pid == 0) {
		close(answer[0]);
		const std::string its = temp_folder_of_process(dir) + "server_list.txt";
		int fd = -1;
		if (temp_folder_create_file(its.substr(0, its.rfind('/') + 1), "server_list.txt", fd) == 0)
			close(fd);
		if (::write(answer[1], its.data(), its.size()) != static_cast<ssize_t>(its.size()))
			_exit(2);
		close(answer[1]);
		// std::exit, unlike _exit, runs exit-time cleanup. The parent checks that this cleanup
		// removes the child's folder.
		std::exit(0);
	}
	ASSERT_GT(pid, 0);
	close(answer[1]);
	std::string its;
	char buf[512];
	ssize_t n;
	// Reads until end of file. End of file only arrives because the parent closed its own write
	// end above, and the child closes or exits with its end.
	while ((n = ::read(answer[0], buf, sizeof buf)) > 0)
		its.append(buf, static_cast<size_t>(n));
	close(answer[0]);
	int status = 0;
	ASSERT_EQ(waitpid(pid, &status, 0), pid);
	ASSERT_FALSE(its.empty());
	EXPECT_EQ(its.rfind(dir, 0), 0u) << its;
	EXPECT_NE(its.rfind(mine, 0), 0u) << "the child wrote into this process's folder: " << its;
	// The child's folder is the path up to its last '/', and it must be gone once waitpid has
	// returned.
	EXPECT_FALSE(std::filesystem::exists(its.substr(0, its.rfind('/')))) << "left behind: " << its;
	EXPECT_TRUE(std::filesystem::is_directory(mine)) << "the child's exit removed this process's folder";
}
