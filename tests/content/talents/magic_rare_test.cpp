// The rare magic talents: mana spent and regained counted toward their
// thresholds, the timers of the bursts and pursuits, the drawn damage ratio
// and its refund, repeated spells, cooldowns cut on their owner's own table,
// the fixed-block defense, the carried damage, the terms of the long spells,
// and the recipes that are in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/talents_magic/talents_magic.h"
#include "engine/game_engine.h"
#include "model/contexts/adjustment_context.h"
#include "model/contexts/rule_context.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/content_definition.h"
#include "model/definitions/definition_table.h"
#include "model/records/content_instance.h"
#include "model/records/effect_instance.h"
#include "model/records/game_fact.h"
#include "model/records/query.h"
#include "model/records/rule_adjustment.h"
#include "model/records/rule_effect.h"
#include "platform/rng.h"
#include "model/values/game_clock.h"
#include "platform/value.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"

namespace wf {
namespace {
namespace magic_rare {

using namespace fixtures::harness;
using Quality = ContentDefinition::Quality;
using Category = ActionDefinition::Category;

const Id MAGIC("magic");
// The first two are registered with a cooldown of 2 and the last with 3, the two sides of the
// limit at which T16 and T18 treat a spell as long.
const Id SPELL("test.spell"), OTHER_SPELL("test.other_spell"), LONG_SPELL("test.long_spell");

// A mage: the talents held, plain magic talents (or UR ones) beside them, and
// the harness's spells, each a sure hit of 100 for 20 MP.
struct Mage {
  // Filled with designated initializers, so a test names just the parts that differ from the
  // defaults.
  struct Setup {
    std::vector<Id> talents;
    // Applied after the constructor's own stats, so an entry here replaces them; the T17 cases
    // lower or raise the MP maximum of 1000 this way.
    StatMap stats = {};
    // The talent under test adds itself to the magic count, so 2 fillers mean C = 3.
    size_t magic_fillers = 0;
    size_t ur_fillers = 0;
    bool in_battle = true;
    // By default the enemy just waits, which keeps its own hits and spells out of the facts a test
    // counts.
    std::vector<Id> enemy_actions = {ContentHarness::WAIT};
    // More content of the test's own, before the battle makes the engine.
    std::function<void(Mage&)> prepare = {};
  };
  // Registers spells, stats and fillers, then calls prepare, and only then starts the battle or
  // the game. Talents come last, the ones under test before the fillers, so counts are complete
  // once the constructor returns but not while a talent under test is being acquired.
  explicit Mage(const Setup& setup) {
    spell(SPELL, 2);
    spell(OTHER_SPELL, 2);
    spell(LONG_SPELL, 3);
    h.player_stats.set("talent_slots", 99);
    h.player_stats.set("mp_max", 1000);
    for (const auto& [stat, value] : setup.stats) h.player_stats.set(stat, value);
    h.enemy_actions = setup.enemy_actions;
    std::vector<Id> talents = setup.talents;
    // One running index serves both kinds, which keeps the ids distinct. With 2 magic and 1 UR
    // filler, numbers 0 and 1 carry the magic tag and number 2 has the UR quality without the tag.
    for (size_t i = 0; i < setup.magic_fillers + setup.ur_fillers; ++i) {
      const Id id("test.filler." + std::to_string(i));
      auto& filler = h.fixture().scripted(id);
      if (i < setup.magic_fillers)
        filler.tags = {MAGIC};
      else
        filler.quality = Quality::UR;
      talents.push_back(id);
    }
    // Comes after the default spells are registered, so a test can take one of them again and give
    // it more behavior before it is used.
    if (setup.prepare) setup.prepare(*this);
    if (setup.in_battle)
      h.battle();
    else
      h.start();
    for (Id talent : talents) h.acquire(talent);
  }
  // Returns the action itself so that a caller can go on changing it, as the test of the removed
  // repeat does with its extra effects.
  fixtures::SureHitAction& spell(Id id, int64_t cooldown) {
    fixtures::SureHitAction& made = h.action(id, 100);
    made.category = Category::MAGIC;
    made.mp_cost = 20;
    made.cooldown_turns = cooldown;
    return made;
  }
  InstanceRef held(Id talent, Id owner = PLAYER) { return h.engine().state.find_owned(owner, talent); }
  // Null covers two situations: the talent is not held, or it never wrote the key. The pointer
  // leads into the stored progress, so the tests ask for it anew after each command.
  const Value* stored(Id talent, const char* key, Id owner = PLAYER) {
    const InstanceRef instance = held(talent, owner);
    return instance ? instance->progress.find(Id(key)) : nullptr;
  }
  // A missing or non-numeric value reads as 0, so a result of 0 does not tell an emptied counter
  // from one never written. Tests that need this difference use stored().
  double rest(Id talent, const char* key, Id owner = PLAYER) {
    const Value* value = stored(talent, key, owner);
    return value && value->is_number() ? value->as_real() : 0.0;
  }
  // Edits the instance directly instead of running an effect, so it publishes nothing and leaves
  // the last command's facts alone. The talent must be held.
  void store(Id talent, const char* key, Value value) {
    held(talent)->edit_progress().set(Id(key), std::move(value));
  }
  double stat(const char* name) { return h.stat(PLAYER, Id(name)); }
  // Timers store the spin at which they are ready again, so tests read this count just before the
  // hit and add the length to it.
  int64_t spin_count() { return h.engine().state.clock.current(GameClock::Unit::SPIN); }
  // The last command's facts of the kind about the action.
  size_t uses(Id action) {
    size_t count = 0;
    for (const FactRef& fact : h.facts(GameFact::ACTION_USED)) count += fact->subject.action_id() == action;
    return count;
  }
  // Looks only at the last command. A fact without a status id is passed over, since the lookup is
  // tested before the value is read.
  size_t applied(Id status) {
    size_t count = 0;
    for (const FactRef& fact : h.facts(GameFact::STATUS_APPLIED))
      count += fact->data.find(Id("status_id")) && fact->data.at("status_id").as_id() == status;
    return count;
  }
  ContentHarness h;
};

Dict payment(Id actor, double mp) {
  return Dict{{"actor_id", actor}, {"paid", Dict{{"mp", mp}}}, {"reason", "action"}};
}
Dict loss(Id actor, double mp) {
  return Dict{{"actor_id", actor}, {"target_id", actor}, {"resource", "mp"}, {"actual", mp}};
}
// The resource is a parameter so that the same amount can be offered as HP, which the talents
// counting mana must ignore.
Dict recovery(Id actor, double amount, const char* resource = "mp") {
  return Dict{{"actor_id", actor}, {"target_id", actor}, {"resource", resource}, {"actual", amount}};
}

// Adds one fact to a known stored amount, then checks the growth and the remainder together. The
// two belong to one calculation: whole thresholds are taken out and answered, and what is left has
// to stay for the next fact.
TEST(MagicRare, ManaSpentAndRegainedCountsTowardEachThreshold) {
  struct Case {
    const char* name;
    const char* talent;
    Id kind;
    Dict data;
    StatMap stats;
    size_t fillers;  // plain magic talents beside it
    double stored;
    const char* key;
    // An empty string means no growth is expected; then neither the stat before nor the one after
    // is read.
    const char* grown;  // the stat that grows, if any
    double growth;
    double rest;
  };
  // T18's threshold is the sum of these two, here 100. Its growth raises intelligence and with it
  // the sum, yet 250 MP still counts as two crossings with 50 left, so both crossings of one
  // payment use the sum from before the growth.
  const StatMap sum_100 = {{"strength", 40}, {"intelligence", 60}};
  // T18 grows by 3 × C per crossing: 6 for two at C = 1, 9 for one at C = 3. T147 needs 500 MP, so
  // 1200 gives 2 × (10 + 1) = 22 and keeps 200, while 499 + 1 just reaches it for 11. T284 takes
  // out 100 at a time, leaving 50 of 250.
  const Case cases[] = {
      {"T18: 2.5 thresholds in one payment, one grow by 2 × 3 × C, half a threshold kept", "T18",
       GameFact::COST_PAID, payment(PLAYER, 250), sum_100, 0, 0, "spent", "intelligence", 6, 50},
      {"T18: a loss of MP counts like a payment, at C = 3", "T18", GameFact::RESOURCE_LOST, loss(PLAYER, 100),
       sum_100, 2, 0, "spent", "intelligence", 9, 0},
      {"T18: a hair short", "T18", GameFact::COST_PAID, payment(PLAYER, 39.99), sum_100, 0, 60, "spent", "",
       0, 99.99},
      {"T18: strength and intelligence at 0 count nothing",
       "T18",
       GameFact::COST_PAID,
       payment(PLAYER, 250),
       {{"strength", 0}, {"intelligence", 0}},
       0,
       0,
       "spent",
       "",
       0,
       0},
      {"T18: another's payment", "T18", GameFact::COST_PAID, payment(ENEMY, 250), sum_100, 0, 0, "spent", "",
       0, 0},
      {"T147: 1200 regained at once, one grow by 2 × (10 + C), 200 kept",
       "T147",
       GameFact::RESOURCE_RECOVERED,
       recovery(PLAYER, 1200),
       {},
       0,
       0,
       "restored",
       "mp_max",
       22,
       200},
      {"T147: HP regained",
       "T147",
       GameFact::RESOURCE_RECOVERED,
       recovery(PLAYER, 1200, "hp"),
       {},
       0,
       0,
       "restored",
       "",
       0,
       0},
      {"T147: exactly the rest of a threshold",
       "T147",
       GameFact::RESOURCE_RECOVERED,
       recovery(PLAYER, 1),
       {},
       0,
       499,
       "restored",
       "mp_max",
       11,
       0},
      {"T284: 250 spent at C = 3 stores 50",
       "T284",
       GameFact::COST_PAID,
       payment(PLAYER, 250),
       {},
       2,
       0,
       "mana_spent",
       "",
       0,
       50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mage mage({.talents = {Id(c.talent)}, .stats = c.stats, .magic_fillers = c.fillers});
    if (c.stored > 0) mage.store(Id(c.talent), c.key, c.stored);
    const double before = *c.grown ? mage.stat(c.grown) : 0.0;
    // Taken before the fact as well as after it, so the planted amount has to survive a checkpoint
    // just as the computed one does.
    EXPECT_TRUE(checkpoint_round_trips(mage.h.engine()));
    mage.h.tell(c.kind, c.data);
    if (*c.grown) {
      EXPECT_NEAR(mage.stat(c.grown) - before, c.growth, 1e-9);
    }
    EXPECT_NEAR(mage.rest(Id(c.talent), c.key), c.rest, 1e-9);
    EXPECT_TRUE(checkpoint_round_trips(mage.h.engine()));
  }
}

// With C = 3, the 250 MP crosses 100 twice, and each crossing is worth C block, so a single status
// with 2 × 3 = 6 appears.
TEST(MagicRare, T284BuildsBlockFromTheManaOfTheBattleAlone) {
  Mage mage({.talents = {Id("T284")}, .magic_fillers = 2});
  const Id circles("status.talent.seven_circles");
  mage.h.tell(GameFact::COST_PAID, payment(PLAYER, 250));
  ASSERT_EQ(mage.applied(circles), 1u) << "one request for two crossings";
  EXPECT_DOUBLE_EQ(mage.h.status(PLAYER, circles)->progress.at("block").as_real(), 6.0);
  mage.h.tell(GameFact::COST_PAID, payment(ENEMY, 250));
  EXPECT_EQ(mage.applied(circles), 0u);
  // MP spent before a battle starts is dropped when it does.
  mage.h.win();
  mage.h.tell(GameFact::COST_PAID, payment(PLAYER, 90));
  // The 50 left from the first payment is still there after the win: 50 + 90 = 140, one threshold
  // is taken out and 40 stays.
  EXPECT_DOUBLE_EQ(mage.rest(Id("T284"), "mana_spent"), 40.0);
  // The start of the next battle clears the remainder, so mana from earlier does not bring the
  // first block of the new battle closer.
  mage.h.rematch();
  EXPECT_DOUBLE_EQ(mage.rest(Id("T284"), "mana_spent"), 0.0);
  EXPECT_TRUE(checkpoint_round_trips(mage.h.engine()));
}

// The recoveries gather on one status until a spell uses it: 30 + 12 = 42. The recovery of 0, the
// enemy's and the one of HP must each leave that sum as it is.
TEST(MagicRare, T166ChargesTheNextSpellWithEveryManaRegained) {
  Mage mage({.talents = {Id("T166")}});
  const Id charge("status.talent.crystal_charge");
  mage.h.tell(GameFact::RESOURCE_RECOVERED, recovery(PLAYER, 30));
  mage.h.tell(GameFact::RESOURCE_RECOVERED, recovery(PLAYER, 12));
  mage.h.tell(GameFact::RESOURCE_RECOVERED, recovery(PLAYER, 0));
  mage.h.tell(GameFact::RESOURCE_RECOVERED, recovery(ENEMY, 50));
  mage.h.tell(GameFact::RESOURCE_RECOVERED, recovery(PLAYER, 50, "hp"));
  ASSERT_NE(mage.h.status(PLAYER, charge), nullptr);
  EXPECT_DOUBLE_EQ(mage.h.status(PLAYER, charge)->progress.at("mana").as_real(), 42.0);
}

// T147's burst and T213's pursuit: a direct hit of the owner's at a ready
// timer fires and starts it; the next hits wait for it.
TEST(MagicRare, TheBurstAndThePursuitWaitForTheirTimers) {
  // Both talents follow the same course and differ in the key of the timer and its length in
  // spins.
  struct Case {
    const char* talent;
    const char* key;
    int64_t spins;
  };
  for (const Case& c : {Case{"T147", "burst", 6}, Case{"T213", "pursuit", 5}}) {
    SCOPED_TRACE(c.talent);
    Mage mage({.talents = {Id(c.talent)}, .stats = {{"intelligence", 40}}});
    const Id talent(c.talent);
    // Neither this hit nor the periodic one below may write the timer. Were it started here, the
    // owner's first direct hit would find it running and give nothing.
    mage.h.attack(ENEMY, PLAYER, sure_attack(10));
    EXPECT_EQ(mage.stored(talent, c.key), nullptr) << "the rival side's hit";
    mage.h.attack(PLAYER, ENEMY, sure_attack(10, "periodic"));
    EXPECT_EQ(mage.stored(talent, c.key), nullptr) << "not direct";
    const int64_t start = mage.spin_count();
    mage.h.attack(PLAYER, ENEMY, sure_attack(10));
    ASSERT_NE(mage.stored(talent, c.key), nullptr);
    // The timer stores an absolute spin and not a countdown: a hit at spin 10 would make T147
    // ready again at 16 and T213 at 15.
    EXPECT_EQ(mage.stored(talent, c.key)->as_dict().at("ready_at").as_int(), start + c.spins);
    if (talent == Id("T213")) {
      // 5 × intelligence (40, +30%) as additional magical damage (+35%),
      // which does not answer itself.
      EXPECT_EQ(mage.h.hits_on(ENEMY), (std::vector<double>{10, 5 * 52 * 1.35}));
    } else {
      EXPECT_NE(mage.h.status(PLAYER, Id("status.talent.flower_burst")), nullptr);
    }
    EXPECT_TRUE(checkpoint_round_trips(mage.h.engine()));
    mage.h.attack(PLAYER, ENEMY, sure_attack(10));
    // With the timer running, the hit stands alone. For T213 this means no second entry for the
    // pursuit.
    EXPECT_EQ(mage.h.hits_on(ENEMY), (std::vector<double>{10})) << "the same spin";
    // Stops one spin before the timer is ready. For T147 the clock then stands at start + 5 while
    // ready_at is start + 6, so the next hit must leave the stored value untouched.
    for (int64_t spin = 0; spin < c.spins - 1; ++spin) mage.h.spin();
    mage.h.attack(PLAYER, ENEMY, sure_attack(10));
    EXPECT_EQ(mage.stored(talent, c.key)->as_dict().at("ready_at").as_int(), start + c.spins)
        << "a spin short";
    mage.h.spin();
    mage.h.attack(PLAYER, ENEMY, sure_attack(10));
    // At exactly ready_at the talent fires again and counts from the current spin, which gives
    // start + 12 for T147 and start + 10 for T213.
    EXPECT_EQ(mage.stored(talent, c.key)->as_dict().at("ready_at").as_int(), start + 2 * c.spins);
  }
}

// The counter rises by one per spin and goes back to 0 when the spell is placed, so the value
// after three spins is 3 and the fourth both adds the status and clears it.
TEST(MagicRare, T211PutsASpellInTheBookEveryFourthSpinOfItsOwner) {
  Mage mage({.talents = {Id("T211")}});
  const Id book("status.talent.book_spell");
  for (int spin = 0; spin < 3; ++spin) mage.h.spin();
  EXPECT_EQ(mage.h.status(PLAYER, book), nullptr);
  EXPECT_DOUBLE_EQ(mage.rest(Id("T211"), "spins"), 3.0);
  EXPECT_TRUE(checkpoint_round_trips(mage.h.engine()));
  mage.h.spin();
  EXPECT_NE(mage.h.status(PLAYER, book), nullptr);
  EXPECT_DOUBLE_EQ(mage.rest(Id("T211"), "spins"), 0.0);
}

TEST(MagicRare, T212RefundsAWeakCastAndFixesTheNextRatio) {
  struct Case {
    const char* name;
    double ratio;
    Dict paid;
    // The amount that comes back. 0 still expects the fixing status, as a repeat that paid nothing
    // has nothing to refund but was weak all the same.
    double refund;  // -1: no status either
  };
  const Case cases[] = {
      {"exactly 1.0 refunds nothing", 1.0, Dict{{"mp", 20.0}}, -1},
      {"a hair below 1.0", 0.999, Dict{{"mp", 20.0}}, 20},
      {"a repeat that paid no MP still fixes the ratio", 0.6, Dict{}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mage mage({.talents = {Id("T212")}, .stats = {{"mp_max", 100}}});
    // Half of the maximum of 100, so the refund of 20 fits in whole. In a full pool it could not
    // be seen.
    mage.h.engine().state.player().mp = 50;
    mage.h.tell(GameFact::ACTION_FINISHED, Dict{{"actor_id", PLAYER},
                                                {"action_id", SPELL},
                                                {"action_category", "magic"},
                                                {"execution_damage_ratio", c.ratio},
                                                {"paid", c.paid}});
    // The -1 of a row without a refund is raised to 0 here, leaving the 50 as it was.
    EXPECT_DOUBLE_EQ(mage.h.mp(PLAYER), 50 + std::max(0.0, c.refund));
    EXPECT_EQ(mage.h.status(PLAYER, Id("status.talent.greed_fixed")) != nullptr, c.refund >= 0);
  }
  // Real casts: a fresh draw in [0.5, 1.88] each time, and 1.88 exactly after a weak one.
  Mage mage({.talents = {Id("T212")}});
  mage.h.land(SPELL);
  bool weak_seen = false;
  for (int cast = 0; cast < 12; ++cast) {
    // The spell has a cooldown of 2, so without clearing it the loop could not cast on successive
    // spins. Twelve casts of 20 MP stay well below the maximum of 1000.
    mage.h.engine().state.battle.cooldowns.set(SPELL, 0);
    // Read before the spin, because the status belongs to the cast about to happen; afterwards it
    // may be used up, or be a new one made by that very cast.
    const bool fixed = mage.h.status(PLAYER, Id("status.talent.greed_fixed")) != nullptr;
    mage.h.spin();
    const std::vector<FactRef> finished = mage.h.facts(GameFact::ACTION_FINISHED);
    ASSERT_FALSE(finished.empty());
    const double ratio = finished.front()->data.at("execution_damage_ratio").as_real();
    if (fixed) {
      EXPECT_DOUBLE_EQ(ratio, 1.88);
    } else {
      EXPECT_GE(ratio, 0.5);
      EXPECT_LE(ratio, 1.88);
    }
    weak_seen = weak_seen || ratio < 1.0;
  }
  // If no draw fell below 1.0, the loop would have shown nothing about what follows a weak cast,
  // so such a run counts as a failure.
  EXPECT_TRUE(weak_seen);
  EXPECT_TRUE(checkpoint_round_trips(mage.h.engine()));
}

// The cooldown cuts land on the owner's own table: an enemy holding the
// talent shortens its own spells, never the player's of the same id.
TEST(MagicRare, CooldownCutsActOnTheirOwnersTable) {
  struct Case {
    const char* name;
    const char* talent;
    Id owner;
    Id kind;
    Dict data;
    // How far the owner's two cooldowns must fall. The rival side's table is expected to stay at 3
    // in every row.
    int64_t cut_spell, cut_other;
    int64_t spell_from = 3, other_from = 3;  // the owner's cooldowns before
  };
  auto used = [](Id actor, Id action) {
    return Dict{{"actor_id", actor}, {"action_id", action}, {"action_category", "magic"}};
  };
  // T283 takes 1 off the owner's spells other than the one used. T171 takes 1 off all of them per
  // 100 MP regained, so 250 gives a cut of 2 and keeps 50, while 99 cuts nothing and stays stored.
  const Case cases[] = {
      {"T283 of the player: the other spell", "T283", PLAYER, GameFact::ACTION_USED, used(PLAYER, SPELL), 0,
       1},
      {"T283 of the enemy: its own other spell", "T283", ENEMY, GameFact::ACTION_USED, used(ENEMY, SPELL), 0,
       1},
      {"T283 of the enemy: the player's spell is not its own", "T283", ENEMY, GameFact::ACTION_USED,
       used(PLAYER, SPELL), 0, 0},
      {"T283: only the spell used cooling, nothing cut", "T283", PLAYER, GameFact::ACTION_USED,
       used(PLAYER, SPELL), 0, 0, 3, 0},
      {"T283: only the other spell cooling", "T283", PLAYER, GameFact::ACTION_USED, used(PLAYER, SPELL), 0, 1,
       0, 3},
      {"T171 of the player: 250 regained cuts every spell by 2", "T171", PLAYER, GameFact::RESOURCE_RECOVERED,
       recovery(PLAYER, 250), 2, 2},
      {"T171 of the enemy", "T171", ENEMY, GameFact::RESOURCE_RECOVERED, recovery(ENEMY, 250), 2, 2},
      {"T171: 99 regained", "T171", PLAYER, GameFact::RESOURCE_RECOVERED, recovery(PLAYER, 99), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts without the talent, which is handed to the row's owner further down. The enemy gets
    // both spells, so the same ids are present on both sides and a cut in the wrong table would be
    // visible.
    Mage mage({.talents = {}, .enemy_actions = {SPELL, OTHER_SPELL}});
    mage.h.land(SPELL);
    GameState& state = mage.h.engine().state;
    state.loadout = {SPELL, OTHER_SPELL};
    mage.h.fixture().own(OTHER_SPELL);
    // The loadout and the second spell were changed directly in the state, so the engine is
    // rebuilt from them before the talent arrives.
    mage.h.engine().rebuild();
    mage.h.acquire(Id(c.talent), c.owner);
    // References into the state and not copies, so the checks after the fact see what the talent
    // changed. The two are swapped when the enemy is the owner.
    CountMap& own = c.owner == PLAYER ? state.battle.cooldowns : state.battle.enemy_cooldowns;
    CountMap& other = c.owner == PLAYER ? state.battle.enemy_cooldowns : state.battle.cooldowns;
    own.set(SPELL, c.spell_from);
    own.set(OTHER_SPELL, c.other_from);
    for (Id spell : {SPELL, OTHER_SPELL}) other.set(spell, 3);
    mage.h.tell(c.kind, c.data);
    EXPECT_EQ(own.get(SPELL), c.spell_from - c.cut_spell);
    EXPECT_EQ(own.get(OTHER_SPELL), c.other_from - c.cut_other);
    EXPECT_EQ(other.get(SPELL), 3);
    EXPECT_EQ(other.get(OTHER_SPELL), 3);
    if (Id(c.talent) == Id("T171")) {
      EXPECT_NEAR(mage.rest(Id("T171"), "restored", c.owner), c.cut_spell > 0 ? 50 : 99, 1e-9);
    }
  }
}

// T15 repeats every spell once per UR talent held, without MP, and the
// repeats are neither repeated nor run within one task.
TEST(MagicRare, T15RepeatsSpellsOncePerUrTalentWithoutPayingMp) {
  struct Case {
    const char* name;
    size_t ur_fillers;
    size_t uses;
  };
  for (const Case& c : {Case{"T15 alone: twice", 0, 2}, Case{"with two more UR talents: four times", 2, 4}}) {
    SCOPED_TRACE(c.name);
    Mage mage({.talents = {Id("T15")}, .ur_fillers = c.ur_fillers});
    mage.h.land(SPELL);
    // Taken after the spell is set up and before the spin, so the difference covers just the cast
    // and its repeats.
    const double mp = mage.h.mp(PLAYER);
    mage.h.spin();
    EXPECT_EQ(mage.uses(SPELL), c.uses);
    EXPECT_DOUBLE_EQ(mp - mage.h.mp(PLAYER), 20.0) << "only the first execution pays";
    size_t repeats = 0;
    for (const FactRef& fact : mage.h.facts(GameFact::ACTION_USED))
      repeats += fact->subject.extra_execution();
    EXPECT_EQ(repeats, c.uses - 1);
    // Repeats count as casts too: two uses store 2 and four store 4, both short of the seventh,
    // which would empty the counter.
    EXPECT_DOUBLE_EQ(mage.rest(Id("T15"), "casts"), static_cast<double>(c.uses));
    // Repeats of a cooling action do nothing, so a cooldown set after the first execution would
    // cut the series short. It has to be running once the series is over.
    EXPECT_GT(mage.h.engine().state.battle.cooldowns.get(SPELL), 0) << "the cooldown after the repeats";
  }
  {
    SCOPED_TRACE("the seventh use weakens the next hit and stores 0");
    Mage mage({.talents = {Id("T15")}});
    // With 5 stored, the cast makes the sixth use and its one repeat the seventh, so the repeat is
    // the one that applies the status and empties the counter.
    mage.store(Id("T15"), "casts", 5.0);
    mage.h.land(SPELL);
    mage.h.spin();
    EXPECT_EQ(mage.applied(Id("status.talent.weaken_next_hit")), 1u);
    EXPECT_DOUBLE_EQ(mage.rest(Id("T15"), "casts"), 0.0);
  }
  {
    SCOPED_TRACE("many repeats: never two executions in one task");
    // Thirty fillers and T15 itself make 31 repeats, so 32 executions are expected in total.
    Mage mage({.talents = {Id("T15")}, .ur_fillers = 30});
    mage.h.land(SPELL);
    GameEngine& engine = mage.h.engine();
    int64_t in_task = 0, most = 0, total = 0;
    [[maybe_unused]] const auto counting = engine.fact_published.connect([&](const FactRef& fact) {
      if (fact->kind == GameFact::ACTION_USED && fact->subject.action_id() == SPELL) ++in_task;
    });
    // Starts the spin on the engine directly, so that the loop below can drive its tasks one by
    // one instead of having the harness run them all.
    ASSERT_EQ(engine.spin(), Err::OK);
    while (engine.is_busy()) {
      // Handles one task per turn. The count is added to the total and cleared each time, so the
      // maximum is the number of executions within a single task; it has to be 1 even in a long
      // series.
      engine.pump(1);
      most = std::max(most, in_task);
      total += in_task;
      in_task = 0;
    }
    EXPECT_EQ(total, 32);
    EXPECT_EQ(most, 1);
    EXPECT_EQ(engine.error_message, "");
  }
}

// T15 rolls its pursuit only for its owner's spells, and a hit of C × intelligence follows a success.
TEST(MagicRare, T15RollsItsPursuitOnlyForItsOwnersSpells) {
  // Aims the action at the other side, so the same builder serves the owner's and the enemy's
  // facts.
  auto used = [](Id actor, const char* category) {
    return Dict{{"actor_id", actor},
                {"target_id", actor == PLAYER ? ENEMY : PLAYER},
                {"action_id", SPELL},
                {"action_category", category}};
  };
  struct Case {
    const char* name;
    Dict data;
    bool rolled;
  };
  const Case cases[] = {
      {"the owner's spell", used(PLAYER, "magic"), true},
      {"the owner's attack", used(PLAYER, "attack"), false},
      {"the enemy's spell", used(ENEMY, "magic"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mage mage({.talents = {Id("T15")}});
    const int64_t generator = mage.h.engine().rng.state();
    mage.h.tell(GameFact::ACTION_USED, c.data);
    // Comparing the generator's state reveals a roll even if it failed and left no hit. The cast
    // counter must move in exactly the same cases.
    EXPECT_EQ(mage.h.engine().rng.state() != generator, c.rolled);
    EXPECT_DOUBLE_EQ(mage.rest(Id("T15"), "casts"), c.rolled ? 1.0 : 0.0);
  }
  // A seed whose first roll succeeds: the pursuit hits for C × intelligence.
  for (int64_t seed = 1; seed < 200; ++seed) {
    Mage mage({.talents = {Id("T15")}, .stats = {{"intelligence", 50}}, .magic_fillers = 1});
    // Replaced after the mage is built, so draws made during setup do not matter and the pursuit's
    // roll starts from the chosen seed.
    mage.h.engine().rng = Rng(seed);
    mage.h.tell(GameFact::ACTION_USED, used(PLAYER, "magic"));
    const std::vector<double> hits = mage.h.hits_on(ENEMY);
    // No hit means this seed's roll failed; the search goes on with the next seed and a new mage.
    if (hits.empty()) continue;
    ASSERT_EQ(hits.size(), 1u);
    // One filler and T15 make C = 2, so the hit is 2 × 50 = 100. Its counter stands at 1 after
    // this fact, so the status of the seventh use must be absent.
    EXPECT_NEAR(hits.front(), 2 * 50, 1e-9);
    EXPECT_EQ(mage.applied(Id("status.talent.weaken_next_hit")), 0u);
    return;
  }
  FAIL() << "no seed gave the pursuit";
}

// The granted spell comes with T15 and goes with it.
TEST(MagicRare, TheGrantedSpellLeavesWithItsTalent) {
  for (const char* talent : {"T15", "T16"}) {
    SCOPED_TRACE(talent);
    const Id spell(std::string(talent) == "T15" ? "A06" : "A07");
    Mage mage({.talents = {Id(talent)}});
    EXPECT_NE(mage.h.engine().state.find_owned(PLAYER, spell), nullptr);
    mage.h.run({RuleEffect::remove(mage.held(Id(talent))->uid)});
    EXPECT_EQ(mage.h.engine().state.find_owned(PLAYER, spell), nullptr);
    EXPECT_TRUE(checkpoint_round_trips(mage.h.engine()));
  }
}

// A repeat whose action is gone, or cooling down by another's doing, does nothing.
TEST(MagicRare, ARepeatOfARemovedOrCoolingActionDoesNothing) {
  for (bool removed : {true, false}) {
    SCOPED_TRACE(removed ? "removed in its first execution" : "put on cooldown in its first execution");
    auto trouble = [removed](Mage& mage) {
      // The effects run later, during the cast, when this helper has already returned. The flag is
      // therefore captured by value, while the mage is captured by reference and has to outlive
      // the spin.
      mage.spell(SPELL, 2).extra = [&mage, removed] {
        const InstanceRef owned = mage.h.engine().state.find_owned(PLAYER, SPELL);
        // Covers an execution in which the spell is no longer owned, so its uid is not read from a
        // null instance.
        if (!owned) return EffectList{};
        if (removed) return EffectList{RuleEffect::remove(owned->uid)};
        return EffectList{RuleEffect::change_cooldown(SPELL, 5, PLAYER)};
      };
    };
    Mage mage({.talents = {Id("T15")}, .prepare = trouble});
    mage.h.land(SPELL);
    GameEngine& engine = mage.h.engine();
    mage.h.spin();
    // One use means the repeat T15 had lined up was dropped, and the checks after it show that
    // this happened without an error in the engine.
    EXPECT_EQ(mage.uses(SPELL), 1u);
    EXPECT_EQ(engine.error_message, "");
    EXPECT_FALSE(engine.is_failed());
    EXPECT_TRUE(checkpoint_round_trips(engine));
  }
}

// The cost equals the magic count, 1 MP at C = 1 and 3 at C = 3. The block rises from 22 to 26
// between them, which is 2 for each count.
TEST(MagicRare, T284MakesFixedBlockDefenseCostManaAndBlockMore) {
  struct Case {
    const char* name;
    size_t fillers;
    double cost, block;
  };
  const Id guard("status.action.guard");
  for (const Case& c : {Case{"C = 1", 0, 1, 22}, Case{"C = 3", 2, 3, 26}}) {
    SCOPED_TRACE(c.name);
    auto wall = [](Mage& mage) {
      fixtures::SureHitAction& made = mage.h.action(Id("test.wall"), 0);
      made.category = Category::DEFENSE;
      // This feature together with the defense category is what T284 looks for. With either of the
      // two missing it leaves the action alone.
      made.action_features = {Id("fixed_block")};
      // The block comes from a status the action applies, so T284 has to raise it while the status
      // is applied, a different moment from the one at which it raises the cost.
      made.extra = [] {
        return EffectList{RuleEffect::status(Id("status.action.guard"), PLAYER, Id("guard"))};
      };
    };
    Mage mage({.talents = {Id("T284")}, .magic_fillers = c.fillers, .prepare = wall});
    mage.h.land(Id("test.wall"));
    const double mp = mage.h.mp(PLAYER);
    // Measured before the spin so that the comparison shows the block of the status alone, without
    // what the player already has.
    const double physical = mage.stat("physical_block_flat");
    mage.h.keep_chain_open();
    mage.h.spin();
    EXPECT_DOUBLE_EQ(mp - mage.h.mp(PLAYER), c.cost);
    ASSERT_NE(mage.h.status(PLAYER, guard), nullptr);
    EXPECT_DOUBLE_EQ(mage.stat("physical_block_flat") - physical, c.block);
  }
}

// The first part changes the loadout and compares a plain hit; the second tells finished actions
// and reads the carried damage. Both use the same mage, so the loadout is set anew for each case.
TEST(MagicRare, T263CarriesEachKindsDamageIntoTheOtherAndNeedsBothKindsForItsTerm) {
  Mage mage({.talents = {Id("T263")}});
  const Id strike = ContentHarness::STRIKE;
  struct Case {
    const char* name;
    std::vector<Id> loadout;
    double hit;  // of the strike's 100
  };
  for (const Case& c :
       {Case{"attacks only", {strike}, 100}, Case{"attacks and spells", {strike, SPELL}, 199}}) {
    SCOPED_TRACE(c.name);
    mage.h.land(strike);
    mage.h.fixture().own(SPELL);
    // The spell is owned in both cases, and only the loadout differs. This shows that the term
    // depends on the kinds equipped and not on those owned.
    mage.h.engine().state.loadout = c.loadout;
    mage.h.engine().rebuild();
    mage.h.attack(PLAYER, ENEMY, sure_attack(100));
    ASSERT_FALSE(mage.h.hits_on(ENEMY).empty());
    EXPECT_NEAR(mage.h.hits_on(ENEMY).front(), c.hit, 1e-9);
  }
  mage.h.tell(GameFact::ACTION_FINISHED,
              Dict{{"actor_id", PLAYER}, {"action_category", "defense"}, {"damage", 50.0}});
  // A finished defense must start neither direction, so the two counts are added and have to come
  // to 0.
  EXPECT_EQ(
      mage.applied(Id("status.talent.sword_to_magic")) + mage.applied(Id("status.talent.magic_to_sword")),
      0u);
  mage.h.tell(GameFact::ACTION_FINISHED,
              Dict{{"actor_id", PLAYER}, {"action_category", "attack"}, {"damage", 50.0}});
  mage.h.tell(GameFact::ACTION_FINISHED,
              Dict{{"actor_id", PLAYER}, {"action_category", "attack"}, {"damage", 70.0}});
  const EffectInstance* carried = mage.h.status(PLAYER, Id("status.talent.sword_to_magic"));
  ASSERT_NE(carried, nullptr);
  // The second attack overwrites the amount: 70 is kept, not 50 + 70 = 120.
  EXPECT_DOUBLE_EQ(carried->progress.at("damage").as_real(), 70.0) << "the later finish replaces it";
  mage.h.tell(GameFact::ACTION_FINISHED,
              Dict{{"actor_id", ENEMY}, {"action_category", "magic"}, {"damage", 9.0}});
  EXPECT_EQ(mage.h.status(PLAYER, Id("status.talent.magic_to_sword")), nullptr);
  EXPECT_TRUE(checkpoint_round_trips(mage.h.engine()));
}

// A rare magic talent made alone from its row, as the catalog makes it.
std::unique_ptr<ContentDefinition> rare_talent(const char* id) {
  DefinitionTable table;
  content::talents_magic::add_rare(table);
  return table.make(id);
}

// T16 is asked only about its owner's long spells, T284 only about defenses
// of the fixed-block feature: any other question is not set up for them.
TEST(MagicRare, T16AndT284AreAskedOnlyTheQuestionsTheyAnswer) {
  struct Case {
    const char* name;
    const char* talent;
    AdjustmentPhase phase;
    Query query;
    bool asked;
  };
  const Value fixed_block = Array{"fixed_block"};
  // T16 begins at a base cooldown of 3, so 2 is refused. T284 accepts the fixed-block defense both
  // for the cost and for the status, the two phases in which it changes the action.
  const Case cases[] = {
      {"T16: own long spell", "T16", AdjustmentPhase::DAMAGE,
       {{"actor_id", PLAYER}, {"action_category", "magic"}, {"base_cooldown", 3}}, true},
      {"T16: own short spell", "T16", AdjustmentPhase::DAMAGE,
       {{"actor_id", PLAYER}, {"action_category", "magic"}, {"base_cooldown", 2}}, false},
      {"T16: own long attack", "T16", AdjustmentPhase::DAMAGE,
       {{"actor_id", PLAYER}, {"action_category", "attack"}, {"base_cooldown", 3}}, false},
      {"T16: the enemy's long spell", "T16", AdjustmentPhase::DAMAGE,
       {{"actor_id", ENEMY}, {"action_category", "magic"}, {"base_cooldown", 3}}, false},
      {"T284: fixed-block defense, cost", "T284", AdjustmentPhase::COST,
       {{"action_category", "defense"}, {"action_features", fixed_block}}, true},
      {"T284: fixed-block defense, status", "T284", AdjustmentPhase::STATUS_APPLY,
       {{"action_category", "defense"}, {"action_features", fixed_block}}, true},
      {"T284: other defense", "T284", AdjustmentPhase::COST,
       {{"action_category", "defense"}, {"action_features", Array{"counter"}}}, false},
      {"T284: fixed-block attack", "T284", AdjustmentPhase::COST,
       {{"action_category", "attack"}, {"action_features", fixed_block}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rare_talent(c.talent)->may_answer(c.phase, AdjustmentQuestion{c.query, PLAYER, PLAYER}), c.asked);
  }
}

// The magic talents that hear hits, mana spent and spells are asked only
// about the facts they react to: their owner's direct hits while the timer is
// ready, mana their owner spent, their owner's (long, weak) spells, and the
// attacks and spells whose damage carries over.
TEST(MagicRare, TheTalentsHearingHitsManaAndSpellsMayReactOnlyToTheirOwn) {
  struct Case {
    const char* name;
    const char* talent;
    Id kind;
    Dict data;
    // The stored progress the talent is shown along with the fact; it matters for the rows with a
    // timer.
    Dict progress;
    bool hears;
  };
  // Both timers are put in one record, so the same value serves T147 and T213. Against the current
  // spin of 6 used below, ready_at 9 is still running, and ready_at 5 in the next record is over.
  const Dict running{{"burst", Dict{{"unit", static_cast<int64_t>(GameClock::Unit::SPIN)}, {"ready_at", 9}}},
                     {"pursuit", Dict{{"unit", static_cast<int64_t>(GameClock::Unit::SPIN)}, {"ready_at", 9}}}};
  const Dict done{{"burst", Dict{{"unit", static_cast<int64_t>(GameClock::Unit::SPIN)}, {"ready_at", 5}}},
                  {"pursuit", Dict{{"unit", static_cast<int64_t>(GameClock::Unit::SPIN)}, {"ready_at", 5}}}};
  const Dict own_hit{{"actor_id", PLAYER}, {"delivery", "direct"}};
  const Dict paid_mana{{"actor_id", PLAYER}, {"paid", Dict{{"mp", 12.0}}}};
  // It carries no damage ratio, so T212 must not hear it although it is the owner's spell; a
  // missing ratio is not taken for a weak one.
  const Dict long_spell{{"actor_id", PLAYER}, {"action_category", "magic"}, {"base_cooldown", 3}};
  const Dict own_attack{{"actor_id", PLAYER}, {"action_category", "attack"}};
  const Dict enemy_spell{{"actor_id", ENEMY}, {"action_category", "magic"}};
  const Dict weak_spell{{"actor_id", PLAYER}, {"action_category", "magic"}, {"execution_damage_ratio", 0.6}};
  const Case cases[] = {
      {"T213: own direct hit", "T213", GameFact::DAMAGE_DEALT, own_hit, {}, true},
      {"T213: own direct hit, timer done", "T213", GameFact::DAMAGE_DEALT, own_hit, done, true},
      {"T213: own direct hit, timer running", "T213", GameFact::DAMAGE_DEALT, own_hit, running, false},
      {"T213: own additional hit", "T213", GameFact::DAMAGE_DEALT, {{"actor_id", PLAYER}, {"delivery", "additional"}},
       {}, false},
      {"T213: the enemy's hit", "T213", GameFact::DAMAGE_DEALT, {{"actor_id", ENEMY}, {"delivery", "direct"}}, {},
       false},
      {"T147: own direct hit, timer running", "T147", GameFact::DAMAGE_DEALT, own_hit, running, false},
      {"T147: own direct hit, timer done", "T147", GameFact::DAMAGE_DEALT, own_hit, done, true},
      {"T18: mana paid", "T18", GameFact::COST_PAID, paid_mana, {}, true},
      {"T18: nothing paid", "T18", GameFact::COST_PAID, {{"actor_id", PLAYER}, {"paid", Dict{}}}, {}, false},
      {"T18: mana the enemy paid", "T18", GameFact::COST_PAID, {{"actor_id", ENEMY}, {"paid", Dict{{"mp", 12.0}}}},
       {}, false},
      {"T18: own long spell", "T18", GameFact::ACTION_USED, long_spell, {}, true},
      {"T18: own short spell", "T18", GameFact::ACTION_USED,
       {{"actor_id", PLAYER}, {"action_category", "magic"}, {"base_cooldown", 2}}, {}, false},
      {"T16: own long spell", "T16", GameFact::ACTION_USED, long_spell, {}, true},
      {"T16: own long attack", "T16", GameFact::ACTION_USED,
       {{"actor_id", PLAYER}, {"action_category", "attack"}, {"base_cooldown", 3}}, {}, false},
      {"T284: the battle begins", "T284", GameFact::BATTLE_STARTED, {}, {}, true},
      {"T284: mana paid", "T284", GameFact::COST_PAID, paid_mana, {}, true},
      {"T284: nothing paid", "T284", GameFact::COST_PAID, {{"actor_id", PLAYER}}, {}, false},
      {"T15: own spell", "T15", GameFact::ACTION_USED, long_spell, {}, true},
      {"T15: own attack", "T15", GameFact::ACTION_USED, own_attack, {}, false},
      {"T15: the enemy's spell", "T15", GameFact::ACTION_USED, enemy_spell, {}, false},
      {"T263: own attack", "T263", GameFact::ACTION_FINISHED, own_attack, {}, true},
      {"T263: own spell", "T263", GameFact::ACTION_FINISHED, long_spell, {}, true},
      {"T263: own defense", "T263", GameFact::ACTION_FINISHED,
       {{"actor_id", PLAYER}, {"action_category", "defense"}}, {}, false},
      {"T263: the enemy's spell", "T263", GameFact::ACTION_FINISHED, enemy_spell, {}, false},
      {"T212: own weak spell", "T212", GameFact::ACTION_FINISHED, weak_spell, {}, true},
      {"T212: own spell at the full ratio", "T212", GameFact::ACTION_FINISHED,
       {{"actor_id", PLAYER}, {"action_category", "magic"}, {"execution_damage_ratio", 1.0}}, {}, false},
      {"T212: own spell without a drawn ratio", "T212", GameFact::ACTION_FINISHED, long_spell, {}, false},
      {"T212: the enemy's weak spell", "T212", GameFact::ACTION_FINISHED,
       {{"actor_id", ENEMY}, {"action_category", "magic"}, {"execution_damage_ratio", 0.6}}, {}, false},
  };
  // Starts with all units at 0 and sets the spin count, which the timers name as their unit.
  RuleContext::ClockTicks ticks{};
  ticks[static_cast<size_t>(GameClock::Unit::SPIN)] = 6;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GameFact fact(c.kind, c.data);
    // Puts the question to a definition made for this row alone, so an earlier row cannot
    // influence the result.
    EXPECT_EQ(rare_talent(c.talent)->may_react(fact, FactQuestion{PLAYER, c.progress, ticks}), c.hears);
  }
}

// T16 and T18 answer spells of a base cooldown of 3, not of 2.
TEST(MagicRare, LongSpellsGrowIntelligenceAndShortOnesDoNot) {
  struct Case {
    const char* talent;
    Id spell;
    double growth;
  };
  const Case cases[] = {{"T18", LONG_SPELL, 1}, {"T18", SPELL, 0}, {"T16", LONG_SPELL, 2}, {"T16", SPELL, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.talent) + " / " + c.spell.str());
    // With an intelligence of 200, T18's mana threshold lies far above the 20 MP of one cast.
    // Growth from spent mana is thus kept out, and what remains is the growth for the long spell.
    Mage mage({.talents = {Id(c.talent)}, .stats = {{"intelligence", 200}}});
    mage.h.land(c.spell);
    const double before = mage.stat("intelligence");
    mage.h.spin();
    // A cast of the long spell gives 1 with T18 and 2 with T16; the spell with a cooldown of 2
    // gives nothing with either.
    EXPECT_NEAR(mage.stat("intelligence") - before, c.growth, 1e-9);
  }
}

TEST(MagicRare, T16AndT17StrengthenSpellsByGrowthsManaAndTheManaMaximum) {
  struct Case {
    const char* name;
    const char* talent;
    Id spell;
    StatMap stats;
    double hit;  // of the spell's 100
  };
  // At a maximum of 999, paying 20 leaves 979, and 10% of it makes a hit of 197.9. At 2000 the
  // flat part is 198, and the increase then applies to the sum: 298 × 1.3 = 387.4.
  const Case cases[] = {
      // 0.15 × (4 + 4 + 4) growth = +180% delivery damage.
      {"T16: a long spell", "T16", LONG_SPELL, {{"hp_max", 1000}}, 280},
      {"T16: a short spell", "T16", SPELL, {{"hp_max", 1000}}, 100},
      // 10% of the MP held (980 after paying 20), flat; no increase below 1000 MP maximum.
      {"T17 at an MP maximum of 999", "T17", SPELL, {{"mp_max", 999}}, 100 + 97.9},
      // 2000 MP maximum: +30% of (100 + 198).
      {"T17 at an MP maximum of 2000", "T17", SPELL, {{"mp_max", 2000}}, (100 + 198) * 1.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mage mage({.talents = {Id(c.talent)}, .stats = c.stats});
    // Filled up after the talents are in, from the evaluated maximum, because the expected hits of
    // T17 are computed from a full pool less the price of the spell.
    mage.h.engine().state.player().mp = mage.stat("mp_max");
    mage.h.land(c.spell);
    mage.h.spin();
    ASSERT_FALSE(mage.h.hits_on(ENEMY).empty());
    EXPECT_NEAR(mage.h.hits_on(ENEMY).front(), c.hit, 1e-6);
  }
}

// T17's bolt term: 10% of the MP held per magic talent, for the owner's own
// direct spells only, wherever the query holds its keys and whatever else it holds.
TEST(MagicRare, T17AddsItsBoltTermOnlyToTheOwnersDirectSpells) {
  const struct {
    const char* name;
    Query query;
    bool answers;
  } cases[] = {
      {"a direct spell, its keys after the rest",
       {{"is_attack", true}, {"target_id", ENEMY}, {"attack_index", 0}, {"actor_id", PLAYER},
        {"action_category", "magic"}, {"delivery", "direct"}},
       true},
      {"a direct spell, its keys first and reordered",
       {{"delivery", "direct"}, {"action_category", "magic"}, {"actor_id", PLAYER}, {"target_id", ENEMY}},
       true},
      {"an attack", {{"actor_id", PLAYER}, {"action_category", "attack"}, {"delivery", "direct"}}, false},
      {"a spell that is not direct",
       {{"actor_id", PLAYER}, {"action_category", "magic"}, {"delivery", "additional"}},
       false},
      {"a spell without a delivery", {{"actor_id", PLAYER}, {"action_category", "magic"}}, false},
      {"the enemy's spell", {{"actor_id", ENEMY}, {"action_category", "magic"}, {"delivery", "direct"}}, false},
      {"a category held as a number", {{"actor_id", PLAYER}, {"action_category", 3}, {"delivery", "direct"}},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Mage mage({.talents = {Id("T17")}, .magic_fillers = 2});
    mage.h.engine().state.player().mp = 500;
    // Asks the engine for the adjustments of one attack without performing it, so no hit, cost or
    // random draw affects the answer.
    const RuleAdjustments out = mage.h.engine().before(PLAYER, AdjustmentPhase::ATTACK, c.query, 100);
    // Also checks that the term comes as a single adjustment: the three magic talents raise its
    // amount, 0.1 × 500 × 3 = 150, and not the number of entries.
    ASSERT_EQ(out.size(), c.answers ? 1u : 0u);
    // 10% of 500 MP for each of three magic talents.
    if (c.answers) {
      EXPECT_NEAR(out.front().modifier.amount, 150, 1e-9);
    }
  }
}

// The rows with too few materials or without the weapon show that nothing is made and nothing is
// used up. T171 appears both as a product and as a material of T16.
TEST(MagicRare, TheRecipesInCombineTheirMaterials) {
  struct Case {
    const char* name;
    std::vector<Id> materials;
    bool weapon;
    Id product;
    bool made;
  };
  const Case cases[] = {
      {"recipe.T171 with a weapon", {Id("T283"), Id("T166")}, true, Id("T171"), true},
      {"recipe.T171 without", {Id("T283"), Id("T166")}, false, Id("T171"), false},
      {"recipe.T16", {Id("T211"), Id("T171")}, false, Id("T16"), true},
      {"recipe.T16 one short", {Id("T211")}, false, Id("T16"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    h.player_stats.set("talent_slots", 99);
    h.battle();
    for (Id material : c.materials) h.acquire(material);
    if (c.weapon) h.equip(Id("GW001"));
    // The materials are gathered during the battle, and the product is looked for after the win
    // and one further command that carries no effects.
    h.win();
    h.run({});
    EXPECT_EQ(h.engine().state.find_owned(PLAYER, c.product) != nullptr, c.made);
    for (Id material : c.materials)
      EXPECT_EQ(h.engine().state.find_owned(PLAYER, material) == nullptr, c.made);
  }
}

}  // namespace magic_rare
}  // namespace
}  // namespace wf
