// The talent recipes written as rows: each turns its materials into its product
// once the family's count reaches the row's number (or enough of the family's
// talents of high quality are held), and not one short.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "content/statuses/talent_sources.h"
#include "model/records/content_instance.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;

const Id COMPANIONS("test.recipe_companions");

struct Case {
  const char* recipe;
  std::vector<Id> materials;
  Id product;
  Id tag;
  size_t companions_needed;  // beside the materials' own counts of the tag
  std::vector<Id> held = {};  // other talents the recipe asks for; one short drops the last
};

bool owns(ContentHarness& h, Id talent) { return h.engine().state.find_owned(PLAYER, talent) != nullptr; }

TEST(RecipeRows, TheMaterialsCombineAtTheFamilysCountAndNotOneShort) {
  const Case cases[] = {
      {"recipe.T277", {Id("T272"), Id("T273"), Id("T275")}, Id("T277"), Id("travel"), 3},
      {"recipe.T318", {Id("T311"), Id("T313"), Id("T315")}, Id("T318"), Id("knowledge"), 3},
      {"recipe.T03", {Id("T158"), Id("T159"), Id("T160")}, Id("T03"), Id("travel"), 6},
      {"recipe.T05", {Id("T142")}, Id("T05"), Id("travel"), 8},
      {"recipe.T06", {Id("T01")}, Id("T06"), Id("travel"), 0, {Id("T03"), Id("T05"), Id("T277")}},
  };
  for (const Case& c : cases) {
    for (bool enough : {false, true}) {
      SCOPED_TRACE(std::string(c.recipe) + (enough ? " enough" : " one short"));
      const size_t companions = c.held.empty() && !enough ? c.companions_needed - 1 : c.companions_needed;
      std::vector<Id> talents = c.held;
      if (!enough && !talents.empty()) talents.pop_back();
      talents.insert(talents.end(), c.materials.begin(), c.materials.end());
      ContentHarness h;
      fixtures::stand_in(h, COMPANIONS, std::vector<Id>(companions, c.tag));
      h.battle();
      fixtures::hold(h, COMPANIONS);
      for (Id talent : talents) {
        EffectRef acquisition = RuleEffect::acquire(talent);
        acquisition->actor_id = PLAYER;
        h.run({acquisition});
      }
      h.win();  // recipes combine outside battles
      h.run({});
      EXPECT_EQ(owns(h, c.product), enough);
      for (Id material : c.materials) EXPECT_EQ(owns(h, material), !enough) << material.str();
    }
  }
}

}  // namespace
}  // namespace wf
