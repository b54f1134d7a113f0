#include "stats/resource_resolver.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>

#include "battle/action_execution.h"
#include "model/records/content_instance.h"
#include "model/records/rule_adjustment.h"
#include "model/values/numeric.h"
#include "platform/check.h"
#include "stats/resource_host.h"
#include "stats/stat_sheet.h"

namespace wf {

namespace {

const Id HP{"hp"};
const Id MP{"mp"};
const Id GOLD{"gold"};
const Id UNLIMITED_MP{"unlimited_mp"};
const Id HP_MAX{"hp_max"};
const Id MP_MAX{"mp_max"};
const Id RESOURCE{"resource"};
const Id HAS_HP_COST{"has_hp_cost"};
const Id REASON{"reason"};

struct PricedResource {
  Id resource;
  Id cost_target;
};
const std::array<PricedResource, 3>& priced_resources() {
  static const std::array<PricedResource, 3> table = {
      {{HP, Id("hp_cost")}, {MP, Id("mp_cost")}, {GOLD, Id("gold_cost")}}};
  return table;
}

// Plans hold the priced resources only, under string keys that are their ids.
Id resource_of(const Key& key) {
  return key.is_string() ? key.as_id() : Id(key.text());
}

void check_resource(Id resource) {
  WF_CHECK(resource == HP || resource == MP || resource == GOLD, "Unknown resource: %s", resource.str());
}

double amount_of(const CostPlan& plan, Id resource) {
  const Value* amount = plan.amounts.find(resource);
  return amount != nullptr && amount->is_number() ? amount->as_real() : 0.0;
}

// A counter that is missing (or holds no number) counts as 0.
double counter(const ContentInstance& instance, Id key) {
  const Value* value = instance.progress.find(key);
  return value != nullptr && value->is_number() ? value->as_real() : 0.0;
}

bool freed(const RuleAdjustments& adjustments, const std::vector<Id>& waived, Id resource) {
  if (std::find(waived.begin(), waived.end(), resource) != waived.end()) return true;
  return std::any_of(adjustments.begin(), adjustments.end(), [resource](const RuleAdjustment& r) {
    return r.kind == RuleAdjustment::Kind::FREE_RESOURCE && r.resource == resource;
  });
}

// Moves cost from the proposal's resource to its target: the whole amount, or
// only what the balance cannot cover.
void convert(ResourceHost& host, Id actor, const RuleAdjustment& proposal, CostPlan& plan) {
  double current = amount_of(plan, proposal.resource);
  double amount = current;
  if (proposal.details().converts_shortfall) {
    double held = std::max(0.0, ResourceResolver::balance(host, actor, proposal.resource));
    amount = std::max(0.0, Numeric::difference(amount, held));
  }
  if (amount == 0) return;
  plan.amounts.set(proposal.resource, Numeric::difference(current, amount));
  double converted = Numeric::product(amount, proposal.efficiency);
  plan.add(proposal.details().target_resource, converted);
  plan.conversions.push_back(
      Dict{{"from", proposal.resource}, {"to", proposal.details().target_resource}, {"amount", converted}});
  if (!proposal.budget_key.empty()) plan.add_progress(proposal.source_uid.str(), proposal.budget_key, 1.0);
}

// An entry of a query that pricing overwrites, and what it held before.
struct Overwritten {
  Value* value;  // in the query
  std::optional<Value> before;
};

// The entry found while copying the query, or else appended; the query must
// have room for the append, so that the pointers to entries found before stay
// valid.
Overwritten overwrite(Query& query, Id key, Value* found) {
  if (found != nullptr) return {found, *found};
  return {&query.append(key, Value()), std::nullopt};
}

// Puts back what the entry held. One that was absent is erased: it was
// appended last, so the others keep their order and places.
void restore(Query& query, Id key, const Overwritten& entry) {
  if (entry.before)
    *entry.value = *entry.before;
  else
    query.erase(key);
}

// Adds the delta to a limited balance that stood at before.
double stored_after(ResourceHost& host, Id actor, Id resource, double before, double delta) {
  const double after = Numeric::difference(before, -delta);
  // The same bits stored again would change nothing: a zero cost mostly.
  if (std::bit_cast<uint64_t>(after) != std::bit_cast<uint64_t>(before))
    host.store_balance(actor, resource, after);
  return after;
}

// Adds the delta to a known resource and answers the balance after it.
double adjusted(ResourceHost& host, Id actor, Id resource, double delta) {
  if (ResourceResolver::is_unlimited(host, actor, resource)) return Numeric::INF;
  return stored_after(host, actor, resource, host.stored_balance(actor, resource), delta);
}

std::string joined(const std::vector<Id>& ids) {
  std::string text;
  for (Id id : ids) text += (text.empty() ? "" : ", ") + id.str();
  return text;
}

}  // namespace

bool ResourceResolver::is_unlimited(const ResourceHost& host, Id actor, Id resource) {
  return resource == MP && host.stats(actor).value(UNLIMITED_MP) > 0;
}

double ResourceResolver::balance(const ResourceHost& host, Id actor, Id resource) {
  bool unlimited = false;
  return balance(host, actor, resource, unlimited);
}

double ResourceResolver::balance(const ResourceHost& host, Id actor, Id resource, bool& unlimited) {
  check_resource(resource);
  unlimited = is_unlimited(host, actor, resource);
  return unlimited ? Numeric::INF : host.stored_balance(actor, resource);
}

double ResourceResolver::adjust_balance(ResourceHost& host, Id actor, Id resource, double delta) {
  check_resource(resource);
  return adjusted(host, actor, resource, delta);
}

double ResourceResolver::adjust_read_balance(ResourceHost& host, Id actor, Id resource, double delta,
                                             double read, bool unlimited) {
  if (unlimited) return Numeric::INF;
  return stored_after(host, actor, resource, read, delta);
}

CostPlan ResourceResolver::price(ResourceHost& host, const CostPlan& requested,
                                 const ActionExecution& execution) {
  const Id actor = execution.actor_id;
  CostPlan plan;
  plan.amounts.reserve(priced_resources().size());  // each priced resource, then only conversions' targets
  for (const ProgressCost& cost : requested.progress_costs)
    plan.add_progress(cost.source_uid, cost.key, cost.amount);

  const bool requested_hp = amount_of(requested, HP) > 0;
  // One copy for all resources and the conversions: each pass replaces the
  // same two entries in place, and the conversions get the execution's query
  // back before their reason is added. The copy notes where it put the three.
  const Query& execution_query = execution.query();
  Query query;
  query.reserve(execution_query.size() + 2);  // room for both entries below, and for the reason after them
  Value *copied_resource = nullptr, *copied_hp_cost = nullptr, *copied_reason = nullptr;
  for (const auto& [key, value] : execution_query) {
    Value& copied = query.append(key, value);
    if (key == RESOURCE) copied_resource = &copied;
    if (key == HAS_HP_COST) copied_hp_cost = &copied;
    if (key == REASON) copied_reason = &copied;
  }
  const Overwritten resource = overwrite(query, RESOURCE, copied_resource);
  const Overwritten hp_cost = overwrite(query, HAS_HP_COST, copied_hp_cost);
  bool hp_priced = false;  // the hit point cost as priced, after waivers
  for (const PricedResource& priced : priced_resources()) {
    const double base = amount_of(requested, priced.resource);
    *resource.value = priced.resource;
    // Mana and gold see the hit point cost as priced.
    *hp_cost.value = priced.resource == HP ? requested_hp : hp_priced;
    RuleAdjustments adjustments = host.before(actor, RuleAdjustment::Phase::COST, query, base, &execution);
    std::vector<ValueModifier> extra = RuleAdjustment::terms_for(adjustments, priced.cost_target);
    // The calculation runs also for a free resource.
    const StatSheet& stats = host.stats(actor);
    double calculated = extra.empty()
                            ? stats.evaluate_value(priced.cost_target, base, [&query] { return query; })
                            : stats.evaluate(priced.cost_target, base, query, extra, false).result;
    bool free = freed(adjustments, execution.waived_resources, priced.resource);
    const double amount = free ? 0.0 : std::max(0.0, Numeric::normalized(calculated));
    plan.add(priced.resource, amount);
    if (priced.resource == HP) hp_priced = amount > 0;
  }

  // The later entry first: erasing it moves no other.
  restore(query, HAS_HP_COST, hp_cost);
  restore(query, RESOURCE, resource);
  if (copied_reason != nullptr)
    *copied_reason = "action";
  else
    query.append(REASON, "action");
  RuleAdjustments proposals =
      host.before(actor, RuleAdjustment::Phase::COST_CONVERSION, query, 0.0, &execution);
  // Full conversions first, then shortfalls; each pass in gathering order.
  for (bool shortfall : {false, true})
    for (const RuleAdjustment& proposal : proposals)
      if (proposal.kind == RuleAdjustment::Kind::CONVERT_COST &&
          proposal.details().converts_shortfall == shortfall)
        convert(host, actor, proposal, plan);
  return plan;
}

std::vector<Id> ResourceResolver::unpaid_resources(const ResourceHost& host, Id actor, const CostPlan& plan) {
  std::vector<Id> unpaid;
  for (const ProgressCost& cost : plan.progress_costs) {
    const ContentInstance* instance = host.find_instance(cost.source_uid);
    if (instance == nullptr || instance->owner_id != actor || counter(*instance, cost.key) < cost.amount)
      unpaid.push_back(cost.key);
  }
  for (const auto& [key, value] : plan.amounts) {
    const Id resource = resource_of(key);
    const double amount = value.as_real();
    if (amount == 0) continue;
    const double held = balance(host, actor, resource);
    if (amount > held || (resource == HP && Numeric::difference(held, amount) < 1))
      unpaid.push_back(resource);
  }
  return unpaid;
}

bool ResourceResolver::can_pay(const ResourceHost& host, Id actor, const CostPlan& plan) {
  return unpaid_resources(host, actor, plan).empty();
}

PaymentRecord ResourceResolver::pay(ResourceHost& host, Id actor, CostPlan plan, Dict details) {
  std::vector<Id> unpaid = unpaid_resources(host, actor, plan);
  WF_CHECK(unpaid.empty(), "Payment that %s cannot make: %s", actor.str(), joined(unpaid));

  PaymentRecord record(actor, std::move(plan.amounts), std::move(details));
  // Appended: the plan's resources are distinct, and both records start empty.
  record.balances_after.reserve(record.amounts.size());
  record.resource_maxima.reserve(std::min<size_t>(record.amounts.size(), 2));  // "hp" and "mp" at most
  bool charged = false;
  for (const auto& [key, value] : record.amounts) {
    const double amount = value.as_real();
    charged = charged || amount > 0;
    const Id resource = resource_of(key);
    check_resource(resource);
    record.balances_after.append(resource, adjusted(host, actor, resource, -amount));
  }
  for (const ProgressCost& cost : plan.progress_costs) {
    ContentInstance& instance = *host.find_instance(cost.source_uid);
    const double after = Numeric::difference(counter(instance, cost.key), cost.amount);
    instance.edit_progress().set(cost.key, after);
    record.progress_paid.push_back(Dict{{"source_uid", cost.source_uid},
                                        {"key", cost.key},
                                        {"amount", cost.amount},
                                        {"balance_after", after}});
    charged = charged || cost.amount > 0;
  }
  // Stats that depend on balances or counters follow before the record reads
  // them, and the rebuild may bound the balances anew. Without one, nothing has
  // run since the balances were stored.
  if (charged) {
    host.rebuild();
    for (auto& [key, after] : record.balances_after) after = balance(host, actor, resource_of(key));
  }

  const StatSheet& sheet = host.stats(actor);
  for (const auto& entry : record.amounts) {
    const Id resource = resource_of(entry.first);
    if (resource == HP) record.resource_maxima.append(resource, sheet.value(HP_MAX));
    if (resource == MP) record.resource_maxima.append(resource, sheet.value(MP_MAX));
  }
  record.conversions = std::move(plan.conversions);
  return record;
}

}  // namespace wf
