// Bilinear scaling of 32-bit pixels for the software renderer's last step, the
// canvas shown in the window: SDL's own linear stretch works out each pixel's
// position and weights anew, about 4 ms for 1920×1080; here they are worked out
// once per size and the rows are mixed with SSE2. One thread: spread over more,
// a loaded machine kept the frame waiting for them longer than they saved.
#pragma once

#include <cstdint>
#include <vector>

namespace wf::ui {

struct PixelView {
  uint32_t* pixels = nullptr;
  int width = 0, height = 0;
  int pitch = 0;  // bytes from one row to the next
  uint32_t* row(int y) const {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) + y * pitch);
  }
};

class PixelStretcher {
 public:
  // Scales all of `from` onto all of `to`; each channel of a pixel alike, so the
  // channel order does not matter. Pixel centres map onto pixel centres.
  void stretch(const PixelView& from, const PixelView& to);

 private:
  struct Axis {
    std::vector<int> index;      // the first of the two source pixels
    std::vector<uint16_t> next;  // weight of the second, 0..256
  };
  static void plan(Axis& axis, int from, int to);
  void plan_for(const PixelView& from, const PixelView& to);

  Axis x_, y_;
  // Per target column, the left weight four times, then the right four times.
  std::vector<int16_t> x_weights_;
  int x_end_paired_ = 0;  // columns before this have both neighbours
  int planned_from_w_ = 0, planned_from_h_ = 0, planned_to_w_ = 0, planned_to_h_ = 0;
  std::vector<uint32_t> blend_;  // a row mixed from two source rows
};

}  // namespace wf::ui
