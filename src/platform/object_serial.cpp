/*
 * Draws process-wide numbers, starting at 1, from one atomic counter.
 */
#include "platform/object_serial.h"

#include <atomic>

namespace wf {

uint64_t ObjectSerial::next() {
  static std::atomic<uint64_t> counter{1};
  return counter.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace wf
