// Fixture content for the session benchmarks: numbered talents
// ("talent.000", "天赋000", ...) and characters ("character.00", ...), and a
// fixture "start" that only sets up the player.
#pragma once

#include <memory>
#include <vector>

#include "engine/game_engine.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/content_registry.h"
#include "platform/printf_format.h"
#include "session/game_command.h"

namespace wf::bench {

struct BenchTalent : ContentDefinition {
  BenchTalent() { kind = Kind::TALENT; }
};

// Each character starts with the first `starting_talents` talents.
inline ContentRegistry talents_and_characters(int talents, int characters, double starting_gold = 0.0,
                                              int starting_talents = 0) {
  std::vector<std::unique_ptr<ContentDefinition>> list;
  for (int i = 0; i < talents; ++i) {
    auto talent = std::make_unique<BenchTalent>();
    talent->id = Id(wf::printf_format("talent.%03d", i));
    talent->display_name = wf::printf_format("天赋%03d", i);
    list.push_back(std::move(talent));
  }
  for (int i = 0; i < characters; ++i) {
    auto character = std::make_unique<CharacterDefinition>();
    character->id = Id(wf::printf_format("character.%02d", i));
    character->display_name = wf::printf_format("角色%02d", i);
    character->starting_gold = starting_gold;
    for (int t = 0; t < starting_talents && t < talents; ++t)
      character->starting_content.push_back(Id(wf::printf_format("talent.%03d", t)));
    list.push_back(std::move(character));
  }
  ContentRegistry made;
  made.commit(std::move(list));
  return made;
}

// A "start" that names the character and gives the player fixed stats and the
// first `owned_talents` talents, without the run start's own rules.
inline CommandTable::Handler fixture_start(int owned_talents) {
  return [owned_talents](GameEngine& engine, const Array& args) {
    Err err = engine.start_command(Id("start"));
    const Id character = args[0].as_id();
    engine.push_task([&engine, character, owned_talents] {
      engine.state.character_id = character;
      ActorState& player = engine.state.player();
      player.stats.base = {{"hp_max", 300}, {"mp_max", 40}, {"atk", 25}, {"armor", 6}};
      player.hp = 250;
      player.initialized = true;
      for (int i = 0; i < owned_talents; ++i)
        engine.state.instances.push_back(
            engine.state.make_numbered(Id(wf::printf_format("talent.%03d", i)), Id("player")));
      engine.rebuild();
    });
    return CommandResult{err, ""};
  };
}

}  // namespace wf::bench
