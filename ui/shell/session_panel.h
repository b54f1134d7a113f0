// The base of every panel of the journey page and of every modal body: it
// renders one snapshot of the run and enables its commands by the session's
// busy state. A modal body is bound and follows the session itself; the
// journey page's panels are only initialized and fed by their screen, which
// may hold a snapshot back while a presentation plays.
#pragma once

#include <string>
#include <vector>

#include "platform/id.h"
#include "platform/signal.h"
#include "platform/value.h"
#include "toolkit/control.h"

namespace wf {

class GameSession;
class ScreenNavigator;

class SessionPanel : public ui::Control {
 public:
  explicit SessionPanel(std::string name = "SessionPanel") : Control(std::move(name)) {}
  ~SessionPanel() override;

  GameSession* session = nullptr;
  ScreenNavigator* navigation = nullptr;
  // The last snapshot applied, with "busy" true also in replay mode; empty
  // until the first refresh. Read only: its parts are shared with others.
  Dict current;
  Dict payload;  // set by the opener before binding

  // The panel asks the modal that holds it to close.
  Signal<> close_requested;

  // Initializes, follows the session's snapshots and busy changes, and
  // applies the current snapshot at once.
  void bind(GameSession& session, ScreenNavigator& navigation);
  // Overrides let go of what their initialize took, then call the base.
  virtual void unbind();
  bool is_bound() const { return bound_ != nullptr; }
  // Overrides call the base first, then wire their controls.
  virtual void initialize(GameSession& session, ScreenNavigator& navigation);

  void apply_refresh(const Value& snapshot);
  // A busy change: only the enabled state follows, nothing renders.
  void availability(bool busy);

  virtual void update_enabled() {}
  virtual void render() {}

  // The content's name and its effect lines, one per line.
  std::string describe(Id id) const;
  // Display names joined by "、".
  std::string names(const std::vector<Id>& ids) const;

 private:
  bool blocked(bool busy) const;

  GameSession* bound_ = nullptr;
  uint64_t changed_link_ = 0;
  uint64_t busy_link_ = 0;
};

}  // namespace wf
