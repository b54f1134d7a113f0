// Every player action of these families previewed in a battle and then landed:
// each figure its description computes is a number the landing made.
#include <gtest/gtest.h>

#include "support/action_preview_check.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using fixtures::ContentHarness;
using fixtures::ENEMY;
using fixtures::PLAYER;

TEST(ActionPreviews, EachFigureShownIsOneTheLandingMade) {
  struct Case {
    const char* action;
    std::vector<double> unrecorded;  // figures no fact carries, tested on their own
  };
  const Case cases[] = {
      {"A00", {}},
      {"A01", {}},
      {"A02", {}},
      {"A03", {}},
      {"A04", {}},
      {"A05", {}},
      {"A06", {}},
      {"A07", {}},
      {"A08", {}},
      {"A09", {}},
      {"A10", {}},
      {"A12", {}},
      {"A14", {}},
      {"action.rabbit_bite", {}},
      {"action.rabbit_tremble", {}},
      {"action.rabbit_trip", {}},
      {"action.white_rose", {}},
      {"action.rabbit_flee", {}},
      {"action.red_rose", {}},
      {"action.heart_pistol", {}},
      {"action.alice_bite", {}},
      {"action.queen_verdict", {0.2}},
      {"action.cookie_scepter", {}},
      {"action.life_or_death", {}},
      {"action.soul_impact", {}},
      {"action.roadside.gale_cut", {}},
      {"action.roadside.polar_shards", {}},
      {"action.roadside.regicide", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    ContentHarness h;
    h.player_stats = {{"hp_max", 1000}, {"mp_max", 1000},     {"atk", 100}, {"strength", 10},
                      {"agility", 20},  {"intelligence", 30}, {"armor", 5}, {"roulette_capacity", 10}};
    h.enemy_stats.set("hp_max", 1e9);
    h.battle();
    const fixtures::PreviewAndLanding seen = fixtures::preview_then_land(h, Id(c.action));
    EXPECT_TRUE(fixtures::preview_agrees(seen, c.unrecorded));
  }
}

}  // namespace
}  // namespace wf
