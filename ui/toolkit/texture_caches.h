// Textures the software renderer draws faster than what they stand for: gradients
// kept as strips or at their drawn size, tinted copies of pictures, greyscale
// copies for the cooldown shade.
#pragma once

#include <SDL.h>

#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>

#include "toolkit/geometry.h"

namespace wf::ui {

// Gradients as 256×1 strips, one per colour pair, stretched when drawn. The
// software renderer stretches a translucent strip through a scratch surface of
// the whole rectangle each time, so there each gradient is kept at the size it
// is drawn and copied unscaled.
class GradientCache {
 public:
  static constexpr int WIDTH = 256;
  static constexpr size_t MAX_STRIPS = 64;
  static constexpr size_t MAX_SIZED_TEXELS = size_t(4) << 20;
  GradientCache() = default;
  ~GradientCache();
  GradientCache(const GradientCache&) = delete;
  GradientCache& operator=(const GradientCache&) = delete;
  SDL_Texture* strip(SDL_Renderer* renderer, Color left, Color right);
  // The gradient at w×h to copy unscaled, on the software renderer; null elsewhere.
  SDL_Texture* sized(SDL_Renderer* renderer, Color left, Color right, int w, int h);
  size_t bytes() const { return (strips_.size() * WIDTH + sized_texels_) * 4; }
  void clear();

 private:
  bool software(SDL_Renderer* renderer);

  std::map<uint64_t, SDL_Texture*> strips_;
  std::map<std::tuple<uint64_t, int, int>, SDL_Texture*> sized_;
  size_t sized_texels_ = 0;
  SDL_Renderer* checked_renderer_ = nullptr;
  bool software_ = false;
};

// Tinted copies of textures for the software renderer, whose blitter modulates
// colour several times slower than it blends a plain copy: one copy per texture
// and tint, drawn once through a render target, then blended as it is. Only
// static textures are copied (their pixels are not updated later). Each
// source texture is marked through its user data, so a texture made later at a
// freed one's address never finds the old copies (one with user data of its own
// is not copied).
class TintCache {
 public:
  static constexpr size_t MAX_COPIES = 128;
  static constexpr size_t MAX_COPY_BYTES = size_t(8) << 20;
  TintCache() = default;
  ~TintCache();
  TintCache(const TintCache&) = delete;
  TintCache& operator=(const TintCache&) = delete;
  // `texture` under `tint`, to draw untinted; null off the software renderer or
  // when no copy can be made.
  SDL_Texture* tinted(SDL_Renderer* renderer, SDL_Texture* texture, Color tint);
  // The texture's mark, unique while this cache lives, for keeping other copies of
  // it; null for a texture whose pixels may change or whose user data is not ours.
  const void* identity(SDL_Renderer* renderer, SDL_Texture* texture);
  size_t bytes() const { return copy_bytes_; }
  void clear();

 private:
  struct Mark {};
  std::unordered_map<const Mark*, std::unique_ptr<Mark>> marks_;
  std::map<std::tuple<SDL_Texture*, const Mark*, uint32_t>, SDL_Texture*> copies_;
  size_t copy_bytes_ = 0;
  SDL_Renderer* checked_renderer_ = nullptr;
  bool software_ = false;
};

// Greyscale copies for the cooldown shade: luminance replaces the colour, alpha
// stays. The surface form is for pictures still in memory; the texture form
// reads the picture back through a render target.
SDL_Surface* greyscale_surface(SDL_Surface* source);
SDL_Texture* greyscale_texture(SDL_Renderer* renderer, SDL_Texture* source);

}  // namespace wf::ui
