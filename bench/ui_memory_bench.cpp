// The game's memory through a whole journey, headless: the program as it
// starts (shipped catalog, audio on SDL's dummy driver) in a hidden 1600×900
// window on the software renderer, its start screen, the character screen,
// then a run played to its end by the automatic player (the rival
// traveller's, on a seed that reaches the final duel, as the window run's
// whole journey), with the journey page and the modals the run opens drawn
// after every command. Prints the process's resident memory at start and its
// peak (targets: at most 100 MB and 250 MB), and the most the draw caches
// held at once: all of them, their textures, pictures read back, pictures
// decoded whole, glyphs, gradients, tinted copies and layouts (in MB), and glyph
// textures, glyph rasterisations and text layouts (in entries). The common
// characters' glyphs are warmed after the start screen, as the game warms them.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_memory.h"
#include "engine/game_engine.h"
#include "main_scene.h"
#include "platform/check.h"
#include "platform/clock.h"
#include "player_autopilot.h"
#include "session/game_session.h"
#include "session/player_progress.h"
#include "shell/screen_navigator.h"
#include "shell/session_modal_flow.h"
#include "toolkit/canvas_window.h"
#include "toolkit/common_characters.h"
#include "toolkit/draw_caches.h"
#include "toolkit/font_library.h"
#include "toolkit/frame_loop.h"
#include "toolkit/input_dispatcher.h"
#include "toolkit/input_event.h"
#include "toolkit/landscape_layout.h"
#include "toolkit/scene_tree.h"
#include "toolkit/text_layout.h"
#include "toolkit/theme.h"

namespace wf {
namespace {

// Presentation time a frame moves on: a command's spins and floating texts
// play out in a few frames.
constexpr int64_t FRAME_USEC = 50'000;
constexpr int FRAMES_PER_COMMAND = 8;
constexpr int COMMAND_LIMIT = 4000;

// The most each cache held after any frame, in MB (glyphs and layouts in entries).
struct CachePeaks {
  double all = 0, textures = 0, read_back = 0, decoded = 0, glyph_bytes = 0, gradients = 0, tints = 0,
         layout_bytes = 0;
  size_t glyphs = 0, coverages = 0, layouts = 0;
  void take(ui::DrawCaches& caches, const ui::TextEngine& text) {
    constexpr double MB = 1 << 20;
    all = std::max(all, double(caches.bytes()) / MB);
    glyph_bytes = std::max(glyph_bytes, double(caches.text().bytes()) / MB);
    gradients = std::max(gradients, double(caches.gradients().bytes()) / MB);
    tints = std::max(tints, double(caches.tints().bytes()) / MB);
    textures = std::max(textures, double(caches.texels()) * 4 / MB);
    read_back = std::max(read_back, double(caches.read_back()) * 4 / MB);
    decoded = std::max(decoded, double(caches.decoded_pixels()) * 4 / MB);
    glyphs = std::max(glyphs, caches.text().cached_glyphs());
    coverages = std::max(coverages, caches.text().cached_coverages());
    layouts = std::max(layouts, text.cached_layouts());
    layout_bytes = std::max(layout_bytes, double(text.cached_bytes()) / MB);
  }
};

// The journey the window run plays whole: the rival traveller's, open once the
// campaign is completed, on a seed the automatic player takes to its final duel.
constexpr const char* CHARACTER = "character.rival_traveler";
constexpr int64_t SEED = 1798970739;

void press_centre(ui::FrameLoop& loop) {
  ui::InputEvent press;
  press.position = press.window_position = ui::LandscapeLayout::DESIGN_SIZE * 0.5f;
  press.kind = ui::InputEvent::Kind::POINTER_PRESS;
  loop.input().dispatch(press);
  ui::InputEvent release = press;
  release.kind = ui::InputEvent::Kind::POINTER_RELEASE;
  loop.input().dispatch(release);
}

void BM_WholeJourneyMemory(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::string error;
  std::unique_ptr<ui::FontLibrary> fonts = ui::FontLibrary::open(ui::FontLibrary::FAMILY, &error);
  ui::WindowOptions options;
  options.width = 1600;
  options.height = 900;
  options.hidden = true;
  options.software = true;
  std::unique_ptr<ui::CanvasWindow> window = fonts ? ui::CanvasWindow::open(options, &error) : nullptr;
  if (!window) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "wf-memory-bench-XXXXXX").string();
  const std::string data = mkdtemp(pattern.data());
  CachePeaks peaks;
  double start_mb = 0;
  int64_t commands = 0, frames = 0;
  size_t made = 0;
  uint64_t drawn = 0;
  for (auto _ : state) {
    ui::TextEngine text(*fonts);
    ui::SceneTree tree;
    window->attach(tree);
    window->canvas()->set_theme(ui::Theme::make_default(&text));
    ManualClock clock;
    ui::FrameLoop loop(tree, window.get(), clock, false);
    PlayerProgress progress;
    progress.load_file(data + "/player_progress.cfg");
    WF_CHECK(progress.unlock({Id(PlayerProgress::CAMPAIGN_COMPLETED)}) == Err::OK,
             "the campaign did not unlock");
    StartupOptions startup;
    startup.data_directory = data;
    auto* scene = window->canvas()->make_child<MainScene>(std::move(startup), false);
    scene->listen_to(loop);
    const std::vector<std::string> messages = scene->start();
    WF_CHECK(messages.empty(), "the shipped catalog stopped the start: %s", messages.front());
    auto run_frames = [&](int count) {
      for (int i = 0; i < count; ++i) {
        clock.advance(FRAME_USEC);
        loop.run_frame();
        ++frames;
        peaks.take(window->caches(), text);
      }
    };
    run_frames(FRAMES_PER_COMMAND);
    start_mb = bench::status_kb("VmRSS") / 1024;
    // As the game does a slice a frame after its first.
    window->warm_text(*fonts, ui::FontKey{}, ui::common_characters());
    ScreenNavigator& navigator = scene->navigator();
    GameSession& session = *scene->session();
    navigator.open_screen("characters");
    run_frames(FRAMES_PER_COMMAND);
    WF_CHECK(session.new_run(Id(CHARACTER), SEED) == Err::OK, "the run did not start");
    navigator.open_screen("journey");
    run_frames(FRAMES_PER_COMMAND);
    int refused = 0;
    for (commands = 0; commands < COMMAND_LIMIT && session.engine() && refused < 3; ++commands) {
      for (int wait = 0; wait < 2000 && session.is_busy(); ++wait) run_frames(1);
      const Value command = PlayerAutopilot::next_command(*session.engine());
      if (command.is_null()) break;
      refused = session.perform(command) == Err::OK ? 0 : refused + 1;
      run_frames(FRAMES_PER_COMMAND);
      // What the run opened has been shown; it goes as its player would let it
      // go (a notice at a press anywhere), so the page under it moves on.
      for (int open = 0; open < 8 && navigator.has_open_modal(); ++open) {
        if (navigator.has_modal(SessionModalFlow::NOTICE))
          press_centre(loop);
        else
          navigator.close_modal();
        run_frames(FRAMES_PER_COMMAND);
      }
    }
    made = window->caches().made();
    drawn = loop.frames_drawn();
    window->caches().clear();
  }
  std::filesystem::remove_all(data);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["start_rss_mb"] = start_mb;
  state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024.0;
  state.counters["commands"] = double(commands);
  state.counters["frames"] = double(frames);
  state.counters["frames_drawn"] = double(drawn);
  state.counters["caches_mb"] = peaks.all;
  state.counters["textures_made"] = double(made);
  state.counters["glyphs_mb"] = peaks.glyph_bytes;
  state.counters["gradients_mb"] = peaks.gradients;
  state.counters["tints_mb"] = peaks.tints;
  state.counters["layouts_mb"] = peaks.layout_bytes;
  state.counters["textures_mb"] = peaks.textures;
  state.counters["read_back_mb"] = peaks.read_back;
  state.counters["decoded_mb"] = peaks.decoded;
  state.counters["glyphs"] = double(peaks.glyphs);
  state.counters["coverages"] = double(peaks.coverages);
  state.counters["layouts"] = double(peaks.layouts);
}
BENCHMARK(BM_WholeJourneyMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace wf
