/*
 * Turns /proc/self/mountinfo text into mounted_volume records in line order. Each line is split on
 * whitespace. The "-" separator is searched for from field 6, past the optional fields. Device,
 * mount point, type and source are taken from it. mounted_volumes_list reads the file and hands
 * the text to mounted_volumes_parse.
 */
#include "engine/disc/mounted_volumes.h"

#include "core/base/files/file_ops.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sstream>
#include <unistd.h>

namespace {

bool is_octal(char c) { return c >= '0' && c <= '7'; }

std::vector<std::string> split_fields(const std::string& line)
{
	std::vector<std::string> fields;
	std::istringstream in(line);
	std::string f;
	while (in >> f)
		fields.push_back(f);
	return fields;
}

bool parse_dev(const std::string& text, unsigned& major, unsigned& minor)
{
	char tail = 0;
	// The trailing %c catches extra text: "8:1" scans 2 items and passes, while "8:1x" scans 3 and
	// is refused.
	return std::sscanf(text.c_str(), "%u:%u%c", &major, &minor, &tail) == 2;
}

}  // namespace

std::string mountinfo_unescape(const std::string& field)
{
	std::string out;
	out.reserve(field.size());
	for (size_t i = 0; i < field.size(); ++i) {
		// Three octal digits are needed after the backslash: "\040" gives (0<<6)|(4<<3)|0 = 32, a
		// space. A shorter or non-octal run is copied as is.
		if (field[i] == '\\' && i + 3 < field.size() && is_octal(field[i + 1]) && is_octal(field[i + 2]) &&
		    is_octal(field[i + 3])) {
			out += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
			i += 3;
		} else {
			out += field[i];
		}
	}
	return out;
}

std::vector<mounted_volume> mounted_volumes_parse(const std::string& mountinfo_text)
{
	std::vector<mounted_volume> out;
	std::istringstream lines(mountinfo_text);
	std::string line;
	while (std::getline(lines, line)) {
		// id parent major:minor root mount-point options [optional fields...] - type source super-options
		const std::vector<std::string> f = split_fields(line);
		size_t sep = 6;
		while (sep < f.size() && f[sep] != "-")
			++sep;
		// Both the type and the source must follow "-", or the line is skipped.
		if (sep + 2 >= f.size())
			continue;
		mounted_volume v;
		if (!parse_dev(f[2], v.dev_major, v.dev_minor))
			continue;
		v.mount_path = mountinfo_unescape(f[4]);
		// Only absolute mount points are kept, which guarantees the rfind below finds a '/'.
		if (v.mount_path.empty() || v.mount_path[0] != '/')
			continue;
		v.fs_type = mountinfo_unescape(f[sep + 1]);
		v.source = mountinfo_unescape(f[sep + 2]);
		// "/media/X" gives "X", and the root "/" gives "".
		v.name = v.mount_path.substr(v.mount_path.rfind('/') + 1);
		out.push_back(v);
	}
	return out;
}

bool mounted_volumes_list(std::vector<mounted_volume>& out, const std::string& mountinfo_path)
{
	// out is emptied even when the read fails.
	out.clear();
	std::string text;
	if (!file_read_all(mountinfo_path, text))
		return false;
	out = mounted_volumes_parse(text);
	return true;
}
