// The few values that the default hooks of items and enemies read from their
// hook contexts, behind plain functions so that the definition headers do not
// depend on the context classes.
#pragma once

#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class ModifierContext;
class RuleContext;
struct WorldContext;

namespace context_reads {

// The progress of the context's instance (a tracked read).
const Dict& progress(const RuleContext& context);
// The item growth of the context's instance: stat id to real.
const Dict& item_growth(const ModifierContext& context);
// Whether the build of the world context (the player's) owns content of this id.
bool build_owns(const WorldContext& context, Id id);

}  // namespace context_reads
}  // namespace wf
