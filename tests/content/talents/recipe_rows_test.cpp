// The talent recipes written as rows: each turns its materials into its product
// once the family's count reaches the row's number (or enough of the family's
// talents of high quality are held, or gold above its sum), and not one short.
#include <gtest/gtest.h>

#include <algorithm>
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
  Id tag;                     // none: the recipe asks for no count
  size_t companions_needed;   // beside the materials' own counts of the tag
  std::vector<Id> held = {};  // other talents the recipe asks for
  double gold = 0;            // the recipe asks for more gold than this
};

// What the player holds: at the recipe's requirement, or one short of it (the
// last held talent, a gold coin, a companion, or else the last material).
struct Holding {
  std::vector<Id> talents;
  size_t companions = 0;
  double gold = 0;
};

Holding holding(const Case& c, bool enough) {
  Holding out{c.held, c.companions_needed, enough ? c.gold + 1 : c.gold};
  std::vector<Id> materials = c.materials;
  if (!enough) {
    if (!out.talents.empty()) {
      out.talents.pop_back();
    } else if (c.gold == 0 && c.tag.empty()) {
      materials.pop_back();
    } else if (c.gold == 0) {
      out.companions -= 1;
    }
  }
  out.talents.insert(out.talents.end(), materials.begin(), materials.end());
  return out;
}

bool owns(ContentHarness& h, Id talent) { return h.engine().state.find_owned(PLAYER, talent) != nullptr; }

// Acquired in a battle; recipes combine outside it.
void combine(ContentHarness& h, const Holding& holding, Id tag) {
  fixtures::stand_in(h, COMPANIONS, std::vector<Id>(holding.companions, tag));
  h.battle();
  fixtures::hold(h, COMPANIONS);
  for (Id talent : holding.talents) {
    EffectRef acquisition = RuleEffect::acquire(talent);
    acquisition->actor_id = PLAYER;
    h.run({acquisition});
  }
  h.win();
  h.engine().state.player().gold = holding.gold;  // after the spoils
  h.run({});
}

TEST(RecipeRows, TheMaterialsCombineAtTheRequirementAndNotOneShort) {
  const Case cases[] = {
      {"recipe.T277", {Id("T272"), Id("T273"), Id("T275")}, Id("T277"), Id("travel"), 3},
      {"recipe.T318", {Id("T311"), Id("T313"), Id("T315")}, Id("T318"), Id("knowledge"), 3},
      {"recipe.T03", {Id("T158"), Id("T159"), Id("T160")}, Id("T03"), Id("travel"), 6},
      {"recipe.T05", {Id("T142")}, Id("T05"), Id("travel"), 8},
      {"recipe.T06", {Id("T01")}, Id("T06"), Id("travel"), 0, {Id("T03"), Id("T05"), Id("T277")}},
      {"recipe.T261", {Id("T251"), Id("T137"), Id("T246"), Id("T138")}, Id("T261"), Id(), 0},
      {"recipe.T261_alternate", {Id("T241")}, Id("T261"), Id("artifact"), 8},
      {"recipe.T334", {Id("T236"), Id("T134"), Id("T239")}, Id("T334"), Id("artifact"), 3},
      {"recipe.T129", {Id("T124")}, Id("T129"), Id(), 0, {}, 10000},
      {"recipe.T203", {Id("T129")}, Id("T203"), Id(), 0, {}, 100000},
      {"recipe.T204", {Id("T203")}, Id("T204"), Id(), 0, {}, 500000},
      {"recipe.T260", {Id("T232"), Id("T203")}, Id("T260"), Id("trade"), 6},
      {"recipe.T329", {Id("T319"), Id("T321"), Id("T324")}, Id("T329"), Id("trade"), 3},
      {"recipe.T347", {Id("T335"), Id("T338"), Id("T343")}, Id("T347"), Id("luck"), 3},
      {"recipe.T348", {Id("T336"), Id("T342"), Id("T346")}, Id("T348"), Id("luck"), 3},
      {"recipe.T349", {Id("T347"), Id("T345"), Id("T340")}, Id("T349"), Id("luck"), 7},
  };
  for (const Case& c : cases) {
    for (bool enough : {false, true}) {
      SCOPED_TRACE(std::string(c.recipe) + (enough ? " enough" : " one short"));
      const Holding held = holding(c, enough);
      ContentHarness h;
      combine(h, held, c.tag);
      EXPECT_EQ(owns(h, c.product), enough);
      for (Id material : c.materials) {
        const bool taken = std::find(held.talents.begin(), held.talents.end(), material) != held.talents.end();
        EXPECT_EQ(owns(h, material), taken && !enough) << material.str();
      }
    }
  }
}

// Both of T261's recipes ready at once: the first in the catalog's order
// combines, and the other, its product now owned, keeps its material.
TEST(RecipeRows, OfTwoReadyAlternativesTheFirstWins) {
  ContentHarness h;
  combine(h, {{Id("T241"), Id("T251"), Id("T137"), Id("T246"), Id("T138")}, 4, 0}, Id("artifact"));
  EXPECT_TRUE(owns(h, Id("T261")));
  EXPECT_TRUE(owns(h, Id("T241")));
  for (const char* material : {"T251", "T137", "T246", "T138"}) EXPECT_FALSE(owns(h, Id(material))) << material;
}

}  // namespace
}  // namespace wf
