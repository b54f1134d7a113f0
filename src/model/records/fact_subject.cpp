/*
 * Reads typed values by key from a fact's dictionary or from a query, converting whatever type is
 * stored. A reader looks its key up with find(), or with require() in the family views, and hands
 * the result to one of the as_ conversions. Four ids go through kept(), which stores them in the
 * fact's KeptIds and returns them without another lookup. Their known bits must therefore be
 * cleared whenever the fact's data changes; kept_ids_hold() checks that this was done.
 */
#include "model/records/fact_subject.h"

#include <cmath>

#include "model/values/numeric.h"
#include "platform/check.h"

namespace wf {

// A dictionary is searched by Key and a query by Id, so both forms are prepared together and no
// reader builds one per call.
struct FactSubject::Field {
  explicit Field(const char* name) : id(name), key(name) {}
  Id id;
  Key key;
};

const Value* FactSubject::find(const Field& key) const {
  // dict_ also tells which union member is live: query_ may be read only when dict_ is null, since
  // otherwise the same storage holds kept_.
  return dict_ != nullptr ? dict_->find(key.key) : query_->find(key.id);
}

const Value& FactSubject::require(const Field& key) const {
  const Value* value = find(key);
  // Only absence fails. A key present with a null value passes and is then converted, so a null
  // "hit" reads as false.
  WF_CHECK(value != nullptr, "Fact data lacks key: %s", key.id.str());
  return *value;
}

// Absent and null both give the default id. An integer becomes its decimal text, so 7 gives the id
// "7", and other types use their debug text.
Id FactSubject::as_id(const Value* value) {
  if (value == nullptr || value->is_null()) return Id();
  if (value->is_string()) return value->as_id();
  if (value->is_int()) return Id(std::to_string(value->as_int()));
  return Id(value->debug_text());
}

// The fallback serves for an absent key and also for types with no number in them: a string "5"
// gives the fallback, not 5. A real loses its fraction, so 2.9 gives 2 and -2.9 gives -2.
int64_t FactSubject::as_int(const Value* value, int64_t fallback) {
  if (value == nullptr) return fallback;
  switch (value->type()) {
    case Value::Type::INT:
      return value->as_int();
    case Value::Type::BOOL:
      return value->as_bool() ? 1 : 0;
    case Value::Type::REAL:
      return Numeric::whole(value->as_real());
    default:
      return fallback;
  }
}

// Strings and containers count as true when not empty, so the text "false" reads as true. Numbers
// are true unless zero.
bool FactSubject::as_bool(const Value* value) {
  if (value == nullptr) return false;
  switch (value->type()) {
    case Value::Type::NIL:
      return false;
    case Value::Type::BOOL:
      return value->as_bool();
    case Value::Type::INT:
      return value->as_int() != 0;
    case Value::Type::REAL:
      return value->as_real() != 0;
    case Value::Type::STRING:
      return !value->as_string().empty();
    case Value::Type::BYTES:
      return !value->as_bytes().empty();
    case Value::Type::ARRAY:
      return !value->as_array().empty();
    case Value::Type::DICT:
      return !value->as_dict().empty();
  }
  return false;
}

// Text and null give the fallback, as an absent key does.
double FactSubject::as_real(const Value* value, double fallback) {
  if (value == nullptr) return fallback;
  if (value->is_number()) return value->as_real();
  if (value->is_bool()) return value->as_bool() ? 1.0 : 0.0;
  return fallback;
}

// Keys are interned once; readers are called for every delivered fact.
#define WF_ID_READER(cls, name, text) \
  Id cls::name() const {              \
    static const Field key(text);     \
    return as_id(find(key));          \
  }
// The fallback is what callers see for a missing key: -1 for attack_index, 0 for execution_id and
// base_cooldown.
#define WF_INT_READER(cls, name, text, fallback) \
  int64_t cls::name() const {                    \
    static const Field key(text);                \
    return as_int(find(key), fallback);          \
  }
#define WF_BOOL_READER(cls, name, text) \
  bool cls::name() const {              \
    static const Field key(text);       \
    return as_bool(find(key));          \
  }
// Required keys of the family views.
#define WF_REQUIRED(cls, type, name, text, convert) \
  type cls::name() const {                          \
    static const Field key(text);                   \
    return convert;                                 \
  }

const FactSubject::Field& FactSubject::kept_field(KeptIds::Slot slot) {
  // The order must follow KeptIds::Slot, because the slot is the index. Note that CATEGORY is
  // stored under "action_category".
  static const Field fields[KeptIds::COUNT] = {Field("actor_id"), Field("target_id"), Field("action_category"),
                                               Field("delivery")};
  return fields[slot];
}

Id FactSubject::kept(KeptIds::Slot slot, const Field& key) const {
  KeptIds* ids = kept_ids();
  // Queries and dictionaries without a fact's store are looked up on each call.
  if (ids == nullptr) return as_id(find(key));
  // One bit stands for each slot, DELIVERY (3) being 8, so the eight bits of known limit the slots
  // to eight. The bit, not the id, marks a slot as read; a missing key is thus kept too, as the
  // default id, and not searched again.
  const auto bit = static_cast<uint8_t>(1u << slot);
  if (ids->known & bit) return ids->ids[slot];
  ids->ids[slot] = as_id(find(key));
  ids->known |= bit;
  return ids->ids[slot];
}

bool FactSubject::kept_ids_hold() const {
  const KeptIds* ids = kept_ids();
  if (ids == nullptr) return true;
  for (int slot = 0; slot < KeptIds::COUNT; ++slot) {
    const auto kind = static_cast<KeptIds::Slot>(slot);
    // Slots not yet read are skipped, since their ids mean nothing. A known one is read afresh
    // from the data and compared.
    if ((ids->known & (1u << slot)) && ids->ids[slot] != as_id(find(kept_field(kind)))) return false;
  }
  return true;
}

#define WF_KEPT_READER(name, slot)              \
  Id FactSubject::name() const {                \
    static const Field& key = kept_field(slot); \
    return kept(slot, key);                     \
  }
WF_KEPT_READER(actor_id, KeptIds::ACTOR)
WF_KEPT_READER(target_id, KeptIds::TARGET)
WF_KEPT_READER(category, KeptIds::CATEGORY)
WF_KEPT_READER(delivery, KeptIds::DELIVERY)
#undef WF_KEPT_READER
WF_ID_READER(FactSubject, action_id, "action_id")
WF_ID_READER(FactSubject, damage_type, "damage_type")
WF_ID_READER(FactSubject, effect_key, "effect_key")
WF_INT_READER(FactSubject, execution_id, "execution_id", 0)
WF_BOOL_READER(FactSubject, extra_execution, "extra_execution")
WF_BOOL_READER(FactSubject, counter, "counter")
WF_INT_READER(FactSubject, attack_index, "attack_index", -1)
WF_INT_READER(FactSubject, base_cooldown, "base_cooldown", 0)
WF_BOOL_READER(FactSubject, is_attack, "is_attack")
WF_BOOL_READER(FactSubject, normal_attack, "normal_attack")
WF_BOOL_READER(FactSubject, critical, "critical")
WF_BOOL_READER(FactSubject, has_hp_cost, "has_hp_cost")

ActionInvocation::Origin FactSubject::action_origin() const {
  static const Field key("action_origin");
  int64_t ordinal = as_int(find(key), 0);
  // An ordinal outside the enum, such as -1 or ORIGIN_COUNT, is read as DIRECT instead of being
  // cast to a value with no name.
  if (ordinal < 0 || ordinal >= ActionInvocation::ORIGIN_COUNT) return ActionInvocation::Origin::DIRECT;
  return static_cast<ActionInvocation::Origin>(ordinal);
}

bool FactSubject::normal_attack_effects() const {
  static const Field key("normal_attack_effects");
  return normal_attack() || as_bool(find(key));
}

bool FactSubject::is_direct() const {
  static const Id DIRECT("direct");
  // Going through delivery() uses the kept id. A fact with no delivery is not direct.
  return delivery() == DIRECT;
}

// In these views require() has already ruled out a missing key, so the 0 passed to a conversion
// applies only to a present value of an unfit type.
WF_REQUIRED(AttackFactView, int64_t, critical_count, "critical_count", as_int(&require(key), 0))
WF_REQUIRED(AttackFactView, bool, hit, "hit", as_bool(&require(key)))
WF_REQUIRED(AttackFactView, bool, evaded, "evaded", as_bool(&require(key)))
WF_REQUIRED(AttackFactView, bool, cancelled, "cancelled", as_bool(&require(key)))
WF_REQUIRED(AttackFactView, double, hp_loss, "hp_loss", as_real(&require(key), 0))
WF_REQUIRED(AttackFactView, double, effective_hp_loss, "effective_hp_loss", as_real(&require(key), 0))
WF_REQUIRED(AttackFactView, double, armor_reduction, "armor_reduction", as_real(&require(key), 0))
WF_REQUIRED(AttackFactView, bool, immune, "immune", as_bool(&require(key)))
WF_REQUIRED(AttackFactView, double, blocked, "blocked", as_real(&require(key), 0))
WF_REQUIRED(AttackFactView, double, blocked_flat, "blocked_flat", as_real(&require(key), 0))
WF_REQUIRED(AttackFactView, double, blocked_ratio, "blocked_ratio", as_real(&require(key), 0))
WF_REQUIRED(AttackFactView, double, prevented, "prevented", as_real(&require(key), 0))
WF_REQUIRED(AttackFactView, double, base, "base", as_real(&require(key), 0))

Dict ActionFactView::paid() const {
  Dict copy;
  // Amounts are converted one by one, so an integer 3 comes out as the real 3.0 and a value that
  // is no number as 0.
  for (const auto& [resource, amount] : payment()) copy.set(resource, as_real(&amount, 0));
  return copy;
}

double ActionFactView::paid(const Key& resource) const {
  // A resource that was not paid reads as 0, but the "paid" dictionary itself must be there.
  return as_real(payment().find(resource), 0);
}

const Dict& ActionFactView::payment() const {
  static const Field key("paid");
  const Value& value = require(key);
  WF_CHECK(value.is_dict(), "Fact data key is not a dictionary: %s", key.id.str());
  return value.as_dict();
}

WF_REQUIRED(ActionFactView, double, damage, "damage", as_real(&require(key), 0))
WF_REQUIRED(ActionFactView, int64_t, attack_count, "attack_count", as_int(&require(key), 0))
WF_REQUIRED(ActionFactView, int64_t, hits, "hits", as_int(&require(key), 0))
WF_REQUIRED(ActionFactView, int64_t, direct_hits, "direct_hits", as_int(&require(key), 0))
WF_REQUIRED(ActionFactView, int64_t, direct_criticals, "direct_criticals", as_int(&require(key), 0))
WF_REQUIRED(ActionFactView, double, direct_enemy_damage, "direct_enemy_damage", as_real(&require(key), 0))
WF_REQUIRED(ActionFactView, double, direct_defense_loss, "direct_defense_loss", as_real(&require(key), 0))
WF_REQUIRED(ActionFactView, double, direct_defense_loss_before_critical,
            "direct_defense_loss_before_critical", as_real(&require(key), 0))
WF_REQUIRED(ActionFactView, bool, inverted, "inverted", as_bool(&require(key)))
WF_REQUIRED(ActionFactView, int64_t, criticals, "criticals", as_int(&require(key), 0))

double ActionFactView::initial_stat(Id attribute) const {
  static const Field key("initial_stats");
  const Value& stats = require(key);
  WF_CHECK(stats.is_dict(), "Fact data key is not a dictionary: %s", key.id.str());
  const Value* value = stats.as_dict().find(attribute);
  // Unlike paid(), an attribute missing from the dictionary fails the check and is not read as 0.
  WF_CHECK(value != nullptr, "Fact data lacks initial stat: %s", attribute.str());
  return as_real(value, 0);
}

WF_REQUIRED(CooldownFactView, int64_t, previous, "previous", as_int(&require(key), 0))
WF_REQUIRED(CooldownFactView, Id, reason, "reason", as_id(&require(key)))

WF_REQUIRED(ResourceFactView, Id, resource, "resource", as_id(&require(key)))
WF_REQUIRED(ResourceFactView, Id, reason, "reason", as_id(&require(key)))
WF_REQUIRED(ResourceFactView, double, actual, "actual", as_real(&require(key), 0))
WF_REQUIRED(ResourceFactView, double, overflow, "overflow", as_real(&require(key), 0))
WF_REQUIRED(ResourceFactView, double, balance_after, "balance_after", as_real(&require(key), 0))
WF_REQUIRED(ResourceFactView, double, resource_max, "resource_max", as_real(&require(key), 0))
WF_REQUIRED(ResourceFactView, double, requested, "requested", as_real(&require(key), 0))

bool ResourceFactView::filled() const {
  // The maximum is read before the test, so a fact without "resource_max" fails the check even
  // when nothing was recovered. With a maximum of 100, gaining 5 to reach 100 is filled; gaining 0
  // while at 100 is not.
  double maximum = resource_max();
  return actual() > 0 && balance_after() >= maximum;
}

#undef WF_ID_READER
#undef WF_INT_READER
#undef WF_BOOL_READER
#undef WF_REQUIRED

}  // namespace wf
