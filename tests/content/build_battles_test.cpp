// The battle-flow benchmark's build battles, a few of each from the same
// start, with the holdings checked: a shortcut of the rebuild that a build's
// hooks, growths and statuses lead astray fails the verified mode here rather
// than only when the benchmark is run with the checks on.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "engine/game_state.h"
#include "platform/printf_format.h"
#include "platform/value_codec.h"
#include "support/build_battles.h"
#include "support/holdings_check.h"

namespace wf {
namespace build_battles {

void PrintTo(const NamedBuild& build, std::ostream* out) { *out << build.name; }

}  // namespace build_battles

namespace {

using build_battles::NamedBuild;

class BuildBattles : public ::testing::TestWithParam<NamedBuild> {};

// Two battles of the build owned by the engine's player, each ended by the enemy's fall.
void play_battles(GameEngine& engine, const build_battles::Build& build) {
  ASSERT_TRUE(build_battles::own_build(engine, build.talents, build.battles)) << build.listed;
  for (int battle = 0; battle < 2; ++battle) {
    if (build.battles.before_each) {
      ASSERT_TRUE(build.battles.before_each(engine)) << "before battle " << battle;
    }
    int64_t spins = 0;
    std::string error;
    build_battles::play_battle(engine, spins, error, build.battles.enemy);
    ASSERT_EQ(error, "") << "battle " << battle;
    EXPECT_GT(spins, 1) << "battle " << battle;
    EXPECT_FALSE(engine.state.battle.is_active()) << "battle " << battle;
  }
}

TEST_P(BuildBattles, AFewBattlesOfTheBuildHoldInTheVerifiedMode) {
  ASSERT_TRUE(GameState::verify_holdings);
  const build_battles::Build build = GetParam().make();
  GameEngine engine(*build.registry, 11, EngineRules::standard());
  engine.log = [](const std::string&) {};
  play_battles(engine, build);
}

// The same battles with the holdings trusted: the rebuild's shortcuts leave
// the run, and the builds announced on the way, as the whole checks do. An
// announcement is told by what a listener reads with it, the player's values:
// one made again over the same values tells nothing new.
TEST_P(BuildBattles, TrustedHoldingsEndTheBattlesAsTheVerifiedModeDoes) {
  const build_battles::Build build = GetParam().make();
  struct Played {
    std::vector<std::string> announced;
    Bytes checkpoint;
  };
  auto play = [&] {
    Played played;
    GameEngine engine(*build.registry, 11, EngineRules::standard());
    engine.log = [](const std::string&) {};
    engine.actor_build_changed.connect([&](Id actor, int64_t depth, Id source) {
      std::string told = actor.str() + " " + std::to_string(depth) + " " + source.str();
      for (const auto& [stat, value] : engine.state.player().stats.direct_values())
        told += " " + stat.str() + "=" + printf_format("%.17g", value);
      if (played.announced.empty() || played.announced.back() != told)
        played.announced.push_back(std::move(told));
    });
    EXPECT_NO_FATAL_FAILURE(play_battles(engine, build));
    played.checkpoint = encode_value(engine.capture_checkpoint());
    return played;
  };
  ASSERT_TRUE(GameState::verify_holdings);
  const Played checked = play();
  testing_support::UncheckedHoldings unchecked;
  const Played trusted = play();
  EXPECT_EQ(trusted.announced, checked.announced);
  EXPECT_TRUE(trusted.checkpoint == checked.checkpoint);
}

INSTANTIATE_TEST_SUITE_P(Builds, BuildBattles, ::testing::ValuesIn(build_battles::ALL_BUILDS),
                         [](const ::testing::TestParamInfo<NamedBuild>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wf
