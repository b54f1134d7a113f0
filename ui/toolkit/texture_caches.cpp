/*
 * Builds textures once and hands them out again, so that costly blends become plain copies.
 * Gradients are computed texel by texel and uploaded; tinted pictures are drawn once through a
 * render target; greyscale pictures are read back and converted on the CPU. The two caches own the
 * textures they return and, when a limit is reached, drop all they hold instead of choosing a
 * victim. A returned pointer is therefore good only until the next call that may clear, and should
 * be asked for again at each draw.
 */
#include "toolkit/texture_caches.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace wf::ui {

// SDL frees a renderer's textures along with the renderer, so the cache has to be cleared or
// destroyed before its renderer is.
GradientCache::~GradientCache() {
  clear();
}

void GradientCache::clear() {
  for (auto& [key, texture] : strips_) SDL_DestroyTexture(texture);
  strips_.clear();
  for (auto& [key, texture] : sized_) SDL_DestroyTexture(texture);
  sized_.clear();
  sized_texels_ = 0;
}

namespace {
// Left goes in the high 32 bits and right in the low ones, so a pair and its mirror image are
// different keys.
uint64_t colour_pair(Color left, Color right) {
  auto pack = [](Color c) { return uint64_t(c.r) << 24 | uint64_t(c.g) << 16 | uint64_t(c.b) << 8 | c.a; };
  return pack(left) << 32 | pack(right);
}

// Texel i of `width` from left to right, as ARGB8888.
uint32_t gradient_texel(Color left, Color right, int i, int width) {
  // Dividing by width - 1 makes the first texel exactly left and the last exactly right; the max
  // keeps a width of 1 from dividing by zero. Adding span / 2 rounds to nearest: from 0 to 255
  // over three texels, the middle one is (255 + 1) / 2 = 128.
  const int span = std::max(1, width - 1);
  auto mix = [&](uint8_t a, uint8_t b) { return uint32_t((a * (span - i) + b * i + span / 2) / span); };
  return mix(left.a, right.a) << 24 | mix(left.r, right.r) << 16 | mix(left.g, right.g) << 8 |
         mix(left.b, right.b);
}

void set_gradient_blend(SDL_Texture* texture, Color left, Color right) {
  // Two opaque ends mean an opaque gradient throughout, so blending can be skipped.
  SDL_SetTextureBlendMode(texture,
                          left.a == 255 && right.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
}
}  // namespace

bool GradientCache::software(SDL_Renderer* renderer) {
  if (renderer != checked_renderer_) {
    SDL_RendererInfo info{};
    // A failed query counts as not software, and the answer is kept until another renderer is
    // passed in.
    software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    checked_renderer_ = renderer;
  }
  return software_;
}

SDL_Texture* GradientCache::sized(SDL_Renderer* renderer, Color left, Color right, int w, int h) {
  if (!software(renderer) || w <= 0 || h <= 0) return nullptr;
  const size_t texels = size_t(w) * size_t(h);
  // A gradient larger than the whole allowance, 4,194,304 texels or 2048 by 2048, is refused up
  // front; otherwise it would empty the cache and still not fit.
  if (texels > MAX_SIZED_TEXELS) return nullptr;
  auto key = std::make_tuple(colour_pair(left, right), w, h);
  if (auto it = sized_.find(key); it != sized_.end()) return it->second;
  if (sized_texels_ + texels > MAX_SIZED_TEXELS || sized_.size() >= MAX_STRIPS) {
    for (auto& [k, texture] : sized_) SDL_DestroyTexture(texture);
    sized_.clear();
    sized_texels_ = 0;
  }
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!texture) return nullptr;
  std::vector<uint32_t> texels_of(texels);
  for (int x = 0; x < w; ++x) texels_of[size_t(x)] = gradient_texel(left, right, x, w);
  // The gradient runs only left to right, so row 0 is computed and the other rows are copies of
  // it.
  for (int y = 1; y < h; ++y) std::copy_n(texels_of.begin(), w, texels_of.begin() + ptrdiff_t(y) * w);
  SDL_UpdateTexture(texture, nullptr, texels_of.data(), w * 4);
  set_gradient_blend(texture, left, right);
  sized_.emplace(key, texture);
  sized_texels_ += texels;
  return texture;
}

SDL_Texture* GradientCache::strip(SDL_Renderer* renderer, Color left, Color right) {
  uint64_t key = colour_pair(left, right);
  if (auto it = strips_.find(key); it != strips_.end()) return it->second;
  // This drops the sized gradients as well as the strips.
  if (strips_.size() >= MAX_STRIPS) clear();  // a few fixed pairs in practice
  SDL_Texture* strip =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, WIDTH, 1);
  if (!strip) return nullptr;
  uint32_t texels[WIDTH];
  for (int i = 0; i < WIDTH; ++i) texels[i] = gradient_texel(left, right, i, WIDTH);
  SDL_UpdateTexture(strip, nullptr, texels, sizeof texels);
  set_gradient_blend(strip, left, right);
  // Linear filtering keeps the 256 steps smooth when the strip is stretched over a wider
  // rectangle.
  SDL_SetTextureScaleMode(strip, SDL_ScaleModeLinear);
  strips_.emplace(key, strip);
  return strip;
}

TintCache::~TintCache() {
  clear();
}

void TintCache::clear() {
  for (auto& [key, copy] : copies_) SDL_DestroyTexture(copy);
  copies_.clear();
  // The marks stay: source textures still point at them through their user data, and identity()
  // would refuse a texture whose mark was gone.
  copy_bytes_ = 0;
}

const void* TintCache::identity(SDL_Renderer* renderer, SDL_Texture* texture) {
  if (renderer != checked_renderer_) {
    // Copies belong to the renderer that made them, so a change of renderer discards them.
    clear();
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) &&
                (info.flags & SDL_RENDERER_TARGETTEXTURE);
    checked_renderer_ = renderer;
  }
  int access = 0;
  // Targets and streaming textures change their pixels; a copy would go stale.
  if (!texture || SDL_QueryTexture(texture, nullptr, &access, nullptr, nullptr) != 0 ||
      access != SDL_TEXTUREACCESS_STATIC)
    return nullptr;
  auto* mark = static_cast<const Mark*>(SDL_GetTextureUserData(texture));
  if (!mark) {
    auto owned = std::make_unique<Mark>();
    mark = owned.get();
    marks_.emplace(mark, std::move(owned));
    SDL_SetTextureUserData(texture, const_cast<Mark*>(mark));
  } else if (!marks_.contains(mark)) {
    // The user data was set by someone else. It is only compared as an address here, not read, and
    // is left as it was.
    return nullptr;
  }
  return mark;
}

SDL_Texture* TintCache::tinted(SDL_Renderer* renderer, SDL_Texture* texture, Color tint) {
  auto* mark = static_cast<const Mark*>(identity(renderer, texture));
  // identity() has to run first, since it is what brings software_ up to date for this renderer.
  if (!software_ || !mark) return nullptr;
  const uint32_t packed = uint32_t(tint.r) << 24 | uint32_t(tint.g) << 16 | uint32_t(tint.b) << 8 | tint.a;
  // The mark is part of the key because a new texture may get a freed one's address; its user data
  // starts out null, so it receives a new mark and misses the old copies.
  auto key = std::make_tuple(texture, mark, packed);
  if (auto it = copies_.find(key); it != copies_.end()) return it->second;
  int w = 0, h = 0;
  if (SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) != 0 || w <= 0 || h <= 0) return nullptr;
  const size_t bytes = size_t(w) * size_t(h) * 4;
  if (bytes > MAX_COPY_BYTES) return nullptr;  // drawn tinted as it is
  // A fade makes a tint a frame; it passes.
  if (copies_.size() >= MAX_COPIES || copy_bytes_ + bytes > MAX_COPY_BYTES) clear();
  SDL_Texture* copy = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!copy) return nullptr;
  SDL_Texture* previous = SDL_GetRenderTarget(renderer);
  SDL_SetRenderTarget(renderer, copy);
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  SDL_GetTextureBlendMode(texture, &mode);
  // With blending off the copy replaces the target's pixels, so the new texture needs no clearing
  // first and alpha is not applied at this stage.
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);  // the tinted colour and alpha as they are
  SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
  SDL_SetTextureAlphaMod(texture, tint.a);
  const bool drawn = SDL_RenderCopy(renderer, texture, nullptr, nullptr) == 0;
  // The source's own blend mode and the caller's render target are put back before the result is
  // checked, so a failed copy leaves neither changed.
  SDL_SetTextureBlendMode(texture, mode);
  SDL_SetRenderTarget(renderer, previous);
  if (!drawn) {
    SDL_DestroyTexture(copy);
    return nullptr;
  }
  copies_.emplace(key, copy);
  copy_bytes_ += bytes;
  return copy;
}

SDL_Surface* greyscale_surface(SDL_Surface* source) {
  if (!source) return nullptr;
  // RGBA32 lays the bytes out as R, G, B, A on either byte order, which the indexing below relies
  // on. The source is untouched and the caller frees the returned surface.
  SDL_Surface* out = SDL_ConvertSurfaceFormat(source, SDL_PIXELFORMAT_RGBA32, 0);
  if (!out) return nullptr;
  SDL_LockSurface(out);
  for (int y = 0; y < out->h; ++y) {
    auto* row = static_cast<uint8_t*>(out->pixels) + y * out->pitch;
    for (int x = 0; x < out->w; ++x) {
      uint8_t* p = row + 4 * x;
      // Rec. 601 luma in integers.
      auto luma = uint8_t((299 * p[0] + 587 * p[1] + 114 * p[2] + 500) / 1000);
      p[0] = p[1] = p[2] = luma;
    }
  }
  SDL_UnlockSurface(out);
  return out;
}

SDL_Texture* greyscale_texture(SDL_Renderer* renderer, SDL_Texture* source) {
  int w = 0, h = 0;
  if (!source || SDL_QueryTexture(source, nullptr, nullptr, &w, &h) != 0 || w <= 0 || h <= 0) return nullptr;
  SDL_Texture* target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!target) return nullptr;
  SDL_Texture* previous = SDL_GetRenderTarget(renderer);
  SDL_SetRenderTarget(renderer, target);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
  SDL_RenderClear(renderer);
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  SDL_GetTextureBlendMode(source, &mode);
  SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);  // copy alpha as it is
  SDL_RenderCopy(renderer, source, nullptr, nullptr);
  SDL_SetTextureBlendMode(source, mode);
  SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Texture* result = nullptr;
  if (pixels &&
      SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, pixels->pixels, pixels->pitch) == 0) {
    SDL_Surface* grey = greyscale_surface(pixels);
    if (grey) {
      result = SDL_CreateTextureFromSurface(renderer, grey);
      if (result) SDL_SetTextureBlendMode(result, SDL_BLENDMODE_BLEND);
      SDL_FreeSurface(grey);
    }
  }
  SDL_FreeSurface(pixels);
  SDL_SetRenderTarget(renderer, previous);
  SDL_DestroyTexture(target);
  // Null if a surface, the read-back or the last texture failed; otherwise the caller owns the
  // texture.
  return result;
}

}  // namespace wf::ui
