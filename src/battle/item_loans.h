// Equipment that an enemy takes from the player for the length of a battle:
// the item changes owner and is worn by its new owner, and goes back to its
// former owner in its former equipped state when asked, when the enemy changes
// form and when the battle ends. The loans live in the battle record, so a
// saved battle can still return them.
#pragma once

#include <string>

#include "model/records/rule_effect.h"

namespace wf {

struct EngineRules;
class GameEngine;
class GameState;

class ItemLoans {
 public:
  // BORROW_EQUIPMENT: the item target_uid goes to the actor target_actor_id.
  // Lending what is no equipment, or what is already lent, is a programming error.
  static void lend(GameEngine& engine, const RuleEffect& request);
  // RETURN_EQUIPMENT: nothing for a uid without a loan.
  static void restore(GameEngine& engine, const std::string& uid);
  // Every loan in the order of the record, with one rebuild; none without loans.
  static void restore_all(GameEngine& engine);
  // The same on a copied state, without rebuilding.
  static void restore_all_in(GameState& state);
};

// Registers BORROW_EQUIPMENT and RETURN_EQUIPMENT.
void register_item_loan_rules(EngineRules& rules);

}  // namespace wf
