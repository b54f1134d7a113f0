// The fifteen build tags with the labels the player sees, and the records by
// which content adds to tag counts beyond the talents' own tags.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/id.h"

namespace wf {

// The one table of build tags and their labels, in vocabulary order; content
// names are checked against it at compile time.
struct BuildTagEntry {
  std::string_view id;
  std::string_view label;
};
inline constexpr BuildTagEntry BUILD_TAG_TABLE[] = {
    {"travel", "旅行"},   {"martial", "武技"},   {"magic", "魔法"}, {"guard", "守护"},
    {"evasion", "闪避"},  {"critical", "会心"},  {"blood", "鲜血"}, {"echo", "余响"},
    {"rotation", "轮转"}, {"knowledge", "求知"}, {"trade", "贸易"}, {"artifact", "器物"},
    {"luck", "幸运"},     {"curse", "七咒"},     {"lost", "迷失"}};

constexpr bool is_build_tag(std::string_view id) {
  for (const BuildTagEntry& entry : BUILD_TAG_TABLE)
    if (entry.id == id) return true;
  return false;
}

struct BuildTags {
  // Tag id to label, in vocabulary order.
  static const std::vector<std::pair<Id, std::string>>& tag_labels();
  static bool is_tag(Id tag);
  // The label, or the id's text for a foreign tag.
  static const std::string& label(Id tag);
};

class TagContribution {
 public:
  using Formula = std::function<double(const std::vector<std::pair<Id, int64_t>>& counts)>;

  explicit TagContribution(Id tag_id, int64_t fixed_amount = 0) : tag(tag_id), amount(fixed_amount) {}
  // A contribution computed from other tags' resolved counts (truncated toward zero).
  static TagContribution conversion(Id tag, std::vector<Id> inputs, Formula calculation);

  Id tag;
  int64_t amount = 0;
  std::vector<Id> inputs;
  Formula formula;
};

}  // namespace wf
