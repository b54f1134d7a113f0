/*
 * Scales values by the actor's power, counts equipped items, guards the stat increases and renews
 * the parts of the picture that change between steps.
 */
#include "model/contexts/action_context.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "model/values/numeric.h"
#include "platform/check.h"

namespace wf {

Dict ActionContext::no_shield() {
  static const Key AMOUNT("amount"), HITS("hits");
  Dict shield;
  shield.reserve(2);
  shield.append(AMOUNT, 0.0);
  shield.append(HITS, 0);
  return shield;
}

double ActionContext::scaled(double value) const {
  return Numeric::product(value, actor_stats.get("action_power", 1.0));
}

int64_t ActionContext::scaled_count(double value) const {
  // Clamping comes before the cast, so the integer conversion stays in range. With a power of 1.5,
  // a value of 3 gives 4.5 and so 4; 0.2 gives 1 and 100 gives 128.
  double count = std::clamp(Numeric::normalized(scaled(value)), 1.0, 128.0);
  return static_cast<int64_t>(std::floor(count));
}

int64_t ActionContext::equipped_total(int category) const {
  // Any negative category, not only -1, falls through to the sum; a category without an entry
  // counts as 0.
  if (category >= 0) {
    auto found = equipped_counts.find(category);
    return found == equipped_counts.end() ? 0 : found->second;
  }
  int64_t total = 0;
  for (const auto& [ordinal, count] : equipped_counts) total += count;
  return total;
}

const SharedStatMap& ActionContext::stat_increases() const {
  WF_CHECK(has_increases_, "Stat increases read by an action that does not say it reads them");
  return stat_increases_;
}

void ActionContext::set_stat_increases(SharedStatMap increases) {
  stat_increases_ = std::move(increases);
  has_increases_ = true;
}

// Fields not copied here, such as initial_hp, paid and results, keep their values across steps. A
// new field that must follow the run has to be added to this list.
void ActionContext::refresh_from(const ActionContext& live) {
  actor_stats = live.actor_stats;
  target_stats = live.target_stats;
  current_hp = live.current_hp;
  current_mp = live.current_mp;
  target_current_hp = live.target_current_hp;
  target_current_mp = live.target_current_mp;
  gold = live.gold;
  actor_level = live.actor_level;
  target_level = live.target_level;
  source_progress = live.source_progress;
  actor_shield = live.actor_shield;
  cooldowns = live.cooldowns;
  loadout = live.loadout;
  equipment = live.equipment;
  stat_increases_ = live.stat_increases_;
  // The flag travels with the map, so increases absent from the live picture are refused here as
  // well.
  has_increases_ = live.has_increases_;
  free_inventory_slots = live.free_inventory_slots;
  equipped_counts = live.equipped_counts;
  loadout_build = live.loadout_build;
}

}  // namespace wf
