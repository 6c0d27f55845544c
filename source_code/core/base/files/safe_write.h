#pragma once
// The one way a whole file is put on disk, and the pieces every writer of files shares (the
// streaming ones too: the pipeline's stages, the download spool, the uncached writes).
//  - Nothing is written through a symbolic link: a file is created O_NOFOLLOW, folders below a
//    root are walked without following links, and a link found at the target's own name is
//    replaced, never opened.
//  - Everything is written or the call fails: short writes and interruptions are carried on.
//  - A file is replaced whole: its content goes to a temporary name beside it
//    (".<name>.skytmp-<pid>-<n>", created exclusively), is flushed to disk with fsync and only
//    then renamed over the target, so a crash or kill leaves the old file or the new one.
//    Writers of many files at once (ins_write_batch) pay one sync for the lot instead.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/base/files/fd_holder.h"
#include "core/base/errors/err_code.h"

// The largest piece one write() is handed.
constexpr size_t safe_write_chunk = size_t(1) << 30;

// Writes all size bytes, chunk at most per call; EIO when the file takes none.
err_code_t safe_write_all(int fd, const void* data, size_t size, size_t chunk = safe_write_chunk);

// The same at offset (pwrite, for files read while written); offset moves on by what was
// written, a failure included.
err_code_t safe_write_all_at(int fd, const void* data, size_t size, uint64_t& offset, size_t chunk = safe_write_chunk);

// openat(dir_fd, name) with O_NOFOLLOW and O_CLOEXEC added, so a link at name is refused
// (ELOOP) rather than followed; dir_fd may be AT_FDCWD. The descriptor, or -1 with errno set.
int safe_open_nofollow(int dir_fd, const char* name, int flags, mode_t mode = 0);

// The folder below root_fd that holds rel's last component (rel is "a/b/leaf", a trailing "/"
// ignored), walked without following links. open_how: O_PATH or O_RDONLY. On a link among the
// folders: ins_err_through_link with its path below root in link_at (nothing else is set).
err_code_t safe_open_folder_below(int root_fd, const std::string& rel, int open_how, fd_holder& parent,
                                  std::string& leaf, std::string* link_at = nullptr);

// Our temporary names: "." + leaf (cut to fit) + ".skytmp-" + pid + "-" + counter.
std::string safe_temp_name(const std::string& leaf);
bool safe_is_temp_name(const std::string& name);

// A new content for parent/leaf under a temporary name beside it. Removed with the object
// unless commit() renamed it into place.
class safe_temp_file {
public:
	safe_temp_file() = default;
	~safe_temp_file();
	safe_temp_file(const safe_temp_file&) = delete;
	safe_temp_file& operator=(const safe_temp_file&) = delete;

	// parent_fd must stay open until commit() or destruction. mode: the bits it is made with
	// (less the umask).
	err_code_t create(int parent_fd, const std::string& leaf, mode_t mode);
	err_code_t write(const void* data, size_t size) { return safe_write_all(file_.fd, data, size); }
	int fd() const { return file_.fd; }
	// sync: fsync before the rename (a lone file); false when the caller synced already.
	err_code_t commit(bool sync);

private:
	int parent_ = -1;
	fd_holder file_;
	std::string leaf_, tmp_;
};

// Replaces the file at path with data. The folder is taken as named (the user's folder may
// itself be a link); path's own name is never followed. mode: permission bits, or -1 for those
// of the regular file replaced (a new file: 0666 less the umask).
err_code_t safe_write_file(const std::string& path, const void* data, size_t size, int mode = -1);
inline err_code_t safe_write_file(const std::string& path, const std::string& bytes, int mode = -1)
{
	return safe_write_file(path, bytes.data(), bytes.size(), mode);
}
