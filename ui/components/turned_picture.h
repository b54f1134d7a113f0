// A drawing shown turned about a point, as a disc turns: the drawing is
// rasterised upright once, and each frame its pixels are turned on the CPU
// into one streaming texture, which costs a fraction of the renderer's own
// rotated copy on the software renderer. Needs the painter's caches.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/geometry.h"
#include "toolkit/vector_picture.h"

namespace wf::ui {
class Painter;
}

namespace wf {

class TurnedPicture {
 public:
  // Draws `upright` turned by `angle` radians clockwise about `pivot`, both
  // in the painter's control's coordinates.
  void draw(ui::Painter& painter, const ui::VectorPicture& upright, ui::Vec2 pivot, double angle);

 private:
  std::string key_;
  std::vector<uint32_t> upright_;
  ui::PixelBox box_;
  std::vector<uint32_t> turned_;
};

// The w×h ARGB8888 picture turned by `angle` radians clockwise about (cx, cy),
// sampled bilinearly; what falls outside the source is clear. Only the circle
// of `reach` pixels about the pivot is sampled: beyond it the result is clear.
void turn_pixels(const std::vector<uint32_t>& source, int w, int h, double cx, double cy, double angle,
                 double reach, std::vector<uint32_t>& out);

}  // namespace wf
