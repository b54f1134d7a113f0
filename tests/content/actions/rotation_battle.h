// Battles of the rotation series' tests: the combat stats without criticals,
// room on the wheel, and actions owned beside the loadout, executed as
// triggered (or free) executions of the player against the enemy.
#pragma once

#include <vector>

#include "support/action_preview_check.h"
#include "support/content_harness.h"

namespace wf::rotation_battle {

inline fixtures::ContentHarness& fight(fixtures::ContentHarness& h, const std::vector<Id>& owned = {}) {
  fixtures::set_combat_stats(h);
  h.player_stats.set("crit_chance", 0);
  h.player_stats.set("roulette_capacity", 30);
  h.battle();
  for (Id id : owned) h.fixture().own(id);
  return h;
}

inline void execute(fixtures::ContentHarness& h, Id action, bool free = false) {
  h.run({free ? RuleEffect::execute_triggered_free(action, fixtures::PLAYER, fixtures::ENEMY)
              : RuleEffect::execute_triggered(action, fixtures::PLAYER, fixtures::ENEMY)});
}

}  // namespace wf::rotation_battle
