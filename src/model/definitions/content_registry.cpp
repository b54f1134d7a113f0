#include "model/definitions/content_registry.h"

#include <algorithm>

#include "model/definitions/action_definition.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/enemy_definition.h"
#include "model/definitions/equipment_definition.h"
#include "model/definitions/event_definition.h"
#include "model/definitions/region_definition.h"
#include "model/definitions/status_definition.h"

namespace wf {

ContentRegistry::Entry::Entry(const ContentDefinition& definition) : definition_(&definition) {
  std::apply(
      [&](auto*&... cast) {
        ((cast = dynamic_cast<std::remove_reference_t<decltype(cast)>>(&definition)), ...);
      },
      casts_);
}

const ContentDefinition* ContentRegistry::find(Id id) const {
  auto it = by_id_.find(id);
  return it == by_id_.end() ? nullptr : &it->second.definition();
}

const ContentRegistry::Entry* ContentRegistry::find_entry(Id id) const {
  auto it = by_id_.find(id);
  return it == by_id_.end() ? nullptr : &it->second;
}

void ContentRegistry::commit(std::vector<std::unique_ptr<ContentDefinition>> candidates) {
  definitions_ = std::move(candidates);
  by_id_.clear();
  ids_.clear();
  for (auto& list : by_kind_) list.clear();
  for (const auto& definition : definitions_) {
    by_id_.insert_or_assign(definition->id, Entry(*definition));
    ids_.push_back(definition->id);
  }
  std::sort(ids_.begin(), ids_.end());
  for (Id id : ids_) {
    const ContentDefinition* definition = &by_id_.at(id).definition();
    by_kind_[static_cast<size_t>(definition->kind)].push_back(definition);
  }
}

}  // namespace wf
