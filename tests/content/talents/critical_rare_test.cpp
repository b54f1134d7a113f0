// The critical family's rare talents: chains of criticals and the budget of
// sure ones after an evasion, criticals on recoveries and on requests barred
// from them, the multiplier that grows with the build, and the reactions to
// criticals, recoveries and spins that grow the owner for good.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "content/kit/action_row.h"
#include "content/talents_critical/talents_critical.h"
#include "model/definitions/definition_table.h"
#include "model/records/content_instance.h"
#include "model/records/game_fact.h"
#include "model/records/resource_request.h"
#include "model/records/rule_effect.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using Quality = ContentDefinition::Quality;
using Type = AttackRequest::DamageType;

// The status in which T40 keeps its sure criticals; how many are left stands in its progress under
// "remaining".
const Id GUARANTEE("status.common.critical_guarantee");
// Has to be the id in SPELL_ROW below, as cases land the action by this name.
const Id SPELL("test.action.spell");
// These four are only stems: the constructor adds a dot and a number, as in test.talent.ssr.1, so
// that each filler is a talent of its own.
const Id MARTIAL_FILLER("test.talent.martial");
const Id CRITICAL_FILLER("test.talent.critical");
const Id SSR_FILLER("test.talent.ssr");
const Id UR_FILLER("test.talent.ur");
// Holds the physical lifesteal at 0, whatever is added to it.
const Id NO_PHYSICAL_STEAL("test.talent.no_physical_steal");

// A magical hit of a magic action, of the actor's ATK, that may be critical.
constexpr content::ActionRow SPELL_ROW{
    .id = "test.action.spell",
    .category = content::ActionRow::Category::MAGIC,
    .steps = {content::attack(Type::MAGICAL, content::stat::ATK * 1.0).keyed("hit")}};

// The player holding the talents, in battle against the harness's enemy (or
// outside one). Stand-ins of the test's own: T18 of the magic family and T35
// of the evasion family, which T42 only asks about; fillers that raise a tag
// count or hold a quality, numbered from 0.
struct Fillers {
  // The defaults let a case name only the groups it needs. Named initializers must keep this
  // order, so martial comes before critical and ssr before ur.
  int martial = 0;
  int critical = 0;
  int ssr = 0;
  int ur = 0;
};

struct Holder {
  explicit Holder(std::vector<Id> talents, StatMap stats = {}, Fillers fillers = {}, bool in_battle = true) {
    // The row and the scripted talents are registered before the battle or the journey starts; the
    // acquisitions further down then look them up by id.
    h.fixture().content.add(DefinitionTable::make_row<content::RowAction>(SPELL_ROW, nullptr));
    h.fixture().scripted(Id("T18")).tags = {Id("magic")};
    h.fixture().scripted(Id("T35")).tags = {Id("evasion")};
    h.fixture().scripted(NO_PHYSICAL_STEAL).on_modifiers = [](const ModifierContext&) {
      return std::vector<ValueModifier>{ValueModifier::multiply(Id("physical_lifesteal"), 0, Id("test"))};
    };
    // Defines a filler and returns its id without acquiring it. The number in the id keeps two
    // fillers of a group from being the same talent.
    const auto filler = [this](Id base, int i, std::vector<Id> tags, Quality quality) {
      const Id id(base.str() + "." + std::to_string(i));
      fixtures::Scripted& made = h.fixture().scripted(id);
      made.tags = std::move(tags);
      made.quality = quality;
      return id;
    };
    std::vector<Id> held;
    for (int i = 0; i < fillers.martial; ++i)
      held.push_back(filler(MARTIAL_FILLER, i, {Id("martial")}, Quality::R));
    for (int i = 0; i < fillers.critical; ++i)
      held.push_back(filler(CRITICAL_FILLER, i, {Id("critical")}, Quality::R));
    // The quality fillers carry no tags, so they feed T41's count of rare talents and leave C and
    // M as they are.
    for (int i = 0; i < fillers.ssr; ++i) held.push_back(filler(SSR_FILLER, i, {}, Quality::SSR));
    for (int i = 0; i < fillers.ur; ++i) held.push_back(filler(UR_FILLER, i, {}, Quality::UR));
    h.player_stats.set("talent_slots", 99);
    // At a multiplier of 1 an enemy critical deals what the plain hit would, so cases can give the
    // enemy a sure critical and still know the damage. Those that want more raise it with
    // enemy_stat.
    h.enemy_stats.set("crit_multiplier", 1);
    // Applied after the slots are set, and to the player only; the enemy's values are changed
    // later through enemy_stat.
    for (const auto& [stat, value] : stats) h.player_stats.set(stat, value);
    if (in_battle)
      h.battle();
    else
      h.start();
    // Fillers first, so the talents under test are acquired with the tag and quality counts
    // already in place.
    for (Id talent : held) h.acquire(talent);
    for (Id talent : talents) h.acquire(talent);
  }
  InstanceRef held(Id talent) { return h.engine().state.find_owned(PLAYER, talent); }
  // A counter that is not there and one at 0 both read as 0, so cases need not know when a talent
  // first writes it. The talent itself must be held, as the instance is dereferenced.
  double progress(Id talent, const char* key) {
    const Value* value = held(talent)->progress.find(Id(key));
    return value && value->is_number() ? value->as_real() : 0.0;
  }
  // Gives the empty string for a missing key as for an empty text, so T302's forgotten type reads
  // the same whichever way it is cleared.
  std::string text(Id talent, const char* key) {
    const Value* value = held(talent)->progress.find(Id(key));
    return value && value->is_string() ? value->as_string() : std::string();
  }
  double stat(const char* name) { return h.stat(PLAYER, Id(name)); }
  void enemy_stat(const char* name, double value) {
    // Changes the base value of the enemy already in battle, so it needs a running battle; the
    // rebuild after it is what carries the new base into the computed stats.
    h.engine().state.actor(ENEMY).stats.base.set(Id(name), value);
    h.engine().rebuild();
  }
  int64_t count(const char* tag) { return h.engine().build(PLAYER)->tag_counts.get(Id(tag)); }
  // The chance of every critical of the last command's attack, in order.
  std::vector<double> chain() {
    // Only criticals that happened publish the fact, so the length of the list is the length of
    // the chain, and it is empty for a miss as for a hit without a critical.
    std::vector<double> chances;
    for (const FactRef& fact : h.facts(GameFact::CRITICAL_RESOLVED))
      chances.push_back(fact->data.at("critical_probability").as_real());
    return chances;
  }
  // The chances of the last recovery's criticals.
  std::vector<double> recovery_chain() {
    // Takes the last recovery of the command and reads the list of chances from that one fact;
    // criticals of a recovery are kept there, not as facts of their own.
    const std::vector<FactRef> recovered = h.facts(GameFact::RESOURCE_RECOVERED);
    std::vector<double> chances;
    if (recovered.empty()) return chances;
    for (const Value& chance : recovered.back()->data.at("critical_probabilities").as_array())
      chances.push_back(chance.as_real());
    return chances;
  }
  void hit(Id from, Id to, double amount, bool evadable = false) {
    AttackRequest request(amount, Type::PHYSICAL);
    // Off unless asked for, so a plain hit lands even on a target whose evade chance is 1.
    request.can_evade = evadable;
    h.attack(from, to, request);
  }
  void heal(Id caster, double amount) {
    // The player is the one healed in each case; the caster alone decides whether it is a recovery
    // cast on oneself.
    ResourceRequest request(amount, Id("hp"), PLAYER);
    request.actor_id = caster;
    h.run({RuleEffect::resource_change(request)});
  }
  double guarantee_left() {
    const EffectInstance* status = h.status(PLAYER, GUARANTEE);
    // -1 stands for no status, apart from a status with nothing left, which reads 0. Cases use it
    // to see that the status itself goes once the budget is spent.
    if (status == nullptr) return -1;
    const Value* left = status->progress.find(Id("remaining"));
    return left && left->is_number() ? left->as_real() : 0.0;
  }
  ContentHarness h;
};

// Each chance after the first is half the one before.
void expect_halving(const std::vector<double>& chain, double first) {
  // An empty chain passes without a check, so callers first assert a least length.
  for (size_t i = 0; i < chain.size(); ++i)
    EXPECT_DOUBLE_EQ(chain[i], first * std::pow(0.5, static_cast<double>(i)));
}

TEST(CriticalRare, T40ChainsTheOwnersCriticalsAtHalfTheChanceBefore) {
  // At a chance of 1.6 the first roll always succeeds; each critical doubles
  // the hit; over the seeds some chain is three long, as 1.6, 0.8 and 0.4.
  bool three = false;
  for (int64_t seed = 1; seed <= 40; ++seed) {
    Holder holder({Id("T40")}, {{"crit_chance", 1.6}, {"crit_multiplier", 2}});
    // Seeded after the talents are acquired, so the draws of the hit depend on the seed alone.
    holder.h.engine().rng = Rng(seed);
    holder.hit(PLAYER, ENEMY, 100);
    const std::vector<double> chain = holder.chain();
    ASSERT_GE(chain.size(), 1u);
    expect_halving(chain, 1.6);
    // The multiplier of 2 applies once for each link, so a chain of three turns 100 into 800. The
    // damage thus confirms the length read from the facts.
    EXPECT_EQ(holder.h.hits_on(ENEMY),
              (std::vector<double>{100 * std::pow(2.0, static_cast<double>(chain.size()))}));
    three = three || chain.size() == 3;
  }
  EXPECT_TRUE(three);

  // Without the chain a hit has at most one critical; the chain is the owner's
  // only: the enemy's hits on the owner do not chain.
  Holder plain({}, {{"crit_chance", 5}, {"crit_multiplier", 2}});
  // At a chance of 5 a chain could not stop early: 5, 2.5 and 1.25 would all succeed. A single
  // entry therefore shows that there is no chain, with no luck involved.
  plain.hit(PLAYER, ENEMY, 100);
  EXPECT_EQ(plain.chain(), (std::vector<double>{5}));
  Holder against({Id("T40")});
  // The same certainty for the enemy's hit on a holder of T40, so its single critical shows that
  // the talent serves only the owner's side.
  against.enemy_stat("crit_chance", 5);
  against.hit(ENEMY, PLAYER, 10);
  EXPECT_EQ(against.chain(), (std::vector<double>{5}));
}

TEST(CriticalRare, T40EarnsThreeSureCriticalsForEachEvasionAndSpendsThemRollByRoll) {
  // Both the chance and its cap are 1, so the owner dodges every hit that may be dodged, and the
  // argument of hit() alone decides which those are.
  Holder holder({Id("T40")},
                {{"crit_chance", 0.2}, {"crit_multiplier", 2}, {"evade_chance", 1}, {"evade_cap", 1}});
  // The owner's own hit evaded and the enemy's hit that lands earn nothing.
  holder.enemy_stat("evade_chance", 1);
  holder.enemy_stat("evade_cap", 1);
  // Here the enemy dodges, which is an evasion but not the owner's, so no status appears.
  holder.hit(PLAYER, ENEMY, 100, true);
  EXPECT_EQ(holder.guarantee_left(), -1);
  holder.hit(ENEMY, PLAYER, 10);
  EXPECT_EQ(holder.guarantee_left(), -1);

  holder.hit(ENEMY, PLAYER, 10, true);
  ASSERT_EQ(holder.guarantee_left(), 3);
  EXPECT_TRUE(checkpoint_round_trips(holder.h.engine()));
  // A hit of the owner's that misses rolls nothing and spends nothing.
  holder.hit(PLAYER, ENEMY, 100, true);
  EXPECT_TRUE(holder.chain().empty());
  EXPECT_EQ(holder.guarantee_left(), 3);
  // One left, and an evasion puts it back to three, never four.
  holder.h.run({RuleEffect::progress(holder.h.status(PLAYER, GUARANTEE)->uid, Id("remaining"), 1)});
  holder.hit(ENEMY, PLAYER, 10, true);
  EXPECT_EQ(holder.guarantee_left(), 3);

  // Three forced rolls raised to a chance of 1, then 0.5 and 0.25 rolled.
  holder.enemy_stat("evade_chance", 0);
  // With the dodging switched off the hit lands. The owner's chance of 0.2 plays no part: every
  // forced roll is raised to 1, where halving alone would have brought the second to 0.5.
  holder.hit(PLAYER, ENEMY, 100, true);
  const std::vector<double> chain = holder.chain();
  ASSERT_GE(chain.size(), 3u);
  EXPECT_EQ(std::vector<double>(chain.begin(), chain.begin() + 3), (std::vector<double>{1, 1, 1}));
  // The halving goes on from the last raised chance: the fourth link, i = 3, stands at 0.5 and the
  // fifth at 0.25, not at a fraction of the owner's 0.2.
  for (size_t i = 3; i < chain.size(); ++i)
    EXPECT_DOUBLE_EQ(chain[i], std::pow(0.5, static_cast<double>(i - 2)));
  EXPECT_EQ(holder.guarantee_left(), -1);
}

TEST(CriticalRare, T301AndT305LetRecoveriesCritAndT40ChainsTheOnesCastOnOneself) {
  struct Case {
    const char* name;
    std::vector<Id> talents;
    // T301 adds 0.12 and T305 adds 0.35, so 0.88 and 0.65 both come to 1, a sure single roll, and
    // 1.48 comes to the 1.6 with which the chain starts. T40 adds nothing to it.
    double chance;  // before the talents' own
    Id caster;
    std::vector<double> chain;  // empty: none; one chance: a single roll
  };
  const Case cases[] = {
      {"no talent: a recovery is never critical", {}, 5, PLAYER, {}},
      {"T301 alone: one roll", {Id("T301")}, 0.88, PLAYER, {1}},
      {"T305 alone: one roll", {Id("T305")}, 0.65, PLAYER, {1}},
      {"T40 alone: recoveries still may not crit", {Id("T40")}, 1.6, PLAYER, {}},
      {"T301 and T40, cast on oneself: the chain", {Id("T301"), Id("T40")}, 1.48, PLAYER, {1.6, 0.8}},
      {"T301 and T40, cast by the enemy: its single roll", {Id("T301"), Id("T40")}, 0, ENEMY, {5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Holder holder(c.talents, {{"crit_chance", c.chance}, {"crit_multiplier", 2}});
    holder.enemy_stat("crit_chance", 5);
    // Makes room for the recovery. The enemy's chance of 5 makes this hit critical, but at its
    // multiplier of 1 it still takes 900, and the healed 10, doubled a few times over, fits into
    // what is missing.
    holder.hit(ENEMY, PLAYER, 900);
    // From this seed a chain that may go on runs three links.
    holder.h.engine().rng = Rng(1);
    holder.heal(c.caster, 10);
    const std::vector<double> chain = holder.recovery_chain();
    // A row with one chance or none is compared whole. A chain's length is left to the rolls, so
    // only its start and the halving are checked, after making sure it has a second link.
    if (c.chain.size() <= 1) {
      EXPECT_EQ(chain, c.chain);
    } else {
      ASSERT_GE(chain.size(), 2u);
      expect_halving(chain, c.chain.front());
    }
    // The flag on the recovery must agree with the list: critical when at least one chance is
    // expected, and not critical when there is none.
    EXPECT_EQ(holder.h.facts(GameFact::RESOURCE_RECOVERED).back()->data.at("critical"),
              Value(!c.chain.empty()));
  }
}

TEST(CriticalRare, T305TurnsChanceAboveCertaintyIntoMultiplierAndLetsBarredRequestsCrit) {
  struct Case {
    double base;  // T305 adds 0.35
    double multiplier;
  };
  // The own +0.35 brings 1.15 to 1.5, and the 0.5 above certainty becomes +1.0 of multiplier, two
  // for one, beside T305's own +1.5. At 0.65 the chance is exactly 1, with nothing above it to
  // turn.
  for (const Case& c : {Case{1.15, 1 + 1.5 + 1.0}, Case{0.65, 1 + 1.5}, Case{0, 1 + 1.5}}) {
    SCOPED_TRACE(c.base);
    Holder holder({Id("T305")}, {{"crit_chance", c.base}, {"crit_multiplier", 1}});
    EXPECT_DOUBLE_EQ(holder.stat("crit_chance"), c.base + 0.35);
    EXPECT_DOUBLE_EQ(holder.stat("crit_multiplier"), c.multiplier);
  }
  // Additional damage of either side around the owner may crit; it publishes
  // no critical fact, not being an attack. True damage stays barred.
  Holder holder({Id("T305")}, {{"crit_chance", 0.65}, {"crit_multiplier", 0}});
  holder.enemy_stat("crit_chance", 1);
  holder.enemy_stat("crit_multiplier", 3);
  holder.h.attack(PLAYER, ENEMY, sure_attack(100, "additional"));
  EXPECT_EQ(holder.h.hits_on(ENEMY), (std::vector<double>{150}));
  EXPECT_TRUE(holder.h.facts(GameFact::CRITICAL_RESOLVED).empty());
  // The enemy's damage to the holder may be critical as well, at its own multiplier: 10 × 3 = 30.
  holder.h.attack(ENEMY, PLAYER, sure_attack(10, "additional"));
  EXPECT_EQ(holder.h.hits_on(PLAYER), (std::vector<double>{30}));
  AttackRequest pure = sure_attack(10, "additional");
  pure.damage_type = Type::TRUE_DAMAGE;
  // The enemy's chance is still 1, so the plain 10 shows that true damage made no critical.
  holder.h.attack(ENEMY, PLAYER, pure);
  EXPECT_EQ(holder.h.hits_on(PLAYER), (std::vector<double>{10}));
}

TEST(CriticalRare, T302StrikesWhenACriticalFirstAttackChangesType) {
  struct Step {
    const char* name;
    Id kind;
    Dict data;
    const char* stored;
    double strike;  // the additional damage, 0: none
  };
  // The defaults describe a critical first attack of the player's attack action, so each step
  // names only what sets it apart.
  const auto critical = [](const char* type, Id actor = PLAYER, int64_t index = 0,
                           const char* category = "attack", bool crit = true) {
    return Dict{{"actor_id", actor},     {"target_id", actor == PLAYER ? ENEMY : PLAYER},
                {"critical", crit},      {"action_category", category},
                {"attack_index", index}, {"damage_type", type}};
  };
  // C = 1: (50% + 10%) × (100 + 50 + 50) = 120.
  const Step steps[] = {
      {"the first stores its type", GameFact::ATTACK_RESOLVED, critical("physical"), "physical", 0},
      {"not critical", GameFact::ATTACK_RESOLVED, critical("magical", PLAYER, 0, "attack", false), "physical",
       0},
      {"a later attack", GameFact::ATTACK_RESOLVED, critical("magical", PLAYER, 1), "physical", 0},
      {"a defense action", GameFact::ATTACK_RESOLVED, critical("magical", PLAYER, 0, "defense"), "physical",
       0},
      {"the enemy's", GameFact::ATTACK_RESOLVED, critical("magical", ENEMY), "physical", 0},
      {"true damage", GameFact::ATTACK_RESOLVED, critical("true"), "physical", 0},
      {"the same type strikes nothing", GameFact::ATTACK_RESOLVED, critical("physical"), "physical", 0},
      {"the other type strikes", GameFact::ATTACK_RESOLVED, critical("magical", PLAYER, 0, "magic"),
       "magical", 120},
      {"and back again", GameFact::ATTACK_RESOLVED, critical("physical"), "physical", 120},
      {"a battle's end forgets", GameFact::BATTLE_ENDED, Dict{{"winner", ENEMY}}, "", 0},
      {"so the next only stores", GameFact::ATTACK_RESOLVED, critical("magical"), "magical", 0},
  };
  // The three attributes give the 200 points of the formula, and a crit chance of 0 keeps the
  // strike from being critical itself, so 120 is exact.
  Holder holder({Id("T302")}, {{"strength", 100}, {"agility", 50}, {"intelligence", 50}, {"crit_chance", 0}});
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    holder.h.tell(step.kind, step.data);
    EXPECT_EQ(holder.text(Id("T302"), "last_type"), step.stored);
    const std::vector<double> hits = holder.h.hits_on(ENEMY);
    EXPECT_EQ(hits, step.strike > 0 ? std::vector<double>{step.strike} : std::vector<double>{});
    if (step.strike > 0) {
      const std::vector<FactRef> resolved = holder.h.facts(GameFact::DAMAGE_RESOLVED);
      ASSERT_EQ(resolved.size(), 1u);
      // The strike takes the type of the critical that set it off, which by then is also the
      // stored one: magical on the way there, physical on the way back.
      EXPECT_EQ(resolved[0]->data.at("damage_type"), Value(step.stored));
      EXPECT_EQ(resolved[0]->data.at("delivery"), Value("additional"));
    }
    EXPECT_TRUE(checkpoint_round_trips(holder.h.engine()));
  }
}

TEST(CriticalRare, T353TurnsCriticalSelfRecoveryIntoCriticalChance) {
  struct Case {
    const char* name;
    Id caster;
    Id target;
    const char* resource;
    bool critical;
    // What is left in the counter after the fact: each full 1000 is taken out for 1% of crit
    // chance, so 2500 gives 2% and leaves 500.
    double stored;
    double grown;
  };
  const Case cases[] = {
      {"2500 on an empty counter", PLAYER, PLAYER, "hp", true, 500, 0.02},
      {"999 stays below the threshold", PLAYER, PLAYER, "hp", true, 999, 0},
      {"not critical", PLAYER, PLAYER, "hp", false, 0, 0},
      {"cast by another", ENEMY, PLAYER, "hp", true, 0, 0},
      {"given to another", PLAYER, ENEMY, "hp", true, 0, 0},
      {"mana", PLAYER, PLAYER, "mp", true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Holder holder({Id("T353")}, {{"crit_chance", 0}});
    // The row that expects 999 to stay recovers just that much; the others recover 2500, enough to
    // cross the threshold twice if they were wrongly counted.
    const double amount = c.stored == 999 ? 999 : 2500;
    holder.h.tell(GameFact::RESOURCE_RECOVERED, Dict{{"actor_id", c.caster},
                                                     {"target_id", c.target},
                                                     {"resource", c.resource},
                                                     {"actual", amount},
                                                     {"critical", c.critical}});
    EXPECT_DOUBLE_EQ(holder.progress(Id("T353"), "critical_hp"), c.stored);
    // T353's own 10% stands from the start, so a row without growth reads 0.1.
    EXPECT_DOUBLE_EQ(holder.stat("crit_chance"), 0.1 + c.grown);
  }
  // The remainder carries on: 500 and 600 more cross once and leave 100.
  Holder holder({Id("T353")}, {{"crit_chance", 0}});
  for (double actual : {2500.0, 600.0})
    holder.h.tell(GameFact::RESOURCE_RECOVERED, Dict{{"actor_id", PLAYER},
                                                     {"target_id", PLAYER},
                                                     {"resource", "hp"},
                                                     {"actual", actual},
                                                     {"critical", true}});
  EXPECT_DOUBLE_EQ(holder.progress(Id("T353"), "critical_hp"), 100);
  EXPECT_DOUBLE_EQ(holder.stat("crit_chance"), 0.1 + 0.03);
}

TEST(CriticalRare, T41CountsEverySecondSpinForGoodAndItsMultiplierFollowsTheRareTalents) {
  Holder holder({Id("T41")}, {}, {}, true);
  // Only the spinning side is told; no real spin takes place, so the counters move by exactly one
  // for each fact.
  const Dict spin{{"actor_id", PLAYER}};
  const struct {
    double spins;
    double extra;
  } after[] = {{1, 0}, {0, 1}, {1, 1}};
  for (const auto& expected : after) {
    holder.h.tell(GameFact::SPIN_ENDED, spin);
    EXPECT_DOUBLE_EQ(holder.progress(Id("T41"), "spins"), expected.spins);
    EXPECT_DOUBLE_EQ(holder.progress(Id("T41"), "extra_count"), expected.extra);
    // The extra count adds to the tag count itself, from which the other talents take their C: 1
    // for T41 and one more for every two spins.
    EXPECT_EQ(holder.count("critical"), 1 + static_cast<int64_t>(expected.extra));
  }
  // An enemy's spin would have completed the pair and set the counter to 0, so the unchanged 1
  // shows that it is not counted.
  holder.h.tell(GameFact::SPIN_ENDED, Dict{{"actor_id", ENEMY}});
  EXPECT_DOUBLE_EQ(holder.progress(Id("T41"), "spins"), 1);
  // The odd spin's remainder carries into the next battle.
  holder.h.win();
  holder.h.rematch();
  // One spin from the last battle and this one make a pair, so the extra count goes from 1 to 2,
  // and C is 1 + 2 = 3.
  holder.h.tell(GameFact::SPIN_ENDED, spin);
  EXPECT_DOUBLE_EQ(holder.progress(Id("T41"), "extra_count"), 2);
  EXPECT_EQ(holder.count("critical"), 3);

  // Two SSR and one UR: 2 × 25% + 50%; EX and UR+ talents do not count.
  Holder rare({Id("T41")}, {{"crit_multiplier", 1}}, {.ssr = 2, .ur = 1});
  EXPECT_DOUBLE_EQ(rare.stat("crit_multiplier"), 2);
  Holder alone({Id("T41")}, {{"crit_multiplier", 1}});
  EXPECT_DOUBLE_EQ(alone.stat("crit_multiplier"), 1);
}

TEST(CriticalRare, CriticalsOfTheOwnersActionsGrowTheOwner) {
  struct Case {
    const char* name;
    Id talent;
    Dict data;
    const char* stat;
    double grown;
  };
  // By default the critical is the player's and not from a normal attack; rows override from the
  // left, so setting the last flag means giving the actor and the normal flag too.
  const auto critical = [](const char* category, Id actor = PLAYER, bool normal = false, bool crit = true) {
    return Dict{{"actor_id", actor},
                {"target_id", actor == PLAYER ? ENEMY : PLAYER},
                {"critical", crit},
                {"action_category", category},
                {"normal_attack", normal}};
  };
  // C = 2 throughout: the talent and one critical filler.
  const Case cases[] = {
      {"T153: a magic critical", Id("T153"), critical("magic"), "strength_growth", 2},
      {"T153: an attack critical", Id("T153"), critical("attack"), "strength_growth", 0},
      {"T153: the enemy's", Id("T153"), critical("magic", ENEMY), "strength_growth", 0},
      {"T225: a normal attack critical", Id("T225"), critical("attack", PLAYER, true), "atk", 12},
      {"T225: not a normal attack", Id("T225"), critical("attack"), "atk", 0},
      {"T225: not critical", Id("T225"), critical("attack", PLAYER, true, false), "atk", 0},
      {"T37: an attack critical", Id("T37"), critical("attack"), "atk", 200},
      {"T37: a magic critical", Id("T37"), critical("magic"), "atk", 0},
      {"T41: an attack critical", Id("T41"), critical("attack"), "agility", 2},
      {"T41: a magic critical", Id("T41"), critical("magic"), "intelligence", 2},
      {"T41: a defense critical", Id("T41"), critical("defense"), "strength", 0},
      {"T41: the enemy's", Id("T41"), critical("attack", ENEMY), "strength", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Holder holder({c.talent}, {}, {.critical = 1});
    // Read with the talent already held, so its standing terms cancel out and only what the
    // critical adds is left.
    const double before = holder.stat(c.stat);
    holder.h.tell(GameFact::CRITICAL_RESOLVED, c.data);
    EXPECT_DOUBLE_EQ(holder.stat(c.stat) - before, c.grown);
  }
}

TEST(CriticalRare, T37AppliesTheGroupOfTheLeadingCountAndBothWhenTheyTie) {
  struct Case {
    const char* name;
    int critical;  // fillers beside T37's own tag
    int martial;
    bool sharp;
    bool strong;
  };
  const Case cases[] = {
      {"C 2 above M 1", 1, 1, true, false},
      {"C 2 equal to M 2", 1, 2, true, true},
      {"C 1 below M 2", 0, 2, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // C and M together, T37's own tag counted in C, as 50 strength, 50 agility and 15% of
    // multiplier come for each. For C = 2 and M = 1 it is 3, and the agility of -150 set below
    // brings the +150 back to 0.
    const double both = (c.critical + 1) + c.martial;
    // Agility held at 0, which adds no multiplier of its own.
    Holder holder({Id("T37")},
                  {{"strength", 100}, {"agility", -50 * both}, {"crit_chance", 0}, {"crit_multiplier", 1}},
                  {.martial = c.martial, .critical = c.critical});
    EXPECT_DOUBLE_EQ(holder.stat("magical_penetration_flat"), c.sharp ? 40 : 0);
    EXPECT_DOUBLE_EQ(holder.stat("crit_chance"), c.sharp ? 0.5 : 0);
    // For C = 2 and M = 1: 1 + 0.15 × 3 + 3 = 4.45. The 0.15 part comes whichever count leads, the
    // 3 only when critical is not behind.
    EXPECT_DOUBLE_EQ(holder.stat("crit_multiplier"), 1 + 0.15 * both + (c.sharp ? 3 : 0));
    // The factor takes in the flat gain as well: for C = 1 and M = 2, (100 + 150) × 1.99 = 497.5,
    // not 100 × 1.99 + 150.
    EXPECT_DOUBLE_EQ(holder.stat("strength"), (100 + 50 * both) * (c.strong ? 1.99 : 1));
    EXPECT_DOUBLE_EQ(holder.stat("intelligence_growth"), c.strong ? 6 : 0);
  }
}

TEST(CriticalRare, T42CountsSpellsAndQuietEventsAndPaysThemOutBesideItsPartners) {
  Holder holder({Id("T42")},
                {{"strength", 0}, {"strength_growth", 0}, {"intelligence_growth", 0}, {"crit_multiplier", 1}},
                {}, false);
  // Two spells of the owner's count; the attack action and the enemy's spell beside them do not.
  const Dict spell{{"actor_id", PLAYER}, {"action_category", "magic"}};
  for (const Dict& data : {spell, spell, Dict{{"actor_id", PLAYER}, {"action_category", "attack"}},
                           Dict{{"actor_id", ENEMY}, {"action_category", "magic"}}})
    holder.h.tell(GameFact::ACTION_USED, data);
  // Three events without combat count, and the one with combat is passed over without resetting
  // them.
  for (bool combat : {false, true, false, false})
    holder.h.tell(GameFact::EVENT_COMPLETED, Dict{{"combat", combat}});
  // The counts run without the partners; the terms stand at an inert 0.
  EXPECT_DOUBLE_EQ(holder.progress(Id("T42"), "magic_uses"), 2);
  EXPECT_DOUBLE_EQ(holder.progress(Id("T42"), "events"), 3);
  EXPECT_DOUBLE_EQ(holder.stat("strength"), 0);
  EXPECT_DOUBLE_EQ(holder.stat("strength_growth"), 0);
  EXPECT_DOUBLE_EQ(holder.stat("crit_multiplier"), 1);
  EXPECT_DOUBLE_EQ(holder.stat("physical_penetration_ratio"), 0.2);
  EXPECT_TRUE(checkpoint_round_trips(holder.h.engine()));

  // With the whole counts once the partner comes: C = 1, then 3 once T35
  // adds T18's magic and its own evasion.
  holder.h.acquire(Id("T18"));
  EXPECT_DOUBLE_EQ(holder.stat("agility"), 80 + 5 * 1 * 2);
  holder.h.acquire(Id("T35"));
  EXPECT_EQ(holder.count("critical"), 3);
  EXPECT_DOUBLE_EQ(holder.stat("agility"), 80 + 5 * 3 * 2);
  // A second holder with T56 alone shows what T56 gives by itself, so the difference is T42's
  // share: 2 + 0.2 × C 3 × 3 events = 3.8.
  Holder partner({Id("T56")}, {{"intelligence_growth", 0}}, {}, false);
  holder.h.acquire(Id("T56"));
  EXPECT_DOUBLE_EQ(holder.stat("intelligence_growth"), partner.stat("intelligence_growth") + 2 + 0.2 * 3 * 3);
  // Losing T35 takes the borrowed counts away again, so C is back to T42's own tag.
  holder.h.run({RuleEffect::remove(holder.held(Id("T35"))->uid)});
  EXPECT_EQ(holder.count("critical"), 1);
}

TEST(CriticalRare, T42MultipliesTheMultiplierWhileT41IsHeld) {
  // T41's own 25% for T42, an SSR, then the factor.
  Holder holder({Id("T42"), Id("T41")}, {{"crit_multiplier", 1}});
  EXPECT_DOUBLE_EQ(holder.stat("crit_multiplier"), 1.25 * 1.2);
  // Both parts hang on T41, the 25% for a rare talent and the factor of 1.2, so without it the
  // multiplier returns to the base of 1.
  holder.h.run({RuleEffect::remove(holder.held(Id("T41"))->uid)});
  EXPECT_DOUBLE_EQ(holder.stat("crit_multiplier"), 1);
}

TEST(CriticalRare, T39GrantsA12WhileHeldAndTurnsTheAttributeGapIntoCriticalsWithT42) {
  struct Case {
    std::vector<Id> talents;
    double chance;
    double multiplier;
  };
  // |200 − 0| = 200 points: 200 × 0.05% and 200 × 0.2% (no agility, so no
  // multiplier of its own).
  for (const Case& c : {Case{{Id("T39")}, 0, 1}, Case{{Id("T39"), Id("T42")}, 0.1, 1.4}}) {
    SCOPED_TRACE(c.talents.size());
    Holder holder(c.talents,
                  {{"agility", 0}, {"intelligence", 200}, {"crit_chance", 0}, {"crit_multiplier", 1}});
    EXPECT_DOUBLE_EQ(holder.stat("crit_chance"), c.chance);
    EXPECT_DOUBLE_EQ(holder.stat("crit_multiplier"), c.multiplier);
    EXPECT_NE(holder.held(Id("A12")), nullptr);
  }
  Holder holder({Id("T39")}, {{"agility_growth", 0}});
  const double growth = holder.stat("agility_growth");
  // A lower bound is enough here: growth from a base of 0 shows that the grant works while T39 is
  // held.
  EXPECT_GT(growth, 3);
  holder.h.run({RuleEffect::remove(holder.held(Id("T39"))->uid)});
  EXPECT_EQ(holder.held(Id("A12")), nullptr);
  // Exactly 0 again, so the removal took both the granted A12 and every growth that came with the
  // pair.
  EXPECT_DOUBLE_EQ(holder.stat("agility_growth"), 0);
}

TEST(CriticalRare, T226AndT303AnswerTheOwnersDirectHits) {
  struct Case {
    const char* name;
    Id talent;
    Id action;
    double chance;
    double multiplier;
    double dealt;
    double stolen;  // hp the hit gave back
  };
  // T226 moves a spell that is not critical half of the way to the multiplier: 1 + (3 - 1) / 2
  // doubles 100, and 1 + (0.5 - 1) / 2 makes it 75. A critical spell takes the full 3 and nothing
  // on top.
  const Case cases[] = {
      {"T226: a plain spell, multiplier 3", Id("T226"), SPELL, 0, 3, 200, 0},
      {"T226: a multiplier below 1 lowers it", Id("T226"), SPELL, 0, 0.5, 75, 0},
      {"T226: an attack action", Id("T226"), ContentHarness::STRIKE, 0, 3, 100, 0},
      {"T226: a critical spell", Id("T226"), SPELL, 1, 3, 300, 0},
      {"T303: a critical swing", Id("T303"), ContentHarness::SWING, 1, 0.6, 100, 7},
      {"T303: a critical spell, on the magical lifesteal", Id("T303"), SPELL, 1, 0.6, 100, 7},
      {"T303: not critical", Id("T303"), ContentHarness::STRIKE, 0, 0.6, 100, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // C = 2 for T303: 5% + 2%; its own 40% makes a multiplier of 0.6 one of 1.
    Holder holder({c.talent}, {{"crit_chance", c.chance}, {"crit_multiplier", c.multiplier}},
                  {.critical = 1});
    // The owner has to be hurt first, since at full HP the lifesteal would have nothing to give
    // back.
    holder.hit(ENEMY, PLAYER, 500);
    // Taken after that hit and before the spin, so the difference below is what the owner's own
    // strike returned: 5 of 100 for a plain hit, 7 for a critical.
    const double hp = holder.h.hp(PLAYER);
    holder.h.land(c.action);
    holder.h.spin();
    EXPECT_EQ(holder.h.hits_on(ENEMY), (std::vector<double>{c.dealt}));
    EXPECT_DOUBLE_EQ(holder.h.hp(PLAYER) - hp, c.stolen);
  }
}

}  // namespace
}  // namespace wf
