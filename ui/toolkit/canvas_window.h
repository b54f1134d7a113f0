// The window and its canvas: everything of the interface draws into one 1600×900
// render target, which is then shown scaled into the window at the rectangle
// that LandscapeLayout fits, with the surround bars beside it. A window of size
// 0 (minimised) shows nothing and maps no pointer.
#pragma once

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/signal.h"
#include "toolkit/control.h"
#include "toolkit/landscape_layout.h"

namespace wf::ui {

class GradientCache;
class PixelStretcher;
class SceneTree;
class Surround;
class TintCache;

struct WindowOptions {
  std::string title = "Wayfarer";
  int width = 1600;
  int height = 900;
  bool hidden = false;
  bool software = false;  // the software renderer (always so under the offscreen driver)
  bool is_mobile = false;
  // Linear filtering when the canvas is scaled, else nearest.
  bool smooth_scaling = true;
  Color canvas_color{0, 0, 0, 255};
};

class CanvasWindow {
 public:
  // Opens the window with a renderer and the canvas target; nothing and a message
  // when SDL cannot.
  static std::unique_ptr<CanvasWindow> open(const WindowOptions& options, std::string* error);
  ~CanvasWindow();
  CanvasWindow(const CanvasWindow&) = delete;
  CanvasWindow& operator=(const CanvasWindow&) = delete;

  SDL_Window* window() const { return window_; }
  SDL_Renderer* renderer() const { return renderer_; }
  SDL_Texture* canvas_texture() const { return canvas_; }

  // Adds the canvas control ("Canvas", 1600×900, canvas coordinates) with its
  // surround to the tree's root.
  Control& attach(SceneTree& tree);
  Control* canvas() const { return canvas_root_; }
  Surround* surround() const { return surround_; }

  // The size the canvas was last fitted into (0 while minimised).
  Vec2 window_size() const { return laid_out_size_; }
  const CanvasPlacement& placement() const { return placement_; }
  // The display's safe area in screen coordinates, on a mobile system.
  void set_safe_area(std::optional<Rect> safe_area_on_screen) { safe_area_ = safe_area_on_screen; }
  // Fits the canvas into the window again; emits size_changed when the fit moved.
  void relayout();
  // The same for a window of the given size; a minimised window is of size 0.
  void relayout(Vec2 window_size);
  // The window's own events (size changes); true when the event was one.
  bool handle_window_event(const SDL_Event& event);

  // Draws the tree into the canvas, the canvas into the window, then the surround.
  void render(SceneTree& tree);
  void present();
  // Pixels as RGBA32, the caller frees the surface: the canvas, or the window's frame.
  SDL_Surface* read_canvas() const;
  SDL_Surface* read_window() const;

  Signal<> size_changed;

 private:
  CanvasWindow();
  // Shows the canvas at `dst`; false when the renderer should do it itself.
  bool show_canvas_stretched(const SDL_Rect& dst);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* canvas_ = nullptr;
  std::unique_ptr<GradientCache> gradients_;
  std::unique_ptr<TintCache> tints_;
  // The software renderer's canvas scaled by our own stretcher: the canvas read
  // back, and a streaming texture of the fitted size.
  std::unique_ptr<PixelStretcher> stretcher_;
  std::vector<uint32_t> canvas_pixels_;
  SDL_Texture* scaled_ = nullptr;
  uint32_t canvas_format_ = 0;
  WindowOptions options_;
  CanvasPlacement placement_;
  std::optional<Rect> safe_area_;
  Vec2 laid_out_size_;
  Control* canvas_root_ = nullptr;
  Surround* surround_ = nullptr;
  Signal<>::Connection canvas_link_ = 0;
};

// Saves RGBA32 pixels as a PNG; false when it cannot.
bool save_png(SDL_Surface* surface, const std::string& path);

}  // namespace wf::ui
