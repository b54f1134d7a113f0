/*
 * Ties a scroll's use, sale, validation and references to the single field learned_action. used()
 * returns the effect that acquires the action, and purchase_available() turns false once the build
 * owns it.
 */
#include "model/definitions/scroll_definition.h"

#include "model/contexts/context_reads.h"
#include "platform/printf_format.h"

namespace wf {

ScrollDefinition::ScrollDefinition() {
  use_on_claim = true;
  usable_in_battle = false;
  item_groups = {"scroll"};
  use_sound = "ui.page_turn";
  icon_path = "assets/ui/icons/scrolls.png";
}

EffectList ScrollDefinition::used(const RuleContext&) const {
  return {RuleEffect::acquire(learned_action)};
}

bool ScrollDefinition::purchase_available(const WorldContext& context) const {
  return !context_reads::build_owns(context, learned_action);
}

std::vector<std::string> ScrollDefinition::validate() const {
  std::vector<std::string> errors = ConsumableDefinition::validate();
  if (learned_action.empty()) errors.push_back(wf::printf_format("Scroll requires an action: %s", id.str()));
  return errors;
}

std::vector<TypedReference> ScrollDefinition::declared_references() const {
  std::vector<TypedReference> out = ConsumableDefinition::declared_references();
  // Declared as a GRANT, in line with what used() does. An empty id is listed as well; validate()
  // is what reports it.
  out.push_back({learned_action, TypedReference::Kind::ACTION, TypedReference::How::GRANT});
  return out;
}

}  // namespace wf
