/*
 * Extracts a zip archive, from a file or from memory, into a folder. zip_to_file_common opens and
 * vets the archive with the caller's limits, opens out_dir once as a descriptor and walks the
 * entries. It skips names starting with __MACOSX and checks every other name for length, NUL and
 * unsafe parts. extract_entry then opens the entry's parent below that descriptor without
 * following links and makes a folder, a link or a file. Files are streamed into a temporary file
 * and committed over the target, and link targets are judged on disk first. zip_extract_member
 * runs the same walk in a fresh folder and moves one regular file out.
 */
#include "core/base/files/zip/zip_extract.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "core/base/files/fd_holder.h"
#include "core/base/files/file_ops.h"
#include "core/base/files/link_target.h"
#include "core/base/files/paths.h"
#include "core/base/files/safe_write.h"
#include "core/base/files/zip/zip_archive.h"
#include "core/base/files/zip/zip_entry_name.h"
#include "core/base/files/zip/zip_err.h"
#include "core/base/log/log.h"

namespace {

// A link entry's data is its target path, so its read is capped to fit a path plus the terminating
// NUL.
constexpr uint64_t k_max_link_target = PATH_MAX - 1;
// Names of this many bytes or more are refused during the walk; the check applies to the name
// after any rename of the first entry.
constexpr uLong k_name_buffer = 256;

// Also true for "__MACOSX/..." and for any longer name with this prefix; a shorter name compares
// unequal. Matching entries are neither name-checked nor written.
bool is_macosx_junk(const std::string& name) { return name.compare(0, 8, "__MACOSX") == 0; }

// Opens, without following links, the folder below root that holds `rel`'s last component.
err_code_t open_parent(int root, const std::string& rel, fd_holder& parent, std::string& leaf)
{
	// safe_open_folder_below hands back the parent folder's descriptor and the last component; on
	// a link in the way it also fills link_at.
	std::string link_at;
	const err_code_t e = safe_open_folder_below(root, rel, O_RDONLY, parent, leaf, &link_at);
	if (e == err_make(err_dom_ins, ins_err_through_link)) {
		// Only link_at's last component is logged, so "a/b/lnk" is logged as "lnk".
		const size_t slash = link_at.rfind('/');
		skyvane_log_write(log_error, "INS", "Zip entry %s refused: its folder %s is a symbolic link\n", rel.c_str(),
		                  link_at.substr(slash == std::string::npos ? 0 : slash + 1).c_str());
	}
	// Other errors are returned without a log line here; extract_entry logs them with the target.
	return e;
}

// The entry's date as local time; fields the entry lacks come from today.
timespec entry_time(const tm_unz& d)
{
	time_t now = time(nullptr);
	struct tm t;
	localtime_r(&now, &t);
	t.tm_sec = static_cast<int>(d.tm_sec);
	t.tm_min = static_cast<int>(d.tm_min);
	t.tm_hour = static_cast<int>(d.tm_hour);
	t.tm_mday = static_cast<int>(d.tm_mday);
	t.tm_mon = static_cast<int>(d.tm_mon);
	// tm_unz holds the full year while struct tm counts years since 1900.
	t.tm_year = static_cast<int>(d.tm_year) - 1900;
	// -1 lets mktime decide whether daylight saving applied on that date, so the hour is not
	// shifted by one.
	t.tm_isdst = -1;
	return timespec{mktime(&t), 0};
}

// The caller passes its own __LINE__ so the log tells apart which step failed; e is returned
// unchanged so the call can be a return value.
err_code_t log_file_failure(err_code_t e, const std::string& target, int line)
{
	skyvane_log_write(log_error, "INS", "Zip to file failed with error %u. file = %s line = %d. inFile=%s.\n", e,
	                  __FILE__, line, target.c_str());
	return e;
}

// Streams the current entry into a fresh file beside the target, then renames it over the target.
err_code_t extract_file(zip_archive& a, uint64_t max_entry_size, int parent, const std::string& leaf,
                        const std::string& target)
{
	const zip_entry_info& info = a.entry();
	safe_temp_file out;
	err_code_t e = out.create(parent, leaf, 0666);
	if (e != 0)
		return log_file_failure(e, target, __LINE__);

	// read refuses an entry whose announced size passes max_entry_size before inflating; a failing
	// write stops it through the sink's result.
	e = a.read(max_entry_size, [&out](const char* p, size_t n) { return out.write(p, n); });
	// With no external attributes both the mode and the times keep their defaults.
	if (e == 0 && info.external_fa != 0) {
		// Archives made on DOS-like systems keep no Unix mode in the high bits: keep the default then.
		mode_t mode = static_cast<mode_t>((info.external_fa >> 16) & 0x1FF);
		if (mode != 0 && fchmod(out.fd(), mode) != 0)
			e = err_from_errno(errno);
		// Access and modification times both get the entry's date.
		timespec ts[2] = {entry_time(info.date), entry_time(info.date)};
		if (e == 0 && futimens(out.fd(), ts) != 0)
			e = err_from_errno(errno);
	}
	if (e == 0)
		e = out.commit(true);
	if (e != 0)
		return log_file_failure(e, target, __LINE__);  // the temporary file goes with out
	return 0;
}

err_code_t extract_link(zip_archive& a, const std::string& name, int root, int parent, const std::string& leaf,
                        const std::string& target)
{
	std::vector<char> bytes;
	// bytes is turned into link_to even on failure, but link_to is used only when e is 0.
	err_code_t e = a.read_all(k_max_link_target, bytes);
	std::string link_to(bytes.begin(), bytes.end());
	if (e == 0 && !link_target_stays_inside(root, name, link_to)) {
		skyvane_log_write(log_error, "INS", "Zip link %s refused: its target %s leads outside the folder\n",
		                  name.c_str(), link_to.c_str());
		e = err_make(err_dom_ins, ins_err_link_outside);
	}
	if (e == 0) {
		// symlinkat fails on an existing name, so whatever is at leaf is removed first; ENOENT
		// means nothing was there. Flag 0 does not remove a folder, and that failure is returned.
		if (unlinkat(parent, leaf.c_str(), 0) != 0 && errno != ENOENT)
			e = err_from_errno(errno);
		else if (symlinkat(link_to.c_str(), parent, leaf.c_str()) != 0)
			e = err_from_errno(errno);
	}
	if (e != 0)
		skyvane_log_write(log_error, "INS", "Zip to symlink failed with error %u. inFile=%s.\n", e, target.c_str());
	return e;
}

err_code_t extract_entry(zip_archive& a, const std::string& name, int root, const std::string& out_dir,
                         uint64_t max_entry_size)
{
	// Used only in log lines; every write goes through the parent descriptor.
	std::string target = out_dir + name;
	fd_holder parent;
	std::string leaf;
	err_code_t e = open_parent(root, name, parent, leaf);
	if (e != 0)
		return log_file_failure(e, target, __LINE__);
	// zip_entry_name_is_safe already refused empty names, so back() is valid; a trailing "/" marks
	// a folder entry.
	if (name.back() == '/') {
		// EEXIST is accepted so that a folder listed twice, or already made for an earlier entry,
		// is no failure.
		if (mkdirat(parent.fd, leaf.c_str(), 0755) != 0 && errno != EEXIST)
			return err_from_errno(errno);
		return 0;
	}
	// Folder entries were handled above, whatever their mode bits.
	if (a.entry().is_link())
		return extract_link(a, name, root, parent.fd, leaf, target);
	return extract_file(a, max_entry_size, parent.fd, leaf, target);
}

}  // namespace

err_code_t zip_to_file_common(const std::string& zip_path_in, const void* data, size_t size, bool from_memory,
                              const std::string& out_dir, std::string* first_name, int rename,
                              const zip_limits& limits)
{
	std::string zip_path = zip_path_in;
	if (!from_memory)
		set_path_to_full(zip_path);
	// An empty *first_name also means no rename; the copy is taken before the walk, which never
	// writes *first_name when rename is set.
	std::string rename_to = (rename && first_name) ? *first_name : std::string();
	std::unique_ptr<zip_archive> archive = from_memory
	                                           ? std::make_unique<zip_archive>(data, size, "archive in memory")
	                                           : std::make_unique<zip_archive>(zip_path);
	zip_archive& a = *archive;
	err_code_t err = a.open(limits);
	if (err == zip_err_open)
		skyvane_log_write(log_error, "INS",
		                  "Skyvane is about to report that it could not open a zip file for extraction!\n"
		                  "That incoming file is %s\nIn c-form, it is %s\nThe size is %zu\n",
		                  zip_path.c_str(), zip_path.c_str(), zip_path.size());
	fd_holder root;
	if (err == 0) {
		// Every entry is created relative to this descriptor, and open_parent refuses links found
		// below it.
		root.fd = open(out_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
		if (root.fd < 0)
			err = err_from_errno(errno);
	}
	// The walk starts only if both the archive and out_dir opened.
	if (err == 0)
		err = a.first();
	for (bool first = true; err == 0; first = false) {
		std::string name = a.entry().name;
		// The archive's own first name is reported before any check, even a junk or refused one.
		if (first && first_name && !rename)
			*first_name = name;
		// Only the first entry is renamed: with *first_name "m.xml", an entry "pkg/m.xml" is
		// written as "m.xml".
		if (first && !rename_to.empty())
			name = rename_to;
		if (!is_macosx_junk(name)) {
			// A NUL inside the name would cut it short in the C-string system calls, so such names
			// are refused, as are over-long ones.
			bool name_whole = name.size() < k_name_buffer && name.find('\0') == std::string::npos;
			if (!name_whole || !zip_entry_name_is_safe(name)) {
				skyvane_log_write(log_error, "INS",
				                  "Zip entry name refused (absolute, empty, too long or with . or .. parts): %s\n",
				                  name.c_str());
				// A refusal ends the whole extraction; entries already written stay.
				err = err_make(err_dom_ins, ins_err_entry_outside);
			} else {
				err = extract_entry(a, name, root.fd, out_dir, limits.max_entry_bytes);
			}
			if (err != 0) {
				skyvane_log_write(log_error, "INS", "UNZIP zip_to_file failed with err=%u\n", err);
				break;
			}
		}
		// Reached after a skipped entry as well as after a written one.
		err = a.next();
	}
	// Running off the last entry is the normal end.
	if (err == zip_err_end_of_list)
		err = 0;
	if (err != 0)
		skyvane_log_write(log_error, "INS", "Zip to file failed with error err = %u. zip_file=%s, out_dir=%s.\n", err,
		                  zip_path.c_str(), out_dir.c_str());
	return err;
}

err_code_t zip_to_file(const std::string& zip_path, const std::string& out_dir, std::string* first_name, int rename,
                       const zip_limits& limits)
{
	return zip_to_file_common(zip_path, nullptr, 0, false, out_dir, first_name, rename, limits);
}

err_code_t mem_to_file(const void* data, size_t size, const std::string& out_dir, std::string* first_name, int rename,
                       const zip_limits& limits)
{
	return zip_to_file_common(std::string(), data, size, true, out_dir, first_name, rename, limits);
}

err_code_t zip_extract_member(const std::string& zip_path, const void* data, size_t size, bool from_memory,
                              const std::string& dest_path_in, const zip_limits& limits)
{
	std::string dest_path = dest_path_in;
	set_path_to_full(dest_path);
	const size_t slash = dest_path.rfind('/');
	// dest_path needs both a folder and a last component; "/x/" gives EINVAL.
	if (slash == std::string::npos || slash + 1 == dest_path.size())
		return err_from_errno(EINVAL);
	const std::string folder = dest_path.substr(0, slash + 1), leaf = dest_path.substr(slash + 1);
	// Removed before extracting, so a failure never leaves an older file to be read.
	if (unlink(dest_path.c_str()) != 0 && errno != ENOENT)
		return err_from_errno(errno);
	// The fresh folder sits beside dest_path so the final rename stays on one file system, where a
	// rename across file systems would fail with EXDEV.
	std::string fresh = folder + ".unzip-XXXXXX";
	if (!mkdtemp(fresh.data()))
		return err_from_errno(errno);
	fresh += "/";
	// No first_name and no rename: every entry keeps its own name.
	err_code_t err = zip_to_file_common(zip_path, data, size, from_memory, fresh, nullptr, 0, limits);
	if (err == 0) {
		struct stat st;
		// lstat, so a link or folder named like the leaf counts as missing; only a top-level entry
		// with that name counts, not "sub/leaf".
		if (lstat((fresh + leaf).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
			skyvane_log_write(log_error, "INS", "The archive %s does not hold the file %s\n",
			                  from_memory ? "from the server" : zip_path.c_str(), leaf.c_str());
			err = zip_err_member_missing;
		} else if (rename((fresh + leaf).c_str(), dest_path.c_str()) != 0) {
			err = err_from_errno(errno);
		}
	}
	// The fresh folder and every other entry in it are removed whether or not the move succeeded.
	recursive_delete_folder(fresh);
	return err;
}
