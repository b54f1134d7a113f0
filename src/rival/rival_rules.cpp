/*
 * Decides when the host's journey stops for the rival: a clash story, the duel that follows it,
 * the story told after a victory, and the finale at the end. Everything hangs on settle, which the
 * settle chain calls repeatedly; a call takes the next due step and returns true, or returns false
 * when there is nothing to do. What has to survive between calls is kept in the rival record, as
 * the open duel, the stories already fought and the finale's flags. Duels and the finale also wait
 * for the simulator to catch up.
 */
#include "rival/rival_rules.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "battle/battle_start.h"
#include "content/kit/names.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/consumable_definition.h"
#include "model/records/encounter_rules.h"
#include "rival/rival_simulator.h"
#include "run/event_offers.h"
#include "run/journey_state.h"
#include "run/reward_controller.h"

namespace wf {
namespace {

using Phase = JourneyState::Phase;

// A missing key or a value of another type reads as false.
bool flag(const GameState& state, const char* key) {
  const Value* found = state.rival.get().find(key);
  return found && found->is_bool() && found->as_bool();
}

// The record is taken out, edited and put back whole, so an edit must work on the dict it is
// handed and not on state.rival.
void edit_record(GameState& state, const std::function<void(Dict&)>& edit) {
  Dict record = state.rival.take();
  edit(record);
  state.rival = std::move(record);
}

bool fought(const GameState& state, Id story) {
  const Value* stories = state.rival.get().find("fought_stories");
  if (!stories || !stories->is_array()) return false;
  const Array& list = stories->as_array();
  return std::any_of(list.begin(), list.end(),
                     [&](const Value& id) { return id.is_string() && id.as_string() == story.str(); });
}

// A story still being told counts like a finished one.
bool open_or_completed(const GameState& state, Id story) {
  if (state.events.completed.contains(story.str())) return true;
  const auto active = state.events.find(state.events.active_uid);
  return active && active->definition_id == story;
}

// The clash story due at this point of the journey, by total steps first.
Id due_story(const GameState& state, const CharacterDefinition& character) {
  // Both lookups need an exact match, so a story is due only while the journey stands on that very
  // step. If both tables name one, the total step count wins.
  if (auto at = character.rival_stories_by_step.find(state.completed_steps);
      at != character.rival_stories_by_step.end())
    return at->second;
  const auto at = character.rival_stories_by_stage_step.find({state.journey.stage, state.journey.completed_steps});
  return at != character.rival_stories_by_stage_step.end() ? at->second : Id();
}

// Without a simulator there is nothing to wait for.
bool catching_up(GameEngine& engine) {
  return engine.rival_simulator && engine.rival_simulator->settle(engine);
}

// A duel is finished only when it is neither being fought nor still queued; until then this
// returns false and settle starts nothing new.
bool settle_finished_duel(GameEngine& engine) {
  GameState& state = engine.state;
  if (state.battle.is_active() || state.pending_encounter.rival_duel) return false;
  // Copied, because the next line erases the entry it comes from. The erasing keeps a later call
  // from settling the same duel twice.
  const Value duel = *state.rival.get().find("duel");
  edit_record(state, [](Dict& record) { record.erase("duel"); });
  const Value* story = duel.is_dict() ? duel.as_dict().find("victory_story") : nullptr;
  if (state.battle.outcome == BattleOutcome::VICTORY && story && story->is_string())
    EventOffers::offer(engine, Id(story->as_string()), true);
  return true;
}

// Anything still open holds back new stories and duels, as does the player's death.
bool play_blocked(const GameEngine& engine) {
  const GameState& state = engine.state;
  return !state.player().alive || state.battle.is_active() || !state.pending_battle.empty() ||
         !state.events.active_uid.empty() || state.draw.blocks_play() || RewardController::has_pending(engine);
}

// The flags change before the offer, so a finale that cannot be told is passed over once and not
// tried again. final_queued also stops settle from queueing the final duel anew.
bool offer_finale(GameEngine& engine, const CharacterDefinition& character) {
  if (catching_up(engine)) return true;
  edit_record(engine.state, [](Dict& record) {
    record.erase("final_waiting");
    record.set("final_queued", true);
  });
  if (EventOffers::offer(engine, character.rival_finale_story, true).empty())
    engine.pass_over("A finale story that cannot be told: " + character.rival_finale_story.str());
  return true;
}

// The story is noted as fought before the battle is queued: the journey will still stand on the
// same step afterwards, and the duel would otherwise start again.
void queue_story_duel(GameEngine& engine, const CharacterDefinition& character, Id story) {
  edit_record(engine.state, [&](Dict& record) {
    Value* stories = record.find("fought_stories");
    Array list = stories && stories->is_array() ? stories->as_array() : Array();
    list.emplace_back(story.str());
    record.set("fought_stories", std::move(list));
    Dict duel{{"final", false}};
    if (auto victory = character.duel_victory_stories.find(story); victory != character.duel_victory_stories.end())
      duel.set("victory_story", victory->second.str());
    record.set("duel", std::move(duel));
  });
  // Neither side's rules offer a way out for the player: no escape, no rewards, and defeat is
  // death.
  EncounterRules encounter;
  encounter.rival_duel = true;
  encounter.allow_escape = false;
  encounter.allow_forced_player_escape = false;
  encounter.grant_rewards = false;
  encounter.player_defeat = EncounterRules::Defeat::DEATH;
  BattleStart::queue_start(engine, names::RIVAL_ENEMY, true, false, encounter);
}

}  // namespace

bool RivalRules::suppressed(Kind kind) {
  return std::find(SUPPRESSED_EFFECT_KINDS.begin(), SUPPRESSED_EFFECT_KINDS.end(), kind) !=
         SUPPRESSED_EFFECT_KINDS.end();
}

// Only items that need no chosen target qualify, since the rival uses them by uid alone.
bool RivalRules::is_battle_recovery_item(const ContentDefinition& definition) {
  const auto* consumable = dynamic_cast<const ConsumableDefinition*>(&definition);
  return consumable && !consumable->passive && consumable->usable_in_battle &&
         consumable->target == ConsumableDefinition::Target::NONE && !consumable->recovery_resources.empty();
}

// Counts by the victory stories, so a clash that was fought but not won adds nothing.
int64_t RivalRules::story_count(const GameState& state, const CharacterDefinition& character) {
  int64_t count = 0;
  for (const auto& [clash, victory] : character.duel_victory_stories) count += open_or_completed(state, victory);
  return count;
}

// Leaving the COMPLETE phase keeps settle from coming here again. A simulated rival only reports
// that it is ready, while a host run is marked as waiting, which settle answers with the finale.
void RivalRules::queue_final_duel(GameEngine& engine) {
  GameState& state = engine.state;
  state.journey.phase = Phase::NARRATIVE;
  const char* key = state.rival_simulation ? "final_ready" : "final_waiting";
  edit_record(state, [key](Dict& record) { record.set(key, true); });
}

bool RivalRules::settle(GameEngine& engine) {
  GameState& state = engine.state;
  if (!state.rival.get().find("seed")) return false;
  // Comes before the check for open play, so a finished duel is closed even if the player died in
  // it.
  if (state.rival.get().find("duel")) return settle_finished_duel(engine);
  if (play_blocked(engine)) return false;
  const auto* character = engine.registry.find_as<CharacterDefinition>(state.character_id);
  if (!character) return false;
  // A character without a finale story ends its journey without the final duel.
  if (state.journey.phase == Phase::COMPLETE && !flag(state, "final_queued") &&
      !character->rival_finale_story.empty())
    queue_final_duel(engine);
  // The call above may have just set this flag, so the finale can be offered in the same pass.
  if (flag(state, "final_waiting")) return offer_finale(engine, *character);
  const Id story = due_story(state, *character);
  if (state.journey.phase != Phase::TRAVEL || story.empty() || fought(state, story)) return false;
  // A story that can no longer be told leaves its duel unfought.
  if (!state.events.completed.contains(story.str())) return !EventOffers::offer(engine, story, true).empty();
  // The enemy is built from the rival's committed run, so the duel waits until the simulator has
  // nothing left to settle.
  if (catching_up(engine)) return true;
  queue_story_duel(engine, *character, story);
  return true;
}

void register_rival_rules(EngineRules& rules) {
  rules.settle_chain.set(SettleChain::Step::RIVAL_RULES, RivalRules::settle);
}

}  // namespace wf
