// The artifact talents of searches, item finds, inventory room and equipment
// scaling: what each answers to its facts at its owner's artifact count, the
// rolls it draws only when its conditions hold, and the equipment terms it scales.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "content/kit/item_rows.h"
#include "content/kit/talent_rows.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/item_definition.h"
#include "model/records/content_instance.h"
#include "model/records/game_fact.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using content::EquipmentRow;
using content::TalentRow;
using Kind = ContentDefinition::Kind;

// Serves both as the tag that marks artifact talents and as the key of T62's searches, which carry
// the same text.
const Id ARTIFACT("artifact");

// Talents of the test's own that add to the artifact or travel count by their amount.
constexpr TalentRow ADD_ONE{
    .id = "test.talent.artifact_one", .contributions = {{content::tag::ARTIFACT, 1}}, .drawable = false};
// The helper talents let a test reach a count with few acquisitions: with THREE beside it, a
// tested artifact talent sees C = 4. They are marked as not drawable so they stay out of the draws
// the tests trigger.
constexpr TalentRow ADD_THREE{
    .id = "test.talent.artifact_three", .contributions = {{content::tag::ARTIFACT, 3}}, .drawable = false};
constexpr TalentRow ADD_SEVEN{
    .id = "test.talent.artifact_seven", .contributions = {{content::tag::ARTIFACT, 7}}, .drawable = false};
// Together with ONE and the tested talent this makes C = 20.
constexpr TalentRow ADD_EIGHTEEN{
    .id = "test.talent.artifact_eighteen", .contributions = {{content::tag::ARTIFACT, 18}}, .drawable = false};
// Adds 95, which gives C = 96 beside one tested talent and exactly 100 beside T334, THREE and ONE.
// Counts this high push chances that grow with C to certainty.
constexpr TalentRow ADD_NINETY{
    .id = "test.talent.artifact_ninety", .contributions = {{content::tag::ARTIFACT, 95}}, .drawable = false};
// Adds to the travel count and leaves the artifact count alone, so the two can be told apart in
// the growth tests.
constexpr TalentRow ADD_TRAVEL{
    .id = "test.talent.travel_two", .contributions = {{content::tag::TRAVEL, 2}}, .drawable = false};
// The ids under which the rows are acquired. CERTAIN names the row that adds 95, after what it
// does to a roll.
const Id ONE(ADD_ONE.id.text), THREE(ADD_THREE.id.text), SEVEN(ADD_SEVEN.id.text), EIGHTEEN(ADD_EIGHTEEN.id.text),
    CERTAIN(ADD_NINETY.id.text), TRAVEL_TWO(ADD_TRAVEL.id.text);

// Equipment of the test's own, never granted at random.
constexpr EquipmentRow STAFF{.id = "test.item.staff",
                             .terms = {content::flat(content::stat::ATK, 100),
                                       content::flat(content::stat::MP_MAX, 50)},
                             .random_grant = false,
                             .random_sale = false};
// Its 40 ATK differs from the staff's 100, so a gain shows which of the two weapons was scaled:
// 38% of the first weapon is 38 with the staff in front.
constexpr EquipmentRow DAGGER{.id = "test.item.dagger",
                              .terms = {content::flat(content::stat::ATK, 40)},
                              .random_grant = false,
                              .random_sale = false};
// Shares the MP term with the staff but not its amount, so scaling one item (50) and scaling both
// (70) give different results. The armor and HP terms are found on this item alone.
constexpr EquipmentRow MAIL{.id = "test.item.mail",
                            .category = EquipmentRow::Category::ARMOR,
                            .terms = {content::flat(content::stat::ARMOR, 10),
                                      content::flat(content::stat::HP_MAX, 100),
                                      content::flat(content::stat::MP_MAX, 20)},
                            .random_grant = false,
                            .random_sale = false};
const Id STAFF_ID(STAFF.id.text), DAGGER_ID(DAGGER.id.text), MAIL_ID(MAIL.id.text);

// A player holding talents outside battle (or in one), to whom facts are told one by one.
struct Collector {
  // The rows of the test's own are added before the engine starts, since the worn items and the
  // talents below are looked up among the content. The talents are then taken one at a time in
  // list order, so a tested talent placed last is acquired with the others already counted.
  explicit Collector(std::vector<Id> talents, std::vector<Id> worn = {}, int64_t seed = 1, bool in_battle = false) {
    for (const TalentRow* row : {&ADD_ONE, &ADD_THREE, &ADD_SEVEN, &ADD_EIGHTEEN, &ADD_NINETY, &ADD_TRAVEL})
      h.fixture().content.add(DefinitionTable::make_row<content::RowTalent>(*row, nullptr));
    for (const EquipmentRow* row : {&STAFF, &DAGGER, &MAIL})
      h.fixture().content.add(DefinitionTable::make_row<content::RowEquipment>(*row, nullptr));
    h.equipment = std::move(worn);
    if (in_battle) {
      h.battle(ContentHarness::FOE, seed);
    } else {
      h.start(seed);
    }
    for (Id talent : talents) take(talent);
  }
  void take(Id talent) { h.acquire(talent); }
  void tell(Id kind, Dict data) { h.tell(kind, std::move(data)); }
  InstanceRef held(Id talent) { return h.engine().state.find_owned(PLAYER, talent); }
  // A missing key reads as 0 here, so an expected 0 covers both a counter that was reset and one
  // that was not written. The talent itself must be held.
  double progress(Id talent, const char* key) {
    const Value* value = held(talent)->progress.find(Id(key));
    return value && value->is_number() ? value->as_real() : 0.0;
  }
  // Goes through a progress effect instead of writing into the instance, so the engine handles the
  // change as it would during play.
  void set_progress(Id talent, const char* key, double value) {
    h.run({RuleEffect::progress(held(talent)->uid, Id(key), value)});
  }
  double stat(const char* name) { return h.stat(PLAYER, Id(name)); }
  // Looks at the facts of the engine's latest run alone and keeps their order, so what earlier
  // calls caused does not show up.
  std::vector<FactRef> last(Id kind) {
    std::vector<FactRef> out;
    for (const FactRef& fact : h.engine().last_facts())
      if (fact->kind == kind) out.push_back(fact);
    return out;
  }
  std::vector<FactRef> searches() { return h.searches(); }
  // The entry's streak under the key made long enough that its next search is certain.
  void make_certain(Id talent, const char* key) {
    // The streak is filed under the uid of the held instance plus the key, so the talent has to be
    // taken first, and one that is removed and taken again would need a new call. The next chance
    // of 1.0 is what makes the search succeed.
    h.engine().state.draw.prd.set(held(talent)->uid + "/" + key,
                                  Dict{{"failures", int64_t{200}}, {"base", 0.01}, {"next", 1.0}, {"tag", ARTIFACT}});
  }
  ContentHarness h;
};

// The chance is 20% plus 1% x C: 0.21 for T62 alone and 0.24 with THREE. Five units acquired
// together count as one acquisition, and talents and actions lead to no search.
TEST(ArtifactFinds, T62SearchesOnceForEachItemAcquiredAndNeverForOtherKinds) {
  struct Case {
    const char* name;
    std::vector<Id> held;
    Kind kind;
    int64_t quantity;
    size_t searches;
    double probability;
  };
  const Case cases[] = {
      {"equipment at C = 1", {}, Kind::EQUIPMENT, 1, 1, 0.21},
      {"five consumables: one search", {}, Kind::CONSUMABLE, 5, 1, 0.21},
      {"equipment at C = 4", {THREE}, Kind::EQUIPMENT, 1, 1, 0.24},
      {"a talent", {}, Kind::TALENT, 1, 0, 0},
      {"an action", {}, Kind::ACTION, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Id> talents = c.held;
    // T62 goes last, so taking the helper talents cannot set it off.
    talents.push_back(Id("T62"));
    Collector collector(talents);
    // Whoever acquired it: the fact's actor is not asked.
    collector.tell(GameFact::ACQUIRED, Dict{{"id", Id("x")},
                                            {"kind", static_cast<int64_t>(c.kind)},
                                            {"actor_id", ENEMY},
                                            {"quantity", c.quantity}});
    const std::vector<FactRef> searches = collector.searches();
    // At least, not exactly, the expected number: from C = 3 a successful search may bring further
    // ones. The first search is the one with the base chance, so the checks below look at the
    // front.
    ASSERT_GE(searches.size(), c.searches);
    if (c.searches == 0) {
      EXPECT_TRUE(searches.empty());
      // There is no front element to inspect when no search was expected.
      continue;
    }
    EXPECT_EQ(searches.front()->data.at("key").as_id(), ARTIFACT);
    EXPECT_DOUBLE_EQ(searches.front()->data.at("probability").as_real(), c.probability);
  }
}

// The rows stand around the steps of three: C = 2 gives no extra roll, C = 3 gives one and C = 6
// gives two. An extra roll has a 20% chance, so a single run proves little; 60 seeds have to show
// a run without extra searches and, where they are possible, one with them.
TEST(ArtifactFinds, T62SearchesAgainOnItsOwnSuccessesOnlyFromACountOfThree) {
  struct Case {
    const char* name;
    std::vector<Id> held;
    bool extra_possible, second_roll;
  };
  const Case cases[] = {
      {"C = 2: never an extra search", {ONE}, false, false},
      {"C = 3: one roll of 20%", {ONE, Id("T130")}, true, false},
      {"C = 6: two rolls", {ONE, THREE, Id("T130")}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    size_t most = 0, fewest = 100;
    for (int64_t seed = 1; seed <= 60; ++seed) {
      std::vector<Id> talents = c.held;
      talents.push_back(Id("T62"));
      Collector collector(talents, {}, seed);
      // The base search must succeed in every run, because the extra rolls answer a success. This
      // leaves the extra rolls as the source of differences between seeds.
      collector.make_certain(Id("T62"), "artifact");
      collector.tell(GameFact::ACQUIRED, Dict{{"kind", static_cast<int64_t>(Kind::EQUIPMENT)}, {"quantity", 1}});
      const std::vector<FactRef> searches = collector.searches();
      ASSERT_FALSE(searches.empty());
      EXPECT_EQ(searches.front()->kind, GameFact::SEARCH_SUCCEEDED);
      most = std::max(most, searches.size());
      fewest = std::min(fewest, searches.size());
    }
    // Holds for the rows with extra rolls as well: in at least one seed they all fail, which
    // proves that an extra search is a chance and not a certainty.
    EXPECT_EQ(fewest, 1u);
    if (!c.extra_possible) {
      EXPECT_EQ(most, 1u);
    } else {
      EXPECT_GT(most, 1u);
    }
  }
}

// The collection has C = 6, enough for two extra rolls if the success were T62's own. The told
// fact names the tag and the key but no source that belongs to T62.
TEST(ArtifactFinds, T62MakesNoExtraRollsForASuccessOfAnotherSource) {
  Collector collector({Id("T62"), THREE, Id("T130"), ONE});
  // An unchanged generator state is a stronger proof than a missing search, because a roll that
  // was drawn and lost would also leave no search behind.
  const int64_t generator = collector.h.engine().rng.state();
  collector.tell(GameFact::SEARCH_SUCCEEDED, Dict{{"tag", ARTIFACT}, {"key", ARTIFACT}});
  // Only the told success itself.
  EXPECT_EQ(collector.searches().size(), 1u);
  EXPECT_EQ(collector.h.engine().rng.state(), generator);
}

// Marks each talent with the artifact tag as already selected in this run, so a search would have
// nothing to find. T62 must notice this before it rolls.
TEST(ArtifactFinds, T62RollsNothingWhenNoArtifactTalentIsLeftToFind) {
  Collector collector({Id("T62"), THREE, Id("T130"), ONE});
  GameEngine& engine = collector.h.engine();
  for (const ContentDefinition* talent : engine.registry.by_kind(Kind::TALENT))
    if (std::find(talent->tags.begin(), talent->tags.end(), ARTIFACT) != talent->tags.end())
      engine.state.history.selected_talents.set(talent->id, true);
  // The streak would make the next search certain, so the empty result cannot be put down to bad
  // luck.
  collector.make_certain(Id("T62"), "artifact");
  const int64_t generator = engine.rng.state();
  collector.tell(GameFact::ACQUIRED, Dict{{"kind", static_cast<int64_t>(Kind::EQUIPMENT)}, {"quantity", 1}});
  EXPECT_TRUE(collector.searches().empty());
  EXPECT_EQ(engine.rng.state(), generator);
  // A search that succeeded with nothing to offer could have left a guarantee for a later draw;
  // there must be none.
  EXPECT_TRUE(engine.state.draw.guarantees.empty());
}

// An advance counts 1 + C steps: 2 at C = 1, so eight advances make 16 and the ninth reaches 18;
// 21 at C = 20, so one advance searches and keeps 3. Starting from 15, it reaches 36 and searches
// twice.
TEST(ArtifactFinds, T63CountsStepsByTheArtifactCountAndSearchesOnEveryEighteen) {
  struct Case {
    const char* name;
    std::vector<Id> held;
    double stored;
    int steps;
    double rest;
    size_t searches;
    // Worked for the rows: 3 x 3.5 = 10.5% at C = 1, 3 x 13 = 39% at C = 20, and 3.3 x 4 = 13.2%
    // with one knowledge talent at C = 2.
    double probability;  // (3 + 0.3 x knowledge) x (3 + 0.5 x C) / 100
  };
  const Case cases[] = {
      {"C = 1, eight steps", {}, 0, 8, 16, 0, 0},
      {"C = 1, the ninth reaches 18", {}, 0, 9, 0, 1, 0.105},
      {"C = 20, one step", {ONE, EIGHTEEN}, 0, 1, 3, 1, 0.39},
      {"C = 20 from 15: two searches", {ONE, EIGHTEEN}, 15, 1, 0, 2, 0.39},
      {"knowledge 1 (T139), C = 2", {Id("T139")}, 0, 6, 0, 1, 0.132},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Id> talents = c.held;
    talents.push_back(Id("T63"));
    Collector collector(talents);
    // Set after T63 is held, since the stored steps live in its own instance.
    if (c.stored > 0) collector.set_progress(Id("T63"), "steps", c.stored);
    size_t searches = 0;
    for (int i = 0; i < c.steps; ++i) {
      collector.tell(GameFact::ADVANCED, Dict{});
      searches = collector.searches().size();
      // The searches must fall on the last advance of the row; one that came early would otherwise
      // be lost, because the list covers the latest advance alone.
      if (i + 1 < c.steps) {
        EXPECT_EQ(searches, 0u);
      }
    }
    EXPECT_EQ(searches, c.searches);
    const std::vector<FactRef> made = collector.searches();
    for (const FactRef& search : made) EXPECT_EQ(search->data.at("key").as_id(), Id("travel"));
    if (!made.empty()) {
      // Only the first search is compared. When an advance makes two, a failure of the first
      // raises the chance of the second.
      EXPECT_NEAR(made.front()->data.at("probability").as_real(), c.probability, 1e-9);
    }
    EXPECT_NEAR(collector.progress(Id("T63"), "steps"), c.rest, 1e-9);
    EXPECT_TRUE(checkpoint_round_trips(collector.h.engine()));
  }
}

// Unlike T62, which searches once for a whole stack acquired, T63 searches once per unit: a fact
// with a quantity of 3 makes three searches for the player and none when the enemy is the
// consumer.
TEST(ArtifactFinds, T63SearchesForEveryUnitItsOwnerConsumes) {
  for (Id actor : {PLAYER, ENEMY}) {
    SCOPED_TRACE(actor.str());
    Collector collector({Id("T63")});
    collector.tell(GameFact::ITEM_CONSUMED, Dict{{"actor_id", actor}, {"quantity", int64_t{3}}});
    const std::vector<FactRef> searches = collector.searches();
    ASSERT_EQ(searches.size(), actor == PLAYER ? 3u : 0u);
    for (const FactRef& search : searches) EXPECT_EQ(search->data.at("key").as_id(), Id("consume"));
    // The first at its base; each failure raises the next as every search streak does.
    if (!searches.empty()) {
      EXPECT_NEAR(searches.front()->data.at("probability").as_real(), 0.015, 1e-9);
    }
  }
}

// With the roll made certain, what remains to be tested is the trigger, the kind of item and its
// quality. The row of T137 without a kill shows that a trigger that does not hold costs no roll
// either.
TEST(ArtifactFinds, FindersOfferAnItemOfTheirKindAndBandOnlyWhenTheirTriggerHolds) {
  struct Case {
    const char* name;
    Id talent;
    Id fact;
    Dict data;
    bool offered;
    Kind kind;
    ItemDefinition::ItemQuality best;
  };
  const Case cases[] = {
      {"T137 on a kill", Id("T137"), GameFact::BATTLE_ENDED, Dict{{"kill", true}}, true, Kind::CONSUMABLE,
       ItemDefinition::ItemQuality::D},
      {"T137 without a kill draws nothing", Id("T137"), GameFact::BATTLE_ENDED, Dict{{"kill", false}}, false,
       Kind::CONSUMABLE, ItemDefinition::ItemQuality::D},
      {"T181 on a step", Id("T181"), GameFact::ADVANCED, Dict{}, true, Kind::EQUIPMENT,
       ItemDefinition::ItemQuality::D},
      {"T241 on a step", Id("T241"), GameFact::ADVANCED, Dict{}, true, Kind::CONSUMABLE,
       ItemDefinition::ItemQuality::B},
      {"T251 on a step", Id("T251"), GameFact::ADVANCED, Dict{}, true, Kind::CONSUMABLE,
       ItemDefinition::ItemQuality::C},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 96 artifact talents make the roll certain. They also complete T241's
    // recipe, which combines only outside battles: T241 finds in one.
    Collector collector({CERTAIN, c.talent}, {}, 1, c.talent == Id("T241"));
    const int64_t generator = collector.h.engine().rng.state();
    collector.tell(c.fact, c.data);
    const std::vector<FactRef> offers = collector.last(GameFact::REWARD_OFFERED);
    if (!c.offered) {
      EXPECT_TRUE(offers.empty());
      // The condition is checked before the roll, so later random results in a run do not shift
      // because of a battle that ended without a kill.
      EXPECT_EQ(collector.h.engine().rng.state(), generator);
      continue;
    }
    ASSERT_EQ(offers.size(), 1u);
    const auto* item = collector.h.engine().registry.find_as<ItemDefinition>(offers.front()->data.at("id").as_id());
    // The offered id has to resolve to an item definition; the checks that follow read its kind
    // and quality.
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->kind, c.kind);
    // The row gives the upper end of the band. The comparison relies on the quality enumeration
    // running from poorer to better.
    EXPECT_LE(item->item_quality, c.best);
    EXPECT_TRUE(checkpoint_round_trips(collector.h.engine()));
  }
}

// The three searches belong to the first acquisition in a run, not to the instance: a talent that
// is removed and taken again is a new instance and must still stay quiet.
TEST(ArtifactFinds, T241AndT251SearchThreeTimesAtTheFirstAcquisitionOfTheRunOnly) {
  for (Id talent : {Id("T241"), Id("T251")}) {
    SCOPED_TRACE(talent.str());
    Collector collector({});
    GameEngine& engine = collector.h.engine();
    // Adds the chances left and the chances spent this round, so spending one moves it between the
    // two and does not look like a loss.
    const int64_t chances = engine.state.draw.chances + engine.state.draw.round_spent;
    collector.take(talent);
    const std::vector<FactRef> searches = collector.searches();
    ASSERT_EQ(searches.size(), 3u);
    // The searches have separate keys, and all three are expected to succeed, in this order.
    const char* keys[] = {"initial_one", "initial_two", "initial_three"};
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(searches[i]->kind, GameFact::SEARCH_SUCCEEDED);
      EXPECT_EQ(searches[i]->data.at("key").as_id(), Id(keys[i]));
    }
    // T251 also grants one draw chance at that first acquisition; T241 grants none.
    const int64_t added = talent == Id("T251") ? 1 : 0;
    EXPECT_EQ(engine.state.draw.chances + engine.state.draw.round_spent, chances + added);
    EXPECT_TRUE(checkpoint_round_trips(engine));

    // Removed and taken again in the same run: neither searches nor a chance.
    collector.h.run({RuleEffect::remove(collector.held(talent)->uid)});
    const int64_t before = engine.state.draw.chances + engine.state.draw.round_spent;
    collector.take(talent);
    EXPECT_TRUE(collector.searches().empty());
    EXPECT_EQ(engine.state.draw.chances + engine.state.draw.round_spent, before);
  }
}

// Facts are told directly, so a row needs neither an item nor an event of its own. T251 gives 80
// at C = 4, and T135's 25 belongs to a travel count of 3, its own plus the two of TRAVEL_TWO. The
// zero rows check the opposite actor or condition.
TEST(ArtifactFinds, GrowthsOnUsesEventsAndStepsFollowTheCounts) {
  struct Case {
    const char* name;
    std::vector<Id> held;
    Id fact;
    Dict data;
    const char* stat;
    double gain;
  };
  const Case cases[] = {
      {"T251 on an own use, C = 4", {Id("T251"), THREE}, GameFact::ITEM_USED, Dict{{"actor_id", PLAYER}},
       "hp_max", 80},
      {"T251 on the enemy's use", {Id("T251")}, GameFact::ITEM_USED, Dict{{"actor_id", ENEMY}}, "hp_max", 0},
      {"T135 after a peaceful event, travel 3", {Id("T135"), TRAVEL_TWO}, GameFact::EVENT_COMPLETED,
       Dict{{"combat", false}}, "hp_max", 25},
      {"T135 after an event with a battle", {Id("T135")}, GameFact::EVENT_COMPLETED, Dict{{"combat", true}},
       "hp_max", 0},
      {"T331 with no free slots: ATK by travel 1", {Id("T331")}, GameFact::ADVANCE_COMPLETED,
       Dict{{"start_free_slots", int64_t{0}}}, "atk", 10},
      {"T331 with no free slots grows no HP", {Id("T331")}, GameFact::ADVANCE_COMPLETED,
       Dict{{"start_free_slots", int64_t{0}}}, "hp_max", 0},
      {"T331 two free slots at C = 4", {Id("T331"), THREE}, GameFact::ADVANCE_COMPLETED,
       Dict{{"start_free_slots", int64_t{2}}}, "hp_max", 80},
      {"T331 two free slots grow no ATK", {Id("T331"), THREE}, GameFact::ADVANCE_COMPLETED,
       Dict{{"start_free_slots", int64_t{2}}}, "atk", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Collector collector(c.held);
    const double before = collector.stat(c.stat);
    collector.tell(c.fact, c.data);
    EXPECT_NEAR(collector.stat(c.stat) - before, c.gain, 1e-9);
  }
}

// The rows sit on either side of the steps and fit 1 + C / 4 slots for T135 and 1 + C / 8 for
// T331, both rounded down: C = 3 gives 1, C = 4 gives 2 and C = 8 gives 3 for the former; C = 7
// gives 1 and C = 8 gives 2 for the latter.
TEST(ArtifactFinds, InventoryTalentsWidenByTheArtifactCount) {
  struct Case {
    const char* name;
    std::vector<Id> held;
    double slots;
  };
  const Case cases[] = {
      {"T135 at C = 3", {Id("T135"), ONE, Id("T130")}, 1},
      {"T135 at C = 4", {Id("T135"), THREE}, 2},
      {"T135 at C = 8", {Id("T135"), SEVEN}, 3},
      {"T331 at C = 7", {Id("T331"), THREE, Id("T130"), Id("T181"), ONE}, 1},
      {"T331 at C = 8", {Id("T331"), SEVEN}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts without talents so that the bare number of slots can be read before the first one is
    // taken.
    Collector collector({});
    const double base = collector.stat("inventory_slots");
    for (Id talent : c.held) collector.take(talent);
    EXPECT_DOUBLE_EQ(collector.stat("inventory_slots") - base, c.slots);
    // Removal takes the slots away.
    collector.h.run({RuleEffect::remove(collector.held(c.held.front())->uid)});
    EXPECT_DOUBLE_EQ(collector.stat("inventory_slots"), base);
  }
}

// The order of the worn items matters for talents that scale the first weapon: with the staff in
// front T133 gives 38% of 100 and ignores the dagger's 40. Talents that scale every item work on
// the sum, as T139 does with 40% of 50 + 20 = 28.
TEST(ArtifactFinds, EquipmentScalingAmplifiesTheMatchedTermsOfWornItems) {
  // The gain each talent brings to a stat over the same worn items without it.
  struct Case {
    const char* name;
    Id talent;
    std::vector<Id> worn;
    const char* stat;
    double gain;
  };
  const Case cases[] = {
      {"T130: every item's armor, 18%", Id("T130"), {MAIL_ID}, "armor", 1.8},
      {"T131: the first weapon's MP, 28%", Id("T131"), {STAFF_ID, MAIL_ID}, "mp_max", 14},
      {"T131 without a weapon", Id("T131"), {MAIL_ID}, "mp_max", 0},
      {"T131: MP growth", Id("T131"), {MAIL_ID}, "mp_max_growth", 6},
      // 18% of the armor's 100 and the 200 HP of the talent's 20 strength.
      {"T132: armor's HP, 18%", Id("T132"), {MAIL_ID, STAFF_ID}, "hp_max", 218},
      {"T132: strength with armor worn", Id("T132"), {MAIL_ID}, "strength", 20},
      {"T132: no strength without armor", Id("T132"), {STAFF_ID}, "strength", 0},
      {"T133: the first weapon's ATK, 38%", Id("T133"), {STAFF_ID, DAGGER_ID}, "atk", 38},
      {"T133: cooldown with two weapons", Id("T133"), {STAFF_ID, DAGGER_ID}, "cooldown_reduction", 0.12},
      {"T133: no cooldown with one", Id("T133"), {STAFF_ID}, "cooldown_reduction", 0},
      {"T133 without a weapon", Id("T133"), {MAIL_ID}, "atk", 0},
      {"T139: every item's MP, 40%", Id("T139"), {STAFF_ID, MAIL_ID}, "mp_max", 28},
      {"T236: every term of the first weapon, 60%", Id("T236"), {STAFF_ID, DAGGER_ID}, "atk", 60},
      {"T236: penetration with a weapon", Id("T236"), {DAGGER_ID}, "physical_penetration_flat", 20},
      {"T236 without a weapon", Id("T236"), {MAIL_ID}, "magical_penetration_flat", 0},
      {"T334: every term of every item, 10 + 1", Id("T334"), {DAGGER_ID, MAIL_ID}, "atk", 440},
      {"T334: the armor's too", Id("T334"), {DAGGER_ID, MAIL_ID}, "hp_max", 1100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Collector collector({}, c.worn);
    // Read with the items already worn, so their own unscaled terms are part of the starting value
    // and the difference is the talent's share alone.
    const double without = collector.stat(c.stat);
    collector.take(c.talent);
    EXPECT_NEAR(collector.stat(c.stat) - without, c.gain, 1e-9);
    // Scaling must leave nothing permanent on the items: without the talent the stat has to be
    // back at the value read before it was taken.
    collector.h.run({RuleEffect::remove(collector.held(c.talent)->uid)});
    EXPECT_NEAR(collector.stat(c.stat), without, 1e-9);
  }
}

// The equipment amplification T334's owner gains from one growth of it.
double amplified(Collector& collector, double amount, Id actor = PLAYER, Id stat = Id("equipment_amplification")) {
  // The reading is the player's amplification even when another actor or another stat grows, so
  // for those calls a result of 0 proves that nothing spilled over.
  const double before = collector.stat("equipment_amplification");
  EffectRef growth = RuleEffect::grow(stat, amount);
  growth->actor_id = actor;
  collector.h.run({growth});
  return collector.stat("equipment_amplification") - before;
}

// T334, THREE and ONE make C = 5, so a unit adds 0.3 + 0.05 x 5 = 0.55 and two add 1.1. A kill
// adds 2 reinforcement, provided the owner is the winner.
TEST(ArtifactFinds, T334GrowsTheAmplificationOnEveryOwnUnitAndOnlyItsOwnKills) {
  struct Case {
    const char* name;
    Id fact;
    Dict data;
    double amplification;
    double reinforcement;
  };
  // C = 5; the roll of 5% on each growth stays below it with this seed.
  const Case cases[] = {
      {"two own units", GameFact::ITEM_CONSUMED, Dict{{"actor_id", PLAYER}, {"quantity", int64_t{2}}}, 1.1, 0},
      {"the enemy's units", GameFact::ITEM_CONSUMED, Dict{{"actor_id", ENEMY}, {"quantity", int64_t{2}}}, 0, 0},
      {"an own kill", GameFact::BATTLE_ENDED, Dict{{"kill", true}, {"winner", PLAYER}}, 0, 2},
      {"a win without a kill", GameFact::BATTLE_ENDED, Dict{{"kill", false}, {"winner", PLAYER}}, 0, 0},
      {"the enemy's kill", GameFact::BATTLE_ENDED, Dict{{"kill", true}, {"winner", ENEMY}}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Collector collector({Id("T334"), THREE, ONE});
    const double before = collector.stat("equipment_amplification");
    collector.tell(c.fact, c.data);
    EXPECT_NEAR(collector.stat("equipment_amplification") - before, c.amplification, 1e-9);
    EXPECT_NEAR(collector.progress(Id("T334"), "reinforcement"), c.reinforcement, 1e-9);
  }
}

// T334 with CERTAIN, THREE and ONE gives C = 100, so the chance of 1% per count reaches 100%. The
// conditions are the owner, the stat and an amount above 0; where one of them fails, not even a
// roll may be drawn.
TEST(ArtifactFinds, T334RollsOnlyOnItsOwnersPositiveAmplificationGrowths) {
  struct Case {
    const char* name;
    Id actor;
    Id stat;
    double amount;
    double gain;
    bool rolled;
  };
  // C = 100 makes the roll certain.
  const Case cases[] = {
      {"0.55 becomes 5.5", PLAYER, Id("equipment_amplification"), 0.55, 5.5, true},
      {"a growth of 0 draws no roll", PLAYER, Id("equipment_amplification"), 0, 0, false},
      {"another stat draws no roll", PLAYER, Id("atk"), 5, 0, false},
      {"the enemy's growth draws no roll", ENEMY, Id("equipment_amplification"), 0.55, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Collector collector({Id("T334"), CERTAIN, THREE, ONE});
    // Taken after the talents are acquired, so the comparison covers the rolls of the one growth
    // that follows.
    const int64_t generator = collector.h.engine().rng.state();
    EXPECT_NEAR(amplified(collector, c.amount, c.actor, c.stat), c.gain, 1e-9);
    EXPECT_EQ(collector.h.engine().rng.state() != generator, c.rolled);
  }
  // Its own growths are tenfold too: (0.3 + 0.05 × 100) × 10 per unit.
  Collector collector({Id("T334"), CERTAIN, THREE, ONE});
  // A growth that T334 makes itself passes through the same tenfold rule, and it does so once: 5.3
  // becomes 53 and is not multiplied again.
  const double before = collector.stat("equipment_amplification");
  collector.tell(GameFact::ITEM_CONSUMED, Dict{{"actor_id", PLAYER}, {"quantity", int64_t{1}}});
  EXPECT_NEAR(collector.stat("equipment_amplification") - before, 53, 1e-9);
}

// The chance of a tenfold growth reads as a percent of the family's count.
TEST(ArtifactFinds, T334WritesItsTenfoldChanceAsAPercent) {
  Collector collector({}, {DAGGER_ID});
  const auto& lines = collector.h.engine().registry.find(Id("T334"))->description_text;
  // Ends the test before the second line is read from a list that may be too short.
  ASSERT_GE(lines.size(), 2u);
  // The same 1% per count gives the 5% chance at C = 5 and the certainty at C = 100 that the
  // growth tests depend on.
  EXPECT_EQ(lines[1], "2. 装备增幅每次提高时，有1%×器物天赋数的几率提高为10倍。");
}

TEST(ArtifactFinds, T334ScalesEveryItemByTenAndTheCountAndItsReinforcement) {
  // Three kills at C = 5 reinforce by 6: an increase of 10 + 5 + 6 = 21 on
  // the dagger's 40 ATK, a checkpoint between two of them round-tripping.
  Collector collector({}, {DAGGER_ID});
  // Read with the dagger worn but before the talents are taken, so its plain 40 ATK is already
  // included and the gain below is 40 x 21 = 840.
  const double without = collector.stat("atk");
  for (Id talent : {Id("T334"), THREE, ONE}) collector.take(talent);
  for (int kill = 0; kill < 3; ++kill) {
    collector.tell(GameFact::BATTLE_ENDED, Dict{{"kill", true}, {"winner", PLAYER}});
    // The checkpoint is checked after the second kill, when the reinforcement stands at 4, and the
    // third kill has to build on that.
    if (kill == 1) {
      EXPECT_TRUE(checkpoint_round_trips(collector.h.engine()));
    }
  }
  EXPECT_NEAR(collector.progress(Id("T334"), "reinforcement"), 6, 1e-9);
  EXPECT_NEAR(collector.stat("atk") - without, 40 * 21, 1e-9);
  collector.h.run({RuleEffect::remove(collector.held(Id("T334"))->uid)});
  EXPECT_NEAR(collector.stat("atk"), without, 1e-9);
}

// T139 feeds on the MP after its own scaling: 50 + 20 = 70 becomes 98 with the 40% increase, 1% of
// it is 0.98, and the fixed 1 brings the growth to 1.98. Using the unscaled 70 would give 1.70.
TEST(ArtifactFinds, T139GrowsIntelligenceByTheEquipmentMpItScales) {
  // 1 + 0.01 x (50 + 20) x 1.4
  Collector collector({Id("T139")}, {STAFF_ID, MAIL_ID});
  const double growth = collector.stat("intelligence_growth");
  // A second player with the same items but no talent supplies the growth to subtract, so whatever
  // the player and the items bring themselves cancels out.
  Collector bare({}, {STAFF_ID, MAIL_ID});
  EXPECT_NEAR(growth - bare.stat("intelligence_growth"), 1 + 0.01 * 70 * 1.4, 1e-9);
}

}  // namespace
}  // namespace wf
