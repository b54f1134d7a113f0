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

namespace {

// Fibonacci hashing of the interned address: its low bits are alignment, so
// the product's high bits pick the slot.
constexpr size_t HASH_FACTOR = 0x9E3779B97F4A7C15ull;

size_t slot_index(Id id, size_t shift) {
  return (id.hash() * HASH_FACTOR) >> shift;
}

}  // namespace

const ContentDefinition* ContentRegistry::find(Id id) const {
  const Entry* entry = find_entry(id);
  return entry ? &entry->definition() : nullptr;
}

const ContentRegistry::Entry* ContentRegistry::find_entry(Id id) const {
  if (id.empty()) return empty_id_entry_;
  if (slots_.empty()) return nullptr;
  const size_t mask = slots_.size() - 1;
  for (size_t i = slot_index(id, shift_);; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.id == id) return slot.entry;
    if (slot.id.empty()) return nullptr;
  }
}

void ContentRegistry::commit(std::vector<std::unique_ptr<ContentDefinition>> candidates) {
  definitions_ = std::move(candidates);
  entries_.clear();
  slots_.clear();
  empty_id_entry_ = nullptr;
  ids_.clear();
  for (auto& list : by_kind_) list.clear();

  // A later definition of an id replaces the earlier one.
  std::unordered_map<Id, size_t> index_of;
  entries_.reserve(definitions_.size());
  for (const auto& definition : definitions_) {
    auto [it, added] = index_of.try_emplace(definition->id, entries_.size());
    if (added)
      entries_.emplace_back(*definition);
    else
      entries_[it->second] = Entry(*definition);
    ids_.push_back(definition->id);
  }

  size_t bits = 3;
  while ((size_t{1} << bits) < 2 * entries_.size()) ++bits;
  shift_ = sizeof(size_t) * 8 - bits;
  slots_.assign(size_t{1} << bits, Slot{});
  const size_t mask = slots_.size() - 1;
  for (const Entry& entry : entries_) {
    const Id id = entry.definition().id;
    if (id.empty()) {
      empty_id_entry_ = &entry;
      continue;
    }
    size_t i = slot_index(id, shift_);
    while (!slots_[i].id.empty()) i = (i + 1) & mask;
    slots_[i] = {id, &entry};
  }

  std::sort(ids_.begin(), ids_.end());
  for (Id id : ids_) {
    const ContentDefinition* definition = &find_entry(id)->definition();
    by_kind_[static_cast<size_t>(definition->kind)].push_back(definition);
  }
}

}  // namespace wf
