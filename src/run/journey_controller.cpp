/*
 * Moves the player along a region's route to its boss and on to the next region. A step only
 * starts in advance(); settle(), called by the engine's settle chain, finishes it once its events
 * and battles are over, offers milestone stories, starts the boss when the steps run out and
 * judges the boss battle. Clearing then runs through clear_region, finish_clear and continue_to,
 * which enters the next region or completes the run. The phase in JourneyState decides which of
 * these may act. Tasks run last pushed first, so follow-up work is pushed before the facts and
 * effects that must precede it.
 */
#include "run/journey_controller.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "battle/battle_start.h"
#include "battle/status_rules.h"
#include "content/kit/names.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "engine/world_capture.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/event_definition.h"
#include "model/definitions/region_definition.h"
#include "model/records/game_fact.h"
#include "platform/check.h"
#include "platform/record.h"
#include "rival/rival_rules.h"
#include "run/event_controller.h"
#include "run/event_offers.h"
#include "run/inventory_rules.h"
#include "run/retrace_controller.h"
#include "run/reward_controller.h"
#include "run/run_controller.h"
#include "run/run_step.h"

namespace wf {
namespace {

using Phase = JourneyState::Phase;

using names::PLAYER;

const RegionDefinition* current_region(const GameEngine& engine) {
  return engine.registry.find_as<RegionDefinition>(engine.state.journey.region_id);
}

const CharacterDefinition* player_character(const GameEngine& engine) {
  const ActorState* player = engine.state.find_actor(PLAYER);
  return player ? engine.registry.find_as<CharacterDefinition>(player->definition_id) : nullptr;
}

// The character's replacement for a region's story, else the region's own.
Id story_for(const GameEngine& engine, const CharacterDefinition::IdMap CharacterDefinition::*overrides,
             Id region, Id fallback) {
  // An override that maps to an empty id is returned as it is, and the callers then tell no story
  // at all.
  if (const CharacterDefinition* character = player_character(engine)) {
    const auto& map = character->*overrides;
    auto found = map.find(region);
    if (found != map.end()) return found->second;
  }
  return fallback;
}

// The active event's uid is the only mark of an open event; while it is set, neither a step nor
// the boss can start.
bool event_active(const GameEngine& engine) {
  return !engine.state.events.active_uid.empty();
}

bool battle_pending_or_active(const GameEngine& engine) {
  return !engine.state.pending_battle.empty() || engine.state.battle.is_active();
}

// A missing or non-integer count reads as not completed.
bool story_completed(const GameEngine& engine, Id story) {
  const Value* count = engine.state.events.completed.find(story);
  return count && count->is_int() && count->as_int() > 0;
}

// Stories take no entry slot: they are offered and opened at once. False when
// the story is past its appearance limit and nothing was offered.
bool offer_story(GameEngine& engine, Id story) {
  return !EventOffers::offer(engine, story, true).empty();
}

void publish_blank(GameEngine& engine, Id kind, Dict data) {
  engine.publish(std::make_shared<GameFact>(kind, std::move(data)));
}

// A new effect without source or ancestry.
EffectRef blank_cause() {
  return std::make_shared<RuleEffect>();
}

EffectList with_player_origin(EffectList effects) {
  GameEngine::assign_origin(effects, "", PLAYER, {});
  return effects;
}

// Shared by the start and the completion of a step. The free slots are those measured when the
// step began, so a rule that hears of the completion can compare them with the present ones.
Dict step_data(const GameEngine& engine) {
  return Dict{{"actor_id", PLAYER},
              {"nonboss", true},
              {"start_free_slots", engine.state.journey.advance_start_free_slots}};
}

// The boss is over (phase BOSS, nothing of it left open): a win clears the
// region; any other end with the player alive leaves the boss as an escape
// does, so the run is never held in BOSS with no command to move it.
bool settle_boss(GameEngine& engine) {
  GameState& state = engine.state;
  JourneyState& journey = state.journey;
  if (journey.phase != Phase::BOSS || event_active(engine) || RewardController::has_pending(engine) ||
      battle_pending_or_active(engine))
    return false;
  // With no event, reward or battle left, only an ended battle can explain the boss phase; without
  // this check a boss that was never queued would pass for one left alive.
  WF_CHECK(state.battle.phase == BattleState::Phase::ENDED, "The boss phase settles before its battle ended");
  if (state.battle.outcome == BattleOutcome::VICTORY) {
    JourneyController::clear_region(engine);
    return true;
  }
  // Back to travel with the boss offered as an entry. The steps may be at 0 here, and
  // boss_held_back keeps settle() from starting the fight again at once.
  journey.phase = Phase::TRAVEL;
  journey.boss_available = true;
  EventOffers::place_boss_entry(engine.state.events);
  return true;
}

// Fleeing a stage boss counts as clearing the region when another region follows. Without one it
// returns false, and settle_boss treats the escape like any other lost chance.
bool settle_fled_stage_boss(GameEngine& engine) {
  BattleState& battle = engine.state.battle;
  if (!battle.fled_stage_boss || battle.phase != BattleState::Phase::ENDED || event_active(engine))
    return false;
  // Taken down before the outcome is looked at, so the flag is acted on once at most.
  battle.fled_stage_boss = false;
  if (battle.outcome != BattleOutcome::ESCAPED ||
      JourneyController::region_after(engine, engine.state.journey.region_id).empty())
    return false;
  JourneyController::clear_region(engine);
  return true;
}

// The boss was left alive (see settle_boss) and waits for the command "boss"
// rather than starting again by itself.
bool boss_held_back(const GameEngine& engine) {
  const BattleState& battle = engine.state.battle;
  return engine.state.journey.boss_available && battle.is_stage_boss &&
         battle.phase == BattleState::Phase::ENDED && battle.outcome != BattleOutcome::VICTORY;
}

}  // namespace

// Stores the record of the region being left, then loads the new region's: a fresh one on the
// first visit, the archived one on a return. Only the first visit gets the start location, the
// entry effects and the opening story.
void JourneyController::enter_region(GameEngine& engine, Id region_id, bool entry_selected) {
  GameState& state = engine.state;
  JourneyState& journey = state.journey;
  const auto* region = engine.registry.find_as<RegionDefinition>(region_id);
  WF_CHECK(region != nullptr, "Unknown region: %s", region_id.str());
  // Copied now, because loading a record below replaces the region id while the last fact still
  // needs the old one.
  const Id previous_id = journey.region_id;
  const RegionDefinition* previous = current_region(engine);

  // Set only when an expedition region that was cleared leads on to its own successor. It has to
  // be worked out before the record is replaced, since clear_count belongs to the region being
  // left.
  Id chained;
  if (previous && previous->flow == RegionDefinition::Flow::EXPEDITION &&
      region_after(engine, previous_id) == region_id && journey.clear_count > 0)
    chained = previous_id;

  journey.archive_current();
  const Value* archived = journey.regions.find(region_id);
  const bool first = archived == nullptr;
  if (first) {
    // Loading the record of a default state resets everything kept per region, so nothing of the
    // previous region's progress leaks into the new one.
    const JourneyState fresh;
    const Err reset = journey.load_current(fresh.current_record());
    WF_CHECK(reset == Err::OK, "A fresh journey record does not load");
    journey.region_id = region_id;
    journey.previous_region = chained;
    journey.location_title = region->default_location_title;
    journey.location_text = region->default_location_text;
    journey.default_steps = region->default_steps;
    journey.remaining_steps = region->default_steps;
    journey.entry_level = state.level;
  } else {
    const Err loaded = archived->is_dict() ? journey.load_current(archived->as_dict()) : Err::INVALID_DATA;
    WF_CHECK(loaded == Err::OK, "The archived record of %s does not load", region_id.str());
    // A region left during its closing story or with no steps left is reopened with one step and
    // its boss on offer. With 0 steps settle() could start the boss as soon as the player
    // returned.
    if (journey.phase == Phase::NARRATIVE || journey.remaining_steps <= 0) {
      journey.remaining_steps = 1;
      journey.boss_available = true;
    }
  }
  journey.stage = region->stage;
  // A step still open in the loaded record is dropped; otherwise settle() would complete it in the
  // newly entered region.
  journey.pending_advance = false;
  journey.phase = Phase::TRAVEL;
  state.events.entry_selected = entry_selected;

  // A new stage begins on a return visit too, and statuses timed by stages expire with it.
  if (region->flow == RegionDefinition::Flow::EXPEDITION || region->stage > 0) {
    state.clock.begin(GameClock::Unit::STAGE);
    StatusRules::expire(engine, GameClock::Unit::STAGE);
  }

  // enter_location does nothing for the current location, so the id is copied and cleared first.
  // This way a return also restores the title and text, prunes the offers and publishes the fact,
  // with an empty previous location.
  const Id location = first ? region->start_location : journey.location_id;
  journey.location_id = Id();
  if (!location.empty()) enter_location(engine, location);

  EventOffers::after_region_change(engine);

  if (first) {
    EffectList entered = with_player_origin(region->entered(world_context(engine)));
    const Id opening =
        story_for(engine, &CharacterDefinition::opening_story_overrides, region_id, region->opening_story);
    // Pushed before the entry effects are enqueued, so the story opens after they have run.
    if (!opening.empty()) engine.push_task([&engine, opening] { offer_story(engine, opening); });
    engine.enqueue(entered);
  }

  if (first && region->stage > 0)
    publish_blank(engine, GameFact::STAGE_ENTERED,
                  Dict{{"actor_id", PLAYER}, {"region_id", region_id}, {"stage", region->stage}});
  publish_blank(engine, GameFact::OUTSIDE_ENTERED,
                Dict{{"actor_id", PLAYER},
                     {"region_id", region_id},
                     {"previous_region_id", previous_id},
                     {"first", first},
                     {"stage", region->stage}});
}

void JourneyController::enter_location(GameEngine& engine, Id location_id) {
  JourneyState& journey = engine.state.journey;
  const RegionDefinition* region = current_region(engine);
  const RegionLocation* location = nullptr;
  if (region) {
    auto found = region->locations.find(location_id);
    if (found != region->locations.end()) location = found->second.get();
  }
  WF_CHECK(location != nullptr, "Unknown location in %s: %s", journey.region_id.str(), location_id.str());
  // Staying in place is no visit: no fact is published and no offers are pruned.
  if (journey.location_id == location_id) return;
  const Id previous = journey.location_id;
  journey.location_id = location_id;
  journey.location_title = location->title;
  journey.location_text = location->text;

  std::vector<std::string>& visited = engine.state.history.visited_locations;
  // The region is part of the key, so equal location ids in two regions count as separate first
  // visits.
  const std::string key = journey.region_id.str() + "/" + location_id.str();
  const bool first = std::find(visited.begin(), visited.end(), key) == visited.end();
  if (first) visited.push_back(key);
  EventOffers::prune_unavailable(engine);
  publish_blank(engine, GameFact::LOCATION_ENTERED,
                Dict{{"actor_id", PLAYER},
                     {"region_id", journey.region_id},
                     {"location_id", location_id},
                     {"previous_location_id", previous},
                     {"first", first}});
}

// An entry still pending blocks the next step as an open event does.
bool JourneyController::can_advance(const GameEngine& engine) {
  const JourneyState& journey = engine.state.journey;
  return journey.phase == Phase::TRAVEL && journey.remaining_steps > 0 &&
         EventController::can_interact(engine) && !event_active(engine) &&
         !EventOffers::entry_pending(engine);
}

Err JourneyController::try_advance(GameEngine& engine) {
  if (!can_advance(engine)) return Err::UNAVAILABLE;
  if (Err code = engine.start_command(Id("advance")); code != Err::OK) return code;
  advance(engine);
  return Err::OK;
}

void JourneyController::advance(GameEngine& engine) {
  GameState& state = engine.state;
  JourneyState& journey = state.journey;
  // The summary of the last battle's rewards lasts until the next step begins.
  state.battle.reward_summary = Dict();
  WF_CHECK(journey.phase == Phase::TRAVEL && journey.remaining_steps > 0,
           "A journey step needs steps to travel");
  // One step moves three counters that can part later: added steps change only remaining_steps,
  // and a route shift changes route_steps and remaining_steps but never completed_steps.
  journey.remaining_steps -= 1;
  journey.completed_steps += 1;
  journey.route_steps += 1;
  // Stays set while the step's events and battles run; settle() takes it as the sign that a step
  // is waiting to be completed.
  journey.pending_advance = true;
  journey.nonboss_advances += 1;
  journey.advance_start_free_slots = InventoryRules::free_slots(engine);
  EffectRef cause = blank_cause();
  // Pushed before the fact is published, so the rules that answer ADVANCE_STARTED act before the
  // step itself runs.
  engine.push_task([&engine, cause] { RunStep::advance(engine, cause); });
  publish_blank(engine, GameFact::ADVANCE_STARTED, step_data(engine));
}

// Does at most one thing per call and returns true when it did, which lets the chain go round
// again; false means the journey has nothing to settle. The order counts: a dead player stops
// everything, and a fled stage boss is judged before the plain boss rule would return the player
// to travel.
bool JourneyController::settle(GameEngine& engine) {
  GameState& state = engine.state;
  JourneyState& journey = state.journey;
  if (journey.phase == Phase::INACTIVE) return false;
  const ActorState* player = state.find_actor(PLAYER);
  if (!player || !player->alive) {
    journey.phase = Phase::DEFEATED;
    return false;
  }
  if (settle_fled_stage_boss(engine)) return true;
  if (settle_boss(engine)) return true;
  if (journey.phase != Phase::TRAVEL) return false;
  if (RetraceController::ready(engine)) {
    RetraceController::apply(engine);
    return true;
  }
  if (journey.pending_advance) {
    // Cleared before anything is pushed, so the next round of the chain does not complete the same
    // step twice.
    journey.pending_advance = false;
    // The boss comes on offer once more steps are completed than the region gives by default: with
    // 10 default steps and some added, from the 11th on. An offer made earlier is kept.
    journey.boss_available = journey.boss_available || journey.completed_steps > journey.default_steps;
    // Runs after the answers to ADVANCE_COMPLETED, so steps added by them still count before the
    // boss is considered.
    engine.push_task([&engine] { after_step(engine); });
    publish_blank(engine, GameFact::ADVANCE_COMPLETED, step_data(engine));
    return true;
  }
  if (event_active(engine) || !EventController::can_interact(engine)) return false;
  // Reached with no step open, for instance after a milestone story has closed: the next due story
  // comes first, then the boss.
  if (offer_milestone(engine)) return true;
  if (journey.remaining_steps <= 0 && !boss_held_back(engine)) {
    start_boss(engine);
    return true;
  }
  return false;
}

void JourneyController::after_step(GameEngine& engine) {
  const RegionDefinition* region = current_region(engine);
  // Regions of the STORY flow are led by their stories and get no entry slots, milestones or boss
  // from a step.
  if (region && region->flow == RegionDefinition::Flow::STORY) return;
  engine.state.events.entry_selected = false;
  EventOffers::after_step(engine);
  // A story due on the last step goes before the boss; settle() starts the boss once the story is
  // over.
  if (offer_milestone(engine)) return;
  if (engine.state.journey.remaining_steps <= 0) start_boss(engine);
}

// Offers the first story that is due and not completed, one per call. It goes by route_steps, so a
// shift of the route can make a story due or put it off.
bool JourneyController::offer_milestone(GameEngine& engine) {
  const RegionDefinition* region = current_region(engine);
  if (!region) return false;
  for (const auto& [threshold, story] : region->milestone_stories) {
    // Relies on ascending thresholds: with stories at 5 and 10 and the route at 7, the search ends
    // at 10.
    if (threshold > engine.state.journey.route_steps) break;
    if (story_completed(engine, story)) continue;
    // A story that can no longer be offered is passed over: reporting it as
    // offered would keep the settle chain stepping with nothing changed.
    if (offer_story(engine, story)) return true;
  }
  return false;
}

// The boss may be challenged with steps still left; only its being on offer counts, not the
// remaining steps.
bool JourneyController::can_challenge_boss(const GameEngine& engine) {
  const JourneyState& journey = engine.state.journey;
  return journey.phase == Phase::TRAVEL && journey.boss_available && EventController::can_interact(engine) &&
         !event_active(engine);
}

Err JourneyController::challenge_boss(GameEngine& engine) {
  if (!can_challenge_boss(engine)) return Err::UNAVAILABLE;
  Err code = engine.start_command(Id("boss"));
  if (code == Err::OK) start_boss(engine);
  return code;
}

// Takes one of three ways: the rival's final duel in the character's finale region, the boss
// story, or the plain boss battle. The phase changes first, so that settle() waits for the outcome
// instead of starting the boss again.
void JourneyController::start_boss(GameEngine& engine) {
  GameState& state = engine.state;
  JourneyState& journey = state.journey;
  journey.phase = Phase::BOSS;
  journey.boss_available = false;
  // The slot is emptied, not removed, so the other entries keep their positions.
  for (std::string& slot : state.events.slots)
    if (slot == EventState::BOSS_ENTRY) slot.clear();
  const RegionDefinition* region = current_region(engine);
  WF_CHECK(region != nullptr, "The boss needs a region");
  const CharacterDefinition* character = player_character(engine);
  if (character && !character->rival_finale_region.empty() && character->rival_finale_region == region->id) {
    RivalRules::queue_final_duel(engine);
    return;
  }
  // The story is told only while the region has never been cleared; on later visits the battle is
  // queued directly.
  const Id story =
      story_for(engine, &CharacterDefinition::boss_story_overrides, region->id, region->boss_story);
  // A boss story past its appearance limit leaves the plain boss battle.
  if (story.empty() || journey.clear_count > 0 || !offer_story(engine, story))
    BattleStart::queue_start(engine, region->boss_id);
}

// Can be entered twice for one clear: the first call opens the character's clear story and stops,
// and a later one finds it completed and goes on.
void JourneyController::clear_region(GameEngine& engine) {
  JourneyState& journey = engine.state.journey;
  const RegionDefinition* region = current_region(engine);
  WF_CHECK(region != nullptr, "Clearing needs a region");
  const Id next = region_after(engine, region->id);
  const Id clear_story = story_for(engine, &CharacterDefinition::region_clear_stories, region->id, Id());
  if (!clear_story.empty() && !story_completed(engine, clear_story)) {
    // Set before the story is offered: outside TRAVEL and BOSS, settle() leaves the journey alone
    // while the story is open.
    journey.phase = Phase::NARRATIVE;
    // Past its appearance limit the story is not told and the clear goes on.
    if (offer_story(engine, clear_story)) return;
  }
  journey.phase = Phase::NARRATIVE;
  // A STORY region moves straight on, without clear effects, a raised clear_count or
  // STAGE_CLEARED.
  if (region->flow == RegionDefinition::Flow::STORY) {
    continue_to(engine, next);
    return;
  }
  EffectList effects;
  // The region's clear effects come with the first clear only. They run before finish_clear, so
  // clear_count is still 0 for them.
  if (journey.clear_count == 0) effects = with_player_origin(region->cleared(world_context(engine)));
  engine.push_task([&engine, next] { finish_clear(engine, next); });
  engine.enqueue(effects);
}

// Counts the clear before moving on, because enter_region links the next region to this one only
// when clear_count is above 0. The move is pushed first, so the answers to STAGE_CLEARED still
// find the cleared region in place.
void JourneyController::finish_clear(GameEngine& engine, Id next) {
  JourneyState& journey = engine.state.journey;
  journey.clear_count += 1;
  engine.push_task([&engine, next] { continue_to(engine, next); });
  publish_blank(engine, GameFact::STAGE_CLEARED,
                Dict{{"actor_id", PLAYER}, {"region_id", journey.region_id}});
  StatusRules::tick(engine, GameClock::Unit::STAGE, blank_cause());
}

void JourneyController::continue_to(GameEngine& engine, Id next) {
  const ActorState* player = engine.state.find_actor(PLAYER);
  // The effects of the clear may have killed the player; the run then stays here and settle()
  // marks it as defeated.
  if (!player || !player->alive) return;
  if (next.empty())
    engine.state.journey.phase = Phase::COMPLETE;
  else
    enter_region(engine, next);
}

// Ends the run in the current region whatever region would follow: the clear is counted and
// announced as in finish_clear, but continue_to is not called.
void JourneyController::complete_run(GameEngine& engine) {
  JourneyState& journey = engine.state.journey;
  journey.clear_count += 1;
  journey.phase = Phase::COMPLETE;
  publish_blank(engine, GameFact::STAGE_CLEARED,
                Dict{{"actor_id", PLAYER}, {"region_id", journey.region_id}});
  StatusRules::tick(engine, GameClock::Unit::STAGE, blank_cause());
}

// Ends the run without damage: the player is marked dead directly, and the fact reports the hp as
// they stand, which may be above 0.
void JourneyController::defeat_run(GameEngine& engine) {
  ActorState& player = engine.state.player();
  player.alive = false;
  engine.state.journey.phase = Phase::DEFEATED;
  publish_blank(engine, GameFact::DIED,
                Dict{{"actor_id", PLAYER}, {"killer_id", "enemy"}, {"hp", player.hp}});
}

// The character's override wins even when it is empty. An empty result, also given for an unknown
// region, makes continue_to complete the run.
Id JourneyController::region_after(const GameEngine& engine, Id region) {
  if (const CharacterDefinition* character = player_character(engine)) {
    auto found = character->next_region_overrides.find(region);
    if (found != character->next_region_overrides.end()) return found->second;
  }
  const auto* definition = engine.registry.find_as<RegionDefinition>(region);
  return definition ? definition->next_region : Id();
}

// Refused calls are passed over with a note and change nothing, so this can only lengthen the way;
// shift_route is what shortens it.
void JourneyController::add_steps(GameEngine& engine, int64_t count, const EffectRef& cause) {
  JourneyState& journey = engine.state.journey;
  if (journey.phase != Phase::TRAVEL) return engine.pass_over("Steps added outside travel");
  if (count < 0) return engine.pass_over(wf::printf_format("A negative number of steps added: %d", count));
  static const Id TRAVEL("travel");
  const InstanceRef source =
      cause && !cause->source_uid.empty() ? engine.state.find_instance(cause->source_uid) : nullptr;
  const ContentDefinition* definition = source ? engine.registry.find(source->definition_id) : nullptr;
  if (definition && definition->kind == ContentDefinition::Kind::TALENT &&
      std::find(definition->tags.begin(), definition->tags.end(), TRAVEL) != definition->tags.end()) {
    // Only steps from a talent tagged "travel" get the bonus, rounded down: 3 steps with a bonus
    // of 0.5 give 4.5, so 4 are added.
    const double bonus = engine.state.player().stats.value(Id("travel_step_bonus"));
    count = static_cast<int64_t>(std::floor(static_cast<double>(count) * (1.0 + bonus)));
  }
  journey.remaining_steps += count;
}

// Moves the position on the route and changes the remaining steps the opposite way. From route 3
// with 10 remaining, a shift of -5 stops at 0, a real change of -3, and leaves 13 remaining. From
// route 3 with 2 remaining, a shift of 4 gives route 7 and 0 remaining.
void JourneyController::shift_route(GameEngine& engine, int64_t steps, const EffectRef& cause) {
  JourneyState& journey = engine.state.journey;
  WF_CHECK(journey.phase == Phase::TRAVEL, "The route shifts only while travelling");
  const int64_t previous = journey.route_steps;
  journey.route_steps = std::max<int64_t>(0, previous + steps);
  journey.remaining_steps = std::max<int64_t>(0, journey.remaining_steps - (journey.route_steps - previous));
  // Reports the change that took place, -3 in the example above, not the one asked for.
  engine.publish(
      std::make_shared<GameFact>(GameFact::ROUTE_SHIFTED, Dict{{"actor_id", PLAYER},
                                                               {"previous", previous},
                                                               {"current", journey.route_steps},
                                                               {"steps", journey.route_steps - previous}}),
      cause);
}

// Counts at most one experience per completed step, and only from an active event that occupies an
// entry and is marked as counting. Any other call is ignored without a note.
void JourneyController::experience(GameEngine& engine, Id kind) {
  GameState& state = engine.state;
  JourneyState& journey = state.journey;
  if (journey.phase != Phase::TRAVEL || journey.experience_step == journey.completed_steps) return;
  const std::shared_ptr<EventInstance> active =
      state.events.active_uid.empty() ? nullptr : state.events.find(state.events.active_uid);
  const auto* event = active ? engine.registry.find_as<EventDefinition>(active->definition_id) : nullptr;
  if (!event || !event->occupies_entry || !event->counts_as_journey_experience) return;
  journey.experience_step = journey.completed_steps;
  // The list keeps each kind once, but the fact is published for a repeated kind as well, with
  // "first" false.
  const bool first =
      std::find(journey.experienced.begin(), journey.experienced.end(), kind) == journey.experienced.end();
  if (first) journey.experienced.push_back(kind);
  publish_blank(
      engine, GameFact::JOURNEY_EXPERIENCED,
      Dict{{"actor_id", PLAYER}, {"kind", kind}, {"first", first}, {"kinds", id_array(journey.experienced)}});
}

bool JourneyController::save_allowed(const GameEngine& engine) {
  return !RunController::is_finished(engine) && (at_region_start(engine) || can_save_after_level(engine));
}

// True before the first step of a staged region that was never cleared, with no battle pending or
// active. An EXPEDITION region needs no more; any other flow needs the event of
// region->opening_story active with no choice made in it yet.
bool JourneyController::at_region_start(const GameEngine& engine) {
  const GameState& state = engine.state;
  const JourneyState& journey = state.journey;
  if (journey.stage < 1 || journey.phase != Phase::TRAVEL || journey.completed_steps != 0 ||
      journey.clear_count != 0 || battle_pending_or_active(engine) || state.courtyard.previewing)
    return false;
  const RegionDefinition* region = current_region(engine);
  if (!region) return false;
  if (region->flow == RegionDefinition::Flow::EXPEDITION) return true;
  const std::shared_ptr<EventInstance> active =
      state.events.active_uid.empty() ? nullptr : state.events.find(state.events.active_uid);
  return active && active->definition_id == region->opening_story && active->choice_history.empty();
}

// Leaves the decision to the character's definition, asked with the player's own instance of it;
// without a character or that instance the answer is no.
bool JourneyController::can_save_after_level(const GameEngine& engine) {
  const GameState& state = engine.state;
  if (state.character_id.empty()) return false;
  const auto* character = engine.registry.find_as<CharacterDefinition>(state.character_id);
  const InstanceRef instance = state.find_owned(PLAYER, state.character_id);
  return character && instance && character->can_save_after_level(*instance, state.completed_steps);
}

// Connects the journey to the engine: two effect kinds and one step of the settle chain.
void register_journey_rules(EngineRules& rules) {
  rules.dispatch.set(RuleEffect::Kind::ADD_STEPS, [](GameEngine& engine, const EffectRef& effect) {
    JourneyController::add_steps(engine, effect->count, effect);
  });
  rules.dispatch.set(RuleEffect::Kind::SHIFT_ROUTE, [](GameEngine& engine, const EffectRef& effect) {
    // Tested here because shift_route treats a wrong phase as a broken check, while an effect that
    // comes at the wrong time should only be passed over.
    if (engine.state.journey.phase != Phase::TRAVEL) return engine.pass_over("A route shift outside travel");
    JourneyController::shift_route(engine, effect->count, effect);
  });
  rules.settle_chain.set(SettleChain::Step::JOURNEY, JourneyController::settle);
}

}  // namespace wf
