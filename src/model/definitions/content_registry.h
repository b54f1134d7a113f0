// Every content definition of the game, loaded once at start-up and read-only
// afterwards. Lists are handed out in ascending order of the id's text (UTF-8
// byte order): draws, stock and the rival iterate them, so the order is part of
// a run's determinism.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "model/definitions/content_definition.h"
#include "platform/object_serial.h"
#include "platform/resource_root.h"

namespace wf {

class ActionDefinition;
class ActorDefinition;
class AudioCatalog;
class CharacterDefinition;
class ConsumableDefinition;
class DefinitionTable;
class EnemyDefinition;
class EquipmentDefinition;
class EventDefinition;
class ItemDefinition;
class RegionDefinition;
class StatusDefinition;

class ContentRegistry {
 public:
  using Kind = ContentDefinition::Kind;

  // A definition with its pointer as each of the subtypes the rules ask for
  // most, cast once at commit (null where it is not one): the answers of
  // dynamic_cast without walking the type tree on every look-up.
  class Entry {
   public:
    explicit Entry(const ContentDefinition& definition);
    const ContentDefinition& definition() const { return *definition_; }
    template <class T>
    const T* as() const {
      if constexpr (kept_cast<T>)
        return std::get<const T*>(casts_);
      else
        return dynamic_cast<const T*>(definition_);
    }

   private:
    using Casts = std::tuple<const ActionDefinition*, const ActorDefinition*, const CharacterDefinition*,
                             const ConsumableDefinition*, const EnemyDefinition*, const EquipmentDefinition*,
                             const EventDefinition*, const ItemDefinition*, const RegionDefinition*,
                             const StatusDefinition*>;
    template <class T, class... Ts>
    static constexpr bool one_of(const std::tuple<Ts...>*) {
      return (std::is_same_v<const T*, Ts> || ...);
    }
    template <class T>
    static constexpr bool kept_cast = one_of<T>(static_cast<const Casts*>(nullptr));

    const ContentDefinition* definition_;
    Casts casts_;
  };

  // Null for an unknown id. Inline: the rules ask on every walk of sources.
  const Entry* find_entry(Id id) const {
    if (id.empty()) [[unlikely]]
      return empty_id_entry_;
    for (size_t i = (id.hash() * HASH_FACTOR) >> shift_;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.id == id) return slot.entry;
      if (slot.id.empty()) return nullptr;
    }
  }
  const ContentDefinition* find(Id id) const {
    const Entry* entry = find_entry(id);
    return entry ? &entry->definition() : nullptr;
  }
  // For a walk over instances, in which runs of one definition are common (a
  // stack of finds, a set of actions): each run's entry is looked up once.
  class LastEntry {
   public:
    explicit LastEntry(const ContentRegistry& registry) : registry_(registry) {}
    const Entry* find(Id id) {
      if (last_.empty() || id != last_) {
        last_ = id;
        entry_ = registry_.find_entry(id);
      }
      return entry_;
    }

   private:
    const ContentRegistry& registry_;
    Id last_;
    const Entry* entry_ = nullptr;
  };
  // Null for an unknown id or a definition that is no T.
  template <class T>
  const T* find_as(Id id) const {
    const Entry* entry = find_entry(id);
    return entry ? entry->as<T>() : nullptr;
  }
  // The definition as a T, as dynamic_cast answers; the kept cast when it is one of this registry's.
  template <class T>
  const T* cast(const ContentDefinition& definition) const {
    const Entry* entry = find_entry(definition.id);
    if (entry && &entry->definition() == &definition) return entry->as<T>();
    return dynamic_cast<const T*>(&definition);
  }
  const std::vector<Id>& ids() const { return ids_; }
  const std::vector<const ContentDefinition*>& by_kind(Kind kind) const {
    return by_kind_[static_cast<size_t>(kind)];
  }
  size_t size() const { return ids_.size(); }
  // Names the definitions as committed: renewed by every commit and never
  // reused, so what is derived from them keys on it rather than on an
  // address another registry may take.
  ObjectSerial serial;

  // The last step of a successful load: the validated definitions, in catalog order.
  void commit(std::vector<std::unique_ptr<ContentDefinition>> candidates);
  // Hands each definition the descriptions of its described_references (the
  // last definition of an id), resolving those that describe others first. A
  // definition met again along its own chain, or an id none has, stays
  // unresolved: its "{=id}" remains for validation to find. commit does it too.
  static void describe_effects(const std::vector<std::unique_ptr<ContentDefinition>>& definitions);

  // Loads and validates the catalog: one definition per entry of its "scripts",
  // made by the table. Returns every problem as an English message, in catalog
  // order; an empty list means the definitions are committed, and a failed load
  // leaves the registry as it was. Never throws. Relative paths (the catalog's
  // and the manuscripts' the definitions read) are under root. With `sounds`,
  // every sound the content names must be playable from that audio catalog.
  // Defined with the catalog validation.
  std::vector<std::string> load_manifest(const std::string& path, const DefinitionTable& table,
                                         const std::string& root = default_resource_root(),
                                         const AudioCatalog* sounds = nullptr);
  // The same from the catalog's text; path names the catalog in messages.
  std::vector<std::string> load_manifest_text(std::string_view text, const std::string& path,
                                              const DefinitionTable& table,
                                              const std::string& root = default_resource_root(),
                                              const AudioCatalog* sounds = nullptr);
  // Far beyond any real catalog: a larger file, or more problems, stop the
  // load with one message that says so.
  static constexpr size_t MAX_CATALOG_BYTES = size_t{16} << 20;
  static constexpr size_t MAX_CATALOG_MESSAGES = 1000;
  // Whether a definition is of the kind a reference names, as the load judges
  // it. Defined with the catalog validation.
  static bool of_kind(const ContentDefinition& definition, TypedReference::Kind kind);

 private:
  // Entries by id in an open-addressed table of ids' interned addresses, at
  // most half full: a look-up is a multiply and, mostly, one compare.
  struct Slot {
    Id id;
    const Entry* entry = nullptr;
  };
  std::vector<std::unique_ptr<ContentDefinition>> definitions_;  // catalog order
  std::vector<Entry> entries_;  // one per distinct id, the last definition of it
  // Fibonacci hashing of the interned address: its low bits are alignment,
  // so the product's high bits pick the slot.
  static constexpr size_t HASH_FACTOR = 0x9E3779B97F4A7C15ull;
  static constexpr size_t MIN_SLOT_BITS = 3;
  static constexpr size_t shift_for(size_t bits) { return sizeof(size_t) * 8 - bits; }

  // A power of two long, never empty; an empty id marks a free slot.
  std::vector<Slot> slots_ = std::vector<Slot>(size_t{1} << MIN_SLOT_BITS);
  size_t shift_ = shift_for(MIN_SLOT_BITS);
  size_t mask_ = (size_t{1} << MIN_SLOT_BITS) - 1;
  const Entry* empty_id_entry_ = nullptr;  // a definition without id cannot sit in a slot
  std::vector<Id> ids_;
  std::array<std::vector<const ContentDefinition*>, ContentDefinition::KIND_COUNT> by_kind_;
};

}  // namespace wf
