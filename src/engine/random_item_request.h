// The filter of a random item grant: which kinds, which item category and which
// quality band may be drawn, and how many draws keep the best quality.
#pragma once

#include <cstdint>
#include <vector>

#include "model/definitions/content_definition.h"
#include "model/values/item_quality.h"

namespace wf {

class ItemDefinition;

class RandomItemRequest {
 public:
  // Randomly granted, of a searched kind, of the category (unless -1) and
  // within the quality band.
  bool matches(const ItemDefinition& item) const;

  ContentDefinition::Kind kind = ContentDefinition::Kind::EQUIPMENT;
  std::vector<ContentDefinition::Kind> kinds;  // not empty: replaces kind
  int64_t category = -1;                       // item category ordinal; -1 accepts any
  ItemQuality min_quality = ItemQuality::D;
  ItemQuality max_quality = ItemQuality::S;
  int64_t choices = 1;  // draws; the best quality among them is kept
};

}  // namespace wf
