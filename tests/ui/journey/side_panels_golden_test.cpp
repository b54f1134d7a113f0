// The journey page at a merchant as a player sees it, rendered headless and
// compared with its golden images: the attributes, the talents with a dormant
// one and faded slots beyond the capacity, the inventory with a worn helmet,
// a stack of tonics and the bronze bell, and the merchant's goods with one
// sold out and two the player cannot pay; then the full stat list over it.
#include <SDL.h>
#include <gtest/gtest.h>

#include "components/attributes_panel.h"
#include "components/record_fields.h"
#include "components/stat_list_panel.h"
#include "screens/journey_screen.h"
#include "shell/panel_modal.h"
#include "side_panel_rig.h"
#include "toolkit/canvas_window.h"

namespace wf {
namespace {

using side_panel_testing::HELMET;
using side_panel_testing::item_entry;
using side_panel_testing::offer;
using side_panel_testing::side_snapshot;
using side_panel_testing::SidePanelRig;
using side_panel_testing::SWORD;
using side_panel_testing::talent_entry;
using side_panel_testing::TALENTS;
using side_panel_testing::TONIC;

void expect_side_golden(SidePanelRig& rig, const std::string& name) {
  rig.window.window->render(rig.window.tree);
  SDL_Surface* frame = rig.window.window->read_canvas();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(ui::testing::compare_with_golden(frame, name), "");
  SDL_FreeSurface(frame);
}

Dict at_the_merchant() {
  Array goods;
  for (int i = 0; i < 10; ++i) goods.push_back(offer(i, 40 + 15 * i, i == 2 ? 0 : 1 + i % 3, i < 7));
  Array owned{talent_entry(TALENTS[0], 1),
              talent_entry(TALENTS[1], 2),
              talent_entry(TALENTS[3], 3),
              talent_entry(TALENTS[4], 4),
              talent_entry(TALENTS[2], 5, /*dormant=*/true),
              item_entry(HELMET, 6, 1, /*equipped=*/true),
              item_entry(SWORD, 7),
              item_entry(TONIC, 8, 3),
              item_entry(SWORD, 9, 1, false, /*dormant=*/true)};
  const Dict base = side_snapshot();
  Dict stats = fields::dict(base, "stats");
  stats.set("talent_slots", 6.0);
  stats.set("inventory_slots", 10.0);
  stats.set("action_power", 1.5);  // multipliers read with their decimals
  stats.set("damage_reduction_power", 1.25);
  return side_snapshot(Dict{
      {"owned", std::move(owned)},
      {"stats", std::move(stats)},
      {"gold", 120},
      {"inventory", Dict{{"used", 4}}},
      {"courtyard", Dict{{"bell_owned", true},
                         {"cleared_floor", 3},
                         {"definition_id", side_panel_testing::COURTYARD},
                         {"can_open", true},
                         {"challenge_ready", true}}},
      {"draw", Dict{{"candidates", Array{}}, {"chances", 2}, {"can_open", true}}},
      {"actors", Dict{{"player", Dict{{"hp", 44.0}, {"mp", 20.0}}}}},
      {"events", Dict{{"entries", Array{}},
                      {"current", Dict{{"title", "行脚商人"}, {"choices", Array{}}, {"allow_leave", true}}}}},
      {"merchant", Dict{{"uid", "i00000090"},
                        {"name", "行脚商人 · 货郎"},
                        {"portrait", "assets/illustrations/merchants/roadside.webp"},
                        {"goods", std::move(goods)}}},
  });
}

TEST(SidePanelsGolden, TheSidePanelsAtAMerchantAndTheFullStatList) {
  SidePanelRig rig("side_golden");
  rig.navigator->open_screen("journey");
  auto* screen = dynamic_cast<JourneyScreen*>(rig.navigator->page());
  ASSERT_NE(screen, nullptr);
  rig.time.step(0.01);
  rig.game.session().changed.emit(at_the_merchant());
  rig.frame();
  expect_side_golden(rig, "journey_side_panels");

  rig.navigator->open_modal(AttributesPanel::ATTRIBUTES_MODAL);
  auto* modal = dynamic_cast<PanelModal*>(rig.navigator->modals().back());
  ASSERT_NE(modal, nullptr);
  modal->panel_body()->apply_refresh(at_the_merchant());
  rig.frame();
  expect_side_golden(rig, "journey_stat_list");
}

}  // namespace
}  // namespace wf
