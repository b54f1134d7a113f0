// The window and its canvas: everything of the interface draws into one render
// target of the 1600×900 canvas, which is then shown in the window at the
// rectangle that LandscapeLayout fits, with the surround bars beside it. By
// default the canvas target has the fitted rectangle's own resolution and the
// interface draws into it scaled, so text and shapes are rasterised at the size
// they are seen (crisp at any window size); the design resolution, stretched
// into the window, remains as an option. A window of size 0 (minimised) shows
// nothing and maps no pointer.
#pragma once

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/signal.h"
#include "toolkit/control.h"
#include "toolkit/landscape_layout.h"

namespace wf::ui {

class DrawCaches;
class FontLibrary;
class PixelStretcher;
class SceneTree;
class Surround;
struct FontKey;

enum class CanvasResolution {
  WINDOW,  // the canvas at the fitted rectangle's resolution, drawn scaled
  DESIGN,  // the canvas at 1600×900, stretched into the window
};

struct WindowOptions {
  std::string title = "Wayfarer";
  int width = 1600;
  int height = 900;
  bool hidden = false;
  bool software = false;  // the software renderer (always so under the offscreen driver)
  bool is_mobile = false;
  CanvasResolution resolution = CanvasResolution::WINDOW;
  // Linear filtering when a design-resolution canvas is stretched, else nearest.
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
  DrawCaches& caches() { return *caches_; }
  // Target pixels per canvas unit: the fitted scale, or 1 at the design resolution.
  float canvas_scale() const { return canvas_scale_; }
  // Rasterises the glyphs of `chars` at `key` as the canvas now shows them, so
  // the first page of common text composes without waiting for FreeType.
  size_t warm_text(FontLibrary& fonts, const FontKey& key, std::u32string_view chars);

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
  // Pixels as RGBA32, the caller frees the surface: the canvas (at its own
  // resolution, see canvas_scale), or the window's frame.
  SDL_Surface* read_canvas() const;
  SDL_Surface* read_window() const;

  Signal<> size_changed;

 private:
  struct KeptLayer;
  CanvasWindow();
  // Shows the canvas at `dst`; false when the renderer should do it itself.
  bool show_canvas_stretched(const SDL_Rect& dst);
  // The window and its renderer: SDL's software renderer when asked for or when
  // the only GL there is rasterises on the CPU; false when either cannot be made.
  bool make_renderer(bool software);
  // A canvas target of the size it should have now; false when none can be made.
  bool fit_canvas();
  void draw_canvas(SceneTree& tree);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* canvas_ = nullptr;
  int canvas_w_ = 0, canvas_h_ = 0;
  float canvas_scale_ = 1;
  std::unique_ptr<DrawCaches> caches_;
  std::vector<KeptLayer> kept_layers_;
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
