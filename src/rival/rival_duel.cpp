// The rival as the enemy of a duel: its build taken over from the record's
// checkpoint, its own wheel, and its recovery items before each turn.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "battle/action_metrics.h"
#include "battle/battle_end.h"
#include "battle/wheel_draw.h"
#include "content/kit/names.h"
#include "engine/game_engine.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/consumable_definition.h"
#include "model/contexts/rule_context.h"
#include "rival/rival_rules.h"
#include "rival/rival_state.h"
#include "run/item_use_controller.h"

namespace wf {
namespace {

using names::ENEMY;
using names::PLAYER;
using Unit = GameClock::Unit;

// An actor without a build counts as level 1.
int64_t build_level(const GameEngine& engine, Id actor) {
  const auto build = engine.build(actor);
  return build ? build->level : 1;
}

// The levels the rival's own talent held back on its journey return in the duel.
int64_t held_back_levels(GameEngine& rival) {
  // In its own run the rival is the player, so its talent and build are looked up under PLAYER,
  // although the duel places it as ENEMY.
  const auto* character = rival.registry.find_as<CharacterDefinition>(rival.state.character_id);
  if (!character || character->rival_talent.empty()) return 0;
  const auto build = rival.build(PLAYER);
  const InstanceRef talent = rival.state.find_owned(PLAYER, character->rival_talent);
  const ContentDefinition* definition = rival.registry.find(character->rival_talent);
  // The talent has to be owned as an instance, be part of the build and be known to the registry.
  // If one of these is missing, nothing was held back.
  if (!build || !build->has(character->rival_talent) || !talent || !definition) return 0;
  return definition->suppressed_levels(rival.context(*talent));
}

// Splits the rival's single loadout in two, keeping its order. An id the registry does not know as
// an action goes with the ordinary ones, where weights gives it zero.
void take_loadout(const GameEngine& rival, ActorState& enemy) {
  for (Id id : rival.state.loadout) {
    const auto* action = rival.registry.find_as<ActionDefinition>(id);
    const bool auxiliary = action && action->category == ActionDefinition::Category::AUXILIARY;
    (auxiliary ? enemy.passive_actions : enemy.actions).push_back(id);
  }
}

// The rival's order names its own uids, which mean nothing in the host run. Each is translated
// through the map from rival uid to copy uid, so the copies must exist first; an item without a
// copy is left out.
void take_item_order(GameState& host, const GameState& rival) {
  const Dict& copies = host.battle.rival_source_uids;
  for (const std::string& uid : rival.item_order) {
    const Value* copy = copies.find(uid);
    if (!copy || !copy->is_string()) continue;
    host.item_order.push_back(copy->as_string());
    host.note_order_appended(copy->as_string());
  }
}

// The rival counts its item cooldowns in its own spins, the enemy in enemy actions.
void take_item_cooldowns(GameState& host, const GameState& rival) {
  // Only the remaining wait is carried over. An item ready at spin 43 when the rival stands at
  // spin 40 has 3 to go; if the host's clock shows 10 enemy actions, it becomes ready at 13.
  const int64_t spins = rival.clock.current(Unit::SPIN);
  const int64_t actions = host.clock.current(Unit::ENEMY_ACTION);
  for (const auto& [id, tick] : rival.item_ready_at) {
    if (!id.is_string() || !tick.is_number()) continue;
    const int64_t remaining = static_cast<int64_t>(tick.as_real()) - spins;
    if (remaining > 0) host.battle.enemy_item_ready_at.set(Id(id.as_string()), actions + remaining);
  }
}

bool recovers(const ConsumableDefinition& item, const char* resource) {
  return std::any_of(item.recovery_resources.begin(), item.recovery_resources.end(),
                     [&](Id id) { return id.str() == resource; });
}

// The starting rank lies below that of every item that helps, so the first usable one is always
// taken.
struct Candidate {
  InstanceRef instance;
  std::pair<int, int> rank{-1, -1};
};

// The best usable recovery item for what is low; ties keep the earlier one.
Candidate best_recovery_item(GameEngine& engine, const std::set<std::string>& tried, bool low_hp, bool low_mp) {
  Candidate best;
  for (const InstanceRef& instance : engine.state.owned_instances()) {
    if (instance->owner_id != ENEMY || tried.contains(instance->uid)) continue;
    const auto* item = engine.registry.find_as<ConsumableDefinition>(instance->definition_id);
    if (!item || !RivalRules::is_battle_recovery_item(*item)) continue;
    const bool hp = low_hp && recovers(*item, "hp");
    const bool mp = low_mp && recovers(*item, "mp");
    if (!hp && !mp) continue;
    // What is restored comes before quality. With both low, an item for both scores 3, one for HP
    // alone 2 and one for MP alone 1, so a poor HP item beats a fine MP item. If only MP is low,
    // an item for both scores just 1.
    const std::pair<int, int> rank{2 * hp + mp, static_cast<int>(item->item_quality)};
    // Availability is asked only of an item that would take the lead; if it is refused, the
    // previous best stands.
    if (rank > best.rank && ItemUseController::availability(engine, instance->uid, ENEMY) == Err::OK)
      best = {instance, rank};
  }
  return best;
}

// A battle record from before the rival's items were copied gets its recovery items now.
void load_recovery_items(GameEngine& engine) {
  // On failure the loaded flag stays unset and the error message is what tells use_recovery_items
  // to stop.
  const std::unique_ptr<GameEngine> rival = rival_state::committed_rival(engine);
  if (!rival) return engine.fail("无法恢复对手的出战构筑");
  for (const InstanceRef& instance : rival->state.owned_instances()) {
    const ContentDefinition* definition = engine.registry.find(instance->definition_id);
    if (!instance->owned_by(PLAYER) || !definition || !RivalRules::is_battle_recovery_item(*definition))
      continue;
    const std::string uid = rival_state::copy_to_enemy(engine.state, *instance);
    engine.state.item_order.push_back(uid);
    engine.state.note_order_appended(uid);
  }
  // Set once the copies are made, so that the next turn does not copy the same items again.
  engine.state.battle.rival_potions_loaded = true;
  engine.rebuild();
}

}  // namespace

// Fills the enemy from a separate engine that lives only as long as this call, hence the cloned
// stats and copied instances. If that engine cannot be had, the enemy is left untouched.
void RivalRules::adopt(GameEngine& engine, ActorState& enemy) {
  const std::unique_ptr<GameEngine> loaded = rival_state::committed_rival(engine);
  if (!loaded) return engine.fail("无法恢复对手的出战构筑");
  GameEngine& rival = *loaded;
  const ActorState& self = rival.state.player();
  enemy.stats = self.stats.clone();
  enemy.build_character_id = self.definition_id;
  enemy.body_id = self.body_id;
  enemy.baked_attributes = self.baked_attributes;
  // The offset counts from level 1: a rival at level 12 with 2 levels held back gets 11 + 2 = 13.
  enemy.level_offset = rival.state.level - 1 + held_back_levels(rival);
  enemy.gold = self.gold;
  GameState& state = engine.state;
  // The battle keeps its own history because claims made during the duel are compared with the
  // rival's at the end, in duel_result.
  state.battle.rival_history = rival.state.history;
  state.battle.rival_luck_values = rival.state.luck_values;
  take_loadout(rival, enemy);
  for (const InstanceRef& instance : rival.state.owned_instances())
    if (instance->owner_id == PLAYER) rival_state::copy_to_enemy(state, *instance);
  // Has to follow the copying above, which gives the items their uids in the host run.
  take_item_order(state, rival.state);
  take_item_cooldowns(state, rival.state);
  // Keeps use_recovery_items from loading the items a second time, and lets duel_result send the
  // cooldowns back.
  state.battle.rival_potions_loaded = true;
}

// Decides who moves first by a draw weighted with the build levels: a player at level 6 against a
// rival at level 4 gives weights 6 and 4. The weights are stored in the draw beside its result.
Dict RivalRules::opening(GameEngine& engine) {
  // The floor keeps the rival's segment on the wheel even if its build level is zero or less.
  const std::vector<double> weights = {static_cast<double>(build_level(engine, PLAYER)),
                                       std::max<double>(1.0, static_cast<double>(build_level(engine, ENEMY)))};
  Dict draw = WheelDraw::draw_segment({PLAYER, ENEMY}, weights, engine.rng);
  draw.set(names::WEIGHTS, Array{weights[0], weights[1]});
  engine.state.battle.rival_enemy_first = draw.at(names::ID).as_string() == ENEMY.str();
  return draw;
}

// Returns one weight per enemy action, in the same order, since enemy_spin pairs the two lists by
// position. An unknown action therefore gets 0.0 instead of being skipped, which would shift all
// later weights.
std::vector<double> RivalRules::weights(GameEngine& engine) {
  const ActorState* enemy = engine.state.find_actor(ENEMY);
  if (!enemy) return {};
  std::vector<double> weights;
  weights.reserve(enemy->actions.size());
  for (Id id : enemy->actions) {
    const auto* action = engine.registry.find_as<ActionDefinition>(id);
    weights.push_back(action ? ActionMetrics::stat_weight(enemy->stats, *action, ENEMY) : 0.0);
  }
  return WheelDraw::finite_weights(std::move(weights));
}

// Spins with the host run's generator, so each call advances it. The weights are computed once, so
// those recorded are those drawn with.
Dict RivalRules::enemy_spin(GameEngine& engine) {
  const std::vector<double> drawn = weights(engine);
  Dict draw = WheelDraw::draw_segment(engine.state.actor(ENEMY).actions, drawn, engine.rng);
  // An empty id means the draw landed on no action, and then the overlays cannot invert it.
  const bool landed = !draw.at(names::ID).as_string().empty();
  draw.set(names::INVERTED, landed && WheelDraw::covered(engine.state.battle.wheel_overlays, ENEMY,
                                                         draw.at(names::POINT).as_real()));
  draw.set(names::WEIGHTS, Array(drawn.begin(), drawn.end()));
  return draw;
}

// Uses one item at a time and calls itself again when that use is done, with tried growing along
// the way. It calls next when nothing more can be done, but not once the battle is over or the
// items failed to load.
void RivalRules::use_recovery_items(GameEngine& engine, std::function<void()> next, std::set<std::string> tried) {
  if (BattleEnd::finish_if_needed(engine)) return;
  if (!engine.state.battle.rival_potions_loaded) {
    load_recovery_items(engine);
    if (!engine.error_message.empty()) return;
  }
  const ActorState& enemy = engine.state.actor(ENEMY);
  // Low means strictly below half: with a maximum of 200, 99 is low and 100 is not.
  const bool low_hp = enemy.hp < 0.5 * enemy.stats.value(names::HP_MAX);
  const bool low_mp = enemy.mp < 0.5 * enemy.stats.value(names::MP_MAX);
  if (!low_hp && !low_mp) return next();
  const Candidate best = best_recovery_item(engine, tried, low_hp, low_mp);
  if (best.instance) {
    // These values are copied because the callback compares against them after the use, when the
    // stack may have shrunk or gone.
    const std::string uid = best.instance->uid;
    const int64_t quantity = best.instance->quantity;
    const double hp = enemy.hp;
    const double mp = enemy.mp;
    // An item that restored nothing is not tried again this turn.
    auto after_use = [&engine, next, tried, uid, quantity, hp, mp]() mutable {
      const InstanceRef used = engine.state.find_instance(uid);
      const ActorState& now = engine.state.actor(ENEMY);
      // Marked as tried if the quantity did not drop or neither HP nor MP rose; otherwise the same
      // item would be chosen again without end. A stack going from 3 to 2 while HP rises from 40
      // to 70 stays eligible.
      if (used && (used->quantity == quantity || (now.hp <= hp && now.mp <= mp))) tried.insert(uid);
      use_recovery_items(engine, std::move(next), std::move(tried));
    };
    // Once the use is accepted, the callback carries the turn on, so next must not be called here
    // as well. A refused use falls through to next, which is still intact because the callback
    // captured a copy.
    if (ItemUseController::enemy_use(engine, uid, std::move(after_use)) == Err::OK) return;
  }
  next();
}

}  // namespace wf
