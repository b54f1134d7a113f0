// The rival's inventory planner: one object per decision, made on the rival's
// engine and its view, which answers one command for the rival's items: use a
// consumable, drop a spare, claim a pending reward or end the rewards, wear or
// take off equipment, buy at the open merchant, or make room for what it
// wants by selling or discarding its weakest equipment; {} when none.
//
// It only reads the engine. Consumables are projected with a generator of
// their own seeded 0, equipment is rated on a copy of the run with every piece
// taken off, scrolls are estimated on the battle advisor's projection, and
// nothing of the run's state or generator is touched, so one engine state
// always gives the same command. The one thing it reads beyond the run state
// is the facts of the last command; the simulator forgets them at each commit,
// so a rival resumed from its checkpoint reads what one that ran on reads.
//
// Orders that decide outcomes, in one place:
// - owned entries, pending rewards and offers in the view's (the run's) order;
// - every best-of scan replaces its best only with one that outranks it, so
//   the first of equals wins (the weakest piece: the first of the lowest);
// - spares sorted stably by their keep rank, descending; the last one goes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/records/rule_effect.h"
#include "model/records/value_modifier.h"
#include "platform/id.h"
#include "platform/value.h"
#include "rival/rank_array.h"
#include "stats/equipment_scale.h"

namespace wf {

class BuildSnapshot;
class ConsumableDefinition;
class ContentInstance;
class ContextSnapshot;
class GameEngine;
class GameState;
class ItemDefinition;
class ModifierContext;

class InventoryPlanner {
 public:
  // Spare consumables tolerated before one is dropped or more are refused.
  static constexpr int64_t SPARE_LIMIT = 2;
  // The share of hp_max (and of mp_max for potions that recover both) below which a potion is drunk.
  static constexpr double RECOVERY_THRESHOLD = 0.5;
  // The stats whose relative gain rates a piece of equipment, in this order.
  static const std::vector<Id>& rated_stats();

  // The inventory command for the engine and its view, or {}.
  static Value next_command(GameEngine& engine, const Value& view);

  InventoryPlanner(GameEngine& engine, const Value& view);
  ~InventoryPlanner();
  InventoryPlanner(const InventoryPlanner&) = delete;
  InventoryPlanner& operator=(const InventoryPlanner&) = delete;

  Value decide();
  // [relative gain over the bare player, item quality, plain sum of amounts].
  RankArray equipment_rank(const ContentInstance& instance);

 private:
  using GrowthUse = std::optional<std::string>;  // the target uid, empty when untargeted
  struct Recovery {
    const Value* entry = nullptr;
    bool hp_need = false;
    RankArray rank;
  };
  struct Offer {
    const ItemDefinition* item = nullptr;
    std::shared_ptr<ContentInstance> probe;
    double price = 0.0;
    int64_t remaining = 0;
    bool ok = false;  // otherwise no room
    std::string id;
  };

  const ContextSnapshot& captured();
  EffectList projected_effects(const ConsumableDefinition& definition, const ContentInstance& instance);
  GrowthUse growth_use(const ConsumableDefinition& definition, const ContentInstance& instance);
  bool grows_attributes(const ConsumableDefinition& definition, const ContentInstance& instance);
  void prepare_bare_build();
  ModifierContext bare_context(const ContentInstance& instance) const;
  std::vector<ValueModifier> bare_terms(const ContentInstance& instance);
  const Value* weakest_equipment(bool equipped_only, bool unequipped_only = false);
  RankArray entry_rank(const Value& entry);
  RankArray item_rank(const ItemDefinition& item, const ContentInstance& instance);
  bool skip_as_clutter(const ItemDefinition& item, const RankArray& rank) const;
  bool wants_supply(const ItemDefinition& item) const;
  Value make_room_for(const ItemDefinition& item, const ContentInstance& incoming);
  bool usable_now(const ConsumableDefinition& definition, const ContentInstance& probe);
  bool mana_potion(const ItemDefinition& item) const;
  bool mp_missing() const;
  bool at_potion_shop() const;
  bool primaries_unbounded() const;
  double stat(const char* name) const;

  std::string free_use() const;
  Value first_pass(const std::string& free_uid, Recovery& recovery);
  Value spare_to_drop();
  Value reward_selection();
  Value equip_selection();
  Value purchase_selection();
  std::vector<Offer> offers();
  bool can_afford_two(const std::vector<Offer>& offers) const;
  std::optional<RankArray> offer_rank(const Offer& offer);
  Value scroll_selection(const std::vector<Offer>& offers);

  GameEngine& engine_;
  const Value& view_;
  std::shared_ptr<const BuildSnapshot> build_;
  int64_t healing_stock_ = 0;
  std::vector<const Value*> equipment_entries_;
  std::vector<const Value*> spares_;
  std::shared_ptr<const ContextSnapshot> captured_;
  std::unique_ptr<GameState> bare_state_;
  std::shared_ptr<const BuildSnapshot> bare_build_;
  std::vector<EquipmentScale> bare_scales_;
  // Equipment ranks by uid: the weakest-piece scans ask for the same pieces again.
  std::vector<std::pair<std::string, RankArray>> ranks_;
};

}  // namespace wf
