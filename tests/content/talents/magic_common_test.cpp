// The magic talents of the lower qualities: the terms each gives at its
// counts, the search entry's two paths and their rolls, the MP and HP they
// recover, the MP paid by magic actions that charges a status, the growths
// on levels, consumption and a full pool, the random factor of direct magic
// attacks, and the lines they show.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/definitions/action_definition.h"
#include "model/definitions/content_registry.h"
#include "model/records/content_instance.h"
#include "model/records/effect_instance.h"
#include "model/records/game_fact.h"
#include "model/records/query.h"
#include "model/records/rule_effect.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"

// Its own namespace: other talent tests of a unity batch name their tags too.
namespace wf::magic_common_test {
namespace {

using namespace fixtures::harness;
using fixtures::SureHitAction;

// Fillers carrying these tags raise the counts the terms read, and a talent under test counts
// itself where it carries the tag. Two MAGIC fillers beside T80 thus give C = 3, and one KNOWLEDGE
// filler beside T77 gives knowledge 2, while T13 with one KNOWLEDGE filler stays at knowledge 1.
const Id MAGIC("magic"), KNOWLEDGE("knowledge"), ECHO("echo"), ARTIFACT("artifact");
// The charges of these two are read from different places below: the first keeps a real number
// under "charges" in its progress, the second uses the integer charges of the effect instance.
const Id MAGIC_SWORD("status.talent.magic_sword"), BOILING_MAGIC("status.talent.boiling_magic");
// Two hits of 100 of a magic and of an attack action, two of 10 of a normal
// attack, and a magic action of 90 MP.
const Id SPELL("test.action.spell"), SWORD("test.action.sword"), DOUBLE_NORMAL("test.action.double_normal"),
    DEAR_SPELL("test.action.dear_spell");

// Plain talents of the test's own that carry one tag each.
struct Fillers {
  Id tag;
  // Counts the fillers alone. The talent under test comes on top of it when it carries the same
  // tag.
  size_t count = 0;
};

// Base stats the terms add to.
const StatMap BASE = {{"intelligence_growth", 2}, {"mp_max_growth", 0}, {"hp_max_growth", 0},
                      {"crit_multiplier", 1.5},   {"mana_recovery", 1}, {"mp_max", 100}};

// An owner of the talents beside plain talents of the given tags, outside a
// battle or in one, to whom facts are told one by one.
struct Mage {
  using Setup = std::function<void(ContentHarness&)>;
  // Works in a fixed order: stats, fillers, actions and the setup hook are put on the harness
  // first, then the battle or plain start runs, and talents are acquired last. A test that needs
  // other content must bring it through the hook, since the constructor returns with the engine
  // already running.
  explicit Mage(
      const std::vector<Id>& talents, std::vector<Fillers> fillers = {}, bool in_battle = false, int64_t seed = 1,
      const Setup& setup = [](ContentHarness&) {}) {
    // Leaves room for the largest case of these tests, 34 fillers beside the talent itself.
    h.player_stats.set("talent_slots", 99);
    for (const auto& [stat, value] : BASE) h.player_stats.set(stat, value);
    std::vector<Id> held;
    // Only gathers ids here; they are acquired after the start. The tag is part of the id prefix,
    // so groups of different tags in one case do not share ids.
    for (const Fillers& group : fillers)
      for (Id id : h.fillers(group.tag, group.count, "test.filler." + group.tag.str())) held.push_back(id);
    SureHitAction& spell = h.action(SPELL, 100);
    spell.category = ActionDefinition::Category::MAGIC;
    // Two hits in one cast let the T14 test compare two factors drawn for the same action.
    spell.hits = 2;
    h.action(SWORD, 100).hits = 2;
    SureHitAction& normal = h.action(DOUBLE_NORMAL, 10);
    normal.hits = 2;
    // Marks both hits as normal attacks, which is what T76 answers; the T76 test expects one
    // recovery for each of the two.
    normal.normal_attack = true;
    SureHitAction& dear = h.action(DEAR_SPELL, 10);
    dear.category = ActionDefinition::Category::MAGIC;
    // Lies above T281's threshold of 80 and still within the base MP maximum of 100, so a single
    // cast crosses the threshold once and leaves 10.
    dear.mp_cost = 90;
    // Runs after the default actions exist and before the engine starts, so it can change both.
    // The T14 test gives the enemy its spell here.
    setup(h);
    if (in_battle) {
      h.battle(ContentHarness::FOE, seed);
    } else {
      h.start(seed);
    }
    // Fillers go in first, so a talent under test finds its full count from the moment it arrives.
    for (Id talent : held) h.acquire(talent);
    for (Id talent : talents) h.acquire(talent);
  }
  void tell(Id kind, Dict data) { h.tell(kind, std::move(data)); }
  InstanceRef held(Id talent) { return h.engine().state.find_owned(PLAYER, talent); }
  // Gives -1 when the key was never written or holds no number. The amounts stored by these
  // talents start from 0, so -1 cannot be mistaken for one of them. The talent must be held,
  // because the instance is used without a null test.
  double progress(Id talent, const char* key) {
    const Value* value = held(talent)->progress.find(Id(key));
    return value && value->is_number() ? value->as_real() : -1.0;
  }
  // Writes through a rule effect addressed to the instance's uid, so the value passes through the
  // engine like one a talent stores itself. It counts as a command, so facts of an earlier command
  // should be read before it.
  void set_progress(Id talent, const char* key, double value) {
    h.run({RuleEffect::progress(held(talent)->uid, Id(key), value)});
  }
  double stat(const char* name) { return h.stat(PLAYER, Id(name)); }
  // Evaluates the stat over a given base with a query of one key, which brings in terms limited to
  // that key, such as magical damage. With base 1 the result is the bare factor: T80 gives 1.18
  // for magical and stays at 1 for physical.
  double scoped(const char* name, double base, const char* key, const char* value) {
    Query query;
    query.set(Id(key), Value(value));
    return h.engine().state.actor(PLAYER).stats.evaluate(Id(name), base, query, {}, false).result;
  }
  // Collects failed and successful searches alike, because the tests count rolls and not their
  // outcomes. It sees the last command alone, so a test of several steps has to ask after each
  // one.
  std::vector<FactRef> searches() {
    std::vector<FactRef> out;
    for (const FactRef& fact : h.engine().last_facts())
      if (fact->kind == GameFact::SEARCH_FAILED || fact->kind == GameFact::SEARCH_SUCCEEDED)
        out.push_back(fact);
    return out;
  }
  // The amounts of resource the last command asked to recover for the player.
  std::vector<double> recoveries(const char* resource) {
    // Reads the requested amount rather than the amount gained, so a pool that is already full
    // does not hide the answer. A request of 0 still adds an entry, which sets it apart from no
    // request at all.
    std::vector<double> out;
    for (const FactRef& fact : h.engine().last_facts())
      if (fact->kind == GameFact::RESOURCE_RECOVERED && fact->subject.is_to(PLAYER) &&
          fact->resource_result().resource() == Id(resource))
        out.push_back(fact->resource_result().requested());
    return out;
  }
  ContentHarness h;
};

// Builds the data of a COST_PAID fact in which the payer is both actor and target.
Dict payment(Id payer, const char* category, double mp) {
  Dict data{{"actor_id", payer}, {"target_id", payer}, {"paid", Dict{{"mp", mp}}}};
  // An empty category leaves the key out altogether, which stands for a price paid outside an
  // action, such as the extra price of a repeat. The pointer must not be null, since its first
  // character is read.
  if (category[0] != '\0') data.set("action_category", category);
  return data;
}

// Each row gets a fresh mage, reads one stat with the talent held, removes the talent and reads
// the same stat again. Rows come in pairs around a limit where a term depends on a count, such as
// knowledge 2 and 3 for T77 or echo 3 and 4 for T79.
TEST(MagicCommon, EachGivesItsTermsAtItsCounts) {
  struct Case {
    const char* name;
    const char* talent;
    std::vector<Fillers> fillers;
    const char* stat;
    // The resulting value and not the gain: T14 adds 200 to the base of 100 and is listed as 300.
    double value;
    const char* key = nullptr;  // a scoped term, read at base 1 for the query key = value
    const char* scope = nullptr;
  };
  // Flat and percentage terms show in the numbers. T80 lowers growth from 2 to 1.1 by a flat 0.9,
  // while T79 raises the same 2 by 30% to 2.6. T80's mana growth is 9 × C, so two fillers give 9 ×
  // 3 = 27.
  const Case cases[] = {
      {"T80 growth", "T80", {}, "intelligence_growth", 1.1},
      {"T80 mana growth at C = 1", "T80", {}, "mp_max_growth", 9},
      {"T80 mana growth at C = 3", "T80", {{MAGIC, 2}}, "mp_max_growth", 27},
      {"T80 magical damage", "T80", {}, "damage", 1.18, "damage_type", "magical"},
      {"T80 physical damage", "T80", {}, "damage", 1, "damage_type", "physical"},
      {"T280", "T280", {}, "intelligence_growth", 2.5},
      {"T285", "T285", {}, "mp_max_growth", 5},
      {"T14", "T14", {}, "mp_max", 300},
      {"T77 cost of magic actions", "T77", {}, "mp_cost", 1.5, "action_category", "magic"},
      {"T77 cost of attack actions", "T77", {}, "mp_cost", 1, "action_category", "attack"},
      {"T77 damage of magic actions", "T77", {}, "damage", 1.5, "action_category", "magic"},
      {"T77 mana growth", "T77", {}, "mp_max_growth", 30},
      {"T77 at knowledge 2: no growth term", "T77", {{KNOWLEDGE, 1}}, "intelligence_growth", 2},
      {"T77 at knowledge 3", "T77", {{KNOWLEDGE, 2}}, "intelligence_growth", 3.5},
      {"T78", "T78", {}, "mp_max_growth", 14},
      {"T79 magical damage", "T79", {}, "damage", 1.25, "damage_type", "magical"},
      {"T79 growth", "T79", {}, "intelligence_growth", 2.6},
      {"T79 mana", "T79", {}, "mp_max", 400},
      {"T79 attack weight at echo 3", "T79", {{ECHO, 2}}, "action_weight", 0.8, "action_category", "attack"},
      {"T79 attack weight at echo 4", "T79", {{ECHO, 3}}, "action_weight", 0.9, "action_category", "attack"},
      {"T79 magic weight", "T79", {}, "action_weight", 1, "action_category", "magic"},
      {"T81", "T81", {}, "intelligence_growth", 3},
      {"T281 growth", "T281", {}, "intelligence_growth", 3},
      {"T281 critical multiplier", "T281", {}, "crit_multiplier", 1.8},
      {"T282 mana recovery", "T282", {}, "mana_recovery", 1.25},
      {"T282 HP growth", "T282", {}, "hp_max_growth", 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mage mage({Id(c.talent)}, c.fillers);
    const double value = c.key ? mage.scoped(c.stat, 1, c.key, c.scope) : mage.stat(c.stat);
    EXPECT_NEAR(value, c.value, 1e-9);
    // Removal takes every term away again.
    mage.h.run({RuleEffect::remove(mage.held(Id(c.talent))->uid)});
    // A scoped stat returns to the base of 1 passed in, a plain one to its entry in BASE. For T79
    // the growth has to fall from 2.6 back to 2, so a term left behind by the removal would show.
    const double base = c.key ? 1.0 : BASE.get(Id(c.stat));
    EXPECT_NEAR(c.key ? mage.scoped(c.stat, 1, c.key, c.scope) : mage.stat(c.stat), base, 1e-9);
  }
}

// A step adds 1 + C to the stored amount, and each full 18 in it is taken out for one search. At C
// = 1 a step adds 2, so eight steps store 16 without a search and the ninth reaches 18 and leaves
// 0.
TEST(MagicCommon, T13CountsStepsByTheMagicCountAndSearchesOnEveryEighteen) {
  struct Case {
    const char* name;
    std::vector<Fillers> fillers;
    // Progress put in place before the first step; 0 means the key is left unwritten, so the
    // talent begins from nothing.
    double stored;
    int steps;
    double rest;
    // Searches made by the last step. The steps before it must make none.
    size_t searches;
    double probability;  // (3 + 0.3 x knowledge) x (3 + 0.5 x C) / 100
  };
  // At C = 35 a step adds 36, which is two thresholds at once, with a chance of 3 × (3 + 17.5) /
  // 100 = 0.615. From 17 at C = 2 the sum is 20, so one search runs and 2 stay. From 14.9 it is
  // 17.9, and nothing runs.
  const Case cases[] = {
      {"C = 1, eight steps", {}, 0, 8, 16, 0, 0},
      {"C = 1, the ninth reaches 18 exactly", {}, 0, 9, 0, 1, 0.105},
      {"C = 2 from 17: one crossing", {{MAGIC, 1}}, 17, 1, 2, 1, 0.12},
      {"C = 2 from 14.9: a hair short", {{MAGIC, 1}}, 14.9, 1, 17.9, 0, 0},
      {"C = 35: two searches in one step", {{MAGIC, 34}}, 0, 1, 0, 2, 0.615},
      {"knowledge 1", {{KNOWLEDGE, 1}}, 0, 9, 0, 1, 0.1155},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mage mage({Id("T13")}, c.fillers);
    if (c.stored > 0) mage.set_progress(Id("T13"), "search", c.stored);
    for (int i = 0; i < c.steps; ++i) {
      mage.tell(GameFact::ADVANCED, Dict{});
      // Checked inside the loop because the next step replaces the facts that searches() reads.
      if (i + 1 < c.steps) {
        EXPECT_TRUE(mage.searches().empty());
      }
    }
    const std::vector<FactRef> made = mage.searches();
    ASSERT_EQ(made.size(), c.searches);
    // The key names the path of the search. It keeps this path apart from "mana_search", which has
    // its own chance and its own streak.
    for (const FactRef& search : made) EXPECT_EQ(search->data.at("key").as_id(), Id("advance_search"));
    if (!made.empty()) {
      EXPECT_NEAR(made.front()->data.at("probability").as_real(), c.probability, 1e-9);
    }
    EXPECT_NEAR(mage.progress(Id("T13"), "search"), c.rest, 1e-9);
    EXPECT_TRUE(checkpoint_round_trips(mage.h.engine()));
  }
}

// The chance of this path is 1% + 0.5% × C and ignores the amount: with one filler C is 2, so
// paying 1 MP and paying 1000 MP both give one search at 0.02. The paid resource and the payer
// decide whether there is a search, not the category of the action.
TEST(MagicCommon, T13SearchesOnceForEveryMpItsOwnerSpendsOrLoses) {
  struct Case {
    const char* name;
    Id kind;
    Dict data;
    bool searches;
  };
  const Case cases[] = {
      {"a magic action paid 1 MP", GameFact::COST_PAID, payment(PLAYER, "magic", 1), true},
      {"an attack paid 1000 MP", GameFact::COST_PAID, payment(PLAYER, "attack", 1000), true},
      {"a repeat's extra price", GameFact::COST_PAID, payment(PLAYER, "", 5), true},
      {"a payment of no MP", GameFact::COST_PAID, payment(PLAYER, "magic", 0), false},
      {"a payment that holds no MP", GameFact::COST_PAID,
       Dict{{"actor_id", PLAYER}, {"target_id", PLAYER}, {"paid", Dict{{"gold", 5.0}}}}, false},
      {"the enemy paid", GameFact::COST_PAID, payment(ENEMY, "magic", 5), false},
      {"MP lost", GameFact::RESOURCE_LOST,
       Dict{{"target_id", PLAYER}, {"resource", "mp"}, {"actual", 4.0}, {"reason", "event"}}, true},
      {"HP lost", GameFact::RESOURCE_LOST,
       Dict{{"target_id", PLAYER}, {"resource", "hp"}, {"actual", 4.0}, {"reason", "event"}}, false},
      {"the enemy lost MP", GameFact::RESOURCE_LOST,
       Dict{{"target_id", ENEMY}, {"resource", "mp"}, {"actual", 4.0}, {"reason", "event"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mage mage({Id("T13")}, {{MAGIC, 1}});
    // The generator's state is kept from before the fact, so that a roll can be noticed even when
    // it publishes nothing.
    const int64_t generator = mage.h.engine().rng.state();
    mage.tell(c.kind, c.data);
    const std::vector<FactRef> made = mage.searches();
    if (!c.searches) {
      EXPECT_TRUE(made.empty());
      // An unchanged state shows that no random number was drawn. A stray draw would shift the
      // random results that follow, even though no search fact appeared.
      EXPECT_EQ(mage.h.engine().rng.state(), generator);
      continue;
    }
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made.front()->data.at("key").as_id(), Id("mana_search"));
    EXPECT_NEAR(made.front()->data.at("probability").as_real(), 0.02, 1e-9);
  }
}

// Streaks are stored under the instance's uid and the name of the path. The test plants one for
// the MP path, whose base 0.015 is 1% + 0.5% × 1, and a next chance of 1.0 makes the outcome
// certain whatever the seed.
TEST(MagicCommon, T13InvokedSearchSharesTheStreakOfTheMpPathOnly) {
  Mage mage({Id("T13")});
  const std::string uid = mage.held(Id("T13"))->uid;
  GameEngine& engine = mage.h.engine();
  // A long failed streak of the MP path makes the invoked search certain.
  engine.state.draw.prd.set(uid + "/mana_search",
                            Dict{{"failures", int64_t{200}}, {"base", 0.015}, {"next", 1.0}, {"tag", MAGIC}});
  // The effect names the talent but no path; the talent settles on the MP path itself. The actor
  // is filled in by hand because the test runs the effect directly.
  EffectRef invoked = RuleEffect::invoke_search(Id("T13"));
  invoked->actor_id = PLAYER;
  mage.h.run({invoked});
  const std::vector<FactRef> made = mage.searches();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made.front()->kind, GameFact::SEARCH_SUCCEEDED);
  EXPECT_EQ(made.front()->data.at("key").as_id(), Id("mana_search"));
  // No entry for the step path may appear, which shows the invoked search neither read from nor
  // started that streak.
  EXPECT_FALSE(engine.state.draw.prd.contains(uid + "/advance_search"));
  // The success puts a magic talent into the next draw.
  EXPECT_FALSE(engine.state.draw.guarantees.empty());
}

TEST(MagicCommon, RecoveriesAnswerTheOwnersOwnFactsOnly) {
  struct Case {
    const char* name;
    const char* talent;
    std::vector<Fillers> fillers;
    Id kind;
    Dict data;
    const char* resource;
    // An empty list expects no recovery at all, while {0} expects one that asks for nothing, as
    // T282 makes after a spin without overflow.
    std::vector<double> requested;
  };
  // The five facts differ in one respect at a time. T76 answers the normal-attack flag and the
  // normal-attack-effects flag, also when the attack was evaded, but not a plain skill or the
  // enemy's attack.
  const Dict attack{{"actor_id", PLAYER}, {"target_id", ENEMY}, {"normal_attack", true}};
  const Dict evaded{{"actor_id", PLAYER}, {"target_id", ENEMY}, {"normal_attack", true}, {"evaded", true}};
  const Dict effects_only{{"actor_id", PLAYER}, {"target_id", ENEMY}, {"normal_attack_effects", true}};
  const Dict skill{{"actor_id", PLAYER}, {"target_id", ENEMY}};
  const Dict enemy_attack{{"actor_id", ENEMY}, {"target_id", PLAYER}, {"normal_attack", true}};
  // T76 gives 2 + C, so 3 at C = 1 and 5 at C = 3. T78 gives 3 + C, so 5 with one filler. T282
  // turns overflow into HP at 30% + 3% × C: 50 × 0.33 = 16.5 at C = 1, and 100 × 0.63 = 63 at C =
  // 11.
  const Case cases[] = {
      {"T76 normal attack at C = 1", "T76", {}, GameFact::ATTACK_RESOLVED, attack, "mp", {3}},
      {"T76 evaded, at C = 3", "T76", {{MAGIC, 2}}, GameFact::ATTACK_RESOLVED, evaded, "mp", {5}},
      {"T76 normal-attack effects", "T76", {}, GameFact::ATTACK_RESOLVED, effects_only, "mp", {3}},
      {"T76 another attack", "T76", {}, GameFact::ATTACK_RESOLVED, skill, "mp", {}},
      {"T76 the enemy's attack", "T76", {}, GameFact::ATTACK_RESOLVED, enemy_attack, "mp", {}},
      {"T78 magic action", "T78", {{MAGIC, 1}}, GameFact::ACTION_FINISHED,
       Dict{{"actor_id", PLAYER}, {"action_category", "magic"}}, "mp", {5}},
      {"T78 attack action", "T78", {}, GameFact::ACTION_FINISHED,
       Dict{{"actor_id", PLAYER}, {"action_category", "attack"}}, "mp", {}},
      {"T78 the enemy's magic", "T78", {}, GameFact::ACTION_FINISHED,
       Dict{{"actor_id", ENEMY}, {"action_category", "magic"}}, "mp", {}},
      {"T282 overflow 50 at C = 1", "T282", {}, GameFact::SPIN_ENDED,
       Dict{{"actor_id", PLAYER}, {"overflow_mp", 50.0}}, "hp", {16.5}},
      {"T282 overflow 100 at C = 11", "T282", {{MAGIC, 10}}, GameFact::SPIN_ENDED,
       Dict{{"actor_id", PLAYER}, {"overflow_mp", 100.0}}, "hp", {63}},
      {"T282 no overflow: a request of 0", "T282", {}, GameFact::SPIN_ENDED,
       Dict{{"actor_id", PLAYER}, {"overflow_mp", 0.0}}, "hp", {0}},
      {"T282 the enemy's spin", "T282", {}, GameFact::SPIN_ENDED,
       Dict{{"actor_id", ENEMY}, {"overflow_mp", 50.0}}, "hp", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mage mage({Id(c.talent)}, c.fillers, true);
    mage.tell(c.kind, c.data);
    const std::vector<double> requested = mage.recoveries(c.resource);
    // Has to stop the row on a mismatch, because the loop after it indexes both lists by the same
    // position.
    ASSERT_EQ(requested.size(), c.requested.size());
    for (size_t i = 0; i < requested.size(); ++i) EXPECT_NEAR(requested[i], c.requested[i], 1e-9);
  }
}

TEST(MagicCommon, T76AnswersEveryAttackOfOneAction) {
  Mage mage({Id("T76")}, {}, true);
  mage.h.land(DOUBLE_NORMAL);
  mage.h.spin();
  // Two entries of 2 + 1 = 3, and not one of 6: the answer is given per attack resolved and not
  // per action.
  EXPECT_EQ(mage.recoveries("mp"), (std::vector<double>{3, 3}));
}

// MP paid by the owner's magic actions adds up under "spent", and each full threshold, 30 for T280
// and 80 for T281, becomes one charge. Payments of other categories, without a category or by the
// enemy leave the progress unwritten.
TEST(MagicCommon, MpPaidByMagicActionsChargesItsStatus) {
  struct Case {
    const char* name;
    const char* talent;
    double stored;
    Dict data;
    double rest;     // -1: nothing written
    int64_t status;  // T280: the sword's "charges"; T281: the instance's charges; 0: none
  };
  // 95 MP is 3 × 30 with 5 left, so three charges and a rest of 5; 170 MP is 2 × 80 with 10 left.
  // Reaching the threshold exactly counts, as 29 + 1 does, while 29.5 + 0.4 = 29.9 does not.
  const Case cases[] = {
      {"T280 95 MP from 0", "T280", 0, payment(PLAYER, "magic", 95), 5, 3},
      {"T280 exactly 30", "T280", 29, payment(PLAYER, "magic", 1), 0, 1},
      {"T280 a hair short", "T280", 29.5, payment(PLAYER, "magic", 0.4), 29.9, 0},
      {"T280 a magic action that paid nothing", "T280", 12, payment(PLAYER, "magic", 0), 12, 0},
      {"T280 an attack action", "T280", 0, payment(PLAYER, "attack", 50), -1, 0},
      {"T280 a payment without an action", "T280", 0, payment(PLAYER, "", 50), -1, 0},
      {"T280 the enemy's magic", "T280", 0, payment(ENEMY, "magic", 50), -1, 0},
      {"T281 170 MP from 0", "T281", 0, payment(PLAYER, "magic", 170), 10, 2},
      {"T281 exactly 80", "T281", 60, payment(PLAYER, "magic", 20), 0, 1},
      {"T281 a defense action", "T281", 0, payment(PLAYER, "defense", 100), -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mage mage({Id(c.talent)}, {}, true);
    const Id talent(c.talent);
    if (c.stored > 0) mage.set_progress(talent, "spent", c.stored);
    mage.tell(GameFact::COST_PAID, c.data);
    // A row that expects no write keeps whatever was stored beforehand. With nothing stored the
    // key stays missing, and progress() then gives the same -1 as the row.
    const double rest = c.stored > 0 && c.rest < 0 ? c.stored : c.rest;
    EXPECT_NEAR(mage.progress(talent, "spent"), rest, 1e-9);
    const Id status = talent == Id("T280") ? MAGIC_SWORD : BOILING_MAGIC;
    const std::vector<const EffectInstance*> on = mage.h.statuses(PLAYER, status);
    // Without a charge the status must be absent, not present with a count of 0.
    if (c.status == 0) {
      EXPECT_TRUE(on.empty());
      continue;
    }
    ASSERT_EQ(on.size(), 1u);
    if (talent == Id("T280")) {
      EXPECT_DOUBLE_EQ(on.front()->progress.at("charges").as_real(), static_cast<double>(c.status));
    } else {
      EXPECT_EQ(on.front()->charges, c.status);
    }
    EXPECT_TRUE(checkpoint_round_trips(mage.h.engine()));
  }
}

// The first payment is one threshold and the second two, so the total is 1 + 2 = 3 charges. They
// must gather on one instance, which the size check proves before the count is read.
TEST(MagicCommon, ChargesAddUpOnTheStatusAlreadyThere) {
  for (const char* talent : {"T280", "T281"}) {
    SCOPED_TRACE(talent);
    Mage mage({Id(talent)}, {}, true);
    const double step = Id(talent) == Id("T280") ? 30 : 80;
    mage.tell(GameFact::COST_PAID, payment(PLAYER, "magic", step));
    EXPECT_TRUE(checkpoint_round_trips(mage.h.engine()));
    mage.tell(GameFact::COST_PAID, payment(PLAYER, "magic", 2 * step));
    const Id status = Id(talent) == Id("T280") ? MAGIC_SWORD : BOILING_MAGIC;
    const std::vector<const EffectInstance*> on = mage.h.statuses(PLAYER, status);
    ASSERT_EQ(on.size(), 1u);
    if (Id(talent) == Id("T280")) {
      EXPECT_DOUBLE_EQ(on.front()->progress.at("charges").as_real(), 3);
    } else {
      EXPECT_EQ(on.front()->charges, 3);
    }
  }
}

// Here the payment comes from a real cast and not from a fact the test writes, so it also shows
// that the engine's own COST_PAID fact carries the category T281 looks for. The 90 MP leaves 90 -
// 80 = 10 and one status.
TEST(MagicCommon, AMagicActionsOwnPaymentReachesT281InBattle) {
  Mage mage({Id("T281")}, {}, true);
  mage.h.land(DEAR_SPELL);
  mage.h.spin();
  EXPECT_NEAR(mage.progress(Id("T281"), "spent"), 10, 1e-9);
  EXPECT_EQ(mage.h.statuses(PLAYER, BOILING_MAGIC).size(), 1u);
}

TEST(MagicCommon, GrowthsOnLevelsConsumptionAndAFullPool) {
  struct Case {
    const char* name;
    const char* talent;
    std::vector<Fillers> fillers;
    Id kind;
    Dict data;
    const char* stat;
    // The change caused by the fact alone. The stat is read after the talent is acquired, so fixed
    // terms such as T81's own +1 growth do not enter it.
    double gained;
  };
  // Describes a recovery into a pool of 100. T81 counts it when something was gained and the
  // balance afterwards equals that maximum; the rows break one of these conditions, the resource
  // or the target at a time.
  const auto recovered = [](Id target, const char* resource, double actual, double after) {
    return Dict{{"target_id", target},    {"resource", resource}, {"actual", actual}, {"requested", actual},
                {"balance_after", after}, {"resource_max", 100.0}, {"overflow", 0.0}, {"reason", "test"}};
  };
  // T81 adds 15 × the artifact count per item, and it counts itself: with one filler, three items
  // give 3 × 15 × 2 = 90. T285 adds its knowledge count per level, so two fillers make it 3.
  const Case cases[] = {
      {"T285 a level at knowledge 1", "T285", {}, GameFact::LEVELED, Dict{{"actor_id", PLAYER}, {"level", 2}},
       "mp_max", 1},
      {"T285 a level at knowledge 3", "T285", {{KNOWLEDGE, 2}}, GameFact::LEVELED,
       Dict{{"actor_id", PLAYER}, {"level", 2}}, "mp_max", 3},
      {"T285 the enemy's level", "T285", {}, GameFact::LEVELED, Dict{{"actor_id", ENEMY}, {"level", 2}},
       "mp_max", 0},
      {"T81 three items at artifact 2", "T81", {{ARTIFACT, 1}}, GameFact::ITEM_CONSUMED,
       Dict{{"actor_id", PLAYER}, {"quantity", int64_t{3}}}, "mp_max", 90},
      {"T81 the enemy's item", "T81", {}, GameFact::ITEM_CONSUMED,
       Dict{{"actor_id", ENEMY}, {"quantity", int64_t{1}}}, "mp_max", 0},
      {"T81 a recovery that fills MP", "T81", {}, GameFact::RESOURCE_RECOVERED, recovered(PLAYER, "mp", 5, 100),
       "intelligence_growth", 1},
      {"T81 one that leaves MP below", "T81", {}, GameFact::RESOURCE_RECOVERED, recovered(PLAYER, "mp", 5, 99),
       "intelligence_growth", 0},
      {"T81 nothing into a full pool", "T81", {}, GameFact::RESOURCE_RECOVERED, recovered(PLAYER, "mp", 0, 100),
       "intelligence_growth", 0},
      {"T81 HP filled", "T81", {}, GameFact::RESOURCE_RECOVERED, recovered(PLAYER, "hp", 5, 100),
       "intelligence_growth", 0},
      {"T81 the enemy's MP filled", "T81", {}, GameFact::RESOURCE_RECOVERED, recovered(ENEMY, "mp", 5, 100),
       "intelligence_growth", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mage mage({Id(c.talent)}, c.fillers);
    const double before = mage.stat(c.stat);
    mage.tell(c.kind, c.data);
    EXPECT_NEAR(mage.stat(c.stat) - before, c.gained, 1e-9);
  }
}

// The factor lies between 1 and 1.5, so a hit of 100 lands from 100 up to but not including 150.
// The seeds are fixed, which keeps the outcome of the unequal-hits check the same from run to run.
TEST(MagicCommon, T14ScalesTheOwnersDirectMagicAttacksByFreshFactors) {
  for (int64_t seed : {1, 2, 3}) {
    SCOPED_TRACE(seed);
    Mage mage({Id("T14")}, {}, true, seed);
    mage.h.land(SPELL);
    mage.h.spin();
    const std::vector<double> hits = mage.h.hits_on(ENEMY);
    ASSERT_EQ(hits.size(), 2u);
    for (double hit : hits) {
      EXPECT_GE(hit, 100);
      EXPECT_LT(hit, 150);
    }
    // One factor shared by the whole cast would make both hits equal, so a difference shows a draw
    // per hit.
    EXPECT_NE(hits[0], hits[1]);
  }
  // An attack action's hits, and the enemy's spell on the owner, stay as they are.
  Mage mage({Id("T14")}, {}, true, 1, [](ContentHarness& h) { h.enemy_actions = {SPELL}; });
  mage.h.land(SWORD);
  mage.h.spin();
  // Exact equality is possible because no factor applies to these hits. Both sides are read from
  // the same spin, in which the enemy casts the spell it got through the setup hook.
  EXPECT_EQ(mage.h.hits_on(ENEMY), (std::vector<double>{100, 100}));
  EXPECT_EQ(mage.h.hits_on(PLAYER), (std::vector<double>{100, 100}));
}

// Compares the complete list of lines, so a changed number, an added line or another order in a
// talent's text fails here. The definitions come straight from the registry; no talent is
// acquired.
TEST(MagicCommon, LinesComeFromTheNumbers) {
  ContentHarness h;
  h.start();
  const ContentRegistry& registry = h.engine().registry;
  using Lines = std::vector<std::string>;
  const std::pair<const char*, Lines> expected[] = {
      {"T13",
       {"1. 每前进一步积累（1+魔法天赋数）点灵感，每满18点触发一次魔法检定，几率为（3+0.3×求知天赋数）×（3+0.5×"
        "魔法天赋数）%。",
        "2. 每次自己支付或失去MP时，不论多少，触发一次魔法检定，几率1%+0.5%×魔法天赋数。"}},
      {"T76", {"1. 自己每次带有普通攻击效果的攻击结算后，无论命中与否，回复（2+魔法天赋数）点MP。"}},
      {"T80", {"1. 智力成长降低0.9。", "2. 魔法伤害+18%。", "3. MP上限成长+9×魔法天赋数。"}},
      {"T280", {"1. 智力成长+0.5。", "2. 自己的魔法行动每累计支付30点MP，获得一层「魔剑」。"}},
      {"T285", {"1. MP上限成长+5。", "2. 每次升级，MP上限永久+求知天赋数。"}},
      {"T14", {"1. MP上限+200。", "2. 魔法行动的每次直接攻击，伤害乘以1至1.5之间的一个倍率，每次重新抽取。"}},
      {"T77",
       {"1. 魔法行动的MP消耗变为原来的150%。", "2. 魔法行动的伤害+50%。", "3. MP上限成长+30。",
        "4. 求知天赋数达到3时，智力成长+1.5。"}},
      {"T78", {"1. MP上限成长+14。", "2. 自己的魔法行动结束时，回复（3+魔法天赋数）点MP。"}},
      {"T79",
       {"1. 魔法伤害+25%。", "2. 智力成长+30%。", "3. MP上限+300。",
        "4. 攻击行动的行动权重降低20%；余响天赋数达到4时改为降低10%。"}},
      {"T81",
       {"1. 智力成长+1。", "2. 自己每用掉一件消耗品，MP上限永久+15×器物天赋数。",
        "3. 每次回复让自己的MP回满时，智力成长永久+1。"}},
      {"T281", {"1. 智力成长+1。", "2. 暴击伤害+30%。", "3. 自己的魔法行动每累计支付80点MP，获得一层「沸魔」。"}},
      {"T282",
       {"1. MP恢复量+25%。", "2. HP上限成长+30。",
        "3. 自己每转结束时，这一转里超出MP上限的MP回复量，按30%+3%×魔法天赋数回复HP。"}},
  };
  for (const auto& [id, lines] : expected) {
    const ContentDefinition* talent = registry.find(Id(id));
    // Stops before the pointer is used when an id is not registered, and names that id.
    ASSERT_NE(talent, nullptr) << id;
    EXPECT_EQ(talent->description_text, lines) << id;
    EXPECT_EQ(talent->icon_path, "assets/ui/icons/staff.png") << id;
  }
}

}  // namespace
}  // namespace wf::magic_common_test
