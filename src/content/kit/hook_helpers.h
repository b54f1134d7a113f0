// Small pieces that hooks of many definitions share: who a fact is about, the
// damage a status deals on its own, terms read from progress, and counts made
// from real numbers. Include it beside a row whose hooks need it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "content/kit/formula.h"
#include "content/kit/terms.h"
#include "model/contexts/adjustment_context.h"
#include "model/contexts/modifier_context.h"
#include "model/contexts/rule_context.h"
#include "model/records/attack_request.h"
#include "model/records/game_fact.h"
#include "model/records/resource_request.h"
#include "model/records/rule_adjustment.h"
#include "model/records/rule_effect.h"
#include "model/records/value_modifier.h"
#include "model/values/numeric.h"

namespace wf {
class AttributeConversion;
}  // namespace wf

namespace wf::content {

struct StatusRow;

using DamageType = AttackRequest::DamageType;

// The fact's attack was made by another actor against the hook's owner.
inline bool attacked_by_other(const GameFact& fact, Id owner) {
  return fact.subject.is_to(owner) && !fact.subject.is_from(owner);
}
inline bool attacked_by_other(const GameFact& fact, const ContentContext& context) {
  return attacked_by_other(fact, context.actor_id);
}

// A query's damage is aimed at the hook's owner.
inline bool aimed_at_owner(const AdjustmentQuestion& question) {
  return question.subject().is_to(question.actor_id);
}
inline bool aimed_at_owner(const AdjustmentContext& context) {
  return aimed_at_owner(context.question());
}

// A query's damage is dealt by the hook's owner, directly (not a counter,
// periodic or additional damage).
inline bool direct_from_owner(const AdjustmentQuestion& question) {
  return question.subject().is_from(question.actor_id) && question.subject().is_direct();
}
inline bool direct_from_owner(const AdjustmentContext& context) {
  return direct_from_owner(context.question());
}

// The actor lives by its entry in the context (the owner by its HP when the
// entry says nothing).
bool alive_in(const RuleContext& context, Id actor);
inline bool owner_alive(const RuleContext& context) {
  return alive_in(context, context.actor_id);
}
// The actor's entry in the context says it is in beast form.
bool is_beast(const RuleContext& context, Id actor);
// The actor's entry in the context lists a status of this category on it.
// Qualified: a test's own Category alias may share a unity batch with this header.
bool holds_status_category(const RuleContext& context, Id actor, const content::Category& category);

// One of the owner's turns ended in a battle while it lives: its enemy
// action, or its chain of spins.
bool turn_end_of_owner(const GameFact& fact, const RuleContext& context);
// One of the owner's actions ended: its enemy action, or an action it
// finished as the player (an idle spin finishes none).
bool action_end_of_owner(const GameFact& fact, const RuleContext& context);

// One more copy of each term (of a List, a ListRef) on the hook's own instance.
template <class Terms>
EffectList accumulate_terms(const RuleContext& context, const Terms& terms) {
  EffectList effects;
  for (const TermRow& term : terms)
    effects.push_back(RuleEffect::accumulate(context.source_uid, term.make(RuleInputs(context))));
  return effects;
}

// A search of the hook's own instance under the key succeeded (its own
// trigger's, or one that other content invoked through it).
bool own_search_succeeded(const GameFact& fact, const ContentContext& context, const Name& key);

// The query is about the first attack of its execution.
inline bool first_attack(const AdjustmentContext& context) {
  return context.subject().attack_index() == 0;
}

// The owner's count of a build tag at the time the hook runs; by its id for
// a hook asked often, which makes the id once.
inline double tag_count(const ContentContext& context, Id tag) {
  return context.tag_counts ? static_cast<double>(context.tag_counts->get(tag)) : 0.0;
}
inline double tag_count(const ContentContext& context, const Tag& tag) {
  return tag_count(context, tag.id());
}

// The damage type a fact or query names ("physical", "magical", "true"); physical otherwise.
DamageType damage_type_of(Id name);
// A cost query prices this resource ("hp", "mp", "gold").
bool prices(const AdjustmentContext& context, const Name& resource);
// A status's ACTION_PERMISSIONS hook that cancels the action its progress
// names under "action_id" (the locks on one action).
void cancel_named_action(const StatusRow& row, AdjustmentPhase phase, const AdjustmentContext& context,
                         RuleAdjustments& out);

// The owner's current value of a stat; the default, searched for by its text,
// only for a stat the owner lacks.
inline double stat_of(const RuleContext& context, const Stat& stat) {
  const double* found = context.stats->find(stat.id());
  return found != nullptr ? *found : target_of(stat).default_value;
}

// A term adjustment made from a term row for the owner.
inline RuleAdjustment term_for(const RuleContext& context, const TermRow& term) {
  return RuleAdjustment::term(term.make(RuleInputs(context)));
}

// A flat term of a number, made straight, for a hook asked often: the flat
// term term_for makes of it.
inline RuleAdjustment flat_term(Id stat, double amount) {
  return RuleAdjustment::term(ValueModifier::flat(stat, Numeric::normalized(amount)));
}

// A rate summed from terms written in decimals lands a rounding step beside
// the limit it is compared with (1 - 0.33 - 0.27 is just below 0.4); within
// that step it meets the limit, so it is not below it.
inline bool rate_below(double rate, double limit) {
  return rate < limit - 1e-9;
}

// A real progress value, 0 when absent or not a number.
double progress_real(const ContentContext& context, const Name& key);
// A progress switch: true only when the key holds true.
bool progress_flag(const ContentContext& context, const Name& key);
// Where the real progress value falls among ascending bounds, for a stat hook
// that compares it with thresholds alone: how many it lies above. The build
// then stands while the value stays between the same two bounds.
size_t progress_band(const ContentContext& context, const Name& key, std::span<const double> bounds);
// Whether the real progress value lies below the bound, read as that alone.
bool progress_below(const ContentContext& context, const Name& key, double bound);
// The same of progress as a question shows it, before any context is made.
double progress_real(const Dict& progress, const Name& key);
bool progress_flag(const Dict& progress, const Name& key);

// A count from a real number, clamped in double before the cast: NaN counts
// as +∞ (as every rule reads it), so it clamps to the maximum.
int64_t count_of(double value, int64_t minimum, int64_t maximum);

// A whole-number progress count (hits, revivals, rounds left): absent when
// missing or not a number; a real is clamped into the integers.
int64_t progress_count(const ContentContext& context, const Name& key, int64_t absent = 0);
// The same count of a listener's progress, read before any context is made.
int64_t progress_count(const FactQuestion& question, const Name& key, int64_t absent = 0);
// The progress effect that adds by to that count, saturating at the ends of
// the integers rather than wrapping.
EffectRef count_up(const ContentContext& context, const Name& key, int64_t by = 1, int64_t absent = 0);

// A reset writes progress only when the key does not hold exactly that
// value already: every write rebuilds the owner's stats, and resets mostly
// find the count at 0. rewrites() tells it of progress as a question shows it.
bool rewrites(const ContentContext& context, const Name& key, const Value& value);
bool rewrites(const Dict& progress, const Name& key, const Value& value);
// The same of a value already found (null when absent).
bool rewrites(const Value* stored, const Value& value);
void reset(EffectList& out, const RuleContext& context, const Name& key, Value value);
EffectList reset(const RuleContext& context, const Name& key, Value value);

// Two shares of a maximum that part at two infinities, so neither serves the
// other's callers. Both give 0 of a maximum of 0 or less and are never NaN.
//
// share_of: what a value is of its maximum, as it is (above 1, below 0): an
// infinite value of an infinite maximum is all of it, 1 (the HP of an actor
// at its infinite maximum is full; an infinite loss of it is the whole).
double share_of(double value, double maximum);
// bounded_share: a share a formula counts with (the MP held, the HP missing),
// held to 0..1; two infinities tell no share, 0 (an infinite missing part of
// an infinite maximum counts for nothing).
double bounded_share(double value, double maximum);
// missing_share: the share of its maximum that a value lacks, 1 − value /
// maximum in that order (so 90% of a maximum lacks just short of a tenth),
// held to 0..1; 0 of a maximum of 0 or less and never NaN, so no formula
// that counts the HP missing turns infinite.
double missing_share(double value, double maximum);
// The owner's missing HP share, missing_share of its HP and hp_max.
inline double missing_hp_share(const RuleContext& context) {
  return missing_share(context.hp, stat_of(context, stat::HP_MAX));
}

// Damage the status deals from its caster to its owner, outside any attack:
// no evasion, no critical, not an attack, delivered as delivery with the key.
EffectRef status_damage(const RuleContext& context, double amount, DamageType type, const Name& key,
                        const Name& delivery = "periodic");
// Periodic damage of the instance's "amount".
EffectRef periodic_damage(const RuleContext& context, DamageType type, const Name& key);

// Damage the owner deals to another actor, as an additional request (key) or a counter.
EffectRef additional_damage(const RuleContext& context, Id target, double amount, DamageType type,
                            const Name& key);
EffectRef counter_damage(const RuleContext& context, Id target, double amount, DamageType type,
                         const Name& key);

// A recovery of the resource ("hp", "mp") for the owner.
EffectRef recover(const RuleContext& context, const Name& resource, double amount);
// A drain of the resource from the target that gives the owner what it took.
EffectRef drain_from(const RuleContext& context, Id target, const Name& resource, double amount);

// The owner's own action of the category ("attack", "magic"), in a fact about an action.
inline bool own_action_of(const GameFact& fact, Id owner, const Name& category) {
  return fact.subject.is_from(owner) && fact.subject.category() == category.id();
}
inline bool own_action_of(const GameFact& fact, const ContentContext& context, const Name& category) {
  return own_action_of(fact, context.actor_id, category);
}
// An attack of the owner's that hit and carries normal-attack effects.
inline bool own_normal_hit(const GameFact& fact, const ContentContext& context) {
  return fact.subject.is_from(context.actor_id) && fact.has_normal_attack_effects() && fact.attack().hit();
}
// The status on the hook's owner, under the key of the source that puts it on.
inline EffectList status_on_owner(Id status, const RuleContext& context, const Name& key, Dict data = {}) {
  return {RuleEffect::status(status, context.actor_id, key.id(), data)};
}
// A number a fact's data or a table of paid amounts holds under the key; 0
// when absent, NaN as +infinity.
double real_in(const Dict& data, const Name& key);
// A luck check of the owner's own event choice that passed.
bool own_event_check_passed(const GameFact& fact, const ContentContext& context);
// The term on target that gives per_point for every point of the owner's
// negative luck, read live at each build, and nothing while luck is 0 or more.
AttributeConversion per_negative_luck(Stat target, double per_point);
// The status under key on owner that blocks block of both physical and magical damage.
EffectRef block_both(Id owner, Id status, const Name& key, double block);

// An entry of an action context's loadout: the action's id and its lower-case
// category ("attack"); entries without them are left out, in loadout order.
struct SlottedAction {
  Id id;
  Id category;
};
std::vector<SlottedAction> slotted_actions(const std::vector<Dict>& loadout);
// What a payment took of the resource ("mp"): 0 when it took none.
double paid_amount(const PaymentRecord& payment, const Name& resource);
// What is left of the action's cooldown in a cooldown table: 0 without an entry.
double remaining_cooldown(const Dict& cooldowns, Id action);

// An action an actor owns, as its context lists it: the id, the lower-case
// category ("attack") and what is left of its cooldown.
struct OwnedAction {
  Id id;
  Id category;
  int64_t cooldown = 0;
};
// The actor's owned actions in its order: the owner's from the context's
// actions, another's from its entry in the context; entries without an id
// are left out.
std::vector<OwnedAction> owned_actions(const RuleContext& context, Id actor);
// One change of the owner's own cooldowns, by spins, for each of its owned
// actions still cooling down (of the category, when one is given), in order.
EffectList cut_owned_cooldowns(const RuleContext& context, int64_t spins, Id category = Id());
// A number of the actor's entry in the context ("hp", "mp"): 0 without one.
double entry_real(const RuleContext& context, Id actor, const Name& key);

}  // namespace wf::content
