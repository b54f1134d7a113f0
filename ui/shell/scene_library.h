// The interface's scenes by path ("ui/modals/reward_modal"): each path makes
// a new screen or modal. The navigator opens scenes by path, and finds the
// open modals of one scene by it, so a scene's code is registered in one place.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "shell/ui_screen.h"

namespace wf {

using SceneFactory = std::function<std::unique_ptr<UIScreen>()>;

class SceneLibrary {
 public:
  // A later registration of a path replaces the earlier one.
  void add(std::string path, SceneFactory make);
  bool has(std::string_view path) const { return scenes_.find(path) != scenes_.end(); }
  // A new instance; an unregistered path is a programming error.
  std::unique_ptr<UIScreen> instantiate(std::string_view path) const;

 private:
  std::map<std::string, SceneFactory, std::less<>> scenes_;
};

}  // namespace wf
