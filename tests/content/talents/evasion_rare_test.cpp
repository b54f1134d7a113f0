// The evasion family's rare talents: growth with a partner, growth and loss
// on missing and evading once a spin, the statuses, spins and counters an
// evade brings, replays of missed attacks, mana that guards and heals, and the
// count of evades that shortens cooldowns and turns the wheel once more.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "battle/action_cooldowns.h"
#include "content/kit/action_row.h"
#include "engine/actor_state.h"
#include "model/definitions/definition_table.h"
#include "model/records/build_snapshot.h"
#include "model/records/content_instance.h"
#include "model/records/game_fact.h"
#include "model/records/resource_request.h"
#include "model/records/rule_effect.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"
#include "support/rigged_rolls.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using Type = AttackRequest::DamageType;

// Its text is the prefix from which the harness names the evasion fillers.
const Id EVASION_FILLER("test.talent.evasion");
// Must stay equal to the id in the row below, or landing on it would look for an action that does
// not exist.
const Id SPELL("test.action.spell");

// A sure magical hit of a magic action, of the actor's ATK.
constexpr content::ActionRow SPELL_ROW{
    .id = "test.action.spell",
    .category = content::ActionRow::Category::MAGIC,
    .steps = {content::attack(Type::MAGICAL, content::stat::ATK * 1.0).keyed("hit").sure_hit()}};

// The player holding the talents, in battle against the harness's enemy,
// beside fillers that each add one to the evasion count.
struct Holder {
  // The enemy waits unless a test gives it other actions, so a spin brings no attacks that the
  // test did not ask for. Stats, enemy actions and the spell are put in before the battle starts,
  // and talents are acquired once it runs.
  explicit Holder(std::vector<Id> talents, StatMap stats = {}, int evasion = 0,
                  std::vector<Id> enemy_actions = {ContentHarness::WAIT}) {
    h.enemy_actions = std::move(enemy_actions);
    // Registered before the battle starts, so that the spell is known by the time a test lands the
    // wheel on it.
    h.fixture().content.add(DefinitionTable::make_row<content::RowAction>(SPELL_ROW, nullptr));
    const std::vector<Id> held = h.fillers(Id("evasion"), size_t(evasion), EVASION_FILLER.str());
    h.player_stats.set("talent_slots", 99);
    // These come after the slot count, so a test's own value is the one that stays.
    for (const auto& [stat, value] : stats) h.player_stats.set(stat, value);
    h.battle();
    for (Id talent : held) h.acquire(talent);
    for (Id talent : talents) h.acquire(talent);
  }
  InstanceRef held(Id talent) { return h.engine().state.find_owned(PLAYER, talent); }
  // The fallback is chosen by the caller, so a test can tell a missing key from a stored 0, as the
  // T36 test does with -1.
  double progress(Id talent, const char* key, double absent = 0) {
    const Value* value = held(talent)->progress.find(Id(key));
    return value && value->is_number() ? value->as_real() : absent;
  }
  double stat(const char* name) { return h.stat(PLAYER, Id(name)); }
  // Writes the base value of an actor already in battle, so the rebuild is needed before its stats
  // are read again.
  void enemy_stat(const char* name, double value) {
    h.engine().state.actor(ENEMY).stats.base.set(Id(name), value);
    h.engine().rebuild();
  }
  // Read from the compiled build, so it includes what talents add to the count beyond the talents
  // actually held.
  int64_t count(const char* tag) { return h.engine().build(PLAYER)->tag_counts.get(Id(tag)); }
  // Sends a real attack through the resolver, with its rolls, damage and replies, unlike the
  // helper below, which only tells the fact.
  void hit(Id from, Id to, double amount = 10, bool evadable = true, Type type = Type::PHYSICAL) {
    AttackRequest request(amount, type);
    request.can_evade = evadable;
    h.attack(from, to, request);
  }
  // A fact of an attack as the resolver publishes it.
  void resolved(Id from, Id to, bool evaded, const char* delivery = "direct") {
    h.tell(GameFact::ATTACK_RESOLVED, Dict{{"actor_id", from},
                                           {"target_id", to},
                                           {"delivery", delivery},
                                           {"attack_index", 0},
                                           {"hit", !evaded},
                                           {"evaded", evaded}});
  }
  void remove(Id talent) { h.run({RuleEffect::remove(held(talent)->uid)}); }
  // The player's spins in the latest run only. Spins of other actors end with the same fact and
  // are left out.
  size_t player_spins() {
    size_t spins = 0;
    for (const FactRef& fact : h.facts(GameFact::SPIN_ENDED)) spins += fact->subject.is_from(PLAYER) ? 1 : 0;
    return spins;
  }
  ContentHarness h;
};

TEST(EvasionRare, TermsFollowTheEvasionCountAndRemovalTakesThemAway) {
  struct Case {
    const char* name;
    Id talent;
    int evasion;  // fillers beside the talent
    const char* stat;
    double base;
    double value;
  };
  // The talent counts itself, so C(evasion) is the fillers plus one: T32 with two has 3, and 25% +
  // 15% makes 1.4. Flat terms come before percentages, as in (0 + 100) × 1.35 for T358.
  const Case cases[] = {
      {"T32: +(25% + 5% × 3) agility growth", Id("T32"), 2, "agility_growth", 10, 10 * 1.4},
      {"T165: +(25% + 5% × 2) intelligence growth, magic counts not", Id("T165"), 1, "intelligence_growth",
       10, 10 * 1.35},
      {"T149: +3 on each primary growth", Id("T149"), 0, "intelligence_growth", 1, 4},
      {"T223: +3 agility growth", Id("T223"), 0, "agility_growth", 1, 4},
      {"T224: evade chance", Id("T224"), 0, "evade_chance", 0, 0.12},
      {"T294: evade chance", Id("T294"), 0, "evade_chance", 0, 0.12},
      {"T358: (0 + 100) × 1.35 agility", Id("T358"), 0, "agility", 0, 135},
      {"T358: absolute reduction", Id("T358"), 0, "absolute_damage_reduction", 0, 0.15},
      {"T34: 300 + 60 × 2 on each attribute", Id("T34"), 1, "intelligence", 0, 420},
      {"T34: HP growth", Id("T34"), 0, "hp_max_growth", 0, 200},
      {"T35: double agility", Id("T35"), 0, "agility", 50, 100},
      {"T35: MP growth", Id("T35"), 0, "mp_max_growth", 0, 150},
      {"T174: double MP", Id("T174"), 0, "mp_max", 100, 200},
      {"T33: 300 + 120 × 3 on each attribute", Id("T33"), 2, "strength", 0, 660},
      {"T33: agility growth ×2.5", Id("T33"), 0, "agility_growth", 10, 25},
      {"T36: agility ×2.5", Id("T36"), 0, "agility", 40, 100},
      {"T36: absolute reduction", Id("T36"), 0, "absolute_damage_reduction", 0, 0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The base of the very stat that is read is set in each row, so the value after removal can be
    // compared with it exactly.
    Holder holder({c.talent}, {{c.stat, c.base}}, c.evasion);
    EXPECT_NEAR(holder.stat(c.stat), c.value, 1e-9);
    holder.remove(c.talent);
    EXPECT_NEAR(holder.stat(c.stat), c.base, 1e-9);
  }
}

TEST(EvasionRare, ConversionsReadAgilityAndEvadeChanceInWholeSteps) {
  struct Case {
    const char* name;
    Id talent;
    StatMap stats;
    const char* stat;
    double value;
  };
  // Whole steps only: 299 / 100 gives two steps of 3%, and 300 gives three. For T358, 250 gives
  // two steps of 1%; if its own terms counted, (250 + 100) × 1.35 = 472.5 would give four.
  const Case cases[] = {
      // The base agility only: T358's own terms do not count.
      {"T223: 299 base agility is two hundreds",
       Id("T223"),
       {{"agility", 299}, {"crit_chance", 0}},
       "crit_chance",
       0.06},
      {"T223: 300 is three", Id("T223"), {{"agility", 300}, {"crit_chance", 0}}, "crit_chance", 0.09},
      {"T358: 250 base agility",
       Id("T358"),
       {{"agility", 250}, {"evade_chance", 0}},
       "evade_chance",
       0.12 + 0.02},
      // Evade chance above 10 (1000%): +100% final damage for every full 1.0.
      {"T34: 10.99 adds nothing", Id("T34"), {{"evade_chance", 10.99}}, "damage", 0},
      {"T34: 11 adds one", Id("T34"), {{"evade_chance", 11}}, "damage", 1},
      {"T34: 13.5 adds three", Id("T34"), {{"evade_chance", 13.5}}, "damage", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Holder holder({c.talent}, c.stats);
    // The final-damage term is measured on a real hit instead of being read as a stat: three steps
    // turn 100 into 400.
    if (std::string(c.stat) == "damage") {
      // A sure hit of 100 with the final-damage increase.
      holder.h.attack(PLAYER, ENEMY, sure_attack(100));
      EXPECT_EQ(holder.h.hits_on(ENEMY), (std::vector<double>{100 * (1 + c.value)}));
    } else {
      EXPECT_NEAR(holder.stat(c.stat), c.value, 1e-9);
    }
  }
}

TEST(EvasionRare, T32AndT165CountOnlyBesideEachOther) {
  // Alone, the counters stay where they are.
  Holder alone({Id("T32"), Id("T165")}, {{"crit_multiplier", 1}, {"intelligence", 0}});
  // T32 was acquired with its partner and loses it here, so the condition has to be checked when
  // the fact comes and not once on acquisition.
  alone.remove(Id("T165"));
  // Six advances would complete a cycle if the partner were still held.
  for (int i = 0; i < 6; ++i) alone.h.tell(GameFact::ADVANCED, Dict{});
  // The key itself must be absent: not even a zero is written without the partner.
  EXPECT_FALSE(alone.held(Id("T32"))->progress.find(Id("steps")));
  EXPECT_DOUBLE_EQ(alone.stat("crit_multiplier"), 1);

  // A new holder, so nothing from the part without a partner carries over.
  Holder both({Id("T32"), Id("T165")}, {{"crit_multiplier", 1}, {"intelligence", 0}});
  struct Step {
    double steps;
    double multiplier;
  };
  // The fifth advance is a hair short; the sixth grows; the twelfth again.
  const Step steps[] = {{1, 1},    {2, 1},    {3, 1},    {4, 1},    {5, 1},    {0, 1.06},
                        {1, 1.06}, {2, 1.06}, {3, 1.06}, {4, 1.06}, {5, 1.06}, {0, 1.12}};
  // Both values are checked after each advance, so a growth that came one advance early or late
  // would be caught. Each crossing returns the count to 0 and adds 0.06.
  for (const Step& step : steps) {
    both.h.tell(GameFact::ADVANCED, Dict{});
    EXPECT_DOUBLE_EQ(both.progress(Id("T32"), "steps"), step.steps);
    EXPECT_NEAR(both.stat("crit_multiplier"), step.multiplier, 1e-9);
  }
  // Every second spin of anyone's grows intelligence by 10.
  for (const auto& [actor, spins, intelligence] :
       std::vector<std::tuple<Id, double, double>>{{PLAYER, 1, 0}, {ENEMY, 0, 10}, {PLAYER, 1, 10}}) {
    // The enemy's spin completes the pair that the player's began, and the third spin opens a new
    // pair without growth.
    both.h.tell(GameFact::SPIN_ENDED, Dict{{"actor_id", actor}});
    EXPECT_DOUBLE_EQ(both.progress(Id("T165"), "spins"), spins);
    EXPECT_DOUBLE_EQ(both.stat("intelligence"), intelligence);
  }
  EXPECT_TRUE(checkpoint_round_trips(both.h.engine()));
}

TEST(EvasionRare, T149GrowsOnAMissAndLosesOnAnEvadeEachOnceASpin) {
  struct Step {
    const char* name;
    Id from;
    Id to;
    bool evaded;
    const char* delivery;
    bool spin_first;
    double strength;  // after the step
  };
  // The steps run on one holder and build on each other. The miss and the evade keep separate
  // limits, so an evade still takes 10 in a spin whose miss was already used. After the spin, a
  // miss by an additional attack must not use up the limit, as the direct miss after it grows
  // again.
  const Step steps[] = {
      {"a hit that lands: nothing", PLAYER, ENEMY, false, "direct", false, 100},
      {"the owner's miss grows", PLAYER, ENEMY, true, "direct", false, 110},
      {"a second miss in the spin: nothing", PLAYER, ENEMY, true, "direct", false, 110},
      {"an evade loses, its own timer", ENEMY, PLAYER, true, "direct", false, 100},
      {"a second evade: nothing", ENEMY, PLAYER, true, "direct", false, 100},
      {"next spin: a miss that is not direct grows nothing", PLAYER, ENEMY, true, "additional", true, 100},
      {"a direct miss grows again", PLAYER, ENEMY, true, "direct", false, 110},
      {"an evade of any delivery loses", ENEMY, PLAYER, true, "counter", false, 100},
  };
  Holder holder({Id("T149")}, {{"strength", 100}, {"agility", 100}, {"intelligence", 100}});
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // A real spin is turned, since only that moves on the clock that the once-a-spin limits
    // follow.
    if (step.spin_first) holder.h.spin();
    holder.resolved(step.from, step.to, step.evaded, step.delivery);
    EXPECT_DOUBLE_EQ(holder.stat("strength"), step.strength);
    // Intelligence has to move in step with strength, as the gain and the loss apply to the
    // attributes together.
    EXPECT_DOUBLE_EQ(holder.stat("intelligence"), step.strength);
    // Checked after every step, so states with one limit used, with both used and with neither
    // used are all saved and loaded.
    EXPECT_TRUE(checkpoint_round_trips(holder.h.engine()));
  }
}

TEST(EvasionRare, T149AndT35MakeTheOwnersDirectAttacksMiss) {
  // A draw between 0.1 and 0.25: a miss at T35's 25%, and at T149's 10% only
  // for a draw below it; the enemy's own chance is 0.
  struct Case {
    const char* name;
    Id talent;
    Id from;
    double low, high;
    bool evaded;
  };
  // The range is the band the draw falls in: below 0.1 T149's chance applies, above it no longer.
  // The two enemy rows use a draw low enough for either talent, so only the direction can prevent
  // the miss.
  const Case cases[] = {
      {"T149, the owner's attack", Id("T149"), PLAYER, 0.05, 0.09, true},
      {"T149 above its chance", Id("T149"), PLAYER, 0.11, 0.2, false},
      {"T149 on the enemy's attack: a defender's proposal does not count", Id("T149"), ENEMY, 0.05, 0.09,
       false},
      {"T35, the owner's attack", Id("T35"), PLAYER, 0.2, 0.24, true},
      {"T35, never the enemy's", Id("T35"), ENEMY, 0.05, 0.09, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Holder holder({c.talent}, {{"evade_chance", 0}, {"crit_chance", 0}});
    // With the target's own chance at 0, the talent is the one source of a miss.
    holder.enemy_stat("evade_chance", 0);
    // Replaced only once the battle has started and the talents are held, so the setup used the
    // ordinary generator.
    holder.h.engine().rng = fixtures::rigged_draw(c.low, c.high);
    holder.hit(c.from, c.from == PLAYER ? ENEMY : PLAYER);
    const std::vector<FactRef> resolved = holder.h.facts(GameFact::ATTACK_RESOLVED);
    ASSERT_FALSE(resolved.empty());
    EXPECT_EQ(resolved.front()->attack().evaded(), c.evaded);
  }
}

TEST(EvasionRare, T223GrowsAgilityForEveryCriticalOfTheOwners) {
  Holder holder({Id("T223")}, {{"agility", 0}});
  // The agility is a running total: 3 for each critical of the owner's. A roll that was no
  // critical and the enemy's critical both leave it at 6.
  for (const auto& [actor, critical, agility] : std::vector<std::tuple<Id, bool, double>>{
           {PLAYER, true, 3}, {PLAYER, true, 6}, {PLAYER, false, 6}, {ENEMY, true, 6}, {PLAYER, true, 9}}) {
    holder.h.tell(
        GameFact::CRITICAL_RESOLVED,
        Dict{{"actor_id", actor}, {"target_id", actor == PLAYER ? ENEMY : PLAYER}, {"critical", critical}});
    EXPECT_DOUBLE_EQ(holder.stat("agility"), agility);
  }
}

TEST(EvasionRare, EvadedDirectAttacksReadyASpellAndSpinsOfTheNextChain) {
  // T224: several evades leave one status; the owner's own miss or an evade
  // not of a direct attack leaves none.
  struct Case {
    const char* name;
    Id from;
    const char* delivery;
    size_t statuses;
  };
  for (const Case& c :
       {Case{"the owner evades", ENEMY, "direct", 1}, Case{"the owner misses", PLAYER, "direct", 0},
        Case{"not direct", ENEMY, "additional", 0}}) {
    SCOPED_TRACE(c.name);
    Holder holder({Id("T224"), Id("T294")});
    // Three evades tell the two talents apart: T224's status stays single, while T294 adds a spin
    // for each evade, which makes 3.
    for (int i = 0; i < 3; ++i) holder.resolved(c.from, c.from == PLAYER ? ENEMY : PLAYER, true, c.delivery);
    EXPECT_EQ(holder.h.statuses(PLAYER, Id("status.talent.void_spell")).size(), c.statuses);
    EXPECT_EQ(holder.h.engine().state.battle.next_chain_spins, static_cast<int64_t>(3 * c.statuses));
  }
  // The spell status outlives the battle; the spins are lost with it.
  Holder holder({Id("T224"), Id("T294")});
  holder.resolved(ENEMY, PLAYER, true);
  EXPECT_TRUE(checkpoint_round_trips(holder.h.engine()));
  // The win and the rematch pass through the end of a battle and the start of the next, and that
  // is where the two effects part.
  holder.h.win();
  holder.h.rematch();
  EXPECT_EQ(holder.h.statuses(PLAYER, Id("status.talent.void_spell")).size(), 1u);
  EXPECT_EQ(holder.h.engine().state.battle.next_chain_spins, 0);
}

TEST(EvasionRare, T224sSpellWaitsForTheNextMagicAction) {
  // C(evasion) 2 and C(magic) 1: (20 + 5 × 3)% more on the spell's first hit.
  Holder holder({Id("T224")}, {{"crit_chance", 0}}, 1);
  // The evade readies the status, and the strike that lands next must neither gain from it nor use
  // it up.
  holder.resolved(ENEMY, PLAYER, true);
  holder.h.land(ContentHarness::STRIKE);
  holder.h.spin();
  // A plain 100, although the status is waiting: the strike is not a magic action.
  EXPECT_EQ(holder.h.hits_on(ENEMY), (std::vector<double>{100}));
  EXPECT_EQ(holder.h.statuses(PLAYER, Id("status.talent.void_spell")).size(), 1u);
  holder.h.land(SPELL);
  holder.h.spin();
  // C(evasion) 2 and C(magic) 1 make 3, so 100 × (1 + 0.2 + 0.05 × 3) = 135.
  EXPECT_EQ(holder.h.hits_on(ENEMY), (std::vector<double>{135}));
  EXPECT_TRUE(holder.h.statuses(PLAYER, Id("status.talent.void_spell")).empty());
}

TEST(EvasionRare, T358CapsTheEvadeProbability) {
  // Evade chance far above certainty: a draw of 0.96 still hits the owner.
  for (const bool capped : {false, true}) {
    SCOPED_TRACE(capped);
    Holder holder(capped ? std::vector<Id>{Id("T358")} : std::vector<Id>{}, {{"evade_chance", 5}});
    // A chance of 5 evades at any draw unless the probability is capped, and the cap must lie at
    // or below this range for the attack to land.
    holder.h.engine().rng = fixtures::rigged_draw(0.96, 0.99);
    holder.hit(ENEMY, PLAYER);
    const std::vector<FactRef> resolved = holder.h.facts(GameFact::ATTACK_RESOLVED);
    ASSERT_FALSE(resolved.empty());
    EXPECT_EQ(resolved.front()->attack().evaded(), !capped);
  }
}

TEST(EvasionRare, T34AnswersAnEvadedDirectAttackWithBoundedCounters) {
  struct Case {
    double evade_chance;
    size_t counters;
  };
  // Each counter is twice the owner's ATK (its attributes raise it), times
  // the final damage above an evade chance of 10; the draw makes 0.3 an evade.
  for (const Case& c : {Case{0.3, 1}, Case{2.5, 2}, Case{9.99, 9}, Case{15, 10}}) {
    SCOPED_TRACE(c.evade_chance);
    Holder holder({Id("T34")}, {{"evade_chance", c.evade_chance}, {"crit_chance", 0}});
    // ATK is read with T34 held, since its attributes raise it. At 15 the last factor is 1 + 5 =
    // 6; at 9.99 the floor would be -1, so it is held at 0.
    const double counter = 2 * holder.stat("atk") * (1 + std::max(0.0, std::floor(c.evade_chance - 10)));
    holder.h.engine().rng = fixtures::rigged_draw(0, 0.1);
    holder.hit(ENEMY, PLAYER);
    EXPECT_EQ(holder.h.hits_on(ENEMY), std::vector<double>(c.counters, counter));
    for (const FactRef& fact : holder.h.facts(GameFact::ATTACK_RESOLVED)) {
      // The enemy's evaded attack is among the facts as well and would fail the checks meant for
      // the counters.
      if (!fact->subject.is_from(PLAYER)) continue;
      EXPECT_FALSE(fact->attack().evaded());
      EXPECT_TRUE(fact->has_normal_attack_effects());
    }
  }
  // No counter for the owner's own miss, nor for a hit that lands.
  Holder holder({Id("T34")}, {{"evade_chance", 0}});
  holder.enemy_stat("evade_chance", 1);
  holder.hit(PLAYER, ENEMY);
  holder.hit(ENEMY, PLAYER);
  EXPECT_TRUE(holder.h.hits_on(ENEMY).empty());
}

TEST(EvasionRare, T34sCountersRunOnTheEnginesTaskBudget) {
  // Ten counters of one evade are queued work: a pump of one task resolves
  // at most one of them, and pumping on finishes all ten.
  Holder holder({Id("T34")}, {{"evade_chance", 10}, {"crit_chance", 0}});
  const double counter = 2 * holder.stat("atk");
  GameEngine& engine = holder.h.engine();
  // The attack is queued by hand below, so the command is opened first; the harness's own attack
  // call would give no chance to pump in small steps.
  ASSERT_EQ(engine.start_command(), Err::OK);
  AttackRequest request(10, Type::PHYSICAL);
  // The request is captured by value because the task runs later, and the engine by reference
  // because it has to be the one being pumped.
  engine.push_task([&engine, request] { engine.enqueue({RuleEffect::damage(request, ENEMY, PLAYER)}); });
  double hp = engine.state.actor(ENEMY).hp;
  const double full = hp;
  int pumps = 0;
  // The count of pumps is bounded so that work which keeps feeding itself ends in a failed check
  // instead of a test that hangs.
  while (engine.is_busy() && pumps < 10000) {
    engine.pump(1);
    ++pumps;
    const double now = engine.state.actor(ENEMY).hp;
    // If one task resolved several counters, the HP would fall by more than one counter between
    // two pumps.
    EXPECT_LE(hp - now, counter);
    hp = now;
  }
  EXPECT_DOUBLE_EQ(full - hp, 10 * counter);
  // Ten counters at no more than one a pump need ten pumps, and the attack that caused them needs
  // work of its own.
  EXPECT_GT(pumps, 10);
}

TEST(EvasionRare, T35GrowsByTheEvadersLevelAndReplaysTheMissOnceUnevadable) {
  Holder holder({Id("T35")}, {{"strength", 0}, {"agility", 0}, {"intelligence", 0}, {"crit_chance", 0}}, 1);
  // Makes the enemy certain to evade, so a replay that lands can do so only because it cannot be
  // evaded.
  holder.enemy_stat("evade_chance", 1);
  const double level = static_cast<double>(holder.h.engine().build(ENEMY)->level);
  holder.hit(PLAYER, ENEMY, 100);
  // C = 2; the replay hits at twice the damage and is never evaded.
  EXPECT_DOUBLE_EQ(holder.stat("strength"), level * 2);
  EXPECT_DOUBLE_EQ(holder.stat("intelligence"), level * 2);
  // The missed original lands nothing.
  std::vector<double> hits = holder.h.hits_on(ENEMY);
  std::sort(hits.begin(), hits.end());
  // The evaded original is listed with 0 and the replay with 100 × 2. The list is sorted first, so
  // the order of the two is not part of the check.
  EXPECT_EQ(hits, (std::vector<double>{0, 200}));
  size_t evaded = 0;
  for (const FactRef& fact : holder.h.facts(GameFact::ATTACK_RESOLVED))
    evaded += fact->attack().evaded() ? 1 : 0;
  // Just one evade: the replay was not evaded in turn, so it could not start another replay.
  EXPECT_EQ(evaded, 1u);
  // The enemy's evaded attack on the owner is no miss of the owner's.
  holder.h.engine().state.actor(PLAYER).stats.base.set(Id("evade_chance"), 1);
  holder.h.engine().rebuild();
  holder.hit(ENEMY, PLAYER, 100);
  EXPECT_DOUBLE_EQ(holder.stat("strength"), level * 2);
  EXPECT_TRUE(holder.h.hits_on(ENEMY).empty());
}

TEST(EvasionRare, T174GuardsWithManaAndHitsHarderForEachTenthOfIt) {
  struct Case {
    double mp;  // of 200
    double dealt;
  };
  // k full tenths of MP: +30% final damage each; exactly 30% is three.
  for (const Case& c : {Case{0, 100}, Case{59, 160}, Case{60, 190}, Case{200, 400}}) {
    SCOPED_TRACE(c.mp);
    Holder holder({Id("T174")});
    holder.h.engine().state.actor(PLAYER).mp = c.mp;
    holder.h.attack(PLAYER, ENEMY, sure_attack(100));
    EXPECT_EQ(holder.h.hits_on(ENEMY), (std::vector<double>{c.dealt}));
  }
  struct Guard {
    double mp;
    double lost;
    double mp_left;
  };
  // Each point of MP stops 5 damage; the guard pays at most what is held.
  for (const Guard& g : {Guard{10, 50, 0}, Guard{30, 0, 10}, Guard{0, 100, 0}}) {
    SCOPED_TRACE(g.mp);
    Holder holder({Id("T174")});
    holder.h.engine().state.actor(PLAYER).mp = g.mp;
    holder.h.attack(ENEMY, PLAYER, sure_attack(100));
    EXPECT_DOUBLE_EQ(holder.h.hp_lost(PLAYER), g.lost);
    EXPECT_DOUBLE_EQ(holder.h.mp(PLAYER), g.mp_left);
  }
}

TEST(EvasionRare, T174RestoresOnSpinsAndEvadesAndHealsTheOverflow) {
  struct Step {
    const char* name;
    double hp, mp;  // after the step, of 1000 and 200
  };
  Holder holder({Id("T174")});
  // Kept as a reference and written again further down, so it has to go on naming the live state
  // while facts are handled in between.
  ActorState& player = holder.h.engine().state.actor(PLAYER);
  player.hp = 500;
  player.mp = 0;
  const auto recover_mp = [&holder](Id target, double amount) {
    ResourceRequest request(amount, Id("mp"), target);
    holder.h.run({RuleEffect::resource_change(request)});
  };
  holder.h.tell(GameFact::SPIN_ENDED, Dict{{"actor_id", PLAYER}});
  // One spin of the owner's restores a twentieth of each maximum: 50 of 1000 HP and 10 of 200 MP.
  // The enemy's spin afterwards restores nothing.
  EXPECT_DOUBLE_EQ(holder.h.hp(PLAYER), 550);
  EXPECT_DOUBLE_EQ(holder.h.mp(PLAYER), 10);
  holder.h.tell(GameFact::SPIN_ENDED, Dict{{"actor_id", ENEMY}});
  EXPECT_DOUBLE_EQ(holder.h.hp(PLAYER), 550);
  holder.resolved(ENEMY, PLAYER, true);
  // An evade gives 20 MP, a tenth of the maximum. It does not touch HP, because nothing overflows
  // yet.
  EXPECT_DOUBLE_EQ(holder.h.mp(PLAYER), 30);
  holder.resolved(PLAYER, ENEMY, true);
  EXPECT_DOUBLE_EQ(holder.h.mp(PLAYER), 30);
  // 190 of 200: 20 more overflow by 10, which heals 30.
  player.mp = 190;
  recover_mp(PLAYER, 20);
  EXPECT_DOUBLE_EQ(holder.h.mp(PLAYER), 200);
  EXPECT_DOUBLE_EQ(holder.h.hp(PLAYER), 580);
  // The enemy's MP overflows here, and the player's HP must not gain from it.
  recover_mp(ENEMY, 500);
  EXPECT_DOUBLE_EQ(holder.h.hp(PLAYER), 580);
}

TEST(EvasionRare, T33RaisesTheCountReadiesTrueDamageAndTurnsEveryThirdAttackBack) {
  Holder holder({Id("T33")});
  // T33 brings A11 with it, and the end of the test checks that it leaves together with the
  // talent.
  EXPECT_NE(holder.held(Id("A11")), nullptr);
  // The owner's own miss counts nothing.
  holder.resolved(PLAYER, ENEMY, true);
  EXPECT_TRUE(holder.h.statuses(PLAYER, Id("status.talent.boundary_count")).empty());
  // The counter after each evade: it goes back to 0 on the third and on the sixth.
  const double dodges[] = {1, 2, 0, 1, 2, 0};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i + 1);
    // Deliveries alternate, starting with a counter, so the talent has to count evades of both
    // kinds.
    holder.resolved(ENEMY, PLAYER, true, i % 2 ? "direct" : "counter");
    EXPECT_DOUBLE_EQ(holder.progress(Id("T33"), "dodges"), dodges[i]);
    const std::vector<const EffectInstance*> counts =
        holder.h.statuses(PLAYER, Id("status.talent.boundary_count"));
    // There is one count status however many evades there were; its stored count rises instead of
    // more statuses being added.
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(*counts[0]->progress.find(Id("count")), Value(static_cast<int64_t>(i + 1)));
    // T33 itself gives 1 and each evade adds 1, so the sixth evade brings the evasion count to 7.
    EXPECT_EQ(holder.count("evasion"), 1 + (i + 1));
    EXPECT_EQ(holder.h.statuses(PLAYER, Id("status.talent.boundary_true")).size(), 1u);
    // Absent for the first two evades and present from the third on. It stays while the next three
    // are counted, as nothing here uses it up.
    EXPECT_EQ(holder.h.statuses(PLAYER, Id("status.talent.boundary_target")).empty(), i < 2);
    // At the third evade the count, true-damage and target statuses are all present for the first
    // time, so one checkpoint covers the three.
    if (i == 2) {
      EXPECT_TRUE(checkpoint_round_trips(holder.h.engine()));
    }
  }
  holder.remove(Id("T33"));
  EXPECT_EQ(holder.held(Id("A11")), nullptr);
}

TEST(EvasionRare, T36CountsEvadesForGoodAndShortensEveryCooldown) {
  Holder holder({Id("T36")});
  GameEngine& engine = holder.h.engine();
  // Two turns, so that the first evade shortens the cooldown without ending it and the second
  // brings it to 0.
  ActionCooldowns::start_cooldown(engine, ContentHarness::WAIT, 2, PLAYER);
  holder.resolved(ENEMY, PLAYER, true);
  EXPECT_EQ(ActionCooldowns::cooldowns_for(engine, PLAYER).get(ContentHarness::WAIT), 1);
  EXPECT_TRUE(holder.h.facts(GameFact::COOLDOWN_ENDED).empty());
  // An evaded counter shortens the cooldown just as the direct attack did, so the delivery makes
  // no difference to T36.
  holder.resolved(ENEMY, PLAYER, true, "counter");
  EXPECT_EQ(ActionCooldowns::cooldowns_for(engine, PLAYER).get(ContentHarness::WAIT), 0);
  const std::vector<FactRef> ended = holder.h.facts(GameFact::COOLDOWN_ENDED);
  ASSERT_EQ(ended.size(), 1u);
  // The reason sets a cooldown ended by shortening apart from one that simply ran out.
  EXPECT_EQ(ended[0]->data.at("reason"), Value("adjustment"));
  // The evade stores the current enemy action's number from the game clock. The fallback of -1
  // keeps a missing key from passing for action 0.
  EXPECT_DOUBLE_EQ(holder.progress(Id("T36"), "evaded_action", -1),
                   static_cast<double>(engine.state.clock.current(GameClock::Unit::ENEMY_ACTION)));

  // Two evades are in; the ninth is a hair short, the tenth and twentieth count.
  struct Step {
    int evades;  // in all
    double dodges;
    double extra;
  };
  int evades = 2;
  // The total carries on from row to row, so the first row adds seven evades to the two above. At
  // ten the counter returns to 0 and the extra count gains one, which also raises the evasion
  // count.
  for (const Step& step : {Step{9, 9, 0}, Step{10, 0, 1}, Step{19, 9, 1}, Step{20, 0, 2}}) {
    for (; evades < step.evades; ++evades) holder.resolved(ENEMY, PLAYER, true);
    EXPECT_DOUBLE_EQ(holder.progress(Id("T36"), "dodges"), step.dodges);
    EXPECT_DOUBLE_EQ(holder.progress(Id("T36"), "extra_count"), step.extra);
    EXPECT_EQ(holder.count("evasion"), 1 + static_cast<int64_t>(step.extra));
  }
  EXPECT_TRUE(checkpoint_round_trips(engine));
  holder.remove(Id("T36"));
  // Both T36's own tag and the two extra counts it had earned are gone with it.
  EXPECT_EQ(holder.count("evasion"), 0);
}

TEST(EvasionRare, T36SpinsOnceMoreAfterEachEnemyActionItEvadedIn) {
  struct Case {
    const char* name;
    double chain_limit;
    double enemy_actions;
    bool swing;         // the enemy's action may be evaded; otherwise it waits
    bool evade_before;  // an evade told during the player's chain
    size_t player_spins;
  };
  // A limit of 0 sets no bound, as the second row reaches three spins under it. A limit of 1 is
  // used up by the first spin, while 2 leaves room for one more.
  const Case cases[] = {
      {"an evaded action: one more spin", 0, 1, true, false, 2},
      {"two evaded actions of a turn: one after each", 0, 2, true, false, 3},
      {"the chain limit already reached: none", 1, 1, true, false, 1},
      {"a limit not yet reached: taken", 2, 1, true, false, 2},
      {"an evade in the player's chain: none", 0, 1, false, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Holder holder({Id("T36")}, {{"evade_chance", 1}, {"player_chain_limit", c.chain_limit}}, 0,
                  {c.swing ? ContentHarness::SWING : ContentHarness::WAIT});
    // Rules out chance continuations, so each spin beyond the first comes from T36.
    holder.h.engine().combat_rules.continuation_chance = 0;
    holder.enemy_stat("turn_action_count", c.enemy_actions);
    // This evade happens before any enemy action, and the enemy then only waits, so it must not
    // earn a spin when that action ends.
    if (c.evade_before) holder.resolved(ENEMY, PLAYER, true);
    holder.h.spin();
    EXPECT_EQ(holder.player_spins(), c.player_spins);
  }
}

TEST(EvasionRare, T36TakesOneSpinForAnEnemyActionHoweverOftenItEvadedInIt) {
  // Two evades stored under one enemy action, whose end is told once: one spin.
  Holder holder({Id("T36")}, {{"player_chain_limit", 0}});
  holder.h.engine().combat_rules.continuation_chance = 0;
  holder.resolved(ENEMY, PLAYER, true);
  holder.resolved(ENEMY, PLAYER, true);
  // The end of the action is told by hand, and no wheel was turned before it, so the one spin
  // counted is T36's alone.
  holder.h.tell(GameFact::ENEMY_ACTION_ENDED, Dict{{"actor_id", ENEMY}});
  EXPECT_EQ(holder.player_spins(), 1u);
  // The enemy's own T36 never turns the player's wheel.
  Holder enemy({}, {{"player_chain_limit", 0}});
  // The enemy becomes the holder and evades the player's attack, so the same chain of facts runs
  // with the sides exchanged.
  enemy.h.acquire(Id("T36"), ENEMY);
  enemy.resolved(PLAYER, ENEMY, true);
  enemy.h.tell(GameFact::ENEMY_ACTION_ENDED, Dict{{"actor_id", ENEMY}});
  EXPECT_EQ(enemy.player_spins(), 0u);
}

TEST(EvasionRare, T36LowersTheTargetsBlockOfTheAttacksType) {
  struct Case {
    Type type;
    double with, without;
  };
  // C = 1: the block ratio of 50% falls by 21 points.
  for (const Case& c :
       {Case{Type::PHYSICAL, 71, 50}, Case{Type::MAGICAL, 71, 50}, Case{Type::TRUE_DAMAGE, 100, 100}}) {
    // True damage passes the block with or without T36, so 100 stays 100. For the other two types
    // the ratio falls from 0.5 to 0.29 and 71 of 100 gets through instead of 50.
    for (const bool held : {true, false}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(c.type)) + (held ? " held" : ""));
      Holder holder(held ? std::vector<Id>{Id("T36")} : std::vector<Id>{});
      // Both ratios are set every time, so lowering only the one that does not match the attack's
      // type would leave the damage at 50 and fail.
      holder.enemy_stat("physical_block_ratio", 0.5);
      holder.enemy_stat("magical_block_ratio", 0.5);
      AttackRequest request = sure_attack(100);
      request.damage_type = c.type;
      holder.h.attack(PLAYER, ENEMY, request);
      EXPECT_EQ(holder.h.hits_on(ENEMY), (std::vector<double>{held ? c.with : c.without}));
    }
  }
}

}  // namespace
}  // namespace wf
