#include "run/recipe_combiner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fixtures/engine_fixture.h"
#include "model/contexts/rule_context.h"
#include "model/definitions/recipe_definition.h"
#include "support/checkpoint_check.h"
#include "support/fact_log.h"

namespace wf {
namespace {

using fixtures::EngineFixture;
using Quality = ContentDefinition::Quality;
using Location = ContentInstance::Location;
using ::testing::ElementsAre;

// A recipe whose product progress and after-effects a test gives it.
struct CombinerRecipe : RecipeDefinition {
  std::function<Dict(const Array&)> parameters;
  EffectList after;
  bool refused = false;
  bool eligible(const WorldContext& context) const override {
    return !refused && RecipeDefinition::eligible(context);
  }
  Dict product_parameters(const Array& records, const WorldContext&) const override {
    return parameters ? parameters(records) : Dict();
  }
  EffectList after_combine(const Array&, const WorldContext&) const override { return after; }
};

// A product talent whose acquisition effects a test gives it.
struct CombinerProduct : ContentDefinition {
  CombinerProduct() { kind = Kind::TALENT; }
  EffectList acquired;
  EffectList on_acquired(const RuleContext&) const override { return acquired; }
};

// Materials M.1 and M.2, the kept talent M.keep, and the products P.ur (UR)
// and P.ssr (SSR) of the recipes recipe.ur (M.1 + M.2, keeping M.keep) and
// recipe.ssr (M.1 alone). Effects labelled through ACQUIRE are logged.
struct RecipeRun {
  RecipeRun() {
    for (const char* id : {"M.1", "M.2", "M.keep"}) f.scripted(id);
    CombinerProduct& ur = f.content.define<CombinerProduct>("P.ur");
    ur.quality = Quality::UR;
    ur.acquired = {fixtures::labelled("product acquired")};
    f.content.define<CombinerProduct>("P.ssr").quality = Quality::SSR;
    CombinerRecipe& first = f.content.define<CombinerRecipe>("recipe.ur");
    first.materials = {"M.1", "M.2"};
    first.required_owned = {"M.keep"};
    first.product_id = "P.ur";
    first.parameters = [](const Array& records) {
      return Dict{{"from", records[0].as_dict().at("uid")}, {"count", static_cast<int64_t>(records.size())}};
    };
    first.after = {fixtures::labelled("after combine")};
    ur_recipe = &first;
    CombinerRecipe& second = f.content.define<CombinerRecipe>("recipe.ssr");
    second.materials = {"M.1"};
    second.product_id = "P.ssr";
    ssr_recipe = &second;
    f.log_kind(RuleEffect::Kind::ACQUIRE);
  }
  GameEngine& start() {
    GameEngine& engine = f.start();
    engine.state.player().stats.base.set("talent_slots", 24);
    return engine;
  }
  void own(std::initializer_list<const char*> ids) {
    for (const char* id : ids) f.own(id);
    f.engine().rebuild();
  }
  std::vector<std::string> owned() {
    std::vector<std::string> ids;
    for (const InstanceRef& instance : f.engine().state.instances)
      if (instance->owner_id == Id("player") && instance->location == Location::OWNED)
        ids.push_back(instance->definition_id.str());
    return ids;
  }
  // A command with no work of its own: only the settle chain acts.
  void settle() { ASSERT_EQ(f.command({}), Err::OK); }

  EngineFixture f;
  CombinerRecipe* ur_recipe = nullptr;
  CombinerRecipe* ssr_recipe = nullptr;
};

struct Recipes : ::testing::Test, RecipeRun {};

TEST_F(Recipes, TheBestReadyRecipeCombinesAndItsEffectsRunBeforeItsFacts) {
  GameEngine& engine = start();
  own({"M.1", "M.2", "M.keep"});
  const std::string first_material = engine.state.find_owned("player", "M.1")->uid;
  settle();
  ASSERT_EQ(engine.error_message, "");
  // Both recipes were ready; the UR product goes first and uses up M.1.
  EXPECT_THAT(owned(), ElementsAre("M.keep", "P.ur"));
  const InstanceRef product = engine.state.find_owned("player", "P.ur");
  EXPECT_EQ(Value(product->progress), Value(Dict{{"from", first_material}, {"count", 2}}));
  EXPECT_THAT(f.log, ElementsAre("ACQUIRE:product acquired", "ACQUIRE:after combine"));
  EXPECT_THAT(fact_log(engine, false), ElementsAre("removed", "removed", "acquired", "combined"));
  EXPECT_EQ(fact_log(engine).back(), R"(combined {"recipe_id":"recipe.ur","product_id":"P.ur"})");
  EXPECT_EQ(engine.state.history.acquisitions.at("P.ur"), Value(1));
  EXPECT_TRUE(checkpoint_round_trips(engine));
}

// With nothing reserved, the best recipe whose materials are owned but may
// not combine is passed over for the next one, or for none.
TEST_F(Recipes, ARecipeThatMayNotCombineIsPassedOverForTheNext) {
  struct Case {
    const char* name;
    std::function<void(RecipeRun&)> hinder;
    std::vector<std::string> owned_after;
  };
  const std::vector<Case> cases = {
      {"product held", [](RecipeRun& t) { t.f.own("P.ur"); }, {"P.ur", "M.2", "M.keep", "P.ssr"}},
      {"not eligible", [](RecipeRun& t) { t.ur_recipe->refused = true; }, {"M.2", "M.keep", "P.ssr"}},
      {"reservation required", [](RecipeRun& t) { t.ur_recipe->reservation_required = true; },
       {"M.2", "M.keep", "P.ssr"}},
      {"neither may",
       [](RecipeRun& t) {
         t.ur_recipe->refused = true;
         t.f.own("P.ssr");
       },
       {"P.ssr", "M.1", "M.2", "M.keep"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecipeRun t;
    GameEngine& engine = t.start();
    c.hinder(t);
    t.own({"M.1", "M.2", "M.keep"});
    t.settle();
    EXPECT_EQ(engine.error_message, "");
    EXPECT_EQ(t.owned(), c.owned_after);
  }
}

TEST_F(Recipes, AProductHeldDormantIsNeverMadeAgain) {
  GameEngine& engine = start();
  own({"M.1", "M.2", "M.keep"});
  f.own("P.ur")->location = Location::DORMANT;
  f.own("P.ssr")->location = Location::DORMANT;
  engine.state.recipe_reservations = {"recipe.ur"};
  engine.rebuild();
  settle();
  EXPECT_THAT(owned(), ElementsAre("M.1", "M.2", "M.keep"));
  EXPECT_TRUE(engine.state.recipe_reservations.empty());
  // Asked directly, the combiner refuses too and leaves the run as it was.
  const Value before = engine.capture_checkpoint();
  ASSERT_EQ(engine.start_command(), Err::OK);
  EXPECT_FALSE(RecipeCombiner::combine(engine, *ur_recipe));
  f.run();
  EXPECT_EQ(engine.capture_checkpoint(), before);
}

TEST_F(Recipes, AReservationIsDroppedOnceItsRecipeIsFoundNotReady) {
  ur_recipe->reservation_required = true;
  GameEngine& engine = start();
  own({"M.2", "M.keep"});
  ASSERT_EQ(f.command({RuleEffect::reserve_recipe("recipe.ur"), RuleEffect::reserve_recipe("recipe.ur")}),
            Err::OK);
  EXPECT_TRUE(engine.state.recipe_reservations.empty());  // M.1 is missing
  own({"M.1"});
  settle();
  EXPECT_THAT(owned(), ElementsAre("M.2", "M.keep", "P.ssr"));  // not the one without reservation
  // Reserved again once it is ready, it combines.
  own({"M.1"});
  engine.state.recipe_reservations = {"recipe.ssr"};  // ready? no: its product is held
  ASSERT_EQ(f.command({RuleEffect::reserve_recipe("recipe.ur")}), Err::OK);
  EXPECT_THAT(owned(), ElementsAre("M.keep", "P.ssr", "P.ur"));
  EXPECT_TRUE(engine.state.recipe_reservations.empty());
  // An id of nothing is passed over; only recipes may be reserved.
  ASSERT_EQ(f.command({RuleEffect::reserve_recipe("recipe.gone")}), Err::OK);
  EXPECT_EQ(engine.error_message, "");
  EXPECT_THAT(f.passed_over,
              ElementsAre("Passed over (recipe.gone): A reservation of unknown content: recipe.gone"));
  ASSERT_EQ(f.command({RuleEffect::reserve_recipe("M.1")}), Err::OK);
  EXPECT_THAT(engine.error_message, ::testing::HasSubstr("Not a recipe: M.1"));
}

TEST_F(Recipes, InBattleOnlyReservedRecipesThatMayCombineThereAreExamined) {
  ssr_recipe->in_battle = true;
  GameEngine& engine = start();
  own({"M.1", "M.2", "M.keep"});
  f.start_battle();
  engine.state.recipe_reservations = {"recipe.ur"};
  settle();
  EXPECT_THAT(owned(), ElementsAre("M.1", "M.2", "M.keep"));
  EXPECT_THAT(engine.state.recipe_reservations, ElementsAre(Id("recipe.ur")));  // left unexamined
  engine.state.recipe_reservations.push_back("recipe.ssr");
  settle();
  EXPECT_THAT(owned(), ElementsAre("M.2", "M.keep", "P.ssr"));
  EXPECT_THAT(engine.state.recipe_reservations, ElementsAre(Id("recipe.ur")));
  // After the battle the reservation is examined: M.1 is gone, so it is dropped.
  engine.state.battle.phase = BattleState::Phase::INACTIVE;
  settle();
  EXPECT_TRUE(engine.state.recipe_reservations.empty());
}

TEST_F(Recipes, NothingCombinesForADeadPlayer) {
  GameEngine& engine = start();
  own({"M.1", "M.2", "M.keep"});
  engine.state.player().alive = false;
  settle();
  EXPECT_THAT(owned(), ElementsAre("M.1", "M.2", "M.keep"));
}

}  // namespace
}  // namespace wf
