// A merchant's random stock pool: up to `slots` items of one kind (equipment or
// consumables), restricted to some item groups when it names any.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "model/definitions/content_definition.h"
#include "platform/id.h"

namespace wf {

struct StockPool {
  using Kind = ContentDefinition::Kind;

  // Takes the item's kind and groups, so it does not depend on the item classes.
  bool accepts(Kind item_kind, const std::vector<Id>& groups) const {
    if (item_kind != kind) return false;
    if (item_groups.empty()) return true;
    return std::any_of(groups.begin(), groups.end(), [&](Id group) {
      return std::find(item_groups.begin(), item_groups.end(), group) != item_groups.end();
    });
  }

  Kind kind = Kind::EQUIPMENT;
  int64_t slots = 1;
  std::vector<Id> item_groups{};  // empty: any group
};

}  // namespace wf
