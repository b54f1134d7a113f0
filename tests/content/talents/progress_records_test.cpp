// The talents' progress records: counting toward a threshold, timers and
// once-per records, alone on plain contexts, then held by a talent through
// real battles whose checkpoint is taken between its facts.
#include "content/kit/progress_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "content/kit/hook_helpers.h"
#include "content/kit/talent_rows.h"
#include "model/contexts/rule_context.h"
#include "model/definitions/definition_table.h"
#include "model/records/content_instance.h"
#include "platform/rng.h"
#include "platform/value_codec.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using content::Crossings;
using content::Name;
using content::OncePer;
using content::Threshold;
using content::Timer;

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// The most crossings one add returns. The expected values below are built from it, so they follow
// if the bound changes.
constexpr int64_t MAX = Threshold::MAX_PER_FACT;
constexpr Threshold COUNTED{"search"};

// A hook's context over an instance, made after the progress is written: the
// context reads the progress as it was when it was made.
struct Owner {
  ContentInstance instance;
  Rng rng{1};
  RuleContext::ClockTicks ticks{};
  double cycle_rate = 1.0;
  void set(Name key, Value value) { instance.edit_progress().set(key.id(), std::move(value)); }
  // The ticks and the rate are put into the context on each call, so a later change to the owner
  // shows only in a context made after it.
  RuleContext context() {
    RuleContext made(instance, nullptr, StatMap(), rng);
    made.clock_ticks = ticks;
    made.cycle_rate = cycle_rate;
    return made;
  }
};

struct CrossingCase {
  const char* name;
  Value stored;  // null: absent
  double amount;
  double threshold;
  int64_t count;
  // The value expected under the key afterwards; a row where it equals the stored real expects no
  // write at all.
  double remainder;
};

// The write of the remainder comes first, also when nothing was crossed.
double written(const Crossings& crossed) {
  EXPECT_FALSE(crossed.effects.empty());
  // An EXPECT does not end the test, so the empty list must be caught before front(). NaN equals
  // no expected remainder, so the caller's comparison fails too.
  if (crossed.effects.empty()) return NaN;
  const RuleEffect& write = *crossed.effects.front();
  EXPECT_EQ(write.kind, RuleEffect::Kind::SET_PROGRESS);
  EXPECT_EQ(write.entry_key, COUNTED.key.id());
  return write.entry_value.as_real();
}

TEST(Threshold, CrossesABoundedNumberPerFactAndKeepsTheRest) {
  // So large that taking MAX * 18 away is lost in rounding: the remainder expected of that row is
  // 1e300 itself.
  const double huge = 1e300;
  // The stored value and the amount are summed, then split: 10 + 30 = 40 at 18 crosses twice and
  // leaves 4. At the bound the rest may still exceed the threshold: 1 + (2 * MAX + 2) at 2 crosses
  // MAX times and leaves 3. A stored -40 plus 5 ends at 0, while a stored text counts as 0 and
  // ends at 5. With an unusable threshold the amount still gathers, 5 + 1 = 6, and nothing
  // crosses.
  const CrossingCase cases[] = {
      {"absent, below", Value(), 5, 18, 0, 5},
      {"met exactly", 17.0, 1, 18, 1, 0},
      {"missed by a hair", 16.999, 1, 18, 0, 17.999},
      {"several at once", 30.0, 1 + 5, 18, 2, 0},
      {"several with a rest", 10.0, 30, 18, 2, 4},
      {"NaN adds nothing", 7.0, NaN, 18, 0, 7},
      {"negative adds nothing", 7.0, -3, 18, 0, 7},
      {"+infinity", 0.0, INF, 18, MAX, INF},
      {"huge", 0.0, huge, 18, MAX, huge - MAX * 18.0},
      {"just at the bound", 0.0, MAX * 2.0, 2, MAX, 0},
      {"one past the bound", 1.0, MAX * 2.0 + 2.0, 2, MAX, 3},
      {"stored infinity", INF, 1, 18, MAX, INF},
      {"stored negative", -40.0, 5, 18, 0, 0},
      {"stored not a number", Value("ten"), 5, 18, 0, 5},
      {"threshold 0", 5.0, 1, 0, 0, 6},
      {"threshold NaN", 5.0, 1, NaN, 0, 6},
      {"threshold infinite", 5.0, 1, INF, 0, 6},
  };
  for (const CrossingCase& c : cases) {
    SCOPED_TRACE(c.name);
    Owner owner;
    // A null row leaves the key out of the progress altogether rather than storing a null under
    // it.
    if (!c.stored.is_null()) owner.set(COUNTED.key, c.stored);
    const Crossings crossed = COUNTED.add(owner.context(), c.amount, c.threshold);
    EXPECT_EQ(crossed.count, c.count);
    // What remains is written only when the key does not hold exactly that.
    if (c.stored.is_real() && identical(c.stored, Value(c.remainder))) {
      EXPECT_TRUE(crossed.effects.empty());
      continue;
    }
    ASSERT_EQ(crossed.effects.size(), 1u);
    EXPECT_DOUBLE_EQ(written(crossed), c.remainder);
  }
}

// A fact too large for one fact's bound goes on crossing in the next facts.
TEST(Threshold, TheRestOfAHugeAmountCrossesInLaterFacts) {
  Owner owner;
  int64_t total = 0;
  for (int fact = 0; fact < 3; ++fact) {
    // The first fact brings the whole amount and the later ones add 0, so they can cross only on
    // the stored rest. The three facts cross MAX, MAX and 5 times, leaving (MAX + 5) * 3, then 15,
    // then 0.
    const Crossings crossed = COUNTED.add(owner.context(), fact == 0 ? (2 * MAX + 5) * 3.0 : 0.0, 3);
    total += crossed.count;
    // No engine applies the effects here; without this the next add would find the key still
    // absent.
    owner.set(COUNTED.key, written(crossed));
  }
  EXPECT_EQ(total, 2 * MAX + 5);
  EXPECT_DOUBLE_EQ(owner.instance.progress.at(COUNTED.key.id()).as_real(), 0.0);
}

TEST(Threshold, TheCycleRateScalesTheAmountOnly) {
  struct Case {
    const char* name;
    double rate, amount;
    int64_t count;
    double remainder;
  };
  // At rate 1.5 an amount of 4 becomes 6, which crosses 5 once and leaves 1; were the threshold
  // scaled as well, 6 would fall short of 7.5. Infinity times 0 is NaN, which must add nothing.
  const Case cases[] = {
      {"plain", 1.0, 1, 0, 1},          {"a half more", 1.5, 4, 1, 1},
      {"rate 0", 0.0, 4, 0, 0},         {"0 × ∞ adds nothing", INF, 0, 0, 0},
      {"negative rate", -2.0, 4, 0, 0}, {"NaN amount", 1.5, NaN, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Owner owner;
    owner.cycle_rate = c.rate;
    const Crossings crossed = COUNTED.add_cycle(owner.context(), c.amount, 5);
    EXPECT_EQ(crossed.count, c.count);
    // Each case starts with the key absent, so a remainder of 0 must be written too; written()
    // fails on an empty list.
    EXPECT_DOUBLE_EQ(written(crossed), c.remainder);
  }
}

void set_ticks(Owner& owner, GameClock::Unit unit, int64_t count) {
  owner.ticks[static_cast<size_t>(unit)] = count;
}

TEST(Timer, ReadyUntilStartedThenFromTheReadyCountOn) {
  constexpr Timer PULSE{"pursuit", GameClock::Unit::SPIN};
  Owner owner;
  set_ticks(owner, GameClock::Unit::SPIN, 10);
  EXPECT_TRUE(PULSE.ready(owner.context()));
  // Started at spin 10 for 3 spins, the timer is ready at 13: 12 is still too early, and any later
  // count will do.
  const EffectRef start = PULSE.start(owner.context(), 3);
  owner.instance.edit_progress().set(start->entry_key, start->entry_value);
  for (const auto& [spin, ready] :
       std::vector<std::pair<int64_t, bool>>{{10, false}, {12, false}, {13, true}, {40, true}}) {
    set_ticks(owner, GameClock::Unit::SPIN, spin);
    EXPECT_EQ(PULSE.ready(owner.context()), ready) << "spin " << spin;
  }
}

TEST(Timer, AStoredValueThatIsNoTimerOfItsUnitReadsAsReady) {
  constexpr Timer PULSE{"pursuit", GameClock::Unit::SPIN};
  const int64_t battle_unit = static_cast<int64_t>(GameClock::Unit::BATTLE);
  const int64_t spin_unit = static_cast<int64_t>(GameClock::Unit::SPIN);
  // Some rows would block the timer if taken at their word: spin 10 is before 99, and no count
  // ever reaches infinity or compares as at least NaN.
  const std::pair<const char*, Value> stored[] = {
      {"a number", Value(7.0)},
      {"NaN", Value(NaN)},
      {"a text", Value("soon")},
      {"no ready count", Value(Dict{{"unit", spin_unit}})},
      {"another unit", Value(Dict{{"unit", battle_unit}, {"ready_at", 99}})},
      {"an infinite ready count", Value(Dict{{"unit", spin_unit}, {"ready_at", INF}})},
      {"a NaN ready count", Value(Dict{{"unit", spin_unit}, {"ready_at", NaN}})},
  };
  for (const auto& [name, value] : stored) {
    SCOPED_TRACE(name);
    Owner owner;
    set_ticks(owner, GameClock::Unit::SPIN, 10);
    // This must be the key PULSE reads; under another key the timer would look absent, hence
    // ready, and the test would pass without checking anything.
    owner.set("pursuit", value);
    EXPECT_TRUE(PULSE.ready(owner.context()));
  }
}

TEST(OncePer, SpentOnlyInTheCountItWasSpentIn) {
  for (GameClock::Unit unit :
       {GameClock::Unit::BATTLE, GameClock::Unit::SPIN, GameClock::Unit::ENEMY_ACTION}) {
    const OncePer once{"revived_battle", unit};
    Owner owner;
    set_ticks(owner, unit, 0);
    // An absent record must not read as count 0, or the first use would already be spent at a
    // count of 0.
    EXPECT_FALSE(once.spent(owner.context())) << "absent, before the first count";
    set_ticks(owner, unit, 4);
    const EffectRef spend = once.spend(owner.context());
    EXPECT_EQ(spend->entry_value, Value(4));
    owner.instance.edit_progress().set(spend->entry_key, spend->entry_value);
    EXPECT_TRUE(once.spent(owner.context()));
    set_ticks(owner, unit, 5);
    EXPECT_FALSE(once.spent(owner.context()));
  }
}

// A talent of the test's own holding all three records: every spin of its
// owner counts toward 3, a pulse fires at most every 2 spins, and a mark once
// per battle.
constexpr Threshold SPINS{"spins"};
constexpr Timer PULSE{"pulse", GameClock::Unit::SPIN};
constexpr OncePer MARK{"marked_battle", GameClock::Unit::BATTLE};

// The effects are returned, not applied here, so all three records are judged on the progress from
// before this fact. Each tally has a key apart from its record's, such as "pulses" beside "pulse",
// so that counting does not overwrite the record.
EffectList keeper_react(const content::TalentRow&, const GameFact& fact, const RuleContext& context) {
  if (!fact.subject.is_from(context.actor_id)) return {};
  const Crossings crossed = SPINS.add(context, 1, 3);
  EffectList effects = crossed.effects;
  // Counts by the number of crossings, since one add may report several.
  if (crossed.count > 0) effects.push_back(content::count_up(context, "crossed", crossed.count));
  if (PULSE.ready(context)) {
    effects.push_back(PULSE.start(context, 2));
    effects.push_back(content::count_up(context, "pulses"));
  }
  if (!MARK.spent(context)) {
    effects.push_back(MARK.spend(context));
    effects.push_back(content::count_up(context, "battles"));
  }
  return effects;
}

constexpr content::TalentRow KEEPER{
    .id = "test.talent.keeper", .facts = {content::fact::SPIN_ENDED}, .react = keeper_react};

class KeeperRun {
 public:
  KeeperRun() {
    // The row must be in the content before battle(), which makes the engine and its registry.
    h.fixture().content.add(DefinitionTable::make_row<content::RowTalent>(KEEPER, nullptr));
    h.enemy_stats.set("atk", 0);
    h.battle();
    EffectRef acquire = RuleEffect::acquire(Id(KEEPER.id.text));
    acquire->actor_id = PLAYER;
    h.run({acquire});
  }
  // Looked up anew on each call, so that after a checkpoint is loaded the counts come from the
  // engine's present state.
  const ContentInstance& keeper() {
    for (const InstanceRef& instance : h.engine().state.instances)
      if (instance->definition_id == Id(KEEPER.id.text) && instance->owner_id == PLAYER) return *instance;
    ADD_FAILURE() << "the keeper is not held";
    // Static, so the returned reference stays valid; its empty progress makes every count read 0
    // after the failure is recorded.
    static const ContentInstance NONE;
    return NONE;
  }
  int64_t count(const char* key) {
    const Value* value = keeper().progress.find(Id(key));
    return value && value->is_number() ? static_cast<int64_t>(value->as_real()) : 0;
  }
  ContentHarness h;
};

TEST(ProgressRecords, AHeldTalentCountsTimesAndMarksAcrossBattles) {
  KeeperRun run;
  for (int spin = 0; spin < 5; ++spin) run.h.spin();
  EXPECT_EQ(run.count("crossed"), 1);
  EXPECT_EQ(run.count("spins"), 2);
  EXPECT_EQ(run.count("pulses"), 3);  // spins 1, 3 and 5
  EXPECT_EQ(run.count("battles"), 1);
  run.h.win();
  run.h.rematch();
  run.h.spin();  // a new battle marks again; the timer runs on across battles
  EXPECT_EQ(run.count("battles"), 2);
  // The pulse at spin 5 set the timer to 7, and this is spin 6; a timer that began anew with the
  // battle would have given a fourth pulse.
  EXPECT_EQ(run.count("pulses"), 3);
  // The rest of 2 carried into the new battle, and this spin brings it to 3.
  EXPECT_EQ(run.count("crossed"), 2);
}

// A checkpoint taken between any two of the keeper's facts round-trips byte
// for byte, and the loaded run goes on to the same bytes as the original.
TEST(ProgressRecords, ACheckpointBetweenFactsRoundTripsAndGoesOnAlike) {
  // The four points catch the records in different states: nothing stored yet, then a rest of 1, a
  // rest of 2 with the pulse waiting, and a rest of 0 just after a crossing.
  for (int taken_after = 0; taken_after < 4; ++taken_after) {
    SCOPED_TRACE("checkpoint after spin " + std::to_string(taken_after));
    KeeperRun original;
    for (int spin = 0; spin < taken_after; ++spin) original.h.spin();
    ASSERT_TRUE(checkpoint_round_trips(original.h.engine()));
    const Value checkpoint = original.h.engine().capture_checkpoint();
    // A full run of its own, so that the engine exists and knows the keeper's definition before
    // the checkpoint is loaded into it.
    KeeperRun loaded;
    ASSERT_EQ(loaded.h.engine().load_checkpoint(checkpoint), Err::OK);
    for (KeeperRun* run : {&original, &loaded}) {
      // Both runs play only the spins left up to four, so they stay in step wherever the
      // checkpoint was taken.
      for (int spin = taken_after; spin < 4; ++spin) run->h.spin();
      run->h.win();
      run->h.rematch();
      run->h.spin();
    }
    EXPECT_EQ(encode_value(loaded.h.engine().capture_checkpoint()),
              encode_value(original.h.engine().capture_checkpoint()));
    // Equal bytes alone would also hold if both runs had stopped marking battles.
    EXPECT_EQ(loaded.count("battles"), 2);
  }
}

}  // namespace
}  // namespace wf
