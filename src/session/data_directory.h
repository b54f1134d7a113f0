// Where the player's data lives (saves, recordings, milestones, settings):
// found once at start-up by the game and by the tools that play its runs
// headless, so both write to the same place.
#pragma once

#include <cstdlib>
#include <functional>
#include <string>

namespace wf {

// The home directory of the account the program runs as, or empty.
std::string account_home_directory();

struct DataDirectory {
  std::string path;
  std::string notice;  // for the player, when the usual place could not be used
};

// The per-user data directory: the XDG data home when it is an absolute path,
// else ~/.local/share, then "wayfarer". Without an absolute HOME, the
// account's home directory stands for it; without that either, a new private
// directory under the temporary directory, which the notice says will not
// last. `env` reads a variable (null: unset).
DataDirectory user_data_directory(const std::function<const char*(const char*)>& env = std::getenv,
                                  const std::function<std::string()>& account_home = account_home_directory);

// What the player must hear of a data directory that cannot be read and
// written (in Chinese); empty when it can, after creating it where missing.
std::string data_directory_problem(const std::string& directory);

}  // namespace wf
