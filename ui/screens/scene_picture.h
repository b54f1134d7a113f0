// A picture that covers its rectangle (cut to the rectangle's proportions,
// centred), under an optional wash of colour: the backdrops of the screens.
#pragma once

#include <SDL.h>

#include <string>

#include "toolkit/control.h"

namespace wf {

class ScenePicture : public ui::Control {
 public:
  explicit ScenePicture(std::string name = "Backdrop");

  // Not owned: pictures come from the navigator's image cache. Null draws nothing.
  void set_texture(SDL_Texture* texture);
  SDL_Texture* texture() const { return texture_; }
  void set_wash(ui::Color wash);

  void draw(ui::Painter& painter) override;

 private:
  SDL_Texture* texture_ = nullptr;
  ui::Color wash_{0, 0, 0, 0};
};

}  // namespace wf
