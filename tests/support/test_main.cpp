// The main of every test program: alerts show the shell's way, as in the installer, so the
// tests of alerts and of code that raises them see what a person would.
#include <gtest/gtest.h>

#include "core/ui/shell/alert.h"

int main(int argc, char** argv)
{
	alert_install_shell();
	::testing::InitGoogleTest(&argc, argv);
	return RUN_ALL_TESTS();
}
