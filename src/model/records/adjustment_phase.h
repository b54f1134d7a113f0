// The phases in which sources are asked before a value is used, alone so that
// content rows can name them without the adjustment record.
#pragma once

#include <cstdint>

namespace wf {

// Stored as ordinals: never reorder.
enum class AdjustmentPhase : uint8_t {
  COST,
  ATTACK,
  DAMAGE,
  RECOVERY,
  LETHAL,
  ITEM_USE,
  COOLDOWN,
  GROWTH,
  STATUS_DURATION,
  EXECUTION,
  LIFESTEAL,
  EXPERIENCE,
  STATUS_APPLY,
  ACTION_PERMISSIONS,
  RESOURCE_LOSS,
  ITEM_COOLDOWN,
  MORTALITY,
  DEATH,
  DAMAGE_TYPE,
  COST_CONVERSION,
  SPIN_RESULT,
  STATUS_RETENTION,
  LUCK_CHECK,
  BATTLE_END,
  TRADE_PRICE,
  STATUS_RECEIVE,
  EVENT_REWARD,
  EQUIPMENT,
  LUCK_OUTCOME,
  ATTACK_TARGET,
  DAMAGE_LIMIT,
  PRIMARY_GROWTH,
  SETTLED_DAMAGE,
};
inline constexpr int ADJUSTMENT_PHASE_COUNT = 33;

}  // namespace wf
