// The announcement that an actor's attributes fell: after a change that may
// lower them, compared with what they were before it.
#pragma once

#include "model/records/rule_effect.h"
#include "model/values/stat_map.h"
#include "platform/id.h"

namespace wf {

class ActorState;
class GameEngine;

class AttributeTransfer {
 public:
  // The values to compare with later: a snapshot of the actor's stats only
  // when one of its sources listens for "attributes_reduced", else empty.
  static StatMap drop_baseline(const GameEngine& engine, const ActorState& actor);
  // One "attributes_reduced" with the cause at the first numerical stat now
  // below its previous value; nothing when previous is empty.
  static void announce_drop(GameEngine& engine, Id actor_id, const StatMap& previous, const EffectRef& cause);
};

}  // namespace wf
