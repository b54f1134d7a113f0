/*
 * Checks RuleAdjustment, the record through which one rule changes an outcome: its pinned enum
 * values, its factories and their preconditions, and the static functions that read a whole list
 * of records. Less common fields sit in a details block that copies share until one of them is
 * edited. Records made by term() carry a ValueModifier, which the list functions can copy out or
 * move out, stamping it with the record's source. The last tests cover the choice among revivals
 * and the solving of growth shared between primary attributes.
 */
#include "model/records/rule_adjustment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/check.h"

namespace wf {
namespace {

using AdjustmentKind = RuleAdjustment::Kind;
using Phase = RuleAdjustment::Phase;

// An enumerator inserted in the middle shifts the values after it; checks spread over both enums,
// up to 32 and 54, catch that.
TEST(RuleAdjustment, OrdinalsArePinned) {
  EXPECT_EQ(static_cast<int>(Phase::COST), 0);
  EXPECT_EQ(static_cast<int>(Phase::MORTALITY), 16);
  EXPECT_EQ(static_cast<int>(Phase::TRADE_PRICE), 24);
  EXPECT_EQ(static_cast<int>(Phase::SETTLED_DAMAGE), 32);
  EXPECT_EQ(static_cast<int>(AdjustmentKind::MODIFIER), 0);
  EXPECT_EQ(static_cast<int>(AdjustmentKind::HIT_BARRIER), 22);
  EXPECT_EQ(static_cast<int>(AdjustmentKind::CANCEL_ACTION), 37);
  EXPECT_EQ(static_cast<int>(AdjustmentKind::PIERCE_DEFENSE), 54);
  // The names come back as C strings, so EXPECT_STREQ compares their text, not their addresses.
  EXPECT_STREQ(RuleAdjustment::phase_name(Phase::PRIMARY_GROWTH), "PRIMARY_GROWTH");
  EXPECT_STREQ(RuleAdjustment::kind_name(AdjustmentKind::SHIELD), "SHIELD");
  EXPECT_STREQ(RuleAdjustment::kind_name(AdjustmentKind::GUARANTEE_EVADE), "GUARANTEE_EVADE");
}

TEST(RuleAdjustment, FactoriesFillTheirFields) {
  // Both flags are off in a blank record, so the two that are on below must come from resurrect()
  // itself.
  RuleAdjustment blank;
  EXPECT_FALSE(blank.details().consume_source);
  EXPECT_FALSE(blank.details().cleanse_on_revive);
  RuleAdjustment revive = RuleAdjustment::resurrect();
  EXPECT_EQ(revive.kind, AdjustmentKind::RESURRECT);
  EXPECT_TRUE(revive.details().consume_source);
  EXPECT_TRUE(revive.details().cleanse_on_revive);

  EXPECT_EQ(RuleAdjustment::guarantee(false).kind, AdjustmentKind::GUARANTEE_HIT);
  // A budgeted crit has no kind of its own: it is GUARANTEE_CRIT with a budget key.
  RuleAdjustment budget = RuleAdjustment::budget_crit("crits");
  EXPECT_EQ(budget.kind, AdjustmentKind::GUARANTEE_CRIT);
  EXPECT_EQ(budget.budget_key, Id("crits"));
  // The second argument turns a shield into a HIT_BARRIER, a different kind.
  EXPECT_EQ(RuleAdjustment::shield("balance", true).kind, AdjustmentKind::HIT_BARRIER);
  EXPECT_EQ(RuleAdjustment::shield("balance").kind, AdjustmentKind::SHIELD);
  EXPECT_EQ(RuleAdjustment::override_execution_damage(2).kind, AdjustmentKind::OVERRIDE_EXECUTION_DAMAGE);
  // The damage value travels in the efficiency field.
  EXPECT_EQ(RuleAdjustment::override_execution_damage(2).efficiency, 2);
  EXPECT_EQ(RuleAdjustment::release_damage("stored").kind, AdjustmentKind::RELEASE_DAMAGE);
  EXPECT_EQ(RuleAdjustment::spend_for_damage("mp", 0.5, 2).kind, AdjustmentKind::SPEND_FOR_DAMAGE);
  EXPECT_EQ(RuleAdjustment::spend_for_damage("mp", 0.5, 2).details().spend_ratio, 0.5);

  // A shortfall conversion shares the kind CONVERT_COST and is told apart by converts_shortfall.
  // The resource paid from sits on the record, the one it turns into in the details.
  RuleAdjustment shortfall = RuleAdjustment::convert_shortfall("mp", "hp", 2, "uses");
  EXPECT_EQ(shortfall.kind, AdjustmentKind::CONVERT_COST);
  EXPECT_EQ(shortfall.resource, Id("mp"));
  EXPECT_EQ(shortfall.details().target_resource, Id("hp"));
  EXPECT_EQ(shortfall.efficiency, 2);
  EXPECT_TRUE(shortfall.details().converts_shortfall);
  EXPECT_EQ(shortfall.budget_key, Id("uses"));

  RuleAdjustment guard = RuleAdjustment::budget_guard("gold", 4, "guard");
  EXPECT_EQ(guard.details().guard_threshold, 0);
  EXPECT_EQ(guard.budget_key, Id("guard"));
  EXPECT_EQ(RuleAdjustment::guard("mp", 1, 0.25).details().guard_threshold, 0.25);
  // -0.0 compares equal to 0.0, so only the sign bit shows that the threshold was stored as given.
  // Skipping the store because the value equals the default 0 would lose it.
  EXPECT_TRUE(std::signbit(RuleAdjustment::guard("mp", 1, -0.0).details().guard_threshold));
  RuleAdjustment pierce = RuleAdjustment::pierce_defense(0.5, 0.3, true);
  EXPECT_EQ(pierce.chance, 0.5);
  EXPECT_EQ(pierce.efficiency, 0.3);
  EXPECT_TRUE(pierce.details().pierces_immunity);
  RuleAdjustment defer = RuleAdjustment::defer_damage(0.5, GameClock::Unit::SPIN, 2);
  EXPECT_EQ(defer.details().clock_unit, GameClock::Unit::SPIN);
  EXPECT_EQ(defer.details().duration, 2);
  // By default one repeat and no payment; waive() edits this record and returns it for chaining.
  RuleAdjustment repeat = RuleAdjustment::repeat_execution();
  EXPECT_EQ(repeat.repeats, 1);
  EXPECT_EQ(repeat.details().payment, nullptr);
  EXPECT_EQ(&repeat.waive({"mp"}), &repeat);
  EXPECT_EQ(repeat.details().waived_resources, (std::vector<Id>{"mp"}));
}

TEST(RuleAdjustment, ResurrectBuildersReturnTheSameRecord) {
  // The first argument false keeps the revival's source, which with_progress() requires.
  RuleAdjustment keep = RuleAdjustment::resurrect(false, 0.5, 0.0, false);
  // Each builder returns a reference to the record itself. Were one to return a copy, the edits
  // after it would miss keep, and the address would differ.
  EXPECT_EQ(&keep.with_progress("used", true).with_scale(0.5).with_priority(2), &keep);
  EXPECT_EQ(keep.details().resurrection_progress.at("used"), Value(true));
  EXPECT_EQ(keep.details().scale_factor, 0.5);
  EXPECT_EQ(keep.details().revival_priority, 2);
}

TEST(RuleAdjustment, CopiesShareDetailsUntilOneIsEdited) {
  RuleAdjustment first = RuleAdjustment::resurrect(false).with_priority(1);
  // All three now read the same details block. Each edit below must give the edited record a block
  // of its own and leave the others' values alone.
  RuleAdjustment second = first;
  RuleAdjustment third = second;
  // The second builder in the chain edits the block that the first one split off, so both values
  // land in second only.
  second.with_priority(2).with_progress("used", true);
  EXPECT_EQ(first.details().revival_priority, 1);
  EXPECT_TRUE(first.details().resurrection_progress.empty());
  EXPECT_EQ(second.details().revival_priority, 2);
  EXPECT_EQ(third.details().revival_priority, 1);
  first.with_scale(0.5);  // still shared with third
  EXPECT_EQ(third.details().scale_factor, 1.0);
  EXPECT_EQ(first.details().scale_factor, 0.5);
  // A record without details reads the defaults and gets its own on the first edit.
  RuleAdjustment plain = RuleAdjustment::guarantee(false);
  EXPECT_EQ(plain.details().scale_factor, 1.0);
  RuleAdjustment edited = plain;
  edited.edit_details().scale_factor = 3.0;
  EXPECT_EQ(plain.details().scale_factor, 1.0);
  EXPECT_EQ(edited.details().scale_factor, 3.0);
}

TEST(RuleAdjustment, PreconditionsAreChecked) {
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* message;
  };
  // Bounds are tried at the nearest refused value: critical_chain excludes both 0 and 1, while
  // reward_factor refuses 1 and also fractions above it. Progress is refused on a consuming
  // revival and on any other kind with the same message. The guard rows break one condition each:
  // hp is the wrong resource, and mp comes with efficiency 0.
  const Case cases[] = {
      {"damage_limit", [] { RuleAdjustment::damage_limit(-1); }, "Damage limit must not be negative: -1"},
      {"defer_death", [] { RuleAdjustment::defer_death(GameClock::Unit::SPIN, 0); },
       "Death deferral needs a positive duration: 0"},
      {"critical_chain 0", [] { RuleAdjustment::critical_chain(0); },
       "Critical chain chance must lie between 0 and 1: 0"},
      {"critical_chain 1", [] { RuleAdjustment::critical_chain(1); },
       "Critical chain chance must lie between 0 and 1: 1"},
      {"share attribute", [] { RuleAdjustment::primary_growth_share("atk", 1); },
       "Primary growth share needs a primary attribute: atk"},
      {"share ratio", [] { RuleAdjustment::primary_growth_share("strength", -0.5); },
       "Primary growth share ratio must not be negative: -0.5"},
      {"reward whole", [] { RuleAdjustment::reward_factor(1.5); },
       "Reward factor must be a whole number above 1: 1.5"},
      {"reward above 1", [] { RuleAdjustment::reward_factor(1); },
       "Reward factor must be a whole number above 1: 1"},
      {"luck successes", [] { RuleAdjustment::require_luck_successes(0); },
       "Required luck successes must be positive: 0"},
      {"outcome", [] { RuleAdjustment::outcome_factor(0.5); }, "Outcome factor must be at least 1: 0.5"},
      {"repeat", [] { RuleAdjustment::repeat_execution(0); }, "Repeat execution count must be positive: 0"},
      {"progress on consuming", [] { RuleAdjustment::resurrect().with_progress("k", 1); },
       "Resurrection progress needs a revival that keeps its source"},
      {"progress on other", [] { RuleAdjustment::cancel_action().with_progress("k", 1); },
       "Resurrection progress needs a revival that keeps its source"},
      {"scale", [] { RuleAdjustment::resurrect().with_scale(0); },
       "Revival scale needs a revival and a positive factor: 0"},
      {"priority", [] { RuleAdjustment::shield("k").with_priority(1); }, "Revival priority needs a revival"},
      {"guard", [] { RuleAdjustment::guard("hp", 1).check_guard(); },
       "Resource guard needs mp or gold and a positive efficiency: hp"},
      {"guard efficiency", [] { RuleAdjustment::guard("mp", 0).check_guard(); },
       "Resource guard needs mp or gold and a positive efficiency: mp"},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      // Reached only if the call returned normally. The failure is not fatal, so the remaining
      // cases still run.
      ADD_FAILURE() << c.name << " passed";
    } catch (const CheckFailure& failure) {
      EXPECT_STREQ(failure.what(), c.message) << c.name;
    }
  }
  // The accepted side of the same bounds: 0 is a valid damage limit, 1 a valid outcome factor, and
  // gold a valid resource to guard.
  EXPECT_NO_THROW(RuleAdjustment::damage_limit(0));
  EXPECT_NO_THROW(RuleAdjustment::reward_factor(3));
  EXPECT_NO_THROW(RuleAdjustment::outcome_factor(1));
  EXPECT_NO_THROW(RuleAdjustment::guard("gold", 2).check_guard());
}

TEST(RuleAdjustment, TermsForKeepsOnlyModifiersOfTheTarget) {
  // Two of the four records should come through, in list order: the shield has no term, and the
  // armor term has another target.
  RuleAdjustments list = {RuleAdjustment::term(ValueModifier::flat("damage", 5, "a")),
                          RuleAdjustment::shield("balance"),
                          RuleAdjustment::term(ValueModifier::flat("armor", 1)),
                          RuleAdjustment::term(ValueModifier::multiply("damage", 2, "b"))};
  // Set on the record, not on its modifier; terms_for() carries it over into the term it returns.
  list[0].source_uid = "i00000003";  // the engine's stamp reaches the term
  std::vector<ValueModifier> terms = RuleAdjustment::terms_for(list, "damage");
  ASSERT_EQ(terms.size(), 2u);
  EXPECT_EQ(terms[0].key, Id("a"));
  EXPECT_EQ(terms[0].source_uid, "i00000003");
  EXPECT_EQ(terms[1].key, Id("b"));
  // An empty target is no stat: nothing is aimed at it.
  EXPECT_TRUE(RuleAdjustment::terms_for(list, Id()).empty());
}

// Taking the terms hands out what copying them would, in order and stamped; the
// records keep every other field but answer no term any more.
TEST(RuleAdjustment, TakeTermsMovesWhatAppendTermsCopies) {
  // Damage terms stand at 0, 3 and 4 with a shield and an armor term between them, so taking
  // "damage" has to skip over records and still keep the order.
  RuleAdjustments list = {
      RuleAdjustment::term(ValueModifier::flat("damage", 5, "a").when(Query{{"hit", true}})),
      RuleAdjustment::shield("balance"), RuleAdjustment::term(ValueModifier::flat("armor", 1)),
      RuleAdjustment::term(ValueModifier::multiply("damage", 2, "b")),
      RuleAdjustment::term(ValueModifier::flat("damage", 3))};
  list[0].source_uid = "i00000003";
  list[2].source_definition_id = "tuner";
  list[4].modifier.source_uid = "by hand";  // an unstamped record's term keeps its own source
  // With room made for every record beforehand, and without.
  for (const bool roomy : {false, true})
    for (Id target : {Id(), Id("damage")}) {
      // take_terms() empties the records it takes from, so it works on a copy; list stays whole
      // for the comparison and for the next pass.
      RuleAdjustments taken_from = list;
      // Both outputs start with an hp term that has to survive in front, since the functions
      // append. With the empty target they end with 1 + 4 = 5 terms, with "damage" 1 + 3 = 4.
      std::vector<ValueModifier> copied{ValueModifier::flat("hp", 1)}, taken = copied;
      // Reserves for 1 + 5 entries, more than are ever appended here, so the vector need not grow
      // while terms are moved in.
      if (roomy) taken.reserve(taken.size() + list.size());
      RuleAdjustment::append_terms(copied, list, target);
      RuleAdjustment::take_terms(taken, taken_from, target);
      EXPECT_EQ(taken, copied) << target.str() << (roomy ? " with room" : "");
      // Fatal on a mismatch, because the loop below indexes both lists.
      ASSERT_EQ(taken_from.size(), list.size());
      for (size_t i = 0; i < list.size(); ++i) {
        // An empty target stands for every term here, unlike in terms_for(), where it matches
        // nothing.
        const bool wanted = list[i].has_term() && (target.empty() || list[i].modifier.target == target);
        EXPECT_EQ(taken_from[i].has_term(), list[i].has_term() && !wanted) << i;
        // The kind stays as it was even after the term is gone, so has_term(), not the kind, tells
        // whether a term can still be read.
        EXPECT_EQ(taken_from[i].kind, list[i].kind);
        EXPECT_EQ(taken_from[i].source_uid, list[i].source_uid);
        EXPECT_EQ(taken_from[i].source_definition_id, list[i].source_definition_id);
      }
    }
}

// A record of another kind carries no term, nor does one whose term was taken,
// even when asked about the empty id.
TEST(RuleAdjustment, AimsAtAnyCountsOnlyTerms) {
  RuleAdjustments list = {RuleAdjustment::shield("balance"),
                          RuleAdjustment::term(ValueModifier::flat("damage", 1)),
                          RuleAdjustment::term(ValueModifier::flat("hp", 2))};
  // Gives the shield's unused modifier a target, which must not make the shield count as aiming at
  // armor.
  list[0].modifier.target = "armor";
  std::vector<ValueModifier> taken;
  RuleAdjustment::take_terms(taken, list, "hp");  // list[2] is left blank
  EXPECT_TRUE(RuleAdjustment::aims_at_any(list, {Id("damage")}));
  // One match is enough: hp was taken and armor belongs to the shield, but damage still has its
  // term.
  EXPECT_TRUE(RuleAdjustment::aims_at_any(list, {Id("hp"), Id("armor"), Id("damage")}));
  EXPECT_FALSE(RuleAdjustment::aims_at_any(list, {Id("armor")}));
  // The taken record must not match through the empty id either.
  EXPECT_FALSE(RuleAdjustment::aims_at_any(list, {Id("hp"), Id()}));
}

TEST(RuleAdjustment, BestRevival) {
  auto consuming = RuleAdjustment::resurrect(true).with_priority(1);
  auto keeping = RuleAdjustment::resurrect(false).with_priority(1);
  auto keeping_too = RuleAdjustment::resurrect(false).with_priority(1);
  // Keeps the default priority, which ranks below 1.
  auto low = RuleAdjustment::resurrect(false);
  // The chosen record as its place in the list; -1 for none.
  const auto best = [](const RuleAdjustments& list) {
    // The result points into the list passed in, so subtracting data() gives its index, and the
    // pointer is good only as long as that list.
    const RuleAdjustment* chosen = RuleAdjustment::best_revival(list);
    return chosen ? chosen - list.data() : -1;
  };
  // Priority decides first. At equal priority a revival that keeps its source beats one that
  // consumes it, wherever it stands, and between two keeping ones the earlier wins.
  EXPECT_EQ(best({consuming, keeping}), 1);    // keeping
  EXPECT_EQ(best({keeping, keeping_too}), 0);  // keeping
  EXPECT_EQ(best({keeping, consuming}), 0);    // keeping
  // The higher priority wins even though this revival consumes its source and low does not.
  EXPECT_EQ(best({low, consuming}), 1);        // consuming
  EXPECT_EQ(best({RuleAdjustment::cancel_action()}), -1);
  // The whole statement is covered, so a refusal by the factory or by the search would both
  // satisfy it.
  EXPECT_THROW(RuleAdjustment::best_revival({RuleAdjustment::resurrect(true, 0.0)}), CheckFailure);
  EXPECT_THROW(RuleAdjustment::best_revival({RuleAdjustment::resurrect(true, 1.0, 1.5)}), CheckFailure);
}

TEST(RuleAdjustment, PrimaryGrowthSharing) {
  using Gains = std::vector<std::pair<Id, double>>;
  // No rate on the grown stat: only it grows.
  EXPECT_EQ(RuleAdjustment::primary_growth_gains({RuleAdjustment::primary_growth_share("agility", 1)},
                                                 "strength", 10),
            (Gains{{"strength", 10}}));
  // The grown attribute comes first in the result, then the other two. A sync is not the same as a
  // share of rate 1 on each attribute: by the formula below, D would be 1 - 3/2, which is
  // negative.
  EXPECT_EQ(RuleAdjustment::primary_growth_gains({RuleAdjustment::primary_growth_sync()}, "agility", 4),
            (Gains{{"agility", 4}, {"strength", 4}, {"intelligence", 4}}));
  // atk is not a primary attribute, so the sync leaves its growth alone.
  EXPECT_EQ(RuleAdjustment::primary_growth_gains({RuleAdjustment::primary_growth_sync()}, "atk", 4),
            (Gains{{"atk", 4}}));
  // One rate 1 on strength: D = 1/2, p = 10 * 1/2 / (1/2) = 10; strength (10 + 10) / 2, others 10.
  Gains one = RuleAdjustment::primary_growth_gains({RuleAdjustment::primary_growth_share("strength", 1)},
                                                   "strength", 10);
  ASSERT_EQ(one.size(), 3u);
  EXPECT_EQ(one[0], (std::pair<Id, double>{"strength", 10}));
  EXPECT_EQ(one[1], (std::pair<Id, double>{"agility", 10}));
  EXPECT_EQ(one[2], (std::pair<Id, double>{"intelligence", 10}));
  // Each gain t equals own_t + the others' rate x their gains: check the equations themselves.
  RuleAdjustments shares = {RuleAdjustment::primary_growth_share("agility", 0.5),
                            RuleAdjustment::primary_growth_share("intelligence", 0.25),
                            RuleAdjustment::primary_growth_share("agility", 0.5)};
  // The two agility shares add up to rate 1; intelligence has 0.25 and strength none. D = 1 - 1/2
  // - 0.25/1.25 = 0.3 and p = 6 x 1/2 / 0.3 = 10, so agility gains (6 + 10) / 2 = 8, strength 10
  // and intelligence 10 / 1.25 = 8.
  Gains solved = RuleAdjustment::primary_growth_gains(shares, "agility", 6);
  ASSERT_EQ(solved.size(), 3u);
  EXPECT_EQ(solved[0].first, Id("agility"));
  double agility = solved[0].second, strength = solved[1].second, intelligence = solved[2].second;
  // With these numbers: 8 = 6 + 0.25 x 8.
  EXPECT_NEAR(agility, 6 + 0.25 * intelligence, 1e-9);
  // And 10 = 8 + 0.25 x 8. Strength has no rate of its own, so it receives but passes nothing on.
  EXPECT_NEAR(strength, 1.0 * agility + 0.25 * intelligence, 1e-9);
  EXPECT_NEAR(intelligence, 1.0 * agility, 1e-9);
  try {
    // Two rates of 3 give D = 1 - 3/4 - 3/4 = -1/2. The shares feed each other faster than they
    // fade, so there is no finite sum to return and the call must fail.
    RuleAdjustment::primary_growth_gains({RuleAdjustment::primary_growth_share("strength", 3),
                                          RuleAdjustment::primary_growth_share("agility", 3)},
                                         "strength", 1);
    ADD_FAILURE() << "diverging shares passed";
  } catch (const CheckFailure& failure) {
    EXPECT_STREQ(failure.what(), "Primary growth shares must converge");
  }
}

}  // namespace
}  // namespace wf
