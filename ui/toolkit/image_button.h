// A picture that can be pressed: `pressed` fires on a left release over the
// button after a left press on it, unless the release was cancelled. The full
// buttons with states and themes come with the widgets.
#pragma once

#include <SDL.h>

#include <string>

#include "toolkit/control.h"

namespace wf::ui {

class Painter;

class ImageButton : public Control {
 public:
  explicit ImageButton(std::string name = "ImageButton") : Control(std::move(name)) {}

  // Not owned: textures come from the image cache.
  void set_texture(SDL_Texture* texture) { texture_ = texture; }
  SDL_Texture* texture() const { return texture_; }
  bool is_held() const { return held_; }

  void gui_input(InputEvent& event) override;
  void draw(Painter& painter) override;

  Signal<> pressed;

 private:
  SDL_Texture* texture_ = nullptr;
  bool held_ = false;
};

// An image button pinned to the top-right corner of a frame elsewhere in the
// scene: its top-left stays 52 left of and 12 above the frame's corner while
// the frame moves or resizes.
class FrameCornerButton : public ImageButton {
 public:
  static constexpr Vec2 OFFSET{-52, -12};

  explicit FrameCornerButton(std::string frame_path = {}, std::string name = "FrameCornerButton")
      : ImageButton(std::move(name)), frame_path_(std::move(frame_path)) {}

  void set_frame_path(std::string path) { frame_path_ = std::move(path); }
  const std::string& frame_path() const { return frame_path_; }
  void reposition();

 protected:
  void on_enter() override;
  void on_exit() override;

 private:
  std::string frame_path_;
  WeakRef<Control, Node> frame_;
  Signal<>::Connection frame_link_ = 0;
};

}  // namespace wf::ui
