// The inventory panel against canned snapshots: slots against the capacity,
// counts, worn marks and dormant items, and the special button as the bronze
// bell, as the rival mirror and inside the rival view, with the bell's pulse
// on the presentation clock.
#include "components/inventory_panel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "components/icon_slot.h"
#include "components/record_fields.h"
#include "session/game_session.h"
#include "side_panel_rig.h"
#include "toolkit/button.h"
#include "toolkit/fit_label.h"
#include "toolkit/grid_container.h"
#include "toolkit/label.h"

namespace wf {
namespace {

using side_panel_testing::HELMET;
using side_panel_testing::item_entry;
using side_panel_testing::side_snapshot;
using side_panel_testing::SidePanelRig;
using side_panel_testing::SWORD;
using side_panel_testing::talent_entry;
using side_panel_testing::TALENTS;
using side_panel_testing::TONIC;
using ::testing::HasSubstr;

constexpr ui::Rect INVENTORY_AT{1256, 456, 328, 428};

struct InventoryTest : ::testing::Test {
  SidePanelRig rig{"side_inventory"};
  // Initialised through rig, which therefore has to be declared first.
  InventoryPanel& panel = rig.add<InventoryPanel>(INVENTORY_AT);

  // Builds a snapshot from the base one, replacing only the capacity within its stats. The three
  // keys set here override the same keys in parts, while other keys pass through.
  static Dict with(Array owned, double capacity, Dict parts = {}) {
    const Dict base = side_snapshot();
    Dict stats = fields::dict(base, "stats");
    stats.set("inventory_slots", capacity);
    parts.set("stats", std::move(stats));
    // The size has to be read before owned is moved away two statements later. It counts every
    // entry, talents included.
    parts.set("inventory", Dict{{"used", int64_t(owned.size())}});
    parts.set("owned", std::move(owned));
    return side_snapshot(parts);
  }
  // The numbers start at 10 and rise by one, so no two swords share an identity.
  static Array swords(int count) {
    Array out;
    for (int i = 0; i < count; ++i) out.push_back(item_entry(SWORD, 10 + i));
    return out;
  }
  // The defaults describe a courtyard that is owned, open and ready, and a test switches off only
  // the flag it is about.
  static Dict courtyard(int64_t cleared, bool owned = true, bool can_open = true, bool ready = true) {
    return Dict{{"bell_owned", owned},
                {"cleared_floor", cleared},
                {"definition_id", side_panel_testing::COURTYARD},
                {"can_open", can_open},
                {"challenge_ready", ready}};
  }
};

TEST_F(InventoryTest, TheCapacitySetsTheSlotsAndTwentyMakeAPage) {
  // Talents are not items.
  rig.feed(panel, with(Array{item_entry(HELMET, 1), talent_entry(TALENTS[0], 2), item_entry(SWORD, 3)}, 6.7));
  // The fraction is dropped: 6.7 gives 6 slots, not 7.
  EXPECT_EQ(panel.capacity(), 6);
  ASSERT_EQ(panel.items().child_count(), 6u);
  // The talent between the two items leaves no gap: the helmet takes slot 0 and the sword slot 1.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(panel.slot(i).texture() != nullptr, i < 2) << i;
  EXPECT_TRUE(panel.slot(5).is_disabled());
  // The 3 agrees with the used figure from with(), which includes the talent, and not with the two
  // items on show.
  EXPECT_EQ(panel.count().text(), "3 / 6");
  EXPECT_FALSE(panel.previous().is_visible());
  EXPECT_FALSE(panel.next().is_visible());

  // Thirty swords against a capacity of 24 still all get a slot: 20 on the first page and 30 - 20
  // = 10 on the second. Had the capacity been the limit, the second page would hold 4.
  rig.feed(panel, with(swords(30), 24));
  EXPECT_EQ(panel.pages(), 2);
  EXPECT_EQ(panel.items().child_count(), 20u);
  EXPECT_TRUE(panel.next().is_visible());
  rig.frame();
  ASSERT_TRUE(rig.click(panel.next()));
  EXPECT_EQ(panel.page(), 1);
  EXPECT_EQ(panel.items().child_count(), 10u);
  EXPECT_TRUE(panel.next().is_disabled());
  EXPECT_FALSE(panel.previous().is_disabled());
  // Fewer items: back to the one page there is.
  rig.feed(panel, with(swords(3), 6));
  // The panel stood on page 1, which no longer exists for three swords in six slots.
  EXPECT_EQ(panel.page(), 0);
  EXPECT_FALSE(panel.next().is_visible());
}

TEST_F(InventoryTest, CountsWornMarksAndDormantItems) {
  rig.feed(panel, with(Array{item_entry(TONIC, 1, 3), item_entry(HELMET, 2, 1, /*equipped=*/true),
                             item_entry(SWORD, 3, 1, false, /*dormant=*/true)},
                       6));
  EXPECT_EQ(panel.slot(0).count().text(), "3");
  EXPECT_FALSE(panel.slot(0).marker().is_visible());
  // A single item shows no number; only the stack of three does.
  EXPECT_EQ(panel.slot(1).count().text(), "");
  EXPECT_TRUE(panel.slot(1).marker().is_visible());
  EXPECT_THAT(panel.slot(1).details_text(), HasSubstr("铁盔"));
  IconSlot& dormant = panel.slot(2);
  EXPECT_EQ(dormant.count().text(), "");
  EXPECT_FALSE(dormant.marker().is_visible());
  EXPECT_EQ(dormant.details_text(), "青锋剑\n灵魂休眠");
  EXPECT_EQ(dormant.art_material.tint.g, 140);
  rig.frame();
  // The result of the click is left unchecked, because what counts is that no modal opens for a
  // dormant item.
  rig.click(dormant);
  EXPECT_FALSE(rig.navigator->has_open_modal());
  ASSERT_TRUE(rig.click(panel.slot(1)));
  ASSERT_TRUE(rig.navigator->has_modal(ScreenNavigator::CONTENT_MODAL));
  // The 2 given to item_entry for the helmet returns here as the uid, which proves that the modal
  // received the clicked item.
  EXPECT_EQ(fields::text(rig.navigator->modals().back()->payload, "uid"), "i00000002");
}

TEST_F(InventoryTest, TheBellOpensTheCourtyardOnlyWhenTheSessionWould) {
  rig.feed(panel, with({}, 6, Dict{{"courtyard", courtyard(0, /*owned=*/false, false, false)}}));
  EXPECT_FALSE(panel.special().is_visible());

  // Owning the bell makes it visible, and can_open alone decides here whether it can be pressed.
  rig.feed(panel, with({}, 6, Dict{{"courtyard", courtyard(3, true, /*can_open=*/false)}}));
  EXPECT_TRUE(panel.special().is_visible());
  EXPECT_EQ(panel.bell_title().text(), "青铜铃铛");
  EXPECT_EQ(panel.courtyard().text(), "未知庭院 3 层");
  EXPECT_EQ(panel.bell().details_text(), "青铜铃铛\n未知庭院 3 层\n每清理一层，获得一次抽取天赋的机会");
  EXPECT_EQ(panel.bell().get_meta("sound_cue"), "journey.bronze_bell");
  EXPECT_TRUE(panel.bell().is_disabled());

  Dict open = with({}, 6, Dict{{"courtyard", courtyard(3)}});
  rig.feed(panel, open);
  EXPECT_FALSE(panel.bell().is_disabled());
  // The argument means busy: true disables the controls, and false hands them back to their own
  // rules.
  panel.availability(true);
  EXPECT_TRUE(panel.bell().is_disabled());
  EXPECT_TRUE(panel.next().is_disabled());
  panel.availability(false);
  rig.frame();
  ASSERT_TRUE(rig.click(panel.bell()));
  // The command is only collected after these frames have run.
  rig.game.run_frames();
  EXPECT_THAT(rig.take_commands(), testing::ElementsAre("courtyard_open"));
}

TEST_F(InventoryTest, OnceTheRivalIsRevealedTheButtonIsTheMirror) {
  rig.feed(panel, with({}, 6, Dict{{"rival_available", true}, {"courtyard", courtyard(2, true, false)}}));
  EXPECT_TRUE(panel.special().is_visible());
  EXPECT_EQ(panel.bell_title().text(), "残镜");
  // The name comes from the session and not from the snapshot, so the expected text is built at
  // run time.
  const std::string caption = "查看" + rig.game.session().rival_name() + "的旅途";
  EXPECT_EQ(panel.courtyard().text(), caption);
  EXPECT_EQ(panel.bell().details_text(), "残镜\n" + caption);
  EXPECT_EQ(panel.bell().get_meta("sound_cue"), "ui.confirm");
  // The courtyard cannot open, the mirror still can.
  EXPECT_FALSE(panel.bell().is_disabled());
  panel.availability(true);
  EXPECT_TRUE(panel.bell().is_disabled());

  // Inside the rival view: the way back, and pages turn though its snapshots are busy.
  panel.payload.set("rival_view", true);
  // Twenty-five swords need two pages, which gives the next button somewhere to go despite the
  // busy flag.
  Dict mirrored = with(swords(25), 24, Dict{{"busy", true}});
  rig.feed(panel, mirrored);
  EXPECT_EQ(panel.courtyard().text(), "返回旅途");
  EXPECT_FALSE(panel.bell().is_disabled());
  EXPECT_FALSE(panel.next().is_disabled());
}

TEST_F(InventoryTest, TheBellPulsesWhileAFloorIsDueOnThePresentationClock) {
  const struct {
    int64_t cleared, steps;
    bool ready, mirror, pulses;
  } cases[] = {{3, 30, true, false, false}, {3, 31, true, false, true},   {17, 0, true, false, true},
               {16, 0, true, false, false}, {3, 31, false, false, false}, {17, 99, true, true, false}};
  // With three floors cleared the pulse begins at 31 steps, not at 30. With 17 cleared it needs no
  // steps at all, while 16 with none stays still. A floor that is not ready, or the mirror in the
  // bell's place, stops it whatever the numbers say.
  for (const auto& c : cases) {
    rig.feed(panel, with({}, 6,
                         Dict{{"completed_steps", c.steps},
                              {"rival_available", c.mirror},
                              {"courtyard", courtyard(c.cleared, true, true, c.ready)}}));
    EXPECT_EQ(panel.pulsing(), c.pulses) << c.cleared << " floors, " << c.steps << " steps";
  }
  rig.feed(panel, with({}, 6, Dict{{"completed_steps", 40}, {"courtyard", courtyard(3)}}));
  ASSERT_TRUE(panel.pulsing());
  EXPECT_EQ(panel.bell_ink(), InventoryPanel::INK_IDLE);
  // One cycle takes 1.5 s: the ink reaches its glow after 0.65 s and is idle again 0.85 s later.
  rig.time.run(0.65);
  EXPECT_EQ(panel.bell_ink(), InventoryPanel::INK_GLOW);
  // A snapshot that keeps it due does not restart it.
  rig.feed(panel, with({}, 6, Dict{{"completed_steps", 41}, {"courtyard", courtyard(3)}}));
  EXPECT_EQ(panel.bell_ink(), InventoryPanel::INK_GLOW);
  rig.time.run(0.85);
  EXPECT_EQ(panel.bell_ink(), InventoryPanel::INK_IDLE);
  // It stands still while the presentation clock is paused, and repeats.
  rig.navigator->presentation_clock().configure(1, /*stopped=*/true);
  rig.time.run(0.4);
  EXPECT_EQ(panel.bell_ink(), InventoryPanel::INK_IDLE);
  rig.navigator->presentation_clock().configure(1, false);
  // The paused 0.4 s did not count. If it had, the cycle would stand at 1.05 s by now, past the
  // glow and on its way back.
  rig.time.run(0.65);
  EXPECT_EQ(panel.bell_ink(), InventoryPanel::INK_GLOW);
  rig.feed(panel,
           with({}, 6, Dict{{"completed_steps", 41}, {"courtyard", courtyard(3, true, false, false)}}));
  EXPECT_FALSE(panel.pulsing());
  // Ending the pulse resets the ink at once, even from full glow.
  EXPECT_EQ(panel.bell_ink(), InventoryPanel::INK_IDLE);
}

}  // namespace
}  // namespace wf
