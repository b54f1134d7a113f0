// What the painter keeps between frames for one renderer: gradient strips, tinted
// copies, glyphs, streaming textures written anew every frame, and textures
// made on the CPU (rasterised vector pictures, composed text, resampled and
// shaded copies of pictures, the strips translucent fills are blended from).
// Entries are found by their content, so what is drawn again in the next
// frame costs one copy; once the textures pass their budget, those not used
// in the current frame go, least recently used first.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "toolkit/painter.h"
#include "toolkit/picture_effects.h"
#include "toolkit/shared_picture.h"
#include "toolkit/text_renderer.h"
#include "toolkit/vector_picture.h"

namespace wf::ui {

class DrawCaches {
 public:
  // 12 MB of textures: what a frame draws is always kept, so the budget only
  // bounds what is kept for pages that may come back (a whole scene is 5.5 MB).
  static constexpr size_t TEXEL_BUDGET = size_t(3) << 20;
  static constexpr size_t PIXELS_BUDGET = size_t(8) << 20;  // pictures read back
  // Drawn frames a picture read back stays after it was last wanted: an effect
  // that skips a frame does not read it again.
  static constexpr uint64_t PIXELS_KEPT_FRAMES = 8;

  explicit DrawCaches(SDL_Renderer* renderer);
  ~DrawCaches();
  DrawCaches(const DrawCaches&) = delete;
  DrawCaches& operator=(const DrawCaches&) = delete;

  SDL_Renderer* renderer() const { return renderer_; }
  bool software() const { return software_; }
  GradientCache& gradients() { return gradients_; }
  TintCache& tints() { return tints_; }
  TextRenderer& text() { return text_; }
  // A streaming ARGB8888 texture of w×h kept under `key`, for a picture made
  // anew every frame (a turning disc): written and shown again each frame
  // instead of a new texture each time. Null when none can be made.
  SDL_Texture* streaming(const std::string& key, int w, int h);

  struct Kept {
    SDL_Texture* texture = nullptr;
    PixelBox box;  // where the pixels stand, as the maker placed them
  };
  // Fills ARGB8888 pixels (straight alpha) of `box`; nothing for an empty box.
  using Maker = std::function<std::vector<uint32_t>(PixelBox& box)>;
  // The texture kept under `key`, made on a miss; `hold` is kept alive with it. An
  // opaque texture ignores the pixels' alpha. A passing one (a step of an
  // animation) goes after the first drawn frame that does not use it, so that
  // a running effect does not push out what pages may come back for.
  enum class Stay { KEPT, PASSING };
  Kept keep(const std::string& key, const Maker& make, std::shared_ptr<const void> hold = nullptr,
            bool opaque = false, Stay stay = Stay::KEPT);

  // The pixels of a static texture as ARGB8888, read back once; null when they
  // cannot be read.
  const std::vector<uint32_t>* pixels_of(SDL_Texture* texture, int* w, int* h);
  // The whole picture decoded from its file, kept while copies of it are made
  // in consecutive frames and let go after the first frame that wants none;
  // null when it cannot be decoded.
  const picture::Pixels* decoded(const Picture& picture);
  // The same pixels handed over (decoded now if they are not kept): for a copy
  // of the whole picture at its own size, which needs no second copy of them.
  bool take_decoded(const Picture& picture, picture::Pixels& out);

  // An opaque strip of `color` at least `width` wide and STRIP_HEIGHT high: a
  // translucent fill is this strip blended with the fill's alpha, which the
  // software blitter does several times faster than a blended rectangle.
  static constexpr int STRIP_HEIGHT = 64;
  SDL_Texture* fill_strip(Color color, int width);

  // The burn noise of a picture of w×h pixels, made once per size.
  const std::vector<uint8_t>& burn_noise(int w, int h);

  // Ends a frame: trims the textures to their budget.
  void end_frame();
  uint64_t frame() const { return frame_; }
  size_t kept_textures() const { return kept_.size(); }
  size_t texels() const { return texels_; }
  size_t read_back() const { return pixel_count_; }  // pixels of pictures read back
  size_t decoded_pixels() const;                     // of whole pictures decoded to make their copies
  // Everything kept here, in bytes: textures, pixels, gradients, tinted copies, glyphs.
  size_t bytes() const;
  size_t made() const { return made_; }
  void clear();

 private:
  struct Entry {
    SDL_Texture* texture = nullptr;
    PixelBox box;
    size_t texels = 0;
    uint64_t used = 0;
    std::shared_ptr<const void> hold;
    Stay stay = Stay::KEPT;
  };
  struct Pixels {
    std::vector<uint32_t> argb;
    int w = 0, h = 0;
    uint64_t used = 0;
  };
  void trim();
  void drop_passing();

  SDL_Renderer* renderer_;
  bool software_ = false;
  GradientCache gradients_;
  TintCache tints_;
  TextRenderer text_;
  std::map<std::string, SDL_Texture*> streaming_;
  std::unordered_map<std::string, Entry> kept_;
  std::unordered_map<const void*, Pixels> pixels_;
  struct Decoded {
    picture::Pixels pixels;
    uint64_t used = 0;
  };
  std::map<std::string, Decoded, std::less<>> decoded_;  // by path
  std::map<std::pair<int, int>, std::vector<uint8_t>> noise_;
  size_t texels_ = 0;
  size_t pixel_count_ = 0;
  size_t made_ = 0;
  size_t passing_ = 0;  // passing entries, at most (trim may have taken some)
  uint64_t frame_ = 1;
};

// Appends a value's bytes to a cache key.
template <class T>
void append_key(std::string& key, const T& value) {
  key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// While it lives, the renderer draws into `target`; then the earlier target comes
// back with its viewport and clip.
class TargetSwitch {
 public:
  TargetSwitch(SDL_Renderer* renderer, SDL_Texture* target);
  ~TargetSwitch();
  TargetSwitch(const TargetSwitch&) = delete;
  TargetSwitch& operator=(const TargetSwitch&) = delete;

 private:
  SDL_Renderer* renderer_;
  SDL_Texture* previous_;
  SDL_Rect viewport_{};
  SDL_Rect clip_{};
  bool clipped_ = false;
};

}  // namespace wf::ui
