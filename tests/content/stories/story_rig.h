// The game's stories told in small fixture regions: a walker who starts in a
// region of a few steps that names the stories a test gives it, commands as
// the session sends them, and fights whose end a test decides.
#pragma once

#include <memory>
#include <string>

#include "engine/game_engine.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/region_definition.h"
#include "platform/value.h"
#include "support/content_harness.h"

namespace wf {
class CommandTable;
}

namespace wf::fixtures {

inline constexpr const char* STORY_WALKER = "character.story.walker";
inline constexpr const char* STORY_ROAD = "region.story.road";  // stage 1, three steps
inline constexpr const char* STORY_BEYOND = "region.story.beyond";
inline constexpr const char* STORY_COURTYARD = "courtyard.story.tower";  // one floor

// The game registers a definition of this id.
bool registered(const char* id);

class StoryRig {
 public:
  // A beast walker is in beast form all the time, as the white rabbit can be.
  explicit StoryRig(bool beast = false);

  // Until start(): the walker and the two regions (the road leads beyond).
  CharacterDefinition& walker() { return *walker_; }
  RegionDefinition& road() { return *road_; }
  RegionDefinition& beyond() { return *beyond_; }
  ContentFixture& content() { return harness_.fixture().content; }

  GameEngine& start();
  GameEngine& engine() { return harness_.engine(); }
  // A talent draw the command opened is put away.
  Err command(const char* op, Array args = {});
  Err choose(const char* choice) { return command("choice", {std::string(choice)}); }
  // "continue" until the open story stands on the page (a few pages at most).
  void read_to(const char* page);
  Err advance(int steps);
  // The effects run as one command.
  void apply(const EffectList& effects);
  // The walker's courtyard, every floor cleared and its bell owned.
  void complete_courtyard();

  // The open story and its page; empty when none is open.
  Id story();
  Id page();
  // The definition of the enemy in battle.
  Id foe() { return engine().state.actor(ENEMY).definition_id; }
  // The running fight ended by effects: the enemy's lives or the player's
  // taken, or one side departing.
  void end_fight(BattleOutcome outcome);
  // The won battle's rewards taken.
  void claim_rewards();
  // The road's locations are those of the manuscript.
  void use_locations(const char* manuscript);

 private:
  ContentHarness harness_;
  std::shared_ptr<CommandTable> table_;
  CharacterDefinition* walker_ = nullptr;
  RegionDefinition* road_ = nullptr;
  RegionDefinition* beyond_ = nullptr;
};

}  // namespace wf::fixtures
