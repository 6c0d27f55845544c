#pragma once
// Results of the manifest, server-list and DVD description readers. A download job carries
// them as err_make(err_dom_read, result).
#include <cstddef>

enum ins_read_result {
	ins_read_ok = 0,
	ins_read_not_read = 1,     // DVD: the install name was already known, or the disc names none
	ins_read_cannot_open = 3,  // the file could not be opened or mapped
	ins_read_new_format = 5,   // a well-formed header of a version newer than the installer knows
	ins_read_no_dvd = 6,       // no mounted disc holds the DVD key file
	ins_read_old_dvd = 7,      // a disc of the older format
	ins_read_bad_dvd = 8,      // the DVD description has a wrong header
	ins_read_bad_path = 9,     // a manifest path or DVD install name that must never reach the file system
	ins_read_too_large = 10,   // the file is larger than ins_read_max_bytes; refused unparsed
	ins_read_bad_value = 11,   // a size that is negative, not finite or absurd, or a scenery box off the grid
	ins_read_not_a_list = 12,  // no header of ours at all: random bytes, a network login page, nothing
	ins_read_old_format = 13,  // a well-formed header of a version older than the installer reads
	ins_read_bad_signature = 14,  // its signature is not one, or not the vendor's (release_signature.h)
	ins_read_unsigned = 15,       // no signature while signatures are required
	ins_read_rolled_back = 16     // a signed server list older than one accepted before
};

// No genuine server list, manifest or DVD description comes near this; a mirror that sends
// more is broken or hostile.
constexpr size_t ins_read_max_bytes = size_t(64) << 20;
