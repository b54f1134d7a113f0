/*
 * Checks the records that move resources: how a ResourceRequest is built, refused, turned into the
 * recovery of a drain and flattened into a Query, and how a PaymentRecord becomes a COST_PAID
 * fact. Both outputs mix the record's own fields with free-form details, so the tests pin which
 * side wins when a key appears in both, and in what order the keys come out.
 */
#include "model/records/resource_request.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/records/payment_record.h"
#include "support/check_message.h"
#include "support/round_trip.h"

namespace wf {
namespace {

using RequestOp = ResourceRequest::Operation;

TEST(ResourceRequest, ConstructionAndFactories) {
  EXPECT_EQ(ResourceRequest(-10, "hp").amount, 0);
  // NaN is unequal even to itself, so this passes only because the constructor replaces it, with
  // infinity rather than the 0 that negative amounts get.
  EXPECT_EQ(ResourceRequest(NAN).amount, INFINITY);
  ResourceRequest plain;
  EXPECT_EQ(plain.resource, Id("mp"));
  EXPECT_EQ(plain.target_id, Id("player"));
  EXPECT_EQ(plain.operation, RequestOp::RECOVER);
  EXPECT_EQ(plain.reason, Id("recovery"));
  EXPECT_EQ(static_cast<int>(RequestOp::DRAIN), 2);  // stored ordinal

  // A fill carries no fixed amount; it asks for the whole missing part through missing_fraction.
  ResourceRequest fill = ResourceRequest::fill("hp", "enemy");
  EXPECT_EQ(fill.amount, 0);
  EXPECT_EQ(fill.missing_fraction, 1.0);
  EXPECT_EQ(fill.target_id, Id("enemy"));
  ResourceRequest part = ResourceRequest::fraction_of_max(0.3, "mp");
  EXPECT_EQ(part.max_fraction, 0.3);
  EXPECT_EQ(part.target_id, Id("player"));
  // The arguments run from source to destination: whose balance, which resource, the ratio, then
  // the resource and target that receive.
  ResourceRequest balance = ResourceRequest::from_balance("enemy", "mp", 0.5, "hp", "player");
  EXPECT_EQ(balance.source_actor_id, Id("enemy"));
  EXPECT_EQ(balance.source_resource, Id("mp"));
  EXPECT_EQ(balance.source_ratio, 0.5);
  EXPECT_EQ(balance.resource, Id("hp"));
}

TEST(ResourceRequest, FactoryPreconditions) {
  struct Case {
    std::function<void()> call;
    const char* message;
  };
  // gold has no maximum, so neither a fill nor a fraction of it can be formed. The last row fails
  // because a new request defaults to RECOVER.
  const Case cases[] = {
      {[] { ResourceRequest::fill("gold"); }, "Resource has no maximum: gold"},
      {[] { ResourceRequest::fraction_of_max(0.5, "gold"); }, "Resource has no maximum: gold"},
      {[] { ResourceRequest::fraction_of_max(-0.1, "hp"); }, "Resource fraction cannot be negative: -0.1"},
      {[] { ResourceRequest::from_balance("enemy", "mp", -1, "hp", "player"); },
       "Balance ratio cannot be negative: -1"},
      {[] { ResourceRequest(50).drain_recovery(10); }, "Drain recovery of a request that is not a drain"},
  };
  for (const Case& c : cases) EXPECT_EQ(check_message(c.call), c.message);
}

TEST(ResourceRequest, DrainRecovery) {
  ResourceRequest drain(80, "hp", "enemy");
  // Needed before drain_recovery(), which refuses a request of another operation.
  drain.operation = RequestOp::DRAIN;
  drain.by("player");
  drain.drain_ratio = 0.5;
  // The recovery is taken from the 50 passed in, not from the 80 requested: 50 x 0.5 = 25. With no
  // recipient named, it goes to the actor.
  ResourceRequest back = drain.drain_recovery(50);
  EXPECT_EQ(back.operation, RequestOp::RECOVER);
  EXPECT_EQ(back.amount, 25);
  EXPECT_EQ(back.resource, Id("hp"));
  EXPECT_EQ(back.target_id, Id("player"));
  EXPECT_EQ(back.actor_id, Id("player"));
  EXPECT_EQ(back.reason, Id("drain"));
  drain.drain_recipient_id = "enemy";
  EXPECT_EQ(drain.drain_recovery(50).target_id, Id("enemy"));
}

TEST(ResourceRequest, CasterAndQuery) {
  ResourceRequest request(10, "hp");
  EXPECT_EQ(&request.by("enemy"), &request);
  // Fills in a caster only where none is set, so the earlier by("enemy") stands.
  request.default_caster("player");
  EXPECT_EQ(request.actor_id, Id("enemy"));
  request.execution_id = 4;
  // reason collides with a field of the request and loses to it; damage_type is new and goes to
  // the end of the query.
  request.details = {{"reason", "other"}, {"damage_type", "physical"}};
  Query q = request.query();
  std::vector<Id> keys;
  for (const auto& [key, value] : q) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<Id>{"actor_id", "target_id", "resource", "reason", "effect_key", "operation",
                                   "execution_id", "damage_type"}));
  EXPECT_EQ(q.get("reason"), Value("recovery"));
  EXPECT_EQ(q.get("execution_id"), Value(4));
  // An id passed in replaces the request's own 4 for this query.
  EXPECT_EQ(request.query(9).get("execution_id"), Value(9));
}

TEST(PaymentRecord, FactCarriesThePayment) {
  // The zero hp cost is kept in the paid map rather than dropped.
  PaymentRecord payment("player", {{"mp", 12.0}, {"hp", 0.0}}, {{"target_id", "enemy"}, {"extra", 1}});
  payment.balances_after = {{"mp", 8.0}};
  payment.progress_paid = {Dict{{"source_uid", "i00000002"}, {"key", "charge"}, {"amount", 1.0}}};
  FactRef fact = payment.fact();
  EXPECT_EQ(fact->kind, GameFact::COST_PAID);
  EXPECT_EQ(fact->data.at("actor_id"), Value("player"));
  EXPECT_EQ(fact->data.at("target_id"), Value("player"));  // the payer, over the detail
  EXPECT_EQ(fact->data.at("extra"), Value(1));
  EXPECT_EQ(fact->data.at("reason"), Value("payment"));
  EXPECT_EQ(fact->data.at("paid"), Value(Dict{{"mp", 12.0}, {"hp", 0.0}}));
  EXPECT_EQ(fact->data.at("progress_paid").as_array().size(), 1u);
  // Present although this payment never set any conversions.
  EXPECT_TRUE(fact->data.contains("cost_conversions"));
  EXPECT_EQ(fact->resource_spent("player", "mp"), 12);

  // A reason among the details replaces the default "payment", whereas target_id above was
  // overruled by the payer.
  PaymentRecord event("player", {}, {{"reason", "event"}, {"event_id", "E001"}});
  FactRef event_fact = event.fact();
  EXPECT_EQ(event_fact->data.at("reason"), Value("event"));
  EXPECT_EQ(event_fact->data.at("event_id"), Value("E001"));
}

TEST(PaymentRecord, FactKeepsDetailOrderAndAppendsTheRest) {
  // Large enough to be indexed; own keys among the details stay where they are.
  Dict details{{"d0", 0},    {"paid", "stale"}, {"d1", 1},         {"d2", 2}, {"reason", "event"},
               {"d3", 3},    {"d4", 4},         {"actor_id", "x"}, {"d5", 5}, {"d6", 6},
               {7, "seven"}, {"d8", 8},         {"d9", 9}};
  // Of the keys already among the details, paid and actor_id get the payment's values in place,
  // while reason keeps the detail's. The fact's other keys follow at the end, starting with
  // target_id.
  PaymentRecord payment("player", {{"mp", 3.0}}, details);
  for (FactRef fact : {payment.fact(), PaymentRecord(payment).fact()}) {
    EXPECT_EQ(keys_of(fact->data),
              (std::vector<std::string>{"d0", "paid", "d1", "d2", "reason", "d3", "d4", "actor_id", "d5",
                                        "d6", "7", "d8", "d9", "target_id", "balances_after",
                                        "resource_maxima", "progress_paid", "cost_conversions"}));
    EXPECT_EQ(fact->data.at("paid"), Value(Dict{{"mp", 3.0}}));
    EXPECT_EQ(fact->data.at("reason"), Value("event"));
    EXPECT_EQ(fact->data.at("actor_id"), Value("player"));
    EXPECT_EQ(fact->data.at("target_id"), Value("player"));
    // The key is the integer 7; keys_of() merely shows it as text.
    EXPECT_EQ(fact->data.at(7), Value("seven"));
  }
}

}  // namespace
}  // namespace wf
