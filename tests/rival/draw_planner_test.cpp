/*
 * Pins down how the draw planner values talent cards, ranks them and answers a draw with a select,
 * refresh, suspend or empty command. Tests define small talents and recipes, start a run, own some
 * of the talents, then either ask the planner's parts directly or hand a draw view to choose and
 * compare the command. Definitions come before the start, and held talents and changed base stats
 * are followed by a rebuild, so the planner sees them in the build. The last tests use a content
 * harness instead: one with a strike on the wheel for damage terms, one with the shipped catalog,
 * whose commands are really executed.
 */
#include "rival/draw_planner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/game_engine.h"
#include "fixtures/engine_fixture.h"
#include "model/definitions/recipe_definition.h"
#include "model/records/recipe_requirement.h"
#include "platform/value.h"
#include "run/draw_controller.h"
#include "session/game_command.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using fixtures::EngineFixture;
using Benefit = DrawPlanner::Benefit;
using Quality = ContentDefinition::Quality;

// A talent whose terms and acquisition effects a test gives it.
struct PlannedTalent : ContentDefinition {
  PlannedTalent() { kind = Kind::TALENT; }
  std::vector<ValueModifier> terms;
  EffectList acquired;
  // Both hooks ignore their context and hand back the stored lists, so a talent brings the same
  // terms into each build. Differences between two appraisals then come from the run or the
  // planner, not from the talent.
  std::vector<ValueModifier> modifiers(const ModifierContext&) const override { return terms; }
  EffectList on_acquired(const RuleContext&) const override { return acquired; }
};

// A run over talents the test defines, with 4 talent slots and plain stats.
struct Planner : ::testing::Test {
  // Returns the definition so a caller can still set tags on it. The default quality R leaves
  // attack at face value (80 atk is worth 80), which keeps the numbers in the other tests easy to
  // follow.
  PlannedTalent& talent(const char* id, std::vector<ValueModifier> terms = {}, EffectList acquired = {},
                        Quality quality = Quality::R) {
    PlannedTalent& made = f.content.define<PlannedTalent>(id);
    made.terms = std::move(terms);
    made.acquired = std::move(acquired);
    made.quality = quality;
    return made;
  }
  // Gives the recipe no requirements of its own; a test that needs some assigns them through the
  // returned reference before the run starts.
  RecipeDefinition& recipe(const char* id, std::vector<Id> materials, const char* product) {
    RecipeDefinition& made = f.content.define<RecipeDefinition>(id);
    made.materials = std::move(materials);
    made.product_id = product;
    return made;
  }
  GameEngine& start(double slots = 4) {
    GameEngine& engine = f.start(7);
    // Replaces the whole base map, so stats not named here have no base entry. The expected values
    // rest on these numbers: half of 100 atk is 50, and two more inventory slots on top of 4 are
    // still a benefit.
    engine.state.player().stats.base = {
        {"hp_max", 1000}, {"atk", 100}, {"talent_slots", slots}, {"inventory_slots", 4}};
    engine.rebuild();
    return engine;
  }
  // The uid is what a select command names as the talent to give up, so tests keep it to check
  // which one the planner chose.
  std::string own(const char* id) {
    const std::string uid = f.own(id)->uid;
    f.engine().rebuild();
    return uid;
  }
  // A regular draw showing the cards, each needing a replacement when the slots are full.
  static Value view(GameEngine& engine, std::vector<const char*> cards, bool required = false,
                    bool can_refresh = false, bool opening = false) {
    // The two arrays run in parallel: entry i of the replacement flags belongs to card i.
    Array candidates, replacement;
    for (const char* id : cards) {
      candidates.push_back(std::string(id));
      // Asking the controller ties the flag to the slots filled at this moment, so a view has to
      // be made after the talents are owned, not before.
      replacement.push_back(DrawController::needs_replacement(engine, Id(id)));
    }
    return Dict{{"candidates", candidates},
                {"replacement_required", replacement},
                {"opening", opening},
                {"required", required},
                {"can_refresh", can_refresh}};
  }
  // Treats the card as an offered one: a fresh instance laid into a preview build, with the last
  // argument true because it is not held yet. A held talent is appraised with its own instance,
  // the run's build and false. Each call makes a new planner, so a change to the run between two
  // calls is seen.
  DrawPlanner::Card appraise_card(const char* id) {
    DrawPlanner planner(f.engine());
    auto instance = planner.fresh_instance(id);
    return planner.appraise(*instance, planner.preview_build(instance.get()), true);
  }

  EngineFixture f;
};

// The index counts from 0 through the cards shown; uid names the held talent that makes room.
Value select(int64_t index, const std::string& uid = "") {
  return GameCommand::make("select", {index, uid});
}

TEST_F(Planner, AppraisesRewardsStatsAndExperienceIntoValueAndBenefit) {
  struct Case {
    const char* id;
    std::vector<ValueModifier> terms;
    EffectList acquired;
    Quality quality;
    Benefit benefit;
    double value;
    int64_t draws;
    bool had_draws;
    double xp_rate;
  };
  // Neighbouring cases mark the thresholds. One draw is not enough for DRAW, two are; an
  // experience rate of 0.2 is dropped, 0.25 counts. Ten agility would come to 10 x 0.5 x 1.2 = 6
  // and is reported as 0, twenty gives 12. The same 50 atk is worth 65 at SR and 50 at UR. Small
  // rewards still leave a trace: C.one_draw has draws 0 but had_draws true.
  const std::vector<Case> cases = {
      {"C.nothing", {}, {}, Quality::R, Benefit::OTHER, 0, 0, false, 0},
      {"C.one_draw", {}, {RuleEffect::draw_chances(1)}, Quality::R, Benefit::OTHER, 0, 0, true, 0},
      {"C.two_draws", {}, {RuleEffect::draw_chances(2)}, Quality::R, Benefit::DRAW, 0, 2, true, 0},
      {"C.claimed_draws",
       {},
       {RuleEffect::once("claimed", {RuleEffect::draw_chances(3)})},
       Quality::R,
       Benefit::OTHER,
       0,
       0,
       true,
       0},
      {"C.slow_rate",
       {ValueModifier::flat("experience", 0.2)},
       {},
       Quality::R,
       Benefit::OTHER,
       0,
       0,
       false,
       0},
      {"C.rate",
       {ValueModifier::flat("experience", 0.25)},
       {},
       Quality::R,
       Benefit::EXPERIENCE,
       0,
       0,
       false,
       0.25},
      // Not the primary attribute: 20 x 0.5 x 1.2.
      {"C.agility", {ValueModifier::flat("agility", 20)}, {}, Quality::R, Benefit::BASE, 12, 0, false, 0},
      {"C.agility_ten", {ValueModifier::flat("agility", 10)}, {}, Quality::R, Benefit::OTHER, 0, 0, false, 0},
      {"C.atk_sr", {ValueModifier::flat("atk", 50)}, {}, Quality::SR, Benefit::BASE, 65, 0, false, 0},
      {"C.atk_ur", {ValueModifier::flat("atk", 50)}, {}, Quality::UR, Benefit::BASE, 50, 0, false, 0},
      {"C.atk_large",
       {ValueModifier::flat("atk", 80)},
       {},
       Quality::R,
       Benefit::LARGE_POWER,
       80,
       0,
       false,
       0},
      {"C.hp_300", {ValueModifier::flat("hp_max", 300)}, {}, Quality::R, Benefit::OTHER, 0, 0, false, 0},
      {"C.hp_600",
       {ValueModifier::flat("hp_max", 600)},
       {},
       Quality::R,
       Benefit::LARGE_POWER,
       20,
       0,
       false,
       0},
      // An increase of 50% on 100 atk: the rate part counts half again.
      {"C.atk_rate",
       {ValueModifier::pool_increase("atk", 0.5, "attribute")},
       {},
       Quality::R,
       Benefit::BASE,
       75,
       0,
       false,
       0},
      {"C.grown", {}, {RuleEffect::grow("atk", 30)}, Quality::R, Benefit::BASE, 30, 0, false, 0},
      {"C.slot",
       {ValueModifier::flat("talent_slots", 1)},
       {},
       Quality::R,
       Benefit::TALENT_SLOT,
       0,
       0,
       false,
       0},
      {"C.bag",
       {ValueModifier::flat("inventory_slots", 2)},
       {},
       Quality::R,
       Benefit::INVENTORY,
       0,
       0,
       false,
       0},
      // Damage terms are worth nothing without attacks on the wheel.
      {"C.damage", {ValueModifier::flat("damage", 40)}, {}, Quality::R, Benefit::OTHER, 0, 0, false, 0},
  };
  // All cards are defined but none is owned, so each one is measured against the same run and the
  // order of the cases does not matter.
  for (const Case& c : cases) talent(c.id, c.terms, c.acquired, c.quality);
  start();
  // The key is the one in the once effect of C.claimed_draws. With the reward already claimed its
  // three draws count 0, while had_draws still tells that the card carried some.
  f.engine().state.history.claimed_rewards.set("claimed", true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const DrawPlanner::Card card = appraise_card(c.id);
    EXPECT_EQ(card.benefit, c.benefit);
    // The values are products of fractions such as 20 x 0.5 x 1.2, so they are compared with a
    // tolerance rather than exactly.
    EXPECT_NEAR(card.value, c.value, 1e-9);
    EXPECT_EQ(card.draws, c.draws);
    EXPECT_EQ(card.had_draws, c.had_draws);
    EXPECT_DOUBLE_EQ(card.xp_rate, c.xp_rate);
  }
}

TEST_F(Planner, OwnedTalentsCountNoRewardAgainAndFullBagsAreNoInventoryBenefit) {
  talent("C.owned", {ValueModifier::flat("atk", 40)},
         {RuleEffect::draw_chances(2), RuleEffect::experience(5)});
  talent("C.bag", {ValueModifier::flat("inventory_slots", 2)});
  start();
  const std::string uid = own("C.owned");
  {
    DrawPlanner planner(f.engine());
    // Being held, the talent is already part of the run's build, so no preview is laid over it;
    // the value is found by looking at the stat without it.
    const DrawPlanner::Card owned =
        planner.appraise(*f.engine().state.find_instance(uid), f.engine().build(Id("player")), false);
    // Rewards were paid when the talent was acquired, so they are worth nothing now. Only
    // had_draws remembers them, and that is what puts the talent among the spent draws when
    // something must go.
    EXPECT_EQ(owned.draws, 0);
    EXPECT_EQ(owned.xp, 0);
    EXPECT_TRUE(owned.had_draws);
    EXPECT_NEAR(owned.value, 40, 1e-9);  // its own atk, measured against the stat without it
    EXPECT_EQ(planner.discard_class(owned), DrawPlanner::Discard::SPENT_DRAW);
  }
  // With 4 slots the same two extra ones count as an INVENTORY benefit; at 8 they no longer do.
  f.engine().state.player().stats.base.set("inventory_slots", 8);
  f.engine().rebuild();
  EXPECT_EQ(appraise_card("C.bag").benefit, Benefit::OTHER);
}

TEST_F(Planner, FirstStageGrailAndCollectorOnlyWhenDrawnInTheFirstStage) {
  // Neither talent has terms or effects here, so the benefit can only come from its id together
  // with the stage.
  talent("T241");
  talent("T275");
  start();
  EXPECT_EQ(appraise_card("T241").benefit, Benefit::FIRST_STAGE_GRAIL);
  EXPECT_EQ(appraise_card("T275").benefit, Benefit::FIRST_STAGE_COLLECTOR);
  // Only the stage moves between the two pairs of checks, so it alone accounts for the lost
  // benefit.
  f.engine().state.journey.stage = 2;
  EXPECT_EQ(appraise_card("T241").benefit, Benefit::OTHER);
  EXPECT_EQ(appraise_card("T275").benefit, Benefit::OTHER);
}

TEST_F(Planner, ChoosesByRankPairsAvoidsAndFallsBack) {
  talent("T18");
  talent("T147");
  talent("T149");
  talent("C.cursed").tags = {"curse"};
  talent("C.slot", {ValueModifier::flat("talent_slots", 1)});
  talent("C.plain");
  talent("C.plain2");
  talent("C.atk", {ValueModifier::flat("atk", 30)});
  talent("C.atk2", {ValueModifier::flat("atk", 30)});
  // Raising the experience requirement is a penalty: such a card is put aside while that is
  // possible, but unlike an avoided card it is taken when the draw is required.
  talent("C.slower", {ValueModifier::multiply("experience_requirement", 1.5, "k")});
  talent("C.trade").tags = {"trade"};
  talent("C.evade", {ValueModifier::flat("atk", 30)}).tags = {"evasion"};
  talent("C.draws", {}, {RuleEffect::draw_chances(2)});
  talent("T216");
  // Eight slots with one talent held leave room for each card, so no case involves a replacement
  // and the rank alone decides.
  start(8);
  // T18 ranks as half of a pair only because T147 is held.
  own("T147");
  GameEngine& engine = f.engine();
  struct Case {
    const char* name;
    std::vector<const char*> cards;
    bool required, can_refresh, opening;
    Value expected;
  };
  // The fallbacks go in order: a card worth taking, then a refresh, then putting the draw aside.
  // With only avoided cards in a required draw none of these is left and the answer is an empty
  // dict. In the opening draw a plain card goes before one tagged evasion despite its 30 atk, yet
  // evasion still goes before an avoided card.
  const std::vector<Case> cases = {
      {"the pair beats a slot", {"C.slot", "T18"}, false, false, false, select(1)},
      {"avoided, refresh", {"T149", "C.cursed"}, false, true, false, GameCommand::make("refresh")},
      {"avoided, aside", {"T149", "C.cursed"}, false, false, false, GameCommand::make("suspend_draw")},
      {"avoided, required", {"T149", "C.cursed"}, true, false, false, Dict()},
      {"best value", {"C.plain", "C.atk"}, false, false, false, select(1)},
      {"equal ranks, first", {"C.atk", "C.atk2"}, false, false, false, select(0)},
      {"penalty aside", {"C.slower"}, false, false, false, GameCommand::make("suspend_draw")},
      {"penalty when required", {"C.slower"}, true, false, false, select(0)},
      {"opening nothing, refresh", {"C.plain", "C.plain2"}, false, true, true, GameCommand::make("refresh")},
      {"opening trade taken", {"C.plain", "C.trade"}, false, true, true, select(1)},
      {"opening nothing, no refresh", {"C.plain", "C.plain2"}, false, false, true, select(0)},
      {"opening evasion waits", {"C.evade", "C.plain"}, false, false, true, select(1)},
      {"opening evasion after all", {"C.evade", "T149"}, false, false, true, select(0)},
      {"evasion later is a card", {"C.evade", "C.plain"}, false, false, false, select(0)},
      {"growth in an open slot above draws", {"C.draws", "T216"}, false, false, false, select(1)},
  };
  engine.state.draw.free_refreshes = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The answers are compared but not executed, which lets all cases share one run.
    EXPECT_EQ(DrawPlanner::choose(engine, view(engine, c.cards, c.required, c.can_refresh, c.opening)),
              c.expected);
  }
}

TEST_F(Planner, ReplacesOnlyForAClearUpgradeAndNeverAGrowthTalent) {
  talent("C.held20", {ValueModifier::flat("atk", 20)});
  talent("C.offer29", {ValueModifier::flat("atk", 29)});
  talent("C.offer30", {ValueModifier::flat("atk", 30)});
  talent("T350", {ValueModifier::flat("atk", 1)});
  // Both slots are filled by the next two lines, so taking a card means giving one up.
  start(2);
  const std::string growth = own("T350");
  const std::string held = own("C.held20");
  GameEngine& engine = f.engine();
  // 29 against a held 20 is 9 more, just short of the 10 a clear upgrade needs, so the draw is put
  // aside.
  EXPECT_EQ(DrawPlanner::choose(engine, view(engine, {"C.offer29"})), GameCommand::make("suspend_draw"));
  // The growth talent is worth only 1 atk and would be the cheapest to lose, yet the 20 atk talent
  // is the one named.
  EXPECT_EQ(DrawPlanner::choose(engine, view(engine, {"C.offer29", "C.offer30"})), select(1, held));
  // The card's own select passes the draw controller's checks.
  engine.state.draw.candidates = {Id("C.offer29"), Id("C.offer30")};
  // The view above was made by hand, while the controller checks the run's own draw; the cards and
  // the spent round are therefore written into the state before the select.
  engine.state.draw.round_spent = 1;
  EXPECT_EQ(DrawController::select(engine, 1, held), Err::OK);
  f.run();
  EXPECT_TRUE(engine.state.find_instance(growth));
  EXPECT_FALSE(engine.state.find_instance(held));
}

TEST_F(Planner, RanksLiftImmediatePowerAndNearRecipesWithoutChangingTheBenefit) {
  talent("C.card");
  start();
  DrawPlanner planner(f.engine());
  struct Case {
    const char* name;
    Benefit benefit;
    double value;
    DrawPlanner::Triple recipe;
    bool open_slot;
    std::vector<double> head;  // the first three elements
  };
  // Higher ranks win, compared from the front. The triple {2, 0, 3} stands for a card that helps
  // no recipe. Immediate power of 80 rises to class 4 only when a slot is open, and stays at 1
  // otherwise; DRAW at 5 and LARGE_POWER at 7 are already higher and are not pulled down. The
  // second element is the number of missing pieces negated, so a recipe completed (0) goes before
  // one still a piece short (-1).
  const std::vector<Case> cases = {
      {"power with a slot", Benefit::BASE, 80, {2, 0, 3}, true, {4, 0, 0}},
      {"power without a slot", Benefit::BASE, 80, {2, 0, 3}, false, {1, 0, 0}},
      {"draws stay above power", Benefit::DRAW, 90, {2, 0, 3}, true, {5, 0, 0}},
      {"large keeps its value", Benefit::LARGE_POWER, 90, {2, 0, 3}, true, {7, 0, 90}},
      {"completes a recipe", Benefit::OTHER, 0, {0, 0, 0}, true, {8, 0, 0}},
      {"one piece short", Benefit::OTHER, 0, {0, 1, 1}, true, {8, -1, 0}},
      {"a collector keeps its class", Benefit::FIRST_STAGE_COLLECTOR, 0, {0, 1, 1}, true, {9, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawPlanner::Card card;
    card.definition = f.engine().registry.find(Id("C.card"));
    card.benefit = c.benefit;
    card.value = c.value;
    card.recipe = c.recipe;
    const DrawPlanner::Rank rank = planner.card_rank(card, false, c.open_slot);
    // Fatal on purpose: the next line reads three elements and must not run on a shorter rank.
    ASSERT_EQ(rank.size(), 17u);
    EXPECT_EQ(std::vector<double>(rank.begin(), rank.begin() + 3), c.head);
  }
}

TEST_F(Planner, DiscardClassesAndClearUpgrades) {
  talent("T275");
  talent("M.a");
  talent("M.b");
  talent("P.ab");
  talent("C.card");
  recipe("recipe.ab", {"M.a", "M.b", "T275"}, "P.ab");
  start();
  // With M.a held the recipe lacks two of its three pieces, near enough for its materials to count
  // as components.
  own("M.a");
  DrawPlanner planner(f.engine());
  // Fills the card by hand instead of appraising one, so a benefit and draw flags can be combined
  // that the bare talents above would not produce.
  const auto record = [&](const char* id, Benefit benefit, bool had_draws = false,
                          bool future_draws = false) {
    DrawPlanner::Card card;
    card.definition = f.engine().registry.find(Id(id));
    card.benefit = benefit;
    card.had_draws = had_draws;
    card.future_draws = future_draws;
    return card;
  };
  using Discard = DrawPlanner::Discard;
  EXPECT_EQ(planner.discard_class(record("T275", Benefit::BASE)), Discard::EXPERIENCE);  // a component too
  // Being a component is judged before the spent draws: the same flags on C.card, which belongs to
  // no recipe, give SPENT_DRAW.
  EXPECT_EQ(planner.discard_class(record("M.a", Benefit::BASE, true)), Discard::COMPONENT);
  EXPECT_EQ(planner.discard_class(record("C.card", Benefit::BASE, true)), Discard::SPENT_DRAW);
  // Draws still to come keep a card out of the spent class even though it had some before.
  EXPECT_EQ(planner.discard_class(record("C.card", Benefit::DRAW, true, true)), Discard::OTHER);
  EXPECT_EQ(planner.discard_class(record("C.card", Benefit::LARGE_POWER)), Discard::BASE);
  EXPECT_EQ(planner.discard_class(record("C.card", Benefit::EXPERIENCE)), Discard::EXPERIENCE);
  EXPECT_EQ(planner.discard_class(record("C.card", Benefit::OTHER)), Discard::OTHER);

  // The pairs fit two bounds that must both hold: at least a quarter more and at least 10 more.
  // From 100 the quarter decides (125 passes, 124.9 does not); from 20 and from 0 the 10 does, as
  // 29.9 is almost half again as much and still too little.
  const std::vector<std::tuple<double, double, bool>> upgrades = {{100, 125, true}, {100, 124.9, false},
                                                                  {20, 30, true},   {20, 29.9, false},
                                                                  {0, 10, true},    {0, 9.9, false}};
  for (const auto& [held, offered, clear] : upgrades) {
    DrawPlanner::Card card, owned;
    card.value = offered;
    owned.value = held;
    EXPECT_EQ(DrawPlanner::clear_upgrade(card, owned), clear) << held << " for " << offered;
  }
}

TEST_F(Planner, ThePairGivesUpAGrowthTalentOnlyWhenNothingElseMayGo) {
  talent("T18");
  talent("T147");
  talent("T350");
  talent("C.plain");
  start(3);
  own("T147");
  own("T350");
  const std::string plain = own("C.plain");
  GameEngine& engine = f.engine();
  // All three slots are full. T147 is the other half of the pair and T350 a growth talent, which
  // leaves the plain one to go.
  EXPECT_EQ(DrawPlanner::choose(engine, view(engine, {"T18"})), select(0, plain));
  // The slots shrink along with the holdings: with three slots and two talents T18 would find an
  // open one and need no replacement. C.plain was owned last, so it is the one at the back.
  f.engine().state.player().stats.base.set("talent_slots", 2);
  engine.state.instances.pop_back();  // C.plain
  engine.state.renew_holdings(Id("player"));
  engine.rebuild();
  const std::string growth = engine.state.find_owned(Id("player"), Id("T350"))->uid;
  // Now the choice is between breaking the pair and losing the growth talent, the one situation in
  // which the latter is given up.
  EXPECT_EQ(DrawPlanner::choose(engine, view(engine, {"T18"})), select(0, growth));
}

// The view allows a refresh, yet with no cards shown the planner answers with an empty dict
// instead of asking for one.
TEST_F(Planner, NoCardsOnTheTableIsNothingToDo) {
  start();
  EXPECT_EQ(DrawPlanner::choose(f.engine(), view(f.engine(), {}, false, true)), Value(Dict()));
}

TEST_F(Planner, RecipeDistancesCountMissingPiecesAndTagShortfalls) {
  talent("M.a").tags = {"guard"};
  talent("M.b").tags = {"guard"};
  talent("M.c").tags = {"guard"};
  talent("M.d");
  talent("M.e");
  talent("M.f");
  talent("P.one");
  talent("P.two");
  talent("P.six");
  recipe("recipe.one", {"M.a", "M.b"}, "P.one").requirements = {RecipeRequirement::tag_count("guard", 4)};
  RecipeDefinition& strict = recipe("recipe.two", {"M.a", "M.b"}, "P.two");
  // The same count of 4 guards, but with the last argument true, which makes the requirement
  // strict.
  strict.requirements = {RecipeRequirement::new_requirement(RecipeRequirement::Kind::TAG_COUNT, 4, true)};
  strict.requirements[0].key = Id("guard");
  recipe("recipe.six", {"M.a", "M.b", "M.c", "M.d", "M.e", "M.f"}, "P.six");
  start(8);
  own("M.a");
  own("M.c");
  own("M.d");
  DrawPlanner planner(f.engine());
  // recipe.six lacks three of its six pieces: not tracked.
  ASSERT_EQ(planner.tracked_recipes().size(), 2u);
  const std::vector<DrawPlanner::Distance> distances =
      planner.recipe_distances(*f.engine().build(Id("player")));
  // M.b missing; 4 guards wanted, 2 held and M.b brings one: one more piece (two when strict).
  EXPECT_EQ(distances[0], DrawPlanner::Distance(0, 2));
  // M.b is one piece, and the strict count does not credit its guard: 4 wanted less 2 held leaves
  // 2, so 1 + 2 = 3.
  EXPECT_EQ(distances[1], DrawPlanner::Distance(0, 3));
  EXPECT_TRUE(planner.is_component(Id("M.b")));
  // M.f is a material of recipe.six alone, and an untracked recipe makes no components.
  EXPECT_FALSE(planner.is_component(Id("M.f")));
  const PlannedTalent& other = static_cast<const PlannedTalent&>(*f.engine().registry.find(Id("M.f")));
  auto fresh = planner.fresh_instance(other.id);
  // For the same reason the standing of M.f is the triple of a card that helps no recipe, the one
  // the rank cases start from.
  EXPECT_EQ(planner.recipe_standing(other, *planner.preview_build(fresh.get()), true),
            (DrawPlanner::Triple{2, 0, 3}));
}

TEST_F(Planner, AReplacementThatSetsANearRecipeBackIsVetoed) {
  talent("M.a");
  talent("M.b");
  talent("M.c");
  talent("P.abc");
  talent("C.offer", {ValueModifier::flat("atk", 500)});
  recipe("recipe.abc", {"M.a", "M.b", "M.c"}, "P.abc");
  start(2);
  const std::string a = own("M.a");
  own("M.b");
  DrawPlanner planner(f.engine());
  auto card = planner.fresh_instance("C.offer");
  // The second argument takes the held M.a out of the preview. The recipe, one piece short until
  // then, would be two short, and that counts as set back.
  EXPECT_EQ(planner.recipe_progress(*planner.preview_build(card.get(), a)), DrawPlanner::SETS_BACK);
  auto material = planner.fresh_instance("M.c");
  // With nothing taken out M.c completes the recipe: no pieces missing, one fewer than before,
  // hence the -1.
  EXPECT_EQ(planner.recipe_progress(*planner.preview_build(material.get())), (DrawPlanner::Triple{0, 0, -1}));
  // Only owned components and a near recipe: the large card is refused a swap.
  GameEngine& engine = f.engine();
  // The offer's 500 atk is far beyond a clear upgrade over materials without any terms, so only
  // the veto on both possible swaps can lead to this answer.
  EXPECT_EQ(DrawPlanner::choose(engine, view(engine, {"C.offer"})), GameCommand::make("suspend_draw"));
}

TEST_F(Planner, ChoosingChangesNothingAndAnswersTheSameTwice) {
  // The one slot is held and the card has an effect left to chance, so choosing has to appraise
  // such an effect and weigh a swap, and still must leave the run as it was.
  talent("C.atk", {ValueModifier::flat("atk", 30)}, {RuleEffect::chance(0.5, {RuleEffect::draw_chances(2)})});
  talent("C.held", {ValueModifier::flat("damage", 10)});
  start(1);
  own("C.held");
  GameEngine& engine = f.engine();
  engine.state.loadout = {};
  const Value draw = view(engine, {"C.atk"});
  // The planner makes instances of its own to appraise cards. If they used up numbers of the run,
  // later instances would be numbered by how often the planner was asked.
  const int64_t next_instance = engine.state.next_instance;
  Bytes before, after;
  engine.encode_checkpoint(before);
  const Value first = DrawPlanner::choose(engine, draw);
  const Value second = DrawPlanner::choose(engine, draw);
  // Taken after both calls, so one comparison covers the two.
  engine.encode_checkpoint(after);
  EXPECT_EQ(first, second);
  EXPECT_EQ(before, after);
  EXPECT_EQ(engine.state.next_instance, next_instance);
}

// A pool left with only cards the planner drops: a refresh could show nothing
// it takes, so it puts the draw aside at once instead of spending every
// chance on refreshes; a required draw falls back on what is shown. Once a
// card it would take is back in the pool, it refreshes again.
TEST_F(Planner, RefreshesOnlyWhileThePoolHoldsACardItWouldTake) {
  talent("T149");
  talent("C.cursed").tags = {"curse"};
  talent("C.slower", {ValueModifier::multiply("experience_requirement", 1.5, "k")});
  talent("C.slower2", {ValueModifier::multiply("experience_requirement", 1.5, "k")});
  talent("C.atk", {ValueModifier::flat("atk", 30)});
  start(8);
  // Owning C.atk takes it out of the pool; what remains is two avoided cards and two penalties.
  own("C.atk");
  GameEngine& engine = f.engine();
  GameState& run = engine.state;
  run.draw.chances = 40;
  std::shared_ptr<CommandTable> table = CommandTable::standard();
  // Plays the open draw out as the automatic player would, at most 60 commands.
  auto play_draw = [&](bool required) {
    std::vector<std::string> ops;
    // Non-fatal checks are used throughout this lambda because it returns a value, and the fatal
    // ones of GoogleTest need a function returning void.
    EXPECT_EQ(DrawController::open_draw(engine), Err::OK);  // a new round, or the one put aside
    while (engine.is_busy()) engine.pump(1 << 30);
    // Set once the round is open, so the second call can turn the draw put aside by the first into
    // a required one.
    run.draw.required = required;
    // The bound ends the loop even if the planner kept asking for refreshes; the 40 chances alone
    // would not be a clear stop.
    while (ops.size() < 60) {
      const Value view = DrawController::view(engine);
      if (!view.as_dict().at("blocks_play").as_bool()) break;
      Bytes before, after;
      engine.encode_checkpoint(before);
      const Value command = DrawPlanner::choose(engine, view);  // the pool looked through, nothing changed
      engine.encode_checkpoint(after);
      EXPECT_EQ(before, after);
      if (!command.is_dict() || command.as_dict().empty()) break;
      ops.push_back(command.as_dict().at("op").as_string());
      EXPECT_EQ(GameCommand::execute(engine, command, *table).error, Err::OK);
      while (engine.is_busy()) engine.pump(1 << 30);
    }
    return ops;
  };
  EXPECT_EQ(play_draw(false), std::vector<std::string>{"suspend_draw"});
  // One chance paid for opening the round, and none went into a refresh.
  EXPECT_EQ(run.draw.chances, 39);
  const std::vector<std::string> required = play_draw(true);
  ASSERT_FALSE(required.empty());
  // A required draw cannot be put aside, so a penalty card is taken; the avoided ones would have
  // led to no command at all.
  EXPECT_EQ(required.front(), "select");
  EXPECT_EQ(std::count(required.begin(), required.end(), "refresh"), 0);

  // Given up, the plain card is back in the pool: a refresh may show it.
  std::erase_if(run.instances.edit(), [](const InstanceRef& held) { return held->definition_id == Id("C.atk"); });
  engine.rebuild();
  // The cards shown are again two avoided ones, so it is the pool that decides between refreshing
  // and putting the draw aside.
  EXPECT_EQ(DrawPlanner::choose(engine, view(engine, {"T149", "C.cursed"}, false, true)),
            GameCommand::make("refresh"));
}

// The player's wheel holds one sure strike of its atk (100): a damage term is
// worth atk times the relative change of the weighted hit.
TEST(PlannerDamage, DamageTermsAreWorthTheirShareOfTheLoadoutsHitAndChangeNothing) {
  fixtures::ContentHarness h;
  h.loadout = {fixtures::ContentHarness::STRIKE};
  // A single slot, so that C.held fills it later and both offered cards need a replacement.
  h.player_stats.set("talent_slots", 1);
  for (const char* id : {"C.hit", "C.held"})
    h.fixture().content.define<PlannedTalent>(id).terms = {ValueModifier::flat("damage", 50)};
  h.fixture().content.define<PlannedTalent>("C.big").terms = {ValueModifier::flat("damage", 100)};
  h.fixture().content.define<PlannedTalent>("C.crit").terms = {ValueModifier::flat("crit_multiplier", 1.0)};
  GameEngine& engine = h.start();
  {
    DrawPlanner planner(engine);
    auto hit = planner.fresh_instance("C.hit");
    // The strike goes from 100 to 150, a change of one half, and half of 100 atk is 50.
    EXPECT_NEAR(planner.appraise(*hit, planner.preview_build(hit.get()), true).value, 50, 1e-6);
    // Without critical hits a multiplier is worth nothing.
    auto crit = planner.fresh_instance("C.crit");
    EXPECT_NEAR(planner.appraise(*crit, planner.preview_build(crit.get()), true).value, 0, 1e-9);
  }
  const std::string held = h.fixture().own("C.held")->uid;
  engine.rebuild();
  {
    DrawPlanner planner(engine);
    // Held, it is measured by what the hit loses without it: 50 of 150.
    EXPECT_NEAR(planner.appraise(*engine.state.find_instance(held), engine.build(Id("player")), false).value,
                100.0 / 3.0, 1e-6);
  }
  // Beside the held 50, another 50 is worth 50 of 150 (33, no clear upgrade), 100 is worth 67.
  Array candidates = {std::string("C.hit"), std::string("C.big")}, replacement = {true, true};
  const Value draw = Dict{{"candidates", candidates},
                          {"replacement_required", replacement},
                          {"opening", false},
                          {"required", true},
                          {"can_refresh", false}};
  Bytes before, after;
  // The generator is compared separately from the checkpoint, as measuring a hit must not draw
  // from it either.
  const int64_t generator = engine.rng.state();
  engine.encode_checkpoint(before);
  const Value first = DrawPlanner::choose(engine, draw);
  EXPECT_EQ(DrawPlanner::choose(engine, draw), first);
  engine.encode_checkpoint(after);
  EXPECT_EQ(before, after);
  EXPECT_EQ(engine.rng.state(), generator);
  // C.held is worth 33 where it is. C.hit offers the same 33, but C.big offers 67, more than 10
  // and more than a quarter above it, so index 1 is taken.
  EXPECT_EQ(first, select(1, held));
}

// The shipped catalog at full talent slots: whatever the planner answers for
// each round of a seeded sequence passes the draw controller.
TEST(PlannerShipped, EveryAnswerAtFullSlotsIsLegal) {
  fixtures::ContentHarness h;
  GameEngine& engine = h.start();
  GameState& run = engine.state;
  int64_t held = 0;
  for (const ContentDefinition* talent : engine.registry.by_kind(ContentDefinition::Kind::TALENT)) {
    if (held == 6) break;
    // Talents that take no slot are passed over, otherwise six of them would not fill the six
    // slots set below and no answer would need a replacement.
    if (!talent->drawable || talent->character_exclusive || !talent->occupies_talent_slot ||
        DrawPlanner::is_avoided(*talent))
      continue;
    run.instances.push_back(run.make_numbered(talent->id, Id("player")));
    ++held;
  }
  run.player().stats.base.set("talent_slots", 6);
  engine.rebuild();
  // A fixed seed gives the same cards on each execution, so a failure can be repeated.
  run.draw.sequence_seed = "planner-test";
  run.draw.chances = 40;
  std::shared_ptr<CommandTable> table = CommandTable::standard();
  int answered = 0, replaced = 0;
  for (int round = 0; round < 12; ++round) {
    // A refresh leaves cards on the table; the next pass then answers those instead of opening
    // another round.
    if (run.draw.candidates.empty()) {
      ASSERT_EQ(DrawController::open_draw(engine), Err::OK);
      while (engine.is_busy()) engine.pump(1 << 30);
    }
    const Value view = DrawController::view(engine);
    Bytes before, after;
    engine.encode_checkpoint(before);
    const Value command = DrawPlanner::choose(engine, view);
    engine.encode_checkpoint(after);
    ASSERT_EQ(before, after);
    if (!command.is_dict() || command.as_dict().empty()) break;
    const Array& args = command.as_dict().at("args").as_array();
    // A select carries the index and a uid, and a uid that is filled in means a held talent was
    // given up.
    if (args.size() == 2 && !args[1].as_string().empty()) ++replaced;
    SCOPED_TRACE(round);
    ASSERT_EQ(GameCommand::execute(engine, command, *table).error, Err::OK);
    while (engine.is_busy()) engine.pump(1 << 30);
    // Executing only accepts the command. An error raised while the engine works it off shows up
    // here, after the pumping.
    ASSERT_EQ(engine.error_message, "");
    ++answered;
    // Once the draw is put aside there is nothing more to answer in this sequence.
    if (run.draw.suspended) break;
  }
  // The loop can end early by design, so these two counts make sure that commands were executed
  // and that at least one of them was a replacement.
  EXPECT_GT(answered, 0);
  EXPECT_GT(replaced, 0);
}

}  // namespace
}  // namespace wf
