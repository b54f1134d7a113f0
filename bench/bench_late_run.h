// What a late-run player carries into a battle: twelve standing statuses of
// the bosses' families and six timed ones, each put on by the boss. Shared by
// the benchmarks that need a late run's weight on the player.
#pragma once

#include <vector>

#include "model/records/rule_effect.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf::bench {

struct CarriedStatus {
  Id status;
  Dict params;
};

inline const std::vector<CarriedStatus>& late_run_statuses() {
  static const std::vector<CarriedStatus> STATUSES = {
      // standing: the battle long
      {"status.death.health_cut", {{"loss_log", -0.05}}},
      {"status.death.frailty", {{"stacks", 1.0}}},
      {"status.death.cold_mana", {}},
      {"status.death.revival_limit", {{"limit", int64_t{1}}}},
      {"status.death.pressure", {}},
      {"status.death.drain_trait", {{"stat", "strength"}, {"value", -10.0}}},
      {"status.spade_mark", {{"stacks", 2.0}}},
      {"status.ingested_attack", {{"stacks", 2.0}}},
      {"status.ingested_guard", {{"stacks", 1.0}}},
      {"status.ingested_armor", {{"stacks", 1.0}}},
      {"status.enemy.duel_oath", {}},
      {"status.silver.broken_divinity", {}},
      // timed: by spins, chains and enemy actions
      {"status.silver.mist_hidden", {}},
      {"status.silver.mist_curse", {}},
      {"status.death.lamp_lock", {}},
      {"status.hunter_mark", {}},
      {"status.ingestion_vulnerable", {}},
      {"status.enemy.death_edict", {{"amount", 100.0}, {"remaining", int64_t{2}}}},
  };
  return STATUSES;
}

// The carried statuses as the boss's effects on the player, fresh records
// each call: an effect is a request the engine may fill in.
inline EffectList late_run_status_effects(Id player, Id boss, Id source) {
  EffectList effects;
  for (const CarriedStatus& carried : late_run_statuses()) {
    EffectRef effect = RuleEffect::status(carried.status, player, source, carried.params);
    effect->caster_id = boss;
    effects.push_back(std::move(effect));
  }
  return effects;
}

}  // namespace wf::bench
