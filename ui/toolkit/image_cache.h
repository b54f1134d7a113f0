// Textures by asset path, decoded and uploaded once. Paths are relative to the
// resource root and stay under assets/: keys come from content, so "..", absolute
// paths and backslashes are refused. A refused, missing or undecodable image
// shows the placeholder, with one log line for that path.
//
// Icons are small and drawn everywhere, so they stay for the cache's life.
// Illustrations are large and each shown on a page or two at a size of its
// own: they are handed out as shared pictures whose size only is read here
// (the painter decodes them at the size they are drawn), and go once no
// control holds them.
#pragma once

#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "toolkit/shared_picture.h"

namespace wf::ui {

class ImageCache {
 public:
  static constexpr std::string_view ASSET_DIRECTORY = "assets/";

  explicit ImageCache(SDL_Renderer* renderer);
  ~ImageCache();
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

  static bool is_safe_path(std::string_view path);
  SDL_Renderer* renderer() const { return renderer_; }

  // Never null while the renderer works.
  SDL_Texture* texture(std::string_view path);
  SDL_Texture* placeholder();
  bool is_placeholder(const SDL_Texture* texture) const { return texture && texture == placeholder_; }
  // The picture at `path`, one for every control that shows it while any does;
  // one that shows the placeholder where the file cannot be read. Its pixels
  // are not decoded here. Null only when the renderer fails.
  SharedPicture shared(std::string_view path);
  // How many shared pictures some control still holds.
  size_t shared_held() const;

  // Icons decoded; pictures count their own decodes.
  size_t decoded() const { return decoded_; }
  void clear();

 private:
  SDL_Texture* load(const std::string& path);
  SharedPicture unreadable(const std::string& path);

  SDL_Renderer* renderer_;
  SDL_Texture* placeholder_ = nullptr;
  std::map<std::string, SDL_Texture*, std::less<>> textures_;  // the placeholder for failures
  std::map<std::string, std::weak_ptr<const Picture>, std::less<>> shared_;
  // Paths that cannot be read, kept so that each is logged once.
  std::map<std::string, SharedPicture, std::less<>> unreadable_;
  // Lets a picture that outlives the cache know the placeholder went with it.
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
  size_t decoded_ = 0;
};

// The width and height an image file's header states (PNG and WebP), without
// decoding it; false for any other file or a header that makes no sense.
bool picture_size_from_header(const uint8_t* bytes, size_t size, int* width, int* height);

}  // namespace wf::ui
