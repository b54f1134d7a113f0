/*
 * Keeps one charge per owned action as a dictionary in the instance's progress, where an empty
 * dictionary means no charge. An execution asks prepare first: it writes the record or finds it
 * still running, and gives way once the clock reaches "ready_at". Meanwhile reactions adds each
 * blow to a copy of the record and hands the copy back as an effect, or an empty one when the
 * charge breaks. After the strike, release empties the record so that the next execution charges
 * anew.
 */
#include "battle/action_windup.h"

#include <algorithm>
#include <cmath>

#include "battle/action_execution.h"
#include "engine/game_engine.h"
#include "model/contexts/rule_context.h"
#include "model/definitions/action_definition.h"
#include "model/records/game_fact.h"
#include "model/values/numeric.h"
#include "platform/check.h"
#include "platform/printf_format.h"

namespace wf {

namespace {

// A missing or non-numeric entry reads as 0, so an empty record gives 0 for every figure.
double real_at(const Dict& record, const char* key) {
  const Value* value = record.find(key);
  return value != nullptr && value->is_number() ? value->as_real() : 0.0;
}

// Readers take whole numbers from ints or reals alike: a record read back
// with reals still works.
int64_t whole_at(const Dict& record, const char* key) {
  return Numeric::whole(real_at(record, key));
}

}  // namespace

ActionWindup::ActionWindup(GameClock::Unit clock_unit, int64_t tick_count, double ratio,
                           InterruptEffects effects)
    : unit(clock_unit), ticks(tick_count), interrupt_ratio(ratio), interrupt_effects(std::move(effects)) {
  WF_CHECK(ticks > 0 && interrupt_ratio > 0, "Invalid wind-up: %d ticks, ratio %g", ticks, interrupt_ratio);
}

std::string ActionWindup::progress_text(const Dict& pending) {
  if (pending.empty()) return "";
  // The mode comes from the record: 0 required hits means the charge breaks by hit point loss.
  int64_t required = whole_at(pending, "required_hits");
  if (required > 0) return wf::printf_format("%d/%d", whole_at(pending, "hits"), required);
  // 30 lost of a threshold of 120 shows as "25/100"; 119.9 of 120 rounds to 100 and is held at 99.
  double share = Numeric::ratio(real_at(pending, "lost_hp"), real_at(pending, "threshold")) * 100;
  double shown = std::min(99.0, std::round(Numeric::normalized(share)));
  return wf::printf_format("%d/100", static_cast<int64_t>(std::max(0.0, shown)));
}

EffectList ActionWindup::reactions(const ActionDefinition& action, const GameFact& fact,
                                   const RuleContext& context) const {
  const Id windup_key("windup");
  // Both ends of a battle clear the record whoever they concern, hence the test before the
  // subject's.
  if (fact.kind == GameFact::BATTLE_STARTED || fact.kind == GameFact::BATTLE_ENDED)
    return {RuleEffect::progress(context.source_uid, windup_key, Dict())};
  if (!fact.subject.is_to(context.actor_id)) return {};
  const AttackFactView& attack = fact.attack();
  // DAMAGE_RESOLVED is published even when no hit points were lost, so a fully blocked direct hit
  // still counts. DAMAGE_DEALT comes only with a loss.
  if (required_hits > 0) {
    if (fact.kind != GameFact::DAMAGE_RESOLVED || !attack.hit() || attack.cancelled() || !attack.is_direct())
      return {};
  } else if (fact.kind != GameFact::DAMAGE_DEALT) {
    return {};
  }
  const Value* stored = context.progress().find(windup_key);
  // Without a charge the threshold would read as 0, and the first loss would pass for an
  // interruption.
  if (!stored || !stored->is_dict() || stored->as_dict().empty()) return {};
  Dict charge = stored->as_dict();
  // Both tallies grow in either mode; the record's required hits decide below which one counts.
  const double lost = Numeric::sum(real_at(charge, "lost_hp"), attack.effective_hp_loss());
  const int64_t hits = whole_at(charge, "hits") + 1;
  charge.set("lost_hp", lost);
  charge.set("hits", hits);
  const int64_t required = whole_at(charge, "required_hits");
  const double threshold = real_at(charge, "threshold");
  // With 2 hits stored and 3 required, this hit makes 3 and breaks the charge. The approximate
  // test lets fractional losses that add up to a hair under the threshold break it too.
  const bool broken =
      required > 0 ? hits >= required : lost >= threshold || Numeric::approximately_equal(lost, threshold);
  if (!broken) return {RuleEffect::progress(context.source_uid, windup_key, std::move(charge))};
  EffectList effects{RuleEffect::progress(context.source_uid, windup_key, Dict()),
                     RuleEffect::start_action_cooldown(action.id, context.actor_id),
                     RuleEffect::publish(std::make_shared<GameFact>(
                         GameFact::ACTION_WINDUP_INTERRUPTED,
                         Dict{{"actor_id", context.actor_id.str()}, {"action_id", action.id.str()}}))};
  // A charge broken by the blow that killed its owner adds nothing more.
  const Value* owner = context.actors->find(context.actor_id);
  const Value* alive = owner && owner->is_dict() ? owner->as_dict().find("alive") : nullptr;
  // A missing or non-boolean "alive" counts as dead. The function is tested as well, because
  // calling an empty std::function throws.
  if (alive && alive->is_bool() && alive->as_bool() && interrupt_effects) {
    EffectList extra = interrupt_effects(context);
    effects.insert(effects.end(), extra.begin(), extra.end());
  }
  return effects;
}

// The count is copied into the record when a charge starts, so set it while the action is being
// defined.
ActionWindup& ActionWindup::requiring_hits(int64_t count) {
  WF_CHECK(count > 0, "A wind-up needs at least one hit, not %d", count);
  required_hits = count;
  return *this;
}

namespace {

const Id WINDUP_KEY("windup");

Dict charge_of(const ContentInstance& instance) {
  const Value* record = instance.progress.find(WINDUP_KEY);
  return record && record->is_dict() ? record->as_dict() : Dict();
}

}  // namespace

Dict ActionWindup::state_for(const GameState& state, Id actor_id, Id action_id) {
  InstanceRef instance = state.find_owned(actor_id, action_id);
  return instance ? charge_of(*instance) : Dict();
}

// Returns false when the strike may go ahead: there is no wind-up, the execution is an extra one,
// or the charge is ready. A ready record stays stored until release.
bool ActionWindup::prepare(GameEngine& engine, const ActionDefinition& action, ActionExecution& execution,
                           const EffectRef& cause) {
  if (!action.windup || execution.extra_execution) return false;
  const ActionWindup& windup = *action.windup;
  InstanceRef instance = engine.owned_action(execution.actor_id, action.id);
  const Dict charge = charge_of(*instance);
  GameClock::Unit unit = windup.unit;
  // The player's charge counts spins where the wind-up names enemy actions. The choice depends on
  // the actor and the wind-up alone, so "ready_at" is compared on the clock it was set from.
  if (unit == GameClock::Unit::ENEMY_ACTION && execution.actor_id == Id("player"))
    unit = GameClock::Unit::SPIN;
  const int64_t now = engine.state.clock.current(unit);
  if (const Value* ready_at = charge.find("ready_at"); ready_at && ready_at->is_number()) {
    // A charge of 2 ticks started at 4 is ready at 6: executions at 4 and 5 wind up, the one at 6
    // strikes.
    if (now >= ready_at->as_int()) return false;
  } else {
    // The threshold is fixed at the start: 200 maximum hit points at a ratio of 0.25 give 50,
    // whatever the maximum becomes later.
    const double hp_max = engine.state.actor(execution.actor_id).stats.value("hp_max");
    instance->edit_progress().set(WINDUP_KEY, Dict{{"ready_at", now + windup.ticks},
                                                   {"lost_hp", 0.0},
                                                   {"hits", 0},
                                                   {"required_hits", windup.required_hits},
                                                   {"threshold", hp_max * windup.interrupt_ratio}});
    engine.rebuild();
    // Published after the record is written, so a reaction to the start finds the charge in place.
    // A continued charge publishes nothing.
    engine.publish(std::make_shared<GameFact>(
                       GameFact::ACTION_WINDUP_STARTED,
                       Dict{{"actor_id", execution.actor_id.str()}, {"action_id", action.id.str()}}),
                   cause, execution.shared_from_this());
  }
  execution.winding_up = true;
  execution.executed = true;
  return true;
}

void ActionWindup::release(GameEngine& engine, const ActionDefinition& action,
                           const ActionExecution& execution) {
  // An extra execution never charged, so it must leave the main action's charge alone.
  if (!action.windup || execution.extra_execution) return;
  // If the old record stayed, prepare would find its "ready_at" already passed and let the next
  // strike through without a charge.
  engine.owned_action(execution.actor_id, action.id)->edit_progress().set(WINDUP_KEY, Dict());
  engine.rebuild();
}

}  // namespace wf
