#include "run/run_controller.h"

#include "engine/content_executor.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "model/definitions/character_definition.h"

namespace wf {
namespace {

const Id PLAYER("player");
// The progress key under which a duel talent counts the won duel stories.
const Id DEFEATS_KEY("defeats");

const ContentInstance* held_instance(const GameState& state, Id id) {
  for (const InstanceRef& instance : state.instances) {
    if (instance->owner_id != PLAYER || instance->definition_id != id) continue;
    if (instance->location == ContentInstance::Location::OWNED ||
        instance->location == ContentInstance::Location::DORMANT)
      return instance.get();
  }
  return nullptr;
}

}  // namespace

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
  if (!state.rival_simulation) {
    const auto& stories = engine.rules().seams.rival_story_count;
    effect->parameters.set(DEFEATS_KEY, stories ? stories(engine) : 0);
  }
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
  const ActorState* player = engine.state.find_actor(PLAYER);
  return player && !player->alive;
}

}  // namespace wf
