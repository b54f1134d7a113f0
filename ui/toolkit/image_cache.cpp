#include "toolkit/image_cache.h"

#include <SDL_image.h>

#include "platform/resource_root.h"

namespace wf::ui {

ImageCache::ImageCache(SDL_Renderer* renderer) : renderer_(renderer) {
  IMG_Init(IMG_INIT_PNG | IMG_INIT_WEBP);
}

ImageCache::~ImageCache() {
  clear();
  IMG_Quit();
}

void ImageCache::clear() {
  // Holders keep their handles; the textures go now, while the renderer is there.
  alive_ = std::make_shared<const bool>(true);
  for (auto& [path, held] : shared_)
    if (SharedPicture picture = held.lock(); picture && picture.get() != placeholder_)
      SDL_DestroyTexture(picture.get());
  shared_.clear();
  for (auto& [path, texture] : textures_)
    if (texture != placeholder_) SDL_DestroyTexture(texture);
  textures_.clear();
  if (placeholder_) SDL_DestroyTexture(placeholder_);
  placeholder_ = nullptr;
}

bool ImageCache::is_safe_path(std::string_view path) {
  if (!path.starts_with(ASSET_DIRECTORY) || path.size() == ASSET_DIRECTORY.size()) return false;
  if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) return false;
  if (path.find(':') != std::string_view::npos) return false;  // drive letters and schemes
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

SDL_Texture* ImageCache::placeholder() {
  if (placeholder_) return placeholder_;
  // A magenta and grey checkerboard, plainly not a real picture.
  constexpr int SIZE = 16;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, SIZE, SIZE, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return nullptr;
  auto* pixels = static_cast<uint32_t*>(surface->pixels);
  const uint32_t magenta = SDL_MapRGBA(surface->format, 220, 0, 200, 255);
  const uint32_t grey = SDL_MapRGBA(surface->format, 60, 60, 60, 255);
  for (int y = 0; y < SIZE; ++y)
    for (int x = 0; x < SIZE; ++x)
      pixels[y * (surface->pitch / 4) + x] = ((x / 4 + y / 4) % 2) ? magenta : grey;
  placeholder_ = SDL_CreateTextureFromSurface(renderer_, surface);
  SDL_FreeSurface(surface);
  return placeholder_;
}

namespace {

// The surface converted to the format SDL_CreateTextureFromSurface would give its
// texture, the decoded one freed first: a large picture is then held twice
// while it is uploaded, not three times. Palettes and colour keys are left to SDL.
SDL_Surface* in_texture_format(SDL_Renderer* renderer, SDL_Surface* decoded) {
  SDL_RendererInfo info{};
  if (decoded->format->palette || SDL_HasColorKey(decoded) || SDL_GetRendererInfo(renderer, &info) != 0 ||
      info.num_texture_formats == 0)
    return decoded;
  for (uint32_t i = 0; i < info.num_texture_formats; ++i)
    if (info.texture_formats[i] == decoded->format->format) return decoded;
  const bool alpha = decoded->format->Amask != 0;
  uint32_t format = info.texture_formats[0];
  for (uint32_t i = 0; i < info.num_texture_formats; ++i)
    if (!SDL_ISPIXELFORMAT_FOURCC(info.texture_formats[i]) &&
        bool(SDL_ISPIXELFORMAT_ALPHA(info.texture_formats[i])) == alpha) {
      format = info.texture_formats[i];
      break;
    }
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(decoded, format, 0);
  if (!converted) return decoded;
  SDL_FreeSurface(decoded);
  return converted;
}

}  // namespace

SDL_Texture* ImageCache::load(const std::string& path) {
  if (!is_safe_path(path)) {
    SDL_Log("Image path refused, shown as a placeholder: %s", path.c_str());
    return nullptr;
  }
  SDL_Surface* surface = IMG_Load(resource_path(path).c_str());
  if (!surface) {
    SDL_Log("Image %s shown as a placeholder: %s", path.c_str(), IMG_GetError());
    return nullptr;
  }
  surface = in_texture_format(renderer_, surface);
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  SDL_FreeSurface(surface);
  if (!texture) {
    SDL_Log("Image %s shown as a placeholder: %s", path.c_str(), SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  // Shown at the window's scale: smooth where the renderer scales it itself.
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  ++decoded_;
  return texture;
}

SDL_Texture* ImageCache::texture(std::string_view path) {
  auto it = textures_.find(path);
  if (it != textures_.end()) return it->second;
  std::string key(path);
  SDL_Texture* texture = load(key);
  if (!texture) texture = placeholder();
  textures_.emplace(std::move(key), texture);
  return texture;
}

SharedPicture ImageCache::shared(std::string_view path) {
  auto it = shared_.find(path);
  if (it != shared_.end())
    if (SharedPicture picture = it->second.lock()) return picture;
  auto unowned = [](SDL_Texture* texture) {
    return texture ? SharedPicture(texture, [](SDL_Texture*) {}) : nullptr;
  };
  // Kept for good already (or failed once, and so logged once): no second copy.
  if (auto kept = textures_.find(path); kept != textures_.end()) return unowned(kept->second);
  std::string key(path);
  SDL_Texture* texture = load(key);
  if (!texture) {
    texture = placeholder();
    textures_.emplace(std::move(key), texture);
    return unowned(texture);
  }
  SharedPicture picture(texture, [alive = std::weak_ptr<const bool>(alive_)](SDL_Texture* gone) {
    if (alive.lock()) SDL_DestroyTexture(gone);
  });
  shared_.insert_or_assign(std::move(key), picture);
  return picture;
}

size_t ImageCache::shared_held() const {
  size_t held = 0;
  for (const auto& [path, picture] : shared_) held += picture.expired() ? 0 : 1;
  return held;
}

}  // namespace wf::ui
