// The build battles: the fixture battle's player, strike, burn, chill and
// ogre, and the seven late builds of the game's own talents that fight the
// same ogre (talent, martial, critical, magic, echo, rotation, mixed), each
// with its set-up. The battle-flow benchmark times them against the fixture
// battle; the tests play a few of each with the holdings checked.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/game_engine.h"
#include "content/kit/names.h"
#include "model/definitions/content_definition.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/definition_table.h"
#include "platform/id.h"

namespace wf::build_battles {

using names::ENEMY;
using names::PLAYER;

// Made through a definition table, as catalog content is, so that the engine
// knows which hooks each class overrides.
template <class T>
std::unique_ptr<T> make(const DefinitionTable& table, const char* class_path) {
  return std::unique_ptr<T>(static_cast<T*>(table.make(class_path).release()));
}

// The talents a fixture player may own as a late build's number: each a small
// block whenever its owner's damage is asked, and a stat term.
constexpr int OWNED_TALENTS = 200;

// The fixture battle's strike, burn and chill, its ogre in two forms and the
// warded ogre, a lasting status with a stat term and the owned talents.
std::vector<std::unique_ptr<ContentDefinition>> fixture_battle_definitions();

// The shipped catalog beside the fixture battle's own definitions; the
// second also with the rotation build's light strikes.
const ContentRegistry& talent_build_content();
const ContentRegistry& build_battle_content();

void pump_frames(GameEngine& engine);

// The fixture battle's player, who owns the first talents of the owned ones.
void set_up_player(GameEngine& engine, int64_t talents, Id strike = Id("bench.strike"));

// What a build's battles need beyond its talents: a step after the talents
// are owned (stats and actions of the player's own), one before each battle
// (growth undone, so that its battles last as the first did; false when it
// cannot be), and the enemy it fights (of the fixture's actions).
struct BuildBattles {
  std::function<void(GameEngine&)> set_up{};
  std::function<bool(GameEngine&)> before_each{};
  Id enemy = Id("bench.ogre");
};

// A build of the game's talents, over its registry; listed names the talents
// it found, for a benchmark to print.
struct Build {
  const ContentRegistry* registry = nullptr;
  std::vector<Id> talents{};
  BuildBattles battles{};
  std::string listed{};
};

// Each made anew: a build's steps may keep the state of its own engine.
Build talent_build();
Build martial_build();
Build critical_build();
Build magic_build();
Build echo_build();
Build rotation_build();
Build mixed_build();

struct NamedBuild {
  const char* name;
  Build (*make)();
};
inline constexpr NamedBuild ALL_BUILDS[] = {{"talent", talent_build},     {"martial", martial_build},
                                            {"critical", critical_build}, {"magic", magic_build},
                                            {"echo", echo_build},         {"rotation", rotation_build},
                                            {"mixed", mixed_build}};

// The player of the fixture battle who owns the build; false when a talent is missing.
bool own_build(GameEngine& engine, const std::vector<Id>& talents, const BuildBattles& extra);

// The build's player at this critical chance.
BuildBattles at_critical_chance(double crit_chance);

// One whole battle against the enemy, the rewards taken and any draw they
// open put aside, so that every battle starts as the first did; error tells
// what went wrong, if anything did.
void play_battle(GameEngine& engine, int64_t& spins, std::string& error, Id enemy = Id("bench.ogre"));

}  // namespace wf::build_battles
