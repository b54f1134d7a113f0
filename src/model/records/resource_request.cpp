/*
 * Builds requests to change a resource and lists their fields as key-value entries. The named
 * factories leave the fixed amount at zero and set a fraction or a source balance instead. Once a
 * drain's real loss is known, drain_recovery makes the follow-up request from it. Both query and
 * append_query go through append_own, so they give the same own keys in the same order.
 */
#include "model/records/resource_request.h"

#include <algorithm>

#include "model/values/numeric.h"
#include "platform/check.h"

namespace wf {

namespace {

// Gold has no maximum to take a fraction of or to fill up to; from_balance skips this check and so
// accepts gold.
void check_limited(Id resource) {
  WF_CHECK(resource == Id("hp") || resource == Id("mp"), "Resource has no maximum: %s", resource.str());
}

}  // namespace

Id ResourceRequest::default_reason() {
  static const Id RECOVERY("recovery");
  return RECOVERY;
}

// A negative value becomes 0, not a loss: the direction comes from operation, which stays RECOVER
// until the caller sets it.
ResourceRequest::ResourceRequest(double value, Id resource_id, Id target)
    : target_id(target), resource(resource_id), amount(std::max(0.0, Numeric::normalized(value))) {}

ResourceRequest ResourceRequest::fraction_of_max(double fraction, Id resource_id, Id target) {
  double normalized = Numeric::normalized(fraction);
  WF_CHECK(normalized >= 0, "Resource fraction cannot be negative: %g", normalized);
  check_limited(resource_id);
  ResourceRequest request(0.0, resource_id, target);
  request.max_fraction = normalized;
  return request;
}

ResourceRequest ResourceRequest::fill(Id resource_id, Id target) {
  check_limited(resource_id);
  ResourceRequest request(0.0, resource_id, target);
  request.missing_fraction = 1.0;
  return request;
}

ResourceRequest ResourceRequest::from_balance(Id source, Id source_resource_id, double ratio, Id resource_id,
                                              Id target) {
  double normalized = Numeric::normalized(ratio);
  WF_CHECK(normalized >= 0, "Balance ratio cannot be negative: %g", normalized);
  ResourceRequest request(0.0, resource_id, target);
  request.source_actor_id = source;
  request.source_resource = source_resource_id;
  request.source_ratio = normalized;
  return request;
}

// A loss of 40 at a drain_ratio of 0.5 gives a recovery of 20, paid to the actor when no recipient
// is named. The new request is a RECOVER with default details, effect_key and execution_id.
ResourceRequest ResourceRequest::drain_recovery(double actual) const {
  WF_CHECK(operation == Operation::DRAIN, "Drain recovery of a request that is not a drain");
  Id recipient = drain_recipient_id.empty() ? actor_id : drain_recipient_id;
  ResourceRequest recovery(Numeric::product(actual, drain_ratio), resource, recipient);
  recovery.actor_id = actor_id;
  recovery.reason = Id("drain");
  return recovery;
}

// The query's own entries in their order, appended without searching: the keys are distinct.
template <class Map>
void ResourceRequest::append_own(Map& out, int64_t execution) const {
  // Interned once: a query is made for every resource change.
  static const Id ACTOR_ID("actor_id"), TARGET_ID("target_id"), RESOURCE("resource"), REASON("reason"),
      EFFECT_KEY("effect_key"), OPERATION("operation"), EXECUTION_ID("execution_id");
  // A key added here needs OWN_QUERY_KEYS raised too, since query reserves by it.
  out.append(ACTOR_ID, actor_id);
  out.append(TARGET_ID, target_id);
  out.append(RESOURCE, resource);
  out.append(REASON, reason);
  out.append(EFFECT_KEY, effect_key);
  out.append(OPERATION, static_cast<int64_t>(operation));
  out.append(EXECUTION_ID, execution);
}

Query ResourceRequest::query(std::optional<int64_t> execution) const {
  Query q;
  q.reserve(OWN_QUERY_KEYS + details.size());
  append_own(q, execution.value_or(execution_id));
  for (const auto& [key, value] : details) {
    Id id(key.text());
    // The request's own keys win: a detail named "reason" is dropped, not appended a second time.
    if (!q.contains(id)) q.append(id, value);
  }
  return q;
}

void ResourceRequest::append_query(Dict& out, std::optional<int64_t> execution) const {
  // append_own does not read details, so they would be lost without notice.
  WF_CHECK(details.empty(), "A request with details appended as its bare query");
  append_own(out, execution.value_or(execution_id));
}

}  // namespace wf
