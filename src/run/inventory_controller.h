// Items arriving in the inventory (RECEIVE_ITEM) and the command
// "discard_item". Every producer of a delivery checks the space first.
#pragma once

#include <string>

#include "model/records/rule_effect.h"
#include "platform/err.h"

namespace wf {

class GameEngine;
struct EngineRules;

class InventoryController {
 public:
  // RECEIVE_ITEM: a consumable used on claim becomes a pending reward used at
  // once; any other item is acquired straight into the inventory.
  static void deliver(GameEngine& engine, const EffectRef& effect);
  static Err discard(GameEngine& engine, const std::string& uid);
};

void register_inventory_rules(EngineRules& rules);

}  // namespace wf
