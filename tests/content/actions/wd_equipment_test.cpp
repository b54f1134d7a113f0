// The equipment block of the WD series in battle: reads of what the
// equipment adds (amplified while the burst lasts), of the items worn and the
// free bag slots, and the auxiliaries that answer consumables and magic.
#include <gtest/gtest.h>

#include "content/actions/landing_facts.h"
#include "content/statuses/talent_sources.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/equipment_definition.h"
#include "run/inventory_rules.h"
#include "support/action_preview_check.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using landing::attack_bases;
using landing::restored;

const Id KIT("test.kit");
const Id RING("test.ring");
const Id POTION("test.potion");

// What the kit adds, flat, beside the player's own stats of the series' tests.
constexpr double KIT_ATK = 50, KIT_ARMOR = 10, KIT_STRENGTH = 6, KIT_AGILITY = 8, KIT_MP_MAX = 200;

// Before battle(): a kit with flat terms on the stats the block reads, a
// ring without terms, and a consumable.
void define_items(ContentHarness& h) {
  auto& kit = h.fixture().content.define<EquipmentDefinition>(KIT);
  kit.stat_modifiers = {ValueModifier::flat("atk", KIT_ATK), ValueModifier::flat("armor", KIT_ARMOR),
                        ValueModifier::flat("strength", KIT_STRENGTH),
                        ValueModifier::flat("agility", KIT_AGILITY),
                        ValueModifier::flat("mp_max", KIT_MP_MAX)};
  h.fixture().content.define<EquipmentDefinition>(RING);
  h.fixture().content.define<ConsumableDefinition>(POTION);
}

// An item in the player's bag, as a reward would leave it.
InstanceRef carry(ContentHarness& h, Id item, bool worn = false) {
  const InstanceRef held = h.fixture().own(item);
  held->equipped = worn;
  h.engine().state.item_order.push_back(held->uid);
  h.engine().state.renew_holdings(PLAYER);
  h.engine().rebuild();
  return held;
}

// In battle, where no command may change the equipment.
void wear(ContentHarness& h, Id item) {
  carry(h, item, true);
}

// A battle with the series' stats, the items defined and the loadout.
void start(ContentHarness& h, std::vector<Id> loadout) {
  fixtures::set_combat_stats(h);
  h.player_stats.set("mp_max", 2000);
  h.player_stats.set("roulette_capacity", 40);
  h.player_stats.set("inventory_slots", 10);
  define_items(h);
  h.loadout = std::move(loadout);
  h.battle();
}

// The attacks read the equipment's part of a stat, 0 without it; the burst
// doubles that part (and only that part) while it lasts.
TEST(WdEquipment, AttacksReadWhatTheEquipmentAdds) {
  struct Case {
    const char* action;
    double (*base)(const ContentHarness& h, double equipment_factor);
    size_t hits;
  };
  const Case cases[] = {
      {"WD025",
       [](const ContentHarness& h, double e) { return 1.3 * h.stat(PLAYER, "atk") + 0.4 * KIT_ATK * e; }, 1},
      {"WD030",
       [](const ContentHarness& h, double e) { return 2.4 * h.stat(PLAYER, "atk") + 2 * KIT_STRENGTH * e; },
       2},
      {"WD033",
       [](const ContentHarness& h, double e) { return 7 * h.stat(PLAYER, "atk") + 5 * KIT_AGILITY * e; }, 1},
  };
  for (const Case& c : cases) {
    for (double worn : {0.0, 1.0, 2.0}) {  // none, the kit, the kit under the burst
      SCOPED_TRACE(std::string(c.action) + " equipment x" + std::to_string(worn));
      ContentHarness h;
      start(h, {Id(c.action), Id("WD035")});
      if (worn > 0) wear(h, KIT);
      if (worn > 1) h.run({RuleEffect::execute_triggered("WD035", PLAYER, ENEMY)});
      const double expected = c.base(h, worn);
      h.land(Id(c.action));
      h.spin();
      EXPECT_EQ(attack_bases(h), std::vector<double>(c.hits, expected));
    }
  }
}

// WD025 cannot be evaded; WD033's hit is a critical, a miss none.
TEST(WdEquipment, WD025IsNeverEvadedAndWD033AlwaysCritsWhenItHits) {
  for (const char* action : {"WD025", "WD033"}) {
    SCOPED_TRACE(action);
    ContentHarness h;
    start(h, {Id(action)});
    h.spin();
    const FactRef resolved = h.facts(GameFact::ATTACK_RESOLVED).front();
    EXPECT_TRUE(resolved->attack().hit());
    EXPECT_EQ(resolved->attack().critical(), std::string(action) == "WD033");
  }
  ContentHarness h;
  h.enemy_stats.set("evade_chance", 1.0);
  start(h, {Id("WD025")});
  h.spin();
  EXPECT_TRUE(h.facts(GameFact::ATTACK_RESOLVED).front()->attack().hit());
}

// The guards: WD026 from the equipment's armour (0 without, applied all the
// same), WD031 from the count of items worn.
TEST(WdEquipment, GuardsFromArmourAndItemsWorn) {
  struct Case {
    const char* action;
    std::vector<Id> worn;
    const char* stat;
    double gained;
  };
  const Case cases[] = {
      {"WD026", {}, "physical_block_flat", 0},
      {"WD026", {KIT}, "physical_block_flat", 2 * KIT_ARMOR},
      {"WD031", {}, "magical_block_ratio", 0.10},
      {"WD031", {KIT, RING}, "magical_block_ratio", 0.10 + 2 * 0.04},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " with " + std::to_string(c.worn.size()));
    ContentHarness h;
    start(h, {Id(c.action)});
    for (Id item : c.worn) wear(h, item);
    const double before = h.stat(PLAYER, c.stat);
    h.run({RuleEffect::execute_triggered(Id(c.action), PLAYER, ENEMY)});
    EXPECT_NEAR(h.stat(PLAYER, c.stat) - before, c.gained, 1e-9);
    EXPECT_EQ(h.statuses(PLAYER, std::string(c.action) == "WD026" ? "status.action.guard"
                                                                  : "status.action.ratio_guard")
                  .size(),
              1u);
  }
}

// WD028 gives 30 and 30 more per free bag slot; an item carried takes one.
TEST(WdEquipment, WD028RecoversByTheFreeBagSlots) {
  ContentHarness h;
  start(h, {Id("WD028")});
  h.engine().state.player().mp = 0;
  const int64_t free = InventoryRules::free_slots(h.engine());
  ASSERT_GT(free, 0);
  h.spin();
  EXPECT_NEAR(restored(h, PLAYER, Id("mp")), 30 + 30.0 * free, 1e-9);
  carry(h, POTION);
  h.engine().state.player().mp = 0;
  h.run({RuleEffect::execute_triggered("WD028", PLAYER, ENEMY)});
  EXPECT_NEAR(restored(h, PLAYER, Id("mp")), 30 + 30.0 * (free - 1), 1e-9);
}

// WD027 prices 90 + 5 % of the MP maximum; WD032 gives back 2 % of the HP
// its hit took, overkill included.
TEST(WdEquipment, MagicPaysFromTheMaximumAndDrinksFromTheHit) {
  for (double enemy_hp : {100000.0, 50.0}) {
    SCOPED_TRACE(enemy_hp);
    ContentHarness h;
    h.enemy_stats.set("hp_max", enemy_hp);
    start(h, {Id("WD027")});
    h.spin();
    const double mp_max = h.stat(PLAYER, "mp_max");
    const Dict paid = h.facts(GameFact::COST_PAID).front()->data.at("paid").as_dict();
    EXPECT_NEAR(paid.at("mp").as_real(), 90 + 0.05 * mp_max, 1e-9);
    EXPECT_NEAR(attack_bases(h).front(), 5 * h.stat(PLAYER, "intelligence") + 0.6 * mp_max, 1e-9);
  }
  ContentHarness h;
  h.enemy_stats.set("hp_max", 50.0);
  start(h, {Id("WD032")});
  h.spin();
  const FactRef resolved = h.facts(GameFact::ATTACK_RESOLVED).front();
  EXPECT_GT(resolved->attack().hp_loss(), 50);
  EXPECT_NEAR(restored(h, PLAYER, Id("mp")), 0.02 * resolved->attack().hp_loss(), 1e-9);
}

// The consumable auxiliaries act on the owner's uses in battle: WD029 guards
// both blocks, WD036 readies the next attack action (damage and no
// cooldown); a second use refreshes both.
TEST(WdEquipment, ConsumablesUsedInBattleGuardAndPrepare) {
  ContentHarness h;
  start(h, {Id("WD029"), Id("WD036"), Id("WD025")});
  wear(h, KIT);
  const double physical = h.stat(PLAYER, "physical_block_flat");
  const double magical = h.stat(PLAYER, "magical_block_flat");
  const InstanceRef potion = carry(h, POTION);
  potion->quantity = 2;
  fixtures::use_item(h, potion->uid);
  fixtures::use_item(h, potion->uid);
  EXPECT_NEAR(h.stat(PLAYER, "physical_block_flat") - physical, 20 + 2 * KIT_ARMOR, 1e-9);
  EXPECT_NEAR(h.stat(PLAYER, "magical_block_flat") - magical, 20 + 2 * KIT_ARMOR, 1e-9);
  ASSERT_EQ(h.statuses(PLAYER, "status.action.prep_attack").size(), 1u);
  const EffectInstance* prepared = h.status(PLAYER, "status.action.prep_attack");
  EXPECT_DOUBLE_EQ(prepared->progress.at("damage").as_real(), 4 * KIT_ATK);
  const double plain = 1.3 * h.stat(PLAYER, "atk") + 0.4 * KIT_ATK;
  h.land(Id("WD025"));
  h.spin();
  EXPECT_NEAR(h.hits_on(ENEMY).front(), plain + 4 * KIT_ATK, 1e-9);
  EXPECT_EQ(h.engine().state.battle.cooldowns.get(Id("WD025")), 0);
  EXPECT_EQ(h.status(PLAYER, "status.action.prep_attack"), nullptr);
}

// Outside battle a consumable triggers nothing.
TEST(WdEquipment, ConsumablesOutsideBattleTriggerNothing) {
  ContentHarness h;
  start(h, {Id("WD029"), Id("WD036")});
  h.win();
  fixtures::use_item(h, carry(h, POTION)->uid);
  EXPECT_TRUE(h.statuses(PLAYER, "status.action.guard").empty());
  EXPECT_TRUE(h.statuses(PLAYER, "status.action.prep_attack").empty());
}

// WD034 answers the start of each magic execution of the owner with 8 % of
// what the equipment adds to the MP maximum; an attack gives nothing.
TEST(WdEquipment, WD034RecoversAtEachMagicExecution) {
  ContentHarness h;
  start(h, {Id("WD034"), Id("WD027"), Id("WD025")});
  wear(h, KIT);
  h.engine().state.player().mp = 1000;
  h.run({RuleEffect::execute_triggered("WD027", PLAYER, ENEMY)});
  EXPECT_NEAR(restored(h, PLAYER, Id("mp")), 0.08 * KIT_MP_MAX, 1e-9);
  h.run({RuleEffect::execute_triggered("WD025", PLAYER, ENEMY)});
  EXPECT_DOUBLE_EQ(restored(h, PLAYER, Id("mp")), 0);
}

// A count in a percent formula reads as a percent per item.
TEST(WdEquipment, TextsShowTheEquipmentParts) {
  ContentHarness h;
  h.battle();
  const auto* wd031 = h.engine().registry.find_as<ActionDefinition>(Id("WD031"));
  ASSERT_NE(wd031, nullptr);
  EXPECT_EQ(wd031->description_lines.front().render(),
            "魔法比例格挡提高10%+4%×已装备件数，持续到下一次敌方行动结束。");
  const auto* wd025 = h.engine().registry.find_as<ActionDefinition>(Id("WD025"));
  EXPECT_EQ(wd025->description_lines.front().render(), "造成130%ATK+40%装备ATK的物理伤害，不能闪避。");
}

}  // namespace
}  // namespace wf
