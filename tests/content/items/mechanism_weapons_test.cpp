// Mechanism weapons and armour worn in real battles: each rule when it acts
// and when it stays silent, for whichever actor wears the piece.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/items/worn_items.h"
#include "content/kit/action_row.h"
#include "model/records/game_fact.h"
#include "support/content_ids.h"

namespace wf {
namespace {

using content::ActionRow;
using content::apply;
using content_ids::DAMAGE_SHIELD;
using namespace fixtures::harness;
using items_test::add_test_actions;
using items_test::COOLING;
using items_test::data_of;
using items_test::SLOW;
using items_test::Worn;
using ActionCategory = ActionRow::Category;
using Who = content::Who;

// A harness with the test actions, dressed before or after its battle begins.
struct Duel {
  ContentHarness h;
  explicit Duel(std::vector<Id> player_items = {}, std::vector<Id> loadout = {ContentHarness::WAIT},
                std::vector<Id> enemy_actions = {ContentHarness::WAIT}) {
    add_test_actions(h);
    h.equipment = std::move(player_items);
    h.loadout = std::move(loadout);
    h.enemy_actions = std::move(enemy_actions);
    h.battle();
  }
  BattleState& battle() { return h.engine().state.battle; }
  void publish(Id kind, Dict data) {
    h.run({RuleEffect::publish(std::make_shared<GameFact>(kind, std::move(data)))});
  }
};

// A battle with the owner wearing the item; both sides get the same stats.
struct Dressed {
  ContentHarness h;
  Id owner, other;
  Dressed(Id wearer, const char* item, const StatMap& stats = {},
          std::vector<Id> enemy_actions = {ContentHarness::WAIT})
      : owner(wearer), other(wearer == PLAYER ? ENEMY : PLAYER) {
    add_test_actions(h);
    h.player_stats.set("player_chain_limit", 0);  // each spin says whether the chain goes on
    for (const auto& [stat, value] : stats) {
      h.player_stats.set(stat, value);
      h.enemy_stats.set(stat, value);
    }
    h.enemy_actions = std::move(enemy_actions);
    if (owner == PLAYER) h.equipment = {Id(item)};
    h.battle();
    if (owner == ENEMY) h.equip(Id(item), ENEMY);
  }
  // The player's next spin lands on the action; the enemy's turn follows
  // unless the chain goes on.
  void use(Id action, bool chain_goes_on = false) {
    h.land(action);
    h.engine().state.battle.guaranteed_spins = chain_goes_on ? 1 : 0;
    h.engine().state.battle.end_chain_requested = !chain_goes_on;
    h.spin();
  }
  void stand(Id actor, double hp, double mp) {
    h.engine().state.actor(actor).hp = hp;
    h.engine().state.actor(actor).mp = mp;
  }
};

const Dict& progress_of(ContentHarness& h, Id owner, const char* item) {
  return h.engine().state.find_owned(owner, Id(item))->progress;
}

// The attribute sum, half again, joins ATK.
TEST(MechanismWeapons, DesolateGodAxeTurnsAttributesIntoAtk) {
  Worn bare({}, {{"strength", 10}, {"agility", 20}, {"intelligence", 30}});
  Worn axe({Id("item.mechanism.desolate_god_axe")}, {{"strength", 10}, {"agility", 20}, {"intelligence", 30}});
  EXPECT_DOUBLE_EQ(axe.h.stat(PLAYER, "atk") - bare.h.stat(PLAYER, "atk"), 1.5 * 60);
}

// Normal-attack hits are stored and deal nothing; the first attack of the next
// attack action carries the store, its second hit nothing more. Evaded hits
// neither store nor release.
TEST(MechanismWeapons, EdgelessStoresNormalHitsForTheNextAttackAction) {
  Worn w({Id("item.mechanism.edgeless")});
  w.use(Id("test.normal"), true);
  EXPECT_EQ(w.h.hits_on(ENEMY), (std::vector<double>{0, 0}));
  EXPECT_DOUBLE_EQ(progress_of(w.h, PLAYER, "item.mechanism.edgeless").at("stored_normal_damage").as_real(), 200);

  w.h.engine().state.actor(ENEMY).stats.base.set(Id("evade_chance"), 1.0);
  w.h.engine().rebuild();
  w.use(Id("test.normal_swing"), true);
  w.use(Id("test.attack_crit"), true);
  w.h.engine().state.actor(ENEMY).stats.base.set(Id("evade_chance"), 0.0);
  w.h.engine().rebuild();
  w.use(ContentHarness::DOUBLE, true);
  EXPECT_EQ(w.h.hits_on(ENEMY), (std::vector<double>{300, 100}));
  EXPECT_DOUBLE_EQ(progress_of(w.h, PLAYER, "item.mechanism.edgeless").at("stored_normal_damage").as_real(), 0);
}

// The ram drains shields at twice the rate, and breaking one clears exactly one
// cooling attack action of its wearer's own table.
TEST(MechanismWeapons, SiegeRamBreaksShieldsAndClearsOneOwnCooldown) {
  Duel d({Id("item.mechanism.siege_ram")}, {SLOW, COOLING, ContentHarness::WAIT});
  d.battle().cooldowns.set(SLOW, 3);
  d.battle().cooldowns.set(COOLING, 1);
  d.h.apply(DAMAGE_SHIELD, ENEMY, {{"remaining", 150.0}});
  d.h.attack(PLAYER, ENEMY, sure_attack(100));
  EXPECT_DOUBLE_EQ(d.h.hp_lost(ENEMY), 100 - 150 / 2.0);
  const int64_t slow = d.battle().cooldowns.get(SLOW), cooling = d.battle().cooldowns.get(COOLING);
  EXPECT_TRUE((slow == 0 && cooling == 1) || (slow == 3 && cooling == 0)) << slow << " " << cooling;

  // Worn by the enemy: its own table is cleared, the player's keeps its cooldown.
  Duel e({}, {SLOW}, {SLOW, ContentHarness::WAIT});
  e.h.equip(Id("item.mechanism.siege_ram"), ENEMY);
  e.battle().cooldowns.set(SLOW, 3);
  e.battle().enemy_cooldowns.set(SLOW, 3);
  e.h.apply(DAMAGE_SHIELD, PLAYER, {{"remaining", 50.0}});
  e.h.attack(ENEMY, PLAYER, sure_attack(100));
  EXPECT_EQ(e.battle().enemy_cooldowns.get(SLOW), 0);
  EXPECT_EQ(e.battle().cooldowns.get(SLOW), 3);
}

// The grimoire borrows one of the opponent's non-auxiliary actions; against
// auxiliary actions alone it borrows nothing.
TEST(MechanismWeapons, WordlessGrimoireBorrowsAnOpponentAction) {
  Duel d({Id("item.mechanism.wordless_grimoire")}, {ContentHarness::WAIT}, {ContentHarness::IDLE, SLOW});
  const EffectInstance* borrowed = d.h.status(PLAYER, Id("status.mechanism.borrowed_action"));
  ASSERT_NE(borrowed, nullptr);
  EXPECT_EQ(borrowed->progress.at("action_id").as_string(), "test.slow");

  Duel idle({Id("item.mechanism.wordless_grimoire")}, {ContentHarness::WAIT}, {ContentHarness::IDLE});
  EXPECT_EQ(idle.h.status(PLAYER, Id("status.mechanism.borrowed_action")), nullptr);

  // Worn by the enemy, it borrows from the player.
  Duel e({}, {COOLING}, {ContentHarness::WAIT});
  e.h.equip(Id("item.mechanism.wordless_grimoire"), ENEMY);
  e.publish(GameFact::BATTLE_STARTED, {});
  const EffectInstance* taken = e.h.status(ENEMY, Id("status.mechanism.borrowed_action"));
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->progress.at("action_id").as_string(), "test.cooldown");
}

// The silver sword answers the opponent's magic action with its wearer's normal
// attack; an attack action, or no normal attack to use, gets no answer.
TEST(MechanismWeapons, WitchHunterAnswersMagicWithANormalAttack) {
  struct Case {
    const char* name;
    Id owner;
    const char* category;
    bool owns_normal;
    size_t answers;
  };
  for (const Case& c : {Case{"player, magic", PLAYER, "magic", true, 1}, Case{"player, attack", PLAYER, "attack", true, 0},
                        Case{"player, no normal attack", PLAYER, "magic", false, 0},
                        Case{"enemy, magic", ENEMY, "magic", true, 1}}) {
    SCOPED_TRACE(c.name);
    const Id normal = c.owns_normal ? Id("test.normal_swing") : ContentHarness::WAIT;
    const bool player = c.owner == PLAYER;
    Duel d(player ? std::vector<Id>{Id("item.mechanism.witch_hunter_silver_sword")} : std::vector<Id>{},
           {player ? normal : ContentHarness::WAIT}, {player ? ContentHarness::WAIT : normal});
    if (!player) d.h.equip(Id("item.mechanism.witch_hunter_silver_sword"), ENEMY);
    const Id opponent = player ? ENEMY : PLAYER;
    d.publish(GameFact::ACTION_FINISHED,
              {{"actor_id", opponent.str()}, {"target_id", c.owner.str()}, {"action_category", c.category}});
    size_t answers = 0;
    for (const FactRef& fact : d.h.facts(GameFact::ATTACK_RESOLVED))
      if (fact->subject.is_from(c.owner) && fact->subject.action_id() == Id("test.normal_swing")) ++answers;
    EXPECT_EQ(answers, c.answers);
  }
}

// The warhammer lands an attack action's two hits as one.
TEST(MechanismWeapons, CyclopsWarhammerMergesAnAttackActionsHits) {
  Worn bare({});
  bare.use(ContentHarness::DOUBLE);
  EXPECT_EQ(bare.h.hits_on(ENEMY), (std::vector<double>{100, 100}));
  Worn w({Id("item.mechanism.cyclops_warhammer")});
  w.use(ContentHarness::DOUBLE);
  EXPECT_EQ(w.h.hits_on(ENEMY), std::vector<double>{200});
  size_t resolved = 0;
  for (const FactRef& fact : w.h.facts(GameFact::ATTACK_RESOLVED)) resolved += fact->subject.is_from(PLAYER);
  EXPECT_EQ(resolved, 1u);
}

// A normal hit burns 5 % of the target's MP and deals what burnt as magical
// damage; a target without MP loses nothing more.
TEST(MechanismWeapons, MagebaneMaceBurnsMana) {
  for (const double mp : {100.0, 0.0}) {
    SCOPED_TRACE(mp);
    Worn w({Id("item.mechanism.magebane_mace")});
    w.h.engine().state.actor(ENEMY).mp = mp;
    w.use(Id("test.normal_swing"));
    EXPECT_DOUBLE_EQ(w.h.mp(ENEMY), mp * 0.95);
    std::vector<double> hits = w.h.hits_on(ENEMY);
    std::sort(hits.begin(), hits.end());
    EXPECT_EQ(hits, mp > 0 ? (std::vector<double>{5, 100}) : std::vector<double>{100});
  }
  // Not a normal attack: nothing burns.
  Worn w({Id("item.mechanism.magebane_mace")});
  w.use(Id("test.attack"));
  EXPECT_DOUBLE_EQ(w.h.mp(ENEMY), 100);
}

// A normal hit strips one of the target's temporary buffs; another attack none.
TEST(MechanismWeapons, OathbreakerStripsOneTemporaryBuff) {
  for (const char* action : {"test.normal_swing", "test.attack"}) {
    SCOPED_TRACE(action);
    Worn w({Id("item.mechanism.oathbreaker")});
    w.h.apply("status.action.equipment_burst", ENEMY, {}, "one", ENEMY, "one");
    w.h.apply("status.action.cb037", ENEMY, {}, "two", ENEMY, "two");
    w.use(Id(action), true);
    const size_t left = w.h.statuses(ENEMY, Id("status.action.equipment_burst")).size() +
                        w.h.statuses(ENEMY, Id("status.action.cb037")).size();
    EXPECT_EQ(left, std::string(action) == "test.normal_swing" ? 1u : 2u);
  }
}

// Incoming damage as the armour reshapes it, for either wearer: periodic
// damage heals (profane vestments), physical is defended as magical
// (moonsilver), half is owed for later (dead man's shroud), MP pays a third
// first (aether robe).
TEST(MechanismWeapons, ArmourReshapesIncomingDamage) {
  struct Case {
    const char* item;
    const char* delivery;
    AttackRequest::DamageType type;
    double amount, hp_change, mp_change;
  };
  using Type = AttackRequest::DamageType;
  const StatMap blocks = {{"hp_max", 5000}, {"mp_max", 100}, {"physical_block_flat", 30}, {"magical_block_flat", 20}};
  for (const Case& c : {
           Case{"item.mechanism.profane_vestments", "periodic", Type::TRUE_DAMAGE, 100, +100, 0},
           Case{"item.mechanism.profane_vestments", "direct", Type::PHYSICAL, 100, -70, 0},
           Case{"item.mechanism.moonsilver_mirror_armor", "direct", Type::PHYSICAL, 100, -80, 0},
           Case{"item.mechanism.moonsilver_mirror_armor", "direct", Type::TRUE_DAMAGE, 100, -100, 0},
           Case{"item.mechanism.dead_mans_shroud", "direct", Type::PHYSICAL, 1030, -500, 0},
           Case{"item.mechanism.aether_robe", "direct", Type::PHYSICAL, 630, -300, -100},
       }) {
    for (const Id owner : {PLAYER, ENEMY}) {
      SCOPED_TRACE(std::string(c.item) + " " + c.delivery + " worn by " + owner.str());
      Dressed d(owner, c.item, blocks);
      d.stand(owner, 3000, 100);
      AttackRequest hit = sure_attack(c.amount, c.delivery);
      hit.damage_type = c.type;
      d.h.attack(d.other, owner, hit);
      EXPECT_DOUBLE_EQ(d.h.hp(owner) - 3000, c.hp_change);
      EXPECT_DOUBLE_EQ(d.h.mp(owner) - 100, c.mp_change);
    }
  }
}

// Worn by the enemy, each reaction lands on the enemy's side: its own block,
// shield, store and readiness, its attacker's rust and cooldown.
TEST(MechanismWeapons, EnemyWearersActForThemselves) {
  struct Case {
    const char* item;
    std::vector<Id> enemy_actions;
    StatMap stats;
    std::function<void(Dressed&)> act;
    std::function<void(Dressed&)> check;
  };
  const auto struck = [](double amount) { return [amount](Dressed& d) { d.h.attack(PLAYER, ENEMY, sure_attack(amount)); }; };
  const auto enemy_turn = [](Dressed& d) { d.use(ContentHarness::WAIT); };
  const std::vector<Case> cases = {
      {"item.mechanism.dragon_nest_mirror", {ContentHarness::WAIT}, {}, struck(400),
       [](Dressed& d) { EXPECT_DOUBLE_EQ(data_of(d.h.status(ENEMY, Id("status.mechanism.battle_block")), "block"), 40); }},
      {"item.mechanism.rust_king_armor", {ContentHarness::WAIT}, {}, struck(10),
       [](Dressed& d) {
         EXPECT_NEAR(data_of(d.h.status(PLAYER, Id("status.mechanism.rusted_armor")), "armor_reduction"), 0.05, 1e-12);
       }},
      {"item.mechanism.reverse_scale", {ContentHarness::WAIT}, {{"crit_chance", 1.0}},
       [](Dressed& d) { d.use(ContentHarness::SWING, true); },
       [](Dressed& d) { EXPECT_NE(d.h.status(ENEMY, Id("status.mechanism.next_attack_critical")), nullptr); }},
      {"item.mechanism.martyr_vestment", {Id("test.blood")}, {}, enemy_turn,
       [](Dressed& d) {
         EXPECT_DOUBLE_EQ(data_of(d.h.status(ENEMY, Id("status.mechanism.accumulating_shield")), "remaining"), 300);
       }},
      {"item.mechanism.magebane_mace", {Id("test.normal_swing")}, {}, enemy_turn,
       [](Dressed& d) { EXPECT_DOUBLE_EQ(d.h.mp(PLAYER), 95); }},
      {"item.mechanism.cyclops_warhammer", {ContentHarness::DOUBLE}, {}, enemy_turn,
       [](Dressed& d) { EXPECT_EQ(d.h.hits_on(PLAYER), std::vector<double>{200}); }},
      {"item.mechanism.edgeless", {Id("test.normal")}, {}, enemy_turn,
       [](Dressed& d) {
         EXPECT_EQ(d.h.hits_on(PLAYER), (std::vector<double>{0, 0}));
         EXPECT_DOUBLE_EQ(progress_of(d.h, ENEMY, "item.mechanism.edgeless").at("stored_normal_damage").as_real(), 200);
       }},
      {"item.mechanism.oathbreaker", {Id("test.normal_swing")}, {},
       [](Dressed& d) {
         // Each lasts two enemy actions: only the strip takes one away here.
         d.h.apply("status.action.equipment_burst", PLAYER, {}, "one", PLAYER, "one");
         d.h.apply("status.action.equipment_burst", PLAYER, {}, "two", PLAYER, "two");
         d.use(ContentHarness::WAIT);
       },
       [](Dressed& d) { EXPECT_EQ(d.h.statuses(PLAYER, Id("status.action.equipment_burst")).size(), 1u); }},
      {"item.mechanism.night_hunting_garb", {ContentHarness::WAIT}, {{"evade_chance", 1.0}},
       [](Dressed& d) { d.use(ContentHarness::SWING, true); },
       [](Dressed& d) {
         EXPECT_EQ(d.h.engine().state.battle.cooldowns.get(ContentHarness::SWING), 2);
         EXPECT_EQ(d.h.engine().state.battle.enemy_cooldowns.get(ContentHarness::SWING), 0);
       }},
      {"item.mechanism.kinglock_plate", {ContentHarness::WAIT}, {{"physical_block_flat", 30}}, [](Dressed&) {},
       [](Dressed& d) {
         EXPECT_DOUBLE_EQ(d.h.stat(ENEMY, "physical_block_flat"), 60);
         EXPECT_DOUBLE_EQ(d.h.stat(PLAYER, "physical_block_flat"), 30);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Dressed d(ENEMY, c.item, c.stats, c.enemy_actions);
    c.act(d);
    c.check(d);
  }
}

// The deferred half lands when the enemy's next action ends, and is not halved again.
TEST(MechanismWeapons, DeadMansShroudOwesHalfUntilTheEnemyActs) {
  Worn w({Id("item.mechanism.dead_mans_shroud")}, {{"hp_max", 5000}}, 3000);
  w.h.attack(ENEMY, PLAYER, sure_attack(1000));
  EXPECT_DOUBLE_EQ(w.h.hp(PLAYER), 2500);
  w.use(ContentHarness::WAIT);
  EXPECT_DOUBLE_EQ(w.h.hp(PLAYER), 2000);
}

// Every HP lost or paid in battle adds a tenth to both fixed blocks.
TEST(MechanismWeapons, DragonNestMirrorTurnsLostHpIntoBlock) {
  Worn w({Id("item.mechanism.dragon_nest_mirror")}, {{"hp_max", 5000}}, 3000, 100);
  w.h.attack(ENEMY, PLAYER, sure_attack(400));
  EXPECT_DOUBLE_EQ(data_of(w.status(PLAYER, "status.mechanism.battle_block"), "block"), 40);
  w.use(Id("test.blood"), true);
  EXPECT_DOUBLE_EQ(data_of(w.status(PLAYER, "status.mechanism.battle_block"), "block"), 50);
  EXPECT_DOUBLE_EQ(w.h.stat(PLAYER, "physical_block_flat"), 50);
  EXPECT_DOUBLE_EQ(w.h.stat(PLAYER, "magical_block_flat"), 50);
  // Damage the wearer deals, or HP lost outside a battle, adds nothing.
  w.h.attack(PLAYER, ENEMY, sure_attack(400));
  EXPECT_DOUBLE_EQ(data_of(w.status(PLAYER, "status.mechanism.battle_block"), "block"), 50);
  w.h.win();
  ResourceRequest loss(100, Id("hp"), PLAYER);
  loss.operation = ResourceRequest::Operation::LOSE;
  w.h.run({RuleEffect::resource_change(loss)});
  EXPECT_EQ(w.status(PLAYER, "status.mechanism.battle_block"), nullptr);
}

// A critical hit taken readies the next critical attack action; a plain hit does not.
TEST(MechanismWeapons, ReverseScaleAnswersCriticalHits) {
  for (const double crit : {1.0, 0.0}) {
    SCOPED_TRACE(crit);
    ContentHarness h;
    h.enemy_stats.set("crit_chance", crit);
    h.enemy_actions = {ContentHarness::SWING};
    h.equipment = {Id("item.mechanism.reverse_scale")};
    h.battle();
    h.spin();
    EXPECT_EQ(h.status(PLAYER, Id("status.mechanism.next_attack_critical")) != nullptr, crit > 0);
  }
}

// An evaded action waits two more on its user's table; one that hits, none.
TEST(MechanismWeapons, NightHuntingGarbDelaysAnEvadedAction) {
  for (const double evade : {1.0, 0.0}) {
    SCOPED_TRACE(evade);
    ContentHarness h;
    h.player_stats.set("evade_chance", evade);
    h.enemy_actions = {ContentHarness::SWING};
    h.equipment = {Id("item.mechanism.night_hunting_garb")};
    h.battle();
    h.spin();
    EXPECT_EQ(h.engine().state.battle.enemy_cooldowns.get(ContentHarness::SWING), evade > 0 ? 2 : 0);
    EXPECT_EQ(h.engine().state.battle.cooldowns.get(ContentHarness::SWING), 0);
  }
}

// The bearskin doubles temporary buffs its wearer's defense actions give it,
// not those of other actions.
constexpr ActionRow BRACES[] = {
    // test.mw_brace
    {.id = "test.mw_brace",
     .category = ActionCategory::DEFENSE,
     .steps = {apply("status.action.equipment_burst", Who::SELF, "brace")}},
    // test.mw_trick
    {.id = "test.mw_trick",
     .category = ActionCategory::TRICK,
     .steps = {apply("status.action.equipment_burst", Who::SELF, "brace")}},
};

TEST(MechanismWeapons, HibernatingBearskinLengthensDefenseBuffs) {
  for (const auto& [action, ticks] : {std::pair{"test.mw_brace", 4}, std::pair{"test.mw_trick", 2}}) {
    SCOPED_TRACE(action);
    ContentHarness h;
    add_test_actions(h);
    for (const ActionRow& row : BRACES) h.fixture().content.add(fixtures::fixture_row<content::RowAction>(row));
    h.player_stats.set("player_chain_limit", 0);
    h.equipment = {Id("item.mechanism.hibernating_bearskin")};
    h.battle();
    h.land(Id(action));
    h.engine().state.battle.guaranteed_spins = 1;
    h.spin();
    const EffectInstance* burst = h.status(PLAYER, Id("status.action.equipment_burst"));
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->expires_at - burst->applied_tick, ticks);
  }
}

// One more unit of capacity per action, both fixed blocks doubled.
TEST(MechanismWeapons, KinglockPlateWeighsActionsAndDoublesBlock) {
  const StatMap blocks = {{"physical_block_flat", 30}, {"magical_block_flat", 20}};
  Worn bare({}, blocks);
  Worn plate({Id("item.mechanism.kinglock_plate")}, blocks);
  EXPECT_DOUBLE_EQ(plate.h.stat(PLAYER, "physical_block_flat"), 60);
  EXPECT_DOUBLE_EQ(plate.h.stat(PLAYER, "magical_block_flat"), 40);
  EXPECT_DOUBLE_EQ(plate.h.stat(PLAYER, "action_capacity") - bare.h.stat(PLAYER, "action_capacity"), 1);
}

// HP paid for an attack action becomes three times as much shield; an action
// with no HP cost gives none.
TEST(MechanismWeapons, MartyrVestmentShieldsHpPaidForAttacks) {
  Worn w({Id("item.mechanism.martyr_vestment")}, {}, 500, 100);
  w.use(Id("test.attack_paid"), true);
  EXPECT_EQ(w.status(PLAYER, "status.mechanism.accumulating_shield"), nullptr);
  w.use(Id("test.blood"), true);
  EXPECT_DOUBLE_EQ(data_of(w.status(PLAYER, "status.mechanism.accumulating_shield"), "remaining"), 300);
}

// Every hit on the wearer rusts its attacker a further 5 %; periodic damage does not.
TEST(MechanismWeapons, RustKingArmorRustsItsAttacker) {
  Worn w({Id("item.mechanism.rust_king_armor")}, {{"hp_max", 5000}}, 3000);
  for (int i = 0; i < 4; ++i) w.h.attack(ENEMY, PLAYER, sure_attack(10));
  w.h.attack(ENEMY, PLAYER, sure_attack(10, "periodic"));
  EXPECT_NEAR(data_of(w.status(ENEMY, "status.mechanism.rusted_armor"), "armor_reduction"), 0.2, 1e-12);
  EXPECT_EQ(w.status(PLAYER, "status.mechanism.rusted_armor"), nullptr);
}

// A hook whose conditions fail draws nothing: the generator stands where it
// stands without the piece; once they hold, the piece draws.
TEST(MechanismWeapons, FailedConditionsDrawNothing) {
  struct Case {
    const char* name;
    const char* item;
    std::vector<Id> loadout, enemy_actions;
    std::function<void(Duel&)> act;
    bool draws;
  };
  const auto break_shield = [](Id attacker, Id owner) {
    return [attacker, owner](Duel& d) {
      d.battle().cooldowns.set(SLOW, 3);
      d.battle().cooldowns.set(COOLING, 1);
      d.h.apply(DAMAGE_SHIELD, owner, {{"remaining", 10.0}});
      d.h.attack(attacker, owner, sure_attack(100));
    };
  };
  const auto none = [](Duel&) {};
  const std::vector<Case> cases = {
      {"ram, own break",
       "item.mechanism.siege_ram",
       {SLOW, COOLING},
       {ContentHarness::WAIT},
       break_shield(PLAYER, ENEMY),
       true},
      {"ram, opponent's break",
       "item.mechanism.siege_ram",
       {SLOW, COOLING},
       {ContentHarness::WAIT},
       break_shield(ENEMY, PLAYER),
       false},
      {"ram, nothing cooling",
       "item.mechanism.siege_ram",
       {SLOW, COOLING},
       {ContentHarness::WAIT},
       [](Duel& d) {
         d.h.apply(DAMAGE_SHIELD, ENEMY, {{"remaining", 10.0}});
         d.h.attack(PLAYER, ENEMY, sure_attack(100));
       },
       false},
      {"grimoire, actions to borrow",
       "item.mechanism.wordless_grimoire",
       {ContentHarness::WAIT},
       {ContentHarness::IDLE, SLOW, COOLING},
       none,
       true},
      {"grimoire, auxiliary only",
       "item.mechanism.wordless_grimoire",
       {ContentHarness::WAIT},
       {ContentHarness::IDLE},
       none,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto state_after = [&c](bool worn) {
      Duel d(worn ? std::vector<Id>{Id(c.item)} : std::vector<Id>{}, c.loadout, c.enemy_actions);
      c.act(d);
      return d.h.engine().rng.state();
    };
    EXPECT_EQ(state_after(true) != state_after(false), c.draws);
  }
}

}  // namespace
}  // namespace wf
