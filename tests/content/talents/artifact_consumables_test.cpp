// The artifact talents of the consumables and the equipment worn: the terms
// that follow what is worn, and what each talent does at each step of a
// consumable's use, in battle and outside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/talents/talents.h"
#include "model/definitions/definition_table.h"
#include "model/records/content_instance.h"
#include "model/records/game_fact.h"
#include "model/records/query.h"
#include "model/records/resource_request.h"
#include "platform/err.h"
#include "run/item_use_controller.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;

// The cases below count SWORD and BOW as weapons, SHELL as armor and WATCH as an accessory. Those
// roles come from the item definitions in the content, so changing the category of one of these
// items changes which terms the tests expect.
const Id SWORD("item.travel_iron_sword"), BOW("item.travel_short_bow"), SHELL("item.living_armor_shell"),
    WATCH("item.clockmaker_watch");

// A player who holds the talents and wears the items, outside battle.
struct Wearer {
  // The equipment has to be in place before start(), and the level is written to the state before
  // the acquisitions run, so the talents are built with both already known. The acquisitions go
  // through as one effect list, which is empty for a Wearer without talents.
  Wearer(std::vector<Id> talents, std::vector<Id> worn, int64_t level = 1) {
    h.equipment = std::move(worn);
    h.start();
    h.engine().state.level = level;
    EffectList acquisitions;
    for (Id talent : talents) {
      acquisitions.push_back(RuleEffect::acquire(talent));
      // An acquisition is given its owner here through the effect's actor.
      acquisitions.back()->actor_id = PLAYER;
    }
    h.run(acquisitions);
  }
  double stat(const char* id) { return h.stat(PLAYER, Id(id)); }
  // Evaluates the stat on a base of the caller's choosing with an action category in the query, so
  // terms bound to one kind of action take part. With a base of 1 the result reads as a
  // multiplier: 1.54 means 54% more.
  double scoped(const char* id, double base, const char* category) {
    Query query;
    query.set(Id("action_category"), Value(category));
    return h.engine().state.actor(PLAYER).stats.evaluate(Id(id), base, query, {}, false).result;
  }
  ContentHarness h;
};

// Artifact talents that change none of the stats read here.
const std::vector<Id> FOUR_MORE = {Id("T136"), Id("T138"), Id("T168"), Id("T330")};
// The list is taken by value, so the caller's own list stays as it was. The four ids raise the
// artifact count C by four: {T134} becomes C = 5, just below the threshold of six, and {T134,
// T237} becomes C = 6.
std::vector<Id> with_four_more(std::vector<Id> talents) {
  talents.insert(talents.end(), FOUR_MORE.begin(), FOUR_MORE.end());
  return talents;
}

// The cases come in pairs around a condition: a weapon with and without armor, C at 5 and at 6,
// other equipment against weapons only. T237 scales with the level, so its level 10 rows are ten
// times its figures per level: 10 x 30 = 300 block, 10 x 0.3% = 0.03 critical chance, 10 x -3% =
// -0.3 critical damage.
TEST(ArtifactEquipment, TermsFollowWhatIsWorn) {
  struct Case {
    const char* name;
    std::vector<Id> talents;
    std::vector<Id> worn;
    int64_t level;
    const char* stat;
    double expected;
  };
  const Case cases[] = {
      {"T134 weapon and armor: critical chance", {Id("T134")}, {SWORD, SHELL}, 1, "crit_chance", 0.1},
      {"T134 weapon and armor: amplification",
       {Id("T134")},
       {SWORD, SHELL},
       1,
       "equipment_amplification",
       0.2},
      {"T134 a weapon alone gives nothing", {Id("T134")}, {SWORD}, 1, "crit_chance", 0},
      {"T134 armor alone gives nothing", {Id("T134")}, {SHELL}, 1, "equipment_amplification", 0},
      {"T134 C = 1 below six: no critical damage", {Id("T134")}, {SWORD, SHELL}, 1, "crit_multiplier", 0},
      {"T134 C = 5 below six", with_four_more({Id("T134")}), {SWORD, SHELL}, 1, "crit_multiplier", 0},
      // 0.25 + 0.05 x C(critical) 2, beside T237's -0.03 at level 1 with armor worn
      {"T134 at C = 6",
       with_four_more({Id("T134"), Id("T237")}),
       {SWORD, SHELL},
       1,
       "crit_multiplier",
       0.35 - 0.03},
      {"T237 level 10 with an accessory: critical damage",
       {Id("T237")},
       {SWORD, WATCH},
       10,
       "crit_multiplier",
       -0.3},
      {"T237 level 10: critical chance", {Id("T237")}, {WATCH}, 10, "crit_chance", 0.03},
      {"T237 level 10: physical block", {Id("T237")}, {WATCH}, 10, "physical_block_flat", 300},
      {"T237 level 10: magical block", {Id("T237")}, {SHELL}, 10, "magical_block_flat", 300},
      {"T237 weapons only: nothing", {Id("T237")}, {SWORD, BOW}, 10, "physical_block_flat", 0},
      {"T237 nothing worn: nothing", {Id("T237")}, {}, 10, "crit_chance", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wearer w(c.talents, c.worn, c.level);
    // The actor's bare base is subtracted, not a reading taken without the talent, so anything the
    // worn items add to the stat would count as gain too. The zero rows hold only for stats these
    // items leave alone. A stat with no base entry counts as 0.
    const double base = w.h.engine().state.actor(PLAYER).stats.base.get(Id(c.stat), 0.0);
    EXPECT_NEAR(w.stat(c.stat) - base, c.expected, 1e-9);
  }
}

// At C = 5 a weapon is worth 0.08 + 0.10 = 0.18, so three weapons give 0.54, while armor alone or
// nothing worn gives 0. The added action weight does not depend on equipment and is expected in
// all three cases.
TEST(ArtifactEquipment, T169ScalesAttackDamageByWeaponsWorn) {
  struct Case {
    std::vector<Id> worn;
    double damage;
  };
  // C = 5: 0.08 + 0.02 x 5 per weapon
  const Case cases[] = {{{SWORD, BOW, Id("item.roadside.ruby_greatsword")}, 0.54}, {{SHELL}, 0}, {{}, 0}};
  for (const Case& c : cases) {
    // The three cases wear three, one and no items, so the size is enough to tell them apart in a
    // failure message.
    SCOPED_TRACE(c.worn.size());
    Wearer w(with_four_more({Id("T169")}), c.worn);
    EXPECT_NEAR(w.scoped("damage", 1, "attack") - 1, c.damage, 1e-9);
    // The magic and defense readings prove that both terms are bound to the attack category and do
    // not leak into other actions.
    EXPECT_NEAR(w.scoped("damage", 1, "magic"), 1, 1e-9);
    EXPECT_NEAR(w.scoped("action_weight", 1, "attack"), 1.15, 1e-9);
    EXPECT_NEAR(w.scoped("action_weight", 1, "defense"), 1, 1e-9);
  }
}

// Follows one term through its life: built at level 10 (10 x 30 = 300), rebuilt at level 20 (20 x
// 30 = 600), then gone with its talent.
TEST(ArtifactEquipment, TermsChangeAtTheNextBuildAndLeaveWithTheTalent) {
  Wearer w({Id("T237")}, {SHELL}, 10);
  EXPECT_DOUBLE_EQ(w.stat("physical_block_flat"), 300);
  w.h.engine().state.level = 20;
  // The level is written straight into the state, so an explicit rebuild is what brings the terms
  // up to date.
  w.h.engine().rebuild();
  EXPECT_DOUBLE_EQ(w.stat("physical_block_flat"), 600);
  EXPECT_TRUE(checkpoint_round_trips(w.h.engine()));
  // Removal addresses the owned instance by its uid, not by the talent's id, so the instance has
  // to be looked up first.
  w.h.run({RuleEffect::remove(w.h.engine().state.find_owned(PLAYER, Id("T237"))->uid)});
  EXPECT_DOUBLE_EQ(w.stat("physical_block_flat"), 0);
}

// The player holds nothing here, as the lines are read from the registry's definitions and not
// from an owned instance. They are compared character by character, so a changed number, threshold
// or punctuation mark in these talents needs the same change here.
TEST(ArtifactEquipment, LinesComeFromTheNumbers) {
  Wearer w({}, {});
  const ContentRegistry& registry = w.h.engine().registry;
  using Lines = std::vector<std::string>;
  EXPECT_EQ(registry.find(Id("T134"))->description_text,
            (Lines{"1. 同时装备武器与护甲时，暴击率+10%，装备增幅+20%。",
                   "2. 器物天赋数达到6时，暴击伤害+25%+5%×会心天赋数。"}));
  EXPECT_EQ(
      registry.find(Id("T169"))->description_text,
      (Lines{"1. 每装备一件武器，攻击行动的伤害提高8%+2%×器物天赋数。", "2. 攻击行动的行动权重+15%。"}));
  EXPECT_EQ(
      registry.find(Id("T237"))->description_text,
      (Lines{"1. 装备武器以外的装备时，每级暴击伤害-3%，暴击率+0.3%，物理固定格挡与魔法固定格挡各+30。"}));
}

// ---- consumables ----

const Id HEALING("P001");  // 250 + 10% of the HP maximum
// With the 100 MP maximum the tests work with, one dose restores 60 + 10 = 70 MP.
const Id MANA("P006");     // 60 + 10% of the MP maximum
const Id T261("T261");

const Id FULL_SET("T139");

// A player with the talents, in a battle (or in the run outside one), holding
// potions, at 100 HP and no MP.
struct Medic {
  // The stats must be filled in before battle() or start() sets up the player, and the talents can
  // be acquired only after it. Entries of stats are applied after the 10 inventory slots, so a
  // test may override those as well. HP and MP are set last, which gives the tests the same
  // starting point whatever the talents did on acquisition.
  explicit Medic(std::vector<Id> talents, bool in_battle = true, StatMap stats = {}) {
    h.player_stats.set("inventory_slots", 10);
    for (const auto& [stat, value] : stats) h.player_stats.set(stat, value);
    if (in_battle) {
      h.battle();
    } else {
      h.start();
    }
    for (Id talent : talents) acquire(talent);
    set(100, 0);
  }
  // The owner can be ENEMY, which lets a test show that a talent ignores the uses or spins of the
  // other side.
  void acquire(Id talent, Id owner = PLAYER) { h.acquire(talent, owner); }
  // Writes the resources directly instead of running a recovery effect, so the setup itself is no
  // recovery that a talent could answer.
  void set(double hp, double mp) {
    ActorState& player = h.engine().state.actor(PLAYER);
    player.hp = hp;
    player.mp = mp;
    h.engine().rebuild();
  }
  // Builds a stack by hand: the owned instance, its quantity, and its place in the item order,
  // followed by a rebuild. The returned uid is what use() and quantity() take. With the default of
  // 5, a paid use leaves 4 and a free one leaves 5.
  std::string hold(Id id, int64_t quantity = 5) {
    InstanceRef item = h.fixture().own(id);
    item->quantity = quantity;
    h.engine().state.item_order.push_back(item->uid);
    h.engine().rebuild();
    return item->uid;
  }
  // Checks two separate outcomes: that the controller accepts the use, and that the queued effects
  // then resolve without an engine error. A failed ASSERT leaves this helper but not the calling
  // test, which goes on and may report further failures that follow from the first.
  void use(const std::string& uid) {
    ASSERT_EQ(ItemUseController::use(h.engine(), uid, {}), Err::OK);
    h.fixture().run();
    ASSERT_EQ(h.engine().error_message, "");
  }
  void tell(Id kind, Dict data) { h.tell(kind, std::move(data)); }
  // The stack must still exist for its uid to be found; the tests use at most three of five units.
  int64_t quantity(const std::string& uid) { return h.engine().state.find_instance(uid)->quantity; }
  size_t told(const char* kind) { return h.facts(Id(kind)).size(); }
  double stat(const char* id) { return h.stat(PLAYER, Id(id)); }
  double hp() { return h.hp(PLAYER); }
  double mp() { return h.mp(PLAYER); }
  std::string uid_of(Id talent) { return h.engine().state.find_owned(PLAYER, talent)->uid; }
  // Points into the held instance's own progress and is null while the key has not been written.
  // The talent must be held, since the lookup result is dereferenced unchecked.
  const Value* progress(Id talent, const char* key) {
    return h.engine().state.find_owned(PLAYER, talent)->progress.find(Id(key));
  }
  // The caller picks the value that stands for a missing key: -1 where a missing key must not pass
  // for a stored zero, 0.5 where it means that T261's chance is still at its starting value.
  double stored(Id talent, const char* key, double absent) {
    const Value* value = progress(talent, key);
    return value && value->is_number() ? value->as_real() : absent;
  }
  // Gives three distinct answers: -1 when the player does not have the status, 0 when the status
  // is on but lacks a numeric value under the key, and otherwise the value. An expectation of 0
  // therefore also proves that the status is there.
  double held(Id status, const char* key) {
    const EffectInstance* on = h.status(PLAYER, status);
    if (!on) return -1;
    const Value* value = on->progress.find(Id(key));
    return value && value->is_number() ? value->as_real() : 0.0;
  }
  ContentHarness h;
};

// In these tests ARMOR_STATUS carries what T239 adds during a battle, OVERFLOW_STATUS the block
// T246 makes from overflow, and FIRST_STATUS what T261 grants at the first use of a battle.
const Id ARMOR_STATUS("status.talent.consumable_armor"), OVERFLOW_STATUS("status.talent.medicine_overflow"),
    FIRST_STATUS("status.talent.first_medicine_261");

// Gains are per unit consumed and follow the owner's counts: T138 gives 30 x C, so adding T141, an
// artifact talent too, doubles it to 60; T140 gives 10 + 5 x 1 = 15; T141 gives 4 x 2 = 8 with two
// magic talents held. A luck of 100 or -100 settles T238's check one way or the other.
TEST(ArtifactConsumables, ConsumingGrowsTheOwner) {
  struct Case {
    const char* name;
    std::vector<Id> talents;
    Id potion;
    double luck;
    const char* stat;
    double gain;
  };
  const Case cases[] = {
      {"T138 HP maximum, C = 1", {Id("T138")}, HEALING, 0, "hp_max", 30},
      {"T138 at C = 2", {Id("T138"), Id("T141")}, HEALING, 0, "hp_max", 60},
      {"T140 strength for an HP potion", {Id("T140")}, HEALING, 0, "strength", 15},
      {"T140 nothing for an MP potion", {Id("T140")}, MANA, 0, "strength", 0},
      {"T141 intelligence by the magic count", {Id("T141"), Id("T330")}, MANA, 0, "intelligence", 8},
      {"T238 strength on a luck check won", {Id("T238")}, MANA, 100, "strength", 25},
      {"T238 none on a luck check lost", {Id("T238")}, MANA, -100, "strength", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Medic m(c.talents, false, {{"luck", c.luck}});
    const std::string potion = m.hold(c.potion);
    // Read after the talents and the stack are in place, so that the difference holds the effect
    // of the use alone.
    const double before = m.stat(c.stat);
    m.use(potion);
    // One unit is paid whatever the number of doses, so a chance second dose from T138 changes
    // neither this count nor the permanent gain.
    EXPECT_EQ(m.quantity(potion), 4);
    EXPECT_DOUBLE_EQ(m.stat(c.stat) - before, c.gain);
  }
}

// "Used", then "consumed", resolve before the first dose, which reads the HP
// maximum T138 has just grown; the use reaches no talent of another actor.
TEST(ArtifactConsumables, ReactionsResolveBeforeTheFirstDoseAndOnlyForTheUser) {
  // T138 grows the HP maximum from 1000 to 1030 before the potion reads it, so the dose is 250 +
  // 103 = 353 and HP ends at 453. A dose resolved before the growth would end at 450.
  Medic m({Id("T138")});
  m.acquire(Id("T141"), ENEMY);
  const double enemy_intelligence = m.h.stat(ENEMY, Id("intelligence"));
  // T138's chance at C = 1 is 10% + 1% = 11%. The roll is scripted as lost because a second dose
  // would hide the order being tested.
  m.h.next_rolls({{0.11, false}});
  m.use(m.hold(HEALING));
  EXPECT_DOUBLE_EQ(m.hp(), 100 + 250 + 0.1 * 1030);
  EXPECT_DOUBLE_EQ(m.h.stat(ENEMY, Id("intelligence")), enemy_intelligence);
}

// A use T136 makes free is used but not consumed: what answers consumption
// stays still, T239's penetration does not.
TEST(ArtifactConsumables, AFreeUseIsUsedButNotConsumed) {
  // The four talents are all artifact talents, so T136's chance is 10% + 4 x 1% = 14% and T239
  // adds 3 x 4 = 12 penetration per use.
  Medic m({Id("T136"), Id("T141"), Id("T239"), Id("T330")});  // C = 4: free at 14%
  const std::string potion = m.hold(HEALING);
  const double intelligence = m.stat("intelligence");
  m.h.next_rolls({{0.14, true}});
  m.use(potion);
  EXPECT_EQ(m.quantity(potion), 5);
  EXPECT_EQ(m.told("item_used"), 1u);
  EXPECT_EQ(m.told("item_consumed"), 0u);
  EXPECT_DOUBLE_EQ(m.stat("intelligence"), intelligence);
  // A null pointer shows that T330 has not written its key at all, which is stricter than a stored
  // share of 0.
  EXPECT_EQ(m.progress(Id("T330"), "refund"), nullptr);
  EXPECT_DOUBLE_EQ(m.held(ARMOR_STATUS, "penetration"), 12);
  // The status is on, because T239 answers the use, but its amplification waits for a unit to be
  // consumed.
  EXPECT_DOUBLE_EQ(m.held(ARMOR_STATUS, "amplification"), 0);
  EXPECT_TRUE(checkpoint_round_trips(m.h.engine()));

  // The same stack is used again with the roll lost. This use is paid, so the reactions that
  // stayed still above now run, while the penetration grows a second time.
  m.h.next_rolls({{0.14, false}});
  m.use(potion);
  EXPECT_EQ(m.quantity(potion), 4);
  EXPECT_EQ(m.told("item_consumed"), 1u);
  EXPECT_DOUBLE_EQ(m.stat("intelligence") - intelligence, 4 * 2);  // T141 and T330 are magic
  // One unit at C = 4 stores 0.15 + 0.12 = 0.27.
  EXPECT_DOUBLE_EQ(m.stored(Id("T330"), "refund", -1), 0.15 + 0.03 * 4);
  // T239 twice in one battle at C = 4, once consumed
  EXPECT_DOUBLE_EQ(m.held(ARMOR_STATUS, "penetration"), 24);
  EXPECT_DOUBLE_EQ(m.held(ARMOR_STATUS, "amplification"), 0.15);
  // The values kept in the status must also arrive in the player's stats, which is what a later
  // hit would read.
  EXPECT_DOUBLE_EQ(m.stat("physical_penetration_flat"), 24);
  EXPECT_DOUBLE_EQ(m.stat("equipment_amplification"), 0.15);
}

// T138 and T261 each add a dose; T246 restores mana after the second and third.
TEST(ArtifactConsumables, ExtraDosesAndTheManaAfterThem) {
  // The two extra doses are independent, so the four combinations give three, two, two and one
  // dose. The HP potion restores no mana itself, so MP counts T246's payments alone: 5 + 3 x 3 =
  // 14 for a dose after the first, hence 28, 14, 14 and 0.
  struct Case {
    const char* name;
    bool t138, t261;
    int64_t doses;
  };
  const Case cases[] = {{"both succeed", true, true, 3},
                        {"only T138", true, false, 2},
                        {"only T261", false, true, 2},
                        {"neither", false, false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Outside battle T261 treats the use like any other; the first use in a battle would be free
    // and grant its status.
    Medic m({Id("T138"), T261, Id("T246")}, false);  // C = 3, T138 at 13%, T261 at 50%
    const std::string potion = m.hold(HEALING);
    // The scripted rolls are listed in the order they are drawn: T138's chance first, then T261's.
    m.h.next_rolls({{0.13, c.t138}, {0.5, c.t261}});
    m.use(potion);
    EXPECT_EQ(m.told("item_dose_completed"), static_cast<size_t>(c.doses));
    EXPECT_DOUBLE_EQ(m.mp(), (5 + 3 * 3) * static_cast<double>(c.doses - 1));
  }
}

// Two uses in one battle show both modes. The first is free and applies the growths without a luck
// check; the second is paid and sends the growths through checks, which the high luck wins.
TEST(ArtifactConsumables, T261GrowsInFullAtTheFirstUseOfABattleAndByLuckAfter) {
  Medic m({T261}, true, {{"luck", 100}, {"strength", 100}});
  const std::string potion = m.hold(HEALING);
  const double strength = m.stat("strength"), crit = m.stat("crit_multiplier"), atk = m.stat("atk");
  // Reads the permanent growth itself. The visible stat would mix it with the 99% bonus of the
  // status that the same use grants.
  auto grown = [&](const char* stat) {
    return m.h.engine().state.player().stats.permanent.get(Id(stat), 0.0);
  };
  m.use(potion);
  EXPECT_EQ(m.quantity(potion), 5);  // free
  EXPECT_EQ(m.told("item_consumed"), 0u);
  EXPECT_EQ(m.told("luck_checked"), 0u);
  ASSERT_NE(m.h.status(PLAYER, FIRST_STATUS), nullptr);
  // The chance starts at 0.5 and grows by 0.1 with this use; the second use takes it to 0.7.
  EXPECT_DOUBLE_EQ(m.stored(T261, "extra_chance", -1), 0.6);
  EXPECT_DOUBLE_EQ(m.stat("crit_multiplier") - crit, 0.2);
  EXPECT_DOUBLE_EQ(grown("atk"), atk * 0.05);  // of ATK as the fact found it
  EXPECT_DOUBLE_EQ(grown("strength"), strength * 0.01);
  // The 1% is permanent and the status multiplies the result, so 100 strength would read 100 x
  // 1.01 x 1.99 = 200.99.
  EXPECT_DOUBLE_EQ(m.stat("strength"), strength * 1.01 * 1.99);  // the status's 99% on top
  EXPECT_TRUE(checkpoint_round_trips(m.h.engine()));

  m.use(potion);  // paid; four luck checks, won at a luck of 95
  EXPECT_EQ(m.quantity(potion), 4);
  EXPECT_DOUBLE_EQ(m.stored(T261, "extra_chance", -1), 0.7);
  EXPECT_DOUBLE_EQ(m.stat("crit_multiplier") - crit, 0.4);
}

// Outside battle there is no privileged first use: all three uses are paid and their growths
// depend on luck. Won checks take the chance from 0.5 to 0.8 in three steps, lost ones leave it at
// 0.5.
TEST(ArtifactConsumables, T261OutsideBattleChecksLuckForEachGroup) {
  struct Case {
    double luck;
    double chance;  // after three uses
  };
  for (const Case& c : {Case{100, 0.8}, Case{-100, 0.5}}) {
    SCOPED_TRACE(c.luck);
    Medic m({T261}, false, {{"luck", c.luck}});
    const std::string potion = m.hold(HEALING);
    for (int use = 0; use < 3; ++use) m.use(potion);
    std::vector<std::string> keys;
    // Three uses have been made, yet the list expected below has four keys, one for each group of
    // growths: the facts read here are those of the latest use.
    for (const FactRef& check : m.h.facts(Id("luck_checked")))
      keys.push_back(check->data.find(Id("key"))->as_string());
    EXPECT_EQ(keys, (std::vector<std::string>{"medicine_0", "medicine_1", "medicine_2", "medicine_3"}));
    EXPECT_EQ(m.quantity(potion), 2);  // never free outside battle
    EXPECT_EQ(m.h.status(PLAYER, FIRST_STATUS), nullptr);
    // With the checks lost the chance may not have been written yet, so a missing key is read as
    // its starting value of 0.5. The tolerance absorbs the rounding of repeated additions.
    EXPECT_NEAR(m.stored(T261, "extra_chance", 0.5), c.chance, 1e-12);
  }
}

// Traces of the rows: T168 at C = 1 gives 6% of 1000, so 100 + 60 = 160 HP, and 70 + 4 = 74 MP.
// T136 raises C to 2 and the shares to 7% and 5%, so 170 and 75. With T238's checks lost, the
// potion's own 250 + 100 is left, so 450 HP.
TEST(ArtifactConsumables, RecoveriesAfterAUse) {
  struct Case {
    const char* name;
    std::vector<Id> talents;
    Id potion;
    double luck;
    double hp, mp;  // after the use, from 100 HP and no MP
  };
  const Case cases[] = {
      // 6% of 1000 HP; 70 MP, then 4% of 100
      {"T168 both shares", {Id("T168")}, MANA, 0, 160, 74},
      {"T168 at C = 2", {Id("T168"), Id("T136")}, MANA, 0, 170, 75},
      {"T238 lost checks", {Id("T238")}, HEALING, -100, 450, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Medic m(c.talents, false, {{"luck", c.luck}});
    // T168 answers the finished use and not the consumption, so it does not matter in the second
    // row whether T136 makes the use free.
    m.use(m.hold(c.potion));
    EXPECT_DOUBLE_EQ(m.hp(), c.hp);
    EXPECT_DOUBLE_EQ(m.mp(), c.mp);
  }
}

// T238 turns what a use restored of one maximum into the same share of the
// other; its strength check, won first, has raised the HP maximum.
TEST(ArtifactConsumables, T238TurnsTheShareRestoredIntoTheOtherResource) {
  // As an example of the conversion, a potion that restored 30% of the HP maximum gives 30% of the
  // MP maximum. The expected value is computed from what the finished use reports, so it holds for
  // whatever amount the potion restored.
  for (Id potion : {HEALING, MANA}) {
    SCOPED_TRACE(potion.str());
    Medic m({Id("T238")}, false, {{"luck", 100}});
    m.use(m.hold(potion));
    const FactRef finished = m.h.facts(Id("item_use_finished")).front();
    // a check per unit consumed, then one for the resource the potion restores
    std::vector<std::string> keys;
    for (const FactRef& check : m.h.facts(Id("luck_checked")))
      keys.push_back(check->data.find(Id("key"))->as_string());
    EXPECT_EQ(keys,
              (std::vector<std::string>{"medicine_strength", potion == HEALING ? "hp_to_mp" : "mp_to_hp"}));
    // The maxima are read after the use, because the strength gained during it has already raised
    // the HP maximum by the time the share is taken.
    const double hp_max = m.stat("hp_max"), mp_max = m.stat("mp_max");
    const double hp = finished->data.find(Id("hp_recovered"))->as_real();
    const double mp = finished->data.find(Id("mp_recovered"))->as_real();
    if (potion == HEALING) {
      // Without this guard the comparison below would also pass when nothing was restored and
      // nothing converted.
      EXPECT_GT(hp, 0);
      EXPECT_DOUBLE_EQ(m.mp(), mp_max * hp / hp_max);
    } else {
      EXPECT_GT(mp, 0);
      // HP starts at 100 and the MP potion restores none of it, so everything above 100 comes from
      // the conversion. MP starts at 0 in the other branch and needs no such offset.
      EXPECT_DOUBLE_EQ(m.hp(), 100 + hp_max * mp / mp_max);
    }
  }
}

// The maximum is 1000 + 1200 = 2200. The enemy holds the talent too, so a spin of the player that
// healed both sides would show up in the enemy's HP.
TEST(ArtifactConsumables, T246HealsOnItsOwnersSpinsAndBlocksWithOverflow) {
  Medic m({Id("T246")});
  EXPECT_DOUBLE_EQ(m.stat("hp_max"), 2200);
  m.acquire(Id("T246"), ENEMY);
  // HP is set again after the talents are held, well below the maximum, so the 22 HP of the spin
  // are not cut off.
  m.set(1000, 0);
  const double enemy_hp = m.h.hp(ENEMY);
  m.h.spin();
  EXPECT_DOUBLE_EQ(m.hp(), 1022);  // 1% of 2200
  EXPECT_DOUBLE_EQ(m.h.hp(ENEMY), enemy_hp);

  // 470 HP restored at 100 below the maximum: 370 overflow at 7%
  m.set(2100, 100);
  const std::string healing = m.hold(HEALING), mana = m.hold(MANA);
  m.use(healing);
  // The dose is 250 + 220 = 470, of which 100 fit. The remaining 370 turn into block at 5% + 2% x
  // 1 = 7%, which is 25.9.
  EXPECT_NEAR(m.held(OVERFLOW_STATUS, "physical"), 25.9, 1e-9);
  EXPECT_DOUBLE_EQ(m.held(OVERFLOW_STATUS, "magical"), 0);
  // MP is already full, so the whole 70 overflows: 70 x 7% = 4.9. The physical block from the
  // previous potion must survive this second update of the status.
  m.use(mana);  // 70 MP over the full maximum
  EXPECT_NEAR(m.held(OVERFLOW_STATUS, "magical"), 4.9, 1e-9);
  EXPECT_NEAR(m.stat("physical_block_flat"), 25.9, 1e-9);
  EXPECT_TRUE(checkpoint_round_trips(m.h.engine()));

  // a recovery of no consumable overflows and leaves no block
  m.set(2100, 100);
  // 500 HP at 100 below the maximum would overflow by 400, but it comes from a plain resource
  // change and not from a consumable, so the stored block stays the same.
  m.h.run({RuleEffect::resource_change(ResourceRequest(500, Id("hp"), PLAYER).by(PLAYER))});
  EXPECT_NEAR(m.held(OVERFLOW_STATUS, "physical"), 25.9, 1e-9);
}

TEST(ArtifactConsumables, T246BlocksOnlyInBattleAndManaOnlyAfterTheFirstDose) {
  Medic m({Id("T246")}, false);
  m.set(2100, 100);
  m.use(m.hold(HEALING));
  // The potion overflows by 370 just as it does in battle; being outside one is what keeps the
  // status away.
  EXPECT_EQ(m.h.status(PLAYER, OVERFLOW_STATUS), nullptr);
  EXPECT_DOUBLE_EQ(m.mp(), 100);  // one dose: no mana
}

// Two units store 2 x (0.15 + 0.03) = 0.36, so a spell that paid 50 MP returns 18. A magic action
// empties the store even when it had nothing to return, while other actions leave it alone.
TEST(ArtifactConsumables, T330ReturnsTheStoredShareOfTheNextSpellsMana) {
  struct Case {
    const char* name;
    const char* category;
    Dict paid;
    double mp;
    double left;  // of the stored share
  };
  const double share = 0.18 * 2;  // two units at C = 1
  const Case cases[] = {
      {"a spell that paid 50", "magic", Dict{{"mp", 50.0}}, 50 * share, 0},
      {"a spell that paid nothing still resets", "magic", Dict{}, 0, 0},
      {"an attack changes nothing", "attack", Dict{{"mp", 50.0}}, 0, share},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Medic m({Id("T330")}, false);
    const std::string potion = m.hold(HEALING);
    m.use(potion);
    m.use(potion);
    EXPECT_NEAR(m.stored(Id("T330"), "refund", -1), share, 1e-12);
    EXPECT_TRUE(checkpoint_round_trips(m.h.engine()));
    // The action is told as a bare fact, so no spell has to be cast and MP, which starts at 0,
    // shows just the refund.
    m.tell(Id("action_used"), Dict{{"actor_id", PLAYER}, {"action_category", c.category}, {"paid", c.paid}});
    EXPECT_NEAR(m.mp(), c.mp, 1e-9);
    // An absent key would read as -1, so the expected 0 means that the reset writes a zero and
    // does not erase the key.
    EXPECT_NEAR(m.stored(Id("T330"), "refund", -1), c.left, 1e-12);
  }
  // The enemy's spell must not spend the player's store, which keeps the 0.18 of one unit.
  Medic other({Id("T330")}, false);
  other.use(other.hold(HEALING));
  other.tell(Id("action_used"),
             Dict{{"actor_id", ENEMY}, {"action_category", "magic"}, {"paid", Dict{{"mp", 50.0}}}});
  EXPECT_NEAR(other.stored(Id("T330"), "refund", -1), 0.18, 1e-12);
}

// The first five advances only count and leave the gold alone. The sixth pays 20 gold and sets the
// counter back to 0, so the next payment needs six more.
TEST(ArtifactConsumables, T136PaysGoldOnEverySixthAdvance) {
  Medic m({Id("T136")}, false);
  const double gold = m.h.engine().state.player().gold;
  for (int advance = 0; advance < 5; ++advance) m.tell(Id("advanced"), {});
  EXPECT_DOUBLE_EQ(m.stored(Id("T136"), "steps", -1), 5);
  EXPECT_DOUBLE_EQ(m.h.engine().state.player().gold, gold);
  // Taken in the middle of a count, so the steps made so far have to survive saving and loading.
  EXPECT_TRUE(checkpoint_round_trips(m.h.engine()));
  m.tell(Id("advanced"), {});
  EXPECT_DOUBLE_EQ(m.stored(Id("T136"), "steps", -1), 0);
  EXPECT_DOUBLE_EQ(m.h.engine().state.player().gold - gold, 20);
}

// The chance at C = 1 is 5% + 1% = 6%. The roll is scripted both ways, and a found item shows as
// one more pending reward.
TEST(ArtifactConsumables, T261FindsAnItemOnAnAdvanceByItsChance) {
  for (bool found : {true, false}) {
    SCOPED_TRACE(found);
    Medic m({T261}, false);  // 6%
    const size_t rewards = m.h.engine().state.rewards.size();
    m.h.next_rolls({{0.06, found}});
    m.tell(Id("advanced"), {});
    EXPECT_EQ(m.h.engine().state.rewards.size(), rewards + (found ? 1 : 0));
  }
}

TEST(ArtifactConsumables, T140PenalisesUnlessT139IsHeld) {
  for (bool full_set : {false, true}) {
    SCOPED_TRACE(full_set);
    // The block ratio and the growth start high enough to leave room for the penalties of 0.3 and
    // 1, so the full amounts can be read from the difference.
    Medic m({}, false, {{"physical_block_ratio", 0.5}, {"strength_growth", 3}});
    // T139 is taken before the readings on the next line, so that its own effect on these stats is
    // not mistaken for T140's.
    if (full_set) m.acquire(Id("T139"));
    const double ratio = m.stat("physical_block_ratio"), growth = m.stat("strength_growth");
    m.acquire(Id("T140"));
    EXPECT_NEAR(ratio - m.stat("physical_block_ratio"), full_set ? 0 : 0.3, 1e-12);
    EXPECT_NEAR(growth - m.stat("strength_growth"), full_set ? 0 : 1, 1e-12);
    const double strength = m.stat("strength");
    m.use(m.hold(HEALING));
    // 10 + 5 per artifact talent: T139 is one too
    EXPECT_DOUBLE_EQ(m.stat("strength") - strength, full_set ? 20 : 15);
  }
}

// The statuses of T246 and T261 last to the end of the battle they are
// applied in (applied outside one, to the end of the next), are never spent
// by a use, and go with their talent.
TEST(ArtifactConsumables, TheMedicineStatusesLastToTheEndOfABattle) {
  // The data is the state a status is applied with. T246's status carries its block amounts there,
  // while T261's needs none.
  struct Case {
    Id talent;
    Id status;
    Dict data;
  };
  const Case cases[] = {{T261, FIRST_STATUS, {}},
                        {Id("T246"), OVERFLOW_STATUS, Dict{{"physical", 10.0}, {"magical", 0.0}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status.str());
    Medic m({c.talent});
    const std::string potion = m.hold(MANA);
    // Applies the status directly, tied to the uid of the talent held at that moment. That link is
    // what lets removing the talent take the status away in the last part of the test.
    auto apply = [&] { m.h.apply(c.status, PLAYER, c.data, Id("harness"), PLAYER, m.uid_of(c.talent)); };
    apply();
    m.h.spin();
    // Two uses, because the first use of a battle is special for T261: the status has to outlast
    // that one and the paid one after it.
    m.use(potion);
    m.use(potion);
    EXPECT_NE(m.h.status(PLAYER, c.status), nullptr);
    m.h.win();
    EXPECT_EQ(m.h.status(PLAYER, c.status), nullptr);
    m.h.put_away_draw();

    // The winning of the previous battle is over, so this application has no battle to end with;
    // it must last through the coming one and end at its victory.
    apply();  // outside a battle: through the next one
    EXPECT_TRUE(checkpoint_round_trips(m.h.engine()));
    m.h.rematch();
    m.h.spin();
    EXPECT_NE(m.h.status(PLAYER, c.status), nullptr);
    m.h.win();
    EXPECT_EQ(m.h.status(PLAYER, c.status), nullptr);
    m.h.put_away_draw();

    m.h.rematch();
    apply();
    // The battle is still running here, so the status goes because its talent does and not because
    // the battle ended.
    m.h.run({RuleEffect::remove(m.uid_of(c.talent))});
    EXPECT_EQ(m.h.status(PLAYER, c.status), nullptr);
  }
}

// The talents need not be held, since the lines belong to their definitions. T136's counter
// accordingly shows 0/6. The percentages printed here are the ones the scripted rolls above rely
// on, such as 10% + 1% x 3 = 13% for T138, so a balance change touches both places.
TEST(ArtifactConsumables, LinesComeFromTheNumbers) {
  Medic m({});
  const ContentRegistry& registry = m.h.engine().registry;
  using Lines = std::vector<std::string>;
  const std::pair<const char*, Lines> expected[] = {
      {"T136",
       {"1. 每前进6步，获得（20×贸易天赋数）金币。 [0/6]",
        "2. 使用消耗品时，有10%+1%×器物天赋数的几率不消耗它。"}},
      {"T138",
       {"1. 使用消耗品时，有10%+1%×器物天赋数的几率多一次药效。",
        "2. 每用掉一个消耗品，HP上限永久+30×器物天赋数。"}},
      {"T140",
       {"1. 物理比例格挡与魔法比例格挡各降低30%，力量成长、敏捷成长与智力成长各-1；持有「蓄灵之器」时不受此影响。",
        "2. 每用掉一个回复HP的消耗品，力量永久+10+5×器物天赋数。"}},
      {"T141", {"1. 魔法伤害提高30%。", "2. 每用掉一个消耗品，智力永久+4×魔法天赋数。"}},
      {"T168", {"1. 每用完一次消耗品，回复HP上限5%+1%×器物天赋数的HP，再回复MP上限3%+1%×器物天赋数的MP。"}},
      {"T238",
       {"1. 幸运+3。",
        "2. 用完一次回复HP的消耗品后，进行基础几率10%的幸运检定，成功则按回复的HP占HP上限的比例回复MP。",
        "3. 用完一次回复MP的消耗品后，进行基础几率10%的幸运检定，成功则按回复的MP占MP上限的比例回复HP。",
        "4. 每用掉一个消耗品，进行基础几率10%的幸运检定，成功则力量永久+25。"}},
      {"T239",
       {"1. 每使用一次消耗品，物理固定穿透与魔法固定穿透各+3×器物天赋数，直到战斗结束。",
        "2. 每用掉一个消耗品，装备增幅+15%，直到战斗结束。"}},
      {"T246",
       {"1. HP上限+1200，护甲成长+1.2。", "2. 自己每次转盘结束，回复HP上限1%的HP。",
        "3. 一次使用中，第一次之后的每次药效结束时回复（5+3×器物天赋数）点MP。",
        "4. "
        "战斗中消耗品的回复溢出上限时，溢出部分的5%+2%×器物天赋数化为物理固定格挡（HP）或魔法固定格挡（MP），"
        "直到战斗结束。"}},
      {"T261",
       {"1. 幸运降低5。", "2. 每次前进，有5%+1%×器物天赋数的几率获得一件D到A品质的装备或消耗品。",
        "3. 每使用一次消耗品：三围各永久提高当前值的1%，暴击伤害永久+20%，多一次药效的几率+10%，"
        "ATK永久提高当前值的5%。",
        "4. 每场战斗首次使用消耗品时不消耗，上述效果全部生效并获得「初服」；"
        "此后每项效果各需通过基础几率10%的幸运检定。",
        "5. 使用消耗品时，按多一次药效的几率（初始50%）多一次药效。"}},
      {"T330",
       {"1. MP上限成长+20。",
        "2. 每用掉一个消耗品，下一次魔法行动返还其消耗MP的比例+15%+3%×器物天赋数；魔法行动后清零。"}},
  };
  // The id is added to the failure message, because the loop sets no trace of its own.
  for (const auto& [id, lines] : expected) EXPECT_EQ(registry.find(Id(id))->description_text, lines) << id;
}

}  // namespace
}  // namespace wf
