/*
 * Reads loosely typed values out of rule contexts, facts and dictionaries, and builds effects,
 * damage requests and attribute conversions from them. A missing or wrongly typed entry generally
 * becomes a neutral result, such as false, zero, an empty list or the caller's fallback. Overloads
 * that take a context or a bare Dict share one private reader, so both judge a stored value the
 * same way. Contexts are read as const: builders hand back or append effects, and a change to
 * progress, resources or cooldowns is expressed as an effect rather than made here.
 */
#include "content/kit/hook_helpers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "model/contexts/content_context.h"
#include "model/contexts/stat_reader.h"
#include "model/records/payment_record.h"
#include "model/values/attribute_conversion.h"
#include "model/values/numeric.h"

namespace wf::content {

// Compares by text, and a query with no resource, or one that isn't a string, prices nothing.
bool prices(const AdjustmentContext& context, const Name& resource) {
  static const Id RESOURCE("resource");
  const Value* priced = context.query().find(RESOURCE);
  return priced != nullptr && priced->is_string() && priced->as_string() == resource.text;
}

namespace {

double progress_real_in(const Value* value) {
  return progress_number(value);
}

// Only a stored boolean true counts. A number such as 1 reads as false.
bool progress_flag_in(const Value* value) {
  return value != nullptr && value->is_bool() && value->as_bool();
}

}  // namespace

double progress_real(const ContentContext& context, const Name& key) {
  return progress_real_in(context.progress_at(key.id()));
}

size_t progress_band(const ContentContext& context, const Name& key, std::span<const double> bounds) {
  return context.progress_band(key.id(), bounds);
}

// The single bound makes band 0 the only one that counts as below. The span points at a local
// array, so it must not be kept past the call.
bool progress_below(const ContentContext& context, const Name& key, double bound) {
  const double bounds[] = {bound};
  return context.progress_band(key.id(), bounds, true) == 0;
}

double progress_real(const Dict& progress, const Name& key) {
  return progress_real_in(progress.find(key.id()));
}

// A boolean "alive" in the actor's entry wins over hit points: the context's own actor with
// alive=false and hp 10 is not alive. Without that flag only the own actor can be alive, judged by
// hp, and another actor counts as not alive. The actors table must be set, as it is dereferenced
// unchecked.
bool alive_in(const RuleContext& context, Id actor) {
  const Value* entry = context.actors->find(actor);
  const Value* alive = entry && entry->is_dict() ? entry->as_dict().find("alive") : nullptr;
  if (alive && alive->is_bool()) return alive->as_bool();
  return actor == context.actor_id && context.hp > 0;
}

// Unlike alive_in, there is no fallback for the context's own actor, so the flag must be in its
// entry.
bool is_beast(const RuleContext& context, Id actor) {
  const Value* entry = context.actors->find(actor);
  const Value* beast = entry && entry->is_dict() ? entry->as_dict().find("beast") : nullptr;
  return beast != nullptr && beast->is_bool() && beast->as_bool();
}

// Compares ids, and skips list elements that aren't strings instead of rejecting the whole list.
bool holds_status_category(const RuleContext& context, Id actor, const Category& category) {
  static const Id STATUS_CATEGORIES("status_categories");
  const Value* entry = context.actors->find(actor);
  const Value* listed = entry && entry->is_dict() ? entry->as_dict().find(STATUS_CATEGORIES) : nullptr;
  if (!listed || !listed->is_array()) return false;
  const Id wanted = category.id();
  for (const Value& held : listed->as_array())
    if (held.is_string() && held.as_id() == wanted) return true;
  return false;
}

// Stricter than action_end_of_owner: besides the fact coming from the owner, the battle must still
// be active and the owner alive. Use the other one where an effect must also run after the owner
// falls or the battle ends.
bool turn_end_of_owner(const GameFact& fact, const RuleContext& context) {
  const bool turn = fact.kind == GameFact::ENEMY_ACTION_ENDED || fact.kind == GameFact::PLAYER_CHAIN_ENDED;
  return turn && context.battle_active && fact.subject.is_from(context.actor_id) && owner_alive(context);
}

bool action_end_of_owner(const GameFact& fact, const RuleContext& context) {
  return fact.is_turn_end() && fact.subject.is_from(context.actor_id);
}

bool progress_flag(const ContentContext& context, const Name& key) {
  return progress_flag_in(context.progress_at(key.id()));
}

bool progress_flag(const Dict& progress, const Name& key) {
  return progress_flag_in(progress.find(key.id()));
}

// The empty check comes before the id comparison so that a blank stored name can't match a subject
// that has no action id.
void cancel_named_action(const StatusRow&, AdjustmentPhase, const AdjustmentContext& context,
                         RuleAdjustments& out) {
  const Value* named = context.progress().find(names::ACTION_ID);
  if (named != nullptr && named->is_string() && !named->as_string().empty() &&
      named->as_id() == context.subject().action_id())
    out.push_back(RuleAdjustment::cancel_action());
}

// The source must match as well as the key, otherwise a search made by another source under the
// same key would count as this one's.
bool own_search_succeeded(const GameFact& fact, const ContentContext& context, const Name& key) {
  static const Id KEY("key");
  if (fact.kind != GameFact::SEARCH_SUCCEEDED || fact.source_uid != context.source_uid) return false;
  const Value* searched = fact.data.find(KEY);
  return searched && searched->is_string() && searched->as_id() == key.id();
}

int64_t count_of(double value, int64_t minimum, int64_t maximum) {
  const double clamped =
      std::clamp(Numeric::normalized(value), static_cast<double>(minimum), static_cast<double>(maximum));
  return Numeric::whole(clamped);
}

namespace {

// The fallback covers a wrong type as well as a missing value. Integers return directly because a
// trip through double would lose exactness above 2^53.
int64_t progress_count_in(const Value* value, int64_t absent) {
  if (value == nullptr || !value->is_number()) return absent;
  if (value->is_int()) return value->as_int();
  return count_of(value->as_real(), std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
}

}  // namespace

int64_t progress_count(const ContentContext& context, const Name& key, int64_t absent) {
  return progress_count_in(context.progress_at(key.id()), absent);
}

int64_t progress_count(const FactQuestion& question, const Name& key, int64_t absent) {
  return progress_count_in(question.progress.find(key.id()), absent);
}

// A missing entry always counts as a change, so writing a default value to an absent key still
// produces an effect.
bool rewrites(const Value* stored, const Value& value) { return stored == nullptr || !identical(*stored, value); }

bool rewrites(const ContentContext& context, const Name& key, const Value& value) {
  return rewrites(context.progress_at(key.id()), value);
}

bool rewrites(const Dict& progress, const Name& key, const Value& value) {
  return rewrites(progress.find(key.id()), value);
}

// The comparison has to come before the move, since the value is given away to the effect. Nothing
// is appended when the stored value is already identical.
void reset(EffectList& out, const RuleContext& context, const Name& key, Value value) {
  if (rewrites(context, key, value))
    out.push_back(RuleEffect::progress(context.source_uid, key.id(), std::move(value)));
}

EffectList reset(const RuleContext& context, const Name& key, Value value) {
  EffectList out;
  reset(out, context, key, std::move(value));
  return out;
}

// Writes the new total, not a difference: a stored 3 with a step of 2 writes 5. Two calls on the
// same context before the first effect is applied therefore write the same total instead of adding
// up. The sum saturates rather than overflowing, and no check for an unchanged value is made.
EffectRef count_up(const ContentContext& context, const Name& key, int64_t by, int64_t absent) {
  return RuleEffect::progress(context.source_uid, key.id(),
                              Numeric::saturating_add(progress_count(context, key, absent), by));
}

// Entries without a string id and category are dropped, so the result may be shorter than the
// loadout and its indexes need not match loadout positions.
std::vector<SlottedAction> slotted_actions(const std::vector<Dict>& loadout) {
  std::vector<SlottedAction> out;
  out.reserve(loadout.size());
  for (const Dict& entry : loadout) {
    const Value* id = entry.find(Id("id"));
    const Value* category = entry.find(Id("category"));
    if (id && id->is_string() && category && category->is_string())
      out.push_back({id->as_id(), category->as_id()});
  }
  return out;
}

double paid_amount(const PaymentRecord& payment, const Name& resource) {
  return real_in(payment.amounts, resource);
}

// Negative cooldowns are raised to zero, so callers can treat a positive result as still waiting.
double remaining_cooldown(const Dict& cooldowns, Id action) {
  const Value* value = cooldowns.find(action);
  return value != nullptr && value->is_number() ? std::fmax(0.0, Numeric::normalized(value->as_real())) : 0.0;
}

// The context's own actor is read from its action list, other actors from their entry in the
// actors table. The chosen array is pointed at, not copied. An action needs a non-empty string id
// to be listed, while a missing category becomes an empty Id and a missing cooldown becomes 0.
std::vector<OwnedAction> owned_actions(const RuleContext& context, Id actor) {
  static const Id ACTIONS("actions"), ID("id"), CATEGORY("category"), COOLDOWN("cooldown");
  const Array* listed = nullptr;
  if (actor == context.actor_id) {
    listed = &context.actions.get();
  } else {
    const Value* entry = context.actors->find(actor);
    const Value* actions = entry && entry->is_dict() ? entry->as_dict().find(ACTIONS) : nullptr;
    if (actions && actions->is_array()) listed = &actions->as_array();
  }
  std::vector<OwnedAction> out;
  if (!listed) return out;
  for (const Value& entry : *listed) {
    if (!entry.is_dict()) continue;
    const Value* id = entry.as_dict().find(ID);
    const Value* category = entry.as_dict().find(CATEGORY);
    const Value* cooldown = entry.as_dict().find(COOLDOWN);
    if (!id || !id->is_string() || id->as_string().empty()) continue;
    out.push_back({id->as_id(), category && category->is_string() ? category->as_id() : Id(),
                   cooldown && cooldown->is_number()
                       ? count_of(cooldown->as_real(), 0, std::numeric_limits<int64_t>::max())
                       : 0});
  }
  return out;
}

// An empty category selects every owned action. Actions already at zero get no effect. The change
// is the negated spins, not limited to what remains: cooldown 1 with 3 spins still sends -3.
EffectList cut_owned_cooldowns(const RuleContext& context, int64_t spins, Id category) {
  EffectList effects;
  for (const OwnedAction& action : owned_actions(context, context.actor_id))
    if ((category.empty() || action.category == category) && action.cooldown > 0)
      effects.push_back(RuleEffect::change_cooldown(action.id, -spins, context.actor_id));
  return effects;
}

double entry_real(const RuleContext& context, Id actor, const Name& key) {
  const Value* entry = context.actors->find(actor);
  const Value* value = entry && entry->is_dict() ? entry->as_dict().find(key.id()) : nullptr;
  return value != nullptr && value->is_number() ? Numeric::normalized(value->as_real()) : 0.0;
}

double share_of(double value, double maximum) {
  // A NaN maximum is +∞ by the rules, and nothing is a share of nothing.
  if (Numeric::normalized(maximum) <= 0) return 0.0;
  return Numeric::ratio(Numeric::normalized(value), Numeric::normalized(maximum));
}

// Only the two listed types are matched by name, so an unknown or empty name falls through to
// PHYSICAL.
DamageType damage_type_of(Id name) {
  for (DamageType type : {DamageType::MAGICAL, DamageType::TRUE_DAMAGE})
    if (AttackRequest::type_name(type) == name) return type;
  return DamageType::PHYSICAL;
}

// Two infinite amounts have no meaningful ratio, so they give 0 before any division. Otherwise the
// share is held within 0 and 1: 150 of 100 gives 1.
double bounded_share(double value, double maximum) {
  if (std::isinf(Numeric::normalized(value)) && std::isinf(Numeric::normalized(maximum))) return 0.0;
  return std::clamp(share_of(value, maximum), 0.0, 1.0);
}

// The guard is needed because share_of returns 0 for a maximum of zero or less, which would turn
// into a full 1.0 missing here. With 30 of 100 the result is 0.7.
double missing_share(double value, double maximum) {
  if (!(Numeric::normalized(maximum) > 0)) return 0.0;
  // share_of is never NaN, so neither is what it leaves.
  return std::clamp(1.0 - share_of(value, maximum), 0.0, 1.0);
}

// The damage runs from the caster to the context's actor, whereas additional_damage and
// counter_damage use that actor as the source. The flags make it a non-attack that can neither
// crit nor be evaded.
EffectRef status_damage(const RuleContext& context, double amount, DamageType type, const Name& key,
                        const Name& delivery) {
  AttackRequest request(amount, type);
  request.is_attack = false;
  request.can_crit = false;
  request.can_evade = false;
  request.delivery = delivery.id();
  request.effect_key = key.id();
  return RuleEffect::damage(request, context.caster_id, context.actor_id);
}

// The amount is read from progress under "amount" at the time of the call, so a later change to it
// affects only later ticks.
EffectRef periodic_damage(const RuleContext& context, DamageType type, const Name& key) {
  return status_damage(context, progress_real(context, "amount"), type, key);
}

EffectRef additional_damage(const RuleContext& context, Id target, double amount, DamageType type,
                            const Name& key) {
  AttackRequest request(amount, type);
  request.as_additional(key.id());
  return RuleEffect::damage(request, context.actor_id, target);
}

EffectRef counter_damage(const RuleContext& context, Id target, double amount, DamageType type,
                         const Name& key) {
  AttackRequest request(amount, type);
  request.as_counter(key.id());
  return RuleEffect::damage(request, context.actor_id, target);
}

// The drain operation and the acting actor must be set before the request is turned into an
// effect. The target is the one losing the resource, unlike recover, which names the context's own
// actor as target.
EffectRef drain_from(const RuleContext& context, Id target, const Name& resource, double amount) {
  ResourceRequest drain(amount, resource.id(), target);
  drain.operation = ResourceRequest::Operation::DRAIN;
  drain.actor_id = context.actor_id;
  return RuleEffect::resource_change(drain);
}

// A result of 0 doesn't tell a stored zero from a missing or non-numeric entry.
double real_in(const Dict& data, const Name& key) {
  const Value* value = data.find(key.id());
  return value && value->is_number() ? Numeric::normalized(value->as_real()) : 0.0;
}

EffectRef recover(const RuleContext& context, const Name& resource, double amount) {
  return RuleEffect::resource_change(ResourceRequest(amount, resource.id(), context.actor_id));
}

// A passed check for another purpose doesn't count, and success must be a stored boolean.
bool own_event_check_passed(const GameFact& fact, const ContentContext& context) {
  if (fact.kind != GameFact::LUCK_CHECKED || !fact.subject.is_from(context.actor_id)) return false;
  const Value* purpose = fact.data.find(Id("purpose"));
  const Value* success = fact.data.find(Id("success"));
  return purpose && purpose->is_string() && purpose->as_id() == Id("event") && success && success->is_bool() &&
         success->as_bool();
}

// The base is a flat zero, so the whole contribution comes from the function, which reads luck
// when it is run. The sign is flipped, so luck -4 at 0.5 per point gives 2, and luck of zero or
// more gives nothing. The per-point value is captured by copy because the function outlives this
// call.
AttributeConversion per_negative_luck(Stat target, double per_point) {
  return AttributeConversion(flat(target, 0.0).make(FormulaInputs()), {stat::LUCK.id()},
                             [per_point](const StatReader& reader) {
                               const double luck = Numeric::normalized(reader.value(stat::LUCK.id()));
                               return luck < 0 ? Numeric::product(-luck, per_point) : 0.0;
                             });
}

// Both blocks travel in one status effect under one key, so they are set together with the same
// amount.
EffectRef block_both(Id owner, Id status, const Name& key, double block) {
  return RuleEffect::status(status, owner, key.id(),
                            Dict{{"physical_block_flat", block}, {"magical_block_flat", block}});
}

}  // namespace wf::content
