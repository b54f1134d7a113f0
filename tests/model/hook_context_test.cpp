/*
 * Pins what the contexts handed to hooks freeze, share and record. A test wraps an instance in a
 * context, calls it as a hook would, then looks at the returned value and at what the call left
 * behind: a `reads` dict, a list of threshold checks, pending facts or the state of a generator.
 * Those collectors are locals that the context writes through, so they are declared before it and
 * outlive it. Where integer against real, the sign of zero or entry order matters, the comparison
 * is `identical`, since plain equality lets some of these differences pass.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "fixtures/content_fixture.h"
#include "model/contexts/adjustment_context.h"
#include "model/contexts/content_context.h"
#include "model/contexts/modifier_context.h"
#include "model/contexts/rule_context.h"
#include "model/contexts/stat_reader.h"
#include "stats/stat_sheet.h"
#include "support/check_message.h"

namespace wf {
namespace {

using fixtures::ContentFixture;
using Unit = GameClock::Unit;

// The fixed uid and definition id come back in the expectations: reads are recorded under
// "i00000004", and error texts end in "T1 / key".
ContentInstance talent_instance(Dict progress = {}) {
  ContentInstance instance;
  instance.uid = "i00000004";
  instance.order = 4;
  instance.definition_id = "T1";
  instance.edit_progress() = std::move(progress);
  return instance;
}

// The context is built before the instance is edited, so a value that follows the later edits
// would show that something was held by reference instead of frozen.
TEST(ContentContext, FreezesTheInstanceAndSharesTheBuild) {
  ContentFixture content;
  content.talent({.id = "T1", .tags = {"travel"}});
  ContentInstance& instance = content.own("T1", "enemy");
  instance.edit_progress() = {{"charge", 2}};
  instance.item_growth = {{"atk", 1.5}};
  auto build = content.build("enemy");

  Dict reads;
  ContentContext context(instance, build, &reads);
  EXPECT_EQ(context.source_uid, "i00000001");
  EXPECT_EQ(context.actor_id, Id("enemy"));
  EXPECT_EQ(context.definition_id, Id("T1"));
  EXPECT_TRUE(reads.empty());  // construction reads nothing on the hook's behalf

  instance.edit_progress().set("charge", 9);
  instance.item_growth.clear();
  // Besides checking the frozen 2, this call makes the record that the check on `reads` two lines
  // below expects. Asking for the whole progress stores a plain true under the uid, not a dict of
  // keys. Reading item_growth adds no entry.
  EXPECT_EQ(context.progress().at("charge"), Value(2));
  EXPECT_EQ(context.item_growth->at("atk"), Value(1.5));
  EXPECT_EQ(Value(reads), Value(Dict{{"i00000001", true}}));
  // Equal addresses mean that the tag counts are the build's own, not a copy per context.
  EXPECT_EQ(&*context.tag_counts, &build->tag_counts);
  EXPECT_EQ(context.tag_counts->get("travel"), 1);

  ContentContext untracked(instance, nullptr);
  // Built after the edit, so it sees 9. With no reads dict passed, progress() has to work without
  // recording.
  EXPECT_EQ(untracked.progress().at("charge"), Value(9));
  EXPECT_FALSE(untracked.build->has("T1"));  // an empty build stands in
  static_assert(std::is_const_v<std::remove_reference_t<decltype(*untracked.item_growth)>>);
}

// Contexts share one frozen copy of the progress until it changes, and a
// change that compares equal but is not the same value still makes a new copy.
TEST(ContentContext, SharesTheProgressUntilItChanges) {
  // The integer 2 and the positive zero are chosen so that the first two changes swap in values
  // that compare equal but differ in type or sign.
  ContentInstance instance = talent_instance({{"charge", 2}, {"heat", 0.0}});
  const ContentContext first(instance, nullptr);
  // The temporary context lives until the end of this statement, long enough to compare the
  // addresses of the two progress dicts.
  EXPECT_EQ(&ContentContext(instance, nullptr).progress(), &first.progress());

  // The changes run in order on one instance and build on each other: the fifth edits inside the
  // dict that the fourth stores under "charge", and as_dict() would fail on the number that was
  // there before.
  const std::vector<std::function<void(Dict&)>> changes = {
      [](Dict& p) { p.set("charge", 2.0); },  // an int becomes a real
      [](Dict& p) { p.set("heat", -0.0); },   // only the sign bit moves
      [](Dict& p) {
        p = Dict{{"heat", 0.0}, {"charge", 2}};
      },  // the same entries in another order
      [](Dict& p) {
        p.set("charge", Dict{{"left", 1}});
      },  // a nested value
      [](Dict& p) { p.at("charge").as_dict().set("left", 2); },
      [](Dict& p) { p.clear(); }};
  for (size_t i = 0; i < changes.size(); ++i) {
    SCOPED_TRACE(i);
    // Taking a context before each change gives the instance a frozen copy that the change has to
    // replace. Without it, a stale copy could not show up in `after`.
    const ContentContext before(instance, nullptr);
    // Keeps the content as it was, so that the last check of the round can tell whether the edit
    // reached the copy `before` holds.
    const Value then(before.progress());
    changes[i](instance.edit_progress());
    const ContentContext after(instance, nullptr);
    EXPECT_TRUE(identical(Value(after.progress()), Value(instance.progress)));
    EXPECT_TRUE(identical(Value(before.progress()), then));
  }
  // A copied instance must give its contexts the same progress as the instance it came from.
  ContentInstance copy = instance.copy();
  EXPECT_TRUE(identical(Value(ContentContext(copy, nullptr).progress()), Value(instance.progress)));
}

// A band read records the closed range of values that stay in the band: a
// strict bound's edge is the next value past it.
TEST(ContentContext, ABandReadRecordsTheRangeBetweenTheBoundsAroundTheValue) {
  // The infinities stand for the open ends: a value in the first band has no lower bound to
  // record, and one in the last band has no upper bound.
  const double inf = std::numeric_limits<double>::infinity();
  const double above_20 = std::nextafter(20.0, inf), below_40 = std::nextafter(40.0, -inf);
  const double ascending[] = {20, 40};
  const double unsorted[] = {40, 20};
  struct Case {
    const char* name;
    Value depth;  // null: absent
    std::span<const double> bounds;
    bool inclusive;
    size_t band;
    Value read;  // of the key
  };
  auto range = [](double low, double high) { return Value(Array{Value(low), Value(high)}); };
  // In these rows the band is the number of bounds the value has passed. Strictly, 20.5 has passed
  // 20 but not 40, so it is in band 1, which runs from the first double above 20 up to 40 itself.
  // Inclusively, 20 has already passed 20, so band 1 starts at 20 and ends at the last double
  // below 40.
  const std::vector<Case> cases = {
      {"absent reads as 0", Value(), ascending, false, 0, range(-inf, 20)},
      {"at a strict bound", Value(20), ascending, false, 0, range(-inf, 20)},
      {"past it", Value(20.5), ascending, false, 1, range(above_20, 40)},
      {"past the last", Value(int64_t{90}), ascending, false, 2, range(std::nextafter(40.0, inf), inf)},
      {"at an inclusive bound", Value(20), ascending, true, 1, range(20, below_40)},
      {"below it", Value(-3), ascending, true, 0, range(-inf, std::nextafter(20.0, -inf))},
      {"a text reads as 0", Value("deep"), ascending, false, 0, range(-inf, 20)},
      {"no bounds", Value(7), {}, false, 0, range(-inf, inf)},
      {"bounds out of order read the key whole", Value(30), unsorted, false, 1, Value(true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentInstance instance = talent_instance();
    // A null depth leaves the key out of the progress altogether, which takes the path for an
    // absent key instead of storing a null.
    if (!c.depth.is_null()) instance.edit_progress().set("depth", c.depth);
    Dict reads;
    const ContentContext context(instance, nullptr, &reads);
    EXPECT_EQ(context.progress_band("depth", c.bounds, c.inclusive), c.band);
    // The read has to leave a record even when the key is absent, here as the range around 0. The
    // assertion also protects the at() and as_dict() calls that follow.
    ASSERT_NE(reads.find("i00000004"), nullptr);
    const Value* read = reads.at("i00000004").as_dict().find("depth");
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(identical(*read, c.read)) << read->debug_text();
    // The recorded range must accept the very value it was taken from. For the absent key find()
    // gives a null pointer, which has to count as 0 here. The record for unsorted bounds is a bool
    // rather than a range, hence the second half of the condition.
    EXPECT_TRUE(in_progress_band(instance.progress.find("depth"), *read) || read->is_bool());
  }
}

// Reads of one key never narrow: a plain read covers every band, and two
// bands of one value meet in the values both hold, in a context and when
// reads are merged.
TEST(ContentContext, BandReadsOfOneKeyMeetAndAPlainReadCoversThem) {
  // With 30 stored, the bound 10 records everything above 10 and the bound 35 everything up to 35.
  // Both hold for values above 10 and up to 35, which is `met`.
  ContentInstance instance = talent_instance({{"depth", 30}});
  const double low[] = {10};
  const double high[] = {35};
  auto range = [](double from, double to) { return Value(Array{Value(from), Value(to)}); };
  const double inf = std::numeric_limits<double>::infinity();
  const Value met = range(std::nextafter(10.0, inf), 35);

  Dict reads;
  const ContentContext context(instance, nullptr, &reads);
  // The returned bands are ignored because the record is what counts. Leaving out the third
  // argument makes the bounds strict, which is why `met` starts just past 10 and includes 35.
  context.progress_band("depth", low);
  context.progress_band("depth", high);
  EXPECT_TRUE(identical(reads.at("i00000004").as_dict().at("depth"), met));
  // A plain read depends on the exact value, so true replaces the range, and the band read after
  // it must not bring the narrower range back.
  context.progress_at("depth");
  EXPECT_EQ(reads.at("i00000004").as_dict().at("depth"), Value(true));
  context.progress_band("depth", low);
  EXPECT_EQ(reads.at("i00000004").as_dict().at("depth"), Value(true));

  // The same two rules again for reads gathered apart and merged later: two ranges shrink to their
  // overlap, and once true is in the merged dict a further range leaves it alone.
  const Dict first{{"depth", range(std::nextafter(10.0, inf), inf)}};
  const Dict second{{"depth", range(-inf, 35)}};
  Dict merged;
  merge_progress_read(merged, "i00000004", Value(first));
  merge_progress_read(merged, "i00000004", Value(second));
  EXPECT_TRUE(identical(merged.at("i00000004").as_dict().at("depth"), met));
  merge_progress_read(merged, "i00000004", Value(Dict{{"depth", true}}));
  merge_progress_read(merged, "i00000004", Value(second));
  EXPECT_EQ(merged.at("i00000004").as_dict().at("depth"), Value(true));
}

// Both halves must match. The cases break the uid and the key one at a time, then leave the key
// out.
TEST(ContentContext, IsOwnEffectNeedsTheSourceAndTheKey) {
  // The instance is a temporary that is gone after this statement, so the context has to hold for
  // itself all that is_own_effect() compares.
  ContentContext context(talent_instance(), nullptr);
  struct Case {
    std::string source_uid;
    Dict data;
    bool own;
  };
  const std::vector<Case> cases = {
      {"i00000004", {{"effect_key", "burst"}}, true},
      {"i00000009", {{"effect_key", "burst"}}, false},
      {"i00000004", {{"effect_key", "other"}}, false},
      {"i00000004", {}, false},
  };
  for (const Case& c : cases) {
    GameFact fact(GameFact::DAMAGE_DEALT, c.data, c.source_uid);
    EXPECT_EQ(context.is_own_effect(fact, "burst"), c.own)
        << c.source_uid << " " << Value(c.data).debug_text();
  }
  // A fact without an effect key must not match a default Id, or asking with no key would claim
  // each keyless fact from this source.
  GameFact keyless(GameFact::DAMAGE_DEALT, {}, "i00000004");
  EXPECT_FALSE(context.is_own_effect(keyless, Id()));
}

// `mirror` starts as a copy of `run` and repeats by hand the draws that each call is expected to
// make. Equal generators afterwards prove both the number and the kind of draws.
TEST(RuleContext, EachRandomOperationDrawsFromTheGivenGenerator) {
  Rng run(42);
  Rng mirror = run;
  RuleContext context(talent_instance(), nullptr, StatMap{}, run);
  // Even a roll that cannot succeed uses up one random_real(). Skipping the draw would make later
  // results depend on whether an earlier chance happened to be 0.
  for (double chance : {0.0, -1.0}) {
    EXPECT_FALSE(context.roll(chance));
    mirror.random_real();
    EXPECT_EQ(run, mirror);
  }
  // The same holds at the other end: a chance of 1 or more succeeds but still costs one draw.
  for (double chance : {1.0, 2.0}) {
    EXPECT_TRUE(context.roll(chance));
    mirror.random_real();
    EXPECT_EQ(run, mirror);
  }
  EXPECT_EQ(context.random_int(1, 6), mirror.random_int(1, 6));
  EXPECT_EQ(context.random_real(2.0, 5.0), mirror.random_real(2.0, 5.0));
  EXPECT_EQ(run, mirror);

  Rng preview = run;  // a preview context rolls on a copy and leaves the run alone
  RuleContext projected(talent_instance(), nullptr, StatMap{}, preview);
  projected.roll(0.5);
  EXPECT_EQ(run, mirror);
}

// family_value() looks up the family first and the stat inside it, and gives 0.0 when either is
// not there.
TEST(RuleContext, FamilyValuesAndAccumulations) {
  Rng run(1);
  RuleContext context(talent_instance({{"steps", 2}, {"label", "x"}}), nullptr, StatMap{{"atk", 10}}, run);
  context.source_values = Dict{{"talent", Dict{{"atk", 12.0}}}};
  EXPECT_EQ(context.family_value("atk", "talent"), 12.0);
  EXPECT_EQ(context.family_value("armor", "talent"), 0.0);
  EXPECT_EQ(context.family_value("atk", "equipment"), 0.0);
  EXPECT_EQ(context.stats->get("atk"), 10);
  EXPECT_EQ(context.caster_id, Id("player"));

  // The stored 2 plus 9 makes 11, which holds three whole threes and leaves 2. The call changes
  // nothing itself: the new remainder comes back as the first effect, aimed at this instance.
  ProgressAccumulation steps = context.accumulate_progress("steps", 9, 3);
  EXPECT_EQ(steps.count(), 3);
  EXPECT_EQ(steps.effects[0]->entry_value, Value(2.0));
  EXPECT_EQ(steps.effects[0]->target_uid, "i00000004");

  // "fresh" is not stored, so it starts from 0. The second call gives 2 * 1.5 = 3 rather than 5,
  // because the first returned its remainder without storing it.
  EXPECT_EQ(context.accumulate_cycle("fresh", 2, 10).remainder, 2.0);
  context.cycle_rate = 1.5;
  EXPECT_EQ(context.accumulate_cycle("fresh", 2, 10).remainder, 3.0);
  EXPECT_EQ(check_message([&] { context.accumulate_progress("label", 1, 3); }),
            "Progress is not a number: T1 / label");
}

// A timer is a progress entry holding its clock unit and the tick at which it is ready, so it has
// to be read with the unit that started it.
TEST(RuleContext, TimersRunOnOneClockUnit) {
  Rng run(1);
  RuleContext starting(talent_instance({{"idle", Dict{}}}), nullptr, StatMap{}, run);
  starting.clock_ticks[static_cast<size_t>(Unit::SPIN)] = 10;
  EXPECT_TRUE(starting.is_ready("cooldown", Unit::SPIN));  // never set
  EXPECT_TRUE(starting.is_ready("idle", Unit::SPIN));      // cleared
  // Started at tick 10 for 3 ticks, the timer is ready at 13. As with accumulation, the caller
  // gets an effect that sets the progress, and `starting` itself stays as it was.
  EffectRef timer = starting.start_timer("cooldown", 3, Unit::SPIN);
  EXPECT_EQ(timer->kind, RuleEffect::Kind::SET_PROGRESS);
  EXPECT_EQ(timer->entry_key, Id("cooldown"));
  EXPECT_TRUE(identical(timer->entry_value, Value(Dict{{"unit", 1}, {"ready_at", 13}})));
  EXPECT_EQ(check_message([&] { starting.start_timer("cooldown", 0, Unit::SPIN); }),
            "Timer duration must be above 0: T1 / cooldown");

  // Putting the effect's value into a new instance plays the part of applying it. At tick 12 the
  // timer still runs, and at 13 it is ready, so the end tick itself counts.
  RuleContext later(talent_instance({{"cooldown", timer->entry_value}}), nullptr, StatMap{}, run);
  later.clock_ticks[static_cast<size_t>(Unit::SPIN)] = 12;
  EXPECT_FALSE(later.is_ready("cooldown", Unit::SPIN));
  later.clock_ticks[static_cast<size_t>(Unit::SPIN)] = 13;
  EXPECT_TRUE(later.is_ready("cooldown", Unit::SPIN));
  // Ticks of different units cannot be compared, so a wrong unit raises an error instead of giving
  // a plausible answer.
  EXPECT_EQ(check_message([&] { later.is_ready("cooldown", Unit::BATTLE); }),
            "Timer read with another clock unit: T1 / cooldown");
}

TEST(RuleContext, ListenersShareOneFrozenSnapshot) {
  Rng run(1);
  StatMap live{{"atk", 10}};
  Frozen<StatMap> stats = live;
  Frozen<Dict> journey = Dict{{"stage", 2}};
  live.set("atk", 99);  // the run moves on; the frozen values do not

  RuleContext first(talent_instance(), nullptr, stats, run);
  RuleContext second(talent_instance(), nullptr, stats, run);
  first.journey = journey;
  second.journey = journey;
  // Both contexts were given the same Frozen handles, and equal addresses show that copying a
  // handle shares the value behind it.
  EXPECT_EQ(&*first.stats, &*second.stats);
  EXPECT_EQ(&*first.journey, &*second.journey);
  EXPECT_EQ(second.stats->get("atk"), 10);
  static_assert(std::is_const_v<std::remove_reference_t<decltype(*first.journey)>>);
  static_assert(std::is_const_v<std::remove_reference_t<decltype(*first.actions)>>);
}

// A luck check asks the hook for a result and turns it into a fact. A preview must do neither, as
// it only estimates.
TEST(AdjustmentContext, LuckChecksRaiseFactsOutsidePreviews) {
  Rng run(7);
  const Rng before = run;
  AdjustmentContext context(talent_instance(), nullptr, StatMap{}, run,
                            Query{{"actor_id", "player"}, {"target_id", "enemy"}}, 35.0);
  int evaluations = 0;
  // The hook stands in for the real evaluation: it draws nothing, succeeds each time and counts
  // its calls, so the test can tell a skipped check from a failed one.
  context.luck_check_hook = [&](double percent, Id) {
    ++evaluations;
    LuckResult result;
    result.success = true;
    result.probability = result.single_probability = percent;
    return result;
  };
  EXPECT_EQ(context.requested, 35.0);
  EXPECT_EQ(context.subject().target_id(), Id("enemy"));

  // In a preview the check answers false without calling the hook, leaves no fact and does not
  // move the generator, although the same check succeeds below.
  context.preview = true;
  EXPECT_FALSE(context.luck_check(60, "gamble"));
  EXPECT_EQ(evaluations, 0);
  EXPECT_TRUE(context.pending_facts().empty());
  EXPECT_EQ(run, before);

  context.preview = false;
  EXPECT_TRUE(context.luck_check(60, "gamble"));
  ASSERT_EQ(context.pending_facts().size(), 1u);
  const GameFact& fact = *context.pending_facts()[0];
  EXPECT_EQ(fact.kind, GameFact::LUCK_CHECKED);
  // The hook fills in success and the two probabilities, so the other numbers are defaults.
  // Probabilities stay percentages, 60.0 and not 0.6. The comparison also fixes entry order and
  // number types, such as the integer 1 for choices.
  EXPECT_TRUE(identical(Value(fact.data), Value(Dict{{"actor_id", "player"},
                                                     {"key", "gamble"},
                                                     {"probability", 60.0},
                                                     {"single_probability", 60.0},
                                                     {"choices", 1},
                                                     {"required_successes", 1},
                                                     {"success", true},
                                                     {"luck", 0.0},
                                                     {"outcome_multiplier", 1.0}})));

  AdjustmentContext copy = context;  // its subject still reads the shared query
  EXPECT_EQ(copy.subject().actor_id(), Id("player"));
  // Taking hands the facts over and empties the list, so the same fact cannot be raised twice.
  // `fact` refers into that list and is not used past this point.
  EXPECT_EQ(context.take_pending_facts().size(), 1u);
  EXPECT_TRUE(context.pending_facts().empty());

  AdjustmentContext unhooked(talent_instance(), nullptr, StatMap{}, run, Query{}, 0);
  EXPECT_EQ(check_message([&] { unhooked.luck_check(50, "gamble"); }),
            "Luck check without a luck evaluation: T1 / gamble");
}

// A borrowing context reads the asker's query in place and is valid only as long as that query. A
// copy may live longer, so copying has to give it a query of its own.
TEST(AdjustmentContext, CopiesOfABorrowingContextHoldTheirOwnQuery) {
  Rng run(3);
  // Declared outside the block so that the copy outlives both the query and the context it was
  // made from.
  std::optional<AdjustmentContext> copy;
  {
    auto asked = std::make_unique<Query>(Query{{"actor_id", "player"}, {"target_id", "enemy"}});
    AdjustmentContext context(AdjustmentContext::BorrowQuery{}, *asked, talent_instance(), nullptr, StatMap{},
                              run, 10.0);
    EXPECT_EQ(&context.query(), asked.get());  // read in place, not copied
    copy.emplace(context);
    // The addresses have to be compared while the asker's query still exists; after the block
    // there is nothing left to compare with.
    EXPECT_NE(&copy->query(), asked.get());
  }
  // The asker's query is gone; the copy and its subject read the copy's own.
  EXPECT_EQ(copy->subject().target_id(), Id("enemy"));
  EXPECT_EQ(copy->query().get("actor_id"), Value("player"));
  AdjustmentContext second = *copy;  // a holding context's copies share its query
  EXPECT_EQ(&second.query(), &copy->query());
}

// Each resource getter records its own name when called. Level and original values add no entry,
// and mp is not in the record because the tracked context was never asked for it.
TEST(ModifierContext, RecordsTheResourcesItsHooksRead) {
  Dict reads;
  ModifierContext context(talent_instance(), nullptr, StatMap{{"hp_max", 80}}, 40, 5, 100, 3, &reads);
  EXPECT_TRUE(reads.empty());
  EXPECT_EQ(context.level, 3);
  EXPECT_EQ(context.original_values().get("hp_max"), 80);
  EXPECT_EQ(context.hp(), 40);
  EXPECT_EQ(context.gold(), 100);
  EXPECT_EQ(Value(reads), Value(Dict{{"hp", true}, {"gold", true}}));
  ModifierContext untracked(talent_instance(), nullptr, StatMap{}, 40, 5, 100);
  EXPECT_EQ(untracked.mp(), 5);
}

Dict resources(double hp) {
  return {{"hp", hp}, {"mp", 0.0}, {"gold", 0.0}};
}

// The reader gets the inputs that the conversion itself declares, so the amount is worked out from
// the stats it says it depends on.
double granted(const AttributeConversion& conversion, const StatSheet& sheet) {
  StatReader reader(sheet, conversion.inputs);
  return conversion.evaluate(reader).amount;
}

// With a maximum of 100 and a ratio of 0.5 the threshold is 50. Besides the conversion, the call
// leaves a check that answers true while hit points stay on the same side as when it was made.
TEST(ModifierContext, BelowHpRatioFollowsHitPointsThroughItsCheck) {
  StatSheet sheet;
  sheet.base.set("hp_max", 100);
  const ValueModifier term = ValueModifier::flat("atk", 20);
  Dict reads;
  std::vector<ThresholdCheck> checks;
  // Each call makes a new context with other hit points but the same `reads` and `checks`, so
  // checks pile up across calls.
  auto at = [&](double hp) {
    return ModifierContext(talent_instance(), nullptr, StatMap{}, hp, 0, 0, 1, &reads, nullptr, &checks);
  };

  AttributeConversion low = at(40).below_hp_ratio(term, 0.5);
  EXPECT_EQ(granted(low, sheet), 20);
  // Declaring hp_max as an input ties the conversion to the maximum, while hit points are followed
  // by the check.
  EXPECT_EQ(low.inputs, std::vector<Id>{"hp_max"});
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_TRUE(reads.empty());                     // a threshold, not a resource read
  EXPECT_TRUE(checks[0](sheet, resources(45)));   // still below: no rebuild
  EXPECT_FALSE(checks[0](sheet, resources(60)));  // crossed: rebuild
  EXPECT_EQ(granted(at(60).below_hp_ratio(term, 0.5), sheet), 0);

  // Exactly at the threshold the flag decides: 50 is not below 50, but it counts when the last
  // argument is true.
  EXPECT_EQ(granted(at(50).below_hp_ratio(term, 0.5), sheet), 0);
  EXPECT_EQ(granted(at(50).below_hp_ratio(term, 0.5, true), sheet), 20);
  // The calls above left their own checks, so the list is emptied to make index 0 the inclusive
  // one.
  checks.clear();
  at(50).below_hp_ratio(term, 0.5, true);
  EXPECT_TRUE(checks[0](sheet, resources(45)));
  EXPECT_FALSE(checks[0](sheet, resources(51)));
}

// The scale of 2 doubles the maximum to 200. The atk term is measured against the unscaled 100 and
// the draw_candidate_count term against the scaled 200, so one ratio gives two thresholds.
TEST(ModifierContext, BelowHpRatioChecksANumericalTermOnTheUnscaledMaximum) {
  StatSheet sheet;
  sheet.base.set("hp_max", 100);
  sheet.numerical_scale = 2;
  ASSERT_EQ(sheet.value("hp_max"), 200);
  std::vector<ThresholdCheck> checks;
  ModifierContext context(talent_instance(), nullptr, StatMap{}, 40, 0, 0, 1, nullptr, nullptr, &checks);
  context.below_hp_ratio(ValueModifier::flat("atk", 20), 0.5);                  // threshold 50
  context.below_hp_ratio(ValueModifier::flat("draw_candidate_count", 1), 0.5);  // threshold 100
  // Both checks were made at 40, below either threshold. Rising to 60 crosses 50 but not 100, so
  // the first check fails and the second still holds.
  EXPECT_FALSE(checks[0](sheet, resources(60)));
  EXPECT_TRUE(checks[1](sheet, resources(60)));
}

}  // namespace
}  // namespace wf
