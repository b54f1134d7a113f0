// The GU series worn in real battles: the loadout's categories, alternation,
// the enemy's actions and recovery, each hook for its wearer alone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/items/worn_items.h"
#include "model/records/game_fact.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using items_test::data_of;
using items_test::publish;
using items_test::Worn;

// Statuses the pieces put on their wearer or its target, and when they stay silent.
TEST(SeriesGu, StatusesOnTheirBearers) {
  struct Case {
    const char* item;
    const char* action;
    StatMap extra;
    Id bearer;
    const char* status;
    const char* key;  // none: nothing is put on
    const char* entry;
    double value;
  };
  const StatMap crit = {{"crit_chance", 1.0}};
  const Case cases[] = {
      {"GUD004", "test.magic", {}, PLAYER, "status.equipment.temporary", "equipment_guard", "magical_block_ratio",
       0.06},
      {"GUD004", "test.attack", {}, PLAYER, "status.equipment.temporary", nullptr, nullptr, 0},
      {"GUD005", "test.defend", {}, PLAYER, "status.equipment.temporary", "equipment_guard", "physical_block_flat",
       60},
      {"GUW005", "test.attack_crit", crit, PLAYER, "status.action.prep_attack", "chain_breaker", "mp_cost", -0.4},
      {"GUW005", "test.attack", {}, PLAYER, "status.action.prep_attack", nullptr, nullptr, 0},
      {"GUW007", "test.attack_crit", crit, ENEMY, "status.equipment.debuff", "kingslayer", "armor", -35},
      {"GUW007", "test.magic_crit", crit, ENEMY, "status.equipment.debuff", nullptr, nullptr, 0},
      {"GUW008", "test.attack", {}, PLAYER, "status.action.prep_magic", "giant_codex", "mp_cost", -0.4},
      {"GUW008", "test.magic", {}, PLAYER, "status.action.prep_magic", nullptr, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item) + " " + c.action);
    Worn w({Id(c.item)}, c.extra, 500, 60);
    w.use(Id(c.action), true);
    const EffectInstance* put = w.status(c.bearer, c.status);
    if (!c.key) {
      EXPECT_EQ(put, nullptr);
      continue;
    }
    ASSERT_NE(put, nullptr);
    EXPECT_EQ(put->effect_key, Id(c.key));
    EXPECT_DOUBLE_EQ(data_of(put, c.entry), c.value);
  }
}

// GUD010 and GUD002 greet each battle; GUA006 heals a fifth of what is missing then.
TEST(SeriesGu, BattleStarts) {
  Worn banners({Id("GUD010")});
  const EffectInstance* held = banners.status(PLAYER, "status.equipment.two_actions");
  ASSERT_NE(held, nullptr);
  EXPECT_DOUBLE_EQ(data_of(held, "physical_block_ratio"), 0.3);
  EXPECT_DOUBLE_EQ(data_of(held, "healing"), 0.6);

  Worn robe({Id("GUD002")}, {}, 500, 0);
  robe.h.win();
  robe.h.rematch();
  double refilled = 0;
  for (const FactRef& fact : robe.h.facts(GameFact::RESOURCE_RECOVERED))
    if (fact->resource_result().resource() == Id("mp")) refilled += fact->resource_result().requested();
  EXPECT_DOUBLE_EQ(refilled, 30);
}

// GUA004: three different categories on the wheel or nothing.
TEST(SeriesGu, ThreeCategoriesRefillFaster) {
  for (const auto& [loadout, gain] :
       {std::pair<std::vector<Id>, double>{{Id("test.attack"), Id("test.magic")}, 0},
        {{Id("test.attack"), Id("test.magic"), Id("test.defend")}, 0.15},
        {{Id("test.attack"), Id("test.normal"), Id("test.magic"), Id("test.defend")}, 0.15}}) {
    SCOPED_TRACE(loadout.size());
    Worn w({Id("GUA004")});
    for (Id action : loadout) w.h.fixture().own(action);
    w.h.engine().state.loadout.clear();
    w.h.engine().rebuild();
    auto recovery = [&w] {
      return w.h.engine().state.player().stats.evaluate_value(Id("mana_recovery"), 1.0, [] { return Query(); });
    };
    const double none = recovery();
    w.h.engine().state.loadout = loadout;
    w.h.engine().rebuild();
    EXPECT_NEAR(recovery() - none, gain, 1e-12);
  }
}

// GUD007 and GUD008 turn attributes into fixed block, beside what the
// attributes yield by themselves.
TEST(SeriesGu, AttributesBecomeBlock) {
  struct Case {
    const char* item;
    const char* attribute;
    const char* block;
    double share;
  };
  for (const Case& c : {Case{"GUD007", "intelligence", "magical_block_flat", 0.15},
                        Case{"GUD008", "strength", "physical_block_flat", 0.2}}) {
    SCOPED_TRACE(c.item);
    Worn plain({}, {{c.attribute, 1000}});
    const double yield = plain.h.stat(PLAYER, c.block) / plain.h.stat(PLAYER, c.attribute);
    Worn worn({Id(c.item)});
    EXPECT_NEAR(worn.h.stat(PLAYER, c.block), (c.share + yield) * worn.h.stat(PLAYER, c.attribute), 1e-9);
  }
}

// GUA010 heals ten times the MP an attack action paid; none without MP.
TEST(SeriesGu, PaidManaHeals) {
  Worn w({Id("GUA010")}, {{"mp_max", 1000}}, 500, 500);
  w.use(Id("test.attack_paid"));
  EXPECT_DOUBLE_EQ(w.asked("hp"), 10 * 40 * (1 - 0.2));
  w.use(Id("test.attack"));
  EXPECT_DOUBLE_EQ(w.asked("hp"), 0);
}

// GUD009: the first direct attack of an enemy action meets the block ratios;
// at its end, 40 % of what its direct attacks took comes back.
TEST(SeriesGu, TheBulwarkHoldsTheFirstBlowAndHealsTheRest) {
  Worn w({Id("GUD009")}, {}, 1e6);
  publish(w, GameFact::ENEMY_ACTION_STARTED);
  w.h.attack(ENEMY, PLAYER, sure_attack(100000));
  const double first = w.h.hp_lost(PLAYER);
  w.h.attack(ENEMY, PLAYER, sure_attack(100000, "periodic"));
  publish(w, GameFact::ENEMY_ACTION_ENDED);
  EXPECT_NEAR(w.asked("hp"), 0.4 * first, 1e-6);
  publish(w, GameFact::ENEMY_ACTION_ENDED);
  EXPECT_DOUBLE_EQ(w.asked("hp"), 0);
}

// GUW002: the first magic action of a battle starts one spin shorter.
TEST(SeriesGu, FirstMagicCoolsFaster) {
  Worn w({Id("GUW002")}, {{"mp_max", 1000}}, 500, 500);
  GameState& state = w.h.engine().state;
  w.use(Id("test.magic_slow"), true);
  EXPECT_EQ(state.battle.cooldowns.get(Id("test.magic_slow")), 3 - 1);
  state.battle.cooldowns.set(Id("test.magic_slow"), 0);
  w.use(Id("test.magic_slow"), true);
  EXPECT_EQ(state.battle.cooldowns.get(Id("test.magic_slow")), 3);
}

// GUW003: alternating attack and magic lends the first attack half the
// wearer's strength and intelligence.
TEST(SeriesGu, AlternationHitsHarder) {
  auto first_hit = [](std::vector<const char*> order) {
    Worn w({Id("GUW003")}, {{"mp_max", 1000}}, 500, 500);
    for (const char* action : order) w.use(Id(action), true);
    const std::vector<double> hits = w.h.hits_on(ENEMY);
    return std::pair{hits.empty() ? 0.0 : hits.front(),
                     0.5 * (w.h.stat(PLAYER, "strength") + w.h.stat(PLAYER, "intelligence"))};
  };
  const auto [plain, bonus] = first_hit({"test.attack", "test.attack"});
  const auto [alternated, same] = first_hit({"test.magic", "test.attack"});
  EXPECT_DOUBLE_EQ(alternated - plain, bonus);
  EXPECT_DOUBLE_EQ(same, bonus);
}

// GUW004 drains 10 MP for each hit of a magic action.
TEST(SeriesGu, MagicHitsDrain) {
  Worn w({Id("GUW004")}, {{"mp_max", 1000}}, 500, 500);
  w.use(Id("test.magic"), true);
  double drained = 0;
  for (const FactRef& fact : w.h.facts(GameFact::RESOURCE_RECOVERED))
    if (fact->resource_result().reason() == Id("drain")) drained += fact->resource_result().actual();
  EXPECT_DOUBLE_EQ(drained, 10);
}

// GUW006 cuts a missed attack action's cooldown on its wearer's own table.
TEST(SeriesGu, AMissCoolsFasterForItsWearer) {
  Worn w({Id("GUW006")});
  w.h.engine().state.actor(ENEMY).stats.base.set(Id("evade_chance"), 1.0);
  w.h.engine().rebuild();
  w.use(Id("test.slow_swing"), true);
  EXPECT_EQ(w.h.engine().state.battle.cooldowns.get(Id("test.slow_swing")), 3 - 1);

  EXPECT_EQ(items_test::player_cooldown_beside(Id("GUW006"), Id("test.slow_swing"), {{"evade_chance", 1.0}}), 3);
}

// GUW009 strikes back three times its strength when its wearer defends.
TEST(SeriesGu, DefendingStrikes) {
  Worn w({Id("GUW009")});
  w.use(Id("test.defend"), true);
  double struck = 0;
  for (const FactRef& fact : w.h.facts(GameFact::DAMAGE_RESOLVED))
    if (fact->subject.effect_key() == Id("oathkeeper")) struck += fact->attack().base();
  EXPECT_DOUBLE_EQ(struck, 3 * w.h.stat(PLAYER, "strength"));
}

// GUW010: magic costs 150 MP more, and each of its hits gains twelve times
// what was paid; a magic action that cannot pay does not run.
TEST(SeriesGu, DearMagicHitsHarder) {
  auto cast = [](double mp) {
    Worn w({Id("GUW010")}, {{"mp_max", 1000}}, 500, mp);
    w.use(Id("test.magic"), true);
    double paid = 0;
    for (const FactRef& fact : w.h.facts(GameFact::COST_PAID)) paid += fact->resource_spent(PLAYER, Id("mp"));
    return std::pair{paid, w.h.hits_on(ENEMY)};
  };
  const auto [paid, hits] = cast(500);
  EXPECT_DOUBLE_EQ(paid, (40 + 150) * (1.0));
  ASSERT_EQ(hits.size(), 1u);
  const auto [short_paid, short_hits] = cast(100);
  EXPECT_DOUBLE_EQ(short_paid, 0);
  EXPECT_TRUE(short_hits.empty());
}

// GUA008 guards a twentieth of every HP recovery; GUA003 heals after a
// critical hit on its wearer; GUA009 ticks the opponent's periodic damage
// when its wearer uses an item in battle.
TEST(SeriesGu, RecoveryAndItemsAnswered) {
  Worn bottle({Id("GUA008")}, {}, 500);
  bottle.h.run({RuleEffect::resource_change(ResourceRequest(200, Id("hp"), PLAYER))});
  double healed = 0;
  for (const FactRef& fact : bottle.h.facts(GameFact::RESOURCE_RECOVERED)) healed += fact->resource_result().actual();
  EXPECT_DOUBLE_EQ(data_of(bottle.status(PLAYER, "status.action.guard_stack"), "physical_block_flat"),
                   0.05 * healed);

  Worn heart({Id("GUA003")}, {}, 900);
  heart.h.engine().state.actor(ENEMY).stats.base.set(Id("crit_multiplier"), 1.5);
  heart.h.engine().rebuild();
  AttackRequest critical = sure_attack(100);
  critical.can_crit = true;
  critical.guaranteed_critical = true;
  heart.h.attack(ENEMY, PLAYER, critical);
  double restored = 0;
  for (const FactRef& fact : heart.h.facts(GameFact::RESOURCE_RECOVERED)) restored += fact->resource_result().actual();
  const double missing_after_hit = heart.h.stat(PLAYER, "hp_max") - (heart.h.hp(PLAYER) - restored);
  EXPECT_DOUBLE_EQ(heart.asked("hp"), 0.1 * missing_after_hit);
  heart.h.attack(ENEMY, PLAYER, sure_attack(100));
  EXPECT_DOUBLE_EQ(heart.asked("hp"), 0);

  Worn venom({Id("GUA009")});
  venom.h.apply("status.enemy.poison", ENEMY, {{"amount", 50.0}});
  const double before = venom.h.hp(ENEMY);
  publish(venom, GameFact::ITEM_USED);
  EXPECT_LT(venom.h.hp(ENEMY), before);
}

}  // namespace
}  // namespace wf
