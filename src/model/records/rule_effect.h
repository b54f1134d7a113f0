// One request to change the run. Hooks and controllers build records with the
// static factories; the engine stamps their origin, pushes one task per record
// and applies it through the handler of its kind.
// Records are held by shared reference (EffectRef), not copied: a record has
// some forty fields with dictionaries and lists, so a copy per queued task
// would allocate, and handlers write into the record while applying it (gains,
// chosen ids, scaled counts) while causes, reward grants and continuations that
// still hold it read what was written. Children, requests, the fact and the
// plan are shared the same way; dictionaries, id lists and terms are copied.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/records/ancestry.h"
#include "model/records/attack_request.h"
#include "model/records/resource_request.h"
#include "model/records/value_modifier.h"
#include "model/values/action_invocation.h"
#include "model/values/game_clock.h"
#include "platform/id.h"
#include "platform/shared_dict.h"
#include "platform/value.h"

namespace wf {

class ActionExecution;
class CostPlan;
class EventRewardContext;
class GameFact;
class ItemUse;
class LuckResult;
class PaymentRecord;
class RandomItemRequest;
class ResourceResult;
class RuleContext;
class RuleEffect;

using EffectRef = std::shared_ptr<RuleEffect>;
using EffectList = std::vector<EffectRef>;

// The 85 operations in stored order.
#define WF_RULE_EFFECT_KINDS(X) \
  X(ACQUIRE)                    \
  X(REMOVE)                     \
  X(GROW_STAT)                  \
  X(SET_PROGRESS)               \
  X(PUBLISH)                    \
  X(EQUIP)                      \
  X(GROW_ITEM_STAT)             \
  X(ACCUMULATE_MODIFIER)        \
  X(ONCE)                       \
  X(RESOURCE)                   \
  X(DAMAGE)                     \
  X(APPLY_STATUS)               \
  X(EXECUTE_ACTION)             \
  X(CLOCK_END)                  \
  X(REDUCE_COOLDOWN)            \
  X(DRAW_CHANCES)               \
  X(DRAW_REQUEST)               \
  X(SEARCH)                     \
  X(RESERVE_RECIPE)             \
  X(ADD_STEPS)                  \
  X(EXPERIENCE)                 \
  X(EVENT_FLAG)                 \
  X(CHAIN_PROGRESS)             \
  X(EVENT_PROGRESS)             \
  X(OFFER_EVENT)                \
  X(RECEIVE_ITEM)               \
  X(GOLD_GAIN)                  \
  X(RANDOM_ITEM)                \
  X(GUARANTEE_SPINS)            \
  X(TRADE_REFRESH)              \
  X(TRADE_GIFT)                 \
  X(SUMMON_MERCHANT)            \
  X(LUCK_CHECK)                 \
  X(TRADE_REFRESH_CREDITS)      \
  X(GROW_MODIFIER)              \
  X(CLEANSE)                    \
  X(PAY_THEN)                   \
  X(CHANGE_COOLDOWN)            \
  X(INVOKE_SEARCH)              \
  X(NEXT_CHAIN_SPINS)           \
  X(TICK_STATUSES)              \
  X(COURTYARD_PROGRESS)         \
  X(RESTORE_HP)                 \
  X(COPY_STATUS)                \
  X(ENHANCE_ITEM)               \
  X(RESOURCE_THEN)              \
  X(GRANT_GROWTH)               \
  X(RESET_LEVEL)                \
  X(REMOVE_RANDOM)              \
  X(COPY_ITEM)                  \
  X(CONSUME_EQUIPMENT)          \
  X(TRANSFER_STATUSES)          \
  X(EXHAUST_PERIODIC)           \
  X(EXCHANGE_RESOURCE)          \
  X(BELL_OWNERSHIP)             \
  X(SHIFT_ROUTE)                \
  X(CHANGE_LEVEL)               \
  X(BALANCE_RESOURCES)          \
  X(ENEMY_DEPARTURE)            \
  X(SNAPSHOT_ACTOR)             \
  X(COPY_ACTION_POOL)           \
  X(WHEEL_OVERLAY)              \
  X(WHEEL_BATCH)                \
  X(EXECUTE_LIFE)               \
  X(BORROW_EQUIPMENT)           \
  X(RETURN_EQUIPMENT)           \
  X(REMOVE_STATUS)              \
  X(MARK_ACTIONS)               \
  X(START_ACTION_COOLDOWN)      \
  X(CLEAR_SHIELDS)              \
  X(RETRY_ATTACK)               \
  X(EXTRA_WHEEL_SPIN)           \
  X(SETTLED_DAMAGE)             \
  X(JOURNEY_CYCLES)             \
  X(RETRACE_ROUTE)              \
  X(SCALE_SHIELDS)              \
  X(SCALE_NUMERICAL_ATTRIBUTES) \
  X(END_PLAYER_CHAIN)           \
  X(ACTOR_DEPARTURE)            \
  X(LOWER_ENEMY_LEVEL)          \
  X(TRANSFER_ATTRIBUTES)        \
  X(CHANCE_EFFECT)              \
  X(MODIFY_DAMAGE_DEBT)         \
  X(SUPPRESS_BUILD)             \
  X(EXTRA_ENEMY_ACTION)

// What a continuation receives: the payment of PAY_THEN or the resource result of
// RESOURCE_THEN (the other pointer is null).
struct ContinuationResult {
  const PaymentRecord* payment = nullptr;
  const ResourceResult* resource = nullptr;
};

class RuleEffect {
 public:
  // Stored as ordinals: never reorder.
  enum class Kind : uint8_t {
#define WF_DECLARE_EFFECT_KIND(name) name,
    WF_RULE_EFFECT_KINDS(WF_DECLARE_EFFECT_KIND)
#undef WF_DECLARE_EFFECT_KIND
  };
  static constexpr int KIND_COUNT = 85;
  // The member name, for logs and failure messages.
  static const char* kind_name(Kind kind);

  using Continuation = std::function<EffectList(RuleContext&, const ContinuationResult&)>;
  using PaymentContinuation = std::function<EffectList(RuleContext&, const PaymentRecord&)>;
  using ResourceContinuation = std::function<EffectList(RuleContext&, const ResourceResult&)>;

  // Marks this record and, recursively, its children and failure children.
  void mark_reward(Id origin);

  // Content operations.
  static EffectRef acquire(Id id);
  static EffectRef acquire_item(Id id, int64_t quantity = 1, bool worn = false);
  static EffectRef remove(std::string uid);
  static EffectRef grow(Id stat, double value);
  static EffectRef progress(std::string uid, Id key, Value value);
  static EffectRef equip(std::string uid, bool enabled = true);
  static EffectRef grow_item_stat(std::string uid, Id stat, double value);
  static EffectRef accumulate(std::string uid, const ValueModifier& term);
  static EffectRef once(Id key, EffectList effects);
  static EffectRef grow_modifier(const ValueModifier& term);
  static EffectRef enhance_item(std::string uid, double increase);
  // content_kind is the ordinal of the definition's content kind.
  static EffectRef remove_random(int content_kind, EffectList after);
  static EffectRef copy_item(std::string uid);
  static EffectRef consume_equipment(std::string uid, double ratio, bool all_attributes = false);

  // Publication and branching.
  static EffectRef publish(std::shared_ptr<GameFact> fact);
  static EffectRef luck_check(double base_percent, Id key, EffectList effects, EffectList failed = {});
  static EffectRef chance(double probability, EffectList effects);

  // Resources and life.
  static EffectRef resource_change(ResourceRequest request);
  static EffectRef gold(double value, bool apply_income = true, Id reason = Id("reward"));
  static EffectRef gold_range(int64_t minimum, int64_t maximum, Id reason = Id("reward"),
                              bool noncombat = false);
  static EffectRef pay_then(std::shared_ptr<CostPlan> plan, PaymentContinuation completed);
  static EffectRef restore_hp(double value);
  static EffectRef resource_then(ResourceRequest request, ResourceContinuation completed);
  static EffectRef exchange_resource(Id resource, Id from, Id to);
  static EffectRef balance_resources(const std::vector<Id>& resources, Id target = Id("player"));
  static EffectRef execute_life(Id target);

  // Attacks and protections.
  static EffectRef damage(AttackRequest request, Id actor, Id target);
  static EffectRef clear_shields(Id actor);
  static EffectRef retry_attack(std::shared_ptr<GameFact> fact, double factor);
  // For a reaction, which holds the fact by reference: the effect keeps a copy.
  static EffectRef retry_attack(const GameFact& fact, double factor);
  static EffectRef settled_damage(double amount, AttackRequest::DamageType type, Id key, Id actor, Id target);
  static EffectRef scale_shields(Id actor, double factor);
  static EffectRef modify_damage_debt(Id target, double retained);

  // Statuses.
  static EffectRef status(Id id, Id target, Id key, const Dict& data = {}, int64_t charges = 1);
  static EffectRef status_on_largest_action(Id id, Id target);
  static EffectRef clock_end(GameClock::Unit unit);
  static EffectRef cleanse(Id actor, Id category, int64_t number = -1, Id alternate_category = Id());
  static EffectRef tick_statuses(Id actor, Id category);
  static EffectRef copy_status(std::string uid, Id target);
  static EffectRef transfer_statuses(Id from, Id to, Id category);
  static EffectRef exhaust_periodic(Id caster, Id target, Id category = Id("periodic_damage"),
                                    bool own_only = true);
  static EffectRef remove_status(std::string uid);
  static EffectRef suppress_build(Id target, Id status_id, bool talent, bool heaviest);

  // Actions, wheel and battle.
  static EffectRef execute(Id id, Id actor, Id target);
  static EffectRef execute_triggered(Id id, Id actor, Id target, bool inverted = false);
  static EffectRef execute_triggered_free(Id id, Id actor, Id target, bool inverted = false);
  static EffectRef reduce_cooldown(Id id, int64_t spins);
  static EffectRef guarantee_spins(int64_t count);
  static EffectRef change_cooldown(Id id, int64_t spins, Id actor = Id("player"));
  static EffectRef cooldown_at_least(Id id, int64_t spins, Id actor);
  static EffectRef next_chain_spins(int64_t count = 1);
  static EffectRef enemy_departure();
  static EffectRef wheel_overlay(Id actor, double start, double coverage);
  static EffectRef wheel_batch(int64_t draws, bool reject_duplicates, int64_t duplicate_cooldown);
  static EffectRef borrow_equipment(std::string uid, Id to);
  static EffectRef return_equipment(std::string uid);
  static EffectRef mark_actions(Id actor, const std::vector<Id>& ids, Id label);
  static EffectRef start_action_cooldown(Id id, Id actor);
  static EffectRef extra_wheel_spin();
  static EffectRef end_player_chain();
  static EffectRef actor_departure(Id target, bool advance_stage = false, double reward_factor = 0.0);
  static EffectRef lower_enemy_level(Id target);
  static EffectRef extra_enemy_action();

  // Actor attributes and copies.
  static EffectRef snapshot_actor(Id from, Id to, const Dict& factors);
  static EffectRef copy_action_pool(Id from, Id to, int64_t count);
  static EffectRef append_active_actions(Id from, Id to, int64_t count);
  static EffectRef scale_numerical_attributes(double factor, bool scale_hp = false,
                                              const Dict& panel_bonus = {}, bool scale_mp = false);
  static EffectRef transfer_attributes(Id giver, Id receiver, double fraction);

  // Experience and levels.
  static EffectRef experience(double amount);
  static EffectRef grant_growth(int64_t count);
  static EffectRef reset_level();
  static EffectRef change_level(int64_t levels);

  // Journey, events and courtyard.
  static EffectRef add_steps(int64_t count);
  static EffectRef event_flag(Id key, Value value);
  static EffectRef chain_progress(Id chain, Value value);
  static EffectRef event_progress(std::string uid, Id key, Value value);
  static EffectRef offer_event(Id id);
  static EffectRef courtyard_progress(int64_t floor);
  static EffectRef bell_ownership(bool owned);
  static EffectRef shift_route(int64_t steps);
  static EffectRef advance_journey_cycles(double steps, bool complete = false);
  static EffectRef retrace_route(int64_t steps);

  // Items, merchants, draws and recipes.
  static EffectRef draw_chances(int64_t count);
  static EffectRef draw_request(int64_t count = 1);
  static EffectRef search(Id tag, double probability, Id key, int64_t count = 1);
  static EffectRef reserve_recipe(Id id);
  static EffectRef receive_item(Id id, int64_t quantity = 1, bool worn = false);
  static EffectRef random_item(std::shared_ptr<RandomItemRequest> request, int64_t quantity = 1);
  static EffectRef trade_refresh(std::string uid, bool free = true);
  static EffectRef trade_gift(std::string uid, double value);
  static EffectRef summon_merchant(Id event_id);
  static EffectRef summon_random_merchant();
  static EffectRef refresh_credits(std::string uid, int64_t count = 1);
  static EffectRef invoke_search(Id id);

  // "reward", interned once rather than for every effect made.
  static Id default_reason();
  Id reason = default_reason();
  Id reward_origin;
  std::shared_ptr<EventRewardContext> event_context;
  double outcome_multiplier = 1.0;
  bool outcome_success = true;
  double duration_scale = 1.0;
  Id caster_id;
  Id actor_id;
  std::shared_ptr<RandomItemRequest> item_request;
  std::shared_ptr<ResourceRequest> resource_request;
  std::shared_ptr<AttackRequest> attack_request;
  Id target_actor_id;  // never filled by stamping
  Dict parameters;
  int64_t count = 1;
  GameClock::Unit clock_unit = GameClock::Unit::ADVANCE;
  Id action_id;
  std::optional<ActionInvocation> invocation;  // none keeps the execution's default
  Kind kind = Kind::ACQUIRE;
  Id definition_id;
  std::string target_uid;
  Id stat;
  double amount = 0.0;
  Id entry_key;
  Value entry_value;
  std::shared_ptr<GameFact> fact;
  std::string source_uid;
  Ancestry ancestry;  // oldest first
  bool equipped = false;
  std::optional<ValueModifier> modifier;
  Id once_key;
  EffectList children;
  EffectList failure_children;  // LUCK_CHECK only
  std::shared_ptr<LuckResult> luck_result;
  std::shared_ptr<CostPlan> cost_plan;
  Continuation completed;  // PAY_THEN and RESOURCE_THEN
  // Data of the fact whose delivery produced the record: one body for all the
  // reactions to one fact and the records they hand it on to.
  SharedDict causal;
  std::shared_ptr<ActionExecution> execution;
  std::shared_ptr<ItemUse> item_use;
  Dict instance_data;  // a content instance record restored by ACQUIRE
};

}  // namespace wf
