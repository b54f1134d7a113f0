// The gold block of the WD series in battle: gold costs priced from the whole
// gold held and paid exactly, what was paid or is held turned into damage and
// guard, the discount as block and penetration, and the auxiliaries that heal
// by the gold, buy mana with it or stop a blow with it.
#include <gtest/gtest.h>

#include "content/actions/landing_facts.h"
#include "support/action_preview_check.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using fixtures::set_combat_stats;
using landing::attack_bases;
using landing::idle_reason;
using landing::player_paid;
using landing::restored;

double& gold_of(ContentHarness& h) {
  return h.engine().state.player().gold;
}

// What one landing pays and deals at a given gold and discount. The shares
// are of the whole gold held, the payment exact; a discount of 100 % or more
// makes WD024 free, never a refund; a cost equal to the gold held passes and
// leaves exactly 0.
TEST(WdGold, GoldCostsAndWhatTheyBuy) {
  struct Case {
    const char* name;
    const char* action;
    double gold;
    double discount;
    double paid;  // gold
    // ATK (intelligence for WD016), the gold paid and the gold held before
    double (*damage)(double stat, double paid, double held);
  };
  auto wd013 = [](double atk, double paid, double) { return 1.9 * atk + paid * (10 + 0.05 * atk); };
  auto wd016 = [](double intelligence, double paid, double) {
    return 6 * intelligence + paid * (30 + 0.08 * intelligence);
  };
  auto wd018 = [](double atk, double paid, double) { return 6 * atk + 1000 * paid; };
  auto wd024 = [](double atk, double, double held) { return 12 * atk + 100 * held; };
  const Case cases[] = {
      {"WD013 with exactly its cost", "WD013", 10, 0, 10, wd013},
      {"WD016 with more", "WD016", 75.5, 0, 50, wd016},
      {"WD018 of 149 whole gold", "WD018", 149.5, 0, 2.98, wd018},
      {"WD018 with no gold", "WD018", 0, 0, 0, wd018},
      {"WD024 without discount", "WD024", 1000.9, 0, 100, wd024},
      {"WD024 with a quarter off", "WD024", 1000.9, 0.25, 75, wd024},
      {"WD024 at a full discount", "WD024", 1000.9, 1, 0, wd024},
      {"WD024 beyond a full discount", "WD024", 1000.9, 1.5, 0, wd024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    set_combat_stats(h);
    h.player_stats.set("purchase_discount", c.discount);
    h.loadout = {c.action};
    h.battle();
    gold_of(h) = c.gold;
    const double stat = h.stat(PLAYER, std::string(c.action) == "WD016" ? "intelligence" : "atk");
    h.spin();
    EXPECT_EQ(idle_reason(h), Id());
    EXPECT_NEAR(player_paid(h, "gold"), c.paid, 1e-9);
    EXPECT_NEAR(gold_of(h), c.gold - c.paid, 1e-9);
    EXPECT_GE(gold_of(h), 0);
    ASSERT_EQ(attack_bases(h).size(), 1u);
    EXPECT_NEAR(attack_bases(h).front(), c.damage(stat, c.paid, c.gold), 1e-6);
  }
}

// Gold short of a fixed cost, or MP short beside a share of gold: the landing
// idles, nothing is paid, no cooldown starts and a waiting preparation stays.
TEST(WdGold, ShortOfTheCostNothingIsPaid) {
  struct Case {
    const char* action;
    double gold;
    double mp;
    const char* unpaid;
  };
  const Case cases[] = {
      {"WD013", 9.99, 500, "gold"},
      {"WD016", 49, 500, "gold"},
      {"WD019", 99.5, 500, "gold"},
      {"WD022", 1000, 50, "mp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    ContentHarness h;
    set_combat_stats(h);
    h.loadout = {c.action};
    h.battle();
    h.apply("status.action.prep_any", PLAYER);
    gold_of(h) = c.gold;
    h.engine().state.player().mp = c.mp;
    h.spin();
    EXPECT_EQ(idle_reason(h), Id("insufficient_resources"));
    const std::vector<FactRef> idled = h.facts(GameFact::IDLED);
    const Value* unpaid = idled.front()->data.find("unpaid_resources");
    ASSERT_TRUE(unpaid && unpaid->is_array());
    EXPECT_EQ(unpaid->as_array(), Array{Value(c.unpaid)});
    EXPECT_EQ(gold_of(h), c.gold);
    EXPECT_TRUE(landing::paid(h, PLAYER, Id("mp")).empty());
    EXPECT_EQ(h.engine().state.battle.cooldowns.get(Id(c.action)), 0);
    EXPECT_NE(h.status(PLAYER, "status.action.prep_any"), nullptr);
  }
}

// A free invocation pays no gold: what reads the payment adds nothing, while
// WD024 still counts the gold held before.
TEST(WdGold, FreeInvocationsAddNothingForGold) {
  struct Case {
    const char* action;
    double of_stat;  // ATK, or intelligence for the magic one
    double of_gold;  // of the gold held
  };
  const Case cases[] = {{"WD013", 1.9, 0}, {"WD016", 6, 0}, {"WD018", 6, 0}, {"WD024", 12, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    ContentHarness h;
    set_combat_stats(h);
    h.battle();
    h.land(c.action);
    gold_of(h) = 500.5;
    const double stat = h.stat(PLAYER, std::string(c.action) == "WD016" ? "intelligence" : "atk");
    h.run({RuleEffect::execute_triggered_free(Id(c.action), PLAYER, ENEMY)});
    EXPECT_EQ(gold_of(h), 500.5);
    ASSERT_EQ(attack_bases(h).size(), 1u);
    EXPECT_NEAR(attack_bases(h).front(), c.of_stat * stat + c.of_gold * 500.5, 1e-9);
  }
  ContentHarness h;
  set_combat_stats(h);
  h.battle();
  h.land("WD022");
  gold_of(h) = 500.5;
  h.run({RuleEffect::execute_triggered_free(Id("WD022"), PLAYER, ENEMY)});
  const EffectInstance* prepared = h.status(PLAYER, "status.action.prep_magic");
  ASSERT_NE(prepared, nullptr);
  EXPECT_NEAR(landing::progress_of(prepared, Id("damage")), 3 * h.stat(PLAYER, "intelligence"), 1e-9);
  EXPECT_EQ(landing::progress_of(prepared, Id("cooldown")), -3);
}

// WD022 prepares the next magic action by the gold it paid; WD015 strikes by
// the whole gold held, unavoidably; WD014 and WD020 grow with the discount.
TEST(WdGold, GoldHeldAndTheDiscount) {
  {
    ContentHarness h;
    set_combat_stats(h);
    h.loadout = {"WD022"};
    h.battle();
    gold_of(h) = 1000.7;
    h.spin();
    EXPECT_NEAR(player_paid(h, "gold"), 30, 1e-9);
    EXPECT_NEAR(player_paid(h, "mp"), 100, 1e-9);
    const EffectInstance* prepared = h.status(PLAYER, "status.action.prep_magic");
    ASSERT_NE(prepared, nullptr);
    EXPECT_NEAR(landing::progress_of(prepared, Id("damage")), 3 * h.stat(PLAYER, "intelligence") + 1500 * 30,
                1e-6);
  }
  {
    ContentHarness h;
    set_combat_stats(h);
    h.enemy_stats.set("evade_chance", 1);
    h.loadout = {"WD015"};
    h.battle();
    gold_of(h) = 123.9;
    h.spin();
    const std::vector<FactRef> resolved = h.facts(GameFact::ATTACK_RESOLVED);
    ASSERT_EQ(resolved.size(), 1u);
    EXPECT_TRUE(resolved.front()->attack().hit());
    EXPECT_NEAR(resolved.front()->attack().base(), 2.6 * h.stat(PLAYER, "atk") + 1230, 1e-9);
  }
  for (double discount : {0.0, 0.1}) {
    SCOPED_TRACE(discount);
    ContentHarness h;
    set_combat_stats(h);
    h.player_stats.set("purchase_discount", discount);
    h.enemy_stats.set("magical_block_flat", 30);
    h.battle();
    h.land("WD014");
    const double block = h.stat(PLAYER, "physical_block_flat");
    h.run({RuleEffect::execute_triggered_free(Id("WD014"), PLAYER, ENEMY)});
    EXPECT_NEAR(h.stat(PLAYER, "physical_block_flat") - block, 20 + 200 * discount, 1e-9);
    // Three points of magic penetration per percent: a tenth off pierces the 30 block.
    h.land("WD020");
    h.run({RuleEffect::execute_triggered_free(Id("WD020"), PLAYER, ENEMY)});
    const double base = 16 * h.stat(PLAYER, "intelligence");
    ASSERT_EQ(h.hits_on(ENEMY).size(), 1u);
    EXPECT_NEAR(h.hits_on(ENEMY).front(), base - 30 + 300 * discount, 1e-9);
  }
  // WD024's penetration keeps growing beyond a full discount, which it is free at.
  ContentHarness h;
  set_combat_stats(h);
  h.player_stats.set("purchase_discount", 1.5);
  h.enemy_stats.set("physical_block_flat", 400);
  h.loadout = {"WD024"};
  h.battle();
  ASSERT_EQ(h.stat(PLAYER, "purchase_discount"), 1.5);
  gold_of(h) = 10;
  h.spin();
  EXPECT_EQ(gold_of(h), 10);
  ASSERT_EQ(h.hits_on(ENEMY).size(), 1u);
  const double own = h.stat(PLAYER, "physical_penetration_flat");
  EXPECT_NEAR(h.hits_on(ENEMY).front(), attack_bases(h).front() - 400 + 300 + own, 1e-9);
}

// WD017 heals by the exact gold at the start of every attack action, a miss
// included, never for magic; WD021 buys MP with 20 gold for each magic action,
// free when that action was, and with too little gold does nothing.
TEST(WdGold, AuxiliariesSpendAndReadTheGold) {
  struct Case {
    const char* name;
    const char* auxiliary;
    Id action;
    bool free;
    double gold;
    Id resource;
    double recovered;  // an amount, or of the MP maximum for WD021
    double paid;
  };
  const Case cases[] = {
      {"WD017 on a miss", "WD017", ContentHarness::SWING, false, 1000.5, Id("hp"), 40 + 0.015 * 1000.5, 0},
      {"WD017 for magic", "WD017", Id("A03"), false, 1000.5, Id("hp"), 0, 0},
      {"WD021 buys", "WD021", Id("A03"), false, 100, Id("mp"), 0.05, 20},
      {"WD021 free", "WD021", Id("A03"), true, 100, Id("mp"), 0.05, 0},
      {"WD021 short", "WD021", Id("A03"), false, 19.5, Id("mp"), 0, 0},
      {"WD021 for an attack", "WD021", ContentHarness::STRIKE, false, 100, Id("mp"), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    h.player_stats.set("mp_max", 1000);
    h.enemy_stats.set("evade_chance", 1);
    h.loadout = {c.action, c.auxiliary};
    h.battle();
    h.engine().state.player().hp = 100;
    h.engine().state.player().mp = 500;
    gold_of(h) = c.gold;
    const double mp_max = h.stat(PLAYER, "mp_max");
    h.run({c.free ? RuleEffect::execute_triggered_free(c.action, PLAYER, ENEMY)
                  : RuleEffect::execute(c.action, PLAYER, ENEMY)});
    const double expected = std::string(c.auxiliary) == "WD021" ? c.recovered * mp_max : c.recovered;
    EXPECT_NEAR(restored(h, PLAYER, c.resource), expected, 1e-9);
    EXPECT_NEAR(c.gold - gold_of(h), c.paid, 1e-9);
  }
}

// WD023 stops with gold what a direct hit on its owner brings beyond a fifth
// of the HP maximum, 100 damage a gold, as far as the gold goes; not other
// damage, and after the ratio block of WD019 has lowered the hit.
TEST(WdGold, WD023PaysGoldToStopABlow) {
  struct Case {
    const char* name;
    double share;  // of the HP maximum
    const char* delivery;
    double gold;
    bool ratio_guard;
    double stopped;  // of the HP maximum
  };
  const Case cases[] = {
      {"a fifth costs nothing", 0.2, "direct", 1000, false, 0},
      {"three tenths", 0.3, "direct", 1000, false, 0.1},
      {"too little gold", 0.5, "direct", 0.5, false, -50},  // all of it: 50 damage
      {"no gold", 0.5, "direct", 0, false, 0},
      {"periodic damage", 0.5, "periodic", 1000, false, 0},
      {"additional damage", 0.5, "additional", 1000, false, 0},
      {"after a ratio guard", 0.4, "direct", 1000, true, 0.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    h.player_stats.set("hp_max", 10000);
    h.loadout = {ContentHarness::WAIT, "WD023"};
    h.battle();
    const double hp_max = h.stat(PLAYER, "hp_max");
    if (c.ratio_guard) {
      h.land("WD019");
      h.engine().state.loadout = {Id("WD019"), Id("WD023")};
      h.engine().rebuild();
      h.run({RuleEffect::execute_triggered_free(Id("WD019"), PLAYER, ENEMY)});
    }
    gold_of(h) = c.gold;
    h.attack(ENEMY, PLAYER, fixtures::sure_attack(c.share * hp_max, c.delivery));
    const double stopped = c.stopped < 0 ? -c.stopped : c.stopped * hp_max;
    const double after_guard = c.ratio_guard ? 0.75 * c.share * hp_max : c.share * hp_max;
    EXPECT_NEAR(h.hp_lost(PLAYER), after_guard - stopped, 1e-6);
    EXPECT_NEAR(c.gold - gold_of(h), stopped / 100, 1e-9);
  }
  // A hit of the owner on the opponent costs nothing.
  ContentHarness h;
  h.loadout = {ContentHarness::WAIT, "WD023"};
  h.battle();
  gold_of(h) = 1000;
  h.attack(PLAYER, ENEMY, fixtures::sure_attack(0.9 * h.stat(ENEMY, "hp_max")));
  EXPECT_EQ(gold_of(h), 1000);
}

}  // namespace
}  // namespace wf
