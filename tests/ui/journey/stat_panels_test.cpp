// The attributes panel and the stat list against canned snapshots: what a
// point of each attribute yields, the combat values in their units, and the
// paging of every labelled stat in the attributes modal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "components/attributes_panel.h"
#include "components/record_fields.h"
#include "components/side_panel_kit.h"
#include "components/stat_card.h"
#include "components/stat_list_panel.h"
#include "session/game_session.h"
#include "shell/panel_modal.h"
#include "side_panel_rig.h"
#include "toolkit/box_container.h"
#include "toolkit/button.h"
#include "toolkit/fit_label.h"
#include "toolkit/grid_container.h"
#include "toolkit/label.h"

namespace wf {
namespace {

using side_panel_testing::side_snapshot;
using side_panel_testing::SidePanelRig;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

// The page count rounds up and never falls below one: 16 items by 16 fill one page, 17 need a
// second, and no items, or a page size of zero, still give one.
TEST(SidePanelPaging, EveryListHasAtLeastOnePage) {
  const struct {
    size_t items, page_size;
    int pages;
  } cases[] = {{0, 16, 1}, {1, 16, 1}, {16, 16, 1}, {17, 16, 2}, {40, 16, 3}, {30, 20, 2}, {0, 0, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(side_panels::page_count(c.items, c.page_size), c.pages) << c.items << " by " << c.page_size;
  // Pages count from zero, so with two pages the last is 1: page 5 comes back as 1 and page -1 as
  // 0.
  EXPECT_EQ(side_panels::clamp_page(5, 2), 1);
  EXPECT_EQ(side_panels::clamp_page(-1, 2), 0);
}

// A ratio is shown times one hundred with a percent sign, so 0.0125 reads "+1.25%". Trailing zeros
// are dropped, as in "+2", and a yield too small for three decimals, such as 0.0004, reads "+0".
TEST(AttributeYields, APointsYieldReadsWithAtMostThreeDecimals) {
  const struct {
    double per_point;
    bool ratio;
    const char* text;
  } cases[] = {{0.02, true, "+2%"},  {0.1, false, "+0.1"},     {2.0, false, "+2"},
               {0.5, false, "+0.5"}, {0.0125, true, "+1.25%"}, {1.0 / 3, false, "+0.333"},
               {0.0004, false, "+0"}};
  for (const auto& c : cases) EXPECT_EQ(attribute_yield_text(c.per_point, c.ratio), c.text) << c.per_point;
}

// The rig is declared before the panel because the panel's initializer calls it. The reference
// stays good for the whole test, as the rig's canvas owns the panel until the rig is destroyed.
struct AttributesTest : ::testing::Test {
  SidePanelRig rig{"side_attributes"};
  AttributesPanel& panel = rig.add<AttributesPanel>({16, 316, 328, 250});

  // The cast is unchecked and relies on the primary container holding nothing but stat cards.
  StatCard& card(size_t index) { return *static_cast<StatCard*>(panel.primary().child(index)); }
  // Finds the value by its node name, "Amount_" followed by the stat's id. The stat must have a
  // row in this panel, since the result is used directly.
  std::string value_of(const char* stat) {
    return dynamic_cast<ui::FitLabel*>(panel.values().find(std::string("Amount_") + stat))->text();
  }
};

TEST_F(AttributesTest, CardsTellWhatAPointYieldsAndTheCombatValuesShowInTheirUnits) {
  rig.feed(panel, side_snapshot());
  ASSERT_EQ(panel.primary().child_count(), 3u);
  // The expected names come from the session's own labels, so rewording a label does not break the
  // test.
  const Dict labels = rig.game.session().stat_labels();
  const std::string atk = fields::text(labels, "atk");
  EXPECT_EQ(card(0).caption().text(), fields::text(labels, "strength"));
  EXPECT_EQ(card(0).amount().text(), "6");
  // Strength is the scribe's primary attribute: two attack a point; the others half.
  EXPECT_THAT(card(0).details(), HasSubstr("\n" + atk + "+2\n"));
  EXPECT_THAT(card(1).details(), HasSubstr("\n" + atk + "+0.5"));
  EXPECT_THAT(card(2).details(), HasSubstr("\n" + atk + "+0.5"));
  EXPECT_THAT(card(0).details(), testing::StartsWith("每点" + fields::text(labels, "strength") + "提供："));
  // Agility, the second card, closes with the critical damage line, and the two checks after it
  // keep that line off the strength and intelligence cards.
  EXPECT_THAT(card(1).details(), EndsWith("\n提高暴击伤害"));
  EXPECT_THAT(card(0).details(), Not(HasSubstr("暴击伤害")));
  EXPECT_THAT(card(2).details(), Not(HasSubstr("提高暴击伤害")));
  // The same snapshot gives both forms: the chance of 0.08 reads as a percentage, while the attack
  // of 14.0 reads as a plain number without decimals.
  EXPECT_EQ(value_of("crit_chance"), "8%");
  EXPECT_EQ(value_of("atk"), "14");
  EXPECT_EQ(panel.values().child_count(), 10u);
}

// Late in a journey the attributes reach four digits and more: the figures
// shrink to their cards, and the last card stays clear of 更多.
TEST_F(AttributesTest, LargeAttributesStayInsideTheirCardsClearOfMore) {
  // The steps go from four digits to thirteen, all three attributes at once, so that each card has
  // to cope with the longest figure.
  for (const double amount : {1746.0, 123456.0, 1e12}) {
    Dict snapshot = side_snapshot();
    Dict stats = fields::dict(snapshot, "stats");
    for (const char* stat : {"strength", "agility", "intelligence"}) stats.set(stat, amount);
    snapshot.set("stats", stats);
    rig.feed(panel, snapshot);
    rig.frame();
    const ui::Rect last = card(2).global_rect();
    // The last card's right edge may touch the left edge of the button but not pass it.
    EXPECT_LE(last.x + last.w, panel.more().global_rect().x) << amount;
    for (size_t i = 0; i < 3; ++i) {
      // Only the right edges are compared, which is the side a figure that is too long would run
      // over.
      const ui::Rect figure = card(i).amount().global_rect(), frame = card(i).global_rect();
      EXPECT_LE(figure.x + figure.w, frame.x + frame.w) << amount << " in card " << i;
    }
  }
}

TEST_F(AttributesTest, MoreOpensTheStatListEvenWhileACommandResolvesAndItPagesByItsLabels) {
  Dict snapshot = side_snapshot();
  // With the session busy the button must still work, because the list only shows values and sends
  // no command.
  snapshot.set("busy", true);
  Dict stats = fields::dict(snapshot, "stats");
  stats.set("unlimited_talents", 1.0);
  snapshot.set("stats", stats);
  rig.feed(panel, snapshot);
  rig.frame();
  ASSERT_TRUE(rig.click(panel.more()));
  ASSERT_TRUE(rig.navigator->has_modal(AttributesPanel::ATTRIBUTES_MODAL));
  auto* modal = dynamic_cast<PanelModal*>(rig.navigator->modals().back());
  ASSERT_NE(modal, nullptr);
  auto* list = dynamic_cast<StatListPanel*>(modal->panel_body());
  ASSERT_NE(list, nullptr);
  // The modal's body follows the session's own snapshots; this one is handed over.
  list->apply_refresh(snapshot);
  const size_t labels = rig.game.session().stat_labels().size();
  // Adding 15 before dividing by 16 rounds up: 32 labels give 47 / 16 = 2 pages and 33 give 48 /
  // 16 = 3.
  const int pages = int((labels + 15) / 16);
  ASSERT_GE(pages, 2);
  EXPECT_EQ(list->page_label().text(), "1 / " + std::to_string(pages));
  // A full page holds 16 stats with two nodes each, hence 32 children.
  EXPECT_EQ(list->stats().child_count(), 32u);
  EXPECT_TRUE(list->previous().is_disabled());
  EXPECT_FALSE(list->next().is_disabled());
  // Starts at 1 because the first page is already showing, so two pages take one click. The frame
  // comes before each click so that the click meets the page as last rendered.
  for (int i = 1; i < pages; ++i) {
    rig.frame();
    ASSERT_TRUE(rig.click(list->next()));
  }
  EXPECT_EQ(list->page, pages - 1);
  // The last page holds what the full pages before it leave over: with 40 labels on three pages,
  // 40 - 32 = 8 stats and so 16 nodes.
  EXPECT_EQ(list->stats().child_count(), 2 * (labels - size_t(pages - 1) * 16));
  EXPECT_TRUE(list->next().is_disabled());
  // Past the end is the last page.
  list->page = 99;
  list->apply_refresh(snapshot);
  EXPECT_EQ(list->page, pages - 1);

  // "talent_slots" shows as unlimited.
  for (list->page = 0; list->page < pages; ++list->page) {
    // Only the current page's rows exist as nodes, so each page is rendered in turn until the row
    // turns up. Which page holds it depends on the order of the labels, which this test does not
    // fix.
    list->render();
    if (auto* amount = dynamic_cast<ui::Label*>(list->stats().find("Amount_talent_slots"))) {
      EXPECT_EQ(amount->text(), "∞");
      return;
    }
  }
  // Reached only when no page had the row, since finding it returns from the test.
  ADD_FAILURE() << "no talent_slots row";
}

TEST_F(AttributesTest, TheStatListWritesWhatEachValueMeans) {
  Dict snapshot = side_snapshot();
  snapshot.set("next_level", 100);  // what the experience bar shows against
  Dict stats = fields::dict(snapshot, "stats");
  stats.set("unlimited_mp", 1.0);
  stats.set("hp_regeneration", 0.44);
  stats.set("strength_growth", 1.5);
  stats.set("action_power", 1.5);
  stats.set("damage_reduction_power", 1.25);
  stats.set("gold_income", 5.0);
  stats.set("shield_damage", 3.0);
  snapshot.set("stats", stats);
  // The scaling stats on a base of 1: a share, a flat part beside it, a
  // fixed value; the requirement stays as the bar has it.
  snapshot.set("stat_rates", Dict{{"experience", 1.5},
                                  {"growth_reward", 1.0},
                                  {"gold_income", 6.25},
                                  {"hp_cost", 0.0},
                                  {"shield_damage", 3.0},
                                  {"sale_price", 1.125},
                                  {"experience_requirement", 1.0}});
  // Placed directly on the canvas instead of in the modal, so the pages can be set and rendered by
  // hand.
  StatListPanel& list = rig.add<StatListPanel>({0, 0, 660, 660});
  rig.feed(list, snapshot);
  std::map<std::string, std::string> shown;
  // Twelve pages of 16 leave room for 192 stats. The surplus turns show the last page again and
  // write the same texts to the same keys, so they do no harm.
  for (int page = 0; page < 12; ++page) {  // past the last page is the last page
    list.page = page;
    list.render();
    // Keeps just the value nodes: rfind with position 0 tests whether the name begins with
    // "Amount_", and substr(7) cuts off those seven characters to leave the stat's id.
    for (size_t i = 0; i < list.stats().child_count(); ++i)
      if (auto* amount = dynamic_cast<ui::Label*>(list.stats().child(i));
          amount && amount->name().rfind("Amount_", 0) == 0)
        shown[amount->name().substr(7)] = amount->text();
  }
  // "gold_income" has a rate of 6.25 that includes its flat 5, so the share is 6.25 - 5 = 1.25 and
  // the text "125% +5". "shield_damage" reads "3" as a fixed value, not 300%. The flags missing
  // from the snapshot read as no, and the requirement shows the snapshot's "next_level".
  const std::pair<const char*, const char*> expected[] = {{"unlimited_mp", "是"},
                                                          {"shield_disabled", "否"},
                                                          {"unlimited_talents", "否"},
                                                          {"sell_anywhere", "否"},
                                                          {"hp_regeneration", "0.44"},
                                                          {"strength_growth", "1.5"},
                                                          {"action_power", "1.5"},
                                                          {"damage_reduction_power", "1.25"},
                                                          {"experience_requirement", "100"},
                                                          {"experience", "150%"},
                                                          {"growth_reward", "100%"},
                                                          {"gold_income", "125% +5"},
                                                          {"hp_cost", "0%"},
                                                          {"shield_damage", "3"},
                                                          {"sale_price", "112.5%"},
                                                          {"atk", "14"}};
  // Indexing the map gives an empty string for a stat that was never shown, so a missing row fails
  // as a mismatch under the stat's name.
  for (const auto& [stat, text] : expected) EXPECT_EQ(shown[stat], text) << stat;
}

}  // namespace
}  // namespace wf
