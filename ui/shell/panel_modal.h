// The common modal that frames one session panel as its body, with a title,
// a close button, an error line that shows the session's last failed report
// and a busy mark. The body is bound for exactly the modal's life. The
// content modal is its variant whose talent card stands without the frame.
#pragma once

#include <string>

#include "platform/err.h"
#include "platform/id.h"
#include "shell/ui_screen.h"

namespace wf::ui {
class Button;
class Label;
}  // namespace wf::ui

namespace wf {

class SessionPanel;

class PanelModal : public UIScreen {
 public:
  // The scene adds the body at `body_path` (below the modal) after this.
  PanelModal(std::string name, std::string title, std::string body_path);
  ~PanelModal() override;

  const std::string title;
  const std::string body_path;

  void enter() override;
  void leave() override;

  SessionPanel* panel_body() const { return body_; }
  ui::Label& title_label() { return *title_label_; }
  ui::Button& close_button() { return *close_; }
  ui::Label& message() { return *message_; }
  ui::Control& busy_mark();

 protected:
  // At the end of the frame, so a body may ask from inside its own handlers.
  void close();

 private:
  void on_reported(Err error, const std::string& details);
  void on_busy();
  void disconnect();

  ui::Label* title_label_;
  ui::Button* close_;
  ui::Label* message_;
  ui::Label* busy_;
  SessionPanel* body_ = nullptr;
  GameSession* listened_ = nullptr;
  uint64_t reported_link_ = 0;
  uint64_t busy_link_ = 0;
};

// Expects its body to hold a child "Card" and itself a frame at "Center/Frame"
// (a panel whose "panel" style it clears).
class ContentModal : public PanelModal {
 public:
  using PanelModal::PanelModal;
  void enter() override;
};

}  // namespace wf
