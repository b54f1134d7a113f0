// A frame of the journey page in a battle while its presentation plays, at
// 1920x1080 on the software renderer: the page's own processing (wheels,
// floating texts, shakes, flashes, the check's wheel) and its drawing, with
// the screen under the real navigator and a session on the standard rules
// with the whole-run fixture content. A spin's presentation is fed again
// whenever the last has played, so every measured frame has one running. The
// target is at most 8 ms a frame. Beside it, for comparison: the same page at
// rest, and with only the player's wheel turning freely.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "battle/battle_state.h"
#include "components/gameplay_feedback.h"
#include "components/wheel_view.h"
#include "engine/game_engine.h"
#include "fixtures/content_fixture.h"
#include "fixtures/fixture_whole_run.h"
#include "platform/clock.h"
#include "screens/interface_scenes.h"
#include "screens/journey_battle_panel.h"
#include "screens/journey_screen.h"
#include "shell/screen_navigator.h"
#include "support/session_harness.h"
#include "toolkit/canvas_window.h"
#include "toolkit/font_library.h"
#include "toolkit/frame_loop.h"
#include "toolkit/scene_tree.h"
#include "toolkit/text_layout.h"
#include "toolkit/theme.h"

namespace wf {
namespace {

constexpr double FRAME = 1.0 / 60;

// What one spin of the fight shows: its wheel, the action's name, a critical
// hit with its flash and a counter-hit with its shake, an action's chance on
// the check's wheel, and a recovery.
Array spin_presentation(Id action) {
  auto damage = [](const char* target, double amount, double balance, bool critical) {
    return Value(Dict{{"kind", "damage"},
                      {"target_id", target},
                      {"amount", amount},
                      {"critical", critical},
                      {"resource", "hp"},
                      {"balance_after", balance},
                      {"resource_max", 100}});
  };
  return Array{
      Dict{{"kind", "wheel"}, {"draw", Dict{{"id", action}, {"fraction", 0.4}, {"actor_id", "player"}}}},
      Dict{{"kind", "action"}, {"target_id", "player"}, {"text", "重击"}, {"critical", false}},
      damage("enemy", 24, 76, true),
      damage("player", 9, 91, false),
      Dict{{"kind", "event_check"},
           {"probability", 65},
           {"success", true},
           {"choice", "重击"},
           {"probability_text", "命中 65%\n失手 35%"},
           {"success_label", "命中"},
           {"failure_label", "失手"}},
      Dict{{"kind", "recovery"},
           {"target_id", "player"},
           {"amount", 6},
           {"resource", "hp"},
           {"critical", false}},
  };
}

void BM_JourneyBattleFrameWithFeedback(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  ui::WindowOptions options;
  options.width = 1920;
  options.height = 1080;
  options.hidden = true;
  options.software = true;
  std::string error;
  std::unique_ptr<ui::CanvasWindow> window = ui::CanvasWindow::open(options, &error);
  std::unique_ptr<ui::FontLibrary> fonts = ui::FontLibrary::open(ui::FontLibrary::FAMILY, &error);
  if (!window || !fonts) {
    state.SkipWithError(error.c_str());
    return;
  }
  fixtures::ContentFixture content;
  fixtures::add_whole_run_fixtures(content);
  std::string pattern = (std::filesystem::temp_directory_path() / "wf-battle-XXXXXX").string();
  const std::string directory = mkdtemp(pattern.data());
  ui::TextEngine text(*fonts);
  {
    SessionHarness harness(content.registry(), directory);
    ManualClock clock;
    ui::SceneTree tree;
    window->attach(tree);
    window->canvas()->set_theme(ui::Theme::make_default(&text));
    auto made = std::make_unique<ScreenNavigator>();
    made->settings_path = directory + "/settings.cfg";
    made->clock = &clock;
    made->log = [](const std::string&) {};
    install_interface_scenes(*made);
    ScreenNavigator* navigator = window->canvas()->add_child(std::move(made));
    // The loop gives the navigator its window's pictures; the frames below are stepped by hand.
    ui::FrameLoop loop(tree, window.get(), clock, false);
    navigator->use_loop(&loop);
    navigator->initialize(harness.session, harness.slots);

    // The walker's first fight, reached as the whole fixture run reaches it.
    harness.new_run(Id(fixtures::WHOLE_WALKER), 23);
    fixtures::WholeRunPlayer player;
    while (!harness.session.engine()->state.battle.is_active())
      harness.perform(player.next_command(*harness.session.engine()));
    navigator->open_screen("journey");
    auto* screen = dynamic_cast<JourneyScreen*>(navigator->page());
    const Id action = harness.session.engine()->state.loadout.front();
    const Value snapshot = harness.session.snapshot();

    auto frame = [&] {
      clock.advance(int64_t(FRAME * 1e6));
      tree.step(FRAME, clock.now_usec());
      window->render(tree);
      window->present();
    };
    // A spin's presentation when the last has played: its batch, then its snapshot.
    const bool playing = state.range(0) == 1;
    auto feed = [&] {
      if (!playing || screen->presenting() || screen->feedback().is_playing()) return;
      harness.session.feedback_ready.emit(spin_presentation(action));
      harness.session.changed.emit(snapshot);
    };
    if (state.range(0) == 2) screen->battle().wheel().start_spin();
    for (int i = 0; i < 120; ++i) {  // laid out, every picture rasterised once
      feed();
      frame();
    }
    int64_t presenting = 0, frames = 0;
    for (auto _ : state) {
      feed();
      frame();
      ++frames;
      presenting += screen->presenting() ? 1 : 0;
    }
    state.counters["presenting_share"] = frames ? double(presenting) / double(frames) : 0.0;
    navigator->detach();
  }
  std::filesystem::remove_all(directory);
  static const char* const LABELS[] = {"at rest", "presentation playing, target 8 ms", "free spin alone"};
  state.SetLabel(LABELS[state.range(0)]);
}
BENCHMARK(BM_JourneyBattleFrameWithFeedback)
    ->Arg(1)
    ->Arg(0)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

}  // namespace
}  // namespace wf
