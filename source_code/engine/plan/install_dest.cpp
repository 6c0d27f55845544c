/*
 * Holds the one definition of dest_dir_path, which stays empty until assigned.
 */
#include "engine/plan/install_dest.h"

std::string dest_dir_path;
