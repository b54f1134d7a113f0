// Plain geometry and colour values of the interface, in canvas pixels unless said.
#pragma once

#include <algorithm>
#include <cstdint>

namespace wf::ui {

struct Vec2 {
  float x = 0;
  float y = 0;
  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, float f) { return {a.x * f, a.y * f}; }
  friend bool operator==(Vec2, Vec2) = default;
};

struct Rect {
  float x = 0;
  float y = 0;
  float w = 0;
  float h = 0;
  Vec2 position() const { return {x, y}; }
  Vec2 size() const { return {w, h}; }
  float right() const { return x + w; }
  float bottom() const { return y + h; }
  // The left and top edges count as inside, the right and bottom do not, so two rectangles that
  // share an edge never both claim a point on it.
  bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
  // The negated test also makes a rectangle with a NaN side empty.
  bool empty() const { return !(w > 0 && h > 0); }
  // Rectangles that do not meet give a zero side, not a negative one: spans 0 to 10 and 20 to 25
  // give x 20 and w 0.
  Rect intersect(const Rect& o) const {
    float l = std::max(x, o.x), t = std::max(y, o.y);
    float r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
    return {l, t, std::max(0.f, r - l), std::max(0.f, b - t)};
  }
  Rect inset(float by) const {
    return {x + by, y + by, std::max(0.f, w - 2 * by), std::max(0.f, h - 2 * by)};
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Color {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 255;
  // Each cast keeps the low eight bits, so 0x336699 gives 0x33, 0x66, 0x99; anything above bit 23
  // is dropped.
  static constexpr Color rgb(uint32_t hex, uint8_t alpha = 255) {
    return {uint8_t(hex >> 16), uint8_t(hex >> 8), uint8_t(hex), alpha};
  }
  Color with_alpha(uint8_t alpha) const { return {r, g, b, alpha}; }
  friend bool operator==(Color, Color) = default;
};

}  // namespace wf::ui
