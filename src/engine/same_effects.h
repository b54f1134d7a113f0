// Whether two lists of effects are the same, field by field (reals by their
// bits): a hook asked twice, with a full context and with one of only what it
// declares it reads, must give the same. Parts that cannot be compared (a
// continuation, a cost plan, an item request, a luck result, an execution,
// an item use, an event's reward context, lent causal data) count as the same
// only when both lack them: a hook that gives them cannot be held to its word.
#pragma once

#include "model/records/rule_effect.h"

namespace wf {

bool same_effect(const RuleEffect& a, const RuleEffect& b);
bool same_effects(const EffectList& a, const EffectList& b);

}  // namespace wf
