// The luck talents of the fortune roll: the family's search entry and its two
// searches, the chain that reserves its own stronger form at a level-up, its
// end that may shrug off a lethal hit, and the steps of a great success.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/talents/luck_rig.h"
#include "model/definitions/content_registry.h"
#include "model/records/content_instance.h"
#include "model/records/game_fact.h"
#include "model/records/rule_effect.h"
#include "run/draw_state.h"
#include "run/journey_state.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;

// Tells facts of a run to a player holding luck talents and checks what follows: searches,
// combinations, draw chances, immunity, steps and shown lines. A test builds a Lucky, which gains
// its talents through engine effects, then tells a fact such as GREAT_SUCCESS and reads the
// engine's state. Where the result hangs on chance, the generator is rigged after the holder is
// built and right before the fact or attack, since a draw in between would use up the rigged one.
// Expected numbers depend on C, the luck count: the fillers plus the talent under test.
const Dict GREAT_SUCCESS = {{"actor_id", PLAYER}, {"outcome", "great_success"}};

// The player holding the talents, with plain luck talents beside them.
struct Lucky : LuckHolder {
  using LuckHolder::LuckHolder;
  void level_up() { h.tell(GameFact::LEVELED, Dict{{"actor_id", PLAYER}, {"level", 2}}); }
  std::vector<FactRef> searches() { return h.searches(); }
  // The chances held, the one a round on show was opened with included.
  int64_t chances() {
    // A gained chance may be spent at once to open a round, so the plain counter can read lower
    // than what was paid. While candidates are on show, round_spent is added back: 7 left and 1
    // spent count as 8. Without candidates round_spent is left out, so a value from a closed round
    // does not count.
    const DrawState& draw = h.engine().state.draw;
    return draw.chances + (draw.candidates.empty() ? 0 : draw.round_spent);
  }
};

TEST(LuckFortune, T332SearchesOnGreatOutcomesAndPassedEventChecks) {
  struct Case {
    const char* name;
    Id kind;
    Dict data;
    size_t fillers;  // the luck count is one more
    std::vector<const char*> keys;
  };
  // The second search starts at six luck talents: 4 fillers give C = 5 and the key "fortune"
  // alone, 5 give C = 6 and "fortune_extra" after it. The cases that expect no search also run at
  // C = 6, so it is the fact that stops them and not a low count.
  const Case cases[] = {
      {"great success, C = 5", GameFact::FORTUNE_ROLLED, GREAT_SUCCESS, 4, {"fortune"}},
      {"great failure, C = 6", GameFact::FORTUNE_ROLLED, Dict{{"actor_id", PLAYER}, {"outcome", "great_failure"}},
       5, {"fortune", "fortune_extra"}},
      {"ordinary outcome", GameFact::FORTUNE_ROLLED, Dict{{"actor_id", PLAYER}, {"outcome", "ordinary"}}, 5, {}},
      {"own event check passed, C = 6", GameFact::LUCK_CHECKED,
       Dict{{"actor_id", PLAYER}, {"purpose", "event"}, {"success", true}}, 5, {"fortune", "fortune_extra"}},
      {"own event check failed", GameFact::LUCK_CHECKED,
       Dict{{"actor_id", PLAYER}, {"purpose", "event"}, {"success", false}}, 5, {}},
      {"a check without the event purpose", GameFact::LUCK_CHECKED, Dict{{"actor_id", PLAYER}, {"success", true}},
       5, {}},
      {"another's event check", GameFact::LUCK_CHECKED,
       Dict{{"actor_id", ENEMY}, {"purpose", "event"}, {"success", true}}, 5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lucky lucky({Id("T332")}, c.fillers, {{"luck", 0}});
    // The base luck is set to 0, so the 1 is T332's own term and shows that the fillers raise the
    // count without adding luck.
    EXPECT_DOUBLE_EQ(lucky.stat("luck"), 1);
    lucky.h.tell(c.kind, c.data);
    const std::vector<FactRef> searches = lucky.searches();
    // Must stop the test on a mismatch, because the loop below indexes keys by the position of a
    // search. It also fixes the order in which the two searches are reported.
    ASSERT_EQ(searches.size(), c.keys.size());
    for (size_t i = 0; i < searches.size(); ++i) {
      EXPECT_EQ(searches[i]->kind, GameFact::SEARCH_SUCCEEDED);
      EXPECT_EQ(searches[i]->data.at("key").as_id(), Id(c.keys[i]));
      EXPECT_DOUBLE_EQ(searches[i]->data.at("probability").as_real(), 1.0);
    }
    EXPECT_TRUE(checkpoint_round_trips(lucky.h.engine()));
  }
}

// Each link rolls once per level-up: a draw just under its chance combines it
// into the next link at the settle, one just over leaves it.
TEST(LuckFortune, TheChainRollsItsChanceAtEachLevelUp) {
  struct Case {
    const char* name;
    Id talent;
    double luck;  // beside the link's own term
    double chance;
    Id product;
  };
  // Chances use the total luck L, the base plus the link's own term. T248 rolls 1% + 1% × L, so
  // base 8 plus its own 1 gives 10%. T249 rolls 1% + 0.5% × 3 = 2.5%, and T243 rolls 3% + 0.5% × 6
  // = 6%.
  const Case cases[] = {
      {"T248, L = 1", Id("T248"), 0, 0.02, Id("T249")},
      {"T248, L = 9", Id("T248"), 8, 0.10, Id("T249")},
      {"T249, L = 3", Id("T249"), 0, 0.025, Id("T243")},
      {"T243, L = 6", Id("T243"), 0, 0.06, Id("T184")},
  };
  for (const Case& c : cases) {
    for (bool under : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (under ? ", draw just under" : ", draw just over"));
      Lucky lucky({c.talent}, 0, {{"luck", c.luck}});
      // Read after the constructor, because gaining the link has already paid that link's first
      // chances.
      const int64_t chances = lucky.chances();
      // The two windows leave out a billionth on either side of the chance, so rounding in the
      // computed chance cannot flip the result. For 0.02 the draw falls in [0.019, 0.019999999) or
      // in [0.020000001, 0.021).
      if (under)
        lucky.next_draw(c.chance - 0.001, c.chance - 1e-9);
      else
        lucky.next_draw(c.chance + 1e-9, c.chance + 0.001);
      lucky.level_up();
      // Empty in both cases: outside battle a reservation made by the level-up is completed within
      // the same run, and a failed roll makes none. T250's test below shows the other path, where
      // a battle holds the reservation back.
      EXPECT_TRUE(lucky.h.engine().state.recipe_reservations.empty());
      EXPECT_EQ(lucky.held(c.talent) == nullptr, under);
      EXPECT_EQ(lucky.held(c.product) != nullptr, under);
      // The product pays its own first chances; T184's are 8.
      if (under) {
        EXPECT_GT(lucky.chances(), chances);
      }
      EXPECT_TRUE(checkpoint_round_trips(lucky.h.engine()));
    }
  }
}

TEST(LuckFortune, AnotherActorsLevelUpRollsNothing) {
  // With base 200 and T248's own 1 the chance would be far above 100%, so a roll made for the
  // enemy's level-up would surely combine the link. The unchanged generator state shows in
  // addition that no draw was taken.
  Lucky lucky({Id("T248")}, 0, {{"luck", 200}});
  const int64_t generator = lucky.h.engine().rng.state();
  lucky.h.tell(GameFact::LEVELED, Dict{{"actor_id", ENEMY}, {"level", 2}});
  EXPECT_EQ(lucky.h.engine().rng.state(), generator);
  EXPECT_NE(lucky.held(Id("T248")), nullptr);
}

TEST(LuckFortune, EachLinkGrantsItsFirstChancesOncePerRun) {
  const std::pair<const char*, int64_t> cases[] = {{"T248", 1}, {"T249", 2}, {"T243", 4}, {"T184", 8}};
  for (const auto& [talent, chances] : cases) {
    SCOPED_TRACE(talent);
    Lucky lucky(std::vector<Id>{});
    lucky.gain(Id(talent));
    EXPECT_EQ(lucky.chances(), chances);
    // Losing the talent does not clear the claim kept in the run's history, so the second gain
    // pays nothing and the total stays at the first payment.
    lucky.lose(Id(talent));
    lucky.gain(Id(talent));
    EXPECT_EQ(lucky.chances(), chances);
  }
}

TEST(LuckFortune, AnEnemyHoldingALinkClaimsNoChances) {
  ContentHarness h;
  h.battle();
  for (const char* talent : {"T248", "T249", "T243", "T184"}) {
    EffectRef acquisition = RuleEffect::acquire(Id(talent));
    // Makes the enemy the one who gains the link. The draw chances belong to the player's run, so
    // neither the counter nor the claim record may change.
    acquisition->actor_id = ENEMY;
    h.run({acquisition});
  }
  EXPECT_EQ(h.engine().state.draw.chances, 0);
  EXPECT_EQ(h.engine().state.history.claimed_rewards.find(Id("T248.initial")), nullptr);
}

TEST(LuckFortune, T250ReservesAtTheFirstGreatSuccessAndBecomesT184) {
  Lucky lucky({Id("T250")}, 0, {}, true);
  // In battle the reservation waits; further great successes keep one.
  lucky.h.tell(GameFact::FORTUNE_ROLLED, Dict{{"actor_id", PLAYER}, {"outcome", "ordinary"}});
  EXPECT_TRUE(lucky.h.engine().state.recipe_reservations.empty());
  lucky.h.tell(GameFact::FORTUNE_ROLLED, GREAT_SUCCESS);
  EXPECT_TRUE(checkpoint_round_trips(lucky.h.engine()));
  lucky.h.tell(GameFact::FORTUNE_ROLLED, GREAT_SUCCESS);
  // The second great success finds the reservation already there. A duplicate would show here as
  // 2.
  EXPECT_EQ(lucky.h.engine().state.recipe_reservations.size(), 1u);
  EXPECT_NE(lucky.held(Id("T250")), nullptr);
  lucky.h.win();
  lucky.h.put_away_draw();
  // Carries no effects and serves to reach a settle. The battle must be won and the draw put away
  // first, otherwise the reservation would still be waiting.
  lucky.h.run({});
  EXPECT_TRUE(lucky.h.engine().state.recipe_reservations.empty());
  EXPECT_EQ(lucky.held(Id("T250")), nullptr);
  EXPECT_NE(lucky.held(Id("T184")), nullptr);
  // The combined T184 counts as a first gain, so its reward is claimed just as if the talent had
  // been acquired directly.
  EXPECT_NE(lucky.h.engine().state.history.claimed_rewards.find(Id("T184.initial")), nullptr);
}

TEST(LuckFortune, T184TermAndItsAnswerToAPreventedDeath) {
  Lucky lucky({Id("T184")}, 1, {{"luck", 0}, {"strength", 0}, {"agility", 0}, {"intelligence", 0}});
  // C = 2: luck 10 + 0.5 × 2.
  EXPECT_DOUBLE_EQ(lucky.stat("luck"), 11);
  const std::string uid = lucky.held(Id("T184"))->uid;
  struct Case {
    const char* name;
    Id target;
    std::string source;
    bool answers;
  };
  // The talent answers when the protected target is its owner and the source is its own instance
  // uid; the first two cases each break one of these. The answering case has to stay last, because
  // its attribute gain is permanent and would spoil the zero expected by the others.
  const Case cases[] = {
      {"another source's protection", PLAYER, "harness", false},
      {"the enemy's protection by this instance", ENEMY, uid, false},
      {"its own", PLAYER, uid, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set again for each case so that the healing is measured from a known 100. The fact is told
    // directly, without an attack, so no damage mixes with it.
    lucky.h.engine().state.actor(PLAYER).hp = 100;
    lucky.h.tell(GameFact::DAMAGE_PREVENTED, Dict{{"target_id", c.target}, {"protection_source", c.source}});
    EXPECT_EQ(lucky.h.status(PLAYER, Id("status.talent.fate_countercrit")) != nullptr, c.answers);
    // 25% + 2% × 2 of 1000 HP; 30 + 5 × 2 on each primary attribute.
    EXPECT_DOUBLE_EQ(lucky.h.hp(PLAYER), c.answers ? 100 + 290 : 100);
    EXPECT_DOUBLE_EQ(lucky.stat("agility"), c.answers ? 40 : 0);
  }
  EXPECT_TRUE(checkpoint_round_trips(lucky.h.engine()));
  // The status goes with the talent that gave it, even though it was not used up by an attack.
  lucky.lose(Id("T184"));
  EXPECT_EQ(lucky.h.status(PLAYER, Id("status.talent.fate_countercrit")), nullptr);
}

// The immunity is rolled only on a lethal hit, at (10 + L + C)%, at most 50%.
TEST(LuckFortune, T184RollsImmunityOnlyOnALethalHit) {
  struct Case {
    const char* name;
    double luck;  // beside T184's own 10.5 at C = 1
    double hp;
    double low, high;  // the immunity roll's draw
    bool lethal, prevented;
  };
  // At C = 1 the chance is 10 + 10.5 + 1 = 21.5%. At L = 60 the sum is 71%, so a draw between 50%
  // and 60% would succeed without the cap and has to fail with it. The last case rigs a draw that
  // would succeed, but 100 damage against 900 HP never asks for it.
  const Case cases[] = {
      {"L = 10.5: just under 21.5%", 0, 10, 0.214, 0.2149999, true, true},
      {"L = 10.5: just over", 0, 10, 0.2150001, 0.216, true, false},
      {"L = 60: capped at 50%", 49.5, 10, 0.5000001, 0.6, true, false},
      {"not lethal", 0, 900, 0, 0.01, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lucky lucky({Id("T184")}, 0, {{"luck", c.luck}}, true);
    EXPECT_DOUBLE_EQ(lucky.stat("luck"), 10.5 + c.luck);
    lucky.h.engine().state.actor(PLAYER).hp = c.hp;
    lucky.next_draw(c.low, c.high);
    const int64_t generator = lucky.h.engine().rng.state();
    lucky.h.attack(ENEMY, PLAYER, fixtures::sure_attack(100));
    if (!c.lethal) {
      // An unchanged state means the whole attack drew nothing. So the immunity roll is the first
      // to meet the rigged draw in the lethal cases.
      EXPECT_EQ(lucky.h.engine().rng.state(), generator);
    }
    EXPECT_EQ(lucky.h.status(PLAYER, Id("status.talent.fate_countercrit")) != nullptr, c.prevented);
    EXPECT_EQ(lucky.h.hp(PLAYER) > c.hp, c.prevented);
  }
}

TEST(LuckFortune, GreatSuccessesAddStepsByTheTravelBonus) {
  struct Case {
    Id talent;
    double bonus;
    Dict fact;
    int64_t steps;
  };
  const Dict great_failure = {{"actor_id", PLAYER}, {"outcome", "great_failure"}};
  // The bonus multiplies the talent's steps and the result is rounded down: 1 × 1.5 = 1.5 gives 1
  // step, while 2 × 1.5 gives 3. A great failure adds none, whatever the bonus.
  const Case cases[] = {
      {Id("T343"), 0.0, GREAT_SUCCESS, 1}, {Id("T343"), 0.5, GREAT_SUCCESS, 1},
      {Id("T343"), 0.0, great_failure, 0}, {Id("T347"), 0.0, GREAT_SUCCESS, 2},
      {Id("T347"), 0.5, GREAT_SUCCESS, 3}, {Id("T347"), 0.5, great_failure, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.talent.str() + " bonus " + std::to_string(c.bonus));
    Lucky lucky({c.talent}, 0, {{"travel_step_bonus", c.bonus}});
    // Held by reference, so the steps read after the fact are those the talent changed in the
    // engine's own state.
    JourneyState& journey = lucky.h.engine().state.journey;
    journey.phase = JourneyState::Phase::TRAVEL;
    journey.remaining_steps = 5;
    lucky.h.tell(GameFact::FORTUNE_ROLLED, c.fact);
    EXPECT_EQ(journey.remaining_steps, 5 + c.steps);
  }
}

TEST(LuckFortune, TheStepTalentsTermsAtTheLuckCount) {
  {
    SCOPED_TRACE("T343 at C = 2");
    Lucky lucky({Id("T343")}, 1, {{"luck", 0}});
    EXPECT_DOUBLE_EQ(lucky.stat("luck"), 3);
    EffectRef gain = RuleEffect::experience(100);
    gain->actor_id = PLAYER;
    lucky.h.run({gain});
    const std::vector<FactRef> gains = lucky.h.facts(GameFact::EXPERIENCE_GAINED);
    ASSERT_EQ(gains.size(), 1u);
    // At C = 2 this is 100 × 1.41 = 141.
    EXPECT_NEAR(gains.front()->data.at("amount").as_real(), 100 * (1 + 0.35 + 0.03 * 2), 1e-9);
  }
  {
    SCOPED_TRACE("T347 at C = 2");
    Lucky lucky({Id("T347")}, 1, {{"luck", 0}, {"luck_positive_amplification", 0}});
    EXPECT_DOUBLE_EQ(lucky.stat("luck"), 8);
    EXPECT_DOUBLE_EQ(lucky.stat("luck_positive_amplification"), 0.8 + 0.2 * 2);
  }
}

TEST(LuckFortune, LinesComeFromTheNumbers) {
  Lucky lucky(std::vector<Id>{});
  const ContentRegistry& registry = lucky.h.engine().registry;
  using Lines = std::vector<std::string>;
  // The ending shared by the lines that reserve a stronger form, which T248, T249, T243 and T250
  // show.
  const std::string settle = "，于战斗之外的下一次结算时完成。";
  const std::pair<const char*, Lines> expected[] = {
      {"T332",
       {"1. 幸运+1。", "2. 每次运势为大吉或大凶，或自身在事件中通过幸运检定，触发一次幸运检定，几率100%。",
        "3. 幸运天赋数达到6个时，每次再多触发一次，几率100%。",
        "4. 检定成功时，下一次抽卡中的一张换成幸运天赋；每落空一次，同类检定的几率再提高一截。"}},
      {"T248",
       {"1. 幸运+1。", "2. 本次旅途首次获得时，抽卡机会+1。",
        "3. 每次升级，有（1%+1%幸运）的几率预定进阶为「时来运转」" + settle}},
      {"T249",
       {"1. 幸运+3。", "2. 本次旅途首次获得时，抽卡机会+2。",
        "3. 每次升级，有（1%+0.5%幸运）的几率预定进阶为「鸿运当头」" + settle}},
      {"T243",
       {"1. 幸运+6。", "2. 本次旅途首次获得时，抽卡机会+4。",
        "3. 每次升级，有（3%+0.5%幸运）的几率预定进阶为「天命难违」" + settle}},
      {"T250", {"1. 幸运+1。", "2. 运势大吉时，预定进阶为「天命难违」" + settle}},
      {"T184",
       {"1. 幸运+10+0.5×幸运天赋数。", "2. 本次旅途首次获得时，抽卡机会+8。",
        "3. 受到致命一击时，有（10%+1%幸运+1%×幸运天赋数）的几率免疫这次伤害，至多50%。",
        "4. 免疫后回复HP上限（25%+2%×幸运天赋数）的HP，三围永久+（30+5×幸运天赋数），且下一次直接攻击必定暴击。"}},
      {"T343", {"1. 幸运+3。", "2. 经验获取+35%+3%×幸运天赋数。", "3. 运势大吉时，多前进1步。"}},
      {"T347",
       {"1. 幸运+8。", "2. 正向幸运波动取值时，数值提高（80%+20%×幸运天赋数）。", "3. 运势大吉时，多前进2步。"}},
  };
  // Compares whole lists, so a missing, added or reordered line fails too. A change to a talent's
  // numbers must be carried over here as well as into the cases above.
  for (const auto& [id, lines] : expected) EXPECT_EQ(registry.find(Id(id))->description_text, lines) << id;
}

}  // namespace
}  // namespace wf
