#pragma once
// The install model a test changes (settings, manifest, server list, installation folder),
// restored when the guard goes.
#include <string>

#include "engine/plan/install_dest.h"
#include "engine/product/sim_info.h"
#include "core/shell/settings/stg.h"
#include "support/state_guard.h"

struct model_guard : state_guard<stg_record, sim_info_struct, UTL_server_info_list, std::string> {
	model_guard() : state_guard(stg, sim_info, server_list, dest_dir_path) {}
};
