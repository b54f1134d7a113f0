/*
 * Records a drawing as a list of simple shapes and turns it into ARGB pixels whose colour is not
 * premultiplied by alpha. The drawing methods drop shapes that would leave no mark and pass the
 * others to `add`, which stores them in painting order and extends a byte key describing the
 * drawing. `rasterise` takes the box from `bounds`, builds polygons for each shape in target
 * pixels, has a raster work out their coverage and lays the shapes over each other, first to last.
 */
#include "toolkit/vector_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "toolkit/coverage_raster.h"

namespace wf::ui {
namespace {

constexpr float TOLERANCE = 0.1f;  // pixels between a curve and its chords
constexpr float PI = std::numbers::pi_v<float>;

// Copies the raw memory of the value, so it suits only types without padding or pointers.
template <class T>
void append_bytes(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

Rect spread(Rect r, float by) {
  return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by};
}

Rect around(std::span<const Vec2> points) {
  // No points give the all-zero rectangle, which `unite` passes over.
  if (points.empty()) return {};
  float l = points[0].x, t = points[0].y, r = l, b = t;
  for (Vec2 p : points)
    l = std::min(l, p.x), t = std::min(t, p.y), r = std::max(r, p.x), b = std::max(b, p.y);
  return {l, t, r - l, b - t};
}

Rect unite(const Rect& a, const Rect& b) {
  // An all-zero rectangle means nothing gathered yet; without this test every union begun from
  // `Rect{}` would stretch to the origin. A flat rectangle elsewhere, such as the box of a level
  // line, still counts.
  if (a.w <= 0 && a.h <= 0 && a.x == 0 && a.y == 0) return b;
  float l = std::min(a.x, b.x), t = std::min(a.y, b.y);
  return {l, t, std::max(a.right(), b.right()) - l, std::max(a.bottom(), b.bottom()) - t};
}

}  // namespace

// Parameters past those given stay zero, so equal shapes write equal bytes to the key. The meaning
// of `p` depends on the kind, and `bounds` and `rasterise` must read the same layout that the
// callers write here.
void VectorPicture::add(Kind kind, Color color, std::initializer_list<float> params,
                        std::span<const Vec2> points) {
  Shape shape{kind, color, {}, uint32_t(points_.size()), uint32_t(points.size())};
  std::copy_n(params.begin(), std::min<size_t>(params.size(), 6), shape.p);
  points_.insert(points_.end(), points.begin(), points.end());
  shapes_.push_back(shape);
  // Field by field: the struct's padding is not part of the drawing.
  key_.push_back(char(kind));
  append_bytes(key_, color);
  for (float p : shape.p) append_bytes(key_, p);
  // The count marks where this shape's points end, so that different drawings cannot run together
  // into the same bytes.
  append_bytes(key_, shape.count);
  for (Vec2 p : points) append_bytes(key_, p.x), append_bytes(key_, p.y);
}

void VectorPicture::polygon(std::span<const Vec2> points, Color color) {
  if (points.size() >= 3 && color.a > 0) add(Kind::POLYGON, color, {}, points);
}
void VectorPicture::circle(Vec2 centre, float radius, Color color) {
  if (radius > 0 && color.a > 0) add(Kind::CIRCLE, color, {centre.x, centre.y, radius});
}
void VectorPicture::ring(Vec2 centre, float inner, float outer, Color color) {
  if (outer > inner && color.a > 0) add(Kind::RING, color, {centre.x, centre.y, std::max(0.f, inner), outer});
}
void VectorPicture::ring_sector(Vec2 centre, float inner, float outer, float start, float end, Color color) {
  // Written as negated comparisons so that NaN radii or angles are turned away too.
  if (!(outer > inner) || color.a == 0 || !(std::abs(end - start) > 0)) return;
  // A full turn has no straight ends to draw: from 0 to 7 radians is past 2 * PI, about 6.28, and
  // becomes a plain ring.
  if (std::abs(end - start) >= 2 * PI) return ring(centre, inner, outer, color);
  add(Kind::SECTOR, color, {centre.x, centre.y, std::max(0.f, inner), outer, start, end});
}
void VectorPicture::line(Vec2 a, Vec2 b, float width, Color color) {
  const Vec2 points[] = {a, b};
  polyline(points, width, color);
}
void VectorPicture::polyline(std::span<const Vec2> points, float width, Color color, bool closed) {
  if (!points.empty() && width > 0 && color.a > 0)
    add(closed ? Kind::CLOSED_STROKE : Kind::STROKE, color, {width}, points);
}
void VectorPicture::rect(const Rect& r, Color color, float corner_radius, float corner_cut) {
  if (!r.empty() && color.a > 0) add(Kind::RECT, color, {r.x, r.y, r.w, r.h, corner_radius, corner_cut});
}
void VectorPicture::rect_outline(const Rect& r, Color color, float width, float corner_radius,
                                 float corner_cut) {
  if (r.empty() || color.a == 0 || !(width > 0)) return;
  // The width goes in the point list's place: six parameters hold the rest.
  const Vec2 extra[] = {{width, 0}};
  add(Kind::OUTLINE, color, {r.x, r.y, r.w, r.h, corner_radius, corner_cut}, extra);
}
void VectorPicture::radial_sweep(const Rect& r, float fraction, Color color) {
  // NaN and infinity count as 0 and draw nothing.
  fraction = std::isfinite(fraction) ? std::clamp(fraction, 0.f, 1.f) : 0.f;
  if (!r.empty() && fraction > 0 && color.a > 0) add(Kind::SWEEP, color, {r.x, r.y, r.w, r.h, fraction});
}

// Shapes refer to `points_` by index, and the key describes both, so the three must be emptied
// together.
void VectorPicture::clear() {
  shapes_.clear();
  points_.clear();
  key_.clear();
}

Rect VectorPicture::bounds() const {
  Rect out;
  for (const Shape& s : shapes_) {
    std::span<const Vec2> points(points_.data() + s.first, s.count);
    Rect r;
    switch (s.kind) {
      case Kind::POLYGON:
        r = around(points);
        break;
      case Kind::CIRCLE:
      case Kind::RING:
      case Kind::SECTOR: {
        // The outer radius sits in `p[2]` for a circle and in `p[3]` for the others. A sector gets
        // the box of its whole circle, which may be larger than needed but never cuts it.
        const float radius = s.kind == Kind::CIRCLE ? s.p[2] : s.p[3];
        r = {s.p[0] - radius, s.p[1] - radius, 2 * radius, 2 * radius};
        break;
      }
      case Kind::STROKE:
      case Kind::CLOSED_STROKE:
        // Half the width lies on either side of the path.
        r = spread(around(points), s.p[0] / 2);
        break;
      case Kind::RECT:
      case Kind::OUTLINE:
      case Kind::SWEEP:
        r = {s.p[0], s.p[1], s.p[2], s.p[3]};
        break;
    }
    out = unite(out, r);
  }
  return out;
}

namespace {

// One shape's polygons in target pixels; holes separately.
struct Outline {
  std::vector<std::vector<Vec2>> fills;
  std::vector<std::vector<Vec2>> holes;
};

}  // namespace

std::vector<uint32_t> VectorPicture::rasterise(const Transform2& transform, const PixelBox& limit,
                                               PixelBox* box_out) const {
  const Rect local = bounds();
  // One pixel of room on each side for soft edges, then rounded outwards: a picture from 10.5 to
  // 20.2 becomes 9.5 to 21.2, hence pixels 9 up to 22, 13 wide, before the limit cuts it.
  const Rect target = spread(transform.apply(local), 1);
  PixelBox box;
  box.x = std::max(limit.x, int(std::floor(target.x)));
  box.y = std::max(limit.y, int(std::floor(target.y)));
  box.w = std::min(limit.x + limit.w, int(std::ceil(target.right()))) - box.x;
  box.h = std::min(limit.y + limit.h, int(std::ceil(target.bottom()))) - box.y;
  if (box_out) *box_out = box;
  if (box.empty() || !std::isfinite(target.x) || !std::isfinite(target.w)) {
    if (box_out) *box_out = {};
    return {};
  }
  // Premultiplied while the shapes go over each other. A lone shape has nothing
  // under it, so it goes straight to the output: a panel's paper is one shape the
  // size of the window, and its float buffer would be four times the output's size.
  const bool lone = shapes_.size() == 1;
  std::vector<float> rgba(lone ? 0 : size_t(box.w) * size_t(box.h) * 4, 0.f);
  std::vector<uint32_t> argb(size_t(box.w) * size_t(box.h), 0);
  CoverageRaster raster;
  const float scale = transform.scale;
  // Gives positions relative to the box's corner, so pixel 0, 0 is the first one in the output.
  auto to_pixels = [&](Vec2 p) {
    Vec2 at = transform.apply(p);
    return Vec2{at.x - float(box.x), at.y - float(box.y)};
  };
  auto mapped = [&](std::vector<Vec2> points) {
    for (Vec2& p : points) p = to_pixels(p);
    return points;
  };
  for (const Shape& s : shapes_) {
    std::span<const Vec2> points(points_.data() + s.first, s.count);
    Outline o;
    // Only the round kinds use this; for a polygon or stroke the two parameters are no point and
    // the result is ignored.
    const Vec2 centre = to_pixels({s.p[0], s.p[1]});
    switch (s.kind) {
      case Kind::POLYGON:
        o.fills.push_back(mapped({points.begin(), points.end()}));
        break;
      case Kind::CIRCLE:
        o.fills.push_back(paths::circle(centre, s.p[2] * scale, TOLERANCE));
        break;
      case Kind::RING:
        o.fills.push_back(paths::circle(centre, s.p[3] * scale, TOLERANCE));
        if (s.p[2] > 0) o.holes.push_back(paths::circle(centre, s.p[2] * scale, TOLERANCE));
        break;
      case Kind::SECTOR:
        o.fills.push_back(
            paths::ring_sector(centre, s.p[2] * scale, s.p[3] * scale, s.p[4], s.p[5], TOLERANCE));
        break;
      case Kind::STROKE:
      case Kind::CLOSED_STROKE:
        // The points are already in pixels here, so the width has to be scaled as well.
        o.fills = paths::stroke(mapped({points.begin(), points.end()}), s.p[0] * scale,
                                s.kind == Kind::CLOSED_STROKE, TOLERANCE);
        break;
      case Kind::RECT:
      case Kind::OUTLINE: {
        const Vec2 corner = to_pixels({s.p[0], s.p[1]});
        const Rect r{corner.x, corner.y, s.p[2] * scale, s.p[3] * scale};
        const float radius = s.p[4] * scale, cut = s.p[5] * scale;
        o.fills.push_back(paths::rounded_rect(r, radius, cut, TOLERANCE));
        if (s.kind == Kind::OUTLINE) {
          const float w = points[0].x * scale;
          // The inner edge keeps the outline's width all round, cut corners too.
          const float inner_cut = cut > 0 ? std::max(0.f, cut - w * (std::sqrt(2.f) - 1)) : 0;
          Rect inner = r.inset(w);
          // A width that leaves no room inside cuts no hole, and the outline fills its whole
          // rectangle.
          if (!inner.empty())
            o.holes.push_back(paths::rounded_rect(inner, std::max(0.f, radius - w), inner_cut, TOLERANCE));
        }
        break;
      }
      case Kind::SWEEP: {
        const Vec2 corner = to_pixels({s.p[0], s.p[1]});
        const Rect r{corner.x, corner.y, s.p[2] * scale, s.p[3] * scale};
        const Vec2 mid{r.x + r.w / 2, r.y + r.h / 2};
        // The full diagonal, twice the distance from the middle to a corner. For 30 by 40 it is
        // 50, with the corners at 25, and an arc off by an eighth still stays about 43 away.
        const float reach = std::sqrt(r.w * r.w + r.h * r.h);
        const float start = -PI / 2;
        if (s.p[4] >= 1) {
          o.fills.push_back(paths::rounded_rect(r, 0, 0, TOLERANCE));
        } else {
          // A coarse pie is enough: its arc lies outside the rectangle.
          std::vector<Vec2> pie =
              paths::ring_sector(mid, 0, reach, start, start + 2 * PI * s.p[4], reach / 8);
          o.fills.push_back(paths::clip_to_rect(pie, r));
        }
        break;
      }
    }
    // Each shape over its own box only.
    Rect shape_box;
    // Holes only take away from the fills, so they need no say in the box.
    for (const auto& polygon : o.fills) shape_box = unite(shape_box, around(polygon));
    const int x0 = std::max(0, int(std::floor(shape_box.x)));
    const int y0 = std::max(0, int(std::floor(shape_box.y)));
    const int x1 = std::min(box.w, int(std::ceil(shape_box.right())) + 1);
    const int y1 = std::min(box.h, int(std::ceil(shape_box.bottom())) + 1);
    // A shape can lie wholly outside the limit even though the picture as a whole does not.
    if (x1 <= x0 || y1 <= y0) continue;
    raster.reset(x1 - x0, y1 - y0);
    const Vec2 offset{float(x0), float(y0)};
    // Moves the polygon in place and returns a view of it, so each polygon may pass through only
    // once and must outlive the call that uses it.
    auto shifted = [&](std::vector<Vec2>& polygon) {
      for (Vec2& p : polygon) p = p - offset;
      return std::span<const Vec2>(polygon);
    };
    for (auto& polygon : o.fills) raster.add_polygon(shifted(polygon));
    for (auto& polygon : o.holes) raster.add_polygon(shifted(polygon), true);
    const std::vector<float>& coverage = raster.resolve();
    const float a = s.color.a / 255.f;
    if (lone) {
      const uint32_t rgb = uint32_t(s.color.r) << 16 | uint32_t(s.color.g) << 8 | uint32_t(s.color.b);
      for (int y = std::max(0, raster.first_row()); y <= raster.last_row(); ++y) {
        const float* cov = &coverage[size_t(y) * size_t(raster.width())];
        uint32_t* out = &argb[size_t(y + y0) * size_t(box.w) + size_t(x0)];
        for (int x = 0; x < raster.width(); ++x) {
          // Colour goes out unchanged and coverage affects alpha alone: alpha 128 at half coverage
          // is written as 64.
          const float alpha = cov[x] > 0 ? a * cov[x] : 0;
          if (alpha > 0) out[x] = uint32_t(std::lround(std::min(1.f, alpha) * 255)) << 24 | rgb;
        }
      }
      continue;
    }
    // Premultiplied once here, so the loop below has only the coverage to apply.
    const float r = s.color.r / 255.f * a, g = s.color.g / 255.f * a, b = s.color.b / 255.f * a;
    for (int y = std::max(0, raster.first_row()); y <= raster.last_row(); ++y) {
      const float* cov = &coverage[size_t(y) * size_t(raster.width())];
      float* out = &rgba[(size_t(y + y0) * size_t(box.w) + size_t(x0)) * 4];
      for (int x = 0; x < raster.width(); ++x, out += 4) {
        const float c = cov[x];
        if (c <= 0) continue;
        // What lies beneath keeps the share this shape leaves open. Opaque red at half coverage
        // over opaque white gives red 1, green and blue 0.5, alpha 1.
        const float keep = 1 - a * c;
        out[0] = r * c + out[0] * keep;
        out[1] = g * c + out[1] * keep;
        out[2] = b * c + out[2] * keep;
        out[3] = a * c + out[3] * keep;
      }
    }
  }
  // Divides the colour by alpha again: a premultiplied 0.25 at alpha 0.5 is 0.5, written as 128.
  // Pixels with no alpha stay 0, which also avoids dividing by zero. For a lone shape `rgba` is
  // empty and the loop does nothing, as `argb` is already filled.
  for (size_t i = 0; i < rgba.size() / 4; ++i) {
    const float* p = &rgba[i * 4];
    if (p[3] <= 0) continue;
    auto channel = [&](float v) { return uint32_t(std::lround(std::clamp(v / p[3], 0.f, 1.f) * 255)); };
    argb[i] = uint32_t(std::lround(std::min(1.f, p[3]) * 255)) << 24 | channel(p[0]) << 16 |
              channel(p[1]) << 8 | channel(p[2]);
  }
  return argb;
}

}  // namespace wf::ui
