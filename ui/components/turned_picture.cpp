/*
 * Turns a vector picture about a pivot in software and shows it through SDL. draw keeps the
 * upright raster with its key, so a new angle alone costs no new rasterising. turn_pixels then
 * samples that raster for each target pixel, and the result is uploaded to a streaming texture and
 * copied to the renderer.
 */
#include "components/turned_picture.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "toolkit/draw_caches.h"
#include "toolkit/painter.h"

namespace wf {
namespace {

uint32_t at(const std::vector<uint32_t>& p, int w, int h, int x, int y) {
  return x < 0 || y < 0 || x >= w || y >= h ? 0u : p[size_t(y) * size_t(w) + size_t(x)];
}

// Four texels mixed by weights that sum to at most 256, two channels at a time.
uint32_t mix(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t wa, uint32_t wb, uint32_t wc,
             uint32_t wd) {
  // 255 * 256 is 65280 and fits the 16 bits of a lane, so no channel carries into its neighbour
  // while the weights sum to at most 256.
  constexpr uint32_t LANES = 0x00ff00ffu;
  const uint32_t rb = ((a & LANES) * wa + (b & LANES) * wb + (c & LANES) * wc + (d & LANES) * wd) >> 8;
  const uint32_t ag =
      ((a >> 8 & LANES) * wa + (b >> 8 & LANES) * wb + (c >> 8 & LANES) * wc + (d >> 8 & LANES) * wd);
  return (rb & LANES) | (ag & ~LANES);
}

}  // namespace

// out gets the size of source and must be another vector, as it is cleared first. Pixels farther
// than reach from the centre stay 0.
void turn_pixels(const std::vector<uint32_t>& source, int w, int h, double cx, double cy, double angle,
                 double reach, std::vector<uint32_t>& out) {
  out.assign(size_t(w) * size_t(h), 0u);
  const double c = std::cos(angle), s = std::sin(angle);
  constexpr double ONE = 65536.0;
  for (int y = 0; y < h; ++y) {
    const double dy = y + 0.5 - cy;
    // Also keeps the root below from a negative number.
    if (std::fabs(dy) > reach) continue;
    const double half = std::sqrt(reach * reach - dy * dy);
    const int from = std::max(0, int(std::floor(cx - half))), to = std::min(w, int(std::ceil(cx + half)));
    // The source point of each target pixel: the target turned back by the angle.
    const double dx = from + 0.5 - cx;
    // 16.16 fixed point, stepped along the row. The halves turn pixel centres into texel indices:
    // at angle 0, u is exactly x and nothing is blurred.
    auto u = int64_t(std::llround((cx + dx * c + dy * s - 0.5) * ONE));
    auto v = int64_t(std::llround((cy - dx * s + dy * c - 0.5) * ONE));
    const auto du = int64_t(std::llround(c * ONE)), dv = int64_t(std::llround(-s * ONE));
    uint32_t* row = out.data() + size_t(y) * size_t(w);
    for (int x = from; x < to; ++x, u += du, v += dv) {
      // The shift rounds down, so -0.5 gives texel -1 and fraction 128.
      const int x0 = int(u >> 16), y0 = int(v >> 16);
      const auto fx = uint32_t((u >> 8) & 255), fy = uint32_t((v >> 8) & 255);
      if (x0 >= 0 && y0 >= 0 && x0 + 1 < w && y0 + 1 < h) {
        const uint32_t* p = source.data() + size_t(y0) * size_t(w) + size_t(x0);
        row[x] = mix(p[0], p[1], p[w], p[w + 1], (256 - fx) * (256 - fy) >> 8, fx * (256 - fy) >> 8,
                     (256 - fx) * fy >> 8, fx * fy >> 8);
      } else {
        row[x] = mix(at(source, w, h, x0, y0), at(source, w, h, x0 + 1, y0), at(source, w, h, x0, y0 + 1),
                     at(source, w, h, x0 + 1, y0 + 1), (256 - fx) * (256 - fy) >> 8, fx * (256 - fy) >> 8,
                     (256 - fx) * fy >> 8, fx * fy >> 8);
      }
    }
  }
}

void TurnedPicture::draw(ui::Painter& painter, const ui::VectorPicture& upright, ui::Vec2 pivot,
                         double angle) {
  ui::DrawCaches* caches = painter.caches();
  if (!caches) return;
  const ui::Transform2& t = painter.transform();
  // Rasterised at the target's scale, placed by whole pixels.
  const ui::Vec2 whole{std::floor(t.origin.x), std::floor(t.origin.y)};
  // Keeps only the fraction of the origin, 0.25 of 10.25, so a move by whole pixels leaves the key
  // and the raster as they are.
  const ui::Transform2 local{t.origin - whole, t.scale};
  std::string key = upright.key();
  ui::append_key(key, t.scale);
  ui::append_key(key, local.origin);
  if (key != key_) {
    key_ = std::move(key);
    const ui::PixelBox limit{-(1 << 20), -(1 << 20), 1 << 21, 1 << 21};
    upright_ = upright.rasterise(local, limit, &box_);
  }
  if (box_.empty()) return;
  const ui::Vec2 centre = local.apply(pivot);
  const double reach = std::max(box_.w, box_.h) / 2.0 + 2;
  // The pivot is passed relative to the box, whose size the turned picture keeps.
  turn_pixels(upright_, box_.w, box_.h, centre.x - box_.x, centre.y - box_.y, angle, reach, turned_);
  std::string name = "turned picture";
  ui::append_key(name, box_.w);
  ui::append_key(name, box_.h);
  // The name holds only the sizes, so pictures of equal size share it; pixels and opacity are
  // therefore set on each draw.
  SDL_Texture* texture = caches->streaming(name, box_.w, box_.h);
  if (!texture) return;
  SDL_UpdateTexture(texture, nullptr, turned_.data(), box_.w * 4);
  SDL_SetTextureAlphaMod(texture, uint8_t(std::lround(255 * std::clamp(painter.opacity(), 0.f, 1.f))));
  const SDL_Rect dst{int(whole.x) + box_.x, int(whole.y) + box_.y, box_.w, box_.h};
  SDL_RenderCopy(painter.renderer(), texture, nullptr, &dst);
}

}  // namespace wf
