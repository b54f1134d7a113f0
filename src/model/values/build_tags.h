// The fifteen build tags with the labels the player sees, and the records by
// which content adds to tag counts beyond the talents' own tags.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/id.h"

namespace wf {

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
