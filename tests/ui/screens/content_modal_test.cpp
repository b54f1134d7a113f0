/*
 * Opens the content modal on items and talents the player owns and checks its buttons, its state
 * line and its heading for each kind of entry. The fixture starts a journey, writes owned
 * instances straight into the engine's state and opens the modal by uid; presses then go through
 * the session, so game frames must run before their effect can be read. Further tests follow a
 * discard that needs two presses and a use that stacks a second modal for choosing its target. The
 * last one checks the wording for purchase results without any rig.
 */
#include "modals/content_modal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/icon_slot.h"
#include "components/quality_seal.h"
#include "components/talent_card.h"
#include "engine/game_engine.h"
#include "modals/item_target_modal.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/equipment_definition.h"
#include "model/values/item_quality.h"
#include "screens_rig.h"
#include "session/game_session.h"
#include "toolkit/box_container.h"
#include "toolkit/button.h"
#include "toolkit/grid_container.h"
#include "toolkit/label.h"
#include "toolkit/rich_text_label.h"
#include "toolkit/theme.h"

namespace wf {
namespace {

using screens_testing::ScreensRig;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One definition for each case the modal tells apart: a piece of equipment, a stackable
// consumable, a passive one that offers no Use button, one that needs equipment as its target, and
// a talent shown as a card.
void content_modal_content(fixtures::SessionRig& game) {
  auto& content = game.f.content;
  auto& blade = content.define<EquipmentDefinition>(Id("item.detail.blade"));
  blade.display_name = "短刃";
  blade.item_quality = ItemQuality::B;
  auto& herb = content.define<ConsumableDefinition>(Id("item.detail.herb"));
  herb.display_name = "草药";
  herb.stackable = true;
  auto& charm = content.define<ConsumableDefinition>(Id("item.detail.charm"));
  charm.display_name = "护符";
  charm.passive = true;
  auto& whetstone = content.define<ConsumableDefinition>(Id("item.detail.whetstone"));
  whetstone.display_name = "磨刀石";
  whetstone.target = ConsumableDefinition::Target::EQUIPMENT;
  content.talent({.id = Id("T.detail.star")});
}

struct ContentSheet : ::testing::Test {
  ScreensRig rig{"content_modal", content_modal_content};
  GameSession* session = nullptr;

  void SetUp() override {
    rig.start_journey();
    session = &rig.game.session();
    // Makes room before anything is owned. The table test adds an instance in each round and
    // discards none, so its items pile up within one journey.
    rig.game.settle_bare([](GameEngine& engine) {
      engine.state.player().stats.grow(Id("inventory_slots"), 10);
      engine.state.player().stats.grow(Id("equipment_slots"), 2);
    });
  }
  // An owned instance, carried as the rules keep items; returns its uid.
  std::string own(const char* id, int64_t quantity = 1, bool equipped = false) {
    std::string uid;
    rig.game.settle_bare([&](GameEngine& engine) {
      // The uid is handed out through a captured reference and returned right after settle_bare,
      // so the callback must have run by then. The instance goes into both the order list and the
      // instance list, and the rebuild comes last so that it works from the finished holdings.
      auto made = engine.state.make_numbered(Id(id), Id("player"));
      made->quantity = quantity;
      made->equipped = equipped;
      uid = made->uid;
      engine.state.item_order.push_back(made->uid);
      engine.state.instances.push_back(made);
      engine.state.renew_holdings(Id("player"));  // as every writer of the holdings does
      engine.rebuild();
    });
    return uid;
  }
  // The read_only key is left out unless it is wanted, so the ordinary cases also check the
  // modal's default. Returns null when no content panel ends up on top.
  ContentPanel* open(const std::string& uid, bool read_only = false) {
    Dict payload{{"uid", uid}};
    if (read_only) payload.set("read_only", true);
    rig.navigator->open_modal(ContentPanel::SCENE, payload);
    rig.frame();
    return panel();
  }
  ContentPanel* panel() const {
    // Asks for the top modal anew each time. With the target modal stacked above, the body has
    // another type and the cast yields null.
    UIScreen* top = rig.top_modal();
    return top ? dynamic_cast<ContentPanel*>(top->find("Center/Body")) : nullptr;
  }
  // The shown buttons with their texts, disabled ones marked.
  std::vector<std::string> buttons() const {
    std::vector<std::string> out;
    // Goes through the buttons in the fixed order Buy, Sell, Use, Discard, which the expected
    // lists must follow. A disabled Use reads "Use:使用 x". The content modal must be on top, as
    // panel() is dereferenced.
    for (ui::Button* b : {&panel()->buy_button(), &panel()->sell_button(), &panel()->use_button(),
                          &panel()->discard_button()})
      if (b->is_visible()) out.push_back(b->name() + ":" + b->text() + (b->is_disabled() ? " x" : ""));
    return out;
  }
  void settle() {
    rig.game.run_frames();
    rig.frame(2);
  }
};

TEST_F(ContentSheet, AnOwnedTalentIsItsCardAloneWithoutTheFrame) {
  ContentPanel* shown = open(own("T.detail.star"));
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->card().is_visible());
  EXPECT_FALSE(shown->columns().is_visible());
  EXPECT_TRUE(shown->card().owned_marker().is_visible());
  EXPECT_TRUE(shown->card().is_disabled());
  const auto* frame = dynamic_cast<ui::Control*>(rig.top_modal()->find("Center/Frame"));
  ASSERT_NE(frame, nullptr);
  // The frame node stays in the tree for a talent; its panel style is what must draw nothing.
  EXPECT_TRUE(frame->theme_style("panel").draws_nothing());
}

TEST_F(ContentSheet, ShowsWhatAppliesToEachKindOfEntry) {
  struct Case {
    const char* id;
    int64_t quantity;
    bool equipped;
    bool read_only;
    std::vector<std::string> buttons;
    std::string state;
  };
  const std::string none;
  // The whetstone first, while no equipment is there for it to act on.
  for (const Case& c : {
           Case{"item.detail.whetstone",
                1,
                false,
                false,
                {"Use:使用 x", "Discard:丢弃"},
                "[center]持有 1[/center]"},
           Case{"item.detail.blade", 1, true, false, {"Use:卸下", "Discard:丢弃"}, "[center]已装备[/center]"},
           Case{
               "item.detail.blade", 1, false, false, {"Use:装备", "Discard:丢弃"}, "[center]未装备[/center]"},
           Case{"item.detail.herb", 3, false, false, {"Use:使用", "Discard:丢弃"}, "[center]持有 3[/center]"},
           Case{"item.detail.charm", 1, false, false, {"Discard:丢弃"}, "[center]持有 1[/center]"},
           Case{"item.detail.blade", 1, true, true, {}, "[center]已装备[/center]"},
       }) {
    SCOPED_TRACE(std::string(c.id) + (c.read_only ? " read only" : ""));
    // Each round opens the instance it has just made, so blades left from earlier rounds do not
    // disturb it. The read-only round expects no button at all but still the state line.
    ContentPanel* shown = open(own(c.id, c.quantity, c.equipped), c.read_only);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(buttons(), c.buttons);
    EXPECT_EQ(shown->state().text(), c.state);
    EXPECT_FALSE(shown->card().is_visible());
    // Closed before the next round, so that panel() finds the new modal instead of this one.
    rig.navigator->close_modal();
    rig.frame();
  }
}

// The quality stands in a seal of its grade's ink before the name, not as a
// bare letter after it.
TEST_F(ContentSheet, TheHeadingShowsTheQualityAsASeal) {
  ContentPanel* shown = open(own("item.detail.blade"));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->detail_name().text(), "短刃");
  EXPECT_TRUE(shown->detail_quality().is_visible());
  EXPECT_EQ(shown->detail_quality().text(), "B");
  // The ink expected for grade B carries the palette name QUALITY_SSR; the palette's names do not
  // follow the letters of the item grades.
  EXPECT_EQ(shown->detail_quality().ink(), ui::palette::QUALITY_SSR);
  EXPECT_GT(shown->detail_quality().seal_rect().w, 0);
}

TEST_F(ContentSheet, DiscardAsksForASecondPressAndTheModalGoesWithTheStack) {
  const std::string uid = own("item.detail.herb", 3);
  ContentPanel* shown = open(uid);
  ASSERT_NE(shown, nullptr);
  rig.click(shown->discard_button());
  settle();
  EXPECT_EQ(shown->discard_button().text(), "确认丢弃");
  EXPECT_TRUE(session->engine()->state.find_instance(uid)) << "the first press only asks";
  // Another operation between the two presses asks again.
  rig.click(shown->use_button());
  settle();
  ASSERT_EQ(panel(), shown);
  EXPECT_EQ(shown->discard_button().text(), "丢弃");
  // No frame runs between the two presses, so the first one has to arm the confirmation by itself.
  rig.click(shown->discard_button());
  rig.click(shown->discard_button());
  settle();
  // The instance may stay in the state under another location; it counts as discarded when it is
  // missing or no longer OWNED.
  EXPECT_FALSE(session->engine()->state.find_instance(uid) &&
               session->engine()->state.find_instance(uid)->location == ContentInstance::Location::OWNED);
  EXPECT_THAT(rig.modal_names(), IsEmpty()) << "the entry is gone";
}

TEST_F(ContentSheet, AConsumableThatActsOnEquipmentAsksWhichPiece) {
  // The blade is owned before the whetstone is opened; without it the Use button would be
  // disabled, as the table test shows.
  const std::string blade = own("item.detail.blade");
  const std::string stone = own("item.detail.whetstone", 2);
  ContentPanel* shown = open(stone);
  ASSERT_NE(shown, nullptr);
  ASSERT_FALSE(shown->use_button().is_disabled()) << "there is a piece to act on";
  rig.click(shown->use_button());
  rig.frame();
  EXPECT_THAT(rig.modal_names(), ElementsAre("content_modal", "item_target_modal"));
  auto* targets = dynamic_cast<ItemTargetPanel*>(rig.top_modal()->find("Center/Body"));
  ASSERT_NE(targets, nullptr);
  EXPECT_EQ(targets->capacity().text(), "磨刀石：选择装备");
  ASSERT_EQ(targets->items().children().size(), 1u);
  rig.click(*dynamic_cast<ui::Control*>(targets->items().children()[0].get()));
  settle();
  EXPECT_THAT(rig.modal_names(), ElementsAre("content_modal")) << "closed once the use is accepted";
  // Two whetstones less the one used leave one, which is why the content modal stays open while
  // the target modal goes.
  EXPECT_EQ(panel()->state().text(), "[center]持有 1[/center]");
}

TEST(PurchaseStatus, NamesTheRefusalsAPlayerCanMend) {
  const std::vector<std::pair<Err, std::string>> cases{{Err::OK, ""},
                                                       {Err::UNAVAILABLE, "暂不可购买"},
                                                       {Err::NOT_FOUND, "已售罄"},
                                                       {Err::NOT_ENOUGH, "金币不足"},
                                                       {Err::NO_ROOM, "物品栏已满"},
                                                       {Err::INVALID_PARAMETER, ""}};
  // The status is passed as a plain integer. Success and a refusal without wording of its own both
  // give an empty text.
  for (const auto& [status, text] : cases) EXPECT_EQ(ContentPanel::status_text(int64_t(status)), text);
}

}  // namespace
}  // namespace wf
