// A share of the terms on one stat that owned but unequipped items of one
// category still give. Content returns these; the stat assembly applies them.
#pragma once

#include "model/values/item_category.h"
#include "platform/id.h"

namespace wf {

struct UnequippedCarry {
  UnequippedCarry(ItemCategory category_, Id stat_, double ratio_)
      : category(category_), stat(stat_), ratio(ratio_) {}

  ItemCategory category;
  Id stat;
  double ratio;
};

}  // namespace wf
