// Consumables in the player's hands, used by the "use" command in battle or
// after one, and a source of the test's own that answers the item-use
// questions (more doses, a waived unit, a base recovery bonus).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "model/records/rule_adjustment.h"
#include "session/game_command.h"
#include "support/content_harness.h"

namespace wf::fixtures {

inline const Id ITEM_RULES("test.item_rules");

// Before battle(): what the rules answer at every item use once held.
inline void define_item_rules(ContentHarness& h, RuleAdjustments rules) {
  h.fixture().scripted(ITEM_RULES, {}, {AdjustmentPhase::ITEM_USE}).on_before =
      [rules = std::move(rules)](AdjustmentPhase, const AdjustmentContext&) { return rules; };
}

// After battle(): the player holds the rules.
inline void hold_item_rules(ContentHarness& h) {
  h.fixture().own(ITEM_RULES);
  h.engine().rebuild();
}

// The player's stack of the item; its uid.
inline std::string hold_item(ContentHarness& h, Id item, int64_t quantity = 1) {
  InstanceRef held = h.fixture().own(item);
  held->quantity = quantity;
  h.engine().state.item_order.push_back(held->uid);
  h.engine().rebuild();
  return held->uid;
}

// One use by the command, run to its end when accepted.
inline Err use_item_command(ContentHarness& h, const std::string& uid) {
  const Err code =
      GameCommand::execute(h.engine(), GameCommand::make("use", {uid, ""}), *CommandTable::standard()).error;
  if (code == Err::OK) h.fixture().run();
  return code;
}

inline int64_t quantity_of(ContentHarness& h, const std::string& uid) {
  const InstanceRef held = h.engine().state.find_instance(uid);
  return held && held->location == ContentInstance::Location::OWNED ? held->quantity : 0;
}

}  // namespace wf::fixtures
