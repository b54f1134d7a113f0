// The persisted state of one actor of a run ("player" or "enemy"): its stat
// sheet, resources, life, wheel actions, applied statuses and the identities
// that decide which definition and body its build uses. Computed values (the
// build, current stats) are not part of it. An actor is moved, never copied:
// clone() is the one deep copy, sharing nothing with its source.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/status_list.h"
#include "model/records/effect_instance.h"
#include "platform/err.h"
#include "platform/id.h"
#include "platform/value.h"
#include "stats/stat_sheet.h"

namespace wf {

class ActorDefinition;
class ContentRegistry;

class ActorState {
 public:
  explicit ActorState(Id actor_id = Id("player"));
  ActorState(ActorState&&) = default;
  ActorState& operator=(ActorState&&) = default;
  ActorState(const ActorState&) = delete;
  ActorState& operator=(const ActorState&) = delete;

  // The body's definition, else the build character's, else its own; null
  // when none is set or the id found is no actor definition.
  const ActorDefinition* identity_definition(const ContentRegistry& registry) const;
  // The body enemy's actions then passive actions, each once; empty without a body.
  std::vector<Id> body_actions(const ContentRegistry& registry) const;

  ActorState clone() const;

  // Keys 1 to 13 always; "body_id", "build_character_id" and "level_offset"
  // only when set.
  Value to_record() const;
  // The record straight into a ValueWriter or a ValueBuilder.
  template <class Out>
  void write(Out& out) const;
  static Err from_record(const Value& record, ActorState& out);

  Id id;
  Id definition_id;
  Id build_character_id;
  Id body_id;
  StatSheet stats;
  double gold = 0.0;
  int64_t level_offset = 0;
  std::vector<Id> baked_attributes;
  std::vector<Id> actions;
  std::vector<Id> passive_actions;
  double hp = 0.0;
  double mp = 0.0;
  bool alive = true;
  Dict death_grace;  // {"unit", "until"} while a death is deferred
  bool initialized = false;
  StatusList effects;

 private:
  // For clone(): the sheet is made once, not made by default and then replaced.
  ActorState(Id actor_id, StatSheet sheet);

  // The records of the sheet and of the statuses' caster values as the last
  // write into a Value made them, shared, each with what it was made of: a
  // checkpoint shares the unchanged ones with the one before, and so does the
  // checksum's encoding of them.
  struct Written;
  struct DropWritten {
    void operator()(Written* written) const;
  };
  Written& written() const;
  Value stats_record() const;
  mutable std::unique_ptr<Written, DropWritten> written_;
};

}  // namespace wf
