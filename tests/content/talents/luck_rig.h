// A player of the content harness who holds luck talents, with plain luck
// talents beside them for the luck count, and the run's generator set to the
// draw a test needs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/game_engine.h"
#include "model/records/content_instance.h"
#include "model/records/rule_effect.h"
#include "platform/rng.h"
#include "support/content_harness.h"
#include "support/rigged_rolls.h"

namespace wf {

struct LuckHolder {
  // In battle, against the harness's enemy acting as asked, when in_battle.
  explicit LuckHolder(std::vector<Id> talents, size_t fillers = 0, StatMap stats = {}, bool in_battle = false,
                      std::vector<Id> enemy_actions = {fixtures::ContentHarness::WAIT}) {
    h.player_stats.set("talent_slots", 99);
    h.enemy_actions = std::move(enemy_actions);
    for (const auto& [stat, value] : stats) h.player_stats.set(stat, value);
    for (Id id : h.fillers(Id("luck"), fillers, "test.filler")) talents.push_back(id);
    if (in_battle)
      h.battle();
    else
      h.start();
    for (Id talent : talents) gain(talent);
  }
  void gain(Id talent) {
    EffectRef acquisition = RuleEffect::acquire(talent);
    acquisition->actor_id = fixtures::PLAYER;
    h.run({acquisition});
  }
  void lose(Id talent) { h.run({RuleEffect::remove(held(talent)->uid)}); }
  InstanceRef held(Id talent) { return h.engine().state.find_owned(fixtures::PLAYER, talent); }
  double stat(const char* name) { return h.stat(fixtures::PLAYER, Id(name)); }
  // The next real of the run's generator falls in [low, high).
  void next_draw(double low, double high) { h.engine().rng = fixtures::rigged_draw(low, high); }

  fixtures::ContentHarness h;
};

}  // namespace wf
