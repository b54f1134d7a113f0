/*
 * Carries one active event at a time from opening, through its pages, to completion or
 * abandonment. The open and choose commands do their refusals first, then start the command and
 * hand the work to engine tasks. A chosen option is paid for, then either resolved or parked: an
 * opening draw or a fight sets a waiting flag and a pending choice on the instance, and settle
 * resumes it once the draw or battle is over. Resolving leads to transition, which enters the next
 * node or, given none, completes the event. The steps share events.active_uid and the instance,
 * which tasks hold by shared pointer so that it outlives its removal from the state.
 */
#include "run/event_controller.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "battle/battle_start.h"
#include "battle/possession_controller.h"
#include "content/kit/names.h"
#include "engine/engine_resource_host.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "engine/world_capture.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/enemy_definition.h"
#include "model/definitions/event_definition.h"
#include "model/records/cost_plan.h"
#include "model/records/resource_request.h"
#include "platform/check.h"
#include "run/choice_check_rules.h"
#include "run/draw_controller.h"
#include "run/event_offers.h"
#include "run/event_reward_context.h"
#include "run/journey_controller.h"
#include "run/merchant_controller.h"
#include "run/reward_controller.h"
#include "run/run_controller.h"
#include "stats/resource_resolver.h"

namespace wf {
namespace {

using Kind = RuleEffect::Kind;
using EventInstanceRef = std::shared_ptr<EventInstance>;

using names::PLAYER;

// Recurses through both child lists, so an effect nested under a success or a failure carries the
// same event mark as its parent. The noncombat value is fixed at marking time: carry_out_choice
// sets combat before a fight is queued, so effects marked when that fight is resolved read
// noncombat as false.
void mark(const EffectList& effects, const EventInstance& instance) {
  static const Id EVENT("event");
  for (const EffectRef& effect : effects) {
    if (effect->resource_request) {
      effect->resource_request->reason = EVENT;
      effect->resource_request->details.set("event_id", instance.definition_id);
      effect->resource_request->details.set("noncombat", !instance.combat);
    }
    if (effect->kind == RuleEffect::Kind::GOLD_GAIN) {
      effect->reason = EVENT;
      effect->parameters.set("noncombat", !instance.combat);
    }
    mark(effect->children, instance);
    mark(effect->failure_children, instance);
  }
}

// For steps already under way, where a missing definition is a fault. The choose command,
// can_leave and current_view do their own lookup, because there it means a refusal or an empty
// view.
const EventDefinition& definition_of(const GameEngine& engine, const EventInstance& instance) {
  const auto* definition = engine.registry.find_as<EventDefinition>(instance.definition_id);
  WF_CHECK(definition, "Unknown event definition: %s", instance.definition_id.str());
  return *definition;
}

const EventNode& node_of(const EventDefinition& definition, Id node) {
  const EventNode* found = definition.find_node(node);
  WF_CHECK(found, "Event %s has no node %s", definition.id.str(), node.str());
  return *found;
}

void bump(Dict& counts, Id id) {
  const Value* count = counts.find(id);
  counts.set(id, (count ? count->as_int() : 0) + 1);
}

// Origin and event mark of a batch of the event's effects.
void own_effects(const EffectList& effects, const EventInstanceRef& instance) {
  GameEngine::assign_origin(effects, instance->uid, PLAYER, {});
  EventController::tag_event_effects(effects, instance);
}

void clear_reward_summary(GameEngine& engine) {
  engine.state.battle.reward_summary = Dict();
}

// Sets traded but does not clear it: an event that had a merchant on an earlier page still counts
// as traded in wrap_up, even if it ends on a page without one.
void prepare_merchant(GameEngine& engine, EventInstance& instance) {
  MerchantController::prepare(engine, instance);
  if (MerchantController::current(engine)) instance.traded = true;
}

void publish_event(GameEngine& engine, Id kind, Dict data) {
  engine.publish(std::make_shared<GameFact>(kind, std::move(data)));
}

const char* outcome_name(BattleOutcome outcome) {
  // Indexed by the enum's numeric value, so the names must stay in the enum's order and a new
  // outcome needs its own entry.
  static constexpr const char* NAMES[] = {"none", "victory", "defeat", "escaped", "enemy_escaped"};
  return NAMES[static_cast<int>(outcome)];
}

bool player_alive(const GameEngine& engine) {
  const ActorState* player = engine.state.find_actor(PLAYER);
  return player && player->alive;
}

// Expects instance->node to be set already. The location change and the fact come before the
// context is built, so the node's effects are chosen from the world as those two leave it.
void enter_node(GameEngine& engine, const EventInstanceRef& instance) {
  const EventDefinition& definition = definition_of(engine, *instance);
  const EventNode& node = node_of(definition, instance->node);
  if (!node.location_id.empty()) JourneyController::enter_location(engine, node.location_id);
  publish_event(engine, GameFact::EVENT_NODE_ENTERED,
                Dict{{"event_id", definition.id}, {"uid", instance->uid}, {"node", instance->node}});
  EffectList effects =
      definition.node_entered(instance->node, EventController::context(engine, instance.get()));
  own_effects(effects, instance);
  if (definition.auto_receive_items)
    engine.push_task([&engine] { RewardController::receive_available(engine); });
  engine.enqueue(effects);
}

// Ends an event without completing it, for a battle escape that has no route. The completed count,
// the completion effects and the follow-up event are all skipped, and listeners get the battle
// outcome by name instead.
void abandon(GameEngine& engine, const EventInstanceRef& instance) {
  EventState& events = engine.state.events;
  events.active_uid.clear();
  EventController::discard_instance(engine, instance->uid);
  publish_event(engine, GameFact::EVENT_ABANDONED,
                Dict{{"event_id", instance->definition_id},
                     {"uid", instance->uid},
                     {"outcome", outcome_name(engine.state.battle.outcome)}});
}

// Last step of a completed event, run as a task after transition has built the completion effects.
// The instance leaves the state here, but the caller's shared pointer keeps its fields readable
// for the final fact.
void wrap_up(GameEngine& engine, const EventInstanceRef& instance) {
  EventState& events = engine.state.events;
  const EventDefinition& definition = definition_of(engine, *instance);
  bump(events.completed, definition.id);
  // Experience of this sort goes only to an event that took the step's entry and neither fought
  // nor traded.
  if (definition.occupies_entry && definition.counts_as_journey_experience && !instance->combat &&
      !instance->traded) {
    JourneyController::experience(engine, Id("other"));
  }
  const EventNode* node = definition.find_node(instance->node);
  EventCompletion completion = node ? node->completion : EventCompletion::NONE;
  // The node's own completion wins and NONE defers to the definition. With REGION on the
  // definition, a node saying RUN ends the run, while a node saying NONE still clears the region;
  // a node therefore cannot cancel the definition's completion.
  if (completion == EventCompletion::NONE) completion = definition.completion;
  events.active_uid.clear();
  EventController::discard_instance(engine, instance->uid);
  switch (completion) {
    case EventCompletion::REGION:
      engine.push_task([&engine] { JourneyController::clear_region(engine); });
      break;
    case EventCompletion::RUN:
      engine.push_task([&engine] { JourneyController::complete_run(engine); });
      break;
    case EventCompletion::DEFEAT:
      engine.push_task([&engine] { JourneyController::defeat_run(engine); });
      break;
    case EventCompletion::NONE:
      break;
  }
  if (!definition.follow_up_event.empty()) {
    const Id follow_up = definition.follow_up_event;
    engine.push_task([&engine, follow_up] { EventOffers::offer(engine, follow_up, true); });
  }
  publish_event(engine, GameFact::EVENT_COMPLETED,
                Dict{{"event_id", definition.id}, {"uid", instance->uid}, {"combat", instance->combat}});
}

// Needs a choice with a check, as its kind is read on a pass. Only a passed LUCK check sets the
// luck flag; passing another kind leaves it false. An empty next_node or failure_node ends the
// event through transition.
void check_finished(GameEngine& engine, const EventInstanceRef& instance, const EventChoice& choice,
                    bool passed) {
  instance->reward_luck_success = passed && choice.check->kind == ChoiceCheck::Kind::LUCK;
  EventController::transition(engine, instance, passed ? choice.next_node : choice.failure_node);
}

// An opening draw takes precedence over an enemy, and a choice with neither resolves directly. The
// first two record which choice is pending before starting their work, since settle later finds
// the choice again by that id.
void carry_out_choice(GameEngine& engine, const EventInstanceRef& instance, const EventChoice& choice) {
  const EventDefinition& definition = definition_of(engine, *instance);
  if (choice.opening_draw) {
    instance->waiting_draw = true;
    instance->pending_choice = choice.id;
    EffectList effects = definition.opening_draw_started(instance->node, choice.id,
                                                         EventController::context(engine, instance.get()));
    own_effects(effects, instance);
    engine.enqueue(effects);
    DrawController::start_opening_draw(engine, true);
    return;
  }
  if (!choice.enemy_id.empty()) {
    instance->combat = true;
    instance->waiting_battle = true;
    instance->pending_choice = choice.id;
    const EventNode& node = node_of(definition, instance->node);
    // A fight counts as confirmed when the page itself names that enemy or when it is a rival
    // duel; a choice bringing in a different enemy passes false.
    const bool confirmed = node.enemy_id == choice.enemy_id || choice.encounter.rival_duel;
    BattleStart::queue_start(engine, choice.enemy_id, confirmed, definition.occupies_entry, choice.encounter);
    return;
  }
  // The task keeps only a reference to the choice, which belongs to the event definition, so the
  // definition must outlive it. The instance is captured by shared pointer instead.
  engine.push_task(
      [&engine, instance, &choice] { EventController::resolve_choice(engine, instance, choice); });
}

// A choice that advances the journey is put in a task rather than called, so the journey's advance
// is invoked before the choice is carried out.
void after_payment(GameEngine& engine, const EventInstanceRef& instance, const EventChoice& choice) {
  if (!choice.advances_journey) return carry_out_choice(engine, instance, choice);
  engine.push_task([&engine, instance, &choice] { carry_out_choice(engine, instance, choice); });
  JourneyController::advance(engine);
}

// While the page's enemy must be beaten, only its own fight on the spot may be chosen.
bool victory_forbids(const GameEngine& engine, const EventNode& node, const EventChoice& choice) {
  return EventController::requires_victory(engine, node) &&
         (choice.enemy_id != node.enemy_id || choice.advances_journey);
}

// The victory rule allows it, its requirement holds and the player can pay it.
bool offered_choice(GameEngine& engine, const EventNode& node, const EventChoice& choice,
                    const WorldContext& world) {
  // Tests run from rule to cost, and a null plan means the choice is free. The choose command
  // applies its own waiting and travel tests on top of these.
  if (victory_forbids(engine, node, choice) || !choice.available(world)) return false;
  const std::shared_ptr<CostPlan> plan = choice.costs_in(world);
  EngineResourceHost host(engine);
  return !plan || ResourceResolver::can_pay(host, PLAYER, *plan);
}

}  // namespace

// One reward context is created per call and shared by the whole batch, so its effects refer to
// the same event instance.
void EventController::tag_event_effects(const EffectList& effects, const EventInstanceRef& instance) {
  EventRewardContext::attach(effects, std::make_shared<EventRewardContext>(instance));
  mark(effects, *instance);
}

// The uid often refers into the instance being removed, so a caller must hold its own shared
// pointer across the call, as wrap_up and abandon do. Slots are blanked in place and keep their
// positions, while the waiting list and the instances shrink. The active uid is not touched here;
// both callers clear it first.
void EventController::discard_instance(GameEngine& engine, const std::string& uid) {
  GameState& state = engine.state;
  EventState& events = state.events;
  for (std::string& slot : events.slots)
    if (slot == uid) slot.clear();
  std::erase(events.waiting, uid);
  MerchantController::drop_event_merchants(engine, uid);
  std::erase_if(events.instances, [&](const EventInstanceRef& instance) { return instance->uid == uid; });
}

// With no instance the context covers the world alone. With one it includes the last payment,
// which choose stores before resolve_choice builds its context, so a choice's effects can depend
// on what was just paid.
WorldContext EventController::context(const GameEngine& engine, const EventInstance* instance) {
  if (!instance) return world_context(engine);
  const WorldEvent event{.uid = instance->uid,
                         .node = instance->node,
                         .progress = instance->progress,
                         .last_payment = instance->last_payment,
                         .last_progress_payment = instance->last_progress_payment,
                         .source_uid = instance->source_uid};
  return world_context(engine, &event);
}

std::shared_ptr<EventInstance> EventController::active(const GameEngine& engine) {
  const EventState& events = engine.state.events;
  return events.active_uid.empty() ? nullptr : events.find(events.active_uid);
}

Err EventController::open(GameEngine& engine, const std::string& uid) {
  EventState& events = engine.state.events;
  if (!can_interact(engine) || events.entry_selected || !events.active_uid.empty()) return Err::UNAVAILABLE;
  // Removed events leave empty strings in the slots, so an empty uid would match a vacated slot if
  // it were not refused before the search. The boss marker is refused as well, although a slot may
  // hold it.
  if (uid.empty() || uid == EventState::BOSS_ENTRY ||
      std::find(events.slots.begin(), events.slots.end(), uid) == events.slots.end())
    return Err::UNAVAILABLE;
  EventInstanceRef instance = events.find(uid);
  if (!instance || !EventOffers::can_open(engine, *instance)) return Err::UNAVAILABLE;
  if (Err code = engine.start_command(Id("event")); code != Err::OK) return code;
  // In a task, so that a content fault in the activation fails the run.
  engine.push_task([&engine, instance] { activate_event(engine, instance); });
  return Err::OK;
}

// Serves both a first visit and a return after leave. A returning event keeps its node and gets
// its merchant prepared again, but is not counted, announced or entered a second time.
void EventController::activate_event(GameEngine& engine, const EventInstanceRef& instance) {
  clear_reward_summary(engine);
  EventState& events = engine.state.events;
  WF_CHECK(events.active_uid.empty() || events.active_uid == instance->uid,
           "Another event is already active");
  const EventDefinition& definition = definition_of(engine, *instance);
  if (!instance->entered) instance->node = definition.entry_node_for(context(engine, instance.get()));
  if (definition.occupies_entry) {
    // Must come before active_uid is assigned below: afterwards the second half would hold for any
    // event and the check could not fail.
    WF_CHECK(!events.entry_selected || events.active_uid == instance->uid,
             "A journey step can enter only one encounter");
    events.entry_selected = true;
  }
  events.active_uid = instance->uid;
  prepare_merchant(engine, *instance);
  if (instance->entered) return;
  instance->entered = true;
  bump(events.experienced, definition.id);
  publish_event(engine, GameFact::EVENT_ENTERED, Dict{{"event_id", definition.id}, {"uid", instance->uid}});
  enter_node(engine, instance);
}

// The error tells why: INVALID_PARAMETER for a choice that is absent or whose requirement fails,
// NOT_ENOUGH for one the player cannot pay, UNAVAILABLE for the rest. These tests come before
// start_command, so a refused choice costs nothing.
Err EventController::choose(GameEngine& engine, Id choice_id) {
  if (!can_interact(engine)) return Err::UNAVAILABLE;
  EventInstanceRef instance = active(engine);
  if (!instance) return Err::UNAVAILABLE;
  const auto* definition = engine.registry.find_as<EventDefinition>(instance->definition_id);
  const EventNode* node = definition ? definition->find_node(instance->node) : nullptr;
  if (!node) return Err::UNAVAILABLE;
  const EventChoice* choice = find_choice(*definition, instance->node, choice_id);
  const WorldContext world = context(engine, instance.get());
  if (!choice || !choice->available(world)) return Err::INVALID_PARAMETER;
  if (victory_forbids(engine, *node, *choice)) return Err::UNAVAILABLE;
  if (instance->waiting_battle || instance->waiting_draw) return Err::UNAVAILABLE;
  const JourneyState& journey = engine.state.journey;
  // Advancing needs the travel phase and at least one step left: with remaining_steps at 1 the
  // choice goes through, at 0 it is refused.
  if (choice->advances_journey &&
      (journey.phase != JourneyState::Phase::TRAVEL || journey.remaining_steps <= 0))
    return Err::UNAVAILABLE;
  const std::shared_ptr<CostPlan> planned = choice->costs_in(world);
  // Works on a copy because pay takes the plan over by move; a free choice pays an empty plan, so
  // the same path records its payment too.
  CostPlan plan = planned ? *planned : CostPlan();
  EngineResourceHost host(engine);
  if (!ResourceResolver::can_pay(host, PLAYER, plan)) return Err::NOT_ENOUGH;
  if (Err code = engine.start_command(Id("choice")); code != Err::OK) return code;

  // The instance is not marked as combat until carry_out_choice, which runs after payment, so the
  // choice's enemy has to be tested here as well.
  const bool noncombat = choice->enemy_id.empty() && !instance->combat;
  const PaymentRecord paid = ResourceResolver::pay(
      host, PLAYER, std::move(plan),
      Dict{{"reason", "event"}, {"noncombat", noncombat}, {"event_id", definition->id}});
  instance->last_payment = paid.amounts;
  Array progress;
  for (const Dict& entry : paid.progress_paid) progress.push_back(entry);
  instance->last_progress_payment = std::move(progress);
  engine.push_task([&engine, instance, choice] { after_payment(engine, instance, *choice); });
  engine.publish(paid.fact());
  return Err::OK;
}

// Used for plain choices, finished draws and fights won or lost. The effects are built while the
// instance is still on the page where the choice was made, because transition replaces the node.
void EventController::resolve_choice(GameEngine& engine, const EventInstanceRef& instance,
                                     const EventChoice& choice, bool defeated) {
  clear_reward_summary(engine);
  const EventDefinition& definition = definition_of(engine, *instance);
  instance->choice_history.push_back(choice.id);
  engine.state.events.add_choice(
      Dict{{"event_id", definition.id}, {"node", instance->node}, {"choice", choice.id}});
  // A new check must not inherit the luck or multiplier of an earlier one. A choice without a
  // check leaves both as they were.
  if (choice.check) {
    instance->reward_luck_success = false;
    instance->outcome_multiplier = 1.0;
  }
  EffectList effects = definition.choice_made(instance->node, choice.id, context(engine, instance.get()));
  own_effects(effects, instance);
  const Id next = defeated ? choice.defeat_node : choice.next_node;
  // A lost fight skips the check and goes to the defeat page; a won fight still has to pass it if
  // there is one.
  if (!defeated && choice.check) {
    ChoiceCheckRules::resolve(engine, instance, choice, [&engine, instance, &choice](bool passed) {
      check_finished(engine, instance, choice, passed);
    });
  } else {
    engine.push_task([&engine, instance, next] { transition(engine, instance, next); });
  }
  engine.enqueue(effects);
}

// An empty next node means the event is over. Otherwise the node is set first, as enter_node reads
// it, and the merchant is prepared before the node's entry is announced.
void EventController::transition(GameEngine& engine, const EventInstanceRef& instance, Id next) {
  if (!next.empty()) {
    instance->node = next;
    prepare_merchant(engine, *instance);
    enter_node(engine, instance);
    return;
  }
  const EventDefinition& definition = definition_of(engine, *instance);
  EffectList effects = definition.completed(context(engine, instance.get()));
  own_effects(effects, instance);
  // Removal is left to a task because the completion effects built above carry the instance's uid
  // and reward context.
  engine.push_task([&engine, instance] { wrap_up(engine, instance); });
  engine.enqueue(effects);
}

// Moves the active event on by at most one step and returns true if it did; false means it has
// nothing to do or is still waiting for a draw, a battle or the player.
bool EventController::settle(GameEngine& engine) {
  EventInstanceRef instance = active(engine);
  if (!instance) return false;
  const EventDefinition& definition = definition_of(engine, *instance);
  const EventNode& node = node_of(definition, instance->node);
  const GameState& state = engine.state;
  // An automatic page closes only once nothing is pending: no draw, no fight, no unclaimed reward,
  // and a living player.
  if (node.auto_complete && !instance->waiting_battle && !instance->waiting_draw &&
      !RewardController::has_pending(engine) && player_alive(engine)) {
    transition(engine, instance, Id());
    return true;
  }
  auto pending = [&] {
    const EventChoice* choice = find_choice(definition, instance->node, instance->pending_choice);
    WF_CHECK(choice, "Event %s waits for an unknown choice %s", definition.id.str(),
             instance->pending_choice.str());
    return choice;
  };
  if (instance->waiting_draw) {
    // blocks_play is false both when no candidates remain and when the round has been put away, so
    // either lets the choice go on.
    if (state.draw.blocks_play() || !player_alive(engine)) return false;
    const EventChoice* choice = pending();
    // Both marks are cleared before resolving, so the next settle does not resolve the same choice
    // again.
    instance->waiting_draw = false;
    instance->pending_choice = Id();
    resolve_choice(engine, instance, *choice);
    return true;
  }
  // A fight that is queued but not begun is not active yet, so the pending battle is tested too;
  // otherwise the outcome of an earlier battle could be read as this one's.
  if (!instance->waiting_battle || state.battle.is_active() || !state.pending_battle.empty() ||
      PossessionController::has_pending(engine))
    return false;
  const EventChoice* choice = pending();
  instance->waiting_battle = false;
  const BattleOutcome outcome = state.battle.outcome;
  // Either kind of escape bypasses resolve_choice: the choice is not added to the history and its
  // effects are not built. An escape node leads on to that page, and without one the event is
  // abandoned.
  if (outcome == BattleOutcome::ESCAPED || outcome == BattleOutcome::ENEMY_ESCAPED) {
    instance->pending_choice = Id();
    const Id route = outcome == BattleOutcome::ESCAPED ? choice->escape_node : choice->enemy_escape_node;
    if (route.empty())
      abandon(engine, instance);
    else
      transition(engine, instance, route);
    return true;
  }
  const bool won = state.battle.winner() == PLAYER;
  // A lost fight without a defeat page settles nothing: the player's death ends the run.
  if (!won && choice->defeat_node.empty()) return false;
  instance->pending_choice = Id();
  resolve_choice(engine, instance, *choice, !won);
  return true;
}

// Only the active mark is cleared. The instance keeps its slot, node and progress, so
// activate_event can resume it on the same page, and entry_selected stays as it was.
Err EventController::leave(GameEngine& engine) {
  if (!can_leave(engine)) return Err::UNAVAILABLE;
  if (Err code = engine.start_command(Id("leave")); code != Err::OK) return code;
  clear_reward_summary(engine);
  engine.state.events.active_uid.clear();
  return Err::OK;
}

bool EventController::can_leave(const GameEngine& engine) {
  if (!can_interact(engine)) return false;
  EventInstanceRef instance = active(engine);
  if (!instance) return false;
  const auto* definition = engine.registry.find_as<EventDefinition>(instance->definition_id);
  const EventNode* node = definition ? definition->find_node(instance->node) : nullptr;
  return node && node->allow_leave && !requires_victory(engine, *node);
}

// An elite enemy lifts the requirement even where the page sets it, while an enemy missing from
// the registry keeps it in force. The result limits both the choices and leaving.
bool EventController::requires_victory(const GameEngine& engine, const EventNode& node) {
  if (node.enemy_id.empty() || !node.requires_victory) return false;
  const auto* enemy = engine.registry.find_as<EnemyDefinition>(node.enemy_id);
  return !enemy || enemy->rank != EnemyDefinition::Rank::ELITE;
}

bool EventController::choice_available(GameEngine& engine, const EventInstance& instance,
                                       const EventNode& node, const EventChoice& choice) {
  return offered_choice(engine, node, choice, context(engine, &instance));
}

// The pointer belongs to the definition, so it is valid only as long as that is. If two choices on
// a page share an id, the first is found.
const EventChoice* EventController::find_choice(const EventDefinition& definition, Id node, Id choice_id) {
  const EventNode* page = definition.find_node(node);
  if (!page) return nullptr;
  for (const EventChoiceRef& choice : page->choices)
    if (choice->id == choice_id) return choice.get();
  return nullptr;
}

// Flags and chains belong to the run and outlast the event, while progress is stored on the
// instance named by target_uid. The default branch serves EVENT_PROGRESS, the third kind
// registered for this handler.
void EventController::apply_event_effect(GameEngine& engine, const EffectRef& effect) {
  EventState& events = engine.state.events;
  switch (effect->kind) {
    case Kind::EVENT_FLAG:
      events.flags.set(effect->entry_key, effect->entry_value);
      return;
    case Kind::CHAIN_PROGRESS:
      events.chains.set(effect->entry_key, effect->entry_value);
      return;
    default: {
      // The wrap-up discards an instance before it announces the event's end,
      // so a reaction to that fact finds none.
      EventInstanceRef instance = events.find(effect->target_uid);
      if (!instance)
        return engine.pass_over("Event progress for a discarded event instance: " + effect->target_uid);
      instance->progress.set(effect->entry_key, effect->entry_value);
    }
  }
}

Dict EventController::current_view(GameEngine& engine) {
  EventInstanceRef instance = active(engine);
  if (!instance) return Dict();
  const auto* definition = engine.registry.find_as<EventDefinition>(instance->definition_id);
  const EventNode* node = definition ? definition->find_node(instance->node) : nullptr;
  if (!node) return Dict();
  const WorldContext world = context(engine, instance.get());
  std::string text;
  bool varied = false;
  const auto* character = engine.registry.find_as<CharacterDefinition>(engine.state.character_id);
  if (character && !character->journey_nodes.empty()) {
    // Variants are keyed by event and node together: event "a" at node "b" looks up "a/b". Only
    // the first player-owned instance of the character's definition is asked, and the loop stops
    // there whether or not it has a variant.
    const Id key(definition->id.str() + "/" + instance->node.str());
    for (const wf::InstanceRef& owned : engine.state.instances) {
      if (owned->owner_id != PLAYER || owned->definition_id != character->id) continue;
      if (const EventNode* variant = character->journey_node(key, *owned)) {
        text = variant->text;
        varied = true;
      }
      break;
    }
  }
  // A flag rather than a test for empty text, so a variant whose text is empty still replaces the
  // default.
  if (!varied) text = definition->node_text(instance->node, world);
  Array choices;
  for (size_t index = 0; index < node->choices.size(); ++index) {
    const EventChoice& choice = *node->choices[index];
    const std::shared_ptr<CostPlan> plan = choice.costs_in(world);
    // A negative slot falls back to the list position: the third choice with slot -1 is shown in
    // slot 2.
    choices.push_back(Dict{
        {"id", choice.id},
        {"text", choice.text},
        {"icon", choice.icon_path},
        {"description", choice.description},
        {"enemy_id", choice.enemy_id},
        {"confirmation_required", choice.confirmation_required},
        {"slot", choice.slot >= 0 ? choice.slot : static_cast<int64_t>(index)},
        {"available", offered_choice(engine, *node, choice, world)},
        {"check", ChoiceCheckRules::describe(choice.check.get(), engine,
                                             ChoiceCheckRules::luck_key(definition->id, choice.id))},
        {"costs", plan ? plan->amounts : Dict()},
    });
  }
  return Dict{{"uid", instance->uid},
              {"id", definition->id},
              {"node", instance->node},
              {"title", node->title.empty() ? definition->display_name : node->title},
              {"illustration", node->illustration},
              {"use_illustration_in_battle", node->use_illustration_in_battle},
              {"enemy_id", node->enemy_id},
              {"text", std::move(text)},
              {"show_battle_rewards", definition->show_battle_rewards},
              {"choices", std::move(choices)},
              {"allow_leave", can_leave(engine)}};
}

// The three state-writing kinds share one handler; settle and the fixed encounters each take their
// own step of the settle chain.
void register_event_rules(EngineRules& rules) {
  for (Kind kind : {Kind::EVENT_FLAG, Kind::CHAIN_PROGRESS, Kind::EVENT_PROGRESS})
    rules.dispatch.set(kind, EventController::apply_event_effect);
  rules.dispatch.set(Kind::OFFER_EVENT, EventOffers::apply_offer_effect);
  rules.settle_chain.set(SettleChain::Step::EVENT, EventController::settle);
  rules.settle_chain.set(SettleChain::Step::FIXED_ENCOUNTERS, EventOffers::sync_fixed_encounters);
}

// The common gate for open, choose and can_leave. A draw round blocks only while it is on show, so
// one that was put away does not stop the player from using events.
bool EventController::can_interact(const GameEngine& engine) {
  const GameState& state = engine.state;
  return !RunController::is_finished(engine) && !state.courtyard.previewing && state.pending_battle.empty() &&
         !state.battle.is_active() && !state.draw.blocks_play() && !RewardController::has_pending(engine);
}

}  // namespace wf
