// A one-shot talent: when acquired it makes its stat terms permanent growth of
// the actor and then removes itself, so it never stays in the build. It counts
// against no talent slot and is acquired at most once per run.
#pragma once

#include <string>
#include <vector>

#include "model/definitions/content_definition.h"
#include "model/records/value_modifier.h"

namespace wf {

class GrowthTalentDefinition : public ContentDefinition {
 public:
  GrowthTalentDefinition();

  // The growth effects, then the removal of the talent's own instance.
  // Subclasses may put effects of their own first and append these.
  EffectList on_acquired(const RuleContext& context) const override;
  // What on_acquired returns for the instance with this uid: per term in order
  // an unscoped ADD becomes stat growth, anything else a permanent term.
  EffectList growth_effects(const std::string& source_uid) const;

  std::vector<ValueModifier> growth_terms;
  std::vector<ValueModifier> declared_terms() const override { return growth_terms; }
};

}  // namespace wf
