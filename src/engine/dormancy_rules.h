// Fits the player's slot-occupying talents and items into the current talent
// and inventory capacities: whatever fits is awake (OWNED), the surplus sleeps
// (DORMANT) with all its data, giving and taking nothing. The newest talents
// sleep first; among items the unequipped ones, newest first, before any worn one.
#pragma once

namespace wf {

class GameEngine;

struct DormancyRules {
  // Changes only locations; rebuilds before every comparison.
  static void refit_slots(GameEngine& engine);
};

}  // namespace wf
