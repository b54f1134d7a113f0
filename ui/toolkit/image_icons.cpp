/*
 * Maps icon and item keys to PNG paths and takes the textures from the image cache, so path checks
 * and the placeholder apply to every key.
 */
#include "toolkit/image_icons.h"

#include <memory>

#include "toolkit/node.h"
#include "toolkit/scene_tree.h"

namespace wf::ui {
namespace {

std::string png_path(std::string_view directory, std::string_view key) {
  std::string path(directory);
  path.append(key);
  path += ".png";
  return path;
}

}  // namespace

SDL_Texture* ImageIcons::icon(std::string_view key) {
  return images_.texture(png_path(ICON_DIRECTORY, key));
}

SDL_Texture* ImageIcons::item_icon(std::string_view key) {
  return images_.texture(png_path(ITEM_DIRECTORY, key));
}

SDL_Texture* ImageIcons::content_icon(const ContentIcon& icon) {
  switch (icon.source) {
    case ContentIcon::Source::PATH:
      // The key is already a whole path, so no directory or extension is added.
      return images_.texture(icon.key);
    case ContentIcon::Source::ITEM:
      return item_icon(icon.key);
    case ContentIcon::Source::ICON:
      break;
  }
  return this->icon(icon.key);
}

void ImageIcons::clear(Node& container) {
  SceneTree* tree = container.tree();
  while (container.child_count() > 0) {
    std::shared_ptr<Node> child(container.remove_child(container.child(0)));
    // The empty call exists only for its capture: it holds the last reference, so the child is
    // destroyed when the call is discarded.
    if (tree) tree->call_deferred([child] {});
  }
}

}  // namespace wf::ui
