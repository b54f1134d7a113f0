// The mechanism accessories worn in real battles: one rule each, for their
// wearer alone, whether the player or the enemy wears them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/items/worn_items.h"
#include "model/definitions/equipment_definition.h"
#include "model/records/game_fact.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using items_test::publish;
using items_test::SLOW;
using items_test::Worn;
using AdjustmentKind = RuleAdjustment::Kind;

// A battle in which the enemy wears the item and owns the test actions.
struct EnemyWears {
  ContentHarness h;
  explicit EnemyWears(Id item, std::vector<Id> enemy_actions = {ContentHarness::WAIT}) {
    items_test::add_test_actions(h);
    h.player_stats.set("player_chain_limit", 0);
    h.enemy_actions = std::move(enemy_actions);
    h.battle();
    h.engine().state.player().hp = 500;
    h.equip(item, ENEMY);
  }
};


double recovered(const ContentHarness& h, Id actor, const char* reason = nullptr) {
  double sum = 0;
  for (const FactRef& fact : h.facts(GameFact::RESOURCE_RECOVERED)) {
    const ResourceFactView& got = fact->resource_result();
    if (got.is_to(actor) && got.resource() == Id("hp") && (!reason || got.reason() == Id(reason)))
      sum += got.actual();
  }
  return sum;
}

// The kinds the actor's sources propose for the phase and query.
std::vector<AdjustmentKind> proposed(ContentHarness& h, Id actor, AdjustmentPhase phase, Query query) {
  std::vector<AdjustmentKind> kinds;
  for (const RuleAdjustment& proposal : h.engine().before(actor, phase, query, 0.0)) kinds.push_back(proposal.kind);
  return kinds;
}

// The accessories have no stat terms of their own; their hook terms and
// numbers read in their one line.
TEST(MechanismAccessories, OneLineEachAndNoStatTerms) {
  ContentHarness h;
  h.battle();
  struct Case {
    const char* id;
    const char* shows;
  };
  for (const Case& c : {Case{"item.mechanism.silent_gear", "行动权重变为0"},
                        Case{"item.mechanism.true_damage_relic", "原来的10%"},
                        Case{"item.mechanism.funeral_silver_bell", "经验变为原来的200%"},
                        Case{"item.mechanism.bottomless_pocket", "空间变为0"},
                        Case{"item.mechanism.lone_kings_crown", "装备增幅+25%"}}) {
    SCOPED_TRACE(c.id);
    const auto* item = h.engine().registry.find_as<EquipmentDefinition>(Id(c.id));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->stat_modifiers.empty());
    ASSERT_EQ(item->description_text.size(), 1u);
    EXPECT_NE(item->description_text[0].find(c.shows), std::string::npos) << item->description_text[0];
  }
}

// Hook terms apply within their scope only, and the crown's amplification
// leaves them as they are.
TEST(MechanismAccessories, HookTermsHoldInTheirScope) {
  const int64_t consumable = static_cast<int64_t>(ContentDefinition::Kind::CONSUMABLE);
  const int64_t equipment = static_cast<int64_t>(ContentDefinition::Kind::EQUIPMENT);
  struct Case {
    std::vector<Id> worn;
    const char* stat;
    Query query;
    double base, expected;
  };
  const Id pocket("item.mechanism.bottomless_pocket"), bell("item.mechanism.funeral_silver_bell"),
      gear("item.mechanism.silent_gear"), relic("item.mechanism.true_damage_relic"),
      crown("item.mechanism.lone_kings_crown");
  const Case cases[] = {
      {{pocket}, "inventory_space", {{"item_kind", consumable}}, 1, 0},
      {{pocket}, "inventory_space", {{"item_kind", equipment}}, 1, 1},
      {{bell}, "experience", {{"reason", "kill"}}, 100, 200},
      {{bell}, "gold_income", {{"reason", "kill"}}, 100, 200},
      {{bell}, "gold_income", {{"reason", "event"}}, 100, 100},
      {{gear}, "action_weight", {{"action_category", "auxiliary"}}, 3, 0},
      {{gear}, "action_weight", {{"action_category", "attack"}}, 3, 3},
      {{relic}, "damage", {}, 1000, 100},
      {{relic, crown}, "damage", {}, 1000, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.worn[0].str()) + " " + c.stat);
    Worn w(c.worn, {{"equipment_slots", 6}});
    const StatSheet& sheet = w.h.engine().state.actor(PLAYER).stats;
    EXPECT_DOUBLE_EQ(sheet.evaluate(Id(c.stat), c.base, c.query, {}, false).result, c.expected);
  }
}

// The hourglass cuts one more spin off each cooling action of its wearer's
// own table after every enemy action, and leaves the other table alone.
TEST(MechanismAccessories, HourglassCutsItsWearersOwnCooldowns) {
  const Dict ended{{"actor_id", "enemy"}};
  Worn worn({Id("item.mechanism.reverse_hourglass")});
  BattleState& battle = worn.h.engine().state.battle;
  battle.cooldowns.set(SLOW, 3);
  battle.cooldowns.set(Id("test.cooldown"), 0);
  battle.enemy_cooldowns.set(SLOW, 3);
  publish(worn.h, GameFact::ENEMY_ACTION_ENDED, ended);
  EXPECT_EQ(battle.cooldowns.get(SLOW), 2);
  EXPECT_EQ(battle.cooldowns.get(Id("test.cooldown")), 0);
  EXPECT_EQ(battle.enemy_cooldowns.get(SLOW), 3);

  EnemyWears enemy(Id("item.mechanism.reverse_hourglass"), {SLOW, ContentHarness::WAIT});
  BattleState& duel = enemy.h.engine().state.battle;
  duel.cooldowns.set(SLOW, 3);
  duel.enemy_cooldowns.set(SLOW, 3);
  publish(enemy.h, GameFact::ENEMY_ACTION_ENDED, ended);
  EXPECT_EQ(duel.enemy_cooldowns.get(SLOW), 2);
  EXPECT_EQ(duel.cooldowns.get(SLOW), 3);
}

// The coin: a failed check of its wearer's rolls the next one twice (40 %
// becomes 64 %); a success returns it to one roll. Another actor's checks
// neither arm nor disarm it.
TEST(MechanismAccessories, CoinDoublesTheCheckAfterAFailure) {
  Worn w({Id("item.mechanism.two_faced_coin")});
  auto check = [&w](double percent, Id actor = PLAYER) {
    EffectRef effect = RuleEffect::luck_check(percent, Id("coin_test"), {});
    effect->actor_id = actor;
    w.h.run({effect});
    const std::vector<FactRef> facts = w.h.facts(GameFact::LUCK_CHECKED);
    return facts.empty() ? -1.0 : facts.back()->data.find("probability")->as_real();
  };
  EXPECT_DOUBLE_EQ(check(40), 40);
  check(0);  // fails
  check(100, ENEMY);
  EXPECT_NEAR(check(40), 64, 1e-9);
  check(100);  // succeeds, on two rolls
  EXPECT_DOUBLE_EQ(check(40), 40);
}

// The fang: an attack action whose cooldown of 3 elapsed in full hits at
// 1.75; used again before its new cooldown ticks, at 1.0. The enemy's fang
// counts none of the player's ticks.
TEST(MechanismAccessories, FangChargesWhileTheAttackCools) {
  auto elapsed_hit = [](ContentHarness& h) {
    h.land(SLOW);
    BattleState& battle = h.engine().state.battle;
    battle.guaranteed_spins = 1;
    h.spin();
    while (battle.cooldowns.get(SLOW) > 0) {
      battle.guaranteed_spins = 1;
      h.spin();
    }
    battle.guaranteed_spins = 1;
    h.spin();
    const std::vector<double> charged = h.hits_on(ENEMY);
    battle.cooldowns.set(SLOW, 0);
    battle.guaranteed_spins = 1;
    h.spin();
    return std::pair{charged, h.hits_on(ENEMY)};
  };
  Worn w({Id("item.mechanism.sleeping_dragon_fang")});
  const double atk = w.h.stat(PLAYER, "atk");
  const auto [charged, again] = elapsed_hit(w.h);
  ASSERT_EQ(charged.size(), 1u);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_DOUBLE_EQ(charged[0], 1.75 * atk);
  EXPECT_DOUBLE_EQ(again[0], atk);

  EnemyWears enemy(Id("item.mechanism.sleeping_dragon_fang"));
  const auto [plain, _] = elapsed_hit(enemy.h);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_DOUBLE_EQ(plain[0], enemy.h.stat(PLAYER, "atk"));
}

// The gloves take half of each HP recovery of their wearer's opponent for the
// wearer, whichever side wears them; the wearer's own recoveries stay whole.
TEST(MechanismAccessories, GlovesTakeHalfOfTheOpponentsHealing) {
  struct Case {
    bool enemy_wears;
    Id healed, wearer;
  };
  for (const Case& c : {Case{false, ENEMY, PLAYER}, Case{true, PLAYER, ENEMY}}) {
    SCOPED_TRACE(c.enemy_wears);
    ContentHarness h;
    h.battle();
    h.equip(Id("item.mechanism.ogre_gloves"), c.enemy_wears ? ENEMY : PLAYER);
    h.engine().state.actor(PLAYER).hp = 100;
    h.engine().state.actor(ENEMY).hp = 1000;
    h.run({RuleEffect::resource_change(ResourceRequest(400, Id("hp"), c.healed))});
    EXPECT_DOUBLE_EQ(recovered(h, c.healed, "recovery"), 200);
    EXPECT_DOUBLE_EQ(recovered(h, c.wearer, "redirected_recovery"), 200);
    h.run({RuleEffect::resource_change(ResourceRequest(400, Id("hp"), c.wearer))});
    EXPECT_DOUBLE_EQ(recovered(h, c.wearer), 400);
  }
}

// The heart: an action costing 40 MP costs 80 HP and no MP.
TEST(MechanismAccessories, HeartPaysManaInBlood) {
  Worn w({Id("item.mechanism.alchemical_heart")});
  w.use(Id("test.magic"), true);
  EXPECT_DOUBLE_EQ(w.h.mp(PLAYER), 60);
  EXPECT_DOUBLE_EQ(w.h.hp(PLAYER), 500 - 80);
}

// The crown: a quarter of amplification per empty slot, the crown's own slot
// not among them; with every slot full, none.
TEST(MechanismAccessories, CrownAmplifiesByEmptySlots) {
  auto amplification = [](std::vector<Id> worn) {
    Worn w(std::move(worn), {{"equipment_slots", 6}});
    return w.h.stat(PLAYER, "equipment_amplification");
  };
  const double bare = amplification({Id("GC001")});
  EXPECT_DOUBLE_EQ(amplification({Id("item.mechanism.lone_kings_crown")}) - bare, 1.25);
  EXPECT_DOUBLE_EQ(amplification({Id("item.mechanism.lone_kings_crown"), Id("GC001"), Id("GC002"), Id("GC003"),
                                  Id("GC006"), Id("GC007")}) -
                       bare,
                   0);
}

// The weapon case: an owned weapon that is not worn gives 30 % of its ATK.
TEST(MechanismAccessories, CaseCarriesTheSpareWeaponsAtk) {
  Worn w({Id("item.mechanism.hundred_weapon_case")});
  const double before = w.h.stat(PLAYER, "atk");
  InstanceRef spare = w.h.fixture().own(Id("GC001"), PLAYER);
  w.h.engine().state.item_order.push_back(spare->uid);
  w.h.engine().state.renew_holdings(PLAYER);
  w.h.engine().rebuild();
  const auto* sword = w.h.engine().registry.find_as<EquipmentDefinition>(Id("GC001"));
  double sword_atk = 0;
  for (const ValueModifier& term : sword->stat_modifiers)
    if (term.target == Id("atk") && term.operation == ValueModifier::Operation::ADD) sword_atk += term.amount;
  ASSERT_GT(sword_atk, 0);
  EXPECT_DOUBLE_EQ(w.h.stat(PLAYER, "atk") - before, 0.3 * sword_atk);
}

// The thorn crown sends half of what its wearer blocked back as physical
// damage; a reflection blocked by another crown comes back no more.
TEST(MechanismAccessories, ThornsReflectHalfOfTheBlock) {
  struct Case {
    bool enemy_wears;
    Id wearer, attacker;
  };
  for (const Case& c : {Case{false, PLAYER, ENEMY}, Case{true, ENEMY, PLAYER}}) {
    SCOPED_TRACE(c.enemy_wears);
    ContentHarness h;
    h.battle();
    h.equip(Id("item.mechanism.thorn_crown"), c.wearer);
    h.equip(Id("item.mechanism.thorn_crown"), c.attacker);  // blocks the reflection, sends nothing back
    h.engine().state.actor(c.wearer).stats.base.set(Id("physical_block_flat"), 200);
    h.engine().state.actor(c.attacker).stats.base.set(Id("physical_block_flat"), 1000);
    h.engine().rebuild();
    h.attack(c.attacker, c.wearer, sure_attack(500));
    double reflected = 0;
    int reflections = 0;
    for (const FactRef& fact : h.facts(GameFact::DAMAGE_RESOLVED))
      if (fact->subject.effect_key() == Id("thorn_reflection")) {
        reflected += fact->attack().base();
        ++reflections;
      }
    EXPECT_EQ(reflections, 1);
    EXPECT_DOUBLE_EQ(reflected, 100);
  }
}

// The relic: the wearer's hits at a tenth, as true damage; hits on the wearer
// keep their type.
TEST(MechanismAccessories, RelicTradesDamageForTruth) {
  ContentHarness h;
  h.battle();
  h.equip(Id("item.mechanism.true_damage_relic"));
  h.engine().state.actor(ENEMY).stats.base.set(Id("armor"), 500);
  h.engine().rebuild();
  h.attack(PLAYER, ENEMY, sure_attack(1000));
  std::vector<FactRef> hits = h.facts(GameFact::DAMAGE_RESOLVED);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0]->subject.damage_type(), Id("true"));
  EXPECT_DOUBLE_EQ(h.hp_lost(ENEMY), 100);
  h.attack(ENEMY, PLAYER, sure_attack(100));
  hits = h.facts(GameFact::DAMAGE_RESOLVED);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0]->subject.damage_type(), Id("physical"));
}

// The stone turns the HP recovered beyond the maximum into an accumulating shield.
TEST(MechanismAccessories, StoneShieldsTheOverflow) {
  Worn w({Id("item.mechanism.philosophers_stone")});
  const double max = w.h.stat(PLAYER, "hp_max");
  w.h.engine().state.player().hp = max - 100;
  w.h.run({RuleEffect::resource_change(ResourceRequest(300, Id("hp"), PLAYER))});
  EXPECT_DOUBLE_EQ(items_test::data_of(w.status(PLAYER, "status.mechanism.accumulating_shield"), "remaining"), 200);
  // The enemy is at full HP: all of its 300 overflow, none of it the wearer's.
  w.h.run({RuleEffect::resource_change(ResourceRequest(300, Id("hp"), ENEMY))});
  EXPECT_DOUBLE_EQ(items_test::data_of(w.status(PLAYER, "status.mechanism.accumulating_shield"), "remaining"), 200);
  EXPECT_TRUE(w.h.statuses(ENEMY, Id("status.mechanism.accumulating_shield")).empty());
  w.h.run({RuleEffect::resource_change(ResourceRequest(100, Id("mp"), PLAYER))});  // 60 MP overflow
  EXPECT_DOUBLE_EQ(items_test::data_of(w.status(PLAYER, "status.mechanism.accumulating_shield"), "remaining"), 200);
}

// The earring enhances one worn piece per level its wearer gains, drawn only
// then: another actor's level draws nothing.
TEST(MechanismAccessories, EarringFeedsOneWornPiecePerLevel) {
  Worn w({Id("item.mechanism.parasitic_earring"), Id("GC001")});
  const Dict leveled{{"actor_id", "player"}, {"level", 2}};
  publish(w.h, GameFact::LEVELED, leveled);
  publish(w.h, GameFact::LEVELED, leveled);
  double enhanced = 0;
  for (const Id id : {Id("item.mechanism.parasitic_earring"), Id("GC001")})
    enhanced += w.h.engine().state.find_owned(PLAYER, id)->enhancement;
  EXPECT_DOUBLE_EQ(enhanced, 0.2);

  EnemyWears enemy(Id("item.mechanism.parasitic_earring"));
  const int64_t draws = enemy.h.engine().rng.state();
  publish(enemy.h, GameFact::LEVELED, leveled);
  EXPECT_EQ(enemy.h.engine().rng.state(), draws);
  EXPECT_DOUBLE_EQ(enemy.h.engine().state.find_owned(ENEMY, Id("item.mechanism.parasitic_earring"))->enhancement, 0);
}

// The eye copies the opponent's temporary buffs to its wearer, and only
// those; with both actors wearing one, a copy never bounces back.
TEST(MechanismAccessories, EyeCopiesTheOpponentsBuffs) {
  const Id burst("status.action.equipment_burst");
  Worn w({Id("item.mechanism.witch_glass_eye")});
  w.h.apply(burst, ENEMY, {}, Id("harness"), ENEMY);
  ASSERT_EQ(w.h.statuses(PLAYER, burst).size(), 1u);
  EXPECT_FALSE(w.h.statuses(PLAYER, burst)[0]->copy_lineage.empty());
  w.h.apply(burst, PLAYER, {}, Id("mine"), PLAYER);
  EXPECT_EQ(w.h.statuses(ENEMY, burst).size(), 1u);
  w.h.apply(Id("status.silver.mist_hidden"), ENEMY, {}, Id("harness"), ENEMY);
  EXPECT_TRUE(w.h.statuses(PLAYER, Id("status.silver.mist_hidden")).empty());

  w.h.equip(Id("item.mechanism.witch_glass_eye"), ENEMY);
  const size_t mine = w.h.statuses(PLAYER, burst).size();
  const size_t theirs = w.h.statuses(ENEMY, burst).size();
  w.h.apply(burst, ENEMY, {}, Id("again"), ENEMY);
  EXPECT_EQ(w.h.statuses(PLAYER, burst).size(), mine + 1);
  EXPECT_EQ(w.h.statuses(ENEMY, burst).size(), theirs + 1);
}

// The helm: a spin that lands on a cooling action runs the normal attack
// instead; one that lands on an auxiliary action still idles.
TEST(MechanismAccessories, HelmSwingsWhenTheLandingCools) {
  ContentHarness h;
  items_test::add_test_actions(h);
  h.loadout = {Id("test.normal"), SLOW};
  h.player_stats.set("player_chain_limit", 0);
  h.battle();
  h.equip(Id("item.mechanism.blind_helm"));
  BattleState& battle = h.engine().state.battle;
  h.land(SLOW);
  battle.guaranteed_spins = 1;
  h.spin();
  ASSERT_GT(battle.cooldowns.get(SLOW), 0);
  battle.guaranteed_spins = 1;
  h.spin();
  EXPECT_EQ(h.hits_on(ENEMY).size(), 2u);  // the normal attack's two hits
  h.land(ContentHarness::IDLE);
  battle.guaranteed_spins = 1;
  h.spin();
  EXPECT_TRUE(h.hits_on(ENEMY).empty());
}

// The bell: the killed enemy performs its announced action once more.
TEST(MechanismAccessories, BellLetsTheDeadStrikeOnceMore) {
  for (const bool worn : {false, true}) {
    SCOPED_TRACE(worn);
    ContentHarness h;
    h.enemy_actions = {ContentHarness::STRIKE};
    h.battle();
    if (worn) h.equip(Id("item.mechanism.funeral_silver_bell"));
    h.win();
    EXPECT_DOUBLE_EQ(h.hp_lost(PLAYER), worn ? h.stat(ENEMY, "atk") : 0);
  }
}

// Phase answers that need no battle to show: each with the condition that
// must hold, and the same query when it does not.
TEST(MechanismAccessories, PhaseAnswers) {
  using Phase = AdjustmentPhase;
  const Array temporary{Value("temporary_buff")};
  const Array lasting{Value("buff")};
  struct Case {
    const char* item;
    Phase phase;
    Query query;
    std::vector<AdjustmentKind> expected;
  };
  const Case cases[] = {
      {"item.mechanism.merchants_seal",
       Phase::TRADE_PRICE,
       {{"remaining_stock", 1}},
       {AdjustmentKind::FREE_RESOURCE}},
      {"item.mechanism.merchants_seal", Phase::TRADE_PRICE, {{"remaining_stock", 2}}, {}},
      {"item.mechanism.merchants_seal", Phase::TRADE_PRICE, {{"remaining_stock", -1}}, {}},
      {"item.mechanism.watchmans_lantern",
       Phase::STATUS_RETENTION,
       {{"status_categories", temporary}},
       {AdjustmentKind::RETAIN_STATUS}},
      {"item.mechanism.watchmans_lantern", Phase::STATUS_RETENTION, {{"status_categories", lasting}}, {}},
      {"item.mechanism.blackthorn_ring",
       Phase::ATTACK,
       {{"actor_id", "player"}, {"delivery", "periodic"}},
       {AdjustmentKind::ALLOW_CRIT}},
      {"item.mechanism.blackthorn_ring", Phase::ATTACK, {{"actor_id", "player"}, {"delivery", "direct"}}, {}},
      {"item.mechanism.blackthorn_ring",
       Phase::ATTACK,
       {{"actor_id", "enemy"}, {"delivery", "periodic"}},
       {}},
      {"item.mechanism.funeral_silver_bell",
       Phase::BATTLE_END,
       {{"winner", "player"}, {"defeated_actor", "enemy"}},
       {AdjustmentKind::DEATH_ACTION}},
      {"item.mechanism.funeral_silver_bell",
       Phase::BATTLE_END,
       {{"winner", "enemy"}, {"defeated_actor", "player"}},
       {}},
      {"item.mechanism.alchemical_heart",
       Phase::COST_CONVERSION,
       {{"actor_id", "player"}, {"reason", "action"}},
       {AdjustmentKind::CONVERT_COST}},
      {"item.mechanism.alchemical_heart",
       Phase::COST_CONVERSION,
       {{"actor_id", "enemy"}, {"reason", "action"}},
       {}},
      {"item.mechanism.blind_helm",
       Phase::SPIN_RESULT,
       {{"reason", "cooldown"}},
       {AdjustmentKind::SUBSTITUTE_ACTION}},
      {"item.mechanism.blind_helm", Phase::SPIN_RESULT, {{"reason", "auxiliary"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    ContentHarness h;
    items_test::add_test_actions(h);
    h.loadout = {Id("test.normal")};
    h.battle();
    h.equip(Id(c.item));
    EXPECT_EQ(proposed(h, PLAYER, c.phase, c.query), c.expected);
  }
}

}  // namespace
}  // namespace wf
