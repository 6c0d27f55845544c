#include "core/base/files/link_target.h"

#include <cerrno>
#include <climits>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/base/files/zip/zip_entry_name.h"

namespace {

// As many links as the system follows in one path.
constexpr int k_max_hops = 40;

// Components at "/", without the empty and "." ones, which never move the walk.
std::vector<std::string> split(const std::string& s)
{
	std::vector<std::string> out;
	size_t start = 0;
	while (start <= s.size()) {
		size_t slash = s.find('/', start);
		if (slash == std::string::npos)
			slash = s.size();
		std::string c = s.substr(start, slash - start);
		if (!c.empty() && c != ".")
			out.push_back(std::move(c));
		start = slash + 1;
	}
	return out;
}

std::string join(const std::vector<std::string>& parts)
{
	std::string out;
	for (const std::string& p : parts) {
		if (!out.empty())
			out += '/';
		out += p;
	}
	return out;
}

}  // namespace

bool link_target_stays_inside(int root_fd, const std::string& rel, const std::string& target)
{
	if (!zip_link_target_is_contained(rel, target))
		return false;
	const std::vector<std::string> self = split(rel);
	if (self.empty())
		return false;
	const std::string self_path = join(self);

	// Where the walk stands, as real folders below the root: links are replaced by their
	// targets as they are met, so every folder in `at` is one that was seen not to be a link.
	std::vector<std::string> at(self.begin(), self.end() - 1);
	std::vector<std::string> first = split(target);
	std::deque<std::string> todo(first.begin(), first.end());
	size_t missing_from = SIZE_MAX;  // the depth from which nothing exists on disk
	int hops = 0;
	while (!todo.empty()) {
		std::string c = std::move(todo.front());
		todo.pop_front();
		if (c == "..") {
			if (at.empty())
				return false;
			// What lies above a missing name depends on what that name later turns out to be.
			if (at.size() > missing_from)
				return false;
			at.pop_back();
			continue;
		}
		at.push_back(std::move(c));
		if (at.size() > missing_from)
			continue;
		const std::string path = join(at);
		std::string link_text;
		if (path == self_path) {
			link_text = target;  // the link being made, whatever stands there now
		} else {
			struct stat st;
			if (fstatat(root_fd, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
				if (errno != ENOENT && errno != ENOTDIR)
					return false;
				missing_from = at.size() - 1;
				continue;
			}
			if (!S_ISLNK(st.st_mode))
				continue;
			char buf[PATH_MAX];
			ssize_t n = readlinkat(root_fd, path.c_str(), buf, sizeof buf);
			if (n <= 0 || static_cast<size_t>(n) >= sizeof buf)
				return false;
			link_text.assign(buf, static_cast<size_t>(n));
		}
		if (++hops > k_max_hops)
			return false;
		if (link_text.empty() || link_text[0] == '/')
			return false;
		at.pop_back();
		std::vector<std::string> spliced = split(link_text);
		todo.insert(todo.begin(), spliced.begin(), spliced.end());
	}
	return true;
}
