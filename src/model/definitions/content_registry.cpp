/*
 * Turns a list of definitions into the lookup structures the registry answers from. Descriptions
 * are completed first, depth first along their references. Then one entry per distinct id is
 * built, and a hash table is filled with pointers to those entries. The sorted id list and the
 * lists by kind come last, because they look their definitions up through that table.
 */
#include "model/definitions/content_registry.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/definitions/action_definition.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/enemy_definition.h"
#include "model/definitions/equipment_definition.h"
#include "model/definitions/event_definition.h"
#include "model/definitions/region_definition.h"
#include "model/definitions/status_definition.h"
#include "platform/contains.h"

namespace wf {

ContentRegistry::Entry::Entry(const ContentDefinition& definition) : definition_(&definition) {
  // Each tuple element supplies its own pointer type as the cast's target, so a subtype added to
  // Casts is filled here too, provided its full class is included above.
  std::apply(
      [&](auto*&... cast) {
        ((cast = dynamic_cast<std::remove_reference_t<decltype(cast)>>(&definition)), ...);
      },
      casts_);
}

namespace {

// Describes one definition after the ones it describes; chains are a step or two long.
class EffectResolver {
 public:
  explicit EffectResolver(const std::vector<std::unique_ptr<ContentDefinition>>& definitions) {
    for (const auto& definition : definitions) by_id_[definition->id] = definition.get();
  }

  void resolve(ContentDefinition& definition) {
    if (definition.described_references.empty() || contains(done_, &definition)) return;
    // If A and B describe each other, resolving A reaches B, which takes A's text before A has
    // received its effects; A then takes B's finished text.
    if (contains(open_, &definition)) return;  // a cycle: left as it is
    open_.push_back(&definition);
    std::vector<std::pair<Id, std::string>> effects;
    for (Id id : definition.described_references) {
      auto found = by_id_.find(id);
      if (found == by_id_.end()) continue;
      // Must precede describe_content() below, so that the text read already holds the target's
      // own effects.
      resolve(*found->second);
      std::string text;
      for (const std::string& line : found->second->describe_content()) text += line;
      effects.emplace_back(id, std::move(text));
    }
    definition.take_effects(effects);
    open_.pop_back();
    done_.push_back(&definition);
  }

 private:
  std::unordered_map<Id, ContentDefinition*> by_id_;
  std::vector<const ContentDefinition*> open_, done_;
};

}  // namespace

void ContentRegistry::describe_effects(const std::vector<std::unique_ptr<ContentDefinition>>& definitions) {
  EffectResolver resolver(definitions);
  for (const auto& definition : definitions) resolver.resolve(*definition);
}

void ContentRegistry::commit(std::vector<std::unique_ptr<ContentDefinition>> candidates) {
  definitions_ = std::move(candidates);
  serial.renew();
  describe_effects(definitions_);
  // Emptied first, so that the table answers nothing until it is filled.
  slots_.assign(size_t{1} << MIN_SLOT_BITS, Slot{});
  shift_ = shift_for(MIN_SLOT_BITS);
  mask_ = (size_t{1} << MIN_SLOT_BITS) - 1;
  empty_id_entry_ = nullptr;
  entries_.clear();
  ids_.clear();
  for (auto& list : by_kind_) list.clear();

  // A later definition of an id replaces the earlier one.
  std::unordered_map<Id, size_t> index_of;
  entries_.reserve(definitions_.size());
  for (const auto& definition : definitions_) {
    // The size is read before the insertion, so it is the index a new entry will get; a repeated
    // id yields the earlier index, and its entry is overwritten in place.
    auto [it, added] = index_of.try_emplace(definition->id, entries_.size());
    if (added)
      entries_.emplace_back(*definition);
    else
      entries_[it->second] = Entry(*definition);
    ids_.push_back(definition->id);
  }

  // Five entries need at least 10 slots, so bits becomes 4 (16 slots); four fit the minimum 8. The
  // free half guarantees that probing ends.
  size_t bits = MIN_SLOT_BITS;
  while ((size_t{1} << bits) < 2 * entries_.size()) ++bits;
  shift_ = shift_for(bits);
  mask_ = (size_t{1} << bits) - 1;
  slots_.assign(size_t{1} << bits, Slot{});
  // Slots point into entries_, which must not grow or move from here on.
  for (const Entry& entry : entries_) {
    const Id id = entry.definition().id;
    if (id.empty()) {
      empty_id_entry_ = &entry;
      continue;
    }
    size_t i = (id.hash() * HASH_FACTOR) >> shift_;
    while (!slots_[i].id.empty()) i = (i + 1) & mask_;
    slots_[i] = {id, &entry};
  }

  std::sort(ids_.begin(), ids_.end());
  for (Id id : ids_) {
    const ContentDefinition* definition = &find_entry(id)->definition();
    by_kind_[static_cast<size_t>(definition->kind)].push_back(definition);
  }
}

}  // namespace wf
