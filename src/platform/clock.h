// Monotonic time in microseconds for frame budgets, behind an interface so tests
// can drive time by hand; and a one-shot timer queue that the frame loop polls.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wf {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t now_usec() const = 0;
};

// The system's steady clock.
class SteadyClock final : public Clock {
 public:
  int64_t now_usec() const override;
  static SteadyClock& instance();
};

// A clock that moves only when told; optionally by a fixed step at every read,
// so a test can make each task of a pump "take" some time.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(int64_t start = 0, int64_t step_per_read = 0) : now_(start), step_(step_per_read) {}
  int64_t now_usec() const override {
    int64_t t = now_;
    now_ += step_;
    return t;
  }
  void advance(int64_t usec) { now_ += usec; }
  void set(int64_t usec) { now_ = usec; }
  void set_step(int64_t usec) { step_ = usec; }

 private:
  mutable int64_t now_;
  int64_t step_;
};

// The local date and time as texts, and the microseconds since the program
// started: recording ids, "created" and "saved_at". Tests inject their own.
struct LocalTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};
class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual LocalTime local_now() const;
  virtual int64_t usec_since_start() const;
  static WallClock& system();
};
// "YYYY-MM-DD HH:MM:SS"
std::string date_time_text(const LocalTime& time);
// "YYYY-MM-DDTHH-MM-SS", fit for a file name
std::string file_date_time_text(const LocalTime& time);

// One-shot timers. Due timers fire in order of due time, then of scheduling;
// a callback may schedule or cancel timers.
class TimerQueue {
 public:
  using Handle = uint64_t;

  Handle schedule(int64_t due_usec, std::function<void()> callback);
  bool cancel(Handle handle);
  bool pending(Handle handle) const;
  size_t size() const { return timers_.size(); }
  // When the earliest timer is due; -1 when none is queued.
  int64_t next_due_usec() const { return timers_.empty() ? -1 : timers_.front().due; }
  // Fires every timer due at or before now; returns how many fired.
  int poll(int64_t now_usec);

 private:
  struct Timer {
    int64_t due;
    Handle handle;
    std::function<void()> callback;
  };
  std::vector<Timer> timers_;  // kept sorted by (due, handle)
  Handle next_handle_ = 1;
};

}  // namespace wf
