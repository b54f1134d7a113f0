// Immediate drawing onto an SDL renderer in the coordinates of the control being
// drawn: the painter carries that control's transform to the render target
// (the canvas at the window's resolution, so its scale is the window's times the
// controls'), and the opacity of the subtree. With the window's DrawCaches,
// shapes are antialiased pictures rasterised on the CPU and kept as textures,
// text is rasterised at the target's scale, and pictures are resampled to the
// size they are shown at; without them it draws what SDL draws directly.
#pragma once

#include <SDL.h>

#include <memory>
#include <span>
#include <vector>

#include "toolkit/control.h"
#include "toolkit/geometry.h"
#include "toolkit/texture_caches.h"

namespace wf::ui {

class DrawCaches;
class Picture;
class VectorPicture;
struct StyleBox;
struct TextLayout;
struct TextPaint;

// What becomes of a picture as it is drawn; done on the CPU, kept per size.
enum class PictureEffect : uint8_t {
  NONE,
  GREYSCALE,  // luminance instead of colour (the cooldown look)
  INK,        // every colour replaced by `effect_color`, alpha kept
  FLASH,      // mixed towards `effect_color` by `amount` (0 none, 1 all): a hit flash
  BURN,       // burning away from the bottom up; `amount` 0 none .. 1.2 gone
};

struct TextureDraw {
  Color tint{255, 255, 255, 255};  // multiplies the texture's colours and alpha
  float inset = 0;                 // the picture stands this far inside the rectangle
  const Rect* source = nullptr;    // part of the texture in whole texels; the whole by default
  PictureEffect effect = PictureEffect::NONE;
  Color effect_color{255, 255, 255, 255};
  float amount = 0;
};

class Painter {
 public:
  explicit Painter(SDL_Renderer* renderer, GradientCache* gradients = nullptr, TintCache* tints = nullptr)
      : renderer_(renderer), gradients_(gradients), tints_(tints) {}
  explicit Painter(DrawCaches& caches);

  SDL_Renderer* renderer() const { return renderer_; }
  DrawCaches* caches() const { return caches_; }
  const Transform2& transform() const { return transform_; }
  void set_transform(const Transform2& transform) { transform_ = transform; }
  // Multiplies the alpha of everything drawn from now on.
  void set_opacity(float opacity) { opacity_ = opacity; }
  float opacity() const { return opacity_; }

  // Filled rectangle; an alpha below 255 blends over what is there.
  void fill_rect(const Rect& r, Color color);
  // What is already drawn under the rectangle, multiplied by the colour: a
  // tint laid over finished drawing (its alpha is not used).
  void multiply_rect(const Rect& r, Color color);
  // A line `width` pixels wide, centred on the segment; slanted lines are antialiased.
  void line(Vec2 a, Vec2 b, Color color, float width = 1);
  // A frame drawn inside the rectangle's edge.
  void frame(const Rect& r, Color color, float width = 3);
  // A convex polygon, points in order around it (antialiased with the caches).
  void convex_polygon(std::span<const Vec2> points, Color color);
  // Left to right from `left` to `right`.
  void gradient_h(const Rect& r, Color left, Color right);
  // A soft shadow: the rectangle filled, and a border of `spread` fading to clear.
  void shadow_rect(const Rect& r, Color color, float spread);
  void texture(SDL_Texture* texture, const Rect& r, const TextureDraw& how = {});
  // An illustration, copied at the size it is drawn at (`how.source` in the
  // picture's own pixels): the copy is kept with the caches' textures, so the
  // whole picture is decoded only to make it. The placeholder where the
  // picture cannot be read.
  void texture(const Picture& picture, const Rect& r, const TextureDraw& how = {});

  // Antialiased shapes; angles in radians from +x, clockwise on the screen.
  void circle(Vec2 centre, float radius, Color color);
  void ring(Vec2 centre, float inner, float outer, Color color);
  void arc(Vec2 centre, float radius, float width, float start, float end, Color color);
  void ring_sector(Vec2 centre, float inner, float outer, float start, float end, Color color);
  void polygon(std::span<const Vec2> points, Color color);
  void polyline(std::span<const Vec2> points, float width, Color color, bool closed = false);
  // A whole drawing as one picture: kept as a texture until it or the scale changes.
  void picture(const VectorPicture& picture);
  // A shade over `fraction` of a full turn clockwise from twelve o'clock, cut to
  // the rectangle: the cooldown shade of a slot.
  void radial_shade(const Rect& r, float fraction, Color color);
  void style_box(const Rect& r, const StyleBox& style);
  // A cover of `ash` burning in over the rectangle: clear at 0, whole from 1.2
  // (the defeat overlay over the screen). Needs the caches.
  void burn_cover(const Rect& r, float progress, Color ash);

  // Text laid out in this control's units with its top-left corner at `at`,
  // rasterised at the target's scale. The shared form keeps the text as one
  // picture (the layout is held with it); the other draws glyph by glyph.
  void text(const std::shared_ptr<const TextLayout>& layout, Vec2 at, const TextPaint& paint);
  void text(const TextLayout& layout, Vec2 at, const TextPaint& paint);

 private:
  SDL_Vertex vertex(Vec2 p, Color c, Vec2 uv = {}) const;
  void submit(SDL_Texture* texture = nullptr);
  Color faded(Color c) const;
  // A copy of the picture at the size of `dst` with the tint and the effect in it,
  // blended with `alpha`; false when the plain draw does as well.
  bool derived_texture(SDL_Texture* texture, const Rect& dst, const TextureDraw& how, Color tint,
                       uint8_t alpha);
  void blit(SDL_Texture* texture, const SDL_Rect& at, uint8_t alpha);
  // Draws at `dst`, in target pixels.
  void texture_at(SDL_Texture* texture, const Rect& dst, const TextureDraw& how);

  SDL_Renderer* renderer_;
  GradientCache* gradients_;
  TintCache* tints_;
  DrawCaches* caches_ = nullptr;
  Transform2 transform_;
  float opacity_ = 1;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
};

// A static texture of w×h pixels holding the drawing at its own coordinates:
// pictures made in code (placeholder art, icons for tests). The caller owns it.
SDL_Texture* make_texture(SDL_Renderer* renderer, const VectorPicture& drawing, int w, int h);

}  // namespace wf::ui
