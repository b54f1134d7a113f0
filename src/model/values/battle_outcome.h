// How a battle ended, as definitions' hooks and the battle record see it.
#pragma once

#include <cstdint>

namespace wf {

// Stored as ordinals: never reorder.
enum class BattleOutcome : uint8_t { NONE, VICTORY, DEFEAT, ESCAPED, ENEMY_ESCAPED };
inline constexpr int BATTLE_OUTCOME_COUNT = 5;

}  // namespace wf
