/*
 * Steps a feedback layer by hand through small batches of events and checks what it announces,
 * floats and moves. The fixture turns the layer's three signals into lines of one log, so their
 * order can be asserted as well as their presence. A test plays a batch, steps the time once
 * because nothing starts within the call, and then reads the log, the labels or the two target
 * controls. The log and the controls last for a whole test, so tests with several batches clear
 * the log or the layer between them where old results would mislead.
 */
#include "components/gameplay_feedback.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "components/hit_illustration.h"
#include "journey_rig.h"
#include "toolkit/label.h"

namespace wf {
namespace {

using journey_testing::damage_event;
using journey_testing::HandTime;
using journey_testing::text_event;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The event carries no target and no text, so the wait is the only thing such a test observes.
Value timed(const char* kind, double interval) {
  return Dict{{"kind", kind}, {"interval", interval}};
}

struct FeedbackTest : ::testing::Test {
  FeedbackTest() {
    layer = window.canvas().make_child<GameplayFeedback>();
    layer->set_rect({0, 0, 1600, 900});
    layer->clock = &clock;
    // With a fixed seed, whatever the layer draws at random repeats from run to run.
    layer->seed_presentation(5);
    portrait = window.canvas().make_child<ui::Control>("Portrait");
    portrait->set_rect({300, 200, 120, 160});
    picture = window.canvas().make_child<HitIllustration>();
    picture->set_rect({1200, 100, 200, 180});
    // The kind becomes part of the line, which lets a test tell the events of one batch apart.
    layer->event_started.connect(
        [this](const Value& event) { log.push_back("started " + event["kind"].as_string()); });
    layer->queue_emptied.connect([this] { log.push_back("emptied"); });
    layer->finished.connect([this] { log.push_back("finished"); });
  }
  // Both maps name the same two controls, so an event whose target_id is "enemy" leads to the
  // picture in either of them.
  void play(const Array& events) {
    layer->play(events, {{"player", portrait}, {"enemy", picture}},
                {{"player", portrait}, {"enemy", picture}});
  }
  // Gives the seconds that passed until the line appeared, with 5 as the limit. The whole log is
  // searched, so a line left from an earlier batch would end the wait at once.
  double until_logged(const std::string& line) {
    return time.until([&] { return std::find(log.begin(), log.end(), line) != log.end(); }, 5);
  }

  // The window must stay declared before time, whose initialiser binds to its tree and clock.
  ui::testing::ThemedWindow window;
  ui::PresentationClock clock;
  HandTime time{window.tree, window.clock};
  GameplayFeedback* layer;
  ui::Control* portrait;
  HitIllustration* picture;
  std::vector<std::string> log;
};

TEST_F(FeedbackTest, AnEmptyBatchOnlyReplacesTheTargets) {
  play({});
  time.run(0.1);
  EXPECT_FALSE(layer->draining());
  EXPECT_THAT(log, IsEmpty());
}

TEST_F(FeedbackTest, TextsAreAnnouncedAtOnceAndEnterOneByOne) {
  play({text_event("action", "斩击"), damage_event("enemy", 12, 18, 30), text_event("miss", "")});
  EXPECT_TRUE(layer->draining());
  EXPECT_THAT(log, IsEmpty());  // never within play itself
  // One millisecond is enough to start the queue and too short to disturb the timings measured
  // below.
  time.step(0.001);
  EXPECT_THAT(log, ElementsAre("started action", "started damage", "started miss", "emptied"));
  EXPECT_FALSE(layer->draining());
  // Announcing runs ahead of showing: three events have started, yet only the first has its label.
  EXPECT_EQ(layer->labels().size(), 1u);
  // Each label enters over 0.12 s and the next follows 0.04 s later; the last
  // rises for 0.3 s.
  EXPECT_NEAR(until_logged("finished"), 0.16 + 0.16 + 0.12 + 0.30, 0.005);
  // The sum is 0.74 s, and by the time the batch reports its end the last label has been removed.
  EXPECT_THAT(layer->labels(), IsEmpty());
}

TEST_F(FeedbackTest, TimedEventsWaitTheirIntervalAndAHeldLayerWaitsForResume) {
  // The hold is taken inside the signal handler. The wheel has interval 0, so without the hold the
  // action would start in the same step.
  layer->event_started.connect([this](const Value& event) {
    if (event["kind"].as_string() == "wheel") layer->hold();
  });
  play({timed("sound", 0.12), timed("wheel", 0), text_event("action", "斩击")});
  time.step(0.001);
  EXPECT_THAT(log, ElementsAre("started sound"));
  const double waited = until_logged("started wheel");
  EXPECT_NEAR(waited, 0.12, 0.003);
  // A full second is longer than any interval in the batch, so only the hold can explain the
  // silence.
  time.run(1.0);
  EXPECT_THAT(log, ElementsAre("started sound", "started wheel"));
  EXPECT_TRUE(layer->is_playing());
  layer->resume();
  time.step(0.001);
  EXPECT_THAT(log, ElementsAre("started sound", "started wheel", "started action", "emptied"));

  // Resumed with nothing left, a drained batch tells so at once.
  log.clear();
  play({timed("wheel", 0)});
  time.step(0.001);
  EXPECT_THAT(log, ElementsAre("started wheel"));
  // No time step follows: the signal comes from within resume, unlike the signals of play.
  layer->resume();
  EXPECT_THAT(log, ElementsAre("started wheel", "emptied"));
}

TEST_F(FeedbackTest, LabelsTakeTheirTextColourAndSizeFromTheirKind) {
  struct Case {
    Value event;
    const char* text;
    uint32_t colour;
    int size;
    double peak;
  };
  Value critical = damage_event("enemy", 1234, 0, 2000);
  critical.as_dict().set("critical", true);
  // This one is critical too, but the flag acts by kind: critical damage grows to size 44 and peak
  // 1.55, a critical recovery only to 36 with the usual 1.32.
  Value recovery = Dict{
      {"kind", "recovery"}, {"target_id", "player"}, {"amount", 7}, {"resource", "hp"}, {"critical", true}};
  Value mana = Dict{{"kind", "recovery"}, {"target_id", "player"}, {"amount", 3}, {"resource", "mp"}};
  const Case cases[] = {
      {text_event("action", "斩击"), "斩击", 0x8b5c16, 30, 1.32},
      {text_event("action_failed", "法力不足"), "法力不足", 0xba241c, 30, 1.32},
      {text_event("miss", ""), "MISS", 0x5c6057, 30, 1.32},
      {text_event("life", "复苏"), "复苏", 0x685379, 30, 1.32},
      {Dict{{"kind", "search"}, {"target_id", "player"}, {"tag", "luck"}}, "检索 幸运", 0x685379, 30, 1.32},
      {damage_event("enemy", 12, 18, 30), "\u221212", 0xba241c, 30, 1.32},
      {critical, "\u22121234", 0xe51e13, 44, 1.55},
      {Dict{{"kind", "loss"}, {"target_id", "player"}, {"amount", 5}}, "\u22125", 0xba241c, 30, 1.32},
      {recovery, "HP +7", 0x297047, 36, 1.32},
      {mana, "MP +3", 0x315f9b, 30, 1.32},
      {Dict{{"kind", "attribute"},
            {"target_id", "player"},
            {"label", "暴击率"},
            {"amount", 0.05},
            {"unit", "ratio"}},
       "暴击率 +5%", 0x8b5c16, 24, 1.32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Clearing first guarantees that the single label found below belongs to this case.
    layer->clear();
    play({c.event});
    time.step(0.001);
    ASSERT_EQ(layer->labels().size(), 1u);
    ui::Label& label = *layer->labels().front();
    EXPECT_EQ(label.text(), c.text);
    EXPECT_EQ(label.theme_color("font_color"), ui::Color::rgb(c.colour));
    EXPECT_EQ(label.theme_font_size("font_size"), c.size);
    EXPECT_EQ(label.theme_constant("outline_size"), 5);
    EXPECT_EQ(label.mouse_filter(), ui::MouseFilter::IGNORE);
    float peak = 0;
    time.until(
        [&] {
          // The predicate doubles as the sampler and records the largest scale seen on the way.
          // Asking for a peak above 1 keeps a label that has not grown yet from ending the wait.
          peak = std::max(peak, label.scale());
          return time.tree.frame_count() > 0 && label.scale() == 1.0f && peak > 1;
        },
        1);
    EXPECT_NEAR(peak, c.peak, 0.02);
  }
}

TEST_F(FeedbackTest, LabelsStayTwelvePixelsInsideTheLayer) {
  // With a width of 2 the portrait touches the left edge at 0 and the right edge at 1598 + 2 =
  // 1600, where a long label above it would stick out if it were not moved inward.
  for (float x : {0.f, 1598.f}) {
    layer->clear();
    portrait->set_position({x, 400});
    portrait->set_size({2, 2});
    play({text_event("action", "一个相当长的行动名称")});
    time.step(0.001);
    ASSERT_EQ(layer->labels().size(), 1u);
    time.run(0.2);  // entered, at scale 1
    const ui::Label& label = *layer->labels().front();
    EXPECT_GE(label.position().x, 12 - 0.01);
    EXPECT_LE(label.position().x + label.size().x, 1600 - 12 + 0.01);
  }
}

TEST_F(FeedbackTest, DamageShakesThePortraitAndFlashesTheEnemysPicture) {
  const ui::Vec2 origin = portrait->position();
  play({damage_event("player", 5, 35, 50)});
  time.step(0.001);
  time.run(0.05);
  EXPECT_NE(portrait->position(), origin);
  // A second hit while it shakes starts again from where it stood before.
  play({damage_event("player", 5, 30, 50)});
  time.step(0.001);
  time.run(0.1);
  EXPECT_NE(portrait->position(), origin);
  // The portrait is back 0.2 s after the second hit. Had that hit taken the shaken position as its
  // home, the exact comparison would fail here.
  time.run(0.1);
  EXPECT_EQ(portrait->position(), origin);

  play({damage_event("enemy", 9, 21, 30)});
  time.step(0.001);
  time.run(0.03);
  EXPECT_GT(picture->hit_amount(), 0.5f);
  EXPECT_EQ(picture->position(), (ui::Vec2{1200, 100}));

  // A hit below half a point floats no "−0", yet it shakes and is announced.
  layer->clear();
  log.clear();
  play({damage_event("player", 0.4, 34.6, 50)});
  time.step(0.001);
  EXPECT_THAT(layer->labels(), IsEmpty());
  time.run(0.05);
  EXPECT_NE(portrait->position(), origin);
  time.run(0.3);
  EXPECT_EQ(portrait->position(), origin);
  // The batch still finishes although it never showed a label.
  EXPECT_THAT(log, ElementsAre("started damage", "emptied", "finished"));

  // Clearing puts everything back at once and says nothing.
  play({damage_event("player", 5, 25, 50), damage_event("enemy", 9, 12, 30)});
  time.step(0.001);
  time.run(0.05);
  log.clear();
  layer->clear();
  EXPECT_EQ(portrait->position(), origin);
  EXPECT_EQ(picture->hit_amount(), 0);
  // This outlasts every label and shake that was under way, so a signal left pending would reach
  // the log.
  time.run(1.0);
  EXPECT_THAT(log, IsEmpty());
  EXPECT_FALSE(layer->is_playing());
}

}  // namespace
}  // namespace wf
