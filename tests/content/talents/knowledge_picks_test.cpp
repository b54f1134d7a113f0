// The knowledge talents that answer picks from a draw: which picks draw a
// roll, what a won and a lost roll change, the once-per-run gifts, the
// counted picks of T56, and the added damage of T56 and T318.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "model/definitions/content_registry.h"
#include "model/records/content_instance.h"
#include "model/records/query.h"
#include "platform/rng.h"
#include "session/game_command.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using Quality = ContentDefinition::Quality;

// A test talent of each quality, picked from draws as often as a test likes.
Id picked_of(Quality quality) {
  // The id is built from the enum's number, so the constructor that registers the talents and the
  // picks that name them agree without a table.
  return Id("test.pick." + std::to_string(static_cast<int>(quality)));
}


// A player who picks talents from draws.
struct Reader {
  explicit Reader(StatMap stats = {}) {
    // Defaults with round figures, from which the expected changes below are worked out. The many
    // slots leave room for tests that hold a lot of talents.
    for (const auto& [stat, value] : StatMap{{"talent_slots", 40},
                                             {"strength", 10},
                                             {"agility", 20},
                                             {"intelligence", 30},
                                             {"strength_growth", 10},
                                             {"agility_growth", 10},
                                             {"intelligence_growth", 10},
                                             {"armor", 100},
                                             {"magical_block_flat", 50},
                                             {"physical_lifesteal", 0.1},
                                             {"magical_lifesteal", 0.1}})
      h.player_stats.set(stat, value);
    // Set after the defaults, so a value given by a test replaces the default of the same stat.
    for (const auto& [stat, value] : stats) h.player_stats.set(stat, value);
    // Runs over each quality number below QUALITY_COUNT, so that a pick of whichever quality has a
    // registered talent behind it.
    for (int q = 0; q < ContentDefinition::QUALITY_COUNT; ++q) {
      fixtures::Scripted& talent = h.fixture().scripted(picked_of(static_cast<Quality>(q)));
      talent.quality = static_cast<Quality>(q);
      // Tests pick the same talent again and again in one run, which needs it to stay selectable
      // after its first pick.
      talent.reselectable = true;
    }
  }
  // Kept apart from the constructor so that a test can register more content or change enemy stats
  // first.
  GameEngine& start() { return h.start(); }
  void acquire(Id talent) { h.acquire(talent); }
  // Looks up the uid of the held instance, so the talent must be held when it is called.
  void remove(Id talent) { h.run({RuleEffect::remove(held(talent)->uid)}); }
  InstanceRef held(Id talent) { return h.engine().state.find_owned(PLAYER, talent); }
  // The talent offered alone and taken, as a player does. With draw chances
  // or requests left, the next round opens at once: rounds counts them.
  void pick(Id talent) {
    // Replaces whatever round is open, so index 0 of the select names this talent and no other.
    h.engine().state.draw.candidates = {talent};
    h.command(GameCommand::make("select", {int64_t{0}, std::string()}));
    if (!h.engine().state.draw.candidates.empty()) ++rounds;
  }
  // A pick of a test talent of the quality, which then leaves again.
  void pick(Quality quality) {
    // Removing it afterwards keeps the held talents, and the counts drawn from them, the same from
    // one pick to the next.
    pick(picked_of(quality));
    remove(picked_of(quality));
  }
  // The run's generator set so that the roll after `skip` draws is won or lost.
  void rig(bool win, double chance, int skip = 0) {
    // Tries seeds from 1 upward until one fits, so the result is the same on each test run. The
    // loop has no other end: a win at chance 0 or a loss at chance 1 would never be found.
    for (int64_t seed = 1;; ++seed) {
      Rng candidate(seed);
      // The probe is a copy that is used up by looking ahead. The candidate stays unread and is
      // what the engine gets, so the roll found is still to come.
      Rng probe = candidate;
      for (int i = 0; i < skip; ++i) probe.random_real();
      // The same comparison as the roll itself: a number below the chance wins.
      if ((probe.random_real() < chance) == win) {
        h.engine().rng = candidate;
        return;
      }
    }
  }
  // Draws taken from the generator since it stood at the state, beside one
  // per candidate of a round that opened; -1 beyond 64.
  int draws_since(int64_t state) {
    // Replays from the earlier state one number at a time until it meets the engine's present
    // state, so no counter is needed in the generator.
    Rng replay;
    replay.set_state(state);
    // A round that opened after the pick took one number per candidate. With 3 on offer and one
    // roll made, the replay meets the state after 4 and answers 4 - 3 = 1.
    const int opened = static_cast<int>(h.engine().state.draw.candidates.size());
    // The states are compared before the first step, so an untouched generator answers 0.
    for (int draws = 0; draws <= 64; ++draws, replay.next_u32())
      if (replay.state() == h.engine().rng.state()) return draws - opened;
    return -1;
  }

  double stat(Id stat) { return h.stat(PLAYER, stat); }
  // The sum of the pool increases of the stat, in the query's scope.
  double increase(Id stat, Query scope = Query()) {
    // Reads the increases on their own, without the stat's value, so a percentage can be checked
    // even where the base is unknown.
    return h.engine().state.player().stats.increases(scope).get(stat, 0.0);
  }
  ContentHarness h;
  // Each counted round has taken one chance. Adding this to the chances left gives a total that
  // opening rounds does not change.
  int64_t rounds = 0;
};

Query scoped(const char* key, const char* value) {
  Query query;
  query.set(Id(key), Value(value));
  return query;
}

// What a won roll changes: a stat's value, or a pool increase in a scope.
struct Change {
  const char* stat;
  // Signed difference from the value read after the talent is acquired and before the pick.
  double by;
  // When set, the sum of increases is compared and not the computed stat; a -0.2 on experience is
  // then read as exactly that.
  bool increase = false;
  // Read only for an increase; a null pointer asks for the unscoped sum.
  const char* damage_type = nullptr;
};

double read(Reader& r, const Change& change) {
  if (!change.increase) return r.stat(Id(change.stat));
  return r.increase(Id(change.stat),
                    change.damage_type ? scoped("damage_type", change.damage_type) : Query());
}

TEST(KnowledgePicks, TradeOffsRollOnCommonPicksAndChangeOnAWonRoll) {
  struct Case {
    const char* talent;
    std::vector<Change> won;
  };
  // The amounts compare the stat before and after the roll. For T187 a growth of 10 becomes 9 x
  // 1.3 = 11.7, a rise of 1.7; for T195 it becomes 11.5 x 0.85 = 9.775, a fall of 0.225.
  const Case cases[] = {
      {"T186",
       {{"experience", -0.2, true},
        {"physical_penetration_ratio", 0.08},
        {"magical_penetration_ratio", 0.08}}},
      // growth 10: (10 - 1) x 130%
      {"T187", {{"strength_growth", 1.7}, {"agility_growth", 1.7}, {"intelligence_growth", 1.7}}},
      {"T188", {{"armor", -15}, {"armor_growth", 0.75}}},
      {"T189", {{"cooldown_reduction", 0.05}, {"gold_income", -0.05, true}}},
      {"T190", {{"atk", -60}, {"atk_growth", 5}}},
      {"T191", {{"magical_block_flat", -30}, {"evade_chance", 0.08}}},
      {"T192", {{"agility", -10}}},
      {"T194",
       {{"physical_lifesteal", -0.03},
        {"magical_lifesteal", -0.03},
        {"physical_penetration_flat", 10},
        {"magical_penetration_flat", 10}}},
      // growth 10: (10 + 1.5) x 85%
      {"T195", {{"strength_growth", -0.225}, {"agility_growth", -0.225}, {"intelligence_growth", -0.225}}},
  };
  struct Pick {
    const char* name;
    Quality quality;
    bool win;
    bool rolls;
  };
  // The three upper qualities are rigged to win as well: if such a pick did roll, its change would
  // show up and fail the test.
  const Pick picks[] = {
      {"an R pick, lost", Quality::R, false, true},   {"an SR pick, won", Quality::SR, true, true},
      {"an SSR pick, won", Quality::SSR, true, true}, {"a UR pick", Quality::UR, true, false},
      {"a UR+ pick", Quality::UR_PLUS, true, false},  {"an EX pick", Quality::EX, true, false}};
  for (const Case& c : cases) {
    for (const Pick& p : picks) {
      SCOPED_TRACE(std::string(c.talent) + ", " + p.name);
      Reader r;
      r.start();
      // Acquired by an effect and not picked, so the talent's own arrival is no pick and makes no
      // roll.
      r.acquire(Id(c.talent));
      std::vector<double> before;
      // Taken with the talent already held, so its standing terms cancel out of the difference.
      for (const Change& change : c.won) before.push_back(read(r, change));
      // Rigged after the acquisition, which might use up numbers, and before the state is saved,
      // as rigging replaces the whole generator.
      r.rig(p.win, 0.5);
      const int64_t state = r.h.engine().rng.state();
      r.pick(p.quality);
      // A lost roll must still take its one number. Without this line it could not be told from a
      // pick that was ignored.
      EXPECT_EQ(r.draws_since(state), p.rolls ? 1 : 0);
      for (size_t i = 0; i < c.won.size(); ++i) {
        SCOPED_TRACE(c.won[i].stat);
        EXPECT_NEAR(read(r, c.won[i]) - before[i], p.win && p.rolls ? c.won[i].by : 0.0, 1e-9);
      }
      EXPECT_TRUE(checkpoint_round_trips(r.h.engine()));
      // What the rolls grew stays once the talent is gone.
      if (p.win && p.rolls) {
        // Just the last change in a row is followed past the removal, so that one has to be a
        // change meant to stay.
        const double grown = read(r, c.won.back());
        r.remove(Id(c.talent));
        EXPECT_NEAR(read(r, c.won.back()), grown, 1e-9);
      }
    }
  }
}

TEST(KnowledgePicks, T192GrantsAtItsFirstWonRollOnlyAndStillRollsAfter) {
  Reader r;
  r.start();
  r.acquire(Id("T192"));
  // Read after the acquisition, so the total below counts what the rolls grant and nothing the
  // arrival brought.
  const int64_t chances = r.h.engine().state.draw.chances;
  const double agility = r.stat(Id("agility"));
  for (int won = 0; won < 3; ++won) {
    SCOPED_TRACE(won);
    // Each turn is rigged afresh, so all three rolls are won and the second and third could grant
    // again if the rule allowed it.
    r.rig(true, 0.5);
    const int64_t state = r.h.engine().rng.state();
    r.pick(Quality::SR);
    EXPECT_EQ(r.draws_since(state), 1);
    // Five chances come with the first win and never again. If one opens a round at once, 4 are
    // left and 1 is counted in rounds, which still makes 5.
    EXPECT_EQ(r.h.engine().state.draw.chances + r.rounds, chances + 5);
    // Still 10 below the start after the third win, not 30.
    EXPECT_DOUBLE_EQ(r.stat(Id("agility")), agility - 10);
  }
}

TEST(KnowledgePicks, T193MovesEachPrimaryByFiveTimesItsGrowthOneSignForAll) {
  struct Case {
    const char* name;
    Quality quality;
    bool win;
    double strength, agility, intelligence;
    int draws;
  };
  // Five times the growths of 4, 2 and 3 gives 20, 10 and 15. The growths differ so that an amount
  // landing on the wrong attribute would show.
  const Case cases[] = {{"won", Quality::SR, true, 20, 10, 15, 1},
                        {"lost", Quality::R, false, -20, -10, -15, 1},
                        {"a UR pick", Quality::UR, true, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reader r({{"strength_growth", 4}, {"agility_growth", 2}, {"intelligence_growth", 3}});
    r.start();
    r.acquire(Id("T193"));
    EXPECT_DOUBLE_EQ(r.stat(Id("hp_max_growth")), 40);
    EXPECT_DOUBLE_EQ(r.stat(Id("mp_max_growth")), 20);
    r.rig(c.win, 0.5);
    const int64_t state = r.h.engine().rng.state();
    r.pick(c.quality);
    // One number for three attributes: the sign is rolled once and shared.
    EXPECT_EQ(r.draws_since(state), c.draws);
    // The base is the 10 set by Reader, so a lost roll takes strength to 10 - 20 = -10; the value
    // is not held at 0.
    EXPECT_DOUBLE_EQ(r.stat(Id("strength")), 10 + c.strength);
    EXPECT_DOUBLE_EQ(r.stat(Id("agility")), 20 + c.agility);
    EXPECT_DOUBLE_EQ(r.stat(Id("intelligence")), 30 + c.intelligence);
  }
}

TEST(KnowledgePicks, FirstAcquisitionGiftsAreOncePerRunAndPassTheRates) {
  Reader r;
  r.start();
  r.acquire(Id("T195"));  // experience +20%
  // Read after T195 is in, so that its rate applies to the gift but its own arrival is not
  // counted.
  const double experience = r.h.engine().state.total_experience;
  const double gold = r.h.engine().state.player().gold;
  for (const char* talent : {"T187", "T188"}) r.acquire(Id(talent));
  // 1800 is a gift of 1500 raised by T195's 20%.
  EXPECT_DOUBLE_EQ(r.h.engine().state.total_experience - experience, 1800);
  EXPECT_DOUBLE_EQ(r.h.engine().state.player().gold - gold, 1500);
  EXPECT_TRUE(checkpoint_round_trips(r.h.engine()));
  for (const char* talent : {"T187", "T188"}) {
    // A fresh instance must bring no second gift, so the totals below repeat the figures from
    // before the removal.
    r.remove(Id(talent));
    r.acquire(Id(talent));
  }
  EXPECT_DOUBLE_EQ(r.h.engine().state.total_experience - experience, 1800);
  EXPECT_DOUBLE_EQ(r.h.engine().state.player().gold - gold, 1500);
}

TEST(KnowledgePicks, T196DrawsFourAmountsAtEveryAcquisitionAndASignAtItsOwnPick) {
  struct Case {
    const char* name;
    bool picked;  // else acquired another way
    bool again;   // a second acquisition in the run
  };
  const Case cases[] = {{"picked", true, false}, {"acquired", false, false}, {"picked again", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reader r;
    r.start();
    // Uses up the gifts of the first acquisition beforehand, so the pick under test is the second
    // in the run.
    if (c.again) {
      r.acquire(Id("T196"));
      r.remove(Id("T196"));
    }
    const double strength = r.stat(Id("strength")), hp_growth = r.stat(Id("hp_max_growth")),
                 mp_growth = r.stat(Id("mp_max_growth")),
                 damage = r.increase(Id("damage"), scoped("damage_type", "magical"));
    // A copy of the generator foretells the numbers. The draws below must keep the talent's own
    // order and ranges, or each later value would be off.
    Rng expected = r.h.engine().rng;
    const double a = expected.random_real(0, 50), h = expected.random_real(60, 120),
                 m = expected.random_real(25, 50), d = expected.random_real(0.3, 0.5);
    // The sign is drawn last and only at a pick of T196 itself. When it is acquired another way,
    // the first branch answers 0 and takes no number.
    const double sign = !c.picked ? 0 : expected.random_real() < 0.52 ? 1 : -1;
    if (c.picked)
      r.pick(Id("T196"));
    else
      r.acquire(Id("T196"));
    // Equal states mean that exactly the foretold numbers were taken: four, or five with the sign.
    EXPECT_EQ(r.h.engine().rng.state(), expected.state());
    // A second acquisition draws its four amounts all the same but grants none of them, so they
    // are multiplied by 0 here while the generator still moves.
    const double granted = c.again ? 0 : 1;
    EXPECT_NEAR(r.stat(Id("strength")) - strength, -a * granted, 1e-9);
    // Two parts meet in this stat. A first pick with h = 90 gives 90 + 60 = 150 on a win and 30 on
    // a loss; picked again, just the 60 either way remains.
    EXPECT_NEAR(r.stat(Id("hp_max_growth")) - hp_growth, h * granted + 60 * sign, 1e-9);
    EXPECT_NEAR(r.stat(Id("mp_max_growth")) - mp_growth, m * granted + 25 * sign, 1e-9);
    EXPECT_NEAR(r.increase(Id("damage"), scoped("damage_type", "magical")) - damage, d * granted, 1e-9);
    EXPECT_TRUE(checkpoint_round_trips(r.h.engine()));
    // Another talent's pick is not its own: no draw.
    const int64_t state = r.h.engine().rng.state();
    r.pick(Quality::SR);
    EXPECT_EQ(r.draws_since(state), 0);
  }
}

TEST(KnowledgePicks, T56CountsEveryPickAndGrowsPastTheTenth) {
  Reader r;
  r.start();
  r.pick(Id("T56"));  // its own pick is the first counted
  const double growth = r.stat(Id("strength_growth"));
  // 10 from Reader and a flat 3 from T56, before any percentage is added.
  EXPECT_DOUBLE_EQ(growth, 13);
  const Quality qualities[] = {Quality::R, Quality::EX, Quality::UR};
  for (int pick = 2; pick <= 12; ++pick) {
    SCOPED_TRACE(pick);
    // Cycles through R, EX and UR. The upper qualities count here, unlike for the talents that
    // roll on common picks.
    r.pick(qualities[pick % 3]);
    EXPECT_EQ(r.held(Id("T56"))->progress.at(Id("selections")).as_int(), pick);
    // Nothing up to and including the tenth pick; the eleventh adds 0.02 and the twelfth makes it
    // 0.04.
    const double increase = pick <= 10 ? 0 : 0.02 * (pick - 10);
    EXPECT_NEAR(r.increase(Id("strength_growth")), increase, 1e-9);
    EXPECT_NEAR(r.stat(Id("intelligence_growth")), 13 * (1 + increase), 1e-9);
    // The count is full but no growth has come yet, the point where a lost counter would change
    // the next pick.
    if (pick == 10) {
      EXPECT_TRUE(checkpoint_round_trips(r.h.engine()));
    }
  }
  // Index 1 is the second line, which shows the instance's live count, here the 12 the loop ended
  // on.
  EXPECT_EQ(r.h.engine().registry.find(Id("T56"))->describe_instance(r.held(Id("T56")).get())[1],
            "2. 每次选择天赋时计数一次（已计12次）；计满10次之后，每次选择天赋，三围成长各永久+2%。");
  // Gone, its flat growth leaves and its increases stay; gained again it counts from 0.
  r.remove(Id("T56"));
  // The flat 3 has left with the talent: 10 x 1.04 = 10.4, where 13 x 1.04 would be 13.52.
  EXPECT_NEAR(r.stat(Id("strength_growth")), 10 * 1.04, 1e-9);
  // Acquired and not picked this time, so its arrival is not counted and the pick after it is the
  // first.
  r.acquire(Id("T56"));
  r.pick(Quality::SR);
  EXPECT_EQ(r.held(Id("T56"))->progress.at(Id("selections")).as_int(), 1);
  // The new count stands at 1, far from ten, so the earlier 0.04 is neither raised nor lost.
  EXPECT_NEAR(r.increase(Id("strength_growth")), 0.04, 1e-9);
}

TEST(KnowledgePicks, T60GrowsDamageWithEveryPickAndWeighsAttacksByIntelligence) {
  struct Case {
    double intelligence, weight;
  };
  // Just full tens of intelligence count, at 0.003 each: 9 gives none, 29 gives two and 30 gives
  // three.
  for (const Case c : {Case{9, 0}, Case{29, 0.006}, Case{30, 0.009}}) {
    SCOPED_TRACE(c.intelligence);
    Reader r({{"intelligence", c.intelligence}});
    r.start();
    r.acquire(Id("T60"));
    EXPECT_NEAR(r.increase(Id("action_weight"), scoped("action_category", "attack")), c.weight, 1e-12);
    EXPECT_NEAR(r.increase(Id("action_weight"), scoped("action_category", "magic")), 0, 1e-12);
  }
  Reader r;
  r.start();
  r.pick(Id("T60"));
  // T60's own pick counts as the first and this one as the second, which makes 2 x 0.02 = 0.04 for
  // both damage types.
  r.pick(Quality::EX);
  for (const char* type : {"physical", "magical"})
    EXPECT_NEAR(r.increase(Id("damage"), scoped("damage_type", type)), 0.04, 1e-12) << type;
  // Separates the two kinds of effect: the damage grown by picks stays, while the attack weight
  // stands only as long as the talent is held.
  r.remove(Id("T60"));
  EXPECT_NEAR(r.increase(Id("damage"), scoped("damage_type", "physical")), 0.04, 1e-12);
  EXPECT_NEAR(r.increase(Id("action_weight"), scoped("action_category", "attack")), 0, 1e-12);
}

TEST(KnowledgePicks, T318FlatGrowthIsSixPlusTenTimesTheProductOfTheTagCounts) {
  struct Case {
    const char* name;
    std::vector<std::vector<Id>> others;  // the tags of each other talent held
    double flat;
  };
  const std::vector<Id> all = {Id("knowledge"), Id("martial"), Id("luck")};
  const std::vector<Id> two = {Id("knowledge"), Id("martial")};
  const std::vector<Id> one = {Id("knowledge")};
  // Held alone, T318 counts for knowledge and martial: 6 + 10 x 1 x 1 = 16. No talent has the luck
  // tag there, and the product must not drop to 0 for it. In the second row 10 x 5 x 3 = 150, so
  // the flat growth is 1506.
  const Case cases[] = {
      {"alone: knowledge 1, martial 1", {}, 16},
      // with T318: knowledge 10, martial 5, luck 3
      {"knowledge 10, martial 5, luck 3", {all, all, all, two, one, one, one, one, one}, 6 + 10 * 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With a base growth of 0, the whole value read at the end comes from T318.
    Reader r({{"strength_growth", 0}});
    // Registered before start() and acquired after it; each needs an id of its own, so the index
    // is part of the name.
    for (size_t i = 0; i < c.others.size(); ++i) {
      fixtures::Scripted& other = r.h.fixture().scripted(Id("test.tagged." + std::to_string(i)));
      other.tags = c.others[i];
    }
    r.start();
    for (size_t i = 0; i < c.others.size(); ++i) r.acquire(Id("test.tagged." + std::to_string(i)));
    r.acquire(Id("T318"));
    // flat growth of a base of 0, by 199%
    EXPECT_NEAR(r.stat(Id("strength_growth")), c.flat * 1.99, 1e-6);
  }
}

TEST(KnowledgePicks, T318GrowsThePrimariesByAHundredthAtTheOwnersPicks) {
  Reader r;
  r.start();
  r.pick(Id("T318"));  // its own pick counts
  // A hundredth of 10 is 0.1. The next pick takes its hundredth from 10.1, so the raises compound:
  // 10.201 after two, not 10.2.
  EXPECT_NEAR(r.stat(Id("strength")), 10.1, 1e-9);
  r.pick(Quality::UR);
  EXPECT_NEAR(r.stat(Id("strength")), 10.1 * 1.01, 1e-9);
  EXPECT_NEAR(r.stat(Id("agility")), 20 * 1.01 * 1.01, 1e-9);
  EXPECT_NEAR(r.stat(Id("intelligence")), 30 * 1.01 * 1.01, 1e-9);
}

// A battle with the talents held, in which the player lands on its actions.
struct Duel {
  explicit Duel(std::vector<Id> talents) {
    // The enemy evades whatever can be evaded, so an action's sure flag alone decides whether it
    // hits, and no roll is left open.
    r.h.enemy_stats.set("evade_chance", 1);  // an attack that may be evaded is
    fixtures::SureHitAction& swing = r.h.action(NORMAL_SWING, 100);
    swing.normal_attack = true;
    // This makes the swing the one action of the three that is evaded; the two strikes keep the
    // sure hit.
    swing.sure = false;
    r.h.action(NORMAL_STRIKE, 100).normal_attack = true;
    r.h.action(PLAIN_STRIKE, 100);
    // Another source's added attack that counts as normal, after each direct normal attack.
    r.h.fixture().scripted(ECHO, {GameFact::ATTACK_RESOLVED}).on_react =
        [](const GameFact& f, const RuleContext& c) -> EffectList {
      // The echo answers its owner's direct normal attacks alone. Its own damage is marked as
      // additional, so it does not answer itself without end.
      if (!f.subject.is_from(c.actor_id) || !f.has_normal_attack_effects() || !f.subject.is_direct())
        return {};
      AttackRequest echo(7, AttackRequest::DamageType::PHYSICAL);
      echo.as_additional(Id("test_echo"));
      // Lets the talents under test take the echo for a normal attack, although it is not a direct
      // one.
      echo.counts_as_normal_attack = true;
      echo.is_attack = true;
      return {RuleEffect::damage(echo, c.actor_id, f.subject.target_id())};
    };
    r.h.loadout = {NORMAL_STRIKE};
    r.h.battle();
    // The talents join after the battle has begun, so what they do once per battle has to work for
    // one gained midway.
    for (Id talent : talents) r.acquire(talent);
  }
  // Fixes the action first, then spins, and returns the damage to the enemy in the order it was
  // dealt; an evaded attack appears as 0.
  std::vector<double> spin(Id action) {
    r.h.land(action);
    r.h.spin();
    return r.h.hits_on(ENEMY);
  }
  static inline const Id NORMAL_SWING{"test.normal_swing"};
  static inline const Id NORMAL_STRIKE{"test.normal_strike"};
  static inline const Id PLAIN_STRIKE{"test.plain_strike"};
  static inline const Id ECHO{"test.echo"};
  Reader r;
};

TEST(KnowledgePicks, T56AddsTrueDamageToTheFirstNormalAttackDamageOfEachBattle) {
  Duel duel({Id("T56")});
  // 5% of the enemy's 100000 HP, strength 10, agility 20, intelligence 30
  const double seed = 5000 + 10 + 20 + 30;
  // An evaded normal attack deals nothing and must not use up the once-per-battle damage. The
  // order of these spins matters, as each relies on what the earlier ones left unspent.
  EXPECT_EQ(duel.spin(Duel::NORMAL_SWING), std::vector<double>{0});  // evaded: no damage dealt
  // A landed attack that is not a normal one leaves it unspent as well.
  EXPECT_EQ(duel.spin(Duel::PLAIN_STRIKE), std::vector<double>{100});
  EXPECT_TRUE(checkpoint_round_trips(duel.r.h.engine()));
  EXPECT_EQ(duel.spin(Duel::NORMAL_STRIKE), (std::vector<double>{100, seed}));
  // The same action again brings no second addition within the battle.
  EXPECT_EQ(duel.spin(Duel::NORMAL_STRIKE), std::vector<double>{100});
  duel.r.h.win();
  // A new battle makes the added damage ready again, with the same instance still held.
  duel.r.h.rematch();
  EXPECT_EQ(duel.spin(Duel::NORMAL_STRIKE), (std::vector<double>{100, seed}));
}

TEST(KnowledgePicks, T318AddsANormalAttackAfterEachOwnNormalAttackButNotAfterItsOwn) {
  struct Case {
    const char* name;
    std::vector<Id> held;
    Id action;
    // Listed from low to high, since the hits are sorted before they are compared; the order in
    // which they fell is not tested.
    std::vector<double> hits;
  };
  // strength 10, agility 20, intelligence 30 by the knowledge count
  const Case cases[] = {
      {"a normal attack, knowledge 1", {Id("T318")}, Duel::NORMAL_STRIKE, {60, 100}},
      {"an evaded normal attack brings it too", {Id("T318")}, Duel::NORMAL_SWING, {0, 60}},
      {"an attack that is no normal attack", {Id("T318")}, Duel::PLAIN_STRIKE, {100}},
      // another source's added normal attack brings one, T318's own none
      {"with an echo", {Id("T318"), Duel::ECHO}, Duel::NORMAL_STRIKE, {7, 60, 60, 100}},
      // T56 answers the battle's first normal-attack damage once; its true
      // damage is no attack and brings no attack of T318
      {"with T56: knowledge 2", {Id("T318"), Id("T56")}, Duel::NORMAL_STRIKE, {100, 120, 5060}},
  };
  // The added attack deals the attribute sum times the knowledge count: 60 x 1 = 60, or 60 x 2 =
  // 120 beside T56. The echo row holds two of 60, one for the strike and one for the echo. A third
  // would mean that T318 had answered itself.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Duel duel({});
    for (Id talent : c.held) duel.r.acquire(talent);
    std::vector<double> hits = duel.spin(c.action);
    std::sort(hits.begin(), hits.end());
    EXPECT_EQ(hits, c.hits);
  }
}

TEST(KnowledgePicks, LinesComeFromTheNumbers) {
  // No talent is acquired, as the lines compared here belong to the definitions.
  Reader r;
  r.start();
  const ContentRegistry& registry = r.h.engine().registry;
  struct Case {
    const char* talent;
    std::vector<std::string> lines;
  };
  // The figures are those the tests above work with: a 50% roll for T186, the four ranges and the
  // 52% sign for T196, and 2% a pick and 0.3% per full 10 intelligence for T60.
  const Case cases[] = {
      {"T186",
       {"1. 经验获取+20%。",
        "2. "
        "每次选择R、SR或SSR品质的天赋时，有50%几率：经验获取永久降低20%，物理比例穿透与魔法比例穿透永久+8%"
        "。"}},
      {"T196",
       {"1. 本次旅途首次获得时，三围各永久降低50以内的同一数值，HP上限成长永久+60至120之间的数值，"
        "MP上限成长永久+25至50之间的数值，物理伤害与魔法伤害永久+30%至50%之间的同一数值。",
        "2. 每次选择本天赋时，有52%几率HP上限成长永久+60、MP上限成长永久+25，否则二者永久降低同样的数值。"}},
      {"T60",
       {"1. 暴击伤害+44%。", "2. 每次选择天赋时，物理伤害与魔法伤害永久+2%。",
        "3. 智力每满10点，攻击行动的行动权重+0.3%。"}},
  };
  // The talent's id is added to the failure message, as the loop sets no trace of its own.
  for (const Case& c : cases) EXPECT_EQ(registry.find(Id(c.talent))->description_text, c.lines) << c.talent;
}

}  // namespace
}  // namespace wf
