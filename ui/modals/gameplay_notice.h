// One notice of the modal flow: a short line centred in a small frame, or a
// paragraph in a larger one. It plays the notice's sounds as it opens and goes
// at the next click or touch anywhere but on the replay bar above it, once,
// however many presses come before it is gone.
#pragma once

#include "shell/ui_screen.h"

namespace wf::ui {
class MarginContainer;
class Label;
class PanelContainer;
class RichTextLabel;
}  // namespace wf::ui

namespace wf {

class GameplayNoticeModal : public UIScreen {
 public:
  static constexpr const char* SCENE = "ui/modals/gameplay_notice";
  // Edges as offsets from the canvas centre: left, top, right, bottom.
  static constexpr ui::Rect LINE_FRAME{-320, -70, 320, 70};
  static constexpr ui::Rect PARAGRAPH_FRAME{-360, -160, 360, 160};
  static constexpr float LINE_MARGIN = 24;
  static constexpr float HINT_HEIGHT = 26;

  GameplayNoticeModal();

  void enter() override;
  void input(ui::InputEvent& event) override;

  bool closing() const { return closing_; }
  const ui::Label& hint() const { return *hint_; }

 private:
  ui::PanelContainer* frame_;
  ui::MarginContainer* margin_;
  ui::RichTextLabel* message_;
  ui::Label* hint_;
  bool closing_ = false;
};

}  // namespace wf
