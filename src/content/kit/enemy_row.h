// An enemy as a row: rank, level, base stats, actions in intent order,
// passives, rewards, later forms and sounds; hooks for a boss's own order,
// its battle set-up and end, what it starts with, the passives it unlocks,
// and its mechanism lines. An enemy whose row has
// none of those hooks runs as a plain enemy, with no contexts made for them.
// Its picture is assets/illustrations/enemies/<id without "enemy.", dots as
// "_">.webp unless the row names another; its icon is its rank's.
//
//   constexpr EnemyRow ROWS[] = {
//       // enemy.bandit
//       {.id = "enemy.bandit", .level = 2, .stats = {{stat::HP_MAX, 60}, {stat::MP_MAX, 10}},
//        .actions = {"enemy_action.jab", "enemy_action.guard"}, .gold = 30}};
#pragma once

#include <span>
#include <string>
#include <vector>

#include "content/kit/formula.h"
#include "content/kit/kept_rows.h"
#include "content/kit/text_bound.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/enemy_definition.h"
#include "model/definitions/shared_row.h"

namespace wf::content {

struct StatValue {
  Stat stat{};
  double value = 0.0;
};

// The base stats most enemies list: HP and MP maxima, ATK, armour and the
// critical multiplier; every other stat keeps its calculation default.
constexpr List<StatValue, 16> enemy_stats(double hp_max, double mp_max, double atk, double armor,
                                          double crit_multiplier) {
  return {{stat::HP_MAX, hp_max},
          {stat::MP_MAX, mp_max},
          {stat::ATK, atk},
          {stat::ARMOR, armor},
          {stat::CRIT_MULTIPLIER, crit_multiplier}};
}

struct ItemCount {
  ItemId item{};
  int64_t count = 1;
};

struct EnemyRow;
namespace enemy_hooks {
using Choose = Id (*)(const EnemyRow& row, const RuleContext& context);
using Prepare = EffectList (*)(const EnemyRow& row, const RuleContext& context);
using Finished = EffectList (*)(const EnemyRow& row, const RuleContext& context, BattleOutcome outcome);
using State = std::vector<std::string> (*)(const EnemyRow& row, const RuleContext& context);
using React = EffectList (*)(const EnemyRow& row, const GameFact& fact, const RuleContext& context);
using Before = void (*)(const EnemyRow& row, AdjustmentPhase phase, const AdjustmentContext& context,
                        RuleAdjustments& out);
using Modifiers = std::vector<ValueModifier> (*)(const EnemyRow& row, const ModifierContext& context);
using Acquired = EffectList (*)(const EnemyRow& row, const RuleContext& context);
using Grants = std::vector<Id> (*)(const EnemyRow& row, const ContentContext& context);
// The shields its own sources hold (the budgets its DAMAGE proposals spend),
// for the shield bar and for effects that scale or clear shields.
using Shields = RuleAdjustments (*)(const EnemyRow& row, const ContentContext& context);
// The victory rewards after the kill rewards of the row (gold, experience, drops).
using Defeated = EffectList (*)(const EnemyRow& row, const WorldContext& context);
}  // namespace enemy_hooks

struct EnemyRow {
  using Rank = EnemyDefinition::Rank;

  EnemyId id{};
  Rank rank = Rank::WEAK;
  int64_t level = 1;
  List<StatValue, 16> stats{};
  List<ActionId, 8> actions{};  // intent order
  List<ActionId, 6> passives{};
  List<ActionId, 6> granted{};  // unlocked by its grants hook, in this order
  double gold = 0.0;
  List<ItemCount, 4> drops{};
  double experience = 20.0;  // the coefficient: level x experience
  EnemyId next_phase{};
  EnemyId encounter{};
  bool possessable = true;
  bool picks_best_action = false;
  Name snapshot_from{};                    // an actor whose present stats become its base stats,
  List<StatValue, 16> snapshot_factors{};  // each stat's times the factor, at setup
  Name milestone{};
  Name icon{};          // empty: the rank's
  Name illustration{};  // a file stem under assets/illustrations/enemies/; empty: from the id
  Name hit_sound{};
  Name hit_sound_role{};
  Name death_sound = "combat.body_fall";
  Numbers n{};
  List<Fact, 6> facts{};
  List<Phase, 3> phases{};
  List<Ref, 4> references{};
  enemy_hooks::Choose choose = nullptr;
  enemy_hooks::Prepare prepare = nullptr;
  enemy_hooks::Finished finished = nullptr;
  enemy_hooks::State state = nullptr;
  enemy_hooks::React react = nullptr;
  enemy_hooks::Before before = nullptr;
  enemy_hooks::Modifiers modifiers = nullptr;
  // Set once the battle acquires the enemy (its starting counters).
  enemy_hooks::Acquired acquired = nullptr;
  // Actions the enemy owns on top of its lists while they are named.
  enemy_hooks::Grants grants = nullptr;
  // Stats its numerical scale leaves alone.
  List<Stat, 4> scale_exempt{};
  enemy_hooks::Shields shields = nullptr;
  enemy_hooks::Defeated defeated = nullptr;
};

class RowEnemy : public TextBound<EnemyDefinition> {
 public:
  RowEnemy(const EnemyRow& row, const ContentTexts* texts);
  RowEnemy(SharedRow<EnemyRow> row, const ContentTexts* texts);
  using RowClass = RowEnemy;
  static DefinitionTable::Hooks hooks_of(const EnemyRow& row);

  const EnemyRow& row() const { return row_; }

  bool default_hooks() const override;
  Id choose_action(const RuleContext& context) const override;
  EffectList prepare_battle(const RuleContext& context) const override;
  EffectList battle_finished(const RuleContext& context, BattleOutcome outcome) const override;
  std::vector<std::string> mechanism_state(const RuleContext& context) const override;
  EffectList react(const GameFact& fact, const RuleContext& context) const override;
  void before(AdjustmentPhase phase, const AdjustmentContext& context, RuleAdjustments& out) const override;
  std::vector<ValueModifier> modifiers(const ModifierContext& context) const override;
  EffectList on_acquired(const RuleContext& context) const override;
  std::vector<Id> action_grants(const ContentContext& context) const override;
  std::vector<Id> scale_exempt_stats(const ContentContext& context) const override;
  RuleAdjustments shield_budgets(const ContentContext& context) const override;
  EffectList defeated(const WorldContext& context) const override;

 private:
  SharedRow<EnemyRow> held_;
  const EnemyRow& row_;
};

void add_rows(DefinitionTable& table, std::span<const EnemyRow> rows);

// A boss's fixed order: the row's action at the turn's place in a repeating
// list of action indices (a doubled index serves a wind-up). A count below
// zero reads as the first turn.
Id in_fixed_order(const EnemyRow& row, const RuleContext& context, std::span<const size_t> order);

}  // namespace wf::content
