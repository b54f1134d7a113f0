// A writer killed at random moments: after every kill the file at the path must
// be one whole version, no older than the last replacement that returned OK.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "platform/files.h"
#include "test_dir.h"

namespace wf {
namespace {

constexpr size_t SMALL = 24;
constexpr size_t LARGE = 256 * 1024;
// Up to KILLS kills, fewer (never under MIN_KILLS) where the disk syncs slowly.
constexpr int KILLS = 300;
constexpr int MIN_KILLS = 100;
constexpr int64_t BUDGET_US = 4'000'000;

// Version, length, then bytes that depend on both, so a torn or mixed file shows.
Bytes version_content(uint64_t version) {
  Bytes out(version % 2 == 0 ? SMALL : LARGE);
  const uint64_t length = out.size();
  std::memcpy(out.data(), &version, 8);
  std::memcpy(out.data() + 8, &length, 8);
  for (size_t i = 16; i < out.size(); ++i) out[i] = static_cast<uint8_t>(version * 131 + i * 7);
  return out;
}

// The whole version the bytes hold, or -1 when they hold none.
int64_t version_of(const Bytes& bytes) {
  if (bytes.size() < 16) return -1;
  uint64_t version = 0, length = 0;
  std::memcpy(&version, bytes.data(), 8);
  std::memcpy(&length, bytes.data() + 8, 8);
  if (length != bytes.size() || bytes != version_content(version)) return -1;
  return static_cast<int64_t>(version);
}

// What the writer tells the parent through shared memory.
struct Progress {
  std::atomic<uint64_t> confirmed;  // the last version whose replacement returned OK
  std::atomic<int64_t> replace_us;  // how long the last replacement took
};

int64_t micros_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
      .count();
}

// Replaces path with version after version, publishing each one that returned OK.
[[noreturn]] void write_forever(const std::string& path, uint64_t version, Progress* progress) {
  for (;; ++version) {
    const auto started = std::chrono::steady_clock::now();
    if (replace_file(path, version_content(version)) != Err::OK) _exit(1);
    progress->confirmed.store(version);
    progress->replace_us.store(micros_since(started));
  }
}

TEST(ReplaceFileCrash, EveryKillLeavesAWholeRecentVersion) {
  TestDir dir;
  const std::string path = dir.file("slot.save");
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(replace_file(path, version_content(1)), Err::OK);
  void* shared = mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  auto* progress = new (shared) Progress{{1}, {micros_since(started)}};

  // Each writer confirms one replacement, then dies at a random moment of the
  // next one or two, however fast the disk syncs just now.
  std::mt19937 random(20261231);
  int64_t newest = 1;
  int torn = 0, stale = 0, midway = 0, kills = 0;
  for (; kills < KILLS && (kills < MIN_KILLS || micros_since(started) < BUDGET_US); ++kills) {
    std::uniform_int_distribution<int64_t> delay_us(0, 3 * progress->replace_us.load() / 2 + 100);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) write_forever(path, static_cast<uint64_t>(newest) + 1, progress);
    const auto forked = std::chrono::steady_clock::now();
    while (progress->confirmed.load() <= static_cast<uint64_t>(newest) && micros_since(forked) < 10'000'000)
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;

    Bytes bytes;
    int64_t found = read_file(path, bytes) == Err::OK ? version_of(bytes) : -1;
    const auto last_ok = static_cast<int64_t>(progress->confirmed.load());
    if (found < 0) ++torn;
    if (found >= 0 && found < last_ok) ++stale;
    if (found > last_ok) ++midway;  // renamed into place, killed before it returned
    if (found > newest) newest = found;
  }
  munmap(shared, sizeof(Progress));
  EXPECT_EQ(torn, 0) << "kills that left no whole file";
  EXPECT_EQ(stale, 0) << "kills that lost a confirmed replacement";
  EXPECT_GT(newest, kills) << "writers that confirmed no replacement";
  RecordProperty("kills", kills);
  RecordProperty("kills_after_rename_before_return", midway);
}

}  // namespace
}  // namespace wf
