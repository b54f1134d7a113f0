/*
 * Frames a session panel and carries the session's reports and busy state to two lines at the
 * bottom. The constructor only builds the frame; enter() finds the body, binds it and links the
 * session's signals, and leave() unbinds and unlinks. Closing goes through the navigator at a
 * deferred moment, which in turn calls leave().
 */
#include "shell/panel_modal.h"

#include "platform/check.h"
#include "session/game_session.h"
#include "shell/screen_navigator.h"
#include "shell/session_panel.h"
#include "toolkit/button.h"
#include "toolkit/label.h"
#include "toolkit/scene_tree.h"
#include "toolkit/theme.h"

namespace wf {

PanelModal::PanelModal(std::string name, std::string title_text, std::string body)
    : UIScreen(std::move(name)), title(std::move(title_text)), body_path(std::move(body)) {
  // Where a scene does not place them: a title bar across the top, the error
  // line and the busy mark along the bottom.
  const ui::Vec2 canvas = size();
  title_label_ = make_child<ui::Label>("", "Title");
  title_label_->set_theme_type_variation("HeaderLabel");
  title_label_->set_horizontal_alignment(ui::HAlign::CENTER);
  title_label_->set_rect({160, 40, canvas.x - 320, 48});
  close_ = make_child<ui::Button>("关闭", "Close");
  close_->set_rect({canvas.x - 160 - 112, 40, 112, 48});
  message_ = make_child<ui::Label>("", "Message");
  message_->set_theme_type_variation("ErrorLabel");
  message_->set_horizontal_alignment(ui::HAlign::CENTER);
  message_->set_rect({160, canvas.y - 96, canvas.x - 320, 32});
  message_->set_visible(false);
  busy_ = make_child<ui::Label>("处理中…", "Busy");
  busy_->set_theme_type_variation("CaptionLabel");
  busy_->set_horizontal_alignment(ui::HAlign::CENTER);
  busy_->set_rect({160, canvas.y - 60, canvas.x - 320, 28});
  busy_->set_visible(false);
}

ui::Control& PanelModal::busy_mark() {
  return *busy_;
}

PanelModal::~PanelModal() {
  // Does nothing after leave(). A modal destroyed without it would otherwise leave the session
  // with callbacks into freed memory.
  disconnect();
}

void PanelModal::enter() {
  title_label_->set_text(title);
  body_ = dynamic_cast<SessionPanel*>(find(body_path));
  WF_CHECK(body_ != nullptr, "Panel modal %s has no session panel at %s", name(), body_path);
  // The payload and the close link are in place before bind(), so the body can use both while it
  // is being bound.
  body_->payload = payload;
  body_->close_requested.connect([this] { close(); });
  body_->bind(*session, *navigation);
  close_->pressed.connect([this] { close(); });
  // Remembers the session the links were made on, so that disconnect() undoes them there whatever
  // `session` holds by then. Null means there is nothing to undo.
  listened_ = session;
  reported_link_ = session->reported.connect(
      [this](Id, Err error, const std::string& details) { on_reported(error, details); });
  busy_link_ = session->busy_changed.connect([this](bool) { on_busy(); });
  close_->set_visible(closable);
}

void PanelModal::leave() {
  if (body_) body_->unbind();
  disconnect();
}

void PanelModal::disconnect() {
  if (!listened_) return;
  listened_->reported.disconnect(reported_link_);
  listened_->busy_changed.disconnect(busy_link_);
  listened_ = nullptr;
}

void PanelModal::close() {
  if (!tree()) return;
  // The weak reference covers a modal that is gone before the call runs. Two presses in one frame
  // are harmless: remove_modal() ignores a modal that has left the stack.
  tree()->call_deferred([self = ref<PanelModal>()] {
    if (PanelModal* modal = self.get(); modal && modal->navigation) modal->navigation->remove_modal(modal);
  });
}

void PanelModal::on_reported(Err error, const std::string& details) {
  // Every report counts: the next success clears an earlier error.
  if (error == Err::OK) {
    message_->set_text("");
    message_->set_visible(false);
  } else {
    message_->set_text(std::string(err_player_text(error)) + " " + details);
    message_->set_visible(true);
  }
}

void PanelModal::on_busy() {
  // Asks the session itself, so the mark follows its present state and not the signal's argument.
  busy_->set_visible(session->is_busy());
}

void ContentModal::enter() {
  // The base goes first: it finds the body that panel_body() returns below.
  PanelModal::enter();
  // A talent shows as a card, which stands without the frame.
  auto* card = panel_body()->find("Card");
  auto* frame = dynamic_cast<ui::Control*>(find("Center/Frame"));
  if (card && card->is_visible() && frame) frame->add_style_override("panel", ui::StyleBox{});
}

}  // namespace wf
