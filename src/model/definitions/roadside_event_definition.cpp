/*
 * Builds the choices of a roadside event and works out the experience its pages are worth.
 * option_choice() and fight_choice() record a factor for the pages they lead to, and
 * node_experience() turns that factor and the context's base into an amount. node_text() shows the
 * amount and completed() grants it, both through node_experience(), so the two figures agree for
 * the same context.
 */
#include "model/definitions/roadside_event_definition.h"

#include <cmath>

#include "engine/random_item_request.h"
#include "model/contexts/world_context.h"
#include "model/records/build_snapshot.h"
#include "model/records/resource_request.h"
#include "platform/check.h"
#include "platform/printf_format.h"
#include "run/event_experience_rules.h"

namespace wf {

RoadsideEventDefinition::RoadsideEventDefinition() {
  occupies_entry = true;
  icon_path = "assets/ui/icons/event.png";
  lifetime = Lifetime::NEXT_ADVANCE;
  auto_receive_items = true;
}

void RoadsideEventDefinition::load_manuscript(const std::string& path) {
  if (!read_pages(path)) return;
  // This overwrites the choices of every page, so set_options() has to be called after loading;
  // options set earlier would be lost.
  for (const auto& [page_id, page] : nodes) page->choices = {continue_choice("continue", "继续")};
}

EventChoiceRef RoadsideEventDefinition::option_choice(Id choice_id, std::string label, Id next, Id failed,
                                                      ChoiceCheckRef check) {
  EventChoiceRef choice = continue_choice(choice_id, std::move(label), next);
  choice->slot = 0;
  choice->failure_node = failed;
  choice->check = check;
  // With a check, next is recorded as SUCCESS and failed as FAILURE; without one, next is only
  // NEUTRAL. Factors are kept by page, not by choice, so when two choices lead to the same page
  // the later call decides its factor.
  if (!next.empty())
    experience_factors[next] = check ? EventExperienceRules::SUCCESS : EventExperienceRules::NEUTRAL;
  if (!failed.empty()) experience_factors[failed] = EventExperienceRules::FAILURE;
  return choice;
}

EventChoiceRef RoadsideEventDefinition::fight_choice(Id node_id, Id enemy, Id next, Id defeat) {
  EventChoiceRef choice = StoryEventDefinition::fight_choice(node_id, enemy, next, defeat);
  // Winning a fight counts as SUCCESS, as passing a check does.
  if (!next.empty()) experience_factors[next] = EventExperienceRules::SUCCESS;
  if (!defeat.empty()) experience_factors[defeat] = EventExperienceRules::FAILURE;
  return choice;
}

void RoadsideEventDefinition::set_options(Id node_id, std::vector<EventChoiceRef> options) {
  // Replaces the slot 0 that option_choice() gave each choice: three options get slots 0, 1 and 2.
  for (size_t index = 0; index < options.size(); ++index) options[index]->slot = static_cast<int64_t>(index);
  node(node_id).choices = std::move(options);
}

std::string RoadsideEventDefinition::node_text(Id node, const WorldContext& context) const {
  std::string text = StoryEventDefinition::node_text(node, context);
  if (auto note = outcome_notes.find(node); note != outcome_notes.end()) text += "\n\n" + note->second;
  double experience = node_experience(node, context);
  // A page can have a factor and still lead on to another page. The line is left out there, since
  // experience is granted only where the event completes.
  if (experience > 0 && is_outcome_node(node))
    text += "\n\n" + EventExperienceRules::page_line(experience);
  return text;
}

EffectList RoadsideEventDefinition::completed(const WorldContext& context) const {
  double experience = node_experience(context.event_node, context);
  // Written as a negation so that NaN, like zero and negative amounts, gives no effect.
  if (!(experience > 0)) return {};
  EffectRef effect = RuleEffect::experience(experience);
  effect->reason = "event";
  return {effect};
}

double RoadsideEventDefinition::node_experience(Id node, const WorldContext& context) const {
  // Pages that no recorded choice leads to, such as an opening page, have no factor and are worth
  // nothing.
  auto factor = experience_factors.find(node);
  if (factor == experience_factors.end()) return 0.0;
  return EventExperienceRules::reward(context.roadside_experience_base, factor->second);
}

bool RoadsideEventDefinition::is_outcome_node(Id node) const {
  const EventNode* page = find_node(node);
  if (page == nullptr) return false;
  if (page->auto_complete) return true;
  // One choice that leads to a page, a fight or a check is enough to make the page not final. A
  // page without choices passes the loop and counts as an outcome.
  for (const EventChoiceRef& choice : page->choices)
    if (!choice->next_node.empty() || !choice->enemy_id.empty() || choice->check) return false;
  return true;
}

EffectRef RoadsideEventDefinition::resource(Id resource_id, double amount) {
  // Gold is gained only as income, never recovered: a recovery of gold fails the engine.
  if (resource_id == Id("gold") && amount > 0) return RuleEffect::gold(amount, true, Id("event"));
  // The request carries the size and the operation carries the direction: an amount of -5 becomes
  // a LOSE of 5. A loss of gold takes this path too.
  ResourceRequest request(std::fabs(amount), resource_id);
  request.operation = amount < 0 ? ResourceRequest::Operation::LOSE : ResourceRequest::Operation::RECOVER;
  request.reason = "event";
  return RuleEffect::resource_change(std::move(request));
}

EffectList RoadsideEventDefinition::grow_attributes(double amount) {
  return {RuleEffect::grow("strength", amount), RuleEffect::grow("agility", amount),
          RuleEffect::grow("intelligence", amount)};
}

EffectRef RoadsideEventDefinition::equipment(ItemQuality quality) {
  auto request = std::make_shared<RandomItemRequest>();
  // Equal bounds pin the random item to exactly this quality.
  request->min_quality = quality;
  request->max_quality = quality;
  EffectRef effect = RuleEffect::random_item(std::move(request));
  effect->reason = "event";
  return effect;
}

bool RoadsideEventDefinition::has_weapon(const WorldContext& context) {
  return context.build && !context.build->equipped_uid(ItemCategory::WEAPON).empty();
}

EffectRef RoadsideEventDefinition::enhance_weapon(const WorldContext& context, double amount) {
  // has_weapon() also covers a null build, so the dereference below depends on this check.
  WF_CHECK(has_weapon(context), "No equipped weapon to enhance");
  return RuleEffect::enhance_item(context.build->equipped_uid(ItemCategory::WEAPON), amount);
}

}  // namespace wf
