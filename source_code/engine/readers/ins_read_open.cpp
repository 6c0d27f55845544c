/*
 * Gives every reader the same first two checks on a mapped file: whether it opened and fits under
 * ins_read_max_bytes, then whether its header names a version the reader accepts. Each failure
 * becomes an ins_read_result and a log line. A caller runs ins_read_check_open first and stops on
 * any nonzero result before calling ins_read_check_header, which reads the mapped bytes.
 */
#include "engine/readers/ins_read_open.h"

#include "engine/readers/ins_read_result.h"
#include "core/base/log/log.h"

#include <algorithm>

int ins_read_check_open(const xmap_class& m, const char* what, const std::string& path)
{
	if (!m.is_open()) {
		skyvane_log_write(log_error, "INS", "Cannot open the %s %s", what, path.c_str());
		return ins_read_cannot_open;
	}
	// The size is judged before any parsing, so an oversized file is refused without being
	// scanned.
	if (m.size() > ins_read_max_bytes) {
		skyvane_log_write(log_error, "INS", "Refusing the %s %s: %zu bytes, more than the %zu a genuine one may have",
		                  what, path.c_str(), m.size(), ins_read_max_bytes);
		return ins_read_too_large;
	}
	return ins_read_ok;
}

int ins_read_check_header(xmap_class& m, const int* versions, const char* keyword, const char* what,
                          const std::string& path, int* result)
{
	xmap_header why = xmap_header_not_ours;
	// why starts as xmap_header_not_ours, so unless check_file reports another reason, a zero
	// version is logged and returned as not a list.
	const int version = m.check_file(xmap_kind_text, versions, keyword, nullptr, &why);
	if (version) {
		*result = ins_read_ok;
		return version;
	}
	switch (why) {
	case xmap_header_newer:
		skyvane_log_write(log_error, "INS", "The %s %s has a newer format than this installer knows", what,
		                  path.c_str());
		*result = ins_read_new_format;
		break;
	case xmap_header_older:
		skyvane_log_write(log_error, "INS", "The %s %s has an older format than this installer reads", what,
		                  path.c_str());
		*result = ins_read_old_format;
		break;
	default: {
		// What came instead is worth seeing in the log: often a login page of the network.
		std::string start(m.data() ? m.data() : "", std::min<size_t>(m.size(), 80));
		// Control bytes and bytes from 0x7F up become '.', so the preview stays one printable log
		// line whatever the file held.
		for (char& c : start)
			if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
				c = '.';
		skyvane_log_write(log_error, "INS", "The %s %s is no %s at all (%zu bytes, starting \"%s\")", what,
		                  path.c_str(), what, m.size(), start.c_str());
		*result = ins_read_not_a_list;
		break;
	}
	}
	return 0;
}
