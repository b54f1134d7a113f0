/*
 * Checks a recipe from definition to selection: its validation errors and referenced ids, the
 * texts and thresholds of its requirements, whether its materials are ready, and which of several
 * recipes is picked. ContentFixture supplies talents, owned instances and a registry; a build made
 * from them feeds the requirement and readiness checks, so ownership is set up before build() is
 * called. Selection takes readiness as a callback instead, which lets a test dictate the answer
 * and record who was asked. The last test commits definitions straight into ContentRegistry
 * objects to watch the selection order change.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fixtures/content_fixture.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/recipe_definition.h"
#include "model/definitions/recipe_selection.h"

namespace wf {
namespace {

using fixtures::ContentFixture;
using Quality = ContentDefinition::Quality;
using Location = ContentInstance::Location;
using Requirement = RecipeRequirement;

TEST(RecipeDefinition, ValidationAndReferences) {
  struct Case {
    std::vector<Id> materials;
    Id product;
    std::vector<std::string> errors;
  };
  // The product may not be among its own materials. A material listed three times is still
  // reported once.
  const std::vector<Case> cases = {
      {{"T1", "T2"}, "T3", {}},
      {{}, "T3", {"Invalid recipe: recipe.T3"}},
      {{"T1"}, Id(), {"Invalid recipe: recipe.T3"}},
      {{"T1", "T3"}, "T3", {"Invalid recipe: recipe.T3"}},
      {{"T1", "T1", "T2", "T1"}, "T3", {"Repeated material: recipe.T3"}},
  };
  for (const Case& c : cases) {
    RecipeDefinition recipe;
    recipe.id = "recipe.T3";
    recipe.display_name = "合成";
    recipe.materials = c.materials;
    recipe.product_id = c.product;
    // The material count labels a failing row; the first and fourth rows both print 2.
    EXPECT_EQ(recipe.validate(), c.errors) << c.materials.size();
  }
  // A blank recipe reports its missing id first; the two later messages end in that empty id.
  RecipeDefinition recipe;
  EXPECT_EQ(recipe.kind, ContentDefinition::Kind::RECIPE);
  EXPECT_EQ(recipe.validate(),
            (std::vector<std::string>{"Missing content ID", "Missing display name: ", "Invalid recipe: "}));
  recipe.references = {"A1"};
  recipe.materials = {"T1", "T2"};
  recipe.required_owned = {"T9"};
  recipe.product_id = "T3";
  // The order is checked too: references, materials, required_owned, and the product last.
  EXPECT_EQ(recipe.referenced_ids(), (std::vector<Id>{"A1", "T1", "T2", "T9", "T3"}));
}

TEST(RecipeRequirement, Texts) {
  // The strict flag turns ≥ into >. Numbers show at most two decimals and no trailing zeros: 150.0
  // reads 150 and 1.999 reads 2. 0.125 is exact in binary and so a true tie, which rounding to
  // even would turn into 0.12.
  const std::vector<std::pair<Requirement, std::string>> cases = {
      {Requirement::tag_count("echo", 7), "C余响≥7"},
      {Requirement::gold(500000, true), "金币>500000"},
      {Requirement::tag_quality_count("travel", {Quality::UR, Quality::UR_PLUS}, 3),
       "旅行天赋数（UR、UR+）≥3"},
      {Requirement::qualified_tags(2, 7), "C≥2的标签数≥7"},
      {Requirement::attribute("atk", 150.0), "ATK≥150"},
      {Requirement::attribute("hp_max", 2.5, true), "HP上限>2.5"},
      {Requirement::attribute("atk", 0.125), "ATK≥0.13"},  // halves away from zero
      {Requirement::attribute("atk", 1.999), "ATK≥2"},
      {Requirement::attribute("atk", -0.5), "ATK≥-0.5"},
      {Requirement::equipped(ItemCategory::ARMOR, 2), "已装备护甲数≥2"},
      {Requirement::equipped(ItemCategory::CONSUMABLE, 1), "已装备消耗品数≥1"},
  };
  for (const auto& [requirement, text] : cases) EXPECT_EQ(requirement.describe(), text);
}

TEST(RecipeRequirement, MeasuresTheBuildStatsAndGold) {
  ContentFixture content;
  // T1 counts once for travel by its tag and 5 more by contribution; T2 and T3 add one each: 1 + 5
  // + 1 + 1 = 8. No talent carries the tag magic, which has only T1's contribution of 2.
  content
      .talent({.id = "T1",
               .quality = Quality::UR,
               .tags = {"travel", "echo"},
               .contributions = {TagContribution("travel", 5), TagContribution("magic", 2)}})
      .talent({.id = "T2", .quality = Quality::UR_PLUS, .tags = {"travel"}})
      .talent({.id = "T3", .quality = Quality::SSR, .tags = {"travel"}})
      .item("E1", ItemCategory::ARMOR);
  content.own("T1");
  content.own("T2");
  content.own("T3");
  // Set before build() below, so that the armor counts as equipped.
  content.own("E1").equipped = true;
  auto build = content.build();  // travel 8, echo 1, magic 2
  const StatMap stats{{"atk", 120}};

  struct Case {
    Requirement requirement;
    double gold;
    bool satisfied;
  };
  // Thresholds are inclusive unless the strict flag is set: atk 120 meets 120 but not the strict
  // 120, and a strict 10000 gold needs 10000.5. A tag nobody carries still meets a threshold of 0,
  // while an attribute absent from stats falls short of 1.
  const std::vector<Case> cases = {
      {Requirement::tag_count("travel", 8), 0, true},
      {Requirement::tag_count("travel", 9), 0, false},
      {Requirement::tag_count("lost", 0), 0, true},
      {Requirement::tag_quality_count("travel", {Quality::UR, Quality::UR_PLUS}, 2), 0, true},
      {Requirement::tag_quality_count("travel", {Quality::UR, Quality::UR_PLUS}, 3), 0,
       false},                                       // no contributions
      {Requirement::qualified_tags(2, 2), 0, true},  // travel and magic, the latter only by contribution
      {Requirement::qualified_tags(2, 3), 0, false},
      {Requirement::attribute("atk", 120), 0, true},
      {Requirement::attribute("atk", 120, true), 0, false},
      {Requirement::attribute("armor", 1), 0, false},
      {Requirement::gold(10000, true), 10000, false},
      {Requirement::gold(10000, true), 10000.5, true},
      {Requirement::gold(10000), 10000, true},
      {Requirement::equipped(ItemCategory::ARMOR, 1), 0, true},
      {Requirement::equipped(ItemCategory::WEAPON, 1), 0, false},
  };
  for (const Case& c : cases) {
    RecipeMeasures measures{*build, stats, c.gold};
    EXPECT_EQ(c.requirement.satisfied(measures), c.satisfied) << c.requirement.describe();
  }

  RecipeDefinition recipe;
  RecipeMeasures measures{*build, stats, 0};
  EXPECT_TRUE(recipe.requirements_met(measures));  // no requirements
  // One unmet requirement is enough to fail: echo 1 holds, but 0 gold falls short of 1. Dropping
  // the gold requirement leaves only the one that holds.
  recipe.requirements = {Requirement::tag_count("echo", 1), Requirement::gold(1)};
  EXPECT_FALSE(recipe.requirements_met(measures));
  recipe.requirements.pop_back();
  EXPECT_TRUE(recipe.requirements_met(measures));
}

// T1 + T2 (+ T9 kept) = T3.
struct Combination {
  ContentFixture content;
  // Set in the constructor from the reference define() returns; ready() reads the recipe through
  // it.
  RecipeDefinition* recipe;

  // t2_material_for becomes T2's material_for list. Left empty it sets no limit; otherwise the
  // recipe's product must be in it.
  explicit Combination(std::vector<Id> t2_material_for = {}) {
    content.talent({.id = "T1", .tags = {"echo"}})
        .talent({.id = "T2", .tags = {"echo"}, .material_for = t2_material_for})
        .talent({.id = "T3", .quality = Quality::UR, .tags = {"echo"}})
        .talent({.id = "T9", .tags = {"echo"}});
    recipe = &content.define<RecipeDefinition>("recipe.T3");
    recipe->materials = {"T1", "T2"};
    recipe->required_owned = {"T9"};
    recipe->product_id = "T3";
  }
  // Makes a new build and fetches the instance list at each call, so that a test can own()
  // something between two calls and see the answer change.
  bool ready() {
    auto build = content.build();
    return recipe->materials_ready(*build, content.instance_list(), content.registry());
  }
};

TEST(RecipeDefinition, ReadinessOfMaterialsAndProduct) {
  {
    Combination combination;
    combination.content.own("T1");
    combination.content.own("T2");
    EXPECT_FALSE(combination.ready());  // the kept talent is missing
    combination.content.own("T9");
    EXPECT_TRUE(combination.ready());
    combination.content.own("T3", "enemy");
    EXPECT_TRUE(combination.ready());  // the enemy's copy is not the player's
  }
  // Materials and the kept talent are complete here, so the product alone decides: held in either
  // location, it blocks the recipe.
  for (Location location : {Location::OWNED, Location::DORMANT}) {
    Combination combination;
    for (Id id : {"T1", "T2", "T9"}) combination.content.own(id);
    combination.content.own("T3", "player", location);
    EXPECT_FALSE(combination.ready()) << static_cast<int>(location);  // a dormant product is still held
  }
  {
    Combination combination;
    combination.content.own("T1");
    combination.content.own("T2", "player", Location::DORMANT);
    combination.content.own("T9");
    EXPECT_FALSE(combination.ready());  // a dormant material is not owned
  }
  // The product is T3: a list of T7 alone shuts T2 out of this recipe, and adding T3 lets it in.
  for (const auto& [material_for, ready] :
       std::vector<std::pair<std::vector<Id>, bool>>{{{"T7"}, false}, {{"T7", "T3"}, true}}) {
    Combination combination(material_for);
    for (Id id : {"T1", "T2", "T9"}) combination.content.own(id);
    EXPECT_EQ(combination.ready(), ready);
  }
}

TEST(RecipeSelection, OrderReservationsAndBattle) {
  ContentFixture content;
  content.talent({.id = "P_R"})
      .talent({.id = "P_SSR", .quality = Quality::SSR})
      .talent({.id = "P_UR", .quality = Quality::UR});
  struct Row {
    Id id;
    Id product;
    int64_t priority;
    bool reservation_required;
    bool in_battle;
  };
  const std::vector<Row> rows = {
      {"recipe.a", "P_R", 0, false, false},   {"recipe.b", "P_UR", 0, false, true},
      {"recipe.c", "P_SSR", 0, false, false}, {"recipe.d", "P_R", 5, true, false},
      {"recipe.e", "P_UR", 0, false, true},   {"recipe.f", "P_R", 0, false, false},
  };
  for (const Row& row : rows) {
    auto& recipe = content.define<RecipeDefinition>(row.id);
    recipe.materials = {"P_R"};
    recipe.product_id = row.product;
    recipe.priority = row.priority;
    recipe.reservation_required = row.reservation_required;
    recipe.in_battle = row.in_battle;
  }
  const ContentRegistry& registry = content.registry();
  auto ids = [](const std::vector<const RecipeDefinition*>& recipes) {
    std::vector<Id> result;
    for (const RecipeDefinition* recipe : recipes) result.push_back(recipe->id);
    return result;
  };
  // Priority goes before product quality: recipe.d leads with 5 although it makes P_R. Then come b
  // and e with a UR product, c with SSR, and a and f last; ties come out as defined, which is also
  // their id order. recipe.d is a candidate even though it requires a reservation and has none.
  EXPECT_EQ(ids(RecipeSelection::candidates(registry, false, {})),
            (std::vector<Id>{"recipe.d", "recipe.b", "recipe.e", "recipe.c", "recipe.a", "recipe.f"}));
  // In battle a recipe needs both in_battle and a reservation: b lacks the reservation, and a is
  // not allowed in battle.
  EXPECT_EQ(ids(RecipeSelection::candidates(registry, true, {"recipe.e", "recipe.a"})),
            std::vector<Id>{"recipe.e"});

  std::vector<Id> asked;
  // Makes a readiness callback that logs each recipe it is asked about and accepts ready_id alone.
  // ready_id is captured by value because the returned lambda outlives the parameter.
  auto only = [&](Id ready_id) {
    return [&asked, ready_id](const RecipeDefinition& recipe) {
      asked.push_back(recipe.id);
      return recipe.id == ready_id;
    };
  };
  // recipe.d needs a reservation it lacks: skipped, never asked. Reserved ones
  // found not ready lose their reservation; the search stops at the first ready.
  RecipeSelection chosen =
      RecipeSelection::choose(registry, false, {"recipe.b", "recipe.a"}, only("recipe.c"));
  EXPECT_EQ(chosen.recipe->id, Id("recipe.c"));
  EXPECT_EQ(asked, (std::vector<Id>{"recipe.b", "recipe.e", "recipe.c"}));
  // recipe.a is reserved too, but the search ended at c before reaching it, so it keeps its
  // reservation. recipe.e was refused as well but had none to lose.
  EXPECT_EQ(chosen.lost_reservations, std::vector<Id>{"recipe.b"});

  asked.clear();
  // Once reserved, recipe.d takes part, and its priority puts it first.
  chosen = RecipeSelection::choose(registry, false, {"recipe.d"}, only("recipe.d"));
  EXPECT_EQ(chosen.recipe->id, Id("recipe.d"));

  chosen = RecipeSelection::choose(registry, true, {"recipe.c", "recipe.e"}, only("recipe.c"));
  EXPECT_EQ(chosen.recipe, nullptr);  // not allowed in battle: it waits, reserved
  // recipe.e may run in battle, so it was asked, and the refusal costs its reservation.
  EXPECT_EQ(chosen.lost_reservations, std::vector<Id>{"recipe.e"});
}

// The order is kept per registry: each commit, and each registry (another may
// take the address of one gone), sorts its own recipes.
TEST(RecipeSelection, TheKeptOrderFollowsEveryCommit) {
  struct Case {
    int64_t priority_b;
    std::vector<Id> order;
  };
  // At equal priority a stays before b; 5 moves b to the front. The two orders differ, so one left
  // over from the previous commit shows up.
  const std::vector<Case> cases = {{0, {"recipe.a", "recipe.b"}}, {5, {"recipe.b", "recipe.a"}}};
  // Hands the registry a full new pair of definitions along with their ownership. Committing the
  // same ids again replaces the earlier pair: kept still yields two recipes.
  auto commit = [](ContentRegistry& registry, int64_t priority_b) {
    std::vector<std::unique_ptr<ContentDefinition>> definitions;
    for (const auto& [id, priority] :
         std::vector<std::pair<Id, int64_t>>{{"recipe.a", 0}, {"recipe.b", priority_b}}) {
      auto recipe = std::make_unique<RecipeDefinition>();
      recipe->id = id;
      recipe->materials = {"T1"};
      recipe->product_id = "T2";
      recipe->priority = priority;
      definitions.push_back(std::move(recipe));
    }
    registry.commit(std::move(definitions));
  };
  // Refuses every recipe, so that choose() walks to the end and ids holds the whole order.
  auto asked = [](const ContentRegistry& registry) {
    std::vector<Id> ids;
    RecipeSelection::choose(registry, false, {}, [&](const RecipeDefinition& recipe) {
      ids.push_back(recipe.id);
      return false;
    });
    return ids;
  };
  ContentRegistry kept;
  // The second round takes kept from b at 5 back to 0, so the order has to change in both
  // directions.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      commit(kept, c.priority_b);
      EXPECT_EQ(asked(kept), c.order) << "committed again, b at " << c.priority_b;
      // Freed at the end of the pass, before the next one is allocated. An order remembered by
      // address alone could then be the one of the other case.
      auto fresh = std::make_unique<ContentRegistry>();
      commit(*fresh, c.priority_b);
      EXPECT_EQ(asked(*fresh), c.order) << "a new registry, b at " << c.priority_b;
    }
  }
}

}  // namespace
}  // namespace wf
