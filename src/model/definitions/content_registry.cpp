#include "model/definitions/content_registry.h"

#include <algorithm>

namespace wf {

const ContentDefinition* ContentRegistry::find(Id id) const {
  auto it = by_id_.find(id);
  return it == by_id_.end() ? nullptr : it->second;
}

void ContentRegistry::commit(std::vector<std::unique_ptr<ContentDefinition>> candidates) {
  definitions_ = std::move(candidates);
  by_id_.clear();
  ids_.clear();
  for (auto& list : by_kind_) list.clear();
  for (const auto& definition : definitions_) {
    by_id_[definition->id] = definition.get();
    ids_.push_back(definition->id);
  }
  std::sort(ids_.begin(), ids_.end());
  for (Id id : ids_) {
    const ContentDefinition* definition = by_id_.at(id);
    by_kind_[static_cast<size_t>(definition->kind)].push_back(definition);
  }
}

}  // namespace wf
