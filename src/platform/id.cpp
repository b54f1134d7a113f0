#include "platform/id.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_set>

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
};

InternTable& table() {
  static InternTable* instance = new InternTable();  // never destroyed: Ids may outlive statics
  return *instance;
}

const std::string* intern(std::string_view text) {
  InternTable& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.strings.find(text);
  if (it == t.strings.end()) it = t.strings.emplace(text).first;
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

RecentEntry& recent_entry(const char* address) {
  // Literals sit a few bytes apart, so the slot comes from the high bits of a
  // multiplied address: neighbours then rarely evict each other.
  constexpr int SLOT_BITS = 9;
  thread_local std::array<RecentEntry, size_t{1} << SLOT_BITS> recent{};
  return recent[(reinterpret_cast<uintptr_t>(address) * 0x9e3779b97f4a7c15ULL) >> (64 - SLOT_BITS)];
}

}  // namespace

const std::string Id::EMPTY;

Id::Id(std::string_view text) {
  if (text.empty()) return;
  RecentEntry& entry = recent_entry(text.data());
  // A view of interned text itself needs no comparison: interned text never
  // changes or goes away.
  const bool same = entry.address == text.data() && entry.interned->size() == text.size() &&
                    (entry.interned->data() == text.data() ||
                     std::memcmp(entry.interned->data(), text.data(), text.size()) == 0);
  if (!same) {
    entry.address = text.data();
    entry.interned = intern(text);
  }
  text_ = entry.interned;
}

Id::Id(const char* text) {
  if (*text == '\0') return;
  RecentEntry& entry = recent_entry(text);
  if (entry.address != text || std::strcmp(entry.interned->c_str(), text) != 0) {
    entry.address = text;
    entry.interned = intern(text);
  }
  text_ = entry.interned;
}

}  // namespace wf
