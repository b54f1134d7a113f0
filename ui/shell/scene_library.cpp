/*
 * Looks scenes up by path and runs their factories; an unknown path or a factory that returns null
 * fails a check, so callers get a screen they own.
 */
#include "shell/scene_library.h"

#include "platform/check.h"

namespace wf {

void SceneLibrary::add(std::string path, SceneFactory make) {
  scenes_[std::move(path)] = std::move(make);
}

std::unique_ptr<UIScreen> SceneLibrary::instantiate(std::string_view path) const {
  auto it = scenes_.find(path);
  WF_CHECK(it != scenes_.end(), "Unregistered UI scene: %s", std::string(path));
  std::unique_ptr<UIScreen> made = it->second();
  WF_CHECK(made != nullptr, "UI scenes must extend UIScreen: %s", std::string(path));
  return made;
}

}  // namespace wf
