#pragma once
// The first check every reader makes on its mapped file.
#include <string>
#include "core/base/files/xmap_class.h"

// 0 when m can be parsed; ins_read_cannot_open when it did not open, ins_read_too_large
// (logged with what and path) above ins_read_max_bytes.
int ins_read_check_open(const xmap_class& m, const char* what, const std::string& path);

// The header check of a server list or manifest: the version, or 0 with *result set to
// ins_read_new_format, ins_read_old_format or ins_read_not_a_list (logged with what and path).
int ins_read_check_header(xmap_class& m, const int* versions, const char* keyword, const char* what,
                          const std::string& path, int* result);
