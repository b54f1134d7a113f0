// The one authority over the three balances every actor carries ("hp", "mp",
// "gold") and over costs: reading and adjusting a balance, pricing an action's
// costs, telling what a plan cannot pay, and paying it into a payment record.
// Unlimited mana reads as +infinity and ignores every change. Pricing and
// checking change nothing; only pay and adjust_balance do. No state of its own.
#pragma once

#include <vector>

#include "model/records/cost_plan.h"
#include "model/records/payment_record.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class ActionExecution;
class ResourceHost;

class ResourceResolver {
 public:
  // "mp" while the actor's unlimited_mp is above 0.
  static bool is_unlimited(const ResourceHost& host, Id actor, Id resource);
  // +infinity for unlimited mana, else the stored field.
  static double balance(const ResourceHost& host, Id actor, Id resource);
  // The same, telling also whether the balance is unlimited.
  static double balance(const ResourceHost& host, Id actor, Id resource, bool& unlimited);
  // Adds the delta without clamping; callers make sure the result is sound.
  // Answers the balance after it.
  static double adjust_balance(ResourceHost& host, Id actor, Id resource, double delta);
  // The same to a balance the caller read since its last write, as balance
  // answered it: nothing is read again.
  static double adjust_read_balance(ResourceHost& host, Id actor, Id resource, double delta, double read,
                                    bool unlimited);

  // The execution actor's costs after the COST and COST_CONVERSION phases:
  // always "hp", "mp" and "gold" in that order, waived or freed ones at 0.
  static CostPlan price(ResourceHost& host, const CostPlan& requested, const ActionExecution& execution);
  // Progress keys, then resources in plan order, that the actor cannot pay. A
  // payment never leaves fewer than 1 hit point.
  static std::vector<Id> unpaid_resources(const ResourceHost& host, Id actor, const CostPlan& plan);
  static bool can_pay(const ResourceHost& host, Id actor, const CostPlan& plan);
  // Pays a payable plan (anything else is a programming error) and rebuilds once
  // when anything was due. Publishes nothing: the caller publishes the record.
  // The record takes the plan's amounts and conversions: a plan handed over by
  // move is not copied.
  static PaymentRecord pay(ResourceHost& host, Id actor, CostPlan plan, Dict details = {});
};

}  // namespace wf
