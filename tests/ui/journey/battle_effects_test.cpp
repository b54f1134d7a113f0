// The defeat overlay, the enemy's picture and the revival flash, on a clock
// driven by hand.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "components/hit_illustration.h"
#include "components/player_defeat_overlay.h"
#include "components/revival_flash.h"
#include "journey_rig.h"

namespace wf {
namespace {

using journey_testing::HandTime;
using ::testing::ElementsAre;

struct EffectsTest : ::testing::Test {
  EffectsTest() {
    page = window.canvas().make_child<ui::Control>("Page");
    page->set_rect({0, 0, 1600, 900});
  }
  ui::testing::ThemedWindow window;
  ui::PresentationClock clock;
  HandTime time{window.tree, window.clock};
  ui::Control* page;
};

TEST_F(EffectsTest, ThePlayersDefeatSlowsEverythingThenBurnsThePageAndStaysBurned) {
  auto* overlay = page->make_child<PlayerDefeatOverlay>();
  int finished = 0;
  overlay->finished.connect([&] { ++finished; });
  EXPECT_EQ(overlay->size(), page->size());
  EXPECT_FALSE(overlay->is_visible());

  overlay->exhibit(&clock);
  EXPECT_TRUE(overlay->is_visible());
  EXPECT_EQ(clock.slowdown(), PlayerDefeatOverlay::SLOWDOWN);
  // 0.32 s of presentation at the slowdown is 0.8 s of the frame's time.
  EXPECT_NEAR(time.until([&] { return clock.slowdown() == 1.0; }, 2), 0.8, 0.002);
  EXPECT_EQ(overlay->burn_progress(), 0);
  EXPECT_NEAR(time.until([&] { return finished > 0; }, 2), 0.7 + 0.12, 0.003);
  EXPECT_EQ(overlay->burn_progress(), PlayerDefeatOverlay::BURNED);
  time.run(2.0);
  EXPECT_TRUE(overlay->is_visible());
  EXPECT_EQ(finished, 1);

  // Again over a running one, and cleared in its slow part: the clock never
  // stays slowed.
  overlay->exhibit(&clock);
  time.run(0.2);
  overlay->exhibit(&clock);
  EXPECT_EQ(clock.slowdown(), PlayerDefeatOverlay::SLOWDOWN);
  time.run(0.3);
  overlay->clear();
  EXPECT_EQ(clock.slowdown(), 1.0);
  EXPECT_FALSE(overlay->is_visible());
  EXPECT_EQ(overlay->burn_progress(), 0);
  time.run(2.0);
  EXPECT_EQ(finished, 1);

  // It covers the page whatever size the page takes.
  page->set_size({1280, 1000});
  EXPECT_EQ(overlay->size(), (ui::Vec2{1280, 1000}));
  EXPECT_FLOAT_EQ(overlay->image_aspect(), 1.28f);
}

TEST_F(EffectsTest, TheEnemysPictureFlashesOnHitsAndBurnsOnDefeats) {
  auto* picture = page->make_child<HitIllustration>();
  picture->set_rect({100, 100, 300, 200});
  EXPECT_FLOAT_EQ(picture->image_aspect(), 1.5f);
  std::vector<std::string> log;
  picture->defeat_presented.connect([&] { log.push_back("presented"); });

  for (bool critical : {false, true}) {
    picture->present_hit(&clock, critical);
    time.run(0.035);
    EXPECT_NEAR(picture->hit_amount(), critical ? 0.9 : 0.65, 0.001);
    time.run(0.17);
    EXPECT_EQ(picture->hit_amount(), 0);
  }

  // Without a restore the burn rests at its end, 0.74 s after the start.
  picture->present_defeat(&clock);
  EXPECT_NEAR(time.until([&] { return !log.empty(); }, 2), 0.74, 0.002);
  EXPECT_EQ(picture->burn_progress(), HitIllustration::BURNED);

  // A hit during a burn leaves the burn; a burn ends a running flash.
  picture->present_defeat(&clock, [&] { log.push_back("restored"); });
  EXPECT_EQ(picture->burn_progress(), 0);
  time.run(0.4);
  const float burning = picture->burn_progress();
  picture->present_hit(&clock, false);
  time.run(0.01);
  EXPECT_GT(picture->burn_progress(), burning);
  EXPECT_GT(picture->hit_amount(), 0);
  // With a restore the picture comes back, the restore runs, and only then
  // the burn is presented: 1.16 s in all.
  log.clear();
  EXPECT_NEAR(time.until([&] { return !log.empty(); }, 2) + 0.41, 1.16, 0.003);
  EXPECT_THAT(log, ElementsAre("restored", "presented"));
  EXPECT_EQ(picture->burn_progress(), 0);

  picture->present_hit(&clock, true);
  time.run(0.02);
  picture->present_defeat(&clock);
  EXPECT_EQ(picture->hit_amount(), 0);
  time.run(0.3);
  picture->clear_effects();
  EXPECT_EQ(picture->burn_progress(), 0);
  EXPECT_FALSE(picture->presenting_defeat());
}

TEST(HitIllustrationCut, ACoveringPictureIsCutThroughItsMiddleOrFromItsTopFractionKeptInside) {
  struct Row {
    const char* what;
    ui::Vec2 picture, area;
    std::optional<float> top;
    ui::Rect cut;
  };
  // The banner's shape over an enemy's 1600x900 picture: 345 rows of it show.
  const Row rows[] = {
      {"through the middle", {1600, 900}, {880, 190}, std::nullopt, {0, 277, 1600, 345}},
      {"from a fifth down", {1600, 900}, {880, 190}, 0.19f, {0, 171, 1600, 345}},
      {"a top too low stops at the bottom edge", {1600, 900}, {880, 190}, 0.9f, {0, 555, 1600, 345}},
      {"a top above the picture starts at its edge", {1600, 900}, {880, 190}, -0.2f, {0, 0, 1600, 345}},
      {"a narrow area cuts the sides, whatever the top", {1600, 900}, {300, 300}, 0.19f, {350, 0, 900, 900}},
  };
  for (const Row& row : rows) {
    const ui::Rect cut = HitIllustration::cover_source(row.picture, row.area, row.top);
    EXPECT_EQ(std::vector<float>({cut.x, cut.y, cut.w, cut.h}),
              std::vector<float>({row.cut.x, row.cut.y, row.cut.w, row.cut.h}))
        << row.what;
  }
}

TEST_F(EffectsTest, TheRevivalFlashWidensOverThreeQuartersOfASecondAndHides) {
  auto* flash = page->make_child<RevivalFlash>();
  flash->set_rect({20, 20, 124, 160});
  EXPECT_FALSE(flash->is_visible());
  flash->exhibit(clock);
  EXPECT_TRUE(flash->is_visible());
  EXPECT_EQ(flash->progress(), 0);
  time.run(0.36);
  EXPECT_GT(flash->progress(), 0.7);  // quadratic ease-out: quick first
  EXPECT_TRUE(flash->is_visible());
  EXPECT_NEAR(time.until([&] { return !flash->is_visible(); }, 1), 0.36, 0.003);
  flash->exhibit(clock);
  flash->clear();
  EXPECT_FALSE(flash->is_visible());
}

}  // namespace
}  // namespace wf
