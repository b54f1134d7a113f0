/*
 * Forwards to the contexts' own members, which takes the full class definitions included here.
 */
#include "model/contexts/context_reads.h"

#include "model/contexts/modifier_context.h"
#include "model/contexts/rule_context.h"
#include "model/contexts/world_context.h"
#include "model/records/build_snapshot.h"

namespace wf::context_reads {

const Dict& progress(const RuleContext& context) {
  return context.progress();
}

const Dict& item_growth(const ModifierContext& context) {
  return context.item_growth.get();
}

bool build_owns(const WorldContext& context, Id id) {
  // A context without a build owns nothing, so null gives false, not a crash.
  return context.build && context.build->has(id);
}

}  // namespace wf::context_reads
