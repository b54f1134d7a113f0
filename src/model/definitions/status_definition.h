// The base of every status: a temporary or lasting condition on an actor. The
// definition says how long an application lasts, how re-applications stack,
// when charges are spent and what a tick does; each application lives in an
// EffectInstance, so the definition itself never holds per-application state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/definitions/content_definition.h"
#include "model/records/effect_instance.h"
#include "model/records/query.h"
#include "model/values/game_clock.h"
#include "platform/value.h"

namespace wf {

class StatusDefinition : public ContentDefinition {
 public:
  // Stored as ordinals: never reorder.
  enum class Stacking : uint8_t { REFRESH, CHARGES, INDEPENDENT, ACCUMULATE };
  // Stored as ordinals: never reorder.
  enum class Binding : uint8_t { INDEPENDENT, WHILE_SOURCE_ACTIVE };
  // Stored as ordinals: never reorder.
  enum class Consume : uint8_t {
    NEVER,
    EXECUTION,
    FIRST_ATTACK,
    FIRST_HIT,
    NEXT_DIRECT_DAMAGE,
    FIRST_CRITICAL_ACTION,
    NEXT_DIRECT_ATTEMPT,
    NEXT_ITEM
  };
  // Stored as ordinals: never reorder.
  enum class StackScope : uint8_t { SOURCE, DEFINITION };

  StatusDefinition();

  StackScope stack_scope = StackScope::SOURCE;
  std::vector<Id> categories;
  bool snapshot_caster = true;
  GameClock::Unit clock = GameClock::Unit::BATTLE;
  bool ends_with_battle = true;
  bool counts_current_tick = false;  // ENEMY_ACTION clocks only
  int64_t duration = 1;              // in counts of clock; applying below 1 is a programming error
  Stacking stacking = Stacking::REFRESH;
  Binding binding = Binding::INDEPENDENT;
  Consume consume = Consume::NEVER;
  Query scope;                       // query key -> required value
  std::vector<Id> accumulated_keys;  // progress keys an ACCUMULATE re-application sums
  Id depletion_key;                  // removed once this progress number is at most 0
  bool periodic = true;              // false: on_tick returns nothing, and a tick makes no context for it
  // on_tick reads of its context only the status (its progress and uid), its
  // owner's and caster's ids, the owner's HP and MP and the generator: a tick
  // then makes a context of those alone, with no snapshot. Held to a full
  // context's effects and draws while the holdings are verified.
  bool tick_reads_status = false;

  // Uids of the owner's content instances that stop being active sources while
  // this status sits on the owner.
  virtual std::vector<std::string> suspended_uids(const Dict& progress) const;
  // Every scope entry is in the query with an equal value.
  virtual bool applies(const Query& query) const;
  // The effects of one tick; the caller stamps the instance as their source.
  virtual EffectList on_tick(const RuleContext& context) const;
  // As applies, without the keys that describe a single attack: they are not
  // known yet when an execution is prepared.
  virtual bool applies_to_execution(const Query& query) const;
  // The description of one applied instance, whose progress holds the
  // parameters its applier passed; by default the plain description.
  virtual std::vector<std::string> describe_progress(const Dict& progress) const;

  // Whether a new application with this bound source and effect key merges into
  // the existing instance of this status on the same actor (never for INDEPENDENT).
  bool stacks_onto(const EffectInstance& existing, const std::string& bound_source_uid, Id effect_key) const;
  // Folds a new application into a matching instance. fresh is the instance the
  // application would have created: its caster, progress (the parameters),
  // proposed terms, clock, applied tick, expiry and charges (the count); its
  // values are moved into existing.
  void restack(EffectInstance& existing, EffectInstance&& fresh) const;
};

}  // namespace wf
