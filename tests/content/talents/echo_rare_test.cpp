// The echo family's rare talents: their terms at the owner's echo count, the
// counts of idle spins and spins toward their thresholds, met exactly and
// missed by one, across battles; the sleeper's and the dreamer's rolls in
// their order; the statuses they apply, end to end where they act in attacks;
// the cooldown gamble and the granted action on the owner's own table; and
// their records through checkpoints.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "battle/battle_state.h"
#include "content/kit/talent_rows.h"
#include "content/talents_echo/talents_echo.h"
#include "engine/game_engine.h"
#include "fixtures/run_walker.h"
#include "fixtures/shipped_catalog.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/definition_table.h"
#include "model/records/adjustment_phase.h"
#include "model/records/content_instance.h"
#include "model/records/game_fact.h"
#include "model/records/query.h"
#include "model/records/rule_adjustment.h"
#include "platform/rng.h"
#include "platform/value_codec.h"
#include "run/draw_state.h"
#include "run/event_instance.h"
#include "run/event_offers.h"
#include "run/event_state.h"
#include "run/run_controller.h"
#include "session/game_command.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"
#include "support/content_ids.h"
#include "support/holdings_check.h"
#include "support/rigged_rolls.h"
#include "support/session_harness.h"
#include "test_dir.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using content::TalentRow;
using Category = ActionDefinition::Category;

// A talent of the test's own that raises the echo count by two.
constexpr TalentRow ECHO_TWO{
    .id = "test.talent.echo_two", .contributions = {{content::tag::ECHO, 2}}, .drawable = false};
// Acquired beside one echo talent, it brings the count from 1 to 3, which is what the cases at C 3
// rely on.
const Id ECHO_PLUS(ECHO_TWO.id.text);

const Id T51("T51"), T54("T54"), T163("T163"), T164("T164"), T167("T167"), T197("T197"), T228("T228"),
    T240("T240"), T310("T310"), T170("T170"), T198("T198"), T199("T199"), T52("T52"), A14("A14");
const Id AWAKENED("status.talent.awakened_197"), TRUTH_COOLDOWN("status.talent.truth_cooldown"),
    DRAGON_WAIT("status.talent.dragon_wait"), DRAGON_DREAD("status.talent.dragon_dread"),
    IDLE_CHAIN_GUARD("status.talent.idle_chain_guard"), DREAM_ENEMY("status.talent.dream_enemy"),
    DREAM_NEXT_DIRECT("status.talent.dream_next_direct");
// Actions of the test's own: a spell with a cooldown, a direct spell, an attack.
const Id SPELL("test.echo.spell"), HEX("test.echo.hex"), SWIPE("test.echo.swipe");

// The smallest data a fact about an actor needs; facts with more to say build their own.
Dict of(Id actor) {
  return Dict{{"actor_id", actor}};
}

// A player who holds talents in a battle, to whom facts are told one by one.
struct Dreamer {
  // Definitions, stats and the enemy's actions are put in before the battle is built, and the
  // talents are acquired in it. An empty list of enemy actions keeps the harness's own.
  explicit Dreamer(std::vector<Id> talents = {}, std::vector<Id> enemy_actions = {}) {
    // The helper talent is not part of the shipped content, so its row has to be added before a
    // test can acquire it.
    h.fixture().content.add(DefinitionTable::make_row<content::RowTalent>(ECHO_TWO, nullptr));
    define(SPELL, Category::MAGIC, 3, 0);
    define(HEX, Category::MAGIC, 0, 100);
    define(SWIPE, Category::ATTACK, 0, 100);
    // Three different bases, so that a term landing on the wrong primary gives a wrong number and
    // cannot pass by chance.
    h.player_stats.set(Id("strength"), 10);
    h.player_stats.set(Id("agility"), 20);
    h.player_stats.set(Id("intelligence"), 30);
    if (!enemy_actions.empty()) h.enemy_actions = std::move(enemy_actions);
    h.battle();
    for (Id talent : talents) h.acquire(talent);
  }
  // Returns the action itself, so a caller can set further fields on it.
  fixtures::SureHitAction& define(Id id, Category category, int64_t cooldown, double damage) {
    fixtures::SureHitAction& made = h.action(id, damage);
    made.category = category;
    made.cooldown_turns = cooldown;
    return made;
  }
  // Replaces the whole generator. A state kept for draws_since() must therefore be read after this
  // call, not before.
  void next_rolls(const std::vector<std::pair<double, bool>>& rolls) {
    h.engine().rng = fixtures::rigged_rolls(rolls);
  }
  // A generator whose next draws satisfy the test, read as the hooks read them.
  void next_draws(const std::function<bool(Rng&)>& fits) {
    // Each seed gets a fresh probe, and the test must make the same kinds of draws in the same
    // order as the talent will. If no seed fits, the generator is left as it was and the failure
    // is recorded.
    for (int64_t seed = 1; seed < 1'000'000; ++seed) {
      Rng probe(seed);
      if (fits(probe)) {
        h.engine().rng = Rng(seed);
        return;
      }
    }
    ADD_FAILURE() << "no seed gives those draws";
  }
  // How many draws the run made since the state was read.
  int64_t draws_since(int64_t state) {
    Rng probe(0);
    probe.set_state(state);
    for (int64_t n = 0; n < 16; ++n) {
      if (probe.state() == h.engine().rng.state()) return n;
      probe.random_real();
    }
    return -1;
  }
  void tell(Id kind, Id actor = PLAYER) { h.tell(kind, of(actor)); }
  void idle(int times = 1, Id actor = PLAYER) {
    for (int i = 0; i < times; ++i) tell(GameFact::IDLED, actor);
  }
  // The callers below dereference the result without a check, so the talent must be held by then.
  ContentInstance* held(Id talent, Id owner = PLAYER) {
    return h.engine().state.find_owned(owner, talent).get();
  }
  // A missing key reads as 0 here, so a test for 0 does not tell a count set back from one never
  // written.
  double progress(Id talent, const char* key) {
    const Value* value = held(talent)->progress.find(Id(key));
    return value && value->is_number() ? value->as_real() : 0.0;
  }
  bool flag(Id talent, const char* key) {
    const Value* value = held(talent)->progress.find(Id(key));
    return value && value->is_bool() && value->as_bool();
  }
  // Changes the record as if the talent had written it, then rebuilds, because terms that depend
  // on the progress would otherwise still show the old value.
  void set(Id talent, const char* key, Value value) {
    held(talent)->edit_progress().set(Id(key), std::move(value));
    h.engine().rebuild();
  }
  void remove(Id talent) { h.run({RuleEffect::remove(held(talent)->uid)}); }
  double stat(const char* name) { return h.stat(PLAYER, Id(name)); }
  size_t count(Id actor, Id status) { return h.statuses(actor, status).size(); }
  // Sets HP and MP without a rebuild, mostly to make room below the maxima for a recovery to show
  // in full.
  void wound(double hp, double mp) {
    h.engine().state.actor(PLAYER).hp = hp;
    h.engine().state.actor(PLAYER).mp = mp;
  }
  ContentHarness h;
};

// Each talent is added to a fresh player and taken away again. The value after removal is compared
// with the one before any talent was held, so the helper talent must not touch the stat either.
TEST(EchoRare, TermsFollowTheEchoCountAndRemovalTakesThemAway) {
  struct Case {
    const char* name;
    Id talent;
    bool more_echo;
    const char* stat;
    double value;
  };
  // Player base: strength 10, agility 20, intelligence 30.
  const Case cases[] = {
      {"T163 strength growth at C 1", T163, false, "strength_growth", 3},
      {"T163 strength growth at C 3", T163, true, "strength_growth", 5},
      {"T228 block", T228, false, "magical_block_ratio", 0.15},
      {"T240 cooldown reduction", T240, false, "cooldown_reduction", 0.15},
      {"T310 HP growth", T310, false, "hp_max_growth", 100},
      {"T198 intelligence at C 3", T198, true, "intelligence", 30 + 460},
      {"T199 strength at C 1", T199, false, "strength", 10 + 315},
      {"T199 block at C 3", T199, true, "physical_block_ratio", 0.19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dreamer dreamer;
    const double before = dreamer.stat(c.stat);
    // Acquired first, so the talent's terms are read with the full count of 3.
    if (c.more_echo) dreamer.h.acquire(ECHO_PLUS);
    dreamer.h.acquire(c.talent);
    EXPECT_NEAR(dreamer.stat(c.stat), c.value, 1e-9);
    dreamer.remove(c.talent);
    EXPECT_NEAR(dreamer.stat(c.stat), before, 1e-9);
  }
}

TEST(EchoRare, IdleSpinsOfTheOwnerRecoverAndOthersDoNot) {
  struct Case {
    const char* name;
    Id talent;
    Id fact;
    Id actor;
    double hp, mp;  // recovered
  };
  // HP maximum 1000 + 10 × strength... read from the stats below; C(echo) 1.
  const Case cases[] = {
      {"T163 heals 30 per echo talent", T163, GameFact::IDLED, PLAYER, 30, 0},
      {"T163 not on the enemy's idle spin", T163, GameFact::IDLED, ENEMY, 0, 0},
      {"T240 heals 3% of both maxima", T240, GameFact::IDLED, PLAYER, -0.03, -0.03},
      {"T228 heals 3% of HP at the end of every own spin", T228, GameFact::SPIN_ENDED, PLAYER, -0.03, 0},
      {"T199 heals half a percent per echo talent every spin", T199, GameFact::SPIN_ENDED, PLAYER, -0.005, 0},
      {"T199 not at the enemy's spin", T199, GameFact::SPIN_ENDED, ENEMY, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dreamer dreamer({c.talent});
    // 100 and 10 lie well below the maxima, so no recovery is cut off.
    dreamer.wound(100, 10);
    dreamer.tell(c.fact, c.actor);
    // A negative expectation is a share of the maximum.
    const double hp = c.hp < 0 ? -c.hp * dreamer.stat("hp_max") : c.hp;
    const double mp = c.mp < 0 ? -c.mp * dreamer.stat("mp_max") : c.mp;
    EXPECT_NEAR(dreamer.h.hp(PLAYER), 100 + hp, 1e-9);
    EXPECT_NEAR(dreamer.h.mp(PLAYER), 10 + mp, 1e-9);
  }
}

// The order of calls matters: one short, the enemy's, then the one that crosses. The enemy's idle
// spin would cross the threshold itself if it counted.
TEST(EchoRare, IdleCountsGrowAtTheirThresholdExactlyAndKeepTheRemainderAcrossBattles) {
  struct Case {
    const char* name;
    Id talent;
    int threshold;
    const char* stat;
    double gain;  // per crossing, at C(echo) 3
  };
  // At C(echo) 3, T199 gains 10 x 3 = 30 strength and 50 x 3 = 150 HP maximum per crossing. The
  // maximum also rises by 10 for each strength gained, so the whole is 150 + 300 = 450.
  const Case cases[] = {
      {"T167 every sixth idle spin", T167, 6, "agility", 20},
      {"T199 every third: strength by ten per echo talent", T199, 3, "strength", 30},
      {"T199 every third: HP maximum by fifty per echo talent, and ten per strength grown", T199, 3, "hp_max",
       150 + 10 * 30},
      {"T198 every sixth: intelligence by fifteen per echo talent", T198, 6, "intelligence", 45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dreamer dreamer({c.talent, ECHO_PLUS});
    const double before = dreamer.stat(c.stat);
    dreamer.idle(c.threshold - 1);
    EXPECT_NEAR(dreamer.stat(c.stat), before, 1e-9) << "one idle spin short";
    dreamer.idle(1, ENEMY);
    EXPECT_NEAR(dreamer.stat(c.stat), before, 1e-9) << "the enemy's idle spin counts nothing";
    dreamer.idle();
    EXPECT_NEAR(dreamer.stat(c.stat), before + c.gain, 1e-9) << "the threshold met";
    // Leaves the count one short again, now after a crossing. The single idle spin in the next
    // battle can only pay if this remainder was saved and not cleared.
    dreamer.idle(c.threshold - 1);
    EXPECT_TRUE(checkpoint_round_trips(dreamer.h.engine()));
    dreamer.h.win();
    dreamer.h.rematch();
    const double next = dreamer.stat(c.stat);  // the victory's level may have grown it
    dreamer.idle();
    EXPECT_NEAR(dreamer.stat(c.stat), next + c.gain, 1e-9) << "the remainder kept into the next battle";
  }
}

TEST(EchoRare, T198TradesThePrimaryGrowthsForCheaperSpellsEveryTwelfthIdleSpin) {
  Dreamer dreamer({T198});
  // T198 keeps two counts, one paying at six and one at twelve. Eleven idle spins have crossed the
  // first once and the second not yet.
  dreamer.idle(11);
  EXPECT_EQ(dreamer.count(PLAYER, TRUTH_COOLDOWN), 0u);
  // Read after the eleventh spin, so the drop of 1 belongs to the twelfth alone.
  const double growth = dreamer.stat("agility_growth");
  dreamer.idle();
  EXPECT_NEAR(dreamer.stat("agility_growth"), growth - 1, 1e-9);
  EXPECT_EQ(dreamer.count(PLAYER, TRUTH_COOLDOWN), 1u);
  // Twelve is a multiple of both thresholds, so both counts stand at 0 at the same moment.
  EXPECT_NEAR(dreamer.progress(T198, "efficiency"), 0, 1e-12);
  EXPECT_NEAR(dreamer.progress(T198, "intelligence"), 0, 1e-12);
  dreamer.idle(12);
  EXPECT_NEAR(dreamer.stat("agility_growth"), growth - 2, 1e-9);
  EXPECT_EQ(dreamer.count(PLAYER, TRUTH_COOLDOWN), 1u) << "refreshed, not added";
}

TEST(EchoRare, T51GrowsIntelligenceOnLongSpellsTricksAndConsumablesOfItsOwner) {
  struct Case {
    const char* name;
    Id kind;
    Dict data;
    double gain;
  };
  // The limit is a base cooldown of 3: 3 and 4 pay, 2 does not. An attack pays nothing even at 5,
  // while a consumable is judged by its cooldown alone, as its fact carries no category.
  const Case cases[] = {
      {"a spell of base cooldown 3",
       GameFact::ACTION_USED,
       {{"actor_id", PLAYER}, {"action_category", "magic"}, {"base_cooldown", 3}},
       10},
      {"a trick of base cooldown 4",
       GameFact::ACTION_USED,
       {{"actor_id", PLAYER}, {"action_category", "trick"}, {"base_cooldown", 4}},
       10},
      {"a spell of base cooldown 2",
       GameFact::ACTION_USED,
       {{"actor_id", PLAYER}, {"action_category", "magic"}, {"base_cooldown", 2}},
       0},
      {"an attack of base cooldown 5",
       GameFact::ACTION_USED,
       {{"actor_id", PLAYER}, {"action_category", "attack"}, {"base_cooldown", 5}},
       0},
      {"the enemy's spell",
       GameFact::ACTION_USED,
       {{"actor_id", ENEMY}, {"action_category", "magic"}, {"base_cooldown", 3}},
       0},
      {"a consumable of base cooldown 3",
       GameFact::ITEM_USED,
       {{"actor_id", PLAYER}, {"base_cooldown", 3}},
       10},
      {"a consumable of base cooldown 2",
       GameFact::ITEM_USED,
       {{"actor_id", PLAYER}, {"base_cooldown", 2}},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dreamer dreamer({T51});
    const double before = dreamer.stat("intelligence");
    dreamer.h.tell(c.kind, c.data);
    EXPECT_NEAR(dreamer.stat("intelligence"), before + c.gain, 1e-9);
  }
}

TEST(EchoRare, T54GamblesTheMaximaOnEveryEchoSelectionIncludingItsOwn) {
  struct Case {
    const char* name;
    Array tags;
    std::vector<std::pair<double, bool>> rolls;
    int64_t draws;
    double hp_growth, mp_growth;
  };
  // The tags of the chosen talent decide, wherever echo stands among them. A selection of another
  // family must not draw, so its row has a winning roll ready that would show.
  const Case cases[] = {
      {"an echo talent, the roll won", {"echo", "magic"}, {{0.5, true}}, 1, 60, 25},
      {"an echo talent, the roll lost", {"guard", "echo"}, {{0.5, false}}, 1, -60, -25},
      {"another family: no roll", {"martial"}, {{0.5, true}}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dreamer dreamer({T54});
    const double hp = dreamer.stat("hp_max_growth"), mp = dreamer.stat("mp_max_growth");
    dreamer.next_rolls(c.rolls);
    const int64_t state = dreamer.h.engine().rng.state();
    // The selection is only told; T01 is not acquired, so none of its own terms can enter the
    // growths compared below.
    dreamer.h.tell(GameFact::TALENT_SELECTED, Dict{{"id", Id("T01")}, {"tags", c.tags}});
    EXPECT_EQ(dreamer.draws_since(state), c.draws);
    EXPECT_NEAR(dreamer.stat("hp_max_growth"), hp + c.hp_growth, 1e-9);
    EXPECT_NEAR(dreamer.stat("mp_max_growth"), mp + c.mp_growth, 1e-9);
  }
  // Chosen from a draw, it is held before its selection is told.
  ContentHarness h;
  // A harness of its own, since this part goes through the real command in a draw and not through
  // a told fact.
  h.player_stats.set(Id("talent_slots"), 4);
  h.start();
  // The talent is the only candidate, so choosing the first place must take it.
  h.engine().state.draw.candidates = {T54};
  h.engine().rng = fixtures::rigged_rolls({{0.5, true}});
  const double before = h.stat(PLAYER, Id("mp_max_growth"));
  h.command(GameCommand::make("select", {int64_t{0}, std::string()}));
  // The won roll gives T54's own selection the same 25 as any other echo talent.
  EXPECT_NEAR(h.stat(PLAYER, Id("mp_max_growth")), before + 25, 1e-9);
}

TEST(EchoRare, T54GamblesATurnOfTheOwnersSpellAndTrickCooldowns) {
  struct Case {
    const char* name;
    Id actor;
    const char* category;
    int64_t base;
    std::vector<std::pair<double, bool>> rolls;
    double term;  // 0: no term
  };
  // The term is a whole turn, added when the roll is won and taken off when it is lost. The three
  // rows at 0 differ in cooldown, category or actor, and must neither add a term nor draw.
  const Case cases[] = {
      {"a spell, the roll won", PLAYER, "magic", 3, {{0.5, true}}, 1},
      {"a trick, the roll lost", PLAYER, "trick", 2, {{0.5, false}}, -1},
      {"a base cooldown of 0", PLAYER, "magic", 0, {{0.5, true}}, 0},
      {"an attack", PLAYER, "attack", 3, {{0.5, true}}, 0},
      {"the enemy's spell", ENEMY, "magic", 3, {{0.5, true}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dreamer dreamer({T54});
    dreamer.next_rolls(c.rolls);
    const int64_t state = dreamer.h.engine().rng.state();
    const Query query{{"actor_id", c.actor}, {"action_category", c.category}, {"base_cooldown", c.base}};
    // The phase is asked directly, so the term can be read by itself before other reductions and
    // the rounding hide it.
    const RuleAdjustments out =
        dreamer.h.engine().before(PLAYER, AdjustmentPhase::COOLDOWN, query, static_cast<double>(c.base));
    EXPECT_EQ(dreamer.draws_since(state), c.term == 0 ? 0 : 1);
    ASSERT_EQ(out.size(), c.term == 0 ? 0u : 1u);
    if (c.term != 0) {
      EXPECT_DOUBLE_EQ(out.front().modifier.amount, c.term);
    }
  }
  // In a real execution the turn comes before the reduction: 3 + 1, less 15%, rounded up.
  Dreamer dreamer({T54, T240});
  dreamer.h.land(SPELL);
  dreamer.next_rolls({{0.5, true}});
  dreamer.h.keep_chain_open();
  dreamer.h.spin();
  EXPECT_EQ(dreamer.h.engine().state.battle.cooldowns.get(SPELL), 4);
}

TEST(EchoRare, A14ShortensSpellCooldownsOnItsUsersOwnTable) {
  struct Case {
    const char* name;
    Id user;
    int64_t player_after, enemy_after;
  };
  // Both fighters have the spell cooling for 3.
  const Case cases[] = {{"the player's", PLAYER, 1, 3}, {"a rival's", ENEMY, 3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dreamer dreamer({}, {SPELL, SWIPE});
    dreamer.h.engine().state.loadout = {SPELL, SWIPE};
    // Both fighters own the same actions, so the two rows differ only in who acts.
    for (Id action : {SPELL, SWIPE, A14}) {
      dreamer.h.fixture().own(action);
      dreamer.h.fixture().own(action, ENEMY);
    }
    dreamer.h.engine().rebuild();
    BattleState& battle = dreamer.h.engine().state.battle;
    // Both tables start equal; a change made to the wrong one would show in either row.
    battle.cooldowns.set(SPELL, 3);
    battle.enemy_cooldowns.set(SPELL, 3);
    // Run as a triggered, free action, so the user needs no landing or MP for it, and the target
    // is always the other fighter.
    dreamer.h.run({RuleEffect::execute_triggered_free(A14, c.user, c.user == PLAYER ? ENEMY : PLAYER)});
    EXPECT_EQ(battle.cooldowns.get(SPELL), c.player_after);
    EXPECT_EQ(battle.enemy_cooldowns.get(SPELL), c.enemy_after);
    EXPECT_FALSE(battle.cooldowns.find(SWIPE)) << "no entry made for an attack";
  }
}

TEST(EchoRare, T164RaisesTheCriticalMultiplierOfADirectSpellAfterAnIdleSpin) {
  struct Case {
    const char* name;
    bool previous_idle;
    const char* category;
    const char* delivery;
    Id actor;
    double term;  // 0: none; C(echo) 3
  };
  // The first row meets every condition and gives 0.2 + 0.24 = 0.44. Each row after it changes a
  // single condition, so each one is shown to be needed.
  const Case cases[] = {
      {"a direct spell after an idle spin", true, "magic", "direct", PLAYER, 0.2 + 0.24},
      {"after a spin that was not idle", false, "magic", "direct", PLAYER, 0},
      {"a spell that is not direct", true, "magic", "additional", PLAYER, 0},
      {"an attack", true, "attack", "direct", PLAYER, 0},
      {"the enemy's spell", true, "magic", "direct", ENEMY, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dreamer dreamer({T164, ECHO_PLUS});
    // Set directly, as no wheel turns here and the talent reads the battle's record of the spin
    // before.
    dreamer.h.engine().state.battle.previous_spin_idle = c.previous_idle;
    const Query query{{"actor_id", c.actor},
                      {"target_id", ENEMY},
                      {"action_category", c.category},
                      {"delivery", c.delivery},
                      {"is_attack", true}};
    const RuleAdjustments out = dreamer.h.engine().before(PLAYER, AdjustmentPhase::ATTACK, query, 100);
    ASSERT_EQ(out.size(), c.term == 0 ? 0u : 1u);
    if (c.term != 0) {
      EXPECT_NEAR(out.front().modifier.amount, c.term, 1e-12);
    }
  }
}

TEST(EchoRare, T197WakesAndSleepsOnEverySecondIdleSpinAndSleepsAtEveryBattleStart) {
  Dreamer dreamer({T197});
  // MP at 0 makes the recovery on falling asleep readable by itself later on.
  dreamer.wound(1000, 0);
  struct Step {
    const char* name;
    std::vector<std::pair<double, bool>> rolls;
    int64_t draws;
    bool awake;
  };
  // C(echo) 1: it wakes at 2%, sleeps at 1%.
  const Step steps[] = {
      {"the first idle spin: no roll", {{0.02, true}}, 0, false},
      {"the second: the waking roll lost", {{0.02, false}, {0.03, true}}, 1, false},
      {"the third: no roll", {{0.02, true}}, 0, false},
      {"the fourth: it wakes", {{0.02, true}}, 1, true},
      {"the fifth: no roll", {{0.01, true}}, 0, true},
      {"the sixth: the sleeping roll lost", {{0.01, false}, {0.02, true}}, 1, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    // The generator is replaced first and its state read afterwards; the other way round the count
    // of draws would be meaningless.
    dreamer.next_rolls(s.rolls);
    const int64_t state = dreamer.h.engine().rng.state();
    dreamer.idle();
    EXPECT_EQ(dreamer.draws_since(state), s.draws);
    EXPECT_EQ(dreamer.flag(T197, "awake"), s.awake);
    EXPECT_EQ(dreamer.count(PLAYER, AWAKENED), s.awake ? 1u : 0u);
  }
  EXPECT_EQ(dreamer.h.engine().state.battle.next_chain_spins, 2);
  EXPECT_NEAR(dreamer.stat("strength"), 10 * 1.35, 1e-9) << "awake: primaries +35%";
  EXPECT_TRUE(checkpoint_round_trips(dreamer.h.engine()));
  // The seventh idle spin, which makes no roll. The eighth, below, makes the sleeping roll at 1%
  // and wins it.
  dreamer.idle();
  const double mp_max = dreamer.stat("mp_max");  // awake: the maximum its fifth is taken of
  dreamer.next_rolls({{0.01, true}});
  dreamer.idle();
  EXPECT_FALSE(dreamer.flag(T197, "awake"));
  EXPECT_EQ(dreamer.count(PLAYER, AWAKENED), 0u);
  EXPECT_NEAR(dreamer.h.mp(PLAYER), 0.2 * mp_max, 1e-9) << "falling asleep recovers a fifth";

  // An odd idle spin left at the end of a battle is lost.
  dreamer.idle();
  dreamer.h.win();
  dreamer.h.rematch();
  EXPECT_NEAR(dreamer.progress(T197, "idles"), 0, 1e-12);
  dreamer.next_rolls({{0.02, true}});
  const int64_t state = dreamer.h.engine().rng.state();
  dreamer.idle();
  EXPECT_EQ(dreamer.draws_since(state), 0);
}

TEST(EchoRare, T228WaitsFromTheSecondIdleSpinInARowUntilItActs) {
  Dreamer dreamer({T228});
  // Read before the status exists, so its 120 HP can be told apart from the talent's own terms.
  const double hp_max = dreamer.stat("hp_max");
  dreamer.idle();
  EXPECT_EQ(dreamer.count(PLAYER, DRAGON_WAIT), 0u);
  // The second idle spin in a row applies the status and the third refreshes it, so two more still
  // leave one.
  dreamer.idle(2);
  EXPECT_EQ(dreamer.count(PLAYER, DRAGON_WAIT), 1u) << "refreshed, not added";
  EXPECT_NEAR(dreamer.stat("hp_max"), hp_max + 120, 1e-9);
  EXPECT_TRUE(checkpoint_round_trips(dreamer.h.engine()));
  dreamer.tell(GameFact::ACTION_USED, ENEMY);
  EXPECT_EQ(dreamer.count(PLAYER, DRAGON_WAIT), 1u) << "the enemy's action changes nothing";
  dreamer.tell(GameFact::ACTION_USED);
  EXPECT_EQ(dreamer.count(PLAYER, DRAGON_WAIT), 0u);
  // One idle spin after acting is too few for the status, which shows that the action also ended
  // the streak. It leaves a streak of 1 for the next battle to clear.
  dreamer.idle();
  EXPECT_EQ(dreamer.count(PLAYER, DRAGON_WAIT), 0u) << "the count starts again";
  dreamer.h.win();
  dreamer.h.rematch();
  // With the streak of 1 carried over, this would be the second in a row and the status would
  // appear.
  dreamer.idle();
  EXPECT_EQ(dreamer.count(PLAYER, DRAGON_WAIT), 0u) << "a new battle starts at 0";
}

// A 10% roll made only for the owner's direct damage. When it is won both fighters get the status,
// when it is lost neither does.
TEST(EchoRare, T228MayDreadBothFightersAfterItsDirectDamage) {
  struct Case {
    const char* name;
    Id from;
    const char* delivery;
    std::vector<std::pair<double, bool>> rolls;
    int64_t draws;
    bool dread;
  };
  const Case cases[] = {
      {"direct, the roll won", PLAYER, "direct", {{0.1, true}}, 1, true},
      {"direct, the roll lost", PLAYER, "direct", {{0.1, false}}, 1, false},
      {"additional: no roll", PLAYER, "additional", {{0.1, true}}, 0, false},
      {"the enemy's: no roll", ENEMY, "direct", {{0.1, true}}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dreamer dreamer({T228});
    dreamer.next_rolls(c.rolls);
    const int64_t state = dreamer.h.engine().rng.state();
    // The damage is only told, so the status can come from nothing but the talent's answer to the
    // fact.
    dreamer.h.tell(GameFact::DAMAGE_DEALT, Dict{{"actor_id", c.from},
                                                {"target_id", c.from == PLAYER ? ENEMY : PLAYER},
                                                {"delivery", c.delivery}});
    EXPECT_EQ(dreamer.draws_since(state), c.draws);
    for (Id actor : {PLAYER, ENEMY}) EXPECT_EQ(dreamer.count(actor, DRAGON_DREAD), c.dread ? 1u : 0u);
  }
}

TEST(EchoRare, T240StakesHalfOfHpAndThenMpOnEveryTenthSpin) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, bool>> rolls;
    double hp, mp;
  };
  // HP 400 and MP 60 at the tenth spin: the stakes are 200 and 30.
  const Case cases[] = {
      {"both won", {{0.5, true}, {0.5, true}}, 600, 90},
      {"HP won, MP lost", {{0.5, true}, {0.5, false}}, 600, 30},
      {"HP lost, MP won", {{0.5, false}, {0.5, true}}, 200, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dreamer dreamer({T240});
    dreamer.wound(400, 60);
    const int64_t before = dreamer.h.engine().rng.state();
    // Nine own spins bring the count one short of the stake without drawing anything.
    for (int spin = 0; spin < 9; ++spin) dreamer.tell(GameFact::SPIN_ENDED);
    EXPECT_EQ(dreamer.draws_since(before), 0) << "nine spins: no stake";
    // If the enemy's spin counted it would be the tenth, and the stakes would be settled before
    // the rolls are rigged.
    dreamer.tell(GameFact::SPIN_ENDED, ENEMY);
    dreamer.next_rolls(c.rolls);
    dreamer.tell(GameFact::SPIN_ENDED);
    EXPECT_NEAR(dreamer.h.hp(PLAYER), c.hp, 1e-9);
    EXPECT_NEAR(dreamer.h.mp(PLAYER), c.mp, 1e-9);
  }
}

TEST(EchoRare, T310GuardsAfterAChainWithIdleSpinsWhoeverChainItWas) {
  Dreamer dreamer({T310});
  // A blow taken before any guard exists gives the base to compare with, armor and all.
  dreamer.h.attack(ENEMY, PLAYER, sure_attack(100));
  const double unguarded = dreamer.h.hp_lost(PLAYER);
  dreamer.tell(GameFact::PLAYER_CHAIN_STARTED);
  dreamer.tell(GameFact::PLAYER_CHAIN_ENDED);
  EXPECT_EQ(dreamer.count(PLAYER, IDLE_CHAIN_GUARD), 0u) << "no idle spin: no guard";
  dreamer.tell(GameFact::PLAYER_CHAIN_STARTED);
  // Two idle spins of the player and one of the enemy inside a chain: the status must record 2,
  // not 3.
  dreamer.idle(2);
  dreamer.idle(1, ENEMY);
  EXPECT_TRUE(checkpoint_round_trips(dreamer.h.engine()));
  // The end is told with the enemy as actor, and the guard still comes, as the talent does not ask
  // whose chain it was.
  dreamer.tell(GameFact::PLAYER_CHAIN_ENDED, ENEMY);
  ASSERT_EQ(dreamer.count(PLAYER, IDLE_CHAIN_GUARD), 1u);
  const Value* idles = dreamer.h.status(PLAYER, IDLE_CHAIN_GUARD)->progress.find(Id("idles"));
  ASSERT_NE(idles, nullptr);
  EXPECT_EQ(idles->as_int(), 2);
  // A new chain sets the talent's count back to 0, but the guard given by the last chain stays and
  // is tested by the blow below.
  dreamer.tell(GameFact::PLAYER_CHAIN_STARTED);
  EXPECT_NEAR(dreamer.progress(T310, "idles"), 0, 1e-12);
  // The guard: 5% less direct damage taken per idle spin, before armor takes its share.
  dreamer.h.attack(ENEMY, PLAYER, sure_attack(100));
  // Two idle spins at 5% are 10% less, hence the ratio of 0.9. The tolerance is wide because armor
  // works on the smaller blow.
  EXPECT_NEAR(dreamer.h.hp_lost(PLAYER) / unguarded, 0.9, 0.005);
}

TEST(EchoRare, T170GrowsThePrimariesByTheirGrowthOnIdleSpinsAndQuietEvents) {
  struct Case {
    const char* name;
    Id kind;
    Dict data;
    bool grows;
    bool mana;
  };
  // The growth counts for an own idle spin and for an event known to have had no fight; the event
  // also recovers a tenth of the MP maximum. An event whose data lacks the combat entry is not
  // taken for a quiet one.
  const Case cases[] = {
      {"an own idle spin", GameFact::IDLED, of(PLAYER), true, false},
      {"the enemy's idle spin", GameFact::IDLED, of(ENEMY), false, false},
      {"an event without a fight", GameFact::EVENT_COMPLETED, {{"combat", false}}, true, true},
      {"an event with a fight", GameFact::EVENT_COMPLETED, {{"combat", true}}, false, false},
      {"an event that does not say", GameFact::EVENT_COMPLETED, {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dreamer dreamer({T170});
    dreamer.wound(1000, 0);
    // The gain equals the current agility growth, so both are read before the fact is told.
    const double growth = dreamer.stat("agility_growth"), agility = dreamer.stat("agility");
    dreamer.h.tell(c.kind, c.data);
    EXPECT_NEAR(dreamer.stat("agility"), agility + (c.grows ? growth : 0), 1e-9);
    EXPECT_NEAR(dreamer.h.mp(PLAYER), c.mana ? 0.1 * dreamer.stat("mp_max") : 0, 1e-9);
  }
}

// The dreamer awake at a dream, its next spin no turn.
void wake(Dreamer& dreamer, int64_t dream, int64_t enemy_dream) {
  dreamer.set(T52, "awake", true);
  dreamer.set(T52, "dream", dream);
  dreamer.set(T52, "enemy_dream", enemy_dream);
}

TEST(EchoRare, T52SleepsUntilARollWakesItAndStaysInItsStateAcrossBattles) {
  Dreamer dreamer({T52});
  const double strength = dreamer.stat("strength");
  struct Step {
    const char* name;
    std::vector<std::pair<double, bool>> rolls;
    int64_t draws;  // asleep, a spin draws at most its turning roll
    bool awake;
  };
  // The waking roll comes on every second spin. The rows without a draw have a winning roll ready,
  // so an early roll would wake the talent and show.
  const Step steps[] = {
      {"the first spin: no roll", {{0.02, true}}, 0, false},
      {"the second: the waking roll lost", {{0.02, false}, {0.03, true}}, 1, false},
      {"the third: no roll", {{0.02, true}}, 0, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    dreamer.next_rolls(s.rolls);
    const int64_t state = dreamer.h.engine().rng.state();
    dreamer.tell(GameFact::SPIN_ENDED);
    EXPECT_EQ(dreamer.draws_since(state), s.draws);
    EXPECT_EQ(dreamer.flag(T52, "awake"), s.awake);
  }
  EXPECT_NEAR(dreamer.stat("strength"), strength, 1e-9) << "asleep: its terms stand at 0";
  // The fourth spin wakes it (2%), then draws its dream.
  dreamer.next_draws([](Rng& rng) { return rng.random_real() < 0.02; });
  dreamer.tell(GameFact::SPIN_ENDED);
  EXPECT_TRUE(dreamer.flag(T52, "awake"));
  EXPECT_GT(dreamer.stat("strength"), strength + 3000);
  EXPECT_NEAR(dreamer.stat("cooldown_reduction"), 0.5, 1e-9);
  // Being awake is kept into the next battle, while the dream of the opponent starts at 0 against
  // the new one.
  dreamer.h.win();
  dreamer.h.rematch();
  EXPECT_TRUE(dreamer.flag(T52, "awake")) << "awake into the next battle";
  EXPECT_NEAR(dreamer.progress(T52, "enemy_dream"), 0, 1e-12);
}

TEST(EchoRare, T52sAwakeSharesGrowWithTheDream) {
  struct Case {
    int64_t dream;
    double share;  // of each primary, in the attribute pool
  };
  // The steps lie past 20 and past 40: 20 still gives 1.5, 21 adds 0.99, and beyond 40 the dream
  // adds 0.02 per point of its whole value, so 50 adds 1.0. At 20, intelligence reads (30 + 3000)
  // x 2.5 = 7575.
  const Case cases[] = {{20, 1.5}, {21, 1.5 + 0.99}, {40, 1.5 + 0.99}, {50, 1.5 + 0.99 + 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dream);
    Dreamer dreamer({T52});
    wake(dreamer, c.dream, 0);
    EXPECT_NEAR(dreamer.stat("intelligence"), (30 + 3000) * (1 + c.share), 1e-6);
  }
}

// Up to its second depth the terms read the dream by its depth alone: a dream
// that keeps its depth keeps the build, and each one past it is assembled anew.
TEST(EchoRare, T52sBuildStandsWhileTheDreamKeepsItsDepth) {
  Dreamer dreamer({T52});
  wake(dreamer, 5, 0);
  int assembled = 0;
  // Connected after wake(), whose own rebuilds would otherwise be counted, and only the player's
  // builds are counted.
  dreamer.h.engine().actor_build_changed.connect(
      [&assembled](Id actor, int64_t, Id) { assembled += actor == PLAYER ? 1 : 0; });
  struct Case {
    int64_t dream;
    bool assembles;
    double share;
  };
  // The rows follow one another from a dream of 5. Moving to 12 and 20 stays within the first
  // depth and 40 within the second, so the build stands. 41 and 45 each assemble, since past 40
  // each point changes the terms, 41 adding 0.82. Falling back to 3 assembles too.
  const Case cases[] = {{12, false, 1.5},        {20, false, 1.5},       {21, true, 2.49}, {40, false, 2.49},
                        {41, true, 2.49 + 0.82}, {45, true, 2.49 + 0.9}, {3, true, 1.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dream);
    const int before = assembled;
    dreamer.set(T52, "dream", c.dream);
    EXPECT_EQ(assembled > before, c.assembles);
    // Checked in every row, so a build left standing is also shown to hold the right value.
    EXPECT_NEAR(dreamer.stat("intelligence"), (30 + 3000) * (1 + c.share), 1e-6);
  }
}

// Past the deepest depth every step of the dream moves the dreamer's terms,
// and waking and falling asleep move them all: the dreamer alone is asked
// again and its list replaced on the sheet, which must read as a whole
// assembly leaves it (held against one in the verified mode) and as the
// trusted run reads it, while the primaries convert into what the
// conversions of other sources read.
TEST(EchoRare, T52sSpinsReadAsAWholeAssemblyOfTheBuild) {
  // Plays the same 24 spins from the same start and returns one line per spin with the state, the
  // dream and the whole stat sheet.
  auto play = [] {
    Dreamer dreamer({T52, T199, T198});
    wake(dreamer, 45, 0);
    // A fixed seed, set after the dreamer has been prepared, so both plays make the same draws.
    dreamer.h.engine().rng = Rng(7);
    std::vector<std::string> read;
    for (int spin = 0; spin < 24; ++spin) {
      dreamer.tell(GameFact::SPIN_ENDED);
      EXPECT_EQ(dreamer.h.engine().error_message, "") << "spin " << spin;
      std::string line = dreamer.flag(T52, "awake") ? "awake" : "asleep";
      line += " " + std::to_string(dreamer.progress(T52, "dream"));
      // The values are written as their bits, so the two plays must agree exactly; decimal text
      // would hide small differences in rounding.
      for (const auto& [stat, value] : dreamer.h.engine().state.player().stats.snapshot())
        line += " " + stat.str() + "=" + std::to_string(std::bit_cast<uint64_t>(value));
      read.push_back(std::move(line));
    }
    return read;
  };
  // The first play must finish before the object below exists, since that object turns the check
  // off for as long as it lives.
  const std::vector<std::string> checked = play();
  testing_support::UncheckedHoldings unchecked;
  EXPECT_EQ(play(), checked);
}

TEST(EchoRare, T52sDreamMovesOnAwakeSpinsAndPaysAtItsDepths) {
  struct Case {
    const char* name;
    int64_t dream;
    int64_t step;  // m
    bool up;
    int64_t primary;  // 0 strength, 1 agility, 2 intelligence
    double share, growth, peak;
    int64_t dream_after;
  };
  // The limits are strict and read after the step: 55 + 5 = 60 pays nothing, 59 + 2 = 61 gives 5%
  // of the drawn primary, 70 - 3 = 67 takes 5%. 80 + 1 = 81 adds 6 growth as well. 97 + 3 = 100
  // adds another 20% and sets the dream back to 0.
  const Case cases[] = {
      {"at 60 after the step: nothing yet", 55, 5, true, 1, 0, 0, 0, 60},
      {"above 60: the drawn primary's share", 59, 2, true, 1, 0.05, 0, 0, 61},
      {"above 60 going down: a share lost", 70, 3, false, 2, -0.05, 0, 0, 67},
      {"above 80: the growth too", 80, 1, true, 0, 0.05, 6, 0, 81},
      {"100: the peak, and the dream starts again", 97, 3, true, 1, 0.05, 6, 0.2, 0},
  };
  const char* shares[] = {"strength", "agility", "intelligence"};
  const char* growths[] = {"strength_growth", "agility_growth", "intelligence_growth"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dreamer dreamer({T52});
    wake(dreamer, c.dream, 0);
    const double growth = dreamer.stat(growths[c.primary]);
    // The talent draws the size of the step, then its direction, up at 80%, then the primary. The
    // probe must keep that order, or the seed found would give another spin.
    dreamer.next_draws([&c](Rng& rng) {
      return rng.random_int(1, 5) == c.step && (rng.random_real() < 0.8) == c.up &&
             rng.random_int(0, 2) == c.primary;
    });
    dreamer.tell(GameFact::SPIN_ENDED);
    EXPECT_EQ(dreamer.progress(T52, "dream"), c.dream_after);
    // Compared while T52 is still held, so its standing growth is in both readings and cancels
    // out.
    EXPECT_NEAR(dreamer.stat(growths[c.primary]), growth + c.growth, 1e-9);
    EXPECT_EQ(dreamer.count(PLAYER, DREAM_NEXT_DIRECT), c.peak > 0 ? 1u : 0u);
    // The share as a permanent term of the drawn primary: remove the talent
    // and its own terms go, the grown share stays.
    dreamer.remove(T52);
    const double base = c.primary == 0 ? 10 : c.primary == 1 ? 20 : 30;
    // The shares add up before they are applied: at the peak agility is 20 x (1 + 0.05 + 0.2) =
    // 25.
    EXPECT_NEAR(dreamer.stat(shares[c.primary]), base * (1 + c.share + c.peak), 1e-6);
  }
}

TEST(EchoRare, T52sDreamStrikeActsInTheOwnersNextDirectAttackOnly) {
  Dreamer dreamer({T52});
  wake(dreamer, 99, 0);
  // Only the direction matters here, but the size is drawn before it and has to be drawn in the
  // probe too.
  dreamer.next_draws([](Rng& rng) {
    rng.random_int(1, 5);
    return rng.random_real() < 0.8;  // up: 99 reaches 100 whatever the step
  });
  dreamer.tell(GameFact::SPIN_ENDED);
  ASSERT_EQ(dreamer.count(PLAYER, DREAM_NEXT_DIRECT), 1u);
  EXPECT_TRUE(checkpoint_round_trips(dreamer.h.engine()));
  // An additional hit deals its plain 100 and must leave the bonus unspent for the direct spell
  // that follows.
  dreamer.h.attack(PLAYER, ENEMY, sure_attack(100, "additional"));
  EXPECT_NEAR(dreamer.h.hp_lost(ENEMY), 100, 1e-9) << "not direct: no bonus";
  // Two spins of a direct spell: the first spends it, the second has none.
  dreamer.h.land(HEX);
  // Keeps the chain going for a second spin, so both spells are cast in the same chain.
  dreamer.h.keep_chain_open();
  dreamer.h.spin();
  // The bonus doubles the spell's 100. The second spin gives 100 again, which shows that it was
  // spent on the first.
  EXPECT_EQ(dreamer.h.hits_on(ENEMY), std::vector<double>{200});
  EXPECT_EQ(dreamer.count(PLAYER, DREAM_NEXT_DIRECT), 0u);
  dreamer.h.spin();
  EXPECT_EQ(dreamer.h.hits_on(ENEMY), std::vector<double>{100});
}

TEST(EchoRare, T52DragsTheOpponentsDreamDownAndStrikesAtItsDepths) {
  struct Case {
    const char* name;
    int64_t enemy_dream;
    int64_t change;
    std::vector<double> hits;  // true additional damage: ATK × C(echo), then 20% of its HP maximum
    int64_t after;
  };
  // Below -80 the opponent is struck on each spin, even when its dream rises, as from -90 to -85.
  // Exactly -80 is not enough. At -100 a second hit of 20% of its HP maximum follows, and the
  // dream returns to 0.
  const Case cases[] = {
      {"at -80: nothing", -75, -5, {}, -80},
      {"a swing above -80, sinking below it: the dream's damage", -76, -5, {100}, -81},
      {"below -80: the dream's damage", -80, -1, {100}, -81},
      {"-100: the collapse too, and it starts again", -96, -4, {100, 20000}, 0},
      {"rising again", -90, 5, {100}, -85},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dreamer dreamer({T52});
    wake(dreamer, 0, c.enemy_dream);
    // The opponent's change is drawn fourth, after the three draws for the owner's dream, which
    // are made and ignored here.
    dreamer.next_draws([&c](Rng& rng) {
      rng.random_int(1, 5);
      rng.random_real();
      rng.random_int(0, 2);
      return rng.random_int(-5, 5) == c.change;
    });
    // Read before the spin, since the hit is worth the owner's ATK at C(echo) 1. It takes the
    // place of the first number in the rows that expect a hit.
    const double atk = dreamer.stat("atk");
    dreamer.tell(GameFact::SPIN_ENDED);
    EXPECT_EQ(dreamer.progress(T52, "enemy_dream"), c.after);
    std::vector<double> hits = c.hits;
    if (!hits.empty()) hits[0] = atk;
    EXPECT_EQ(dreamer.h.hits_on(ENEMY), hits);
    // The opponent carries the status in every row, also when nothing struck or the dream has just
    // returned to 0, and the status shows the same number as the talent.
    ASSERT_EQ(dreamer.count(ENEMY, DREAM_ENEMY), 1u);
    EXPECT_EQ(dreamer.h.status(ENEMY, DREAM_ENEMY)->progress.find(Id("dream"))->as_int(), c.after);
  }
}

TEST(EchoRare, T52sRecordsSurviveACheckpointBetweenTwoSpins) {
  Dreamer dreamer({T52});
  // Both dreams stand away from 0, so the checkpoint has real values of either to keep, and the
  // first spin adds the opponent's status to them.
  wake(dreamer, 30, -40);
  dreamer.tell(GameFact::SPIN_ENDED);
  EXPECT_TRUE(checkpoint_round_trips(dreamer.h.engine()));
  dreamer.tell(GameFact::SPIN_ENDED);
  EXPECT_TRUE(checkpoint_round_trips(dreamer.h.engine()));
  EXPECT_EQ(dreamer.count(ENEMY, DREAM_ENEMY), 1u) << "refreshed, not added";
}

// The progress of the echo talents the player holds, as the checkpoint stores it.
Bytes echo_records(const GameEngine& engine) {
  Array records;
  for (Id talent : {T54, T167, T197, T228, T240, T310})
    if (const auto held = engine.state.find_owned(PLAYER, talent)) records.push_back(Value(held->progress));
  return encode_value(Value(records));
}

// Takes the first entry it may open, with a draw on show put away.
struct EchoWalker : fixtures::RunWalker {
  // A draw that blocks play but need not be settled is suspended; otherwise the base walker
  // chooses. This lets the walk go on to battles, where the counts move.
  Value walk_on(GameEngine& engine) {
    const DrawState& draw = engine.state.draw;
    if (draw.blocks_play() && !draw.required) return GameCommand::make("suspend_draw");
    return next_command(engine);
  }

 protected:
  // Passes over empty slots and the boss entry and returns the first entry that can be opened, or
  // an empty string if there is none.
  std::string entry_to_take(const GameEngine& engine) override {
    for (const std::string& uid : engine.state.events.slots) {
      if (uid.empty() || uid == EventState::BOSS_ENTRY) continue;
      const std::shared_ptr<EventInstance> entry = engine.state.events.find(uid);
      if (entry && EventOffers::can_open(engine, *entry)) return uid;
    }
    return "";
  }
};

// The counts of idle spins and spins, and the sleeper's state, come back from a
// saved slot, and the steps after it play back and seek to the very same states.
TEST(EchoRare, RecordsSurviveSaveLoadPlaybackAndSeek) {
  TestDir dir;
  SessionHarness h(fixtures::shipped_catalog(), dir.path());
  ASSERT_EQ(h.new_run(content_ids::TRAVELER, 11), Err::OK);
  EchoWalker walker;
  // Bounded, so that a run which never reaches a point where saving is allowed fails at the check
  // below and does not loop on.
  for (int i = 0; i < 40 && !h.slots.can_save(); ++i)
    ASSERT_EQ(h.perform(walker.next_command(*h.session.engine())), Err::OK);
  ASSERT_TRUE(h.slots.can_save());
  walker.draws = false;
  GameEngine& engine = *h.session.engine();
  EffectList gains;
  for (Id talent : {T54, T167, T197, T228, T240, T310}) {
    gains.push_back(RuleEffect::acquire(talent));
    // The effects come from no actor of their own, so each has to name the player as the one who
    // acquires.
    gains.back()->actor_id = PLAYER;
  }
  // The engine must have finished with the acquisitions before anything is saved or compared,
  // hence the pumping until it is no longer busy.
  ASSERT_EQ(engine.begin(gains, Id("test")), Err::OK);
  while (engine.is_busy()) engine.pump();
  ASSERT_EQ(h.failure(), "");
  // Taken just before the save, as the state that loading must bring back.
  const Bytes saved_records = echo_records(engine);
  const std::string saved = h.checksum();
  ASSERT_EQ(h.slots.save_slot(1), Err::OK);
  // Moves the run away from the saved state, so that loading has something to undo.
  for (int i = 0; i < 6 && !RunController::is_finished(engine); ++i)
    ASSERT_EQ(h.perform(walker.walk_on(engine)), Err::OK);
  ASSERT_EQ(h.slots.load_slot(1), Err::OK);
  h.settle();
  EXPECT_EQ(h.checksum(), saved);
  // The engine is asked from the session again, not read through the reference taken before the
  // load.
  EXPECT_EQ(echo_records(*h.session.engine()), saved_records);

  // Entry 0 is the loaded state and entry i the state after i commands, so a position in the
  // playback can be used as an index.
  std::vector<std::string> checksums = {h.checksum()};
  std::vector<Bytes> records = {echo_records(*h.session.engine())};
  for (int i = 0; i < 40 && !RunController::is_finished(*h.session.engine()); ++i) {
    ASSERT_EQ(h.perform(walker.walk_on(*h.session.engine())), Err::OK);
    ASSERT_EQ(h.failure(), "");
    checksums.push_back(h.checksum());
    records.push_back(echo_records(*h.session.engine()));
  }
  // Without this the test could pass on a walk in which none of the counts ever changed.
  ASSERT_NE(records.back(), records.front()) << "the walk spun no wheel";
  std::string error;
  // Playback gives one checksum per command and none for the start, so the comparison leaves out
  // entry 0.
  EXPECT_EQ(h.play_back(error), std::vector<std::string>(checksums.begin() + 1, checksums.end())) << error;
  const int64_t frames = static_cast<int64_t>(checksums.size()) - 1;
  // The positions go back and forth, from the middle to the start, the end, a third and then 1, so
  // seeking is tried in both directions.
  for (int64_t position : {frames / 2, int64_t{0}, frames, frames / 3, int64_t{1}}) {
    h.seek(position);
    EXPECT_EQ(h.checksum(), checksums[static_cast<size_t>(position)]) << "sought to " << position;
    EXPECT_EQ(echo_records(*h.session.engine()), records[static_cast<size_t>(position)]) << position;
  }
  EXPECT_TRUE(h.player_failures.empty());
  h.player.close();
}

// Every talent of the family bound to its lines, the recipe products included.
TEST(EchoRare, LinesComeFromTheNumbers) {
  Dreamer dreamer;
  // The definitions are read from the registry alone; none of the talents has to be held.
  for (Id talent : {T51, T54, T163, T164, T167, T197, T228, T240, T310, T170, T198, T199, T52}) {
    SCOPED_TRACE(talent.str());
    const auto* definition = dreamer.h.engine().registry.find(talent);
    ASSERT_NE(definition, nullptr);
    EXPECT_FALSE(definition->display_name.empty());
    EXPECT_FALSE(definition->description_text.empty());
    // A brace still in a line would mean that a number was never filled in.
    for (const std::string& line : definition->description_text)
      EXPECT_EQ(line.find('{'), std::string::npos) << line;
  }
  // The chance to wake or fall asleep reads as a percent.
  const auto& lines = dreamer.h.engine().registry.find(T197)->description_text;
  // Stops here if the second line is missing, since the loop below reads it by index.
  ASSERT_GE(lines.size(), 2u);
  for (const char* chance : {"沉睡时有1%×余响天赋数×2的几率醒来", "醒着时有1%×余响天赋数的几率重新入睡"})
    EXPECT_NE(lines[1].find(chance), std::string::npos) << lines[1];
}

}  // namespace
}  // namespace wf
