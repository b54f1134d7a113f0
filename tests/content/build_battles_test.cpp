// The battle-flow benchmark's build battles, a few of each from the same
// start, with the holdings checked: a shortcut of the rebuild that a build's
// hooks, growths and statuses lead astray fails the verified mode here rather
// than only when the benchmark is run with the checks on.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "engine/game_state.h"
#include "support/build_battles.h"

namespace wf {
namespace build_battles {

void PrintTo(const NamedBuild& build, std::ostream* out) { *out << build.name; }

}  // namespace build_battles

namespace {

using build_battles::NamedBuild;

class BuildBattles : public ::testing::TestWithParam<NamedBuild> {};

TEST_P(BuildBattles, AFewBattlesOfTheBuildHoldInTheVerifiedMode) {
  ASSERT_TRUE(GameState::verify_holdings);
  const build_battles::Build build = GetParam().make();
  GameEngine engine(*build.registry, 11, EngineRules::standard());
  engine.log = [](const std::string&) {};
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

INSTANTIATE_TEST_SUITE_P(Builds, BuildBattles, ::testing::ValuesIn(build_battles::ALL_BUILDS),
                         [](const ::testing::TestParamInfo<NamedBuild>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wf
