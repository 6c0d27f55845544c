#pragma once
// Whose fault a failed download is. A pilot's update must not end because one mirror answered
// badly or a line dropped: a failure is the mirror's (rest it, fetch the rest elsewhere), the
// file's only once every mirror has failed it, or the disk's (the run cannot go on).
#include "core/base/errors/err_code.h"

enum class ins_fault {
	none,
	cancelled,
	not_here,    // 403, 404, 410: this mirror lacks the file; never asked for it again
	line,        // the network or a busy mirror (resets, short bodies, stalls, 5xx): try again anywhere
	answer,      // the mirror's answer cannot be used (a refused redirect, a header or length that cannot be
	             // right, an unasked encoding, an odd status): not that mirror again for the file if it repeats
	content,     // the bytes arrived but fail their checksum or archive: the sender's, once another mirror's pass
	disk,        // writing on this computer failed: the run cannot go on
	passed_over  // handed back unasked to reach another mirror, or handed to a faster one: no fault at all
};

ins_fault ins_fault_of(const ins_err& e);

// Whether the mirror should rest after the fault (the line's, or an answer it cannot give).
inline bool ins_fault_rests(ins_fault f) { return f == ins_fault::line || f == ins_fault::answer; }

// Whether the failure says the mirror could not be reached at all (no name, no connection): a
// mirror down for a while is looked at again before its rest ends, so its return is used at once.
bool ins_fault_unreachable(err_code_t code);
