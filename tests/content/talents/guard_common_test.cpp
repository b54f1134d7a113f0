// The common and rare guard talents: the terms they stand with and those that
// switch on with a count, the search on hits taken, the recoveries after
// heavy damage and at spin ends, the HP grown on the road, the wounds that
// harden for a battle, the blocked damage carried into the next attack, the
// run-once growth with its draws, the sharing of primary growth, and the
// lines they show.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/game_engine.h"
#include "model/definitions/content_registry.h"
#include "model/records/content_instance.h"
#include "model/records/game_fact.h"
#include "model/records/query.h"
#include "model/records/rule_adjustment.h"
#include "model/records/rule_effect.h"
#include "platform/rng.h"
#include "platform/value.h"
#include "platform/value_codec.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"
#include "support/holdings_check.h"
#include "support/rigged_rolls.h"

namespace wf::guard_common_test {
namespace {

using namespace fixtures::harness;

// The rules under test count held talents by tag, so these two ids decide which count a plain
// talent raises: guard by default, knowledge where T87's first line is measured.
const Id GUARD_TAG("guard"), KNOWLEDGE_TAG("knowledge");

// A player holding guard talents, in battle or on the road, beside plain
// talents of one tag.
struct Keep {
  // Its definition is registered in each Keep but scales nothing until a test acquires it. It
  // carries no tag, so holding it leaves the guard count as it was.
  static inline const Id DOUBLER{"test.growth_doubler"};
  // Plain talents registered up front, numbered 0 to 7. One Keep can hand out at most this many
  // over all its add_fillers calls, since filler(8) has no definition behind it.
  static constexpr int FILLERS = 8;

  // The stats and the plain talents' tag are fixed here, before fight or road starts the run. A
  // test calls one of those two before it reads a stat or acquires anything.
  explicit Keep(StatMap stats = {}, Id filler_tag = GUARD_TAG) {
    // Room for the talents under test and their plain companions at once, so that the slot count
    // does not get in the way of an acquisition.
    h.player_stats.set("talent_slots", 99);
    for (const auto& [stat, value] : stats) h.player_stats.set(stat, value);
    for (int i = 0; i < FILLERS; ++i) h.fixture().scripted(filler(i)).tags = {filler_tag};
    // Doubles every permanent growth of the player while held.
    h.fixture().scripted(DOUBLER, {}, {AdjustmentPhase::GROWTH}).on_before = [](AdjustmentPhase,
                                                                                const AdjustmentContext&) {
      return RuleAdjustments{RuleAdjustment::growth_factor(2)};
    };
  }
  // Opens the battle first and acquires the talents inside it, so they are not yet held when the
  // battle starts. Returns the Keep for chaining.
  Keep& fight(const std::vector<Id>& talents, int fillers = 0) {
    h.battle();
    hold(talents, fillers);
    return *this;
  }
  // The same outside a battle, for talents that act on advancing or whose terms stand at any time.
  Keep& road(const std::vector<Id>& talents, int fillers = 0) {
    h.start();
    hold(talents, fillers);
    return *this;
  }
  // More of the plain talents.
  void add_fillers(int count) {
    // The index runs on from the last call, so a second call acquires further talents instead of
    // the first ones again.
    for (int i = 0; i < count; ++i) h.acquire(filler(held_fillers_++));
  }
  // Removes through an effect on the instance's uid, so the engine takes the talent's terms and
  // grants away as it would in play. The talent must be held, for the lookup is dereferenced
  // unchecked.
  void lose(Id talent) { h.run({RuleEffect::remove(held(talent)->uid)}); }
  InstanceRef held(Id talent) { return h.engine().state.find_owned(PLAYER, talent); }
  // Null in two cases: the talent is not held, or it has not written that key yet.
  const Value* progress(Id talent, const char* key) {
    const InstanceRef instance = held(talent);
    return instance ? instance->progress.find(Id(key)) : nullptr;
  }
  // Reads a missing or non-numeric entry as 0. A test that must tell "never written" from 0 asks
  // progress instead, as T21NeedsTheWhole2000 does.
  double stored(Id talent, const char* key) {
    const Value* value = progress(talent, key);
    return value && value->is_number() ? value->as_real() : 0.0;
  }
  // Written by an effect and not into the instance directly, so terms that read the record are
  // brought up to date by the engine. The talent must be held.
  void set_progress(Id talent, const char* key, double value) {
    h.run({RuleEffect::progress(held(talent)->uid, Id(key), value)});
  }
  double stat(const char* name) { return h.stat(PLAYER, Id(name)); }
  double stat(Id name) { return h.stat(PLAYER, name); }
  // The sum of the pool increases on a stat under an empty query, 0 when there are none. It
  // isolates a percentage that the finished stat would mix with flat terms.
  double increase(const char* stat) {
    return h.engine().state.player().stats.increases(Query()).get(Id(stat), 0.0);
  }
  // Permanent growth sent through the rules, so growth factors and sharing talents apply to it.
  // The effect comes from no talent here, so its actor has to be named.
  void grow(const char* stat, double amount) {
    EffectRef growth = RuleEffect::grow(Id(stat), amount);
    growth->actor_id = PLAYER;
    h.run({growth});
  }
  // A plain write to the actor: no fact is told and no rule reacts, which lets a test place the HP
  // without feeding the records that count damage.
  void set_hp(double hp) { h.engine().state.actor(PLAYER).hp = hp; }
  // Damage that cost the target HP, told as its rules tell it.
  void damage(Id from, Id to, double hp_loss) {
    // Only the fact is told; the HP itself is not lowered. That is why T21 can be told of 5000
    // lost at 100 HP and the player then stands at 500, the 100 plus a recovery of 400.
    h.tell(GameFact::DAMAGE_DEALT,
           Dict{{"actor_id", from}, {"target_id", to}, {"delivery", "direct"}, {"hp_loss", hp_loss}});
  }
  ContentHarness h;

 private:
  static Id filler(int i) { return Id("test.filler." + std::to_string(i)); }
  // The plain talents come first, so a talent that measures its tag count at the moment it is
  // acquired already sees them.
  void hold(const std::vector<Id>& talents, int fillers) {
    add_fillers(fillers);
    for (Id talent : talents) h.acquire(talent);
  }
  // The index of the next plain talent to acquire, which is also how many are held as long as none
  // has been removed.
  int held_fillers_ = 0;
};

// Each talent is measured alone at level 5, as the difference it makes when acquired, and must
// leave no trace when removed. With no companions the counted terms stay off, so T82 shows only
// its physical block of 10 + 5 here and T84 no HP growth.
TEST(GuardCommon, EachStandingTermComesWithItsTalentAndGoesWithIt) {
  const struct {
    Id talent;
    const char* stat;
    // What the stat gains, at level 5 where the term depends on the level: 20 + 2 × 5 is 30 for
    // T20 and T83. T152 is expected to give exactly 600 HP although it also adds 35 of HP growth,
    // so that growth must not pay out for levels already reached.
    double term;
  } cases[] = {
      {Id("T19"), "physical_block_flat", 5},
      {Id("T84"), "physical_block_ratio", 0.08},
      {Id("T84"), "magical_block_ratio", 0.08},
      {Id("T178"), "armor", -5},
      {Id("T178"), "armor_growth", 0.5},
      {Id("T20"), "physical_block_ratio", 0.1},
      {Id("T20"), "magical_block_ratio", 0.1},
      {Id("T20"), "physical_block_flat", 20 + 2 * 5},
      {Id("T21"), "armor_growth", 0.6},
      {Id("T82"), "armor_growth", 0.5},
      {Id("T82"), "hp_max_growth", 35},
      {Id("T82"), "physical_block_flat", 10 + 5},
      {Id("T83"), "armor_growth", 0.7},
      {Id("T83"), "physical_block_ratio", 0.1},
      {Id("T83"), "magical_block_ratio", 0.1},
      {Id("T83"), "physical_block_flat", 20 + 2 * 5},
      {Id("T85"), "armor_growth", 0.6},
      {Id("T86"), "hp_max", 300},
      {Id("T152"), "hp_max", 600},
      {Id("T152"), "hp_max_growth", 35},
      {Id("T286"), "physical_block_flat", 12},
      {Id("T286"), "magical_block_flat", 12},
      {Id("T286"), "hp_max_growth", 30},
      {Id("T386"), "strength", 80},
      {Id("T387"), "agility", 80},
      {Id("T387"), "evade_chance", 0.08},
      {Id("T388"), "intelligence", 80},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.talent.str()) + " " + k.stat);
    Keep keep;
    keep.road({});
    // The level is set directly, so the sheet has to be rebuilt before the first reading.
    // Otherwise the level's own effect could slip into the difference credited to the talent.
    keep.h.engine().state.level = 5;
    keep.h.engine().rebuild();
    const double before = keep.stat(k.stat);
    keep.h.acquire(k.talent);
    EXPECT_NEAR(keep.stat(k.stat) - before, k.term, 1e-9);
    keep.lose(k.talent);
    EXPECT_NEAR(keep.stat(k.stat), before, 1e-9);
  }
  // The pool increases, as the build sums them.
  const struct {
    // These are read from the summed increases because the finished stat would not show them
    // apart: T386 also gives 80 strength, which feeds the HP maximum beside its 15%.
    Id talent;
    const char* stat;
    double increase;
  } increases[] = {{Id("T84"), "damage", -0.1}, {Id("T386"), "hp_max", 0.15}, {Id("T388"), "mp_max", 0.15}};
  for (const auto& k : increases) {
    SCOPED_TRACE(std::string(k.talent.str()) + " " + k.stat);
    Keep keep;
    keep.road({k.talent});
    EXPECT_NEAR(keep.increase(k.stat), k.increase, 1e-12);
    keep.lose(k.talent);
    EXPECT_NEAR(keep.increase(k.stat), 0, 1e-12);
  }
}

// Counts met exactly switch the term on; one short leaves it at 0.
TEST(GuardCommon, CountedTermsSwitchOnAtTheirCount) {
  // Each threshold is tried from both sides. T84 needs 6 guard talents: 4 companions and itself
  // make 5 and give 0, while 5 and itself make 6 and give 2 × 6 = 12. T21 at 3 companions counts 4
  // and gives 8 + 2 × 4 = 16.
  const struct {
    Id talent;
    Id tag;
    int fillers;  // beside the talent's own count
    const char* stat;
    double term;
  } cases[] = {
      {Id("T84"), GUARD_TAG, 4, "hp_max_growth", 0},
      {Id("T84"), GUARD_TAG, 5, "hp_max_growth", 2 * 6},
      {Id("T21"), GUARD_TAG, 2, "physical_block_flat", 0},
      {Id("T21"), GUARD_TAG, 3, "physical_block_flat", 8 + 2 * 4},
      {Id("T82"), GUARD_TAG, 2, "magical_block_flat", 0},
      {Id("T82"), GUARD_TAG, 3, "magical_block_flat", 10 + 1},
      // T87 counts itself among the knowledge talents and the guard talents.
      {Id("T87"), KNOWLEDGE_TAG, 2, "physical_block_flat", 0},
      {Id("T87"), KNOWLEDGE_TAG, 3, "physical_block_flat", 8 + 2 * 1},
      {Id("T87"), KNOWLEDGE_TAG, 3, "magical_block_flat", 8 + 2 * 1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.talent.str()) + " with " + std::to_string(k.fillers) + " more");
    // The companions take the row's tag. For T87 they are knowledge talents, so they open its
    // condition without raising the guard count that its amount is made of: 8 + 2 × 1 = 10.
    Keep keep({}, k.tag);
    keep.road({}, k.fillers);
    // Read with the companions already held, so the difference belongs to the talent alone.
    const double before = keep.stat(k.stat);
    keep.h.acquire(k.talent);
    EXPECT_NEAR(keep.stat(k.stat) - before, k.term, 1e-9);
  }
}

TEST(GuardCommon, T19SearchesOnEveryHitAnotherLandsOnTheOwner) {
  // A search needs a hit, the owner as the target and another as the actor. The HP lost plays no
  // part, which the row blocked whole shows with a loss of 0.
  const struct {
    const char* name;
    Dict data;
    size_t searches;
  } cases[] = {
      {"a hit of the enemy's",
       Dict{{"actor_id", ENEMY}, {"target_id", PLAYER}, {"hit", true}, {"hp_loss", 40}}, 1},
      {"a hit blocked whole", Dict{{"actor_id", ENEMY}, {"target_id", PLAYER}, {"hit", true}, {"hp_loss", 0}},
       1},
      {"an evaded attack", Dict{{"actor_id", ENEMY}, {"target_id", PLAYER}, {"hit", false}, {"evaded", true}},
       0},
      {"its own attack on itself", Dict{{"actor_id", PLAYER}, {"target_id", PLAYER}, {"hit", true}}, 0},
      {"its own hit on the enemy", Dict{{"actor_id", PLAYER}, {"target_id", ENEMY}, {"hit", true}}, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Keep keep;
    // One companion and T19 itself make two guard talents, the 2 in the probability worked out
    // below.
    keep.fight({Id("T19")}, 1);
    // Taken after the setup, so that a row without a search can show the generator was not touched
    // at all. A roll that merely failed would move it and alter later rolls.
    const int64_t generator = keep.h.engine().rng.state();
    keep.h.tell(GameFact::ATTACK_RESOLVED, k.data);
    const std::vector<FactRef> searches = keep.h.searches();
    ASSERT_EQ(searches.size(), k.searches);
    if (k.searches == 0) {
      EXPECT_EQ(keep.h.engine().rng.state(), generator);
      continue;
    }
    EXPECT_EQ(searches[0]->data.at("key").as_id(), Id("guard_search"));
    EXPECT_EQ(searches[0]->data.at("tag").as_id(), GUARD_TAG);
    // (3 + 0.5 × 2)%.
    EXPECT_DOUBLE_EQ(searches[0]->data.at("probability").as_real(), 0.04);
  }
}

// A real strike that the block stops whole still searches, and so does a
// search invoked from outside, under the same key.
TEST(GuardCommon, T19SearchesOnABlockedStrikeAndWhenInvoked) {
  // The 500 of block, with T19's own 5 on top, swallows the strike entirely. The assertion on the
  // HP lost keeps the test from passing on a strike that got through.
  Keep keep({{"physical_block_flat", 500}});
  keep.h.enemy_actions = {ContentHarness::STRIKE};
  keep.fight({Id("T19")});
  keep.h.spin();
  ASSERT_EQ(keep.h.hp_lost(PLAYER), 0);
  std::vector<FactRef> searches = keep.h.searches();
  ASSERT_EQ(searches.size(), 1u);
  // T19 is the only guard talent here: 3% + 0.5% × 1.
  EXPECT_DOUBLE_EQ(searches[0]->data.at("probability").as_real(), 0.035);
  EXPECT_TRUE(checkpoint_round_trips(keep.h.engine()));
  // The invocation names only the talent whose search to run, so the actor has to be set for the
  // owner's search to be meant.
  EffectRef invoked = RuleEffect::invoke_search(Id("T19"));
  invoked->actor_id = PLAYER;
  keep.h.run({invoked});
  searches = keep.h.searches();
  // One again and not two, as the harness reports the searches of the latest step and not those of
  // the earlier spin.
  ASSERT_EQ(searches.size(), 1u);
  EXPECT_EQ(searches[0]->data.at("key").as_id(), Id("guard_search"));
}

TEST(GuardCommon, T19ASuccessOffersAGuardTalentInTheNextDraw) {
  Keep keep;
  keep.road({Id("T19")});
  EffectRef invoked = RuleEffect::invoke_search(Id("T19"));
  invoked->actor_id = PLAYER;
  // Rigged after the acquisition and right before the search, so that the next roll, made at 3.5%,
  // is the one that succeeds. Rigging it earlier would let the setup use up the roll.
  keep.h.engine().rng = fixtures::rigged_rolls({{0.035, true}});
  keep.h.run({invoked});
  ASSERT_EQ(keep.h.searches().size(), 1u);
  ASSERT_EQ(keep.h.searches().front()->kind, GameFact::SEARCH_SUCCEEDED);
  // A success offers nothing by itself; its effect shows only in the next draw, so a chance is
  // granted to open one.
  keep.h.run({RuleEffect::draw_chances(1)});
  const ContentRegistry& registry = keep.h.engine().registry;
  const std::vector<Id>& candidates = keep.h.engine().state.draw.candidates;
  // One guard talent among the candidates is enough, and the others may be anything. It must not
  // be held, so T19 itself cannot satisfy the check.
  EXPECT_TRUE(std::any_of(candidates.begin(), candidates.end(), [&](Id candidate) {
    const std::vector<Id>& tags = registry.find(candidate)->tags;
    return std::find(tags.begin(), tags.end(), GUARD_TAG) != tags.end() && !keep.held(candidate);
  }));
}

// One step of T21's record: damage told, perhaps after a spin, and what the
// owner then holds.
struct Blow {
  // The rows run in order on one player, so the two expected values are running totals and not the
  // change made by the row.
  const char* name;
  bool spin_first;
  Id from, to;
  double hp_loss;
  double hp_after, stored_after;
};

// 5000 lost pays one recovery and leaves 3000, though that would cover another. After 10 more, the
// next spin's 1 makes 3011, which pays again and leaves 1011. The owner's own 989 brings it to
// exactly 2000, which stays whole because that spin has already recovered.
TEST(GuardCommon, T21RecoversOnceASpinForEach2000HpLost) {
  // Recovery 2 × 50 armor + 300 = 400, from 100 HP.
  const Blow blows[] = {
      {"a hit of 5000 recovers once", false, ENEMY, PLAYER, 5000, 500, 3000},
      {"more in the same spin does not", false, ENEMY, PLAYER, 10, 500, 3010},
      {"damage of the enemy's is not counted", false, PLAYER, ENEMY, 5000, 500, 3010},
      {"the next spin recovers again", true, ENEMY, PLAYER, 1, 900, 1011},
      {"its own damage counts, but the spin is spent", false, PLAYER, PLAYER, 989, 900, 2000},
  };
  Keep keep({{"armor", 50}});
  keep.fight({Id("T21")});
  // Low enough that two recoveries of 400 end at 900, under the maximum of 1000, so the cap does
  // not hide one of them.
  keep.set_hp(100);
  for (const Blow& b : blows) {
    SCOPED_TRACE(b.name);
    if (b.spin_first) keep.h.spin();
    keep.damage(b.from, b.to, b.hp_loss);
    EXPECT_DOUBLE_EQ(keep.h.hp(PLAYER), b.hp_after);
    EXPECT_DOUBLE_EQ(keep.stored(Id("T21"), "damage"), b.stored_after);
    EXPECT_TRUE(checkpoint_round_trips(keep.h.engine()));
  }
}

// The threshold is inclusive and fractions count: 1999.5 does nothing, and 0.5 more reaches 2000,
// which is deducted to 0. With no armor the recovery is the plain 300, from 100 to 400 HP.
TEST(GuardCommon, T21NeedsTheWhole2000) {
  Keep keep;
  keep.fight({Id("T21")});
  keep.set_hp(100);
  keep.damage(ENEMY, PLAYER, 1999.5);
  EXPECT_DOUBLE_EQ(keep.h.hp(PLAYER), 100);
  // The entry that marks the spin of the last recovery must be absent until the first one. Null is
  // checked because stored would read a missing entry as 0 as well.
  EXPECT_EQ(keep.progress(Id("T21"), "recovery"), nullptr);
  keep.damage(ENEMY, PLAYER, 0.5);
  EXPECT_DOUBLE_EQ(keep.h.hp(PLAYER), 400);
  EXPECT_DOUBLE_EQ(keep.stored(Id("T21"), "damage"), 0);
  ASSERT_NE(keep.progress(Id("T21"), "recovery"), nullptr);
  EXPECT_TRUE(keep.progress(Id("T21"), "recovery")->is_dict());
}

// The advance adds one step and each full 3 pays out. From 5.5 it reaches 6.5, which is two
// payments with 0.5 left: 20 HP of maximum, and 1000 × 0.95 × 0.95 = 902.5 current HP. The loss is
// taken from 1000 and not from the grown maximum, so one payment leaves 950.
TEST(GuardCommon, T176GrowsHpEveryThirdAdvanceForAShareOfCurrentHp) {
  const struct {
    const char* name;
    int fillers;        // guard talents beside it
    double steps;       // stored before the advance (an edited save may hold more than 3)
    bool doubled;       // a growth factor of 2 is held
    double hp_max, hp;  // what the player holds after the advance, from 1000 of 1000
    double gained, steps_after;
  } cases[] = {
      {"the second advance grows nothing", 0, 1, false, 1000, 1000, 0, 2},
      {"the third grows 10 × C = 1", 0, 2, false, 1010, 950, 10, 0},
      {"with C = 3, 30", 2, 2, false, 1030, 950, 30, 0},
      {"two crossings at once compound the loss", 0, 5.5, false, 1020, 1000 * 0.95 * 0.95, 20, 0.5},
      {"its record sums what it asked, not what the factor made", 0, 2, true, 1020, 950, 10, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Keep keep;
    keep.road({Id("T176")}, k.fillers);
    // The doubler turns the 10 asked for into 20 on the sheet, while the record still adds 10 and
    // the HP loss stays at one 5%.
    if (k.doubled) keep.h.acquire(Keep::DOUBLER);
    keep.set_progress(Id("T176"), "steps", k.steps);
    keep.h.tell(GameFact::ADVANCED, Dict{});
    EXPECT_NEAR(keep.stat("hp_max"), k.hp_max, 1e-9);
    EXPECT_NEAR(keep.h.hp(PLAYER), k.hp, 1e-9);
    EXPECT_DOUBLE_EQ(keep.stored(Id("T176"), "hp_gained"), k.gained);
    EXPECT_DOUBLE_EQ(keep.stored(Id("T176"), "steps"), k.steps_after);
  }
}

// The terms follow the record's write at once.
TEST(GuardCommon, T176TermsSwitchOnWhenItsRecordReaches300) {
  // With T176 alone a payment adds 10 to the record: 289.5 becomes 299.5 and falls short, 290
  // becomes 300 and switches the terms on.
  const struct {
    double gained_before;
    double armor;
  } cases[] = {{289.5, 0}, {290, 10}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.gained_before);
    Keep keep;
    keep.road({Id("T176")});
    keep.set_progress(Id("T176"), "hp_gained", k.gained_before);
    keep.set_progress(Id("T176"), "steps", 2);
    // Checked before the advance too, so the armor seen afterwards can only have come from the
    // record crossing 300 in that step.
    EXPECT_DOUBLE_EQ(keep.stat("armor"), 0);
    keep.h.tell(GameFact::ADVANCED, Dict{});
    EXPECT_DOUBLE_EQ(keep.stat("armor"), k.armor);
    EXPECT_DOUBLE_EQ(keep.stat("physical_block_ratio"), k.armor > 0 ? 0.05 : 0);
    EXPECT_DOUBLE_EQ(keep.stat("magical_block_ratio"), k.armor > 0 ? 0.05 : 0);
    EXPECT_TRUE(checkpoint_round_trips(keep.h.engine()));
  }
}

// Each third advance grows the hit points and then writes the record the
// terms read, the sheet grown since its build: trusted, the record's source
// alone is asked again on the grown sheet; checked, a whole assembly runs
// beside it. Across the switch and past it, with a growth factor held or
// not, both leave the same sheet, hit points and checkpoint.
TEST(GuardCommon, T176sRecordWrittenAfterItsGrowthReadsAsAWholeAssembly) {
  const struct {
    const char* name;
    // Three guard talents make each payment 30. From 285 the first one reaches 315. From 275 it
    // reaches 305 even when doubled, since the record takes the amount asked for.
    double gained_before;
    bool doubled;
  } cases[] = {{"under the switch", 0, false},
               {"across it", 285, false},
               {"across it, doubled", 275, true},
               {"past it", 400, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // Builds a fresh player on each call, so both plays start alike, and returns a line for each
    // advance followed by the encoded checkpoint.
    auto play = [&k] {
      Keep keep;
      keep.road({Id("T176")}, 2);
      if (k.doubled) keep.h.acquire(Keep::DOUBLER);
      keep.set_progress(Id("T176"), "hp_gained", k.gained_before);
      std::vector<std::string> read;
      // Seven advances from no steps pay out on the third and the sixth, so the record is also
      // written once more after a possible switch.
      for (int advance = 0; advance < 7; ++advance) {
        keep.h.tell(GameFact::ADVANCED, Dict{});
        EXPECT_EQ(keep.h.engine().error_message, "") << "advance " << advance;
        std::string line =
            std::to_string(keep.h.hp(PLAYER)) + " " + std::to_string(keep.stored(Id("T176"), "hp_gained"));
        // The stats are compared by their bits, because printed decimals would round away a
        // difference in the last places, the kind that a different order of summing leaves.
        for (const auto& [stat, value] : keep.h.engine().state.player().stats.snapshot())
          line += " " + std::string(stat.str()) + "=" + std::to_string(std::bit_cast<uint64_t>(value));
        read.push_back(std::move(line));
      }
      const Bytes checkpoint = encode_value(keep.h.engine().capture_checkpoint());
      read.emplace_back(checkpoint.begin(), checkpoint.end());
      return read;
    };
    const std::vector<std::string> checked = play();
    // In force from here to the end of this pass of the loop, so it must come after the checked
    // play and be gone before the next row makes its own.
    testing_support::UncheckedHoldings unchecked;
    EXPECT_EQ(play(), checked);
  }
}

// The end of the spin is told as a fact and no real spin is made, so no action can move the HP.
// T152 takes its 2% from a maximum that includes its own 600: 1600 × 0.02 = 32.
TEST(GuardCommon, T179AndT152RecoverAtTheEndOfTheOwnersSpins) {
  const struct {
    Id talent;
    Id spinner;
    double recovered;
  } cases[] = {{Id("T179"), PLAYER, 200},
               {Id("T179"), ENEMY, 0},
               // 2% of 1000 + 600.
               {Id("T152"), PLAYER, 32},
               {Id("T152"), ENEMY, 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.talent.str()) + (k.spinner == PLAYER ? " own spin" : " another's"));
    Keep keep;
    keep.fight({k.talent});
    keep.set_hp(100);
    keep.h.tell(GameFact::SPIN_ENDED, Dict{{"actor_id", k.spinner}});
    EXPECT_DOUBLE_EQ(keep.h.hp(PLAYER), 100 + k.recovered);
  }
}

// Two parts with different timing: the HP growth is fixed by the count at acquisition, while the
// critical bonus follows the armor held. 24 armor holds four whole fives and gives 0.2; one more
// point makes five of them and 0.25.
TEST(GuardCommon, T85GrowsHpGrowthByTheCountItJoinedAndCritsByWholeFivesOfArmor) {
  Keep keep({{"armor", 24}});
  keep.road({}, 2);
  const double growth = keep.stat("hp_max_growth");
  const double multiplier = keep.stat("crit_multiplier");
  keep.h.acquire(Id("T85"));
  // 30 × C = 3, itself counted; more guard talents later change nothing.
  EXPECT_DOUBLE_EQ(keep.stat("hp_max_growth") - growth, 90);
  keep.add_fillers(2);
  EXPECT_DOUBLE_EQ(keep.stat("hp_max_growth") - growth, 90);
  EXPECT_NEAR(keep.stat("crit_multiplier") - multiplier, 0.2, 1e-12);
  keep.grow("armor", 1);
  EXPECT_NEAR(keep.stat("crit_multiplier") - multiplier, 0.25, 1e-12);
  EXPECT_TRUE(checkpoint_round_trips(keep.h.engine()));
  // Gone, its growth stays and its conversion goes.
  keep.lose(Id("T85"));
  EXPECT_DOUBLE_EQ(keep.stat("hp_max_growth") - growth, 90);
  EXPECT_NEAR(keep.stat("crit_multiplier"), multiplier, 1e-12);
}

// Strength also feeds the HP maximum and ATK, so the statuses' own sums are read.
TEST(GuardCommon, T86HardensWithEveryDamageAnotherDealsUntilTheBattleEnds) {
  // Two statuses, one for each bonus, and each holds a running sum. Two blows therefore leave one
  // instance of each and not a stack of two.
  const Id hardened("status.talent.wounded_beast_hp"), enraged("status.talent.wounded_beast_atk");
  Keep keep({{"strength", 100}});
  keep.fight({Id("T86")});
  // Damage the owner deals to itself must not start either status.
  keep.damage(PLAYER, PLAYER, 50);
  EXPECT_TRUE(keep.h.statuses(PLAYER, hardened).empty());
  keep.damage(ENEMY, PLAYER, 50);
  keep.grow("strength", 100);
  keep.damage(ENEMY, PLAYER, 50);
  // 300 + 100 / 5, then 300 + 200 / 5 at the strength of that moment.
  ASSERT_EQ(keep.h.statuses(PLAYER, hardened).size(), 1u);
  ASSERT_EQ(keep.h.statuses(PLAYER, enraged).size(), 1u);
  EXPECT_DOUBLE_EQ(keep.h.status(PLAYER, hardened)->progress.at("hp").as_real(), 320 + 340);
  EXPECT_NEAR(keep.h.status(PLAYER, enraged)->progress.at("increase").as_real(), 0.4, 1e-12);
  EXPECT_NEAR(keep.increase("atk"), 0.4, 1e-12);
  EXPECT_TRUE(checkpoint_round_trips(keep.h.engine()));
  const double hp_max = keep.stat("hp_max");
  keep.h.win();
  EXPECT_TRUE(keep.h.statuses(PLAYER, hardened).empty());
  // Only the 320 + 340 gathered in the battle goes; the 300 that T86 gives while held stays in the
  // maximum.
  EXPECT_DOUBLE_EQ(keep.stat("hp_max"), hp_max - 660);
  EXPECT_NEAR(keep.increase("atk"), 0, 1e-12);
}

// The growth is granted once a run, but its two random numbers are drawn on each acquisition, so
// the generator moves on equally whether or not the growth is given.
TEST(GuardCommon, T87GrowsOnceARunButDrawsAtEveryAcquisition) {
  Keep keep;
  keep.road({});
  const double hp_growth = keep.stat("hp_max_growth");
  const double armor_growth = keep.stat("armor_growth");
  // Set after the run has started, so that the talent makes the next draw. A first draw between
  // 0.5 and 0.5001 puts the HP growth at 30 + 0.5 × 60 = 60, at most 0.006 above it.
  keep.h.engine().rng = fixtures::rigged_draw(0.5, 0.5001);
  // A copy that is drawn from in step with the engine: the HP growth first, then the armor growth.
  // It predicts both amounts and the state the engine must end in, so a swapped order or an extra
  // draw would show.
  Rng next = keep.h.engine().rng;
  const double hp_draw = next.random_real(30, 90);
  const double armor_draw = next.random_real(0.5, 1.2);
  keep.h.acquire(Id("T87"));
  EXPECT_NEAR(keep.stat("hp_max_growth") - hp_growth, hp_draw, 1e-9);
  EXPECT_NEAR(hp_draw, 60, 0.01);
  EXPECT_NEAR(keep.stat("armor_growth") - armor_growth, armor_draw, 1e-9);
  EXPECT_GE(armor_draw, 0.5);
  EXPECT_LT(armor_draw, 1.2);
  EXPECT_EQ(keep.h.engine().rng.state(), next.state());
  keep.lose(Id("T87"));
  // The second acquisition still uses up two draws, whose values go nowhere.
  next.random_real();
  next.random_real();
  keep.h.acquire(Id("T87"));
  EXPECT_NEAR(keep.stat("hp_max_growth") - hp_growth, hp_draw, 1e-9);
  EXPECT_NEAR(keep.stat("armor_growth") - armor_growth, armor_draw, 1e-9);
  EXPECT_EQ(keep.h.engine().rng.state(), next.state());
  EXPECT_TRUE(checkpoint_round_trips(keep.h.engine()));
}

TEST(GuardCommon, T286CarriesWhatFixedBlockStoppedIntoTheNextAttackAction) {
  const Id status("status.talent.counter_block_charge");
  // Four things must hold for a charge: a direct attack, made by another, aimed at the owner, with
  // some of it stopped by fixed block. Where one fails there is to be no status at all, not one
  // with a bonus of 0.
  const struct {
    const char* name;
    Dict data;
    bool charged;
  } cases[] = {
      {"a direct hit partly blocked",
       Dict{{"actor_id", ENEMY}, {"target_id", PLAYER}, {"delivery", "direct"}, {"blocked_flat", 12}}, true},
      {"nothing blocked",
       Dict{{"actor_id", ENEMY}, {"target_id", PLAYER}, {"delivery", "direct"}, {"blocked_flat", 0}}, false},
      {"not direct",
       Dict{{"actor_id", ENEMY}, {"target_id", PLAYER}, {"delivery", "counter"}, {"blocked_flat", 12}},
       false},
      {"its own attack on itself",
       Dict{{"actor_id", PLAYER}, {"target_id", PLAYER}, {"delivery", "direct"}, {"blocked_flat", 12}},
       false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Keep keep;
    keep.fight({Id("T286")});
    keep.h.tell(GameFact::ATTACK_RESOLVED, k.data);
    // Told twice so that the sum shows: 12 + 12 = 24 in a single status.
    keep.h.tell(GameFact::ATTACK_RESOLVED, k.data);
    const std::vector<const EffectInstance*> charges = keep.h.statuses(PLAYER, status);
    ASSERT_EQ(charges.size(), k.charged ? 1u : 0u);
    if (k.charged) {
      EXPECT_DOUBLE_EQ(charges[0]->progress.at("bonus").as_real(), 24);
    }
  }
}

// The enemy strikes for 100 into 30 of fixed block after each of the
// player's spins, which idle until the player's strike (ATK 100) lands.
void fight_a_striker(Keep& keep, double enemy_evasion = 0) {
  // All of this is set before fight opens the battle. The 30 of fixed block is the 18 the tests
  // give the player plus the 12 of T286 itself, and an evasion of 1.0 makes the player's attacks
  // miss.
  keep.h.loadout = {ContentHarness::IDLE};
  keep.h.enemy_actions = {ContentHarness::STRIKE};
  keep.h.enemy_stats.set("evade_chance", enemy_evasion);
  keep.fight({Id("T286")});
}

// Two idle spins let the enemy charge 30 twice, so the strike lands for 100 + 60 = 160. The
// enemy's answer charges 30 again, which lasts through the victory into the next battle and makes
// that strike 130.
TEST(GuardCommon, T286ChargeSumsAcrossHitsAndBattlesForTheNextAttackAction) {
  const Id status("status.talent.counter_block_charge");
  Keep keep({{"physical_block_flat", 18}});
  fight_a_striker(keep);
  keep.h.spin();
  keep.h.spin();
  ASSERT_EQ(keep.h.statuses(PLAYER, status).size(), 1u);
  EXPECT_TRUE(checkpoint_round_trips(keep.h.engine()));
  keep.h.land(ContentHarness::STRIKE);
  keep.h.spin();
  EXPECT_EQ(keep.h.hits_on(ENEMY), std::vector<double>{160});
  // Charged again by the strike that followed, it outlasts the battle.
  keep.h.win();
  keep.h.put_away_draw();
  keep.h.rematch();
  ASSERT_EQ(keep.h.statuses(PLAYER, status).size(), 1u);
  keep.h.spin();
  EXPECT_EQ(keep.h.hits_on(ENEMY), std::vector<double>{130});
}

// A miss uses the charge up just as a hit does. Had it been kept, the enemy's next strike would
// have raised it to 60 instead of leaving 30.
TEST(GuardCommon, T286ChargeIsSpentByAnAttackActionThatMisses) {
  const Id status("status.talent.counter_block_charge");
  Keep keep({{"physical_block_flat", 18}});
  fight_a_striker(keep, 1.0);
  keep.h.spin();
  keep.h.land(ContentHarness::SWING);
  keep.h.spin();
  const std::vector<FactRef> attacks = keep.h.facts(GameFact::ATTACK_RESOLVED);
  // The player's attack comes first in the spin, and these checks make sure that it really was
  // made and evaded before the charge is judged.
  ASSERT_FALSE(attacks.empty());
  EXPECT_TRUE(attacks[0]->subject.is_from(PLAYER));
  EXPECT_TRUE(attacks[0]->attack().evaded());
  // Spent by the miss; the enemy's strike after it charged 30 anew.
  const std::vector<const EffectInstance*> charges = keep.h.statuses(PLAYER, status);
  ASSERT_EQ(charges.size(), 1u);
  EXPECT_DOUBLE_EQ(charges[0]->progress.at("bonus").as_real(), 30);
}

// The lookup finds owned content of other kinds too, here the action that T20 grants and takes
// away with itself.
TEST(GuardCommon, T20GrantsTheGuardStanceWhileHeld) {
  Keep keep;
  keep.road({Id("T20")});
  EXPECT_NE(keep.held(Id("A08")), nullptr);
  keep.lose(Id("T20"));
  EXPECT_EQ(keep.held(Id("A08")), nullptr);
}

// What each primary attribute gains, in the order of the STAT_GAINED facts.
using Gains = std::vector<std::pair<Id, double>>;

TEST(GuardCommon, ShareTalentsDivideAPrimaryGrowthAndPublishTheGrownOneFirst) {
  const Id STR("strength"), AGI("agility"), INT("intelligence");
  const struct {
    const char* name;
    std::vector<Id> talents;
    Id stat;
    double amount;
    // The order is checked as well as the amounts: the attribute grown comes first, then the
    // others as strength, agility, intelligence. The unshared rows still expect one fact, even for
    // a growth of 0.
    Gains gains;
  } cases[] = {
      {"T386, strength", {Id("T386")}, STR, 100, {{STR, 100}, {AGI, 20}, {INT, 20}}},
      {"T386, agility is not shared", {Id("T386")}, AGI, 100, {{AGI, 100}}},
      {"T386 and T387, strength",
       {Id("T386"), Id("T387")},
       STR,
       100,
       {{STR, 104.16666666666667}, {AGI, 20.833333333333336}, {INT, 25}}},
      {"T386 and T387, agility first, then in order",
       {Id("T386"), Id("T387")},
       AGI,
       100,
       {{AGI, 104.16666666666667}, {STR, 20.833333333333336}, {INT, 25}}},
      {"all three, strength",
       {Id("T386"), Id("T387"), Id("T388")},
       STR,
       100,
       {{STR, 111.11111111111111}, {AGI, 27.777777777777779}, {INT, 27.777777777777779}}},
      {"all three, intelligence",
       {Id("T386"), Id("T387"), Id("T388")},
       INT,
       100,
       {{INT, 111.11111111111111}, {STR, 27.777777777777779}, {AGI, 27.777777777777779}}},
      {"a loss is not shared", {Id("T386")}, STR, -10, {{STR, -10}}},
      {"nor a growth of 0", {Id("T386")}, STR, 0, {{STR, 0}}},
      {"nor a growth stat", {Id("T386")}, Id("strength_growth"), 10, {{Id("strength_growth"), 10}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Keep keep;
    keep.fight(k.talents);  // outside a battle the three would combine at once
    StatMap before;
    // Read after the talents are held, so the 80 that each gives is already in it and only the
    // growth is measured.
    for (const auto& [stat, gain] : k.gains) before.set(stat, keep.stat(stat));
    EffectRef growth = RuleEffect::grow(k.stat, k.amount);
    growth->actor_id = PLAYER;
    keep.h.run({growth});
    const std::vector<FactRef> facts = keep.h.facts(GameFact::STAT_GAINED);
    // An exact count, so a share paid to an attribute the row does not list fails here.
    ASSERT_EQ(facts.size(), k.gains.size());
    for (size_t i = 0; i < facts.size(); ++i) {
      EXPECT_EQ(facts[i]->data.at("stat").as_id(), k.gains[i].first) << i;
      EXPECT_NEAR(facts[i]->data.at("amount").as_real(), k.gains[i].second, 1e-9) << i;
      EXPECT_NEAR(keep.stat(k.gains[i].first) - before.get(k.gains[i].first), k.gains[i].second, 1e-9) << i;
    }
  }
}

// The texts are matched whole, numbering and order included, so a changed number in a talent must
// be changed here too. Neighbouring string literals join into one line; only a comma starts the
// next.
TEST(GuardCommon, EachShowsItsNumbersInItsLines) {
  Keep keep;
  keep.road({});
  const ContentRegistry& registry = keep.h.engine().registry;
  const std::pair<const char*, std::vector<std::string>> expected[] = {
      {"T19",
       {"1. 物理固定格挡+5。",
        "2. "
        "他人的攻击每次命中自己（被格挡或护盾整个挡下也算，被闪避的不算），触发一次守护检定，几率（3%+0.5%"
        "×守护天赋数）。"}},
      {"T84",
       {"1. 造成的最终伤害降低10%。", "2. 物理与魔法比例格挡各+8%。",
        "3. 守护天赋数不少于6时，HP上限成长+（2×守护天赋数）。"}},
      {"T176",
       {"1. 每前进3步，HP上限永久+（10×守护天赋数），同时失去当前HP的5%。",
        "2. "
        "本天赋累计让HP上限永久提高达到300后（按成长加成前的数值计），护甲+10，物理与魔法比例格挡各+5%。"}},
      {"T178", {"1. 护甲降低5。", "2. 护甲成长+0.5。"}},
      {"T179", {"1. 自己每转结束时，回复200点HP。"}},
      {"T20",
       {"1. 物理与魔法比例格挡各+10%。", "2. 物理固定格挡+（20+2×等级）。", "3. 持有期间获得行动「法盾」。"}},
      {"T21",
       {"1. 护甲成长+0.6。", "2. 守护天赋数不少于4时，物理固定格挡+（8+2×守护天赋数）。",
        "3. "
        "记下自己受到伤害失去的HP；累计满2000点时扣去2000点，回复（300+200%"
        "护甲）的HP。每转至多回复一次，多出的部分留到以后。"}},
      {"T82",
       {"1. 护甲成长+0.5，HP上限成长+35。", "2. 物理固定格挡+（10+1×等级）。",
        "3. 守护天赋数不少于4时，魔法固定格挡+（10+1×等级）。"}},
      {"T83", {"1. 护甲成长+0.7。", "2. 物理与魔法比例格挡各+10%。", "3. 物理固定格挡+（20+2×等级）。"}},
      {"T85",
       {"1. 护甲成长+0.6。",
        "2. 获得时，HP上限成长永久+（30×守护天赋数），按获得当时的守护天赋数计（含本天赋）。",
        "3. 护甲每满5点，暴击倍率+5%。"}},
      {"T86",
       {"1. HP上限+300。",
        "2. "
        "每次受到他人造成的伤害，获得「兽韧」：HP上限+（300+20%力量），与「兽怒」：ATK提高20%"
        "；两者都在本场战斗内叠加。"}},
      {"T87",
       {"1. 求知天赋数不少于4时，物理与魔法固定格挡各+（8+2×守护天赋数）。",
        "2. 本次旅途首次获得时，HP上限成长永久+30至90之间的数值，护甲成长永久+0.5至1.2之间的数值。"}},
      {"T152", {"1. HP上限+600，HP上限成长+35。", "2. 自己每转结束时，回复2%HP上限的HP。"}},
      {"T286",
       {"1. 物理与魔法固定格挡各+12，HP上限成长+30。",
        "2. "
        "他人的直接攻击被自己的固定格挡挡下时，获得「反格」：挡下的伤害加到自己下一次攻击行动的第一击上；跨越"
        "战斗叠加，那次行动用掉它。"}},
      {"T386",
       {"1. 力量+80，HP上限提高15%。",
        "2. 力量每次永久提高时，敏捷与智力各分得提高量的20%；与其他同类分享相互叠加。"}},
      {"T387",
       {"1. 敏捷+80，闪避率+8%。",
        "2. 敏捷每次永久提高时，力量与智力各分得提高量的20%；与其他同类分享相互叠加。"}},
      {"T388",
       {"1. 智力+80，MP上限提高15%。",
        "2. 智力每次永久提高时，力量与敏捷各分得提高量的20%；与其他同类分享相互叠加。"}},
  };
  for (const auto& [id, lines] : expected) EXPECT_EQ(registry.find(Id(id))->description_text, lines) << id;
}

}  // namespace
}  // namespace wf::guard_common_test
