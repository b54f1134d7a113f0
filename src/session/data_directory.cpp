/*
 * Chooses the directory for the player's files and words what the player must hear about it.
 * user_data_directory returns at the first absolute path it finds, and makes a directory itself
 * only in the temporary case. data_directory_problem creates the chosen one where missing and
 * tests access to it; an empty path gets no second message, since the notice has already told of
 * it.
 */
#include "session/data_directory.h"

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/err.h"
#include "platform/files.h"

namespace wf {

std::string account_home_directory() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system names no size, hence the fallback.
  std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
    return {};
  // pw_dir points into buffer, so it is copied out before buffer is destroyed.
  return found->pw_dir;
}

DataDirectory user_data_directory(const std::function<const char*(const char*)>& env,
                                  const std::function<std::string()>& account_home) {
  const char* xdg = env("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return {std::string(xdg) + "/wayfarer", ""};
  // A relative HOME would put the player's saves wherever the game was started from.
  const char* home = env("HOME");
  if (home && home[0] == '/') return {std::string(home) + "/.local/share/wayfarer", ""};
  const std::string account = account_home();
  if (!account.empty() && account[0] == '/') return {account + "/.local/share/wayfarer", ""};
  // Nowhere lasting: a directory no other user can have prepared for us.
  const char* tmp = env("TMPDIR");
  std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/wayfarer-XXXXXX";
  // An absolute HOME has already returned above, and an empty one counts as not set.
  const bool relative = home && home[0];
  // mkdtemp writes the real name over the X's, so pattern is the finished path from here on.
  if (::mkdtemp(pattern.data()) == nullptr)
    return {"", std::string("The game needs a home directory: HOME is ") +
                    (relative ? "not an absolute path" : "not set") +
                    " and no temporary directory can be made."};
  return {pattern, std::string("找不到你的主目录（") + (relative ? "HOME 不是绝对路径" : "未设置 HOME") +
                       "）：这次游戏的存档、设置与进度暂放在 " + pattern + "，退出后可能丢失。"};
}

std::string data_directory_problem(const std::string& directory) {
  const char* lost = "：继续旅途与读取旅程不可用，这次游戏的存档、设置与进度都无法保存。";
  if (directory.empty()) return "";
  if (Err err = make_directories(directory); err != Err::OK)
    return "无法建立存档目录 " + directory + "（" + std::string(err_player_text(err)) + "）" + lost;
  // Without execute permission on a directory, the files in it cannot be opened.
  if (::access(directory.c_str(), R_OK | W_OK | X_OK) != 0)
    return "存档目录 " + directory + " 无法读写（" +
           std::string(err_player_text(file_error(errno, Err::FILE_CANT_OPEN))) + "）" + lost;
  return "";
}

}  // namespace wf
