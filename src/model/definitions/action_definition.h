// The base of every action: the player's wheel actions, the characters'
// signature actions and the enemies' actions and passive actions. An action
// prices one use (costs) and lists what one use does (steps); both read an
// action context and return fresh records, and are called for the real use as
// well as, any number of times, for previews and planning. What an action keeps
// between uses lives in its instance's progress.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/definitions/content_definition.h"
#include "model/records/action_counter.h"
#include "model/records/action_step.h"
#include "model/records/cost_plan.h"
#include "model/records/description_line.h"

namespace wf {

class ActionContext;
class ActionWindup;

class ActionDefinition : public ContentDefinition {
 public:
  // Stored as ordinals: never reorder.
  enum class Category : uint8_t { ATTACK, MAGIC, DEFENSE, TRICK, AUXILIARY };
  static constexpr int CATEGORY_COUNT = 5;
  // The lower-case name queries, contexts and loadout entries carry.
  static Id category_name(Category category);

  ActionDefinition();

  std::vector<Id> action_features;
  bool listens_while_slotted = false;
  bool possession_disabled = false;
  Category category = Category::ATTACK;
  int64_t base_capacity = 1;
  double weight = 1.0;
  double mp_cost = 0.0;
  int64_t cooldown_turns = 0;
  bool cooldown_per_round = false;
  bool normal_attack = false;
  bool reads_shields = false;
  // Only these have the actor's stat increases in their context: reading them
  // costs a report of every stat after each change of the sheet.
  bool reads_increases = false;
  std::vector<DescriptionLine> description_lines;
  std::optional<ActionCounter> counter;
  std::shared_ptr<const ActionWindup> windup;
  Id sound_profile;  // empty: the category's profile

  // Priced before payment: the context's paid is still empty. Default: mp_cost.
  virtual CostPlan costs(const ActionContext& context) const;
  // Built after payment, with paid filled in. Default: nothing.
  virtual ActionSteps steps(const ActionContext& context) const;
  // With a wind-up, the wind-up's reactions; otherwise nothing.
  EffectList react(const GameFact& fact, const RuleContext& context) const override;
  std::vector<std::string> describe_content() const override;
  std::vector<std::string> validate() const override;

  // Makes this a charged action: it listens while slotted, to the facts that
  // move or reset a charge, and shows the charge on its counter.
  void set_windup(std::shared_ptr<const ActionWindup> rule);
  // The plain description then shows every placeholder as its formula text.
  void describe_lines(std::vector<DescriptionLine> lines);
  // context: null outside a battle. A context with a charge under way adds the
  // charge line.
  std::vector<std::string> render_description(const ActionContext* context = nullptr) const;
  // The amount with no decimals, then the formula in parentheses: 120(400%智力).
  static std::string format_amount(double amount, const std::string& formula);
};

template <>
struct base_react<ActionDefinition> : std::true_type {};

}  // namespace wf
