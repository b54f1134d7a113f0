#include "game_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "toolkit/canvas_window.h"
#include "toolkit/common_characters.h"
#include "toolkit/font_library.h"
#include "toolkit/frame_loop.h"
#include "toolkit/landscape_layout.h"
#include "toolkit/node.h"
#include "toolkit/scene_tree.h"
#include "toolkit/text_layout.h"
#include "toolkit/theme.h"

namespace wf {

namespace {
// Headless drivers have no one to look at the window.
bool headless_driver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// The glyphs of the common characters, rasterised after the first frame a slice
// a frame, so that later pages of new text compose from glyphs at hand without
// holding up the first. The rarest go first: where the glyph budget cannot hold
// them all at a large window's size, it is they that make way.
class GlyphWarmer : public ui::Node {
 public:
  static constexpr size_t SLICE = 200;  // characters: a few milliseconds
  GlyphWarmer(ui::CanvasWindow& window, ui::FontLibrary& fonts)
      : Node("GlyphWarmer"), window_(window), fonts_(fonts) {}
  void process(double) override {
    if (!shown_) {
      shown_ = true;  // the first frame is drawn before any of this
      return;
    }
    const std::u32string_view chars = ui::common_characters();
    const size_t done = next_;
    next_ = std::min(chars.size(), next_ + SLICE);
    window_.warm_text(fonts_, ui::FontKey{}, chars.substr(chars.size() - next_, next_ - done));
    if (next_ == chars.size()) queue_free();
  }
  bool wants_frames() const override { return next_ < ui::common_characters().size(); }

 private:
  ui::CanvasWindow& window_;
  ui::FontLibrary& fonts_;
  bool shown_ = false;
  size_t next_ = 0;
};

// Start-up without a window: everything is built and checked, then the program ends.
WindowRun start_without_window(const WindowStart& start) {
  ui::SceneTree tree;
  ui::FrameLoop loop(tree, nullptr, SteadyClock::instance(), false);
  return start(tree, loop) ? WindowRun::NO_DISPLAY : WindowRun::STOPPED;
}
}  // namespace

WindowRun run_game_window(const WindowStart& start, uint64_t max_frames, int width, int height) {
#ifdef __linux__
  // Nothing to connect to: say so before SDL probes every driver aloud.
  if (max_frames == 0 && !std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY") &&
      !std::getenv("WAYLAND_DISPLAY")) {
    std::printf("No display: the game runs without its window.\n");
    return start_without_window(start);
  }
#endif
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::printf("No display (%s): the game runs without its window.\n", SDL_GetError());
    return start_without_window(start);
  }
  if (max_frames == 0 && headless_driver()) {
    std::printf("No display (video driver %s): the game runs without its window.\n",
                SDL_GetCurrentVideoDriver());
    SDL_Quit();
    return start_without_window(start);
  }
  // Every screen writes Chinese: without the family there is nothing to show.
  std::string error;
  std::unique_ptr<ui::FontLibrary> fonts = ui::FontLibrary::open(ui::FontLibrary::FAMILY, &error);
  if (!fonts) {
    std::fprintf(stderr, "%s\n", error.c_str());
    SDL_Quit();
    return WindowRun::NO_FONT;
  }
  ui::WindowOptions options;
  options.title = "Wayfarer";
  // The design size, or less on a smaller screen: nine tenths of its usable area.
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    ui::Rect fit = ui::LandscapeLayout::fit_rect({0, 0, usable.w * 0.9f, usable.h * 0.9f});
    options.width = std::min(options.width, int(fit.w));
    options.height = std::min(options.height, int(fit.h));
  }
  if (width > 0 && height > 0) {
    options.width = width;
    options.height = height;
  }
  options.canvas_color = ui::Color::rgb(0xe8dfc8);
  std::unique_ptr<ui::CanvasWindow> window = ui::CanvasWindow::open(options, &error);
  if (!window) {
    std::fprintf(stderr, "Cannot open the game window: %s\n", error.c_str());
    fonts.reset();
    SDL_Quit();
    return WindowRun::FAILED;
  }
  WindowRun result = WindowRun::CLOSED;
  {
    // Every screen measures and draws text with the game's theme.
    ui::TextEngine text(*fonts);
    ui::SceneTree tree;
    window->attach(tree);
    window->canvas()->set_theme(ui::Theme::make_default(&text));
    tree.root().make_child<GlyphWarmer>(*window, *fonts);
    ui::FrameLoop loop(tree, window.get(), SteadyClock::instance(), false);
    if (start(tree, loop)) {
      loop.run(max_frames);
    } else {
      result = WindowRun::STOPPED;
    }
  }
  window.reset();
  fonts.reset();
  SDL_Quit();
  return result;
}

}  // namespace wf
