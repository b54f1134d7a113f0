/*
 * Builds effect records: each factory returns a new shared record tagged with a kind and filled
 * with the fields that kind uses, and nothing is applied to the game here. Small helpers allocate
 * the record and set its first payload field, then the public factories add the rest. Several
 * factories call another one and overwrite the kind afterwards, so a change to the inner factory
 * reaches the outer ones too. Kinds share one set of fields, so the meaning of count, amount,
 * equipped or definition_id depends on the kind. Effects can hold lists of further effects, and
 * the reward marking walks that tree.
 */
#include "model/records/rule_effect.h"

#include <cmath>
#include <memory>
#include <new>
#include <utility>

#include "model/records/game_fact.h"
#include "model/values/numeric.h"
#include "platform/check.h"
#include "platform/record.h"

namespace wf {

// The Id is built from its text on the first call and reused after that, so it does not depend on
// the order in which static objects of other source files are initialised.
Id RuleEffect::default_reason() {
  static const Id REWARD("reward");
  return REWARD;
}

namespace {

using Kind = RuleEffect::Kind;

// Constructs by default-initialisation: every field has its initialiser, and
// make_shared's value-initialisation would first clear the whole record.
template <class T>
struct FieldInitialised : std::allocator<T> {
  // allocate_shared rebinds the allocator to its internal block type. Without this member, a
  // rebind inherited from std::allocator would name plain std::allocator, and the construct
  // overloads below would be lost.
  template <class U>
  struct rebind {
    using other = FieldInitialised<U>;
  };
  // Has to be spelled out, because declaring the converting constructor below suppresses the
  // implicit default one.
  FieldInitialised() = default;
  // Needed for rebinding, which converts between allocators of different element types. There is
  // no state to carry over.
  template <class U>
  FieldInitialised(const FieldInitialised<U>&) noexcept {}
  // No parentheses after U: that is what makes this default-initialisation. A scalar field added
  // to the record without an initialiser of its own would therefore hold an indeterminate value,
  // not zero.
  template <class U>
  void construct(U* at) {
    ::new (static_cast<void*>(at)) U;
  }
  // Taken when there are constructor arguments. With none, the overload above is more specialised
  // and wins.
  template <class U, class... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};

// Every factory below reaches this function, so each works on a fresh record that nobody else
// holds yet and may overwrite its fields freely before returning it. Fields not set afterwards
// keep their initialisers.
EffectRef make(Kind kind) {
  auto effect = std::allocate_shared<RuleEffect>(FieldInitialised<RuleEffect>());
  effect->kind = kind;
  return effect;
}

// The uid is taken by value and moved on, so a caller that moves its string in pays for no copy of
// the text.
EffectRef with_uid(Kind kind, std::string uid) {
  EffectRef effect = make(kind);
  effect->target_uid = std::move(uid);
  return effect;
}

EffectRef with_definition(Kind kind, Id id) {
  EffectRef effect = make(kind);
  effect->definition_id = id;
  return effect;
}

EffectRef with_count(Kind kind, int64_t count) {
  EffectRef effect = make(kind);
  effect->count = count;
  return effect;
}

EffectRef with_actor(Kind kind, Id actor) {
  EffectRef effect = make(kind);
  effect->actor_id = actor;
  return effect;
}

// Fills target_actor_id where with_actor fills actor_id. Both are plain Ids, so picking the wrong
// helper still compiles; check which field the kind uses.
EffectRef with_target(Kind kind, Id target) {
  EffectRef effect = make(kind);
  effect->target_actor_id = target;
  return effect;
}

EffectRef with_amount(Kind kind, double amount) {
  EffectRef effect = make(kind);
  effect->amount = amount;
  return effect;
}

}  // namespace

// The names come from the same macro list that is counted against KIND_COUNT, so a new kind gets
// its name without an edit here. The returned text is static and must not be freed.
const char* RuleEffect::kind_name(Kind kind) {
#define WF_NAME_EFFECT_KIND(name) #name,
  static const char* const NAMES[] = {WF_RULE_EFFECT_KINDS(WF_NAME_EFFECT_KIND)};
#undef WF_NAME_EFFECT_KIND
  // Stops the build if the list and KIND_COUNT disagree in size. It compares the count, not the
  // order.
  static_assert(std::size(NAMES) == KIND_COUNT);
  // A negative kind wraps to a huge size_t, so the single upper bound below rejects values on both
  // sides of the table.
  auto index = static_cast<size_t>(kind);
  return index < std::size(NAMES) ? NAMES[index] : "UNKNOWN";
}

// Marks this effect first, then descends into both the success and the failure branch, because
// either may be the one that runs. An origin set earlier is overwritten. The lists must hold no
// null entries, and an effect must not contain itself, or the recursion would not end. A completed
// callback is not invoked, so whatever it produces later is not marked here.
void RuleEffect::mark_reward(Id origin) {
  reward_origin = origin;
  for (const EffectRef& child : children) child->mark_reward(origin);
  for (const EffectRef& child : failure_children) child->mark_reward(origin);
}

// Content operations.

EffectRef RuleEffect::acquire(Id id) {
  return with_definition(Kind::ACQUIRE, id);
}

// count carries the quantity and equipped the worn flag. receive_item builds on this and changes
// the kind alone.
EffectRef RuleEffect::acquire_item(Id id, int64_t quantity, bool worn) {
  EffectRef effect = acquire(id);
  effect->count = quantity;
  effect->equipped = worn;
  return effect;
}

EffectRef RuleEffect::remove(std::string uid) {
  return with_uid(Kind::REMOVE, std::move(uid));
}

EffectRef RuleEffect::grow(Id stat, double value) {
  EffectRef effect = with_amount(Kind::GROW_STAT, value);
  effect->stat = stat;
  return effect;
}

EffectRef RuleEffect::progress(std::string uid, Id key, Value value) {
  EffectRef effect = with_uid(Kind::SET_PROGRESS, std::move(uid));
  effect->entry_key = key;
  effect->entry_value = std::move(value);
  return effect;
}

EffectRef RuleEffect::equip(std::string uid, bool enabled) {
  EffectRef effect = with_uid(Kind::EQUIP, std::move(uid));
  effect->equipped = enabled;
  return effect;
}

EffectRef RuleEffect::grow_item_stat(std::string uid, Id stat, double value) {
  EffectRef effect = with_uid(Kind::GROW_ITEM_STAT, std::move(uid));
  effect->stat = stat;
  effect->amount = value;
  return effect;
}

// term is only borrowed for the call, so the effect keeps what copy() returns instead of referring
// to the argument.
EffectRef RuleEffect::accumulate(std::string uid, const ValueModifier& term) {
  EffectRef effect = with_uid(Kind::ACCUMULATE_MODIFIER, std::move(uid));
  effect->modifier = term.copy();
  return effect;
}

// Only records the key and the guarded effects. Whether the key has been used before is not looked
// at when the effect is built.
EffectRef RuleEffect::once(Id key, EffectList effects) {
  EffectRef effect = make(Kind::ONCE);
  effect->once_key = key;
  effect->children = std::move(effects);
  return effect;
}

EffectRef RuleEffect::grow_modifier(const ValueModifier& term) {
  EffectRef effect = make(Kind::GROW_MODIFIER);
  effect->modifier = term.copy();
  return effect;
}

EffectRef RuleEffect::enhance_item(std::string uid, double increase) {
  EffectRef effect = with_uid(Kind::ENHANCE_ITEM, std::move(uid));
  effect->amount = increase;
  return effect;
}

// count holds the content kind here, not a quantity: remove_random(2, after) stores count 2, which
// selects kind 2 and does not ask for two removals.
EffectRef RuleEffect::remove_random(int content_kind, EffectList after) {
  EffectRef effect = with_count(Kind::REMOVE_RANDOM, content_kind);
  effect->children = std::move(after);
  return effect;
}

EffectRef RuleEffect::copy_item(std::string uid) {
  return with_uid(Kind::COPY_ITEM, std::move(uid));
}

// Starts as a COPY_ITEM effect to get the uid in place, then becomes its own kind. The ratio goes
// into amount and the flag into parameters.
EffectRef RuleEffect::consume_equipment(std::string uid, double ratio, bool all_attributes) {
  EffectRef effect = copy_item(std::move(uid));
  effect->kind = Kind::CONSUME_EQUIPMENT;
  effect->amount = ratio;
  effect->parameters.set("all_attributes", all_attributes);
  return effect;
}

// Publication and branching.

EffectRef RuleEffect::publish(std::shared_ptr<GameFact> fact) {
  // The fact is shared, not cloned: a caller that keeps its pointer still sees the same object as
  // the effect.
  EffectRef effect = make(Kind::PUBLISH);
  effect->fact = std::move(fact);
  return effect;
}

// children is the branch for a passed check and failure_children the one for a failed check.
// base_percent goes into amount unscaled, whereas chance puts a probability in that same field, so
// the two kinds must not be read in the same unit.
EffectRef RuleEffect::luck_check(double base_percent, Id key, EffectList effects, EffectList failed) {
  EffectRef effect = with_amount(Kind::LUCK_CHECK, base_percent);
  effect->entry_key = key;
  effect->children = std::move(effects);
  effect->failure_children = std::move(failed);
  return effect;
}

EffectRef RuleEffect::chance(double probability, EffectList effects) {
  EffectRef effect = with_amount(Kind::CHANCE_EFFECT, probability);
  effect->children = std::move(effects);
  return effect;
}

// Resources and life.

EffectRef RuleEffect::resource_change(ResourceRequest request) {
  // The request is moved into an allocation of its own, so effects of other kinds carry just a
  // pointer. resource_then reuses this.
  EffectRef effect = make(Kind::RESOURCE);
  effect->resource_request = std::make_shared<ResourceRequest>(std::move(request));
  return effect;
}

EffectRef RuleEffect::gold(double value, bool apply_income, Id reason) {
  EffectRef effect = with_amount(Kind::GOLD_GAIN, value);
  effect->reason = reason;
  // Replaces the whole dictionary, so extra parameters have to be set after this call, as
  // gold_range does.
  effect->parameters = Dict{{"apply_income", apply_income}};
  return effect;
}

EffectRef RuleEffect::gold_range(int64_t minimum, int64_t maximum, Id reason, bool noncombat) {
  // Both ends may be equal, and zero is allowed. For example, 5 to 20 and 5 to 5 pass, while -1 to
  // 3 and 8 to 5 fail.
  WF_CHECK(minimum >= 0 && maximum >= minimum, "Invalid gold range: %d to %d", minimum, maximum);
  // The amount is 0 because the real figure is given as random_range: gold_range(5, 20, ...)
  // yields amount 0 with the array 5, 20. Income is always flagged as applying.
  EffectRef effect = gold(0, true, reason);
  effect->parameters.set("random_range", Array{minimum, maximum});
  effect->parameters.set("noncombat", noncombat);
  return effect;
}

EffectRef RuleEffect::pay_then(std::shared_ptr<CostPlan> plan, PaymentContinuation completed) {
  EffectRef effect = make(Kind::PAY_THEN);
  effect->cost_plan = std::move(plan);
  // An empty continuation is left out. Wrapped in the lambda it would make completed look
  // callable, and the call would fail only once the payment had come through.
  if (completed) {
    // Adapts a payment callback to the general completed signature that resource_then shares. The
    // lambda owns the callback, so it lives as long as the effect's completed does, and it passes
    // on just the payment part of the result.
    effect->completed = [then = std::move(completed)](RuleContext& context,
                                                      const ContinuationResult& result) {
      // The result carries its payment by pointer, so it is checked before being dereferenced; a
      // result of the other sort would have none.
      WF_CHECK(result.payment != nullptr, "Payment continuation called without a payment");
      return then(context, *result.payment);
    };
  }
  return effect;
}

EffectRef RuleEffect::restore_hp(double value) {
  return with_amount(Kind::RESTORE_HP, value);
}

// Same scheme as pay_then, on top of resource_change: the kind is switched, and an empty
// continuation leaves completed untouched.
EffectRef RuleEffect::resource_then(ResourceRequest request, ResourceContinuation completed) {
  EffectRef effect = resource_change(std::move(request));
  effect->kind = Kind::RESOURCE_THEN;
  if (completed) {
    effect->completed = [then = std::move(completed)](RuleContext& context,
                                                      const ContinuationResult& result) {
      WF_CHECK(result.resource != nullptr, "Resource continuation called without a resource result");
      return then(context, *result.resource);
    };
  }
  return effect;
}

// stat names the resource; actor_id is the side passed as from and target_actor_id the side passed
// as to.
EffectRef RuleEffect::exchange_resource(Id resource, Id from, Id to) {
  EffectRef effect = with_actor(Kind::EXCHANGE_RESOURCE, from);
  effect->stat = resource;
  effect->target_actor_id = to;
  return effect;
}

EffectRef RuleEffect::balance_resources(const std::vector<Id>& resources, Id target) {
  EffectRef effect = with_target(Kind::BALANCE_RESOURCES, target);
  effect->parameters.set("resources", id_array(resources));
  return effect;
}

EffectRef RuleEffect::execute_life(Id target) {
  return with_target(Kind::EXECUTE_LIFE, target);
}

// Attacks and protections.

EffectRef RuleEffect::damage(AttackRequest request, Id actor, Id target) {
  EffectRef effect = with_actor(Kind::DAMAGE, actor);
  effect->attack_request = std::make_shared<AttackRequest>(std::move(request));
  effect->target_actor_id = target;
  return effect;
}

EffectRef RuleEffect::clear_shields(Id actor) {
  return with_actor(Kind::CLEAR_SHIELDS, actor);
}

EffectRef RuleEffect::retry_attack(std::shared_ptr<GameFact> fact, double factor) {
  static const Key EVADED("evaded");
  // A null fact is handled here so that the check below can report it. The result points into the
  // fact's data and is not owned.
  const Value* evaded = fact != nullptr ? fact->data.find(EVADED) : nullptr;
  // The order matters, since each test guards the next: the value must be found before its type is
  // asked, and be a bool before it is read as one. A missing "evaded" entry, a non-bool one and a
  // false one all fail, as does a fact without a replay.
  WF_CHECK(fact != nullptr && fact->attack_replay != nullptr && evaded != nullptr && evaded->is_bool() &&
               evaded->as_bool(),
           "Retried attack must be an evaded attack with a replay");
  EffectRef effect = with_amount(Kind::RETRY_ATTACK, factor);
  effect->fact = std::move(fact);
  return effect;
}

// A reference gives no ownership to share, so the effect gets its own GameFact built from the
// parts.
EffectRef RuleEffect::retry_attack(const GameFact& fact, double factor) {
  auto copy = std::make_shared<GameFact>(fact.kind, fact.data, fact.source_uid, fact.ancestry);
  // The constructor above is not given the replay, so it is carried over by hand; the other
  // overload insists on having one.
  copy->attack_replay = fact.attack_replay;
  return retry_attack(std::move(copy), factor);
}

// The damage figure lives inside the attack request, not in the effect's own amount. The key goes
// into the request through as_additional.
EffectRef RuleEffect::settled_damage(double amount, AttackRequest::DamageType type, Id key, Id actor,
                                     Id target) {
  EffectRef effect = damage(AttackRequest(amount, type).as_additional(key), actor, target);
  effect->kind = Kind::SETTLED_DAMAGE;
  return effect;
}

EffectRef RuleEffect::scale_shields(Id actor, double factor) {
  // Normalising comes first so that the value checked is the value stored: a positive factor that
  // normalises to zero is refused. NaN fails as well, because it does not compare greater than
  // zero.
  double normalized = Numeric::normalized(factor);
  WF_CHECK(normalized > 0, "Shield scale factor must be positive: %g", normalized);
  EffectRef effect = with_actor(Kind::SCALE_SHIELDS, actor);
  effect->amount = normalized;
  return effect;
}

EffectRef RuleEffect::modify_damage_debt(Id target, double retained) {
  EffectRef effect = with_target(Kind::MODIFY_DAMAGE_DEBT, target);
  effect->amount = retained;
  return effect;
}

// Statuses.

EffectRef RuleEffect::status(Id id, Id target, Id key, const Dict& data, int64_t charges) {
  // The receiving actor goes into actor_id, not target_actor_id, and charges go into count. data
  // is copied into parameters.
  EffectRef effect = with_definition(Kind::APPLY_STATUS, id);
  effect->actor_id = target;
  effect->entry_key = key;
  effect->parameters = data;
  effect->count = charges;
  return effect;
}

// Passes an empty key and leaves charges at the declared default; the flag in parameters is what
// sets this apart from a plain status.
EffectRef RuleEffect::status_on_largest_action(Id id, Id target) {
  return status(id, target, Id(), Dict{{"select_largest_action", true}});
}

EffectRef RuleEffect::clock_end(GameClock::Unit unit) {
  EffectRef effect = make(Kind::CLOCK_END);
  effect->clock_unit = unit;
  return effect;
}

EffectRef RuleEffect::cleanse(Id actor, Id category, int64_t number, Id alternate_category) {
  // -1 is the one negative number let through: 3 and -1 pass, 0 and -2 fail. It is stored as
  // given, so code reading count must treat -1 separately.
  WF_CHECK(number == -1 || number > 0, "Cleanse count must be -1 or positive: %d", number);
  EffectRef effect = with_actor(Kind::CLEANSE, actor);
  // Holds a category here, not the id of one status. tick_statuses, transfer_statuses and
  // exhaust_periodic use the field in the same way.
  effect->definition_id = category;
  effect->count = number;
  static const Key ALTERNATE_CATEGORY("alternate_category");  // made once: hooks cleanse on every action
  // Written even when the Id is empty, so the key is present in each cleanse effect.
  effect->parameters.set(ALTERNATE_CATEGORY, alternate_category);
  return effect;
}

EffectRef RuleEffect::tick_statuses(Id actor, Id category) {
  EffectRef effect = with_actor(Kind::TICK_STATUSES, actor);
  effect->definition_id = category;
  return effect;
}

// The receiver is in actor_id here. In transfer_statuses that field is the source and the receiver
// is in target_actor_id.
EffectRef RuleEffect::copy_status(std::string uid, Id target) {
  EffectRef effect = with_uid(Kind::COPY_STATUS, std::move(uid));
  effect->actor_id = target;
  return effect;
}

EffectRef RuleEffect::transfer_statuses(Id from, Id to, Id category) {
  EffectRef effect = with_actor(Kind::TRANSFER_STATUSES, from);
  effect->target_actor_id = to;
  effect->definition_id = category;
  return effect;
}

EffectRef RuleEffect::exhaust_periodic(Id caster, Id target, Id category, bool own_only) {
  EffectRef effect = with_actor(Kind::EXHAUST_PERIODIC, caster);
  effect->target_actor_id = target;
  effect->definition_id = category;
  effect->parameters.set("own_only", own_only);
  return effect;
}

EffectRef RuleEffect::remove_status(std::string uid) {
  return with_uid(Kind::REMOVE_STATUS, std::move(uid));
}

// definition_id carries the status id, while the two flags that narrow the choice travel in
// parameters.
EffectRef RuleEffect::suppress_build(Id target, Id status_id, bool talent, bool heaviest) {
  EffectRef effect = with_target(Kind::SUPPRESS_BUILD, target);
  effect->definition_id = status_id;
  effect->parameters = Dict{{"talent", talent}, {"heaviest", heaviest}};
  return effect;
}

// Actions, wheel and battle.

EffectRef RuleEffect::execute(Id id, Id actor, Id target) {
  EffectRef effect = with_actor(Kind::EXECUTE_ACTION, actor);
  effect->action_id = id;
  effect->target_actor_id = target;
  return effect;
}

// Differs from execute by having an invocation and an invert_recipients entry; the kind stays
// EXECUTE_ACTION.
EffectRef RuleEffect::execute_triggered(Id id, Id actor, Id target, bool inverted) {
  EffectRef effect = execute(id, actor, target);
  effect->invocation = ActionInvocation::triggered();
  effect->parameters.set("invert_recipients", inverted);
  return effect;
}

EffectRef RuleEffect::execute_triggered_free(Id id, Id actor, Id target, bool inverted) {
  EffectRef effect = execute_triggered(id, actor, target, inverted);
  // invocation can be dereferenced only because execute_triggered has just set it; execute alone
  // does not.
  effect->invocation->free = true;
  return effect;
}

// Names no actor, unlike change_cooldown, which is a separate kind and does.
EffectRef RuleEffect::reduce_cooldown(Id id, int64_t spins) {
  EffectRef effect = with_count(Kind::REDUCE_COOLDOWN, spins);
  effect->action_id = id;
  return effect;
}

EffectRef RuleEffect::guarantee_spins(int64_t count) {
  return with_count(Kind::GUARANTEE_SPINS, count);
}

EffectRef RuleEffect::change_cooldown(Id id, int64_t spins, Id actor) {
  EffectRef effect = with_actor(Kind::CHANGE_COOLDOWN, actor);
  effect->action_id = id;
  effect->count = spins;
  return effect;
}

// Keeps the CHANGE_COOLDOWN kind, so the "minimum" entry alone tells the two apart. With spins 3,
// both store count 3. A plain change_cooldown has no such key, so its absence has to read as
// false.
EffectRef RuleEffect::cooldown_at_least(Id id, int64_t spins, Id actor) {
  EffectRef effect = change_cooldown(id, spins, actor);
  effect->parameters.set("minimum", true);
  return effect;
}

// Borrows guarantee_spins for the count alone; the kind is replaced before anyone sees the effect.
EffectRef RuleEffect::next_chain_spins(int64_t count) {
  EffectRef effect = guarantee_spins(count);
  effect->kind = Kind::NEXT_CHAIN_SPINS;
  return effect;
}

EffectRef RuleEffect::enemy_departure() {
  return make(Kind::ENEMY_DEPARTURE);
}

EffectRef RuleEffect::wheel_overlay(Id actor, double start, double coverage) {
  EffectRef effect = with_actor(Kind::WHEEL_OVERLAY, actor);
  effect->parameters = Dict{{"start", start}, {"coverage", coverage}};
  return effect;
}

// All three settings, the number of draws included, are in parameters; count is not used for them.
EffectRef RuleEffect::wheel_batch(int64_t draws, bool reject_duplicates, int64_t duplicate_cooldown) {
  EffectRef effect = make(Kind::WHEEL_BATCH);
  effect->parameters = Dict{
      {"draws", draws}, {"reject_duplicates", reject_duplicates}, {"duplicate_cooldown", duplicate_cooldown}};
  return effect;
}

EffectRef RuleEffect::borrow_equipment(std::string uid, Id to) {
  EffectRef effect = with_uid(Kind::BORROW_EQUIPMENT, std::move(uid));
  effect->target_actor_id = to;
  return effect;
}

EffectRef RuleEffect::return_equipment(std::string uid) {
  return with_uid(Kind::RETURN_EQUIPMENT, std::move(uid));
}

EffectRef RuleEffect::mark_actions(Id actor, const std::vector<Id>& ids, Id label) {
  EffectRef effect = with_actor(Kind::MARK_ACTIONS, actor);
  effect->parameters = Dict{{"ids", id_array(ids)}, {"label", label}};
  return effect;
}

EffectRef RuleEffect::start_action_cooldown(Id id, Id actor) {
  EffectRef effect = with_actor(Kind::START_ACTION_COOLDOWN, actor);
  effect->action_id = id;
  return effect;
}

EffectRef RuleEffect::extra_wheel_spin() {
  return make(Kind::EXTRA_WHEEL_SPIN);
}

EffectRef RuleEffect::end_player_chain() {
  return make(Kind::END_PLAYER_CHAIN);
}

// reward_factor is stored in amount, apart from the advance_stage flag in parameters.
EffectRef RuleEffect::actor_departure(Id target, bool advance_stage, double reward_factor) {
  EffectRef effect = with_target(Kind::ACTOR_DEPARTURE, target);
  effect->parameters.set("advance_stage", advance_stage);
  effect->amount = reward_factor;
  return effect;
}

EffectRef RuleEffect::lower_enemy_level(Id target) {
  return with_target(Kind::LOWER_ENEMY_LEVEL, target);
}

EffectRef RuleEffect::extra_enemy_action() {
  return make(Kind::EXTRA_ENEMY_ACTION);
}

// Actor attributes and copies.

EffectRef RuleEffect::snapshot_actor(Id from, Id to, const Dict& factors) {
  EffectRef effect = with_actor(Kind::SNAPSHOT_ACTOR, from);
  effect->target_actor_id = to;
  effect->parameters = factors;
  return effect;
}

// Reuses snapshot_actor for the two actor fields and gives it an empty dictionary, so no scaling
// factors end up in a pool copy.
EffectRef RuleEffect::copy_action_pool(Id from, Id to, int64_t count) {
  EffectRef effect = snapshot_actor(from, to, Dict{});
  effect->kind = Kind::COPY_ACTION_POOL;
  effect->count = count;
  return effect;
}

// Third layer on snapshot_actor and copy_action_pool. The kind remains COPY_ACTION_POOL, so code
// handling that kind must look at append_active to tell appending from a plain copy.
EffectRef RuleEffect::append_active_actions(Id from, Id to, int64_t count) {
  EffectRef effect = copy_action_pool(from, to, count);
  effect->parameters.set("append_active", true);
  return effect;
}

EffectRef RuleEffect::scale_numerical_attributes(double factor, bool scale_hp, const Dict& panel_bonus,
                                                 bool scale_mp) {
  // As in scale_shields, the normalised factor is both checked and stored, so zero, negative and
  // NaN factors are refused.
  double normalized = Numeric::normalized(factor);
  WF_CHECK(normalized > 0, "Numerical scale factor must be positive: %g", normalized);
  EffectRef effect = with_amount(Kind::SCALE_NUMERICAL_ATTRIBUTES, normalized);
  effect->parameters.set("scale_current_hp", scale_hp);
  effect->parameters.set("scale_current_mp", scale_mp);
  // The bonus dictionary is nested under one key, so its own keys cannot clash with the two flags.
  effect->parameters.set("panel_bonus", panel_bonus);
  return effect;
}

// The roles run opposite to transfer_statuses: the giver is in target_actor_id and the receiver in
// actor_id. Swapping them would reverse the direction of the transfer.
EffectRef RuleEffect::transfer_attributes(Id giver, Id receiver, double fraction) {
  EffectRef effect = with_target(Kind::TRANSFER_ATTRIBUTES, giver);
  effect->actor_id = receiver;
  effect->amount = fraction;
  return effect;
}

// Experience and levels.

EffectRef RuleEffect::experience(double amount) {
  return with_amount(Kind::EXPERIENCE, amount);
}
EffectRef RuleEffect::grant_growth(int64_t count) {
  return with_count(Kind::GRANT_GROWTH, count);
}
EffectRef RuleEffect::reset_level() {
  return make(Kind::RESET_LEVEL);
}
EffectRef RuleEffect::change_level(int64_t levels) {
  return with_count(Kind::CHANGE_LEVEL, levels);
}

// Journey, events and courtyard.

EffectRef RuleEffect::add_steps(int64_t count) {
  return with_count(Kind::ADD_STEPS, count);
}

EffectRef RuleEffect::event_flag(Id key, Value value) {
  EffectRef effect = make(Kind::EVENT_FLAG);
  effect->entry_key = key;
  effect->entry_value = std::move(value);
  return effect;
}

// The chain id takes the place of the flag key in entry_key; apart from the kind, the record
// matches an event_flag.
EffectRef RuleEffect::chain_progress(Id chain, Value value) {
  EffectRef effect = event_flag(chain, std::move(value));
  effect->kind = Kind::CHAIN_PROGRESS;
  return effect;
}

// Adds a uid to what event_flag sets, so the value belongs to a particular target_uid as well as
// to a key.
EffectRef RuleEffect::event_progress(std::string uid, Id key, Value value) {
  EffectRef effect = event_flag(key, std::move(value));
  effect->kind = Kind::EVENT_PROGRESS;
  effect->target_uid = std::move(uid);
  return effect;
}

EffectRef RuleEffect::offer_event(Id id) {
  return with_definition(Kind::OFFER_EVENT, id);
}
EffectRef RuleEffect::courtyard_progress(int64_t floor) {
  return with_count(Kind::COURTYARD_PROGRESS, floor);
}

// Reuses the equipped field for the ownership flag; no item is involved.
EffectRef RuleEffect::bell_ownership(bool owned) {
  EffectRef effect = make(Kind::BELL_OWNERSHIP);
  effect->equipped = owned;
  return effect;
}

EffectRef RuleEffect::shift_route(int64_t steps) {
  return with_count(Kind::SHIFT_ROUTE, steps);
}

EffectRef RuleEffect::advance_journey_cycles(double steps, bool complete) {
  // Steps are a double, so 0 and 2.5 pass, while -1 fails. The finite test is what stops positive
  // infinity, which would satisfy the comparison with zero.
  WF_CHECK(std::isfinite(steps) && steps >= 0, "Journey cycle steps must be finite and not negative: %g",
           steps);
  EffectRef effect = with_amount(Kind::JOURNEY_CYCLES, steps);
  effect->parameters.set("complete", complete);
  return effect;
}

EffectRef RuleEffect::retrace_route(int64_t steps) {
  return with_count(Kind::RETRACE_ROUTE, steps);
}

// Items, merchants, draws and recipes.

EffectRef RuleEffect::draw_chances(int64_t count) {
  return with_count(Kind::DRAW_CHANCES, count);
}
EffectRef RuleEffect::draw_request(int64_t count) {
  return with_count(Kind::DRAW_REQUEST, count);
}

// definition_id holds a tag to search by, not the id of one definition; the probability is in
// amount.
EffectRef RuleEffect::search(Id tag, double probability, Id key, int64_t count) {
  EffectRef effect = with_definition(Kind::SEARCH, tag);
  effect->amount = probability;
  effect->entry_key = key;
  effect->count = count;
  return effect;
}

EffectRef RuleEffect::reserve_recipe(Id id) {
  return with_definition(Kind::RESERVE_RECIPE, id);
}

// Fills the same fields as acquire_item and differs in kind alone, so a field added there appears
// here as well.
EffectRef RuleEffect::receive_item(Id id, int64_t quantity, bool worn) {
  EffectRef effect = acquire_item(id, quantity, worn);
  effect->kind = Kind::RECEIVE_ITEM;
  return effect;
}

// The request is held by pointer and not cloned, so changes made through a pointer the caller
// keeps show up in the effect.
EffectRef RuleEffect::random_item(std::shared_ptr<RandomItemRequest> request, int64_t quantity) {
  EffectRef effect = with_count(Kind::RANDOM_ITEM, quantity);
  effect->item_request = std::move(request);
  return effect;
}

EffectRef RuleEffect::trade_refresh(std::string uid, bool free) {
  EffectRef effect = with_uid(Kind::TRADE_REFRESH, std::move(uid));
  effect->parameters = Dict{{"free", free}};
  return effect;
}

EffectRef RuleEffect::trade_gift(std::string uid, double value) {
  EffectRef effect = with_uid(Kind::TRADE_GIFT, std::move(uid));
  effect->amount = value;
  return effect;
}

EffectRef RuleEffect::summon_merchant(Id event_id) {
  return with_definition(Kind::SUMMON_MERCHANT, event_id);
}

// Leaves definition_id empty and sets a flag instead, so the flag has to be consulted before the
// id is used for a lookup.
EffectRef RuleEffect::summon_random_merchant() {
  EffectRef effect = summon_merchant(Id());
  effect->parameters.set("random_merchant", true);
  return effect;
}

EffectRef RuleEffect::refresh_credits(std::string uid, int64_t count) {
  EffectRef effect = with_uid(Kind::TRADE_REFRESH_CREDITS, std::move(uid));
  effect->count = count;
  return effect;
}

EffectRef RuleEffect::invoke_search(Id id) {
  return with_definition(Kind::INVOKE_SEARCH, id);
}

}  // namespace wf
