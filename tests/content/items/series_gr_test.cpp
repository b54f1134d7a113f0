// The GR series worn in real battles: evasions answered, the wheel read,
// idle spins rewarded and growth counted, each hook for its owner alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/items/worn_items.h"
#include "model/records/game_fact.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using items_test::data_of;
using items_test::Worn;

// An attack of 100 that may be evaded.
AttackRequest evadable(double amount = 100) {
  AttackRequest request = sure_attack(amount);
  request.can_evade = true;
  return request;
}

// Evasions of another's direct attacks: GR001 readies a reply, GR005 softens
// the rest of that enemy action; GR003 marks the one who evaded its owner.
TEST(SeriesGr, EvasionsAnswered) {
  Worn swallow({Id("GR001")}, {{"evade_chance", 1.0}, {"agility", 100}});
  swallow.h.attack(ENEMY, PLAYER, evadable());
  const EffectInstance* reply = swallow.status(PLAYER, "status.action.prep_attack");
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(reply->effect_key, Id("swallow_reply"));
  EXPECT_DOUBLE_EQ(data_of(reply, "damage"), 0.3 * swallow.h.stat(PLAYER, "agility"));

  Worn swan({Id("GR005")}, {{"evade_chance", 1.0}});
  swan.h.attack(ENEMY, PLAYER, evadable());
  EXPECT_DOUBLE_EQ(data_of(swan.status(PLAYER, "status.equipment.current_enemy"), "damage_taken"), -0.3);

  // A hit that lands, or the owner's own evaded attack, readies nothing.
  Worn struck({Id("GR001")});
  struck.h.attack(ENEMY, PLAYER, evadable());
  EXPECT_EQ(struck.status(PLAYER, "status.action.prep_attack"), nullptr);

  ContentHarness h;
  h.enemy_stats.set("evade_chance", 1.0);
  h.equipment = {Id("GR003")};
  h.battle();
  h.attack(PLAYER, ENEMY, evadable());
  const EffectInstance* moonlight = h.status(ENEMY, Id("status.equipment.moonlight"));
  ASSERT_NE(moonlight, nullptr);
  EXPECT_EQ(h.status(PLAYER, Id("status.equipment.moonlight")), nullptr);
}

// GR002 stiffens its owner at every direct hit (refreshed, never +20);
// GR005 heals 15 % of what each such hit took.
TEST(SeriesGr, DirectHitsAnswered) {
  Worn w({Id("GR002")}, {}, 900);
  const double armor = w.h.stat(PLAYER, "armor");
  w.h.attack(ENEMY, PLAYER, sure_attack(100));
  w.h.attack(ENEMY, PLAYER, sure_attack(100));
  EXPECT_DOUBLE_EQ(w.h.stat(PLAYER, "armor"), armor + 10);
  w.h.attack(ENEMY, PLAYER, sure_attack(100, "periodic"));
  EXPECT_EQ(w.h.statuses(PLAYER, Id("status.equipment.current_enemy")).size(), 1u);

  Worn swan({Id("GR005")}, {}, 900);
  swan.h.attack(ENEMY, PLAYER, sure_attack(1000));
  EXPECT_DOUBLE_EQ(swan.asked("hp"), 0.15 * swan.h.hp_lost(PLAYER));
}

// GR004: an attack action that hit nothing makes the next one sure to hit.
TEST(SeriesGr, MissesMakeTheNextAttackSure) {
  for (const bool evaded : {true, false}) {
    SCOPED_TRACE(evaded);
    Worn w({Id("GR004")});
    w.h.engine().state.actor(ENEMY).stats.base.set(Id("evade_chance"), evaded ? 1.0 : 0.0);
    w.h.engine().rebuild();
    w.use(Id("test.attack_crit"), true);
    const EffectInstance* sure = w.status(PLAYER, "status.action.prep_attack");
    EXPECT_EQ(sure != nullptr, evaded);
  }
}

double paid(const Worn& w, const char* resource) {
  double sum = 0;
  for (const FactRef& fact : w.h.facts(GameFact::COST_PAID)) sum += fact->resource_spent(PLAYER, Id(resource));
  return sum;
}
double mp_paid(const Worn& w) {
  return paid(w, "mp");
}
double hp_paid(const Worn& w) {
  return paid(w, "hp");
}

// GR006 halves the MP of the first attack action of each battle only.
TEST(SeriesGr, FirstAttackOfEachBattleCostsHalf) {
  Worn w({Id("GR006")}, {{"mp_max", 1000}}, 500, 500);
  w.use(Id("test.attack_paid"));
  EXPECT_DOUBLE_EQ(mp_paid(w), 20);
  w.use(Id("test.attack_paid"));
  EXPECT_DOUBLE_EQ(mp_paid(w), 40);
  w.h.win();
  w.h.rematch();
  w.h.engine().state.player().mp = 500;
  w.use(Id("test.attack_paid"));
  EXPECT_DOUBLE_EQ(mp_paid(w), 20);
}

// The wheel read at each rebuild: GR007 counts the categories of the loadout,
// GR008 its attack actions, GR010 the capacity left free.
TEST(SeriesGr, TheLoadoutShapesTheTerms) {
  struct Case {
    const char* item;
    std::vector<Id> loadout;
    const char* stat;
    double gain;
  };
  const std::vector<Id> three_kinds = {Id("test.attack"), Id("test.magic"), Id("test.defend")};
  const std::vector<Id> three_attacks = {Id("test.attack"), Id("test.attack_crit"), Id("test.normal")};
  for (const Case& c : {Case{"GR007", three_kinds, "physical_block_flat", 24},
                        Case{"GR007", three_kinds, "magical_block_flat", 24},
                        Case{"GR007", three_attacks, "magical_block_flat", 8},
                        Case{"GR008", three_attacks, "physical_penetration_flat", 18},
                        Case{"GR008", three_kinds, "physical_penetration_flat", 6}}) {
    SCOPED_TRACE(std::string(c.item) + " " + c.stat);
    Worn w({Id(c.item)});
    GameState& state = w.h.engine().state;
    for (Id action : c.loadout) w.h.fixture().own(action);
    state.loadout.clear();
    w.h.engine().rebuild();
    const double empty = w.h.stat(PLAYER, c.stat);
    state.loadout = c.loadout;
    w.h.engine().rebuild();
    EXPECT_DOUBLE_EQ(w.h.stat(PLAYER, c.stat) - empty, c.gain);
  }
}

TEST(SeriesGr, FreeCapacityWeighsAttacks) {
  auto attack_weight = [](double capacity) {
    Worn w({Id("GR010")}, {{"roulette_capacity", capacity}});
    w.h.engine().state.loadout = {Id("test.attack")};
    w.h.engine().rebuild();
    const StatSheet& sheet = w.h.engine().state.player().stats;
    return sheet.evaluate_value(Id("action_weight"), 1.0,
                                [] { return Query{{"action_category", "attack"}}; });
  };
  // Capacity 2 and the piece's own 4, less the one the attack takes: 5 free.
  EXPECT_DOUBLE_EQ(attack_weight(2), 1.0 + 0.2 * 5);
  EXPECT_DOUBLE_EQ(attack_weight(4), 1.0 + 0.2 * 7);
}

// Idle spins: GR011 stacks magical block, GR013 turns 1 % of the HP held
// into MP, GR015 grows; none of them answers a spin that executed something.
TEST(SeriesGr, IdleSpinsRewarded) {
  Worn night({Id("GR011")});
  for (int i = 0; i < 3; ++i) night.use(ContentHarness::IDLE, true);
  EXPECT_DOUBLE_EQ(data_of(night.status(PLAYER, "status.action.guard_stack"), "magical_block_flat"), 12);

  Worn spring({Id("GR013")}, {}, 800, 10);
  spring.use(ContentHarness::IDLE, true);
  EXPECT_DOUBLE_EQ(hp_paid(spring), 8);
  EXPECT_DOUBLE_EQ(spring.asked("mp"), 8);

  Worn rest({Id("GR015")});
  rest.use(ContentHarness::IDLE, true);
  rest.use(ContentHarness::IDLE, true);
  rest.use(Id("test.attack"), true);
  const ContentInstance& worn = *rest.h.engine().state.find_owned(PLAYER, Id("GR015"));
  EXPECT_DOUBLE_EQ(worn.item_growth.at("hp_max").as_real(), 1200);
  EXPECT_DOUBLE_EQ(worn.item_growth.at("armor").as_real(), 2);
}

// GR013 pays nothing, and regains nothing, when less than 1 HP would remain.
TEST(SeriesGr, NoBloodFromTheDying) {
  Worn spring({Id("GR013")}, {}, 1, 10);
  spring.use(ContentHarness::IDLE, true);
  EXPECT_DOUBLE_EQ(hp_paid(spring), 0);
  EXPECT_DOUBLE_EQ(spring.asked("mp"), 0);
}

// GR012 lends lifesteal, GR014 penetration, to the attack right after an idle spin.
TEST(SeriesGr, TheSpinAfterAnIdleOne) {
  for (const bool idled : {true, false}) {
    SCOPED_TRACE(idled);
    Worn w({Id("GR012")}, {}, 300);
    if (idled) w.use(ContentHarness::IDLE, true);
    w.use(Id("test.attack"), true);
    double stolen = 0;
    for (const FactRef& fact : w.h.facts(GameFact::RESOURCE_RECOVERED))
      if (fact->resource_result().reason() == Id("lifesteal")) stolen += fact->resource_result().actual();
    EXPECT_DOUBLE_EQ(stolen, idled ? 0.08 * w.h.hp_lost(ENEMY) : 0);
  }
}

// Growth: GR016 refills 10 % of the MP missing at each level, GR017 a tenth
// of the experience gained (its own +15 % included), GR019 grows 20
// intelligence per talent chosen.
TEST(SeriesGr, GrowthCounted) {
  Worn learner({Id("GR017")}, {}, 500, 0);
  EffectRef experience = RuleEffect::experience(100);
  experience->actor_id = PLAYER;
  learner.h.run({experience});
  EXPECT_DOUBLE_EQ(learner.asked("mp"), 0.1 * 100 * 1.15);

  Worn notes({Id("GR016")}, {}, 500, 0);
  const double missing = notes.h.stat(PLAYER, "mp_max");
  notes.h.run({RuleEffect::publish(std::make_shared<GameFact>(GameFact::LEVELED, Dict{{"actor_id", "player"}}))});
  EXPECT_DOUBLE_EQ(notes.asked("mp"), 0.1 * missing);

  Worn book({Id("GR019")});
  for (int i = 0; i < 2; ++i)
    book.h.run({RuleEffect::publish(std::make_shared<GameFact>(GameFact::TALENT_SELECTED, Dict{{"actor_id", "player"}}))});
  EXPECT_DOUBLE_EQ(book.h.engine().state.find_owned(PLAYER, Id("GR019"))->item_growth.at("intelligence").as_real(), 40);
}

// GR018 and GR020 add their growth stat to every hit of their category.
TEST(SeriesGr, GrowthStatsHitHarder) {
  struct Case {
    const char* item;
    const char* growth;
    const char* action;
    double per_point;
  };
  for (const Case& c : {Case{"GR018", "strength_growth", "test.attack", 25},
                        Case{"GR020", "intelligence_growth", "test.magic", 100}}) {
    SCOPED_TRACE(c.item);
    auto dealt = [&](double growth) {
      Worn w({Id(c.item)}, {{c.growth, growth}}, 500, 100);
      w.use(Id(c.action));
      return w.h.hp_lost(ENEMY);
    };
    EXPECT_NEAR(dealt(2) - dealt(0), c.per_point * 2 * (std::string(c.item) == "GR020" ? 1.6 : 1.0), 1e-9);
  }
}

// GR021: a quarter of the HP an action's cost takes becomes both fixed
// blocks; HP lost otherwise counts for nothing.
TEST(SeriesGr, BloodPaidBecomesBlock) {
  Worn w({Id("GR021")}, {{"mp_max", 1000}}, 5000, 500);
  w.h.run({fixtures::hp_loss_effect(PLAYER, 400)});
  EXPECT_EQ(w.status(PLAYER, "status.action.guard_stack"), nullptr);
  w.use(Id("test.blood"), true);
  const EffectInstance* guard = w.status(PLAYER, "status.action.guard_stack");
  EXPECT_DOUBLE_EQ(data_of(guard, "physical_block_flat"), 25);
  EXPECT_DOUBLE_EQ(data_of(guard, "magical_block_flat"), 25);
}

// GR009 refills 1 % of the MP maximum whenever one of its owner's cooldowns ends.
TEST(SeriesGr, EndedCooldownsRefill) {
  Worn w({Id("GR009")}, {}, 500, 0);
  w.use(Id("test.cooldown"), true);
  double refilled = 0;
  for (int spin = 0; spin < 3; ++spin) {
    w.use(Id("test.attack"), true);
    refilled += w.asked("mp");
  }
  EXPECT_DOUBLE_EQ(refilled, 0.01 * w.h.stat(PLAYER, "mp_max"));
}

}  // namespace
}  // namespace wf
