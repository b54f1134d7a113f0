// The blood talents of the lower qualities: the terms each gives, the search
// after won battles, the lifesteal that follows the HP missing (also of a
// maximum of 0 or less), the HP lost and recovered at the ends of spins and
// enemy actions, the blood debt of magical hits, the pool of overflowing
// recoveries, the permanent growths, and the lines they show.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "content/kit/hook_helpers.h"
#include "engine/actor_state.h"
#include "engine/game_engine.h"
#include "model/definitions/content_registry.h"
#include "model/records/content_instance.h"
#include "model/records/game_fact.h"
#include "model/records/query.h"
#include "model/records/rule_effect.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"
#include "support/rigged_rolls.h"

// Its own namespace: other talent tests of a unity batch name their tags too.
namespace wf::blood_common_test {
namespace {

using namespace fixtures::harness;
using fixtures::rigged_rolls;
using fixtures::SureHitAction;

// The two tags whose held counts the talents read. A tested talent carries its own tag, so a count
// C is the fillers plus one: three blood fillers beside T25 make C = 4.
const Id BLOOD("blood"), TRAVEL("travel");

// Plain talents of the test's own that carry one tag each.
struct Fillers {
  // The tag also goes into the filler ids, so groups of different tags in one setup keep apart. A
  // count of 0, the default, adds no filler.
  Id tag;
  size_t count = 0;
};

// An owner of the talents beside plain talents of the given tags, in battle
// (the harness's enemy waits) or outside one.
struct Bleeder {
  // Setup runs in a fixed order: starting stats, then the battle or the plain start, then fillers,
  // then the tested talents, and last the current HP and MP. A test that needs a stat in place
  // from the start has to pass it here, since the engine is already running once the constructor
  // returns.
  explicit Bleeder(const std::vector<Id>& talents, std::vector<Fillers> fillers = {}, StatMap stats = {},
                   bool in_battle = true, Id owner = PLAYER)
      : owner(owner) {
    // Raised far above the usual need so that the fillers and the tested talents all find a slot.
    // It is set before the caller's stats, which may therefore override it.
    h.player_stats.set("talent_slots", 99);
    // HP and MP are held back from the starting stats, because they are current amounts to be
    // written into the actor once the talents are in place. The other stats go to the side that
    // owns the talents.
    for (const auto& [stat, value] : stats)
      if (stat != Id("hp") && stat != Id("mp")) (owner == PLAYER ? h.player_stats : h.enemy_stats).set(stat, value);
    // The filler ids are gathered before the engine starts and acquired after it, ahead of the
    // tested talents, so a tested talent joins an owner who already holds its fillers.
    std::vector<Id> held;
    for (const Fillers& group : fillers)
      for (Id id : h.fillers(group.tag, group.count, "test.filler." + group.tag.str())) held.push_back(id);
    if (in_battle) {
      h.battle();
    } else {
      h.start();
    }
    for (Id talent : held) h.acquire(talent, owner);
    for (Id talent : talents) h.acquire(talent, owner);
    // "hp" and "mp" stand for what the owner holds once it has its talents.
    ActorState& actor = h.engine().state.actor(owner);
    // Written after the talents have been acquired, so a talent that raises the maximum cannot
    // shift the amount the test asked for. Without an entry the actor keeps what the start gave
    // it.
    if (stats.contains(Id("hp"))) actor.hp = stats.get(Id("hp"));
    if (stats.contains(Id("mp"))) actor.mp = stats.get(Id("mp"));
    // HP and MP were written straight into the actor, so the stats are worked out again here.
    // Terms that follow the HP held, such as the lifesteal of T29, would otherwise still reflect
    // the earlier amount.
    h.engine().rebuild();
  }
  void tell(Id kind, Dict data) { h.tell(kind, std::move(data)); }
  // Yields null when the owner does not hold the id, which the test of the strike granted by T27
  // relies on. The progress readers below dereference the result unchecked, so they may be asked
  // only about a held talent.
  InstanceRef held(Id talent) { return h.engine().state.find_owned(owner, talent); }
  const Value* progress(Id talent, const char* key) { return held(talent)->progress.find(Id(key)); }
  // Returns -1 when the key was never written or holds no number. Tests use this to tell a pool
  // that was written as 0 from one that was not touched at all.
  double real(Id talent, const char* key) {
    const Value* value = progress(talent, key);
    return value && value->is_number() ? value->as_real() : -1.0;
  }
  double stat(const char* name) { return h.stat(owner, Id(name)); }
  // Evaluates a stat at base 1 for a query with a single key, so a multiplying term can be read
  // off directly: a weight raised by a quarter comes back as 1.25, and an unaffected one as 1.
  double scoped(const char* name, const char* key, const char* value) {
    Query query;
    query.set(Id(key), Value(value));
    return h.engine().state.actor(owner).stats.evaluate(Id(name), 1, query, {}, false).result;
  }
  // What the last command asked to recover for the owner by plain recoveries
  // (not lifesteal), recovery by recovery.
  std::vector<double> recoveries(const char* resource = "hp") {
    // Collects the requested amounts, not the actual ones, so a recovery at full HP still shows. A
    // recovery of 0 is kept as an entry, which makes {0} differ from {}, where nothing was asked
    // for.
    std::vector<double> out;
    for (const FactRef& fact : h.facts(GameFact::RESOURCE_RECOVERED))
      if (fact->subject.is_to(owner) && fact->resource_result().resource() == Id(resource) &&
          fact->resource_result().reason() == Id("recovery"))
        out.push_back(fact->resource_result().requested());
    return out;
  }
  // Changes HP without any fact or command, so no talent reacts to it as damage or healing. The
  // rebuild then brings the terms that depend on HP up to date.
  void set_hp(double hp) {
    h.engine().state.actor(owner).hp = hp;
    h.engine().rebuild();
  }
  ContentHarness h;
  Id owner;
};

// Takes the data by value, so the shared base facts of a case table stay unchanged. A key present
// in both takes the value from the changes.
Dict with(Dict data, const Dict& changes) {
  for (const auto& [key, value] : changes) data.set(key, value);
  return data;
}

TEST(BloodCommon, EachGivesItsTermsAndRemovalTakesThemAway) {
  struct Case {
    const char* talent;
    const char* stat;
    double value;
    const char* key = nullptr;  // a scoped term, read at base 1 for the query key = value
    const char* scope = nullptr;
  };
  const Case cases[] = {
      {"T25", "physical_lifesteal", 0.01},
      {"T25", "magical_lifesteal", 0.01},
      {"T88", "hp_max_growth", 20},
      {"T89", "magical_lifesteal", 0.01},
      {"T93", "physical_lifesteal", 0.01},
      {"T288", "hp_max_growth", 10},
      {"T288", "physical_lifesteal", 0.01},
      {"T288", "magical_lifesteal", 0},
      {"T27", "physical_lifesteal", 0.03},
      {"T27", "magical_lifesteal", 0.03},
      {"T27", "hp_max", 1600},
      {"T29", "physical_lifesteal", 0.03},
      {"T90", "magical_lifesteal", 0.03},
      {"T91", "agility_growth", 1},
      {"T91", "physical_lifesteal", 0.03},
      {"T92", "magical_lifesteal", 0.03},
      {"T289", "hp_max", 1250},
      {"T289", "physical_lifesteal", 0.03},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.talent) + " " + c.stat);
    // Both growth stats start from 0 so that the reading is the term of the talent alone. The
    // owner stays outside a battle, where the enemy plays no part in the numbers.
    Bleeder bleeder({Id(c.talent)}, {}, {{"agility_growth", 0}, {"hp_max_growth", 0}}, false);
    const double before_removal = bleeder.stat(c.stat);
    EXPECT_NEAR(before_removal, c.value, 1e-9);
    bleeder.h.run({RuleEffect::remove(bleeder.held(Id(c.talent))->uid)});
    // HP max is the one stat in the table with a base other than 0. The 1600 expected with T27 is
    // thus 600 above the base of 1000, and the 1250 with T289 is 250 above it. After the removal
    // the stat must be back at exactly that base.
    const double base = std::string(c.stat) == "hp_max" ? 1000 : 0;
    EXPECT_NEAR(bleeder.stat(c.stat), base, 1e-9);
  }
}

TEST(BloodCommon, T27GrantsItsStrikeWhileHeld) {
  Bleeder bleeder({Id("T27")}, {}, {}, false);
  // A granted action is an instance the player owns while its source stays.
  auto holds_a10 = [&] { return bleeder.held(Id("A10")) != nullptr; };
  EXPECT_TRUE(holds_a10());
  bleeder.h.run({RuleEffect::remove(bleeder.held(Id("T27"))->uid)});
  EXPECT_FALSE(holds_a10());
}

// The chance is 3% plus 0.5% per blood talent held, T25 included: C = 1 gives 0.035, and three
// fillers make C = 4 and 0.05. A battle end that does not name the owner as winner must start no
// search.
TEST(BloodCommon, T25SearchesOnlyAfterABattleItsOwnerWon) {
  struct Case {
    const char* name;
    Id owner;
    Dict data;
    size_t fillers;
    double probability;  // 0: no search, and no roll
  };
  const Case cases[] = {
      {"the player won, C = 1", PLAYER, Dict{{"winner", "player"}}, 0, 0.035},
      {"the player won, C = 4", PLAYER, Dict{{"winner", "player"}}, 3, 0.05},
      {"the enemy won", PLAYER, Dict{{"winner", "enemy"}}, 0, 0},
      {"an escape names no winner", PLAYER, Dict{{"escaped", true}}, 0, 0},
      {"an empty winner", PLAYER, Dict{{"winner", ""}}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bleeder bleeder({Id("T25")}, {{BLOOD, c.fillers}}, {}, false, c.owner);
    // The generator state is taken before the fact is told. If it is unchanged afterwards, no
    // random number was drawn, which is stricter than finding no search: a needless roll would
    // shift the later results of a seeded run.
    const int64_t generator = bleeder.h.engine().rng.state();
    bleeder.tell(GameFact::BATTLE_ENDED, c.data);
    const std::vector<FactRef> made = bleeder.h.searches();
    if (c.probability == 0) {
      EXPECT_TRUE(made.empty());
      EXPECT_EQ(bleeder.h.engine().rng.state(), generator);
      continue;
    }
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made.front()->data.at("key").as_id(), Id("blood_search"));
    EXPECT_NEAR(made.front()->data.at("probability").as_real(), c.probability, 1e-9);
  }
}

// Here the battle is won through the harness instead of telling a hand-made fact, so the test also
// covers that the engine's own end of battle carries the winner T25 looks for.
TEST(BloodCommon, T25SearchesAfterARealVictory) {
  Bleeder bleeder({Id("T25")});
  bleeder.h.win();
  const std::vector<FactRef> made = bleeder.h.searches();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made.front()->data.at("key").as_id(), Id("blood_search"));
}

// A failed search leaves a streak that raises the chance of the next one. With C = 1 the first
// roll is made at 0.035, and after one failure the next is made at 0.07, twice that. A search
// invoked from outside must read the same streak instead of starting its own.
TEST(BloodCommon, T25InvokedSearchSharesTheStreakOfItsOwnSearch) {
  Bleeder bleeder({Id("T25")}, {}, {}, false);
  GameEngine& engine = bleeder.h.engine();
  const std::string uid = bleeder.held(Id("T25"))->uid;
  engine.rng = rigged_rolls({{0.035, false}});
  bleeder.tell(GameFact::BATTLE_ENDED, Dict{{"winner", "player"}});
  ASSERT_EQ(bleeder.h.searches().size(), 1u);
  EXPECT_EQ(bleeder.h.searches().front()->kind, GameFact::SEARCH_FAILED);
  // The streak is filed under the uid of the held instance plus the search key, so it belongs to
  // this copy of the talent and not to the talent's id.
  ASSERT_TRUE(engine.state.draw.prd.contains(uid + "/blood_search"));
  // The failure raised the next chance, which the invoked search reads.
  engine.rng = rigged_rolls({{0.07, true}, {0.035, false}});
  EffectRef invoked = RuleEffect::invoke_search(Id("T25"));
  invoked->actor_id = PLAYER;
  bleeder.h.run({invoked});
  ASSERT_EQ(bleeder.h.searches().size(), 1u);
  EXPECT_EQ(bleeder.h.searches().front()->kind, GameFact::SEARCH_SUCCEEDED);
  // A successful search leaves a guarantee behind in the draw state, which shows that the invoked
  // search has the full effect and not merely a success fact.
  EXPECT_FALSE(engine.state.draw.guarantees.empty());
}

// Each advance adds 1 plus the cycle bonus to a stored count, and each full 6 in it grants 10 x C
// HP max for good. Four advances at 1.5 make 6, leaving 0 and granting 10. One advance at a bonus
// of 11 adds 12, which holds two sixes and grants 20.
TEST(BloodCommon, T88GrowsHpMaxOnEverySixthStepAtTheCycleRate) {
  struct Case {
    const char* name;
    double cycle_bonus;
    size_t fillers;
    int steps;
    double rest, grown;
  };
  const Case cases[] = {
      {"five steps: a step short", 0, 0, 5, 5, 0},
      {"the sixth crosses, C = 1", 0, 0, 6, 0, 10},
      {"at 1.5 a step, three fall short", 0.5, 0, 3, 4.5, 0},
      {"at 1.5 a step, the fourth crosses and leaves 0", 0.5, 0, 4, 0, 10},
      {"C = 3", 0, 2, 6, 0, 30},
      {"a bonus of 11 crosses twice in one step", 11, 0, 1, 0, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bleeder bleeder({Id("T88")}, {{BLOOD, c.fillers}}, {{"advance_cycle_bonus", c.cycle_bonus}}, false);
    // The growth is measured as a difference in the permanent HP max, so whatever stood there
    // before the steps does not enter the result. An absent entry counts as 0.
    const double before = bleeder.h.engine().state.player().stats.permanent.get(Id("hp_max"), 0.0);
    for (int i = 0; i < c.steps; ++i) {
      bleeder.tell(GameFact::ADVANCED, Dict{});
      // Checked after each step and not just at the end, so that a cycle which is only partly
      // filled is also shown to survive saving and loading.
      EXPECT_TRUE(checkpoint_round_trips(bleeder.h.engine()));
    }
    EXPECT_NEAR(bleeder.real(Id("T88"), "steps"), c.rest, 1e-9);
    EXPECT_NEAR(bleeder.h.engine().state.player().stats.permanent.get(Id("hp_max"), 0.0) - before, c.grown, 1e-9);
  }
}

// T89 works in two stages: an idle fact stores the number of its spin, and the end of a spin
// recovers only if the stored number is the current one. That is why the idle spin leaves a value
// behind without causing a recovery after a later spin with an action.
TEST(BloodCommon, T89RecoversAtTheEndOfEachIdleSpinOnly) {
  Bleeder bleeder({Id("T89")});
  ContentHarness& h = bleeder.h;
  bleeder.set_hp(500);
  h.land(ContentHarness::IDLE);
  h.spin();
  EXPECT_EQ(bleeder.recoveries(), std::vector<double>{20});
  // The spin number must be stored as an integer, since it is compared with a spin count and has
  // to come back from a checkpoint in the same form.
  const Value* stored = bleeder.progress(Id("T89"), "idle_spin");
  ASSERT_TRUE(stored && stored->is_int());
  EXPECT_TRUE(checkpoint_round_trips(h.engine()));
  // The landing is not set again, so the idle result still holds. The single entry expected below
  // is the recovery of this spin alone, as the facts read are those of the last command.
  h.spin();  // the next idle spin recovers again
  EXPECT_EQ(bleeder.recoveries(), std::vector<double>{20});
  h.land(ContentHarness::STRIKE);
  h.spin();  // an action executed: the stored idle spin is an older one
  EXPECT_TRUE(bleeder.recoveries().empty());
  // The enemy's idle facts are not the owner's.
  bleeder.tell(GameFact::IDLED, Dict{{"actor_id", ENEMY}});
  bleeder.tell(GameFact::SPIN_ENDED, Dict{{"actor_id", ENEMY}});
  EXPECT_TRUE(bleeder.recoveries().empty());
}

// The owner's hits rise by half, from 100 to 150, when the target has lifesteal of either kind;
// 0.01 is as good as 0.1. The last case gives the enemy lifesteal but lets it attack, so the bonus
// must look at who deals the damage.
TEST(BloodCommon, T93RaisesOnlyTheOwnersDamageAgainstALifestealer) {
  struct Case {
    const char* name;
    double enemy_physical, enemy_magical;
    Id from, to;
    double hit;
  };
  const Case cases[] = {
      {"physical lifesteal", 0.1, 0, PLAYER, ENEMY, 150},
      {"magical lifesteal", 0, 0.01, PLAYER, ENEMY, 150},
      {"no lifesteal", 0, 0, PLAYER, ENEMY, 100},
      {"the owner is the one attacked", 0.1, 0, ENEMY, PLAYER, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    // The enemy's lifesteal has to be set before the battle creates the enemy from these stats, so
    // this test builds its harness directly.
    h.enemy_stats.set("physical_lifesteal", c.enemy_physical);
    h.enemy_stats.set("magical_lifesteal", c.enemy_magical);
    h.battle();
    h.acquire(Id("T93"));
    h.attack(c.from, c.to, sure_attack(100));
    EXPECT_EQ(h.hits_on(c.to), std::vector<double>{c.hit});
  }
}

// T161 recovers 5% of the missing HP and 10% of the missing MP: at 600 of 1000 and 50 of 200 that
// is 20 and 15. With nothing missing it still asks for 0 of each. T90 recovers 10 x C when the
// owner's own spin ends, so two fillers give 30.
TEST(BloodCommon, RecoveriesAtTheEndsOfSpinsAndEnemyActions) {
  struct Case {
    const char* name;
    const char* talent;
    size_t fillers;
    StatMap stats;
    Id kind;
    Dict data;
    std::vector<double> hp, mp;
  };
  const Dict own_spin{{"actor_id", PLAYER}};
  const Dict enemy_spin{{"actor_id", ENEMY}};
  const Dict enemy_action{{"actor_id", ENEMY}, {"execution_id", int64_t{9}}};
  const Case cases[] = {
      {"T161 at full HP and MP: recoveries of 0", "T161", 0, {{"mp_max", 200}}, GameFact::ENEMY_ACTION_ENDED,
       enemy_action, {0}, {0}},
      {"T161 at 600/1000 HP, 50/200 MP", "T161", 0, {{"hp", 600}, {"mp_max", 200}, {"mp", 50}},
       GameFact::ENEMY_ACTION_ENDED, enemy_action, {20}, {15}},
      {"T90 own spin, C = 1", "T90", 0, {}, GameFact::SPIN_ENDED, own_spin, {10}, {}},
      {"T90 own spin, C = 3", "T90", 2, {}, GameFact::SPIN_ENDED, own_spin, {30}, {}},
      {"T90 the enemy's spin", "T90", 2, {}, GameFact::SPIN_ENDED, enemy_spin, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bleeder bleeder({Id(c.talent)}, {{BLOOD, c.fillers}}, c.stats);
    bleeder.tell(c.kind, c.data);
    EXPECT_EQ(bleeder.recoveries("hp"), c.hp);
    EXPECT_EQ(bleeder.recoveries("mp"), c.mp);
  }
}

// The second recovery is worked out from the HP the first one left. From 600, 400 are missing and
// 20 come back; at 620, 380 are missing and 19 come back, which ends at 639. Two equal recoveries
// of 20 would mean the amount was fixed too early.
TEST(BloodCommon, T161RecoversTwiceInATurnOfTwoActionsFromTheStateLeft) {
  Bleeder bleeder({Id("T161")}, {}, {{"hp", 600}});
  const Dict ended{{"actor_id", ENEMY}, {"execution_id", int64_t{3}}};
  bleeder.tell(GameFact::ENEMY_ACTION_ENDED, ended);
  bleeder.tell(GameFact::ENEMY_ACTION_ENDED, with(ended, {{"execution_id", int64_t{4}}}));
  EXPECT_EQ(bleeder.recoveries(), std::vector<double>{19});  // 5% of the 380 still missing
  EXPECT_DOUBLE_EQ(bleeder.h.hp(PLAYER), 639);
}

// T288 stores the execution id of the enemy action that took HP and recovers 5 x C when an action
// with that id ends. One filler makes C = 2, hence 10. A second hit only stores the same id again,
// so the number of hits does not raise the recovery.
TEST(BloodCommon, T288RecoversOnceAtTheEndOfAnEnemyActionThatTookHp) {
  struct Case {
    const char* name;
    std::vector<std::pair<Id, Dict>> facts;
    std::vector<double> last;  // recovered by the last fact
  };
  const Dict hit{{"actor_id", ENEMY}, {"target_id", PLAYER}, {"execution_id", int64_t{7}}, {"hp_loss", 30.0}};
  const Dict end{{"actor_id", ENEMY}, {"execution_id", int64_t{7}}};
  // Leaves out the execution id, which is then stored as 0. The last two cases show the difference
  // between an ending without an id, which matches nothing, and one that carries an explicit 0,
  // which does match.
  const Dict counter{{"actor_id", ENEMY}, {"target_id", PLAYER}, {"hp_loss", 30.0}};
  const Case cases[] = {
      {"its damage, then its end: 5 x C", {{GameFact::DAMAGE_DEALT, hit}, {GameFact::ENEMY_ACTION_ENDED, end}},
       {10}},
      {"two hits of one action recover once",
       {{GameFact::DAMAGE_DEALT, hit}, {GameFact::DAMAGE_DEALT, hit}, {GameFact::ENEMY_ACTION_ENDED, end}},
       {10}},
      {"the end of another action", {{GameFact::DAMAGE_DEALT, hit}, {GameFact::ENEMY_ACTION_ENDED,
                                                                       with(end, {{"execution_id", int64_t{8}}})}},
       {}},
      {"the same end told twice: once only after a new action",
       {{GameFact::DAMAGE_DEALT, hit},
        {GameFact::ENEMY_ACTION_ENDED, end},
        {GameFact::ENEMY_ACTION_ENDED, with(end, {{"execution_id", int64_t{8}}})}},
       {}},
      {"no damage taken: nothing stored", {{GameFact::ENEMY_ACTION_ENDED, end}}, {}},
      {"damage the owner dealt itself is not stored",
       {{GameFact::DAMAGE_DEALT, with(hit, {{"actor_id", PLAYER}})}, {GameFact::ENEMY_ACTION_ENDED, end}},
       {}},
      {"a counter stores 0, which an end without an id never matches",
       {{GameFact::DAMAGE_DEALT, counter}, {GameFact::ENEMY_ACTION_ENDED, Dict{{"actor_id", ENEMY}}}}, {}},
      {"a counter stores 0, which the end of an action never started matches",
       {{GameFact::DAMAGE_DEALT, counter},
        {GameFact::ENEMY_ACTION_ENDED, with(end, {{"execution_id", int64_t{0}}})}},
       {10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bleeder bleeder({Id("T288")}, {{BLOOD, 1}});
    // The facts are told one command at a time, so the list compared after the loop holds the
    // recoveries of the last fact only. The checkpoint is also tried between the damage and the
    // end, while the id is still stored.
    for (const auto& [kind, data] : c.facts) {
      bleeder.tell(kind, data);
      EXPECT_TRUE(checkpoint_round_trips(bleeder.h.engine()));
    }
    EXPECT_EQ(bleeder.recoveries(), c.last);
  }
}

TEST(BloodCommon, T288AnswersARealEnemyStrikeAndNotAnEvadedOne) {
  for (const bool evaded : {false, true}) {
    SCOPED_TRACE(evaded ? "evaded" : "hit");
    ContentHarness h;
    h.player_stats.set("talent_slots", 99);
    h.player_stats.set("hp", 500);
    // An evaded attack takes no HP, so no execution id is stored and the end of the action finds
    // nothing to answer.
    if (evaded) h.player_stats.set("evade_chance", 1);
    h.enemy_actions = {evaded ? ContentHarness::SWING : ContentHarness::STRIKE};
    h.battle();
    h.acquire(Id("T288"));
    h.spin();
    // Recoveries are counted by their amount: without fillers C = 1 and T288 asks for 5. Other
    // recoveries of the player in the same spin would differ in amount and stay out of the count.
    size_t heals = 0;
    for (const FactRef& fact : h.facts(GameFact::RESOURCE_RECOVERED))
      if (fact->subject.is_to(PLAYER) && fact->resource_result().requested() == 5) ++heals;
    EXPECT_EQ(heals, evaded ? 0u : 1u);
  }
}

// A direct hit of the owner's, magical unless changed.
Dict owner_hit(double hp_loss, const Dict& changes = {}) {
  return with(Dict{{"actor_id", PLAYER},
                   {"target_id", ENEMY},
                   {"delivery", "direct"},
                   {"damage_type", "magical"},
                   {"hp_loss", hp_loss}},
              changes);
}

// Only a direct magical hit of the owner adds a hundredth of its HP loss to the pool, so 1000
// gives 10, and then rolls at 3% to discharge it. The other hits must neither write the pool,
// which reads -1, nor draw a random number.
TEST(BloodCommon, T27FeedsItsPoolFromDirectMagicalHitsOnly) {
  struct Case {
    const char* name;
    Dict hit;
    double pool;
    bool rolled;
  };
  const Case cases[] = {
      {"a direct magical hit of 1000", owner_hit(1000), 10, true},
      {"physical", owner_hit(1000, {{"damage_type", "physical"}}), 0, false},
      {"additional", owner_hit(1000, {{"delivery", "additional"}}), 0, false},
      {"a counter", owner_hit(1000, {{"delivery", "counter"}}), 0, false},
      {"the enemy's", owner_hit(1000, {{"actor_id", ENEMY}, {"target_id", PLAYER}}), 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bleeder bleeder({Id("T27")});
    // The roll is rigged to fail so that the pool stays filled and can be read. The generator
    // state must be taken after this line, because replacing the generator would itself look like
    // a roll.
    bleeder.h.engine().rng = rigged_rolls({{0.03, false}});
    const int64_t generator = bleeder.h.engine().rng.state();
    bleeder.tell(GameFact::DAMAGE_DEALT, c.hit);
    EXPECT_NEAR(bleeder.real(Id("T27"), "pool"), c.rolled ? c.pool : -1, 1e-9);
    EXPECT_EQ(bleeder.h.engine().rng.state() != generator, c.rolled);
    EXPECT_TRUE(bleeder.h.facts(GameFact::ATTACK_RESOLVED).empty());
  }
}

// The hit is added to the pool before the roll: two hits of 500 give 5 and then 10, and the blow
// is made from the 10. As an additional attack it does not meet the pool's demand for a direct
// hit, so the pool stays at 0 afterwards.
TEST(BloodCommon, T27DischargesItsDebtAsANormalAttackThatT92Answers) {
  Bleeder bleeder({Id("T27"), Id("T92")});
  GameEngine& engine = bleeder.h.engine();
  engine.rng = rigged_rolls({{0.03, false}});
  bleeder.tell(GameFact::DAMAGE_DEALT, owner_hit(500));
  EXPECT_NEAR(bleeder.real(Id("T27"), "pool"), 5, 1e-9);
  EXPECT_TRUE(checkpoint_round_trips(engine));
  // The pool of 10 already counts this hit; the lifesteal sum is 0.06 + 0.03 of T92's.
  engine.rng = rigged_rolls({{0.03, true}});
  bleeder.tell(GameFact::DAMAGE_DEALT, owner_hit(500));
  const std::vector<FactRef> blows = bleeder.h.facts(GameFact::ATTACK_RESOLVED);
  ASSERT_EQ(blows.size(), 1u);
  const FactRef& debt = blows.front();
  EXPECT_EQ(debt->subject.effect_key(), Id("blood_debt"));
  EXPECT_EQ(debt->subject.delivery(), Id("additional"));
  EXPECT_TRUE(debt->subject.normal_attack());
  EXPECT_TRUE(debt->subject.is_attack());
  EXPECT_FALSE(debt->subject.critical());
  // The base of the blow is the pool times the sum of both lifesteals. T27 and T92 give 3% of each
  // kind, so each stands at 0.06 and the blow is 10 x 0.12 = 1.2.
  EXPECT_NEAR(debt->attack().base(), 10 * (0.06 + 0.06), 1e-9);
  EXPECT_DOUBLE_EQ(bleeder.real(Id("T27"), "pool"), 0);
  // T92 answers the blow as an own normal attack: C = 2 at level 1.
  EXPECT_EQ(bleeder.recoveries(), std::vector<double>{2});
}

// Real actions deal 100 here. The bolt is magical and leaves 1 in the pool, while the strike
// leaves it unwritten, read as -1. This ties the hand-made facts of the tests above to what the
// engine itself reports.
TEST(BloodCommon, T27FeedsOnARealBoltAndNotOnARealStrike) {
  struct Case {
    Id action;
    double pool;  // a hundredth of the HP loss
  };
  for (const Case& c : {Case{ContentHarness::BOLT, 1}, Case{ContentHarness::STRIKE, -1}}) {
    SCOPED_TRACE(c.action.str());
    Bleeder bleeder({Id("T27")});
    bleeder.h.engine().rng = rigged_rolls({{0.03, false}, {0.03, false}, {0.03, false}});
    bleeder.h.land(c.action);
    bleeder.h.spin();
    ASSERT_EQ(bleeder.h.hits_on(ENEMY), std::vector<double>{100});
    EXPECT_NEAR(bleeder.real(Id("T27"), "pool"), c.pool, 1e-9);
  }
}

// The target is dead before the hit is told, as happens when the hit itself was fatal. The
// successful roll then finds nobody to strike, yet the pool of 10 must still be emptied, or it
// would be carried over to the next target.
TEST(BloodCommon, T27EmptiesItsPoolWhenTheHitHasKilledTheTarget) {
  Bleeder bleeder({Id("T27")});
  bleeder.h.run({RuleEffect::execute_life(ENEMY)});
  bleeder.h.engine().rng = rigged_rolls({{0.03, true}});
  bleeder.tell(GameFact::DAMAGE_DEALT, owner_hit(1000));
  EXPECT_TRUE(bleeder.h.hits_on(ENEMY).empty());
  EXPECT_DOUBLE_EQ(bleeder.real(Id("T27"), "pool"), 0);
}

// The cost is rounded up, so it is at least 1 for an owner with HP left: 150 loses 1.5, rounded to
// 2, and ends at 148. At 1 HP or less the cost takes all that is left, HP stops at 0 and the owner
// dies.
TEST(BloodCommon, T29SpinsCostAHundredthOfHpRoundedUp) {
  struct Case {
    double hp;
    double after;
    bool alive;
  };
  for (const Case& c : {Case{150, 148, true}, Case{1000, 990, true}, Case{1, 0, false}, Case{0.5, 0, false}}) {
    SCOPED_TRACE(c.hp);
    Bleeder bleeder({Id("T29")}, {}, {{"hp", c.hp}});
    bleeder.tell(GameFact::SPIN_ENDED, Dict{{"actor_id", PLAYER}});
    EXPECT_DOUBLE_EQ(bleeder.h.hp(PLAYER), c.after);
    EXPECT_EQ(bleeder.h.engine().state.actor(PLAYER).alive, c.alive);
  }
  Bleeder bleeder({Id("T29")}, {}, {{"hp", 150}});
  bleeder.tell(GameFact::SPIN_ENDED, Dict{{"actor_id", ENEMY}});
  EXPECT_DOUBLE_EQ(bleeder.h.hp(PLAYER), 150);
}

// The bonus is 1% for each whole tenth in the missing share. At 850 of 1000, 0.15 is missing,
// which is 1.5 tenths and counts as 1. At 1 HP, 0.999 is missing and counts as 9, so a living
// owner of this maximum stops short of the tenth step.
TEST(BloodCommon, T29LifestealFollowsEveryFullTenthOfHpMissing) {
  struct Case {
    const char* name;
    double hp;
    double bonus;  // on each of the two lifesteals, beside the standing 3%
  };
  const Case cases[] = {
      {"full", 1000, 0},
      {"85%", 850, 0.01},
      {"exactly 90%: just short of a tenth", 900, 0},
      {"just below 90%", 899, 0.01},
      {"5%", 50, 0.09},
      {"1 HP", 1, 0.09},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bleeder bleeder({Id("T29")}, {}, {}, false);
    bleeder.set_hp(c.hp);
    EXPECT_NEAR(bleeder.stat("physical_lifesteal"), 0.03 + c.bonus, 1e-12);
    EXPECT_NEAR(bleeder.stat("magical_lifesteal"), 0.03 + c.bonus, 1e-12);
  }
}

TEST(BloodCommon, T29AddsNoLifestealOfAMaximumOfZeroOrLess) {
  for (const double hp_max : {0.0, -200.0}) {
    SCOPED_TRACE(hp_max);
    Bleeder bleeder({Id("T29")}, {}, {{"hp_max", hp_max}, {"hp", 100}}, false);
    // Makes sure the maximum really is 0 or below once the engine has worked it out. Had it been
    // raised to a positive number, the checks below would pass without reaching the case they are
    // meant for.
    ASSERT_LE(bleeder.stat("hp_max"), 0);
    EXPECT_DOUBLE_EQ(bleeder.stat("physical_lifesteal"), 0.03);
    EXPECT_DOUBLE_EQ(bleeder.stat("magical_lifesteal"), 0.03);
  }
}

// The share is kept within 0 and 1. HP above the maximum lacks nothing, HP below 0 lacks
// everything, and a maximum of 0 or less gives 0 before any ratio counts. Since NaN equals
// nothing, the exact comparison also proves that no NaN comes out of the NaN and infinity cases.
TEST(BloodCommon, TheMissingShareIsBoundedAndNeverNaN) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double value, maximum, share;
  };
  // The expected shares are written as 1 - 0.85 and 1 - 0.9, not as 0.15 and 0.1, because they are
  // compared exactly and must carry the same rounding as the function.
  for (const Case& c : {Case{850, 1000, 1 - 0.85}, Case{900, 1000, 1 - 0.9}, Case{0, 1000, 1}, Case{1200, 1000, 0},
                        Case{-5, 1000, 1}, Case{50, 0, 0}, Case{0, 0, 0}, Case{50, -1, 0}, Case{-50, -1, 0}, Case{50, nan, 1},
                        Case{nan, 1000, 0}, Case{inf, inf, 0}, Case{50, inf, 1}, Case{-inf, 1000, 1}}) {
    SCOPED_TRACE(std::to_string(c.value) + " of " + std::to_string(c.maximum));
    EXPECT_EQ(content::missing_share(c.value, c.maximum), c.share);
  }
  // In that order: 90% held lacks a hair less than a tenth.
  EXPECT_LT(content::missing_share(900, 1000) * 10, 1);
}

// The threshold includes exactly half: 500 of 1000 has the weight of 1.25 and 501 does not. The
// weight is fixed below it and does not grow as HP falls. Magic is read as well, to show that the
// term is limited to the attack category.
TEST(BloodCommon, T90WeighsAttacksMoreFromHalfHpDown) {
  struct Case {
    double hp;
    double weight;
  };
  for (const Case& c : {Case{500, 1.25}, Case{501, 1}, Case{100, 1.25}, Case{1000, 1}}) {
    SCOPED_TRACE(c.hp);
    Bleeder bleeder({Id("T90")}, {}, {}, false);
    bleeder.set_hp(c.hp);
    EXPECT_NEAR(bleeder.scoped("action_weight", "action_category", "attack"), c.weight, 1e-12);
    EXPECT_NEAR(bleeder.scoped("action_weight", "action_category", "magic"), 1, 1e-12);
  }
}

// The growth is 5 x travel count x blood count, and T91 adds one to both. Alone it gives 5 x 1 x 1
// = 5; with one travel and two blood fillers it gives 5 x 2 x 3 = 30.
TEST(BloodCommon, T91GrowsAgilityByTheTravelAndBloodCountsAtEveryClear) {
  struct Case {
    size_t travel, blood;  // fillers beside T91, which counts for both
    double grown;
  };
  for (const Case& c : {Case{0, 0, 5}, Case{1, 2, 30}}) {
    SCOPED_TRACE(c.grown);
    Bleeder bleeder({Id("T91")}, {{TRAVEL, c.travel}, {BLOOD, c.blood}}, {{"agility", 0}}, false);
    bleeder.tell(GameFact::STAGE_CLEARED, Dict{});
    EXPECT_NEAR(bleeder.h.engine().state.player().stats.permanent.get(Id("agility"), 0.0), c.grown, 1e-9);
    // The growth stays when the talent goes.
    bleeder.h.run({RuleEffect::remove(bleeder.held(Id("T91"))->uid)});
    EXPECT_NEAR(bleeder.stat("agility"), c.grown, 1e-9);
  }
}

// The recovery is C x level: three fillers make C = 4, and at level 10 that is 40. Either the
// normal attack flag or the normal attack effects flag is enough, and evasion does not matter,
// since T92 answers the resolving of the attack and not its damage.
TEST(BloodCommon, T92RecoversOnEveryOwnNormalAttackHitOrEvaded) {
  struct Case {
    const char* name;
    Dict data;
    std::vector<double> hp;
  };
  const Dict attack{{"actor_id", PLAYER}, {"target_id", ENEMY}, {"normal_attack", true}};
  const Case cases[] = {
      {"a normal attack", attack, {40}},
      {"evaded", with(attack, {{"evaded", true}}), {40}},
      {"normal-attack effects", Dict{{"actor_id", PLAYER}, {"target_id", ENEMY}, {"normal_attack_effects", true}},
       {40}},
      {"another attack", Dict{{"actor_id", PLAYER}, {"target_id", ENEMY}}, {}},
      {"the enemy's normal attack", with(attack, {{"actor_id", ENEMY}, {"target_id", PLAYER}}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bleeder bleeder({Id("T92")}, {{BLOOD, 3}}, {{"hp", 100}});
    // The level is written straight into the state, so the rebuild follows before the fact is
    // told.
    bleeder.h.engine().state.level = 10;
    bleeder.h.engine().rebuild();
    bleeder.tell(GameFact::ATTACK_RESOLVED, c.data);
    EXPECT_EQ(bleeder.recoveries(), c.hp);
  }
}

// One action with two hits resolves two attacks, and each brings its own recovery of C x level = 1
// x 1. The action has to be set up before the battle starts, and HP is lowered so that there is
// something to recover.
TEST(BloodCommon, T92RecoversOncePerAttackOfARealAction) {
  const Id twice("test.action.twice");
  ContentHarness h;
  SureHitAction& action = h.action(twice, 10);
  action.hits = 2;
  action.normal_attack = true;
  h.battle();
  h.acquire(Id("T92"));
  h.engine().state.player().hp = 100;
  h.land(twice);
  h.spin();
  std::vector<double> recovered;
  for (const FactRef& fact : h.facts(GameFact::RESOURCE_RECOVERED))
    if (fact->subject.is_to(PLAYER) && fact->resource_result().reason() == Id("recovery"))
      recovered.push_back(fact->resource_result().requested());
  EXPECT_EQ(recovered, (std::vector<double>{1, 1}));
}

// T289 keeps 30% of the overflow of consumables and lifesteal, so 100 leaves 30 in the pool. An
// accepted recovery without overflow writes 0, while a rejected one leaves the pool unwritten,
// read as -1. The next end of an enemy action pays out a pool above 0 and empties it.
TEST(BloodCommon, T289KeepsAShareOfOverflowingRecoveriesForTheNextEnemyActionsEnd) {
  struct Case {
    const char* name;
    Dict recovery;
    double pool;
  };
  const Dict consumable{
      {"target_id", PLAYER}, {"resource", "hp"}, {"reason", "consumable"}, {"overflow", 100.0}, {"actual", 0.0}};
  const Case cases[] = {
      {"a consumable", consumable, 30},
      {"lifesteal", with(consumable, {{"reason", "lifesteal"}}), 30},
      {"nothing overflowed: written all the same", with(consumable, {{"overflow", 0.0}}), 0},
      {"spin regeneration", with(consumable, {{"reason", "recovery"}}), -1},
      {"a drain", with(consumable, {{"reason", "drain"}}), -1},
      {"MP", with(consumable, {{"resource", "mp"}}), -1},
      {"the enemy's", with(consumable, {{"target_id", ENEMY}}), -1},
  };
  const Dict end{{"actor_id", ENEMY}, {"execution_id", int64_t{5}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bleeder bleeder({Id("T289")}, {}, {{"hp", 100}});
    bleeder.tell(GameFact::RESOURCE_RECOVERED, c.recovery);
    EXPECT_NEAR(bleeder.real(Id("T289"), "pool"), c.pool, 1e-9);
    EXPECT_TRUE(checkpoint_round_trips(bleeder.h.engine()));
    bleeder.tell(GameFact::ENEMY_ACTION_ENDED, end);
    EXPECT_EQ(bleeder.recoveries(), c.pool > 0 ? std::vector<double>{c.pool} : std::vector<double>{});
    if (c.pool > 0) {
      EXPECT_DOUBLE_EQ(bleeder.real(Id("T289"), "pool"), 0);
    }
  }
}

// The pool is kept with the held talent, so it lasts through a victory and into the next battle.
// The payout has the reason of a plain recovery, which the pool does not accept; otherwise a
// payout at full HP would refill the pool from its own overflow.
TEST(BloodCommon, T289PoolOutlastsTheBattleAndItsPayoutRefillsNothing) {
  Bleeder bleeder({Id("T289")});
  bleeder.tell(GameFact::RESOURCE_RECOVERED, Dict{{"target_id", PLAYER},
                                                  {"resource", "hp"},
                                                  {"reason", "consumable"},
                                                  {"overflow", 100.0},
                                                  {"actual", 0.0}});
  bleeder.h.win();
  EXPECT_NEAR(bleeder.real(Id("T289"), "pool"), 30, 1e-9);
  bleeder.h.rematch();
  // At full HP the payout overflows; being a plain recovery it keeps nothing.
  bleeder.tell(GameFact::ENEMY_ACTION_ENDED, Dict{{"actor_id", ENEMY}, {"execution_id", int64_t{2}}});
  EXPECT_EQ(bleeder.recoveries(), std::vector<double>{30});
  EXPECT_DOUBLE_EQ(bleeder.real(Id("T289"), "pool"), 0);
}

TEST(BloodCommon, LinesComeFromTheNumbers) {
  ContentHarness h;
  h.start();
  const ContentRegistry& registry = h.engine().registry;
  using Lines = std::vector<std::string>;
  // The lines must match to the character, numbering and punctuation included. A changed number in
  // a talent changes its line, so this table has to be changed along with it.
  const std::pair<const char*, Lines> expected[] = {
      {"T25", {"1. 物理吸血与魔法吸血各+1%。", "2. 每赢下一场战斗，触发一次鲜血检定，几率（3%+0.5%×鲜血天赋数）。"}},
      {"T88", {"1. HP上限成长+20。", "2. 每前进6步，HP上限永久+10×鲜血天赋数。"}},
      {"T29",
       {"1. 物理吸血与魔法吸血各+3%。", "2. 已损失HP每满HP上限的10%，物理吸血与魔法吸血再各+1%。",
        "3. 自己每转结束时，失去当前HP的1%，向上取整。"}},
      {"T91",
       {"1. 物理吸血与魔法吸血各+3%。", "2. 敏捷成长+1。", "3. 每走完一章，敏捷永久+（5×旅行天赋数）×鲜血天赋数。"}},
      {"T92",
       {"1. 物理吸血与魔法吸血各+3%。",
        "2. 自己每次带有普通攻击效果的攻击结算后，无论命中与否，回复（鲜血天赋数×等级）点HP。"}},
  };
  for (const auto& [id, lines] : expected) {
    const ContentDefinition* talent = registry.find(Id(id));
    // Stops the test at an id the registry does not know, before the pointer is used to read the
    // description.
    ASSERT_NE(talent, nullptr) << id;
    EXPECT_EQ(talent->description_text, lines) << id;
  }
  // The icon is checked for the whole group, including the talents whose lines are not spelled out
  // above.
  for (const char* id : {"T25", "T88", "T89", "T93", "T161", "T288", "T27", "T29", "T90", "T91", "T92", "T289"})
    EXPECT_EQ(registry.find(Id(id))->icon_path, "assets/ui/icons/blood.png") << id;
}

}  // namespace
}  // namespace wf::blood_common_test
