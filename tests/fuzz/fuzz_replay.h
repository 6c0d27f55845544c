/*
 * Turns each fuzzing harness into a parameterized test that feeds it every file of its seed folder
 * and then every file of its crash folder, each folder in sorted order. After each input it fails
 * with the file name once for every broken promise collected. SKY_FUZZ_REPLAY instantiates the
 * suite from fuzz_replay_case entries and names each test after its harness.
 */
#pragma once
// Replays a harness's seeds and every input that once crashed it (tests/fuzz/corpus/<name>/ and
// tests/fuzz/regressions/<name>/) in the normal test suite; the sanitizer builds run it too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"

struct fuzz_replay_case {
	const char* name;
	int (*harness)(const uint8_t*, size_t);
};

// A folder that cannot be opened reports through the error_code instead of throwing, which gives
// an empty list. Only regular files are taken, and they are sorted so that each run uses the same
// order.
inline std::vector<std::filesystem::path> fuzz_inputs(const std::string& folder)
{
	std::vector<std::filesystem::path> out;
	std::error_code ec;
	for (const auto& e : std::filesystem::directory_iterator(folder, ec))
		if (e.is_regular_file())
			out.push_back(e.path());
	std::sort(out.begin(), out.end());
	return out;
}

class fuzz_replay : public ::testing::TestWithParam<fuzz_replay_case> {};

TEST_P(fuzz_replay, seeds_and_former_crashes_keep_every_promise)
{
	const fuzz_replay_case& c = GetParam();
	const std::string base = SKY_FUZZ_DIR;
	const auto seeds = fuzz_inputs(base + "/corpus/" + c.name);
	EXPECT_FALSE(seeds.empty()) << "no seed corpus for " << c.name;
	auto inputs = seeds;
	const auto crashes = fuzz_inputs(base + "/regressions/" + c.name);
	inputs.insert(inputs.end(), crashes.begin(), crashes.end());
	// Drops failures left over from earlier tests, so the first input reports only its own.
	fuzz_take_failures();
	for (const auto& p : inputs) {
		std::ifstream f(p, std::ios::binary);
		const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
		c.harness(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
		// Restores the alerts after each input, before that input's failures are read.
		fuzz_release_seams();
		for (const std::string& broken : fuzz_take_failures())
			ADD_FAILURE() << p.filename().string() << ": " << broken;
	}
}

#define SKY_FUZZ_REPLAY(...)                                                                                           \
	INSTANTIATE_TEST_SUITE_P(harnesses, fuzz_replay, ::testing::Values(__VA_ARGS__),                                   \
	                         [](const ::testing::TestParamInfo<fuzz_replay_case>& i) {                                 \
		return std::string(i.param.name);                                                                              \
	})
