/*
 * Binding ties a panel to one session: the ids of both connections are kept so that unbind can
 * undo them, and the current snapshot is applied at once. A snapshot replaces `current` and
 * renders, while a busy change rewrites its "busy" entry and calls update_enabled. Both go through
 * blocked, so a session in replay mode counts as busy either way.
 */
#include "shell/session_panel.h"

#include "platform/record.h"
#include "session/game_session.h"

namespace wf {

SessionPanel::~SessionPanel() {
  // Called from a destructor, this runs the base version and no override, so a derived panel has
  // to let go of its own things earlier.
  unbind();
}

void SessionPanel::bind(GameSession& session, ScreenNavigator& navigation) {
  unbind();
  initialize(session, navigation);
  bound_ = &session;
  changed_link_ = session.changed.connect([this](const Value& snapshot) { apply_refresh(snapshot); });
  busy_link_ = session.busy_changed.connect([this](bool busy) { availability(busy); });
  apply_refresh(session.snapshot());
}

void SessionPanel::unbind() {
  // Makes a second call harmless. `bound_` is a plain pointer, so the session must still exist
  // when a bound panel is unbound or destroyed.
  if (!bound_) return;
  bound_->changed.disconnect(changed_link_);
  bound_->busy_changed.disconnect(busy_link_);
  bound_ = nullptr;
}

void SessionPanel::initialize(GameSession& session, ScreenNavigator& navigation) {
  this->session = &session;
  this->navigation = &navigation;
}

bool SessionPanel::blocked(bool busy) const {
  return busy || (session && session->replay_mode);
}

void SessionPanel::apply_refresh(const Value& snapshot) {
  // Anything but a dictionary counts as an empty snapshot, yet "busy" is still set below.
  current = snapshot.is_dict() ? snapshot.as_dict() : Dict{};
  const Value& busy = entry_or_null(snapshot, "busy");
  current.set("busy", blocked(busy.is_bool() && busy.as_bool()));
  render();
}

void SessionPanel::availability(bool busy) {
  const bool now = blocked(busy);
  const Value* held = current.find("busy");
  if (held && held->is_bool() && held->as_bool() == now) return;
  current.set("busy", now);
  update_enabled();
}

std::string SessionPanel::describe(Id id) const {
  const Dict details = session->content_details(id);
  const Value* name = details.find("name");
  std::string text = name && name->is_string() ? name->as_string() : id.str();
  if (const Value* effects = details.find("effects"); effects && effects->is_array())
    for (const Value& line : effects->as_array())
      if (line.is_string()) text += "\n" + line.as_string();
  return text;
}

std::string SessionPanel::names(const std::vector<Id>& ids) const {
  std::string text;
  for (Id id : ids) {
    if (!text.empty()) text += "、";
    const Dict details = session->content_details(id);
    const Value* name = details.find("name");
    text += name && name->is_string() ? name->as_string() : id.str();
  }
  return text;
}

}  // namespace wf
