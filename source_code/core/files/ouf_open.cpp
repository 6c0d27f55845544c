/*
 * Opens an output stream for writing, truncating the file, and writes a version header before
 * anything else. A binary file starts with 'i' and the four bytes of the version, low byte first;
 * a text file starts with a line "I" and a line with the version and the notice. Before opening,
 * the path is made full and its last three characters are lowercased. When the first open fails,
 * the containing folder is created and the open is tried once more; a second failure raises a
 * warning alert.
 */
#include "core/files/ouf_open.h"

#include <cstdint>

#include "core/files/file_ops.h"
#include "core/files/paths.h"
#include "core/thread/THREAD_alert.h"

namespace {

// Opens path fresh and writes the header; true only when the stream is open and nothing has failed
// by the end.
bool try_open(std::ofstream& stream, const std::string& path, int kind, int version, const std::string& notice)
{
	if (stream.is_open())
		stream.close();
	// Resets the error flags left by an earlier failed open, since they would otherwise make the
	// final good() false.
	stream.clear();
	if (kind == ouf_kind_binary) {
		stream.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
		if (!stream.is_open())
			return false;
		// Version 1100 (0x44C) becomes the header bytes 'i', 0x4C, 0x04, 0x00, 0x00.
		uint32_t v = static_cast<uint32_t>(version);
		char header[5] = {'i', static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
		                  static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
		stream.write(header, sizeof header);
	} else {
		stream.open(path, std::ios::out | std::ios::trunc);
		if (!stream.is_open())
			return false;
		// With version 1100 and notice " (c)", the header is "I", a newline, then "1100 version
		// (c)" and a newline; the notice follows "version" with no space added.
		stream << "I\n" << version << " version";
		if (notice != "no-copyright-string")
			stream << notice;
		stream << "\n";
	}
	return stream.good();
}

}  // namespace

bool ouf_open(std::ofstream& stream, std::string path, int kind, int version, const std::string& notice)
{
	// Any other kind is fatal and nothing is opened.
	if (kind != ouf_kind_binary && kind != ouf_kind_text) {
		RADAVI_alert("Bad ouf_open type!", path, "", "", alert_mode_fatal);
		return false;
	}
	set_path_to_full(path);
	// Only the last three characters are lowercased, so "MAP.DAT" becomes "MAP.dat"; a path
	// shorter than three is lowercased whole.
	for (size_t i = path.size() >= 3 ? path.size() - 3 : 0; i < path.size(); ++i)
		if (path[i] >= 'A' && path[i] <= 'Z')
			path[i] = static_cast<char>(path[i] - 'A' + 'a');

	if (try_open(stream, path, kind, version, notice))
		return true;
	// The second attempt comes after creating the folder part of the path.
	std::string folder;
	get_path_with_path(folder, path);
	make_folder(folder);
	if (try_open(stream, path, kind, version, notice))
		return true;
	if (stream.is_open())
		stream.close();
	RADAVI_alert(
	    "The file could not be saved. Check that the directory still exists and is not flagged read-only.", path,
	    "The file may be flagged as read-only.",
	    "Change the permission on the file so it's not read-only, or create the folder listed in the file path.",
	    alert_mode_warning);
	return false;
}
