/*
 * Opens or writes the program's own files with a header in front of their content. Both entry
 * points first make the path full and lower-case its last three characters, then go through
 * with_folder_retry, which tries once, makes the parent folder and tries once more. ouf_open
 * leaves the caller's stream open just after the header. ouf_write builds header and body in
 * memory and hands them to safe_write_file as one piece.
 */
#include "core/base/files/ouf_open.h"

#include <cstdint>

#include "core/base/files/file_ops.h"
#include "core/base/files/paths.h"
#include "core/base/files/safe_write.h"
#include "core/base/thread/THREAD_alert.h"

namespace {

// Binary puts the version after 'i' lowest byte first, so version 258 gives 'i', 0x02, 0x01, 0x00,
// 0x00. Text with version 3 and notice " x" gives "I\n3 version x\n".
std::string header_of(int kind, int version, const std::string& notice)
{
	if (kind == ouf_kind_binary) {
		const uint32_t v = static_cast<uint32_t>(version);
		const char header[5] = {'i', static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
		                        static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
		return std::string(header, sizeof header);
	}
	return "I\n" + std::to_string(version) + " version" + (notice != "no-copyright-string" ? notice : "") + "\n";
}

// The path as the file is kept: full, its last three characters lower-cased. False (after the
// alert) for a kind that is neither.
bool kept_path(std::string& path, int kind)
{
	if (kind != ouf_kind_binary && kind != ouf_kind_text) {
		RADAVI_alert("Bad ouf_open type!", path, "", "", alert_mode_fatal);
		return false;
	}
	set_path_to_full(path);
	// Only the tail is lowered: "Data/Prefs.TXT" becomes "Data/Prefs.txt". A path shorter than
	// three characters is lowered whole.
	for (size_t i = path.size() >= 3 ? path.size() - 3 : 0; i < path.size(); ++i)
		if (path[i] >= 'A' && path[i] <= 'Z')
			path[i] = static_cast<char>(path[i] - 'A' + 'a');
	return true;
}

// try_write(), and when it fails the missing folder made and try_write() once more; the user is
// warned when that fails too.
template <class Try>
bool with_folder_retry(const std::string& path, Try try_write)
{
	if (try_write())
		return true;
	std::string folder;
	// The folder is the text up to and including the last "/" that is not the final character;
	// make_folder is given exactly that.
	get_path_with_path(folder, path);
	make_folder(folder);
	if (try_write())
		return true;
	RADAVI_alert(
	    "The file could not be saved. Check that the directory still exists and is not flagged read-only.", path,
	    "The file may be flagged as read-only.",
	    "Change the permission on the file so it's not read-only, or create the folder listed in the file path.",
	    alert_mode_warning);
	return false;
}

bool try_open(std::ofstream& stream, const std::string& path, int kind, int version, const std::string& notice)
{
	// Calling open() on a stream that is still open from the first attempt would fail. Clearing
	// the state flags drops that attempt's failbit so the retry can start cleanly.
	if (stream.is_open())
		stream.close();
	stream.clear();
	stream.open(path, std::ios::out | std::ios::trunc | (kind == ouf_kind_binary ? std::ios::binary : std::ios::out));
	if (!stream.is_open())
		return false;
	const std::string header = header_of(kind, version, notice);
	stream.write(header.data(), static_cast<std::streamsize>(header.size()));
	return stream.good();
}

}  // namespace

bool ouf_open(std::ofstream& stream, std::string path, int kind, int version, const std::string& notice)
{
	if (!kept_path(path, kind))
		return false;
	const bool ok = with_folder_retry(path, [&] { return try_open(stream, path, kind, version, notice); });
	// A failed header write can leave the stream open; closing it means a false result never comes
	// with an open stream.
	if (!ok && stream.is_open())
		stream.close();
	return ok;
}

bool ouf_write(std::string path, int kind, int version, const std::string& notice, const std::string& body)
{
	if (!kept_path(path, kind))
		return false;
	const std::string bytes = header_of(kind, version, notice) + body;
	return with_folder_retry(path, [&] { return safe_write_file(path, bytes) == 0; });
}
