// An enemy: rank, level, actions in intent order, passive actions, rewards,
// sounds, later phases and the battle hooks. Per-battle state lives in the
// enemy actor and in the progress of its definition instance ("actions_used").
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "model/definitions/actor_definition.h"
#include "model/values/battle_outcome.h"

namespace wf {

struct WorldContext;

class EnemyDefinition : public ActorDefinition {
 public:
  // Stored as ordinals: never reorder.
  enum class Rank : uint8_t { WEAK, STRONG, ELITE, BOSS };
  static constexpr int RANK_COUNT = 4;
  static constexpr std::array<const char*, RANK_COUNT> RANK_NAMES = {"弱敌", "强敌", "精英", "首领"};

  EnemyDefinition();

  int64_t level = 1;
  bool possessable = true;
  Rank rank = Rank::WEAK;
  std::vector<Id> actions;  // intent order
  std::vector<Id> passive_actions;
  Id next_phase_id;  // takes over when this one dies while the player lives
  Id encounter_id;   // the enemy that stands for the whole encounter
  std::string illustration;
  Id hit_sound;
  Id hit_sound_role;
  Id death_sound = "combat.body_fall";
  double reward_gold = 0.0;
  Id defeat_milestone;
  std::vector<std::pair<Id, int64_t>> reward_items;  // item id -> count, in reward order
  double experience_coefficient = 20.0;
  bool picks_best_action = false;
  Id snapshot_from;
  StatMap snapshot_factors;

  // level x experience_coefficient to the nearest whole number, halves away from zero.
  double experience_reward() const;

  // The next intent; by default the actions in turn by the progress "actions_used".
  virtual Id choose_action(const RuleContext& context) const;
  virtual EffectList prepare_battle(const RuleContext& context) const;
  virtual EffectList battle_finished(const RuleContext& context, BattleOutcome outcome) const;
  // Short lines on the enemy's mechanic counters.
  virtual std::vector<std::string> mechanism_state(const RuleContext& context) const;
  // Victory rewards: gold (with income, reason "kill"), experience (reason
  // "kill"), then one acquire per drop.
  virtual EffectList defeated(const WorldContext& context) const;

  std::vector<std::string> validate() const override;
  std::vector<TypedReference> declared_references() const override;

  // The entry of actions at actions_used modulo their number; an enemy without
  // actions (the rival's place-holder, a pool copied empty) names none.
  Id action_in_turn(int64_t actions_used) const;
  // The same over a list of actions (the enemy actor's, which a copied pool replaces).
  static Id in_turn(const std::vector<Id>& actions, int64_t actions_used);
  // What the default choose_action picks from the definition instance's progress.
  Id action_for_progress(const Dict& progress) const;
  // The progress "actions_used" as a count: 0 when absent, a real clamped
  // before it becomes an integer (NaN counting as +infinity).
  static int64_t actions_used(const Dict& progress);
  // An enemy of this very class, not of a kind of its own, has the default
  // hooks: its choice reads the progress alone, its battle hooks add nothing
  // and its defeat gives the kill rewards, so the engine may skip making a
  // context for them.
  // A generic row enemy answers the same when its row gives no hooks.
  virtual bool default_hooks() const;
  // The rewards that the default defeated gives.
  EffectList kill_rewards() const;
};

}  // namespace wf
