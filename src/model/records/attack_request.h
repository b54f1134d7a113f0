// What content asks for when it wants damage done: an amount, a damage type, a
// delivery and the flags that switch parts of the attack pipeline on or off. The
// amount always lies within 0 and MAX_AMOUNT, so no infinity or NaN reaches the
// resolution.
#pragma once

#include <cstdint>
#include <vector>

#include "model/records/query.h"
#include "model/records/value_modifier.h"
#include "model/values/numeric.h"
#include "platform/id.h"

namespace wf {

class AttackRequest {
 public:
  // Stored as ordinals: never reorder.
  enum class DamageType : uint8_t { PHYSICAL, MAGICAL, TRUE_DAMAGE };
  static constexpr int DAMAGE_TYPE_COUNT = 3;
  static constexpr double MAX_AMOUNT = Numeric::MAX_FINITE;

  // The name queries and facts use: "physical", "magical", "true".
  static Id type_name(DamageType type);
  // NaN-safe, within 0 and MAX_AMOUNT: infinities and NaN end as MAX_AMOUNT.
  static double clamp_amount(double value);

  explicit AttackRequest(double value = 0.0, DamageType type = DamageType::PHYSICAL);

  // These change this request and return it, so content writes the request, its
  // type and its delivery in one expression.
  AttackRequest& as_additional(Id key);
  AttackRequest& as_reflection(Id key);
  AttackRequest& as_counter(Id key);

  // The request's part of an attack query.
  Query query() const;
  // An independent request (the copies of the terms share nothing).
  AttackRequest copy() const { return *this; }

  bool reflection = false;
  bool counter = false;  // resolved outside any action execution
  double amount = 0.0;
  DamageType damage_type = DamageType::PHYSICAL;
  bool counts_as_normal_attack = false;
  bool guaranteed_critical = false;
  bool can_crit = true;
  bool can_lifesteal = false;  // even when the delivery is not direct
  bool can_evade = true;
  bool ignore_fixed_block = false;
  bool ignore_shields = false;
  bool ignore_immunity = false;
  double armor_penetration_ratio = 0.0;  // taken within 0 and 1
  bool shield_only = false;
  bool is_attack = true;
  Id delivery = Id("direct");  // "direct", "additional", "counter", "periodic", "deferred"
  Id effect_key;
  int64_t repeat_count = 0;
  std::vector<ValueModifier> modifiers;  // attacker terms for this attack only
  std::vector<Id> extra_damage_types;
  bool normal_attack_effects = false;
};

}  // namespace wf
