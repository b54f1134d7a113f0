#include "toolkit/coverage_raster.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace wf::ui {

void CoverageRaster::reset(int width, int height) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  area_.assign(size_t(width_ + 2) * size_t(height_), 0.f);
  first_row_ = height_;
  last_row_ = -1;
}

namespace {
double signed_area(std::span<const Vec2> points) {
  double twice = 0;
  for (size_t i = 0, n = points.size(); i < n; ++i) {
    const Vec2 a = points[i], b = points[(i + 1) % n];
    twice += double(a.x) * b.y - double(b.x) * a.y;
  }
  return twice / 2;
}
}  // namespace

void CoverageRaster::add_polygon(std::span<const Vec2> points, bool hole) {
  const size_t n = points.size();
  if (n < 3) return;
  // Positive area for shapes, negative for holes, so overlaps add up the right way.
  const bool reverse = (signed_area(points) < 0) != hole;
  for (size_t i = 0; i < n; ++i) {
    Vec2 a = points[i], b = points[(i + 1) % n];
    if (reverse) std::swap(a, b);
    add_edge(a, b);
  }
}

// One edge's share of the area to its right, row by row: within a row the edge is
// a straight piece from x to x_next, whose coverage spreads over the pixels it
// crosses as trapezoids; the pixel after it gets the rest, so the row's running
// sum is the coverage. Parts left of the raster count at its left border; parts
// right of it are dropped with the pixels they would cover.
void CoverageRaster::add_edge(Vec2 from, Vec2 to) {
  if (!(std::isfinite(from.x) && std::isfinite(from.y) && std::isfinite(to.x) && std::isfinite(to.y))) return;
  if (from.y == to.y) return;
  float direction = 1;
  if (from.y > to.y) {
    std::swap(from, to);
    direction = -1;
  }
  const float dxdy = (to.x - from.x) / (to.y - from.y);
  const int y_begin = std::max(0, int(std::floor(from.y)));
  const int y_end = std::min(height_, int(std::ceil(to.y)));
  if (y_begin >= y_end) return;
  first_row_ = std::min(first_row_, y_begin);
  last_row_ = std::max(last_row_, y_end - 1);
  const int stride = width_ + 2;
  const float right = float(width_);
  for (int y = y_begin; y < y_end; ++y) {
    const float top = std::max(float(y), from.y), bottom = std::min(float(y + 1), to.y);
    const float dy = bottom - top;
    if (dy <= 0) continue;
    const float d = dy * direction;
    float x = std::clamp(from.x + (top - from.y) * dxdy, 0.f, right);
    float x_next = std::clamp(from.x + (bottom - from.y) * dxdy, 0.f, right);
    float* row = &area_[size_t(y) * size_t(stride)];
    const float x0 = std::min(x, x_next), x1 = std::max(x, x_next);
    const float x0_floor = std::floor(x0);
    const int x0i = int(x0_floor);
    const float x1_ceil = std::ceil(x1);
    const int x1i = int(x1_ceil);
    if (x1i <= x0i + 1) {
      // Within one pixel: split by where the piece crosses it on average.
      const float xmf = 0.5f * (x + x_next) - x0_floor;
      row[x0i] += d - d * xmf;
      row[x0i + 1] += d * xmf;
    } else {
      const float s = 1.f / (x1 - x0);
      const float x0f = x0 - x0_floor;
      const float a0 = 0.5f * s * (1 - x0f) * (1 - x0f);
      const float x1f = x1 - x1_ceil + 1;
      const float am = 0.5f * s * x1f * x1f;
      row[x0i] += d * a0;
      if (x1i == x0i + 2) {
        row[x0i + 1] += d * (1 - a0 - am);
      } else {
        const float a1 = s * (1.5f - x0f);
        row[x0i + 1] += d * (a1 - a0);
        for (int xi = x0i + 2; xi < x1i - 1; ++xi) row[xi] += d * s;
        const float a2 = a1 + float(x1i - x0i - 3) * s;
        row[x1i - 1] += d * (1 - a2 - am);
      }
      row[x1i] += d * am;
    }
  }
}

const std::vector<float>& CoverageRaster::resolve() {
  coverage_.assign(size_t(width_) * size_t(height_), 0.f);
  const int stride = width_ + 2;
  for (int y = first_row_; y <= last_row_; ++y) {
    const float* row = &area_[size_t(y) * size_t(stride)];
    float* out = &coverage_[size_t(y) * size_t(width_)];
    float sum = 0;
    for (int x = 0; x < width_; ++x) {
      sum += row[x];
      out[x] = std::min(1.f, std::abs(sum));
    }
  }
  return coverage_;
}

namespace paths {
namespace {
constexpr float TAU = 2 * std::numbers::pi_v<float>;

// The angle step whose chord stays within `tolerance` of the circle.
float arc_step(float radius, float tolerance) {
  if (!(radius > tolerance)) return TAU / 8;
  return std::clamp(2 * std::acos(1 - tolerance / radius), TAU / 4096, TAU / 8);
}
}  // namespace

void append_arc(std::vector<Vec2>& out, Vec2 centre, float radius, float start, float end, float tolerance) {
  const float sweep = end - start;
  if (!std::isfinite(sweep) || !std::isfinite(radius)) return;
  const int steps = std::max(1, int(std::ceil(std::abs(sweep) / arc_step(radius, tolerance))));
  // Chords cut inside the curve; points a little outside it leave the area true.
  const float half_step = std::abs(sweep) / float(steps) / 2;
  radius += radius * (1 - std::cos(half_step)) * 2 / 3;
  for (int i = 0; i <= steps; ++i) {
    const float a = start + sweep * float(i) / float(steps);
    out.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
  }
}

std::vector<Vec2> circle(Vec2 centre, float radius, float tolerance) {
  std::vector<Vec2> out;
  append_arc(out, centre, radius, 0, TAU, tolerance);
  if (!out.empty()) out.pop_back();  // the end is the start
  return out;
}

std::vector<Vec2> ring_sector(Vec2 centre, float inner, float outer, float start, float end,
                              float tolerance) {
  std::vector<Vec2> out;
  append_arc(out, centre, outer, start, end, tolerance);
  if (inner > 0)
    append_arc(out, centre, inner, end, start, tolerance);
  else
    out.push_back(centre);
  return out;
}

std::vector<Vec2> rounded_rect(const Rect& r, float radius, float cut, float tolerance) {
  const float limit = std::min(r.w, r.h) / 2;
  radius = std::clamp(radius, 0.f, limit);
  cut = std::clamp(cut, 0.f, limit);
  std::vector<Vec2> out;
  if (radius > 0) {
    constexpr float Q = TAU / 4;
    append_arc(out, {r.right() - radius, r.y + radius}, radius, -Q, 0, tolerance);
    append_arc(out, {r.right() - radius, r.bottom() - radius}, radius, 0, Q, tolerance);
    append_arc(out, {r.x + radius, r.bottom() - radius}, radius, Q, 2 * Q, tolerance);
    append_arc(out, {r.x + radius, r.y + radius}, radius, 2 * Q, 3 * Q, tolerance);
  } else if (cut > 0) {
    out = {{r.x + cut, r.y},
           {r.right() - cut, r.y},
           {r.right(), r.y + cut},
           {r.right(), r.bottom() - cut},
           {r.right() - cut, r.bottom()},
           {r.x + cut, r.bottom()},
           {r.x, r.bottom() - cut},
           {r.x, r.y + cut}};
  } else {
    out = {{r.x, r.y}, {r.right(), r.y}, {r.right(), r.bottom()}, {r.x, r.bottom()}};
  }
  return out;
}

std::vector<std::vector<Vec2>> stroke(std::span<const Vec2> points, float width, bool closed,
                                      float tolerance) {
  std::vector<std::vector<Vec2>> out;
  if (points.empty() || !(width > 0)) return out;
  const float half = width / 2;
  const size_t n = points.size();
  const size_t segments = closed ? n : n - 1;
  for (size_t i = 0; i < segments; ++i) {
    const Vec2 a = points[i], b = points[(i + 1) % n];
    const Vec2 d = b - a;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (!(length > 0)) continue;
    const Vec2 normal = Vec2{-d.y / length, d.x / length} * half;
    out.push_back({a + normal, b + normal, b - normal, a - normal});
  }
  if (out.empty()) {  // a dot
    out.push_back(circle(points[0], half, tolerance));
    return out;
  }
  // Round joins between segments (the ends are cut square); a thin stroke needs
  // none, its quads meet within a fraction of a pixel.
  if (half > 0.75f)
    for (size_t i = closed ? 0 : 1; i < (closed ? n : n - 1); ++i)
      out.push_back(circle(points[i], half, tolerance));
  return out;
}

std::vector<Vec2> clip_to_rect(std::span<const Vec2> polygon, const Rect& r) {
  std::vector<Vec2> current(polygon.begin(), polygon.end()), next;
  // Sutherland-Hodgman against each edge of the rectangle in turn.
  auto clip = [&](auto inside, auto cross) {
    next.clear();
    for (size_t i = 0, n = current.size(); i < n; ++i) {
      const Vec2 a = current[i], b = current[(i + 1) % n];
      const bool ia = inside(a), ib = inside(b);
      if (ia) next.push_back(a);
      if (ia != ib) next.push_back(cross(a, b));
    }
    current.swap(next);
  };
  auto at_x = [](Vec2 a, Vec2 b, float x) { return Vec2{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
  auto at_y = [](Vec2 a, Vec2 b, float y) { return Vec2{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
  clip([&](Vec2 p) { return p.x >= r.x; }, [&](Vec2 a, Vec2 b) { return at_x(a, b, r.x); });
  clip([&](Vec2 p) { return p.x <= r.right(); }, [&](Vec2 a, Vec2 b) { return at_x(a, b, r.right()); });
  clip([&](Vec2 p) { return p.y >= r.y; }, [&](Vec2 a, Vec2 b) { return at_y(a, b, r.y); });
  clip([&](Vec2 p) { return p.y <= r.bottom(); }, [&](Vec2 a, Vec2 b) { return at_y(a, b, r.bottom()); });
  return current;
}

}  // namespace paths

}  // namespace wf::ui
