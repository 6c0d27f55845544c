#pragma once
// Putting one file into the installation folder without trusting what is already there.
// Downloads come from mirrors that may be hostile, and the folder may hold links planted by
// anyone, so:
//  - the folders between the installation folder and the file are walked without following
//    links; a link among them refuses the write (ins_err_through_link). The installation folder
//    itself may be a link: the user chose it.
//  - an existing file or link at the target is replaced, never opened: the new content goes
//    to a temporary name beside it (".<name>.skytmp-<pid>-<n>", created O_EXCL|O_NOFOLLOW),
//    is given its mode and times and flushed to disk, then renamed over the target. A kill
//    leaves the old file or the new one, never a torn one; clean_stray_temp_files removes
//    what a killed run left behind.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>
#include "core/base/errors/err_code.h"

struct fd_holder;

// A file's new content under its temporary name beside the target, for contents written in
// blocks as they are unpacked. Removed with its holder unless a batch renamed it into place.
class ins_temp_file {
public:
	// Walks to rel's folder (as ins_replace_file does) and creates the temporary name there.
	static err_code_t create(const std::string& dest, const std::string& rel, std::unique_ptr<ins_temp_file>& out);
	// A content already whole in a file of the installation's own (from_path, open as from_fd:
	// a stored download, checked) is moved to the temporary name instead of copied, so the disk
	// never holds it twice. Fails with nothing moved across file systems; the caller copies then.
	static err_code_t adopt(const std::string& dest, const std::string& rel, const std::string& from_path,
	                        int from_fd, std::unique_ptr<ins_temp_file>& out);
	~ins_temp_file();
	ins_temp_file(const ins_temp_file&) = delete;
	ins_temp_file& operator=(const ins_temp_file&) = delete;

	err_code_t write(const void* data, size_t size);
	// Once the content is whole: its mode (-1: the replaced file's) and times; the disk starts
	// on a large file at once.
	err_code_t finish(int mode, time_t when);
	uint64_t size() const { return size_; }

private:
	friend class ins_write_batch;
	ins_temp_file();
	// create_mode: the bits the file is made with (less the umask).
	static err_code_t make_temp_file(ins_temp_file& f, mode_t create_mode);
	std::shared_ptr<fd_holder> parent_;  // shared by the files of one folder
	std::unique_ptr<fd_holder> file_;
	std::string leaf_, tmp_;
	uint64_t size_ = 0;
	mode_t create_mode_ = 0660;
	bool large_ = false;
};

// dest: the installation folder, ending with "/"; rel: a relative path below it (anything else
// is refused with ins_err_path_outside).
// mode: permission bits (& 0777), or -1 to keep those of the regular file being replaced
// (a new file gets 0660 less the umask). Times are set to when.
err_code_t ins_replace_file(const std::string& dest, const std::string& rel, const void* data, size_t size, int mode,
                            time_t when);

// The same for many files, with durability paid once: each file is written under its temporary
// name (stage_file), then commit() puts every staged content on disk with one sync and only
// then renames each over its target, so what has been renamed survives a power loss. Whatever
// is staged and not committed is removed with the batch. A batch of several files keeps
// descriptors only for its large files and its folders.
class ins_write_batch {
public:
	explicit ins_write_batch(const std::string& dest);
	~ins_write_batch();
	ins_write_batch(const ins_write_batch&) = delete;
	ins_write_batch& operator=(const ins_write_batch&) = delete;

	// 0, or the error with nothing left behind for this file.
	err_code_t stage_file(const std::string& rel, const void* data, size_t size, int mode, time_t when);
	// A file written and finished elsewhere, renamed with the batch.
	void add(std::shared_ptr<ins_temp_file> file);
	// One result per staged file, in staging order; the batch is empty afterwards.
	std::vector<err_code_t> commit();
	size_t size() const { return files_.size(); }
	size_t open_files() const;  // staged files that still hold their descriptor (large ones)

private:
	std::string dest_;
	std::vector<std::shared_ptr<ins_temp_file>> files_;
	std::shared_ptr<fd_holder> last_parent_;  // the folder of the file staged last
	std::string last_folder_;
	err_code_t early_close_err_ = 0;  // the first file's descriptor failed to close
};

// A symbolic link holding link_to. Refused (ins_err_link_outside) unless it leads into dest
// as judged against what is on disk (link_target_stays_inside). The link's own times are set;
// links have no mode here.
err_code_t ins_replace_with_link(const std::string& dest, const std::string& rel, const std::string& link_to,
                                 time_t when);

// Whether a file name is one of ours: "." + name + ".skytmp-" + digits + "-" + digits.
bool ins_is_temp_name(const std::string& name);
std::string ins_temp_name(const std::string& leaf);

// Removes every leftover temporary file below the folder (a link among them is removed as a
// link; linked folders are never entered). Returns how many were removed.
int clean_stray_temp_files(const std::string& dest_dir_path);
