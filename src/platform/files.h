// File access for the resource and per-user data directories, and the one way
// files are replaced: complete new content in path.tmp, the old content kept as
// path.bak, so nothing half written ever stands at path and path never goes
// missing, whenever the process dies or the power fails.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/err.h"
#include "platform/value.h"

namespace wf {

// Without a cap of its own, a read takes no more than this.
inline constexpr size_t DEFAULT_MAX_READ_SIZE = size_t{256} << 20;

// Regular files only (see InputFile); one longer than max_size is
// INVALID_DATA, found without reading past it.
Err read_file(const std::string& path, Bytes& out, size_t max_size = DEFAULT_MAX_READ_SIZE);
Err read_text_file(const std::string& path, std::string& out, size_t max_size = DEFAULT_MAX_READ_SIZE);
bool file_exists(const std::string& path);
bool directory_exists(const std::string& path);
// Creates the directory and all its missing parents.
Err make_directories(const std::string& path);
Err remove_file(const std::string& path);
// Removes path.tmp, which a replacement of path that never finished left.
void remove_stale_tmp(const std::string& path);
Err rename_file(const std::string& from, const std::string& to);
// Moves a damaged file to a name beside it that no write of path uses
// (path.damaged, then path.damaged-1 and on), so the next write cannot replace
// the only copy. The new name, or empty when the file could not be moved.
std::string set_damaged_file_aside(const std::string& path);
// Names of the entries of a directory (no "." or ".."), sorted by byte order.
Err list_directory(const std::string& path, std::vector<std::string>& names);
std::string parent_directory(const std::string& path);

// The code of a failed file call's errno, otherwise when it has none of its
// own: a full disk (blocks or inodes), a quota or a file size limit is
// FILE_CANT_WRITE; a read-only file system refuses like a permission does.
Err file_error(int error, Err otherwise);
// A write beyond the process's file size limit then fails with an error
// instead of ending the process by its signal. Called once at start-up.
void keep_file_size_limit_from_ending_the_process();
std::string join_path(const std::string& dir, const std::string& name);

// The steps of a replacement, named so tests can make any one of them fail.
enum class ReplaceStep { MAKE_DIRECTORY, OPEN_TMP, WRITE_TMP, SYNC_TMP, REMOVE_BAK, BACKUP, INSTALL };
using ReplaceFault = std::function<bool(ReplaceStep)>;  // true: the step fails

// Replaces the file at path with content:
//  1. create the directory of path;
//  2. write path.tmp (replacing a stale one), flush and fsync it;
//  3. if path exists: remove path.bak, then make path.bak a hard link of path
//     (a copy where the file system has none) and sync the directory;
//  4. rename path.tmp over path and sync the directory.
// At every moment path holds either the old or the new content. Returns OK or
// the first failure; on failure path is untouched and path.tmp is removed.
Err replace_file(const std::string& path, std::span<const uint8_t> content,
                 const ReplaceFault& fault = nullptr);

}  // namespace wf
