// A run over the game's registered content, started by test characters of the
// world's own: the walker opens the real prologue in a story region of stage 0
// with two steps (the prologue's locations), which leads into a small
// expedition road; the traveller starts on the kingroad's stand-in, where a
// travel talent it may be given keeps the retrace entry on the journey.
//
//   WorldRun run;
//   run.start(WorldRun::WALKER);
//   run.choose("start");
//   EXPECT_EQ(run.node(), Id("departure"));
#pragma once

#include <stdexcept>
#include <string>

#include "support/content_harness.h"

namespace wf::fixtures {

class WorldRun {
 public:
  static inline const Id WALKER{"character.world.walker"};
  static inline const Id TRAVELLER{"character.world.traveller"};
  static inline const Id PROLOGUE{"region.world.prologue"};
  static inline const Id ROAD{"region.world.road"};
  static inline const Id PLAIN{"region.world.plain"};  // walked before the road in retrace set-ups
  // A stand-in for the old kingroad, where the traveller starts: it replaces
  // the registered region of that id, so the run opens no story there.
  static inline const Id KINGROAD{"region.old_kingroad"};
  static inline const Id TRAVEL_TALENT{"talent.world.travel"};

  WorldRun();

  GameEngine& start(Id character, int64_t seed = 1);
  GameEngine& engine() { return harness.engine(); }
  // A command that must succeed, pumped to idle. Like attempt(), it puts away
  // a talent draw it opened.
  void command(const Value& command) {
    harness.command(command);
    harness.put_away_draw();
  }
  // A command's code; a refused one changes nothing.
  Err attempt(const Value& command);
  void choose(const char* choice) { command(make("choice", {choice})); }
  static Value make(const char* op, Array args = {});

  // The open event's page, or empty.
  Id node();
  // The open event's view ("text", "choices", ...).
  Dict current();
  // Whether the open page offers the choice and it can be taken.
  bool available(const char* choice);
  // Plays a pending fight to its end and claims what it left.
  void fight_and_claim();
  void claim_rewards();
  // The registered definition of the id as T; a missing one fails the test by an exception.
  template <class T>
  const T& definition(Id id) {
    const T* found = harness.fixture().content.registry().find_as<T>(id);
    if (!found) throw std::runtime_error("no definition " + id.str());
    return *found;
  }
  // Items the player owns of the definition.
  int owned(Id item);
  // Item rewards of the definition waiting to be claimed.
  int pending(Id item);

  ContentHarness harness;
};

}  // namespace wf::fixtures
