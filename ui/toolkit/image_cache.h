// Textures by asset path, decoded and uploaded once. Paths are relative to the
// resource root and stay under assets/: keys come from content, so "..", absolute
// paths and backslashes are refused. A refused, missing or undecodable image
// shows the placeholder, with one log line for that path.
#pragma once

#include <SDL.h>

#include <map>
#include <string>
#include <string_view>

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

  size_t decoded() const { return decoded_; }
  void clear();

 private:
  SDL_Texture* load(const std::string& path);

  SDL_Renderer* renderer_;
  SDL_Texture* placeholder_ = nullptr;
  std::map<std::string, SDL_Texture*, std::less<>> textures_;  // the placeholder for failures
  size_t decoded_ = 0;
};

}  // namespace wf::ui
