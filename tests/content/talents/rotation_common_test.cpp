// The common rotation talents: the search entry's count of its owner's spins
// across battles, MP and shorter cooldowns from spins, attack weight on the
// wheel, block from free capacity, the dodge that weighs the next chain and
// pierces with the next attack, the one-shot gains, and the cooldown cut on
// its owner's own table.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "battle/action_metrics.h"
#include "content/kit/item_rows.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/definition_table.h"
#include "model/records/content_instance.h"
#include "model/records/game_fact.h"
#include "run/draw_controller.h"
#include "session/game_command.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"

namespace wf::rotation_common_test {
namespace {

using namespace fixtures::harness;
using Category = ActionDefinition::Category;

const Id ROTATION("rotation");
const Id IDLE_SPIN_CDR("status.talent.idle_spin_cdr");
const Id CHAIN_WEIGHT("status.talent.evade_chain_weight");
const Id PENETRATION("status.talent.evade_attack_penetration");

// A weapon of the test's own, never granted at random.
constexpr content::EquipmentRow BLADE{.id = "test.item.blade",
                                      .terms = {content::flat(content::stat::ATK, 1)},
                                      .random_grant = false,
                                      .random_sale = false};

// A player in battle against the harness's enemy, holding talents; setup
// may change the harness before the battle begins.
struct Wheel {
  explicit Wheel(std::vector<Id> talents = {}, std::vector<Id> loadout = {ContentHarness::WAIT},
                 const std::function<void(ContentHarness&)>& setup = {}) {
    h.fixture().content.add(DefinitionTable::make_row<content::RowEquipment>(BLADE, nullptr));
    h.action(SPELL).category = Category::MAGIC;
    for (const char* id : {FIRST, SECOND, THIRD}) {
      fixtures::SureHitAction& attack = h.action(Id(id), 100);
      attack.category = Category::ATTACK;
      attack.cooldown_turns = 3;
    }
    h.action(COOLING, 100).cooldown_turns = 10;
    h.enemy_stats.set("atk", 0);
    h.loadout = std::move(loadout);
    if (setup) setup(h);
    h.battle();
    for (Id talent : talents) h.acquire(talent);
  }

  const ContentInstance* held(Id talent, Id owner = PLAYER) {
    return h.engine().state.find_owned(owner, talent).get();
  }
  double progress(Id talent, const char* key, Id owner = PLAYER) {
    const ContentInstance* instance = held(talent, owner);
    const Value* value = instance ? instance->progress.find(Id(key)) : nullptr;
    return value && value->is_number() ? value->as_real() : 0.0;
  }
  double weight(Id action) {
    return ActionMetrics::stat_weight(h.engine().state.player().stats,
                                      *h.engine().registry.find_as<ActionDefinition>(action));
  }
  // The searches the last command made (a success, or a failure that raised the streak).
  size_t searches() {
    return h.facts(GameFact::SEARCH_SUCCEEDED).size() + h.facts(GameFact::SEARCH_FAILED).size();
  }
  void remove(Id talent) { h.run({RuleEffect::remove(held(talent)->uid)}); }

  static inline const Id SPELL{"test.spell"};
  static inline const char* const FIRST = "test.first";
  static inline const char* const SECOND = "test.second";
  static inline const char* const THIRD = "test.third";
  static inline const Id COOLING{"test.cooling"};
  ContentHarness h;
};

TEST(RotationCommon, LinesShowEveryNumberOfTheRow) {
  Wheel wheel;
  const ContentRegistry& registry = wheel.h.engine().registry;
  const std::vector<std::pair<const char*, std::vector<std::string>>> expected = {
      {"T43",
       {"1. 闪避率+5%。",
        "2. 每转满6转，触发一次轮转检定，几率100%；空转与额外的转动同样计数，进度跨战斗保留。 [0/6]"}},
      {"T106", {"1. 每装备一件武器，攻击行动的行动权重+25%。"}},
      {"T107", {"1. MP上限+60。", "2. 每转动一次轮盘，回复2点MP，空转也算。"}},
      {"T111", {"1. 敏捷成长+0.5。", "2. 每次空转后，获得「空冷」，下一转行动的冷却随之缩短。"}},
      {"T182", {"1. 攻击行动的行动权重+100%。"}},
      {"T109", {"1. 闪避率+7%。", "2. 闪避敌人的直接攻击后，获得「闪势」与「闪穿」。"}},
      {"T306", {"1. 轮盘每有一点空闲容量，物理固定格挡与魔法固定格挡各+4×轮转天赋数。"}},
      {"T46",
       {"1. 攻击行动的行动权重+100%，HP上限成长+25+5×轮转天赋数。",
        "2. 自身每次带普通攻击效果的攻击结算后，闪避掉的也算，有1.9%的几率力量永久+15。"}},
      {"T108", {"1. 获得时，攻击行动的行动权重永久+50%，敏捷永久+30，随后这个天赋消失，不占天赋栏位。"}},
      {"T110", {"1. 获得时，HP上限永久+400，MP上限永久+150，随后这个天赋消失，不占天赋栏位。"}},
      {"T307",
       {"1. ATK成长+8。", "2. 每使用一次攻击行动，从其他正在冷却的攻击行动中任取一个，冷却减少1转。"}},
  };
  for (const auto& [id, lines] : expected) EXPECT_EQ(registry.find(Id(id))->description_text, lines) << id;
}

// Draws offer every one of them while none is owned, the entry among the
// opening draw's search sources; a one-shot talent once taken never again.
TEST(RotationCommon, DrawsOfferTheFamilyAndNeverAOneShotTalentTwice) {
  Wheel wheel;
  const std::vector<Id> family = DrawController::pool(wheel.h.engine(), false, ROTATION);
  for (const char* id :
       {"T43", "T106", "T107", "T111", "T182", "T306", "T46", "T108", "T109", "T110", "T307"})
    EXPECT_NE(std::find(family.begin(), family.end(), Id(id)), family.end()) << id;
  const std::vector<Id> entries = DrawController::pool(wheel.h.engine(), true);
  EXPECT_NE(std::find(entries.begin(), entries.end(), Id("T43")), entries.end());
  // No free slot: an ordinary talent asks for one, the one-shot talents never.
  wheel.h.engine().state.player().stats.base.set("talent_slots", 0);
  wheel.h.engine().rebuild();
  EXPECT_TRUE(DrawController::needs_replacement(wheel.h.engine(), Id("T182")));
  for (const char* id : {"T108", "T110"}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(DrawController::needs_replacement(wheel.h.engine(), Id(id)));
    wheel.h.acquire(Id(id));
    EXPECT_EQ(wheel.held(Id(id)), nullptr);
    const std::vector<Id> pool = DrawController::pool(wheel.h.engine());
    EXPECT_EQ(std::find(pool.begin(), pool.end(), Id(id)), pool.end());
  }
}

// Every sixth spin of its owner, idle ones included, and the count runs on
// from one battle into the next; the other side's spins count for nothing.
TEST(RotationCommon, T43SearchesTheFamilyOnEverySixthSpinOfItsOwner) {
  struct Case {
    const char* name;
    std::vector<Id> loadout;
    int first_battle, second_battle;
    size_t searches;  // in all
    double rest;
  };
  const Case cases[] = {
      {"five spins: none yet", {ContentHarness::WAIT}, 5, 0, 0, 5},
      {"the sixth", {ContentHarness::WAIT}, 6, 0, 1, 0},
      {"idle spins count", {ContentHarness::IDLE}, 6, 0, 1, 0},
      {"five and one in the next battle", {ContentHarness::WAIT}, 5, 1, 1, 0},
      {"eighteen: three", {ContentHarness::WAIT}, 10, 8, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wheel wheel({Id("T43")}, c.loadout);
    size_t searches = 0;
    auto spins = [&](int count) {
      for (int i = 0; i < count; ++i) {
        wheel.h.spin();
        searches += wheel.searches();
        for (const FactRef& search : wheel.h.facts(GameFact::SEARCH_SUCCEEDED)) {
          EXPECT_EQ(search->data.at("key").as_id(), ROTATION);
          EXPECT_EQ(search->data.at("tag").as_id(), ROTATION);
        }
        // Each success fills a place of the next draw; empty them, so that none is refused.
        wheel.h.engine().state.draw.guarantees.clear();
      }
    };
    spins(c.first_battle);
    if (c.second_battle > 0) {
      wheel.h.win();
      EXPECT_TRUE(checkpoint_round_trips(wheel.h.engine()));
      wheel.h.rematch();
      spins(c.second_battle);
    }
    EXPECT_EQ(searches, c.searches);
    EXPECT_DOUBLE_EQ(wheel.progress(Id("T43"), "spins"), c.rest);
    const std::vector<std::string> shown =
        wheel.h.engine().registry.find(Id("T43"))->describe_instance(wheel.held(Id("T43")));
    EXPECT_TRUE(shown.back().ends_with("[" + std::to_string(static_cast<int>(c.rest)) + "/6]"))
        << shown.back();
  }
}

// Taken from a draw while a talent invokes the searches of the entries taken,
// the entry searches as its own spins would: the family, surely.
TEST(RotationCommon, T43SearchesTheFamilyWhenAnotherTalentInvokesIt) {
  ContentHarness h;
  h.player_stats.set("talent_slots", 10);
  h.start();
  h.acquire(Id("T230"));
  h.engine().state.draw.candidates = {Id("T43")};
  h.command(GameCommand::make("select", {int64_t{0}, std::string()}));
  ASSERT_TRUE(h.engine().state.find_owned(PLAYER, Id("T43")));
  const std::vector<FactRef> successes = h.facts(GameFact::SEARCH_SUCCEEDED);
  ASSERT_EQ(successes.size(), 1u);
  EXPECT_EQ(successes.front()->data.at("key").as_id(), ROTATION);
  // The next round, open at once on the chances left, offers one of the family.
  const std::vector<Id>& offered = h.engine().state.draw.candidates;
  EXPECT_TRUE(std::any_of(offered.begin(), offered.end(), [&h](Id id) {
    const std::vector<Id>& tags = h.engine().registry.find(id)->tags;
    return std::find(tags.begin(), tags.end(), ROTATION) != tags.end();
  }));
}

TEST(RotationCommon, T43AndT107AnswerOnlyTheSpinsOfTheirOwner) {
  struct Case {
    const char* name;
    Id owner, spinner;
    double spins, mp;
  };
  const Case cases[] = {
      {"the player's own", PLAYER, PLAYER, 1, 2},
      {"the enemy's, held by the player", PLAYER, ENEMY, 0, 0},
      {"the rival's own, held by it", ENEMY, ENEMY, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wheel wheel;
    for (const char* id : {"T43", "T107"}) wheel.h.acquire(Id(id), c.owner);
    ActorState& owner = wheel.h.engine().state.actor(c.owner);
    owner.mp = 0;
    wheel.h.tell(GameFact::SPIN_ENDED, Dict{{"actor_id", c.spinner}, {"spin", int64_t{1}}});
    EXPECT_DOUBLE_EQ(wheel.progress(Id("T43"), "spins", c.owner), c.spins);
    EXPECT_DOUBLE_EQ(owner.mp, c.mp);
  }
}

// Two MP on every landing, an idle one too; at full MP they are all overflow.
TEST(RotationCommon, T107RecoversMpOnEverySpinAndOverflowsWhenFull) {
  struct Case {
    const char* name;
    Id landing;
    double mp_before, mp_after, overflow;
  };
  const Case cases[] = {
      {"an executed landing", ContentHarness::WAIT, 10, 12, 0},
      {"an idle one", ContentHarness::IDLE, 10, 12, 0},
      {"at full MP", ContentHarness::WAIT, 160, 160, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wheel wheel({Id("T107")}, {c.landing});
    EXPECT_DOUBLE_EQ(wheel.h.stat(PLAYER, Id("mp_max")), 160);
    wheel.h.engine().state.player().mp = c.mp_before;
    wheel.h.spin();
    EXPECT_DOUBLE_EQ(wheel.h.mp(PLAYER), c.mp_after);
    double overflow = 0;
    for (const FactRef& fact : wheel.h.facts(GameFact::RESOURCE_RECOVERED))
      if (fact->subject.is_from(PLAYER)) overflow += fact->resource_result().overflow();
    EXPECT_DOUBLE_EQ(overflow, c.overflow);
  }
}

// An idle spin shortens the cooldown started in the next spin; two idle spins
// in a row carry it one spin further; the last idle spin of a battle gives
// the next battle nothing.
TEST(RotationCommon, T111ShortensTheCooldownOfTheSpinAfterAnIdleOne) {
  struct Case {
    const char* name;
    std::vector<Id> landings;  // before the cooling action's
    bool new_battle;
    int64_t cooldown;
  };
  const Case cases[] = {
      {"without an idle spin", {ContentHarness::WAIT}, false, 10},
      {"after an idle spin", {ContentHarness::IDLE}, false, 9},
      {"two spins after it", {ContentHarness::IDLE, ContentHarness::WAIT}, false, 10},
      {"two idle spins, then one more", {ContentHarness::IDLE, ContentHarness::IDLE}, false, 9},
      {"an idle last spin of the battle before", {ContentHarness::IDLE}, true, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wheel wheel({Id("T111")});
    for (Id landing : c.landings) {
      wheel.h.land(landing);
      wheel.h.spin();
    }
    if (c.new_battle) {
      ASSERT_NE(wheel.h.status(PLAYER, IDLE_SPIN_CDR), nullptr);
      EXPECT_TRUE(checkpoint_round_trips(wheel.h.engine()));
      wheel.h.win();
      wheel.h.rematch();
      EXPECT_EQ(wheel.h.status(PLAYER, IDLE_SPIN_CDR), nullptr);
    }
    wheel.h.land(Wheel::COOLING);
    wheel.h.spin();
    EXPECT_EQ(wheel.h.engine().state.battle.cooldowns.get(Wheel::COOLING), c.cooldown);
  }
}

// Attack actions weigh more on the wheel, other actions alike; the one-shot
// talent's weight stays after it is gone, and a held talent's goes with it.
TEST(RotationCommon, AttackWeightOnTheWheel) {
  struct Case {
    const char* name;
    std::vector<Id> talents;
    int weapons;
    double attack;
    bool removable;
  };
  const Case cases[] = {
      {"none", {}, 0, 1, false},
      {"T182", {Id("T182")}, 0, 2, true},
      {"T46", {Id("T46")}, 0, 2, true},
      {"T108, permanently", {Id("T108")}, 0, 1.5, false},
      {"T106 without a weapon", {Id("T106")}, 0, 1, false},
      {"T106 with one weapon", {Id("T106")}, 1, 1.25, true},
      {"T106 with three", {Id("T106")}, 3, 1.75, true},
      {"T182 and T46 add up", {Id("T182"), Id("T46")}, 0, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wheel wheel(c.talents);
    for (int i = 0; i < c.weapons; ++i) wheel.h.equip(Id(BLADE.id.text));
    EXPECT_DOUBLE_EQ(wheel.weight(Id(Wheel::FIRST)), c.attack);
    EXPECT_DOUBLE_EQ(wheel.weight(Wheel::SPELL), 1);
    if (!c.removable) continue;
    wheel.remove(c.talents.front());
    EXPECT_DOUBLE_EQ(wheel.weight(Id(Wheel::FIRST)), 1);
  }
}

// The one-shot gains are permanent and the talents leave the build at once.
TEST(RotationCommon, OneShotTalentsGrowAndLeave) {
  struct Case {
    Id talent;
    const char* stat;
    double gain;
  };
  const Case cases[] = {
      {Id("T108"), "agility", 30}, {Id("T110"), "hp_max", 400}, {Id("T110"), "mp_max", 150}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.talent.str() + " " + c.stat);
    Wheel wheel;
    const double before = wheel.h.stat(PLAYER, Id(c.stat));
    wheel.h.acquire(c.talent);
    EXPECT_DOUBLE_EQ(wheel.h.stat(PLAYER, Id(c.stat)) - before, c.gain);
    EXPECT_EQ(wheel.held(c.talent), nullptr);
    wheel.h.win();
    wheel.h.rematch();
    EXPECT_DOUBLE_EQ(wheel.h.stat(PLAYER, Id(c.stat)) - before, c.gain);
  }
}

// Each free point of wheel capacity gives both blocks 4 per rotation talent;
// a loadout that fills the wheel gives none.
TEST(RotationCommon, T306BlocksByTheFreeCapacityAndTheRotationCount) {
  struct Case {
    const char* name;
    double capacity;
    std::vector<Id> talents;
    double block;
  };
  const Case cases[] = {
      {"a full wheel", 1, {Id("T306")}, 0},
      {"nine free points, C = 1", 10, {Id("T306")}, 36},
      {"nine free points, C = 2", 10, {Id("T306"), Id("T182")}, 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wheel wheel(c.talents, {ContentHarness::WAIT},
                [&c](ContentHarness& h) { h.player_stats.set("roulette_capacity", c.capacity); });
    EXPECT_DOUBLE_EQ(wheel.h.stat(PLAYER, Id("physical_block_flat")), c.block);
    EXPECT_DOUBLE_EQ(wheel.h.stat(PLAYER, Id("magical_block_flat")), c.block);
    wheel.remove(Id("T306"));
    EXPECT_DOUBLE_EQ(wheel.h.stat(PLAYER, Id("physical_block_flat")), 0);
  }
}

// The roll is made for every attack of the owner with normal-attack effects,
// evaded ones too, and for no other.
TEST(RotationCommon, T46RollsOnlyForTheOwnersAttacksWithNormalAttackEffects) {
  struct Case {
    const char* name;
    Id actor;
    bool normal, evaded, rolls;
  };
  const Case cases[] = {
      {"a normal attack that hit", PLAYER, true, false, true},
      {"an evaded one", PLAYER, true, true, true},
      {"an attack without normal-attack effects", PLAYER, false, false, false},
      {"the enemy's normal attack", ENEMY, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wheel wheel({Id("T46")});
    const Dict fact{{"actor_id", c.actor},      {"target_id", c.actor == PLAYER ? ENEMY : PLAYER},
                    {"delivery", Id("direct")}, {"normal_attack_effects", c.normal},
                    {"hit", !c.evaded},         {"evaded", c.evaded}};
    const int64_t generator = wheel.h.engine().rng.state();
    wheel.h.tell(GameFact::ATTACK_RESOLVED, fact);
    EXPECT_EQ(wheel.h.engine().rng.state() != generator, c.rolls);
  }
  // The gain, once a roll succeeds.
  Wheel wheel({Id("T46")});
  const double strength = wheel.h.stat(PLAYER, Id("strength"));
  int tells = 0;
  while (wheel.h.stat(PLAYER, Id("strength")) == strength && tells++ < 2000)
    wheel.h.tell(GameFact::ATTACK_RESOLVED, Dict{{"actor_id", PLAYER}, {"normal_attack_effects", true}});
  EXPECT_DOUBLE_EQ(wheel.h.stat(PLAYER, Id("strength")) - strength, 15);
}

// HP growth of 25 + 5 per rotation talent.
TEST(RotationCommon, T46GrowsHpByTheRotationCount) {
  for (const auto& [talents, growth] : std::vector<std::pair<std::vector<Id>, double>>{
           {{Id("T46")}, 30}, {{Id("T46"), Id("T182"), Id("T107")}, 40}}) {
    Wheel wheel(talents);
    EXPECT_DOUBLE_EQ(wheel.h.stat(PLAYER, Id("hp_max_growth")), growth);
  }
}

// A dodge of another's direct attack: attack weight through the owner's next
// chain, and +10 penetration in every attack of its next attack action.
TEST(RotationCommon, T109DodgesWeighTheNextChainAndPierceWithTheNextAttackAction) {
  Wheel dodger({Id("T109")}, {ContentHarness::WAIT}, [](ContentHarness& h) {
    h.player_stats.set("evade_chance", 1);
    h.enemy_stats.set("atk", 50);
    h.enemy_stats.set("physical_block_flat", 10);
    h.enemy_actions = {ContentHarness::SWING};
  });
  ContentHarness& h = dodger.h;
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, Id("evade_chance")), 1.07);
  h.spin();  // the enemy's swing is evaded
  ASSERT_NE(h.status(PLAYER, CHAIN_WEIGHT), nullptr);
  ASSERT_NE(h.status(PLAYER, PENETRATION), nullptr);
  EXPECT_TRUE(checkpoint_round_trips(h.engine()));
  // A chain that goes on after its landings, so its weight can be read.
  h.keep_chain_open();
  h.land(Id(Wheel::FIRST));
  h.spin();
  EXPECT_EQ(h.hits_on(ENEMY), std::vector<double>{100});  // pierces the block of 10
  EXPECT_EQ(h.status(PLAYER, PENETRATION), nullptr);
  EXPECT_DOUBLE_EQ(dodger.weight(Id(Wheel::FIRST)), 2.5);
  EXPECT_DOUBLE_EQ(dodger.weight(Wheel::SPELL), 1);
  h.land(Id(Wheel::SECOND));
  h.spin();
  EXPECT_EQ(h.hits_on(ENEMY), std::vector<double>{90});
  // A dodge during the chain waits for the following one.
  h.tell(GameFact::ATTACK_RESOLVED, Dict{{"actor_id", ENEMY},
                                         {"target_id", PLAYER},
                                         {"delivery", Id("direct")},
                                         {"hit", false},
                                         {"evaded", true}});
  EXPECT_DOUBLE_EQ(dodger.weight(Id(Wheel::FIRST)), 1);
  EXPECT_EQ(h.statuses(PLAYER, CHAIN_WEIGHT).size(), 1u);  // refreshed, not added
  // Removing the talent takes both with it.
  dodger.remove(Id("T109"));
  EXPECT_EQ(h.status(PLAYER, CHAIN_WEIGHT), nullptr);
  EXPECT_EQ(h.status(PLAYER, PENETRATION), nullptr);
}

TEST(RotationCommon, T109CountsOnlyAnotherActorsDirectAttacksThatTheOwnerEvades) {
  struct Case {
    const char* name;
    Id actor, target;
    const char* delivery;
    bool evaded, applies;
  };
  const Case cases[] = {
      {"the enemy's evaded direct attack", ENEMY, PLAYER, "direct", true, true},
      {"one that hit", ENEMY, PLAYER, "direct", false, false},
      {"the owner's own, aimed at itself", PLAYER, PLAYER, "direct", true, false},
      {"the owner's attack the enemy evaded", PLAYER, ENEMY, "direct", true, false},
      {"a counter", ENEMY, PLAYER, "counter", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wheel wheel({Id("T109")});
    wheel.h.tell(GameFact::ATTACK_RESOLVED, Dict{{"actor_id", c.actor},
                                                 {"target_id", c.target},
                                                 {"delivery", Id(c.delivery)},
                                                 {"hit", !c.evaded},
                                                 {"evaded", c.evaded}});
    EXPECT_EQ(wheel.h.status(PLAYER, CHAIN_WEIGHT) != nullptr, c.applies);
    EXPECT_EQ(wheel.h.status(PLAYER, PENETRATION) != nullptr, c.applies);
  }
}

// Another attack action of the loadout that cools down loses a spin: never the
// action just used, nothing (and no draw) without one, and the rival's cut is
// made on its own table.
TEST(RotationCommon, T307CutsAnotherCoolingAttackOnItsOwnersTable) {
  struct Case {
    const char* name;
    Id owner;
    const char* used;
    CountMap cooling;  // of the owner
    Id category;
    bool draws;
    std::vector<CountMap> after;  // one of these
  };
  const Id attack("attack");
  const Case cases[] = {
      {"the only other one cooling",
       PLAYER,
       Wheel::FIRST,
       {{Wheel::SECOND, 2}},
       attack,
       true,
       {{{Wheel::SECOND, 1}}}},
      {"never the one just used",
       PLAYER,
       Wheel::FIRST,
       {{Wheel::FIRST, 3}},
       attack,
       false,
       {{{Wheel::FIRST, 3}}}},
      {"none cooling", PLAYER, Wheel::FIRST, {}, attack, false, {{}}},
      {"after a spell",
       PLAYER,
       Wheel::FIRST,
       {{Wheel::SECOND, 2}},
       Id("magic"),
       false,
       {{{Wheel::SECOND, 2}}}},
      {"one of two",
       PLAYER,
       Wheel::FIRST,
       {{Wheel::SECOND, 2}, {Wheel::THIRD, 2}},
       attack,
       true,
       {{{Wheel::SECOND, 1}, {Wheel::THIRD, 2}}, {{Wheel::SECOND, 2}, {Wheel::THIRD, 1}}}},
      {"the rival's own", ENEMY, Wheel::FIRST, {{Wheel::SECOND, 2}}, attack, true, {{{Wheel::SECOND, 1}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Id> attacks = {Id(Wheel::FIRST), Id(Wheel::SECOND), Id(Wheel::THIRD)};
    Wheel rotor({}, attacks, [&attacks](ContentHarness& h) { h.enemy_actions = attacks; });
    rotor.h.acquire(Id("T307"), c.owner);
    BattleState& battle = rotor.h.engine().state.battle;
    CountMap& own = c.owner == PLAYER ? battle.cooldowns : battle.enemy_cooldowns;
    CountMap& other = c.owner == PLAYER ? battle.enemy_cooldowns : battle.cooldowns;
    own = c.cooling;
    other = {{Wheel::SECOND, 2}, {Wheel::THIRD, 2}};
    const CountMap untouched = other;
    const int64_t generator = rotor.h.engine().rng.state();
    rotor.h.tell(GameFact::ACTION_USED,
                 Dict{{"actor_id", c.owner}, {"action_id", Id(c.used)}, {"action_category", c.category}});
    EXPECT_NE(std::find(c.after.begin(), c.after.end(), own), c.after.end());
    EXPECT_EQ(other, untouched);
    EXPECT_EQ(rotor.h.engine().rng.state() != generator, c.draws);
  }
}

}  // namespace
}  // namespace wf::rotation_common_test
