// Stat values that move between actors: what a defeated actor leaves for the
// winner, copies of another actor's final values into an actor's base, shares
// of all numerical stats given from one actor to another, and the
// announcement that an actor's attributes fell.
#pragma once

#include "model/records/rule_effect.h"
#include "model/values/stat_map.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class ActorState;
class ContentRegistry;
class EnemyDefinition;
struct EngineRules;
class GameEngine;
class GameState;

class AttributeTransfer {
 public:
  // The defeated actor's numerical stats less what its primary attributes
  // would yield under the receiver's yields (stats the receiver has baked keep
  // their full value); zero entries are left out. Keys are stat ids as text.
  static Dict collect_defeated_attributes(const GameState& state, const ContentRegistry& registry, Id from,
                                          Id to);
  // SNAPSHOT_ACTOR: the receiver's base of each listed stat becomes the
  // source's final value times the factor, and is baked.
  static void apply(GameEngine& engine, const RuleEffect& effect);
  // TRANSFER_ATTRIBUTES: the giver (the target actor) gives the fraction of
  // every numerical stat to the receiver (the actor) and shrinks by it.
  static void transfer(GameEngine& engine, const EffectRef& effect);
  // An enemy whose definition copies another actor takes that actor's values.
  static void initialize(const GameState& state, const EnemyDefinition& definition, ActorState& actor);

  // The values to compare with later: a snapshot of the actor's stats only
  // when one of its sources listens for "attributes_reduced", else empty.
  static StatMap drop_baseline(const GameEngine& engine, const ActorState& actor);
  // One "attributes_reduced" with the cause at the first numerical stat now
  // below its previous value; nothing when previous is empty.
  static void announce_drop(GameEngine& engine, Id actor_id, const StatMap& previous, const EffectRef& cause);
};

// Registers SNAPSHOT_ACTOR and TRANSFER_ATTRIBUTES.
void register_attribute_transfer_rules(EngineRules& rules);

}  // namespace wf
