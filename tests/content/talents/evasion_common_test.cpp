// The evasion talents of the common qualities: the terms each gives, which
// evaded attacks each answers and what it gains, the search entry's chance
// and the successes T98 counts, growth by steps, stage clears and evaded
// attacks of the owner's, the extra evasion of the owner's attacks, the
// replacement doll, the one-shot growth, and the lines they show.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/definitions/action_definition.h"
#include "model/definitions/content_registry.h"
#include "model/records/attack_request.h"
#include "model/records/content_instance.h"
#include "model/records/game_fact.h"
#include "model/records/query.h"
#include "model/records/rule_effect.h"
#include "platform/id.h"
#include "platform/value.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"

// Its own namespace: other talent tests of a unity batch name their tags too.
namespace wf::evasion_common_test {
namespace {

using namespace fixtures::harness;
using Category = ActionDefinition::Category;

// The same ids serve as filler tags going in and as the tags expected on search facts and in the
// draw's guarantees coming out.
const Id EVASION("evasion"), MAGIC("magic"), TRAVEL("travel");
const Id PENETRATION("status.talent.evasion_penetration"), DOLL("status.talent.replacement_doll");

// Plain talents of the test's own that carry one tag each.
struct Fillers {
  // Each filler adds one to the count of this tag, and the talent under test adds its own where it
  // carries the tag: one evasion filler beside T31 makes C(evasion) 2.
  Id tag;
  int count = 0;
};

// Base stats the terms add to.
const StatMap BASE = {{"evade_chance", 0.2}, {"agility", 10},      {"agility_growth", 1},
                      {"strength", 5},       {"intelligence", 7},  {"intelligence_growth", 2},
                      {"luck", 3},           {"mp_max_growth", 4}, {"strength_growth", 1},
                      {"damage", 1},         {"talent_slots", 99}};

// The owner of the talents beside plain talents, in a battle or out of one.
struct Dodger {
  using Prepare = std::function<void(ContentHarness&)>;
  // The order of the steps matters: stats and fillers are set up first, then prepare runs, then
  // the harness starts, and only then are talents acquired, so that they join a running state
  // whose stats and actions are already in place.
  explicit Dodger(const std::vector<Id>& talents, std::vector<Fillers> fillers = {}, bool in_battle = true,
                  const Prepare& prepare = {}) {
    // These are base values, so an expectation is a base from this table plus the talent's term:
    // luck 3 becomes 2 under T173.
    for (const auto& [stat, value] : BASE) h.player_stats.set(stat, value);
    std::vector<Id> held;
    // The tag is part of the prefix, so that two groups, such as evasion and travel in one case,
    // get separate ids.
    for (const Fillers& group : fillers)
      for (Id id : h.fillers(group.tag, size_t(group.count), "test.filler." + group.tag.str())) held.push_back(id);
    // Coming after the base stats and before the start, this can overwrite one of them, such as
    // evade_chance with 0, or put test actions into the loadout.
    if (prepare) prepare(h);
    if (in_battle) {
      h.battle();
    } else {
      h.start();
    }
    // Fillers are acquired ahead of the talents, so the tag counts beside a talent are complete
    // when it arrives. The 99 talent slots in the base stats leave room for them.
    for (Id talent : held) h.acquire(talent);
    for (Id talent : talents) h.acquire(talent);
  }
  // Gives null for a talent that is not held, which the T200 test relies on. The two progress
  // helpers below dereference the result, so they need a talent that is still held.
  InstanceRef held(Id talent) { return h.engine().state.find_owned(PLAYER, talent); }
  // A key that was not written yet reads as 0, so a counter that was reset and one that never
  // began look alike here.
  double progress(Id talent, const char* key) {
    const Value* value = held(talent)->progress.find(Id(key));
    return value && value->is_number() ? value->as_real() : 0.0;
  }
  // The value keeps the type the caller gives it: T150's stage count is passed as an integer, the
  // counters that can hold fractions as doubles.
  void set_progress(Id talent, const char* key, Value value) {
    h.run({RuleEffect::progress(held(talent)->uid, Id(key), std::move(value))});
  }
  double stat(const char* name) { return h.stat(PLAYER, Id(name)); }
  // Evaluates the stat from the base passed in, under a query of one key, so that a term limited
  // to one damage type or action category shows. The table of base stats plays no part:
  // action_capacity is not even in it.
  double scoped(const char* name, double base, const char* key, const char* value) {
    Query query;
    query.set(Id(key), Value(value));
    return h.engine().state.actor(PLAYER).stats.evaluate(Id(name), base, query, {}, false).result;
  }
  // The next search of the talent's key succeeds whatever its chance.
  void sure_search(Id talent, const char* key, Id tag) {
    // The draw record is found by the uid of the held instance and the search key, joined by a
    // slash. Its next chance is written as 1.0; callers write it anew before each success they
    // expect.
    h.engine().state.draw.prd.set(
        held(talent)->uid + "/" + key,
        Dict{{"failures", int64_t{200}}, {"base", 0.01}, {"next", 1.0}, {"tag", tag}});
  }
  // Counts the successes of the latest run only: a test that makes three in a loop still expects 1
  // after each pass.
  size_t successes() { return h.facts(GameFact::SEARCH_SUCCEEDED).size(); }
  ContentHarness h;
};

// An attack's resolution between two actors, evaded or not, of a delivery.
Dict resolved(Id from, Id to, bool evaded, const char* delivery = "direct") {
  // Hit is derived as the opposite of evaded, so a fact built here cannot claim both.
  return Dict{
      {"actor_id", from}, {"target_id", to}, {"evaded", evaded}, {"hit", !evaded}, {"delivery", delivery}};
}

TEST(EvasionCommon, EachGivesItsTerms) {
  struct Case {
    const char* talent;
    const char* stat;
    double value;
  };
  // Each value is the base with the talent's term on it. Flat terms add, as in 0.2 + 0.05 = 0.25
  // for T31, and T95 multiplies, 1 × 1.15. T98's 25 is 5 + 20, and T354's agility is 10 + 50.
  const Case cases[] = {
      {"T31", "evade_chance", 0.25},   {"T94", "evade_chance", 0.25},        {"T94", "agility_growth", 1.5},
      {"T95", "agility_growth", 1.15}, {"T95", "evade_chance", 0.25},        {"T98", "strength", 25},
      {"T172", "evade_chance", 0.25},  {"T173", "intelligence_growth", 2.5}, {"T173", "luck", 2},
      {"T292", "evade_chance", 0.25},  {"T96", "evade_chance", 0.27},        {"T97", "agility_growth", 3},
      {"T97", "evade_chance", 0.27},   {"T99", "intelligence_growth", 3.5},  {"T150", "evade_chance", 0.27},
      {"T150", "mp_max_growth", 24},   {"T293", "agility_growth", 2.5},      {"T295", "evade_chance", 0.27},
      {"T354", "agility", 60},         {"T354", "evade_chance", 0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.talent) + " " + c.stat);
    // A new owner for each row keeps the terms of one talent out of the next reading. No battle is
    // started, so the terms have to hold outside of one.
    Dodger d({Id(c.talent)}, {}, false);
    EXPECT_NEAR(d.stat(c.stat), c.value, 1e-9);
  }
  // Scoped terms: T99's magical damage, T354's capacity of defense actions.
  Dodger mage({Id("T99"), Id("T354")}, {}, false);
  // T99's half more applies under the magical query alone: 1 becomes 1.5, while the physical query
  // leaves 1 as it was.
  EXPECT_NEAR(mage.scoped("damage", 1, "damage_type", "magical"), 1.5, 1e-9);
  EXPECT_NEAR(mage.scoped("damage", 1, "damage_type", "physical"), 1, 1e-9);
  // T354 takes one from the 2 of a defense action and nothing from an attack action.
  EXPECT_NEAR(mage.scoped("action_capacity", 2, "action_category", "defense"), 1, 1e-9);
  EXPECT_NEAR(mage.scoped("action_capacity", 2, "action_category", "attack"), 2, 1e-9);
}

// Which attack resolutions each answers: a dodge of another's direct attack,
// and for the search entry every evasion between the owner and another.
TEST(EvasionCommon, EachAnswersTheEvadedAttacksItsRuleNames) {
  const Id guard("test.guard"), spell("test.spell");
  // One talent, the companions it needs to react, and the one number that shows its reaction.
  // Every reading is run against every attack below.
  struct Reading {
    const char* talent;
    std::vector<Fillers> fillers;
    std::function<double(Dodger&)> read;
    double answered;  // the reading after one answered fact
  };
  // Worked values: MP starts at 50 and the maximum is 100 + 5 × 7 = 135, so T173 gives 1.35. T354
  // counts itself and two fillers, so its 60 agility gains 3. T295 takes a cooldown from 3 to 2.
  // T99 with three fillers stands at its tier of four.
  const Reading readings[] = {
      {"T31", {}, [](Dodger& d) { return static_cast<double>(d.h.searches().size()); }, 1},
      // 1% of the MP maximum, 100 and 5 for each point of intelligence.
      {"T173", {}, [](Dodger& d) { return d.h.mp(PLAYER); }, 51.35},
      {"T292",
       {},
       [](Dodger& d) { return static_cast<double>(d.h.statuses(PLAYER, PENETRATION).size()); },
       1},
      // Level 1 × C(evasion) 3.
      {"T354", {{EVASION, 2}}, [](Dodger& d) { return d.stat("agility"); }, 63},
      {"T295",
       {},
       [guard](Dodger& d) { return static_cast<double>(d.h.engine().state.battle.cooldowns.get(guard)); },
       2},
      // From the tier: a miss counted toward ten.
      {"T99", {{EVASION, 3}}, [](Dodger& d) { return d.progress(Id("T99"), "misses"); }, 1},
  };
  struct Attack {
    const char* name;
    Dict fact;
    std::vector<const char*> answered_by;
  };
  // The rows vary direction, outcome and delivery. The attack on itself separates two rules: T31
  // wants another actor on the other side, while T99 asks only that the owner's direct attack was
  // evaded.
  const Attack attacks[] = {
      {"the enemy's direct attack dodged",
       resolved(ENEMY, PLAYER, true),
       {"T31", "T173", "T292", "T354", "T295"}},
      {"the enemy's direct attack hit", resolved(ENEMY, PLAYER, false), {}},
      {"the enemy's periodic attack dodged", resolved(ENEMY, PLAYER, true, "periodic"), {"T31"}},
      {"the owner's direct attack evaded", resolved(PLAYER, ENEMY, true), {"T31", "T99"}},
      {"the owner's periodic attack evaded", resolved(PLAYER, ENEMY, true, "periodic"), {"T31"}},
      {"the owner's attack on itself evaded", resolved(PLAYER, PLAYER, true), {"T99"}},
  };
  for (const Reading& r : readings) {
    for (const Attack& a : attacks) {
      SCOPED_TRACE(std::string(r.talent) + ": " + a.name);
      // Both actions must be in the loadout before the battle starts. The guard is of the defense
      // category T295 looks for, and the spell is the control that it must leave alone.
      Dodger d({Id(r.talent)}, r.fillers, true, [&](ContentHarness& h) {
        h.action(guard).category = Category::DEFENSE;
        h.action(spell).category = Category::MAGIC;
        h.loadout = {guard, spell};
      });
      // Well below the maximum of 135, so that T173's recovery is not cut off at the top.
      d.h.engine().state.actor(PLAYER).mp = 50;
      // Both actions get the same cooldown of 3, so a difference afterwards can come only from the
      // category.
      d.h.run(
          {RuleEffect::cooldown_at_least(guard, 3, PLAYER), RuleEffect::cooldown_at_least(spell, 3, PLAYER)});
      // Taken after the setup, because a talent that does not answer must leave its own starting
      // value, which is 50 for MP and 3 for the cooldown rather than 0.
      const double before = r.read(d);
      d.h.tell(GameFact::ATTACK_RESOLVED, a.fact);
      bool answers = false;
      // One side is made a string so that the comparison is of the characters and not of two
      // pointers.
      for (const char* id : a.answered_by) answers = answers || std::string(id) == r.talent;
      EXPECT_NEAR(r.read(d), answers ? r.answered : before, 1e-9);
      // Only defense actions cool faster.
      EXPECT_EQ(d.h.engine().state.battle.cooldowns.get(spell), 3);
    }
  }
}

TEST(EvasionCommon, T354GrowsAgilityByItsOwnersLevel) {
  Dodger d({Id("T354")}, {{EVASION, 4}});
  // The level is changed after the battle began, so the rebuild on the next line is needed before
  // the fact is told.
  d.h.engine().state.level = 10;
  d.h.engine().rebuild();
  d.h.tell(GameFact::ATTACK_RESOLVED, resolved(ENEMY, PLAYER, true));
  // Four fillers and T354 itself make C(evasion) 5, times level 10 is 50, on top of 10 + 50
  // agility.
  EXPECT_NEAR(d.stat("agility"), 60 + 50, 1e-9);
}

TEST(EvasionCommon, T295LeavesDefenseActionsThatAreNotCoolingAlone) {
  const Id guard("test.guard"), ward("test.ward");
  Dodger d({Id("T295")}, {}, true, [&](ContentHarness& h) {
    h.action(guard).category = Category::DEFENSE;
    h.action(ward).category = Category::DEFENSE;
    h.loadout = {guard, ward};
  });
  // Only the ward is cooling, with one turn left. The guard stays at 0 and must not fall to -1.
  d.h.run({RuleEffect::cooldown_at_least(ward, 1, PLAYER)});
  d.h.tell(GameFact::ATTACK_RESOLVED, resolved(ENEMY, PLAYER, true));
  EXPECT_EQ(d.h.engine().state.battle.cooldowns.get(guard), 0);
  EXPECT_EQ(d.h.engine().state.battle.cooldowns.get(ward), 0);
  // One fact for the ward, which went from 1 to 0. The guard was ready all along, so it has no end
  // to report.
  EXPECT_TRUE(d.h.facts(GameFact::COOLDOWN_ENDED).size() == 1u);
}

TEST(EvasionCommon, TheStatusesRefreshAndNeverStack) {
  Dodger d({Id("T292"), Id("T293")});
  // The first pass creates both statuses, and the second finds them present and must still leave
  // one of each.
  for (int i = 0; i < 2; ++i) {
    d.h.tell(GameFact::ATTACK_RESOLVED, resolved(ENEMY, PLAYER, true));
    // T293 listens to the damage fact and not to the resolution, so its doll needs this second
    // fact with some HP lost.
    d.h.tell(GameFact::DAMAGE_DEALT,
             Dict{{"actor_id", ENEMY}, {"target_id", PLAYER}, {"delivery", "direct"}, {"hp_loss", 5.0}});
    EXPECT_EQ(d.h.statuses(PLAYER, PENETRATION).size(), 1u);
    EXPECT_EQ(d.h.statuses(PLAYER, DOLL).size(), 1u);
  }
  EXPECT_TRUE(checkpoint_round_trips(d.h.engine()));
}

TEST(EvasionCommon, T293LeavesADollOnlyForAnEnemysDirectHitThatTookHp) {
  struct Case {
    const char* name;
    Id from;
    const char* delivery;
    double hp_loss;
    bool doll;
  };
  // The first row meets every condition with the smallest loss used here. Each row after it breaks
  // one condition: HP lost, direct delivery, or an attacker other than the owner. The rejected
  // losses of 40 show that size does not make up for the delivery.
  const Case cases[] = {
      {"a direct hit of 1", ENEMY, "direct", 1, true},
      {"fully absorbed", ENEMY, "direct", 0, false},
      {"periodic damage", ENEMY, "periodic", 40, false},
      {"a counter", ENEMY, "counter", 40, false},
      {"the owner's own hit on itself", PLAYER, "direct", 40, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dodger d({Id("T293")});
    d.h.tell(
        GameFact::DAMAGE_DEALT,
        Dict{{"actor_id", c.from}, {"target_id", PLAYER}, {"delivery", c.delivery}, {"hp_loss", c.hp_loss}});
    EXPECT_EQ(d.h.statuses(PLAYER, DOLL).size(), c.doll ? 1u : 0u);
  }
}

TEST(EvasionCommon, T31SearchesAtItsChanceUnderItsKey) {
  // C(evasion) 2, evade chance 0.25: 3 + 1 + 2.5 percent.
  Dodger d({Id("T31")}, {{EVASION, 1}});
  d.h.tell(GameFact::ATTACK_RESOLVED, resolved(ENEMY, PLAYER, true));
  const std::vector<FactRef> made = d.h.searches();
  // Stops the test here if there was no search, since the lines below index the first one.
  ASSERT_EQ(made.size(), 1u);
  // This key is also the second half of the draw record's name, so the forced success further down
  // depends on it.
  EXPECT_EQ(made[0]->data.at("key").as_id(), Id("evasion_search"));
  EXPECT_EQ(made[0]->data.at("tag").as_id(), EVASION);
  // 0.03 + 0.005 × 2 + 0.1 × 0.25 = 0.065. The 0.25 is the owner's total evade chance, T31's own
  // 5% included.
  EXPECT_NEAR(made[0]->data.at("probability").as_real(), 0.065, 1e-9);
  // A success puts an evasion talent into the next draw.
  d.sure_search(Id("T31"), "evasion_search", EVASION);
  // This time the owner's attack is the evaded one, so the test covers both directions that start
  // a search.
  d.h.tell(GameFact::ATTACK_RESOLVED, resolved(PLAYER, ENEMY, true));
  ASSERT_EQ(d.successes(), 1u);
  EXPECT_EQ(d.h.engine().state.draw.guarantees, std::vector<Id>{EVASION});
}

// T98 counts successes of T31's search alone, its own trigger's or one that
// other content invoked, and only while T31 is held.
TEST(EvasionCommon, T98GrowsStrengthOnEveryThirdSuccessOfTheHeldEntry) {
  struct Case {
    const char* name;
    // Not read by the loop: all rows hold T31, and its loss is covered by the next test.
    bool entry_held;
    bool invoked;
    // Progress the counter starts from. With 0 nothing is written, so those rows also cover a
    // counter that has no key yet.
    double stored;
    int successes;
    double strength, rest;
  };
  // C(evasion) 2: 5 × 2 strength a crossing, beside T98's own 20.
  const Case cases[] = {
      {"two successes", true, false, 0, 2, 25, 2},
      {"the third", true, false, 0, 3, 35, 0},
      {"invoked from 2", true, true, 2, 1, 35, 0},
      {"from 1.9, a hair short", true, false, 1.9, 1, 25, 2.9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dodger d({Id("T31"), Id("T98")});
    if (c.stored > 0) d.set_progress(Id("T98"), "searches", c.stored);
    for (int i = 0; i < c.successes; ++i) {
      // Renewed on every pass, since each one has to succeed for the count to be exact.
      d.sure_search(Id("T31"), "evasion_search", EVASION);
      if (c.invoked) {
        EffectRef invoked = RuleEffect::invoke_search(Id("T31"));
        // The effect has to name the player as its actor, because it is run straight from the test
        // and no talent of the player's issues it.
        invoked->actor_id = PLAYER;
        d.h.run({invoked});
      } else {
        d.h.tell(GameFact::ATTACK_RESOLVED, resolved(PLAYER, ENEMY, true));
      }
      // Without a success in this very pass, the counter checks below would say nothing about T98.
      ASSERT_EQ(d.successes(), 1u);
    }
    EXPECT_NEAR(d.stat("strength"), c.strength, 1e-9);
    EXPECT_NEAR(d.progress(Id("T98"), "searches"), c.rest, 1e-9);
    EXPECT_TRUE(checkpoint_round_trips(d.h.engine()));
  }
}

TEST(EvasionCommon, T98IgnoresOtherSourcesAndTheEntryOnceItIsGone) {
  Dodger d({Id("T31"), Id("T98"), Id("T13")});
  // One short of the three needed, so a single success counted by mistake would show both in the
  // counter and as a gain of strength.
  d.set_progress(Id("T98"), "searches", 2.0);
  d.sure_search(Id("T13"), "mana_search", MAGIC);
  EffectRef other = RuleEffect::invoke_search(Id("T13"));
  other->actor_id = PLAYER;
  d.h.run({other});
  // Proves that T13's search did succeed, so the unchanged counter means that T98 ignored it.
  ASSERT_EQ(d.successes(), 1u);
  EXPECT_NEAR(d.progress(Id("T98"), "searches"), 2, 1e-9);
  // A success of the entry reported after it was lost counts for nothing.
  d.h.run({RuleEffect::remove(d.held(Id("T31"))->uid)});
  // Tag and key match the entry's own search exactly. What is missing is T31 itself, and that
  // alone must stop the count.
  d.h.tell(GameFact::SEARCH_SUCCEEDED, Dict{{"tag", EVASION}, {"key", "evasion_search"}});
  EXPECT_NEAR(d.progress(Id("T98"), "searches"), 2, 1e-9);
  EXPECT_NEAR(d.stat("strength"), 25, 1e-9);
}

TEST(EvasionCommon, T172TakesAShareOfTheGoldAtEveryStageClear) {
  // With no gold there is nothing to lose, yet the evade chance still grows. From 250 a tenth is
  // taken and 225 remain.
  for (const double gold : {0.0, 250.0}) {
    SCOPED_TRACE(gold);
    Dodger d({Id("T172")}, {}, false);
    d.h.engine().state.player().gold = gold;
    d.h.tell(GameFact::STAGE_CLEARED, Dict{});
    EXPECT_NEAR(d.h.engine().state.player().gold, gold * 0.9, 1e-9);
    // 0.2 of the base, 0.05 of the talent's term and 0.01 for the one clear.
    EXPECT_NEAR(d.stat("evade_chance"), 0.26, 1e-9);
  }
}

TEST(EvasionCommon, T150PaysOutAtTheFirstNineStageClearsOnly) {
  Dodger d({Id("T150")}, {}, false);
  // Seven clears are written as a count only and bring no growth with them, so the sums below hold
  // just the payouts of the clears told here.
  d.set_progress(Id("T150"), "stages", int64_t{7});
  d.h.tell(GameFact::STAGE_CLEARED, Dict{});
  EXPECT_TRUE(checkpoint_round_trips(d.h.engine()));
  d.h.tell(GameFact::STAGE_CLEARED, Dict{});
  EXPECT_EQ(d.held(Id("T150"))->progress.at(Id("stages")), Value(int64_t{9}));
  // Two clears, the eighth and the ninth, at 0.3 each.
  EXPECT_NEAR(d.stat("strength_growth"), 1 - 0.6, 1e-9);
  EXPECT_NEAR(d.stat("mp_max_growth"), 4 + 20 + 30, 1e-9);
  // The tenth clear: the count stays at 9 and the growth does not move.
  d.h.tell(GameFact::STAGE_CLEARED, Dict{});
  EXPECT_EQ(d.held(Id("T150"))->progress.at(Id("stages")), Value(int64_t{9}));
  EXPECT_NEAR(d.stat("mp_max_growth"), 4 + 20 + 30, 1e-9);
}

TEST(EvasionCommon, T96GrowsOnEverySixthStepAtItsCycleRate) {
  struct Case {
    const char* name;
    std::vector<Fillers> fillers;
    double bonus;
    int steps;
    double agility, mp_max, rest;
  };
  // A step counts 1 plus the cycle bonus, so four steps at 1.5 make 6 and pay 30 agility.
  // C(evasion) 5 is below the tier, so MP stays at 100 + 5 × 7 = 135. At C(evasion) 6 it gains 10
  // × 2 for two travel talents, T96 itself being one.
  const Case cases[] = {
      // The MP maximum: 100 and 5 for each point of intelligence.
      {"five steps", {}, 0, 5, 10, 135, 5},
      {"the fourth step at 1.5, C(evasion) 5", {{EVASION, 4}}, 0.5, 4, 40, 135, 0},
      {"C(evasion) 6, travel 2", {{EVASION, 5}, {TRAVEL, 1}}, 0, 6, 40, 155, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dodger d({Id("T96")}, c.fillers, false,
             [&c](ContentHarness& h) { h.player_stats.set("advance_cycle_bonus", c.bonus); });
    for (int i = 0; i < c.steps; ++i) {
      // The steps go in one at a time, so the counter has to survive between runs and cross the
      // six on the last one.
      EffectRef step = RuleEffect::advance_journey_cycles(1);
      step->actor_id = PLAYER;
      d.h.run({step});
    }
    EXPECT_NEAR(d.stat("agility"), c.agility, 1e-9);
    EXPECT_NEAR(d.stat("mp_max"), c.mp_max, 1e-9);
    EXPECT_NEAR(d.progress(Id("T96"), "steps"), c.rest, 1e-9);
    EXPECT_TRUE(checkpoint_round_trips(d.h.engine()));
  }
}

// Below the tier nothing is counted; from it the stored count goes on.
TEST(EvasionCommon, T99CountsTheOwnersEvadedAttacksFromTheEvasionTier) {
  Dodger d({Id("T99")}, {{EVASION, 2}, {MAGIC, 1}});
  // Two fillers and T99 make C(evasion) 3, one below the tier. The half left in the count shows
  // later that the remainder is carried over.
  d.set_progress(Id("T99"), "misses", 8.5);
  d.h.tell(GameFact::ATTACK_RESOLVED, resolved(PLAYER, ENEMY, true));
  EXPECT_NEAR(d.progress(Id("T99"), "misses"), 8.5, 1e-9);
  // T94 is the fourth evasion talent, so the tier is reached in the middle of the test and the
  // stored 8.5 continues from there.
  d.h.acquire(Id("T94"));
  d.h.tell(GameFact::ATTACK_RESOLVED, resolved(PLAYER, ENEMY, true));
  EXPECT_NEAR(d.progress(Id("T99"), "misses"), 9.5, 1e-9);
  EXPECT_NEAR(d.stat("intelligence"), 7, 1e-9);
  d.h.tell(GameFact::ATTACK_RESOLVED, resolved(PLAYER, ENEMY, true));
  // 9.5 + 1 = 10.5 pays once at ten and keeps the 0.5, rather than starting again from zero.
  EXPECT_NEAR(d.progress(Id("T99"), "misses"), 0.5, 1e-9);
  // 10 × C(magic) 2.
  EXPECT_NEAR(d.stat("intelligence"), 27, 1e-9);
}

// The owner's direct attacks are evaded a tenth of the time against a target
// that never evades; attacks on the owner are not.
TEST(EvasionCommon, T99MakesTheOwnersDirectAttacksEvadedSometimes) {
  auto evaded = [](const std::vector<Id>& talents, Id from, Id to, const char* delivery) {
    // Without the owner's base evade chance, an evaded attack on the owner could come only from
    // T99 working in the wrong direction.
    Dodger d(talents, {}, true, [](ContentHarness& h) { h.player_stats.set("evade_chance", 0); });
    int count = 0;
    for (int i = 0; i < 400; ++i) {
      AttackRequest request(1);
      request.delivery = Id(delivery);
      d.h.attack(from, to, request);
      // The facts are read after each attack and summed here, as the harness gives those of the
      // latest run.
      for (const FactRef& fact : d.h.facts(GameFact::ATTACK_RESOLVED))
        count += fact->attack().evaded() ? 1 : 0;
    }
    return count;
  };
  const std::vector<Id> mage = {Id("T99")};
  // The baseline without talents shows that this enemy evades nothing by itself, so what is
  // counted next is due to T99.
  EXPECT_EQ(evaded({}, PLAYER, ENEMY, "direct"), 0);
  const int direct = evaded(mage, PLAYER, ENEMY, "direct");
  // At 10% of 400 attacks about 40 are expected, with a standard deviation of 6. The limits lie
  // more than three deviations away on either side.
  EXPECT_GT(direct, 20);
  EXPECT_LT(direct, 60);
  EXPECT_EQ(evaded(mage, ENEMY, PLAYER, "direct"), 0);
  EXPECT_EQ(evaded(mage, PLAYER, ENEMY, "periodic"), 0);
}

TEST(EvasionCommon, T200LeavesItsTermsForGoodAndGoes) {
  Dodger d({Id("T200")}, {}, false);
  // The instance is gone as soon as it was acquired, so the terms checked below must live on
  // without it.
  EXPECT_EQ(d.held(Id("T200")), nullptr);
  EXPECT_NEAR(d.stat("agility_growth"), 1.2, 1e-9);
  EXPECT_NEAR(d.scoped("damage", 1, "damage_type", "physical"), 1.25, 1e-9);
  EXPECT_NEAR(d.scoped("damage", 1, "damage_type", "magical"), 1, 1e-9);
  EXPECT_TRUE(checkpoint_round_trips(d.h.engine()));
  // The definition stays in the registry after the instance is gone, and its limits are read from
  // there.
  const ContentDefinition* talent = d.h.engine().registry.find(Id("T200"));
  ASSERT_NE(talent, nullptr);
  EXPECT_EQ(talent->acquisition_limit, 1);
  EXPECT_FALSE(talent->occupies_talent_slot);
}

TEST(EvasionCommon, LinesComeFromTheNumbers) {
  ContentHarness h;
  h.start();
  const ContentRegistry& registry = h.engine().registry;
  using Lines = std::vector<std::string>;
  // The lines are those of the bare definition with no holder, so counters show their start: [0/6]
  // for T96 and 0 payouts for T150. Adjacent literals join into one line, so a break in the middle
  // of a number is only layout.
  const std::pair<const char*, Lines> expected[] = {
      {"T31",
       {"1. 闪避率+5%。",
        "2. "
        "自己闪开他人的攻击，或自己的攻击被他人闪开时，触发一次闪避检定，几率（3%+0.5%×闪避天赋数+0."
        "1×闪避率）。",
        "3. 闪避检定每成功一次，有3%的几率预定组合「四季轮回」；持有「镜心止水」时，再有5%的几率预定组合「天衣无缝」，"
        "都于战斗之外的下一次结算时完成。"}},
      {"T94", {"1. 闪避率+5%。", "2. 敏捷成长+0.5。"}},
      {"T95", {"1. 敏捷成长+15%。", "2. 闪避率+5%。"}},
      {"T98", {"1. 力量+20。", "2. 持有「风中身影」时，它的闪避检定每成功3次，力量永久+（5×闪避天赋数）。"}},
      {"T172", {"1. 闪避率+5%。", "2. 每通过一关，失去当前金币的10%，闪避率永久+1%。"}},
      {"T173",
       {"1. 智力成长+0.5。", "2. 幸运降低1。", "3. 每闪开敌人的一次直接攻击，回复（1%MP上限）点MP。"}},
      {"T292", {"1. 闪避率+5%。", "2. 每闪开敌人的一次直接攻击，获得「闪刺」；再次闪避只刷新，不叠加。"}},
      {"T96",
       {"1. 闪避率+7%。", "2. 每前进6步，敏捷永久+30。",
        "3. 闪避天赋数达到6时，每前进6步，MP上限再永久+（10×旅行天赋数）。 [0/6]"}},
      {"T97", {"1. 敏捷成长+2。", "2. 闪避率+7%。"}},
      {"T99",
       {"1. 智力成长+1.5。", "2. 魔法伤害+50%。", "3. 自己的每次直接攻击，另有10%几率被目标闪开。",
        "4. 闪避天赋数达到4时，自己的直接攻击每被闪开10次，智力永久+（10×魔法天赋数）。"}},
      {"T150",
       {"1. 闪避率+7%。", "2. MP上限成长+20。",
        "3. 前9次通过一关时，力量成长永久降低0.3，MP上限成长永久+15。（已生效0次）"}},
      {"T200",
       {"1. 获得时，物理伤害永久+25%，敏捷成长永久+20%。",
        "2. 随后本天赋消失，不占天赋栏位，每次旅途只能获得一次。"}},
      {"T293",
       {"1. 敏捷成长+1.5。", "2. 每次受到敌人的直接攻击而损失HP，获得「替身」；已有时只刷新，不叠加。"}},
      {"T295", {"1. 闪避率+7%。", "2. 每闪开敌人的一次直接攻击，轮盘上每个正在冷却的防御行动冷却减少1转。"}},
      {"T354",
       {"1. 敏捷+50，闪避率+10%。", "2. 防御行动占用的容量减少1，但每个行动至少占用一份。",
        "3. 每闪开敌人的一次直接攻击，敏捷永久+（闪避天赋数×等级）。"}},
  };
  for (const auto& [id, lines] : expected) {
    const ContentDefinition* talent = registry.find(Id(id));
    ASSERT_NE(talent, nullptr) << id;
    // Compares whole lists, so a missing, extra or reordered line fails too.
    EXPECT_EQ(talent->description_text, lines) << id;
    EXPECT_EQ(talent->icon_path, "assets/ui/icons/wind.png") << id;
  }
}

}  // namespace
}  // namespace wf::evasion_common_test
