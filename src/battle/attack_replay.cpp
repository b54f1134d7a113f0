/*
 * Stores evaded attacks and launches them again, one part at a time, through the engine's task
 * queue. The order rests on a task pushed later running before those already waiting: execute
 * pushes the wrap-up first, then next pushes the following part, then the callback, and resolves
 * the current part last. The parts run on a copy of the captured execution, and merge_summary
 * carries what they added back to the original.
 */
#include "battle/attack_replay.h"

#include "battle/action_execution.h"
#include "battle/action_executor.h"
#include "battle/attack_resolver.h"
#include "battle/merged_attack.h"
#include "engine/game_engine.h"
#include "model/records/value_modifier.h"

namespace wf {
namespace {

// An actor no longer in the state counts as dead.
bool alive(const GameEngine& engine, Id actor_id) {
  const ActorState* actor = engine.state.find_actor(actor_id);
  return actor && actor->alive;
}

}  // namespace

std::shared_ptr<AttackReplay> AttackReplay::capture(const AttackRequest& request, const AttackResult& result,
                                                    Id actor_id, Id target_id, ExecutionRef execution,
                                                    bool merged) {
  auto replay = std::make_shared<AttackReplay>();
  replay->actor_id = actor_id;
  replay->target_id = target_id;
  replay->execution = std::move(execution);
  // Reads the stored execution, as the move above emptied the parameter. Without an attack group
  // the replay falls back to the single request.
  replay->merged = merged && replay->execution && replay->execution->attack_group;
  if (replay->merged)
    for (const MergedAttack::Part& part : replay->execution->attack_group->parts)
      replay->add_attack(part.request, *part.result, part.after);
  else
    replay->add_attack(request, result, result.after);
  return replay;
}

// The base includes what attack payments added: an amount of 40 with 10 gained is kept as 50, and
// the replay then pays nothing. Requests and callbacks are appended in pairs, since next reads
// both by one index.
void AttackReplay::add_attack(const AttackRequest& request, const AttackResult& result,
                              AttackResult::After after) {
  AttackRequest copy = request.copy();
  copy.amount = result.base;
  requests.push_back(std::move(copy));
  after_callbacks.push_back(std::move(after));
}

void AttackReplay::execute(GameEngine& engine, const EffectRef& cause) const {
  if (!alive(engine, actor_id) || !alive(engine, target_id)) return;
  ExecutionRef replay_frame = frame();
  if (replay_frame) {
    // Runs once every replayed attack and all it set off are done.
    auto self = shared_from_this();
    // The sizes are taken now, while the frame holds just the copied attacks, so that
    // merge_summary can tell the new ones apart.
    engine.push_task([self, &engine, replay_frame, cause, attacks = replay_frame->attacks.size(),
                      direct = replay_frame->direct_attacks.size()] {
      self->wrap_up(engine, replay_frame, cause, attacks, direct);
    });
  }
  next(engine, replay_frame, cause, 0);
}

// Copying the recorded attacks lets unmerged replayed ones continue the numbering: after 3 attacks
// the next has index 3. The frame's extra damage is not copied, because merge_summary adds it to
// the captured total and would count the earlier damage twice.
AttackReplay::ExecutionRef AttackReplay::frame() const {
  if (!execution) return nullptr;
  auto made = std::make_shared<ActionExecution>();
  const ActionExecution& captured = *execution;
  made->id = captured.id;
  made->invocation = captured.invocation;
  made->action_id = captured.action_id;
  made->actor_id = captured.actor_id;
  made->opponent_id = captured.opponent_id;
  made->input = captured.input;
  made->execution_damage_ratio = captured.execution_damage_ratio;
  made->normal_attack_effects = captured.normal_attack_effects;
  made->allow_dead_actor = captured.allow_dead_actor;
  made->prepared = captured.prepared;
  made->prepared_sources = captured.prepared_sources;
  made->used_prepared = captured.used_prepared;
  made->attacks = captured.attacks;
  made->direct_attacks = captured.direct_attacks;
  made->paid = captured.paid;
  made->initial_stats = captured.initial_stats;
  made->initial_stats_record = captured.initial_stats_record;
  // The replay's own target, which differs from the execution's when the attack was redirected.
  made->target_id = target_id;
  // A new group: the replayed parts land as one hit, without a critical bonus.
  if (merged) made->attack_group = std::make_shared<MergedAttack>(0.0);
  return made;
}

void AttackReplay::next(GameEngine& engine, const ExecutionRef& replay_frame, const EffectRef& cause,
                        size_t index) const {
  if (index >= requests.size() || !alive(engine, target_id)) return;
  // The factor goes on a copy, so running the replay again does not multiply it twice.
  AttackRequest request = requests[index].copy();
  // A target's guaranteed evasion still works, as the resolver tests it before this flag.
  request.can_evade = false;
  request.modifiers.push_back(ValueModifier::multiply(Id("damage"), cause->amount, Id("attack_replay")));
  auto result = std::make_shared<AttackResult>();
  result->after = after_callbacks[index];
  auto self = shared_from_this();
  // Queued before the resolve below, so the next part waits for this one and what it sets off.
  engine.push_task(
      [self, &engine, replay_frame, cause, index] { self->next(engine, replay_frame, cause, index + 1); });
  // In a merged replay the callback is handed to the group instead of being run for each part.
  if (merged && replay_frame)
    engine.push_task([group = replay_frame->attack_group, after = result->after, result] {
      group->attach_after(result, after);
    });
  else if (result->after && replay_frame)
    engine.push_task([&engine, replay_frame, cause, after = result->after, result] {
      ActionExecutor::run_after(engine, replay_frame, cause, after, result);
    });
  // The callbacks queued above hold this same result, which the resolver fills in. The closing
  // false turns attack payments off.
  AttackResolver::resolve(engine, request, actor_id, target_id, cause, replay_frame, result, false);
}

// The replay's frame shares the captured execution's identity, so what it
// recorded and spent belongs to that execution.
void AttackReplay::wrap_up(GameEngine& engine, const ExecutionRef& replay_frame, const EffectRef& cause,
                           size_t attacks, size_t direct_attacks) const {
  auto self = shared_from_this();
  // Pushed ahead of the group's resolve, so the summary is merged after the merged hit has been
  // recorded in the frame.
  engine.push_task([self, replay_frame, attacks, direct_attacks] {
    self->merge_summary(replay_frame, attacks, direct_attacks);
  });
  if (merged) MergedAttack::resolve(engine, replay_frame->attack_group, replay_frame, cause);
}

void AttackReplay::merge_summary(const ExecutionRef& replay_frame, size_t attacks,
                                 size_t direct_attacks) const {
  ActionExecution& captured = *execution;
  // A frame that began with 3 attacks and ends with 5 adds the last 2.
  captured.attacks.insert(captured.attacks.end(), replay_frame->attacks.begin() + attacks,
                          replay_frame->attacks.end());
  captured.direct_attacks.insert(captured.direct_attacks.end(),
                                 replay_frame->direct_attacks.begin() + direct_attacks,
                                 replay_frame->direct_attacks.end());
  // An entry the captured execution already has is kept as it is.
  for (const auto& [uid, used] : replay_frame->used_prepared)
    if (!captured.used_prepared.contains(uid)) captured.used_prepared.append(uid, used);
  captured.extra_damage = AttackRequest::clamp_amount(captured.extra_damage + replay_frame->extra_damage);
}

}  // namespace wf
