// The frame of one action execution or preview: what runs, for whom, what was
// paid, which steps remain, which attacks happened and what the adjustment
// phases decided. Every rule asked during the action gets the frame; its query
// is what each phase of the execution is asked with, and its summary is the
// data of the facts "action_used" and "action_finished". Never persisted.
// Held by shared pointer wherever effects and facts carry it, so a rule handed
// the frame by reference can still pass it on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/records/action_step.h"
#include "model/records/attack_result.h"
#include "model/records/effect_instance.h"
#include "model/records/query.h"
#include "model/values/action_invocation.h"
#include "model/values/shared_stat_map.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class ActionContext;
class ActionDefinition;
class GameEngine;
class MergedAttack;

class ActionExecution : public std::enable_shared_from_this<ActionExecution> {
 public:
  using AttackRef = std::shared_ptr<AttackResult>;

  // "action_id", "action_category", "actor_id", "execution_id",
  // "extra_execution", "action_origin", "normal_attack_effects", "has_hp_cost",
  // "action_features", "normal_attack", "base_cooldown",
  // "execution_damage_ratio", "extra_attacks", and "target_id" when set.
  // Needs the captured context. Made again only when one of the fields it is
  // made of has changed since the last call; the reference holds until then.
  const Query& query() const;
  // Direct attacks are those the frame's actor made with the delivery "direct".
  void record_attack(AttackRef result, Id attacker_id, Id delivery);
  // The execution as it stands: identity, the sums over its attacks and their
  // records. Damage sums are clamped like attack amounts after each addition.
  Dict summary() const;

  int64_t id = 0;  // 0 for previews
  Id action_id;
  // The definition of action_id, when the executor has looked it up; the
  // registry's definitions never change once loaded.
  const ActionDefinition* definition = nullptr;
  Id actor_id;
  Id target_id;  // the actor itself when the recipients are inverted
  std::shared_ptr<ActionContext> input;
  SharedStatMap initial_stats;
  // The shared record of initial_stats, made once when they are captured; every
  // summary of the execution carries it. Null: the summary makes its own.
  Value initial_stats_record;
  // Sets initial_stats and their record together (write the stats through here).
  // The engine keeps each actor's last captured stats with their record: stats
  // equal to them entry for entry, bit for bit, share that record.
  void capture_stats(GameEngine& engine, const SharedStatMap& stats);
  Dict paid;  // resource -> amount; a preview holds the priced amounts
  ActionSteps steps;
  int64_t cursor = 0;
  std::vector<AttackRef> attacks;         // in order of resolution
  std::vector<AttackRef> direct_attacks;  // the actor's direct ones among them
  // Detached copies of the statuses reserved for this execution, the live
  // statuses behind them, and the uids already spent by it (uid -> true); the
  // engine reads the copies and the spent uids in place.
  std::vector<std::shared_ptr<EffectInstance>> prepared;
  std::map<std::string, std::shared_ptr<EffectInstance>> prepared_sources;
  Dict used_prepared;
  // The engine's: the phases the prepared copies listen to, a bit each, made
  // over the list as it stood (its length and storage); made again once the
  // list is another. The list is only ever appended to, so its length and
  // storage tell whether it moved.
  struct PreparedPhases {
    uint64_t bits = 0;
    size_t size = 0;
    const void* storage = nullptr;
  } prepared_phases;
  double extra_damage = 0.0;  // hit point loss from damage of this execution that is no attack
  double execution_damage_ratio = 1.0;
  int64_t extra_attacks = 0;
  bool normal_attack_effects = false;
  bool executed = false;
  Id failure_reason = Id("insufficient_resources");  // or "prevented"
  std::vector<Id> unpaid_resources;
  std::shared_ptr<MergedAttack> attack_group;
  bool allow_dead_actor = false;
  bool merge_attacks = false;
  double merged_critical_bonus = 0.0;
  bool preview = false;  // hooks then draw from a copy of the generator
  bool invert_recipients = false;
  ActionInvocation invocation;
  bool extra_execution = false;                  // triggered or repeat
  bool winding_up = false;                       // absorbed by a wind-up
  std::vector<std::vector<Id>> pending_repeats;  // per repeat still to run: its waived resources
  std::vector<Id> waived_resources;              // priced at 0
  int64_t deferred_cooldown = -1;                // -1: none held back
  Id opponent_id;                                // the given target, also when inverted

 private:
  // The fields query() was last made of, compared whole on every call.
  struct QueryInputs {
    int64_t id = 0;
    Id action_id, actor_id, target_id, category;
    std::vector<Id> features;
    int64_t origin = 0, base_cooldown = 0, extra_attacks = 0;
    uint64_t damage_ratio_bits = 0;  // bit for bit, so that no two different values pass as one
    bool extra_execution = false, normal_attack_effects = false, has_hp_cost = false, normal_attack = false;
    // Whether these are the frame's inputs as they are now, field for field.
    bool describe(const ActionExecution& frame) const;
  };
  QueryInputs query_inputs() const;
  bool has_hp_cost() const;  // a positive "hp" among the paid amounts
  mutable std::optional<QueryInputs> query_inputs_;
  mutable Query query_;
};

}  // namespace wf
