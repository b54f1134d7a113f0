// The scoped timers of the rival's optional traces: each does nothing when
// there is no trace to fill, so an untraced caller pays one branch a mark.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "rival/rival_autopilot.h"

namespace wf::trace_timers {

inline int64_t now_nsec() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Adds the nanoseconds of its scope to the counter, when there is one.
class Charge {
 public:
  explicit Charge(int64_t* counter) : counter_(counter), start_(counter ? now_nsec() : 0) {}
  ~Charge() {
    if (counter_) *counter_ += now_nsec() - start_;
  }
  Charge(const Charge&) = delete;
  Charge& operator=(const Charge&) = delete;

 private:
  int64_t* counter_;
  int64_t start_;
};

// Charges the time since the last mark to the autopilot's part under way,
// and the rest to the part that answers when its answer is returned.
class Laps {
 public:
  using Part = RivalAutopilot::Part;

  explicit Laps(RivalAutopilot::Trace* trace) : trace_(trace) {
    if (!trace_) return;
    *trace_ = {};
    mark_ = now_nsec();
  }
  ~Laps() { to(trace_ ? trace_->answered : Part::VIEW); }
  Laps(const Laps&) = delete;
  Laps& operator=(const Laps&) = delete;

  void to(Part next) {
    if (!trace_) return;
    const int64_t at = now_nsec();
    trace_->nsec[static_cast<size_t>(trace_->answered)] += at - mark_;
    mark_ = at;
    trace_->answered = next;
  }

 private:
  RivalAutopilot::Trace* trace_;
  int64_t mark_ = 0;
};

}  // namespace wf::trace_timers
