// An action as a row, for the player's actions and the enemies' alike: its
// wheel fields, its steps as data where they are plain (an attack, a status,
// a resource change, gold) and hooks for the rest. A step's number is shown
// in the text under the step's key, so the description and the strike read
// one formula:
//
//   constexpr ActionRow ROWS[] = {
//       // A07
//       {.id = "A07", .quality = Quality::SR, .capacity = 2, .weight = 2, .mp = 12, .cooldown = 2,
//        .icon = "blades",
//        .steps = {attack(DamageType::PHYSICAL, stat::ATK * 2.2 + stat::AGILITY * 0.5).keyed("hit").scaled(),
//                  apply("status.action.bleeding", Who::TARGET, "bleeding", {{"amount", stat::ATK * 0.4}})}}};
//
// with the text "造成{hit}的物理伤害，并施加{@status.action.bleeding}（每次{amount}）。".
#pragma once

#include <span>
#include <string>
#include <vector>

#include "content/kit/formula.h"
#include "content/kit/text_binding.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/definition_table.h"
#include "model/records/attack_request.h"

namespace wf::content {

// A parameter a step passes to the status it applies.
struct ParamValue {
  Name name{};
  Formula value{};
};

// Whom a status or resource step is for.
enum class Who : uint8_t { TARGET, SELF };

struct StepRow {
  enum class Kind : uint8_t { ATTACK, STATUS, RESOURCE, GOLD };
  Kind kind = Kind::ATTACK;
  Formula amount{};
  AttackRequest::DamageType damage_type = AttackRequest::DamageType::PHYSICAL;
  Name key{};  // the attack's result key, the effect key; the text's placeholder
  bool sure = false;
  bool scaled_by_power = false;
  Name resource{};
  bool lose = false;
  Who who = Who::TARGET;
  StatusId status{};
  List<ParamValue, 3> params{};

  constexpr StepRow keyed(Name step_key) const {
    StepRow copy = *this;
    copy.key = step_key;
    return copy;
  }
  // Neither evaded nor critical.
  constexpr StepRow sure_hit() const {
    StepRow copy = *this;
    copy.sure = true;
    return copy;
  }
  // Multiplied by the actor's action power.
  constexpr StepRow scaled() const {
    StepRow copy = *this;
    copy.scaled_by_power = true;
    return copy;
  }
};

constexpr StepRow attack(AttackRequest::DamageType type, Formula amount) {
  return StepRow{.kind = StepRow::Kind::ATTACK, .amount = amount, .damage_type = type};
}
constexpr StepRow apply(StatusId status, Who who, Name key, List<ParamValue, 3> params = {}) {
  return StepRow{.kind = StepRow::Kind::STATUS, .key = key, .who = who, .status = status, .params = params};
}
constexpr StepRow recover(Name resource, Formula amount, Who who = Who::SELF) {
  return StepRow{.kind = StepRow::Kind::RESOURCE, .amount = amount, .resource = resource, .who = who};
}
constexpr StepRow lose(Name resource, Formula amount, Who who = Who::SELF) {
  return StepRow{.kind = StepRow::Kind::RESOURCE, .amount = amount, .resource = resource, .lose = true, .who = who};
}
constexpr StepRow gain_gold(Formula amount) {
  return StepRow{.kind = StepRow::Kind::GOLD, .amount = amount};
}

struct ActionRow;
namespace action_hooks {
// Steps after the row's own, for what data cannot say (checks, branches).
using Build = ActionSteps (*)(const ActionRow& row, const ActionContext& context);
using Costs = CostPlan (*)(const ActionRow& row, const ActionContext& context);
using React = EffectList (*)(const ActionRow& row, const GameFact& fact, const RuleContext& context);
using Before = void (*)(const ActionRow& row, AdjustmentPhase phase, const AdjustmentContext& context,
                        RuleAdjustments& out);
using Modifiers = std::vector<ValueModifier> (*)(const ActionRow& row, const ModifierContext& context);
}  // namespace action_hooks

struct ActionRow {
  using Category = ActionDefinition::Category;
  using Quality = ContentDefinition::Quality;

  ActionId id{};
  Quality quality = Quality::R;
  Category category = Category::ATTACK;
  int64_t capacity = 1;
  double weight = 1.0;
  double mp = 0.0;
  int64_t cooldown = 0;
  bool normal_attack = false;
  bool reads_shields = false;
  Name icon{};
  Name sound_profile{};
  List<StepRow, 4> steps{};
  Numbers n{};
  List<Fact, 4> facts{};
  List<Phase, 3> phases{};
  List<Ref, 4> references{};
  action_hooks::Build build = nullptr;
  action_hooks::Costs costs = nullptr;
  action_hooks::React react = nullptr;
  action_hooks::Before before = nullptr;
  action_hooks::Modifiers modifiers = nullptr;
};

// Enemies' actions are actions: the same row, with a name that says which.
using EnemyActionRow = ActionRow;

class RowAction : public ActionDefinition {
 public:
  RowAction(const ActionRow& row, const ContentTexts* texts);
  using RowClass = RowAction;
  static DefinitionTable::Hooks hooks_of(const ActionRow& row);

  const ActionRow& row() const { return row_; }

  std::vector<std::string> validate() const override;
  CostPlan costs(const ActionContext& context) const override;
  ActionSteps steps(const ActionContext& context) const override;
  EffectList react(const GameFact& fact, const RuleContext& context) const override;
  void before(AdjustmentPhase phase, const AdjustmentContext& context, RuleAdjustments& out) const override;
  std::vector<ValueModifier> modifiers(const ModifierContext& context) const override;

 private:
  ActionRow row_;
  TextBinding text_;
  std::vector<std::string> text_problems_;
};

constexpr ActionRow variant(ActionRow base, ActionId id, Name icon = Name()) {
  base.id = id;
  if (!icon.empty()) base.icon = icon;
  return base;
}

void add_rows(DefinitionTable& table, std::span<const ActionRow> rows);

}  // namespace wf::content
