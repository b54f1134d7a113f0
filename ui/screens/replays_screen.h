// The recordings of finished runs, newest first: the chosen one's origin,
// build route, result, operation count and seed, and playing it back on the
// journey page through the navigator.
#pragma once

#include "platform/value.h"
#include "shell/ui_screen.h"

namespace wf::ui {
class Button;
class ItemList;
class Label;
}  // namespace wf::ui

namespace wf {

class ScenePicture;

class ReplaysScreen : public UIScreen {
 public:
  static constexpr const char* BACKDROP = "assets/illustrations/scenes/mist_road.webp";

  ReplaysScreen();

  void enter() override;
  void unhandled_input(ui::InputEvent& event) override;

  // Fetches the store's entries again and selects the newest.
  void reload();
  void show_entry(int index);
  // Plays the selected recording; nothing without a selection.
  void play();
  // In list order.
  const Array& entries() const { return entries_; }

 private:
  Array entries_;
  ScenePicture* backdrop_;
  ui::ItemList* records_;
  ui::Label* details_;
  ui::Button* back_;
  ui::Button* refresh_;
  ui::Button* play_;
};

}  // namespace wf
