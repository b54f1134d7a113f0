#include "toolkit/canvas_window.h"

#include <SDL_image.h>

#include <cmath>
#include <cstring>

#include "toolkit/painter.h"
#include "toolkit/pixel_stretch.h"
#include "toolkit/scene_tree.h"
#include "toolkit/surround.h"

namespace wf::ui {

std::unique_ptr<CanvasWindow> CanvasWindow::open(const WindowOptions& options, std::string* error) {
  auto fail = [&](const char* what) {
    if (error) *error = std::string(what) + ": " + SDL_GetError();
    return std::unique_ptr<CanvasWindow>{};
  };
  if (!(SDL_WasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return fail("video");
  const char* driver = SDL_GetCurrentVideoDriver();
  bool software = options.software || (driver && std::strcmp(driver, "offscreen") == 0);
  // A software window presents its own surface; without this hint SDL would
  // show that surface through a GL renderer of its own, which costs more (and
  // on the offscreen driver starts a JIT-compiling GL that the leak checker's
  // unwinder deadlocks in).
  if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  std::unique_ptr<CanvasWindow> self(new CanvasWindow());
  self->options_ = options;
  uint32_t flags = SDL_WINDOW_RESIZABLE | (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  self->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   std::max(0, options.width), std::max(0, options.height), flags);
  if (!self->window_) return fail("window");
  self->renderer_ = SDL_CreateRenderer(
      self->window_, -1,
      (software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) |
          SDL_RENDERER_TARGETTEXTURE);
  if (!self->renderer_) self->renderer_ = SDL_CreateRenderer(self->window_, -1, SDL_RENDERER_SOFTWARE);
  if (!self->renderer_) return fail("renderer");
  // The canvas is opaque, and the software blitter blends and stretches fastest
  // into a target without alpha of the window surface's own format.
  for (uint32_t format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
    self->canvas_ =
        SDL_CreateTexture(self->renderer_, format, SDL_TEXTUREACCESS_TARGET,
                          int(LandscapeLayout::DESIGN_SIZE.x), int(LandscapeLayout::DESIGN_SIZE.y));
    if (self->canvas_) break;
  }
  if (!self->canvas_) return fail("canvas");
  SDL_SetTextureScaleMode(self->canvas_, options.smooth_scaling ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  SDL_QueryTexture(self->canvas_, &self->canvas_format_, nullptr, nullptr, nullptr);
  self->gradients_ = std::make_unique<GradientCache>();
  self->tints_ = std::make_unique<TintCache>();
  SDL_RendererInfo info{};
  // SDL's software linear stretch costs about as much as drawing the canvas.
  if (options.smooth_scaling && SDL_GetRendererInfo(self->renderer_, &info) == 0 &&
      (info.flags & SDL_RENDERER_SOFTWARE))
    self->stretcher_ = std::make_unique<PixelStretcher>();
  self->relayout();
  return self;
}

CanvasWindow::CanvasWindow() = default;

CanvasWindow::~CanvasWindow() {
  if (canvas_root_) canvas_root_->exiting.disconnect(canvas_link_);
  gradients_.reset();  // their textures go before their renderer
  tints_.reset();
  if (scaled_) SDL_DestroyTexture(scaled_);
  if (canvas_) SDL_DestroyTexture(canvas_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

Control& CanvasWindow::attach(SceneTree& tree) {
  auto canvas = std::make_unique<Control>("Canvas");
  canvas->set_size(LandscapeLayout::DESIGN_SIZE);
  canvas->set_mouse_filter(MouseFilter::IGNORE);
  canvas_root_ = tree.root().add_child(std::move(canvas));
  surround_ = canvas_root_->make_child<Surround>();
  // The tree may go first; then there is no canvas to lay out.
  canvas_link_ = canvas_root_->exiting.connect([this] {
    canvas_root_ = nullptr;
    surround_ = nullptr;
  });
  relayout();
  return *canvas_root_;
}

void CanvasWindow::relayout() {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  bool minimised = SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED;
  relayout(minimised ? Vec2{} : Vec2{float(w), float(h)});
}

void CanvasWindow::relayout(Vec2 size) {
  laid_out_size_ = size;
  int x = 0, y = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  Rect available =
      LandscapeLayout::available_rect(size, options_.is_mobile, {float(x), float(y)}, safe_area_);
  Rect fitted = LandscapeLayout::fit_rect(available);
  if (surround_) surround_->refresh(size, fitted);
  if (fitted == placement_.rect) return;
  placement_.rect = fitted;
  size_changed.emit();
}

bool CanvasWindow::handle_window_event(const SDL_Event& event) {
  if (event.type != SDL_WINDOWEVENT || event.window.windowID != SDL_GetWindowID(window_)) return false;
  switch (event.window.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
      relayout(Vec2{});
      return true;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MOVED:
      relayout();
      return true;
    default:
      return false;
  }
}

void CanvasWindow::render(SceneTree& tree) {
  Painter painter(renderer_, gradients_.get(), tints_.get());
  std::vector<Node*> order = nodes_in_draw_order(tree.root());
  auto draw = [&](Node* node) {
    auto* control = dynamic_cast<Control*>(node);
    painter.set_transform(control ? control->global_transform() : Transform2{});
    node->draw(painter);
  };

  SDL_SetRenderTarget(renderer_, canvas_);
  const Color& c = options_.canvas_color;
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  SDL_RenderClear(renderer_);
  for (Node* node : order) {
    auto* control = dynamic_cast<Control*>(node);
    if (!control || !control->draws_in_window()) draw(node);
  }

  SDL_SetRenderTarget(renderer_, nullptr);
  const Rect& r = placement_.rect;
  if (r.empty()) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  } else {
    // Black only around the canvas: clearing what the canvas covers anyway costs
    // a whole window of pixels on the software renderer.
    painter.set_transform({});
    Vec2 size = window_size();
    constexpr Color black{0, 0, 0, 255};
    painter.fill_rect({0, 0, size.x, r.y}, black);
    painter.fill_rect({0, r.bottom(), size.x, size.y - r.bottom()}, black);
    painter.fill_rect({0, r.y, r.x, r.h}, black);
    painter.fill_rect({r.right(), r.y, size.x - r.right(), r.h}, black);
    SDL_FRect dst{r.x, r.y, r.w, r.h};
    const SDL_Rect whole{int(std::lround(r.x)), int(std::lround(r.y)), int(std::lround(r.w)),
                         int(std::lround(r.h))};
    if (!show_canvas_stretched(whole)) {
      SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
      SDL_RenderCopyF(renderer_, canvas_, nullptr, &dst);
    }
  }
  for (Node* node : order) {
    auto* control = dynamic_cast<Control*>(node);
    if (control && control->draws_in_window()) {
      painter.set_transform({});
      node->draw(painter);
    }
  }
}

bool CanvasWindow::show_canvas_stretched(const SDL_Rect& dst) {
  const int cw = int(LandscapeLayout::DESIGN_SIZE.x), ch = int(LandscapeLayout::DESIGN_SIZE.y);
  if (!stretcher_ || (dst.w == cw && dst.h == ch) || dst.w <= 0 || dst.h <= 0) return false;
  int sw = 0, sh = 0;
  if (scaled_) SDL_QueryTexture(scaled_, nullptr, nullptr, &sw, &sh);
  if (!scaled_ || sw != dst.w || sh != dst.h) {
    if (scaled_) SDL_DestroyTexture(scaled_);
    scaled_ = SDL_CreateTexture(renderer_, canvas_format_, SDL_TEXTUREACCESS_STREAMING, dst.w, dst.h);
    if (!scaled_) return false;
    SDL_SetTextureBlendMode(scaled_, SDL_BLENDMODE_NONE);
  }
  canvas_pixels_.resize(size_t(cw) * size_t(ch));
  SDL_SetRenderTarget(renderer_, canvas_);
  const bool read =
      SDL_RenderReadPixels(renderer_, nullptr, canvas_format_, canvas_pixels_.data(), cw * 4) == 0;
  SDL_SetRenderTarget(renderer_, nullptr);
  void* pixels = nullptr;
  int pitch = 0;
  if (!read || SDL_LockTexture(scaled_, nullptr, &pixels, &pitch) != 0) return false;
  stretcher_->stretch({canvas_pixels_.data(), cw, ch, cw * 4},
                      {static_cast<uint32_t*>(pixels), dst.w, dst.h, pitch});
  SDL_UnlockTexture(scaled_);
  SDL_RenderCopy(renderer_, scaled_, nullptr, &dst);
  return true;
}

void CanvasWindow::present() {
  SDL_RenderPresent(renderer_);
}

namespace {
SDL_Surface* read_target(SDL_Renderer* renderer, SDL_Texture* target, int w, int h) {
  if (w <= 0 || h <= 0) return nullptr;
  SDL_Texture* previous = SDL_GetRenderTarget(renderer);
  SDL_SetRenderTarget(renderer, target);
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (out && SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, out->pixels, out->pitch) != 0) {
    SDL_FreeSurface(out);
    out = nullptr;
  }
  SDL_SetRenderTarget(renderer, previous);
  return out;
}
}  // namespace

SDL_Surface* CanvasWindow::read_canvas() const {
  return read_target(renderer_, canvas_, int(LandscapeLayout::DESIGN_SIZE.x),
                     int(LandscapeLayout::DESIGN_SIZE.y));
}

SDL_Surface* CanvasWindow::read_window() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return read_target(renderer_, nullptr, w, h);
}

bool save_png(SDL_Surface* surface, const std::string& path) {
  return surface && IMG_SavePNG(surface, path.c_str()) == 0;
}

}  // namespace wf::ui
