// The rules' operations on pieces of equipment: wearing and taking off (only
// outside battle; a piece that a rule consumes on equip is devoured instead),
// copying a piece into a new pending reward, and consuming one into permanent
// stat terms. It keeps no state; a target that has gone is left alone.
#pragma once

#include <vector>

#include "model/records/content_instance.h"
#include "model/records/rule_effect.h"
#include "model/records/value_modifier.h"

namespace wf {

class GameEngine;

class EquipmentOps {
 public:
  // EQUIP.
  static void equip(GameEngine& engine, const EffectRef& effect);
  // COPY_ITEM and CONSUME_EQUIPMENT.
  static void apply(GameEngine& engine, const EffectRef& effect);
  // Copies of the item's terms in its owner's build (after growth,
  // enhancement and scales); the item must be in that build.
  static std::vector<ValueModifier> attributes(const GameEngine& engine, const ContentInstance& item);
  // The terms kept by consuming the item with the ratio: only flat ones
  // without all_attributes; factors keep the ratio of their excess over 1.
  static std::vector<ValueModifier> consumption_terms(const GameEngine& engine, const ContentInstance& item,
                                                      double ratio, bool all_attributes);
};

}  // namespace wf
