// After a duel, what the rival underwent as the enemy goes back into its own
// run: a diff against the record's checkpoint, sent as one recorded command.
#include <memory>
#include <string>
#include <vector>

#include "content/kit/names.h"
#include "engine/game_engine.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/item_definition.h"
#include "platform/printf_format.h"
#include "rival/rival_rules.h"
#include "rival/rival_simulator.h"
#include "rival/rival_state.h"

namespace wf {
namespace {

using names::ENEMY;
using names::PLAYER;
using Unit = GameClock::Unit;

// The keys whose values differ between the two records, with b's values.
template <size_t N>
Dict changed_keys(const Value& a, const Value& b, const std::array<const char*, N>& keys) {
  Dict changed;
  for (const char* key : keys) {
    const Value* before = a.as_dict().find(key);
    const Value* after = b.as_dict().find(key);
    if (after && (!before || !(*before == *after))) changed.set(key, *after);
  }
  return changed;
}

// A battle record without the uid map: the copies were numbered in the
// rival's order from where the copy of its character stands.
void rebuild_uid_map(GameState& host, const GameState& rival) {
  std::vector<InstanceRef> owned;
  for (const InstanceRef& instance : rival.owned_instances())
    if (instance->owner_id == PLAYER) owned.push_back(instance);
  const Id character = host.actor(ENEMY).build_character_id;
  const InstanceRef own = host.find_owned(ENEMY, character);
  for (size_t p = 0; p < owned.size() && own; ++p) {
    if (owned[p]->definition_id != character) continue;
    for (size_t i = 0; i < owned.size(); ++i)
      host.battle.rival_source_uids.set(
          owned[i]->uid, wf::printf_format("i%08lld", static_cast<long long>(own->order - p + i)));
    return;
  }
}

bool permanently_defeated(const GameEngine& engine) {
  const GameState& state = engine.state;
  const auto* character = engine.registry.find_as<CharacterDefinition>(state.character_id);
  if (state.battle.winner() != PLAYER || !character || character->duel_talent.empty()) return false;
  const InstanceRef talent = state.find_owned(PLAYER, character->duel_talent);
  const Value* defeats = talent ? talent->progress.find(RivalRules::DEFEATS_KEY) : nullptr;
  return defeats && defeats->is_number() && defeats->as_real() >= RivalRules::PERMANENT_DEFEAT_COUNT;
}

Dict source_changes(const GameEngine& engine, const GameState& rival) {
  const GameState& state = engine.state;
  Dict sources;
  for (const InstanceRef& instance : rival.instances) {
    const Value* uid = state.battle.rival_source_uids.find(instance->uid);
    if (!uid || !uid->is_string()) continue;
    const InstanceRef copy = state.find_instance(uid->as_string());
    if (!copy) {
      // Only spent or lost items and talents leave; a vanished action copy stays.
      const ContentDefinition* definition = engine.registry.find(instance->definition_id);
      if (definition && (dynamic_cast<const ItemDefinition*>(definition) ||
                         definition->kind == ContentDefinition::Kind::TALENT))
        sources.set(instance->uid, Value());
      continue;
    }
    Dict changed = changed_keys(instance->to_record(), copy->to_record(), RivalRules::SOURCE_DIFF_KEYS);
    if (!changed.empty()) sources.set(instance->uid, std::move(changed));
  }
  return sources;
}

void history_changes(const GameState& state, const GameState& rival, Dict& result) {
  const ActorState* self = rival.find_actor(PLAYER);
  const ActorState& enemy = state.actor(ENEMY);
  if (self) {
    Dict stats = changed_keys(self->stats.to_record(), enemy.stats.to_record(), RivalRules::STAT_DIFF_KEYS);
    if (!stats.empty()) result.set("stats", std::move(stats));
    if (enemy.gold != self->gold) result.set("gold", enemy.gold);
  }
  const Dict& claimed = state.battle.rival_history->claimed_rewards;
  if (!(Value(claimed) == Value(rival.history.claimed_rewards))) result.set("claimed_rewards", claimed);
}

// The enemy actions still to wait become spins still to wait. Entries the
// duel did not touch stay as they were, so an untouched rival sends nothing.
void cooldown_changes(const GameState& state, const GameState& rival, Dict& result) {
  const int64_t actions = state.clock.current(Unit::ENEMY_ACTION);
  const int64_t spins = rival.clock.current(Unit::SPIN);
  Dict ready = rival.item_ready_at;
  for (const auto& [id, tick] : state.battle.enemy_item_ready_at) {
    const int64_t remaining = tick - actions;
    if (remaining > 0) {
      ready.set(id.str(), spins + remaining);
    } else if (const Value* before = ready.find(id.str());
               before && before->is_number() && before->as_real() > static_cast<double>(spins)) {
      ready.erase(id.str());
    }
  }
  if (!(Value(ready) == Value(rival.item_ready_at))) result.set("item_ready_at", std::move(ready));
}

}  // namespace

Dict RivalRules::duel_result(GameEngine& engine) {
  // Without a rival run there is nothing to send the result to.
  if (!engine.state.rival.get().find("checkpoint")) return Dict();
  const std::unique_ptr<GameEngine> loaded = rival_state::committed_rival(engine);
  if (!loaded) {
    engine.fail("无法恢复对手旅途以结算对决");
    return Dict();
  }
  const GameState& rival = loaded->state;
  GameState& state = engine.state;
  BattleState& battle = state.battle;
  if (battle.rival_source_uids.empty() && battle.rival_history) rebuild_uid_map(state, rival);
  Dict result;
  if (permanently_defeated(engine)) result.set("permanent_defeat", true);
  if (Dict sources = source_changes(engine, rival); !sources.empty()) result.set("sources", std::move(sources));
  if (battle.rival_history) history_changes(state, rival, result);
  if (battle.rival_potions_loaded) cooldown_changes(state, rival, result);
  return result;
}

void RivalRules::settle_duel(GameEngine& engine) {
  const Dict result = duel_result(engine);
  if (!result.empty() && engine.error_message.empty() && engine.rival_simulator)
    engine.rival_simulator->apply_duel_result(engine, result);
}

}  // namespace wf
