/*
 * Scales a picture in two passes per target row: two source rows are mixed into one, then
 * neighbouring pixels of that row are mixed across. Positions and weights are planned per axis and
 * kept until that axis changes size, so repeated frames of one size only do the mixing. The SSE2
 * paths and the plain loops use the same integer arithmetic, so it doesn't show where one hands
 * over to the other. The plans and the mixed row belong to the object, so one stretcher can serve
 * only one stretch at a time.
 */
#include "toolkit/pixel_stretch.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace wf::ui {
namespace {

// Two channels of a pixel at a time, in 16-bit lanes: the weights sum to 256,
// so no lane overflows into its neighbour.
inline uint32_t mix(uint32_t a, uint32_t b, uint32_t wb) {
  // The largest lane value is 255 * 256 = 65280, which still fits 16 bits. Fractions are cut off,
  // so 0 and 255 mixed half and half give 127; a weight of 0 returns `a` unchanged.
  const uint32_t wa = 256 - wb;
  const uint32_t rb = ((a & 0x00ff00ffu) * wa + (b & 0x00ff00ffu) * wb) >> 8;
  // Alpha and green are moved down to be multiplied and not shifted back: the factor of 256 in the
  // weights has already put the result in the upper byte of each lane.
  const uint32_t ag = ((a >> 8) & 0x00ff00ffu) * wa + ((b >> 8) & 0x00ff00ffu) * wb;
  return (rb & 0x00ff00ffu) | (ag & 0xff00ff00u);
}

// Rows `a` and `b` mixed, `wb` of 256 parts from `b`.
void mix_rows(const uint32_t* a, const uint32_t* b, uint32_t wb, uint32_t* out, int n) {
  int x = 0;
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128();
  // Products may pass 32767, but the low 16 bits are the same for signed and unsigned, and the
  // logical shift further down reads them as unsigned.
  const __m128i wa16 = _mm_set1_epi16(int16_t(256 - wb)), wb16 = _mm_set1_epi16(int16_t(wb));
  for (; x + 4 <= n; x += 4) {
    const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
    const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
    const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(pa, zero), wa16),
                                     _mm_mullo_epi16(_mm_unpacklo_epi8(pb, zero), wb16));
    const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(pa, zero), wa16),
                                     _mm_mullo_epi16(_mm_unpackhi_epi8(pb, zero), wb16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                     _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8)));
  }
#endif
  // Takes the last up to three pixels, or the whole row without SSE2.
  for (; x < n; ++x) out[x] = mix(a[x], b[x], wb);
}

}  // namespace

void PixelStretcher::plan(Axis& axis, int from, int to) {
  axis.index.resize(size_t(to));
  axis.next.resize(size_t(to));
  for (int i = 0; i < to; ++i) {
    // The centre of target pixel i, in source pixels, in 1/256ths.
    const int64_t at = ((2 * int64_t(i) + 1) * from * 256) / (2 * int64_t(to)) - 128;
    const int64_t clamped = std::clamp<int64_t>(at, 0, int64_t(from - 1) * 256);
    int index = int(clamped >> 8);
    int weight = int(clamped & 255);
    // The last pixel has no right-hand neighbour; its own weight is whole.
    if (index >= from - 1) index = from - 1, weight = 0;
    axis.index[size_t(i)] = index;
    axis.next[size_t(i)] = uint16_t(weight);
  }
}

void PixelStretcher::stretch(const PixelView& from, const PixelView& to) {
  // Also keeps plan from dividing by a zero target size. The target is left as it was.
  if (from.width <= 0 || from.height <= 0 || to.width <= 0 || to.height <= 0) return;
  plan_for(from, to);
  blend_.resize(size_t(from.width));
  const int last_x = from.width - 1;
  for (int y = 0; y < to.height; ++y) {
    const int sy = y_.index[size_t(y)];
    const uint32_t wy = y_.next[size_t(y)];
    const uint32_t* top = from.row(sy);
    const uint32_t* source = top;
    // A row that falls exactly on a source row is read in place, without the copy into blend_.
    if (wy != 0) {
      mix_rows(top, from.row(std::min(sy + 1, from.height - 1)), wy, blend_.data(), from.width);
      source = blend_.data();
    }
    uint32_t* out = to.row(y);
    int x = 0;
#ifdef __SSE2__
    // Two target pixels at a time, each from a pair of neighbours loaded together.
    const __m128i zero = _mm_setzero_si128();
    auto weights = [&](int column) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(x_weights_.data() + 8 * column));
    };
    const int paired = std::min(to.width, x_end_paired_);
    for (; x + 2 <= paired; x += 2) {
      const __m128i p0 = _mm_unpacklo_epi8(
          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + x_.index[size_t(x)])), zero);
      const __m128i p1 = _mm_unpacklo_epi8(
          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + x_.index[size_t(x) + 1])), zero);
      const __m128i m0 = _mm_mullo_epi16(p0, weights(x));
      const __m128i m1 = _mm_mullo_epi16(p1, weights(x + 1));
      // Each product register holds the left pixel in its low half and the right one in its high
      // half. Shifting by 8 bytes lays the right over the left, so the low half of the sum is the
      // finished pixel times 256; the high half is dropped by the unpack.
      const __m128i s0 = _mm_add_epi16(m0, _mm_srli_si128(m0, 8));
      const __m128i s1 = _mm_add_epi16(m1, _mm_srli_si128(m1, 8));
      const __m128i both = _mm_srli_epi16(_mm_unpacklo_epi64(s0, s1), 8);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(both, zero));
    }
#endif
    for (; x < to.width; ++x) {
      const int sx = x_.index[size_t(x)];
      out[x] = mix(source[sx], source[std::min(sx + 1, last_x)], x_.next[size_t(x)]);
    }
  }
}

void PixelStretcher::plan_for(const PixelView& from, const PixelView& to) {
  // Each axis is checked by itself, so a change of height alone keeps the column weights. The
  // remembered sizes start at 0, which stretch rejects, so the first call plans both axes.
  if (from.width != planned_from_w_ || to.width != planned_to_w_) {
    plan(x_, from.width, to.width);
    planned_from_w_ = from.width, planned_to_w_ = to.width;
#ifdef __SSE2__
    // Both neighbours are read at once, so only while the right one exists.
    x_weights_.resize(8 * size_t(to.width));
    x_end_paired_ = 0;
    for (int x = 0; x < to.width; ++x) {
      const int16_t wb = int16_t(x_.next[size_t(x)]), wa = int16_t(256 - wb);
      std::fill_n(x_weights_.begin() + 8 * x, 4, wa);
      std::fill_n(x_weights_.begin() + 8 * x + 4, 4, wb);
      // Source positions never step back as x grows, so the columns with a right neighbour form
      // one unbroken run from the left, and a single end marks it.
      if (x_.index[size_t(x)] + 1 < from.width) x_end_paired_ = x + 1;
    }
#endif
  }
  if (from.height != planned_from_h_ || to.height != planned_to_h_) {
    plan(y_, from.height, to.height);
    planned_from_h_ = from.height, planned_to_h_ = to.height;
  }
}

}  // namespace wf::ui
