// A drawing of filled shapes in a control's coordinates, rasterised with
// antialiased edges into one picture. The painter keeps that picture as a texture
// until the drawing or its scale changes, so a wheel disc of many sectors costs
// one copy a frame, and shapes look the same on every renderer.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "toolkit/control.h"
#include "toolkit/geometry.h"

namespace wf::ui {

// Whole target pixels.
struct PixelBox {
  int x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
};

class VectorPicture {
 public:
  // Angles are radians from +x, clockwise on the screen.
  void polygon(std::span<const Vec2> points, Color color);
  void circle(Vec2 centre, float radius, Color color);
  void ring(Vec2 centre, float inner, float outer, Color color);
  // Between two radii from `start` to `end`; with `inner` 0 a pie slice.
  void ring_sector(Vec2 centre, float inner, float outer, float start, float end, Color color);
  void line(Vec2 a, Vec2 b, float width, Color color);
  void polyline(std::span<const Vec2> points, float width, Color color, bool closed = false);
  void rect(const Rect& r, Color color, float corner_radius = 0, float corner_cut = 0);
  // A border `width` wide inside the rectangle's edge, following its corners.
  void rect_outline(const Rect& r, Color color, float width, float corner_radius = 0, float corner_cut = 0);
  // `fraction` of a full turn clockwise from twelve o'clock, over the rectangle and
  // cut to it (a cooldown shade).
  void radial_sweep(const Rect& r, float fraction, Color color);

  bool empty() const { return shapes_.empty(); }
  void clear();
  // What the shapes may cover, in local units.
  Rect bounds() const;
  // Equal for equal drawings, different for different ones.
  const std::string& key() const { return key_; }

  // The drawing through `transform` in target pixels, inside `limit`: ARGB8888
  // with straight alpha, for the box it returns in `box`.
  std::vector<uint32_t> rasterise(const Transform2& transform, const PixelBox& limit, PixelBox* box) const;

 private:
  enum class Kind : uint8_t { POLYGON, CIRCLE, RING, SECTOR, STROKE, CLOSED_STROKE, RECT, OUTLINE, SWEEP };
  struct Shape {
    Kind kind;
    Color color;
    float p[6];
    uint32_t first = 0, count = 0;  // into points_
  };
  void add(Kind kind, Color color, std::initializer_list<float> params, std::span<const Vec2> points = {});

  std::vector<Shape> shapes_;
  std::vector<Vec2> points_;
  std::string key_;
};

}  // namespace wf::ui
