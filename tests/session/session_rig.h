// A session over fixture content with hand-driven time: fixture "start" and
// "advance" handlers fill the command table's slots, and every notification
// is recorded as a short line so a test compares whole sequences.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/game_engine.h"
#include "fixtures/engine_fixture.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/region_definition.h"
#include "platform/clock.h"
#include "session/game_session.h"

namespace wf::fixtures {

struct SessionRig {
  SessionRig();

  // The session, made on first use after the content is final.
  GameSession& session();
  // Runs frames (polling timers first) until the session wants none; returns
  // how many frames ran.
  int run_frames(int limit = 100000);
  std::vector<std::string> take_events();
  // A cycle started on the engine behind the session's back (as the replay
  // entries do), with the task given, pumped by the frame step to its settle.
  void settle_bare(std::function<void(GameEngine&)> task = nullptr);

  EngineFixture f;
  // The three characters, editable until the session is first made.
  CharacterDefinition* hero = nullptr;
  CharacterDefinition* locked = nullptr;
  CharacterDefinition* rival = nullptr;
  ManualClock clock;
  TimerQueue timers;
  PlayerProgress progress;
  std::shared_ptr<CommandTable> table = CommandTable::standard();
  std::vector<std::string> events;

  // What the fixture "advance" does: that many tasks, a gold gain of the
  // player, and then the optional action on the run.
  int advance_tasks = 3;
  std::function<void(GameEngine&)> advance_then;
  // When set, the fixture "start" enters this region, so the run is at its
  // start and may be saved. The rig's content has START_REGION for it.
  static constexpr const char* START_REGION = "region.rig.start";
  Id start_region;
  int64_t clock_per_task = 0;

  // "item.rig.stone", a plain carried item, defined before the session is made.
  void define_stone();
  // One more stone for the player, in the carried items' order.
  static void give_stone(GameEngine& engine);

 private:
  std::unique_ptr<GameSession> session_;
};

}  // namespace wf::fixtures
