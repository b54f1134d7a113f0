/*
 * Plays rule effects of the dispatched kinds into prepared game states under edge-case numbers,
 * ids and uids, and reports each case in which the engine fails, does not settle or leaves a
 * checkpoint that does not survive a reload. The constructor registers the makers; add_state()
 * must then be called before run(), which goes through states, kinds, makers and edges in that
 * order. For each case a SweepCase tells the maker what to put into its effect and notes what was
 * asked for, so that edges which would only repeat the plain case are left out. One engine plays
 * the cases, and a second one does nothing but load their checkpoints back. current_ names the
 * state in which the first engine still stands, which spares a load when a case has changed
 * nothing.
 */
#include "support/effect_sweep.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string_view>
#include <utility>

#include "content/kit/names.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "engine/random_item_request.h"
#include "model/definitions/equipment_definition.h"
#include "model/definitions/event_definition.h"
#include "model/records/attack_request.h"
#include "model/records/cost_plan.h"
#include "model/records/game_fact.h"
#include "model/records/resource_request.h"
#include "model/records/value_modifier.h"
#include "platform/check.h"
#include "platform/value_codec.h"
#include "session/game_command.h"

namespace wf {

// One starting point of the sweep. With a null command the effect enters a settled run; otherwise
// the command is started from the checkpoint and the effect joins it midway.
struct EffectSweep::State {
  std::string name;
  Value checkpoint;
  // Compared with the bytes after a case: equal bytes mean the run is unchanged and needs neither
  // a round trip nor a new load.
  Bytes bytes;  // the checkpoint as the engine encodes it
  Value command;
  // The share of the command's tasks that run before the effect enters. It must stay below 1: at
  // 1.0 all tasks have run, the engine is idle, and prepare() rejects the state.
  double at = 0.0;
  // Worked out by prepare() from a trial run, so it holds for this checkpoint and command only.
  int64_t inject_after = 0;  // tasks of the command before the effect enters
};

namespace {

using Kind = RuleEffect::Kind;
using Op = ResourceRequest::Operation;
using DefKind = ContentDefinition::Kind;
using Uid = SweepCase::Uid;

const Id SWEEP_UNKNOWN("sweep.unknown");
const char* const SWEEP_GONE = "i99999990";  // a uid no live instance has
// A bound on the pump calls for one case, so that an effect which keeps feeding itself ends as a
// reported problem and does not hang the test.
constexpr int SWEEP_FRAMES = 100000;

// Whether the actor has the definition already, which decides between held and unheld ids in
// SweepCase::id(). A status counts only while it is live on the actor; an instance of it among the
// state's instances does not.
bool holds(const GameEngine& engine, Id actor_id, const ContentDefinition& definition) {
  const ActorState* actor = engine.state.find_actor(actor_id);
  if (definition.kind == DefKind::STATUS) {
    if (!actor) return false;
    for (const StatusRef& status : actor->effects)
      if (status->definition_id == definition.id) return true;
    return false;
  }
  if (actor && definition.kind == DefKind::ACTION)
    for (Id action : actor->actions)
      if (action == definition.id) return true;
  // Also reached for an action missing from the actor's pool, which may still be held as an owned
  // instance, and for an actor that find_actor() does not know.
  for (const InstanceRef& instance : engine.state.instances)
    if (instance->owner_id == actor_id && instance->definition_id == definition.id &&
        instance->location == ContentInstance::Location::OWNED)
      return true;
  return false;
}

// The actor's first owned instance of the sort (OWNED or EQUIPMENT).
std::string first_owned(const GameEngine& engine, Id actor, Uid sort) {
  // Instances are taken in the state's own order, so the same checkpoint gives the same uid in
  // every case.
  for (const InstanceRef& instance : engine.state.instances) {
    if (instance->owner_id != actor || instance->location != ContentInstance::Location::OWNED) continue;
    const ContentDefinition* definition = engine.registry.find(instance->definition_id);
    if (!definition) continue;
    // Characters and enemies are left out of OWNED, so that an effect such as REMOVE is not aimed
    // at the instance that stands for the actor itself.
    const bool fits = sort == Uid::EQUIPMENT
                          ? dynamic_cast<const EquipmentDefinition*>(definition) != nullptr
                          : definition->kind != DefKind::CHARACTER && definition->kind != DefKind::ENEMY;
    if (fits) return instance->uid;
  }
  // SweepCase::uid() turns the empty result into SWEEP_GONE, whereas run_case() passes it on as it
  // is for the effect's source.
  return "";
}

// Empty both for an actor that is not there and for one without statuses; SweepCase::uid() then
// tries the other side.
std::string first_status(const GameEngine& engine, Id actor) {
  const ActorState* holder = engine.state.find_actor(actor);
  return holder && !holder->effects.empty() ? holder->effects.front()->uid : "";
}

void record_problem(std::vector<std::string>& problems, const std::string& where,
                    const std::string& problem) {
  if (!problem.empty()) problems.push_back(where + ": " + problem);
}

// Whether the maker, having read what `reads` says, makes another case of the
// edge than of the plain one.
bool distinct(const SweepEdge& edge, const SweepEdge& plain, uint8_t reads) {
  // These two edges run for every maker. The change of sides is not noted among the reads, and the
  // source is set by run_case() after the maker has returned, so the reads could not tell whether
  // they matter.
  if (&edge == &plain || edge.enemy_actor != plain.enemy_actor || edge.live_source != plain.live_source)
    return true;
  // A value that the maker never asked for cannot change its effect. A maker that reads only the
  // count is therefore not run for NaN or +infinity, whose count is the plain one.
  return ((reads & SweepCase::COUNT) && edge.count != plain.count) ||
         ((reads & SweepCase::AMOUNT) && !identical(Value(edge.amount), Value(plain.amount))) ||
         ((reads & SweepCase::IDS) && edge.ids != plain.ids) ||
         ((reads & SweepCase::UIDS) && edge.live_uids != plain.live_uids);
}

EffectList one(EffectRef effect) {
  return {std::move(effect)};
}

// The fallback of run() for a dispatched kind without a maker: a bare record filled in field by
// field, past the factories and their checks. It asks for count, amount, ids and a uid alike, so a
// new kind meets the edges even before it has a maker of its own.
EffectList plain_record(Kind kind, const SweepCase& c) {
  auto effect = std::make_shared<RuleEffect>();
  effect->kind = kind;
  effect->count = c.count();
  effect->amount = c.amount();
  effect->definition_id = c.id(DefKind::TALENT);
  effect->action_id = c.id(DefKind::ACTION);
  effect->target_uid = c.uid(Uid::OWNED);
  effect->target_actor_id = c.target();
  return {effect};
}

// The request falls on the case's target: the enemy on most edges, the player on the edge that
// swaps the sides.
ResourceRequest sweep_request(const SweepCase& c, Id resource, ResourceRequest::Operation operation) {
  ResourceRequest request(c.amount(), resource, c.target());
  request.operation = operation;
  return request;
}

// Fills the branches of effects that carry children, so that a branch, once taken, has an effect
// to run.
EffectRef gold_child() {
  return RuleEffect::gold(1);
}

using Add = std::function<void(Kind, EffectSweep::Maker)>;

// Content operations.
void content_makers(const Add& add) {
  // Several makers may share a kind. The report numbers them from 0 in the order they are added:
  // here #0 is the talent, #1 the action, #2 the equipment and #3 the status. Inserting one shifts
  // the numbers after it.
  add(Kind::ACQUIRE, [](const SweepCase& c) { return one(RuleEffect::acquire(c.id(DefKind::TALENT))); });
  add(Kind::ACQUIRE, [](const SweepCase& c) { return one(RuleEffect::acquire(c.id(DefKind::ACTION))); });
  add(Kind::ACQUIRE, [](const SweepCase& c) {
    return one(RuleEffect::acquire_item(c.id(DefKind::EQUIPMENT), c.count(), true));
  });
  add(Kind::ACQUIRE, [](const SweepCase& c) { return one(RuleEffect::acquire(c.id(DefKind::STATUS))); });
  add(Kind::REMOVE, [](const SweepCase& c) { return one(RuleEffect::remove(c.uid(Uid::OWNED))); });
  add(Kind::REMOVE, [](const SweepCase& c) { return one(RuleEffect::remove(c.uid(Uid::STATUS))); });
  add(Kind::GROW_STAT, [](const SweepCase& c) { return one(RuleEffect::grow(Id("hp_max"), c.amount())); });
  add(Kind::SET_PROGRESS, [](const SweepCase& c) {
    return one(RuleEffect::progress(c.uid(Uid::OWNED), Id("sweep"), c.amount()));
  });
  add(Kind::EQUIP, [](const SweepCase& c) { return one(RuleEffect::equip(c.uid(Uid::EQUIPMENT), true)); });
  add(Kind::EQUIP, [](const SweepCase& c) { return one(RuleEffect::equip(c.uid(Uid::EQUIPMENT), false)); });
  add(Kind::GROW_ITEM_STAT, [](const SweepCase& c) {
    return one(RuleEffect::grow_item_stat(c.uid(Uid::EQUIPMENT), Id("hp_max"), c.amount()));
  });
  add(Kind::ACCUMULATE_MODIFIER, [](const SweepCase& c) {
    return one(RuleEffect::accumulate(c.uid(Uid::OWNED), ValueModifier::flat(Id("hp_max"), c.amount())));
  });
  add(Kind::ONCE, [](const SweepCase&) { return one(RuleEffect::once(Id("sweep.once"), {gold_child()})); });
  add(Kind::GROW_MODIFIER, [](const SweepCase& c) {
    return one(RuleEffect::grow_modifier(ValueModifier::flat(Id("hp_max"), c.amount())));
  });
  add(Kind::ENHANCE_ITEM,
      [](const SweepCase& c) { return one(RuleEffect::enhance_item(c.uid(Uid::EQUIPMENT), c.amount())); });
  add(Kind::REMOVE_RANDOM, [](const SweepCase&) {
    return one(RuleEffect::remove_random(static_cast<int>(DefKind::TALENT), {gold_child()}));
  });
  add(Kind::REMOVE_RANDOM, [](const SweepCase&) {
    return one(RuleEffect::remove_random(static_cast<int>(DefKind::EQUIPMENT), {}));
  });
  add(Kind::COPY_ITEM, [](const SweepCase& c) { return one(RuleEffect::copy_item(c.uid(Uid::EQUIPMENT))); });
  add(Kind::CONSUME_EQUIPMENT, [](const SweepCase& c) {
    return one(RuleEffect::consume_equipment(c.uid(Uid::EQUIPMENT), c.amount(), true));
  });
}

// Publication and branching.
void branching_makers(const Add& add) {
  add(Kind::PUBLISH, [](const SweepCase& c) {
    return one(RuleEffect::publish(
        std::make_shared<GameFact>(GameFact::NOTICE, Dict{{"actor_id", c.actor()}, {"amount", c.amount()}})));
  });
  // The amount goes in where a chance is expected, so the edges bring values outside 0 to 1, such
  // as -5, 1e300 and NaN. Both outcomes carry a child, so either way there is something to run.
  add(Kind::LUCK_CHECK, [](const SweepCase& c) {
    return one(RuleEffect::luck_check(c.amount(), Id("sweep.luck"), {gold_child()}, {gold_child()}));
  });
  add(Kind::CHANCE_EFFECT,
      [](const SweepCase& c) { return one(RuleEffect::chance(c.amount(), {gold_child()})); });
}

// Resources and life.
void resource_makers(const Add& add) {
  // Gold is gained by GOLD_GAIN only: a request that recovers gold is a mistake of the code.
  const std::pair<const char*, Op> requests[] = {{"hp", Op::RECOVER}, {"hp", Op::LOSE}, {"hp", Op::DRAIN},
                                                 {"mp", Op::RECOVER}, {"mp", Op::LOSE}, {"gold", Op::LOSE}};
  for (const auto& [resource, operation] : requests) {
    const Id id(resource);
    const Op op = operation;  // plain locals: clang 14 cannot capture structured bindings
    add(Kind::RESOURCE,
        [id, op](const SweepCase& c) { return one(RuleEffect::resource_change(sweep_request(c, id, op))); });
  }
  add(Kind::RESOURCE_THEN, [](const SweepCase& c) {
    return one(RuleEffect::resource_then(
        sweep_request(c, Id("hp"), ResourceRequest::Operation::LOSE),
        [](RuleContext&, const ResourceResult&) { return EffectList{gold_child()}; }));
  });
  add(Kind::GOLD_GAIN, [](const SweepCase& c) { return one(RuleEffect::gold(c.amount())); });
  // On the negative edge the range goes from 0 to -3, with its end below its start.
  add(Kind::GOLD_GAIN, [](const SweepCase& c) { return one(RuleEffect::gold_range(0, c.count())); });
  for (const char* resource : {"hp", "mp", "gold"}) {
    const Id id(resource);
    add(Kind::PAY_THEN, [id](const SweepCase& c) {
      // Built anew in each call, because the effect shares ownership of the plan and cases must
      // not add their costs to the same one.
      auto plan = std::make_shared<CostPlan>();
      plan->add(id, c.amount());
      return one(RuleEffect::pay_then(
          plan, [](RuleContext&, const PaymentRecord&) { return EffectList{gold_child()}; }));
    });
  }
  add(Kind::RESTORE_HP, [](const SweepCase& c) { return one(RuleEffect::restore_hp(c.amount())); });
  add(Kind::EXCHANGE_RESOURCE,
      [](const SweepCase& c) { return one(RuleEffect::exchange_resource(Id("mp"), c.actor(), c.target())); });
  add(Kind::BALANCE_RESOURCES, [](const SweepCase& c) {
    return one(RuleEffect::balance_resources({Id("hp"), Id("mp")}, c.target()));
  });
  add(Kind::EXECUTE_LIFE, [](const SweepCase& c) { return one(RuleEffect::execute_life(c.target())); });
}

// Attacks and protections.
void attack_makers(const Add& add) {
  // Goes through the constructor's clamp, while the next maker goes around it, so that both a
  // tidied amount and a raw one such as NaN reach the damage rules.
  add(Kind::DAMAGE, [](const SweepCase& c) {
    return one(RuleEffect::damage(AttackRequest(c.amount()), c.actor(), c.target()));
  });
  add(Kind::DAMAGE, [](const SweepCase& c) {
    // Written past the constructor, which clamps.
    AttackRequest request(0.0, AttackRequest::DamageType::MAGICAL);
    request.amount = c.amount();
    // With evasion off, a lucky roll cannot turn the case into a miss before the raw amount is
    // used.
    request.can_evade = false;
    return one(RuleEffect::damage(request, c.actor(), c.target()));
  });
  add(Kind::CLEAR_SHIELDS, [](const SweepCase& c) { return one(RuleEffect::clear_shields(c.target())); });
  add(Kind::SETTLED_DAMAGE, [](const SweepCase& c) {
    return one(RuleEffect::settled_damage(c.amount(), AttackRequest::DamageType::PHYSICAL, Id("sweep"),
                                          c.actor(), c.target()));
  });
  add(Kind::SCALE_SHIELDS,
      [](const SweepCase& c) { return one(RuleEffect::scale_shields(c.target(), c.amount())); });
  add(Kind::MODIFY_DAMAGE_DEBT,
      [](const SweepCase& c) { return one(RuleEffect::modify_damage_debt(c.target(), c.amount())); });
}

// Statuses.
void status_makers(const Add& add) {
  add(Kind::APPLY_STATUS, [](const SweepCase& c) {
    return one(RuleEffect::status(c.id(DefKind::STATUS), c.target(), Id(), {}, c.count()));
  });
  // One maker for each clock unit, with the unit's value as its number in the report. The lambda
  // takes the unit by copy, since it runs long after the loop has ended. A unit added below
  // UNIT_COUNT is swept without a change here.
  for (int unit = 0; unit < GameClock::UNIT_COUNT; ++unit)
    add(Kind::CLOCK_END,
        [unit](const SweepCase&) { return one(RuleEffect::clock_end(static_cast<GameClock::Unit>(unit))); });
  add(Kind::CLEANSE, [](const SweepCase& c) { return one(RuleEffect::cleanse(c.target(), Id("debuff"))); });
  add(Kind::CLEANSE,
      [](const SweepCase& c) { return one(RuleEffect::cleanse(c.target(), Id("debuff"), c.count())); });
  add(Kind::TICK_STATUSES,
      [](const SweepCase& c) { return one(RuleEffect::tick_statuses(c.target(), Id())); });
  add(Kind::COPY_STATUS,
      [](const SweepCase& c) { return one(RuleEffect::copy_status(c.uid(Uid::STATUS), c.target())); });
  add(Kind::TRANSFER_STATUSES, [](const SweepCase& c) {
    return one(RuleEffect::transfer_statuses(c.actor(), c.target(), Id("debuff")));
  });
  add(Kind::EXHAUST_PERIODIC,
      [](const SweepCase& c) { return one(RuleEffect::exhaust_periodic(c.actor(), c.target())); });
  add(Kind::REMOVE_STATUS,
      [](const SweepCase& c) { return one(RuleEffect::remove_status(c.uid(Uid::STATUS))); });
  add(Kind::SUPPRESS_BUILD, [](const SweepCase& c) {
    return one(RuleEffect::suppress_build(c.target(), c.id(DefKind::STATUS), true, true));
  });
}

// Actions, wheel and battle.
void battle_makers(const Add& add) {
  add(Kind::EXECUTE_ACTION, [](const SweepCase& c) {
    return one(RuleEffect::execute(c.id(DefKind::ACTION), c.actor(), c.target()));
  });
  add(Kind::EXECUTE_ACTION, [](const SweepCase& c) {
    return one(RuleEffect::execute_triggered_free(c.id(DefKind::ACTION), c.actor(), c.target()));
  });
  add(Kind::REDUCE_COOLDOWN,
      [](const SweepCase& c) { return one(RuleEffect::reduce_cooldown(c.id(DefKind::ACTION), c.count())); });
  add(Kind::GUARANTEE_SPINS, [](const SweepCase& c) { return one(RuleEffect::guarantee_spins(c.count())); });
  add(Kind::CHANGE_COOLDOWN, [](const SweepCase& c) {
    return one(RuleEffect::change_cooldown(c.id(DefKind::ACTION), c.count(), c.actor()));
  });
  add(Kind::NEXT_CHAIN_SPINS,
      [](const SweepCase& c) { return one(RuleEffect::next_chain_spins(c.count())); });
  add(Kind::ENEMY_DEPARTURE, [](const SweepCase&) { return one(RuleEffect::enemy_departure()); });
  add(Kind::WHEEL_OVERLAY,
      [](const SweepCase& c) { return one(RuleEffect::wheel_overlay(c.actor(), c.amount(), c.amount())); });
  add(Kind::WHEEL_BATCH,
      [](const SweepCase& c) { return one(RuleEffect::wheel_batch(c.count(), true, c.count())); });
  add(Kind::BORROW_EQUIPMENT, [](const SweepCase& c) {
    return one(RuleEffect::borrow_equipment(c.uid(Uid::EQUIPMENT), c.target()));
  });
  add(Kind::RETURN_EQUIPMENT,
      [](const SweepCase& c) { return one(RuleEffect::return_equipment(c.uid(Uid::EQUIPMENT))); });
  add(Kind::MARK_ACTIONS, [](const SweepCase& c) {
    return one(RuleEffect::mark_actions(c.actor(), {c.id(DefKind::ACTION)}, Id("sweep")));
  });
  add(Kind::START_ACTION_COOLDOWN, [](const SweepCase& c) {
    return one(RuleEffect::start_action_cooldown(c.id(DefKind::ACTION), c.actor()));
  });
  add(Kind::EXTRA_WHEEL_SPIN, [](const SweepCase&) { return one(RuleEffect::extra_wheel_spin()); });
  add(Kind::END_PLAYER_CHAIN, [](const SweepCase&) { return one(RuleEffect::end_player_chain()); });
  add(Kind::ACTOR_DEPARTURE,
      [](const SweepCase& c) { return one(RuleEffect::actor_departure(c.target(), false, c.amount())); });
  add(Kind::ACTOR_DEPARTURE,
      [](const SweepCase& c) { return one(RuleEffect::actor_departure(c.target(), true, c.amount())); });
  add(Kind::LOWER_ENEMY_LEVEL,
      [](const SweepCase& c) { return one(RuleEffect::lower_enemy_level(c.target())); });
  add(Kind::EXTRA_ENEMY_ACTION, [](const SweepCase&) { return one(RuleEffect::extra_enemy_action()); });
  // Made only from the fact of an evaded attack, which the factory demands:
  // the sweep cannot make one outside an attack.
  add(Kind::RETRY_ATTACK, [](const SweepCase&) -> EffectList {
    // Throws a CheckFailure, which run_case() counts as skipped and not as a problem. Without this
    // maker the kind would fall back to plain_record(), which would send a retry with no fact
    // behind it into the engine.
    WF_CHECK(false, "A retried attack needs an evaded attack's fact");
    return {};
  });
}

// Actor attributes and copies.
void attribute_makers(const Add& add) {
  add(Kind::SNAPSHOT_ACTOR, [](const SweepCase& c) {
    return one(RuleEffect::snapshot_actor(c.actor(), c.target(), Dict{{"hp_max", c.amount()}}));
  });
  add(Kind::COPY_ACTION_POOL,
      [](const SweepCase& c) { return one(RuleEffect::copy_action_pool(c.actor(), c.target(), c.count())); });
  add(Kind::COPY_ACTION_POOL, [](const SweepCase& c) {
    return one(RuleEffect::append_active_actions(c.actor(), c.target(), c.count()));
  });
  add(Kind::SCALE_NUMERICAL_ATTRIBUTES, [](const SweepCase& c) {
    return one(RuleEffect::scale_numerical_attributes(c.amount(), true, {}, true));
  });
  add(Kind::TRANSFER_ATTRIBUTES, [](const SweepCase& c) {
    return one(RuleEffect::transfer_attributes(c.target(), c.actor(), c.amount()));
  });
}

// Experience and levels.
void level_makers(const Add& add) {
  add(Kind::EXPERIENCE, [](const SweepCase& c) { return one(RuleEffect::experience(c.amount())); });
  add(Kind::GRANT_GROWTH, [](const SweepCase& c) { return one(RuleEffect::grant_growth(c.count())); });
  add(Kind::RESET_LEVEL, [](const SweepCase&) { return one(RuleEffect::reset_level()); });
  add(Kind::CHANGE_LEVEL, [](const SweepCase& c) { return one(RuleEffect::change_level(c.count())); });
}

// Journey, events and courtyard.
void journey_makers(const Add& add) {
  add(Kind::ADD_STEPS, [](const SweepCase& c) { return one(RuleEffect::add_steps(c.count())); });
  add(Kind::EVENT_FLAG,
      [](const SweepCase& c) { return one(RuleEffect::event_flag(Id("sweep.flag"), c.amount())); });
  add(Kind::CHAIN_PROGRESS, [](const SweepCase& c) {
    return one(RuleEffect::chain_progress(c.id(DefKind::STORYLINE), c.amount()));
  });
  add(Kind::EVENT_PROGRESS, [](const SweepCase& c) {
    return one(RuleEffect::event_progress(c.uid(Uid::EVENT), Id("sweep"), c.amount()));
  });
  add(Kind::OFFER_EVENT,
      [](const SweepCase& c) { return one(RuleEffect::offer_event(c.id(DefKind::EVENT))); });
  add(Kind::COURTYARD_PROGRESS,
      [](const SweepCase& c) { return one(RuleEffect::courtyard_progress(c.count())); });
  add(Kind::BELL_OWNERSHIP, [](const SweepCase&) { return one(RuleEffect::bell_ownership(true)); });
  add(Kind::BELL_OWNERSHIP, [](const SweepCase&) { return one(RuleEffect::bell_ownership(false)); });
  add(Kind::SHIFT_ROUTE, [](const SweepCase& c) { return one(RuleEffect::shift_route(c.count())); });
  add(Kind::JOURNEY_CYCLES,
      [](const SweepCase& c) { return one(RuleEffect::advance_journey_cycles(c.amount(), false)); });
  add(Kind::RETRACE_ROUTE, [](const SweepCase& c) { return one(RuleEffect::retrace_route(c.count())); });
  // Two retraces in one command.
  add(Kind::RETRACE_ROUTE, [](const SweepCase& c) {
    // Both are enqueued in one list, so the second has to cope with whatever route the first
    // leaves.
    return EffectList{RuleEffect::retrace_route(c.count()), RuleEffect::retrace_route(c.count())};
  });
}

// Items, merchants, draws and recipes.
void item_makers(const Add& add) {
  add(Kind::DRAW_CHANCES, [](const SweepCase& c) { return one(RuleEffect::draw_chances(c.count())); });
  add(Kind::DRAW_REQUEST, [](const SweepCase& c) { return one(RuleEffect::draw_request(c.count())); });
  add(Kind::SEARCH, [](const SweepCase& c) {
    return one(RuleEffect::search(Id("travel"), c.amount(), Id("sweep.search"), c.count()));
  });
  add(Kind::RESERVE_RECIPE,
      [](const SweepCase& c) { return one(RuleEffect::reserve_recipe(c.id(DefKind::RECIPE))); });
  add(Kind::RECEIVE_ITEM,
      [](const SweepCase& c) { return one(RuleEffect::receive_item(c.id(DefKind::CONSUMABLE), c.count())); });
  add(Kind::RECEIVE_ITEM, [](const SweepCase& c) {
    return one(RuleEffect::receive_item(c.id(DefKind::EQUIPMENT), c.count(), true));
  });
  add(Kind::RANDOM_ITEM, [](const SweepCase& c) {
    return one(RuleEffect::random_item(std::make_shared<RandomItemRequest>(), c.count()));
  });
  add(Kind::TRADE_REFRESH,
      [](const SweepCase& c) { return one(RuleEffect::trade_refresh(c.uid(Uid::MERCHANT), true)); });
  add(Kind::TRADE_REFRESH,
      [](const SweepCase& c) { return one(RuleEffect::trade_refresh(c.uid(Uid::MERCHANT), false)); });
  add(Kind::TRADE_GIFT,
      [](const SweepCase& c) { return one(RuleEffect::trade_gift(c.uid(Uid::MERCHANT), c.amount())); });
  add(Kind::SUMMON_MERCHANT, [](const SweepCase& c) {
    // The filter narrows the choice to events that open on a merchant. If the registry has none,
    // id() gives the unknown id and the case sweeps the refusal instead.
    return one(RuleEffect::summon_merchant(c.id(DefKind::EVENT, [](const ContentDefinition& definition) {
      // The cast holds because id() offers the filter only definitions that the registry lists
      // under the kind asked for, here EVENT.
      const auto& event = static_cast<const EventDefinition&>(definition);
      const EventNode* entry = event.find_node(event.entry_node);
      return entry && !entry->merchant_id.empty();
    })));
  });
  add(Kind::SUMMON_MERCHANT, [](const SweepCase&) { return one(RuleEffect::summon_random_merchant()); });
  add(Kind::TRADE_REFRESH_CREDITS,
      [](const SweepCase& c) { return one(RuleEffect::refresh_credits(c.uid(Uid::MERCHANT), c.count())); });
  add(Kind::INVOKE_SEARCH,
      [](const SweepCase& c) { return one(RuleEffect::invoke_search(c.id(DefKind::TALENT))); });
}

void add_standard_makers(EffectSweep& sweep) {
  const Add add = [&sweep](Kind kind, EffectSweep::Maker maker) { sweep.add_maker(kind, std::move(maker)); };
  // A new family of makers has to be listed here. Left out, its kinds are still swept, but only
  // through the bare plain_record().
  for (void (*family)(const Add&) :
       {content_makers, branching_makers, resource_makers, attack_makers, status_makers, battle_makers,
        attribute_makers, level_makers, journey_makers, item_makers})
    family(add);
}

}  // namespace

// The edge cases.

const std::vector<SweepEdge>& EffectSweep::edges() {
  constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double INF = std::numeric_limits<double>::infinity();
  using Ids = SweepEdge::Ids;
  // Fields that an edge does not name keep their defaults, so each edge differs from the plain one
  // only in what it states. The plain edge must stay first: run() learns from it what a maker
  // reads, and distinct() compares the others with it.
  static const std::vector<SweepEdge> EDGES = {
      {.name = "plain"},
      {.name = "zero", .count = 0, .amount = 0.0},
      {.name = "negative", .count = -3, .amount = -5.0},
      // Past every capacity, floor, route and level the fixtures have; more
      // only makes the loops that take counts one by one longer.
      {.name = "huge", .count = 100, .amount = 1e300},
      {.name = "NaN", .amount = NaN},
      {.name = "+infinity", .amount = INF},
      {.name = "-infinity", .count = -100, .amount = -INF},
      {.name = "unheld ids", .ids = Ids::UNHELD},
      {.name = "unknown ids", .ids = Ids::UNKNOWN},
      {.name = "uids of nothing", .live_uids = false},
      {.name = "enemy actor", .enemy_actor = true},
      {.name = "source removed", .live_source = false},
  };
  // The one static vector is returned by reference, since distinct() recognises the plain edge by
  // its address; a copy would break that.
  return EDGES;
}

// What a maker reads.

Id SweepCase::actor() const {
  // Not noted in reads_, which is why distinct() lets the swapped edge through for every maker.
  return edge_.enemy_actor ? names::ENEMY : names::PLAYER;
}

// The opposite side of actor(), so a maker that uses both does not aim an actor at itself.
Id SweepCase::target() const {
  return edge_.enemy_actor ? names::PLAYER : names::ENEMY;
}

// Picks the first fitting definition that the actor holds, or does not hold, as the edge asks.
// With A, B and C registered and only B held, the held id is B and the unheld one A. If nothing is
// held, the held edge still gets A, a real id; if everything is held, the unheld edge gets the
// unknown id.
Id SweepCase::id(ContentDefinition::Kind kind, const Fits& fits) const {
  // Noted before the early return, so that an unknown id also counts as read; uid() does the same.
  reads_ |= IDS;
  if (edge_.ids == SweepEdge::Ids::UNKNOWN) return SWEEP_UNKNOWN;
  Id first;
  for (const ContentDefinition* definition : engine_.registry.by_kind(kind)) {
    if (fits && !fits(*definition)) continue;
    if (first.empty()) first = definition->id;
    // Judged by the acting side, even where the maker then uses the id on the target.
    const bool held = holds(engine_, actor(), *definition);
    if (held == (edge_.ids == SweepEdge::Ids::HELD)) return definition->id;
  }
  return edge_.ids == SweepEdge::Ids::HELD && !first.empty() ? first : SWEEP_UNKNOWN;
}

std::string SweepCase::uid(Uid sort) const {
  reads_ |= UIDS;
  if (!edge_.live_uids) return SWEEP_GONE;
  std::string found;
  const GameState& state = engine_.state;
  switch (sort) {
    case Uid::OWNED:
    case Uid::EQUIPMENT:
      found = first_owned(engine_, actor(), sort);
      break;
    case Uid::STATUS:
      found = first_status(engine_, actor());
      // Statuses often stand on one side only, so the target's are tried before giving up.
      if (found.empty()) found = first_status(engine_, target());
      break;
    case Uid::EVENT:
      // The event in play comes first; without one, the first event instance of the run will do.
      found = state.events.active_uid;
      if (found.empty() && !state.events.instances.empty()) found = state.events.instances.front()->uid;
      break;
    case Uid::MERCHANT:
      if (!state.merchants.empty()) found = state.merchants.front().uid;
      break;
  }
  // Makers thus get a uid that is never empty. In a state without a merchant, the plain edge and
  // the edge of dead uids both hand out SWEEP_GONE for one.
  return found.empty() ? SWEEP_GONE : found;
}

// The sweep.

EffectSweep::EffectSweep(const ContentRegistry& registry, std::shared_ptr<const EngineRules> rules)
    : registry_(registry),
      rules_(std::move(rules)),
      commands_(CommandTable::standard()),
      makers_(RuleEffect::KIND_COUNT),
      engine_(std::make_unique<GameEngine>(registry, 1, rules_)),
      reloaded_(std::make_unique<GameEngine>(registry, 1, rules_)) {
  // Passed-over requests are what the sweep makes: their lines are not printed.
  engine_->log = [](const std::string&) {};
  reloaded_->log = engine_->log;
  // Comes last, in the body, because add_maker() indexes makers_, which the initialiser list has
  // sized to one slot for each kind.
  add_standard_makers(*this);
}

// Defined here, where State is complete, since destroying the stored states needs its full
// definition.
EffectSweep::~EffectSweep() = default;

void EffectSweep::add_state(std::string name, const Value& checkpoint) {
  add_state(std::move(name), checkpoint, Value(), 0.0);
}

// Plays the command once to place the effect's entry. A state that does not load, whose command is
// refused, or that would settle too early throws here, before it is stored, and so never reaches
// run().
void EffectSweep::add_state(std::string name, const Value& checkpoint, const Value& command, double at) {
  State state;
  state.name = std::move(name);
  state.checkpoint = checkpoint;
  state.command = command;
  state.at = at;
  prepare(state);
  states_.push_back(std::move(state));
}

// The kind chooses the slot and the name in the report; the effect's own kind comes from whatever
// the maker returns. The two have to agree, or the report names the wrong one.
void EffectSweep::add_maker(RuleEffect::Kind kind, Maker maker) {
  makers_[static_cast<size_t>(kind)].push_back(std::move(maker));
}

// Loads the state and, if it has a command, plays it twice: once to the end to count its tasks,
// then up to the entry point to make sure the engine is still busy there.
void EffectSweep::prepare(State& state) {
  GameEngine& engine = *engine_;
  // The engine is about to leave the state it stood in. Clearing the pointer also keeps it from
  // dangling when states_ grows and moves its elements.
  current_ = nullptr;
  WF_CHECK(engine.load_checkpoint(state.checkpoint) == Err::OK, "The sweep state %s does not load: %s",
           state.name, engine.error_message);
  engine.encode_checkpoint(state.bytes);
  if (state.command.is_null()) return;
  WF_CHECK(GameCommand::execute(engine, state.command, *commands_).error == Err::OK,
           "The command of the sweep state %s is refused", state.name);
  int64_t tasks = 0;
  // One task at a time, because the count is needed in tasks and not in frames; the limit is
  // scaled up to match.
  for (; tasks < int64_t{SWEEP_FRAMES} * 128 && engine.is_busy(); ++tasks) engine.pump(1);
  WF_CHECK(!engine.is_busy() && !engine.is_failed(), "The command of the sweep state %s does not settle",
           state.name);
  // Rounded down: 9 tasks at 0.5 let 4 run first, and the effect enters before the fifth.
  state.inject_after = static_cast<int64_t>(std::floor(static_cast<double>(tasks) * state.at));
  // The effect must enter while the command still resolves.
  WF_CHECK(engine.load_checkpoint(state.checkpoint) == Err::OK, "The sweep state %s does not load",
           state.name);
  resolve_to_entry(state);
  WF_CHECK(engine.is_busy(), "The command of the sweep state %s has settled before its effect enters",
           state.name);
  // Plays out the rest of the command, so that the next load does not find the engine in the
  // middle of one.
  for (int frame = 0; frame < SWEEP_FRAMES && engine.is_busy(); ++frame) engine.pump();
}

// Brings a freshly loaded engine to the point where the effect enters. It relies on the command
// resolving alike each time from the same checkpoint; prepare() has already checked that it is
// accepted, so the result is not looked at here.
void EffectSweep::resolve_to_entry(const State& state) {
  GameCommand::execute(*engine_, state.command, *commands_);
  for (int64_t task = 0; task < state.inject_after && engine_->is_busy(); ++task) engine_->pump(1);
}

// Plays one case and returns its problem, or an empty string if there is none or the maker refused
// the edge. reads is written only when the maker succeeds; otherwise the caller's value stands.
std::string EffectSweep::run_case(const State& state, const Maker& maker, const SweepEdge& edge,
                                  uint8_t& reads) {
  GameEngine& engine = *engine_;
  // A case that left the run as it found it needs no load for the next one.
  if (current_ != &state || !state.command.is_null()) {
    // Cleared before the load, so that a failed one is not taken for a loaded state by the next
    // case.
    current_ = nullptr;
    if (engine.load_checkpoint(state.checkpoint) != Err::OK) return "the state does not load";
    current_ = &state;
  }
  if (!state.command.is_null()) resolve_to_entry(state);
  // Made only now, so that the ids and uids it hands out come from the run as it stands when the
  // effect enters, with the command already partly resolved.
  const SweepCase sweep_case(engine, edge);
  EffectList effects;
  try {
    effects = maker(sweep_case);
    reads = sweep_case.reads();
  } catch (const CheckFailure&) {
    // A factory that rejects the edge has done its duty, so the case is only counted. A command
    // already under way is played out, and the state is loaded anew for the next case.
    ++skipped_;
    current_ = nullptr;
    for (int frame = 0; frame < SWEEP_FRAMES && engine.is_busy(); ++frame) engine.pump();
    return "";
  }
  ++cases_;
  const Id actor = sweep_case.actor();
  const std::string source = edge.live_source ? first_owned(engine, actor, Uid::OWNED) : SWEEP_GONE;
  // In a state with a command the engine is busy and the effect joins that command. A settled run
  // needs a command opened for it first.
  if (!engine.is_busy() && engine.start_command(Id("sweep")) != Err::OK)
    return "the engine refuses a command";
  // The origin has to be set before the effects are enqueued, so that the rules find the source
  // and the acting side on them. On the last edge the source is a uid that nothing bears.
  GameEngine::assign_origin(effects, source, actor, {});
  engine.enqueue(effects);
  for (int frame = 0; frame < SWEEP_FRAMES && engine.is_busy(); ++frame) engine.pump();
  // A failed or still busy engine no longer stands in the state, so the next case must load it
  // again.
  if (engine.is_failed() || engine.is_busy()) current_ = nullptr;
  if (engine.is_failed()) return "the engine failed: " + engine.error_message;
  if (engine.is_busy()) return "the engine did not settle";
  Bytes bytes;
  engine.encode_checkpoint(bytes);
  // Nothing has changed, so current_ stays set and the next case can start from the engine as it
  // is.
  if (bytes == state.bytes) return "";
  current_ = nullptr;
  // Many edges leave the same run behind: each is loaded back once.
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Only the hash is kept, and it is shared by all states and makers. The first case to leave
  // these bytes behind carries the report; later ones with the same bytes return no problem.
  if (!round_tripped_.insert(std::hash<std::string_view>()(text)).second) return "";
  Value decoded;
  if (decode_value(bytes, decoded) != Err::OK) return "the checkpoint does not decode";
  if (reloaded_->load_checkpoint(decoded) != Err::OK)
    return "the checkpoint does not load: " + reloaded_->error_message;
  Bytes again;
  reloaded_->encode_checkpoint(again);
  // Loading without an error is not enough: a field that the load drops or alters shows only when
  // the run is encoded again and compared.
  return again == bytes ? "" : "the loaded run captures other bytes";
}

std::vector<std::string> EffectSweep::run() {
  std::vector<std::string> problems;
  for (const State& state : states_) {
    for (int index = 0; index < RuleEffect::KIND_COUNT; ++index) {
      const auto kind = static_cast<Kind>(index);
      // A kind without a rule in the dispatch table has nothing to run it, so it is passed over.
      if (!rules_->dispatch.find(kind)) continue;
      // A copy, so that the fallback can be added for this pass while makers_ stays as registered.
      std::vector<Maker> makers = makers_[static_cast<size_t>(index)];
      if (makers.empty()) makers.push_back([kind](const SweepCase& c) { return plain_record(kind, c); });
      for (size_t m = 0; m < makers.size(); ++m) {
        uint8_t reads = 0xff;  // what the plain edge's maker read
        // The plain edge runs first and fills reads for the edges after it. A maker should
        // therefore ask for the same things on every edge, since what it reads only on a later one
        // does not count.
        for (const SweepEdge& edge : edges()) {
          if (!distinct(edge, edges().front(), reads)) continue;
          const std::string where =
              state.name + " / " + RuleEffect::kind_name(kind) + " #" + std::to_string(m) + " / " + edge.name;
          // If the maker refuses the plain edge, this stays full, and all later edges that differ
          // from it are tried.
          uint8_t read = 0xff;  // all, when the maker refused the edge
          record_problem(problems, where, run_case(state, makers[m], edge, read));
          if (&edge == &edges().front()) reads = read;
        }
      }
    }
  }
  // Empty when every case passed. A problem does not stop the sweep, so one run lists them all.
  return problems;
}

}  // namespace wf
