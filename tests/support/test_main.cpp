// The main of every test program: alerts show the shell's way, as in the installer, so the
// tests of alerts and of code that raises them see what a person would.
#include <gtest/gtest.h>

#include "core/shell/shell/alert.h"
#include "core/base/thread/main_thread.h"

int main(int argc, char** argv)
{
	// The tests' own thread is the program's main thread, as the installer's is.
	main_thread_record();
	alert_install_shell();
	::testing::InitGoogleTest(&argc, argv);
	return RUN_ALL_TESTS();
}
