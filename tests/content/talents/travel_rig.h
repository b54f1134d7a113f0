// A player of the content harness who holds travel talents and walks: the
// journey's cycles run as an advance runs them, at the cycle bonus given.
#pragma once

#include <string>
#include <vector>

#include "engine/game_engine.h"
#include "model/records/content_instance.h"
#include "model/records/rule_effect.h"
#include "support/content_harness.h"

namespace wf {

struct Traveller {
  // In battle, against the harness's enemy, when asked.
  explicit Traveller(std::vector<Id> talents, double cycle_bonus = 0, StatMap stats = {},
                     bool battle = false) {
    h.player_stats.set("advance_cycle_bonus", cycle_bonus);
    for (const auto& [stat, value] : stats) h.player_stats.set(stat, value);
    if (battle)
      h.battle();
    else
      h.start();
    EffectList acquisitions;
    for (Id talent : talents) {
      acquisitions.push_back(RuleEffect::acquire(talent));
      acquisitions.back()->actor_id = fixtures::PLAYER;
    }
    h.run(acquisitions);
  }
  void walk(double steps) {
    EffectRef advance = RuleEffect::advance_journey_cycles(steps);
    advance->actor_id = fixtures::PLAYER;
    h.run({advance});
  }
  InstanceRef held(Id talent) { return h.engine().state.find_owned(fixtures::PLAYER, talent); }
  // A number of the talent's progress: 0 when absent, -1 without the talent.
  double progress(Id talent, Id key) {
    const InstanceRef instance = held(talent);
    if (!instance) return -1;
    const Value* value = instance->progress.find(key);
    return value && value->is_number() ? value->as_real() : 0.0;
  }
  double rest(Id talent) { return progress(talent, Id("steps")); }
  fixtures::ContentHarness h;
};

}  // namespace wf
