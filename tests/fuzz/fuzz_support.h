#pragma once
// What every fuzzing harness shares. A harness is a plain function over one input, built both
// into a libFuzzer target (fuzz_main.cpp) and into the normal test suite, which replays the seed
// corpora and every input that once crashed.
//
// A fatal alert is the program's answer to a damaged file, not a crash: the harness records it
// and unwinds back to itself. A broken promise of the code under test (fuzz_check) is a finding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/files/xmap_class.h"

// Installs the alert seams and forgets the alerts of the previous input.
void fuzz_begin();
// Gives the alerts back their usual behaviour (the test suite, after each input).
void fuzz_release_seams();
// The fatal alerts raised since fuzz_begin, first line of each.
const std::vector<std::string>& fuzz_fatal_alerts();

// Runs body; a fatal alert raised inside it ends it early. True when it ran to its end.
template <class F>
bool fuzz_until_fatal(F&& body);

// A broken promise: aborts under the fuzzer; in the test suite it is collected for the replaying
// test to report.
void fuzz_fail(const char* what, const char* file, int line);
#define fuzz_check(cond) ((cond) ? (void)0 : fuzz_fail(#cond, __FILE__, __LINE__))
std::vector<std::string> fuzz_take_failures();

// A folder of this process for the files a harness must hand over by path.
const std::string& fuzz_scratch();
// Writes data to fuzz_scratch() + name and returns the full path.
std::string fuzz_write(const std::string& name, const uint8_t* data, size_t size);
// Removes everything below folder (links as links), keeping folder itself.
void fuzz_empty_folder(const std::string& folder);

// The bytes of an input seen through the mapped-file reader, without a file.
class fuzz_mem_map : public xmap_class {
public:
	fuzz_mem_map(const uint8_t* data, size_t size);
};

struct fuzz_fatal_alert {};

template <class F>
bool fuzz_until_fatal(F&& body)
{
	try {
		body();
		return true;
	} catch (const fuzz_fatal_alert&) {
		return false;
	}
}

// Each harness: returns 0 (libFuzzer's convention).
int fuzz_manifest(const uint8_t* data, size_t size);
int fuzz_server_list(const uint8_t* data, size_t size);
int fuzz_dvd_description(const uint8_t* data, size_t size);
int fuzz_zip_memory(const uint8_t* data, size_t size);
int fuzz_decompress(const uint8_t* data, size_t size);
int fuzz_png(const uint8_t* data, size_t size);
int fuzz_bmp(const uint8_t* data, size_t size);
int fuzz_prefs_cmdline(const uint8_t* data, size_t size);
int fuzz_translation(const uint8_t* data, size_t size);
int fuzz_release_signature(const uint8_t* data, size_t size);
