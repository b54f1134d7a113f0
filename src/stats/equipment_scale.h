// A scaling rule for the attribute terms of equipment, returned by the
// equipment_scales hook: which items, categories and stats it covers, and the
// increase and boost it applies to each term it matches. An open filter
// (empty uid or stat, category -1) matches anything.
#pragma once

#include <cstdint>
#include <string>

#include "platform/id.h"

namespace wf {

class ContentInstance;
class EquipmentDefinition;
class ValueModifier;

struct EquipmentScale {
  // Each filter open or equal: the instance's uid, the definition's category
  // ordinal, the term's target.
  bool matches(const ContentInstance& instance, const EquipmentDefinition& definition,
               const ValueModifier& term) const;

  std::string item_uid{};  // empty: any item
  int64_t category = -1;   // -1: any equipment category
  Id stat{};               // empty: any stat
  double increase = 0.0;
  double boost_factor = 1.0;
};

}  // namespace wf
