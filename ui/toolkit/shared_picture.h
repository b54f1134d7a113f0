// An illustration, held while a control shows it. Only its size is read when it
// is asked for; its pixels are decoded when it is drawn, to make a copy at the
// size it is drawn at (the painter keeps those copies with its other textures),
// and let go once the copies are made: a 1600×900 scene shown in a band holds
// the band's pixels, not the scene's.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "toolkit/picture_effects.h"

namespace wf::ui {

class Picture {
 public:
  // A picture whose file cannot be read shows `placeholder`, which `alive`
  // (the image cache's) says is still there.
  Picture(std::string path, int width, int height, SDL_Texture* placeholder, std::weak_ptr<const bool> alive);

  const std::string& path() const { return path_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // The placeholder shown instead, once the file turned out unreadable; null
  // while the picture is good (or once its cache is gone).
  SDL_Texture* placeholder() const;
  bool is_placeholder() const { return failed_; }

  // The whole picture as ARGB8888 with straight alpha, decoded from its file
  // now; false (with one log line, and the placeholder from then on) when it
  // cannot be.
  bool decode(picture::Pixels& out) const;
  size_t decodes() const { return decodes_; }

 private:
  friend class ImageCache;

  std::string path_;
  int width_, height_;
  SDL_Texture* placeholder_;
  std::weak_ptr<const bool> alive_;
  mutable bool failed_ = false;
  mutable size_t decodes_ = 0;
};

using SharedPicture = std::shared_ptr<const Picture>;

}  // namespace wf::ui
