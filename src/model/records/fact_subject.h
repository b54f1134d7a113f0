// Typed readers over the payload of a fact or an adjustment query. A reader
// keeps a pointer to the dictionary it was given and copies nothing, so keys
// added later are seen; the dictionary must outlive the reader. Absent keys read
// as their default; the family views' own keys are required (programming error).
#pragma once

#include <cstdint>

#include "model/records/query.h"
#include "model/values/action_invocation.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class FactSubject {
 public:
  explicit FactSubject(const Dict& values) : dict_(&values), kept_(nullptr) {}
  explicit FactSubject(const Query& values) : query_(&values) {}
  explicit FactSubject(Dict&&) = delete;  // the reader keeps a pointer
  explicit FactSubject(Query&&) = delete;
  // The ids a fact's listeners ask again and again, each read once and kept
  // by the fact until its data is next written.
  struct KeptIds {
    enum Slot : uint8_t { ACTOR, TARGET, CATEGORY, DELIVERY, COUNT };
    uint8_t known = 0;  // one bit a slot
    Id ids[COUNT];
  };
  // A fact's subject: it reads the kept ids through, and keeps what it reads.
  FactSubject(const Dict& values, KeptIds& kept) : dict_(&values), kept_(&kept) {}
  FactSubject(Dict&&, KeptIds&) = delete;

  Id actor_id() const;
  Id target_id() const;
  Id action_id() const;
  Id category() const;
  Id damage_type() const;
  Id delivery() const;
  Id effect_key() const;
  int64_t execution_id() const;
  ActionInvocation::Origin action_origin() const;
  bool extra_execution() const;
  bool counter() const;
  int64_t attack_index() const;
  int64_t base_cooldown() const;
  bool is_attack() const;
  bool normal_attack() const;
  // True whenever normal_attack is, whatever its own key holds.
  bool normal_attack_effects() const;
  bool critical() const;
  bool has_hp_cost() const;

  bool is_from(Id actor) const { return actor_id() == actor; }
  bool is_to(Id actor) const { return target_id() == actor; }
  bool is_direct() const;

  // Checked: every kept id is what the data holds now.
  bool kept_ids_hold() const;

 protected:
  // A key prepared once for both dictionary and query lookup.
  struct Field;
  const Value* find(const Field& key) const;
  // The value under a key the view's kinds always carry.
  const Value& require(const Field& key) const;

  // Conversions shared by every reader: ids from their text, integers truncated
  // toward zero, booleans by truth value, reals widened.
  static Id as_id(const Value* value);
  static int64_t as_int(const Value* value, int64_t fallback);
  static bool as_bool(const Value* value);
  static double as_real(const Value* value, double fallback);

 private:
  // The id under key, kept in the slot when the fact keeps ids.
  Id kept(KeptIds::Slot slot, const Field& key) const;
  static const Field& kept_field(KeptIds::Slot slot);
  KeptIds* kept_ids() const { return dict_ != nullptr ? kept_ : nullptr; }

  const Dict* dict_ = nullptr;
  // Over a query, the query; over a dictionary, the ids its fact keeps (none
  // for any other), shared by every copy: a reader stays two words.
  union {
    const Query* query_ = nullptr;
    KeptIds* kept_;
  };
};

// Data of "attack_resolved", "critical_resolved", "damage_resolved",
// "damage_dealt", "damage_prevented" and "damage_blocked".
class AttackFactView : public FactSubject {
 public:
  using FactSubject::FactSubject;
  int64_t critical_count() const;
  bool hit() const;
  bool evaded() const;
  bool cancelled() const;
  double hp_loss() const;
  double effective_hp_loss() const;
  double armor_reduction() const;
  bool immune() const;
  double blocked() const;
  double blocked_flat() const;
  double blocked_ratio() const;
  double prevented() const;
  double base() const;
};

// The action summary of "action_used" and "action_finished".
class ActionFactView : public FactSubject {
 public:
  using FactSubject::FactSubject;
  // A copy: resource to amount paid.
  Dict paid() const;
  // The amount paid of one resource, read in place.
  double paid(const Key& resource) const;
  double damage() const;
  int64_t attack_count() const;
  int64_t hits() const;
  int64_t direct_hits() const;
  int64_t direct_criticals() const;
  double direct_enemy_damage() const;
  double direct_defense_loss() const;
  double direct_defense_loss_before_critical() const;
  bool inverted() const;
  int64_t criticals() const;
  double initial_stat(Id attribute) const;
 private:
  const Dict& payment() const;
};

// Data of "cooldown_ended".
class CooldownFactView : public FactSubject {
 public:
  using FactSubject::FactSubject;
  int64_t previous() const;
  Id reason() const;
};

// Data of "resource_recovered" and "resource_lost".
class ResourceFactView : public FactSubject {
 public:
  using FactSubject::FactSubject;
  Id resource() const;
  Id reason() const;
  double actual() const;
  double overflow() const;
  double balance_after() const;
  double resource_max() const;  // only hp and mp facts carry it
  // Something was recovered and the balance reached the maximum.
  bool filled() const;
  double requested() const;
};

}  // namespace wf
