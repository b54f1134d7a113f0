/*
 * Works on unpacked float channels and packs each result back into one 32-bit pixel. Resampling
 * builds a tap list per axis and combines the two lists for each target pixel. The colour looks
 * hand a small lambda to one shared loop that skips clear pixels. The burns run in two stages: a
 * noise map is made once for a size, then a progress value is turned into a front, and each
 * pixel's noise is compared with it. The map must have as many entries as the picture has pixels,
 * or the burn has no effect.
 */
#include "toolkit/picture_effects.h"

#include <algorithm>
#include <cmath>

namespace wf::ui::picture {
namespace {

struct Tap {
  int index;
  float weight;
};

// For each target coordinate, the source pixels it draws from and how much.
std::vector<std::vector<Tap>> taps(int from_start, int from_size, int to_size, int limit) {
  std::vector<std::vector<Tap>> out(size_t(std::max(0, to_size)));
  // Source pixels per target pixel: above 1 the picture shrinks and areas are averaged, otherwise
  // neighbours are interpolated. Shrinking 5 to 2 gives 2.5, so target 0 takes pixels 0 and 1
  // whole and half of pixel 2. Those weights sum to 2.5 rather than 1, which is why resample
  // divides by the total.
  const float step = float(from_size) / float(to_size);
  for (int t = 0; t < to_size; ++t) {
    std::vector<Tap>& list = out[size_t(t)];
    if (step > 1) {
      // Area: the source span [a, b) this pixel covers.
      const float a = float(from_start) + float(t) * step, b = a + step;
      for (int i = int(std::floor(a)); i < int(std::ceil(b)); ++i) {
        const float w = std::min(b, float(i + 1)) - std::max(a, float(i));
        if (w > 0) list.push_back({std::clamp(i, 0, limit - 1), w});
      }
    } else {
      // Bilinear between pixel centres.
      const float u = float(from_start) + (float(t) + 0.5f) * step - 0.5f;
      // Enlarging 2 to 4, target 0 has u = -0.25, so i is -1 and f is 0.75; both taps clamp to
      // pixel 0 and the edge colour simply continues. Clamping to the part instead of the whole
      // picture keeps pixels beside the part from bleeding in. At equal size f is 0 and one tap
      // copies the pixel.
      const int i = int(std::floor(u));
      const float f = u - float(i);
      const int lo = std::clamp(i, from_start, from_start + from_size - 1);
      const int hi = std::clamp(i + 1, from_start, from_start + from_size - 1);
      list.push_back({lo, 1 - f});
      if (f > 0) list.push_back({hi, f});
    }
  }
  return out;
}

uint8_t byte(float v) {
  // Clamped before rounding, since a value outside 0..255 would wrap in the cast.
  return uint8_t(std::lround(std::clamp(v, 0.f, 255.f)));
}

uint32_t pack(float a, float r, float g, float b) {
  // Alpha is widened to unsigned before the shift; as a promoted int, a value of 128 or more would
  // be shifted into the sign bit.
  return uint32_t(byte(a)) << 24 | uint32_t(byte(r)) << 16 | uint32_t(byte(g)) << 8 | byte(b);
}

template <class Change>
void each(Pixels& p, Change change) {
  for (uint32_t& px : p.argb) {
    // Clear pixels stay exactly as they are, so no look can give them colour. The change may leave
    // channels out of range, because pack clamps them.
    if (!(px >> 24)) continue;
    float r = float(px >> 16 & 255), g = float(px >> 8 & 255), b = float(px & 255);
    float a = float(px >> 24);
    change(a, r, g, b);
    px = pack(a, r, g, b);
  }
}

float smooth(float t) {
  // Maps 0 to 0 and 1 to 1 with a flat slope at both ends, so the noise shows no creases where
  // cells meet.
  return t * t * (3 - 2 * t);
}

float lattice(int x, int y, uint32_t seed) {
  // A hash on unsigned arithmetic, which wraps by definition: the same point and seed give the
  // same value on every run, with no stored table.
  uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return float(h & 0xffff) / 65535.f;
}

float value_noise(float x, float y, uint32_t seed) {
  const int ix = int(std::floor(x)), iy = int(std::floor(y));
  const float fx = smooth(x - float(ix)), fy = smooth(y - float(iy));
  // Blends the four lattice corners around the point, first along x and then along y; the result
  // stays between the corner values, so within 0..1.
  const float top = lattice(ix, iy, seed) + (lattice(ix + 1, iy, seed) - lattice(ix, iy, seed)) * fx;
  const float bottom =
      lattice(ix, iy + 1, seed) + (lattice(ix + 1, iy + 1, seed) - lattice(ix, iy + 1, seed)) * fx;
  return top + (bottom - top) * fy;
}

// Where a burn of `progress` stands against the noise: the front, 0..1 of noise.
float front(float progress) {
  // Starts below 0 and ends above 1 so the soft bands around the front clear the noise range at
  // both ends. Progress 0 gives -0.1, where even a band of 0.08 ahead reaches no pixel; 1.2 gives
  // 1.28, where a band of 0.06 behind has passed them all.
  return std::clamp(progress, 0.f, 1.2f) * 1.15f - 0.1f;
}

}  // namespace

Pixels resample(const std::vector<uint32_t>& argb, int w, int h, int sx, int sy, int sw, int sh, int to_w,
                int to_h) {
  Pixels out;
  if (to_w <= 0 || to_h <= 0 || sw <= 0 || sh <= 0 || argb.size() < size_t(w) * size_t(h)) return out;
  out.w = to_w;
  out.h = to_h;
  out.argb.assign(size_t(to_w) * size_t(to_h), 0);
  const auto across = taps(sx, sw, to_w, w);
  const auto down = taps(sy, sh, to_h, h);
  for (int ty = 0; ty < to_h; ++ty)
    for (int tx = 0; tx < to_w; ++tx) {
      float weight = 0, a = 0, r = 0, g = 0, b = 0;
      for (const Tap& row : down[size_t(ty)])
        for (const Tap& col : across[size_t(tx)]) {
          const float k = row.weight * col.weight;
          const uint32_t px = argb[size_t(row.index) * size_t(w) + size_t(col.index)];
          // Colour is summed by coverage times alpha, alpha by coverage alone. An opaque red pixel
          // averaged with a clear one gives alpha 128 and still full red, not a darkened one.
          const float pa = float(px >> 24) * k;
          weight += k;
          a += pa;
          r += float(px >> 16 & 255) * pa;
          g += float(px >> 8 & 255) * pa;
          b += float(px & 255) * pa;
        }
      // A fully clear target keeps the 0 it was filled with; dividing by its alpha sum would be a
      // division by zero.
      if (a <= 0 || weight <= 0) continue;
      out.argb[size_t(ty) * size_t(to_w) + size_t(tx)] = pack(a / weight, r / a, g / a, b / a);
    }
  return out;
}

void greyscale(Pixels& p) {
  each(p, [](float&, float& r, float& g, float& b) {
    // The three weights sum to 1, so white stays white; pure red becomes 76.
    const float luma = 0.299f * r + 0.587f * g + 0.114f * b;
    r = g = b = luma;
  });
}

void ink(Pixels& p, Color ink) {
  each(p, [&](float& a, float& r, float& g, float& b) {
    r = ink.r, g = ink.g, b = ink.b;
    a = a * float(ink.a) / 255.f;
  });
}

void flash(Pixels& p, Color flash, float amount) {
  // A NaN or infinite amount counts as no flash, as clamping would let NaN through into the
  // colours.
  const float k = std::isfinite(amount) ? std::clamp(amount, 0.f, 1.f) : 0.f;
  each(p, [&](float&, float& r, float& g, float& b) {
    r += (float(flash.r) - r) * k;
    g += (float(flash.g) - g) * k;
    b += (float(flash.b) - b) * k;
  });
}

void tint(Pixels& p, Color tint) {
  each(p, [&](float& a, float& r, float& g, float& b) {
    a = a * float(tint.a) / 255.f;
    r = r * float(tint.r) / 255.f;
    g = g * float(tint.g) / 255.f;
    b = b * float(tint.b) / 255.f;
  });
}

std::vector<uint8_t> burn_noise(int w, int h) {
  std::vector<uint8_t> out(size_t(std::max(0, w)) * size_t(std::max(0, h)));
  if (out.empty()) return out;
  // Blotch size follows the shorter side, with a floor of 6 pixels so that small icons don't turn
  // to speckle.
  const float cell = std::max(6.f, float(std::min(w, h)) / 5.f);
  auto at = [&](float x, float y) {
    const float fx = x / cell, fy = y / cell;
    // Three layers of ever finer noise, each with its own seed so their patterns don't line up.
    // The weights sum to 1 here and in the mix with the rise below, which keeps the result close
    // to 0..1.
    const float n = 0.55f * value_noise(fx, fy, 1) + 0.3f * value_noise(fx * 2.3f, fy * 2.3f, 2) +
                    0.15f * value_noise(fx * 5.1f, fy * 5.1f, 3);
    const float rise = 1 - y / float(std::max(1, h - 1));  // 1 at the top, 0 at the bottom
    return 0.65f * n + 0.35f * rise;
  };
  // The finest blotches are a fifth of a cell wide: a large picture (a whole
  // screen) samples a coarser grid and fills in between.
  const int grid = std::clamp(int(cell / 24), 1, 8);
  // One sample beyond the last cell, so that the right and lower neighbours read below exist for
  // every pixel. At 1920×1080 the cell is 216 and the grid 8, giving 241×136 samples in place of
  // two million.
  const int gw = (w + grid - 1) / grid + 1, gh = (h + grid - 1) / grid + 1;
  std::vector<float> coarse(size_t(gw) * size_t(gh));
  for (int gy = 0; gy < gh; ++gy)
    for (int gx = 0; gx < gw; ++gx)
      coarse[size_t(gy) * size_t(gw) + size_t(gx)] = at(float(gx * grid), float(gy * grid));
  for (int y = 0; y < h; ++y) {
    const int gy = y / grid;
    const float ty = float(y % grid) / float(grid);
    for (int x = 0; x < w; ++x) {
      const int gx = x / grid;
      const float tx = float(x % grid) / float(grid);
      const float* row = &coarse[size_t(gy) * size_t(gw) + size_t(gx)];
      const float top = row[0] + (row[1] - row[0]) * tx;
      const float bottom = row[gw] + (row[gw + 1] - row[gw]) * tx;
      out[size_t(y) * size_t(w) + size_t(x)] = byte((top + (bottom - top) * ty) * 255.f);
    }
  }
  return out;
}

void burn(Pixels& p, const std::vector<uint8_t>& noise, float progress) {
  // Written as a negated comparison so that a NaN progress also leaves the picture alone.
  if (noise.size() != p.argb.size() || !(progress > 0)) return;
  const float t = front(progress);
  constexpr float EMBER = 0.06f, CHAR = 0.08f;
  for (size_t i = 0; i < p.argb.size(); ++i) {
    uint32_t& px = p.argb[i];
    if (!(px >> 24)) continue;
    const float n = float(noise[i]) / 255.f;
    // Low noise burns first. At progress 0.5 the front is 0.475: below 0.415 a pixel is gone, up
    // to 0.475 it glows, up to 0.555 it chars, and above that it is untouched. Charring changes
    // the picture in place and adds up, so a later progress has to start from the unburnt picture.
    if (n >= t + CHAR) continue;
    float a = float(px >> 24), r = float(px >> 16 & 255), g = float(px >> 8 & 255), b = float(px & 255);
    if (n < t - EMBER) {
      px = 0;
      continue;
    }
    if (n < t) {
      // The glowing edge: bright at the unburnt side, deep red where it gives out.
      const float k = (t - n) / EMBER;
      r = 255 + (224 - 255) * k, g = 210 + (86 - 210) * k, b = 122 + (31 - 122) * k;
    } else {
      const float k = 1 - (n - t) / CHAR;  // charring ahead of the edge
      r += (42 - r) * k * 0.85f, g += (26 - g) * k * 0.85f, b += (16 - b) * k * 0.85f;
    }
    px = pack(a, r, g, b);
  }
}

Pixels burn_cover(int w, int h, const std::vector<uint8_t>& noise, float progress, Color ash) {
  Pixels out;
  out.w = w;
  out.h = h;
  out.argb.assign(size_t(std::max(0, w)) * size_t(std::max(0, h)), 0);
  if (noise.size() != out.argb.size() || !(progress > 0)) return out;
  const float t = front(progress);
  constexpr float EMBER = 0.05f, SMOKE = 0.05f;
  // A pixel of the cover depends on its noise alone: one look-up per pixel.
  uint32_t looks[256];
  for (int v = 0; v < 256; ++v) {
    const float n = float(v) / 255.f;
    if (n < t - EMBER) {
      looks[v] = pack(ash.a, ash.r, ash.g, ash.b);
    } else if (n < t) {
      const float k = (t - n) / EMBER;
      // Squaring k keeps the glow near the front: halfway through the band only a quarter of the
      // ash colour has come in.
      looks[v] = pack(255, 255 + (ash.r - 255.f) * k * k, 190 + (ash.g - 190.f) * k * k, 90 + (ash.b - 90.f) * k * k);
    } else if (n < t + SMOKE) {
      looks[v] = pack(90 * (1 - (n - t) / SMOKE), ash.r, ash.g, ash.b);
    } else {
      looks[v] = 0;
    }
  }
  for (size_t i = 0; i < out.argb.size(); ++i) out.argb[i] = looks[noise[i]];
  return out;
}

}  // namespace wf::ui::picture
