#include "platform/id.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_set>
#include <utility>

namespace wf {

namespace {

struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

struct InternTable {
  std::mutex mutex;
  // Node-based set: element addresses stay valid as the table grows.
  std::unordered_set<std::string, TextHash, std::equal_to<>> strings;
  // Texts a file brought that its scope may still give back.
  std::unordered_set<const std::string*> provisional;
  std::atomic<uint64_t> removed{0};
};

InternTable& table() {
  static InternTable* instance = new InternTable();  // never destroyed: Ids may outlive statics
  return *instance;
}

// The innermost open scope of this thread.
thread_local ProvisionalIds* open_scope = nullptr;

// Any way of making an Id but a file's key makes its text permanent: whoever
// asked may keep the Id anywhere.
const std::string* intern(std::string_view text) {
  InternTable& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.strings.find(text);
  if (it == t.strings.end()) {
    it = t.strings.emplace(text).first;
  } else if (!t.provisional.empty()) [[unlikely]] {
    t.provisional.erase(&*it);
  }
  return &*it;
}

// Ids are mostly made again and again from the same texts: literals, and views
// of other ids' text. A small per-thread table by text address spares the
// table's lock and hash. The text at an address can change (a reused buffer),
// so the address alone proves nothing: the kept text must still be the same.
struct RecentEntry {
  const char* address = nullptr;
  const std::string* interned = nullptr;
};

// Two ways per set, the last used first: a program makes Ids from a few hundred
// literal addresses, and with one way those that share a slot evicted each other
// on every call.
struct RecentSet {
  RecentEntry ways[2];
};

template <typename Matches, typename Text>
const std::string* recent_or_intern(const char* address, Matches matches, Text text) {
  // Literals sit a few bytes apart, so the set comes from the high bits of a
  // multiplied address: neighbours then rarely share one.
  constexpr int SET_BITS = 10;
  thread_local std::array<RecentSet, size_t{1} << SET_BITS> recent{};
  RecentEntry* ways =
      recent[(reinterpret_cast<uintptr_t>(address) * 0x9e3779b97f4a7c15ULL) >> (64 - SET_BITS)].ways;
  if (ways[0].address == address && matches(*ways[0].interned)) return ways[0].interned;
  if (ways[1].address == address && matches(*ways[1].interned)) {
    std::swap(ways[0], ways[1]);
    return ways[0].interned;
  }
  ways[1] = ways[0];
  ways[0] = {address, intern(text())};
  return ways[0].interned;
}

}  // namespace

const std::string Id::EMPTY;

Id::Id(std::string_view text) {
  if (text.empty()) return;
  // A view of interned text itself needs no comparison: interned text never
  // changes or goes away.
  text_ = recent_or_intern(
      text.data(),
      [text](const std::string& kept) {
        return kept.size() == text.size() &&
               (kept.data() == text.data() || std::memcmp(kept.data(), text.data(), text.size()) == 0);
      },
      [text] { return text; });
}

Id Id::from_file(std::string_view text, bool* made) {
  if (made) *made = false;
  if (text.empty()) return Id();
  InternTable& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.strings.find(text);
  if (it != t.strings.end()) {
    // Outside any scope a file's keys are kept as they come.
    if (!open_scope && !t.provisional.empty()) t.provisional.erase(&*it);
    return Id(&*it);
  }
  it = t.strings.emplace(text).first;
  if (made) *made = true;
  if (open_scope) {
    t.provisional.insert(&*it);
    open_scope->made_.push_back(&*it);
  }
  return Id(&*it);
}

size_t Id::interned_count() {
  InternTable& t = table();
  std::lock_guard lock(t.mutex);
  return t.strings.size();
}

uint64_t Id::removed_count() {
  return table().removed.load(std::memory_order_relaxed);
}

ProvisionalIds::ProvisionalIds() : outer_(open_scope) {
  open_scope = this;
}

ProvisionalIds::~ProvisionalIds() {
  open_scope = outer_;
  if (made_.empty()) return;
  if (kept_ && outer_) {
    outer_->made_.insert(outer_->made_.end(), made_.begin(), made_.end());
    return;
  }
  InternTable& t = table();
  std::lock_guard lock(t.mutex);
  for (const std::string* text : made_) {
    // Gone from the provisional set: something else asked for it since.
    if (t.provisional.erase(text) == 0 || kept_) continue;
    t.strings.erase(t.strings.find(std::string_view(*text)));
    t.removed.fetch_add(1, std::memory_order_relaxed);
  }
}

Id::Id(const char* text) {
  if (*text == '\0') return;
  text_ = recent_or_intern(
      text, [text](const std::string& kept) { return std::strcmp(kept.c_str(), text) == 0; },
      [text] { return std::string_view(text); });
}

}  // namespace wf
