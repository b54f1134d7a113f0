// What one actor has assembled at one moment: owned ids with counts, resolved
// tag counts, loadout, body actions, equipment, level and status categories.
// Made once per rebuild (the stat assembly then adds the two term maps) and
// only read afterwards; contexts share it and hold it alive.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/contexts/frozen.h"
#include "model/definitions/content_definition.h"
#include "model/records/query.h"
#include "model/records/value_modifier.h"
#include "model/values/build_tags.h"
#include "model/values/count_map.h"
#include "model/values/item_category.h"
#include "platform/err.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class ContentInstance;
class ContentRegistry;

class BuildSnapshot {
 public:
  using Quality = ContentDefinition::Quality;
  using QualityCounts = std::array<int64_t, ContentDefinition::QUALITY_COUNT>;
  // Shared with the assembly's held answers, which hand the same lists to later builds.
  using TermsByUid = std::vector<std::pair<Id, std::shared_ptr<const std::vector<ValueModifier>>>>;

  struct LoadoutEntry {
    Id id{};
    Id category{};  // lower-case category name
    bool normal_attack = false;
    int64_t base_cooldown = 0;
    int64_t base_capacity = 1;
    bool body_action = false;

    Value to_record() const;
    static Err from_record(const Value& record, LoadoutEntry& out);
    friend bool operator==(const LoadoutEntry&, const LoadoutEntry&) = default;
  };

  struct EquipmentEntry {
    Id uid{};  // interned: entries are copied on every construction
    Id id{};
    ItemCategory category = ItemCategory::WEAPON;
    bool equipped = false;
    double enhancement = 0.0;

    Value to_record() const;
    static Err from_record(const Value& record, EquipmentEntry& out);
    friend bool operator==(const EquipmentEntry&, const EquipmentEntry&) = default;
  };

  // An active source of the actor: its instance and definition.
  struct Source {
    const ContentInstance* instance;
    const ContentDefinition* definition;
  };
  // One entry of the run's item order, with the item's category.
  struct Item {
    const ContentInstance* instance;
    ItemCategory category;
  };

  // What construction reads of the run, filled by the engine from the run and
  // actor state. Instances and items may be of any owner and location: the
  // construction keeps the actor's owned ones.
  struct Input {
    Id actor_id = Id("player");
    int64_t run_level = 1;         // the player's level, given for the player's build alone
    int64_t definition_level = 0;  // other actors: the level of their enemy definition
    int64_t level_offset = 0;
    std::vector<Id> status_categories;  // every category of every status on the actor
    // The player only.
    bool wears_body = false;
    std::vector<Id> body_actions;  // the body's actions then passive actions, each once
    int64_t body_level = 0;
    Id unbodied_action;  // the character's, empty when it has none
    bool battle_active = false;
    double unbodied_evasion = -1.0;  // of the battle's encounter
    // The actor's owned instances as the engine hands them: counted by
    // definition, in the order of each one's first instance in the list, and
    // its talents in list order. An input made by hand may give the run's
    // instances instead, in instance order, which the construction counts.
    CountMap owned_counts;
    std::vector<const ContentInstance*> talents;
    std::vector<const ContentInstance*> instances;
    std::vector<Source> active_sources;  // the actor's, in instance order
    // The player's slotted loadout, or the actor's actions then passive actions;
    // body_action is set by the construction.
    std::vector<LoadoutEntry> loadout;
    // The run's item order; the engine hands only the actor's owned equipment of it.
    std::vector<Item> items;
  };

  // What an earlier construction found of the head of an input that stands
  // as it was then: of its first sources, those whose definitions override
  // hooks beyond modifiers; of its first status categories, the distinct ones.
  struct KnownHead {
    size_t sources = 0;
    std::span<const uint32_t> hooked;  // ascending, below sources
    size_t categories = 0;
    std::span<const Id> distinct;  // in order
  };

  // The construction; progress_reads (uid -> true) receives the progress reads
  // of the tag contribution hooks, null when nobody tracks them. What is known
  // of the input's head is not walked again. Given the actor's last snapshot,
  // what has not moved since is taken over from it: what the talents give
  // while the same talents are walked, the equipment while the same items
  // stand as they did; the hooks that gave nothing and read no progress are
  // not asked again while the build so far stands. Verified, the snapshot is
  // made anew beside and must come out the same.
  static std::shared_ptr<BuildSnapshot> make(const Input& input, const ContentRegistry& registry,
                                             Dict* progress_reads = nullptr, const KnownHead* known = nullptr,
                                             const BuildSnapshot* last = nullptr, bool verify = false);
  // Field by field, what two constructions made (what a later one may take
  // over of each aside).
  bool same_as(const BuildSnapshot& other) const;

  bool has(Id id) const { return id_counts.contains(id); }
  bool has_status(Id category) const;
  // The first equipped item of the category, or "".
  const std::string& equipped_uid(ItemCategory category) const;
  int64_t count_equipped(ItemCategory category) const;
  // Sum of the ADD terms on the stat in equipment_terms whose scope matches the
  // query; only the item's terms when a uid is given.
  double equipment_flat(Id stat, std::string_view uid = {}, const Query& query = Query()) const;
  // equipment_flat of each stat (all items, no scope), summed in one walk of the terms.
  void equipment_flats(std::span<const Id> stats, std::span<double> totals) const;
  // Whether the worn items' terms are the very lists the other build holds,
  // item by item: the assembler hands an unchanged item's answer on, so all
  // that equipment_flat sums of them stands.
  bool shares_equipment_terms(const BuildSnapshot& other) const;
  // Owned talents carrying the tag with the quality; contributions do not count.
  int64_t tag_quality_count(Id tag, Quality quality) const;
  // The resolved count of a tag, resolving contributions on first request. A
  // cycle among formula contributions is a programming error.
  int64_t resolve_tag(Id tag);
  // What a context made now sees as tag counts: the base counts while the
  // contributions are being collected, the resolved counts afterwards.
  const CountMap& context_tag_counts() const { return assembling_ ? base_tag_counts() : tag_counts; }
  // The owned talents' tag counts, before contributions.
  const CountMap& base_tag_counts() const { return base_tag_counts_.get(); }

  CountMap id_counts;
  QualityCounts quality_counts{};
  std::vector<LoadoutEntry> loadout;
  std::vector<Id> body_actions;
  Id unbodied_action;
  double encounter_evasion = -1.0;
  int64_t body_level = 0;
  CountMap tag_counts;
  std::vector<EquipmentEntry> equipment;
  std::vector<EquipmentEntry> owned_equipment;
  // Shared by the builds that walk the same talents.
  Frozen<std::vector<std::string>> removable_talents;
  TermsByUid equipment_terms;       // filled by the stat assembly
  TermsByUid item_attribute_terms;  // filled by the stat assembly
  int64_t level = 1;
  std::vector<Id> status_categories;  // each once

 private:
  // One walked item, by serial and what the walk reads of it.
  struct Walked {
    uint64_t serial;
    Id definition_id;
    ItemCategory category;
    bool equipped;
    double enhancement;
  };
  // A source whose hooks gave no contribution and read nothing of its
  // progress: while the build so far stands as it did, they give none again.
  struct Silent {
    uint64_t serial;
    int64_t order;  // the sources come by it
    const ContentDefinition* definition;
  };
  using TagQualityCounts = std::vector<std::pair<Id, QualityCounts>>;
  // The walked talents, by serial and definition.
  using Talents = std::vector<std::pair<uint64_t, Id>>;
  // What a later construction of the same actor may take over.
  struct Seed {
    const ContentRegistry* registry = nullptr;
    uint64_t registry_serial = 0;
    Id actor_id;
    std::shared_ptr<const Talents> talents;
    Frozen<std::vector<Walked>> items;  // the actor's owned ones, in the input's order
    std::vector<Silent> silent;         // in source order; only where the reads were tracked
  };
  class Construction;

  std::vector<std::pair<Id, std::vector<TagContribution>>> tag_terms_;  // tags in order of first appearance
  std::vector<Id> resolving_tags_;
  std::vector<Id> resolved_tags_;
  // Shared by the builds that walk the same talents.
  Frozen<CountMap> base_tag_counts_;
  Frozen<TagQualityCounts> tag_quality_counts_;
  bool assembling_ = false;
  Seed seed_;
};

}  // namespace wf
