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

}  // namespace

const std::string Id::EMPTY;

Id::Id(std::string_view text) : text_(text.empty() ? nullptr : intern(text)) {}

Id::Id(const char* text) {
  if (*text == '\0') return;
  struct Entry {
    const char* address = nullptr;
    const std::string* interned = nullptr;
  };
  // Literals sit a few bytes apart, so the slot comes from the high bits of a
  // multiplied address: neighbours then rarely evict each other.
  constexpr int SLOT_BITS = 9;
  thread_local std::array<Entry, size_t{1} << SLOT_BITS> recent{};
  Entry& entry = recent[(reinterpret_cast<uintptr_t>(text) * 0x9e3779b97f4a7c15ULL) >> (64 - SLOT_BITS)];
  // The text at an address can change (a reused buffer), so the address alone
  // proves nothing: the kept text must still be the same.
  if (entry.address != text || std::strcmp(entry.interned->c_str(), text) != 0) {
    entry.address = text;
    entry.interned = intern(text);
  }
  text_ = entry.interned;
}

}  // namespace wf
