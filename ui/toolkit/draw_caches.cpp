/*
 * Keeps what drawing would otherwise have to make again: finished textures under string keys,
 * streaming textures, pixels read back from textures, decoded pictures and noise. Lookups stamp
 * kept textures, read-back pixels and decoded pictures with the current frame number; end_frame
 * drops stale ones before it advances that number, so what the current frame used outlives the
 * sweep. Kept textures also answer to a texel budget, which keep applies in mid-frame too. Reading
 * a texture back draws it into a temporary target under TargetSwitch, which then restores the
 * renderer's target, viewport and clip.
 */
#include "toolkit/draw_caches.h"

#include <algorithm>

#include "toolkit/picture_effects.h"

namespace wf::ui {

TargetSwitch::TargetSwitch(SDL_Renderer* renderer, SDL_Texture* target)
    : renderer_(renderer), previous_(SDL_GetRenderTarget(renderer)) {
  // Viewport and clip are read before the switch, because SDL answers for the current target. The
  // flag tells "no clipping" apart from an empty clip rectangle.
  SDL_RenderGetViewport(renderer, &viewport_);
  clipped_ = SDL_RenderIsClipEnabled(renderer);
  if (clipped_) SDL_RenderGetClipRect(renderer, &clip_);
  SDL_SetRenderTarget(renderer, target);
}

TargetSwitch::~TargetSwitch() {
  // The target goes back first: SDL applies viewport and clip to the current target, so set
  // earlier they would land on the one being left.
  SDL_SetRenderTarget(renderer_, previous_);
  SDL_RenderSetViewport(renderer_, &viewport_);
  SDL_RenderSetClipRect(renderer_, clipped_ ? &clip_ : nullptr);
}

DrawCaches::DrawCaches(SDL_Renderer* renderer) : renderer_(renderer), text_(renderer) {
  SDL_RendererInfo info{};
  software_ = renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

DrawCaches::~DrawCaches() {
  // Destroys SDL textures, so the renderer must still be alive here.
  clear();
}

void DrawCaches::clear() {
  for (auto& [key, entry] : kept_) SDL_DestroyTexture(entry.texture);
  kept_.clear();
  pixels_.clear();
  decoded_.clear();
  noise_.clear();
  texels_ = 0;
  pixel_count_ = 0;
  passing_ = 0;
  gradients_.clear();
  tints_.clear();
  text_.clear();
  for (auto& [key, texture] : streaming_) SDL_DestroyTexture(texture);
  streaming_.clear();
}

// One texture per key: asking with another size destroys the old texture, so a pointer from an
// earlier call must not be held across calls. A failed creation leaves no entry and is tried again
// next time.
SDL_Texture* DrawCaches::streaming(const std::string& key, int w, int h) {
  auto it = streaming_.find(key);
  if (it != streaming_.end()) {
    int tw = 0, th = 0;
    SDL_QueryTexture(it->second, nullptr, nullptr, &tw, &th);
    if (tw == w && th == h) return it->second;
    SDL_DestroyTexture(it->second);
    streaming_.erase(it);
  }
  SDL_Texture* texture =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
  if (!texture) return nullptr;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  streaming_.emplace(key, texture);
  return texture;
}

// On a hit `make` does not run, and `hold`, `opaque` and `stay` keep the values of the call that
// made the entry. Failures are not remembered, so the next call runs `make` again.
DrawCaches::Kept DrawCaches::keep(const std::string& key, const Maker& make, std::shared_ptr<const void> hold,
                                  bool opaque, Stay stay) {
  if (auto it = kept_.find(key); it != kept_.end()) {
    it->second.used = frame_;
    return {it->second.texture, it->second.box};
  }
  PixelBox box;
  std::vector<uint32_t> argb = make(box);
  if (box.empty() || argb.size() != size_t(box.w) * size_t(box.h)) return {};
  // RGB888 still takes four bytes a pixel in SDL and ignores the top one, so the same pitch serves
  // both formats.
  SDL_Texture* texture =
      SDL_CreateTexture(renderer_, opaque ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888,
                        SDL_TEXTUREACCESS_STATIC, box.w, box.h);
  if (!texture) return {};
  SDL_UpdateTexture(texture, nullptr, argb.data(), box.w * 4);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  const size_t texels = argb.size();
  kept_.emplace(key, Entry{texture, box, texels, frame_, std::move(hold), stay});
  texels_ += texels;
  passing_ += stay == Stay::PASSING;
  ++made_;
  // The new entry bears the current frame number, so this trim cannot evict the texture about to
  // be returned.
  if (texels_ > TEXEL_BUDGET) trim();
  return {texture, box};
}

// Evicts the least recently used entries, sparing those used this frame, so the total can stay
// over budget.
void DrawCaches::trim() {
  std::vector<std::pair<uint64_t, const std::string*>> old;
  for (const auto& [key, entry] : kept_)
    if (entry.used < frame_) old.emplace_back(entry.used, &key);
  std::sort(old.begin(), old.end());
  std::vector<std::string> gone;
  size_t left = texels_;
  for (const auto& [used, key] : old) {
    // Stopping at three quarters leaves room before the next trim. With a budget of 100, a total
    // of 110 and old entries of 20 each, two go (90, then 70).
    if (left <= TEXEL_BUDGET * 3 / 4) break;
    left -= kept_.at(*key).texels;
    gone.push_back(*key);
  }
  for (const std::string& key : gone) {
    auto it = kept_.find(key);
    SDL_DestroyTexture(it->second.texture);
    texels_ -= it->second.texels;
    kept_.erase(it);
  }
}

void DrawCaches::drop_passing() {
  // Recounted from zero, since trim evicts passing entries without lowering the count.
  passing_ = 0;
  for (auto it = kept_.begin(); it != kept_.end();) {
    if (it->second.stay == Stay::PASSING && it->second.used < frame_) {
      SDL_DestroyTexture(it->second.texture);
      texels_ -= it->second.texels;
      it = kept_.erase(it);
    } else {
      passing_ += it->second.stay == Stay::PASSING;
      ++it;
    }
  }
}

void DrawCaches::end_frame() {
  // Passing entries go first, as the texels they free may make the trim needless.
  if (passing_) drop_passing();
  if (texels_ > TEXEL_BUDGET) trim();
  // A picture is read back to make a copy of it at a new size or shade; once
  // its copies are made its pixels only weigh, unless an effect still runs on it.
  if (!pixels_.empty()) {
    // With PIXELS_KEPT_FRAMES at 10, pixels last used in frame 100 survive the end of frame 110
    // and go at the end of 111.
    std::erase_if(pixels_, [&](const auto& item) { return item.second.used + PIXELS_KEPT_FRAMES < frame_; });
    pixel_count_ = 0;
    for (const auto& [key, pixels] : pixels_) pixel_count_ += pixels.argb.size();
  }
  // Decoded whole only to make the copies drawn: once none is made, they go.
  std::erase_if(decoded_, [&](const auto& item) { return item.second.used < frame_; });
  ++frame_;
}

// Returns the texture's stored ARGB pixels, or null on failure, in which case `w` and `h` are left
// unwritten. The cache is keyed by the identity from `tints_`, not by the texture pointer.
const std::vector<uint32_t>* DrawCaches::pixels_of(SDL_Texture* texture, int* w, int* h) {
  const void* id = tints_.identity(renderer_, texture);
  if (!id) return nullptr;
  if (auto it = pixels_.find(id); it != pixels_.end()) {
    it->second.used = frame_;
    *w = it->second.w;
    *h = it->second.h;
    return &it->second.argb;
  }
  int tw = 0, th = 0;
  if (SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th) != 0 || tw <= 0 || th <= 0) return nullptr;
  SDL_Texture* target =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, tw, th);
  if (!target) return nullptr;
  Pixels read;
  read.argb.resize(size_t(tw) * size_t(th));
  bool ok = false;
  {
    // SDL reads pixels from the current render target, hence the copy. The enclosing block ends
    // the switch before the target is destroyed.
    TargetSwitch into(renderer_, target);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    Uint8 r = 255, g = 255, b = 255, a = 255;
    SDL_GetTextureBlendMode(texture, &mode);
    SDL_GetTextureColorMod(texture, &r, &g, &b);
    SDL_GetTextureAlphaMod(texture, &a);
    // Blending and colour or alpha modulation would alter the values read, so they are neutralised
    // for the copy and put back afterwards for whoever else draws this texture.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);  // alpha as it is
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    ok = SDL_RenderCopy(renderer_, texture, nullptr, nullptr) == 0 &&
         SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, read.argb.data(), tw * 4) == 0;
    SDL_SetTextureBlendMode(texture, mode);
    SDL_SetTextureColorMod(texture, r, g, b);
    SDL_SetTextureAlphaMod(texture, a);
  }
  SDL_DestroyTexture(target);
  if (!ok) return nullptr;
  if (pixel_count_ + read.argb.size() > PIXELS_BUDGET) {
    // Pictures are read back when a new size or shade of them is wanted; few at once.
    std::erase_if(pixels_, [&](const auto& item) { return item.second.used < frame_; });
    pixel_count_ = 0;
    for (const auto& [key, pixels] : pixels_) pixel_count_ += pixels.argb.size();
  }
  read.w = tw;
  read.h = th;
  read.used = frame_;
  pixel_count_ += read.argb.size();
  Pixels& kept = pixels_[id] = std::move(read);
  *w = tw;
  *h = th;
  return &kept.argb;
}

// The pointer leads into the cache: it ends with the entry, at the end of the first frame that
// does not ask for it, or when take_decoded moves the pixels out.
const picture::Pixels* DrawCaches::decoded(const Picture& picture) {
  if (auto it = decoded_.find(picture.path()); it != decoded_.end()) {
    it->second.used = frame_;
    return &it->second.pixels;
  }
  Decoded made;
  if (!picture.decode(made.pixels)) return nullptr;
  made.used = frame_;
  return &decoded_.insert_or_assign(picture.path(), std::move(made)).first->second.pixels;
}

// Hands over the cached pixels without a copy and forgets them; if none are cached it decodes
// straight into `out` and caches nothing.
bool DrawCaches::take_decoded(const Picture& picture, picture::Pixels& out) {
  auto it = decoded_.find(picture.path());
  if (it == decoded_.end()) return picture.decode(out);
  out = std::move(it->second.pixels);
  decoded_.erase(it);
  return true;
}

size_t DrawCaches::decoded_pixels() const {
  size_t pixels = 0;
  for (const auto& [path, decoded] : decoded_) pixels += decoded.pixels.argb.size();
  return pixels;
}

size_t DrawCaches::bytes() const {
  size_t noise = 0;
  for (const auto& [size, values] : noise_) noise += values.size();
  size_t streamed = 0;
  for (const auto& [key, texture] : streaming_) {
    int w = 0, h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    streamed += size_t(w) * size_t(h) * 4;
  }
  // Texels and pixels count four bytes each, noise values one.
  return (texels_ + pixel_count_ + decoded_pixels()) * 4 + noise + streamed + gradients_.bytes() +
         tints_.bytes() + text_.bytes();
}

const std::vector<uint8_t>& DrawCaches::burn_noise(int w, int h) {
  auto key = std::make_pair(w, h);
  if (auto it = noise_.find(key); it != noise_.end()) return it->second;
  // Asking for a ninth size empties the map, so a returned reference must not be held across a
  // call with another size.
  if (noise_.size() >= 8) noise_.clear();  // a few burning pictures at a time
  return noise_.emplace(key, picture::burn_noise(w, h)).first->second;
}

// The strip may be wider than asked: widths double from 256, so 300 gives 512 and nearby widths
// share one texture. The colour's alpha is left out of both key and pixels, so colours differing
// only in alpha share an opaque strip. Null if the texture cannot be made.
SDL_Texture* DrawCaches::fill_strip(Color color, int width) {
  int bucket = 256;
  while (bucket < width) bucket *= 2;
  std::string key = "strip";
  append_key(key, bucket);
  append_key(key, uint32_t(color.r) << 16 | uint32_t(color.g) << 8 | color.b);
  Kept kept = keep(
      key,
      [&](PixelBox& box) {
        box = {0, 0, bucket, STRIP_HEIGHT};
        return std::vector<uint32_t>(size_t(bucket) * STRIP_HEIGHT, 0xff000000u | uint32_t(color.r) << 16 |
                                                                        uint32_t(color.g) << 8 | color.b);
      },
      nullptr, true);
  return kept.texture;
}

}  // namespace wf::ui
