// The roadside rows of the kit on a small event of the test's own (the
// wagon's manuscript, texts written here): what a row or its text gets wrong
// stops the catalog load with the entry's file and line, and the effects no
// event of the first chapters grants do what their names say.
#include "content/kit/roadside_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/roadside/roadside_visit.h"
#include "model/contexts/world_context.h"
#include "model/definitions/content_texts.h"
#include "model/records/query.h"

namespace wf::fixtures {
namespace {

using namespace content;

// The outcomes' order matters to the tests: the unwritten case keeps entries 0 and 2 and replaces
// the middle one. option_1 goes to ev_wagon_res_a1 when its luck check passes and to
// ev_wagon_res_a2 when it fails; option_2 has no check and costs 10 gold.
constexpr RoadsideRow SAMPLE = {
    .id = "event.test.roadside",
    .manuscript = "chapter_01/wagon.md",
    .location = "idle_s1_road",
    .entry = "ev_wagon_p1",
    .options = {{.key = "option_1",
                 .icon = "search",
                 .next = "ev_wagon_res_a1",
                 .failed = "ev_wagon_res_a2",
                 .check = luck(50)},
                {.key = "option_2", .icon = "take_pouch", .next = "ev_wagon_res_b", .gold = 10}},
    .outcomes = {
        {"ev_wagon_res_a1", {balance_hp_mp(), fill_mp(), levels(-1)}},
        {"ev_wagon_res_a2", {lose_hp(10)}},
        {"ev_wagon_res_b",
         {lose_random_equipment(), grow(increase(stat::ATK, 0.10, pool::ATTRIBUTE).when(scope::PHYSICAL))},
         true,
         // twice what the option cost, back
         [](const WorldContext& c) {
           // The payment may hold no gold entry, in which case the page gives 0. With option_2's
           // cost of 10 it gives 2 * 10 = 20.
           const Value* paid = c.event_payment.find("gold");
           return EffectList{RuleEffect::gold(paid ? 2 * paid->as_real() : 0.0, false)};
         }}}};

constexpr const char* SAMPLE_TEXT = R"(## event.test.roadside | 测试马车
option_1：翻找
option_2：离开
ev_wagon_res_a1：HP与MP按比例拉平，MP回满，等级降低{levels}级。
ev_wagon_res_a2：失去相当于HP上限{hp_loss}的HP。
ev_wagon_res_b：失去一件装备；物理伤害时ATK永久提高{atk}。
)";

// Members are destroyed in reverse order, so the definition goes before the texts it was made
// from.
struct Made {
  ContentTexts texts;
  std::unique_ptr<ContentDefinition> definition;
  std::vector<std::string> problems;
};

// Parsing must succeed for every text passed in, the broken ones included: what is wrong between
// row and text has to come out of validate(), whose findings are kept for the caller to compare.
Made make(const RoadsideRow& row, const std::string& text) {
  Made made;
  std::vector<std::string> read;
  made.texts.parse(text, "t.md", read);
  EXPECT_EQ(read, std::vector<std::string>{});
  made.definition = DefinitionTable::make_row<RowRoadsideEvent>(row, &made.texts);
  made.problems = made.definition->validate();
  return made;
}

// Changes the first occurrence only. When the text is not found the expectation fails and
// std::string::replace then throws on npos, so a case never runs on an unchanged text.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

TEST(RoadsideRows, ASoundRowAndItsTextMakeTheEvent) {
  const Made made = make(SAMPLE, SAMPLE_TEXT);
  EXPECT_EQ(made.problems, std::vector<std::string>{});
  const auto& event = static_cast<const RowRoadsideEvent&>(*made.definition);
  EXPECT_EQ(event.display_name, "测试马车");
  // The row's levels(-1) reads as 1 in the note, because the sentence itself already says the
  // level is lowered.
  EXPECT_EQ(event.outcome_notes.at(Id("ev_wagon_res_a1")), "HP与MP按比例拉平，MP回满，等级降低1级。");
  EXPECT_EQ(event.outcome_notes.at(Id("ev_wagon_res_b")), "失去一件装备；物理伤害时ATK永久提高10%。");
  EXPECT_EQ(event.find_node(Id("ev_wagon_p1"))->choices[1]->text, "离开");
}

TEST(RoadsideRows, WhatTheRowOrItsTextGetsWrongIsReported) {
  struct Case {
    const char* what;
    std::string text;
    const char* problem;
  };
  RoadsideRow misplaced = SAMPLE;
  // This page is in the manuscript and has its outcome, but is not the first page, so only the
  // entry is wrong.
  misplaced.entry = "ev_wagon_res_b";
  RoadsideRow unwritten = SAMPLE;
  // No manuscript page has the id ev_wagon_res_c. The note of the outcome it replaces is cut from
  // the text below, which leaves the missing node as the single problem.
  unwritten.outcomes = {SAMPLE.outcomes[0], {"ev_wagon_res_c", {}, false}, SAMPLE.outcomes[2]};
  const std::string text = SAMPLE_TEXT;
  const Case cases[] = {
      {"a missing note", replaced(text, "ev_wagon_res_a2：失去相当于HP上限{hp_loss}的HP。\n", ""),
       "t.md:1: event.test.roadside has no outcome note for ev_wagon_res_a2"},
      {"a missing label", replaced(text, "option_2：离开\n", ""),
       "t.md:1: event.test.roadside has no label for option_2"},
      {"a stray key", text + "option_3：多余\n",
       "t.md:7: event.test.roadside has no option or noted page option_3"},
      {"a line without a key", text + "没有键的一行\n",
       "t.md:7: a line of event.test.roadside without its option or page key"},
      {"a number the row does not show", replaced(text, "{hp_loss}", "10%"),
       "t.md:5: a number written in the text of event.test.roadside; bind it from the row"},
      {"a placeholder the row does not bind", replaced(text, "{levels}", "{level}"),
       "t.md:4: {level} is not bound by the row of event.test.roadside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Made made = make(SAMPLE, c.text);
    // The expected problem only has to be among those reported, while the two faulty rows below
    // are compared with their whole list.
    EXPECT_NE(std::find(made.problems.begin(), made.problems.end(), c.problem), made.problems.end())
        << ::testing::PrintToString(made.problems);
  }
  EXPECT_EQ(make(misplaced, text).problems,
            std::vector<std::string>{
                "Roadside entry page is not the manuscript's first: event.test.roadside / ev_wagon_res_b"});
  EXPECT_EQ(
      make(unwritten, replaced(text, "ev_wagon_res_a2：失去相当于HP上限{hp_loss}的HP。\n", "")).problems,
      std::vector<std::string>{"Missing event node: event.test.roadside / ev_wagon_res_c"});
}

// The effects no event of the first chapters grants, on the road.
struct SampleRoad {
  SampleRoad() {
    visit.h.player_stats = {
        {"hp_max", 1000}, {"mp_max", 300}, {"atk", 100}, {"inventory_slots", 10}, {"equipment_slots", 4}};
    // Has to happen before open(), which looks the event up by its id. The definition moves out of
    // the sample; its texts stay behind.
    visit.h.fixture().content.add(std::move(sample.definition));
  }
  // Declared before the visit so that it is destroyed after it: the visit's content holds the
  // definition made from these texts.
  Made sample = make(SAMPLE, SAMPLE_TEXT);
  RoadsideVisit visit;
};

TEST(RoadsideRows, BalanceFillAndALostLevel) {
  SampleRoad road;
  // Luck adds to the check's 50 points and the chance stops at 100, so option_1 is certain to
  // pass.
  road.visit.h.player_stats.set("luck", 100);
  GameEngine& engine = road.visit.open("event.test.roadside");
  ActorState& player = engine.state.player();
  // Set after open(), which starts the run and so creates this state.
  player.hp = 900;
  player.mp = 100;
  engine.state.level = 3;
  engine.state.experience = 10;
  ASSERT_EQ(road.visit.choose("option_1"), Err::OK);
  ASSERT_EQ(road.visit.page(), Id("ev_wagon_res_a1"));
  // Both at (900 + 100) / 1300 of their maxima, then mp filled.
  EXPECT_NEAR(road.visit.h.hp(PLAYER), 1000.0 * 1000 / 1300, 1e-6);
  // Shows the order of the effects too: filling mp first would balance (900 + 300) / 1300 and
  // leave mp at about 277.
  EXPECT_DOUBLE_EQ(road.visit.h.mp(PLAYER), 300);
  EXPECT_EQ(engine.state.level, 2);
  // The 10 experience gathered towards the next level goes with the lost level.
  EXPECT_DOUBLE_EQ(engine.state.experience, 0);
}

TEST(RoadsideRows, ALostEquipmentItemAScopedIncreaseAndWhatThePaymentGives) {
  SampleRoad road;
  GameEngine& engine = road.visit.open("event.test.roadside");
  engine.state.player().gold = 15;
  // The only item this test equips, so the random loss is expected to fall on it.
  const std::string sword = road.visit.h.equip("item.roadside.ruby_greatsword");
  const double atk = road.visit.stat("atk");
  ASSERT_EQ(road.visit.choose("option_2"), Err::OK);
  ASSERT_EQ(road.visit.page(), Id("ev_wagon_res_b"));
  const InstanceRef lost = engine.state.find_instance(sword);
  // The lost item may be gone altogether or still be found somewhere other than among the owned
  // ones.
  EXPECT_TRUE(lost == nullptr || lost->location != ContentInstance::Location::OWNED);
  // Read after the permanent increase, yet without it: the increase is scoped to physical damage,
  // and this query names no damage type.
  const double unequipped = road.visit.stat("atk");  // without the sword's ATK
  EXPECT_LT(unequipped, atk);
  const StatSheet& stats = engine.state.player().stats;
  EXPECT_NEAR(stats.snapshot(Query{{"damage_type", "physical"}}).get("atk"), unequipped * 1.1, 1e-9);
  EXPECT_NEAR(stats.snapshot(Query{{"damage_type", "magical"}}).get("atk"), unequipped, 1e-9);
  // The page's gold is worked out after the option is paid: 15 - 10 leaves 5, and twice the
  // payment makes 25.
  EXPECT_DOUBLE_EQ(engine.state.gold(), 15 - 10 + 20);
}

}  // namespace
}  // namespace wf::fixtures
