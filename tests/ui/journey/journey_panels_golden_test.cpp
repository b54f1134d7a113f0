// The journey page's panels as a player sees them, rendered headless and
// compared with their golden images: an event's page with its picture, text
// and choices (one selected, its details shown), and a duel against the rival
// with both wheels, the rival's profile and its items.
#include <gtest/gtest.h>

#include "components/icon_slot.h"
#include "components/wheel_view.h"
#include "journey_rig.h"
#include "screens/journey_action_dock.h"
#include "screens/journey_battle_panel.h"
#include "screens/journey_header_panel.h"
#include "screens/journey_rival_profile.h"
#include "screens/journey_screen.h"

namespace wf {
namespace {

using journey_testing::BattleView;
using journey_testing::journey_snapshot;
using journey_testing::JourneyRig;

// Stages two journey pages from canned snapshots and compares each rendered frame with a stored
// image. Each test opens the page through its own rig, fills in the snapshot's nested
// dictionaries, shows it, lets the rig's clock run and then captures the window. The event test
// builds its choices with the helper here, where the gold price decides both the description and
// the costs, while availability is passed separately and not worked out from the price. The duel
// test seeds both wheels before showing the snapshot and hands the rival's items to the profile
// afterwards.
Value golden_choice(const char* id, const char* text, const char* icon, int slot, bool available,
                    double gold) {
  return Dict{{"id", id},
              {"text", text},
              {"icon", std::string("assets/ui/icons/choices/") + icon + ".png"},
              {"description", gold > 0 ? "以金换福。" : ""},
              {"enemy_id", ""},
              {"confirmation_required", false},
              {"slot", slot},
              {"available", available},
              {"costs", gold > 0 ? Dict{{"gold", gold}} : Dict{}}};
}

TEST(JourneyPanelsGolden, AnEventPageWithItsChoicesAndOneSelected) {
  JourneyRig rig("journey_panels_golden_event");
  JourneyScreen& screen = rig.open();
  Value page = journey_snapshot(4);
  Dict& s = page.as_dict();
  s.set("level", 3);
  // The purse of 25 stays below the 40 gold that the second choice costs, which matches that
  // choice being marked unavailable.
  s.set("gold", 25);
  s.set("experience", 12);
  s.set("next_level", 40);
  s.set("events",
        Dict{{"entries", Array{}},
             {"current", Dict{{"uid", "e1"},
                              {"id", "event.rig.shrine"},
                              {"node", "start"},
                              {"title", "雾中古祠"},
                              {"illustration", "assets/illustrations/scenes/mist_road.webp"},
                              {"text",
                               "雾气漫过石阶，祠门半掩。供桌上的铜铃无风自响，檐下挂着褪色的符纸。\n"
                               "你可以在此祈福，也可以破冰取水，或者转身离开。"},
                              {"choices", Array{golden_choice("pray", "祈福", "bathe", 0, true, 0),
                                                golden_choice("offer", "布施", "blood_offer", 1, false, 40),
                                                golden_choice("ice", "破冰取水", "break_ice", 2, true, 0)}},
                              {"allow_leave", true}}}});
  rig.show(page);
  rig.time.step(0.02);  // the page lays out its new panels
  // Slot 2 is the third choice, which is free and available; the click has to land for the picture
  // to show a selected choice with its details.
  ASSERT_TRUE(rig.click(screen.dock().slot(2)));
  rig.time.run(0.3);
  journey_testing::expect_golden(rig.window, "journey_event_page");
}

TEST(JourneyPanelsGolden, ADuelAgainstTheRivalWithBothWheelsAndTheProfile) {
  JourneyRig rig("journey_panels_golden_duel");
  JourneyScreen& screen = rig.open();
  screen.battle().wheel().seed_presentation(4);
  // Each wheel gets its own seed, so neither one's presentation depends on the other's.
  screen.battle().rival_wheel().seed_presentation(5);
  BattleView view;
  view.rival_duel = true;
  view.wheel = {{JourneyRig::CUT, 3}, {JourneyRig::GUARD, 1.5}, {JourneyRig::JAB, 2}};
  Value duel = view.snapshot();
  Dict& s = duel.as_dict();
  // The nested part is copied out, changed and set back, so the other roulette keys that the view
  // filled in survive. The actors and the enemy below are handled the same way, from the inside
  // out.
  Dict roulette = s.find("roulette")->as_dict();
  roulette.set("rival_weights", Array{2.0});
  s.set("roulette", std::move(roulette));
  Dict actors = s.find("actors")->as_dict();
  Dict enemy = actors.find("enemy")->as_dict();
  enemy.set("stats", Dict{{"hp_max", 30.0},
                          {"mp_max", 10.0},
                          {"strength", 14.0},
                          {"agility", 9.0},
                          {"intelligence", 6.0},
                          {"atk", 12.0},
                          {"armor", 3.0},
                          {"crit_chance", 0.15},
                          {"crit_multiplier", 1.5},
                          {"evade_chance", 0.05}});
  actors.set("enemy", std::move(enemy));
  s.set("actors", std::move(actors));
  rig.show(duel);
  Array items;
  // The comparison is between pointers, not text. It works because the loop runs over the very
  // constants it compares with, so exactly one of the three items is equipped.
  for (const char* id : {JourneyRig::CUT, JourneyRig::GUARD, JourneyRig::JAB})
    items.push_back(Dict{{"id", id}, {"quantity", 1}, {"equipped", id == JourneyRig::GUARD}});
  items.push_back(Dict{{"id", JourneyRig::BITE}, {"quantity", 3}, {"equipped", false}});
  screen.header().rival_profile().show_items(items);
  rig.time.run(0.1);
  journey_testing::expect_golden(rig.window, "journey_rival_duel");
}

}  // namespace
}  // namespace wf
