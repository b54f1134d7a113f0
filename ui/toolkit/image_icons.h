// The journey display's pictures: icons and item pictures by key, the picture of
// a content item once its key is known, and clearing a container of its children.
#pragma once

#include <SDL.h>

#include <string>
#include <string_view>

#include "toolkit/image_cache.h"

namespace wf::ui {

class Node;

// Which picture a content item shows: its own image path, or an icon or item
// picture by key.
struct ContentIcon {
  enum class Source { PATH, ICON, ITEM };
  Source source = Source::ICON;
  std::string key;
};

class ImageIcons {
 public:
  static constexpr std::string_view ICON_DIRECTORY = "assets/ui/icons/";
  static constexpr std::string_view ITEM_DIRECTORY = "assets/ui/items/";

  explicit ImageIcons(ImageCache& images) : images_(images) {}

  SDL_Texture* icon(std::string_view key);
  SDL_Texture* item_icon(std::string_view key);
  SDL_Texture* content_icon(const ContentIcon& icon);

  // Takes every child out of the container at once; they are freed at the end of
  // the frame (at once outside a tree), so a caller in the middle of a signal
  // from one of them is safe.
  static void clear(Node& container);

 private:
  ImageCache& images_;
};

}  // namespace wf::ui
