// Files larger than what the run may hold in memory: bodies above the spool threshold go to a
// file in the installation's download folder as they arrive, contents are inflated in blocks
// straight into their temporary files. The threshold and the in-flight budget are lowered here
// so that a few megabytes stand for gigabytes.
#include <functional>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include "engine/driver_one_mirror.h"
#include "engine/pipeline/ins_spool.h"

namespace {

std::string noise(size_t n, unsigned seed) { return driver_noise(n, seed); }

class driver_spool : public driver_one_mirror {
protected:
	void SetUp() override
	{
		driver_one_mirror::SetUp();
		ins_spool_threshold = 64 * 1024;
		install_set_in_flight_budget_kb(200);  // less than any large file below
	}
	void TearDown() override
	{
		driver_one_mirror::TearDown();
		ins_spool_threshold = ins_spool_default_threshold;
		install_set_in_flight_budget_kb(0);
	}
	// Where a partial download of a stored file is kept: under the release, the file's checksum
	// and a mark of its URL.
	std::string part_of(const std::string& rel, const std::string& content)
	{
		const std::string mark = md5_text("rel/" + rel).substr(0, 8);
		return ins_spool_folder(dest_dir_path) + ins_spool_name("rel", md5_text(content) + "-" + mark);
	}
	// Names below the installation folder that are ours and temporary: partial downloads and
	// files not yet renamed.
	std::vector<std::string> leftovers()
	{
		std::vector<std::string> found;
		std::error_code ec;
		for (auto it = std::filesystem::recursive_directory_iterator(dest_dir_path, ec);
		     !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
			const std::string p = it->path().string();
			if (p.find(".skytmp-") != std::string::npos || p.find(".skyvane-downloads") != std::string::npos)
				found.push_back(p);
		}
		return found;
	}
};

TEST_F(driver_spool, files_larger_than_the_in_flight_budget_install_whatever_their_download)
{
	const std::string stored = noise(1000000, 1), zipped = noise(900000, 2), member = noise(600000, 3);
	const std::string zeros(3000000, '\0');  // a small download, a large content
	driver_set_model({
	    {"big.dat", ins_comp_stored, 1, stored},
	    {"same.dat", ins_comp_stored, 1, stored},  // one content at two paths: two partial files
	    {"z/zipped.dat", ins_comp_zip, 1, zipped},
	    {"zeros.dat", ins_comp_zip, 1, zeros},
	    {"f/a.dat", ins_comp_folder_zip, 1, member},
	    {"f/s.txt", ins_comp_folder_zip, 1, "small"},
	});
	srv.serve("/m/rel/big.dat", stored);
	srv.serve("/m/rel/same.dat", stored);
	srv.serve("/m/rel/z/zipped.dat.zip", zip_of({{"zipped.dat", zipped, zip_unix_attr(S_IFREG | 0640)}}));
	srv.serve("/m/rel/zeros.dat.zip", zip_of({{"zeros.dat", zeros}}));
	srv.serve("/m/rel/f.zip", zip_of({{"a.dat", member}, {"s.txt", "small"}}));
	std::filesystem::create_directories(dest_dir_path + "z");
	std::filesystem::create_directories(dest_dir_path + "f");

	ASSERT_NO_FATAL_FAILURE(run_to_end());
	EXPECT_TRUE(local("big.dat") == stored && local("same.dat") == stored);
	EXPECT_TRUE(local("z/zipped.dat") == zipped);
	EXPECT_TRUE(local("zeros.dat") == zeros);
	EXPECT_TRUE(local("f/a.dat") == member);
	EXPECT_EQ(local("f/s.txt"), "small");
	struct stat st;
	ASSERT_EQ(stat((dest_dir_path + "z/zipped.dat").c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0640u) << "the entry's mode, set on the file written in blocks";
	EXPECT_EQ(leftovers(), std::vector<std::string>());
	dl_stats s;
	install_get_download_stats(s);
	EXPECT_EQ(s.files_installed, 6);
	EXPECT_EQ(s.error_count, 0);
}

// Cut at 60%: the retry asks for the rest, from the bytes kept on disk; a restart of the
// installer finds them too, and whatever else lies in the download folder goes at the start.
TEST_F(driver_spool, a_run_writes_into_the_folder_it_started_in_wherever_the_wizard_moves_on)
{
	// Large contents get their temporary files and partial downloads there too.
	const std::string big = noise(300000, 4), zipped = noise(200000, 5);
	driver_set_model({
	    {"big.dat", ins_comp_stored, 1, big},
	    {"z/zipped.dat", ins_comp_zip, 1, zipped},
	    {"small.txt", ins_comp_stored, 1, "small"},
	});
	srv.serve("/m/rel/big.dat", big);
	srv.serve("/m/rel/z/zipped.dat.zip", zip_of({{"zipped.dat", zipped}}));
	srv.serve("/m/rel/small.txt", "small");
	std::filesystem::create_directories(dest_dir_path + "z");
	const std::string started_in = dest_dir_path;
	scratch_dir elsewhere;

	ASSERT_EQ(step(), install_files_going);
	dest_dir_path = elsewhere.path();
	ASSERT_NO_FATAL_FAILURE(run_to_end());
	dest_dir_path = started_in;

	EXPECT_EQ(local("big.dat"), big);
	EXPECT_EQ(local("z/zipped.dat"), zipped);
	EXPECT_EQ(local("small.txt"), "small");
	EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path())) << "a stage wrote where the wizard went next";
	EXPECT_TRUE(leftovers().empty());
}

TEST_F(driver_spool, a_cut_download_resumes_from_its_bytes_on_disk_within_a_run_and_after_a_restart)
{
	const std::string big = noise(1000000, 4);
	for (const bool restart : {false, true}) {
		SCOPED_TRACE(restart ? "restart" : "same run");
		std::filesystem::remove_all(dest_dir_path);
		std::filesystem::create_directories(dest_dir_path);
		driver_set_model({{"big.dat", ins_comp_stored, 1, big}});
		next_index = done_index = 0;
		http_route r;
		r.body = big;
		const std::string path = std::string("/m/rel/big.dat");
		const std::string stray = ins_spool_folder(dest_dir_path) + ins_spool_name("rel", md5_text("gone"));
		if (restart) {
			// What a killed run left: the start of this file, and a file no longer wanted.
			std::filesystem::create_directories(ins_spool_folder(dest_dir_path));
			std::ofstream(part_of("big.dat", big), std::ios::binary) << big.substr(0, 600000);
			std::ofstream(stray, std::ios::binary) << "old";
		} else {
			r.fault = http_fault::truncate;
			r.fault_bytes = 600000;
			r.faulty_requests = 1;
		}
		srv.serve(path, r);
		const size_t before = srv.request_count(path);

		ASSERT_NO_FATAL_FAILURE(run_to_end());
		EXPECT_TRUE(local("big.dat") == big);
		const auto reqs = srv.requests(path);
		ASSERT_EQ(reqs.size() - before, restart ? 1u : 2u);
		EXPECT_EQ(reqs.back().range, "bytes=600000-");
		EXPECT_EQ(leftovers(), std::vector<std::string>()) << "the kept bytes and the stray file are gone";
		dl_stats s;
		install_get_download_stats(s);
		EXPECT_FLOAT_EQ(s.kb_resumed, 600.0f);
	}
}

// A download that may pass a quarter of a megabyte is on disk from its first byte, far below the
// threshold where memory would give out: a run killed part way loses nothing it received, and
// the next run asks only for the rest.
TEST_F(driver_spool, killed_mid_download_the_next_run_asks_only_for_the_rest)
{
	ins_spool_threshold = ins_spool_default_threshold;
	const std::string body = noise(1000000, 8);
	driver_set_model({{"mid.dat", ins_comp_stored, 1, body}});
	http_route r;
	r.body = body;
	r.fault = http_fault::pause_after;
	r.fault_bytes = 600000;
	r.faulty_requests = 1;
	srv.serve("/m/rel/mid.dat", r);
	std::filesystem::create_directories(dest_dir_path);

	const pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		run_to_end();
		_exit(0);
	}
	const std::string part = part_of("mid.dat", body);
	auto held = [&] {
		std::error_code ec;
		return std::filesystem::file_size(part, ec) >= 500000 && !ec;
	};
	EXPECT_TRUE(wait_until(held, std::chrono::seconds(60), std::chrono::milliseconds(1)))
	    << "the child's bytes never reached the disk";
	kill(child, SIGKILL);
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	srv.release();
	const uintmax_t kept = std::filesystem::file_size(part);

	next_index = done_index = 0;
	ASSERT_NO_FATAL_FAILURE(run_to_end());
	EXPECT_EQ(local("mid.dat"), body);
	const auto reqs = srv.requests("/m/rel/mid.dat");
	ASSERT_EQ(reqs.size(), 2u);
	EXPECT_EQ(reqs[1].range, "bytes=" + std::to_string(kept) + "-");
	EXPECT_EQ(leftovers(), std::vector<std::string>());
}

// The archive is sound (its CRC matches) but holds a damaged block: the checksum refuses the
// content before the rename, every try; the old file stays whole and nothing is left behind.
TEST_F(driver_spool, a_corrupt_block_in_a_large_zipped_file_never_replaces_the_old_file)
{
	const std::string good = noise(2000000, 5);
	std::string bad = good;
	for (size_t i = 1200000; i < 1200000 + 4096; ++i)
		bad[i] = static_cast<char>(~bad[i]);
	driver_set_model({{"p.dat", ins_comp_zip, 1, good}});
	srv.serve("/m/rel/p.dat.zip", zip_of({{"p.dat", bad}}));
	std::filesystem::create_directories(dest_dir_path);
	std::ofstream(dest_dir_path + "p.dat", std::ios::binary) << "the old content";

	EXPECT_EQ(run_while_going(), install_files_failed);
	std::string text;
	EXPECT_EQ(install_files_get_error(text, true), err_make(err_dom_ins, ins_err_corrupt));
	EXPECT_NE(log.text().find("p.dat-" + md5_text(bad)), std::string::npos) << "the log names the file and its sum";
	EXPECT_EQ(local("p.dat"), "the old content");
	EXPECT_GT(srv.request_count("/m/rel/p.dat.zip"), 1u) << "fetched again before giving up";
	install_files_kill();
	EXPECT_EQ(leftovers(), std::vector<std::string>());
}

// SIGKILL while a large content is being written under its temporary name: the old file stays
// whole, and the next run leaves no temporary file behind.
TEST_F(driver_spool, killed_while_a_large_file_is_written_the_old_file_stays_and_the_next_run_cleans_up)
{
	const std::string zeros(160u << 20, '\0');
	driver_set_model({{"big.dat", ins_comp_zip, 1, zeros}});
	srv.serve("/m/rel/big.dat.zip", zip_of({{"big.dat", zeros}}));
	std::filesystem::create_directories(dest_dir_path);
	std::ofstream(dest_dir_path + "big.dat", std::ios::binary) << "the old content";

	const pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		run_to_end();
		std::fflush(stdout);
		_exit(HasFailure() ? 2 : 0);
	}
	auto writing = [&] {
		std::error_code ec;
		for (const auto& e : std::filesystem::directory_iterator(dest_dir_path, ec))
			if (e.path().filename().string().find(".skytmp-") != std::string::npos)
				return true;
		return false;
	};
	EXPECT_TRUE(wait_until(writing, std::chrono::seconds(60), std::chrono::milliseconds(1)))
	    << "the child never started writing";
	kill(child, SIGKILL);
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
	    << "the install ended before it was killed (status " << status << ")";
	EXPECT_EQ(local("big.dat"), "the old content");

	next_index = done_index = 0;
	ASSERT_NO_FATAL_FAILURE(run_to_end());
	std::string md5;
	ASSERT_TRUE(driver_local_md5(dest_dir_path + "big.dat", md5));
	EXPECT_EQ(md5, md5_text(zeros));
	EXPECT_EQ(leftovers(), std::vector<std::string>());
}

}  // namespace

namespace {

// Runs checks in a child process whose installation folder is a tmpfs of the given size in a
// private mount namespace; false when this machine has no such namespaces.
bool in_small_disk(const std::string& folder, const char* size, const std::function<void()>& checks)
{
	const pid_t probe = fork();
	if (probe == 0)
		_exit(unshare(CLONE_NEWNS) == 0 ? 0 : 1);
	int status = 0;
	if (probe < 0 || waitpid(probe, &status, 0) != probe || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
		return false;
	const pid_t child = fork();
	EXPECT_GE(child, 0);
	if (child == 0) {
		const std::string options = std::string("size=") + size;
		const bool mounted = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
		                     mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
		EXPECT_TRUE(mounted);
		if (mounted)
			checks();
		std::fflush(stdout);
		_exit(testing::Test::HasFailure() ? 2 : 0);
	}
	EXPECT_EQ(waitpid(child, &status, 0), child);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's checks failed (status " << status << ")";
	return true;
}

// A full disk while a large download arrives: the error names the folder that filled up, and no
// partial download is left taking room. The installation folder is a 1 MB tmpfs.
TEST_F(driver_spool, a_full_disk_names_the_folder_and_removes_the_partial_downloads)
{
	const std::string big = noise(3000000, 6);
	driver_set_model({{"big.dat", ins_comp_stored, 1, big}});
	srv.serve("/m/rel/big.dat", big);
	std::filesystem::create_directories(dest_dir_path);
	const bool ran = in_small_disk(dest_dir_path, "1m", [&] {
		EXPECT_EQ(run_while_going(), install_files_failed);
		std::string text;
		EXPECT_EQ(install_files_get_error(text, true), err_from_errno(ENOSPC));
		EXPECT_NE(text.find(ins_spool_folder(dest_dir_path)), std::string::npos) << text;
		install_files_kill();
		EXPECT_EQ(leftovers(), std::vector<std::string>());
	});
	if (!ran)
		GTEST_SKIP() << "no private mount namespace here";
}

// A stored file that arrived on disk is checked and moved into place, never copied: a 3 MB file
// installs on a 4 MB disk, where the download and a copy of it would need 6 MB.
TEST_F(driver_spool, a_stored_download_on_disk_is_moved_into_place_not_copied)
{
	ins_spool_threshold = ins_spool_default_threshold;
	const std::string big = noise(3000000, 7);
	driver_set_model({{"big.dat", ins_comp_stored, 1, big}});
	srv.serve("/m/rel/big.dat", big);
	std::filesystem::create_directories(dest_dir_path);
	const bool ran = in_small_disk(dest_dir_path, "4m", [&] {
		run_to_end();
		EXPECT_TRUE(local("big.dat") == big);
		struct stat st;
		EXPECT_EQ(stat((dest_dir_path + "big.dat").c_str(), &st), 0);
		EXPECT_EQ(st.st_mode & 0777, 0644u);
		EXPECT_EQ(leftovers(), std::vector<std::string>());
	});
	if (!ran)
		GTEST_SKIP() << "no private mount namespace here";
}

}  // namespace
