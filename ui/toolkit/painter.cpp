/*
 * Turns drawing calls in a control's coordinates into SDL fills and copies, applying the painter's
 * transform and opacity on the way. Upright rectangles go almost straight to the renderer, while
 * curved and slanted shapes are gathered into a VectorPicture and handed to `picture`, which
 * rasterises them on the CPU and, with caches, keeps the result under a key. Textures pass through
 * `texture_at`, which first tries a ready-made copy from `derived_texture`. Keys for vector
 * pictures, shared text and derived copies leave the opacity out; it is applied as alpha in
 * `blit`, so a fade reuses one texture. The triangle paths share `vertices_` and `indices_`, which
 * must be empty when a shape begins and are emptied by `submit`.
 */
#include "toolkit/painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "toolkit/draw_caches.h"
#include "toolkit/picture_effects.h"
#include "toolkit/shared_picture.h"
#include "toolkit/text_renderer.h"
#include "toolkit/theme.h"
#include "toolkit/vector_picture.h"

namespace wf::ui {

// The gradient and tint caches are borrowed from `caches`, which has to outlive the painter.
// Methods test `caches_` to choose between the kept and the direct way of drawing.
Painter::Painter(DrawCaches& caches)
    : renderer_(caches.renderer()),
      gradients_(&caches.gradients()),
      tints_(&caches.tints()),
      caches_(&caches) {}

// Only the alpha changes: alpha 200 at opacity 0.5 becomes 100. Apply it once per colour; a method
// that hands its colour on to `fill_rect` or `picture` passes it unfaded, because those apply the
// opacity themselves.
Color Painter::faded(Color c) const {
  if (opacity_ >= 1) return c;
  return c.with_alpha(uint8_t(std::lround(float(c.a) * std::clamp(opacity_, 0.f, 1.f))));
}

// The transform is applied here, so the gathered vertices are already in target pixels.
SDL_Vertex Painter::vertex(Vec2 p, Color c, Vec2 uv) const {
  Vec2 at = transform_.apply(p);
  return SDL_Vertex{{at.x, at.y}, {c.r, c.g, c.b, c.a}, {uv.x, uv.y}};
}

// The indices count from the first vertex of the batch, so both vectors are cleared even when the
// batch is dropped; leftovers would shift the next shape's corners. One broken vertex drops the
// whole batch.
void Painter::submit(SDL_Texture* texture) {
  // A shape computed from a broken number is left out rather than rasterised.
  bool finite = std::all_of(vertices_.begin(), vertices_.end(), [](const SDL_Vertex& v) {
    return std::isfinite(v.position.x) && std::isfinite(v.position.y);
  });
  // Untextured geometry uses the renderer's draw blend mode, which an earlier fill may have left
  // at NONE or MOD.
  if (!texture) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  if (!vertices_.empty() && finite)
    SDL_RenderGeometry(renderer_, texture, vertices_.data(), int(vertices_.size()), indices_.data(),
                       int(indices_.size()));
  vertices_.clear();
  indices_.clear();
}

namespace {
// Expects four corners in order around the quad and splits it along the diagonal from the first to
// the third. A base of 4 gives 4, 5, 6 and 4, 6, 7.
void add_quad(std::vector<int>& indices, int base) {
  for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + i);
}
}  // namespace

namespace {
// The bound of 1e7 also keeps the later conversions to int in range, since an edge then stays
// below 2e7. Negative or zero sizes pass, so callers test for those separately.
bool finite_rect(const Rect& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h) &&
         std::max(std::abs(r.x), std::abs(r.y)) < 1e7f && std::max(r.w, r.h) < 1e7f;
}

// The whole pixels a rectangle covers, its edges rounded.
SDL_Rect pixel_rect(const Rect& r) {
  // Rounding the edges rather than the size makes neighbours meet without a gap or overlap: 0 to
  // 10.5 and 10.5 to 21 become 0 to 11 and 11 to 21. A thin rectangle can vanish, as 10.1 to 10.4
  // gives width 0, which is why callers check the result.
  const int x0 = int(std::lround(r.x)), y0 = int(std::lround(r.y));
  return {x0, y0, int(std::lround(r.right())) - x0, int(std::lround(r.bottom())) - y0};
}
}  // namespace

// A texture remembers its blend mode and modulation between draws, so all three are set each time.
// The colour modulation is white because the pixels already hold their final colours.
void Painter::blit(SDL_Texture* texture, const SDL_Rect& at, uint8_t alpha) {
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, alpha);
  SDL_RenderCopy(renderer_, texture, nullptr, &at);
}

void Painter::fill_rect(const Rect& r, Color color) {
  color = faded(color);
  if (r.empty() || color.a == 0) return;
  Rect at = transform_.apply(r);
  if (!finite_rect(at)) return;
  // A large translucent fill (a veil) blends an opaque strip with the fill's alpha.
  if (color.a < 255 && caches_ && caches_->software() && at.w * at.h >= 4096) {
    const SDL_Rect whole = pixel_rect(at);
    if (whole.w <= 0 || whole.h <= 0) return;
    // The alpha is applied by modulation when the strip is copied. Without a strip the code falls
    // through to the ordinary fill below.
    if (SDL_Texture* strip = caches_->fill_strip(color, whole.w)) {
      SDL_SetTextureBlendMode(strip, SDL_BLENDMODE_BLEND);
      SDL_SetTextureAlphaMod(strip, color.a);
      for (int y = whole.y; y < whole.y + whole.h; y += DrawCaches::STRIP_HEIGHT) {
        // The last copy is cut to the rows that remain: a fill five rows taller than two strips
        // takes two whole copies and one of 5 rows. Otherwise it would run past the bottom edge.
        const int h = std::min(DrawCaches::STRIP_HEIGHT, whole.y + whole.h - y);
        const SDL_Rect from{0, 0, whole.w, h}, to{whole.x, y, whole.w, h};
        SDL_RenderCopy(renderer_, strip, &from, &to);
      }
      return;
    }
  }
  SDL_FRect dst{at.x, at.y, at.w, at.h};
  // An opaque colour gives the same result with or without blending, so the blend is left out.
  SDL_SetRenderDrawBlendMode(renderer_, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
  SDL_RenderFillRectF(renderer_, &dst);
}

void Painter::multiply_rect(const Rect& r, Color color) {
  const Rect at = transform_.apply(r);
  if (r.empty() || !finite_rect(at)) return;
  const SDL_FRect dst{at.x, at.y, at.w, at.h};
  // MOD multiplies each target channel by the colour over 255: white changes nothing, black gives
  // black, and 128 takes a channel of 200 to about 100.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_MOD);
  SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, 255);
  SDL_RenderFillRectF(renderer_, &dst);
}

void Painter::line(Vec2 a, Vec2 b, Color color, float width) {
  Vec2 d = b - a;
  float length = std::sqrt(d.x * d.x + d.y * d.y);
  // Written as negated comparisons so that NaN is turned away along with zero and negative values.
  if (!(length > 0) || !(width > 0)) return;
  // Level and upright lines are rectangles, crisp on the pixel grid.
  if (d.x == 0 || d.y == 0) {
    const float h = width / 2;
    // The segment is widened only across its direction. From (10, 5) to (30, 5) at width 3 the
    // rectangle starts at (10, 3.5) and measures 20 by 3.
    return fill_rect({std::min(a.x, b.x) - (d.x == 0 ? h : 0), std::min(a.y, b.y) - (d.y == 0 ? h : 0),
                      d.x == 0 ? width : std::abs(d.x), d.y == 0 ? width : std::abs(d.y)},
                     color);
  }
  if (caches_) {
    VectorPicture p;
    p.line(a, b, width, color);
    return picture(p);
  }
  color = faded(color);
  // The unit normal scaled to half the width, added and subtracted at both ends to give the
  // corners. For (0, 0) to (3, 4) at width 10 the length is 5 and `n` is (-4, 3).
  Vec2 n = Vec2{-d.y / length, d.x / length} * (width / 2);
  for (Vec2 p : {a + n, b + n, b - n, a - n}) vertices_.push_back(vertex(p, color));
  add_quad(indices_, 0);
  submit();
}

void Painter::frame(const Rect& r, Color color, float width) {
  if (r.empty()) return;
  // Limited to half the shorter side so that opposite strips cannot cross: a 10 by 4 rectangle
  // with width 3 gets strips of 2, which leaves the side strips no height.
  float w = std::min({width, r.w / 2, r.h / 2});
  fill_rect({r.x, r.y, r.w, w}, color);
  fill_rect({r.x, r.bottom() - w, r.w, w}, color);
  // The side strips start below the top one and end above the bottom one, so a translucent colour
  // is not blended twice in the corners.
  fill_rect({r.x, r.y + w, w, r.h - 2 * w}, color);
  fill_rect({r.right() - w, r.y + w, w, r.h - 2 * w}, color);
}

void Painter::convex_polygon(std::span<const Vec2> points, Color color) {
  if (points.size() < 3) return;
  if (caches_) return polygon(points, color);
  color = faded(color);
  for (Vec2 p : points) vertices_.push_back(vertex(p, color));
  // A fan around point 0: five points give 0-1-2, 0-2-3 and 0-3-4. This covers the shape correctly
  // only if it is convex.
  for (int i = 1; i + 1 < int(points.size()); ++i) {
    indices_.push_back(0);
    indices_.push_back(i);
    indices_.push_back(i + 1);
  }
  submit();
}

void Painter::gradient_h(const Rect& r, Color left, Color right) {
  // Both ends are faded before anything else, because the three ways of drawing below (an
  // exact-size texture, a stretched strip, triangles) all take the opacity from these colours.
  left = faded(left);
  right = faded(right);
  if (r.empty()) return;
  if (gradients_) {
    Rect at = transform_.apply(r);
    // Whole pixels, to copy unscaled; a rectangle of broken numbers draws nothing.
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.right()) ||
        !std::isfinite(at.bottom()) || std::max(std::abs(at.x), std::abs(at.y)) > 1e7f ||
        std::max(at.w, at.h) > 1e7f)
      return;
    // Edges are rounded as in `pixel_rect`, so the gradient lines up with fills of the same
    // rectangle.
    const SDL_Rect whole{int(std::lround(at.x)), int(std::lround(at.y)),
                         int(std::lround(at.right())) - int(std::lround(at.x)),
                         int(std::lround(at.bottom())) - int(std::lround(at.y))};
    if (whole.w <= 0 || whole.h <= 0) return;
    if (SDL_Texture* sized = gradients_->sized(renderer_, left, right, whole.w, whole.h)) {
      SDL_RenderCopy(renderer_, sized, nullptr, &whole);
      return;
    }
  }
  if (SDL_Texture* strip = gradients_ ? gradients_->strip(renderer_, left, right) : nullptr) {
    // A stretched strip: the software renderer blits it far faster than it fills
    // colour-interpolated triangles.
    Rect at = transform_.apply(r);
    SDL_FRect dst{at.x, at.y, at.w, at.h};
    SDL_RenderCopyF(renderer_, strip, nullptr, &dst);
    return;
  }
  // The left corners carry one colour and the right corners the other; the renderer interpolates
  // between them.
  vertices_.push_back(vertex({r.x, r.y}, left));
  vertices_.push_back(vertex({r.right(), r.y}, right));
  vertices_.push_back(vertex({r.right(), r.bottom()}, right));
  vertices_.push_back(vertex({r.x, r.bottom()}, left));
  add_quad(indices_, 0);
  submit();
}

void Painter::shadow_rect(const Rect& r, Color color, float spread) {
  if (r.empty()) return;
  // This must come before the colour is faded, since `fill_rect` fades it too and the opacity
  // would count twice.
  if (!(spread > 0)) return fill_rect(r, color);
  color = faded(color);
  // Inner corners 0..3 carry the colour, outer corners 4..7 are clear; the ring
  // between them is four quads, the middle one more.
  Color clear = color.with_alpha(0);
  Rect o{r.x - spread, r.y - spread, r.w + 2 * spread, r.h + 2 * spread};
  for (Vec2 p : {Vec2{r.x, r.y}, Vec2{r.right(), r.y}, Vec2{r.right(), r.bottom()}, Vec2{r.x, r.bottom()}})
    vertices_.push_back(vertex(p, color));
  for (Vec2 p : {Vec2{o.x, o.y}, Vec2{o.right(), o.y}, Vec2{o.right(), o.bottom()}, Vec2{o.x, o.bottom()}})
    vertices_.push_back(vertex(p, clear));
  add_quad(indices_, 0);
  for (int side = 0; side < 4; ++side) {
    int next = (side + 1) % 4;
    // Each side joins two inner corners to the outer corners beside them: side 0 gives 0, 4, 5 and
    // 0, 5, 1, the top strip. The modulo makes side 3 close the ring at corner 0.
    for (int i : {side, 4 + side, 4 + next, side, 4 + next, next}) indices_.push_back(i);
  }
  submit();
}

void Painter::texture(SDL_Texture* texture, const Rect& r, const TextureDraw& how) {
  if (!texture) return;
  // The inset is taken before the transform, so it is in the control's units and scales with it.
  texture_at(texture, transform_.apply(r.inset(how.inset)), how);
}

void Painter::texture_at(SDL_Texture* texture, const Rect& dst, const TextureDraw& how) {
  if (dst.empty() || !finite_rect(dst)) return;
  Color tint = faded(how.tint);
  if (tint.a == 0) return;
  // The tint goes into the copy; the opacity of a fading subtree only into the blend.
  if (caches_ && derived_texture(texture, dst, how, how.tint, faded(Color{0, 0, 0, 255}).a)) return;
  // Axis-aligned, so a copy with colour and alpha modulation: the blitter's fast
  // paths instead of textured triangles.
  if (tints_ && tint != Color{255, 255, 255, 255})
    if (SDL_Texture* copy = tints_->tinted(renderer_, texture, tint)) {
      // The copy already holds the tint and its alpha, so the modulation goes back to white;
      // keeping it would apply both twice.
      texture = copy;
      tint = Color{255, 255, 255, 255};
    }
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
  SDL_SetTextureAlphaMod(texture, tint.a);
  SDL_FRect to{dst.x, dst.y, dst.w, dst.h};
  SDL_Rect from;
  if (how.source)
    from = SDL_Rect{int(how.source->x), int(how.source->y), int(how.source->w), int(how.source->h)};
  SDL_RenderCopyF(renderer_, texture, how.source ? &from : nullptr, &to);
}

void Painter::texture(const Picture& picture, const Rect& r, const TextureDraw& how) {
  const Rect dst = transform_.apply(r.inset(how.inset));
  if (dst.empty() || !finite_rect(dst)) return;
  TextureDraw copied = how;
  // Any cut-out is already made in the copy, and `source` counts in the picture's own pixels, so
  // it must not be applied again to the copy or to a placeholder.
  copied.source = nullptr;
  if (SDL_Texture* placeholder = picture.placeholder()) return texture_at(placeholder, dst, copied);
  const SDL_Rect at = pixel_rect(dst);
  // The limit bounds the memory for one copy: 8192 by 8192 at four bytes a pixel is 256 MiB.
  if (at.w <= 0 || at.h <= 0 || at.w > 8192 || at.h > 8192) return;
  SDL_Rect from{0, 0, picture.width(), picture.height()};
  if (how.source)
    from = SDL_Rect{int(how.source->x), int(how.source->y), int(how.source->w), int(how.source->h)};
  // The same resampling as a copy of a whole texture at its drawn size, from the file's pixels.
  auto make = [&](const picture::Pixels& whole) {
    return picture::resample(whole.argb, whole.w, whole.h, from.x, from.y, from.w, from.h, at.w, at.h);
  };
  // Using the rounded rectangle for the finished copy means `derived_texture` sees equal sizes and
  // does not resample it a second time.
  const Rect shown{float(at.x), float(at.y), float(at.w), float(at.h)};
  if (!caches_) {
    // Nothing to keep the copy in: made, drawn and let go at once.
    picture::Pixels whole;
    if (!picture.decode(whole)) return;
    const picture::Pixels copy = make(whole);
    if (copy.argb.empty()) return;
    SDL_Texture* t =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, copy.w, copy.h);
    if (!t) return;
    SDL_UpdateTexture(t, nullptr, copy.argb.data(), copy.w * 4);
    texture_at(t, shown, copied);
    // SDL carries out queued copies that use a texture before destroying it, so the picture still
    // reaches the target.
    SDL_DestroyTexture(t);
    return;
  }
  // The leading word keeps the kinds of picture apart within one cache. The position is left out,
  // so the same picture at the same size shares its copy wherever it is drawn.
  std::string key = "illustration";
  for (int v : {from.x, from.y, from.w, from.h, at.w, at.h}) append_key(key, v);
  key += picture.path();
  // The whole picture at its own size needs no resampling, so its decoded pixels are used directly
  // instead of a second set made from them.
  const bool as_it_is = from.x == 0 && from.y == 0 && from.w == picture.width() &&
                        from.h == picture.height() && at.w == from.w && at.h == from.h;
  DrawCaches::Kept kept = caches_->keep(key, [&](PixelBox& box) {
    picture::Pixels copy;
    if (as_it_is) {
      if (!caches_->take_decoded(picture, copy)) return std::vector<uint32_t>{};
    } else if (const picture::Pixels* whole = caches_->decoded(picture)) {
      copy = make(*whole);
    }
    box = {0, 0, copy.w, copy.h};
    return std::move(copy.argb);
  });
  if (kept.texture) return texture_at(kept.texture, shown, copied);
  if (SDL_Texture* placeholder = picture.placeholder()) texture_at(placeholder, dst, copied);
}

namespace {
constexpr float BURN_STEPS = 96;  // burn progress kept per step of 1/96
}  // namespace

// A copy made on the CPU at the size it is shown, with the tint's colour and the
// effect in it: one unscaled blend a frame. Skipped where the plain draw would do
// as well (an accelerated renderer scales and tints by itself).
bool Painter::derived_texture(SDL_Texture* texture, const Rect& dst, const TextureDraw& how, Color tint,
                              uint8_t alpha) {
  // Needs `caches_`, which `texture_at` tests before calling. The tint arrives unfaded and the
  // opacity separately in `alpha`; putting the faded tint into the key would make a new copy for
  // each step of a fade.
  int tw = 0, th = 0;
  if (SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th) != 0) return false;
  const SDL_Rect at = pixel_rect(dst);
  if (at.w <= 0 || at.h <= 0 || at.w > 8192 || at.h > 8192) return false;
  SDL_Rect from{0, 0, tw, th};
  if (how.source)
    from = SDL_Rect{int(how.source->x), int(how.source->y), int(how.source->w), int(how.source->h)};
  const bool resized = from.w != at.w || from.h != at.h;
  const bool coloured = tint != Color{255, 255, 255, 255};
  // An effect needs the CPU copy on any renderer. Without one, the copy is worth making only in
  // software, and only if the size or colour changes.
  if (how.effect == PictureEffect::NONE && !(caches_->software() && (resized || coloured))) return false;
  if (how.effect == PictureEffect::FLASH) {
    // The picture, then its shape in the flash colour over it: the flash fades
    // by alpha alone, so one copy serves every frame of it.
    TextureDraw plain = how;
    plain.effect = PictureEffect::NONE;
    if (!derived_texture(texture, dst, plain, tint, alpha)) {
      // Drawn directly, the tint's alpha and the opacity have to be combined in one modulation:
      // 128 and 128 give 128 * 128 / 255 = 64.
      const Color mod = tint.with_alpha(uint8_t(tint.a * alpha / 255));
      SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
      SDL_SetTextureColorMod(texture, mod.r, mod.g, mod.b);
      SDL_SetTextureAlphaMod(texture, mod.a);
      const SDL_FRect to{dst.x, dst.y, dst.w, dst.h};
      SDL_RenderCopyF(renderer_, texture, &from, &to);
    }
    // The shape fades by its blend alone, so one copy serves every frame of the flash.
    TextureDraw shape = plain;
    shape.effect = PictureEffect::INK;
    shape.effect_color = how.effect_color.with_alpha(255);
    const float amount = std::isfinite(how.amount) ? std::clamp(how.amount, 0.f, 1.f) : 0.f;
    // Tint alpha 255, opacity alpha 128 and amount 0.5 give 64. Blending the shape at that alpha
    // over the picture is what mixes it towards the flash colour.
    const auto flash_alpha = uint8_t(std::lround(float(tint.a) * float(alpha) / 255.f * amount));
    if (flash_alpha > 0) derived_texture(texture, dst, shape, Color{255, 255, 255, 255}, flash_alpha);
    // True even if the shape was not drawn: the picture itself already is, and false would make
    // `texture_at` draw it again on top.
    return true;
  }
  const void* id = caches_->tints().identity(renderer_, texture);
  // Without an identity there is nothing to tell this texture from others in the key, so the
  // caller draws it plainly.
  if (!id) return false;
  std::string key = "copy";
  append_key(key, id);
  for (int v : {from.x, from.y, from.w, from.h, at.w, at.h}) append_key(key, v);
  append_key(key, tint);
  append_key(key, how.effect);
  float amount = 0;
  // The effect's own settings join the key only where the effect uses them; otherwise a change to
  // an unused field would make an identical copy.
  if (how.effect == PictureEffect::INK) append_key(key, how.effect_color);
  if (how.effect == PictureEffect::BURN) {
    // Rounding to steps lets nearby frames share a copy: 0.5 and 0.503 both give 48. The clamp to
    // 1.2 leaves steps 0 to 115 for each size and tint.
    amount = std::isfinite(how.amount) ? std::round(std::clamp(how.amount, 0.f, 1.2f) * BURN_STEPS) : 0;
    append_key(key, amount);
  }
  auto make = [&](PixelBox& box) {
    int sw = 0, sh = 0;
    const std::vector<uint32_t>* source = caches_->pixels_of(texture, &sw, &sh);
    if (!source) return std::vector<uint32_t>{};
    picture::Pixels p = picture::resample(*source, sw, sh, from.x, from.y, from.w, from.h, at.w, at.h);
    switch (how.effect) {
      case PictureEffect::GREYSCALE:
        picture::greyscale(p);
        break;
      case PictureEffect::INK:
        picture::ink(p, how.effect_color);
        break;
      case PictureEffect::BURN:
        picture::burn(p, caches_->burn_noise(p.w, p.h), amount / BURN_STEPS);
        break;
      case PictureEffect::NONE:
      // FLASH has returned above, so it never reaches this switch with work to do.
      case PictureEffect::FLASH:
        break;
    }
    // The tint comes after the effect because INK replaces every colour and would wipe out a tint
    // applied earlier.
    if (coloured) picture::tint(p, tint);
    box = {0, 0, p.w, p.h};
    return std::move(p.argb);
  };
  // Each burn step is on screen only briefly, so it is kept as passing rather than like the
  // lasting copies.
  const auto stay = how.effect == PictureEffect::BURN ? DrawCaches::Stay::PASSING : DrawCaches::Stay::KEPT;
  DrawCaches::Kept kept = caches_->keep(key, make, nullptr, false, stay);
  if (!kept.texture) return false;
  blit(kept.texture, at, alpha);
  return true;
}

void Painter::picture(const VectorPicture& drawing) {
  if (drawing.empty()) return;
  if (!caches_) {
    // Nothing to keep the picture in: drawn and let go at once.
    PixelBox box;
    SDL_Rect view{};
    // With no cache to serve later frames, only the part inside the viewport is rasterised.
    SDL_RenderGetViewport(renderer_, &view);
    std::vector<uint32_t> argb = drawing.rasterise(transform_, {0, 0, view.w, view.h}, &box);
    if (box.empty()) return;
    SDL_Texture* t =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, box.w, box.h);
    if (!t) return;
    SDL_UpdateTexture(t, nullptr, argb.data(), box.w * 4);
    blit(t, {box.x, box.y, box.w, box.h}, uint8_t(std::lround(255 * std::clamp(opacity_, 0.f, 1.f))));
    SDL_DestroyTexture(t);
    return;
  }
  // Kept by the drawing, the scale and where it falls within a pixel, so it moves
  // by whole pixels without being rasterised again.
  const Vec2 whole{std::floor(transform_.origin.x), std::floor(transform_.origin.y)};
  // The fraction is rounded to eighths, so small shifts share a texture. An origin of 10.3 gives
  // 10 and 0.25; -0.3 gives -1 and 0.75, since `floor` goes downwards. A fraction of 0.97 rounds
  // up to 1, which still lands in the right place.
  const Vec2 within{std::round((transform_.origin.x - whole.x) * 8) / 8,
                    std::round((transform_.origin.y - whole.y) * 8) / 8};
  const Transform2 local{within, transform_.scale};
  PixelBox limit{-(1 << 20), -(1 << 20), 1 << 21, 1 << 21};
  std::string key = "pic";
  append_key(key, transform_.scale);
  append_key(key, within);
  const Rect reach = local.apply(drawing.bounds());
  // An infinite or NaN origin makes `within` NaN and so `reach` too; returning here keeps it from
  // the int conversions below.
  if (!finite_rect(reach)) return;
  if (reach.w > 4096 || reach.h > 4096) {
    // Too large to keep whole: only what the target shows of it.
    SDL_Rect view{};
    SDL_RenderGetViewport(renderer_, &view);
    // The viewport expressed in the drawing's local pixels: with `whole` at 100, the visible part
    // starts at -100. What is rasterised now depends on the position, so `whole` has to join the
    // key.
    limit = {-int(whole.x), -int(whole.y), view.w, view.h};
    append_key(key, whole);
  }
  key += drawing.key();
  DrawCaches::Kept kept =
      caches_->keep(key, [&](PixelBox& box) { return drawing.rasterise(local, limit, &box); });
  if (!kept.texture) return;
  // `kept.box` is relative to the whole-pixel origin, which is added back here.
  blit(kept.texture, {int(whole.x) + kept.box.x, int(whole.y) + kept.box.y, kept.box.w, kept.box.h},
       uint8_t(std::lround(255 * std::clamp(opacity_, 0.f, 1.f))));
}

void Painter::circle(Vec2 centre, float radius, Color color) {
  VectorPicture p;
  p.circle(centre, radius, color);
  picture(p);
}

void Painter::ring(Vec2 centre, float inner, float outer, Color color) {
  VectorPicture p;
  p.ring(centre, inner, outer, color);
  picture(p);
}

void Painter::arc(Vec2 centre, float radius, float width, float start, float end, Color color) {
  VectorPicture p;
  // `radius` runs along the middle of the stroke: radius 20 with width 6 covers 17 to 23.
  p.ring_sector(centre, radius - width / 2, radius + width / 2, start, end, color);
  picture(p);
}

void Painter::ring_sector(Vec2 centre, float inner, float outer, float start, float end, Color color) {
  VectorPicture p;
  p.ring_sector(centre, inner, outer, start, end, color);
  picture(p);
}

void Painter::polygon(std::span<const Vec2> points, Color color) {
  VectorPicture p;
  p.polygon(points, color);
  picture(p);
}

void Painter::polyline(std::span<const Vec2> points, float width, Color color, bool closed) {
  VectorPicture p;
  p.polyline(points, width, color, closed);
  picture(p);
}

void Painter::radial_shade(const Rect& r, float fraction, Color color) {
  VectorPicture p;
  p.radial_sweep(r, fraction, color);
  picture(p);
}

void Painter::style_box(const Rect& r, const StyleBox& style) {
  // The parts are drawn from back to front, shadow first, so the fill and border lie over it.
  if (r.empty() || style.draws_nothing()) return;
  const bool square = style.corner_cut <= 0 && style.corner_radius <= 0;
  if (style.shadow.a > 0) {
    const Rect shadow{r.x + style.shadow_offset.x, r.y + style.shadow_offset.y, r.w, r.h};
    if (style.shadow_size > 0) {
      shadow_rect(shadow, style.shadow, style.shadow_size);
    } else if (square) {
      fill_rect(shadow, style.shadow);
    } else {
      VectorPicture p;
      p.rect(shadow, style.shadow, style.corner_radius, style.corner_cut);
      picture(p);
    }
  }
  const bool bordered = style.border.a > 0 && style.border_width > 0;
  // With a border, the fill is drawn inside it, so a translucent border does not blend with the
  // fill beneath.
  if (square) {
    // Plain rectangles stay on the pixel grid and need no picture.
    if (style.fill.a > 0) fill_rect(bordered ? r.inset(style.border_width) : r, style.fill);
    if (bordered) frame(r, style.border, style.border_width);
    return;
  }
  // Fill and outline share one picture and are faded as one, so an opaque border at half opacity
  // does not let the fill show through.
  VectorPicture p;
  if (style.fill.a > 0) p.rect(r, style.fill, style.corner_radius, style.corner_cut);
  if (bordered) p.rect_outline(r, style.border, style.border_width, style.corner_radius, style.corner_cut);
  picture(p);
}

void Painter::burn_cover(const Rect& r, float progress, Color ash) {
  if (!caches_ || !std::isfinite(progress) || !(progress > 0)) return;
  const Rect dst = transform_.apply(r);
  if (!finite_rect(dst)) return;
  const SDL_Rect at = pixel_rect(dst);
  if (at.w <= 0 || at.h <= 0 || at.w > 8192 || at.h > 8192) return;
  // Uses the same steps as the BURN effect: a progress of 0.6 is 57.6, rounded to 58. Frames that
  // fall on the same step share one cover.
  const float step = std::round(std::clamp(progress, 0.f, 1.2f) * BURN_STEPS);
  std::string key = "burn cover";
  for (int v : {at.w, at.h}) append_key(key, v);
  append_key(key, step);
  append_key(key, ash);
  auto make = [&](PixelBox& box) {
    picture::Pixels p =
        picture::burn_cover(at.w, at.h, caches_->burn_noise(at.w, at.h), step / BURN_STEPS, ash);
    box = {0, 0, p.w, p.h};
    return std::move(p.argb);
  };
  DrawCaches::Kept kept = caches_->keep(key, make, nullptr, false, DrawCaches::Stay::PASSING);
  // Fading an opaque black yields the opacity as an alpha byte, 0.5 becoming 128.
  if (kept.texture) blit(kept.texture, at, faded(Color{0, 0, 0, 255}).a);
}

void Painter::text(const std::shared_ptr<const TextLayout>& layout, Vec2 at, const TextPaint& paint) {
  if (!layout || layout->glyphs.empty()) return;
  if (!caches_) return text(*layout, at, paint);
  const Vec2 corner = transform_.apply(at);
  const float scale = transform_.scale;
  // The negated test also rejects a NaN scale, and the upper limit keeps the text picture from
  // growing without bound.
  if (!std::isfinite(corner.x) || !std::isfinite(corner.y) || !(scale > 0) || scale > 64) return;
  std::string key = "text";
  // The layout is identified by its address. That holds only because `layout` is handed to `keep`
  // below and held with the picture, so no other layout can take the address while the entry
  // lives.
  append_key(key, layout.get());
  append_key(key, scale);
  append_key(key, paint.color);
  append_key(key, paint.outline_color);
  TextRenderer& glyphs = caches_->text();
  DrawCaches::Kept kept = caches_->keep(
      key,
      [&](PixelBox& box) { return glyphs.compose(*layout, scale, paint, &box.x, &box.y, &box.w, &box.h); },
      layout);
  if (!kept.texture) return;
  // The corner is rounded to whole pixels and left out of the key, so moving text copies the same
  // picture unscaled instead of composing it again.
  const int x = int(std::lround(corner.x)), y = int(std::lround(corner.y));
  blit(kept.texture, {x + kept.box.x, y + kept.box.y, kept.box.w, kept.box.h},
       uint8_t(std::lround(255 * std::clamp(opacity_, 0.f, 1.f))));
}

void Painter::text(const TextLayout& layout, Vec2 at, const TextPaint& paint) {
  if (!caches_) return;
  TextPaint faded_paint = paint;
  // Drawn glyph by glyph there is no single blend to carry the opacity, so it goes into the alpha
  // of both the text and the outline.
  faded_paint.color.a = faded(Color{0, 0, 0, paint.color.a}).a;
  faded_paint.outline_color.a = faded(Color{0, 0, 0, paint.outline_color.a}).a;
  const Vec2 corner = transform_.apply(at);
  caches_->text().draw_scaled(layout, {std::round(corner.x), std::round(corner.y)}, transform_.scale,
                              faded_paint);
}

SDL_Texture* make_texture(SDL_Renderer* renderer, const VectorPicture& drawing, int w, int h) {
  if (w <= 0 || h <= 0) return nullptr;
  PixelBox box;
  // The drawing may fill only part of the texture; the row copy below relies on `box` lying within
  // the w by h limit given here.
  const std::vector<uint32_t> drawn = drawing.rasterise({}, {0, 0, w, h}, &box);
  std::vector<uint32_t> full(size_t(w) * size_t(h), 0);
  // Rows are packed `box.w` wide in `drawn` but `w` wide in `full`. With w 64 and a box at (10,
  // 5), the first row lands at 5 * 64 + 10 = 330; pixels outside the box stay clear.
  for (int y = 0; y < box.h; ++y)
    std::copy_n(drawn.begin() + ptrdiff_t(y) * box.w, box.w, full.begin() + ptrdiff_t(y + box.y) * w + box.x);
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!texture) return nullptr;
  SDL_UpdateTexture(texture, nullptr, full.data(), w * 4);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  return texture;
}

}  // namespace wf::ui
