// The guard family's rare talents: stored damage and spins that recover by
// armor and missing HP, the seven-stat comparison with the enemy, timers and
// counters across spins, battles and advances, longer defense statuses, and,
// of the recipe products, memory, the lethal MP guard,
// doubling shields, synchronised primary growth and compounding attributes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "model/definitions/content_registry.h"
#include "model/records/content_instance.h"
#include "model/records/game_fact.h"
#include "model/records/rule_adjustment.h"
#include "model/records/rule_effect.h"
#include "model/values/game_clock.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using Phase = AdjustmentPhase;
using Kind = RuleAdjustment::Kind;

const Id GUARD_FILLER("test.talent.guard");

// The player holding the talents, in battle against the harness's enemy, with
// fillers that raise the guard count.
// Stats a test holds at fixed values, whatever the build adds (overrides).
struct Pins {
  // An empty map leaves that actor unpinned: the constructor acquires the pinning talent only when
  // the map holds something.
  StatMap player;
  StatMap enemy;
};

// Setup order matters here. Scripted content is registered first, then starting stats are set,
// then the battle begins, and only then are fillers, talents and pins acquired. The talents under
// test therefore join a battle that is already running, and a test that needs the battle's opening
// fact has to tell it itself.
struct Holder {
  explicit Holder(std::vector<Id> talents, StatMap stats = {}, int guards = 0, Pins pins = {},
                  const std::function<void(fixtures::EngineFixture&)>& prepare = nullptr) {
    // Runs before anything is acquired, because the talents list may name ids that only this
    // callback registers, as the T389 test does with its share talent.
    if (prepare) prepare(h.fixture());
    const std::vector<Id> held = h.fillers(Id("guard"), size_t(guards), GUARD_FILLER.str());
    // Registers a talent whose modifiers override each listed stat. The inner lambda copies the
    // map, since the engine calls it long after this helper has returned. Overrides, unlike base
    // values, also hold against what the tested talents add to the same stats.
    const auto pinned = [this](const char* id, const StatMap& values) {
      h.fixture().scripted(Id(id)).on_modifiers = [values](const ModifierContext&) {
        std::vector<ValueModifier> out;
        for (const auto& [stat, value] : values) out.push_back(ValueModifier::override(stat, value));
        return out;
      };
      return Id(id);
    };
    const Id player_pins = pinned("test.talent.player_pins", pins.player);
    const Id enemy_pins = pinned("test.talent.enemy_pins", pins.enemy);
    // Leaves room for the fillers and talents together. It is set before the loop over stats, so a
    // test may still pass its own talent_slots.
    h.player_stats.set("talent_slots", 99);
    for (const auto& [stat, value] : stats) h.player_stats.set(stat, value);
    h.battle();
    for (Id talent : held) h.acquire(talent);
    for (Id talent : talents) h.acquire(talent);
    if (!pins.player.empty()) h.acquire(player_pins);
    if (!pins.enemy.empty()) h.acquire(enemy_pins, ENEMY);
  }
  // Gives null when the player does not own the talent, which the tests of granted and removed
  // talents compare against.
  InstanceRef held(Id talent) { return h.engine().state.find_owned(PLAYER, talent); }
  // The talent must be held, since the instance is dereferenced unchecked. A key that is missing
  // or not a number reads as 0, so an expected 0 does not tell a counter that was reset from one
  // never written.
  double progress(Id talent, const char* key) {
    const Value* value = held(talent)->progress.find(Id(key));
    return value && value->is_number() ? value->as_real() : 0.0;
  }
  double stat(const char* name) { return h.stat(PLAYER, Id(name)); }
  // Writes the state directly, with no recovery or damage fact. That lets a test place HP
  // anywhere, even above the maximum, as the 1500 of 1000 case does.
  void set_hp(double hp) { h.engine().state.actor(PLAYER).hp = hp; }
  void set_mp(double mp) { h.engine().state.actor(PLAYER).mp = mp; }
  // Replaces the base value only, so what talents add still comes on top. The rebuild is what
  // makes the computed stats follow the new base before the next read.
  void base(Id actor, const char* name, double value) {
    h.engine().state.actor(actor).stats.base.set(Id(name), value);
    h.engine().rebuild();
  }
  // The HP recoveries the owner was asked to receive in the last command.
  std::vector<double> healed() {
    // Collects the requested amount, not the amount that fitted, so a recovery at full HP still
    // shows its computed size. Filtering on resource and target keeps MP recoveries and healing of
    // the enemy out.
    std::vector<double> amounts;
    for (const FactRef& fact : h.facts(GameFact::RESOURCE_RECOVERED))
      if (fact->data.at("resource") == Value("hp") && fact->data.at("target_id") == Value(PLAYER))
        amounts.push_back(fact->data.at("requested").as_real());
    return amounts;
  }
  // Tells the fact alone, without running a spin as h.spin() does, so no landing or enemy action
  // interferes with the counts.
  void spin_ended(Id actor = PLAYER) { h.tell(GameFact::SPIN_ENDED, Dict{{"actor_id", actor}}); }
  void advanced() { h.tell(GameFact::ADVANCED, Dict{}); }
  // Announces a hit without making an attack, so hp_loss reaches the listeners exactly as the test
  // states it, with no armor, block or damage bonus in between.
  void damage_dealt(Id from, Id to, double hp_loss, const char* delivery = "direct") {
    h.tell(GameFact::DAMAGE_DEALT,
           Dict{{"actor_id", from}, {"target_id", to}, {"delivery", delivery}, {"hp_loss", hp_loss}});
  }
  // Asks for the proposals without carrying out the action, so a test can look at each adjustment
  // singly instead of at the combined result.
  RuleAdjustments before(Phase phase, const Query& query, double amount = 100) {
    return h.engine().before(PLAYER, phase, query, amount);
  }
  ContentHarness h;
};

// Keeps the order in which the rules proposed. Only the modifier's amount is read, so a test that
// cares about the kind or the efficiency has to look at the proposal itself.
std::vector<double> amounts(const RuleAdjustments& proposals) {
  std::vector<double> out;
  for (const RuleAdjustment& proposal : proposals) out.push_back(proposal.modifier.amount);
  return out;
}

// A recovery costs 2000 stored damage and happens at most once a spin. The steps share one holder,
// so each stored value builds on the one before: 5000 - 2000 = 3000, then 3010, then 3010 - 2000 =
// 1010 after the new spin, then 1010 + 900 = 1910.
TEST(GuardRare, T22StoresDamageTakenAndRecoversOncePerSpin) {
  // Armor 30 of its own: each recovery is 3 × 30 + 600 = 690.
  Holder holder({Id("T22")}, {{"hp_max", 100000}});
  holder.set_hp(10000);
  struct Step {
    const char* name;
    Id from;
    Id to;
    double hp_loss;
    bool spin_first;
    std::vector<double> healed;
    double stored;
  };
  // The fourth step deals 0 damage and still recovers, because the 3010 stored earlier is enough;
  // the damage fact is only the occasion. The last step's damage comes from the player itself, so
  // what counts is who is hit, not who hits.
  const Step steps[] = {
      {"5000 taken: one recovery, whatever the excess", ENEMY, PLAYER, 5000, false, {690}, 3000},
      {"the same spin: stored, no second recovery", ENEMY, PLAYER, 10, false, {}, 3010},
      {"damage the owner deals counts nothing", PLAYER, ENEMY, 5000, false, {}, 3010},
      {"a later spin: the next damage recovers", ENEMY, PLAYER, 0, true, {690}, 1010},
      {"below 2000 again: stored only", PLAYER, PLAYER, 900, false, {}, 1910},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // A full spin lifts the once per spin limit. T22 also heals at the end of a spin, but that
    // does not reach the expectation below, since healed() sees only the last command, which is
    // the damage.
    if (step.spin_first) holder.h.spin();
    holder.damage_dealt(step.from, step.to, step.hp_loss);
    EXPECT_EQ(holder.healed(), step.healed);
    EXPECT_DOUBLE_EQ(holder.progress(Id("T22"), "damage"), step.stored);
    // Checked after every step, so the stored damage is carried through a checkpoint both with
    // this spin's recovery used and with it still open.
    EXPECT_TRUE(checkpoint_round_trips(holder.h.engine()));
  }
}

// Each point of armor is worth 1.2% damage: 30 × 1.2% = 36%, and with 50 more, 80 × 1.2% = 96%.
// True damage takes no share of it.
TEST(GuardRare, T22TurnsArmorIntoPhysicalAndMagicalDamage) {
  using Type = AttackRequest::DamageType;
  struct Case {
    const char* name;
    double armor;  // base, beside its own 30
    Type type;
    double dealt;
  };
  const Case cases[] = {
      {"physical at 30 armor: +36%", 0, Type::PHYSICAL, 136},
      {"magical at 30 armor: +36%", 0, Type::MAGICAL, 136},
      {"true damage: unchanged", 0, Type::TRUE_DAMAGE, 100},
      {"armor read live: 80 gives +96%", 50, Type::PHYSICAL, 196},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Holder holder({Id("T22")});
    holder.base(PLAYER, "armor", c.armor);
    AttackRequest hit = sure_attack(100);
    hit.damage_type = c.type;
    holder.h.attack(PLAYER, ENEMY, hit);
    const std::vector<double> hits = holder.h.hits_on(ENEMY);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0], c.dealt, 1e-9);
  }
}

// At 10% HP the missing share is 0.9, so 30 × (1 + 4 × 0.9) = 138. The share needs both guards:
// 1500 of 1000 HP would give -0.5 and a recovery of -30, and 0 of 0 would give NaN. In all of
// these cases the share has to come out as 0, which leaves the plain 30.
TEST(GuardRare, T22SpinRecoveryGrowsWithMissingHpAndNeverTurnsNaN) {
  struct Case {
    const char* name;
    double hp_max;
    double hp;
    double healed;  // armor 30 × (1 + 4 × missing share)
  };
  const Case cases[] = {
      {"full HP: armor × 1", 1000, 1000, 30},  {"half HP: armor × 3", 1000, 500, 90},
      {"10% HP: armor × 4.6", 1000, 100, 138}, {"above the maximum: nothing missing", 1000, 1500, 30},
      {"a maximum of 0: no share", 0, 0, 30},  {"a negative maximum: no share", -100, 0, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Holder holder({Id("T22")});
    holder.base(PLAYER, "hp_max", c.hp_max);
    // HP is written after the maximum, so the case's value stands whatever the rebuild does with
    // it.
    holder.set_hp(c.hp);
    holder.spin_ended();
    const std::vector<double> healed = holder.healed();
    ASSERT_EQ(healed.size(), 1u);
    EXPECT_NEAR(healed[0], c.healed, 1e-9);
    // The enemy's spin heals nothing.
    holder.spin_ended(ENEMY);
    EXPECT_TRUE(holder.healed().empty());
  }
}

// hp_max has to stay first: seven_at gives its separate value to the first entry, and the boss
// test uses that to pin the HP maximum apart from the other six.
const char* const SEVEN[] = {"hp_max", "mp_max", "atk", "armor", "strength", "agility", "intelligence"};

// The seven stats all at value, but for the first of them at first.
StatMap seven_at(double value, double first) {
  StatMap out;
  // The map is empty only on the first pass, which is how the first stat is told from the rest.
  for (const char* stat : SEVEN) out.set(Id(stat), out.empty() ? first : value);
  return out;
}

// H counts the stats in which the owner stands above the enemy, each worth 0.05: three of them
// give 0.15. Stats below are not subtracted, as the first case has four of them. The penalty of
// 0.5 needs all seven strictly below, so a single equal stat is enough to avoid it, and holding
// T23 removes it.
TEST(GuardRare, T24WeighsSevenStatsAgainstTheEnemy) {
  const Query dealt{{"actor_id", PLAYER}, {"target_id", ENEMY}, {"delivery", "direct"}};
  const Query taken{{"actor_id", ENEMY}, {"target_id", PLAYER}, {"delivery", "direct"}};
  StatMap three_above = seven_at(1000, 1000);
  // With the owner pinned at 100, an enemy value of 10 puts the owner above in these three and
  // below in the four left at 1000.
  for (const char* stat : {"strength", "agility", "intelligence"}) three_above.set(Id(stat), 10);
  struct Case {
    const char* name;
    StatMap enemy;  // the owner's seven stand at 100
    bool titan;
    double dealt;
    double taken;
  };
  const Case cases[] = {
      {"H = 3: +15% final damage dealt, +0.15 blocks taken", three_above, false, 0.15, 0.15},
      {"all seven below: blocks lowered by 0.5", seven_at(1000, 1000), false, 0, -0.5},
      {"all seven below with T23: no penalty", seven_at(1000, 1000), true, 0, 0},
      {"one equal, six below: no penalty", seven_at(1000, 100), false, 0, 0},
      {"all equal: nothing", seven_at(100, 100), false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both sides are pinned because T24 and T23 change some of these stats themselves, which would
    // shift the comparison the case describes.
    Holder holder(c.titan ? std::vector<Id>{Id("T24"), Id("T23")} : std::vector<Id>{Id("T24")}, {}, 0,
                  {.player = seven_at(100, 100), .enemy = c.enemy});
    const std::vector<double> dealing = amounts(holder.before(Phase::DAMAGE, dealt));
    // One proposal is expected even when its amount is 0, so a stat comparison that yields nothing
    // still shows as a 0 and not as an empty list.
    ASSERT_EQ(dealing.size(), 1u);
    EXPECT_NEAR(dealing[0], c.dealt, 1e-12);
    const std::vector<double> blocks = amounts(holder.before(Phase::DAMAGE, taken));
    // One proposal for each of the two blocks, with equal amounts. A third one joins them only
    // against a stage boss.
    ASSERT_EQ(blocks.size(), 2u);
    for (double block : blocks) EXPECT_NEAR(block, c.taken, 1e-12);
  }
}

// The increase is three times the missing share: at 250 of 1000 HP, 3 × 0.75 = 2.25. A boss with
// nothing missing or with a maximum of 0 or less still yields the third proposal, at 0, while a
// common enemy or a held T23 yields no third proposal at all.
TEST(GuardRare, T24RaisesABossDamageByTheMissingHpUnlessT23IsHeld) {
  const Query taken{{"actor_id", ENEMY}, {"target_id", PLAYER}, {"delivery", "direct"}};
  struct Case {
    const char* name;
    bool boss;
    bool titan;
    double hp_max;
    double hp;
    std::vector<double> proposals;  // the two blocks, then the damage-taken increase
  };
  const Case cases[] = {
      {"boss at 25% HP", true, false, 1000, 250, {0, 0, 2.25}},
      {"boss at full HP", true, false, 1000, 1000, {0, 0, 0}},
      {"boss, a maximum of 0", true, false, 0, 0, {0, 0, 0}},
      {"boss, a negative maximum", true, false, -50, 0, {0, 0, 0}},
      {"not a boss", false, false, 1000, 250, {0, 0}},
      {"boss with T23", true, true, 1000, 250, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every stat equal to the enemy's: neither above nor below.
    Holder holder(c.titan ? std::vector<Id>{Id("T24"), Id("T23")} : std::vector<Id>{Id("T24")}, {}, 0,
                  {.player = seven_at(100, c.hp_max), .enemy = seven_at(100, c.hp_max)});
    // Set on the running battle, after the constructor has started it and before the rule is
    // asked.
    holder.h.engine().state.battle.is_stage_boss = c.boss;
    holder.set_hp(c.hp);
    const std::vector<double> got = amounts(holder.before(Phase::DAMAGE, taken));
    // Stops the case on a wrong count, since the loop below indexes both vectors with the same i.
    ASSERT_EQ(got.size(), c.proposals.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.proposals[i], 1e-12);
  }
}

// A09 comes with T24 without being acquired itself, and removing T24's instance has to take it
// away again.
TEST(GuardRare, T24GrantsA09OnlyWhileHeld) {
  Holder holder({Id("T24")});
  EXPECT_NE(holder.held(Id("A09")), nullptr);
  holder.h.run({RuleEffect::remove(holder.held(Id("T24"))->uid)});
  EXPECT_EQ(holder.held(Id("A09")), nullptr);
}

// The spin recovery is 15 × C, and C is the two fillers and T146 itself: 15 × 3 = 45. The
// regeneration comes from the owner's direct hits and then waits six spins.
TEST(GuardRare, T146HealsEachSpinAndRegeneratesAfterADirectHitEverySixSpins) {
  Holder holder({Id("T146")}, {}, 2);  // C = 3: 45 HP a spin
  holder.spin_ended();
  EXPECT_EQ(holder.healed(), (std::vector<double>{45}));
  const Id regeneration("status.talent.raphael_regeneration");
  // Looks for the application among the last command's facts and not for the status on the player,
  // because a regeneration still running from an earlier hit would hide whether this hit applied
  // it anew.
  const auto applied = [&holder, &regeneration] {
    for (const FactRef& fact : holder.h.facts(GameFact::STATUS_APPLIED))
      if (fact->data.at("status_id") == Value(regeneration)) return true;
    return false;
  };
  // Additional damage and damage taken must neither apply the regeneration nor use up its wait;
  // otherwise the direct hit that follows would be refused.
  holder.damage_dealt(PLAYER, ENEMY, 10, "additional");
  EXPECT_FALSE(applied());
  holder.damage_dealt(ENEMY, PLAYER, 10);
  EXPECT_FALSE(applied());
  holder.damage_dealt(PLAYER, ENEMY, 10);
  EXPECT_TRUE(applied());
  EXPECT_TRUE(checkpoint_round_trips(holder.h.engine()));
  // Hits on spins 1 to 5 are refused and must not restart the wait, or the sixth would be refused
  // too.
  for (int spin = 1; spin <= 6; ++spin) {
    SCOPED_TRACE(spin);
    holder.h.spin();
    holder.damage_dealt(PLAYER, ENEMY, 10);
    EXPECT_EQ(applied(), spin == 6);
  }
}

// The enemy's spin in between does not count, so the counter stands at 2 when the battle is won.
// It is kept through the rematch, and the first spin there is the third: it heals and sets the
// counter back to 0.
TEST(GuardRare, T148HealsEveryThirdSpinOfTheOwnerAcrossBattles) {
  // 3 × (100 + 50 + 50) = 600 at each third spin.
  Holder holder({Id("T148")}, {{"strength", 100}, {"agility", 50}, {"intelligence", 50}});
  holder.spin_ended();
  holder.spin_ended(ENEMY);
  holder.spin_ended();
  EXPECT_DOUBLE_EQ(holder.progress(Id("T148"), "spins"), 2);
  EXPECT_TRUE(holder.healed().empty());
  holder.h.win();
  holder.h.rematch();
  holder.spin_ended();
  EXPECT_EQ(holder.healed(), (std::vector<double>{600}));
  EXPECT_DOUBLE_EQ(holder.progress(Id("T148"), "spins"), 0);
}

TEST(GuardRare, T215ArmorFromDefenseReplacesItsAmountAndT287LeavesItUndoubled) {
  Holder holder({Id("T215"), Id("T287")}, {{"strength", 400}});
  const Id lion("status.talent.lion_armor");
  const auto used = [&holder](Id actor, const char* category) {
    holder.h.tell(GameFact::ACTION_USED, Dict{{"actor_id", actor}, {"action_category", category}});
  };
  // Neither the owner's attack nor the enemy's defense may give the status; both conditions are
  // tried before the real one.
  used(PLAYER, "attack");
  used(ENEMY, "defense");
  EXPECT_EQ(holder.h.status(PLAYER, lion), nullptr);
  const double armor = holder.stat("armor");
  used(PLAYER, "defense");
  ASSERT_NE(holder.h.status(PLAYER, lion), nullptr);
  // 30 + strength / 20, strength read as it stands.
  const double expected = 30 + holder.stat("strength") / 20;
  // At a strength of 400 the status is worth 30 + 400 / 20 = 50 armor. The second defense has to
  // leave this sum unchanged, where stacking would add another 50.
  EXPECT_DOUBLE_EQ(holder.stat("armor"), armor + expected);
  used(PLAYER, "defense");
  EXPECT_EQ(holder.h.statuses(PLAYER, lion).size(), 1u);
  EXPECT_DOUBLE_EQ(holder.stat("armor"), armor + expected);
  // The armor status lasts to the end of the next enemy action, not two.
  holder.h.spin();
  EXPECT_EQ(holder.h.status(PLAYER, lion), nullptr);
}

// The sixth advance adds 20 regeneration and returns the step counter to 0. The attributes gain
// 0.1% of hp_max for each point of C_blood, so 5000 × 0.001 × 1 = 5.
TEST(GuardRare, T216GrowsRegenerationEverySixthAdvanceAndAttributesAtEachEnemyActionEnd) {
  Holder holder({Id("T216")}, {{"hp_max", 5000}, {"hp_regeneration", 0}});
  const double regeneration = holder.stat("hp_regeneration");
  for (int step = 1; step <= 6; ++step) holder.advanced();
  EXPECT_DOUBLE_EQ(holder.stat("hp_regeneration"), regeneration + 20);
  EXPECT_DOUBLE_EQ(holder.progress(Id("T216"), "steps"), 0);
  // C_blood = 1 (itself), hp_max 5000: each primary attribute +5, in order.
  holder.h.tell(GameFact::ENEMY_ACTION_ENDED, Dict{{"actor_id", ENEMY}});
  // The names are gathered in the order the facts were told, so the order of the growths is fixed
  // as well. All three amounts are 5: the strength gained first does not feed into the two after
  // it.
  std::vector<std::string> order;
  for (const FactRef& fact : holder.h.facts(GameFact::STAT_GAINED)) {
    order.push_back(fact->data.at("stat").as_string());
    EXPECT_DOUBLE_EQ(fact->data.at("amount").as_real(), 5);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"strength", "agility", "intelligence"}));
}

// Measured as a difference, because T217 already adds to armor_growth while it is held. Two clears
// give 1 each.
TEST(GuardRare, T217GrowsArmorGrowthAtEveryStageClearForGood) {
  Holder holder({Id("T217")});
  const double growth = holder.stat("armor_growth");
  holder.h.tell(GameFact::STAGE_CLEARED, Dict{});
  holder.h.tell(GameFact::STAGE_CLEARED, Dict{});
  EXPECT_DOUBLE_EQ(holder.stat("armor_growth"), growth + 2);
}

// Gathering and spending run on separate rhythms over the same advances, and each memory spent
// grows hp_max by 600. At advance 5 there is nothing to spend, so nothing grows.
TEST(GuardRare, T245GathersMemoryEverySixthAdvanceAndSpendsItEveryFifth) {
  Holder holder({Id("T245")});
  const double hp_max = holder.stat("hp_max");
  struct After {
    int advance;
    double memory;
    double grown;  // hp_max grown so far
  };
  // Advance 30 is a multiple of both 6 and 5 and fixes the order: the memory is gathered first and
  // spent at once, giving 0 left and 2400 + 600 = 3000. Spending first would leave 1 memory and
  // 2400.
  const After checks[] = {{5, 0, 0},     {6, 1, 0},     {10, 0, 600},  {12, 1, 600},  {15, 0, 1200},
                          {18, 1, 1200}, {20, 0, 1800}, {24, 1, 1800}, {25, 0, 2400}, {30, 0, 3000}};
  // Declared outside the loop, so each check continues from the advances already made instead of
  // starting over.
  int advance = 0;
  for (const After& check : checks) {
    SCOPED_TRACE(check.advance);
    while (advance < check.advance) {
      holder.advanced();
      ++advance;
    }
    EXPECT_DOUBLE_EQ(holder.progress(Id("T245"), "memory"), check.memory);
    EXPECT_DOUBLE_EQ(holder.stat("hp_max"), hp_max + check.grown);
  }
  EXPECT_TRUE(checkpoint_round_trips(holder.h.engine()));
}

// All conditions have to hold together: a defense action, the enemy action clock, a duration of
// exactly 1, and a second category beside defensive. Each refused case breaks one of them, apart
// from the last, which has no categories at all.
TEST(GuardRare, T287DoublesOnlyOneActionDefensiveStatusesOfDefenseActions) {
  Holder holder({Id("T287")});
  const int64_t enemy_action = static_cast<int64_t>(GameClock::Unit::ENEMY_ACTION);
  const auto query = [](const char* category, int64_t unit, Array categories) {
    return Query{{"actor_id", PLAYER},
                 {"target_id", PLAYER},
                 {"action_category", category},
                 {"clock_unit", unit},
                 {"status_categories", Value(std::move(categories))}};
  };
  struct Case {
    const char* name;
    Query query;
    double duration;
    bool doubled;
  };
  const Case cases[] = {
      {"a guard of a defense action", query("defense", enemy_action, {"defensive", "fixed_block"}), 1, true},
      {"a ratio guard", query("defense", enemy_action, {"defensive", "ratio_block"}), 1, true},
      {"an attack action's", query("attack", enemy_action, {"defensive", "fixed_block"}), 1, false},
      {"lasting 2", query("defense", enemy_action, {"defensive", "armor"}), 2, false},
      {"on the spin clock", query("defense", 0, {"defensive", "armor"}), 1, false},
      {"defensive alone", query("defense", enemy_action, {"defensive"}), 1, false},
      {"no categories", query("defense", enemy_action, {}), 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RuleAdjustments proposals = holder.before(Phase::STATUS_DURATION, c.query, c.duration);
    ASSERT_EQ(proposals.size(), c.doubled ? 1u : 0u);
    if (c.doubled) {
      EXPECT_EQ(proposals[0].kind, Kind::DURATION_FACTOR);
      EXPECT_DOUBLE_EQ(proposals[0].efficiency, 2);
    }
  }
}

// The guard normally ends with the enemy's next action. Doubled, it outlasts the first one and is
// gone after the second.
TEST(GuardRare, T287KeepsTheGuardOfA08ThroughTheFirstEnemyActionEnd) {
  const Id guard("status.action.guard");
  for (bool held : {false, true}) {
    SCOPED_TRACE(held ? "with T287" : "without");
    Holder holder(held ? std::vector<Id>{Id("T287")} : std::vector<Id>{});
    holder.h.land(Id("A08"));
    holder.h.spin();  // A08, then the enemy's action ends
    // Without T287 the guard has already ended when the spin returns, so its absence alone could
    // also mean that it was never given. The fact of its application settles that.
    bool applied = false;
    for (const FactRef& fact : holder.h.facts(GameFact::STATUS_APPLIED))
      applied = applied || fact->data.at("status_id") == Value(guard);
    EXPECT_TRUE(applied);
    EXPECT_EQ(holder.h.status(PLAYER, guard) != nullptr, held);
    // Waiting keeps the second spin from landing on A08 again and renewing the guard.
    holder.h.land(ContentHarness::WAIT);
    holder.h.spin();
    EXPECT_EQ(holder.h.status(PLAYER, guard), nullptr);
  }
}

// Agility is 300 + 30 for each memory: 330 at 1 and 420 at 4, the six advances having added 3.
TEST(GuardRare, T255StartsFromItsRecipeMemoryAndAddsDamageByHpButNotToItself) {
  Holder holder({Id("T255")}, {{"hp_max", 10000}, {"strength_growth", 0}});
  // Writes the memory straight into the instance's progress, in place of making the talent through
  // its recipe.
  holder.h.run({RuleEffect::progress(holder.held(Id("T255"))->uid, Id("memory"), Value(1.0))});
  EXPECT_DOUBLE_EQ(holder.stat("hp_max_growth"), 502);
  EXPECT_DOUBLE_EQ(holder.stat("agility"), 330);
  for (int step = 1; step <= 6; ++step) holder.advanced();
  EXPECT_DOUBLE_EQ(holder.progress(Id("T255"), "memory"), 4);
  EXPECT_DOUBLE_EQ(holder.stat("agility"), 300 + 30 * 4);
  // C = 1: hp_max × 2 × 1% of additional physical damage, once.
  const double hp_max = holder.stat("hp_max");
  holder.damage_dealt(PLAYER, ENEMY, 50);
  // Comparing the whole list also shows that the additional hit sets off no further one, as that
  // would appear as a second entry.
  EXPECT_EQ(holder.h.hits_on(ENEMY), (std::vector<double>{hp_max * 0.02}));
  holder.damage_dealt(ENEMY, PLAYER, 50);
  EXPECT_TRUE(holder.h.hits_on(ENEMY).empty());
  EXPECT_TRUE(checkpoint_round_trips(holder.h.engine()));
}

// Each MP pays for 2 damage of a direct hit that would kill, and for the whole hit, not just the
// part beyond the HP left. Of 1000 damage, 300 MP cover 600 and 400 go through, while 500 MP cover
// all of it. At 399 damage against 400 HP the hit is not lethal and costs no MP. In the additional
// case HP falls to -600, so the loss is the full 1000.
TEST(GuardRare, T255SpendsMpAgainstALethalDirectHit) {
  struct Case {
    const char* name;
    double damage;
    double hp;
    double mp;
    const char* delivery;
    double mp_left;
    double hp_lost;
  };
  const Case cases[] = {
      {"too little MP: 300 pays for 600", 1000, 400, 300, "direct", 0, 400},
      {"enough MP: nothing dealt", 1000, 400, 500, "direct", 0, 0},
      {"not lethal: no MP", 399, 400, 500, "direct", 500, 399},
      {"additional damage never uses it: all of it is dealt", 1000, 400, 500, "additional", 500, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The high maximums keep the HP and MP written below well within range.
    Holder holder({Id("T255")}, {{"hp_max", 100000}, {"mp_max", 100000}});
    holder.set_hp(c.hp);
    holder.set_mp(c.mp);
    // True damage: no armor or block of the owner's attributes lowers it.
    AttackRequest hit = sure_attack(c.damage, c.delivery);
    hit.damage_type = AttackRequest::DamageType::TRUE_DAMAGE;
    holder.h.attack(ENEMY, PLAYER, hit);
    EXPECT_DOUBLE_EQ(holder.h.mp(PLAYER), c.mp_left);
    EXPECT_DOUBLE_EQ(c.hp - holder.h.hp(PLAYER), c.hp_lost);
  }
}

TEST(GuardRare, T389ShieldsDoubleEachRoundAndEveryPrimaryGrowthGrowsAllThree) {
  // Another source's share, which the synchronisation overrides.
  Holder holder({Id("T389"), Id("test.talent.share")}, {{"hp_max", 1000}}, 0, {},
                [](fixtures::EngineFixture& f) {
                  // Registered here because the constructor acquires this talent by its id. The
                  // growths of exactly 10 checked further down show that its 0.2 had no effect.
                  f.scripted(Id("test.talent.share"), {}, {Phase::PRIMARY_GROWTH}).on_before =
                      [](Phase, const AdjustmentContext&) {
                        return RuleAdjustments{RuleAdjustment::primary_growth_share(Id("agility"), 0.2)};
                      };
                });
  // The talents were acquired after the battle had begun, so the start is told once more for T389
  // to give its shield.
  holder.h.tell(GameFact::BATTLE_STARTED, Dict{});
  const Id shield("status.common.damage_shield");
  const auto remaining = [&holder, &shield] {
    const EffectInstance* status = holder.h.status(PLAYER, shield);
    // A missing shield reads as -1, which can be taken neither for a shield used up to 0 nor for
    // one of hp_max.
    return status ? status->progress.at("remaining").as_real() : -1.0;
  };
  EXPECT_DOUBLE_EQ(remaining(), holder.stat("hp_max"));
  const double start = remaining();
  holder.h.tell(GameFact::BATTLE_ROUND_ENDED, Dict{});
  holder.h.tell(GameFact::BATTLE_ROUND_ENDED, Dict{});
  EXPECT_DOUBLE_EQ(remaining(), start * 4);

  // Each primary attribute grows by g, the grown one first.
  EffectRef growth = RuleEffect::grow(Id("agility"), 10);
  growth->actor_id = PLAYER;
  holder.h.run({growth});
  std::vector<std::string> order;
  for (const FactRef& fact : holder.h.facts(GameFact::STAT_GAINED)) {
    order.push_back(fact->data.at("stat").as_string());
    EXPECT_DOUBLE_EQ(fact->data.at("amount").as_real(), 10);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"agility", "strength", "intelligence"}));
  // A growth of 0 or of a growth stat is not synchronised.
  EffectRef other = RuleEffect::grow(Id("strength_growth"), 3);
  other->actor_id = PLAYER;
  holder.h.run({other});
  // Only strength_growth itself grows; synchronising it would have told three facts.
  EXPECT_EQ(holder.h.facts(GameFact::STAT_GAINED).size(), 1u);
}

// Each of the three growths reaches all three attributes, so 3 × 3 = 9 facts and 3 × x for each
// attribute. More than 9 would mean that a synchronised growth was synchronised again. hp_max is
// read before the fact, as all three growths use the value from then.
TEST(GuardRare, T389SynchronisesEachOfT216sThreeGrowths) {
  // C_blood = 1: three growths of x = hp_max × 0.1%, each given to all three.
  Holder holder({Id("T216"), Id("T389")});
  const double x = holder.stat("hp_max") * 0.001;
  const double before[] = {holder.stat("strength"), holder.stat("agility"), holder.stat("intelligence")};
  holder.h.tell(GameFact::ENEMY_ACTION_ENDED, Dict{{"actor_id", ENEMY}});
  EXPECT_EQ(holder.h.facts(GameFact::STAT_GAINED).size(), 9u);
  EXPECT_DOUBLE_EQ(holder.stat("strength"), before[0] + 3 * x);
  EXPECT_DOUBLE_EQ(holder.stat("agility"), before[1] + 3 * x);
  EXPECT_DOUBLE_EQ(holder.stat("intelligence"), before[2] + 3 * x);
}

// An empty status or a null grown skips the checks that belong to it, so one loop serves both
// kinds of talent.
TEST(GuardRare, RemovalTakesBoundStatusesAwayAndLeavesPermanentGrowth) {
  struct Case {
    Id talent;
    Id fact;
    Dict data;
    Id status;          // bound to the talent, gone with it
    const char* grown;  // a permanent growth that stays
  };
  const Case cases[] = {
      {Id("T215"), GameFact::ACTION_USED, Dict{{"actor_id", PLAYER}, {"action_category", "defense"}},
       Id("status.talent.lion_armor"), nullptr},
      {Id("T146"), GameFact::DAMAGE_DEALT,
       Dict{{"actor_id", PLAYER}, {"target_id", ENEMY}, {"delivery", "direct"}, {"hp_loss", 10}},
       Id("status.talent.raphael_regeneration"), nullptr},
      {Id("T217"), GameFact::STAGE_CLEARED, Dict{}, Id(), "armor_growth"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.talent.str());
    Holder holder({c.talent});
    // Read while the talent is held, so it already includes what the talent adds by its presence.
    const double untouched = c.grown ? holder.stat(c.grown) : 0;
    holder.h.tell(c.fact, c.data);
    if (!c.status.empty()) {
      EXPECT_NE(holder.h.status(PLAYER, c.status), nullptr);
    }
    const double grown = c.grown ? holder.stat(c.grown) : 0;
    holder.h.run({RuleEffect::remove(holder.held(c.talent)->uid)});
    if (!c.status.empty()) {
      EXPECT_EQ(holder.h.status(PLAYER, c.status), nullptr);
    }
    // T217's term of the knowledge count (1, itself) leaves and its growth of 1 stays.
    if (c.grown) {
      // With b as the armor_growth without T217, the stat is b + 1 while it is held, b + 2 after
      // the clear and b + 1 once it is removed. Coming back to the first reading therefore means
      // that the permanent 1 is still there.
      EXPECT_DOUBLE_EQ(grown, untouched + 1);
      EXPECT_DOUBLE_EQ(holder.stat(c.grown), untouched);
    }
  }
}

// The share is 1% × (1 + C), and C is the nine fillers and T23 itself: 1% × 11 = 11%.
TEST(GuardRare, T23CompoundsTheAttributesEachSpinAndTurnsGrowthIntoBlocks) {
  // C = 10 with nine fillers: each spin adds 11% of each attribute's current value.
  Holder holder({Id("T23")},
                {{"strength", 1000},
                 {"agility", 0},
                 {"intelligence", 0},
                 {"strength_growth", 0},
                 {"agility_growth", 0},
                 {"intelligence_growth", 0}},
                9);
  // Growths 72 × 10 each: 2160 summed, +21.6 on both ratio blocks.
  EXPECT_DOUBLE_EQ(holder.stat("agility_growth"), 720);
  // The ratio is 1% of the summed growths: 2160 × 0.01 = 21.6.
  EXPECT_NEAR(holder.stat("physical_block_ratio"), 21.6, 1e-9);
  const double strength = holder.stat("strength");
  holder.spin_ended();
  EXPECT_NEAR(holder.stat("strength"), strength * 1.11, 1e-6);
  holder.spin_ended();
  // The second spin works on the value already raised, giving a factor of 1.2321 and not the 1.22
  // of two equal additions.
  EXPECT_NEAR(holder.stat("strength"), strength * 1.11 * 1.11, 1e-6);
  holder.h.win();
  // The gains last only for the battle, so the win has to bring strength back to exactly the value
  // read before the first spin.
  EXPECT_DOUBLE_EQ(holder.stat("strength"), strength);
}

// An attribute below 0 is not compounded: its share would drive it, and the
// HP maximum that strength yields, further down every spin without end.
TEST(GuardRare, T23LeavesAnAttributeBelowZeroWhereItIs) {
  Holder holder({Id("T23")},
                {{"strength", -1000},
                 {"agility", 1000},
                 {"intelligence", 0},
                 {"strength_growth", 0},
                 {"agility_growth", 0},
                 {"intelligence_growth", 0}},
                9);
  const double strength = holder.stat("strength"), agility = holder.stat("agility");
  const double hp_max = holder.stat("hp_max");
  // T23 adds to the attributes itself; if that lifted strength to 0 or above, the rest of the test
  // would prove nothing.
  ASSERT_LT(strength, 0);
  for (int spin = 0; spin < 20; ++spin) holder.spin_ended();
  EXPECT_DOUBLE_EQ(holder.stat("strength"), strength);
  // The maximum may rise but must not fall.
  EXPECT_GE(holder.stat("hp_max"), hp_max);
  // The rule holds for each attribute alone: agility keeps compounding while strength stands
  // still. Twenty spins multiply it by about 8.06, so the tolerance is scaled to the expected
  // value.
  EXPECT_NEAR(holder.stat("agility"), agility * std::pow(1.11, 20), 1e-6 * agility * std::pow(1.11, 20));
}

// The guard count's share in the titan's and the guardian's factors reads
// from their rows.
TEST(GuardRare, TheProductsFactorsByTheGuardCountShowInTheirLines) {
  ContentHarness h;
  h.start();
  const ContentRegistry& registry = h.engine().registry;
  // The third line of the text is compared whole, so rewording it means changing this test too.
  // Its formula, 1% × (1 + guard talents), is the one that gives 11% for ten talents in the
  // compounding test.
  EXPECT_EQ(registry.find(Id("T23"))->description_text.at(2),
            "3. 自身每转动一次，三围各获得当前值×1%×（1+守护天赋数）的加成，叠加到本场战斗结束。");
  EXPECT_EQ(
      registry.find(Id("T255"))->description_text.at(2),
      "3. 自身造成伤害使目标损失HP时，追加HP上限×1%×（1+守护天赋数）的物理伤害；这份追加伤害不会再次触发。");
}

}  // namespace
}  // namespace wf
