// The journey page as a player sees it, rendered headless and compared with
// golden images: a battle with the landed wheel, a polluted arc, a segment in
// cooldown and a marked one, floating numbers over the flashing enemy and an
// action's chance check turning over it all; and an event whose choice brought
// a luck check, stamped with its outcome while the page holds the choices.
#include <SDL.h>
#include <gtest/gtest.h>

#include "components/event_check_overlay.h"
#include "components/gameplay_feedback.h"
#include "components/wheel_view.h"
#include "journey_rig.h"
#include "screens/journey_battle_panel.h"
#include "screens/journey_screen.h"
#include "toolkit/button.h"
#include "toolkit/canvas_window.h"

namespace wf {
namespace {

using journey_testing::BattleView;
using journey_testing::damage_event;
using journey_testing::journey_snapshot;
using journey_testing::JourneyRig;
using journey_testing::text_event;
using journey_testing::wheel_event;

TEST(JourneyGolden, ABattleFrameWithItsWheelAndAChanceCheckOverIt) {
  JourneyRig rig("journey_golden");
  JourneyScreen& screen = rig.open();
  screen.battle().wheel().seed_presentation(4);
  screen.feedback().seed_presentation(4);
  screen.check().wheel().seed_presentation(4);
  BattleView view;
  view.wheel = {{JourneyRig::CUT, 3}, {JourneyRig::GUARD, 1.5}, {JourneyRig::JAB, 2}};
  view.overlays = Array{Dict{{"actor_id", "player"}, {"start", 0.62}, {"coverage", 0.2}}};
  view.cooldowns = Dict{{JourneyRig::GUARD, 2}};
  view.marks = Dict{{JourneyRig::JAB, Dict{{"label", "标记"}}}};
  view.player_statuses = Array{Dict{{"uid", "i00000042"},
                                    {"id", "status.rig.guard"},
                                    {"categories", Array{"defensive"}},
                                    {"clock", 1},
                                    {"remaining", 2},
                                    {"charges", 0}}};
  view.enemy_shield = Dict{{"amount", 8}, {"hits", 1}};
  rig.show(view.snapshot());

  Value critical = damage_event("enemy", 12, 18, 30);
  critical.as_dict().set("critical", true);
  rig.next_feedback = {wheel_event(JourneyRig::CUT, 0.35),
                       text_event("action", "斩击"),
                       critical,
                       damage_event("enemy", 4, 14, 30),
                       Dict{{"kind", "sound"}, {"interval", 0.6}},
                       Dict{{"kind", "event_check"},
                            {"probability", 70},
                            {"success", true},
                            {"choice", "斩击"},
                            {"probability_text", "命中 70%\n失手 30%"},
                            {"success_label", "命中"},
                            {"failure_label", "失手"}}};
  ASSERT_TRUE(rig.click(screen.battle().spin_button()));
  rig.settle();
  ASSERT_GE(rig.time.until([&] { return !screen.battle().wheel().is_spinning(); }, 5), 0);
  // The critical hit's number entering over the enemy, the action's name rising.
  rig.time.run(0.22);
  journey_testing::expect_golden(rig.window, "journey_battle_landed");
  ASSERT_GE(rig.time.until([&] { return screen.check().is_visible(); }, 5), 0);
  rig.time.run(0.3);
  journey_testing::expect_golden(rig.window, "journey_battle_check");
}

// An open event with its choices in the dock, as a story step shows it.
Value event_snapshot() {
  Value snapshot = journey_snapshot(9);
  for (const auto& [key, value] : Dict{{"level", 3}, {"gold", 120}, {"experience", 20}, {"next_level", 50}})
    snapshot.as_dict().set(key, value);
  auto choice = [](const char* id, int64_t slot, const char* text, bool available) {
    return Value(Dict{{"id", id}, {"slot", slot}, {"text", text}, {"available", available}});
  };
  snapshot.as_dict().set(
      "events",
      Dict{{"entries", Array{}},
           {"current", Dict{{"title", "石门"},
                            {"allow_leave", true},
                            {"choices", Array{choice("choice.rig.push", 0, "推开石门", true),
                                              choice("choice.rig.knock", 1, "叩门三下", true),
                                              choice("choice.rig.key", 2, "用钥匙开门", false)}}}}});
  return snapshot;
}

TEST(JourneyGolden, AnEventPageStampsTheLuckCheckOfAChoiceOverItsChoices) {
  JourneyRig rig("journey_golden_event");
  JourneyScreen& screen = rig.open();
  screen.feedback().seed_presentation(4);
  screen.check().wheel().seed_presentation(4);
  rig.show(event_snapshot());
  // The choice's settle, in the session's order: its batch, then its snapshot.
  rig.session().feedback_ready.emit(Array{
      Dict{{"kind", "event_check"},
           {"probability", 40},
           {"success", true},
           {"choice", "推开石门"},
           {"probability_text", "幸运检定成功率40%"},
           {"success_label", "石门缓缓开启"},
           {"failure_label", "石门纹丝不动"}},
      Dict{{"kind", "attribute"}, {"target_id", "player"}, {"label", "力量"}, {"amount", 2}, {"unit", ""}}});
  rig.show(event_snapshot());
  ASSERT_TRUE(screen.presenting());
  ASSERT_GE(rig.time.until([&] { return screen.check().wheel().has_landing(); }, 5), 0);
  rig.time.run(0.18);
  journey_testing::expect_golden(rig.window, "journey_event_check");
}

}  // namespace
}  // namespace wf
