#include "model/definitions/definition_table.h"

#include "platform/check.h"

namespace wf {

void DefinitionTable::add_constructor(std::string class_path, Constructor constructor, Overrides overrides) {
  WF_CHECK(!class_path.empty(), "Definition class needs a name");
  bool inserted = entries_.emplace(class_path, Entry{std::move(constructor), overrides}).second;
  WF_CHECK(inserted, "Definition class registered twice: %s", class_path);
}

std::unique_ptr<ContentDefinition> DefinitionTable::make(std::string_view class_path) const {
  auto it = entries_.find(std::string(class_path));
  if (it == entries_.end()) return nullptr;
  std::unique_ptr<ContentDefinition> definition = it->second.constructor();
  if (definition) {
    definition->overrides_before_ = it->second.overrides.before;
    definition->overrides_on_acquired_ = it->second.overrides.on_acquired;
    definition->overrides_build_hooks_ = it->second.overrides.build_hooks;
  }
  return definition;
}

bool DefinitionTable::contains(std::string_view class_path) const {
  return entries_.find(std::string(class_path)) != entries_.end();
}

}  // namespace wf
