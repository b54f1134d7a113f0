// The blood family's rare talents: lifesteal that grows the owner for good,
// extra attacks on normal attacks, HP paid for magic, the recovery of a hit
// taken once a spin, and lifesteal and per-level HP growth turned into other
// stats, the recipe products among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "content/kit/action_row.h"
#include "battle/action_metrics.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/definition_table.h"
#include "model/records/attack_request.h"
#include "model/records/content_instance.h"
#include "model/records/fact_subject.h"
#include "model/records/game_fact.h"
#include "model/records/rule_effect.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"
#include "support/rigged_rolls.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using Type = AttackRequest::DamageType;

const Id BLOOD_FILLER("test.talent.blood");
const Id CHARGE("status.talent.overflow_blood_charge");
const Id SPELL("test.action.spell");

// A magical hit of a magic action, of the actor's ATK, with no cost of its own.
constexpr content::ActionRow SPELL_ROW{
    .id = "test.action.spell",
    .category = content::ActionRow::Category::MAGIC,
    .steps = {content::attack(Type::MAGICAL, content::stat::ATK * 1.0).keyed("hit")}};

// The player holding the talents in battle against the harness's enemy, with
// fillers that raise the blood count, numbered from 0.
struct Holder {
  explicit Holder(std::vector<Id> talents, StatMap stats = {}, int blood = 0) {
    h.fixture().content.add(DefinitionTable::make_row<content::RowAction>(SPELL_ROW, nullptr));
    const std::vector<Id> held = h.fillers(Id("blood"), size_t(blood), BLOOD_FILLER.str());
    h.player_stats.set("talent_slots", 99);
    for (const auto& [stat, value] : stats) h.player_stats.set(stat, value);
    h.battle();
    for (Id talent : held) h.acquire(talent);
    for (Id talent : talents) h.acquire(talent);
  }
  InstanceRef held(Id talent) { return h.engine().state.find_owned(PLAYER, talent); }
  double progress(Id talent, const char* key) {
    const Value* value = held(talent)->progress.find(Id(key));
    return value && value->is_number() ? value->as_real() : 0.0;
  }
  double stat(const char* name) { return h.stat(PLAYER, Id(name)); }
  void resources(double hp, double mp) {
    h.engine().state.actor(PLAYER).hp = hp;
    h.engine().state.actor(PLAYER).mp = mp;
    h.engine().rebuild();
  }
  void hit(Id from, Id to, double amount, bool normal = false, const char* delivery = "direct") {
    AttackRequest request = fixtures::sure_attack(amount, delivery);
    request.counts_as_normal_attack = normal;
    h.attack(from, to, request);
  }
  void recovered(const char* reason, double actual, double overflow = 0, const char* resource = "hp") {
    h.tell(GameFact::RESOURCE_RECOVERED, Dict{{"actor_id", PLAYER},
                                              {"target_id", PLAYER},
                                              {"resource", resource},
                                              {"reason", reason},
                                              {"actual", actual},
                                              {"overflow", overflow}});
  }
  double strike_weight() {
    return ActionMetrics::stat_weight(h.engine().state.player().stats,
                                      *h.engine().registry.find_as<ActionDefinition>(ContentHarness::STRIKE));
  }
  void spin_ended() { h.tell(GameFact::SPIN_ENDED, Dict{{"actor_id", PLAYER}}); }
  ContentHarness h;
};

TEST(BloodRare, T28RecoversFromTheMissingSharesAndAMaximumOfZeroGivesNone) {
  struct Case {
    const char* name;
    double hp, hp_max, mp, mp_max;
    double hp_after, mp_after;
  };
  const Case cases[] = {
      // Half the HP missing gives 5 × 2% of the MP maximum; all the MP missing
      // gives 10 × 2% of the HP maximum.
      {"half the HP, no MP", 500, 1000, 0, 500, 700, 50},
      // 1 − 0.9 is just under a tenth: no MP from the HP side.
      {"exactly 90% of the HP", 900, 1000, 250, 500, 1000, 250},
      {"full", 1000, 1000, 500, 500, 1000, 500},
      // A maximum of 0 misses nothing: no NaN, no recovery from its side.
      {"an MP maximum of 0", 500, 1000, 0, 0, 500, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Holder holder({Id("T28")}, {{"hp_max", c.hp_max}, {"mp_max", c.mp_max}});
    holder.resources(c.hp, c.mp);
    holder.spin_ended();
    EXPECT_DOUBLE_EQ(holder.h.hp(PLAYER), c.hp_after);
    EXPECT_DOUBLE_EQ(holder.h.mp(PLAYER), c.mp_after);
    EXPECT_DOUBLE_EQ(holder.progress(Id("T28"), "spins"), 1);
  }
}

TEST(BloodRare, T28RecoversMostOfBothMaximaEveryThirdSpinEnd) {
  Holder holder({Id("T28")}, {{"hp_max", 1000}, {"mp_max", 500}});
  holder.resources(200, 500);
  // The full MP gives no HP; the missing HP gives MP the pool cannot take.
  for (int spin = 1; spin <= 2; ++spin) {
    holder.spin_ended();
    EXPECT_DOUBLE_EQ(holder.h.hp(PLAYER), 200);
    EXPECT_DOUBLE_EQ(holder.progress(Id("T28"), "spins"), spin);
  }
  EXPECT_TRUE(checkpoint_round_trips(holder.h.engine()));
  holder.spin_ended();
  EXPECT_DOUBLE_EQ(holder.h.hp(PLAYER), 200 + 0.721 * 1000);
  EXPECT_DOUBLE_EQ(holder.progress(Id("T28"), "spins"), 0);
  // Another's spin end counts nothing.
  holder.h.tell(GameFact::SPIN_ENDED, Dict{{"actor_id", ENEMY}});
  EXPECT_DOUBLE_EQ(holder.progress(Id("T28"), "spins"), 0);
}

TEST(BloodRare, NormalAttacksOfTheOwnerStrikeAgainAsAdditionalDamage) {
  struct Case {
    const char* name;
    Id talent;
    double steal;  // the base of each lifesteal, beside the talent's own
    bool normal;
    bool won;  // T28's roll
    std::vector<double> hits;
  };
  // T219 owns 5% of each lifesteal: 0.2 + 0.2 + 0.1 is exactly the bound.
  // T28: 30 × 100 ATK + 1 blood talent × (1000 HP + 100 MP).
  const Case cases[] = {
      {"T219 at exactly 0.5", Id("T219"), 0.2, true, false, {66, 100}},
      {"T219 a hair below", Id("T219"), 0.1999, true, false, {100}},
      {"T219 not a normal attack", Id("T219"), 0.5, false, false, {100}},
      {"T28 roll won", Id("T28"), 0, true, true, {100, 4100}},
      {"T28 roll lost", Id("T28"), 0, true, false, {100}},
      {"T28 not a normal attack", Id("T28"), 0, false, true, {100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Holder holder({c.talent}, {{"physical_lifesteal", c.steal}, {"magical_lifesteal", c.steal}});
    holder.h.engine().rng = fixtures::rigged_rolls({{0.2, c.won}});
    holder.hit(PLAYER, ENEMY, 100, c.normal);
    std::vector<double> hits = holder.h.hits_on(ENEMY);
    std::sort(hits.begin(), hits.end());
    EXPECT_EQ(hits, c.hits);
  }
}

TEST(BloodRare, T219TurnsAgilityIntoHpAndNormalAttackDamageAtItsLifestealBounds) {
  struct Case {
    double steal;
    double hp_max;
  };
  // 0.05 + 0.05 of its own: 0.2 at a base of 0.05 each, a hair below at 0.0499.
  for (const Case& c : {Case{0.05, 1000 + 149 * 3}, Case{0.0499, 1000}}) {
    Holder holder({Id("T219")}, {{"agility", 149}, {"physical_lifesteal", c.steal}, {"magical_lifesteal", c.steal}});
    EXPECT_DOUBLE_EQ(holder.stat("hp_max"), c.hp_max) << c.steal;
  }
}

TEST(BloodRare, T30GrowsCriticalChanceOnceByTheCountWithItselfAndTurnsLifestealAboveTheWholeIntoDamage) {
  // Four fillers and itself: 0.1 + 5 / 100.
  Holder holder({Id("T30")}, {{"physical_lifesteal", 0.54}, {"magical_lifesteal", 0.54}, {"crit_multiplier", 1}}, 4);
  EXPECT_DOUBLE_EQ(holder.stat("crit_chance"), 0.15);
  EXPECT_DOUBLE_EQ(holder.stat("crit_multiplier"), 1 + 0.2 * 3);
  // A later blood talent leaves the grown chance as it was.
  holder.h.acquire(Id("T222"));
  EXPECT_DOUBLE_EQ(holder.stat("crit_chance"), 0.15);
  Holder at_whole({Id("T30")}, {{"physical_lifesteal", 0.44}, {"magical_lifesteal", 0.44}, {"crit_multiplier", 1}});
  EXPECT_DOUBLE_EQ(at_whole.stat("crit_chance"), 0.11);
  EXPECT_DOUBLE_EQ(at_whole.stat("crit_multiplier"), 1);
}

TEST(BloodRare, RemovalTakesTheTermsAndLeavesTheGrowth) {
  // T30 taken first, alone in the count: 0.11. T350: 280 + 120, a threshold of
  // 200, one crossing of 5 + 2.
  Holder holder({Id("T30"), Id("T350")}, {{"strength", 280}});
  holder.recovered("lifesteal", 200);
  EXPECT_DOUBLE_EQ(holder.stat("strength"), 407);
  EXPECT_DOUBLE_EQ(holder.stat("crit_chance"), 0.11);
  EXPECT_DOUBLE_EQ(holder.stat("physical_lifesteal"), 0.11);
  for (Id talent : {Id("T30"), Id("T350")}) holder.h.run({RuleEffect::remove(holder.held(talent)->uid)});
  EXPECT_DOUBLE_EQ(holder.stat("strength"), 287);
  EXPECT_DOUBLE_EQ(holder.stat("crit_chance"), 0.11);
  EXPECT_DOUBLE_EQ(holder.stat("physical_lifesteal"), 0);
}

TEST(BloodRare, T218RecoversTheFirstDirectHitTakenInASpin) {
  // 1000 strength × 0.1 of its own lifesteal; its strength blocks 100 of each hit.
  Holder holder({Id("T218")}, {{"strength", 1000}});
  holder.hit(ENEMY, PLAYER, 300);
  EXPECT_DOUBLE_EQ(holder.h.hp(PLAYER), 1000 - 200 + 100);
  EXPECT_TRUE(checkpoint_round_trips(holder.h.engine()));
  holder.hit(ENEMY, PLAYER, 300);
  EXPECT_DOUBLE_EQ(holder.h.hp(PLAYER), 700);
  holder.h.spin();
  // Additional damage and the owner's own hits never recover; the next direct
  // hit of the enemy's in a new spin does.
  const auto recoveries = [&holder] {
    int count = 0;
    for (const FactRef& fact : holder.h.facts(GameFact::RESOURCE_RECOVERED))
      count += ResourceFactView(fact->data).reason() == Id("recovery");
    return count;
  };
  holder.hit(ENEMY, PLAYER, 300, false, "additional");
  EXPECT_EQ(recoveries(), 0);
  holder.hit(PLAYER, PLAYER, 300);
  EXPECT_EQ(recoveries(), 0);
  holder.hit(ENEMY, PLAYER, 300);
  EXPECT_EQ(recoveries(), 1);
}

TEST(BloodRare, T218CountsItsTermsOnlyBelowHalfTheHp) {
  struct Case {
    double hp;
    double crit_chance;
  };
  for (const Case& c : {Case{500, 0}, Case{499, 0.1}}) {
    Holder holder({Id("T218")});
    holder.resources(c.hp, 100);
    EXPECT_DOUBLE_EQ(holder.stat("crit_chance"), c.crit_chance) << c.hp;
  }
}

TEST(BloodRare, T221BlocksByTheCountAndGrowsHpByWhatLifestealRecovered) {
  Holder holder({Id("T221")}, {}, 3);
  EXPECT_NEAR(holder.stat("physical_block_ratio"), -0.3, 1e-12);
  EXPECT_NEAR(holder.stat("magical_block_ratio"), -0.3, 1e-12);
  struct Case {
    const char* reason;
    const char* resource;
    double actual;
    double grown;
  };
  double hp_max = holder.stat("hp_max");
  for (const Case& c : {Case{"lifesteal", "hp", 200, 60}, Case{"lifesteal", "hp", 0, 0},
                        Case{"recovery", "hp", 200, 0}, Case{"lifesteal", "mp", 200, 0}}) {
    holder.recovered(c.reason, c.actual, 0, c.resource);
    EXPECT_DOUBLE_EQ(holder.stat("hp_max"), hp_max + c.grown) << c.reason << " " << c.resource << " " << c.actual;
    hp_max += c.grown;
  }
}

TEST(BloodRare, T350TurnsLifestealRecoveredIntoStrengthAtHalfTheStrength) {
  // 280 + 120 of its own: a threshold of 200; each crossing 5 + 1.
  Holder holder({Id("T350")}, {{"strength", 280}});
  holder.recovered("lifesteal", 450);
  EXPECT_DOUBLE_EQ(holder.stat("strength"), 400 + 2 * 6);
  EXPECT_DOUBLE_EQ(holder.progress(Id("T350"), "restored_hp"), 50);
  EXPECT_TRUE(checkpoint_round_trips(holder.h.engine()));
  // Nothing recovered, another reason: nothing stored. The threshold is now 206.
  holder.recovered("lifesteal", 0);
  holder.recovered("recovery", 500);
  EXPECT_DOUBLE_EQ(holder.progress(Id("T350"), "restored_hp"), 50);
  holder.recovered("lifesteal", 155.9);
  EXPECT_DOUBLE_EQ(holder.stat("strength"), 412);
  holder.recovered("lifesteal", 0.2);
  EXPECT_DOUBLE_EQ(holder.stat("strength"), 418);
}

TEST(BloodRare, T26RollsTwiceForEveryUnitConsumed) {
  Holder holder({Id("T26")}, {{"crit_multiplier", 1}});
  holder.h.engine().rng =
      fixtures::rigged_rolls({{0.2, true}, {0.2, false}, {0.2, false}, {0.2, true}, {0.2, true}, {0.2, true}});
  holder.h.tell(GameFact::ITEM_CONSUMED, Dict{{"actor_id", PLAYER}, {"quantity", 3}});
  EXPECT_DOUBLE_EQ(holder.stat("hp_max"), 1000 + 2 * 500);
  EXPECT_DOUBLE_EQ(holder.stat("crit_multiplier"), 1 + 2 * 0.1);
  holder.h.engine().rng = fixtures::rigged_rolls({{0.2, true}, {0.2, true}});
  holder.h.tell(GameFact::ITEM_CONSUMED, Dict{{"actor_id", ENEMY}, {"quantity", 1}});
  EXPECT_DOUBLE_EQ(holder.stat("hp_max"), 2000);
}

TEST(BloodRare, T220GrowsTheThreeGrowthsByOneDrawPerStageClear) {
  Holder holder({Id("T220")}, {{"strength_growth", 10}, {"agility_growth", 10}, {"intelligence_growth", 10}});
  holder.h.engine().rng = fixtures::rigged_draw(0.5, 0.5001);
  holder.h.tell(GameFact::STAGE_CLEARED, Dict{});
  const double x = holder.stat("strength_growth") / 10 - 1;
  EXPECT_NEAR(x, 0.03 + 0.5 * 0.09, 1e-3);
  EXPECT_DOUBLE_EQ(holder.stat("intelligence_growth"), 10 * (1 + x));
  EXPECT_DOUBLE_EQ(holder.stat("agility_growth"), 12 * (1 + x));
  holder.h.engine().rng = fixtures::rigged_draw(0.0, 0.0001);
  holder.h.tell(GameFact::STAGE_CLEARED, Dict{});
  EXPECT_NEAR(holder.stat("strength_growth"), 10 * (1 + x + 0.03), 1e-3);
}

TEST(BloodRare, T257SearchesOnlyOnItsFirstTakingInARun) {
  Holder holder({});
  holder.h.acquire(Id("T257"));
  ASSERT_EQ(holder.h.searches().size(), 1u);
  EXPECT_EQ(holder.h.searches().front()->data.at("key").as_string(), "initial_blood");
  holder.h.acquire(Id("T257"));
  EXPECT_TRUE(holder.h.searches().empty());
}

TEST(BloodRare, T290RefundsMpOfMagicThatPaidHp) {
  struct Case {
    const char* name;
    const char* category;
    double hp, mp;
    double refund;
  };
  // Five blood talents: 10% + 5 × 2% of 40 MP.
  for (const Case& c : {Case{"magic that paid HP", "magic", 30, 40, 8}, Case{"no HP paid", "magic", 0, 40, 0},
                        Case{"an attack", "attack", 30, 40, 0}}) {
    Holder holder({Id("T290")}, {}, 4);
    holder.resources(1000, 0);
    holder.h.tell(GameFact::COST_PAID, Dict{{"actor_id", PLAYER},
                                            {"action_category", c.category},
                                            {"paid", Dict{{"hp", c.hp}, {"mp", c.mp}}}});
    EXPECT_DOUBLE_EQ(holder.h.mp(PLAYER), c.refund) << c.name;
  }
}

TEST(BloodRare, T290MakesMagicCostHpWhileThereIsHpToSpareAndHitHarderForIt) {
  struct Case {
    const char* name;
    Id action;
    double hp;
    double paid_hp;
    double dealt;
  };
  // 3% of 1000; at exactly 30 HP nothing is added, and so nothing is paid.
  for (const Case& c : {Case{"a spell at full HP", SPELL, 1000, 30, 135}, Case{"a spell at exactly 3%", SPELL, 30, 0, 100},
                        Case{"an attack", ContentHarness::STRIKE, 900, 0, 100}}) {
    SCOPED_TRACE(c.name);
    Holder holder({Id("T290")});
    holder.resources(c.hp, 100);
    holder.h.land(c.action);
    holder.h.spin();
    EXPECT_EQ(holder.h.hits_on(ENEMY), (std::vector<double>{c.dealt}));
    // Its own 5% of each lifesteal gives back a share of the hit.
    EXPECT_DOUBLE_EQ(holder.h.hp(PLAYER), c.hp - c.paid_hp + 0.05 * c.dealt);
  }
}

TEST(BloodRare, T291RaisesTheFirstDirectAttacksCriticalChanceBelowHalfTheHp) {
  // Its own 35% makes the maximum 1350: half is 675; 0.1 + 0.05 × 1.
  struct Case {
    double hp;
    double chance;
  };
  // A sure critical shows the chance it was rolled at.
  for (const Case& c : {Case{675, 1}, Case{674, 1.15}}) {
    Holder holder({Id("T291")}, {{"crit_chance", 1}});
    holder.resources(c.hp, 100);
    holder.h.land(ContentHarness::SWING);
    holder.h.spin();
    const std::vector<FactRef> criticals = holder.h.facts(GameFact::CRITICAL_RESOLVED);
    ASSERT_FALSE(criticals.empty()) << c.hp;
    EXPECT_DOUBLE_EQ(criticals.front()->data.at("critical_probability").as_real(), c.chance) << c.hp;
  }
  // An attack outside an attack action gets nothing.
  Holder holder({Id("T291")}, {{"crit_chance", 1}});
  holder.resources(100, 100);
  AttackRequest request(100, Type::PHYSICAL);
  holder.h.attack(PLAYER, ENEMY, request);
  const std::vector<FactRef> criticals = holder.h.facts(GameFact::CRITICAL_RESOLVED);
  ASSERT_FALSE(criticals.empty());
  EXPECT_DOUBLE_EQ(criticals.front()->data.at("critical_probability").as_real(), 1);
}

TEST(BloodRare, T256TurnsHpGrowthIntoAttackWeightAndNormalAttackDamage) {
  struct Case {
    double growth;  // with its own 33 × (1 blood + 1 guard)
    double weight;
    double damage;  // the pool increase of normal attacks
  };
  Holder plain({});
  for (const Case& c : {Case{0, 0, 0}, Case{50, 0.05, 1.39}, Case{200, 0.2, 1.79}}) {
    SCOPED_TRACE(c.growth);
    Holder holder({Id("T256")}, {{"hp_max_growth", c.growth - 66}});
    EXPECT_DOUBLE_EQ(holder.stat("hp_max_growth"), c.growth);
    EXPECT_NEAR(holder.strike_weight(), plain.strike_weight() * (1 + c.weight), 1e-9);
    holder.hit(PLAYER, ENEMY, 100, true);
    const std::vector<double> hits = holder.h.hits_on(ENEMY);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits.front(), 100 * (1 + c.damage), 1e-9);
    holder.hit(PLAYER, ENEMY, 100, false);
    EXPECT_EQ(holder.h.hits_on(ENEMY), (std::vector<double>{100}));
  }
}

TEST(BloodRare, T28AndT219TurnAttributesIntoWeightAndNormalAttackDamage) {
  struct Case {
    const char* name;
    Id talent;
    StatMap stats;
    double weight;
    double damage;
  };
  const Case cases[] = {
      {"T28: 109 intelligence, ten steps", Id("T28"), {{"intelligence", 109}}, 0.06, 0},
      {"T28: 9 intelligence", Id("T28"), {{"intelligence", 9}}, 0, 0},
      // 0.45 + 0.05 of each lifesteal is exactly 1.0; floor(2.98) × 0.15.
      {"T219: 149 agility at 1.0", Id("T219"),
       {{"agility", 149}, {"physical_lifesteal", 0.45}, {"magical_lifesteal", 0.45}}, 0, 0.3},
      {"T219: a hair below 1.0", Id("T219"),
       {{"agility", 149}, {"physical_lifesteal", 0.45}, {"magical_lifesteal", 0.4499}}, 0, 0},
  };
  Holder plain({});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Holder holder({c.talent}, c.stats);
    EXPECT_NEAR(holder.strike_weight(), plain.strike_weight() * (1 + c.weight), 1e-9);
    holder.h.engine().rng = fixtures::rigged_rolls({{0.2, false}});
    holder.hit(PLAYER, ENEMY, 100, true);
    // The extra attack is listed before the normal hit that started it.
    const std::vector<double> hits = holder.h.hits_on(ENEMY);
    ASSERT_FALSE(hits.empty());
    EXPECT_NEAR(hits.back(), 100 * (1 + c.damage), 1e-9);
  }
}

TEST(BloodRare, T258ChargesTheOverflowOfLifestealAndTurnsLifestealIntoGrowth) {
  Holder holder({Id("T258")}, {{"strength_growth", 10}});
  // 0.2 of its own lifesteal × 150 × 1 blood talent, beside its own 150: 180,
  // three steps of 50, each 10% more strength growth.
  EXPECT_DOUBLE_EQ(holder.stat("hp_max_growth"), 180);
  EXPECT_DOUBLE_EQ(holder.stat("strength_growth"), 13);
  holder.recovered("lifesteal", 100, 0);
  EXPECT_EQ(holder.h.status(PLAYER, CHARGE), nullptr);
  holder.recovered("recovery", 100, 40);
  EXPECT_EQ(holder.h.status(PLAYER, CHARGE), nullptr);
  holder.recovered("lifesteal", 100, 40);
  holder.recovered("lifesteal", 100, 60);
  const EffectInstance* charge = holder.h.status(PLAYER, CHARGE);
  ASSERT_NE(charge, nullptr);
  EXPECT_DOUBLE_EQ(charge->progress.at("bonus").as_real(), 100);
  EXPECT_TRUE(checkpoint_round_trips(holder.h.engine()));
}

}  // namespace
}  // namespace wf
