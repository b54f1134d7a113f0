// The small persisted state of the run's courtyard: the bell, the floors
// cleared, the courtyard definition, whether its view is open and the floor
// being fought for. The courtyard rules read and write the fields directly.
#pragma once

#include <cstdint>

#include "platform/err.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class CourtyardState {
 public:
  bool bell_owned = false;
  int64_t cleared_floor = 0;
  Id definition_id;  // empty when the character has no courtyard
  bool previewing = false;
  int64_t challenging_floor = 0;  // cleared_floor + 1 while its battle is queued or running

  // All five keys, always.
  Value to_record() const;
  // The record straight into a ValueWriter or a ValueBuilder.
  template <class Out>
  void write(Out& out) const;
  static Err from_record(const Value& record, CourtyardState& out);

  friend bool operator==(const CourtyardState&, const CourtyardState&) = default;
};

}  // namespace wf
