/*
 * Defines the shared install model and mirror list, both default-constructed.
 */
#include "engine/product/sim_info.h"

sim_info_struct sim_info;
UTL_server_info_list server_list;
