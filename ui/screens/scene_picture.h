// A picture that covers its rectangle (cut to the rectangle's proportions,
// centred), under an optional wash of colour: the backdrops of the screens.
#pragma once

#include <SDL.h>

#include <string>

#include "toolkit/control.h"
#include "toolkit/shared_picture.h"

namespace wf {

class ScenePicture : public ui::Control {
 public:
  explicit ScenePicture(std::string name = "Backdrop");

  // From the navigator's image cache, held while shown. Null draws nothing.
  void set_texture(ui::SharedPicture texture);
  const ui::Picture* texture() const { return texture_.get(); }
  void set_wash(ui::Color wash);

  void draw(ui::Painter& painter) override;

 private:
  ui::SharedPicture texture_;
  ui::Color wash_{0, 0, 0, 0};
};

}  // namespace wf
