/*
 * Checks which slots run, and in what order, when connections change between emissions or inside a
 * running one. Slots write letters to a log or bump a counter, so the calls can be read
 * afterwards. The id that connect returns is what disconnect and is_connected take.
 */
#include "platform/signal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace wf {
namespace {

TEST(Signal, EmitsInConnectionOrder) {
  Signal<int, const std::string&> signal;
  std::string log;
  auto a = signal.connect([&](int n, const std::string& s) { log += "a" + std::to_string(n) + s; });
  signal.connect([&](int n, const std::string& s) { log += "b" + std::to_string(n) + s; });
  signal.emit(1, "x");
  EXPECT_EQ(log, "a1xb1x");
  EXPECT_TRUE(signal.is_connected(a));
  EXPECT_TRUE(signal.disconnect(a));
  EXPECT_FALSE(signal.is_connected(a));
  EXPECT_FALSE(signal.disconnect(a));
  log.clear();
  signal.emit(2, "y");
  EXPECT_EQ(log, "b2y");
}

TEST(Signal, SlotsMayDisconnectAndConnectDuringEmit) {
  Signal<> signal;
  std::string log;
  // Declared before the slots because the first slot captures both by reference and reads them
  // only when it runs, by which time victim has its id.
  Signal<>::Connection self = 0, victim = 0;
  self = signal.connect([&] {
    log += "s";
    signal.disconnect(self);
    signal.disconnect(victim);
    for (int i = 0; i < 100; ++i) signal.connect([&] { log += "n"; });  // forces reallocation
  });
  victim = signal.connect([&] { log += "v"; });
  signal.emit();
  EXPECT_EQ(log, "s");  // victim skipped, new slots wait for the next emit
  EXPECT_EQ(signal.connection_count(), 100u);
  log.clear();
  signal.emit();
  EXPECT_EQ(log, std::string(100, 'n'));
}

// A slot disconnected while the signal emits, by itself or by another, is
// let go once the emission ends, nested or not; the others stay.
TEST(Signal, ASlotDisconnectedDuringEmitIsReleasedAfterIt) {
  struct Case {
    const char* name;
    bool nested;
    bool all;
  };
  for (const Case& c : {Case{"by itself", false, false}, Case{"inside a nested emission", true, false},
                        Case{"with every slot", false, true}}) {
    SCOPED_TRACE(c.name);
    Signal<int> signal;
    auto token = std::make_shared<int>(0);
    Signal<int>::Connection held = 0;
    int kept = 0;
    held = signal.connect([&, token](int depth) {
      if (c.nested && depth == 0) return signal.emit(1);
      if (c.all) return signal.disconnect_all();
      signal.disconnect(held);
    });
    signal.connect([&](int) { ++kept; });
    signal.emit(0);
    // The slot holds its own copy of token, so the count is back at 1 only if the stored slot was
    // destroyed, not merely marked as gone.
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_FALSE(signal.is_connected(held));
    signal.emit(0);
    // By itself, the counter runs once in each emit(0), giving 2. Nested, the first emit(0)
    // reaches it at depth 1 and again at depth 0, and the second adds one more, giving 3. With
    // disconnect_all it is dropped before its first turn, giving 0.
    EXPECT_EQ(kept, c.all ? 0 : c.nested ? 3 : 2);
  }
}

}  // namespace
}  // namespace wf
