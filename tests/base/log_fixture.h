/*
 * Gives each test a log file of its own. SetUp resets the log state, starts logging, sets the app
 * clock to zero and opens the file, failing the test if the open fails. TearDown resets the log
 * state again, so the next test starts clean. file() reads the log back whole for comparison.
 */
#pragma once
// A fresh log ring writing to a log file in a private temporary folder.
#include "core/shell/shell/app_clock.h"
#include "core/base/log/log.h"
#include "core/base/log/log_testing.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

inline std::string read_whole_file(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream ss;
	ss << in.rdbuf();
	return ss.str();
}

class log_file_test : public ::testing::Test {
protected:
	void SetUp() override
	{
		dir_ = scratch_.folder();
		path_ = scratch_ / "Skyvane Installer Log.txt";
		skyvane_log_reset_for_tests();
		skyvane_log_start();
		app_clock_set(0.0);
		ASSERT_TRUE(skyvane_log_open(path_));
	}
	void TearDown() override { skyvane_log_reset_for_tests(); }
	std::string file() const { return read_whole_file(path_); }

	scratch_dir scratch_;
	std::string dir_, path_;
};
