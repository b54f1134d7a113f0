// Antialiased coverage of filled paths by exact signed-area accumulation: every
// edge adds the area it covers in each pixel it crosses, and a running sum along
// each row turns those areas into coverage. Edges come out smooth at any slope,
// and a stroke one or two pixels wide keeps its weight along its whole length
// instead of breaking into dashes. Paths fill by the non-zero rule; parts wound
// alike that overlap are clamped to full coverage, a hole is wound the other way.
#pragma once

#include <span>
#include <vector>

#include "toolkit/geometry.h"

namespace wf::ui {

class CoverageRaster {
 public:
  // Clears to a raster of width × height pixels; coordinates are in its pixels.
  void reset(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }

  // A closed polygon; wound either way, it adds coverage, or takes it away as a hole.
  void add_polygon(std::span<const Vec2> points, bool hole = false);

  // Coverage 0..1 per pixel, row by row, of everything added since the reset.
  const std::vector<float>& resolve();
  // The rows that any edge touched, after resolve: nothing is covered outside them.
  int first_row() const { return first_row_; }
  int last_row() const { return last_row_; }

 private:
  void add_edge(Vec2 from, Vec2 to);

  int width_ = 0, height_ = 0;
  int first_row_ = 0, last_row_ = -1;
  std::vector<float> area_;  // rows of width + 2: room for edges at the right border
  std::vector<float> coverage_;
};

// Outlines as polygons in whatever units the caller works in; `tolerance` is the
// largest gap allowed between a curve and its chords, in those units.
namespace paths {

// Points along a circle's arc from `start` to `end` (radians from +x, clockwise on
// a screen whose y grows downwards), both ends included.
void append_arc(std::vector<Vec2>& out, Vec2 centre, float radius, float start, float end, float tolerance);
std::vector<Vec2> circle(Vec2 centre, float radius, float tolerance);
// A ring sector between two radii; with `inner` 0 a pie slice. Not for a full turn
// (use a circle and a hole).
std::vector<Vec2> ring_sector(Vec2 centre, float inner, float outer, float start, float end, float tolerance);
// A rectangle with corners rounded by `radius` or cut straight by `cut`.
std::vector<Vec2> rounded_rect(const Rect& r, float radius, float cut, float tolerance);
// Polygons covering a stroke of `width` along the points, with round joins and caps.
std::vector<std::vector<Vec2>> stroke(std::span<const Vec2> points, float width, bool closed,
                                      float tolerance);
// The part of a polygon inside a rectangle.
std::vector<Vec2> clip_to_rect(std::span<const Vec2> polygon, const Rect& r);

}  // namespace paths

}  // namespace wf::ui
