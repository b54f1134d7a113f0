// The read-only picture of one action execution or preview that costs, steps,
// step formulas and description formulas read: the actor's and the target's
// stats, hit points and mana, levels, gold, what was paid, shields, the wind-up
// state, cooldowns, loadout, equipment and the keyed results of earlier steps.
// The action executor fills one at the start of an execution and refreshes its
// changing parts before every step; content only reads it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/records/action_results.h"
#include "model/values/shared_stat_map.h"
#include "model/values/stat_map.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class BuildSnapshot;

class ActionContext {
 public:
  // value x the actor's "action_power" (1 when the snapshot lacks it), with 0 x
  // infinity = 0.
  double scaled(double value) const;
  // scaled(value) as an action count: within [1, 128], rounded down.
  int64_t scaled_count(double value) const;
  // Equipped items of one category ordinal, or of all categories for -1.
  int64_t equipped_total(int category = -1) const;

  // Takes over the parts that are read again from the run before every step
  // (and before an attack's follow-up) from a fresh picture of it.
  void refresh_from(const ActionContext& live);

  // The sheets' kept maps, shared: a refresh that finds them unchanged copies pointers.
  SharedStatMap actor_stats;   // refreshed
  SharedStatMap target_stats;  // refreshed
  double initial_hp = 0;
  double initial_mp = 0;
  double pending_damage = 0;
  double target_hp = 0;
  double target_mp = 0;
  double current_hp = 0;         // refreshed
  double current_mp = 0;         // refreshed
  double target_current_hp = 0;  // refreshed
  double target_current_mp = 0;  // refreshed
  double gold = 0;               // rounded down; refreshed
  std::vector<Id> action_features;
  Id category;  // lower case: "attack", ...
  Id actor_id;
  int64_t actor_level = 1;   // refreshed
  Id target_id;              // the opponent, also when the recipients are inverted
  int64_t target_level = 1;  // refreshed
  int64_t execution_id = 0;
  double trigger_multiplier = 1.0;
  bool inverted = false;
  Dict windup;  // the action instance's charge record; wind-up actions only
  std::string source_uid;
  Dict source_progress;             // refreshed
  Dict actor_shield = no_shield();  // reads_shields actions only; refreshed
  Dict paid;                        // empty while costs are priced
  std::shared_ptr<ActionResults> results = std::make_shared<ActionResults>();
  bool normal_attack = false;
  int64_t base_cooldown = 0;
  Dict cooldowns;             // action id to remaining count; refreshed
  std::vector<Dict> loadout;  // the build's loadout entries; refreshed
  StatMap equipment;          // flat equipment terms of the seven equipment stats; refreshed
  int64_t completed_steps = 0;
  double free_capacity = 0;  // player only; may be negative
  double action_weight = 0;
  // The actor's increase per stat, read only for actions that say they read
  // it (ActionDefinition::reads_increases); any other reading is a fault.
  const SharedStatMap& stat_increases() const;
  void set_stat_increases(SharedStatMap increases);  // refreshed
  bool previous_spin_idle = false;
  double exact_gold = 0;
  int64_t free_inventory_slots = 0;        // refreshed
  std::map<int, int64_t> equipped_counts;  // item category ordinal to count; refreshed
  // The build the loadout, equipment and counts were read from. Builds are
  // immutable and this holds it alive, so the same pointer means the same build.
  std::shared_ptr<const BuildSnapshot> loadout_build;

 private:
  SharedStatMap stat_increases_;
  bool has_increases_ = false;
  // {"amount": 0.0, "hits": 0}, made from keys interned once: every context starts with it.
  static Dict no_shield();
};

}  // namespace wf
