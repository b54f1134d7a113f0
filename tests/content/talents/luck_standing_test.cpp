// The luck talents of standing terms: the terms each gives at its owner's
// luck count, the negative-luck conversions read at every build, the extra
// attempt of every luck check, the stats acting where the rules read them
// (event gold, a merchant's stock and prices, the fortune of a step), and the
// lines they show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/luck_rules.h"
#include "fixtures/progression_fixture.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/region_definition.h"
#include "model/records/attack_request.h"
#include "model/records/game_fact.h"
#include "model/records/rule_effect.h"
#include "platform/rng.h"
#include "run/event_offers.h"
#include "run/journey_state.h"
#include "run/merchant_controller.h"
#include "session/game_command.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;

// Checks luck talents whose effect is a standing term, by reading the built stats or by running
// the rule that uses them. A Holder sets base stats, registers luck-tagged talents, begins the run
// and then gains the talents, so the stats are read with the luck count C already complete. Chance
// is handled in three ways: previews of a check, counts of the draws taken, and generators chosen
// or copied to foretell a roll. Later tests carry the same terms into checks, step fortune, event
// gold and a merchant's shop.
const Id LUCK_TAG("luck");

// An owner of the talents with plain luck talents beside them, so that the
// luck count is 1 plus the fillers for one talent held, and spare plain luck
// talents it may gain later ("test.spare.0", ...).
struct Holder {
  using Begin = std::function<void(ContentHarness&)>;
  // Definitions and base stats are put in place before begin runs, and talents are gained after
  // it, through the engine. A caller that needs a battle or a region of its own passes begin,
  // which is called once within the constructor, so a lambda may capture the caller's locals by
  // reference.
  explicit Holder(
      std::vector<Id> talents, size_t fillers = 0, StatMap stats = {}, size_t spares = 0,
      const Begin& begin = [](ContentHarness& h) { h.start(); }) {
    // Raised ahead of the stats loop, so a test may still override it. Ninety-nine slots leave
    // room for the tested talents, the fillers and the spares together.
    h.player_stats.set("talent_slots", 99);
    h.player_stats.set("inventory_slots", 10);
    for (const auto& [stat, value] : stats) h.player_stats.set(stat, value);
    for (Id id : h.fillers(LUCK_TAG, fillers, "test.filler")) talents.push_back(id);
    // Registered with the luck tag but not gained, so a spare leaves the luck count alone until a
    // test calls gain with its id.
    for (size_t i = 0; i < spares; ++i) h.fixture().scripted(spare(i)).tags = {LUCK_TAG};
    begin(h);
    for (Id talent : talents) gain(talent);
  }
  static Id spare(size_t index) { return Id("test.spare." + std::to_string(index)); }
  void gain(Id talent, Id owner = PLAYER) {
    EffectRef acquisition = RuleEffect::acquire(talent);
    acquisition->actor_id = owner;
    h.run({acquisition});
  }
  // The player must hold the talent, since the found instance is read at once for its uid.
  void lose(Id talent) { h.run({RuleEffect::remove(h.engine().state.find_owned(PLAYER, talent)->uid)}); }
  double stat(const char* name) { return h.stat(PLAYER, Id(name)); }
  ContentHarness h;
};

// Base stats the terms and conversions add to.
const StatMap BASE = {
    {"crit_multiplier", 1.5}, {"hp_max", 100}, {"armor", 0}, {"armor_growth", 0}, {"atk_growth", 0}};

TEST(LuckStandingTerms, EachGivesItsTermsAtTheLuckCount) {
  struct Case {
    const char* talent;
    size_t fillers;  // the luck count is one more
    const char* stat;
    double value;
  };
  // Values follow from C = fillers + 1. T242's armor growth is 2 + 0.3 × C, which gives 2.3 at C =
  // 1 and 2.9 at C = 3. T344 gives 1 choice plus 1 for each full six luck talents, so the rows
  // stand on both sides of the steps: C = 5 gives 1, C = 6 and 11 give 2, C = 12 gives 3. T346
  // raises hp_max by 30% + 3% × C, so 100 becomes 133 and then 136.
  const Case cases[] = {
      {"T242", 0, "luck", -3},
      {"T242", 0, "armor_growth", 2.3},
      {"T242", 2, "armor_growth", 2.9},
      {"T242", 0, "atk_growth", 23},
      {"T242", 2, "atk_growth", 29},
      {"T333", 0, "luck", -2},
      {"T333", 0, "armor", 12},
      {"T333", 3, "armor", 48},
      {"T335", 0, "luck", 0},
      {"T335", 0, "event_gold_choices", 1},
      {"T336", 0, "luck", -1},
      {"T336", 0, "cooldown_reduction", 0.08},
      {"T337", 0, "luck", 1},
      {"T337", 0, "merchant_random_discount", 0.07},
      {"T337", 2, "merchant_random_discount", 0.11},
      {"T339", 0, "luck", 1},
      {"T339", 0, "purchase_discount", 0.05},
      {"T344", 0, "luck", 3},
      {"T344", 0, "loot_equipment_choices", 1},
      {"T344", 4, "loot_equipment_choices", 1},
      {"T344", 5, "loot_equipment_choices", 2},
      {"T344", 10, "loot_equipment_choices", 2},
      {"T344", 11, "loot_equipment_choices", 3},
      {"T345", 0, "luck", 3},
      {"T345", 0, "crit_multiplier", 1.5 + 0.44},
      {"T345", 1, "crit_multiplier", 1.5 + 0.48},
      {"T345", 0, "luck_roll_choices", 1},
      {"T346", 0, "luck", -3},
      {"T346", 0, "hp_max", 133},
      {"T346", 1, "hp_max", 136},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.talent) + " +" + std::to_string(c.fillers) + " " + c.stat);
    Holder holder({Id(c.talent)}, c.fillers, BASE);
    EXPECT_NEAR(holder.stat(c.stat), c.value, 1e-9);
  }
}

TEST(LuckStandingTerms, T242RaisesNormalAttackDamageOnly) {
  for (size_t fillers : {0u, 2u}) {
    for (bool normal : {false, true}) {
      SCOPED_TRACE(std::to_string(fillers) + (normal ? " normal attack" : " other attack"));
      Holder holder({Id("T242")}, fillers, BASE, 0, [](ContentHarness& h) { h.battle(); });
      AttackRequest request = sure_attack(100);
      request.counts_as_normal_attack = normal;
      holder.h.attack(PLAYER, ENEMY, request);
      // With 2 fillers C is 3, so a normal attack gains 0.35 + 0.09 and 100 damage becomes 144.
      // Any other attack stays at 100.
      const double increase = normal ? 0.35 + 0.03 * static_cast<double>(fillers + 1) : 0.0;
      EXPECT_NEAR(holder.h.hp_lost(ENEMY), 100 * (1 + increase), 1e-9);
    }
  }
}

TEST(LuckStandingTerms, NegativeLuckConversions) {
  struct Case {
    const char* name;
    const char* talent;
    size_t fillers;
    double base_luck;  // the talent's own luck adds to it
    const char* stat;
    double gained;
  };
  // The points that count are those of the total luck below 0. Base -1 with T242's -3 gives 4
  // points at 0.1 each, so 0.4. T346 gives 15 + 3 × C per point: 21 × 3 = 63 at C = 2, 30 × 3 = 90
  // at C = 5, and 30 for a single point. At luck 0 or above the gain is 0 and does not turn
  // negative.
  const Case cases[] = {
      {"T242 at luck -4", "T242", 0, -1, "crit_multiplier", 0.4},
      {"T242 at luck 0", "T242", 0, 3, "crit_multiplier", 0},
      {"T242 at luck 2", "T242", 0, 5, "crit_multiplier", 0},
      {"T346 at count 2, luck -3: physical", "T346", 1, 0, "physical_block_flat", 63},
      {"T346 at count 2, luck -3: magical", "T346", 1, 0, "magical_block_flat", 63},
      {"T346 at count 5, luck -3", "T346", 4, 0, "physical_block_flat", 90},
      {"T346 at count 5, luck -1", "T346", 4, 2, "magical_block_flat", 30},
      {"T346 at luck 0", "T346", 1, 3, "physical_block_flat", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StatMap stats = BASE;
    stats.set("luck", c.base_luck);
    Holder holder({Id(c.talent)}, c.fillers, stats);
    // Taken off so that the table can list the gain alone; crit_multiplier, for one, already
    // starts at 1.5.
    const double base = BASE.get(Id(c.stat));
    EXPECT_NEAR(holder.stat(c.stat) - base, c.gained, 1e-9);
  }
}

TEST(LuckStandingTerms, ConversionsFollowTheLuckAndTheCountAtEveryBuild) {
  StatMap stats = BASE;
  stats.set("luck", 3);
  // Both converting talents are held together, so each one's luck penalty also feeds the other's
  // conversion. The fourth argument registers one spare for the later step.
  Holder holder({Id("T242"), Id("T346")}, 0, stats, 1);
  // Luck 3 - 3 - 3 = -3, luck count 2: K = 21.
  EXPECT_NEAR(holder.stat("crit_multiplier"), 1.5 + 0.3, 1e-9);
  EXPECT_NEAR(holder.stat("physical_block_flat"), 63, 1e-9);
  // Luck that falls further counts at once; a third luck talent raises K.
  holder.gain(Id("T333"));
  EXPECT_NEAR(holder.stat("luck"), -5, 1e-9);
  EXPECT_NEAR(holder.stat("crit_multiplier"), 1.5 + 0.5, 1e-9);
  // Luck -5 at C = 3 gives 5 points at 15 + 9 = 24 each. Gaining T333 thus changes both factors at
  // once.
  EXPECT_NEAR(holder.stat("magical_block_flat"), 5 * 24, 1e-9);
  EXPECT_TRUE(checkpoint_round_trips(holder.h.engine()));
  holder.gain(Holder::spare(0));
  // The spare adds no luck, so the 5 points stay and K alone moves, from 24 to 27 at C = 4.
  EXPECT_NEAR(holder.stat("physical_block_flat"), 5 * 27, 1e-9);
  // Back at luck 0 or more they give nothing.
  holder.lose(Id("T333"));
  // Losing T333 and T242 gives back 2 + 3 luck, which brings -5 to exactly 0. T346 is still held
  // here, so its block shows the zero conversion and not a removed talent.
  holder.lose(Id("T242"));
  EXPECT_NEAR(holder.stat("luck"), 0, 1e-9);
  EXPECT_NEAR(holder.stat("physical_block_flat"), 0, 1e-9);
  EXPECT_NEAR(holder.stat("crit_multiplier"), 1.5, 1e-9);
}

TEST(LuckStandingTerms, RemovalTakesEveryTermAway) {
  const char* const stats[] = {"luck",
                               "armor",
                               "armor_growth",
                               "atk_growth",
                               "hp_max",
                               "crit_multiplier",
                               "cooldown_reduction",
                               "event_gold_choices",
                               "merchant_random_discount",
                               "purchase_discount",
                               "loot_equipment_choices",
                               "luck_roll_choices",
                               "physical_block_flat",
                               "magical_block_flat"};
  for (const char* talent : {"T242", "T333", "T335", "T336", "T337", "T339", "T344", "T345", "T346"}) {
    SCOPED_TRACE(talent);
    StatMap base = BASE;
    base.set("luck", -2);  // so that the conversions would give something
    // The two fillers stay for the whole test, so the luck count is the same at both readings and
    // a difference can come from the talent alone.
    Holder holder({}, 2, base);
    std::vector<double> before;
    for (const char* stat : stats) before.push_back(holder.stat(stat));
    holder.gain(Id(talent));
    holder.lose(Id(talent));
    for (size_t i = 0; i < before.size(); ++i) EXPECT_DOUBLE_EQ(holder.stat(stats[i]), before[i]) << stats[i];
    // The extra attempt is checked through the rule too, because T345 would show there if its
    // removal left anything behind.
    EXPECT_EQ(LuckRules::preview(10, Id("test"), holder.h.engine(), PLAYER).choices, 1);
  }
}

TEST(LuckStandingTerms, T345GivesItsOwnersLuckChecksOneMoreAttempt) {
  StatMap stats = BASE;
  stats.set("luck", 2);
  Holder holder({}, 0, stats, 0, [](ContentHarness& h) { h.battle(); });
  const LuckResult plain = LuckRules::preview(10, Id("test"), holder.h.engine(), PLAYER);
  EXPECT_EQ(plain.choices, 1);
  // Base luck 2 adds its 2 points to the 10.
  EXPECT_NEAR(plain.probability, 12, 1e-9);
  // Held by the enemy it asks nothing of the player's checks.
  holder.gain(Id("T345"), ENEMY);
  EXPECT_EQ(LuckRules::preview(10, Id("test"), holder.h.engine(), PLAYER).choices, 1);
  EXPECT_EQ(LuckRules::preview(10, Id("test"), holder.h.engine(), ENEMY).choices, 2);

  holder.gain(Id("T345"));
  const LuckResult preview = LuckRules::preview(10, Id("test"), holder.h.engine(), PLAYER);
  EXPECT_EQ(preview.choices, 2);
  // T345's own 3 luck raises a single attempt from 12% to 15%. Either of two attempts may succeed,
  // so the whole check stands at 1 - 0.85 × 0.85 = 27.75%.
  EXPECT_NEAR(preview.single_probability, 15, 1e-9);
  EXPECT_NEAR(preview.probability, 27.75, 1e-9);
  // A check draws its two attempts and nothing for the talent itself.
  int64_t draws = fixtures::draws_during(holder.h.engine(), [&] {
    EXPECT_EQ(LuckRules::evaluate(10, Id("test"), holder.h.engine(), PLAYER).choices, 2);
  });
  EXPECT_EQ(draws, 2);
  EXPECT_TRUE(checkpoint_round_trips(holder.h.engine()));
}

// A generator whose next real, in percent, falls in [low, high).
Rng drawing_percent(double low, double high) {
  // Tries seeds in order, so the same window gives the same generator on each run. There is no
  // upper bound: the window must not be empty and must lie within 0 to 100, or the search does not
  // end.
  for (int64_t seed = 0;; ++seed) {
    Rng probe(seed);
    const double percent = probe.random_real() * 100;
    // Returns a fresh generator from the seed, because the probe has already used up the draw that
    // was looked for.
    if (percent >= low && percent < high) return Rng(seed);
  }
}

TEST(LuckStandingTerms, LuckPenaltiesAddUpInChecksAndFortune) {
  const std::vector<Id> penalties = {Id("T242"), Id("T333"), Id("T336"), Id("T346")};
  Holder holder(penalties, 0, BASE);
  // The four penalties add up as -3 - 2 - 1 - 3.
  EXPECT_NEAR(holder.stat("luck"), -9, 1e-9);
  EXPECT_NEAR(LuckRules::preview(50, Id("test"), holder.h.engine(), PLAYER).probability, 41, 1e-9);
  // 5 - 9 would be -4, so the chance is held at 0.
  EXPECT_NEAR(LuckRules::preview(5, Id("test"), holder.h.engine(), PLAYER).probability, 0, 1e-9);

  // The fortune of a step: great at (1 + luck) %, bad at (1 - luck) %.
  struct Case {
    const char* name;
    double low, high;  // the step's draw, in percent
    bool penalised;
    Id outcome;
  };
  // Great success takes the low end of the draw and great failure the high end. At luck 0 a draw
  // from 99 up is bad, so 95 is ordinary. At luck -9 the bad share is 10%, which starts at 90
  // inclusive, so 90 fails and 89 does not; the great share would be -8%, so even a draw near 0 is
  // ordinary.
  const Case cases[] = {
      {"draw 95 at luck 0", 95, 99, false, LuckRules::ORDINARY},
      {"draw 95 at luck -9", 95, 99, true, LuckRules::GREAT_FAILURE},
      {"draw 90 at luck -9", 90, 90.5, true, LuckRules::GREAT_FAILURE},
      {"draw 89 at luck -9", 89, 89.9, true, LuckRules::ORDINARY},
      {"draw 0.5 at luck 0", 0, 0.9, false, LuckRules::GREAT_SUCCESS},
      {"draw 0.5 at luck -9", 0, 0.9, true, LuckRules::ORDINARY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Holder step(c.penalised ? penalties : std::vector<Id>{}, 0, BASE);
    // Replaced after the talents are gained, so the step itself takes the chosen draw.
    step.h.engine().rng = drawing_percent(c.low, c.high);
    LuckRules::advance(step.h.engine(), nullptr);
    EXPECT_EQ(step.h.engine().state.luck_outcome, c.outcome);
  }
}

TEST(LuckStandingTerms, T335KeepsTheBestOfTwoRollsOfNoncombatEventGold) {
  struct Case {
    const char* name;
    EffectRef gold;
    int64_t draws;
  };
  // The second roll needs both the "event" source and the non-combat flag; the second and third
  // cases each lack one. A fixed amount has nothing to roll, so it must take no draw even with the
  // talent held.
  const Case cases[] = {
      {"non-combat event", RuleEffect::gold_range(10, 20, Id("event"), true), 2},
      {"event with a battle", RuleEffect::gold_range(10, 20, Id("event"), false), 1},
      {"battle reward", RuleEffect::gold_range(10, 20, Id("reward"), true), 1},
      {"no random range", RuleEffect::gold(15), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Holder holder({Id("T335")});
    GameEngine& engine = holder.h.engine();
    // A copy, so rolling ahead leaves the engine's generator where it is. It has to be taken after
    // the holder is built and before the gold is run, to start from the same state.
    Rng ahead = engine.rng;
    int64_t best = 0;
    // Repeats the rolls the rule should make and keeps the highest: 12 and then 17 predict 17.
    // With one draw the best is simply that roll.
    for (int64_t i = 0; i < c.draws; ++i) best = std::max(best, ahead.random_int(10, 20));
    const double gold = engine.state.player().gold;
    c.gold->actor_id = PLAYER;
    // The count matters as well as the amount, since a roll too many could still leave the same
    // best value.
    EXPECT_EQ(fixtures::draws_during(engine, [&] { holder.h.run({c.gold}); }), c.draws);
    if (c.draws > 0) {
      EXPECT_DOUBLE_EQ(engine.state.player().gold - gold, static_cast<double>(best));
    }
  }
}

// T337 and T339 at a merchant of the registered catalog: one entry of the new
// stock carries T337's discount, and its price takes both.
TEST(LuckStandingTerms, T337DiscountsOneEntryOfEveryNewStock) {
  for (size_t fillers : {0u, 2u}) {
    SCOPED_TRACE(fillers);
    const Id apothecary("event.apothecary"), market("region.test_market");
    // The region must be defined before the start, so it is done in begin. The apothecary is its
    // one event and is listed as a merchant event too.
    Holder holder({Id("T337"), Id("T339")}, fillers, {}, 0, [&](ContentHarness& h) {
      RegionDefinition& region = h.fixture().content.define<RegionDefinition>(market);
      region.events = {apothecary};
      region.merchant_event_ids = region.events;
      h.start();
    });
    GameEngine& engine = holder.h.engine();
    // Places the run on the road by hand, so that the event can be offered without playing the
    // steps before it.
    engine.state.journey.region_id = market;
    engine.state.journey.phase = JourneyState::Phase::TRAVEL;
    engine.state.journey.remaining_steps = 10;
    engine.state.journey.stage = 1;
    engine.state.journey.location_title = "无名小径";  // unlisted: straight to the shop
    const std::string uid = EventOffers::offer(engine, apothecary);
    // An empty uid means that nothing was offered, and the command below would then have no event
    // to open.
    ASSERT_FALSE(uid.empty());
    holder.h.command(GameCommand::make("event", {uid}));
    const MerchantInstance* merchant = MerchantController::current(engine);
    ASSERT_NE(merchant, nullptr);
    ASSERT_FALSE(merchant->stock.empty());
    // Luck count 2 for the two talents plus the fillers.
    const double discount = 0.05 + 0.02 * static_cast<double>(fillers + 2);
    int64_t discounted = 0;
    for (const MerchantStock& entry : merchant->stock) {
      if (entry.discount == 0) {
        EXPECT_DOUBLE_EQ(MerchantController::price(engine, *merchant, entry),
                         std::max(1.0, std::ceil(entry.base_price * 0.95)));
        continue;
      }
      ++discounted;
      EXPECT_NEAR(entry.discount, discount, 1e-9);
      // The discounts are added before they are applied, not multiplied one after the other.
      // Without fillers a base price of 10 comes to 10 × 0.86 = 8.6, rounded up to 9, and no price
      // goes below 1.
      EXPECT_DOUBLE_EQ(MerchantController::price(engine, *merchant, entry),
                       std::max(1.0, std::ceil(entry.base_price * (1 - 0.05 - discount))));
    }
    // Exactly one: none would mean that the stock was made without the talent, and more that the
    // discount spread over several entries.
    EXPECT_EQ(discounted, 1);
  }
}

TEST(LuckStandingTerms, LinesComeFromTheNumbers) {
  ContentHarness h;
  h.start();
  const ContentRegistry& registry = h.engine().registry;
  using Lines = std::vector<std::string>;
  // Penalties read as a lowering of luck by a positive number, not as a negative bonus. T335 shows
  // no luck line, which agrees with its luck of 0 in the first table.
  const std::pair<const char*, Lines> expected[] = {
      {"T242",
       {"1. 幸运降低3。", "2. 护甲成长+2+0.3×幸运天赋数，ATK成长+20+3×幸运天赋数。",
        "3. 普通攻击伤害+35%+3%×幸运天赋数。", "4. 每点负幸运使暴击伤害+10%。"}},
      {"T333", {"1. 幸运降低2。", "2. 护甲+12×幸运天赋数。"}},
      {"T335", {"1. 非战斗事件给出数额不定的金币时，多掷1次，取最多的一次。"}},
      {"T336", {"1. 幸运降低1。", "2. 冷却缩减+8%。"}},
      {"T337",
       {"1. 幸运+1。",
        "2. 每次商人备货时，从货物中抽取一件，另享（5%+2%×幸运天赋数）的折扣，与购买折扣相加。"}},
      {"T339", {"1. 幸运+1。", "2. 购买折扣+5%。"}},
      {"T344",
       {"1. 幸运+3。", "2. 战利品中品种不定的装备多抽1次，幸运天赋数每满6个再多抽1次，取品质最高的一件。"}},
      {"T345",
       {"1. 幸运+3。", "2. 暴击伤害+40%+4%×幸运天赋数。", "3. 幸运波动取值时多掷1次，取最高的一次。",
        "4. 每次幸运检定多判定1次，任意一次成功即为成功。"}},
      {"T346",
       {"1. 幸运降低3。", "2. HP上限+30%+3%×幸运天赋数。",
        "3. 每点负幸运使物理固定格挡与魔法固定格挡各+（15+3×幸运天赋数）。"}},
  };
  for (const auto& [id, lines] : expected) EXPECT_EQ(registry.find(Id(id))->description_text, lines) << id;
}

}  // namespace
}  // namespace wf
