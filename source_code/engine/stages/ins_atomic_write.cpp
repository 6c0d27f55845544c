#include "engine/stages/ins_atomic_write.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "core/base/files/fd_holder.h"
#include "core/base/files/link_target.h"
#include "core/base/files/paths.h"
#include "core/base/files/safe_write.h"
#include "core/base/files/zip/zip_entry_name.h"
#include "core/base/log/log.h"

namespace {

constexpr int k_temp_tries = 16;
constexpr size_t k_large_file = size_t(1) << 20;
constexpr int k_max_clean_depth = 256;

// The installation folder itself may be a link: the user chose it.
int open_root(const std::string& dest, int how = O_PATH)
{
	std::string root = dest;
	set_path_to_full(root);
	return open(root.c_str(), how | O_DIRECTORY | O_CLOEXEC);
}

// The folder that will hold rel's last component, reached from dest without following links.
err_code_t open_parent(const std::string& dest, const std::string& rel, fd_holder& parent, std::string& leaf)
{
	if (!zip_entry_name_is_safe(rel) || rel.back() == '/') {
		skyvane_log_write(log_error, "INS", "Refusing to write %s%s: not a plain relative file path\n", dest.c_str(),
		                  rel.c_str());
		return err_make(err_dom_ins, ins_err_path_outside);
	}
	fd_holder root(open_root(dest));
	if (root.fd < 0)
		return err_from_errno(errno);
	std::string link_at;
	const err_code_t e = safe_open_folder_below(root.fd, rel, O_PATH, parent, leaf, &link_at);
	if (e == err_make(err_dom_ins, ins_err_through_link))
		skyvane_log_write(log_error, "INS", "Refusing to write %s%s: its folder %s is a symbolic link\n", dest.c_str(),
		                  rel.c_str(), link_at.c_str());
	return e;
}

// Makes a temporary entry beside leaf with make(name); a name already taken moves the counter on.
template <class Make>
err_code_t make_temp(const std::string& leaf, std::string& tmp, Make make)
{
	for (int i = 0; i < k_temp_tries; ++i) {
		tmp = ins_temp_name(leaf);
		if (make(tmp))
			return 0;
		if (errno != EEXIST)
			return err_from_errno(errno);
	}
	return err_from_errno(EEXIST);
}

void clean_folder(int dir_fd, const std::string& path, int depth, int& removed)
{
	int list_fd = dup(dir_fd);
	DIR* d = list_fd >= 0 ? fdopendir(list_fd) : nullptr;
	if (!d) {
		if (list_fd >= 0)
			close(list_fd);
		return;
	}
	std::vector<std::string> folders, temps;
	while (dirent* ent = readdir(d)) {
		std::string name = ent->d_name;
		if (name == "." || name == "..")
			continue;
		unsigned char type = ent->d_type;
		if (type == DT_UNKNOWN) {
			struct stat st;
			if (fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
				continue;
			type = S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
		}
		if (type == DT_DIR)
			folders.push_back(name);
		else if (ins_is_temp_name(name))
			temps.push_back(name);
	}
	closedir(d);
	for (const std::string& name : temps) {
		if (unlinkat(dir_fd, name.c_str(), 0) == 0) {
			++removed;
			skyvane_log_write(log_info, "INS", "Removed the stray temporary file %s%s\n", path.c_str(), name.c_str());
		} else {
			skyvane_log_write(log_warn, "INS", "Could not remove the stray temporary file %s%s: %s\n", path.c_str(),
			                  name.c_str(), strerror(errno));
		}
	}
	if (depth >= k_max_clean_depth)
		return;
	for (const std::string& name : folders) {
		// O_NOFOLLOW: a link that replaced the folder since the listing is not entered.
		fd_holder sub(safe_open_nofollow(dir_fd, name.c_str(), O_RDONLY | O_DIRECTORY));
		if (sub.fd >= 0)
			clean_folder(sub.fd, path + name + "/", depth + 1, removed);
	}
}

// The process's umask, read once from /proc: umask() can only be read by setting it, which would
// change it for a moment under the other threads; the program never changes it. Unknown: every
// bit, so modes are always set.
mode_t process_umask()
{
	static const mode_t mask = [] {
		FILE* f = fopen("/proc/self/status", "re");
		unsigned int m = 0777;
		if (f) {
			char line[256];
			while (fgets(line, sizeof line, f))
				if (sscanf(line, "Umask: %o", &m) == 1)
					break;
			fclose(f);
		}
		return static_cast<mode_t>(m & 0777);
	}();
	return mask;
}

}  // namespace

std::string ins_temp_name(const std::string& leaf) { return safe_temp_name(leaf); }

bool ins_is_temp_name(const std::string& name) { return safe_is_temp_name(name); }

ins_temp_file::ins_temp_file() : file_(std::make_unique<fd_holder>()) {}

ins_temp_file::~ins_temp_file()
{
	if (parent_ && !tmp_.empty())
		unlinkat(parent_->fd, tmp_.c_str(), 0);
}

err_code_t ins_temp_file::create(const std::string& dest, const std::string& rel, std::unique_ptr<ins_temp_file>& out)
{
	std::unique_ptr<ins_temp_file> f(new ins_temp_file);
	f->parent_ = std::make_shared<fd_holder>();
	if (err_code_t e = open_parent(dest, rel, *f->parent_, f->leaf_))
		return e;
	if (err_code_t e = make_temp_file(*f, 0660))
		return e;
	out = std::move(f);
	return 0;
}

err_code_t ins_temp_file::adopt(const std::string& dest, const std::string& rel, const std::string& from_path,
                                int from_fd, std::unique_ptr<ins_temp_file>& out)
{
	std::unique_ptr<ins_temp_file> f(new ins_temp_file);
	f->parent_ = std::make_shared<fd_holder>();
	if (err_code_t e = open_parent(dest, rel, *f->parent_, f->leaf_))
		return e;
	struct stat was;
	if (fstat(from_fd, &was) != 0)
		return err_from_errno(errno);
	std::string tmp;
	err_code_t e = make_temp(f->leaf_, tmp, [&](const std::string& name) {
		return renameat2(AT_FDCWD, from_path.c_str(), f->parent_->fd, name.c_str(), RENAME_NOREPLACE) == 0;
	});
	if (e)
		return e;
	f->tmp_ = tmp;  // from here on removed with the holder
	// What was checked is what moved: a name swapped in between is refused.
	f->file_->fd = safe_open_nofollow(f->parent_->fd, tmp.c_str(), O_WRONLY);
	struct stat now;
	if (f->file_->fd < 0 || fstat(f->file_->fd, &now) != 0 || now.st_dev != was.st_dev || now.st_ino != was.st_ino)
		return err_make(err_dom_ins, ins_err_write_incoming);
	f->size_ = static_cast<uint64_t>(now.st_size);
	f->create_mode_ = now.st_mode & 0777;
	out = std::move(f);
	return 0;
}

err_code_t ins_temp_file::make_temp_file(ins_temp_file& f, mode_t create_mode)
{
	const int parent = f.parent_->fd;
	std::string tmp;
	f.create_mode_ = create_mode;
	err_code_t e = make_temp(f.leaf_, tmp, [&](const std::string& name) {
		f.file_->fd = safe_open_nofollow(parent, name.c_str(), O_WRONLY | O_CREAT | O_EXCL, create_mode);
		return f.file_->fd >= 0;
	});
	if (!e)
		f.tmp_ = tmp;
	return e;
}

err_code_t ins_temp_file::write(const void* data, size_t size)
{
	size_ += size;
	return safe_write_all(file_->fd, data, size);
}

err_code_t ins_temp_file::finish(int mode, time_t when)
{
	err_code_t e = 0;
	bool set_mode = mode >= 0;
	mode_t bits = static_cast<mode_t>(mode) & 0777;
	struct stat old;
	if (!set_mode && fstatat(parent_->fd, leaf_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode)) {
		set_mode = true;
		bits = old.st_mode & 0777;
	}
	// Made with these very bits and no umask bit among them: the mode is already right.
	if (set_mode && !(bits == create_mode_ && (bits & process_umask()) == 0) && fchmod(file_->fd, bits) != 0)
		e = err_from_errno(errno);
	timespec times[2] = {{when, 0}, {when, 0}};
	if (!e && futimens(file_->fd, times) != 0)
		e = err_from_errno(errno);
	// A large file: the disk starts on it now, so the batch's sync finds little left to do (small
	// ones are not worth the call), and its pages may leave the cache once they are clean.
	large_ = size_ >= k_large_file;
	if (!e && large_)
		sync_file_range(file_->fd, 0, 0, SYNC_FILE_RANGE_WRITE);
	return e;
}

ins_write_batch::ins_write_batch(const std::string& dest) : dest_(dest) {}

ins_write_batch::~ins_write_batch() = default;

err_code_t ins_write_batch::stage_file(const std::string& rel, const void* data, size_t size, int mode, time_t when)
{
	std::unique_ptr<ins_temp_file> f(new ins_temp_file);
	const size_t slash = rel.rfind('/');
	const std::string folder = slash == std::string::npos ? std::string() : rel.substr(0, slash + 1);
	// The folder walked for the file before, when it is the same: one walk a folder, not a file.
	if (last_parent_ && folder == last_folder_ && zip_entry_name_is_safe(rel) && rel.back() != '/') {
		f->parent_ = last_parent_;
		f->leaf_ = rel.substr(folder.size());
	} else {
		f->parent_ = std::make_shared<fd_holder>();
		if (err_code_t e = open_parent(dest_, rel, *f->parent_, f->leaf_))
			return e;
		last_parent_ = f->parent_;
		last_folder_ = folder;
	}
	// Made with its own mode when it has one: most files then need no fchmod.
	err_code_t e = ins_temp_file::make_temp_file(*f, mode >= 0 ? static_cast<mode_t>(mode) & 0777 : 0660);
	if (!e)
		e = f->write(data, size);
	if (!e)
		e = f->finish(mode, when);
	if (e)
		return e;  // f's holder removes the temporary name
	files_.push_back(std::move(f));
	// Once the batch holds two files it is synced as a whole file system, which needs none of
	// their descriptors: small ones are closed now, so a batch may hold a whole download of
	// thousands of files. A large file keeps its own for the cache hint after the sync.
	if (files_.size() >= 2) {
		for (size_t i : {size_t(0), files_.size() - 1}) {
			ins_temp_file& t = *files_[i];
			if (!t.large_ && t.file_->fd >= 0 && close(t.file_->release()) != 0) {
				e = err_from_errno(errno);
				if (i + 1 == files_.size()) {
					files_.pop_back();
					return e;
				}
				early_close_err_ = e;  // the first file's: reported for it at the commit
			}
		}
	}
	return 0;
}

void ins_write_batch::add(std::shared_ptr<ins_temp_file> file) { files_.push_back(std::move(file)); }

size_t ins_write_batch::open_files() const
{
	return static_cast<size_t>(
	    std::count_if(files_.begin(), files_.end(), [](const auto& f) { return f->file_->fd >= 0; }));
}

std::vector<err_code_t> ins_write_batch::commit()
{
	std::vector<err_code_t> out(files_.size(), 0);
	if (files_.empty())
		return out;
	// One file: its own fsync. Several: one sync of their file system for all of them, through
	// any descriptor on it (small files are closed by now).
	err_code_t synced = 0;
	fd_holder root;
	int on_fs = -1;
	for (const auto& f : files_)
		if (f->file_->fd >= 0) {
			on_fs = f->file_->fd;
			break;
		}
	if (on_fs < 0)
		on_fs = root.fd = open_root(dest_, O_RDONLY);
	const bool lone = files_.size() == 1 && files_[0]->file_->fd >= 0;
	if (on_fs < 0 || (lone ? fsync(on_fs) != 0 : syncfs(on_fs) != 0))
		synced = err_from_errno(errno);
	for (size_t i = 0; i < files_.size(); ++i) {
		ins_temp_file& f = *files_[i];
		err_code_t e = synced;
		if (!e && i == 0)
			e = early_close_err_;
		if (!e && f.large_)
			posix_fadvise(f.file_->fd, 0, 0, POSIX_FADV_DONTNEED);
		if (f.file_->fd >= 0 && close(f.file_->release()) != 0 && !e)
			e = err_from_errno(errno);
		if (!e && renameat(f.parent_->fd, f.tmp_.c_str(), f.parent_->fd, f.leaf_.c_str()) != 0)
			e = err_from_errno(errno);
		if (!e)
			f.tmp_.clear();  // in place: nothing left for the holder to remove
		out[i] = e;
	}
	files_.clear();
	last_parent_.reset();
	early_close_err_ = 0;
	return out;
}

err_code_t ins_replace_file(const std::string& dest, const std::string& rel, const void* data, size_t size, int mode,
                            time_t when)
{
	ins_write_batch batch(dest);
	err_code_t e = batch.stage_file(rel, data, size, mode, when);
	return e ? e : batch.commit().front();
}

err_code_t ins_replace_with_link(const std::string& dest, const std::string& rel, const std::string& link_to,
                                 time_t when)
{
	fd_holder parent;
	std::string leaf, tmp;
	err_code_t e = open_parent(dest, rel, parent, leaf);
	if (e)
		return e;
	fd_holder root(open_root(dest));
	if (root.fd < 0)
		return err_from_errno(errno);
	if (!link_target_stays_inside(root.fd, rel, link_to)) {
		skyvane_log_write(log_error, "INS", "Refusing the link %s%s: its target %s leads outside the folder\n",
		                  dest.c_str(), rel.c_str(), link_to.c_str());
		return err_make(err_dom_ins, ins_err_link_outside);
	}
	e = make_temp(leaf, tmp,
	              [&](const std::string& name) { return symlinkat(link_to.c_str(), parent.fd, name.c_str()) == 0; });
	if (e)
		return e;
	timespec times[2] = {{when, 0}, {when, 0}};
	if (utimensat(parent.fd, tmp.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
		e = err_from_errno(errno);
	if (!e && renameat(parent.fd, tmp.c_str(), parent.fd, leaf.c_str()) != 0)
		e = err_from_errno(errno);
	if (e)
		unlinkat(parent.fd, tmp.c_str(), 0);
	return e;
}

int clean_stray_temp_files(const std::string& dest_dir_path)
{
	std::string root = dest_dir_path;
	set_path_to_full(root);
	if (root.empty() || root.back() != '/')
		root += "/";
	fd_holder top(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
	int removed = 0;
	if (top.fd >= 0)
		clean_folder(top.fd, root, 0, removed);
	return removed;
}
