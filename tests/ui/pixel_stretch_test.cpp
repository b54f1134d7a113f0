#include "toolkit/pixel_stretch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace wf::ui {
namespace {

// Bilinear sampling in floating point, pixel centres onto pixel centres.
uint8_t reference(const std::vector<uint32_t>& src, int sw, int sh, int dw, int dh, int x, int y,
                  int channel) {
  auto at = [&](int sx, int sy) { return double((src[size_t(sy * sw + sx)] >> (8 * channel)) & 0xff); };
  double fx = std::clamp((x + 0.5) * sw / dw - 0.5, 0.0, double(sw - 1));
  double fy = std::clamp((y + 0.5) * sh / dh - 0.5, 0.0, double(sh - 1));
  int x0 = int(fx), y0 = int(fy), x1 = std::min(x0 + 1, sw - 1), y1 = std::min(y0 + 1, sh - 1);
  double ax = fx - x0, ay = fy - y0;
  double top = at(x0, y0) * (1 - ax) + at(x1, y0) * ax;
  double bottom = at(x0, y1) * (1 - ax) + at(x1, y1) * ax;
  return uint8_t(std::lround(top * (1 - ay) + bottom * ay));
}

TEST(PixelStretcher, MatchesBilinearSamplingUpDownAndUnscaled) {
  struct Case {
    int sw, sh, dw, dh;
  };
  PixelStretcher stretcher;  // one stretcher across sizes: its plan follows them
  for (Case c : {Case{16, 9, 19, 11}, Case{16, 9, 16, 9}, Case{40, 30, 20, 15}, Case{7, 5, 30, 3},
                 Case{1, 1, 5, 4}, Case{33, 17, 33, 40}}) {
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh);
    std::vector<uint32_t> src(size_t(c.sw * c.sh));
    uint32_t state = 99;
    for (uint32_t& p : src) p = state = state * 1664525u + 1013904223u;
    // The target has a wider pitch, with a guard past each row that must stay.
    const int pitch_px = c.dw + 3;
    std::vector<uint32_t> dst(size_t(pitch_px * c.dh), 0xdeadbeef);
    stretcher.stretch({src.data(), c.sw, c.sh, c.sw * 4}, {dst.data(), c.dw, c.dh, pitch_px * 4});
    int worst = 0;
    for (int y = 0; y < c.dh; ++y) {
      for (int x = 0; x < c.dw; ++x)
        for (int ch = 0; ch < 4; ++ch) {
          int got = int((dst[size_t(y * pitch_px + x)] >> (8 * ch)) & 0xff);
          worst = std::max(worst, std::abs(got - reference(src, c.sw, c.sh, c.dw, c.dh, x, y, ch)));
        }
      for (int x = c.dw; x < pitch_px; ++x) ASSERT_EQ(dst[size_t(y * pitch_px + x)], 0xdeadbeef);
    }
    // Weights in 1/256ths: a step or two from exact, never more.
    EXPECT_LE(worst, 2);
    if (c.sw == c.dw && c.sh == c.dh) {
      for (int y = 0; y < c.dh; ++y)
        for (int x = 0; x < c.dw; ++x) EXPECT_EQ(dst[size_t(y * pitch_px + x)], src[size_t(y * c.sw + x)]);
    }
  }
}

}  // namespace
}  // namespace wf::ui
