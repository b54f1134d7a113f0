// The rare rotation talents on a real wheel: what the loadout's make-up gives,
// the spin counters, the cooldowns cut on the owner's own table, and the free
// executions, which follow the wheel's order, start no cooldown, set off no
// further free executions and stop with the battle.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "content/kit/hook_helpers.h"
#include "content/talents_rotation/talents_rotation.h"
#include "engine/game_engine.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/content_registry.h"
#include "model/records/content_instance.h"
#include "model/records/fact_subject.h"
#include "model/records/game_fact.h"
#include "model/records/rule_effect.h"
#include "model/values/action_invocation.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using Category = ActionDefinition::Category;
using Origin = ActionInvocation::Origin;

struct Slot {
  const char* id;
  Category category = Category::ATTACK;
  int64_t cooldown = 0;
  double damage = 10;
  int64_t capacity = 1;
  double mp = 0;
};

// A player whose loadout is the slots in order.
struct Wheel {
  explicit Wheel(std::vector<Slot> slots = {}) {
    h.player_stats.set("strength", 10);
    h.player_stats.set("agility", 20);
    h.player_stats.set("intelligence", 30);
    h.player_stats.set("cooldown_reduction", 0);
    h.loadout.clear();
    for (const Slot& slot : slots) {
      fixtures::SureHitAction& action = h.action(slot.id, slot.damage);
      action.category = slot.category;
      action.cooldown_turns = slot.cooldown;
      action.base_capacity = slot.capacity;
      action.mp_cost = slot.mp;
      h.loadout.push_back(Id(slot.id));
    }
    if (h.loadout.empty()) h.loadout = {ContentHarness::WAIT};
  }
  GameEngine& battle() { return h.battle(); }
  InstanceRef held(Id talent, Id owner = PLAYER) { return h.engine().state.find_owned(owner, talent); }
  double progress(Id talent, Id key) {
    const Value* value = held(talent)->progress.find(key);
    return value && value->is_number() ? value->as_real() : 0.0;
  }
  int64_t cooldown(Id action) { return h.engine().state.battle.cooldowns.get(action); }
  // The last command's executions the player began, in order, by origin.
  std::vector<std::string> executed(Origin origin) {
    std::vector<std::string> ids;
    for (const FactRef& fact : h.facts(Id("action_used")))
      if (fact->subject.is_from(PLAYER) && fact->subject.action_origin() == origin)
        ids.push_back(fact->subject.action_id().str());
    return ids;
  }
  fixtures::ContentHarness h;
};

const Id ONE("test.a"), TWO("test.b"), THREE("test.c"), FOUR("test.d"), FIVE("test.e"), OFF("test.f");
const Id AUX("test.aux");

Dict finished_on_wheel(Id action, Id actor = PLAYER, bool inverted = false) {
  return {{"actor_id", actor.str()},
          {"action_id", action.str()},
          {"action_category", "attack"},
          {"action_origin", static_cast<int64_t>(Origin::WHEEL)},
          {"inverted", inverted}};
}

std::vector<std::string> ids(std::initializer_list<Id> list) {
  std::vector<std::string> out;
  for (Id id : list) out.push_back(id.str());
  return out;
}

// Up to four followers of the landed action in wheel order, wrapping, never
// an auxiliary action or the landed one; each starts no cooldown and sets off
// nothing further.
TEST(RotationRare, T47RunsTheFollowingActionsInWheelOrder) {
  struct Case {
    const char* name;
    std::vector<Slot> slots;
    Id landed;
    std::vector<std::string> followers;
  };
  const Case cases[] = {
      {"one action", {{"test.a"}}, ONE, {}},
      {"three, wrapping", {{"test.a"}, {"test.b"}, {"test.c"}}, TWO, ids({THREE, ONE})},
      {"an auxiliary action is skipped", {{"test.a"}, {"test.aux", Category::AUXILIARY}, {"test.b"}}, ONE, ids({TWO})},
      {"five: four followers", {{"test.a"}, {"test.b"}, {"test.c"}, {"test.d"}, {"test.e"}}, FOUR, ids({FIVE, ONE, TWO, THREE})},
      {"six: the one before stays", {{"test.a"}, {"test.b"}, {"test.c"}, {"test.d"}, {"test.e"}, {"test.f"}},
       THREE, ids({FOUR, FIVE, OFF, ONE})},
      {"an action off the wheel", {{"test.a"}, {"test.b"}}, OFF, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Slot> slots = c.slots;
    for (Slot& slot : slots) slot.cooldown = 3;
    Wheel w(slots);
    w.h.action(OFF.str(), 10);
    w.battle();
    w.h.acquire(Id("T47"));
    w.h.tell(Id("action_finished"), finished_on_wheel(c.landed));
    EXPECT_EQ(w.executed(Origin::TRIGGERED), c.followers);
    for (const Slot& slot : slots) EXPECT_EQ(w.cooldown(Id(slot.id)), 0) << slot.id;
  }
}

TEST(RotationRare, T47AnswersOnlyTheOwnersLandingsInABattleStillOn) {
  struct Case {
    const char* name;
    Dict fact;
    bool ended;
    size_t followers;
  };
  Dict triggered = finished_on_wheel(ONE);
  triggered.set("action_origin", static_cast<int64_t>(Origin::TRIGGERED));
  const Case cases[] = {
      {"the owner's landing", finished_on_wheel(ONE), false, 2},
      {"a triggered execution", triggered, false, 0},
      {"the enemy's action", finished_on_wheel(ONE, ENEMY), false, 0},
      {"after the battle", finished_on_wheel(ONE), true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wheel w({{"test.a"}, {"test.b"}, {"test.c"}});
    w.battle();
    w.h.acquire(Id("T47"));
    if (c.ended) w.h.win();
    w.h.tell(Id("action_finished"), c.fact);
    EXPECT_EQ(w.executed(Origin::TRIGGERED).size(), c.followers);
    EXPECT_FALSE(w.h.engine().is_failed());
  }
}

// ONE real landing: the follow-ups stop once the enemy has fallen, and one
// whose action left the owner on the way passes over.
TEST(RotationRare, T47FollowUpsStopWithTheBattleOrTheirAction) {
  {
    Wheel w({{"test.a"}, {"test.b"}, {"test.c"}, {"test.d"}});
    w.h.enemy_stats.set("hp_max", 15);
    w.battle();
    w.h.acquire(Id("T47"));
    w.h.spin();
    EXPECT_EQ(w.executed(Origin::WHEEL).size(), 1u);
    EXPECT_EQ(w.executed(Origin::TRIGGERED).size(), 1u);  // 10 + 10 of 15
    EXPECT_FALSE(w.h.engine().is_failed());
  }
  Wheel w({{"test.a"}, {"test.b"}, {"test.c"}});
  w.h.action(TWO.str(), 10).extra = [&w] { return EffectList{RuleEffect::remove(w.held(THREE)->uid)}; };
  w.battle();
  w.h.acquire(Id("T47"));
  w.h.tell(Id("action_finished"), finished_on_wheel(ONE));
  EXPECT_EQ(w.executed(Origin::TRIGGERED), ids({TWO}));
  EXPECT_FALSE(w.h.engine().is_failed());

  Wheel fled({{"test.a"}, {"test.b"}, {"test.c"}});
  fled.h.action(TWO.str(), 10).extra = [] { return EffectList{RuleEffect::enemy_departure()}; };
  fled.battle();
  fled.h.acquire(Id("T47"));
  fled.h.tell(Id("action_finished"), finished_on_wheel(ONE));
  EXPECT_EQ(fled.executed(Origin::TRIGGERED), ids({TWO}));
  EXPECT_FALSE(fled.h.engine().is_failed());
}

// Only a cooldown the tick ends, of a loadout action that is not auxiliary,
// runs it for free, and that run starts no cooldown.
TEST(RotationRare, T44RunsAnActionWhoseCooldownRunsOut) {
  struct Case {
    const char* name;
    Id actor, action;
    const char* reason;
    std::vector<std::string> run;
  };
  const Case cases[] = {
      {"ended by the tick", PLAYER, ONE, "elapsed", ids({ONE})},
      {"ended by a cut", PLAYER, ONE, "adjustment", {}},
      {"an auxiliary action", PLAYER, AUX, "elapsed", {}},
      {"an action off the wheel", PLAYER, OFF, "elapsed", {}},
      {"the enemy's cooldown", ENEMY, ONE, "elapsed", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wheel w({{"test.a", Category::ATTACK, 2}, {"test.aux", Category::AUXILIARY, 2}});
    w.h.action(OFF.str(), 10);
    w.battle();
    w.h.acquire(Id("T44"));
    w.h.tell(Id("cooldown_ended"), {{"actor_id", c.actor.str()}, {"action_id", c.action.str()}, {"reason", c.reason}});
    EXPECT_EQ(w.executed(Origin::TRIGGERED), c.run);
    EXPECT_EQ(w.cooldown(ONE), 0);
  }
}

// On the wheel: a cooldown of 1 ticking out at the end of a spin runs the
// action once; a cut of T162 that ends one runs nothing.
TEST(RotationRare, T44AndT162OnTheWheel) {
  Wheel w({{"test.a", Category::ATTACK, 1}, {"test.t", Category::TRICK}});
  w.battle();
  w.h.acquire(Id("T44"));
  int64_t ticked = 0, run = 0;
  for (int spin = 0; spin < 8; ++spin) {
    w.h.spin();
    for (const FactRef& fact : w.h.facts(Id("cooldown_ended")))
      if (fact->subject.action_id() == ONE && fact->cooldown().reason() == Id("elapsed")) ++ticked;
    run += static_cast<int64_t>(w.executed(Origin::TRIGGERED).size());
  }
  EXPECT_GT(ticked, 0);
  EXPECT_EQ(run, ticked);

  Wheel cut({{"test.a", Category::ATTACK, 3}, {"test.t", Category::TRICK}});
  cut.battle();
  cut.h.acquire(Id("T44"));
  cut.h.acquire(Id("T162"));
  cut.h.engine().state.battle.cooldowns.set(ONE, 1);
  cut.h.tell(Id("action_used"), {{"actor_id", "player"}, {"action_id", "test.t"}, {"action_category", "trick"}});
  EXPECT_EQ(cut.cooldown(ONE), 0);
  ASSERT_EQ(cut.h.facts(Id("cooldown_ended")).size(), 1u);
  EXPECT_EQ(cut.h.facts(Id("cooldown_ended"))[0]->cooldown().reason(), Id("adjustment"));
  EXPECT_TRUE(cut.executed(Origin::TRIGGERED).empty());
}

// The pair is drawn at every chain start of the owner and at an acquisition in
// battle; the wheel landing on one twin runs the other, which runs nothing back.
TEST(RotationRare, T45PairsTwoActionsAndRunsThePartner) {
  Wheel w({{"test.a"}, {"test.aux", Category::AUXILIARY}, {"test.b"}, {"test.c"}});
  w.battle();
  w.h.acquire(Id("T45"));
  EXPECT_NE(w.held(Id("A13")), nullptr);
  for (int chain = 0; chain < 6; ++chain) {
    SCOPED_TRACE(chain);
    if (chain > 0) w.h.tell(Id("player_chain_started"), {{"actor_id", "player"}});
    const Value* pair = w.held(Id("T45"))->progress.find(Id("pair"));
    ASSERT_TRUE(pair != nullptr && pair->is_array());
    ASSERT_EQ(pair->as_array().size(), 2u);
    const Id first(pair->as_array()[0].as_string()), second(pair->as_array()[1].as_string());
    EXPECT_NE(first, second);
    for (Id twin : {first, second}) EXPECT_TRUE(twin == ONE || twin == TWO || twin == THREE) << twin.str();
    w.h.tell(Id("action_finished"), finished_on_wheel(second));
    EXPECT_EQ(w.executed(Origin::TRIGGERED), ids({first}));
  }
  EXPECT_TRUE(checkpoint_round_trips(w.h.engine()));
  w.h.run({RuleEffect::remove(w.held(Id("T45"))->uid)});
  EXPECT_EQ(w.held(Id("A13")), nullptr);
}

TEST(RotationRare, T45WithoutTwoActionsOrOutsideABattlePairsNothing) {
  Wheel lone({{"test.a"}, {"test.aux", Category::AUXILIARY}});
  lone.battle();
  lone.h.acquire(Id("T45"));
  EXPECT_TRUE(lone.held(Id("T45"))->progress.find(Id("pair"))->as_array().empty());
  lone.h.tell(Id("action_finished"), finished_on_wheel(ONE));
  EXPECT_TRUE(lone.executed(Origin::TRIGGERED).empty());

  Wheel outside({{"test.a"}, {"test.b"}});
  outside.h.start();
  outside.h.acquire(Id("T45"));
  EXPECT_EQ(outside.held(Id("T45"))->progress.find(Id("pair")), nullptr);
}

// Heavy: the attacks of an action merged into one; combo: each repeated by
// the rotation count; the form flips when an attack action has finished.
TEST(RotationRare, T48MergesAndRepeatsByItsForm) {
  Wheel w;
  fixtures::SureHitAction& twice = w.h.action("test.twice", 100);
  twice.hits = 2;
  w.h.loadout = {Id("test.twice")};
  w.battle();
  w.h.acquire(Id("T48"));
  const double heavy_crit = w.h.stat(PLAYER, Id("crit_multiplier"));
  const size_t hits_by_form[] = {1, 4, 1, 4};
  for (size_t spin = 0; spin < 4; ++spin) {
    SCOPED_TRACE(spin);
    EXPECT_EQ(w.progress(Id("T48"), Id("state")), static_cast<double>(spin % 2));
    w.h.spin();
    const std::vector<double> hits = w.h.hits_on(ENEMY);
    EXPECT_EQ(hits.size(), hits_by_form[spin]);
    // Each part of 100 is doubled now and then, merged parts too.
    const double parts = spin % 2 == 0 ? 2 : 1;
    for (double each : hits) EXPECT_TRUE(each >= 100 * parts && each <= 200 * parts) << each;
    if (spin == 0) {
      EXPECT_NEAR(w.h.stat(PLAYER, Id("crit_multiplier")) - heavy_crit, 0.3, 1e-9);
    }
  }
  EXPECT_TRUE(checkpoint_round_trips(w.h.engine()));
}

// The third spin of the owner, counted across battles, deals the primaries'
// sum and heals a share of what it took; every spin heals a little.
TEST(RotationRare, T145CountsSpinsAcrossBattles) {
  Wheel w;
  w.battle();
  w.h.acquire(Id("T145"));
  // Strength's own regeneration beside the talent's 2% of the maximum.
  const double per_spin = 0.02 * w.h.stat(PLAYER, Id("hp_max")) + w.h.stat(PLAYER, Id("hp_regeneration"));
  w.h.engine().state.player().hp = 500;
  w.h.spin();
  EXPECT_DOUBLE_EQ(w.h.hp(PLAYER), 500 + per_spin);
  w.h.spin();
  EXPECT_EQ(w.progress(Id("T145"), Id("spins")), 2);
  EXPECT_TRUE(w.h.hits_on(ENEMY).empty());
  EXPECT_TRUE(checkpoint_round_trips(w.h.engine()));
  w.h.win();
  w.h.rematch();
  w.h.engine().state.player().hp = 500;
  w.h.spin();
  EXPECT_EQ(w.h.hits_on(ENEMY), (std::vector<double>{60}));  // 10 + 20 + 30
  EXPECT_DOUBLE_EQ(w.h.hp(PLAYER), 500 + per_spin + 3);  // 5% of 60
  EXPECT_EQ(w.progress(Id("T145"), Id("spins")), 0);
}

TEST(RotationRare, T157ReadiesItsWeaknessOnTheFifteenthSpin) {
  Wheel w;
  w.battle();
  w.h.acquire(Id("T157"));
  for (int spin = 1; spin <= 15; ++spin) {
    w.h.spin();
    EXPECT_EQ(w.h.status(PLAYER, Id("status.talent.weaken_next_hit")) != nullptr, spin == 15) << spin;
  }
  EXPECT_EQ(w.progress(Id("T157"), Id("spins")), 0);
}

// Each defense readies one evasion, refreshed rather than added.
TEST(RotationRare, T155ReadiesAnEvasionOnEveryDefense) {
  Wheel w({{"test.guard", Category::DEFENSE}});
  w.battle();
  w.h.acquire(Id("T155"));
  const double evasion = w.h.stat(PLAYER, Id("evade_chance"));
  for (int use = 0; use < 2; ++use) {
    w.h.tell(Id("action_used"), {{"actor_id", "player"}, {"action_id", "test.guard"}, {"action_category", "defense"}});
    EXPECT_EQ(w.h.statuses(PLAYER, Id("status.talent.evade_next_enemy")).size(), 1u);
  }
  EXPECT_NEAR(w.h.stat(PLAYER, Id("evade_chance")) - evasion, 0.15, 1e-9);
}

// A trick cuts one other cooling loadout action by a spin, on the owner's own
// table: the rival holding it cuts its own, never the player's.
TEST(RotationRare, T162CutsACoolingActionOfItsOwnersTable) {
  struct Case {
    const char* name;
    Id owner;
    int64_t attack_cooldown;
    int64_t player_after, enemy_after;  // the attack's, of each table
  };
  const Case cases[] = {
      {"the player's attack", PLAYER, 2, 1, 2},
      {"nothing cooling but the trick", PLAYER, 0, 0, 0},
      {"the rival's", ENEMY, 2, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wheel w({{"test.t", Category::TRICK}, {"test.a"}});
    w.h.enemy_actions = {Id("test.t"), ONE};
    w.battle();
    w.h.acquire(Id("T162"), c.owner);
    BattleState& battle = w.h.engine().state.battle;
    for (CountMap* table : {&battle.cooldowns, &battle.enemy_cooldowns}) {
      table->set(Id("test.t"), 2);
      table->set(ONE, c.attack_cooldown);
    }
    w.h.engine().rebuild();
    w.h.tell(Id("action_used"), {{"actor_id", c.owner.str()}, {"action_id", "test.t"}, {"action_category", "trick"}});
    EXPECT_EQ(battle.cooldowns.get(ONE), c.player_after);
    EXPECT_EQ(battle.enemy_cooldowns.get(ONE), c.enemy_after);
    EXPECT_EQ(battle.cooldowns.get(Id("test.t")), 2);
    EXPECT_FALSE(w.h.engine().is_failed());
  }
}

// A critical attack action ends the longest other attack cooldown of the
// owner's own table and readies a sure critical with as many repeats as the
// spins it ended; the rival's leaves the player's table alone.
TEST(RotationRare, T262EndsTheLongestOtherAttackCooldown) {
  struct Case {
    const char* name;
    Id owner;
    int64_t criticals;
    std::vector<int64_t> cooldowns;  // ONE (finished), TWO, THREE (a spell), in both tables
    std::vector<int64_t> after;      // in the owner's
    int64_t repeats;                 // -1: no status
  };
  const Case cases[] = {
      {"the longest attack", PLAYER, 1, {3, 2, 4}, {3, 0, 4}, 2},
      {"none cooling", PLAYER, 1, {3, 0, 4}, {3, 0, 4}, 0},
      {"no critical", PLAYER, 0, {3, 2, 4}, {3, 2, 4}, -1},
      {"the rival's", ENEMY, 1, {3, 2, 4}, {3, 0, 4}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wheel w({{"test.a"}, {"test.b"}, {"test.c", Category::MAGIC}});
    w.h.enemy_actions = {ONE, TWO, THREE};
    w.battle();
    w.h.acquire(Id("T262"), c.owner);
    const Id actions[] = {ONE, TWO, THREE};
    BattleState& battle = w.h.engine().state.battle;
    for (CountMap* table : {&battle.cooldowns, &battle.enemy_cooldowns})
      for (size_t i = 0; i < 3; ++i) table->set(actions[i], c.cooldowns[i]);
    w.h.engine().rebuild();
    Dict fact = finished_on_wheel(ONE, c.owner);
    fact.set("direct_criticals", c.criticals);
    w.h.tell(Id("action_finished"), fact);
    const CountMap& own = c.owner == PLAYER ? battle.cooldowns : battle.enemy_cooldowns;
    const CountMap& other = c.owner == PLAYER ? battle.enemy_cooldowns : battle.cooldowns;
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(own.get(actions[i]), c.after[i]) << i;
      EXPECT_EQ(other.get(actions[i]), c.cooldowns[i]) << i;
    }
    const EffectInstance* odin = w.h.status(c.owner, Id("status.talent.odin_attack"));
    ASSERT_EQ(odin != nullptr, c.repeats >= 0);
    if (odin) {
      EXPECT_EQ(odin->progress.find(Id("repeats"))->as_int(), c.repeats);
    }
    EXPECT_FALSE(w.h.engine().is_failed());
  }
}

TEST(RotationRare, T227GivesDrawChancesOnceAndExperienceOnTricks) {
  Wheel w({{"test.t", Category::TRICK}});
  w.battle();
  const auto chances = [&w] {
    const DrawState& draw = w.h.engine().state.draw;
    return draw.chances + (draw.candidates.empty() ? 0 : draw.round_spent);
  };
  const int64_t before = chances();
  w.h.acquire(Id("T227"));
  EXPECT_EQ(chances() - before, 2);
  const double experience = w.h.engine().state.total_experience;
  w.h.tell(Id("action_used"), {{"actor_id", "player"}, {"action_id", "test.t"}, {"action_category", "trick"}});
  EXPECT_DOUBLE_EQ(w.h.engine().state.total_experience - experience, 20 * 1.3);
  w.h.run({RuleEffect::remove(w.held(Id("T227"))->uid)});
  w.h.acquire(Id("T227"));
  EXPECT_EQ(chances() - before, 2);
}

// The categories of the loadout: T143's growth by their number, T308's
// cheaper mana from three of them.
TEST(RotationRare, TheLoadoutsCategoriesCount) {
  struct Case {
    const char* name;
    std::vector<Slot> slots;
    double hp_max_growth;
  };
  const Case cases[] = {
      {"an empty loadout", {}, 0},
      {"two of one category", {{"test.a"}, {"test.b"}}, 60},
      {"all five",
       {{"test.a"}, {"test.m", Category::MAGIC}, {"test.g", Category::DEFENSE}, {"test.t", Category::TRICK},
        {"test.aux", Category::AUXILIARY}},
       300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wheel w(c.slots);
    w.h.start();
    if (c.slots.empty()) w.h.engine().state.loadout.clear();
    w.h.acquire(Id("T143"));
    EXPECT_DOUBLE_EQ(w.h.stat(PLAYER, Id("hp_max_growth")), c.hp_max_growth);
  }
}

// Attack actions deliver 10% more for each free unit of wheel capacity.
TEST(RotationRare, T144AddsDamageForTheFreeCapacity) {
  struct Case {
    const char* name;
    std::vector<int64_t> capacities;
    double wheel;  // the wheel's capacity once the battle is on
    double hit;
  };
  const Case cases[] = {
      {"eight free", {2}, 10, 180},
      {"a full wheel", {5, 5}, 10, 100},
      {"a wheel shrunk below its load frees nothing", {5, 5}, 8, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Slot> slots;
    const char* names[] = {"test.a", "test.b"};
    for (size_t i = 0; i < c.capacities.size(); ++i)
      slots.push_back({names[i], Category::ATTACK, 0, 100, c.capacities[i]});
    Wheel w(slots);
    w.battle();
    w.h.acquire(Id("T144"));
    w.h.engine().state.player().stats.base.set("roulette_capacity", c.wheel);
    w.h.engine().rebuild();
    w.h.spin();
    EXPECT_EQ(w.h.hits_on(ENEMY), (std::vector<double>{c.hit}));
  }
}

// Three categories or more price mana lower by 10% and 2% per rotation talent;
// other resources keep their price.
TEST(RotationRare, T308LowersManaCostsOfAVariedLoadout) {
  struct Case {
    const char* name;
    std::vector<Slot> slots;
    double paid;
  };
  const Case cases[] = {
      {"two categories", {{"test.a"}, {"test.m", Category::MAGIC}}, 20},
      {"three categories", {{"test.a"}, {"test.m", Category::MAGIC}, {"test.g", Category::DEFENSE}}, 20 * 0.88},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Slot> slots = c.slots;
    for (Slot& slot : slots) slot.mp = 20;
    Wheel w(slots);
    w.battle();
    w.h.acquire(Id("T308"));
    w.h.spin();
    std::vector<double> paid;
    for (const FactRef& used : w.h.facts(Id("action_used")))
      if (used->subject.is_from(PLAYER)) paid.push_back(content::real_in(used->action().paid(), "mp"));
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_NEAR(paid[0], c.paid, 1e-9);
  }
}

TEST(RotationRare, LinesComeFromTheNumbers) {
  Wheel w;
  w.h.start();
  const ContentRegistry& registry = w.h.engine().registry;
  struct Case {
    const char* talent;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"T145",
       {"1. 每转一次，回复2%HP上限的HP。",
        "2. 每转3次，对敌人造成一次物理追加伤害，数值为力量+敏捷+智力，并回复其造成HP损失的5%。（已转0次）"}},
      {"T308", {"1. 三围成长各+3。", "2. 行动类别数至少为3时，行动的MP消耗降低（10%+2%×轮转天赋数）。"}},
      {"T47",
       {"1. 三围+70×轮转天赋数，三围成长各+8。",
        "2. 转到一个行动并执行完后，免费依次执行轮盘上紧随其后的至多4个行动（不含辅助行动），不进入冷却。"}},
      {"T48",
       {"1. 三围+333。",
        "2. 重击形态：攻击行动的行动权重提高20%，暴击伤害+0.2×轮转天赋数；攻击行动的全部直接攻击合为一击，"
        "暴击时按合并段数提高暴击伤害，每多一段+1倍。",
        "3. 连击形态：攻击行动的行动权重降低20%，暴击伤害+0.5×轮转天赋数；每次攻击之后再攻击轮转天赋数次。",
        "4. 每个攻击行动结束后切换形态。自身的直接攻击命中时，有10%的几率伤害×2。"}},
  };
  for (const Case& c : cases) EXPECT_EQ(registry.find(Id(c.talent))->description_text, c.lines) << c.talent;
}

}  // namespace
}  // namespace wf
