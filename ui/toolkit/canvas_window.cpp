/*
 * Opens the SDL window and its renderer, draws the scene tree into a canvas texture and shows that
 * canvas, fitted, in the window. Window events lead to relayout, which stores the fitted rectangle
 * in placement_; render then sizes the canvas, lets draw_canvas flatten, sort and draw the tree,
 * and copies or stretches the result. Controls that draw in the window itself come last, over the
 * canvas. Pictures of draw-cached controls are cut out of the canvas as it is drawn and reused in
 * later frames.
 */
#include "toolkit/canvas_window.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#ifdef __linux__
#include <dirent.h>
#include <unistd.h>
#endif

#include "toolkit/draw_caches.h"
#include "toolkit/painter.h"
#include "toolkit/pixel_stretch.h"
#include "toolkit/scene_tree.h"
#include "toolkit/surround.h"

namespace wf::ui {

// The picture of a subtree kept by set_draw_cached, with where it was taken.
struct CanvasWindow::KeptLayer {
  // Weak, so a kept picture does not hold its control alive; draw_canvas drops the entry once this
  // is null.
  WeakRef<Control, Node> control;
  SDL_Texture* texture = nullptr;
  SDL_Rect rect{};
  // The last frame in which the control was collected for drawing; an older value marks the
  // picture for removal.
  uint64_t used = 0;
};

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
  // A failure from here on drops self, whose destructor releases whichever of window, renderer and
  // canvas already exist.
  std::unique_ptr<CanvasWindow> self(new CanvasWindow());
  self->options_ = options;
  if (!self->make_renderer(software)) return fail(self->window_ ? "renderer" : "window");
  self->caches_ = std::make_unique<DrawCaches>(self->renderer_);
  // Comes before fit_canvas, which at WINDOW resolution takes the canvas size from the placement
  // computed here.
  self->relayout();
  if (!self->fit_canvas()) return fail("canvas");
  SDL_RendererInfo info{};
  // SDL's software linear stretch costs about as much as drawing the canvas.
  if (options.resolution == CanvasResolution::DESIGN && options.smooth_scaling &&
      SDL_GetRendererInfo(self->renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE))
    self->stretcher_ = std::make_unique<PixelStretcher>();
  return self;
}

namespace {

// True when the renderer draws through a GL that rasterises on the CPU. Such a
// GL draws what SDL's own software renderer draws, slower, and holds its
// compiler and a second copy of every texture besides.
bool draws_through_software_gl(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || !std::strstr(info.name, "opengl"))
    return false;
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned GL_RENDERER = 0x1F01;
  // Looked up at run time through SDL, so nothing here links against GL; the query needs the
  // context the renderer has just made.
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const auto* name = get_string ? reinterpret_cast<const char*>(get_string(GL_RENDERER)) : nullptr;
  // A renderer that doesn't give its name counts as a real one and is kept.
  if (!name) return false;
  for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
    if (std::strstr(name, software)) return true;
  return false;
}

// True where no graphics device can be opened, so any GL would be one that
// rasterises on the CPU: asking for it would load that GL's compiler only to
// put it aside (a GL library stays loaded once opened).
bool lacks_graphics_device() {
#ifdef __linux__
  DIR* devices = opendir("/dev/dri");
  bool found = false;
  if (devices) {
    // Either kind of node is enough, a display card or a render-only device.
    while (const dirent* entry = readdir(devices))
      if (std::strncmp(entry->d_name, "card", 4) == 0 || std::strncmp(entry->d_name, "renderD", 7) == 0)
        found = true;
    closedir(devices);
  }
  return !found && access("/dev/nvidia0", F_OK) != 0;
#else
  // Elsewhere nothing is probed beforehand; make_renderer still finds a software GL after opening
  // it, through draws_through_software_gl.
  return false;
#endif
}

}  // namespace

// Tries an accelerated renderer unless software was asked for or no device is found, and falls
// back to SDL's software renderer. On failure window_ tells the caller which step failed: it is
// null when the window could not be made.
bool CanvasWindow::make_renderer(bool software) {
  const WindowOptions& options = options_;
  const uint32_t flags = SDL_WINDOW_RESIZABLE | (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  auto make_window = [&] {
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               std::max(0, options.width), std::max(0, options.height), flags);
    return window_ != nullptr;
  };
  if (!software && lacks_graphics_device()) {
    software = true;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  if (!make_window()) return false;
  if (!software) {
    renderer_ = SDL_CreateRenderer(
        window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    if (renderer_ && !draws_through_software_gl(renderer_)) return true;
    // Without a GPU: a fresh window, so that no GL stays loaded for it.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!make_window()) return false;
  }
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  // A second try without asking for render targets, in case the flag alone made the first one
  // fail.
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  return renderer_ != nullptr;
}

// Makes the canvas texture match the wanted size, the design size or the fitted rectangle in
// pixels, and does nothing when it already does. render calls it each frame, so a resize only has
// to change the placement. A new texture starts without the old content, which is fine because
// draw_canvas clears and redraws it whole.
bool CanvasWindow::fit_canvas() {
  int w = int(LandscapeLayout::DESIGN_SIZE.x), h = int(LandscapeLayout::DESIGN_SIZE.y);
  const Rect& fitted = placement_.rect;
  if (options_.resolution == CanvasResolution::WINDOW) {
    // A minimised window keeps the canvas it had.
    if (fitted.empty()) {
      if (canvas_) return true;
    } else {
      // A sliver such as 0.3 would round to 0, which is no valid texture size, so it becomes 1.
      w = std::clamp(int(std::lround(fitted.w)), 1, 16384);
      h = std::clamp(int(std::lround(fitted.h)), 1, 16384);
    }
  }
  if (canvas_ && w == canvas_w_ && h == canvas_h_) return true;
  if (canvas_) SDL_DestroyTexture(canvas_);
  canvas_ = nullptr;
  // The canvas is opaque, and the software blitter blends and stretches fastest
  // into a target without alpha of the window surface's own format.
  for (uint32_t format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
    canvas_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, w, h);
    if (canvas_) break;
  }
  if (!canvas_) return false;
  canvas_w_ = w;
  canvas_h_ = h;
  // One factor serves both axes and is taken from the width: a canvas half as wide as the design
  // size gives 0.5.
  canvas_scale_ = float(w) / LandscapeLayout::DESIGN_SIZE.x;
  SDL_SetTextureScaleMode(canvas_, options_.smooth_scaling ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  // Kept pictures and the stretched copy are created in this same format, so copying between them
  // needs no conversion.
  SDL_QueryTexture(canvas_, &canvas_format_, nullptr, nullptr, nullptr);
  return true;
}

size_t CanvasWindow::warm_text(FontLibrary& fonts, const FontKey& key, std::u32string_view chars) {
  // Warms the glyphs at the size they are drawn on the canvas, not the design size; after a change
  // of scale, text is drawn under another key.
  return caches_->text().warm(fonts, key.scaled(canvas_scale_), chars);
}

CanvasWindow::CanvasWindow() = default;

CanvasWindow::~CanvasWindow() {
  // The connected handler captures this window, so it must not stay behind in a tree that outlives
  // it.
  if (canvas_root_) canvas_root_->exiting.disconnect(canvas_link_);
  for (KeptLayer& layer : kept_layers_) SDL_DestroyTexture(layer.texture);
  caches_.reset();  // their textures go before their renderer
  if (scaled_) SDL_DestroyTexture(scaled_);
  if (canvas_) SDL_DestroyTexture(canvas_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

// Adds a control of the design size to the tree's root and returns it as the place for the
// interface's content. The tree owns it; the window keeps plain pointers that are cleared when the
// canvas leaves the tree.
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
  // Gives the new surround its first sizes, even though the fitted rectangle may be unchanged
  // since the window was opened.
  relayout();
  return *canvas_root_;
}

void CanvasWindow::relayout() {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  bool minimised = SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED;
  // A minimised window is laid out as size zero, whatever size SDL still reports for it.
  relayout(minimised ? Vec2{} : Vec2{float(w), float(h)});
}

void CanvasWindow::relayout(Vec2 size) {
  laid_out_size_ = size;
  int x = 0, y = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  Rect available =
      LandscapeLayout::available_rect(size, options_.is_mobile, {float(x), float(y)}, safe_area_);
  Rect fitted = LandscapeLayout::fit_rect(available);
  // Refreshed before the early return, because the window can change size while the fitted
  // rectangle stays the same.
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
    // A move matters too, as the window's position goes into the available rectangle along with
    // the safe area.
    case SDL_WINDOWEVENT_MOVED:
      relayout();
      return true;
    default:
      return false;
  }
}

namespace {

// A node to draw, with what holds for it from above: where it goes in target
// pixels, its opacity, the clip of the controls above it, and the kept layer it
// belongs to.
struct DrawItem {
  Node* node;
  int layer;
  Transform2 transform;
  float opacity;
  bool clipped;
  SDL_Rect clip;
  int group;
};

struct DrawGroup {
  Control* control;
  int layer;
  SDL_Rect rect;
  // Index of the last item drawn into the group's picture, the moment at which the picture is
  // complete.
  size_t last_item = 0;
  // An index rather than a pointer, since adding another kept layer can move the vector's
  // elements.
  int kept = -1;  // into the window's kept layers
  bool reuse = false;
};

SDL_Rect target_rect(const Transform2& t, Vec2 size) {
  const Rect r = t.apply(Rect{0, 0, size.x, size.y});
  // Edges are rounded, not the width, so neighbours meet exactly: one from 0.6 to 3.4 covers 1 to
  // 3, and the next, starting at 3.4, begins at 3.
  const int x0 = int(std::lround(r.x)), y0 = int(std::lround(r.y));
  return {x0, y0, int(std::lround(r.right())) - x0, int(std::lround(r.bottom())) - y0};
}

SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect out{};
  // No overlap gives a rectangle of zero size, which draw_canvas recognises and skips drawing for.
  if (!SDL_IntersectRect(&a, &b, &out)) return {a.x, a.y, 0, 0};
  return out;
}

// Walks the tree parent first and appends an item for each node to draw, passing transform,
// opacity, clip, layer and group down by value, so siblings don't affect each other. A hidden or
// fully transparent control ends the walk for its whole subtree.
void collect(Node* node, int layer, const Transform2& above, const Transform2& base, float opacity,
             bool clipped, SDL_Rect clip, int group, std::vector<DrawItem>& items,
             std::vector<DrawGroup>& groups) {
  if (!node->is_visible()) return;
  // Zero means no layer of its own: the node stays on the one inherited from above.
  if (node->layer() != 0) layer = node->layer();
  Transform2 here = above;
  if (node->layer() != 0 && dynamic_cast<CanvasLayer*>(node)) here = base;  // a layer starts afresh
  auto* control = dynamic_cast<Control*>(node);
  if (control) {
    if (control->draws_in_window()) {
      // Its children are not collected, and draw_canvas passes over the item; render draws the
      // control straight into the window.
      items.push_back({node, layer, {}, 1, false, {}, -1});
      return;
    }
    here = here.then(control->local_transform());
    opacity *= control->opacity();
    // Written as a negated test so that an opacity that is not a number is dropped as well.
    if (!(opacity > 0)) return;
    // A draw-cached control is clipped even if it does not ask for it, since its picture covers
    // only its own rectangle.
    if (control->clips_contents() || control->is_draw_cached()) {
      const SDL_Rect own = target_rect(here, control->size());
      clip = clipped ? intersect(clip, own) : own;
      clipped = true;
    }
    // Only the outermost cached control forms a group; cached controls inside it belong to its
    // picture.
    if (control->is_draw_cached() && group < 0) {
      group = int(groups.size());
      groups.push_back({control, layer, clip});
    }
  }
  items.push_back({node, layer, here, opacity, clipped, clip, group});
  for (size_t i = 0; i < node->child_count(); ++i)
    collect(node->child(i), layer, here, base, opacity, clipped, clip, group, items, groups);
}

}  // namespace

void CanvasWindow::render(SceneTree& tree) {
  fit_canvas();
  draw_canvas(tree);

  // Back from the canvas to the window, with no clip left over; everything below is in window
  // coordinates.
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_RenderSetClipRect(renderer_, nullptr);
  Painter painter(*caches_);
  const Rect& r = placement_.rect;
  if (r.empty()) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  } else {
    // Black only around the canvas: clearing what the canvas covers anyway costs
    // a whole window of pixels on the software renderer.
    Vec2 size = window_size();
    constexpr Color black{0, 0, 0, 255};
    painter.fill_rect({0, 0, size.x, r.y}, black);
    painter.fill_rect({0, r.bottom(), size.x, size.y - r.bottom()}, black);
    painter.fill_rect({0, r.y, r.x, r.h}, black);
    painter.fill_rect({r.right(), r.y, size.x - r.right(), r.h}, black);
    const SDL_Rect whole{int(std::lround(r.x)), int(std::lround(r.y)), int(std::lround(r.w)),
                         int(std::lround(r.h))};
    SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
    if (options_.resolution == CanvasResolution::WINDOW) {
      // The canvas already has the fitted size, so it is copied pixel for pixel; using its own
      // width and height keeps rounding from scaling it.
      const SDL_Rect at{whole.x, whole.y, canvas_w_, canvas_h_};
      SDL_RenderCopy(renderer_, canvas_, nullptr, &at);
    } else if (!show_canvas_stretched(whole)) {
      SDL_FRect dst{r.x, r.y, r.w, r.h};
      SDL_RenderCopyF(renderer_, canvas_, nullptr, &dst);
    }
  }
  for (Node* node : nodes_in_draw_order(tree.root())) {
    auto* control = dynamic_cast<Control*>(node);
    if (control && control->draws_in_window()) {
      // Each of these controls starts from the plain window transform and full opacity, whatever
      // the one before it set.
      painter.set_transform({});
      painter.set_opacity(1);
      node->draw(painter);
    }
  }
  caches_->end_frame();
}

// Draws the tree into the canvas in three steps: collect and sort the items, decide for each
// cached control whether its picture can be reused, then draw the items, copying pictures in or
// taking new ones on the way.
void CanvasWindow::draw_canvas(SceneTree& tree) {
  std::vector<DrawItem> items;
  std::vector<DrawGroup> groups;
  const Transform2 base{{0, 0}, canvas_scale_};
  collect(&tree.root(), tree.root().layer(), base, base, 1, false, {}, -1, items, groups);
  // Must be stable: within a layer the items have to stay in tree order, so that children are
  // drawn over their parents.
  std::stable_sort(items.begin(), items.end(),
                   [](const DrawItem& a, const DrawItem& b) { return a.layer < b.layer; });

  // A kept layer is shown as it was while nothing in it changed and it stands
  // where it stood; a translucent one is drawn live, its picture holds what was under it.
  const uint64_t frame = caches_->frame();
  const SDL_Rect canvas_rect{0, 0, canvas_w_, canvas_h_};
  // A picture can hold only what lies on the canvas, so the part of a control beyond the edge is
  // cut off.
  for (DrawGroup& g : groups) g.rect = intersect(g.rect, canvas_rect);
  // Later items overwrite earlier ones, leaving the last. Descendants on another layer don't
  // count; they are drawn live, outside the picture.
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].group >= 0 && items[i].layer == groups[size_t(items[i].group)].layer)
      groups[size_t(items[i].group)].last_item = i;
  for (DrawGroup& g : groups) {
    auto it = std::find_if(kept_layers_.begin(), kept_layers_.end(),
                           [&](const KeptLayer& k) { return k.control.get() == g.control; });
    if (it == kept_layers_.end()) {
      kept_layers_.push_back({g.control->ref<Control>()});
      it = kept_layers_.end() - 1;
    }
    g.kept = int(it - kept_layers_.begin());
    it->used = frame;
    const bool opaque = g.control->opacity_in_tree() >= 1;
    g.reuse = opaque && it->texture && !g.control->drawing_stale() && SDL_RectEquals(&it->rect, &g.rect);
  }

  SDL_SetRenderTarget(renderer_, canvas_);
  SDL_RenderSetClipRect(renderer_, nullptr);
  const Color& c = options_.canvas_color;
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  SDL_RenderClear(renderer_);
  Painter painter(*caches_);
  bool clipped = false;
  SDL_Rect clip{};
  auto set_clip = [&](bool on, const SDL_Rect& rect) {
    // Repeated settings are filtered out, so a run of items under the same clip costs one SDL
    // call.
    if (on == clipped && (!on || SDL_RectEquals(&rect, &clip))) return;
    clipped = on;
    clip = rect;
    SDL_RenderSetClipRect(renderer_, on ? &rect : nullptr);
  };
  for (size_t i = 0; i < items.size(); ++i) {
    const DrawItem& item = items[i];
    auto* control = dynamic_cast<Control*>(item.node);
    if (control && control->draws_in_window()) continue;
    DrawGroup* group = item.group >= 0 ? &groups[size_t(item.group)] : nullptr;
    const bool in_picture = group && item.layer == group->layer;
    if (in_picture && group->reuse) {
      // The control itself comes first in its group, so the picture is copied there once and the
      // group's other items on this layer are skipped.
      if (item.node == group->control) {
        KeptLayer& kept = kept_layers_[size_t(group->kept)];
        set_clip(false, {});
        SDL_SetTextureBlendMode(kept.texture, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(renderer_, kept.texture, nullptr, &kept.rect);
      }
      continue;
    }
    set_clip(item.clipped, item.clip);
    painter.set_transform(item.transform);
    painter.set_opacity(item.opacity);
    // An item clipped to nothing is not drawn, but the step below still runs, as it may be the
    // last of its group.
    if (!(item.clipped && (item.clip.w <= 0 || item.clip.h <= 0))) item.node->draw(painter);
    // Taken right after the last item, before anything later can be drawn over the same area of
    // the canvas.
    if (in_picture && i == group->last_item && group->rect.w > 0 && group->rect.h > 0) {
      // Everything of the layer is drawn: its rectangle of the canvas is the picture.
      KeptLayer& kept = kept_layers_[size_t(group->kept)];
      const SDL_Rect rect = group->rect;
      int tw = 0, th = 0;
      if (kept.texture) SDL_QueryTexture(kept.texture, nullptr, nullptr, &tw, &th);
      // A texture of the right size is filled again, even if the control has moved; only a change
      // of size needs a new one.
      if (kept.texture && (tw != rect.w || th != rect.h)) {
        SDL_DestroyTexture(kept.texture);
        kept.texture = nullptr;
      }
      if (!kept.texture && rect.w > 0 && rect.h > 0)
        kept.texture = SDL_CreateTexture(renderer_, canvas_format_, SDL_TEXTUREACCESS_TARGET, rect.w, rect.h);
      if (kept.texture) {
        set_clip(false, {});
        {
          TargetSwitch into(renderer_, kept.texture);
          SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
          SDL_RenderCopy(renderer_, canvas_, &rect, nullptr);
        }
        kept.rect = rect;
        // Told only once the picture exists, so when no texture could be made the control is not
        // reported as kept.
        group->control->drawing_kept();
      }
    }
  }
  set_clip(false, {});
  // Layers whose control is gone or keeps no picture any more let theirs go.
  std::erase_if(kept_layers_, [&](KeptLayer& k) {
    if (k.used == frame && k.control.get()) return false;
    if (k.texture) SDL_DestroyTexture(k.texture);
    return true;
  });
}

// Scales the canvas on the CPU into a streaming texture of the target size and shows that. False
// means nothing was shown, and render then copies the canvas with SDL's own scaling; this happens
// without a stretcher, at the design size itself, for an empty target, or when a step fails.
bool CanvasWindow::show_canvas_stretched(const SDL_Rect& dst) {
  const int cw = int(LandscapeLayout::DESIGN_SIZE.x), ch = int(LandscapeLayout::DESIGN_SIZE.y);
  if (!stretcher_ || (dst.w == cw && dst.h == ch) || dst.w <= 0 || dst.h <= 0) return false;
  int sw = 0, sh = 0;
  if (scaled_) SDL_QueryTexture(scaled_, nullptr, nullptr, &sw, &sh);
  // The texture is kept between frames and replaced only when the target size changes.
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
  // Restored before the result is checked, so that render's own copy after a failure also goes to
  // the window.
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
// Copies a render target, or the window when target is null, into a new surface that the caller
// must free. The previous target is put back; null means the size was empty or the pixels could
// not be read.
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
  return read_target(renderer_, canvas_, canvas_w_, canvas_h_);
}

// Sized by the renderer's output in pixels, which can differ from the window's size on
// high-density screens. Call it before present, after which SDL no longer guarantees the drawn
// content.
SDL_Surface* CanvasWindow::read_window() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return read_target(renderer_, nullptr, w, h);
}

bool save_png(SDL_Surface* surface, const std::string& path) {
  // A null surface gives false, so a failed read can be passed straight in; the surface stays with
  // the caller.
  return surface && IMG_SavePNG(surface, path.c_str()) == 0;
}

}  // namespace wf::ui
