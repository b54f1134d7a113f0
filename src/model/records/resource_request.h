// A change of an actor's hit points, mana or gold outside a payment: a recovery,
// a loss, or a drain that takes from the target and gives a share back. The
// fixed amount is never negative; the other parts of the requested amount are
// read by the resource rules from the fractions and the source balance.
#pragma once

#include <cstdint>
#include <optional>

#include "model/records/query.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class ResourceRequest {
 public:
  // Stored as ordinals: never reorder.
  enum class Operation : uint8_t { RECOVER, LOSE, DRAIN };
  static constexpr int OPERATION_COUNT = 3;

  // A recovery of max(0, value) (NaN counts as +infinity).
  explicit ResourceRequest(double value = 0.0, Id resource_id = Id("mp"), Id target = Id("player"));

  ResourceRequest& by(Id caster) {
    actor_id = caster;
    return *this;
  }
  void default_caster(Id caster) {
    if (actor_id.empty()) actor_id = caster;
  }

  // These set only the fields that make up the amount.
  static ResourceRequest fraction_of_max(double fraction, Id resource_id, Id target = Id("player"));
  static ResourceRequest fill(Id resource_id, Id target = Id("player"));
  static ResourceRequest from_balance(Id source, Id source_resource_id, double ratio, Id resource_id,
                                      Id target);

  // The recovery that follows a drain's actual loss; only for a DRAIN.
  ResourceRequest drain_recovery(double actual) const;

  // Callers with an action execution pass its id; otherwise execution_id is used.
  Query query(std::optional<int64_t> execution = std::nullopt) const;
  // The query's entries appended to a fact's data, for a request without
  // details: the same values in the same order, without a query between.
  void append_query(Dict& out, std::optional<int64_t> execution = std::nullopt) const;
  static constexpr size_t OWN_QUERY_KEYS = 7;

  bool skip_adjustments = false;
  bool unadjusted_loss = false;
  bool redirected_recovery = false;
  Operation operation = Operation::RECOVER;
  Id actor_id;
  Id target_id = Id("player");
  Id resource = Id("mp");
  double amount = 0.0;
  double max_fraction = 0.0;
  double missing_fraction = 0.0;
  Id source_actor_id;
  Id source_resource;
  double source_ratio = 0.0;
  // "recovery", interned once rather than for every request made.
  static Id default_reason();
  Id reason = default_reason();
  bool can_crit = false;
  double drain_ratio = 1.0;
  Id drain_recipient_id;
  int64_t execution_id = 0;
  Dict details;  // extra query keys
  Id effect_key;

 private:
  template <class Map>
  void append_own(Map& out, int64_t execution) const;
};

}  // namespace wf
