// Tells a tap from a long press for one press at a time: held HOLD_SECONDS
// without moving more than MOVE_TOLERANCE window pixels from where it began, a
// press becomes a hold (once); released before that, a tap; moved further or
// cancelled, neither. Times come from the caller's clock, so a touch layer can
// drive it from its timer and tests from a manual clock.
#pragma once

#include <cstdint>

#include "toolkit/geometry.h"

namespace wf::ui {

class LongPress {
 public:
  static constexpr double HOLD_SECONDS = 0.38;
  static constexpr float MOVE_TOLERANCE = 18.0f;

  enum class State { IDLE, PRESSED, HELD, CANCELLED };
  enum class Outcome { NONE, TAP, HOLD_RELEASED, CANCELLED };

  // A new press replaces any earlier one.
  void press(Vec2 window_position, int64_t now_usec);
  // True when this move cancelled the press (it went past the tolerance).
  bool move(Vec2 window_position);
  // True once, at the first poll at or after the hold is due.
  bool poll(int64_t now_usec);
  // Ends the press: a tap when released in time where it began, a hold's end
  // after a hold, else cancelled. A release marked cancelled never taps.
  Outcome release(Vec2 window_position, bool cancelled = false);
  void cancel();

  State state() const { return state_; }
  bool active() const { return state_ == State::PRESSED || state_ == State::HELD; }
  Vec2 lead_in() const { return lead_in_; }
  Vec2 point() const { return point_; }
  int64_t due_usec() const { return due_usec_; }

 private:
  bool too_far(Vec2 p) const;

  State state_ = State::IDLE;
  Vec2 lead_in_, point_;
  int64_t due_usec_ = 0;
};

}  // namespace wf::ui
