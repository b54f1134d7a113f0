// Whole runs on the shipped catalog, through the session's commands as the
// interface sends them: an ordinary character's prologue into the old
// kingroad, the chain of regions with their stories and bosses at their route
// steps, and a headless run to the end of the first region.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "content/content_catalog.h"
#include "engine/game_engine.h"
#include "engine/world_capture.h"
#include "fixtures/content_fixture.h"
#include "fixtures/fixture_texts.h"
#include "fixtures/journey_walker.h"
#include "fixtures/shipped_catalog.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/definition_table.h"
#include "platform/resource_root.h"
#include "presentation/audio_catalog.h"
#include "run/event_instance.h"
#include "run/run_controller.h"
#include "session/game_command.h"
#include "session/player_progress.h"
#include "support/content_ids.h"
#include "support/random_play.h"
#include "support/session_harness.h"
#include "test_dir.h"

namespace wf::journey_run_test {
namespace {

using content_ids::TRAVELER;
using fixtures::shipped_catalog;
using fixtures::sturdy_shipped_catalog;

// One story or event the journey opened, where it stood.
struct Opened {
  Id region;
  int64_t route_step = 0;
  Id event;
  friend bool operator==(const Opened&, const Opened&) = default;
};

std::ostream& operator<<(std::ostream& out, const Opened& opened) {
  return out << opened.region.str() << "@" << opened.route_step << ":" << opened.event.str();
}

// A run played by the policy until stop says so or the run is over,
// noting each event as it opens and each region as it is entered.
struct Walk {
  Walk(const ContentRegistry& registry, const std::string& directory) : h(registry, directory) {}

  GameEngine& engine() { return *h.session.engine(); }

  template <class Stop>
  void until(Stop stop, int64_t max_commands) {
    for (int64_t i = 0; i < max_commands && !RunController::is_finished(engine()) && !stop(engine()); ++i) {
      Value command = policy.next_command(engine());
      // A fight that will not end (a foe that heals more than a hit takes) is fled.
      spins = engine().state.battle.is_active() ? spins + 1 : 0;
      if (spins > MAX_SPINS && spins % 2 == 0) command = GameCommand::make("escape");
      Err err = h.perform(command);
      if (err != Err::OK && GameCommand::op_of(command) == "advance")
        err = h.perform(GameCommand::make("boss"));
      if (err != Err::OK && GameCommand::op_of(command) == "escape")
        err = h.perform(GameCommand::make("spin"));
      // No room for what is left: it stays behind.
      if (err == Err::NO_ROOM && GameCommand::op_of(command) == "claim_all")
        err = h.perform(GameCommand::make("rewards_done"));
      // No talent to draw from: the chances wait.
      if (err == Err::NOT_FOUND && GameCommand::op_of(command) == "draw") {
        policy.draws = false;
        continue;
      }
      ASSERT_EQ(err, Err::OK) << command.debug_text();
      ASSERT_EQ(h.failure(), "");
      note();
    }
  }

  void note() {
    const GameState& state = engine().state;
    // The board never shows two roadside entries of one icon, so at most one roadside event at a
    // time (merchants summoned by talents may stand beside one another).
    std::set<std::string> icons;
    for (const std::string& uid : state.events.slots) {
      const std::shared_ptr<EventInstance> entry = uid.empty() ? nullptr : state.events.find(uid);
      if (!entry || !entry->definition_id.str().starts_with("event.roadside.")) continue;
      const std::string& icon = engine().registry.find(entry->definition_id)->icon_path;
      EXPECT_TRUE(icons.insert(icon).second) << icon << " twice at route step " << state.journey.route_steps;
    }
    if (regions.empty() || regions.back() != state.journey.region_id)
      regions.push_back(state.journey.region_id);
    const std::string& uid = state.events.active_uid;
    if (uid.empty() || uid == last_uid) return;
    last_uid = uid;
    opened.push_back(
        {state.journey.region_id, state.journey.route_steps, state.events.find(uid)->definition_id});
  }

  SessionHarness h;
  std::vector<Id> regions;
  std::vector<Opened> opened;
  std::string last_uid;
  fixtures::JourneyWalker policy;
  int64_t spins = 0;
  static constexpr int64_t MAX_SPINS = 40;
};

bool in_region(const GameEngine& engine, Id region) {
  return engine.state.journey.region_id == region;
}

TEST(JourneyRun, TheShippedCatalogLoadsWithItsSoundsAndNoMessage) {
  AudioCatalog sounds;
  ASSERT_EQ(sounds.load(), std::vector<std::string>{});
  DefinitionTable table;
  register_content(table);
  ContentRegistry registry;
  EXPECT_EQ(registry.load_manifest("content/catalog.json", table, default_resource_root(), &sounds),
            std::vector<std::string>{});
  for (Id id : {"region.prologue", "region.old_kingroad", "region.white_night", "character.traveler"})
    EXPECT_NE(registry.find(id), nullptr) << id.str();
}

// The prologue event takes the journey's two prologue steps, hands over the
// bell and the courtyard's first floor, and its completion enters the first
// expedition at its start, whose opening story opens at once.
TEST(JourneyRun, AnOrdinaryCharacterWalksThePrologueIntoTheOldKingroad) {
  TestDir dir;
  Walk walk(shipped_catalog(), dir.path());
  ASSERT_EQ(walk.h.new_run(TRAVELER, 7), Err::OK);
  walk.note();
  const JourneyState& journey = walk.engine().state.journey;
  EXPECT_EQ(journey.region_id, Id("region.prologue"));
  EXPECT_EQ(journey.stage, 0);
  // The region offers nothing beside its opening event.
  for (const std::string& slot : walk.engine().state.events.slots)
    EXPECT_TRUE(slot.empty() || slot == walk.engine().state.events.active_uid) << slot;
  ASSERT_FALSE(walk.opened.empty());
  EXPECT_EQ(walk.opened.front().event, Id("event.prologue"));

  walk.until([](const GameEngine& e) { return in_region(e, Id("region.old_kingroad")); }, 200);
  ASSERT_FALSE(testing::Test::HasFailure());
  ASSERT_TRUE(in_region(walk.engine(), Id("region.old_kingroad")));
  EXPECT_EQ(walk.regions, (std::vector<Id>{"region.prologue", "region.old_kingroad"}));
  const GameState& state = walk.engine().state;
  EXPECT_EQ(state.journey.stage, 1);
  EXPECT_EQ(state.journey.default_steps, 40);
  EXPECT_EQ(state.journey.remaining_steps, 40);
  EXPECT_EQ(state.journey.route_steps, 0);
  EXPECT_EQ(state.journey.location_id, Id("idle_s1_road"));
  // Roadside experience starts at a fifth of the bridge archer's 252.
  EXPECT_DOUBLE_EQ(world_context(walk.engine()).roadside_experience_base, 252 * 0.2);
  EXPECT_TRUE(state.courtyard.bell_owned);
  EXPECT_EQ(state.courtyard.cleared_floor, 1);  // the next floor is the second
  EXPECT_EQ(walk.opened.back(), (Opened{"region.old_kingroad", 0, "story.stage1.opening"}));
}

// With every fight won at once, the journey runs region after region: each
// opening story on entry, the milestones at their route steps (the third
// region's last at 35), and the boss story when the steps run out; the
// fourth region's boss story is the silver chalice.
TEST(JourneyRun, RegionsFollowOneAnotherWithTheirStoriesAtTheirSteps) {
  TestDir dir;
  Walk walk(sturdy_shipped_catalog(), dir.path());
  // The old kingroad's boss met early would end the region at once; roadside
  // losses of hp could end the run.
  walk.policy.preferred = {"flee", "assets/ui/icons/leave.png"};
  // Talents picked at will would steer this walk anew with every talent the
  // game gains; it takes only the draws that block play.
  walk.policy.draws = false;
  ASSERT_EQ(walk.h.new_run(TRAVELER, 11), Err::OK);
  walk.note();
  auto at_the_chalice = [](const GameEngine& e) {
    const std::shared_ptr<EventInstance> open =
        e.state.events.active_uid.empty() ? nullptr : e.state.events.find(e.state.events.active_uid);
    return in_region(e, Id("region.rift_border")) && open && open->definition_id == Id("story.silver_chalice");
  };
  walk.until(at_the_chalice, 3000);
  ASSERT_FALSE(testing::Test::HasFailure());
  EXPECT_EQ(walk.regions, (std::vector<Id>{"region.prologue", "region.old_kingroad", "region.thornwild",
                                           "region.ash_mountains", "region.rift_border"}));
  std::vector<Opened> stories;
  for (const Opened& opened : walk.opened)
    if (opened.event.str().starts_with("story.")) stories.push_back(opened);
  // A region's last story opens when its steps run out at 40; steps shifted
  // forward near the end may carry the route past that.
  for (Opened& story : stories)
    if ((story.event.str().ends_with(".boss") || story.event == Id("story.silver_chalice")) && story.route_step > 40)
      story.route_step = 40;
  const std::vector<Opened> expected = {
      {"region.old_kingroad", 0, "story.stage1.opening"},
      {"region.old_kingroad", 10, "story.stage1.step10"},
      {"region.old_kingroad", 20, "story.stage1.step20"},
      {"region.old_kingroad", 30, "story.stage1.step30"},
      {"region.old_kingroad", 40, "story.stage1.boss"},
      {"region.thornwild", 0, "story.stage2.opening"},
      {"region.thornwild", 10, "story.stage2.step10"},
      {"region.thornwild", 20, "story.stage2.step20"},
      {"region.thornwild", 30, "story.stage2.step30"},
      {"region.thornwild", 40, "story.stage2.boss"},
      {"region.ash_mountains", 0, "story.stage3.opening"},
      {"region.ash_mountains", 10, "story.stage3.step10"},
      {"region.ash_mountains", 20, "story.stage3.step20"},
      {"region.ash_mountains", 30, "story.stage3.step30"},
      {"region.ash_mountains", 35, "story.stage3.step40"},
      {"region.ash_mountains", 40, "story.stage3.boss"},
      {"region.rift_border", 0, "story.stage4.opening"},
      {"region.rift_border", 10, "story.stage4.step10"},
      {"region.rift_border", 20, "story.stage4.step20"},
      {"region.rift_border", 30, "story.stage4.step30"},
      {"region.rift_border", 40, "story.silver_chalice"},
  };
  EXPECT_EQ(stories, expected);
  // Without the courtyard completed, the chalice ends the journey in the
  // fourth region: its fight is the last, won or lost (the mist entity can
  // outlast even a sturdy traveller, by the talents the draws gave).
  walk.until([](const GameEngine&) { return false; }, 200);
  EXPECT_TRUE(RunController::is_finished(walk.engine()));
  EXPECT_EQ(walk.engine().state.journey.region_id, Id("region.rift_border"));
  EXPECT_EQ(walk.regions.back(), Id("region.rift_border"));
  const JourneyState::Phase phase = walk.engine().state.journey.phase;
  EXPECT_TRUE(phase == JourneyState::Phase::COMPLETE || phase == JourneyState::Phase::DEFEATED);
}

// An ordinary character, unaided but for the talents it draws, walks the
// first region to its end: it flees the fights above its weight, and any
// when hurt, and drinks its potions. Of a dozen seeds at least one reaches
// the boss story at the last step (about half do, which seeds moves with the
// catalog); a run never fails, and none ends before its hp runs out.
TEST(JourneyRun, AHeadlessRunReachesTheEndOfTheFirstRegion) {
  int reached = 0;
  for (int64_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TestDir dir;
    Walk walk(shipped_catalog(), dir.path());
    walk.policy.cautious = true;
    walk.policy.preferred = {"flee", "assets/ui/icons/leave.png"};
    ASSERT_EQ(walk.h.new_run(TRAVELER, seed), Err::OK);
    walk.note();
    walk.until([](const GameEngine& e) { return in_region(e, Id("region.thornwild")); }, 3000);
    ASSERT_FALSE(testing::Test::HasFailure());
    const GameState& state = walk.engine().state;
    const bool moved_on = in_region(walk.engine(), Id("region.thornwild"));
    EXPECT_TRUE(moved_on || state.journey.phase == JourneyState::Phase::DEFEATED);
    const Opened boss{"region.old_kingroad", 40, "story.stage1.boss"};
    reached += moved_on || std::find(walk.opened.begin(), walk.opened.end(), boss) != walk.opened.end();
  }
  EXPECT_GT(reached, 0);
}

// The soak on the shipped catalog: every character open from the start, a
// few seeds, with bad commands among the good; no run fails, every refused
// command leaves its run as it was, and each recording plays back.
TEST(JourneyRun, RandomPlayOfEveryCharacterKeepsEveryCheck) {
  TestDir dir;
  RandomPlay soak(shipped_catalog(), dir.path());
  const std::vector<Id> characters = soak.characters();
  EXPECT_FALSE(characters.empty());
  int64_t accepted = 0;
  for (Id character : characters)
    for (int64_t seed : {1, 2, 3}) {
      const RandomPlayReport report = soak.play(character, seed);
      for (const std::string& problem : report.problems) ADD_FAILURE() << character.str() << ": " << problem;
      accepted += report.accepted;
    }
  EXPECT_GT(accepted, 0);
}

// The rival traveller's race on the shipped catalog: the prologue's light, the
// two clashes at their steps, and the finale at the last region's end, where
// the run ends whatever the rival's own run reached (a rival that can go no
// further meets the final as it stands).
TEST(JourneyRun, TheRivalTravellersRaceMeetsBothClashesAndItsFinale) {
  TestDir dir;
  Walk walk(sturdy_shipped_catalog(), dir.path());
  walk.policy.preferred = {"flee", "assets/ui/icons/leave.png"};
  walk.policy.draws = false;
  walk.h.progress.unlock({Id(PlayerProgress::CAMPAIGN_COMPLETED)});
  ASSERT_EQ(walk.h.new_run(Id("character.rival_traveler"), 11), Err::OK);
  walk.note();
  walk.until([](const GameEngine&) { return false; }, 6000);
  ASSERT_FALSE(testing::Test::HasFailure());
  std::vector<Id> race;
  for (const Opened& opened : walk.opened)
    if (opened.event == Id("story.rival_traveler.first_clash") || opened.event == Id("story.rival_traveler.late_clash") ||
        opened.event == Id("story.rival_traveler.finale"))
      race.push_back(opened.event);
  EXPECT_EQ(race, (std::vector<Id>{"story.rival_traveler.first_clash", "story.rival_traveler.late_clash",
                                   "story.rival_traveler.finale"}));
  EXPECT_TRUE(RunController::is_finished(walk.engine()));
}

}  // namespace
}  // namespace wf::journey_run_test
