/*
 * Gives every action its fallback behaviour: a price of mp_cost, no steps, and reactions that come
 * only from a wind-up. The two setup calls, set_windup and describe_lines, write the fields that
 * the const methods then read. Description text flows from the lines through render_description,
 * once into description_text and again whenever a battle context is at hand.
 */
#include "model/definitions/action_definition.h"

#include <cmath>

#include "battle/action_windup.h"
#include "model/contexts/action_context.h"
#include "model/records/game_fact.h"
#include "platform/printf_format.h"

namespace wf {

Id ActionDefinition::category_name(Category category) {
  // Indexed by the ordinal of Category, so the order must match the enum: DEFENSE is 2 and gives
  // "defense".
  static const Id NAMES[] = {"attack", "magic", "defense", "trick", "auxiliary"};
  return NAMES[static_cast<size_t>(category)];
}

ActionDefinition::ActionDefinition() {
  kind = Kind::ACTION;
}

CostPlan ActionDefinition::costs(const ActionContext&) const {
  CostPlan plan;
  plan.add("mp", mp_cost);
  return plan;
}

ActionSteps ActionDefinition::steps(const ActionContext&) const {
  return {};
}

EffectList ActionDefinition::react(const GameFact& fact, const RuleContext& context) const {
  if (windup) return windup->reactions(*this, fact, context);
  return {};
}

std::vector<std::string> ActionDefinition::describe_content() const {
  return render_description();
}

std::vector<std::string> ActionDefinition::validate() const {
  std::vector<std::string> errors = ContentDefinition::validate();
  // The finiteness tests matter because an infinite weight or cost would pass the comparisons
  // alone.
  bool valid = base_capacity >= 0 && std::isfinite(weight) && weight > 0 && std::isfinite(mp_cost) &&
               mp_cost >= 0 && cooldown_turns >= 0;
  if (!valid) errors.push_back(wf::printf_format("Invalid action parameters: %s", id.str()));
  return errors;
}

void ActionDefinition::set_windup(std::shared_ptr<const ActionWindup> rule) {
  windup = std::move(rule);
  listens_while_slotted = true;
  for (Id fact :
       {GameFact::DAMAGE_DEALT, GameFact::DAMAGE_RESOLVED, GameFact::BATTLE_STARTED, GameFact::BATTLE_ENDED})
    listened_facts.push_back(fact);
  counter = ActionCounter::windup();
}

void ActionDefinition::describe_lines(std::vector<DescriptionLine> lines) {
  description_lines = std::move(lines);
  // The lines must be in place first, as render_description reads them. With an empty list it
  // returns the present description_text, which therefore stays as it was.
  description_text = render_description();
}

std::vector<std::string> ActionDefinition::render_description(const ActionContext* context) const {
  if (description_lines.empty()) return description_text;
  std::vector<std::string> texts;
  texts.reserve(description_lines.size() + 1);
  for (const DescriptionLine& line : description_lines) texts.push_back(line.render(context));
  if (context != nullptr && !context->windup.empty())
    texts.push_back(
        wf::printf_format("正在蓄力，打断进度 %s。", ActionWindup::progress_text(context->windup)));
  return texts;
}

std::string ActionDefinition::format_amount(double amount, const std::string& formula) {
  return DescriptionLine::no_decimals(amount) + "(" + formula + ")";
}

}  // namespace wf
