// A picture held while a control shows it: the image cache lets it go once no
// control holds it.
#pragma once

#include <memory>

struct SDL_Texture;

namespace wf::ui {

using SharedPicture = std::shared_ptr<SDL_Texture>;

}  // namespace wf::ui
