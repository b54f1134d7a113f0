// The GC series worn in real battles: when each hook answers and when it
// stays silent, the amounts at given stats, and that every hook works for
// whoever wears the piece.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/items/worn_items.h"
#include "fixtures/fixture_texts.h"
#include "model/records/game_fact.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using items_test::Worn;
using items_test::add_test_actions;

double missing(const Worn& w, const char* resource, double current) {
  return w.h.stat(PLAYER, resource) - current;
}

// Recoveries answer the owner's own actions of their category, with amounts
// read at that moment: MP already paid counts as missing.
TEST(SeriesGc, RecoveriesOnTheOwnersActions) {
  struct Case {
    const char* item;
    const char* action;
    const char* resource;
    double base, share_of_missing;  // the hook's amount: base + share x missing
  };
  for (const Case& c : {Case{"GC007", "test.magic", "hp", 60, 0.02}, Case{"GC010", "test.magic", "mp", 0, 0.15},
                        Case{"GC012", "test.defend", "hp", 0, 0.03}, Case{"GC006", "test.magic", "mp", 20, 0}}) {
    SCOPED_TRACE(c.item);
    Worn w({Id(c.item)}, {{"mp_max", 500}}, 500, 300);
    const bool hp = std::string(c.resource) == "hp";
    const double paid = std::string(c.action) == "test.magic" ? 40 : 0;
    const double gap = hp ? missing(w, "hp_max", 500) : missing(w, "mp_max", 300 - paid);
    w.use(Id(c.action));
    EXPECT_DOUBLE_EQ(w.asked(c.resource), c.base + c.share_of_missing * gap);

    // An attack action, or the enemy's, asks nothing.
    w.use(Id("test.attack"));
    EXPECT_DOUBLE_EQ(w.asked(c.resource), 0);
  }
}

// GC006 once a battle: not again in the same battle, again in the next.
TEST(SeriesGc, FirstMagicOfEachBattle) {
  Worn w({Id("GC006")}, {}, 500, 90);
  w.use(Id("test.magic"));
  EXPECT_DOUBLE_EQ(w.asked("mp"), 20);
  w.use(Id("test.magic"));
  EXPECT_DOUBLE_EQ(w.asked("mp"), 0);
  w.h.win();
  w.h.rematch();
  w.h.engine().state.player().mp = 90;
  w.use(Id("test.magic"));
  EXPECT_DOUBLE_EQ(w.asked("mp"), 20);
}

// GC001: 3 MP for every resolved attack of a normal attack that was not critical.
TEST(SeriesGc, NormalAttacksRefillMana) {
  Worn w({Id("GC001")});
  w.use(Id("test.normal"));
  EXPECT_DOUBLE_EQ(w.asked("mp"), 6);
  w.use(Id("test.attack"));
  EXPECT_DOUBLE_EQ(w.asked("mp"), 0);

  Worn critical({Id("GC001")}, {{"crit_chance", 1.0}});
  critical.use(Id("test.normal"));
  EXPECT_DOUBLE_EQ(critical.asked("mp"), 0);
}

// The statuses a piece puts on, on whom, under which key and with what data;
// and when it stays silent (no key): a normal attack for the pieces that want
// any other, a critical for those that want none, another category.
TEST(SeriesGc, StatusesOnTheirBearers) {
  struct Case {
    const char* item;
    const char* action;
    StatMap extra;
    Id bearer;
    const char* status;
    const char* key;    // none: the piece puts nothing on
    const char* entry;  // a data entry and its value, when the piece passes one
    double value;
  };
  const StatMap crit = {{"crit_chance", 1.0}};
  const Case cases[] = {
      {"GC002", "test.attack", {}, PLAYER, "status.equipment.next_normal_cost", "normal_cost", nullptr, 0},
      {"GC002", "test.normal", {}, PLAYER, "status.equipment.next_normal_cost", nullptr, nullptr, 0},
      {"GC003", "test.attack", {}, PLAYER, "status.equipment.attack_guard", "attack_guard", "physical_block_flat", 35},
      {"GC005", "test.attack", {}, PLAYER, "status.action.next_normal", "next_normal", "damage", 2 * 2800},
      {"GC005", "test.normal", {}, PLAYER, "status.action.next_normal", nullptr, nullptr, 0},
      {"GC008", "test.magic", {}, ENEMY, "status.action.mana_suppression", "mana_suppression", "amount", -0.5},
      {"GC008", "test.attack", {}, ENEMY, "status.action.mana_suppression", nullptr, nullptr, 0},
      {"GC015", "test.defend", {}, PLAYER, "status.equipment.armor", "fortress_armor", nullptr, 0},
      {"GC015", "test.attack", {}, PLAYER, "status.equipment.armor", nullptr, nullptr, 0},
      {"GC022", "test.attack", {}, PLAYER, "status.equipment.temporary", "stitched_guard", "physical_block_ratio",
       0.05},
      {"GC022", "test.attack_crit", crit, PLAYER, "status.equipment.temporary", nullptr, nullptr, 0},
      {"GC023", "test.attack_crit", {{"crit_chance", 1.0}, {"agility", 100}}, ENEMY, "status.equipment.bleeding",
       "hunter_bleeding", "amount", 1.2 * (100 + 250) * 1.15},
      {"GC023", "test.attack", {}, ENEMY, "status.equipment.bleeding", nullptr, nullptr, 0},
      {"GC024", "test.magic_crit", crit, ENEMY, "status.equipment.debuff", "empty_crown", "magical_block_flat", -50},
      {"GC024", "test.magic", {}, ENEMY, "status.equipment.debuff", nullptr, nullptr, 0},
      {"GC025", "test.attack", {}, PLAYER, "status.action.prep_attack_hit", "missing_moon", nullptr, 0},
      {"GC025", "test.attack_crit", crit, PLAYER, "status.action.prep_attack_hit", nullptr, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item) + " " + c.action);
    Worn w({Id(c.item)}, c.extra);
    w.use(Id(c.action), true);
    const EffectInstance* put = w.status(c.bearer, c.status);
    if (!c.key) {
      EXPECT_EQ(put, nullptr);
      continue;
    }
    ASSERT_NE(put, nullptr);
    EXPECT_EQ(put->effect_key, Id(c.key));
    if (c.entry) {
      EXPECT_DOUBLE_EQ(put->progress.at(c.entry).as_real(), c.value);
    }
  }
}

// GC011 guards its wearer when a battle starts, whoever wears it; GC003
// answers the enemy's attack actions when the enemy wears it, not the player's.
TEST(SeriesGc, HooksAreWrittenForWhoeverWearsThem) {
  Worn player({Id("GC011")});
  const EffectInstance* guard = player.status(PLAYER, "status.action.guard");
  ASSERT_NE(guard, nullptr);
  EXPECT_EQ(guard->effect_key, Id("opening_guard"));
  EXPECT_DOUBLE_EQ(guard->progress.at("physical_block_flat").as_real(), 12);

  ContentHarness h;
  add_test_actions(h);
  h.enemy_actions = {ContentHarness::STRIKE};
  h.battle();
  h.equip(Id("GC003"), ENEMY);
  h.land(Id("test.attack"));
  h.spin();
  EXPECT_EQ(h.status(PLAYER, Id("status.equipment.attack_guard")), nullptr);
  const EffectInstance* enemy_guard = h.status(ENEMY, Id("status.equipment.attack_guard"));
  ASSERT_NE(enemy_guard, nullptr);
  EXPECT_DOUBLE_EQ(enemy_guard->progress.at("physical_block_flat").as_real(), 35);
}

double mp_paid_for(const std::vector<Id>& items, const char* action) {
  Worn w(items, {{"mp_max", 1000}}, 500, 500);
  w.use(Id(action));
  double paid = 0;
  for (const FactRef& fact : w.h.facts(GameFact::COST_PAID)) paid += fact->resource_spent(PLAYER, Id("mp"));
  return paid;
}

// Cost proposals: GC009's 50 MP sits inside the cost, GC020 cuts the MP of
// an action that costs HP, and GC018 gives every magic action an HP cost,
// which GC020 then counts.
TEST(SeriesGc, CostsOfMagicAndBlood) {
  EXPECT_DOUBLE_EQ(mp_paid_for({}, "test.magic"), 40);
  EXPECT_DOUBLE_EQ(mp_paid_for({Id("GC009")}, "test.magic"), 90);
  EXPECT_DOUBLE_EQ(mp_paid_for({Id("GC009")}, "test.attack"), 0);
  EXPECT_DOUBLE_EQ(mp_paid_for({Id("GC020")}, "test.blood"), 30);
  EXPECT_DOUBLE_EQ(mp_paid_for({Id("GC020")}, "test.magic"), 40);
  EXPECT_DOUBLE_EQ(mp_paid_for({Id("GC018"), Id("GC020")}, "test.magic"), 30);

  Worn w({Id("GC018")}, {}, 500, 60);
  w.use(Id("test.magic"));
  double hp_paid = 0;
  for (const FactRef& fact : w.h.facts(GameFact::COST_PAID)) hp_paid += fact->resource_spent(PLAYER, Id("hp"));
  EXPECT_DOUBLE_EQ(hp_paid, 0.01 * 500);
}

// GC009's penetration grows with the MP the action paid: 15 % of 90 takes
// that much off a magical fixed block of 100.
TEST(SeriesGc, PaidManaPierces) {
  auto dealt = [](double block) {
    ContentHarness h;
    add_test_actions(h);
    h.enemy_stats.set("magical_block_flat", block);
    h.equipment = {Id("GC009")};
    h.battle();
    h.engine().state.player().mp = 100;
    h.land(Id("test.magic"));
    h.spin();
    return h.hp_lost(ENEMY);
  };
  // Its own 20 pierces beside what the MP buys.
  EXPECT_DOUBLE_EQ(dealt(0) - dealt(100), 100 - 20 - 0.15 * 90);
}

// GC014 pays 5 % of the MP held when struck directly and blocks with twice
// that; with no MP it pays and blocks nothing, and periodic damage asks nothing.
TEST(SeriesGc, ManaTurnsIntoBlock) {
  auto struck = [](double mp, const char* delivery) {
    Worn w({Id("GC014")}, {}, 5000, mp);
    w.h.attack(ENEMY, PLAYER, sure_attack(100, delivery));
    return std::pair{mp - w.h.mp(PLAYER), w.h.hp_lost(PLAYER)};
  };
  const auto [paid, lost] = struck(200, "direct");
  const auto [paid_nothing, lost_unblocked] = struck(0, "direct");
  EXPECT_DOUBLE_EQ(paid, 0.05 * 200);
  EXPECT_DOUBLE_EQ(paid_nothing, 0);
  EXPECT_LT(lost, lost_unblocked);
  EXPECT_DOUBLE_EQ(struck(200, "periodic").first, 0);
}

// GC015 heals a quarter of what its owner's block stopped of another's direct attack.
TEST(SeriesGc, BlockedDamageHeals) {
  Worn w({Id("GC015")}, {}, 5000);
  w.h.attack(ENEMY, PLAYER, sure_attack(1000));
  double blocked = 0;
  for (const FactRef& fact : w.h.facts(GameFact::ATTACK_RESOLVED)) blocked += fact->attack().blocked();
  ASSERT_GT(blocked, 0);
  EXPECT_DOUBLE_EQ(w.asked("hp"), 0.25 * blocked);
  w.h.attack(ENEMY, PLAYER, sure_attack(1000, "periodic"));
  EXPECT_DOUBLE_EQ(w.asked("hp"), 0);
}

// GC013: attack actions gain 0.2 % damage per point of physical fixed block.
TEST(SeriesGc, BlockFeedsAttackDamage) {
  auto dealt = [](double base_block) {
    Worn w({Id("GC013")}, {{"physical_block_flat", base_block}});
    w.use(Id("test.attack"));
    return std::pair{w.h.hp_lost(ENEMY), w.h.stat(PLAYER, "physical_block_flat")};
  };
  const auto [low, low_block] = dealt(0);
  const auto [high, high_block] = dealt(250);
  EXPECT_NEAR(high / low, (1 + 0.002 * high_block) / (1 + 0.002 * low_block), 1e-12);
}

// Physical lifesteal: GC016 adds 5 HP of its own (which answers nothing
// again), GC019 turns half of what was stolen into additional damage to the
// one it was stolen from.
TEST(SeriesGc, StolenLifeFeedsMore) {
  Worn plain({Id("GC016")}, {{"physical_lifesteal", 0.1}});
  plain.use(Id("test.attack"));
  EXPECT_DOUBLE_EQ(plain.asked("hp"), 5);

  Worn blood({Id("GC019")}, {{"atk", 1000}});
  const double enemy_before = blood.h.hp(ENEMY);
  blood.use(Id("test.attack"));
  double stolen = 0;
  for (const FactRef& fact : blood.h.facts(GameFact::RESOURCE_RECOVERED))
    if (fact->resource_result().reason() == Id("lifesteal")) stolen += fact->resource_result().actual();
  ASSERT_GT(stolen, 0);
  const double struck = blood.h.stat(PLAYER, "atk");
  EXPECT_NEAR(enemy_before - blood.h.hp(ENEMY), struck + 0.5 * stolen, 1e-6);
}

// GC020 grows a fifth of the HP its owner pays or loses as a resource, not
// of HP lost to attacks; the growth stays with the instance.
TEST(SeriesGc, PaidBloodGrowsTheArmour) {
  ContentHarness h;
  add_test_actions(h);
  h.battle();
  h.engine().state.player().mp = 100;
  const std::string uid = h.equip(Id("GC020"));
  const double hp_max = h.stat(PLAYER, "hp_max");
  h.land(Id("test.blood"));
  h.spin();
  h.run({fixtures::hp_loss_effect(PLAYER, 50)});
  h.attack(ENEMY, PLAYER, sure_attack(500));
  const InstanceRef worn = h.engine().state.find_instance(uid);
  ASSERT_NE(worn, nullptr);
  EXPECT_DOUBLE_EQ(worn->item_growth.at("hp_max").as_real(), 0.2 * (100 + 50));
  EXPECT_GT(h.stat(PLAYER, "hp_max"), hp_max);
}

// GC025 with a critical refunds half of the MP the action paid.
TEST(SeriesGc, CriticalAttacksRefundMana) {
  Worn w({Id("GC025")}, {{"crit_chance", 1.0}, {"mp_max", 1000}}, 500, 500);
  w.use(Id("test.attack_paid"));
  EXPECT_DOUBLE_EQ(w.asked("mp"), 0.5 * 40 * (1 - 0.2));
}

}  // namespace
}  // namespace wf
