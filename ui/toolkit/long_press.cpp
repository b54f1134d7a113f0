/*
 * A state machine for one press: press sets the due time, poll turns the press into a hold, move
 * may cancel either, and release reports the outcome and returns to IDLE. It has no timer, so a
 * hold begins only when poll is called.
 */
#include "toolkit/long_press.h"

#include <cmath>

namespace wf::ui {

void LongPress::press(Vec2 window_position, int64_t now_usec) {
  state_ = State::PRESSED;
  lead_in_ = point_ = window_position;
  due_usec_ = now_usec + int64_t(std::llround(HOLD_SECONDS * 1e6));
}

bool LongPress::too_far(Vec2 p) const {
  const Vec2 d = p - lead_in_;
  // Compares squares, which saves the root; exactly 18 pixels is still within the tolerance.
  return d.x * d.x + d.y * d.y > MOVE_TOLERANCE * MOVE_TOLERANCE;
}

bool LongPress::move(Vec2 window_position) {
  if (!active()) return false;
  point_ = window_position;
  if (!too_far(point_)) return false;
  state_ = State::CANCELLED;
  return true;
}

bool LongPress::poll(int64_t now_usec) {
  if (state_ != State::PRESSED || now_usec < due_usec_) return false;
  state_ = State::HELD;
  return true;
}

LongPress::Outcome LongPress::release(Vec2 window_position, bool cancelled) {
  const State was = state_;
  state_ = State::IDLE;
  // Once held, the end is reported as a hold's, even if the release is marked cancelled or lies
  // far off.
  if (was == State::HELD) return Outcome::HOLD_RELEASED;
  if (was != State::PRESSED || cancelled || too_far(window_position))
    return was == State::IDLE ? Outcome::NONE : Outcome::CANCELLED;
  return Outcome::TAP;
}

void LongPress::cancel() {
  if (active()) state_ = State::CANCELLED;
}

}  // namespace wf::ui
