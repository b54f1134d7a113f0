// The talent recipes written as rows: each turns its materials into its product
// once the family's count reaches the row's number (or enough of the family's
// talents of high quality are held, enough tags are well counted, gold or
// armor is above its mark, the talents it keeps are held, or the recipe is
// reserved), and not one short; the order between recipes that share
// materials, the facts of a combination, the product's first memory, the
// curses that leave only together, the iron arm's and the wind's reservations
// and the hints the panels show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "content/statuses/talent_sources.h"
#include "model/definitions/content_registry.h"
#include "model/records/content_instance.h"
#include "model/records/game_fact.h"
#include "model/records/rule_effect.h"
#include "platform/rng.h"
#include "platform/value.h"
#include "session/preview_cache.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;

const Id COMPANIONS("test.recipe_companions");

// The tags of companion talents: a tag listed n times counts n times.
std::vector<Id> times(const char* tag, size_t n) {
  return std::vector<Id>(n, Id(tag));
}
std::vector<Id> twice(std::initializer_list<const char*> tags) {
  std::vector<Id> out;
  for (const char* tag : tags) out.insert(out.end(), 2, Id(tag));
  return out;
}

struct Case {
  const char* recipe;
  std::vector<Id> materials;
  Id product;
  std::vector<Id> companions;  // tags counted beside the materials' own
  std::vector<Id> held = {};   // other talents the recipe asks for
  double gold = 0;             // the recipe asks for more gold than this
  bool reserved = false;       // the recipe is reserved in the battle before
};

// What the player holds: at the recipe's requirement, or one short of it (the
// last held talent, a gold coin, a companion tag, or else the last material).
struct Holding {
  std::vector<Id> talents;
  std::vector<Id> companions;
  double gold = 0;
  std::vector<Id> reserved = {};
};

Holding holding(const Case& c, bool enough) {
  Holding out{c.held, c.companions, enough ? c.gold + 1 : c.gold};
  if (c.reserved) out.reserved.push_back(Id(c.recipe));
  std::vector<Id> materials = c.materials;
  if (!enough) {
    if (!out.talents.empty()) {
      out.talents.pop_back();
    } else if (c.gold == 0 && c.companions.empty()) {
      materials.pop_back();
    } else if (c.gold == 0) {
      out.companions.pop_back();
    }
  }
  out.talents.insert(out.talents.end(), materials.begin(), materials.end());
  return out;
}

bool owns(ContentHarness& h, Id talent) {
  return h.engine().state.find_owned(PLAYER, talent) != nullptr;
}

// Acquired in a battle; recipes combine outside it. held_in_battle runs once
// the talents are held.
void combine(ContentHarness& h, const Holding& holding,
             const std::function<void(ContentHarness&)>& held_in_battle = {}) {
  fixtures::stand_in(h, COMPANIONS, holding.companions);
  h.battle();
  fixtures::hold(h, COMPANIONS);
  for (Id talent : holding.talents) {
    EffectRef acquisition = RuleEffect::acquire(talent);
    acquisition->actor_id = PLAYER;
    h.run({acquisition});
  }
  for (Id recipe : holding.reserved) h.run({RuleEffect::reserve_recipe(recipe)});
  if (held_in_battle) held_in_battle(h);
  h.win();
  h.engine().state.player().gold = holding.gold;  // after the spoils
  h.run({});
}

TEST(RecipeRows, TheMaterialsCombineAtTheRequirementAndNotOneShort) {
  const Case cases[] = {
      {"recipe.T277", {Id("T272"), Id("T273"), Id("T275")}, Id("T277"), times("travel", 3)},
      {"recipe.T318", {Id("T311"), Id("T313"), Id("T315")}, Id("T318"), times("knowledge", 3)},
      {"recipe.T03", {Id("T158"), Id("T159"), Id("T160")}, Id("T03"), times("travel", 6)},
      {"recipe.T05", {Id("T142")}, Id("T05"), times("travel", 8)},
      {"recipe.T06", {Id("T01")}, Id("T06"), {}, {Id("T03"), Id("T05"), Id("T277")}},
      {"recipe.T261", {Id("T251"), Id("T137"), Id("T246"), Id("T138")}, Id("T261"), {}},
      {"recipe.T261_alternate", {Id("T241")}, Id("T261"), times("artifact", 8)},
      {"recipe.T334", {Id("T236"), Id("T134"), Id("T239")}, Id("T334"), times("artifact", 3)},
      {"recipe.T129", {Id("T124")}, Id("T129"), {}, {}, 10000},
      {"recipe.T203", {Id("T129")}, Id("T203"), {}, {}, 100000},
      {"recipe.T204", {Id("T203")}, Id("T204"), {}, {}, 500000},
      {"recipe.T260", {Id("T232"), Id("T203")}, Id("T260"), times("trade", 6)},
      {"recipe.T329", {Id("T319"), Id("T321"), Id("T324")}, Id("T329"), times("trade", 3)},
      {"recipe.T347", {Id("T335"), Id("T338"), Id("T343")}, Id("T347"), times("luck", 3)},
      {"recipe.T348", {Id("T336"), Id("T342"), Id("T346")}, Id("T348"), times("luck", 3)},
      {"recipe.T349", {Id("T347"), Id("T345"), Id("T340")}, Id("T349"), times("luck", 7)},
      {"recipe.T38", {Id("T09")}, Id("T38"), times("martial", 7)},
      {"recipe.T253", {Id("T73")}, Id("T253"), times("martial", 7)},
      {"recipe.T254", {Id("T70"), Id("T247")}, Id("T254"), {}, {}, 0, true},
      // T38's martial and artifact, and five more tags counted twice each.
      {"recipe.T11",
       {Id("T38")},
       Id("T11"),
       twice({"martial", "artifact", "critical", "magic", "rotation", "echo", "guard"})},
      {"recipe.T37", {Id("T225"), Id("T299"), Id("T153"), Id("T303")}, Id("T37"), times("critical", 5)},
      {"recipe.T40", {Id("T85"), Id("T101"), Id("T301")}, Id("T40"), {}},
      {"recipe.T41",
       {Id("T37"), Id("T40"), Id("T39"), Id("T353"), Id("T71")},
       Id("T41"),
       times("critical", 7)},
      {"recipe.T305", {Id("T296"), Id("T301"), Id("T101")}, Id("T305"), times("critical", 3)},
      {"recipe.T15", {Id("T157")}, Id("T15"), times("magic", 9)},
      {"recipe.T17", {Id("T77"), Id("T147")}, Id("T17"), times("magic", 7)},
      {"recipe.T263", {Id("T213"), Id("T281")}, Id("T263"), times("magic", 2)},
      {"recipe.T44", {Id("T143"), Id("T144"), Id("T145")}, Id("T44"), times("rotation", 3)},
      {"recipe.T45", {Id("T106"), Id("T109"), Id("T308")}, Id("T45"), times("rotation", 3)},
      {"recipe.T47", {Id("T155"), Id("T156")}, Id("T47"), times("rotation", 6)},
      {"recipe.T48", {Id("T162")}, Id("T48"), times("rotation", 4)},
      {"recipe.T262", {Id("T307")}, Id("T262"), times("rotation", 7)},
      {"recipe.T52",
       {Id("T202"), Id("T199"), Id("T170"), Id("T198"), Id("T197")},
       Id("T52"),
       times("echo", 7)},
      {"recipe.T54", {Id("T115"), Id("T50"), Id("T113")}, Id("T54"), {}},
      {"recipe.T170",
       {Id("T51"), Id("T114"), Id("T115"), Id("T117"), Id("T240"), Id("T167")},
       Id("T170"),
       {}},
      {"recipe.T198", {Id("T164")}, Id("T198"), times("echo", 6)},
      {"recipe.T199", {Id("T163")}, Id("T199"), times("echo", 6)},
      // T22, T24 and T146 count toward the guard count.
      {"recipe.T23", {Id("T22")}, Id("T23"), times("guard", 7), {Id("T24"), Id("T146")}},
      {"recipe.T255", {Id("T217"), Id("T148"), Id("T245")}, Id("T255"), times("guard", 6)},
      {"recipe.T389", {Id("T386"), Id("T387"), Id("T388")}, Id("T389"), {}},
      {"recipe.T28", {Id("T30"), Id("T161")}, Id("T28"), times("blood", 7)},
      {"recipe.T256", {Id("T222"), Id("T218")}, Id("T256"), times("blood", 5)},
      {"recipe.T258", {Id("T93"), Id("T257")}, Id("T258"), times("blood", 4)},
      {"recipe.T33", {Id("T31"), Id("T94")}, Id("T33"), {}, {Id("T174")}, 0, true},
      {"recipe.T34", {Id("T98")}, Id("T34"), {}, {Id("T31")}, 0, true},
      {"recipe.T35", {Id("T150"), Id("T149"), Id("T32")}, Id("T35"), times("evasion", 5)},
      {"recipe.T36", {Id("T31")}, Id("T36"), {}, {Id("T34"), Id("T35"), Id("T174")}},
      {"recipe.T174", {Id("T172"), Id("T173"), Id("T96")}, Id("T174"), times("evasion", 6)},
  };
  for (const Case& c : cases) {
    for (bool enough : {false, true}) {
      SCOPED_TRACE(std::string(c.recipe) + (enough ? " enough" : " one short"));
      const Holding held = holding(c, enough);
      ContentHarness h;
      combine(h, held);
      EXPECT_EQ(owns(h, c.product), enough);
      for (Id material : c.materials) {
        const bool taken =
            std::find(held.talents.begin(), held.talents.end(), material) != held.talents.end();
        EXPECT_EQ(owns(h, material), taken && !enough) << material.str();
      }
      // The talents a recipe asks to hold stay, as do the counted ones.
      for (Id kept : held.talents) {
        if (std::find(c.materials.begin(), c.materials.end(), kept) == c.materials.end()) {
          EXPECT_TRUE(owns(h, kept)) << kept.str();
        }
      }
    }
  }
}

// Armor is a stat the player must exceed: at the mark the recipe waits.
TEST(RecipeRows, TheArmorRecipeNeedsArmorAboveItsMark) {
  for (const double armor : {149.0, 150.0, 150.5, 151.0}) {
    SCOPED_TRACE(armor);
    ContentHarness h;
    h.player_stats.set("armor", armor);
    combine(h, {{Id("T21")}, {}},
            [&](ContentHarness& in) { EXPECT_DOUBLE_EQ(in.stat(PLAYER, Id("armor")), armor); });
    EXPECT_EQ(owns(h, Id("T22")), armor > 150);
    EXPECT_EQ(owns(h, Id("T21")), armor <= 150);
  }
}

// Of the evasion talents held, only those of UR, UR+ and EX count toward T36's
// three; high talents of other families and SSR evasion talents do not.
TEST(RecipeRows, T36CountsOnlyHighEvasionTalents) {
  struct Count {
    const char* label;
    std::vector<Id> held;
    bool combined;
  };
  const Count counts[] = {
      {"two UR and a UR", {Id("T34"), Id("T35"), Id("T174")}, true},
      {"a UR+ among them", {Id("T34"), Id("T35"), Id("T33")}, true},
      {"two UR and an SSR", {Id("T34"), Id("T35"), Id("T32")}, false},
      {"two UR and a UR+ of magic", {Id("T34"), Id("T35"), Id("T16")}, false},
  };
  for (const Count& c : counts) {
    SCOPED_TRACE(c.label);
    std::vector<Id> talents = c.held;
    talents.push_back(Id("T31"));
    ContentHarness h;
    combine(h, {talents, {}});
    EXPECT_EQ(owns(h, Id("T36")), c.combined);
    EXPECT_EQ(owns(h, Id("T31")), !c.combined);
  }
}

// T255 starts with the memory its materials kept, in sum; with none kept, 0.
TEST(RecipeRows, T255StartsWithTheMemoryOfItsMaterials) {
  struct Kept {
    const char* label;
    std::vector<std::pair<Id, Value>> memories;
    int64_t memory;
  };
  const Kept kept[] = {
      {"none kept", {}, 0},
      {"only T245's", {{Id("T245"), Value(int64_t{5})}}, 5},
      {"every entry counts", {{Id("T245"), Value(int64_t{5})}, {Id("T217"), Value(int64_t{2})}}, 7},
  };
  for (const Kept& k : kept) {
    SCOPED_TRACE(k.label);
    ContentHarness h;
    combine(h, {{Id("T217"), Id("T148"), Id("T245")}, times("guard", 6)}, [&](ContentHarness& in) {
      for (const auto& [talent, memory] : k.memories)
        in.run(
            {RuleEffect::progress(in.engine().state.find_owned(PLAYER, talent)->uid, Id("memory"), memory)});
    });
    const InstanceRef product = h.engine().state.find_owned(PLAYER, Id("T255"));
    ASSERT_NE(product, nullptr);
    const Value* memory = product->progress.find(Id("memory"));
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(*memory, Value(k.memory));
  }
}

// The seven curses leave together, by combination, although nothing else
// removes them; one combination, one product.
TEST(RecipeRows, TheSevenCursesLeaveTogetherIntoTheirProduct) {
  const std::vector<Id> curses = {Id("T264"), Id("T265"), Id("T266"), Id("T267"),
                                  Id("T268"), Id("T269"), Id("T270")};
  ContentHarness h;
  combine(h, {{curses.begin(), curses.end() - 1}, {}});
  ASSERT_FALSE(owns(h, Id("T271")));
  // Removing a curse by any other way is refused.
  h.run({RuleEffect::remove(h.engine().state.find_owned(PLAYER, curses.front())->uid)});
  ASSERT_TRUE(owns(h, curses.front()));
  EffectRef last = RuleEffect::acquire(curses.back());
  last->actor_id = PLAYER;
  h.run({last});
  EXPECT_TRUE(owns(h, Id("T271")));
  std::vector<Id> removed;
  for (const FactRef& fact : h.facts(GameFact::REMOVED)) {
    EXPECT_EQ(fact->data.at("reason").as_string(), "combination");
    removed.push_back(fact->data.at("id").as_id());
  }
  EXPECT_EQ(removed, curses);
  for (Id curse : curses) EXPECT_FALSE(owns(h, curse)) << curse.str();
  EXPECT_EQ(h.facts(GameFact::COMBINED).size(), 1u);
}

// Both of T261's recipes ready at once: the first in the catalog's order
// combines, and the other, its product now owned, keeps its material.
TEST(RecipeRows, OfTwoReadyAlternativesTheFirstWins) {
  ContentHarness h;
  combine(h, {{Id("T241"), Id("T251"), Id("T137"), Id("T246"), Id("T138")}, times("artifact", 4)});
  EXPECT_TRUE(owns(h, Id("T261")));
  EXPECT_TRUE(owns(h, Id("T241")));
  for (const char* material : {"T251", "T137", "T246", "T138"})
    EXPECT_FALSE(owns(h, Id(material))) << material;
}

// Two ready recipes that share materials: the first in the combination order
// (product quality, then id) takes them, and the other, short of them, waits.
TEST(RecipeRows, SharedMaterialsGoToTheFirstRecipeInTheOrder) {
  struct Order {
    const char* label;
    Holding holding;
    Id first;
    Id second;
  };
  const Order orders[] = {
      {"T305 before T40, the same quality",
       {{Id("T85"), Id("T296"), Id("T301"), Id("T101")}, times("critical", 3)},
       Id("T305"),
       Id("T40")},
      {"T170 (UR) before T54 (SSR)",
       {{Id("T50"), Id("T113"), Id("T51"), Id("T114"), Id("T115"), Id("T117"), Id("T240"), Id("T167")}, {}},
       Id("T170"),
       Id("T54")},
      // T33 reserved and ready too, but T36 (EX) takes T31; T33's reservation lapses.
      {"T36 (EX) before T33 (UR+)",
       {{Id("T34"), Id("T35"), Id("T174"), Id("T31"), Id("T94")}, {}, 0, {Id("recipe.T33")}},
       Id("T36"),
       Id("T33")},
  };
  for (const Order& o : orders) {
    SCOPED_TRACE(o.label);
    ContentHarness h;
    combine(h, o.holding);
    EXPECT_TRUE(owns(h, o.first));
    EXPECT_FALSE(owns(h, o.second));
    EXPECT_TRUE(h.engine().state.recipe_reservations.empty());
  }
}

// The materials leave in the recipe's order, by combination, before the
// product's acquisition and the combination itself are told; only the
// product's acquisition is told, not the last material's a second time.
TEST(RecipeRows, TheProductComesAfterItsMaterialsLeaveInTheirOrder) {
  const std::vector<Id> materials = {Id("T225"), Id("T299"), Id("T153"), Id("T303")};
  ContentHarness h;
  combine(h, {{materials.begin(), materials.end() - 1}, times("critical", 5)});
  ASSERT_FALSE(owns(h, Id("T37")));
  // The last material, gained outside a battle, completes the recipe within its own command.
  EffectRef last = RuleEffect::acquire(materials.back());
  last->actor_id = PLAYER;
  h.run({last});
  ASSERT_TRUE(owns(h, Id("T37")));
  std::vector<Id> told;
  std::vector<Id> removed;
  for (const FactRef& fact : h.engine().last_facts()) {
    if (fact->kind == GameFact::REMOVED) {
      EXPECT_EQ(fact->data.at("reason").as_string(), "combination");
      removed.push_back(fact->data.at("id").as_id());
    }
    // From the first removal on: the last material's own acquisition comes before.
    const bool combining = !removed.empty();
    if (combining && (fact->kind == GameFact::REMOVED || fact->kind == GameFact::ACQUIRED ||
                      fact->kind == GameFact::COMBINED))
      told.push_back(fact->kind);
  }
  EXPECT_EQ(removed, materials);
  EXPECT_EQ(told, (std::vector<Id>{GameFact::REMOVED, GameFact::REMOVED, GameFact::REMOVED, GameFact::REMOVED,
                                   GameFact::ACQUIRED, GameFact::COMBINED}));
  const auto combined = h.facts(GameFact::COMBINED);
  ASSERT_EQ(combined.size(), 1u);
  EXPECT_EQ(combined[0]->data.at("recipe_id").as_id(), Id("recipe.T37"));
  EXPECT_EQ(combined[0]->data.at("product_id").as_id(), Id("T37"));
}

// T70 rolls for its recipe on each of its owner's basic strikes only; the
// reservation made in battle is judged after it, and lapses without T247.
TEST(RecipeRows, TheIronArmReservesItsRecipeOnItsOwnBasicStrikes) {
  struct Roll {
    const char* label;
    Id actor;
    Id action;
    bool partner_held;
    bool combined;
  };
  const Roll rolls[] = {
      {"own basic strike, T247 held", PLAYER, Id("A01"), true, true},
      {"own basic strike, no T247", PLAYER, Id("A01"), false, false},
      {"another normal attack", PLAYER, Id("A04"), true, false},
      {"the enemy's basic strike", ENEMY, Id("A01"), true, false},
  };
  for (const Roll& r : rolls) {
    SCOPED_TRACE(r.label);
    ContentHarness h;
    h.battle();
    h.acquire(Id("T70"));
    if (r.partner_held) h.acquire(Id("T247"));
    h.next_rolls({{0.01, true}});
    h.tell(GameFact::ACTION_USED, Dict{{"actor_id", r.actor},
                                       {"action_id", r.action},
                                       {"action_category", "attack"},
                                       {"normal_attack", true}});
    const auto& reserved = h.engine().state.recipe_reservations;
    const bool rolled = r.actor == PLAYER && r.action == Id("A01");
    EXPECT_EQ(std::count(reserved.begin(), reserved.end(), Id("recipe.T254")), rolled ? 1 : 0);
    h.win();
    h.run({});
    EXPECT_EQ(owns(h, Id("T254")), r.combined);
    EXPECT_TRUE(h.engine().state.recipe_reservations.empty());
  }
}

// T31 rolls for recipe.T34 on each success of its own search, then for
// recipe.T33 only while T174 is held (no second draw without it). A
// reservation made in battle is judged after it: without T98 it lapses, and a
// later T98 finds no reservation to complete.
TEST(RecipeRows, TheWindsEntryReservesItsTwoRecipesOnItsOwnSuccesses) {
  const Id T34_RECIPE("recipe.T34"), T33_RECIPE("recipe.T33");
  struct Roll {
    const char* label;
    bool still_water;  // T174 held
    bool partner;      // T98 held
    std::vector<std::pair<double, bool>> rolls;
    std::vector<Id> reserved;
    Id combined;
  };
  const Roll rolls[] = {
      {"T34's roll met, T98 held", false, true, {{0.03, true}}, {T34_RECIPE}, Id("T34")},
      {"T34's roll met, no T98", false, false, {{0.03, true}}, {T34_RECIPE}, Id()},
      {"T34's roll missed", false, true, {{0.03, false}}, {}, Id()},
      {"both met with T174", true, false, {{0.03, true}, {0.05, true}}, {T34_RECIPE, T33_RECIPE}, Id()},
      {"only T33's met with T174", true, false, {{0.03, false}, {0.05, true}}, {T33_RECIPE}, Id()},
  };
  for (const Roll& r : rolls) {
    SCOPED_TRACE(r.label);
    ContentHarness h;
    h.battle();
    h.acquire(Id("T31"));
    if (r.still_water) h.acquire(Id("T174"));
    if (r.partner) h.acquire(Id("T98"));
    const InstanceRef entry = h.engine().state.find_owned(PLAYER, Id("T31"));
    // Its next search succeeds whatever its chance; that draw comes first.
    h.engine().state.draw.prd.set(
        entry->uid + "/evasion_search",
        Dict{{"failures", int64_t{200}}, {"base", 0.01}, {"next", 1.0}, {"tag", "evasion"}});
    std::vector<std::pair<double, bool>> rigged = {{1.0, true}};
    rigged.insert(rigged.end(), r.rolls.begin(), r.rolls.end());
    h.next_rolls(rigged);
    Rng expected = h.engine().rng;
    for (size_t i = 0; i < rigged.size(); ++i) expected.random_real();
    h.tell(GameFact::ATTACK_RESOLVED, Dict{{"actor_id", ENEMY},
                                           {"target_id", PLAYER},
                                           {"evaded", true},
                                           {"hit", false},
                                           {"delivery", "direct"}});
    ASSERT_EQ(h.facts(GameFact::SEARCH_SUCCEEDED).size(), 1u);
    EXPECT_EQ(h.engine().state.recipe_reservations, r.reserved);
    EXPECT_EQ(h.engine().rng, expected);
    h.win();
    h.run({});
    EXPECT_TRUE(h.engine().state.recipe_reservations.empty());
    EXPECT_EQ(owns(h, Id("T34")), r.combined == Id("T34"));
    EXPECT_FALSE(owns(h, Id("T33")));  // T94 is not held
    if (!r.partner) {                  // a later T98 finds nothing reserved
      h.acquire(Id("T98"));
      EXPECT_FALSE(owns(h, Id("T34")));
    }
  }
}

// The hints of the new recipes as the talent panels read them: materials by
// name, then the requirements, then the reservation, "=" and the product; the
// formula stands under the product and under each material.
TEST(RecipeRows, HintsNameTheMaterialsTheConditionsAndTheProduct) {
  ContentHarness h;
  h.battle();  // the engine and its registry are made at the start
  const ContentRegistry& registry = h.engine().registry;
  const auto name = [&](const char* id) { return registry.find(Id(id))->display_name; };
  const PreviewCache cache(registry, nullptr);
  struct Hint {
    const char* under;
    std::string formula;
  };
  const Hint hints[] = {
      {"T38", name("T38") + "+C≥2的标签数≥7=" + name("T11")},
      {"T11", name("T38") + "+C≥2的标签数≥7=" + name("T11")},
      {"T247", name("T70") + "+" + name("T247") + "+触发进阶=" + name("T254")},
      {"T115", name("T51") + "+" + name("T114") + "+" + name("T115") + "+" + name("T117") + "+" +
                   name("T240") + "+" + name("T167") + "=" + name("T170")},
      {"T21", name("T21") + "+护甲>150=" + name("T22")},
      {"T24", name("T22") + "+持有" + name("T24") + "（保留）+持有" + name("T146") +
                  "（保留）+C守护≥10=" + name("T23")},
      {"T31", name("T98") + "+持有" + name("T31") + "（保留）+触发进阶=" + name("T34")},
      {"T31", name("T31") + "+" + name("T94") + "+持有" + name("T174") + "（保留）+触发进阶=" + name("T33")},
      {"T36", name("T31") + "+闪避天赋数（UR、UR+、EX）≥3=" + name("T36")},
  };
  for (const Hint& hint : hints) {
    SCOPED_TRACE(hint.under);
    const std::vector<std::string> formulas = cache.combination_formulas(Id(hint.under));
    EXPECT_NE(std::find(formulas.begin(), formulas.end(), hint.formula), formulas.end());
  }
  EXPECT_EQ(cache.combination_formulas(Id("T115")).size(), 2u);  // T54's and T170's
}

// Progress beside the hint: each term marked as met by the run.
TEST(RecipeRows, HintProgressMarksOwnedMaterialsAndTheReservation) {
  ContentHarness h;
  h.battle();
  h.acquire(Id("T70"));
  h.run({RuleEffect::reserve_recipe(Id("recipe.T254"))});
  PreviewCache cache(h.engine().registry, nullptr);
  cache.adopt(&h.engine());
  const Array status = cache.combination_status(Id("T254"));
  ASSERT_EQ(status.size(), 1u);
  EXPECT_EQ(status[0].as_dict().at("satisfied"), Value(Bytes{1, 0, 1}));  // T70, not T247, reserved
}

// A held talent the recipe keeps and a stat above its mark are marked like materials.
TEST(RecipeRows, HintProgressMarksHeldTalentsAndTheStat) {
  struct Mark {
    const char* under;
    std::vector<Id> held;
    double armor;
    Bytes satisfied;
  };
  const Mark marks[] = {
      {"T21", {Id("T21")}, 150, {1, 0}},
      {"T21", {Id("T21")}, 151, {1, 1}},
      {"T98", {Id("T98")}, 0, {1, 0, 0}},  // T98, not T31, not reserved
      {"T98", {Id("T31")}, 0, {0, 1, 0}},  // T31 held
  };
  for (const Mark& m : marks) {
    SCOPED_TRACE(m.under);
    ContentHarness h;
    h.player_stats.set("armor", m.armor);
    h.battle();  // no combination in it
    for (Id talent : m.held) h.acquire(talent);
    PreviewCache cache(h.engine().registry, nullptr);
    cache.adopt(&h.engine());
    const Array status = cache.combination_status(Id(m.under));
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0].as_dict().at("satisfied"), Value(m.satisfied));
  }
}

}  // namespace
}  // namespace wf
