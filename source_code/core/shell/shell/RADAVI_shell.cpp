#include "core/shell/shell/RADAVI_shell.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/base/thread/THREAD_kit.h"
#include "core/shell/settings/UTL_cmdline.h"
#include "core/base/log/log.h"
#include "core/shell/settings/pref_class.h"

bool sim_is_done = false;

namespace {
std::vector<RADAVI_teardown_fn>& teardowns()
{
	static std::vector<RADAVI_teardown_fn> list;
	return list;
}
bool g_finished = false;
}  // namespace

void RADAVI_add_teardown(RADAVI_teardown_fn fn) { teardowns().push_back(fn); }

void RADAVI_finishup(int full)
{
	// Launching the simulator and the end of main may both get here; shut down once.
	if (g_finished)
		return;
	g_finished = true;
	if (full) {
		if (!cmdline.no_alerts())
			pref_class::IO_set(pref_type_installer, 1);
		if (THREAD_is_inited())
			THREAD_shutdown();
	}
	auto& list = teardowns();
	for (auto it = list.rbegin(); it != list.rend(); ++it)
		(*it)();
	skyvane_dump_log_to_disk();
	skyvane_log_close();
}

void THREAD_make_workers()
{
	int n = UTL_count_processors();
	printf("CPU count        : %d\n", n);
	if (cmdline.has_option(opt_num_workers)) {
		// Bounded first: the value is only ever clamped to 1..32 by the pool.
		long k = std::strtol(cmdline.get_option(opt_num_workers).c_str(), nullptr, 10);
		n = static_cast<int>(std::clamp(k, -1L, 1000L)) + 1;
	}
	THREAD_start_workers(n);
}
