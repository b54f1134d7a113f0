#include "platform/id.h"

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

}  // namespace wf
