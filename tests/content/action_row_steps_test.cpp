// The kit's pieces for the player's actions, through small rows of the
// test's own: a step's text name apart from its key, parameters that share
// one number, terms of one attack, drains and what a later step reads of
// them, costs computed beside the MP cost, and bounded shares of a maximum.
#include <gtest/gtest.h>

#include <limits>

#include "content/kit/action_row.h"
#include "content/kit/hook_helpers.h"
#include "model/definitions/content_texts.h"
#include "support/content_harness.h"

namespace wf::content {
namespace {

using namespace fixtures::harness;

constexpr ActionRow STEP_ROWS[] = {
    // A heal shown as {value}, two blocks from one number, a drain that gives
    // half back, a blow with a term of its own and a cost of 10 % of the
    // maximum HP beside 5 MP, whose blow also reads the drain.
    {.id = "kit.steps",
     .mp = 5,
     .priced = {.resource = "hp", .amount = stat::HP_MAX * 0.1},
     .features = {"fixed_block"},
     .steps = {recover("hp", num(40)).keyed("healing").shown_as("value"),
               apply("status.action.guard", Who::SELF, "kit_guard",
                     {{"physical_block_flat", num(25), "block"}, {"magical_block_flat", num(25), "block"}}),
               drain("mp", num(30), 0.5).keyed("siphon"),
               attack(DamageType::PHYSICAL,
                      stat::ATK * 1.0 + quantity::PAID_HP * 1.0 + moved("siphon", "失去的MP") * 2.0)
                   .keyed("hit")
                   .never_evaded()
                   .with(flat(stat::PHYSICAL_PENETRATION_FLAT, 9.0))}},
};

const char* const STEP_TEXT =
    "## kit.steps | 试招\n"
    "另耗{cost}的HP。\n"
    "回复{value}，双格挡各{block}，吸取{siphon}。\n"
    "打{hit}，穿透{physical_penetration_flat}。\n";

const ContentTexts& step_texts() {
  static const ContentTexts texts = [] {
    ContentTexts made;
    std::vector<std::string> problems;
    made.parse(STEP_TEXT, "kit_steps.md", problems);
    EXPECT_EQ(problems, std::vector<std::string>{});
    return made;
  }();
  return texts;
}

TEST(ActionRowSteps, TextNamesAndStepsAsTheRowSays) {
  const RowAction made(STEP_ROWS[0], &step_texts());
  EXPECT_EQ(made.validate(), std::vector<std::string>{});
  EXPECT_EQ(made.render_description(), (std::vector<std::string>{"另耗10%HP上限的HP。", "回复40，双格挡各25，吸取30。",
                                                                  "打100%ATK+100%消耗的HP+2×失去的MP，穿透9。"}));
  EXPECT_EQ(made.action_features, std::vector<Id>{Id("fixed_block")});
}

TEST(ActionRowSteps, EachStepActsAsWritten) {
  ContentHarness h;
  h.fixture().content.add(std::make_unique<RowAction>(STEP_ROWS[0], &step_texts()));
  h.loadout = {"kit.steps"};
  h.enemy_stats.set("evade_chance", 1.0);
  h.enemy_stats.set("physical_block_flat", 9);
  h.battle();
  h.engine().state.player().hp = 500;
  h.engine().state.player().mp = 50;
  h.run({RuleEffect::execute_triggered("kit.steps", PLAYER, ENEMY)});
  const Dict paid = h.facts(GameFact::COST_PAID).front()->data.at("paid").as_dict();
  EXPECT_DOUBLE_EQ(paid.at("hp").as_real(), 100);
  EXPECT_DOUBLE_EQ(paid.at("mp").as_real(), 5);
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, "physical_block_flat"), 25);
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, "magical_block_flat"), 25);
  EXPECT_DOUBLE_EQ(h.mp(ENEMY), 70);
  EXPECT_DOUBLE_EQ(h.mp(PLAYER), 50 - 5 + 15);
  const FactRef blow = h.facts(GameFact::ATTACK_RESOLVED).front();
  EXPECT_TRUE(blow->attack().hit());
  EXPECT_DOUBLE_EQ(blow->attack().base(), 100 + 100 + 2 * 30);  // ATK, the HP paid, twice the drain
  EXPECT_DOUBLE_EQ(blow->attack().blocked_flat(), 0);  // the term took the 9 off
}

TEST(ActionRowSteps, BoundedSharesStayWithinOne) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double value, maximum, share;
  };
  for (const Case& c : {Case{50, 200, 0.25}, Case{300, 200, 1}, Case{-5, 200, 0}, Case{50, 0, 0}, Case{50, -1, 0},
                        Case{inf, inf, 0}, Case{nan, inf, 0}, Case{inf, 200, 1}, Case{50, inf, 0}}) {
    SCOPED_TRACE(std::to_string(c.value) + " of " + std::to_string(c.maximum));
    EXPECT_DOUBLE_EQ(bounded_share(c.value, c.maximum), c.share);
  }
}

}  // namespace
}  // namespace wf::content
