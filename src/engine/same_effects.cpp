/*
 * Compares two effect trees by value, stopping at the first difference. same_effects pairs the
 * lists position by position and same_effect compares each pair, then calls same_effects again for
 * children and failure_children, so the recursion ends at empty lists. Requests, facts and
 * invocations held by an effect are compared by their contents, not by their addresses. Nothing is
 * written, so the answer depends on the two arguments alone.
 */
#include "engine/same_effects.h"

#include <cstddef>
#include <memory>
#include <optional>

#include "model/records/attack_request.h"
#include "model/records/game_fact.h"
#include "model/records/resource_request.h"
#include "platform/value.h"

namespace wf {
namespace {

// Both null, or both set and the same.
template <class T, class Same>
bool both_or_neither(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b, Same same) {
  // With one side null the answer is false, with both null true, so same dereferences only
  // pointers that are set.
  if (!a || !b) return !a && !b;
  return same(*a, *b);
}

bool same_attack(const AttackRequest& a, const AttackRequest& b) {
  // Reals go through same_bits rather than ==, so 0.0 and -0.0 count as different. A field added
  // to AttackRequest must join this chain, or two requests that differ only there pass as the
  // same; this holds for the other chains here too.
  return a.reflection == b.reflection && a.counter == b.counter && same_bits(a.amount, b.amount) &&
         a.damage_type == b.damage_type && a.counts_as_normal_attack == b.counts_as_normal_attack &&
         a.guaranteed_critical == b.guaranteed_critical && a.can_crit == b.can_crit &&
         a.can_lifesteal == b.can_lifesteal && a.can_evade == b.can_evade &&
         a.ignore_fixed_block == b.ignore_fixed_block && a.ignore_shields == b.ignore_shields &&
         a.ignore_immunity == b.ignore_immunity && same_bits(a.armor_penetration_ratio, b.armor_penetration_ratio) &&
         a.shield_only == b.shield_only && a.is_attack == b.is_attack && a.delivery == b.delivery &&
         a.effect_key == b.effect_key && a.repeat_count == b.repeat_count && a.modifiers == b.modifiers &&
         a.extra_damage_types == b.extra_damage_types && a.normal_attack_effects == b.normal_attack_effects;
}

bool same_resource(const ResourceRequest& a, const ResourceRequest& b) {
  return a.skip_adjustments == b.skip_adjustments && a.unadjusted_loss == b.unadjusted_loss &&
         a.redirected_recovery == b.redirected_recovery && a.operation == b.operation && a.actor_id == b.actor_id &&
         a.target_id == b.target_id && a.resource == b.resource && same_bits(a.amount, b.amount) &&
         same_bits(a.max_fraction, b.max_fraction) && same_bits(a.missing_fraction, b.missing_fraction) &&
         a.source_actor_id == b.source_actor_id && a.source_resource == b.source_resource &&
         same_bits(a.source_ratio, b.source_ratio) && a.reason == b.reason && a.can_crit == b.can_crit &&
         same_bits(a.drain_ratio, b.drain_ratio) && a.drain_recipient_id == b.drain_recipient_id;
}

bool same_fact(const GameFact& a, const GameFact& b) {
  return a.kind == b.kind && a.restricted == b.restricted && a.audience == b.audience &&
         same_bits(a.data.get(), b.data.get()) && a.source_uid == b.source_uid &&
         a.source_definition_id == b.source_definition_id && a.ancestry == b.ancestry;
}

bool same_invocation(const std::optional<ActionInvocation>& a, const std::optional<ActionInvocation>& b) {
  // An absent invocation differs from a present one, even if all three flags of the present one
  // are false.
  if (!a || !b) return !a && !b;
  return a->origin == b->origin && a->free == b->free && a->skips_cooldown == b->skips_cooldown;
}

// Parts no comparison reaches.
bool none_uncompared(const RuleEffect& e) {
  // Asked of each side alone, so one such part on either effect is enough to make the pair differ.
  return !e.event_context && !e.item_request && !e.luck_result && !e.cost_plan && !e.completed && !e.execution &&
         !e.item_use && e.causal.empty();
}

}  // namespace

bool same_effect(const RuleEffect& a, const RuleEffect& b) {
  // Because of the first two tests, an effect that carries an item use, for example, is not the
  // same even as itself.
  return none_uncompared(a) && none_uncompared(b) && a.kind == b.kind && a.reason == b.reason &&
         a.reward_origin == b.reward_origin && same_bits(a.outcome_multiplier, b.outcome_multiplier) &&
         a.outcome_success == b.outcome_success && same_bits(a.duration_scale, b.duration_scale) &&
         a.caster_id == b.caster_id && a.actor_id == b.actor_id && a.target_actor_id == b.target_actor_id &&
         same_bits(a.parameters, b.parameters) && a.count == b.count && a.clock_unit == b.clock_unit &&
         a.action_id == b.action_id && same_invocation(a.invocation, b.invocation) &&
         a.definition_id == b.definition_id && a.target_uid == b.target_uid && a.stat == b.stat &&
         same_bits(a.amount, b.amount) && a.entry_key == b.entry_key && same_bits(a.entry_value, b.entry_value) &&
         a.source_uid == b.source_uid && a.ancestry == b.ancestry && a.equipped == b.equipped &&
         a.modifier == b.modifier && a.once_key == b.once_key && same_bits(a.instance_data, b.instance_data) &&
         both_or_neither(a.resource_request, b.resource_request, same_resource) &&
         both_or_neither(a.attack_request, b.attack_request, same_attack) &&
         both_or_neither(a.fact, b.fact, same_fact) && same_effects(a.children, b.children) &&
         same_effects(a.failure_children, b.failure_children);
}

bool same_effects(const EffectList& a, const EffectList& b) {
  // Order counts: a list of A, B differs from B, A unless the two effects are themselves the same.
  // The equal sizes also keep b[i] in range below.
  if (a.size() != b.size()) return false;
  // If either entry is null the pointers are compared, which matches only null with null. Two
  // entries that are one shared object still go through same_effect, so its test for uncompared
  // parts is not bypassed.
  for (size_t i = 0; i < a.size(); ++i)
    if (!a[i] || !b[i] ? a[i] != b[i] : !same_effect(*a[i], *b[i])) return false;
  return true;
}

}  // namespace wf
