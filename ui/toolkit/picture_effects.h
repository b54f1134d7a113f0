// Pixel work on ARGB8888 pictures (straight alpha) for the copies the painter
// keeps: resampling to the size a picture is shown at, and the looks that would
// otherwise take a shader: greyscale, ink, a hit flash, burning away, and a
// cover that burns in over the whole screen. Pure functions, the same on every
// renderer.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/geometry.h"

namespace wf::ui::picture {

struct Pixels {
  std::vector<uint32_t> argb;
  int w = 0, h = 0;
};

// The part (sx, sy, sw, sh) of a w×h picture at `to_w` × `to_h`: each target
// pixel averages the source area it covers (weighted by alpha, so clear pixels
// lend no colour), which keeps small icons smooth; enlarging is bilinear.
Pixels resample(const std::vector<uint32_t>& argb, int w, int h, int sx, int sy, int sw, int sh, int to_w,
                int to_h);

void greyscale(Pixels& p);
// Every colour becomes `ink`, alpha kept (times the ink's alpha).
void ink(Pixels& p, Color ink);
// Colours mixed towards `flash` by `amount` 0..1, alpha kept.
void flash(Pixels& p, Color flash, float amount);
// Colours and alpha multiplied by the tint.
void tint(Pixels& p, Color tint);

// Noise 0..255 for burns: smooth blotches, a little finer across wide pictures,
// rising towards the top so fire climbs; fixed, so a burn looks the same each time.
std::vector<uint8_t> burn_noise(int w, int h);
// The picture burning away: charred, then a glowing edge, then gone; at
// `progress` 0 unchanged, from 1.2 gone.
void burn(Pixels& p, const std::vector<uint8_t>& noise, float progress);
// A cover of ash that burns in over what is under it: clear at 0, whole from 1.2.
Pixels burn_cover(int w, int h, const std::vector<uint8_t>& noise, float progress, Color ash);

}  // namespace wf::ui::picture
