/*
 * Default rules of an enemy: which action comes next, what its defeat pays and what its data must
 * satisfy. A choice runs from choose_action through the count held in the progress to in_turn,
 * which cycles over the action list. The count is only read here, so these methods do not advance
 * the turn themselves. Battle hooks with nothing to add return empty lists for subclasses to
 * override.
 */
#include "model/definitions/enemy_definition.h"

#include <cmath>
#include <typeinfo>

#include "model/contexts/context_reads.h"
#include "model/values/numeric.h"
#include "platform/check.h"
#include "platform/printf_format.h"

namespace wf {

EnemyDefinition::EnemyDefinition() {
  kind = Kind::ENEMY;
}

double EnemyDefinition::experience_reward() const {
  // Level 3 with a coefficient of 2.5 gives 7.5, which becomes 8.
  return std::round(static_cast<double>(level) * experience_coefficient);
}

Id EnemyDefinition::choose_action(const RuleContext& context) const {
  return action_for_progress(context_reads::progress(context));
}

bool EnemyDefinition::default_hooks() const {
  // Compares the exact dynamic type, so a subclass answers false even when it overrides no other
  // hook.
  return typeid(*this) == typeid(EnemyDefinition);
}

int64_t EnemyDefinition::actions_used(const Dict& progress) {
  const Value* used = progress.find("actions_used");
  if (used == nullptr || !used->is_number()) return 0;
  return used->is_int() ? used->as_int() : Numeric::whole(used->as_real());
}

Id EnemyDefinition::action_for_progress(const Dict& progress) const {
  return action_in_turn(actions_used(progress));
}

EffectList EnemyDefinition::prepare_battle(const RuleContext&) const {
  return {};
}
EffectList EnemyDefinition::battle_finished(const RuleContext&, BattleOutcome) const {
  return {};
}
std::vector<std::string> EnemyDefinition::mechanism_state(const RuleContext&) const {
  return {};
}
EffectList EnemyDefinition::defeated(const WorldContext&) const {
  return kill_rewards();
}

Id EnemyDefinition::action_in_turn(int64_t actions_used) const {
  return in_turn(actions, actions_used);
}

Id EnemyDefinition::in_turn(const std::vector<Id>& actions, int64_t actions_used) {
  // Also keeps the modulo below from dividing by zero.
  if (actions.empty()) return Id();
  int64_t n = static_cast<int64_t>(actions.size());
  // Adding n brings a negative count into range: with 3 actions, -1 % 3 is -1 and becomes index 2,
  // while a count of 4 gives index 1.
  return actions[static_cast<size_t>((actions_used % n + n) % n)];
}

EffectList EnemyDefinition::kill_rewards() const {
  EffectList rewards;
  if (reward_gold > 0) rewards.push_back(RuleEffect::gold(reward_gold, true, "kill"));
  // Tested after rounding, so a product below one half adds no experience effect.
  if (double experience = experience_reward(); experience > 0) {
    EffectRef effect = RuleEffect::experience(experience);
    effect->reason = "kill";
    rewards.push_back(effect);
  }
  // Counts are passed on unchecked; validate is what reports those of zero or less.
  for (const auto& [item, count] : reward_items) rewards.push_back(RuleEffect::acquire_item(item, count));
  return rewards;
}

std::vector<std::string> EnemyDefinition::validate() const {
  std::vector<std::string> errors = ActorDefinition::validate();
  if (level < 1) errors.push_back(wf::printf_format("Enemy level must be positive: %s", id.str()));
  if (experience_coefficient < 0)
    errors.push_back(wf::printf_format("Enemy experience coefficient cannot be negative: %s", id.str()));
  for (const auto& [item, count] : reward_items) {
    if (count <= 0)
      errors.push_back(
          wf::printf_format("Enemy drop quantity must be positive: %s / %s", id.str(), item.str()));
  }
  // Written as a negated comparison so that NaN is refused too.
  if (!(base_stats.get("mp_max") > 0))
    errors.push_back(wf::printf_format("Enemy must configure a positive MP maximum: %s", id.str()));
  return errors;
}

std::vector<TypedReference> EnemyDefinition::declared_references() const {
  using Kind = TypedReference::Kind;
  std::vector<TypedReference> out = ActorDefinition::declared_references();
  // Both links are optional, so an empty id is left out rather than declared as a reference.
  for (Id form : {next_phase_id, encounter_id})
    if (!form.empty()) out.push_back({form, Kind::ENEMY});
  for (Id action : actions) out.push_back({action, Kind::ACTION});
  for (Id action : passive_actions) out.push_back({action, Kind::ACTION});
  for (const auto& [item, count] : reward_items) out.push_back({item, Kind::ITEM, TypedReference::How::DROP});
  return out;
}

}  // namespace wf
