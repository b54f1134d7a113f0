/*
 * Drives the pricing and payment of costs in hp, mp, gold and per-instance progress against a fake
 * host that keeps balances in plain fields. Pricing asks the host for adjustments once per
 * resource and once more for conversions, and returns a plan. Checking and paying then hold that
 * plan against the balances of that moment. A payment that takes something writes the new
 * balances, has the host rebuild, and only then records what is left. Tests steer the host through
 * its answer and rebuild callbacks and read back the questions it kept.
 */
#include "stats/resource_resolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "battle/action_execution.h"
#include "model/contexts/action_context.h"
#include "model/records/content_instance.h"
#include "model/records/game_fact.h"
#include "stats/resource_host.h"
#include "stats/stat_sheet.h"
#include "support/check_message.h"

namespace wf {
namespace {

using Phase = RuleAdjustment::Phase;

// Two actors with sheets and balances, a few instances, and proposals answered
// by the test per phase; every question asked is kept.
class FakeResources : public ResourceHost {
 public:
  struct Actor {
    StatSheet stats;
    double hp = 0;
    double mp = 0;
    double gold = 0;
    // Any id other than hp and mp lands on gold, so the fake never reports an unknown resource.
    // The errors expected for luck and exp have to come from the resolver.
    double& field(Id resource) { return resource == Id("hp") ? hp : resource == Id("mp") ? mp : gold; }
  };
  using Answer = std::function<RuleAdjustments(Phase, const Query&)>;

  FakeResources() {
    actors["player"].stats.base = {{"hp_max", 100.0}, {"mp_max", 40.0}};
    // Naming the key is enough to create the enemy, with zero balances and no base stats. Without
    // the entry, at() below would throw for it.
    actors["enemy"];
  }

  const StatSheet& stats(Id actor) const override { return actors.at(actor).stats; }
  double stored_balance(Id actor, Id resource) const override {
    // field() hands out a writable reference, so const has to be cast away although this only
    // reads.
    return const_cast<Actor&>(actors.at(actor)).field(resource);
  }
  void store_balance(Id actor, Id resource, double value) override {
    actors.at(actor).field(resource) = value;
  }
  ContentInstance* find_instance(const std::string& uid) override {
    for (ContentInstance& instance : instances)
      if (instance.uid == uid) return &instance;
    return nullptr;
  }
  const ContentInstance* find_instance(const std::string& uid) const override {
    return const_cast<FakeResources*>(this)->find_instance(uid);
  }
  RuleAdjustments before(Id actor, Phase phase, const Query& query, double amount,
                         const ActionExecution* execution) override {
    EXPECT_EQ(actor, Id("player"));
    EXPECT_NE(execution, nullptr);
    // The query is stored by value before the callback answers, so a test sees it as it was asked,
    // even once pricing has moved on.
    asked.push_back({phase, query, amount});
    RuleAdjustments answers = answer ? answer(phase, query) : RuleAdjustments();
    // An answer without a source gets a default uid. One set by the test is kept, which the
    // shortfall budget relies on.
    for (RuleAdjustment& r : answers)
      if (r.source_uid.empty()) r.source_uid = "i00000001";
    return answers;
  }
  void rebuild() override {
    ++rebuilds;
    if (on_rebuild) on_rebuild(*this);
  }

  // The reference points into the instances vector, so it holds only until the next own() call,
  // which may move the elements.
  ContentInstance& own(std::string uid, Id owner, Dict progress) {
    ContentInstance& instance = instances.emplace_back();
    instance.uid = std::move(uid);
    instance.owner_id = owner;
    instance.edit_progress() = std::move(progress);
    return instance;
  }

  struct Asked {
    Phase phase;
    Query query;
    double amount;
  };
  std::map<Id, Actor> actors;
  std::vector<ContentInstance> instances;
  Answer answer;
  std::vector<Asked> asked;
  int rebuilds = 0;
  std::function<void(FakeResources&)> on_rebuild;
};

// What is set here comes back in the questions: A001 is looked up there, and the query of a fresh
// frame is compared with the whole conversion question.
ActionExecution player_frame() {
  ActionExecution frame;
  frame.id = 3;
  frame.action_id = "A001";
  frame.actor_id = "player";
  frame.target_id = "enemy";
  frame.input = std::make_shared<ActionContext>();
  frame.input->category = "magic";
  return frame;
}

// Amounts of 0 are left out of the plan, so a plan that lists zeros has to be built by hand with
// add().
CostPlan costs(double hp, double mp, double gold = 0) {
  CostPlan plan;
  if (hp > 0) plan.add("hp", hp);
  if (mp > 0) plan.add("mp", mp);
  if (gold > 0) plan.add("gold", gold);
  return plan;
}

Value fact_conversions(const CostPlan& plan) {
  return Array(plan.conversions.begin(), plan.conversions.end());
}

std::vector<std::string> texts(const std::vector<Id>& ids) {
  std::vector<std::string> out;
  for (Id id : ids) out.push_back(id.str());
  return out;
}

TEST(ResourceResolver, PaymentNeverLeavesLessThanOneHitPoint) {
  FakeResources host;
  host.actors["player"].hp = 10;
  host.actors["player"].mp = 5;
  // From 10 hp a cost of 9 leaves exactly 1 and passes, while 9.5 leaves 0.5 and fails although
  // the balance covers it.
  const std::pair<double, bool> cases[] = {{9, true}, {9.5, false}, {10, false}, {11, false}};
  for (auto [cost, payable] : cases)
    EXPECT_EQ(ResourceResolver::can_pay(host, "player", costs(cost, 0)), payable) << cost;
  // Both shortages are listed, not just the first: 10 hp would leave 0, and 6 mp is more than the
  // 5 held.
  EXPECT_EQ(texts(ResourceResolver::unpaid_resources(host, "player", costs(10, 6))),
            (std::vector<std::string>{"hp", "mp"}));

  PaymentRecord paid = ResourceResolver::pay(host, "player", costs(9, 0), {{"reason", "event"}});
  EXPECT_EQ(host.actors["player"].hp, 1);
  EXPECT_EQ(host.rebuilds, 1);
  // The record covers the resources in the plan only, so mp is absent here and from the maxima.
  EXPECT_EQ(Value(paid.balances_after), Value(Dict{{"hp", 1.0}}));
  EXPECT_EQ(Value(paid.resource_maxima), Value(Dict{{"hp", 100.0}}));

  FactRef fact = paid.fact();
  EXPECT_EQ(fact->kind, GameFact::COST_PAID);
  EXPECT_EQ(fact->data.at("reason"), Value("event"));
  EXPECT_EQ(fact->data.at("actor_id"), Value("player"));
  // The details passed to pay() name no target, so the payer is recorded as its own.
  EXPECT_EQ(fact->data.at("target_id"), Value("player"));
  EXPECT_EQ(fact->data.at("paid"), Value(Dict{{"hp", 9.0}}));

  // The first payment left 1 hp, so even a cost of 1 is refused. pay() checks the plan itself and
  // raises an error before a caller can overdraw.
  EXPECT_EQ(check_message([&] { ResourceResolver::pay(host, "player", costs(1, 0)); }),
            "Payment that player cannot make: hp");
}

TEST(ResourceResolver, UnlimitedManaReadsInfiniteAndNeverChanges) {
  FakeResources host;
  host.actors["player"].stats.base.set("unlimited_mp", 1);
  host.actors["player"].mp = 3;
  // The switch is a stat on the sheet and covers mana alone; hp keeps its normal balance.
  EXPECT_TRUE(ResourceResolver::is_unlimited(host, "player", "mp"));
  EXPECT_FALSE(ResourceResolver::is_unlimited(host, "player", "hp"));
  EXPECT_EQ(ResourceResolver::balance(host, "player", "mp"), INFINITY);
  ASSERT_TRUE(ResourceResolver::can_pay(host, "player", costs(0, 50)));

  // A cost of 50 is paid although 3 is stored. The stored figure stays put, and the record shows
  // an infinite balance beside the sheet's ordinary maximum of 40.
  PaymentRecord paid = ResourceResolver::pay(host, "player", costs(0, 50));
  EXPECT_EQ(host.actors["player"].mp, 3);
  EXPECT_EQ(paid.balances_after.at("mp"), Value(INFINITY));
  EXPECT_EQ(paid.resource_maxima.at("mp"), Value(40.0));
  ResourceResolver::adjust_balance(host, "player", "mp", -7);
  EXPECT_EQ(host.actors["player"].mp, 3);
}

TEST(ResourceResolver, BalanceAdjustmentAndUnknownResources) {
  FakeResources host;
  host.actors["enemy"].gold = INFINITY;
  // Plain floating-point addition of infinity and -infinity gives NaN, which would spoil every
  // later sum, so this case must end at 0.
  ResourceResolver::adjust_balance(host, "enemy", "gold", -INFINITY);
  EXPECT_EQ(host.actors["enemy"].gold, 0);  // equal values cancel exactly
  ResourceResolver::adjust_balance(host, "enemy", "hp", 2.5);
  EXPECT_EQ(host.actors["enemy"].hp, 2.5);
  EXPECT_EQ(check_message([&] { ResourceResolver::balance(host, "enemy", "luck"); }),
            "Unknown resource: luck");
  EXPECT_EQ(check_message([&] { ResourceResolver::adjust_balance(host, "enemy", "exp", 1); }),
            "Unknown resource: exp");
}

TEST(ResourceResolver, PricingKeepsTheThreeResourcesInOrder) {
  FakeResources host;
  ActionExecution frame = player_frame();
  frame.waived_resources = {"hp", "mp", "gold"};
  // The plan lists gold first, yet pricing both asks about and returns hp, mp and gold in that
  // order.
  CostPlan requested;
  requested.add("gold", 7).add("mp", 20).add("hp", 5).add_progress("i00000002", "charges", 1);

  CostPlan free = ResourceResolver::price(host, requested, frame);
  EXPECT_TRUE(identical(Value(free.amounts), Value(Dict{{"hp", 0.0}, {"mp", 0.0}, {"gold", 0.0}})));
  ASSERT_EQ(free.progress_costs.size(), 1u);  // still due
  EXPECT_EQ(free.progress_costs[0].key, Id("charges"));

  // Each resource is asked with its own query, and its base amount.
  ASSERT_EQ(host.asked.size(), 4u);
  // Waiving zeroes the results but skips no question: the three COST questions still come with the
  // full base amounts, followed by one for conversions with amount 0.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(host.asked[i].phase, Phase::COST);
    EXPECT_EQ(host.asked[i].query.get("resource"), Value(std::array{"hp", "mp", "gold"}[i]));
    EXPECT_EQ(host.asked[i].query.get("action_id"), Value("A001"));
  }
  EXPECT_EQ(host.asked[1].amount, 20);
  EXPECT_EQ(host.asked[3].phase, Phase::COST_CONVERSION);
  EXPECT_EQ(host.asked[3].query.get("reason"), Value("action"));
  EXPECT_EQ(host.asked[3].amount, 0);

  // FREE_RESOURCE frees only its own resource.
  frame.waived_resources.clear();
  // The same answer goes to all three COST questions, yet only mp drops to 0; hp keeps its 5 and
  // gold its 7.
  host.answer = [](Phase phase, const Query&) {
    return phase == Phase::COST ? RuleAdjustments{RuleAdjustment::free_resource("mp")} : RuleAdjustments{};
  };
  CostPlan priced = ResourceResolver::price(host, requested, frame);
  EXPECT_EQ(Value(priced.amounts), Value(Dict{{"hp", 5.0}, {"mp", 0.0}, {"gold", 7.0}}));
}

TEST(ResourceResolver, CostTermsCreateAnHpCostThatLaterResourcesSee) {
  FakeResources host;
  // Mana comes to 20 - 30 = -10 and is raised to 0. The plan names no hp, but hp is priced all the
  // same: 0 + 4 = 4.
  host.actors["player"].stats.set_source("i00000005", {ValueModifier::flat("mp_cost", -30)});
  host.actors["player"].stats.rebuild_index();
  host.answer = [](Phase phase, const Query&) {
    return phase == Phase::COST ? RuleAdjustments{RuleAdjustment::term(ValueModifier::flat("hp_cost", 4))}
                                : RuleAdjustments{};
  };
  CostPlan priced = ResourceResolver::price(host, costs(0, 20), player_frame());
  // The hp term reaches only the hp calculation; a cost never goes below 0.
  EXPECT_EQ(Value(priced.amounts), Value(Dict{{"hp", 4.0}, {"mp", 0.0}, {"gold", 0.0}}));
  // The hp question comes before hp has a price. Once that is 4, the flag is true for mp and gold.
  EXPECT_EQ(host.asked[0].query.get("has_hp_cost"), Value(false));
  EXPECT_EQ(host.asked[1].query.get("has_hp_cost"), Value(true));
  EXPECT_EQ(host.asked[2].query.get("has_hp_cost"), Value(true));
  // The conversions see the execution's own query again, with only their reason added.
  Query conversion = player_frame().query();
  conversion.set("reason", "action");
  ASSERT_EQ(host.asked.size(), 4u);
  EXPECT_EQ(host.asked[3].query, conversion);
}

TEST(ResourceResolver, FullConversionsRunFirstAndTakeEverything) {
  FakeResources host;
  host.actors["player"].hp = 100;
  host.actors["player"].mp = 0;
  host.answer = [](Phase phase, const Query&) {
    if (phase != Phase::COST_CONVERSION) return RuleAdjustments{};
    // The shortfall is listed first, and with no mana held it would claim the whole cost. The full
    // conversion at rate 1 still goes ahead of it and moves all 20 to hp, so the one at rate 2 and
    // the shortfall find nothing left. Freeing hp has no effect in this phase.
    return RuleAdjustments{RuleAdjustment::convert_shortfall("mp", "hp", 1, "budget"),
                           RuleAdjustment::convert_cost("mp", "hp", 1),
                           RuleAdjustment::convert_cost("mp", "hp", 2), RuleAdjustment::free_resource("hp")};
  };
  CostPlan priced = ResourceResolver::price(host, costs(0, 20), player_frame());
  EXPECT_EQ(Value(priced.amounts), Value(Dict{{"hp", 20.0}, {"mp", 0.0}, {"gold", 0.0}}));
  ASSERT_EQ(priced.conversions.size(), 1u);
  EXPECT_EQ(Value(priced.conversions[0]), Value(Dict{{"from", "mp"}, {"to", "hp"}, {"amount", 20.0}}));
  EXPECT_TRUE(priced.progress_costs.empty());  // the shortfall found nothing to convert

  // Raising the hp cost to the whole balance makes the plan unpayable.
  host.actors["player"].hp = 20;
  // The plan is not priced again: its 20 hp are held against a balance of 20, which would leave 0
  // and not the required 1.
  EXPECT_EQ(texts(ResourceResolver::unpaid_resources(host, "player", priced)),
            (std::vector<std::string>{"hp"}));
}

TEST(ResourceResolver, ShortfallConversionSpendsItsBudget) {
  FakeResources host;
  host.actors["player"].hp = 50;
  host.actors["player"].mp = 12;
  ContentInstance& talent = host.own("i00000008", "player", {{"budget", 0}});
  host.answer = [](Phase phase, const Query&) {
    if (phase != Phase::COST_CONVERSION) return RuleAdjustments{};
    // Only the missing part is converted: 20 asked with 12 held is 8 short, and 8 x 0.25 = 2 hp.
    // The conversion records those 2 hp, not the 8 mana they replace.
    RuleAdjustment shortfall = RuleAdjustment::convert_shortfall("mp", "hp", 0.25, "budget");
    // The budget is charged to the adjustment's source, so it must name the instance that holds
    // the budget, not the fake's default.
    shortfall.source_uid = "i00000008";
    return RuleAdjustments{shortfall};
  };
  CostPlan priced = ResourceResolver::price(host, costs(0, 20), player_frame());
  EXPECT_EQ(Value(priced.amounts), Value(Dict{{"hp", 2.0}, {"mp", 12.0}, {"gold", 0.0}}));
  ASSERT_EQ(priced.conversions.size(), 1u);
  EXPECT_EQ(Value(priced.conversions[0]), Value(Dict{{"from", "mp"}, {"to", "hp"}, {"amount", 2.0}}));
  // Pricing adds the charge of 1 even while the budget stands at 0. Whether it can be met is
  // settled when the plan is checked or paid.
  ASSERT_EQ(priced.progress_costs.size(), 1u);
  EXPECT_EQ(priced.progress_costs[0].source_uid, "i00000008");
  EXPECT_EQ(priced.progress_costs[0].amount, 1);

  // An exhausted budget makes the whole plan unpayable.
  EXPECT_EQ(texts(ResourceResolver::unpaid_resources(host, "player", priced)),
            (std::vector<std::string>{"budget"}));
  talent.edit_progress().set("budget", 1);
  PaymentRecord paid = ResourceResolver::pay(host, "player", priced, {{"reason", "repeat_execution"}});
  EXPECT_EQ(host.actors["player"].hp, 48);
  EXPECT_EQ(host.actors["player"].mp, 0);
  EXPECT_TRUE(identical(host.find_instance("i00000008")->progress.at("budget"), Value(0.0)));
  ASSERT_EQ(paid.progress_paid.size(), 1u);
  EXPECT_EQ(
      Value(paid.progress_paid[0]),
      Value(Dict{{"source_uid", "i00000008"}, {"key", "budget"}, {"amount", 1.0}, {"balance_after", 0.0}}));
  EXPECT_EQ(Value(Array(paid.conversions.begin(), paid.conversions.end())), fact_conversions(priced));
  // Two resources and a progress charge still cause a single rebuild.
  EXPECT_EQ(host.rebuilds, 1);
  FactRef fact = paid.fact();
  EXPECT_EQ(fact->data.at("cost_conversions"), Value(Array{priced.conversions[0]}));
  EXPECT_EQ(fact->data.at("reason"), Value("repeat_execution"));
}

TEST(ResourceResolver, ProgressCostsAreCheckedBeforeResources) {
  FakeResources host;
  host.actors["player"].mp = 1;
  host.own("i00000002", "enemy", {{"charges", 5}});
  host.own("i00000003", "player", {{"charges", 2}});
  CostPlan plan = costs(0, 4);
  // The check does not stop at the first failure, and it names progress in plan order ahead of
  // resources. The charges listed below belong to the enemy's instance, which holds 5 but is not
  // the player's to spend; the player's own 2 of 2 pass.
  plan.add_progress("i00000002", "charges", 1)  // another actor's
      .add_progress("i00000009", "stacks", 1)   // missing
      .add_progress("i00000003", "charges", 2)  // enough
      .add_progress("i00000003", "marks", 1);   // missing key counts as 0
  EXPECT_EQ(texts(ResourceResolver::unpaid_resources(host, "player", plan)),
            (std::vector<std::string>{"charges", "stacks", "marks", "mp"}));
}

TEST(ResourceResolver, APaymentRecordsTheBalancesItsRebuildLeaves) {
  FakeResources host;
  host.actors["player"].hp = 50;
  host.actors["player"].mp = 30;
  // The rebuild bounds mana anew, as a lowered maximum would.
  host.on_rebuild = [](FakeResources& fake) {
    fake.actors["player"].mp = std::min(fake.actors["player"].mp, 20.0);
  };
  // The payment leaves 30 - 5 = 25 mana and the rebuild cuts that to 20. A record taken before the
  // rebuild would show a balance the player does not have.
  PaymentRecord paid = ResourceResolver::pay(host, "player", costs(4, 5));
  EXPECT_EQ(host.rebuilds, 1);
  EXPECT_EQ(Value(paid.balances_after), Value(Dict{{"hp", 46.0}, {"mp", 20.0}}));
}

TEST(ResourceResolver, AZeroPlanPaysNothing) {
  FakeResources host;
  host.actors["player"].hp = 0.5;  // zero amounts are never checked
  host.actors["player"].gold = -0.0;
  CostPlan zero;
  // Unlike costs(), add() keeps zero amounts, so all three resources are in the plan and appear in
  // the record.
  zero.add("hp", 0).add("mp", 0).add("gold", 0);
  PaymentRecord paid = ResourceResolver::pay(host, "player", zero);
  EXPECT_EQ(host.rebuilds, 0);
  EXPECT_EQ(host.actors["player"].hp, 0.5);
  EXPECT_FALSE(std::signbit(host.actors["player"].gold));  // stored as any payment leaves it
  EXPECT_EQ(Value(paid.amounts), Value(Dict{{"hp", 0.0}, {"mp", 0.0}, {"gold", 0.0}}));
  EXPECT_EQ(Value(paid.balances_after), Value(Dict{{"hp", 0.5}, {"mp", 0.0}, {"gold", 0.0}}));
  // Gold has no maximum, so it is missing here although its balance is recorded.
  EXPECT_EQ(Value(paid.resource_maxima), Value(Dict{{"hp", 100.0}, {"mp", 40.0}}));
  // This is the reason a fact carries when pay() is given none.
  EXPECT_EQ(paid.fact()->data.at("reason"), Value("payment"));
}

}  // namespace
}  // namespace wf
