#pragma once
// Extracting every entry of a zip archive into a folder, recreating folders, links,
// permissions and dates. Archives come from untrusted mirrors, so:
//  - entry names that could leave out_dir are refused (ins_err_entry_outside), as are links
//    that would lead outside it, judged against what is on disk (ins_err_link_outside);
//  - nothing is written through a symbolic link found below out_dir (ins_err_through_link);
//  - the archive is vetted and held to limits as zip_archive.h says (entry count, methods,
//    local names, overlapping entries, each entry's and the total uncompressed size);
//  - each file is written under a temporary name and renamed over the target.
// Every failure is logged and returned; entries written before it stay.
#include <cstddef>
#include <cstdint>
#include <string>
#include "core/base/files/zip/zip_archive.h"
#include "core/base/errors/err_code.h"

// out_dir ends with "/". first_name, when given, receives the first entry's name.
// rename != 0: the first entry is stored under the name passed in *first_name instead
// (that name is checked like an entry name and left unchanged).
err_code_t zip_to_file(const std::string& zip_path, const std::string& out_dir, std::string* first_name, int rename,
                       const zip_limits& limits);
err_code_t mem_to_file(const void* data, size_t size, const std::string& out_dir, std::string* first_name, int rename,
                       const zip_limits& limits);

// from_memory: the archive is data/size; otherwise the file at zip_path.
err_code_t zip_to_file_common(const std::string& zip_path, const void* data, size_t size, bool from_memory,
                              const std::string& out_dir, std::string* first_name, int rename,
                              const zip_limits& limits);

// The one file a caller needs from an archive (a manifest): every entry is extracted into a fresh
// folder beside dest_path, the entry named like dest_path's last component is moved to dest_path
// and the folder is removed. Whatever was at dest_path is gone first, so a failure never leaves
// an older file there to be read. zip_err_member_missing when the archive lacks that file.
err_code_t zip_extract_member(const std::string& zip_path, const void* data, size_t size, bool from_memory,
                              const std::string& dest_path, const zip_limits& limits);
