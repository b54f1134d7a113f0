/*
 * Loads pictures in two ways that share one placeholder texture. Icons are decoded, uploaded and
 * kept by path, failures included. Shared pictures have only their size read up front; the cache
 * keeps weak references to them, and their pixels are decoded later through the picture itself,
 * which remembers a failure. Clearing destroys the textures and expires the token by which
 * surviving pictures know whether the placeholder still exists.
 */
#include "toolkit/image_cache.h"

#include <SDL_image.h>

#include <cstring>

#include "platform/resource_root.h"

namespace wf::ui {

ImageCache::ImageCache(SDL_Renderer* renderer) : renderer_(renderer) {
  IMG_Init(IMG_INIT_PNG | IMG_INIT_WEBP);
}

ImageCache::~ImageCache() {
  // The textures belong to the renderer, so it must still exist when the cache is destroyed.
  clear();
  IMG_Quit();
}

void ImageCache::clear() {
  // Pictures held elsewhere keep their handles; the placeholder goes now, while the renderer is there.
  alive_ = std::make_shared<const bool>(true);
  // Drops only the weak references; a picture still held by a control lives on, and a later
  // request for its path makes a new one.
  shared_.clear();
  unreadable_.clear();
  // Several failed paths may map to the one placeholder, so it is skipped here and destroyed once
  // below.
  for (auto& [path, texture] : textures_)
    if (texture != placeholder_) SDL_DestroyTexture(texture);
  textures_.clear();
  if (placeholder_) SDL_DestroyTexture(placeholder_);
  placeholder_ = nullptr;
}

bool ImageCache::is_safe_path(std::string_view path) {
  if (!path.starts_with(ASSET_DIRECTORY) || path.size() == ASSET_DIRECTORY.size()) return false;
  // An embedded NUL would cut short the C string given to the image loader, which would then open
  // another name than the one checked here.
  if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) return false;
  if (path.find(':') != std::string_view::npos) return false;  // drive letters and schemes
  size_t start = 0;
  // The bound includes the end so that a trailing slash is caught: "assets/a/" has 9 characters,
  // the last round starts at 9, and its empty part is refused.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

// Made on first use and kept until the cache is cleared. A failure is not remembered, so the next
// call tries again.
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
  // The first format with the same presence of alpha wins, so transparency is not lost. FourCC
  // formats are passed over, being mostly YUV layouts rather than packed RGB.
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

// The file's pixels as ARGB8888 into `out`, converted straight into it so that
// a large picture is held twice at most; null, or why not.
const char* decode_argb(const std::string& file, int w, int h, picture::Pixels& out) {
  SDL_Surface* decoded = IMG_Load(file.c_str());
  if (!decoded) return IMG_GetError();
  const char* why = nullptr;
  // The caller's size came from the header and sizes the output buffer, so a decoded picture of
  // another size must not be copied into it.
  if (decoded->w != w || decoded->h != h) {
    why = "its size is not the one its header states";
  } else if (!decoded->format->palette && !SDL_HasColorKey(decoded)) {
    out.argb.resize(size_t(w) * size_t(h));
    if (SDL_ConvertPixels(w, h, decoded->format->format, decoded->pixels, decoded->pitch,
                          SDL_PIXELFORMAT_ARGB8888, out.argb.data(), w * 4) != 0)
      why = SDL_GetError();
  } else if (SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0)) {
    // Palettes and colour keys through SDL's own conversion.
    out.argb.resize(size_t(w) * size_t(h));
    // Copied row by row because a surface's pitch may be larger than its width times 4.
    for (int y = 0; y < h; ++y)
      std::memcpy(out.argb.data() + size_t(y) * size_t(w),
                  static_cast<const uint8_t*>(argb->pixels) + ptrdiff_t(y) * argb->pitch, size_t(w) * 4);
    SDL_FreeSurface(argb);
  } else {
    why = SDL_GetError();
  }
  SDL_FreeSurface(decoded);
  // On failure the output is left empty with zero size, so no half-converted pixels are passed on.
  out.w = why ? 0 : w;
  out.h = why ? 0 : h;
  if (why) out.argb.clear();
  return why;
}

// The size from the file's header; a file of another kind is decoded to learn it.
bool read_picture_size(const std::string& file, int* w, int* h, std::string* why) {
  // Thirty-two bytes cover the furthest field the parser reads, which ends at byte 29.
  uint8_t header[32] = {};
  size_t got = 0;
  if (SDL_RWops* in = SDL_RWFromFile(file.c_str(), "rb")) {
    got = SDL_RWread(in, header, 1, sizeof header);
    SDL_RWclose(in);
  } else {
    *why = SDL_GetError();
    return false;
  }
  if (picture_size_from_header(header, got, w, h)) return true;
  SDL_Surface* decoded = IMG_Load(file.c_str());
  if (!decoded) {
    *why = IMG_GetError();
    return false;
  }
  *w = decoded->w;
  *h = decoded->h;
  SDL_FreeSurface(decoded);
  return true;
}

}  // namespace

// Returns null on every failure after logging it; the caller puts the placeholder in its place.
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
  // The surface passed in may be freed here, so only the returned one is used from now on.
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
  // The placeholder is stored under a failed path too, so that path is neither tried nor logged
  // again until the cache is cleared.
  textures_.emplace(std::move(key), texture);
  return texture;
}

// Marks the picture as failed before handing it out, so it shows the placeholder at once and never
// tries to decode. Its size, 16 by 16, is that of the checkerboard.
SharedPicture ImageCache::unreadable(const std::string& path) {
  SDL_Texture* shown = placeholder();
  if (!shown) return nullptr;
  auto picture = std::make_shared<Picture>(path, 16, 16, shown, alive_);
  picture->failed_ = true;
  unreadable_.emplace(path, picture);
  return picture;
}

SharedPicture ImageCache::shared(std::string_view path) {
  // An expired entry falls through and the file's size is read again.
  if (auto it = shared_.find(path); it != shared_.end())
    if (SharedPicture picture = it->second.lock()) return picture;
  if (auto it = unreadable_.find(path); it != unreadable_.end()) return it->second;
  std::string key(path);
  if (!is_safe_path(key)) {
    SDL_Log("Image path refused, shown as a placeholder: %s", key.c_str());
    return unreadable(key);
  }
  int w = 0, h = 0;
  std::string why;
  if (!read_picture_size(resource_path(key), &w, &h, &why)) {
    SDL_Log("Image %s shown as a placeholder: %s", key.c_str(), why.c_str());
    return unreadable(key);
  }
  SDL_Texture* shown = placeholder();  // there for the picture whose decoding fails later
  if (!shown) return nullptr;
  auto picture = std::make_shared<const Picture>(key, w, h, shown, alive_);
  // Must overwrite: an expired entry may still sit under this path, and a plain emplace would
  // leave it there.
  shared_.insert_or_assign(std::move(key), picture);
  return picture;
}

size_t ImageCache::shared_held() const {
  size_t held = 0;
  for (const auto& [path, picture] : shared_) held += picture.expired() ? 0 : 1;
  return held;
}

Picture::Picture(std::string path, int width, int height, SDL_Texture* placeholder,
                 std::weak_ptr<const bool> alive)
    : path_(std::move(path)),
      width_(width),
      height_(height),
      placeholder_(placeholder),
      alive_(std::move(alive)) {}

SDL_Texture* Picture::placeholder() const {
  // Null until decoding has failed. Once the token has expired the stored pointer refers to a
  // destroyed texture and must not be returned.
  return failed_ && !alive_.expired() ? placeholder_ : nullptr;
}

bool Picture::decode(picture::Pixels& out) const {
  // A failure is final for this picture, so it is logged once however often it is drawn.
  if (failed_) return false;
  ++decodes_;
  const char* why = decode_argb(resource_path(path_), width_, height_, out);
  if (!why) return true;
  SDL_Log("Image %s shown as a placeholder: %s", path_.c_str(), why);
  failed_ = true;
  return false;
}

// Checks the length for each kind before reading its fields. An unknown kind leaves both sizes at
// 0 and ends in false with the outputs untouched.
bool picture_size_from_header(const uint8_t* b, size_t size, int* width, int* height) {
  auto le16 = [&](size_t at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8; };
  auto le24 = [&](size_t at) { return le16(at) | uint32_t(b[at + 2]) << 16; };
  auto be32 = [&](size_t at) {
    // Widened before shifting, since a byte promoted to int could overflow when shifted by 24.
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | uint32_t(b[at + 3]);
  };
  uint32_t w = 0, h = 0;
  static constexpr uint8_t PNG[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (size >= 24 && std::memcmp(b, PNG, 8) == 0 && std::memcmp(b + 12, "IHDR", 4) == 0) {
    w = be32(16);
    h = be32(20);
  } else if (size >= 30 && std::memcmp(b, "RIFF", 4) == 0 && std::memcmp(b + 8, "WEBP", 4) == 0) {
    if (std::memcmp(b + 12, "VP8 ", 4) == 0 && b[23] == 0x9d && b[24] == 0x01 && b[25] == 0x2a) {
      // A stored 0x4140 gives 0x0140, a width of 320.
      w = le16(26) & 0x3fff;  // lossy: the key frame's size, its top bits the scaling
      h = le16(28) & 0x3fff;
    } else if (std::memcmp(b + 12, "VP8L", 4) == 0 && b[20] == 0x2f) {
      const uint32_t bits = le24(21) | uint32_t(b[24]) << 24;  // lossless: 14 bits each, less one
      // A picture of 100 by 50 is stored as 99 and 49 << 14; the masks also drop the alpha and
      // version bits above.
      w = (bits & 0x3fff) + 1;
      h = (bits >> 14 & 0x3fff) + 1;
    } else if (std::memcmp(b + 12, "VP8X", 4) == 0) {
      w = le24(24) + 1;  // extended: the canvas, 24 bits each, less one
      h = le24(27) + 1;
    }
  }
  // The upper limit is the largest lossless WebP side, 16383 + 1, and keeps the conversions to int
  // in range.
  if (w == 0 || h == 0 || w > 16384 || h > 16384) return false;
  *width = int(w);
  *height = int(h);
  return true;
}

}  // namespace wf::ui
