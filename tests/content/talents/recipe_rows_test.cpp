// The talent recipes written as rows: each turns its three materials into its
// product once the family's count reaches the row's number, and not one short.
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
};

bool owns(ContentHarness& h, Id talent) { return h.engine().state.find_owned(PLAYER, talent) != nullptr; }

TEST(RecipeRows, TheMaterialsCombineAtTheFamilysCountAndNotOneShort) {
  const Case cases[] = {
      {"recipe.T277", {Id("T272"), Id("T273"), Id("T275")}, Id("T277"), Id("travel"), 3},
      {"recipe.T318", {Id("T311"), Id("T313"), Id("T315")}, Id("T318"), Id("knowledge"), 3},
  };
  for (const Case& c : cases) {
    for (size_t companions : {c.companions_needed - 1, c.companions_needed}) {
      SCOPED_TRACE(std::string(c.recipe) + " with " + std::to_string(companions));
      ContentHarness h;
      fixtures::stand_in(h, COMPANIONS, std::vector<Id>(companions, c.tag));
      h.battle();
      fixtures::hold(h, COMPANIONS);
      for (Id material : c.materials) {
        EffectRef acquisition = RuleEffect::acquire(material);
        acquisition->actor_id = PLAYER;
        h.run({acquisition});
      }
      h.win();  // recipes combine outside battles
      h.run({});
      const bool made = companions == c.companions_needed;
      EXPECT_EQ(owns(h, c.product), made);
      for (Id material : c.materials) EXPECT_EQ(owns(h, material), !made) << material.str();
    }
  }
}

}  // namespace
}  // namespace wf
