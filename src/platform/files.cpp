/*
 * Wraps POSIX file calls so that failures come back as Err codes, most of them through file_error.
 * Replacement builds on the smaller helpers: the new content goes to a temporary file, the old
 * file gains a second name, and a rename puts the new one in place. Each step runs only if those
 * before it succeeded, and the syncs between them keep that order across a power failure. The
 * fault argument lets a caller make a chosen step fail without touching the disk for it.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include "platform/input_file.h"

namespace wf {

namespace {

// A replaced file is one of ours: a save is at most a fraction of this.
constexpr size_t MAX_BACKUP_COPY = size_t{1} << 30;

bool injected(const ReplaceFault& fault, ReplaceStep step) { return fault && fault(step); }

// One write may take only part of the content: if 4096 of 10000 bytes are taken, the next call
// starts at byte 4096 with 5904 left. A call interrupted by a signal before it wrote anything is
// simply repeated.
Err write_all(int fd, std::span<const uint8_t> content) {
  size_t done = 0;
  while (done < content.size()) {
    ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return file_error(errno, Err::FILE_CANT_WRITE);
    }
    done += static_cast<size_t>(n);
  }
  return Err::OK;
}

// Makes new or renamed entries durable, which syncing the file itself does not promise. It is best
// effort: failures are not reported to the caller.
void sync_directory(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

Err write_tmp(const std::string& tmp, std::span<const uint8_t> content, const ReplaceFault& fault) {
  int fd = injected(fault, ReplaceStep::OPEN_TMP)
               ? -1
               : ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // The fault is asked again here because errno means nothing when the open was never tried, so it
  // must give the same answer both times.
  if (fd < 0)
    return injected(fault, ReplaceStep::OPEN_TMP) ? Err::FILE_CANT_OPEN
                                                  : file_error(errno, Err::FILE_CANT_OPEN);
  Err err = injected(fault, ReplaceStep::WRITE_TMP) ? Err::FILE_CANT_WRITE : write_all(fd, content);
  if (err == Err::OK && (injected(fault, ReplaceStep::SYNC_TMP) || ::fsync(fd) != 0))
    err = Err::FILE_CANT_WRITE;
  // Some file systems report a failed write only at close. An earlier error is kept, and the
  // descriptor is closed on either path.
  if (::close(fd) != 0 && err == Err::OK) err = Err::FILE_CANT_WRITE;
  return err;
}

// path.bak as a second name of path's file, so path itself never goes missing.
// Where the file system has no hard links, a copy does.
Err keep_backup(const std::string& path, const std::string& bak) {
  if (::link(path.c_str(), bak.c_str()) == 0) return Err::OK;
  // These errors mean that a link cannot be made here, for example on a file system without hard
  // links, so a copy is tried. Others, such as a full disk, are returned at once.
  if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK && errno != EXDEV)
    return file_error(errno, Err::FILE_CANT_WRITE);
  Bytes old;
  Err err = read_file(path, old, MAX_BACKUP_COPY);
  if (err == Err::OK) err = write_tmp(bak, old, nullptr);
  // A partial copy must not stand as a backup.
  if (err != Err::OK) ::unlink(bak.c_str());
  return err;
}

}  // namespace

// The caller's fallback applies only to errors not listed here: a full disk gives FILE_CANT_WRITE
// even when make_directories passes CANT_CREATE.
Err file_error(int error, Err otherwise) {
  switch (error) {
    case ENOENT:
      return Err::FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:  // the write is refused as a permission would refuse it
      return Err::FILE_NO_PERMISSION;
    case ENOSPC:  // no blocks, or no inodes left for a new file
    case EDQUOT:
    case EFBIG:  // beyond the file size limit
      return Err::FILE_CANT_WRITE;
    default:
      return otherwise;
  }
}

void keep_file_size_limit_from_ending_the_process() {
  // With the signal ignored, such a write fails with EFBIG, which file_error maps to
  // FILE_CANT_WRITE. The setting holds for the whole process.
  std::signal(SIGXFSZ, SIG_IGN);
}

Err read_file(const std::string& path, Bytes& out, size_t max_size) {
  InputFile file;
  if (Err err = file.open(path, max_size); err != Err::OK) return err;
  return file.read_all(out);
}

Err read_text_file(const std::string& path, std::string& out, size_t max_size) {
  Bytes data;
  Err err = read_file(path, data, max_size);
  if (err == Err::OK) out.assign(data.begin(), data.end());
  return err;
}

bool file_exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool directory_exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Recurses up to the first directory that exists, then creates downwards: "a/b/c" visits "a/b",
// "a" and ".". The comparison with parent ends the recursion at "/" and ".", which are their own
// parents.
Err make_directories(const std::string& path) {
  if (path.empty() || directory_exists(path)) return Err::OK;
  std::string parent = parent_directory(path);
  if (parent != path) {
    Err err = make_directories(parent);
    if (err != Err::OK) return err;
  }
  // EEXIST is no failure, since something else may have created the directory meanwhile. The check
  // after it rejects a name held by something other than a directory.
  if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return file_error(errno, Err::CANT_CREATE);
  return directory_exists(path) ? Err::OK : Err::CANT_CREATE;
}

Err remove_file(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return file_error(errno, Err::FILE_CANT_WRITE);
  return Err::OK;
}

void remove_stale_tmp(const std::string& path) {
  if (file_exists(path + ".tmp")) ::unlink((path + ".tmp").c_str());
}

Err rename_file(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return file_error(errno, Err::FILE_CANT_WRITE);
  return Err::OK;
}

std::string set_damaged_file_aside(const std::string& path) {
  std::string name = path + ".damaged";
  // A rename would silently replace an existing target, so a free name is looked for first and
  // earlier damaged copies survive.
  for (int n = 1; file_exists(name); ++n) name = path + ".damaged-" + std::to_string(n);
  return rename_file(path, name) == Err::OK ? name : std::string();
}

Err list_directory(const std::string& path, std::vector<std::string>& names) {
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return file_error(errno, Err::FILE_CANT_OPEN);
  std::vector<std::string> found;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") found.push_back(std::move(name));
  }
  ::closedir(dir);
  // readdir promises no order, so sorting makes the result repeatable. The caller's list is
  // replaced only on success.
  std::sort(found.begin(), found.end());
  names = std::move(found);
  return Err::OK;
}

// "saves/a" gives "saves", "a" gives "." and "/a" gives "/", so the result is never empty and can
// be opened as a directory.
std::string parent_directory(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string join_path(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

Err replace_file(const std::string& path, std::span<const uint8_t> content, const ReplaceFault& fault) {
  const std::string dir = parent_directory(path);
  if (injected(fault, ReplaceStep::MAKE_DIRECTORY)) return Err::CANT_CREATE;
  Err err = make_directories(dir);
  if (err != Err::OK) return err;

  const std::string tmp = path + ".tmp";
  const std::string bak = path + ".bak";
  err = write_tmp(tmp, content, fault);
  if (err == Err::OK && file_exists(path)) {
    // link refuses a name that exists, so the old backup goes first. Path still holds its content
    // in between.
    if (file_exists(bak))
      err = injected(fault, ReplaceStep::REMOVE_BAK) ? Err::FILE_CANT_WRITE : remove_file(bak);
    if (err == Err::OK)
      err = injected(fault, ReplaceStep::BACKUP) ? Err::FILE_CANT_WRITE : keep_backup(path, bak);
    // The backup's name must be durable before the rename can retire the old content.
    if (err == Err::OK) sync_directory(dir);
  }
  // The rename swaps the name in one step, so a reader opening path finds either the old or the
  // new file. The temporary file was synced before, so the name cannot become durable ahead of its
  // content.
  if (err == Err::OK)
    err = injected(fault, ReplaceStep::INSTALL) ? Err::FILE_CANT_WRITE : rename_file(tmp, path);
  if (err != Err::OK) {
    // A partial .tmp left on a full disk would keep it full.
    ::unlink(tmp.c_str());
    return err;
  }
  sync_directory(dir);
  return Err::OK;
}

}  // namespace wf
