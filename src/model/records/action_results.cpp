/*
 * Keeps the outcomes of keyed steps in separate tables for real resources, projected resources and
 * attacks, so that later formulas can look them up. Writers choose the table by the method they
 * call, while readers are steered by the preview flag.
 */
#include "model/records/action_results.h"

#include "platform/check.h"

namespace wf {

namespace {

void store(std::map<Id, ResourceResult>& table, Id key, const ResourceResult& result) {
  // emplace leaves an existing entry as it was, so a duplicate key fails the check without
  // overwriting the first result.
  bool added = table.emplace(key, result).second;
  WF_CHECK(added, "Resource result already recorded: %s", key.str());
}

}  // namespace

void ActionResults::record(Id key, const ResourceResult& result) {
  store(resource_results, key, result);
}

void ActionResults::record_projected(Id key, const ResourceResult& result) {
  store(projected_resources, key, result);
}

const ResourceResult& ActionResults::resource(Id key) const {
  // There is no fallback between the tables: in a preview, a key recorded only as a real result
  // counts as missing.
  const auto& table = preview ? projected_resources : resource_results;
  auto found = table.find(key);
  WF_CHECK(found != table.end(), "Missing resource result: %s", key.str());
  return found->second;
}

void ActionResults::record_attack(Id key, std::shared_ptr<AttackResult> result) {
  WF_CHECK(!key.empty(), "Attack results need a key");
  WF_CHECK(result != nullptr, "Missing attack result for key %s", key.str());
  // The table shares ownership of the result with the caller, so what the caller fills in later is
  // visible through attack().
  bool added = attacks.emplace(key, std::move(result)).second;
  WF_CHECK(added, "Attack result already recorded: %s", key.str());
}

const AttackResult& ActionResults::attack(Id key) const {
  WF_CHECK(!preview, "Attack outcomes cannot be predicted without executing the attack");
  auto found = attacks.find(key);
  WF_CHECK(found != attacks.end(), "Missing attack result: %s", key.str());
  return *found->second;
}

}  // namespace wf
