/*
 * Starts a run and keeps the talent tied to rivals in the player's hands. start validates, opens
 * the command, pushes finish_start and then enqueues the starting effects; what is queued last
 * runs first, so finish_start finds the character and its items already acquired.
 * rival_talent_grant decides what is due without changing the state, and grant_rival_talent and
 * restore_rival_talent differ in when they ask and how they deliver it. A character id in the
 * state is the sign that a run has begun.
 */
#include "run/run_controller.h"

#include <algorithm>
#include <string>

#include "battle/loadout_controller.h"
#include "content/kit/names.h"
#include "engine/content_executor.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/item_definition.h"
#include "platform/check.h"
#include "rival/rival_rules.h"
#include "run/draw_controller.h"
#include "run/event_offers.h"
#include "run/inventory_rules.h"
#include "run/journey_controller.h"

namespace wf {
namespace {

using names::PLAYER;
// The progress key under which a duel talent counts the won duel stories.
const Id DEFEATS_KEY("defeats");

// Finds a copy that the player owns or holds dormant; an instance at another location does not
// count. The raw pointer does not keep the instance alive, so use it at once.
const ContentInstance* held_instance(const GameState& state, Id id) {
  for (const InstanceRef& instance : state.instances) {
    if (instance->owner_id != PLAYER || instance->definition_id != id) continue;
    if (instance->location == ContentInstance::Location::OWNED ||
        instance->location == ContentInstance::Location::DORMANT)
      return instance.get();
  }
  return nullptr;
}

bool listed(const std::vector<Id>& ids, Id id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// A character with its own list of opening talents accepts just those. Without a list, the talent
// must be in the draw pool and must not be part of the starting content.
bool opening_talent_allowed(const GameEngine& engine, const CharacterDefinition& character, Id talent) {
  if (!character.opening_talents.empty()) return listed(character.opening_talents, talent);
  return listed(DrawController::pool(engine, true), talent) && !listed(character.starting_content, talent);
}

}  // namespace

Err RunController::start(GameEngine& engine, Id character_id, Id opening_talent) {
  GameState& state = engine.state;
  if (!state.character_id.empty()) return Err::IN_USE;
  const auto* character = engine.registry.find_as<CharacterDefinition>(character_id);
  if (!character) return Err::INVALID_PARAMETER;
  // An empty talent means that none was chosen: it skips this test and is stored as it is.
  if (!opening_talent.empty() && !opening_talent_allowed(engine, *character, opening_talent))
    return Err::INVALID_PARAMETER;
  if (Err code = engine.start_command(Id("start")); code != Err::OK) return code;

  state.set_gold(character->starting_gold);
  state.draw.opening_talent = opening_talent;
  // Taken after start_command, so the text holds the generator's state as the command left it. A
  // rival simulation, or a character without a rival, keeps no seed here.
  if (!state.rival_simulation && !character->rival_character.empty())
    state.draw.sequence_seed = std::to_string(engine.rng.state());
  // Pushed before the effects are enqueued so that it runs after them. The definition is captured
  // by pointer and must live until the task has run.
  engine.push_task([&engine, character] { finish_start(engine, *character); });
  EffectList effects = starting_effects(*character, engine.registry);
  GameEngine::assign_origin(effects, "", PLAYER, {});
  engine.enqueue(effects);
  return Err::OK;
}

EffectList RunController::starting_effects(const CharacterDefinition& character,
                                           const ContentRegistry& registry) {
  EffectList effects{RuleEffect::acquire(character.id)};
  for (Id action : character.starting_actions) effects.push_back(RuleEffect::acquire(action));
  for (const StartingItem& item : character.starting_items) {
    WF_CHECK(item.quantity > 0, "Starting item %s needs a quantity above 0", item.definition_id.str());
    const auto* definition = registry.find_as<ItemDefinition>(item.definition_id);
    // A stackable item comes as one effect with the full quantity, another item as single units: a
    // quantity of 3 gives one effect of 3, or three effects of 1. An id not found as an item also
    // goes unit by unit.
    if (definition && definition->stackable) {
      effects.push_back(RuleEffect::receive_item(item.definition_id, item.quantity, item.equipped));
      continue;
    }
    for (int64_t i = 0; i < item.quantity; ++i)
      effects.push_back(RuleEffect::receive_item(item.definition_id, 1, item.equipped));
  }
  return effects;
}

void RunController::finish_start(GameEngine& engine, const CharacterDefinition& character) {
  GameState& state = engine.state;
  state.courtyard.definition_id = character.courtyard_id;
  state.draw.chances += character.starting_draw_chances;
  // The loadout comes before the capacity test and the refill, because both read the player's
  // stats as the loadout leaves them.
  const std::vector<std::string> errors =
      LoadoutController::apply_loadout(engine, character.starting_loadout);
  if (!errors.empty()) {
    std::string message;
    for (size_t i = 0; i < errors.size(); ++i) message += (i ? "\n" : "") + errors[i];
    WF_CHECK(false, "%s", message);
  }
  ActorState& player = state.player();
  WF_CHECK(InventoryRules::used_space(engine) <= player.stats.value(Id("inventory_slots")),
           "Starting inventory exceeds capacity");
  player.hp = player.stats.value(Id("hp_max"));
  player.mp = player.stats.value(Id("mp_max"));
  // A maximum of 0 hit points leaves the player not alive, which is_finished takes for the end of
  // the run.
  player.alive = player.hp > 0;
  if (!character.starting_region.empty()) JourneyController::enter_region(engine, character.starting_region);
  if (!character.opening_event.empty()) EventOffers::offer(engine, character.opening_event, true);
  // An opening event replaces the draw that a list of opening talents would bring, unless
  // opening_search asks for the draw as well.
  if (character.opening_search || (character.opening_event.empty() && !character.opening_talents.empty()))
    DrawController::start_opening_draw(engine);
}

bool RunController::beast(const GameEngine& engine) {
  const GameState& state = engine.state;
  if (state.character_id.empty()) return false;
  const auto* character = engine.registry.find_as<CharacterDefinition>(state.character_id);
  if (!character) return false;
  const InstanceRef instance = state.find_owned(PLAYER, state.character_id);
  return instance && character->is_beast(*instance);
}

EffectRef RunController::rival_talent_grant(const GameEngine& engine) {
  const GameState& state = engine.state;
  if (state.character_id.empty()) return nullptr;
  const auto* character = engine.registry.find_as<CharacterDefinition>(state.character_id);
  if (!character) return nullptr;
  const Id talent = state.rival_simulation ? character->rival_talent : character->duel_talent;
  if (talent.empty()) return nullptr;
  // The build counts only owned content; a dormant copy is held all the same,
  // or the grant would be due again at every settle.
  std::shared_ptr<const BuildSnapshot> build = engine.build(PLAYER);
  if ((build && build->has(talent)) || held_instance(state, talent)) return nullptr;
  EffectRef effect = RuleEffect::acquire(talent);
  // A duel talent starts out with the number of duel stories already won; the rival's own talent
  // gets no such parameter.
  if (!state.rival_simulation) {
    effect->parameters.set(DEFEATS_KEY, RivalRules::story_count(state, *character));
  }
  // The list is temporary but shares the effect, so the origin written through it stays on the
  // effect that is returned.
  GameEngine::assign_origin({effect}, "", PLAYER, {});
  return effect;
}

bool RunController::grant_rival_talent(GameEngine& engine) {
  EffectRef effect = rival_talent_grant(engine);
  if (!effect) return false;
  engine.enqueue({effect});
  return true;
}

bool RunController::restore_rival_talent(GameEngine& engine) {
  GameState& state = engine.state;
  if (state.rival_simulation || is_finished(engine)) return false;
  EffectRef effect = rival_talent_grant(engine);
  if (!effect) return false;
  ContentExecutor::acquire(engine, effect, false, false);
  return true;
}

bool RunController::is_finished(const GameEngine& engine) {
  const JourneyState::Phase phase = engine.state.journey.phase;
  if (phase == JourneyState::Phase::COMPLETE || phase == JourneyState::Phase::DEFEATED) return true;
  // A player actor that does not exist is not a dead one: the phase alone decides then.
  const ActorState* player = engine.state.find_actor(PLAYER);
  return player && !player->alive;
}

}  // namespace wf
