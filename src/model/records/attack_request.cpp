#include "model/records/attack_request.h"

#include <algorithm>

namespace wf {

Id AttackRequest::type_name(DamageType type) {
  static const Id NAMES[] = {"physical", "magical", "true"};
  return NAMES[static_cast<size_t>(type)];
}

double AttackRequest::clamp_amount(double value) {
  return std::clamp(Numeric::normalized(value), 0.0, MAX_AMOUNT);
}

AttackRequest::AttackRequest(double value, DamageType type)
    : amount(clamp_amount(value)), damage_type(type) {}

AttackRequest& AttackRequest::as_additional(Id key) {
  is_attack = false;
  can_crit = false;
  can_evade = false;
  delivery = Id("additional");
  effect_key = key;
  return *this;
}

AttackRequest& AttackRequest::as_reflection(Id key) {
  as_additional(key);
  reflection = true;
  return *this;
}

AttackRequest& AttackRequest::as_counter(Id key) {
  counter = true;
  delivery = Id("counter");
  effect_key = key;
  can_evade = false;
  can_lifesteal = true;
  return *this;
}

Query AttackRequest::query() const {
  // Interned once: every stage of every attack asks for this query.
  static const Id REFLECTION("reflection"), COUNTER("counter"), SHIELD_ONLY("shield_only"),
      DAMAGE_TYPE("damage_type"), NORMAL_ATTACK("normal_attack"), DELIVERY("delivery"),
      IS_ATTACK("is_attack"), NORMAL_ATTACK_EFFECTS("normal_attack_effects");
  // Appended without searching (the keys are distinct), with room for the
  // keys the resolver adds for the attack and its execution, so the query is
  // not grown again.
  Query query;
  query.reserve(32);
  query.append(REFLECTION, reflection);
  query.append(COUNTER, counter);
  query.append(SHIELD_ONLY, shield_only);
  query.append(DAMAGE_TYPE, type_name(damage_type));
  query.append(NORMAL_ATTACK, counts_as_normal_attack);
  query.append(DELIVERY, delivery);
  query.append(IS_ATTACK, is_attack);
  query.append(NORMAL_ATTACK_EFFECTS, counts_as_normal_attack || normal_attack_effects);
  return query;
}

}  // namespace wf
