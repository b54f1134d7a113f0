// Immediate drawing onto an SDL renderer in the coordinates of the control being
// drawn: the painter carries that control's transform to the render target.
// Shapes with colour gradients go through SDL_RenderGeometry, so the software
// renderer of the headless tests draws them exactly like a window does.
#pragma once

#include <SDL.h>

#include <map>
#include <memory>
#include <span>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "toolkit/control.h"
#include "toolkit/geometry.h"

namespace wf::ui {

struct TextureDraw {
  Color tint{255, 255, 255, 255};  // multiplies the texture's colours and alpha
  float inset = 0;                 // the picture stands this far inside the rectangle
  const Rect* source = nullptr;    // part of the texture in whole texels; the whole by default
};

// Gradients as 256×1 strips, one per colour pair, stretched when drawn. The
// software renderer stretches a translucent strip through a scratch surface of
// the whole rectangle each time, so there each gradient is kept at the size it
// is drawn and copied unscaled.
class GradientCache {
 public:
  static constexpr int WIDTH = 256;
  static constexpr size_t MAX_STRIPS = 64;
  static constexpr size_t MAX_SIZED_TEXELS = size_t(4) << 20;
  GradientCache() = default;
  ~GradientCache();
  GradientCache(const GradientCache&) = delete;
  GradientCache& operator=(const GradientCache&) = delete;
  SDL_Texture* strip(SDL_Renderer* renderer, Color left, Color right);
  // The gradient at w×h to copy unscaled, on the software renderer; null elsewhere.
  SDL_Texture* sized(SDL_Renderer* renderer, Color left, Color right, int w, int h);
  void clear();

 private:
  bool software(SDL_Renderer* renderer);

  std::map<uint64_t, SDL_Texture*> strips_;
  std::map<std::tuple<uint64_t, int, int>, SDL_Texture*> sized_;
  size_t sized_texels_ = 0;
  SDL_Renderer* checked_renderer_ = nullptr;
  bool software_ = false;
};

// Tinted copies of textures for the software renderer, whose blitter modulates
// colour several times slower than it blends a plain copy: one copy per texture
// and tint, drawn once through a render target, then blended as it is. Only
// static textures are copied (their pixels are not updated later). Each
// source texture is marked through its user data, so a texture made later at a
// freed one's address never finds the old copies (one with user data of its own
// is not copied).
class TintCache {
 public:
  static constexpr size_t MAX_COPIES = 128;
  TintCache() = default;
  ~TintCache();
  TintCache(const TintCache&) = delete;
  TintCache& operator=(const TintCache&) = delete;
  // `texture` under `tint`, to draw untinted; null off the software renderer or
  // when no copy can be made.
  SDL_Texture* tinted(SDL_Renderer* renderer, SDL_Texture* texture, Color tint);
  void clear();

 private:
  struct Mark {};
  std::unordered_map<const Mark*, std::unique_ptr<Mark>> marks_;
  std::map<std::tuple<SDL_Texture*, const Mark*, uint32_t>, SDL_Texture*> copies_;
  SDL_Renderer* checked_renderer_ = nullptr;
  bool software_ = false;
};

class Painter {
 public:
  explicit Painter(SDL_Renderer* renderer, GradientCache* gradients = nullptr, TintCache* tints = nullptr)
      : renderer_(renderer), gradients_(gradients), tints_(tints) {}

  SDL_Renderer* renderer() const { return renderer_; }
  const Transform2& transform() const { return transform_; }
  void set_transform(const Transform2& transform) { transform_ = transform; }

  // Filled rectangle; an alpha below 255 blends over what is there.
  void fill_rect(const Rect& r, Color color);
  // A line `width` pixels wide (1 to 3 in practice), centred on the segment.
  void line(Vec2 a, Vec2 b, Color color, float width = 1);
  // A frame drawn inside the rectangle's edge.
  void frame(const Rect& r, Color color, float width = 3);
  // A convex polygon, points in order around it.
  void convex_polygon(std::span<const Vec2> points, Color color);
  // Left to right from `left` to `right`.
  void gradient_h(const Rect& r, Color left, Color right);
  // A soft shadow: the rectangle filled, and a border of `spread` fading to clear.
  void shadow_rect(const Rect& r, Color color, float spread);
  void texture(SDL_Texture* texture, const Rect& r, const TextureDraw& how = {});

  // Arcs, rings and antialiased circles join here as polygons with feathered edges.

 private:
  SDL_Vertex vertex(Vec2 p, Color c, Vec2 uv = {}) const;
  void submit(SDL_Texture* texture = nullptr);

  SDL_Renderer* renderer_;
  GradientCache* gradients_;
  TintCache* tints_;
  Transform2 transform_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
};

// Greyscale copies for the cooldown shade: luminance replaces the colour, alpha
// stays. The surface form is for pictures still in memory; the texture form
// reads the picture back through a render target.
SDL_Surface* greyscale_surface(SDL_Surface* source);
SDL_Texture* greyscale_texture(SDL_Renderer* renderer, SDL_Texture* source);

}  // namespace wf::ui
