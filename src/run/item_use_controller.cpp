/*
 * Runs a consumable from the question whether it may be used to the end of its last dose. The
 * player's command, the enemy's use and a claimed reward all lead into begin_use, which asks the
 * user's rules, sets the cooldown, takes the unit and pushes the remaining work as engine tasks.
 * Tasks form a stack, so what must run last is pushed first. The tasks share one ItemUse, which
 * carries the dose number, the recovered totals and the statuses to spend from one task to the
 * next.
 */
#include "run/item_use_controller.h"

#include <algorithm>
#include <cmath>

#include "content/kit/names.h"
#include "engine/content_executor.h"
#include "engine/context_snapshot.h"
#include "engine/game_engine.h"
#include "model/contexts/rule_context.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/status_definition.h"
#include "model/values/numeric.h"
#include "platform/check.h"
#include "run/item_use.h"

namespace wf {

namespace {

using Location = ContentInstance::Location;
using Phase = RuleAdjustment::Phase;
using AdjustmentKind = RuleAdjustment::Kind;
using Unit = GameClock::Unit;
using UseRef = std::shared_ptr<ItemUse>;

using names::ENEMY;
using names::PLAYER;

// A dose count is a count of hook calls: far beyond any content's, a rule
// that made it unbounded would only run the stack into its task limit.
constexpr int64_t MAX_DOSES = 1000;

const ConsumableDefinition* consumable_of(const GameEngine& engine, const ContentInstance& instance) {
  return engine.registry.find_as<ConsumableDefinition>(instance.definition_id);
}

// The player's cooldowns count spins and the enemy's count its actions, so a ready-at value means
// something only against the clock of the same user.
int64_t clock_of(const GameEngine& engine, Id user) {
  return engine.state.clock.current(user == PLAYER ? Unit::SPIN : Unit::ENEMY_ACTION);
}

// Keyed by the definition's id, not the instance's uid: all copies of an item the user holds cool
// down together. A missing or non-numeric entry of the player reads as 0.
int64_t ready_at(const GameEngine& engine, Id user, Id item) {
  if (user != PLAYER) return engine.state.battle.enemy_item_ready_at.get(item);
  const Value* entry = engine.state.item_ready_at.find(item.str());
  return entry && entry->is_number() ? static_cast<int64_t>(entry->as_real()) : 0;
}

void set_ready_at(GameEngine& engine, Id user, Id item, int64_t value) {
  if (user == PLAYER) {
    engine.state.item_ready_at.set(item.str(), value);
  } else {
    engine.state.battle.enemy_item_ready_at.set(item, value);
  }
}

// The enemy uses items only while the battle is resolving, and only untargeted ones. The player
// needs the READY phase in an active battle; without an active battle the item's flag for use
// outside battle decides.
Err battle_rules(const GameEngine& engine, const ConsumableDefinition& item, Id user) {
  const BattleState& battle = engine.state.battle;
  if (user != PLAYER) {
    const bool ok = battle.phase == BattleState::Phase::RESOLVING && item.usable_in_battle &&
                    item.target == ConsumableDefinition::Target::NONE;
    return ok ? Err::OK : Err::UNAVAILABLE;
  }
  if (engine.state.draw.blocks_play()) return Err::UNAVAILABLE;
  if (battle.is_active())
    return battle.phase == BattleState::Phase::READY && item.usable_in_battle ? Err::OK : Err::UNAVAILABLE;
  return item.usable_outside_battle ? Err::OK : Err::UNAVAILABLE;
}

double calculated(GameEngine& engine, Id user, Id stat, double base, const Query& query,
                  const RuleAdjustments& adjustments) {
  const StatSheet& stats = engine.state.actor(user).stats;
  return stats.evaluate(stat, base, query, RuleAdjustment::terms_for(adjustments, stat), false).result;
}

// Must be built before begin_use raises the use counter, since first_battle_use holds only while
// that counter is still 0.
Dict make_metadata(const GameEngine& engine, const ConsumableDefinition& item, Id user) {
  Array resources;
  for (Id resource : item.recovery_resources) resources.push_back(resource);
  const BattleState& battle = engine.state.battle;
  const int64_t used = user == PLAYER ? battle.items_used : battle.enemy_items_used;
  return Dict{{"recovery_resources", std::move(resources)},
              {"base_price", item.shop_price ? Value(*item.shop_price) : Value()},
              {"base_cooldown", item.cooldown_turns},
              {"first_battle_use", battle.is_active() && used == 0}};
}

FactRef use_fact(Id kind, const ItemUse& use) {
  return std::make_shared<GameFact>(kind, use.data());
}

// The user's statuses spent by the next item use that apply to this one.
std::vector<std::string> spent_statuses(const GameEngine& engine, Id user, const Query& query) {
  // The uids are gathered when the use begins and charged when it ends, so a status gained from
  // the item's own doses is not spent by that use.
  std::vector<std::string> uids;
  for (const StatusRef& status : engine.state.actor(user).effects) {
    const auto* definition = engine.registry.find_as<StatusDefinition>(status->definition_id);
    if (definition && definition->consume == StatusDefinition::Consume::NEXT_ITEM &&
        definition->applies(query))
      uids.push_back(status->uid);
  }
  return uids;
}

// Each status loses one charge: one with 2 charges stays with 1, one with 1 is removed. It is
// looked up again by uid because the doses may have removed it in the meantime; then it is
// skipped.
void spend_statuses(GameEngine& engine, const ItemUse& use) {
  ActorState& user = engine.state.actor(use.actor_id);
  for (const std::string& uid : use.consumed_statuses) {
    auto held = std::find_if(user.effects.begin(), user.effects.end(),
                             [&](const StatusRef& status) { return status->uid == uid; });
    if (held == user.effects.end()) continue;
    if (--(*held)->charges <= 0) user.effects.erase(held);
  }
  engine.rebuild();
}

// A stack with units left, or an item whose unit was waived, never went to CONSUMING and stays
// where it is.
void finish(GameEngine& engine, const InstanceRef& instance) {
  if (instance->location == Location::CONSUMING) ContentExecutor::detach(engine, *instance);
}

void announce_dose(GameEngine& engine, const EffectRef& cause, const UseRef& use) {
  engine.publish(use_fact(GameFact::ITEM_DOSE_COMPLETED, *use), cause);
}

// Runs one dose and pushes itself for the next. The next dose is pushed first, then the
// announcement, then the effects, so they run in the opposite order: effects, announcement, next
// dose. With two doses it is called with remaining 2, 1 and 0, and the call with 0 closes the use.
void apply_dose(GameEngine& engine, const InstanceRef& instance, const ConsumableDefinition& definition,
                int64_t remaining, const EffectRef& cause, const UseRef& use) {
  // A user who died during an earlier dose gets no further dose; the statuses are not spent and
  // ITEM_USE_FINISHED is not published.
  if (!engine.state.actor(use->actor_id).alive) return;
  if (remaining <= 0) {
    spend_statuses(engine, *use);
    engine.publish(use_fact(GameFact::ITEM_USE_FINISHED, *use), cause);
    return;
  }
  use->dose += 1;
  engine.push_task([&engine, instance, &definition, remaining, cause, use] {
    apply_dose(engine, instance, definition, remaining - 1, cause, use);
  });
  engine.push_task([&engine, cause, use] { announce_dose(engine, cause, use); });
  // A suppressed use still counts and announces its doses; only the item's effects are left out.
  if (use->effects_suppressed) return;
  RuleContext context = engine.context(*instance);
  context.item_target_uid = use->target_uid;
  EffectList effects = definition.used(context);
  // Before the origin is assigned, so that a base recovery added as a new effect gets its source
  // and ancestry too.
  ItemUse::prepare_effects(use, effects);
  GameEngine::assign_origin(effects, instance->uid, use->actor_id, cause->ancestry);
  engine.enqueue(effects);
}

PendingReward* reward_of(GameEngine& engine, const std::string& uid) {
  for (PendingReward& reward : engine.state.rewards)
    if (reward.uid == uid) return &reward;
  return nullptr;
}

// The item's own condition. The view and the autopilot ask it at any time, so
// a hook that rolls draws from a copy: asking never moves the run's generator.
bool own_condition(GameEngine& engine, const ContentInstance& instance, const ConsumableDefinition& item) {
  const std::shared_ptr<const ContextSnapshot> snapshot = engine.snapshot();
  Rng scratch = engine.rng;
  RuleContext context(instance, engine.build(instance.owner_id), snapshot->stats(instance.owner_id), scratch);
  snapshot->fill(context, instance, nullptr);
  return item.use_available(context);
}

// Whole turns; beyond any run's length they are all alike, and the ready-at
// count stays far from overflowing.
int64_t cooldown_count(double value) {
  constexpr int64_t LONGEST = 1'000'000'000'000'000;
  return std::clamp<int64_t>(Numeric::whole(std::ceil(value)), 0, LONGEST);
}

// A count of 2.9 gives 2 doses, and 0.4 gives 1.
int64_t dose_count(double value) {
  // A rule may take the count below one; a use still gives its one dose.
  return std::clamp<int64_t>(Numeric::whole(std::floor(value)), 1, MAX_DOSES);
}

}  // namespace

Err ItemUseController::availability(GameEngine& engine, const std::string& uid, Id user) {
  const InstanceRef instance = engine.state.find_instance(uid);
  if (!instance || !instance->owned_by(user))
    return Err::INVALID_PARAMETER;
  const ConsumableDefinition* item = consumable_of(engine, *instance);
  if (!item) return Err::INVALID_PARAMETER;
  if (item->passive) return Err::UNAVAILABLE;
  // The item is ready as soon as the clock reaches the stored value: with 7 stored, it is refused
  // at 6 and usable at 7.
  if (ready_at(engine, user, item->id) > clock_of(engine, user)) return Err::UNAVAILABLE;
  const ActorState* actor = engine.state.find_actor(user);
  if (!actor || !actor->alive) return Err::UNAVAILABLE;
  if (Err code = battle_rules(engine, *item, user); code != Err::OK) return code;
  if (!own_condition(engine, *instance, *item)) return Err::UNAVAILABLE;
  // A targeted item is refused here already when nothing could be chosen; whether the chosen
  // target is allowed is tested in use().
  if (item->target != ConsumableDefinition::Target::NONE && targets(engine, uid).empty())
    return Err::UNAVAILABLE;
  return Err::OK;
}

std::vector<std::string> ItemUseController::targets(const GameEngine& engine, const std::string& uid) {
  std::vector<std::string> uids;
  const InstanceRef instance = engine.state.find_instance(uid);
  if (!instance) return uids;
  const ConsumableDefinition* item = consumable_of(engine, *instance);
  if (!item || item->target != ConsumableDefinition::Target::EQUIPMENT) return uids;
  if (auto build = engine.build(instance->owner_id))
    for (const auto& entry : build->owned_equipment) uids.push_back(entry.uid.str());
  return uids;
}

Err ItemUseController::use(GameEngine& engine, const std::string& uid, const std::string& target_uid) {
  if (Err code = availability(engine, uid); code != Err::OK) return code;
  const InstanceRef instance = engine.state.find_instance(uid);
  const ConsumableDefinition& item = *consumable_of(engine, *instance);
  if (item.target != ConsumableDefinition::Target::NONE) {
    const std::vector<std::string> allowed = targets(engine, uid);
    if (std::find(allowed.begin(), allowed.end(), target_uid) == allowed.end()) return Err::INVALID_PARAMETER;
  }
  // The command starts only after every refusal of the item and its target, so a refused use does
  // not begin a command.
  if (Err code = engine.start_command(Id("use")); code != Err::OK) return code;
  begin_use(engine, instance, item, {}, nullptr, target_uid);
  return Err::OK;
}

Err ItemUseController::enemy_use(GameEngine& engine, const std::string& uid,
                                 std::function<void()> continuation) {
  if (Err code = availability(engine, uid, ENEMY); code != Err::OK) return code;
  const InstanceRef instance = engine.state.find_instance(uid);
  // Pushed before begin_use so that it lies beneath all tasks of the use. After a refusal it is
  // not pushed at all, and the caller has to go on by itself.
  if (continuation) engine.push_task(std::move(continuation));
  begin_use(engine, instance, *consumable_of(engine, *instance), {}, nullptr, {});
  return Err::OK;
}

// A reward not yet claimed gets a new instance to run the hooks on. One that is claimed already,
// as after a use whose unit was waived, is used again with the instance it has.
void ItemUseController::use_reward(GameEngine& engine, const std::string& reward_uid) {
  PendingReward* reward = reward_of(engine, reward_uid);
  WF_CHECK(reward != nullptr, "No pending reward: %s", reward_uid);
  const auto* item = engine.registry.find_as<ConsumableDefinition>(reward->item_id);
  WF_CHECK(item != nullptr && item->use_on_claim, "Not a consumable used on claim: %s",
           reward->item_id.str());
  GameState& state = engine.state;
  InstanceRef instance = reward->is_claimed() ? state.find_instance(reward->claimed_uid) : nullptr;
  const bool created = !instance;
  if (created) {
    instance = state.make_numbered(item->id, PLAYER);
    instance->location = Location::CLAIMED;
    instance->edit_progress() = reward->parameters;
    state.instances.push_back(instance);
    state.note_added(instance);
    reward->claimed_uid = instance->uid;
  }
  auto claim = std::make_shared<RuleEffect>();
  claim->source_uid = reward->source_uid;
  claim->actor_id = PLAYER;
  claim->ancestry = reward->ancestry;
  // Pushed before finish_acquire, so that the tasks of the acquisition run ahead of the use. It
  // keeps the reward's uid and not the pointer, because state.rewards may change before it runs.
  engine.push_task([&engine, instance, item, reward_uid, claim] {
    begin_use(engine, instance, *item, reward_uid, claim, {});
  });
  // An instance taken over from an earlier claim was recorded and announced when it was made.
  if (!created) return;
  state.history.record_acquisition(item->id);
  engine.rebuild();
  ContentExecutor::finish_acquire(engine, instance, claim);
}

// The order matters: metadata and query come first because all rules are asked with them, the
// rules answer before anything is consumed, and the tasks are pushed once the state is settled.
void ItemUseController::begin_use(GameEngine& engine, const InstanceRef& instance,
                                  const ConsumableDefinition& definition, const std::string& reward_uid,
                                  const EffectRef& claim_cause, const std::string& target_uid) {
  GameState& state = engine.state;
  const Id user = instance->owner_id;
  auto use = std::make_shared<ItemUse>();
  use->item_id = definition.id;
  use->item_uid = instance->uid;
  use->actor_id = user;
  use->target_uid = target_uid;
  use->metadata = make_metadata(engine, definition, user);
  const Query query = use->query();

  // Asked once; the answer serves the suppression, the base recoveries, the waiver and the dose
  // count below.
  const RuleAdjustments adjustments = engine.before(user, Phase::ITEM_USE, query, 1.0);
  auto any = [&](auto test) { return std::any_of(adjustments.begin(), adjustments.end(), test); };
  use->effects_suppressed =
      any([](const RuleAdjustment& a) { return a.kind == AdjustmentKind::SUPPRESS_ITEM_EFFECTS; });
  use->base_hp = calculated(engine, user, "item_hp_base", 0.0, query, adjustments);
  use->base_mp = calculated(engine, user, "item_mp_base", 0.0, query, adjustments);
  use->consumed_statuses = spent_statuses(engine, user, query);

  const double base_cooldown = static_cast<double>(definition.cooldown_turns);
  const RuleAdjustments cooldown_terms = engine.before(user, Phase::ITEM_COOLDOWN, query, base_cooldown);
  const double cooldown = calculated(engine, user, "item_cooldown", base_cooldown, query, cooldown_terms);
  // At clock 4 a cooldown of 2.5 counts as 3, so the item is ready at 7. A cooldown of 0 or less
  // leaves the stored entry untouched.
  if (cooldown > 0)
    set_ready_at(engine, user, definition.id, clock_of(engine, user) + cooldown_count(cooldown));

  static const Id ITEM("item");
  // Only a FREE_RESOURCE for the resource "item" spares the unit; one for another resource does
  // not.
  const bool waived = any(
      [](const RuleAdjustment& a) { return a.kind == AdjustmentKind::FREE_RESOURCE && a.resource == ITEM; });
  const int64_t units = waived ? 0 : 1;
  use->doses = dose_count(calculated(engine, user, "item_effect_count", 1.0, query, adjustments));

  if (state.battle.is_active())
    (user == PLAYER ? state.battle.items_used : state.battle.enemy_items_used) += 1;

  const bool from_reward = !reward_uid.empty();
  if (from_reward) {
    PendingReward* reward = reward_of(engine, reward_uid);
    WF_CHECK(reward != nullptr, "No pending reward: %s", reward_uid);
    reward->quantity -= units;
    // The consumed unit takes its instance with it, so the next unit of this reward is given a new
    // one. After a waived use both the quantity and the claimed uid stay.
    if (units > 0) reward->claimed_uid.clear();
    if (reward->quantity <= 0)
      std::erase_if(state.rewards, [&](const PendingReward& held) { return held.uid == reward_uid; });
  } else {
    instance->quantity -= units;
  }
  // A reward's instance stands for one unit and always goes with it. An owned stack goes only when
  // empty: 3 units become 2 and the stack keeps its place.
  if (units > 0 && (from_reward || instance->quantity <= 0)) {
    // Read before the quantity and location change, because note_moved needs the place the item
    // left.
    const GameState::Place before = GameState::Place::of(*instance);
    instance->quantity = 0;
    instance->location = Location::CONSUMING;
    state.note_moved(instance, before);
    if (std::erase(state.item_order.edit(), instance->uid) > 0) state.note_order_removed(instance->uid);
    engine.rebuild();
  }

  auto cause = std::make_shared<RuleEffect>();
  cause->source_uid = instance->uid;
  cause->actor_id = user;
  // A use from a reward goes on with the ancestry of the claim; any other starts a new one.
  if (claim_cause) cause->ancestry = claim_cause->ancestry;

  // Pushed beneath the doses, so the instance stays in the state until the last of them has run.
  engine.push_task([&engine, instance] { finish(engine, instance); });
  // The dose count is read from the use when the task runs, not when it is pushed.
  engine.push_task([&engine, instance, &definition, cause, use] {
    apply_dose(engine, instance, definition, use->doses, cause, use);
  });
  // A waived use publishes ITEM_USED with "consumed" 0 and no ITEM_CONSUMED. Published last, these
  // facts are answered before the first dose.
  Dict used = use->data();
  used.set("consumed", units);
  std::vector<FactRef> facts{std::make_shared<GameFact>(GameFact::ITEM_USED, std::move(used))};
  if (units > 0) {
    Dict consumed = use->data();
    consumed.set("quantity", units);
    facts.push_back(std::make_shared<GameFact>(GameFact::ITEM_CONSUMED, std::move(consumed)));
  }
  engine.publish_all(facts, cause);
}

}  // namespace wf
