// The journey page's character, header, battle, actions, exploration and event
// panels over canned snapshots: what each shows, which controls it enables and
// what it asks of the page.
#include <SDL_image.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "battle/battle_state.h"
#include "components/enemy_preview_card.h"
#include "components/hit_illustration.h"
#include "components/icon_slot.h"
#include "components/resource_bar.h"
#include "components/wheel_view.h"
#include "headless.h"
#include "journey_rig.h"
#include "run/journey_state.h"
#include "screens/journey_actions_panel.h"
#include "screens/journey_battle_panel.h"
#include "screens/journey_character_panel.h"
#include "screens/journey_event_panel.h"
#include "screens/journey_exploration_panel.h"
#include "screens/journey_header_panel.h"
#include "screens/journey_rival_profile.h"
#include "screens/journey_screen.h"
#include "shell/screen_navigator.h"
#include "toolkit/box_container.h"
#include "toolkit/button.h"
#include "toolkit/fit_label.h"
#include "toolkit/grid_container.h"
#include "toolkit/label.h"
#include "toolkit/rich_text_label.h"

namespace wf {
namespace {

using journey_testing::BattleView;
using journey_testing::journey_snapshot;
using journey_testing::JourneyRig;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Feeds canned snapshots to a real journey page and reads back the texts, visibility, enabled
// controls and requests of its panels. The helpers take a snapshot by value and return it changed,
// so one base can yield several variants in a test. The fixture opens a fresh page for each of its
// tests, which then show one snapshot after another on that page; what a panel keeps or drops
// between two snapshots is therefore under test as well. Draws, hits and resource steps are given
// straight to the panels, between snapshots, and the rig's clock is then moved on to let them
// play.
constexpr const char* CROW = JourneyRig::CROW;
constexpr const char* EVENT_PICTURE = "assets/illustrations/scenes/mist_road.webp";

// Replaces one top-level key whole, dropping whatever was stored under it. Since the changed
// record is returned, calls can be nested, as when a level and then gold are set on the same
// snapshot.
Value set(Value record, const char* key, Value value) {
  record.as_dict().set(key, std::move(value));
  return record;
}

// A part of the snapshot with some keys changed.
Value set_in(Value record, const char* part, Dict changes) {
  const Value* found = record.as_dict().find(part);
  // A part that is absent or not a dictionary starts out empty. The merge goes one level deep:
  // passing a new "player" for "actors" replaces the whole player record, so a test must spell out
  // every player field it still needs.
  Dict inner = found && found->is_dict() ? found->as_dict() : Dict{};
  for (const auto& [key, value] : changes) inner.set(key, value);
  record.as_dict().set(part, std::move(inner));
  return record;
}

// Starts from a small complete event and lets the given keys override it, so a test names only
// what matters to it. The result replaces the current event whole, while other keys under "events"
// stay.
Value with_event(Value snapshot, Dict event) {
  Dict base{
      {"uid", "e1"}, {"node", "start"}, {"title", "古祠"}, {"text", "祠前积雪。"}, {"choices", Array{}}};
  for (const auto& [key, value] : event) base.set(key, value);
  return set_in(std::move(snapshot), "events", Dict{{"current", base}});
}

// The rig is a member and so is fully built before the constructor body opens the page. Tests can
// call screen() from their first line.
struct PanelsTest : ::testing::Test {
  PanelsTest() { rig.open(); }
  JourneyScreen& screen() { return *rig.screen; }

  JourneyRig rig{"journey_panels"};
};

TEST_F(PanelsTest, TheBattleWheelTellsCooldownsAndMarksAndLeavesOutWeightlessActions) {
  BattleView view;
  // The guard's weight of 0 leaves two segments, so index 0 is the cut and index 1 is the jab in
  // the checks below.
  view.wheel = {{JourneyRig::CUT, 3}, {JourneyRig::GUARD, 0}, {JourneyRig::JAB, 2}};
  view.cooldowns = Dict{{JourneyRig::CUT, 2}};
  view.marks = Dict{{JourneyRig::JAB, Dict{{"label", "已标记"}}}};
  rig.show(view.snapshot());
  const std::vector<WheelEntry>& entries = screen().battle().wheel().entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].id, Id(JourneyRig::CUT));
  EXPECT_EQ(entries[0].cooldown, 2);
  EXPECT_THAT(entries[0].description, ::testing::EndsWith("\n剩余冷却 2转"));
  EXPECT_TRUE(entries[1].marked);
  EXPECT_THAT(entries[1].description, HasSubstr("\n已标记"));
  EXPECT_FALSE(entries[0].marked);
}

// Calls the line builder directly, without a page. A running cooldown wins over the reason: 2
// turns together with missing MP gives only the cooldown line. The reason "cooldown" with 0 turns
// left gives an empty line, and several unpaid resources are joined in the order they were listed.
TEST(BattlePanelLines, ASegmentEndsWithItsCooldownElseWhyItCannotBeUsed) {
  const Dict short_of_mp{
      {"available", false}, {"reason", "insufficient_resources"}, {"unpaid_resources", Array{"mp"}}};
  struct Row {
    int64_t cooldown;
    Dict availability;
    const char* line;
  };
  const Row rows[] = {
      {0, Dict{{"available", true}, {"reason", ""}}, ""},
      {2, short_of_mp, "\n剩余冷却 2转"},
      {0, short_of_mp, "\nMP不足"},
      {0,
       Dict{{"available", false},
            {"reason", "insufficient_resources"},
            {"unpaid_resources", Array{"hp", "gold"}}},
       "\nHP、金币不足"},
      {0, Dict{{"available", false}, {"reason", "prevented"}}, "\n行动被禁止"},
      {0, Dict{{"available", false}, {"reason", "cooldown"}}, ""},
  };
  for (const Row& row : rows) EXPECT_EQ(BattlePanel::state_line(row.cooldown, row.availability), row.line);
}

TEST_F(PanelsTest, EscapeTellsItsChanceOrThatThereIsNoneAndIsDisabledWhenNotAvailable) {
  BattlePanel& battle = screen().battle();
  rig.show(BattleView{}.snapshot());
  EXPECT_EQ(battle.escape_details(), "逃跑成功率 50%\n失败后敌人行动。");
  EXPECT_FALSE(battle.escape_button().is_disabled());
  // The whole escape record is replaced, so no chance remains in it and the details switch to the
  // sentence about no escape. The spin button must stay enabled, as only escaping is ruled out.
  rig.show(set(BattleView{}.snapshot(), "escape", Dict{{"allowed", false}, {"available", false}}));
  EXPECT_EQ(battle.escape_details(), "此战无法逃跑。");
  EXPECT_TRUE(battle.escape_button().is_disabled());
  EXPECT_FALSE(battle.spin_button().is_disabled());
}

TEST_F(PanelsTest, ABattleOverHidesThePanelStopsAutoAndResetsTheWheels) {
  BattlePanel& battle = screen().battle();
  rig.show(BattleView{}.snapshot());
  ASSERT_TRUE(rig.click(battle.auto_button()));
  ASSERT_TRUE(battle.auto_battle());
  // Turns the disc away from zero and gives it a landing, so the checks after the battle have
  // something to see cleared. Automatic battle was switched on above for the same purpose.
  battle.wheel().set_disc_angle(1.2);
  battle.wheel().land(Id(JourneyRig::CUT), 0.5);
  rig.time.run(5);
  rig.show(journey_snapshot());
  EXPECT_FALSE(battle.is_visible());
  EXPECT_FALSE(battle.auto_battle());
  EXPECT_EQ(battle.auto_button().text(), "自动战斗");
  EXPECT_EQ(battle.wheel().disc_angle(), 0);
  EXPECT_FALSE(battle.wheel().has_landing());
}

TEST_F(PanelsTest, AutoBattleAsksForNoSpinWhileAModalIsOpen) {
  BattlePanel& battle = screen().battle();
  int asked = 0;
  battle.spin_requested.connect([&] { ++asked; });
  rig.show(BattleView{}.snapshot());
  ASSERT_TRUE(rig.click(battle.auto_button()));
  rig.navigator->open_modal(JourneyScreen::JOURNEY_MENU);
  // Opening a modal switches automatic battle off on the page; switched on
  // again beneath the modal, it waits for the modal to go.
  battle.auto_button().pressed.emit();
  ASSERT_TRUE(battle.auto_timer_running());
  // Runs just past one period, so the timer has had its chance to ask and the zero below means the
  // request was held back. After the modal closes, the same span gives exactly one request: the
  // turn missed under the modal is not made up for.
  rig.time.run(BattlePanel::AUTO_PERIOD + 0.1);
  EXPECT_EQ(asked, 0);
  rig.navigator->close_modal();
  rig.time.run(BattlePanel::AUTO_PERIOD + 0.1);
  EXPECT_EQ(asked, 1);
}

TEST_F(PanelsTest, ADuelShowsTheRivalsWheelOfTheEnemysActionsWithTheirEffects) {
  BattleView view;
  view.rival_duel = true;
  Value duel = view.snapshot();
  // The one weight belongs to the enemy's one action here and comes out as the weight of the only
  // segment, 2.
  duel = set_in(duel, "roulette", Dict{{"rival_weights", Array{2.0}}});
  rig.show(duel);
  BattlePanel& battle = screen().battle();
  EXPECT_TRUE(battle.duel_layout());
  EXPECT_TRUE(battle.rival_wheel().is_visible());
  EXPECT_FALSE(battle.enemy_actions().is_visible());
  ASSERT_EQ(battle.rival_wheel().entries().size(), 1u);
  const WheelEntry& bite = battle.rival_wheel().entries()[0];
  EXPECT_EQ(bite.id, Id(JourneyRig::BITE));
  EXPECT_EQ(bite.weight, 2);
  EXPECT_THAT(bite.description, ::testing::StartsWith("撕咬\n"));
  EXPECT_FALSE(bite.marked);
  // The first battle that is no duel leaves the layout.
  rig.show(BattleView{}.snapshot());
  EXPECT_FALSE(battle.duel_layout());
  EXPECT_FALSE(battle.rival_wheel().is_visible());
}

TEST_F(PanelsTest, ARivalDrawBeforeTheDuelsSnapshotBuildsTheRivalWheelFromTheDraw) {
  rig.show(journey_snapshot());
  BattlePanel& battle = screen().battle();
  // No battle is in the snapshot shown, so the draw alone must bring up the panel and its duel
  // layout. The ids and weights run in parallel; the jab weighs 0 and is left out, which leaves
  // one segment. Its description is the bare name, whereas a wheel built from a duel's snapshot
  // adds the effects on further lines.
  battle.play_draw(Dict{{"actor_id", "enemy"},
                        {"id", JourneyRig::BITE},
                        {"fraction", 0.5},
                        {"ids", Array{JourneyRig::BITE, JourneyRig::JAB}},
                        {"weights", Array{1.0, 0.0}}});
  EXPECT_TRUE(battle.is_visible());
  EXPECT_TRUE(battle.duel_layout());
  ASSERT_EQ(battle.rival_wheel().entries().size(), 1u);
  EXPECT_EQ(battle.rival_wheel().entries()[0].description, "撕咬");
  EXPECT_TRUE(battle.rival_wheel().is_spinning());
}

// A landing earlier in the same command may grant, remove, reweight or reorder
// actions: the snapshot shown is older than the wheel the draw was made on.
TEST_F(PanelsTest, ThePlayersWheelLandsOnTheDrawnSegmentOfTheWheelTheDrawWasMadeOn) {
  struct Row {
    const char* name;
    Array ids;
    Array weights;
    const char* drawn;
    double fraction;
    size_t segments;
  };
  // The snapshot shows two segments, cut 3 and jab 2, since the guard weighs 0. The draw's own
  // wheel then decides: a guard weighing 1 makes three segments, zeros for cut and guard leave
  // one, and a new order keeps two. In the last row the draw brings no wheel, so the two segments
  // shown must serve.
  const std::vector<Row> rows = {
      {"granted", Array{JourneyRig::CUT, JourneyRig::GUARD, JourneyRig::JAB}, Array{3.0, 1.0, 2.0},
       JourneyRig::GUARD, 0.5, 3},
      {"removed", Array{JourneyRig::CUT, JourneyRig::GUARD, JourneyRig::JAB}, Array{0.0, 0.0, 2.0},
       JourneyRig::JAB, 0.1, 1},
      {"reordered", Array{JourneyRig::JAB, JourneyRig::CUT}, Array{2.0, 3.0}, JourneyRig::CUT, 0.9, 2},
      {"as_shown", Array{JourneyRig::CUT, JourneyRig::GUARD, JourneyRig::JAB}, Array{3.0, 0.0, 2.0},
       JourneyRig::JAB, 0.3, 2},
      {"without_its_wheel", Array{}, Array{}, JourneyRig::CUT, 0.7, 2},
  };
  BattleView view;
  view.wheel = {{JourneyRig::CUT, 3}, {JourneyRig::GUARD, 0}, {JourneyRig::JAB, 2}};
  view.cooldowns = Dict{{JourneyRig::CUT, 2}};
  view.marks = Dict{{JourneyRig::JAB, Dict{{"label", "已标记"}}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    rig.show(view.snapshot());
    BattlePanel& battle = screen().battle();
    const WheelView& wheel = battle.wheel();
    // A copy, not a reference, because the draw may rebuild the wheel's entries and the old ones
    // are needed for the comparison at the end of the row.
    const std::vector<WheelEntry> shown = wheel.entries();
    Dict draw{{"actor_id", "player"}, {"id", row.drawn}, {"fraction", row.fraction}};
    // For the row without a wheel the two keys are left out altogether, rather than sent as empty
    // arrays.
    if (!row.ids.empty()) {
      draw.set("ids", row.ids);
      draw.set("weights", row.weights);
    }
    // Left to look at: the frame before the draw and the frame it landed in.
    const std::string frames = ui::testing::scratch_directory(std::string("drawn_wheel_") + row.name);
    auto keep_frame = [&](const char* name) {
      rig.window.window->render(rig.window.tree);
      SDL_Surface* frame = rig.window.window->read_canvas();
      // This assertion returns from the lambda only. A missing frame fails the test, but the row
      // still goes on to its checks of the wheel.
      ASSERT_NE(frame, nullptr);
      IMG_SavePNG(frame, (frames + "/" + name).c_str());
      SDL_FreeSurface(frame);
    };
    rig.time.run(0.05);
    keep_frame("before.png");
    battle.play_draw(draw);
    ASSERT_GE(rig.time.until([&] { return !wheel.is_spinning(); }), 0);
    keep_frame("landed.png");
    ASSERT_EQ(wheel.entries().size(), row.segments);
    // Samples the disc straight above its centre, at four fifths of the radius, where the drawn
    // segment must come to rest. With a radius of 100 that is the point 80 above the centre, since
    // y grows downwards.
    const int under = wheel.segment_at(wheel.centre() - ui::Vec2{0, wheel.radius() * 0.8f});
    ASSERT_GE(under, 0);
    EXPECT_EQ(wheel.entries()[size_t(under)].id, Id(row.drawn));
    // The disc's angle and the drawn point's angle on it must add up to whole turns, however many
    // times the disc went round. A disc at 6π - 1 with the point at 1 gives 6π, so the remainder
    // is 0. The remainder is taken to the nearest whole turn, so a sum a hair below one reads as a
    // tiny negative number and not as almost 2π.
    EXPECT_NEAR(std::remainder(wheel.disc_angle() + wheel.segment_angle(Id(row.drawn), row.fraction),
                               2 * std::numbers::pi),
                0, 1e-9);
    // What the disc showed of the actions it knew stays: cooldowns, marks, texts.
    for (const WheelEntry& entry : wheel.entries()) {
      // Entries are matched by id because their order and number may have changed. The guard that
      // was granted has no earlier entry, so nothing is compared for it.
      for (const WheelEntry& before : shown)
        if (before.id == entry.id) {
          EXPECT_EQ(entry.icon, before.icon);
          EXPECT_EQ(entry.description, before.description);
          EXPECT_EQ(entry.cooldown, before.cooldown);
          EXPECT_EQ(entry.marked, before.marked);
        }
    }
    // Ends this row's draw before the next row shows its snapshot, as all rows share one panel.
    battle.halt();
  }
}

TEST_F(PanelsTest, UnlimitedManaShowsInfinityOnBothBarsAndPendingDamageStaysUnderTheSteps) {
  BattleView view;
  Value s = view.snapshot();
  // Unlimited mana is read from two places: the snapshot's own "stats" for the player and the
  // actor's "stats" for the enemy. The test sets both, so each bar is checked against its own
  // source.
  s = set_in(s, "stats", Dict{{"unlimited_mp", 1}});
  s = set_in(s, "actors",
             Dict{{"player", Dict{{"hp", 40.0}, {"mp", 3.0}, {"pending_damage", 6.0}}},
                  {"enemy", Dict{{"definition_id", JourneyRig::WOLF},
                                 {"hp", 30.0},
                                 {"mp", 2.0},
                                 {"stats", Dict{{"hp_max", 30.0}, {"mp_max", 10.0}, {"unlimited_mp", 1}}}}}});
  rig.show(s);
  CharacterPanel& character = screen().character();
  EXPECT_EQ(character.mp().value().text(), "∞");
  EXPECT_EQ(character.hp().value().text(), "40/50 待结算 6");
  // Plays single resource steps between snapshots. Mana stays at infinity although the step says 1
  // of 20. The health text follows the step and loses its pending part, while the overlay still
  // holds the 6 taken from the snapshot.
  character.show_resource(Id("mp"), 1, 20);
  character.show_resource(Id("hp"), 30, 50);
  EXPECT_EQ(character.mp().value().text(), "∞");
  EXPECT_EQ(character.hp().value().text(), "30/50");
  ASSERT_NE(character.hp().overlay(), nullptr);
  EXPECT_EQ(character.hp().overlay()->pending(), 6);
  screen().battle().show_enemy_resource(Id("mp"), 0, 10);
  EXPECT_EQ(screen().battle().enemy_mp().value().text(), "∞");
}

TEST_F(PanelsTest, TheMirrorViewNamesTheRivalTravellerAndTheLevelAndGoldFollowTheSnapshot) {
  CharacterPanel& character = screen().character();
  rig.show(set(set(journey_snapshot(), "level", 7), "gold", 1234));
  EXPECT_EQ(character.level_label().text(), "等级 7");
  EXPECT_EQ(character.gold_label().text(), "金币  1234");
  EXPECT_NE(character.name_label().text(), "残镜旅人");
  // Setting the payload is followed by another snapshot, and the name is read after that. The
  // check just above makes sure that the rival's name was not there beforehand.
  character.payload.set("rival_view", true);
  rig.show(journey_snapshot());
  EXPECT_EQ(character.name_label().text(), "残镜旅人");
  // The scene's own portrait while the session names none.
  EXPECT_EQ(character.portrait_image().picture(), CharacterPanel::DEFAULT_PORTRAIT);
  EXPECT_FALSE(character.portrait_image().cropped());
}

// A place's or an event's picture (1600 by 900) stands its props from a little
// below its middle down to the ground line near its foot: the rows between
// 45 % and 70 % of its height, where a sign or a gate stands whole, must be in
// the part of the header the title line leaves in view.
bool props_stand_above_the_title_line(const HeaderPanel& header) {
  const HitIllustration& picture = header.illustration();
  const ui::Vec2 area = picture.size();
  const ui::Rect cut = HitIllustration::cover_source({1600, 900}, area, picture.cover_top());
  // The share of the picture's height that stays free above the banner. With an area 300 high and
  // a banner of 60 it is 0.8.
  const float above_band = (area.y - header.enemy_banner().size().y) / area.y;
  // The visible rows must reach from 405 or higher up down to at least 630, counted in the source
  // picture. A cut starting at row 300 and 450 high, with 0.8 of it in view, ends at 300 + 360 =
  // 660 and passes.
  return picture.covers() && cut.y <= 0.45f * 900 && cut.y + cut.h * above_band >= 0.70f * 900;
}

TEST_F(PanelsTest, TheHeadersTitleLineFollowsTheEventTheLootAndTheJourneysEnd) {
  HeaderPanel& header = screen().header();
  const Value base = set_in(journey_snapshot(), "journey", Dict{{"location_title", "雪岭"}});
  const Value event = with_event(base, Dict{});
  // Built on top of the open event, not on the quiet step, so this row proves that waiting loot
  // gives the title back to the place even though an event is current.
  const Value loot = set_in(event, "battle", Dict{{"pending_rewards", Array{Dict{{"id", "x"}}}}});
  struct Row {
    const char* state;
    Value snapshot;
    const char* title;
  };
  // The last two rows add a final phase to snapshots that also hold loot or an open event, which
  // shows that the journey's end outranks both. Their phase is merged into "journey", so the
  // place's title is still present and has to lose.
  const Row rows[] = {
      {"a quiet step", base, "雪岭"},
      {"an open event", event, "古祠"},
      {"loot waiting after a victory", loot, "雪岭"},
      {"the journey lost", set_in(loot, "journey", Dict{{"phase", int64_t(JourneyState::Phase::DEFEATED)}}),
       "旅途终止"},
      {"the journey done", set_in(event, "journey", Dict{{"phase", int64_t(JourneyState::Phase::COMPLETE)}}),
       "此行告一段落"},
  };
  for (const Row& row : rows) {
    rig.show(row.snapshot);
    EXPECT_EQ(header.region().text(), row.title) << row.state;
    EXPECT_TRUE(header.region().is_visible()) << row.state;
    EXPECT_FALSE(header.enemy().is_visible()) << row.state;
    EXPECT_TRUE(props_stand_above_the_title_line(header)) << row.state;
  }
  rig.show(set(base, "merchant", Dict{{"uid", "m1"}}));
  EXPECT_FALSE(header.is_visible());
}

TEST_F(PanelsTest, AnEventsEnemyShowsItsPictureWithoutATitleAndTheNameplateOnlyInBattle) {
  HeaderPanel& header = screen().header();
  // The event names both an enemy and a picture of its own. Outside battle the enemy's picture
  // wins, placed by the offset for figures.
  const Value facing =
      with_event(journey_snapshot(), Dict{{"enemy_id", CROW}, {"illustration", EVENT_PICTURE}});
  rig.show(facing);
  EXPECT_EQ(header.shown_picture(), "assets/illustrations/enemies/astral_wisp.webp");
  EXPECT_FALSE(header.region().is_visible());
  EXPECT_FALSE(header.enemy().is_visible());
  EXPECT_FALSE(header.enemy_overlay().is_visible());
  EXPECT_TRUE(header.illustration().covers());
  EXPECT_EQ(header.illustration().cover_top(), HeaderPanel::FIGURE_TOP);
  // Fighting the event's enemy under the event's picture keeps it.
  Value fight = BattleView{}.snapshot();
  // The fighter must have the same definition as the event's enemy. The flag on the event keeps
  // its picture only for that enemy, as the last snapshot shows with the view's default one.
  fight =
      set_in(fight, "actors",
             Dict{{"player", Dict{{"hp", 40.0}}},
                  {"enemy", Dict{{"definition_id", CROW}, {"hp", 9.0}, {"stats", Dict{{"hp_max", 9.0}}}}}});
  const Value kept = with_event(
      fight, Dict{{"enemy_id", CROW}, {"illustration", EVENT_PICTURE}, {"use_illustration_in_battle", true}});
  rig.show(kept);
  EXPECT_EQ(header.shown_picture(), EVENT_PICTURE);
  EXPECT_TRUE(props_stand_above_the_title_line(header));
  EXPECT_TRUE(header.enemy().is_visible());
  EXPECT_EQ(header.enemy().name_label().text(), "寒鸦");
  // Another enemy fought there shows its own.
  rig.show(with_event(
      BattleView{}.snapshot(),
      Dict{{"enemy_id", CROW}, {"illustration", EVENT_PICTURE}, {"use_illustration_in_battle", true}}));
  EXPECT_EQ(header.shown_picture(), "assets/illustrations/enemies/dire_wolf.webp");
  EXPECT_EQ(header.illustration().cover_top(), HeaderPanel::FIGURE_TOP);
}

TEST_F(PanelsTest, AHitOnThePictureIsClearedWhenThePictureChangesAndWhenTheBattleEnds) {
  HitIllustration& picture = screen().header().illustration();
  rig.show(BattleView{}.snapshot());
  picture.present_hit(nullptr, false);
  // A short step, so that the hit has begun to show and has not yet faded when it is measured.
  rig.time.step(0.03);
  ASSERT_GT(picture.hit_amount(), 0);
  rig.show(BattleView{}.snapshot());
  EXPECT_GT(picture.hit_amount(), 0);  // the same picture, still fighting
  rig.show(journey_snapshot());
  EXPECT_EQ(picture.hit_amount(), 0);
}

TEST_F(PanelsTest, ARivalDuelShowsTheProfileWithItsStatsAndTwelveItemsAPage) {
  HeaderPanel& header = screen().header();
  BattleView view;
  view.rival_duel = true;
  Value duel = view.snapshot();
  // The enemy record is replaced whole and carries just three stats. The attack of 12.0 must read
  // "12" without decimals, and the chance of 0.25 must read "25%".
  duel =
      set_in(duel, "actors",
             Dict{{"player", Dict{{"hp", 40.0}}},
                  {"enemy", Dict{{"definition_id", JourneyRig::WOLF},
                                 {"hp", 30.0},
                                 {"stats", Dict{{"hp_max", 30.0}, {"atk", 12.0}, {"crit_chance", 0.25}}}}}});
  rig.show(duel);
  RivalProfile& profile = header.rival_profile();
  ASSERT_TRUE(profile.is_visible());
  EXPECT_FALSE(header.illustration().covers());
  ASSERT_NE(profile.value_label(Id("atk")), nullptr);
  EXPECT_EQ(profile.value_label(Id("atk"))->text(), "12");
  EXPECT_EQ(profile.value_label(Id("crit_chance"))->text(), "25%");
  // Both grids keep their full number of children although the snapshot gave only three stats, so
  // a missing stat does not shorten the block.
  EXPECT_EQ(profile.primary().child_count(), 6u);
  EXPECT_EQ(profile.combat().child_count(), 10u);
  // Beside the player's own panel, the block says whose stats it holds, above them.
  EXPECT_EQ(profile.heading().text(), "灰狼的属性");
  EXPECT_TRUE(profile.heading().is_visible());
  for (const ui::Control* grid : {&profile.primary(), &profile.combat()})
    EXPECT_LE(profile.heading().rect().y + profile.heading().rect().h, grid->rect().y);

  Array items;
  // Thirteen items are one more than a page holds, so the second page has a single item. The first
  // has quantity 3 and shows its count; the second is equipped and has quantity 1, which leaves
  // the count empty and shows the marker.
  for (int i = 0; i < 13; ++i)
    items.push_back(Dict{{"id", JourneyRig::CUT}, {"quantity", i == 0 ? 3 : 1}, {"equipped", i == 1}});
  profile.show_items(items);
  EXPECT_TRUE(profile.pager().is_visible());
  EXPECT_EQ(profile.items().child_count(), 12u);
  EXPECT_TRUE(profile.previous().is_disabled());
  auto* first = dynamic_cast<IconSlot*>(profile.items().child(0));
  auto* second = dynamic_cast<IconSlot*>(profile.items().child(1));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->count().text(), "3");
  EXPECT_EQ(second->count().text(), "");
  EXPECT_TRUE(second->marker().is_visible());
  ASSERT_TRUE(rig.click(profile.next()));
  EXPECT_EQ(profile.page(), 1);
  EXPECT_EQ(profile.items().child_count(), 1u);
  EXPECT_TRUE(profile.next().is_disabled());
  // Hidden after the duel, the next one starts on the first page.
  rig.show(journey_snapshot());
  EXPECT_FALSE(profile.is_visible());
  EXPECT_EQ(profile.page(), 0);
  profile.show_items(items);
  EXPECT_EQ(profile.shown_page(), 0);
  // Twelve items fill one page exactly, so the pager must go.
  items.pop_back();
  profile.show_items(items);
  EXPECT_FALSE(profile.pager().is_visible());
}

TEST_F(PanelsTest, TheActionsPanelKeepsTheSlotsOfTheFirstFourActions) {
  ActionsPanel* actions = nullptr;
  // The screen has its panels in a list of the common base type, so the wanted one is picked out
  // by its dynamic type. The pointer stays null if it is not there, which the assertion catches.
  for (SessionPanel* panel : screen().panels())
    if (auto* found = dynamic_cast<ActionsPanel*>(panel)) actions = found;
  ASSERT_NE(actions, nullptr);
  const char* fifth = "action.rig.fifth";
  auto loadout = [&](std::vector<const char*> ids, Dict counters = {}) {
    Array list(ids.begin(), ids.end());
    Value s = set(journey_snapshot(), "loadout", list);
    return set_in(s, "actors", Dict{{"player", Dict{{"action_counters", counters}}}});
  };
  // Six entries, with the cut appearing twice. Only the first four get slots, so neither the fifth
  // action nor the repeated cut adds one.
  rig.show(
      loadout({JourneyRig::CUT, JourneyRig::GUARD, JourneyRig::JAB, JourneyRig::BITE, fifth, JourneyRig::CUT},
              Dict{{JourneyRig::GUARD, "2/3"}}));
  ASSERT_EQ(actions->row().child_count(), 4u);
  // The slot pointers are kept so that later checks can tell a slot that moved from one that was
  // built anew for the same action.
  IconSlot* cut = actions->slot(Id(JourneyRig::CUT));
  IconSlot* guard = actions->slot(Id(JourneyRig::GUARD));
  ASSERT_TRUE(cut && guard);
  EXPECT_EQ(guard->count().text(), "2/3");
  EXPECT_EQ(cut->count().text(), "");
  EXPECT_EQ(actions->slot(Id(fifth)), nullptr);
  // Reordered: the same slots move.
  rig.show(loadout({JourneyRig::GUARD, JourneyRig::CUT, JourneyRig::JAB, JourneyRig::BITE}));
  EXPECT_EQ(actions->row().child(0), guard);
  EXPECT_EQ(actions->row().child(1), cut);
  // The fifth comes in, the one that left goes.
  rig.show(loadout({fifth, JourneyRig::CUT, JourneyRig::JAB, JourneyRig::BITE}));
  EXPECT_EQ(actions->slot(Id(JourneyRig::GUARD)), nullptr);
  ASSERT_NE(actions->slot(Id(fifth)), nullptr);
  EXPECT_EQ(actions->row().child(0), actions->slot(Id(fifth)));
  EXPECT_EQ(actions->slot(Id(JourneyRig::CUT)), cut);
  EXPECT_EQ(actions->row().child_count(), 4u);

  // Edit only outside battle or while the battle waits for a spin.
  EXPECT_FALSE(actions->edit_button().is_disabled());
  rig.show(BattleView{}.snapshot());
  EXPECT_FALSE(actions->edit_button().is_disabled());
  // Only the phase changes within the battle, so the disabled button must come from the phase. The
  // busy snapshot after it shows the same outside battle.
  rig.show(
      set_in(BattleView{}.snapshot(), "battle", Dict{{"phase", int64_t(BattleState::Phase::RESOLVING)}}));
  EXPECT_TRUE(actions->edit_button().is_disabled());
  rig.show(set(journey_snapshot(), "busy", true));
  EXPECT_TRUE(actions->edit_button().is_disabled());
}

struct StoryPanels {
  EventPanel* event = nullptr;
  ExplorationPanel* exploration = nullptr;
};

// Finds the two panels by type among the screen's panels. A panel that is not found stays null, so
// callers assert both before using them.
StoryPanels story_panels(JourneyScreen& screen) {
  StoryPanels out;
  for (SessionPanel* panel : screen.panels()) {
    if (auto* e = dynamic_cast<EventPanel*>(panel)) out.event = e;
    if (auto* x = dynamic_cast<ExplorationPanel*>(panel)) out.exploration = x;
  }
  return out;
}

TEST_F(PanelsTest, TheEventPanelShowsTheBodyTheCourtyardTheWaitingEnemyOrThePage) {
  const StoryPanels panels = story_panels(screen());
  ASSERT_TRUE(panels.event && panels.exploration);
  EventPanel& event = *panels.event;
  // The body is marked unavailable, which adds the last line of the text about capacity. With
  // "choosing_imprint" set further down, the whole description gives way to the prompt for
  // choosing an action.
  const Dict body{{"name", "山魈"},
                  {"level", 4},
                  {"hp_max", 120.0},
                  {"atk", 14.0},
                  {"armor", 3.0},
                  {"talent_slots", 5.0},
                  {"inventory_slots", 8.0},
                  {"roulette_capacity", 6},
                  {"action_names", Array{"撕咬", "嚎叫"}},
                  {"available", false}};
  rig.show(set(journey_snapshot(), "body_offer", body));
  EXPECT_TRUE(event.is_visible());
  EXPECT_FALSE(panels.exploration->is_visible());
  EXPECT_FALSE(event.enemy_preview().is_visible());
  EXPECT_EQ(event.text().text(),
            "「山魈」 Lv.4\n生命 120\u3000攻击 14\u3000护甲 3\n天赋槽 5\u3000物品槽 8\u3000轮盘容量 6\n"
            "继承行动\u3000撕咬、嚎叫\n现有天赋或物品超出新躯体的容量。");
  Dict choosing = body;
  choosing.set("choosing_imprint", true);
  rig.show(set(journey_snapshot(), "body_offer", choosing));
  EXPECT_EQ(event.text().text(), "从旧躯体中选择一个行动，永久保留。");

  rig.show(set(journey_snapshot(), "courtyard",
               Dict{{"previewing", true}, {"enemy_id", CROW}, {"next_floor", 3}}));
  EXPECT_EQ(event.text().text(), "未知庭院 第3层");
  EXPECT_TRUE(event.enemy_preview().is_visible());
  // An empty enemy id during the preview means that no challenge is left: the text says so and the
  // enemy's card is hidden.
  rig.show(set(journey_snapshot(), "courtyard", Dict{{"previewing", true}, {"enemy_id", ""}}));
  EXPECT_EQ(event.text().text(), "未知庭院\n已通过全部挑战。");
  EXPECT_FALSE(event.enemy_preview().is_visible());

  // A pending battle brings only an enemy, so the panel shows with its text empty and the card
  // visible. This also checks that the courtyard's text does not linger.
  rig.show(set(journey_snapshot(), "pending_battle", CROW));
  EXPECT_TRUE(event.is_visible());
  EXPECT_EQ(event.text().text(), "");
  EXPECT_TRUE(event.enemy_preview().is_visible());

  const Value page = with_event(journey_snapshot(), Dict{{"enemy_id", CROW}});
  rig.show(page);
  EXPECT_EQ(event.text().text(), "祠前积雪。");
  EXPECT_TRUE(event.enemy_preview().is_visible());
  // A shop open over the event hides the page.
  rig.show(set(page, "merchant", Dict{{"uid", "m1"}}));
  EXPECT_FALSE(event.is_visible());
}

TEST_F(PanelsTest, WonSpoilsWaitingShowBelowTheEventOrInPlaceOfThePlacesText) {
  const StoryPanels panels = story_panels(screen());
  ASSERT_TRUE(panels.event && panels.exploration);
  const Dict summary{{"pending", true}, {"enemy_id", CROW}, {"gold", 30.0}};
  const Value quiet = set_in(journey_snapshot(), "journey", Dict{{"location_text", "雪落无声。"}});
  rig.show(quiet);
  EXPECT_TRUE(panels.exploration->is_visible());
  EXPECT_EQ(panels.exploration->text().text(), "雪落无声。");
  // Spoils still pending take the place of the location's text. On an ordinary event page they are
  // added below its text instead, without the sentence about the defeated enemy.
  rig.show(set_in(quiet, "battle", Dict{{"reward_summary", summary}}));
  EXPECT_EQ(panels.exploration->text().text(), "你击败了寒鸦。\n战利品：30金币。");
  rig.show(with_event(set_in(quiet, "battle", Dict{{"reward_summary", summary}}),
                      Dict{{"show_battle_rewards", true}}));
  EXPECT_FALSE(panels.exploration->is_visible());
  EXPECT_EQ(panels.event->text().text(), "祠前积雪。\n战利品：30金币。");
  // A battle's closing page says the spoils were taken only once they were.
  const Dict victory{{"show_battle_rewards", true}, {"node", "victory"}, {"text", "你收起战利品，继续赶路。"}};
  rig.show(with_event(set_in(quiet, "battle", Dict{{"reward_summary", summary}}), victory));
  EXPECT_EQ(panels.event->text().text(), "你击败了寒鸦。\n战利品：30金币。");
  Dict claimed = summary;
  // Only the pending flag differs from the first summary. With it off, the page's text returns and
  // the spoils follow after a blank line, now told as received.
  claimed.set("pending", false);
  rig.show(with_event(set_in(quiet, "battle", Dict{{"reward_summary", claimed}}), victory));
  EXPECT_EQ(panels.event->text().text(), "你收起战利品，继续赶路。\n\n你收下了战利品。\n战利品：30金币。");
  // And the road after it tells what came.
  rig.show(set_in(quiet, "battle", Dict{{"reward_summary", claimed}}));
  EXPECT_EQ(panels.exploration->text().text(), "雪落无声。\n\n你收下了战利品。\n战利品：30金币。");
}

}  // namespace
}  // namespace wf
