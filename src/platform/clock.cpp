/*
 * Gives monotonic and local time, turns a date into text, and runs one-shot timers. The two clocks
 * are shared objects built on first use. TimerQueue keeps its vector sorted by due time and then
 * handle, so poll only ever looks at the front; nothing fires between polls.
 */
#include "platform/clock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace wf {

int64_t SteadyClock::now_usec() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

SteadyClock& SteadyClock::instance() {
  static SteadyClock clock;
  return clock;
}

TimerQueue::Handle TimerQueue::schedule(int64_t due_usec, std::function<void()> callback) {
  Handle handle = next_handle_++;
  Timer timer{due_usec, handle, std::move(callback)};
  // Handles only grow, so a new timer lands behind those with the same due time. With (500, 1) and
  // (900, 2) queued, a timer due at 500 gets handle 3 and goes between them.
  auto at = std::upper_bound(timers_.begin(), timers_.end(), timer, [](const Timer& a, const Timer& b) {
    return a.due != b.due ? a.due < b.due : a.handle < b.handle;
  });
  timers_.insert(at, std::move(timer));
  return handle;
}

bool TimerQueue::cancel(Handle handle) {
  auto it = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.handle == handle; });
  if (it == timers_.end()) return false;
  timers_.erase(it);
  return true;
}

bool TimerQueue::pending(Handle handle) const {
  return std::any_of(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.handle == handle; });
}

int TimerQueue::poll(int64_t now_usec) {
  int fired = 0;
  // Take one due timer at a time: callbacks may change the queue.
  while (!timers_.empty() && timers_.front().due <= now_usec) {
    // The timer leaves the queue before its callback runs, because a callback that schedules may
    // reallocate the vector. Inside the callback its own handle is therefore no longer pending,
    // and cancelling it returns false. A timer it schedules at or before now_usec still fires in
    // this same poll.
    Timer timer = std::move(timers_.front());
    timers_.erase(timers_.begin());
    ++fired;
    timer.callback();
  }
  return fired;
}

LocalTime WallClock::local_now() const {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  // tm_year counts from 1900 and tm_mon from 0, so March 2024 arrives as 124 and 2.
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

int64_t WallClock::usec_since_start() const {
  static const auto start = std::chrono::steady_clock::now();
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
      .count();
}

WallClock& WallClock::system() {
  static WallClock clock;
  return clock;
}

namespace {
std::string format_time(const LocalTime& t, char between, char in_time) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d%c%02d%c%02d%c%02d", t.year, t.month, t.day, between,
                t.hour, in_time, t.minute, in_time, t.second);
  return text;
}
}  // namespace

std::string date_time_text(const LocalTime& time) {
  return format_time(time, ' ', ':');
}
std::string file_date_time_text(const LocalTime& time) {
  return format_time(time, 'T', '-');
}

}  // namespace wf
