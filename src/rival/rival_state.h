// The rival's run as the duels read it: its committed checkpoint loaded into
// an engine of its own, and its content copied to the duel's enemy.
#pragma once

#include <memory>
#include <string>

namespace wf {

class ContentInstance;
class GameEngine;
class GameState;

namespace rival_state {

// A fresh engine at the rival record's checkpoint; null when it does not load.
std::unique_ptr<GameEngine> committed_rival(const GameEngine& host);
// A copy of the rival's instance owned by the enemy, numbered by the host run
// and remembered in the battle's uid map; returns the copy's uid.
std::string copy_to_enemy(GameState& host, const ContentInstance& source);

}  // namespace rival_state
}  // namespace wf
