#include "platform/signal.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace wf
