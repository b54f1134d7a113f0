/*
 * Keeps a constructor and a set of hook flags under each class name. The flags are worked out when
 * a class is registered and handed to add_constructor; make then looks the name up, constructs the
 * definition and stamps the flags on it. A definition constructed without going through make does
 * not receive them.
 */
#include "model/definitions/definition_table.h"

#include <algorithm>

#include "platform/check.h"

namespace wf {

void DefinitionTable::add_constructor(std::string class_path, Constructor constructor, Hooks hooks) {
  WF_CHECK(!class_path.empty(), "Definition class needs a name");
  // The name is copied into the map, not moved, because the check below still needs it for its
  // message.
  bool inserted = entries_.emplace(class_path, Entry{std::move(constructor), hooks}).second;
  WF_CHECK(inserted, "Definition class registered twice: %s", class_path);
}

std::unique_ptr<ContentDefinition> DefinitionTable::make(std::string_view class_path,
                                                         const ContentTexts* texts) const {
  auto it = entries_.find(std::string(class_path));
  if (it == entries_.end()) return nullptr;
  std::unique_ptr<ContentDefinition> definition = it->second.constructor(texts);
  if (definition) {
    definition->overrides_before_ = it->second.hooks.before;
    definition->overrides_on_acquired_ = it->second.hooks.on_acquired;
    definition->overrides_react_ = it->second.hooks.react;
    definition->overrides_build_hooks_ = it->second.hooks.build_hooks;
    // Stored inverted: the table notes that the hooks may read more, the definition that they read
    // only progress, so the cautious default of true arrives as false.
    definition->stat_hooks_read_only_progress_ = !it->second.hooks.stat_hooks_read_run;
    definition->stat_hooks_declare_reads_ = it->second.hooks.declared_reads;
    definition->journey_cycle_reads_build_ = it->second.hooks.cycle_reads_build;
    definition->before_reads_question_ = it->second.hooks.before_reads_question;
    definition->react_reads_fact_ = it->second.hooks.react_reads_fact;
    definition->react_reads_owner_ = it->second.hooks.react_reads_owner;
    definition->react_reads_sides_ = it->second.hooks.react_reads_sides;
    definition->overrides_hooks_beyond_modifiers_ = it->second.hooks.beyond_modifiers;
    definition->overrides_action_grants_ = it->second.hooks.grants;
    definition->overrides_suspension_ = it->second.hooks.suspends;
  }
  return definition;
}

bool DefinitionTable::contains(std::string_view class_path) const {
  return entries_.find(std::string(class_path)) != entries_.end();
}

std::vector<std::string> DefinitionTable::names() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const auto& [name, entry] : entries_) out.push_back(name);
  // The map's iteration order is unspecified; sorting makes the result repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace wf
