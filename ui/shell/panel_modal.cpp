#include "shell/panel_modal.h"

#include "platform/check.h"
#include "session/game_session.h"
#include "shell/screen_navigator.h"
#include "shell/session_panel.h"
#include "toolkit/scene_tree.h"

namespace wf {

PanelModal::PanelModal(std::string name, std::string title_text, std::string body)
    : UIScreen(std::move(name)), title(std::move(title_text)), body_path(std::move(body)) {
  title_label_ = make_child<PlainLabel>("Title");
  close_ = make_child<ui::ImageButton>("Close");
  message_ = make_child<PlainLabel>("Message");
  message_->set_visible(false);
  busy_ = make_child<ui::Control>("Busy");
  busy_->set_mouse_filter(ui::MouseFilter::IGNORE);
  busy_->set_visible(false);
}

PanelModal::~PanelModal() {
  disconnect();
}

void PanelModal::enter() {
  title_label_->set_text(title);
  body_ = dynamic_cast<SessionPanel*>(find(body_path));
  WF_CHECK(body_ != nullptr, "Panel modal %s has no session panel at %s", name(), body_path);
  body_->payload = payload;
  body_->close_requested.connect([this] { close(); });
  body_->bind(*session, *navigation);
  close_->pressed.connect([this] { close(); });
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
  busy_->set_visible(session->is_busy());
}

void ContentModal::enter() {
  PanelModal::enter();
  // A talent shows as a card, which stands without the frame.
  auto* card = panel_body()->find("Card");
  auto* frame = dynamic_cast<PanelFrame*>(find("Center/Frame"));
  if (card && card->is_visible() && frame) frame->set_background(false);
}

}  // namespace wf
