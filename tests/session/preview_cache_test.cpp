#include "session/preview_cache.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/definitions/action_definition.h"
#include "model/definitions/recipe_definition.h"
#include "model/records/recipe_requirement.h"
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

}  // namespace
}  // namespace wf
