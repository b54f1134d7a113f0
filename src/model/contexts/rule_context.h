// The context of reaction hooks (react, on_acquired, journey cycles, searches,
// item use, status ticks, enemy hooks, continuations). The engine fills it from
// one context snapshot per delivery or query; the dictionaries are frozen and
// shared by every hook of that delivery, so all of them see the run as it was
// when the delivery began. Rolls draw from the run's generator (a copy of it
// during previews and estimates).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "model/contexts/content_context.h"
#include "model/contexts/frozen.h"
#include "model/records/progress_accumulation.h"
#include "model/records/rule_effect.h"
#include "model/values/game_clock.h"
#include "model/values/stat_map.h"
#include "platform/id.h"
#include "platform/rng.h"
#include "platform/value.h"

namespace wf {

class RuleContext : public ContentContext {
 public:
  using ClockTicks = std::array<int64_t, GameClock::UNIT_COUNT>;

  // Reaction hooks are never tracked. values become the owner's stats.
  RuleContext(const ContentInstance& instance, std::shared_ptr<const BuildSnapshot> snapshot,
              Frozen<StatMap> values, Rng& generator);

  // One draw: true when a random real in [0, 1) is below the chance clamped to [0, 1].
  bool roll(double chance) const;
  // One draw each.
  double random_real(double from, double to) const { return generator.random_real(from, to); }
  int64_t random_int(int64_t from, int64_t to) const { return generator.random_int(from, to); }
  // source_values[family][stat], 0 when either is missing.
  double family_value(Id stat, Id family) const;
  // From the previous value progress[key] (0 when absent).
  ProgressAccumulation accumulate_progress(Id key, double amount, double threshold) const;
  ProgressAccumulation accumulate_cycle(Id key, double amount, double threshold) const;
  // A timer {"unit", "ready_at"} under progress[key]: ready when never set, or
  // when the unit's count has reached "ready_at". Another unit is a programming error.
  bool is_ready(Id key, GameClock::Unit unit) const;
  // The progress effect that starts such a timer; the duration must be above 0.
  EffectRef start_timer(Id key, int64_t duration, GameClock::Unit unit) const;
  int64_t ticks(GameClock::Unit unit) const { return clock_ticks[static_cast<size_t>(unit)]; }

  // Filled from the context snapshot (the engine's seam); defaults otherwise.
  Id normal_attack_id;
  std::string item_target_uid;
  Frozen<Array> actions;  // {"id", "name", "category", "normal_attack", "on_wheel", "cooldown"}
  Frozen<StatMap> original_stats;
  int64_t draw_chances = 0;
  double free_capacity = 0.0;
  double attack_weight = 0.0;
  Frozen<StatMap> stats;
  Frozen<StatMap> rates;
  double hp = 0.0;
  double mp = 0.0;
  double gold = 0.0;
  int64_t level = 1;
  Frozen<Dict> journey;
  Frozen<Dict> actors;         // actor id -> actor entry
  Frozen<Dict> source_values;  // family -> stat -> value
  Frozen<Dict> cooldowns;      // action id -> remaining turns
  ClockTicks clock_ticks{};
  Id caster_id;  // the owner unless the instance is an applied status
  Frozen<StatMap> caster_stats;
  bool previous_spin_idle = false;
  int64_t completed_steps = 0;
  int64_t clears = 0;
  bool battle_active = false;
  bool rival_duel = false;
  int64_t battle_round = 0;
  int64_t free_inventory_slots = 0;
  double next_level_experience = 0.0;
  double cycle_rate = 1.0;
  Rng& generator;
  Id opponent_id;
  Frozen<StatMap> opponent_stats;
  bool boss_battle = false;
};

// What a listener of a fact may be asked before its context is made: its
// owner, its own progress, the clock and whether the owner's previous spin
// was idle, as that context would read them.
struct FactQuestion {
  Id actor_id;
  const Dict& progress;
  const RuleContext::ClockTicks& clock_ticks;
  bool previous_spin_idle = false;
  int64_t ticks(GameClock::Unit unit) const { return clock_ticks[static_cast<size_t>(unit)]; }
};

}  // namespace wf
