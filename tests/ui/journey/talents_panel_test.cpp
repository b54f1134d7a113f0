// The talents panel against canned snapshots: slots against the capacity,
// dormant talents, the tag line, paging and the draw button enabled by the
// draw's own answer.
#include "components/talents_panel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "components/icon_slot.h"
#include "components/record_fields.h"
#include "side_panel_rig.h"
#include "toolkit/button.h"
#include "toolkit/grid_container.h"
#include "toolkit/label.h"

namespace wf {
namespace {

using side_panel_testing::side_snapshot;
using side_panel_testing::SidePanelRig;
using side_panel_testing::talent_entry;
using side_panel_testing::TALENTS;
using ::testing::HasSubstr;

constexpr ui::Rect TALENTS_AT{1256, 16, 328, 430};

// The rig comes first because the panel is added through it, and each test gets a fresh pair.
struct TalentsTest : ::testing::Test {
  SidePanelRig rig{"side_talents"};
  TalentsPanel& panel = rig.add<TalentsPanel>(TALENTS_AT);

  // Lays the given stats over the defaults one by one, so that naming "unlimited_talents" alone
  // keeps the usual eight slots and the other values. An empty draw is left out, which keeps the
  // default one with no chances.
  Dict with(Array owned, Dict stats = {}, Dict draw = {}) {
    Dict parts{{"owned", std::move(owned)}};
    const Dict base = side_snapshot();
    Dict all = fields::dict(base, "stats");
    for (const auto& [key, value] : stats) all.set(key, value);
    parts.set("stats", std::move(all));
    if (!draw.empty()) parts.set("draw", std::move(draw));
    return side_snapshot(parts);
  }
  // Repeats the five talents in turn under consecutive uids: with 13, entry 5 is TALENTS[0] again
  // but with uid 6, so duplicates remain separate possessions.
  static Array talents(int count, int first_uid = 1) {
    Array out;
    for (int i = 0; i < count; ++i) out.push_back(talent_entry(TALENTS[i % 5], first_uid + i));
    return out;
  }
};

TEST_F(TalentsTest, ACapacityOfEightWithFiveTalentsFadesTheSlotsBeyondIt) {
  rig.feed(panel, with(talents(5)));
  ASSERT_EQ(panel.talents().child_count(), 12u);
  EXPECT_EQ(panel.pages(), 1);
  // Three kinds of slot share the page: 0 to 4 hold a talent, 5 to 7 are empty but within the
  // capacity and stay at full opacity, and 8 to 11 lie beyond it and fade to 0.4.
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(panel.slot(i).texture() != nullptr, i < 5) << i;
    EXPECT_FLOAT_EQ(panel.slot(i).opacity(), i < 8 ? 1.f : 0.4f) << i;
  }
  EXPECT_EQ(panel.title().text(), "天赋 5 / 8");
  EXPECT_TRUE(panel.next().is_disabled());
  EXPECT_TRUE(panel.previous().is_disabled());
}

TEST_F(TalentsTest, UnlimitedSlotsPageEveryTalentAtFullStrength) {
  rig.feed(panel, with(talents(13), Dict{{"unlimited_talents", 1.0}}));
  // Thirteen talents over twelve slots need a second page.
  EXPECT_EQ(panel.pages(), 2);
  EXPECT_EQ(panel.title().text(), "天赋 13 / ∞");
  for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(panel.slot(i).opacity(), 1.f);
  rig.frame();
  ASSERT_TRUE(rig.click(panel.next()));
  EXPECT_EQ(panel.page, 1);
  ASSERT_EQ(panel.talents().child_count(), 12u);
  EXPECT_NE(panel.slot(0).texture(), nullptr);
  // The second page holds the thirteenth talent alone. Its empty slots do not fade, because
  // without a limit no slot lies beyond the capacity.
  for (int i = 1; i < 12; ++i) {
    EXPECT_EQ(panel.slot(i).texture(), nullptr);
    EXPECT_FLOAT_EQ(panel.slot(i).opacity(), 1.f);
  }
  EXPECT_TRUE(panel.next().is_disabled());
  // Talents lost down to one page: the first page, Next disabled.
  rig.feed(panel, with(talents(3), Dict{{"unlimited_talents", 1.0}}));
  // The panel was on page 1, which no longer exists with three talents, so the refresh has to move
  // it back by itself.
  EXPECT_EQ(panel.page, 0);
  EXPECT_TRUE(panel.next().is_disabled());
  EXPECT_NE(panel.slot(2).texture(), nullptr);
}

TEST_F(TalentsTest, DormantTalentsShowGreyAndCountTowardsNothing) {
  // One plain talent, one dormant, and one that is awake but takes up no slot.
  Array owned{talent_entry(TALENTS[3], 1), talent_entry(TALENTS[4], 2, /*dormant=*/true),
              talent_entry(TALENTS[0], 3, false, /*occupies=*/false)};
  rig.feed(panel, with(owned));
  // Only the first talent counts here: the second is dormant and the third occupies no slot,
  // though its travel tag still counts in the line below.
  EXPECT_EQ(panel.title().text(), "天赋 1 / 8");
  // Magic once (the dormant one's magic and curse are not counted), travel once.
  EXPECT_EQ(panel.tags().text(), "魔法 1 旅行 1");
  IconSlot& dormant = panel.slot(1);
  // The dormancy notice takes the place of the talent's description.
  EXPECT_EQ(dormant.details_text(), "月下七咒\n灵魂休眠");
  EXPECT_EQ(dormant.art_material.tint.r, 140);
  EXPECT_EQ(panel.slot(0).art_material.tint.r, 255);
  EXPECT_THAT(panel.slot(0).details_text(), HasSubstr("星辉"));
  rig.frame();
  // The click's result is left unchecked, because what matters is that no modal opens.
  rig.click(dormant);
  EXPECT_FALSE(rig.navigator->has_open_modal());
  ASSERT_TRUE(rig.click(panel.slot(0)));
  ASSERT_TRUE(rig.navigator->has_modal(ScreenNavigator::CONTENT_MODAL));
  // The uid rather than the id is compared, as the same talent may be owned more than once.
  EXPECT_EQ(fields::text(rig.navigator->modals().back()->payload, "uid"), "i00000001");
}

// Sorts by count and keeps the incoming order among equals: magic and travel with 2 each lead,
// then luck, met before trade, takes the third place. The ellipsis stands for the tag left out,
// and a tag without a label shows its own id.
TEST(TalentTagLine, TheThreeMostCountedTagsLeadInTheOrderFirstMet) {
  using Counts = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(TalentsPanel::tag_line({}), "");
  EXPECT_EQ(TalentsPanel::tag_line(Counts{{"luck", 1}, {"magic", 2}, {"trade", 1}, {"travel", 2}}),
            "魔法 2 旅行 2 幸运 1 …");
  EXPECT_EQ(TalentsPanel::tag_line(Counts{{"luck", 1}, {"foreign", 3}}), "foreign 3 幸运 1");
}

TEST_F(TalentsTest, TheDrawButtonFollowsTheDrawsOwnAnswerAndTheBusyState) {
  rig.feed(panel, with(talents(2), {}, Dict{{"candidates", Array{}}, {"chances", 0}, {"can_open", false}}));
  EXPECT_EQ(panel.draw_count().text(), "抽取天赋 ×0");
  EXPECT_TRUE(panel.draw_button().is_disabled());

  // A draw already laid out changes the caption to one for continuing, and the two chances left
  // are not shown in it.
  const Dict open_draw{{"candidates", Array{TALENTS[1]}}, {"chances", 2}, {"can_open", true}};
  rig.feed(panel, with(talents(2), {}, open_draw));
  EXPECT_EQ(panel.draw_count().text(), "继续选天赋");
  rig.feed(panel, with(talents(2), {}, Dict{{"candidates", Array{}}, {"chances", 3}, {"can_open", true}}));
  EXPECT_EQ(panel.draw_count().text(), "抽取天赋 ×3");
  EXPECT_FALSE(panel.draw_button().is_disabled());

  // A busy change alone: the button follows, nothing else renders.
  const ui::Node* first = panel.talents().child(0);
  panel.availability(true);
  EXPECT_TRUE(panel.draw_button().is_disabled());
  EXPECT_EQ(panel.talents().child(0), first);
  rig.frame();
  rig.click(panel.draw_button());
  // Taking the commands also empties the record, so the check at the end sees only what was sent
  // after this point.
  EXPECT_TRUE(rig.take_commands().empty());
  // Slots still open while busy, as in a replay.
  ASSERT_TRUE(rig.click(panel.slot(1)));
  EXPECT_TRUE(rig.navigator->has_modal(ScreenNavigator::CONTENT_MODAL));
  rig.navigator->close_modal();
  rig.frame();

  panel.availability(false);
  ASSERT_TRUE(rig.click(panel.draw_button()));
  // The engine gets its frames before the record is read, as the command is noted by the rig's
  // handler and not by the click.
  rig.game.run_frames();
  EXPECT_THAT(rig.take_commands(), testing::ElementsAre("draw"));
}

// A greyed draw says why: busy, nothing in hand to draw with, nothing left
// to draw, or a battle or its spoils in the way.
TEST(TalentDrawRefusal, AGreyedDrawSaysWhyItCannotOpen) {
  struct Case {
    bool busy;
    Dict draw;
    const char* why;
  };
  // The cases also fix which reason wins. Being busy outranks a draw that could open, and
  // candidates already laid out mean that having no chances is not the reason given, so the last
  // case names the battle or its spoils. An empty text means the draw is not refused.
  const Case cases[] = {
      {false, Dict{{"candidates", Array{}}, {"chances", 2}, {"available_count", 5}, {"can_open", true}}, ""},
      {true, Dict{{"candidates", Array{}}, {"chances", 2}, {"available_count", 5}, {"can_open", true}},
       "请等待操作结算完成"},
      {false, Dict{{"candidates", Array{}}, {"chances", 0}, {"available_count", 5}, {"can_open", false}},
       "没有抽卡机会：每次升级得一次"},
      {false, Dict{{"candidates", Array{}}, {"chances", 2}, {"available_count", 0}, {"can_open", false}},
       "已没有可抽取的天赋"},
      {false, Dict{{"candidates", Array{}}, {"chances", 2}, {"available_count", 5}, {"can_open", false}},
       "请先结束眼下的战斗或领取战利品"},
      {false, Dict{{"candidates", Array{TALENTS[1]}}, {"chances", 0}, {"available_count", 5}, {"can_open", false}},
       "请先结束眼下的战斗或领取战利品"},
  };
  for (const Case& c : cases) {
    // The refusal is worked out from these two keys alone, so no rig or panel is needed.
    const Dict snapshot{{"busy", c.busy}, {"draw", c.draw}};
    EXPECT_EQ(TalentsPanel::draw_refusal(snapshot), c.why) << c.why;
  }
}

}  // namespace
}  // namespace wf
