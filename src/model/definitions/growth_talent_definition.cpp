/*
 * Turns a talent's growth terms into effects when it is acquired, ending with the removal of the
 * acquired instance.
 */
#include "model/definitions/growth_talent_definition.h"

#include "model/contexts/rule_context.h"
#include "platform/check.h"

namespace wf {

GrowthTalentDefinition::GrowthTalentDefinition() {
  kind = Kind::TALENT;
  acquisition_limit = 1;
  occupies_talent_slot = false;
}

EffectList GrowthTalentDefinition::on_acquired(const RuleContext& context) const {
  return growth_effects(context.source_uid);
}

EffectList GrowthTalentDefinition::growth_effects(const std::string& source_uid) const {
  EffectList effects;
  for (const ValueModifier& term : growth_terms) {
    // An ADD with a scope takes the other branch, because grow receives just target and amount and
    // would lose the scope.
    if (term.operation == ValueModifier::Operation::ADD && term.scope.empty())
      effects.push_back(RuleEffect::grow(term.target, term.amount));
    else
      effects.push_back(RuleEffect::grow_modifier(term));
  }
  // Added even when there are no terms, so an empty talent still removes itself.
  effects.push_back(RuleEffect::remove(source_uid));
  return effects;
}

}  // namespace wf
