// The common and rare martial talents: what each answers to its owner's
// attack actions, normal attacks, spins and level-ups at its owner's counts,
// what it leaves alone for the other actor, the rest it keeps, the cooldowns
// it shortens, the damage it adds and the lines it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/kit/talent_rows.h"
#include "engine/game_engine.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/definition_table.h"
#include "model/records/content_instance.h"
#include "model/records/cost_plan.h"
#include "model/records/game_fact.h"
#include "model/records/query.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"
#include "support/rigged_rolls.h"

namespace wf::martial_common_test {
namespace {

using namespace fixtures::harness;

// Must match the key named by per in BANNER below: raise_martial writes its number under this key,
// and the row reads it back as a contribution to the martial count.
constexpr const char* COUNT = "count";

// A talent of the test's own that adds its progress "count" to the martial count.
constexpr content::TalentRow BANNER{.id = "test.talent.martial_banner",
                                    .contributions = {{.tag = content::tag::MARTIAL, .per = "count"}},
                                    .drawable = false};

// An action of the test's own that pays HP (and MP) before its hit.
struct BloodCut : fixtures::SureHitAction {
  // At 0 the plan gets no hp entry at all, so MANA stays an action that paid MP and nothing else,
  // which is the case T247 has to leave alone.
  double hp = 0;
  // Extends the plan of SureHitAction instead of replacing it, so the cost set through mp_cost
  // stays in place when HP is added.
  CostPlan costs(const ActionContext& context) const override {
    CostPlan plan = SureHitAction::costs(context);
    if (hp > 0) plan.add(Id("hp"), hp);
    return plan;
  }
};

// A player holding talents, to whom the owner's facts are told one by one or
// who fights the harness's enemy with actions of the test's own.
struct Dojo {
  // Static, so that the case tables can name these actions before a Dojo exists.
  static inline const Id CUT{"test.cut"};        // base cooldown 2
  static inline const Id THRUST{"test.thrust"};  // base cooldown 3
  static inline const Id BLOOD{"test.blood_cut"};
  static inline const Id MANA{"test.mana_cut"};
  static inline const Id SWING{"test.normal_swing"};

  // Only registers content and sets base stats; no session runs until start() or fight(). The
  // caller's stats are written after the two defaults, so a value given for talent_slots or mp_max
  // wins over them. Further changes to h.player_stats or h.enemy_stats belong between this
  // constructor and start() or fight().
  explicit Dojo(StatMap stats = {}) {
    h.fixture().content.add(DefinitionTable::make_row<content::RowTalent>(BANNER, nullptr));
    h.player_stats.set("talent_slots", 40);
    h.player_stats.set("mp_max", 1000);
    for (const auto& [stat, value] : stats) h.player_stats.set(stat, value);
    h.action(CUT, 100).cooldown_turns = 2;
    h.action(THRUST, 100).cooldown_turns = 3;
    fixtures::SureHitAction& swing = h.action(SWING, 100);
    swing.normal_attack = true;
    // Leaves the swing open to evasion. The T175 test sets the enemy's evade_chance to 1 and
    // expects this action to come out as a hit of 0.
    swing.sure = false;
    BloodCut& blood = h.fixture().content.define<BloodCut>(BLOOD);
    blood.damage = 100;
    blood.hp = 10;
    BloodCut& mana = h.fixture().content.define<BloodCut>(MANA);
    mana.damage = 100;
    mana.mp_cost = 10;
  }
  // Outside battle, holding the talents.
  Dojo& start(std::vector<Id> talents) {
    // Talents are acquired one at a time in the order given, after the session exists. A test that
    // needs a reading without them starts with an empty list and acquires later.
    h.start();
    for (Id talent : talents) h.acquire(talent);
    return *this;
  }
  // In a battle, the player and the enemy each holding theirs.
  Dojo& fight(std::vector<Id> talents, std::vector<Id> enemy_talents = {}) {
    // The loadout and the enemy's actions are filled before battle() runs, the talents only after
    // it. Nothing that happens while the battle is being set up can therefore reach a talent and
    // leave progress behind before the test begins.
    h.loadout = {CUT, THRUST, BLOOD, MANA, SWING};
    h.enemy_actions = {CUT, THRUST};
    h.battle();
    for (Id talent : talents) h.acquire(talent);
    for (Id talent : enemy_talents) h.acquire(talent, ENEMY);
    return *this;
  }
  // The martial count raised by more than the talents give.
  void raise_martial(int64_t by) {
    // The banner is acquired on the first call only; later calls add to the progress of the same
    // instance. Its contribution equals that progress, so with T07 held, which counts 1 itself,
    // raise_martial(16) makes the martial count 17.
    if (!held(Id(BANNER.id.text))) h.acquire(Id(BANNER.id.text));
    h.run({RuleEffect::progress(held(Id(BANNER.id.text))->uid, Id(COUNT), by)});
  }
  // Category and normal flag come from the caller, not from the action's definition. That lets a
  // test tell CUT as a magic action or as a normal attack and vary one condition of a talent at a
  // time.
  void used(Id action, Id actor = PLAYER, const char* category = "attack", bool normal = false) {
    h.tell(GameFact::ACTION_USED, Dict{{"actor_id", actor},
                                       {"action_id", action},
                                       {"action_category", category},
                                       {"normal_attack", normal}});
  }
  // The mitigated amount is the number T351 adds up. It is handed over directly, so a test can
  // stand a hair short of 100 or exactly on it without setting up armor.
  void finished(Id action, double mitigated, Id actor = PLAYER, const char* category = "attack") {
    h.tell(GameFact::ACTION_FINISHED, Dict{{"actor_id", actor},
                                           {"action_id", action},
                                           {"action_category", category},
                                           {"direct_defense_loss_before_critical", mitigated}});
  }
  // An attack resolved as a normal attack or not, evaded.
  void attacked(Id actor, bool normal) {
    // The attack is told as evaded, with no hit. A talent that grows from this fact thereby shows
    // that it does not wait for the attack to connect.
    h.tell(GameFact::ATTACK_RESOLVED, Dict{{"actor_id", actor},
                                           {"target_id", actor == PLAYER ? ENEMY : PLAYER},
                                           {"delivery", "direct"},
                                           {"normal_attack", normal},
                                           {"is_attack", true},
                                           {"hit", false},
                                           {"evaded", true}});
  }
  // Returns the hits of this spin alone: the T75 test spins twice on one Dojo and finds just the
  // second action's hits in the second result. An evaded attack appears as an entry of 0, not as
  // an empty list.
  std::vector<double> spin(Id action) {
    h.land(action);
    h.spin();
    return h.hits_on(ENEMY);
  }
  // Gives null when the owner has no such instance. It finds actions as well as talents, which is
  // what holds_action relies on.
  InstanceRef held(Id talent, Id owner = PLAYER) { return h.engine().state.find_owned(owner, talent); }
  // Null has two meanings here: the talent is not held, or it never wrote this key. The pointer
  // leads into the instance's own progress, so read it at once and do not keep it across a change
  // of state.
  const Value* progress(Id talent, const char* key, Id owner = PLAYER) {
    const InstanceRef instance = held(talent, owner);
    return instance ? instance->progress.find(Id(key)) : nullptr;
  }
  // A missing value reads as 0, so a result of 0 cannot tell a spent counter from one that was
  // never written. Where that matters, as in the T12 test, use progress() and compare with
  // nullptr.
  double rest(Id talent, const char* key) {
    const Value* value = progress(talent, key);
    return value && value->is_number() ? value->as_real() : 0.0;
  }
  // The id of the last action the talent recorded, as text; the empty string stands for nothing
  // recorded yet.
  std::string previous(Id talent, Id owner = PLAYER) {
    const Value* value = progress(talent, "previous", owner);
    return value && value->is_string() ? value->as_string() : std::string();
  }
  double stat(const char* name) { return h.stat(PLAYER, Id(name)); }
  // Without a key the scope stays empty and the unscoped increase is read. With one, the value
  // goes in as text and must not be null. A boolean scope such as normal_attack needs Value(true),
  // so the standing-terms test builds that scope itself.
  double increase(const char* stat, const char* key = nullptr, const char* value = nullptr) {
    Query scope;
    if (key) scope.set(Id(key), Value(value));
    return h.engine().state.player().stats.increases(scope).get(Id(stat), 0.0);
  }
  // Builds the player's figures anew for this call, so the count reflects talents acquired or
  // removed just before it.
  int64_t martial_count() { return h.engine().build(PLAYER)->tag_counts.get(Id("martial")); }
  // The player's actions are instances it owns, a granted one while its source stays.
  bool holds_action(Id action) { return held(action) != nullptr; }
  ContentHarness h;
};

TEST(MartialCommon, TheSearchEntryCountsAttackActionsByOnePlusTheMartialCount) {
  struct Case {
    const char* name;
    int64_t raised;  // the martial count above T07's own 1
    int uses;        // attack actions of the player's before the last fact
    Id actor;
    const char* category;
    bool normal;
    size_t searches;
    double probability, rest;
  };
  // A use adds 1 + C points, 18 points buy one search, and the chance is 1% + 0.5% × C. At C = 1
  // eight uses make 16 points and the ninth reaches 18. At C = 40 one use adds 41 points: two
  // searches cost 36, 5 remain, and the chance is 1% + 20% = 21%.
  const Case cases[] = {
      {"C = 1, the eighth use: a hair short", 0, 7, PLAYER, "attack", false, 0, 0, 16},
      {"C = 1, the ninth use crosses at 1.5%", 0, 8, PLAYER, "attack", false, 1, 0.015, 0},
      {"a normal attack counts", 0, 8, PLAYER, "attack", true, 1, 0.015, 0},
      {"C = 17: every use searches once at 9.5%", 16, 0, PLAYER, "attack", false, 1, 0.095, 0},
      {"C = 40: one use crosses twice at 21%", 39, 0, PLAYER, "attack", false, 2, 0.21, 5},
      {"the enemy's attack action", 0, 8, ENEMY, "attack", false, 0, 0, 16},
      {"a magic action of the owner's", 0, 8, PLAYER, "magic", false, 0, 0, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dojo dojo;
    dojo.start({Id("T07")});
    // Raised before the first use, because the points of a use are worked out from the count at
    // that moment.
    if (c.raised > 0) dojo.raise_martial(c.raised);
    for (int i = 0; i < c.uses; ++i) dojo.used(Dojo::CUT);
    // Checked with points partly saved up, so that an unfinished count has to survive the
    // checkpoint too, not just the state after the deciding fact.
    EXPECT_TRUE(checkpoint_round_trips(dojo.h.engine()));
    dojo.used(Dojo::CUT, c.actor, c.category, c.normal);
    const std::vector<FactRef> searches = dojo.h.searches();
    ASSERT_EQ(searches.size(), c.searches);
    for (const FactRef& search : searches) {
      EXPECT_EQ(search->data.at("key").as_id(), Id("martial_search"));
      EXPECT_EQ(search->data.at("tag").as_id(), Id("martial"));
    }
    // The cases without a search have no front element to read, and their probability column is
    // just a filler.
    if (!searches.empty()) {
      EXPECT_NEAR(searches.front()->data.at("probability").as_real(), c.probability, 1e-12);
    }
    EXPECT_NEAR(dojo.rest(Id("T07"), "search"), c.rest, 1e-9);
    EXPECT_TRUE(checkpoint_round_trips(dojo.h.engine()));
  }
}

TEST(MartialCommon, TheSearchEntrySearchesOnceWhenInvokedAndASuccessOffersAMartialTalent) {
  Dojo dojo;
  dojo.start({Id("T07")});
  // C = 1 + 3 = 4, so the chance is 1% + 4 × 0.5% = 3%.
  dojo.raise_martial(3);
  EffectRef invoke = RuleEffect::invoke_search(Id("T07"));
  invoke->actor_id = PLAYER;
  dojo.h.run({invoke});
  ASSERT_EQ(dojo.h.searches().size(), 1u);
  EXPECT_NEAR(dojo.h.searches().front()->data.at("probability").as_real(), 0.03, 1e-12);
  // An invoked search neither needs nor spends points: the counter stands at 0 before and after.
  EXPECT_EQ(dojo.rest(Id("T07"), "search"), 0);
  // A success puts a talent carrying the martial tag, not held, into the next draw.
  dojo.h.engine().rng = fixtures::rigged_rolls({{0.03, true}});
  // The draw is rigged to fall below 0.03. It would also win at a higher chance, such as one that
  // a missed first search leaves behind for the next of its kind.
  dojo.h.run({invoke});
  ASSERT_EQ(dojo.h.searches().size(), 1u);
  ASSERT_EQ(dojo.h.searches().front()->kind, GameFact::SEARCH_SUCCEEDED);
  dojo.h.run({RuleEffect::draw_chances(1)});
  const ContentRegistry& registry = dojo.h.engine().registry;
  const std::vector<Id>& candidates = dojo.h.engine().state.draw.candidates;
  // One matching candidate is enough, since a success changes one card of the draw. T07 carries
  // the martial tag itself and is held, so the predicate leaves out held talents lest it count as
  // the proof.
  EXPECT_TRUE(std::any_of(candidates.begin(), candidates.end(), [&](Id candidate) {
    const ContentDefinition* talent = registry.find(candidate);
    const bool martial =
        std::find(talent->tags.begin(), talent->tags.end(), Id("martial")) != talent->tags.end();
    return martial && !dojo.held(candidate);
  }));
}

TEST(MartialCommon, NormalAttacksOfTheOwnerGrowAtkAndMayGrowAgilityHitOrEvaded) {
  struct Case {
    const char* name;
    Id talent;
    const char* stat;
    Id actor;
    bool normal;
    // For the rows that make no roll this still rigs a draw; the rolls column then demands that
    // the draw stays unused.
    bool won;  // the roll, where one is made
    bool rolls;
    double grown;
  };
  // T74 carries the martial tag itself: a won roll grows at least 0.3.
  const Case cases[] = {
      {"T74: the owner's evaded normal attack, roll won", Id("T74"), "agility", PLAYER, true, true, true,
       0.3},
      {"T74: roll lost", Id("T74"), "agility", PLAYER, true, false, true, 0},
      {"T74: the owner's other attack", Id("T74"), "agility", PLAYER, false, true, false, 0},
      {"T74: the enemy's normal attack", Id("T74"), "agility", ENEMY, true, true, false, 0},
      {"T175: the owner's evaded normal attack", Id("T175"), "atk", PLAYER, true, true, false, 1},
      {"T175: the owner's other attack", Id("T175"), "atk", PLAYER, false, true, false, 0},
      {"T175: the enemy's normal attack", Id("T175"), "atk", ENEMY, true, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dojo dojo;
    dojo.fight({c.talent});
    const double before = dojo.stat(c.stat);
    // Rigged after fight(), so draws made while the battle is set up cannot use up the prepared
    // one.
    dojo.h.engine().rng = fixtures::rigged_rolls({{0.2, c.won}});
    // The state is taken after the rigged generator is in place. If it differs after the fact, a
    // draw was made; a talent whose condition fails must leave it untouched, or later rolls of the
    // run would shift.
    const int64_t generator = dojo.h.engine().rng.state();
    dojo.attacked(c.actor, c.normal);
    EXPECT_EQ(dojo.h.engine().rng.state() != generator, c.rolls);
    EXPECT_NEAR(dojo.stat(c.stat) - before, c.grown, 1e-9);
  }
  {
    SCOPED_TRACE("at C = 3 a won roll grows 0.9");
    Dojo dojo;
    dojo.fight({Id("T74")});
    // T74 counts 1 and the banner adds 2, so C = 3 and the growth is 3 × 0.3.
    dojo.raise_martial(2);
    const double before = dojo.stat("agility");
    dojo.h.engine().rng = fixtures::rigged_rolls({{0.2, true}});
    dojo.attacked(PLAYER, true);
    EXPECT_NEAR(dojo.stat("agility") - before, 0.9, 1e-9);
  }
  // Through the rules: a normal attack the enemy evades still grows ATK.
  Dojo dojo;
  // Set before fight(), which starts the battle from these stats.
  dojo.h.enemy_stats.set("evade_chance", 1);
  dojo.fight({Id("T175")});
  const double atk = dojo.stat("atk");
  EXPECT_EQ(dojo.spin(Dojo::SWING), std::vector<double>{0});
  EXPECT_NEAR(dojo.stat("atk") - atk, 1, 1e-9);
}

// The exact hit lists also show that the added true damage is not followed by more of itself: two
// direct hits give four entries and no fifth.
TEST(MartialCommon, T75FollowsEachDirectDamageWithTrueDamageOnlyOnce) {
  Dojo dojo;
  dojo.fight({Id("T75")});
  // Two sure hits of the harness's own: each followed by 10 + 2 × C(martial) = 12.
  EXPECT_EQ(dojo.spin(ContentHarness::DOUBLE), (std::vector<double>{70, 12, 70, 12}));
  // The enemy's hit on the player brings none.
  EXPECT_EQ(dojo.h.hits_on(PLAYER), std::vector<double>{100});
  // C becomes 1 + 4 = 5, so the added damage is 10 + 2 × 5 = 20 while the direct hit stays at 100.
  dojo.raise_martial(4);
  EXPECT_EQ(dojo.spin(Dojo::CUT), (std::vector<double>{100, 20}));
  EXPECT_TRUE(checkpoint_round_trips(dojo.h.engine()));
}

TEST(MartialCommon, AttackActionsGainDamageByTheirBaseCooldownOrTheHpTheyPaid) {
  struct Case {
    const char* name;
    Id talent;
    Id action;
    std::vector<double> hits;
  };
  // The actions here all strike for 100, so the results read as percentages: 150 is the bonus of
  // half for a base cooldown of 3, and 300 is the hit plus twice itself for paid HP. CUT at 2 sits
  // just below the cooldown limit.
  const Case cases[] = {
      {"base cooldown 2: nothing", Id("T151"), Dojo::CUT, {100}},
      {"base cooldown 3: +50%", Id("T151"), Dojo::THRUST, {150}},
      {"paid HP: +200%", Id("T247"), Dojo::BLOOD, {300}},
      {"paid only MP: nothing", Id("T247"), Dojo::MANA, {100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dojo dojo;
    dojo.fight({c.talent});
    EXPECT_EQ(dojo.spin(c.action), c.hits);
  }
  {
    SCOPED_TRACE("the additional damage of the same execution gains too");
    Dojo dojo;
    dojo.fight({Id("T247"), Id("T75")});
    EXPECT_EQ(dojo.spin(Dojo::BLOOD), (std::vector<double>{300, 42}));  // 14 at C = 2, tripled
  }
  {
    SCOPED_TRACE("damage outside an attack action gains nothing");
    Dojo dojo;
    dojo.fight({Id("T151"), Id("T247")});
    // This hit is dealt straight from one actor to the other without an action behind it, so there
    // is neither a base cooldown nor a payment for the two talents to go by.
    dojo.h.attack(PLAYER, ENEMY, sure_attack(100, "periodic"));
    EXPECT_EQ(dojo.h.hits_on(ENEMY), std::vector<double>{100});
  }
}

TEST(MartialCommon, T177GrowsAtkAtEveryOtherAttackActionAndPenetrationEveryTwentieth) {
  struct Case {
    const char* name;
    // Uses told before the last one. With 18 stored the last is the nineteenth and leaves 19; with
    // 19 stored it is the twentieth, pays out 5 penetration and sets the counter back to 0.
    int stored;
    Id actor;
    bool normal;
    double atk, penetration, rest;
  };
  const Case cases[] = {
      {"the nineteenth", 18, PLAYER, false, 1, 0, 19},
      {"the twentieth", 19, PLAYER, false, 1, 5, 0},
      {"a normal attack", 19, PLAYER, true, 0, 0, 19},
      {"the enemy's", 19, ENEMY, false, 0, 0, 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dojo dojo;
    dojo.start({Id("T177")});
    for (int i = 0; i < c.stored; ++i) dojo.used(Dojo::CUT);
    // Read after the stored uses, because those have already grown ATK by 1 apiece; an earlier
    // reading would mix their growth into the last fact's.
    const double atk = dojo.stat("atk"), penetration = dojo.stat("physical_penetration_flat");
    EXPECT_TRUE(checkpoint_round_trips(dojo.h.engine()));
    dojo.used(Dojo::CUT, c.actor, "attack", c.normal);
    EXPECT_NEAR(dojo.stat("atk") - atk, c.atk, 1e-9);
    EXPECT_NEAR(dojo.stat("physical_penetration_flat") - penetration, c.penetration, 1e-9);
    EXPECT_NEAR(dojo.rest(Id("T177"), "uses"), c.rest, 1e-9);
  }
}

TEST(MartialCommon, TheStandingTermsOfEachTalent) {
  struct Term {
    const char* stat;
    double amount;
    const char* key = nullptr;  // an increase in the scope key = value, else a flat value
    const char* value = nullptr;
  };
  struct Case {
    Id talent;
    std::vector<Term> terms;
  };
  const Case cases[] = {
      {Id("T70"), {{"atk_growth", 4}, {"strength_growth", 0.5}}},
      {Id("T74"), {{"agility_growth", 0.5}}},
      {Id("T75"), {{"action_weight", 0.5, "action_category", "attack"}, {"atk", -0.3, "", ""}}},
      {Id("T180"), {{"atk", 40}, {"damage", 0.1, "normal_attack", "true"}}},
      {Id("T201"),
       {{"atk_growth", 2},
        {"physical_block_ratio", -0.1},
        {"magical_block_ratio", -0.1},
        {"action_weight", 0.2, "action_category", "attack"}}},
      {Id("T09"), {{"atk_growth", 5}, {"damage", 0.25, "normal_attack", "true"}}},
      {Id("T10"), {{"atk_growth", 5}, {"action_weight", 0.25, "action_category", "attack"}}},
      {Id("T12"), {{"atk_growth", 5}}},
      {Id("T72"), {{"agility", 50}, {"damage", 0.25, "damage_type", "physical"}}},
      {Id("T73"), {{"atk_growth", 8}}},
      {Id("T247"),
       {{"experience", -0.1, "", ""},
        {"physical_block_ratio", -0.2},
        {"magical_block_ratio", -0.2},
        {"strength", 0.25, "", ""},
        {"agility", 0.25, "", ""},
        {"intelligence", 0.25, "", ""}}},
      {Id("T278"), {{"atk_growth", 6}, {"damage", 0.25, "damage_type", "physical"}}},
      {Id("T351"), {{"agility", 50}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.talent.str());
    Dojo dojo;
    // Starts without talents so that the values before, during and after holding the talent can be
    // compared on one player.
    dojo.start({});
    std::vector<double> before;
    // Chooses how a term is read by its key: null for a flat value, an empty string for an
    // unscoped increase, anything else for a scoped one. The null test has to come first, since
    // the next line looks at the key's first character.
    auto read = [&](const Term& term) {
      if (!term.key) return dojo.stat(term.stat);
      if (*term.key == '\0') return dojo.increase(term.stat);
      // The scope has to hold the boolean true here; passed through increase(), the value would be
      // the text "true" instead.
      if (std::string(term.value) == "true") {
        Query scope;
        scope.set(Id(term.key), Value(true));
        return dojo.h.engine().state.player().stats.increases(scope).get(Id(term.stat), 0.0);
      }
      return dojo.increase(term.stat, term.key, term.value);
    };
    for (const Term& term : c.terms) before.push_back(read(term));
    dojo.h.acquire(c.talent);
    for (size_t i = 0; i < c.terms.size(); ++i)
      EXPECT_NEAR(read(c.terms[i]) - before[i], c.terms[i].amount, 1e-9) << c.terms[i].stat;
    // Removal has to bring back the old numbers exactly, which shows that these terms hang on the
    // held instance and are not written into the player's base.
    dojo.h.run({RuleEffect::remove(dojo.held(c.talent)->uid)});
    for (size_t i = 0; i < c.terms.size(); ++i)
      EXPECT_NEAR(read(c.terms[i]), before[i], 1e-9) << c.terms[i].stat << " after removal";
  }
}

// Walks one player through the set of T09, T10 and T12. T10 alone weighs attack actions 25% more;
// all three together make it 35%. A04 comes and goes with T09, A05 with T10.
TEST(MartialCommon, TheSetGrantsItsActionsAndWeighsMoreOnlyWhenWhole) {
  Dojo dojo;
  dojo.start({Id("T10")});
  EXPECT_TRUE(dojo.holds_action(Id("A05")));
  EXPECT_FALSE(dojo.holds_action(Id("A04")));
  dojo.h.acquire(Id("T09"));
  EXPECT_TRUE(dojo.holds_action(Id("A04")));
  // T09 without T12 leaves T10 at its own 25%.
  EXPECT_NEAR(dojo.increase("action_weight", "action_category", "attack"), 0.25, 1e-12);
  dojo.h.acquire(Id("T12"));
  EXPECT_NEAR(dojo.increase("action_weight", "action_category", "attack"), 0.35, 1e-12);
  // Taking out one member ends the set's extra 10% at once, although T10 and T12 are still held,
  // and takes back the action that T09 granted.
  dojo.h.run({RuleEffect::remove(dojo.held(Id("T09"))->uid)});
  EXPECT_FALSE(dojo.holds_action(Id("A04")));
  EXPECT_NEAR(dojo.increase("action_weight", "action_category", "attack"), 0.25, 1e-12);
  dojo.h.run({RuleEffect::remove(dojo.held(Id("T10"))->uid)});
  EXPECT_FALSE(dojo.holds_action(Id("A05")));
}

TEST(MartialCommon, T12CountsSpinsOnlyWhileTheSetIsWhole) {
  struct Case {
    const char* name;
    std::vector<Id> others;
    Id actor;
    int spins;
    double strength;
  };
  const Case cases[] = {
      {"without T10 the counter never moves", {Id("T09")}, PLAYER, 3, 0},
      {"the whole set: the first spin only counts", {Id("T09"), Id("T10")}, PLAYER, 1, 0},
      {"the whole set: the second spin grows strength", {Id("T09"), Id("T10")}, PLAYER, 2, 3},
      {"the enemy's spins", {Id("T09"), Id("T10")}, ENEMY, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dojo dojo;
    std::vector<Id> talents = c.others;
    // T12 goes in last, so its partners are already there when the first spin is told.
    talents.push_back(Id("T12"));
    dojo.start(talents);
    const double strength = dojo.stat("strength");
    for (int i = 0; i < c.spins; ++i) {
      dojo.h.tell(GameFact::SPIN_ENDED, Dict{{"actor_id", c.actor}, {"spin", int64_t{i + 1}}});
      EXPECT_TRUE(checkpoint_round_trips(dojo.h.engine()));
    }
    EXPECT_NEAR(dojo.stat("strength") - strength, c.strength, 1e-9);
    // Progress is expected only for the owner's spins with both partners present; the rows with
    // one partner or with the enemy's spins take the other branch.
    const bool counted = c.others.size() == 2 && c.actor == PLAYER;
    if (counted) {
      // Every second spin pays 3 strength and clears the counter, so what remains is the parity: 1
      // after one spin, 0 after two.
      EXPECT_NEAR(dojo.rest(Id("T12"), "spins"), c.spins % 2, 1e-12);
    } else {
      // Compared with nullptr, not with 0, to show that the counter was never written and not
      // merely paid out.
      EXPECT_EQ(dojo.progress(Id("T12"), "spins"), nullptr);
    }
  }
}

TEST(MartialCommon, T72CountsOneMoreMartialTalentOnlyBesideItsPartner) {
  Dojo dojo;
  dojo.start({Id("T72"), Id("T07")});
  // T72 and T07 count 1 each. Acquiring T71 makes it 3, and removing T71 brings it back to 2.
  EXPECT_EQ(dojo.martial_count(), 2);
  dojo.h.acquire(Id("T71"));
  EXPECT_EQ(dojo.martial_count(), 3);
  // The search entry's amount follows the raised count: 1 + 3 toward 18.
  dojo.used(Dojo::CUT);
  EXPECT_NEAR(dojo.rest(Id("T07"), "search"), 4, 1e-12);
  dojo.h.run({RuleEffect::remove(dojo.held(Id("T71"))->uid)});
  EXPECT_EQ(dojo.martial_count(), 2);
}

TEST(MartialCommon, T73GrowsTheCriticalMultiplierByTheCriticalCountAtEachLevelUp) {
  // Both actors get the same two level-ups. The owner gains 0.01 from each, 0.02 in all, whichever
  // level was reached; the enemy's leave the multiplier as it was.
  for (Id actor : {PLAYER, ENEMY}) {
    SCOPED_TRACE(actor.str());
    Dojo dojo;
    dojo.start({Id("T73")});
    const double multiplier = dojo.stat("crit_multiplier");
    dojo.h.tell(GameFact::LEVELED, Dict{{"actor_id", actor}, {"level", 2}});
    dojo.h.tell(GameFact::LEVELED, Dict{{"actor_id", actor}, {"level", 3}});
    // T73 carries the critical tag itself.
    EXPECT_NEAR(dojo.stat("crit_multiplier") - multiplier, actor == PLAYER ? 0.02 : 0, 1e-12);
  }
}

TEST(MartialCommon, T278ShortensTheLastOtherAttackActionsOwnCooldown) {
  struct Case {
    const char* name;
    std::vector<Id> before;  // the owner's attack actions before the last
    Id last;
    int64_t raised;        // the martial count above T278's own 1
    int64_t cut_cooldown;  // of the owner's table, before; -1: no entry
    int64_t expected;      // -1: still no entry
  };
  // The cut is 1 spin below C = 6 and 2 from there on. With 5 raised, C is 1 + 5 = 6: a cooldown
  // of 3 goes to 1, and one of 1 stops at 0 instead of going to -1.
  const Case cases[] = {
      {"the first attack action only records itself", {}, Dojo::THRUST, 0, 2, 2},
      {"the same action twice reduces nothing", {Dojo::CUT}, Dojo::CUT, 0, 2, 2},
      {"another action: by 1", {Dojo::CUT}, Dojo::THRUST, 0, 2, 1},
      {"at C = 5 still by 1", {Dojo::CUT}, Dojo::THRUST, 4, 2, 1},
      {"at C = 6 by 2", {Dojo::CUT}, Dojo::THRUST, 5, 3, 1},
      {"never below 0", {Dojo::CUT}, Dojo::THRUST, 5, 1, 0},
      {"no entry in this battle: nothing, none made", {Dojo::CUT}, Dojo::THRUST, 0, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dojo dojo;
    dojo.fight({Id("T278")});
    if (c.raised > 0) dojo.raise_martial(c.raised);
    for (Id action : c.before) dojo.used(action);
    CountMap& cooldowns = dojo.h.engine().state.battle.cooldowns;
    // Written by hand after the earlier uses, so only the last use can have shortened it. A value
    // of -1 leaves the table without an entry for CUT.
    if (c.cut_cooldown >= 0) cooldowns.set(Dojo::CUT, c.cut_cooldown);
    EXPECT_TRUE(checkpoint_round_trips(dojo.h.engine()));
    dojo.used(c.last);
    // Uses find() to make sure the talent did not create an entry for an action that was not
    // cooling; a plain number could not show that.
    if (c.expected < 0) {
      EXPECT_EQ(cooldowns.find(Dojo::CUT), nullptr);
    } else {
      EXPECT_EQ(cooldowns.get(Dojo::CUT), c.expected);
    }
    // The last action is recorded even when it shortened nothing; otherwise the next use would be
    // compared with the wrong one.
    EXPECT_EQ(dojo.previous(Id("T278")), c.last.str());
    EXPECT_TRUE(checkpoint_round_trips(dojo.h.engine()));
  }
  {
    SCOPED_TRACE("other actors' and magic actions are not recorded");
    Dojo dojo;
    dojo.fight({Id("T278")});
    dojo.used(Dojo::CUT);
    dojo.used(Dojo::THRUST, ENEMY);
    dojo.used(Dojo::THRUST, PLAYER, "magic");
    EXPECT_EQ(dojo.previous(Id("T278")), Dojo::CUT.str());
  }
}

// The same action id cools in both tables with the same 2 spins, so only the talent's owner can
// decide which table changes.
TEST(MartialCommon, T278OwnedByTheEnemyShortensTheEnemysCooldownNeverThePlayers) {
  Dojo dojo;
  dojo.fight({}, {Id("T278")});
  BattleState& battle = dojo.h.engine().state.battle;
  battle.cooldowns.set(Dojo::CUT, 2);
  battle.enemy_cooldowns.set(Dojo::CUT, 2);
  dojo.used(Dojo::CUT, ENEMY);
  dojo.used(Dojo::THRUST, ENEMY);
  EXPECT_EQ(battle.enemy_cooldowns.get(Dojo::CUT), 1);
  EXPECT_EQ(battle.cooldowns.get(Dojo::CUT), 2);
  EXPECT_EQ(dojo.previous(Id("T278"), ENEMY), Dojo::THRUST.str());
}

TEST(MartialCommon, T351CountsDefenceLossesOnlyWhenTheFinishedAttackActionChanges) {
  struct Case {
    const char* name;
    std::vector<Id> before;
    Id last;
    double mitigated, stored;
    double agility, rest;
  };
  // C = 1 (T351 itself): each crossing grows 1 + 1 = 2 agility.
  const Case cases[] = {
      {"the first finished action only records", {}, Dojo::CUT, 500, 0, 0, 0},
      {"a repeat of the same action only records", {Dojo::CUT}, Dojo::CUT, 500, 0, 0, 0},
      {"another action, a hair short", {Dojo::CUT}, Dojo::THRUST, 99.99, 0, 0, 99.99},
      {"another action, exactly 100", {Dojo::CUT}, Dojo::THRUST, 100, 0, 2, 0},
      {"crossing twice in one action", {Dojo::CUT}, Dojo::THRUST, 250, 0, 4, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dojo dojo;
    dojo.start({Id("T351")});
    // The earlier actions finish with nothing mitigated, so all they do is set the recorded
    // action.
    for (Id action : c.before) dojo.finished(action, 0);
    const double agility = dojo.stat("agility");
    EXPECT_TRUE(checkpoint_round_trips(dojo.h.engine()));
    // A change of action adds the amount, and each full 100 pays 2 agility: 250 crosses twice,
    // giving 4 and leaving 50. After a repeat, or as the first action, the 500 is dropped
    // altogether.
    dojo.finished(c.last, c.mitigated);
    EXPECT_NEAR(dojo.stat("agility") - agility, c.agility, 1e-9);
    EXPECT_NEAR(dojo.rest(Id("T351"), "mitigated_damage"), c.rest, 1e-9);
    EXPECT_EQ(dojo.previous(Id("T351")), c.last.str());
    EXPECT_TRUE(checkpoint_round_trips(dojo.h.engine()));
  }
  {
    SCOPED_TRACE("the enemy's actions and other categories are not recorded");
    Dojo dojo;
    dojo.start({Id("T351")});
    dojo.finished(Dojo::CUT, 0);
    dojo.finished(Dojo::THRUST, 500, ENEMY);
    dojo.finished(Dojo::THRUST, 500, PLAYER, "magic");
    EXPECT_EQ(dojo.previous(Id("T351")), Dojo::CUT.str());
    EXPECT_EQ(dojo.rest(Id("T351"), "mitigated_damage"), 0);
  }
}

TEST(MartialCommon, TheRulesOwnFactsOfAttackActionsReachTheTalents) {
  // Plays the same two spins, first A04 and then CUT, with or without T278. Comparing the two runs
  // isolates what that talent does to A04's cooldown.
  struct Run {
    explicit Run(bool rotating) {
      // Armor gives the enemy something to hold back; without any defence loss T351 would have
      // nothing to count.
      dojo.h.enemy_stats.set("armor", 50);
      std::vector<Id> talents = {Id("T09"), Id("T07"), Id("T177"), Id("T351")};
      if (rotating) talents.push_back(Id("T278"));
      dojo.fight(talents);
      // A04 is not in the loadout that fight() sets; T09 grants it, so T09 has to be among the
      // talents.
      after_cut = dojo.spin(Id("A04"));
      a04_before = dojo.h.engine().state.battle.cooldowns.get(Id("A04"));
      mitigated_first = dojo.rest(Id("T351"), "mitigated_damage");
      dojo.spin(Dojo::CUT);
      a04_after = dojo.h.engine().state.battle.cooldowns.get(Id("A04"));
    }
    Dojo dojo;
    std::vector<double> after_cut;
    // These defaults are applied before the constructor's body runs, so they do not overwrite what
    // the spins stored.
    int64_t a04_before = 0, a04_after = 0;
    double mitigated_first = 0;
  };
  Run plain(false), rotating(true);
  // The granted double cut lands as two hits.
  EXPECT_EQ(plain.after_cut.size(), 2u);
  // Two attack actions, neither a normal attack: each adds 1 + C(martial) to the search.
  EXPECT_NEAR(plain.dojo.rest(Id("T07"), "search"), 2 * (1 + 4), 1e-9);
  // T278 is martial as well and lifts the count from 4 to 5, so two uses give 12 points here
  // against 10 in the plain run.
  EXPECT_NEAR(rotating.dojo.rest(Id("T07"), "search"), 2 * (1 + 5), 1e-9);
  EXPECT_NEAR(plain.dojo.rest(Id("T177"), "uses"), 2, 1e-9);
  // The defence losses count only once the finished action changes.
  EXPECT_EQ(plain.mitigated_first, 0);
  EXPECT_GT(plain.dojo.rest(Id("T351"), "mitigated_damage"), 0);
  EXPECT_EQ(plain.dojo.previous(Id("T351")), Dojo::CUT.str());
  // Switching to the cut shortens the double cut's running cooldown by one spin.
  EXPECT_EQ(plain.a04_before, rotating.a04_before);
  // Something must be left of the cooldown in the plain run, or the floor at 0 could hide the one
  // spin taken off in the other.
  ASSERT_GT(plain.a04_after, 0);
  EXPECT_EQ(rotating.a04_after, plain.a04_after - 1);
  EXPECT_TRUE(checkpoint_round_trips(rotating.dojo.h.engine()));
}

TEST(MartialCommon, LinesComeFromTheNumbers) {
  Dojo dojo;
  dojo.start({});
  const ContentRegistry& registry = dojo.h.engine().registry;
  const std::vector<std::pair<const char*, std::vector<std::string>>> expected = {
      {"T07",
       {"1. "
        "每使用一次攻击行动（普通攻击也算），计（1+武技天赋数）点；每满18点，触发一次武技检定，几率1%+0.5%"
        "×武技天赋数。",
        "2. 检定成功时，下一次抽卡中的一张换成武技天赋；每落空一次，同类检定的几率再提高一截。"}},
      {"T75",
       {"1. 攻击行动的行动权重+50%。", "2. ATK降低30%。",
        "3. 每次直接攻击造成HP损失后，对目标追加（10+2×武技天赋数）点真实伤害。"}},
      {"T12",
       {"1. ATK成长+5。", "2. 普通攻击以外的攻击行动伤害+60%。",
        "3. 同时持有「双刃诀」与「穿云刺」时，每转动2次轮盘，力量永久+3。"}},
      {"T201", {"1. ATK成长+2。", "2. 物理与魔法比例格挡各降低10%。", "3. 攻击行动的行动权重+20%。"}},
      {"T73", {"1. ATK成长+8。", "2. 每次升级，暴击倍率永久+1%×会心天赋数。"}},
      {"T278",
       {"1. ATK成长+6。", "2. 物理伤害+25%。",
        "3. "
        "使用攻击行动时，若上一次用的是另一个攻击行动，那个行动的冷却减少1转；武技天赋数至少6时改为减少2转"
        "。"}},
  };
  // The whole list is compared, so the order of the lines, their numbering and a missing or extra
  // line matter as well as the figures. A changed number in a talent has to be carried over here.
  for (const auto& [id, lines] : expected) EXPECT_EQ(registry.find(Id(id))->description_text, lines) << id;
  const ContentDefinition* wind = registry.find(Id("T351"));
  EXPECT_EQ(
      wind->description_text.back(),
      "3. "
      "攻击行动结束时，若上一次结束的是另一个攻击行动，记下这次直接攻击被护甲与格挡挡下的伤害（按未暴击计）；"
      "每满100点，敏捷永久增加（1+武技天赋数）点。");
  EXPECT_EQ(wind->icon_path, "assets/ui/icons/wind.png");
  EXPECT_EQ(registry.find(Id("T247"))->icon_path, "assets/ui/icons/sword.png");
}

}  // namespace
}  // namespace wf::martial_common_test
