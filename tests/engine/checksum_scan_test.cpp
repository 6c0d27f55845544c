// The folder scan on real folders: results in the model, quick mode, links, errors, files read in
// blocks, a manifest larger than the queues, and ending a scan early.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "engine/scan/checksum_directory.h"
#include "engine/plan/install_dest.h"
#include "engine/plan/install_filter.h"
#include "engine/scan/md5_text.h"
#include "engine/product/sim_info.h"
#include "core/shell/settings/stg.h"
#include "support/log_capture.h"
#include "support/model_guard.h"
#include "support/scratch_dir.h"
#include "support/sim_info_builder.h"
#include "support/wait_until.h"

namespace {

// The digests of the "hello" the tests write and of no bytes at all, used as wanted checksums.
const std::string md5_hello = "5d41402abc4b2a76b9719d911017c592";
const std::string md5_empty = "d41d8cd98f00b204e9800998ecf8427e";

class checksum_scan : public ::testing::Test {
protected:
	// Each test starts on a fresh scratch folder with every part wanted, so the row's os and
	// scenery values decide what gets filtered.
	void SetUp() override
	{
		dest_dir_path = dir.path();
		stg.target_os = 3;
		set_install_filter(1, 1, 1);
		sim_info.clear();
	}
	void TearDown() override
	{
		// A test may stop mid-scan. Killing first keeps a running pipeline from outliving the test
		// and its cleared model.
		checksum_directory_kill();
		sim_info.clear();
		set_install_filter(1, 1, 1);
	}

	// "untouched" and 7 are values the scan never writes, so a test can tell which entries the
	// scan reached. The returned index is the new entry's place in sim_info.files.
	int add(const std::string& path, const std::string& sig_want, int os = 0, int is_scenery = 0)
	{
		file_version_struct& v = sim_info_add(path);
		v.sig_want = sig_want;
		v.os = os;
		v.is_scenery = is_scenery;
		v.sig_have = "untouched";
		v.local_ok = 7;
		return sim_info_last();
	}
	file_version_struct& v(int i) { return sim_info.files[i].cur(); }

	// Calls the scan once per "frame" until it reports the end; records progress per call.
	int run(int quick)
	{
		int next = 0;
		return run_from(next, quick);
	}
	// next is taken by reference, so a scan started by hand can be carried on with the same
	// cursor. A zero poll interval calls the scan back to back until it returns nonzero, for up to
	// 120 s. p is reset to -1 on each call, so a call that leaves progress unset shows up as -1.
	int run_from(int& next, int quick)
	{
		int result = 0;
		progress.clear();
		EXPECT_TRUE(wait_until(
		    [&] {
			float p = -1;
			result = checksum_directory(next, quick, p);
			progress.push_back(p);
			return result != 0;
		    },
		    std::chrono::seconds(120), std::chrono::milliseconds(0)))
		    << "the scan did not end";
		return result;
	}

	scratch_dir dir;
	log_capture log;
	std::vector<float> progress;

private:
	model_guard saved_model_;
};

TEST_F(checksum_scan, missing_folder_finishes_at_once_with_nothing_found)
{
	// With no folder, a single call ends the scan with progress 1, and every entry is marked NONE.
	dest_dir_path = dir / "not_there/";
	int a = add("a.txt", md5_hello);
	int gone = add("gone.txt", "GONE");
	int none = add("none.txt", "NONE");
	int next = 0;
	float p = -1;
	EXPECT_EQ(checksum_directory(next, 0, p), 1);
	EXPECT_FALSE(checksum_directory_running());
	EXPECT_EQ(p, 1.0f);
	for (int i : {a, gone, none})
		EXPECT_EQ(v(i).sig_have, "NONE") << v(i).path;
	EXPECT_EQ(v(a).local_ok, 0);
	EXPECT_EQ(v(gone).local_ok, 0);
	EXPECT_EQ(v(none).local_ok, 1) << "a wanted checksum of literally NONE matches";
}

// With no files at all, progress ends at 0, not 1.
TEST_F(checksum_scan, empty_manifest_finishes_with_progress_zero)
{
	int next = 0;
	float p = -1;
	EXPECT_EQ(checksum_directory(next, 0, p), 1);
	EXPECT_EQ(p, 0.0f);
	EXPECT_FALSE(checksum_directory_running());
}

struct local_case {
	std::string path;
	enum { none, file, link } kind;
	std::string bytes;  // content, or link target text
	std::string sig_want;
	std::string sig_have;  // expected
	int local_ok;          // expected
};

TEST_F(checksum_scan, full_scan_writes_checksums_of_local_copies)
{
	// The length is given explicitly so the leading NUL byte stays: 4 bytes plus the 20 characters
	// of text make 24.
	const std::string binary("\x00\x01\xfe\xff zero and high bytes", 24);
	const local_case cases[] = {
	    {"same.txt", local_case::file, "hello", md5_hello, md5_hello, 1},
	    {"differs.txt", local_case::file, "changed", md5_hello, md5_text(std::string("changed")), 0},
	    {"missing.txt", local_case::none, "", md5_hello, "NONE", 0},
	    {"gone.txt", local_case::none, "", "GONE", "NONE", 0},
	    {"empty.txt", local_case::file, "", md5_empty, md5_empty, 1},
	    {"sub/deep/data.bin", local_case::file, binary, md5_text(binary), md5_text(binary), 1},
	    // A link is hashed by its target text, never by the file it points to.
	    {"link_to_same", local_case::link, "same.txt", md5_text(std::string("same.txt")),
	     md5_text(std::string("same.txt")), 1},
	    {"dangling", local_case::link, "no/such/target", md5_text(std::string("no/such/target")),
	     md5_text(std::string("no/such/target")), 1},
	    {"link_wrong", local_case::link, "same.txt", md5_hello, md5_text(std::string("same.txt")), 0},
	};
	// SetUp cleared the model, so the cases are added at indices 0 to 8 and v(i) lines up with
	// cases[i].
	dir.mkdirs("sub/deep");
	for (const local_case& c : cases) {
		if (c.kind == local_case::file)
			dir.write(c.path, c.bytes);
		else if (c.kind == local_case::link)
			dir.link(c.bytes, c.path);
		add(c.path, c.sig_want);
	}
	// Files that do not concern this install keep their previous results.
	dir.write("other_os.txt", "hello");
	// os 2 differs from the target_os 3 set in SetUp, so this entry is filtered out even though
	// its file matches.
	int other_os = add("other_os.txt", md5_hello, 2);
	// With scenery not wanted, this second "same.txt" entry is skipped, though the file exists and
	// matches.
	set_install_filter(1, 0, 0);
	int scenery = add("same.txt", md5_hello, 0, 1);

	ASSERT_EQ(run(0), 1);
	EXPECT_FALSE(checksum_directory_running());
	for (size_t i = 0; i < std::size(cases); ++i) {
		EXPECT_EQ(v(i).sig_have, cases[i].sig_have) << cases[i].path;
		EXPECT_EQ(v(i).local_ok, cases[i].local_ok) << cases[i].path;
	}
	for (int i : {other_os, scenery}) {
		EXPECT_EQ(v(i).sig_have, "untouched") << v(i).path;
		EXPECT_EQ(v(i).local_ok, 7) << v(i).path;
	}
	EXPECT_EQ(progress.back(), 1.0f);
	// None of the rows, missing files and dangling links included, may log a processing error.
	EXPECT_EQ(log.text().find("Error processing"), std::string::npos);
}

TEST_F(checksum_scan, a_scan_reads_the_folder_it_started_in_wherever_the_wizard_moves_on)
{
	// Enough files that the readers are still at work when the wizard's folder changes.
	scratch_dir other;
	std::vector<int> files;
	for (int i = 0; i < 1000; ++i) {
		const std::string name = "f" + std::to_string(i) + ".txt";
		dir.write(name, "hello");
		other.write(name, "other");
		files.push_back(add(name, md5_hello));
	}
	int next = 0;
	float p = -1;
	// The first call starts the scan and fixes the folder it reads from. Its result is not needed.
	checksum_directory(next, 0, p);
	dest_dir_path = other.path();
	// The scan is carried on with the same cursor after the folder has moved. Every digest must
	// still be that of "hello" from the first folder.
	EXPECT_EQ(run_from(next, 0), 1);
	for (int i : files)
		ASSERT_EQ(v(i).sig_have, md5_hello) << v(i).path << " was read from the wizard's new folder";
}

TEST_F(checksum_scan, quick_mode_takes_any_existing_file_as_a_match)
{
	dir.write("differs.txt", "not what the manifest says");
	dir.link("differs.txt", "link");
	int differs = add("differs.txt", md5_hello);
	int link = add("link", md5_hello);
	int missing = add("missing.txt", md5_hello);
	// The rows show that quick mode copies sig_want into sig_have for any file or link that
	// exists, without comparing content. A missing file still gets NONE.
	ASSERT_EQ(run(1), 1);
	for (int i : {differs, link}) {
		EXPECT_EQ(v(i).sig_have, md5_hello) << v(i).path;
		EXPECT_EQ(v(i).local_ok, 1) << v(i).path;
	}
	EXPECT_EQ(v(missing).sig_have, "NONE");
	EXPECT_EQ(v(missing).local_ok, 0);
}

struct error_case {
	const char* what;
	std::string path;
	err_code_t code;
};

TEST_F(checksum_scan, read_and_permission_errors_stop_the_scan_with_code_and_path)
{
	dir.write("ro.txt", "hello");
	chmod((dir / "ro.txt").c_str(), 0444);
	dir.mkdirs("a_folder");
	dir.mkdirs("ro_folder");
	chmod((dir / "ro_folder").c_str(), 0555);
	dir.write("fine.txt", "hello");
	// The read-only folder also hits EISDIR, yet the permission code is reported. A 304-byte name
	// exceeds the 255-byte name limit of common Linux file systems, so it fails before any
	// permission check.
	const error_case cases[] = {
	    {"read-only file", "ro.txt", 0x4000000Du},
	    {"folder where a file should be", "a_folder", err_from_errno(EISDIR)},
	    {"read-only folder: the permission error wins", "ro_folder", 0x4000000Du},
	    {"name too long for the file system: no permission error", std::string(300, 'n') + ".txt",
	     err_from_errno(ENAMETOOLONG)},
	};
	for (const error_case& c : cases) {
		sim_info.clear();
		// A good file comes first on each row, so the failure is seen after the scan has already
		// processed a file.
		add("fine.txt", md5_hello);
		add(c.path, md5_hello);
		// A return of 2 means the scan stopped on an error. checksum_get_error then gives the code
		// and the full path.
		EXPECT_EQ(run(0), 2) << c.what;
		std::string path;
		EXPECT_EQ(static_cast<err_code_t>(checksum_get_error(path)), c.code) << c.what;
		EXPECT_EQ(path, dir / c.path) << c.what;
		EXPECT_TRUE(checksum_directory_running()) << "the pipeline stays up until it is killed";
		// After an error the pipeline stays up, so it must be killed before the next row starts a
		// new scan.
		checksum_directory_kill();
		EXPECT_FALSE(checksum_directory_running());
		EXPECT_NE(log.text().find(dir / c.path), std::string::npos) << c.what << ": the error is logged";
	}
}

TEST_F(checksum_scan, files_of_a_block_and_more_are_hashed_whole)
{
	// The scan reads 128 KiB at a time, and files from 64 KiB up leave the cache after their
	// read; sizes on and around both edges, and files of many blocks.
	const size_t block = size_t(128) << 10;
	// The sizes sit on and around 64 KiB and 128 KiB. 3 * block + block / 2 is 448 KiB, and 8 *
	// block + 1 is 1,048,577 bytes, spanning nine reads.
	const size_t sizes[] = {0, 1, (64 << 10) - 1, 64 << 10, block - 1, block, block + 1, 3 * block + block / 2,
	                        8 * block + 1};
	std::vector<std::string> want;
	for (size_t n : sizes) {
		std::string bytes(n, '\0');
		for (size_t k = 0; k < n; ++k)
			bytes[k] = static_cast<char>((k * 7919) >> 5);
		const std::string name = "size_" + std::to_string(n) + ".bin";
		dir.write(name, bytes);
		want.push_back(md5_text(bytes));
		add(name, want.back());
	}
	ASSERT_EQ(run(0), 1);
	for (size_t i = 0; i < want.size(); ++i) {
		EXPECT_EQ(v(static_cast<int>(i)).sig_have, want[i]) << v(static_cast<int>(i)).path;
		EXPECT_EQ(v(static_cast<int>(i)).local_ok, 1);
	}
}

// Whether this process holds the file open (a reading thread has begun on it).
bool open_here(const std::string& path)
{
	std::error_code ec;
	// Linux-only: each entry in /proc/self/fd is a link to an open file's path. Errors are
	// collected rather than thrown, so a missing /proc gives false.
	for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
		std::error_code lec;
		if (std::filesystem::read_symlink(e.path(), lec).string() == path)
			return true;
	}
	return false;
}

TEST_F(checksum_scan, kill_stops_the_file_being_read)
{
	// Holes read as zeros: gigabytes to hash, no disk taken. Whole, it takes seconds.
	const std::string huge = dir / "huge.bin";
	dir.write("huge.bin", "");
	// The length is set to 8 << 30 = 8 GiB as a hole, with no data written.
	ASSERT_EQ(truncate(huge.c_str(), off_t(8) << 30), 0);
	int i = add("huge.bin", md5_hello);
	int next = 0;
	float p = 0;
	// A return of 0 means the scan is still running.
	ASSERT_EQ(checksum_directory(next, 0, p), 0);
	// The test waits until a reading thread holds the file open, so the kill lands mid-file.
	ASSERT_TRUE(wait_until([&] { return open_here(huge); }));
	checksum_directory_kill();
	EXPECT_FALSE(checksum_directory_running());
	// After the kill, no descriptor to the file is left open in the process.
	EXPECT_FALSE(open_here(huge));
	EXPECT_EQ(v(i).sig_have, "untouched") << "the kill came before the end of the file";
	EXPECT_EQ(log.text().find("Error processing"), std::string::npos) << "a stopped file is not an error";
}

class checksum_scan_big : public checksum_scan {
protected:
	void SetUp() override
	{
		checksum_scan::SetUp();
		// The files are spread over folders f0 to f9 by i % 10. Each folder is made the first time
		// it is used, when i < 10.
		for (int i = 0; i < count; ++i) {
			std::string folder = "f" + std::to_string(i % 10) + "/";
			if (i < 10)
				dir.mkdirs(folder);
			std::string path = folder + "file_" + std::to_string(i) + ".txt";
			// For example, i = 3 goes to "f3/file_3.txt" with "content of file 3###". Since 3 % 3
			// == 0, it is wanted as md5_hello, so local_ok is expected to be 0.
			std::string bytes = "content of file " + std::to_string(i) + std::string(i % 97, '#');
			dir.write(path, bytes);
			// Every third local copy differs from the manifest.
			add(path, i % 3 ? md5_text(bytes) : md5_hello);
			expected.push_back(md5_text(bytes));
		}
	}
	void expect_all_results()
	{
		for (int i = 0; i < count; ++i) {
			ASSERT_EQ(v(i).sig_have, expected[i]) << v(i).path;
			ASSERT_EQ(v(i).local_ok, i % 3 ? 1 : 0) << v(i).path;
		}
	}

	static constexpr int count = 1000;
	std::vector<std::string> expected;
};

TEST_F(checksum_scan_big, progress_counts_files_hashed_not_files_queued)
{
	ASSERT_EQ(run(0), 1);
	ASSERT_GE(progress.size(), 2u);
	// The first call queues every request but has not hashed them all, so progress counts hashed
	// files and stays below 1. It may never go down.
	EXPECT_LT(progress.front(), 1.0f) << "every request is queued at once, but not yet hashed";
	for (size_t i = 1; i < progress.size(); ++i)
		EXPECT_GE(progress[i], progress[i - 1]) << "call " << i;
	EXPECT_EQ(progress.back(), 1.0f);
	expect_all_results();
}

TEST_F(checksum_scan_big, kill_mid_scan_then_a_new_scan_starts_over)
{
	int next = 0;
	float p = 0;
	// The first call queues the work and returns 0. The kill comes right after, while the readers
	// are at work.
	ASSERT_EQ(checksum_directory(next, 0, p), 0);
	ASSERT_TRUE(checksum_directory_running());
	checksum_directory_kill();
	EXPECT_FALSE(checksum_directory_running());
	// What was scanned before the kill is right; the rest kept its old fields.
	for (int i = 0; i < count; ++i) {
		// Only entries finished before the kill have changed, and those must hold their true
		// digest.
		if (v(i).sig_have != "untouched") {
			ASSERT_EQ(v(i).sig_have, expected[i]) << v(i).path;
		}
	}
	EXPECT_EQ(log.text().find("Error processing"), std::string::npos) << "skipped files are not errors";

	checksum_directory_kill();  // nothing runs: no effect
	// run starts from a fresh cursor of 0, so the whole manifest is scanned again.
	ASSERT_EQ(run(0), 1);
	expect_all_results();
}

}  // namespace
