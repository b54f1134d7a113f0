// The open event's page; in its place the offer of a defeated enemy's body,
// the preview of the courtyard's next floor, or the enemy of a battle that
// waits to be faced, each with its enemy preview.
#pragma once

#include "shell/session_panel.h"

namespace wf::ui {
class RichTextLabel;
}

namespace wf {

class EnemyPreviewCard;
class ScrollingText;

class EventPanel : public SessionPanel {
 public:
  static constexpr float PREVIEW_HEIGHT = 140;

  EventPanel();
  void render() override;
  ui::RichTextLabel& text() const;
  ScrollingText& text_scroll() const { return *text_; }
  EnemyPreviewCard& enemy_preview() const { return *preview_; }

 protected:
  void on_resized() override;

 private:
  void show();
  void lay_out();
  void show_body_offer(const Dict& offer);
  void show_courtyard(const Value& courtyard);
  void show_event(const Value& event);
  void preview(Id enemy);

  ScrollingText* text_;
  EnemyPreviewCard* preview_;
};

}  // namespace wf
