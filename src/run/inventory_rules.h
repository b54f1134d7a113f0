// The space questions of the player's inventory: what one item takes, what is
// used and free, whether one more unit fits, and whether a piece may be worn.
// The inventory is the player's owned items in item order; a stack takes the
// space of one unit.
#pragma once

#include <cstdint>

#include "model/records/rule_adjustment.h"

namespace wf {

class ContentInstance;
class GameEngine;
class ItemDefinition;
class StatSheet;

class InventoryRules {
 public:
  // 0 for a consumable used on claim; else "inventory_space" from 1, at least 0.
  static double space_of(const StatSheet& stats, const ItemDefinition& item);
  static double required_space(const GameEngine& engine, const ItemDefinition& item);
  // Under the given sheet (a body under consideration), the player's when null.
  static double used_space(const GameEngine& engine, const StatSheet* stats = nullptr);
  static int64_t free_slots(const GameEngine& engine);
  // The same, given the player's slots() as read now.
  static int64_t free_slots(const GameEngine& engine, double slots);
  // The "inventory_slots" stat of the sheet.
  static double slots(const StatSheet& stats);
  static bool can_receive(const GameEngine& engine, const ItemDefinition& item);
  // The owner's EQUIPMENT proposals for the piece, asked as an estimate.
  static RuleAdjustments equip_adjustments(GameEngine& engine, const ContentInstance& item);
  static bool can_equip(GameEngine& engine, const ContentInstance& item);
};

}  // namespace wf
