// Headless pieces for the interface tests: a hidden window on the offscreen
// driver with the software renderer, with the tree and frame loop around it; the
// fonts opened once; SDL log capture; golden images and scratch directories.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "toolkit/canvas_window.h"
#include "toolkit/font_library.h"
#include "toolkit/frame_loop.h"
#include "toolkit/input_event.h"
#include "toolkit/scene_tree.h"
#include "toolkit/text_layout.h"
#include "toolkit/theme.h"

namespace wf::ui::testing {

struct HeadlessWindow {
  explicit HeadlessWindow(int width = 1600, int height = 900, WindowOptions options = {}) {
    options.width = width;
    options.height = height;
    options.hidden = true;
    options.software = true;
    std::string error;
    window = CanvasWindow::open(options, &error);
    if (!window) ADD_FAILURE() << "no headless window: " << error;
    if (window) window->attach(tree);
    loop = std::make_unique<FrameLoop>(tree, window.get(), clock, options.is_mobile);
  }
  // Resizes and lets the window see the change as SDL reports it.
  void resize(int width, int height) {
    SDL_SetWindowSize(window->window(), width, height);
    window->relayout();
  }
  Control& canvas() { return *window->canvas(); }
  // The renderer, for tests that draw or upload without the canvas: its
  // target is the window itself until a frame is rendered.
  SDL_Renderer* renderer() const { return window ? window->renderer() : nullptr; }

  ManualClock clock;
  SceneTree tree;
  std::unique_ptr<CanvasWindow> window;
  std::unique_ptr<FrameLoop> loop;
};

FontLibrary& shared_fonts();

// A headless window whose canvas wears the game's theme with the shared fonts,
// with pointer input by hand in canvas coordinates.
struct ThemedWindow : HeadlessWindow {
  explicit ThemedWindow(int width = 1600, int height = 900)
      : HeadlessWindow(width, height), text(shared_fonts()), theme(Theme::make_default(&text)) {
    canvas().set_theme(theme);
  }
  // One frame: processing, deferred layout, drawing.
  void frame() { loop->run_frame(); }
  bool pointer(InputEvent::Kind kind, Vec2 at, bool cancelled = false) {
    InputEvent e;
    e.kind = kind;
    e.position = e.window_position = at;
    e.cancelled = cancelled;
    return loop->input().dispatch(e);
  }
  void click(Vec2 at) {
    pointer(InputEvent::Kind::POINTER_PRESS, at);
    pointer(InputEvent::Kind::POINTER_RELEASE, at);
  }

  TextEngine text;
  std::shared_ptr<Theme> theme;
};

// Chinese prose with closing and opening punctuation where a careless break
// would start a line with it.
inline constexpr const char* PARAGRAPH =
    "旅人走过山口时，风正大。「前面是哪里？」他问。老人摇头，只说：天黑以前，要到河边的驿站、"
    "要喝一碗热汤（别的都不要紧）。他点头，继续赶路……";

// The characters of each line, trailing spaces dropped.
std::vector<std::string> line_texts(const TextLayout& layout);

// Collects what SDL_Log writes while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  std::vector<std::string> lines;

 private:
  SDL_LogOutputFunction previous_ = nullptr;
  void* previous_data_ = nullptr;
};

// A rectangle of the canvas (in canvas units) out of a canvas read back at
// `scale` target pixels per unit, as a new RGBA32 surface.
SDL_Surface* canvas_part(SDL_Surface* canvas, const Rect& part, float scale);

// Compares a frame (RGBA32) with tests/ui/golden/<name>.png and writes the frame
// beside the test output as <name>.actual.png. Empty when they match within the
// tolerance, else what differs. WF_UPDATE_GOLDEN=1 rewrites the golden image.
std::string compare_with_golden(SDL_Surface* frame, const std::string& name);

// A mono 16-bit sine tone of that many milliseconds as a WAV file (whatever
// the file's name says: the mixer reads the format from the contents).
void write_tone(const std::string& path, int milliseconds);

// A directory of its own under the test output, emptied first.
std::string scratch_directory(const std::string& name);

}  // namespace wf::ui::testing
