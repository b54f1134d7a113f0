#include "session/preview_cache.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "battle/battle_state.h"
#include "engine/unavailable_answer.h"
#include "model/contexts/action_context.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/enemy_definition.h"
#include "model/definitions/recipe_definition.h"
#include "model/records/recipe_requirement.h"
#include "platform/check.h"
#include "session/session_rig.h"

namespace wf {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct Previews : ::testing::Test {
  Previews() {
    for (const char* id : {"A", "B", "C", "P", "Q"}) rig.f.content.define<fixtures::Scripted>(Id(id));
    // Two recipes with one formula text: materials A and B, owned C, a gold
    // requirement and a reservation.
    for (const char* id : {"recipe.hidden", "recipe.twin"}) {
      auto& recipe = rig.f.content.define<RecipeDefinition>(Id(id));
      recipe.materials = {Id("A"), Id("B")};
      recipe.required_owned = {Id("C")};
      recipe.requirements = {RecipeRequirement::gold(10)};
      recipe.reservation_required = true;
      recipe.product_id = Id("P");
      recipe.hinted = std::string(id) == "recipe.twin";
    }
    auto& open = rig.f.content.define<RecipeDefinition>(Id("recipe.open"));
    open.materials = {Id("A")};
    open.product_id = Id("Q");
    auto& action = rig.f.content.define<ActionDefinition>(Id("A9"));
    action.base_capacity = 2;
    action.mp_cost = 3;
  }
  fixtures::SessionRig rig;
};

TEST_F(Previews, FormulasAreListedUnderProductsOwnedIdsAndHintedMaterials) {
  PreviewCache& cache = rig.session().previews();
  std::vector<std::string> under_p = cache.combination_formulas(Id("P"));
  ASSERT_EQ(under_p.size(), 1u);  // the twin's text is the same
  EXPECT_EQ(under_p, cache.combination_formulas(Id("C")));
  // "A" lists only the hinted recipes: the twin (same text) and the open one.
  EXPECT_EQ(cache.combination_formulas(Id("A")).size(), 2u);
  EXPECT_THAT(cache.combination_formulas(Id("Z")), IsEmpty());

  Array status = cache.combination_status(Id("P"));
  ASSERT_EQ(status.size(), 1u);
  const Array& terms = status[0]["terms"].as_array();
  ASSERT_EQ(terms.size(), 5u);
  EXPECT_EQ(terms[2].as_string(), "持有测试C（保留）");
  EXPECT_EQ(terms[4].as_string(), "触发进阶");
  EXPECT_EQ(status[0]["satisfied"], Value(Bytes(5, 0)));  // no run
}

TEST_F(Previews, AnswersAreComputedOnceBetweenSettlesAndHandedOutAsCopies) {
  GameSession& s = rig.session();
  Dict info = s.action_info(Id("A9"));
  EXPECT_EQ(info["capacity"].as_int(), 2);
  EXPECT_EQ(info["costs"], Value(Dict{{"mp", 3.0}}));
  info.set("capacity", 99);
  const int computed = s.previews().computations();
  EXPECT_EQ(s.action_info(Id("A9"))["capacity"].as_int(), 2);
  EXPECT_EQ(s.previews().computations(), computed);

  ASSERT_EQ(s.new_run(Id("character.hero"), 1), Err::OK);
  rig.run_frames();
  s.action_info(Id("A9"));
  s.action_info(Id("A9"));
  EXPECT_EQ(s.previews().computations(), computed + 1);
  ASSERT_EQ(s.advance(), Err::OK);
  rig.run_frames();
  s.action_info(Id("A9"));
  EXPECT_EQ(s.previews().computations(), computed + 2);
}

// Costs hit points besides its mana, so its projected costs differ from the
// definition's, and says what hit points the actor keeps after paying.
class PreviewPricedAction : public ActionDefinition {
 public:
  PreviewPricedAction() {
    mp_cost = 3;
    cooldown_turns = 2;
    describe_lines({DescriptionLine("余下{hp}生命。").number("hp", 0, [](const ActionContext& c) {
      return c.current_hp;
    })});
  }
  CostPlan costs(const ActionContext&) const override {
    CostPlan plan;
    plan.add(Id("hp"), 2).add(Id("mp"), mp_cost);
    return plan;
  }
};

// Its description's number cannot be had: the formula raises a check once a
// preview reads it.
class PreviewBrokenAction : public ActionDefinition {
 public:
  PreviewBrokenAction() {
    describe_lines({DescriptionLine("失去{n}生命。").number("n", 0, [](const ActionContext&) -> double {
      WF_CHECK(false, "A formula without its number");
      return 0;
    })});
  }
};

// A run in a battle with the ogre, whose hit points stand below its maximum;
// the imp is an enemy of no battle.
struct BattlePreviews : ::testing::Test {
  BattlePreviews() {
    rig.f.content.define<PreviewPricedAction>(Id("A.preview.priced"));
    rig.f.content.define<PreviewBrokenAction>(Id("A.preview.broken"));
    rig.f.content.define<ActionDefinition>(Id("A.preview.plain")).cooldown_turns = 1;
    auto& ogre = rig.f.content.define<EnemyDefinition>(Id("enemy.preview.ogre"));
    ogre.base_stats = {{"hp_max", 30}, {"mp_max", 20}};
    ogre.actions = {Id("A.preview.priced")};
    auto& imp = rig.f.content.define<EnemyDefinition>(Id("enemy.preview.imp"));
    imp.base_stats = {{"hp_max", 12}, {"mp_max", 9}};
    imp.actions = {Id("A.preview.priced"), Id("A.preview.plain")};
  }
  void fight_ogre() {
    GameSession& s = rig.session();
    ASSERT_EQ(s.new_run(Id("character.hero"), 1), Err::OK);
    rig.run_frames();
    ASSERT_EQ(s.start_battle(Id("enemy.preview.ogre")), Err::OK);
    rig.run_frames();
    ASSERT_TRUE(s.engine()->state.battle.is_active());
    rig.settle_bare([](GameEngine& engine) { engine.state.actor(Id("enemy")).hp = 25; });
  }
  PreviewCache& cache() { return rig.session().previews(); }
  fixtures::SessionRig rig;
};

TEST_F(BattlePreviews, ActionNumbersAndTextsShareOnePreviewOfTheRun) {
  GameSession& s = rig.session();
  const Array plain = s.action_effects(Id("A.preview.priced"));
  EXPECT_EQ(plain, Value(Array{"余下0生命。"}));  // no engine: the formula text
  ASSERT_EQ(s.new_run(Id("character.hero"), 1), Err::OK);
  rig.run_frames();
  EXPECT_EQ(s.action_effects(Id("A.preview.priced")), plain);  // a run, but no battle

  fight_ogre();
  const int made = cache().executions_made();
  Dict info = s.action_info(Id("A.preview.priced"));
  EXPECT_EQ(info["costs"], Value(Dict{{"hp", 2.0}, {"mp", 3.0}, {"gold", 0.0}}));
  EXPECT_EQ(info["mp_cost"], Value(3.0));
  EXPECT_EQ(info["cooldown"].as_int(), 2);
  EXPECT_EQ(s.action_effects(Id("A.preview.priced")), Value(Array{"余下8生命。"}));
  EXPECT_EQ(cache().executions_made(), made + 1);
  // The enemy actor's preview is its own.
  EXPECT_EQ(s.action_effects(Id("A.preview.priced"), Id("enemy")), Value(Array{"余下23生命。"}));
  EXPECT_EQ(cache().executions_made(), made + 2);
}

TEST_F(BattlePreviews, EnemyActionsPreviewOnTheLiveBattleOrOnOneProjectionPerEnemy) {
  fight_ogre();
  GameSession& s = rig.session();
  Dict live = s.enemy_action_info(Id("enemy.preview.ogre"), Id("A.preview.priced"));
  EXPECT_EQ(live["effects"], Value(Array{"余下23生命。"}));
  EXPECT_EQ(live["costs"], Value(Dict{{"hp", 2.0}, {"mp", 3.0}, {"gold", 0.0}}));
  EXPECT_EQ(live["mp_cost"], Value(3.0));
  EXPECT_EQ(live["cooldown"].as_int(), 2);
  EXPECT_EQ(cache().projections_made(), 0);

  // The imp is projected at full hit points, once for all its actions.
  EXPECT_EQ(s.enemy_action_info(Id("enemy.preview.imp"), Id("A.preview.priced"))["effects"],
            Value(Array{"余下10生命。"}));
  Dict plain = s.enemy_action_info(Id("enemy.preview.imp"), Id("A.preview.plain"));
  EXPECT_EQ(plain["mp_cost"], Value(0.0));
  EXPECT_EQ(plain["cooldown"].as_int(), 1);
  EXPECT_EQ(cache().projections_made(), 1);
  rig.settle_bare();
  s.enemy_action_info(Id("enemy.preview.imp"), Id("A.preview.plain"));
  EXPECT_EQ(cache().projections_made(), 2);

  EXPECT_EQ(s.enemy_profile(Id("enemy.preview.imp"))["stats"]["hp_max"], Value(12.0));
  EXPECT_EQ(s.enemy_profile(Id("enemy.preview.ogre"))["stats"]["mp_max"], Value(20.0));
}

TEST_F(BattlePreviews, AskingEveryQueryTwiceLeavesTheRunAndAnswersFromTheCache) {
  fight_ogre();
  GameSession& s = rig.session();
  Bytes before;
  s.engine()->encode_checkpoint(before);
  auto ask_all = [&] {
    for (Id action : {Id("A.preview.priced"), Id("A.preview.plain")}) {
      s.action_info(action);
      s.action_effects(action);
      s.action_availability(action);
      s.action_effects(action, Id("enemy"));
      for (Id enemy : {Id("enemy.preview.ogre"), Id("enemy.preview.imp")}) s.enemy_action_info(enemy, action);
    }
    for (Id enemy : {Id("enemy.preview.ogre"), Id("enemy.preview.imp")}) s.enemy_profile(enemy);
    s.combination_status(Id("A.preview.priced"));
    s.preview_loadout({Id("A.preview.priced")});
  };
  ask_all();
  const int computed = cache().computations();
  const int executions = cache().executions_made();
  const int projections = cache().projections_made();
  ask_all();
  EXPECT_EQ(cache().computations(), computed);
  EXPECT_EQ(cache().executions_made(), executions);
  EXPECT_EQ(cache().projections_made(), projections);
  Bytes after;
  s.engine()->encode_checkpoint(after);
  EXPECT_EQ(after, before);
}

// A formula that raises inside the preview makes that answer unavailable,
// with the message and the action; the run is untouched, the other answers
// stand, and the session goes on.
TEST_F(BattlePreviews, AFormulaRaisingInAPreviewMakesItUnavailableAndLeavesTheRun) {
  fight_ogre();
  GameSession& s = rig.session();
  Bytes before;
  s.engine()->encode_checkpoint(before);
  const Value unavailable = Dict{{"error", static_cast<int64_t>(Err::UNAVAILABLE)},
                                 {"message", "A formula without its number"},
                                 {"definition_id", "A.preview.broken"}};
  EXPECT_EQ(s.action_effects(Id("A.preview.broken")), Value(Array{unavailable}));
  EXPECT_EQ(s.action_effects(Id("A.preview.broken")), Value(Array{unavailable}));  // kept as any answer
  EXPECT_EQ(s.action_effects(Id("A.preview.priced")), Value(Array{"余下8生命。"}));
  EXPECT_EQ(s.content_details(Id("A.preview.broken"))["effects"], Value(Array{"失去0生命。"}));
  Bytes after;
  s.engine()->encode_checkpoint(after);
  EXPECT_EQ(after, before);
  EXPECT_FALSE(s.engine()->is_failed());
  ASSERT_EQ(s.spin(), Err::OK);
  rig.run_frames();
  EXPECT_FALSE(s.engine()->is_failed());
}

// The same inside the engine's view: a talent that raises only when estimated
// makes the snapshot answer unavailable, naming the talent, and commands go on.
TEST(SessionViewFailure, AHookRaisingInTheViewMakesTheSnapshotUnavailable) {
  fixtures::SessionRig rig;
  rig.f.content.define<ActionDefinition>(Id("A.preview.flicker"));
  auto& wisp = rig.f.content.define<EnemyDefinition>(Id("enemy.preview.wisp"));
  wisp.base_stats = {{"hp_max", 30}};
  wisp.actions = {Id("A.preview.flicker")};
  rig.f.scripted("T.preview.sour", {}, {RuleAdjustment::Phase::LUCK_CHECK}).on_before =
      [](RuleAdjustment::Phase, const AdjustmentContext& context) {
        WF_CHECK(!context.preview, "A luck estimate without its number");
        return RuleAdjustments{};
      };
  GameSession& s = rig.session();
  ASSERT_EQ(s.new_run(Id("character.hero"), 1), Err::OK);
  rig.run_frames();
  rig.settle_bare([](GameEngine& engine) {
    engine.state.instances.push_back(engine.state.make_numbered(Id("T.preview.sour"), Id("player")));
    engine.state.renew_holdings();
    engine.rebuild();
  });
  EXPECT_FALSE(is_unavailable_answer(s.snapshot()));
  ASSERT_EQ(s.start_battle(Id("enemy.preview.wisp")), Err::OK);
  rig.run_frames();
  const Value snapshot = s.snapshot();
  EXPECT_TRUE(is_unavailable_answer(snapshot));
  EXPECT_EQ(snapshot["definition_id"], Value("T.preview.sour"));
  EXPECT_FALSE(s.engine()->is_failed()) << s.engine()->error_message;
  ASSERT_EQ(s.escape_battle(), Err::OK);
  rig.run_frames();
  EXPECT_FALSE(s.engine()->is_failed());
}

}  // namespace
}  // namespace wf
