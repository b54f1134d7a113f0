/*
 * Enters six static handlers of the luck, experience and action pool rules in the dispatch table
 * of the given rules, so that a queued effect of one of these kinds finds its rule by kind alone.
 */
#include "engine/luck_and_levels.h"

#include "engine/action_pool_copier.h"
#include "engine/engine_rules.h"
#include "engine/experience_rules.h"
#include "engine/luck_rules.h"

namespace wf {
namespace {

using Kind = RuleEffect::Kind;

}  // namespace

void register_luck_and_levels(EngineRules& rules) {
  rules.dispatch.set(Kind::LUCK_CHECK, LuckRules::check);
  rules.dispatch.set(Kind::EXPERIENCE, ExperienceRules::gain);
  rules.dispatch.set(Kind::GRANT_GROWTH, ExperienceRules::grant_growth);
  rules.dispatch.set(Kind::CHANGE_LEVEL, ExperienceRules::change_level);
  rules.dispatch.set(Kind::RESET_LEVEL, ExperienceRules::reset_level);
  rules.dispatch.set(Kind::COPY_ACTION_POOL, ActionPoolCopier::copy_pool);
}

}  // namespace wf
