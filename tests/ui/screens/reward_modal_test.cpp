/*
 * Checks the reward modal from offer to closing: paging, claiming by a held press, claim all,
 * leave, and the notice that tells what was taken. offer() puts rewards into the engine state and
 * the flow opens the modal; carry() fills the inventory beforehand where space matters. hold()
 * plays a whole press with real pointer events and then runs the frames that carry out a claim.
 * Since claims and closing change which modal is on top, panel() looks the body up anew each time
 * and gives null once it has gone.
 */
#include "modals/reward_modal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/icon_slot.h"
#include "components/record_fields.h"
#include "engine/game_engine.h"
#include "modals/page_bar.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/equipment_definition.h"
#include "run/pending_reward.h"
#include "screens_rig.h"
#include "session/game_session.h"
#include "shell/touch_interaction.h"
#include "shell/ui_screen.h"
#include "toolkit/button.h"
#include "toolkit/grid_container.h"
#include "toolkit/input_event.h"
#include "toolkit/label.h"

namespace wf {
namespace {

using screens_testing::ScreensRig;
using ::testing::EndsWith;
using ::testing::HasSubstr;

// A blade takes a slot of its own; a herb stacks; an elixir is drunk on claim.
void reward_content(fixtures::SessionRig& game) {
  auto& blade = game.f.content.define<EquipmentDefinition>(Id("item.reward.blade"));
  blade.display_name = "短刃";
  // Each blade fills a slot, so the number carried sets exactly how full the inventory is.
  blade.stackable = false;
  game.f.content.define<ConsumableDefinition>(Id("item.reward.herb")).display_name = "草药";
  auto& elixir = game.f.content.define<ConsumableDefinition>(Id("item.reward.elixir"));
  elixir.display_name = "灵药";
  elixir.use_on_claim = true;
}

struct RewardSheet : ::testing::Test {
  ScreensRig rig{"reward_modal", reward_content};
  GameSession* session = nullptr;

  void SetUp() override {
    rig.start_journey();
    session = &rig.game.session();
    // Six slots in all, as the count "6 / 6" shows; six blades fill them.
    rig.game.settle_bare(
        [](GameEngine& engine) { engine.state.player().stats.grow(Id("inventory_slots"), 6); });
  }
  // Rewards offered as the rules leave them, settled; the flow opens the modal.
  void offer(const std::vector<const char*>& items) {
    // Adds to the rewards already waiting instead of replacing them, so a second call can extend
    // an open modal.
    rig.game.settle_bare([items](GameEngine& engine) {
      for (const char* item : items) {
        PendingReward reward;
        // Every reward gets its own uid, even when several offer the same item.
        reward.uid = engine.state.next_uid();
        reward.item_id = Id(item);
        engine.state.rewards.push_back(std::move(reward));
      }
    });
    rig.frame(2);
  }
  // Gives the player that many separate instances, each entered in the item order as well as among
  // the instances.
  void carry(const char* item, int count) {
    rig.game.settle_bare([item, count](GameEngine& engine) {
      for (int i = 0; i < count; ++i) {
        auto made = engine.state.make_numbered(Id(item), Id("player"));
        engine.state.item_order.push_back(made->uid);
        engine.state.instances.push_back(made);
      }
    });
    rig.frame();
  }
  // Null when there is no modal or when another kind, such as the closing notice, is on top.
  RewardPanel* panel() const {
    UIScreen* top = rig.top_modal();
    return top ? dynamic_cast<RewardPanel*>(top->find("Center/Body")) : nullptr;
  }
  size_t waiting() { return session->engine()->state.rewards.size(); }
  // A mouse press held on the slot for that long, moved by `drift` before the release.
  void hold(const IconSlot& slot, double seconds, float drift = 0) {
    // Brings the layout up to date first, since the press is aimed at the slot's rectangle on
    // screen.
    rig.frame();
    const ui::Rect r = slot.global_rect();
    const ui::Vec2 at{r.x + r.w / 2, r.y + r.h / 2};
    auto send = [this](ui::InputEvent::Kind kind, ui::Vec2 point) {
      ui::InputEvent event;
      event.kind = kind;
      event.device = ui::InputEvent::MOUSE_DEVICE;
      // A motion event carries no button of its own; the press and the release name the left one.
      event.button = kind == ui::InputEvent::Kind::POINTER_MOTION ? 0 : SDL_BUTTON_LEFT;
      event.position = event.window_position = point;
      rig.window.loop->input().dispatch(event);
    };
    send(ui::InputEvent::Kind::POINTER_PRESS, at);
    // The move comes before the wait, so the pointer spends the whole time away from where it was
    // pressed.
    if (drift > 0) send(ui::InputEvent::Kind::POINTER_MOTION, {at.x + drift, at.y});
    rig.wait(seconds);
    send(ui::InputEvent::Kind::POINTER_RELEASE, {at.x + drift, at.y});
    // Runs the claim the hold may have sent, then gives the modal frames to redraw or close.
    rig.game.run_frames();
    rig.frame(2);
  }
};

TEST_F(RewardSheet, PagesTheRewardsEightATimeAndClampsWhenAPageEmpties) {
  // Eight rewards of one stackable item still take eight places: rewards are not merged in this
  // grid.
  offer({"item.reward.herb", "item.reward.herb", "item.reward.herb", "item.reward.herb", "item.reward.herb",
         "item.reward.herb", "item.reward.herb", "item.reward.herb"});
  ASSERT_NE(panel(), nullptr);
  EXPECT_FALSE(panel()->navigation_bar().is_visible()) << "eight fit one page";
  // A ninth reward arrives while the modal is open; it goes alone to the second page.
  offer({"item.reward.blade"});
  EXPECT_TRUE(panel()->navigation_bar().is_visible());
  EXPECT_EQ(panel()->navigation_bar().label().text(), "1 / 2");
  rig.click(panel()->navigation_bar().next());
  ASSERT_EQ(panel()->reward_slots().size(), 1u);
  EXPECT_EQ(dynamic_cast<ui::Label*>(panel()->rewards().children()[0]->find("Name"))->text(), "短刃 ×1");

  // The only reward of the last page claimed: back on the page that is left.
  hold(*panel()->reward_slots()[0], TouchInteraction::HOLD_SECONDS);
  EXPECT_EQ(waiting(), 8u);
  ASSERT_NE(panel(), nullptr);
  // Page 1 no longer exists with eight rewards left, so the index must fall back to 0.
  EXPECT_EQ(panel()->page(), 0);
  EXPECT_FALSE(panel()->navigation_bar().is_visible());
  EXPECT_EQ(panel()->reward_slots().size(), 8u);
}

TEST_F(RewardSheet, OnlyAFullHoldInPlaceClaims) {
  offer({"item.reward.herb"});
  ASSERT_NE(panel(), nullptr);
  struct Case {
    const char* label;
    double seconds;
    float drift;
  };
  // One hold is too short, the other drifts 19 px, one more than the 18 px the claiming hold below
  // is allowed.
  for (const Case& c : {Case{"released early", 0.3, 0}, Case{"moved away", 0.5, 19}}) {
    hold(*panel()->reward_slots()[0], c.seconds, c.drift);
    EXPECT_EQ(waiting(), 1u) << c.label;
  }
  // Both limits are met exactly here: the shortest full hold and the widest drift that still
  // count.
  hold(*panel()->reward_slots()[0], TouchInteraction::HOLD_SECONDS, 18);
  EXPECT_EQ(waiting(), 0u) << "a hold within 18 px claims";
  rig.frame(2);
  EXPECT_EQ(panel(), nullptr) << "the last reward claimed closes the modal";
}

TEST_F(RewardSheet, TellsWhatAHoldDoesAndShadesWhatDoesNotFit) {
  carry("item.reward.blade", 6);  // every slot taken
  offer({"item.reward.elixir", "item.reward.blade"});
  ASSERT_NE(panel(), nullptr);
  // Slot 0 is the elixir and slot 1 the blade, in the order they were offered.
  const std::vector<IconSlot*> slots = panel()->reward_slots();
  EXPECT_THAT(slots[0]->details_text(), HasSubstr("\n长按领取后使用"));
  // The blade's text has to end with the line about the full inventory, after the usual hint on
  // holding.
  EXPECT_THAT(slots[1]->details_text(), EndsWith("\n长按领取\n物品栏已满"));
  EXPECT_TRUE(slots[1]->unavailable());
  EXPECT_FALSE(slots[1]->is_disabled()) << "its details still open";
  hold(*slots[1], TouchInteraction::HOLD_SECONDS);
  EXPECT_EQ(waiting(), 2u) << "a reward that does not fit is not sent";
  EXPECT_EQ(panel()->count().text(), "物品栏 6 / 6");
  // All six blades fit one inventory page, so its bar stays hidden.
  EXPECT_EQ(panel()->inventory().children().size(), 6u);
  EXPECT_FALSE(panel()->inventory_bar().is_visible());
}

TEST_F(RewardSheet, ClaimAllNeedsSomethingThatFitsAndLeaveDropsTheRest) {
  carry("item.reward.blade", 6);
  offer({"item.reward.blade"});
  ASSERT_NE(panel(), nullptr);
  // The only reward is a blade and no slot is free, so there is nothing to claim.
  EXPECT_TRUE(panel()->claim_all_button().is_disabled());
  rig.click(panel()->leave_button());
  rig.game.run_frames();
  rig.frame(2);
  // The blade is dropped although it could not have been claimed, and the modal closes without a
  // notice as nothing was taken.
  EXPECT_EQ(waiting(), 0u);
  EXPECT_EQ(rig.top_modal(), nullptr);
}

// The window goes with its last reward; what it took is told in a notice, and
// what Leave dropped is not among it.
TEST_F(RewardSheet, TellsWhatWasTakenOnceTheLastRewardIsGone) {
  struct Case {
    const char* label;
    std::vector<const char*> offered;
    bool hold_first;  // the first reward claimed by a hold
    const char* then;  // "claim_all", "leave" or nothing
    const char* told;  // the notice's text; nothing when none
  };
  // Items are told in the order first offered, with units added up: herb, blade, herb reads as
  // herb ×2, then blade ×1.
  const std::vector<Case> cases{
      {"the only reward held", {"item.reward.herb"}, true, "", "你收下了：草药 ×1。"},
      {"claim all, units of one item together",
       {"item.reward.herb", "item.reward.blade", "item.reward.herb"},
       false,
       "claim_all",
       "你收下了：草药 ×2、短刃 ×1。"},
      {"one held, the rest left", {"item.reward.herb", "item.reward.blade"}, true, "leave", "你收下了：草药 ×1。"},
      {"all left", {"item.reward.herb", "item.reward.blade"}, false, "leave", ""},
  };
  // The cases share one session, so what one takes stays in the inventory for the next. That is
  // one stack of herbs and one blade by the end, well within six slots.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    offer(c.offered);
    ASSERT_NE(panel(), nullptr);
    // Takes the first reward, the herb, so a Leave that follows drops only the blade.
    if (c.hold_first) hold(*panel()->reward_slots()[0], TouchInteraction::HOLD_SECONDS);
    // Made a string so that the comparisons below compare text, not pointers.
    const std::string then = c.then;
    if (then == "claim_all") rig.click(panel()->claim_all_button());
    if (then == "leave") rig.click(panel()->leave_button());
    rig.game.run_frames();
    rig.frame(3);
    EXPECT_EQ(waiting(), 0u);
    EXPECT_EQ(panel(), nullptr) << "the window went with its last reward";
    UIScreen* top = rig.top_modal();
    if (std::string(c.told).empty()) {
      EXPECT_EQ(top, nullptr);
      // Without a notice there is nothing to read or dismiss.
      continue;
    }
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->scene_path(), "ui/modals/gameplay_notice");
    EXPECT_EQ(fields::text(top->payload, "text"), c.told);
    // A click in the middle of the window dismisses the notice. It has to be gone before the next
    // case, because panel() looks only at the top modal.
    rig.click_at({800, 450});
    rig.frame(2);
    EXPECT_EQ(rig.top_modal(), nullptr) << "told once";
  }
}

TEST_F(RewardSheet, PagesTheInventoryAndOpensAnItemsDetails) {
  // Added to the 6 from SetUp, this makes 36 slots, so all 25 blades fit.
  rig.game.settle_bare(
      [](GameEngine& engine) { engine.state.player().stats.grow(Id("inventory_slots"), 30); });
  carry("item.reward.blade", 25);
  offer({"item.reward.herb"});
  ASSERT_NE(panel(), nullptr);
  EXPECT_TRUE(panel()->inventory_bar().is_visible());
  EXPECT_EQ(panel()->inventory_bar().label().text(), "1 / 2");
  rig.click(panel()->inventory_bar().next());
  // The inventory shows 24 items a page, so the 25th stands alone on the second.
  ASSERT_EQ(panel()->inventory().children().size(), 1u);
  rig.click(*dynamic_cast<ui::Control*>(panel()->inventory().children()[0].get()));
  // The details open on top of the reward modal, so theirs is the last name in the list.
  EXPECT_EQ(rig.modal_names().back(), "content_modal");
}

}  // namespace
}  // namespace wf
