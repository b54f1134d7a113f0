// The root of every screen and every modal. The navigator makes it, fills in
// its fields before it enters the tree, calls `enter` once it is in and
// `leave` right before it is disposed of; between the two its fields stay.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/signal.h"
#include "platform/value.h"
#include "toolkit/control.h"

namespace wf {

class GameSession;
class SaveSlots;
class ScreenNavigator;

class UIScreen : public ui::Control {
 public:
  explicit UIScreen(std::string name = "UIScreen");

  // The screen's own settings, set where it is made.
  bool session_modals = false;  // while it is the page, the session modal flow runs
  bool closable = true;         // the cancel key may close it as a modal

  // Set by the navigator. The session is the rival's in the rival mirror view.
  GameSession* session = nullptr;
  SaveSlots* saves = nullptr;
  ScreenNavigator* navigation = nullptr;
  Dict payload;

  ~UIScreen() override;

  virtual void enter() {}
  // A display preference changed: every bound panel below renders again.
  virtual void refresh_preferences();
  virtual void leave() {}

  // The scene it was made from; modals of one scene are found by it.
  const std::string& scene_path() const { return scene_path_; }

  // Connects a slot to a signal of the services for this visit only: it is
  // dropped right after `leave`.
  template <class... A, class Slot>
  void follow(Signal<A...>& signal, Slot&& slot) {
    const typename Signal<A...>::Connection id = signal.connect(std::forward<Slot>(slot));
    unfollow_.push_back([&signal, id] { signal.disconnect(id); });
  }
  void stop_following();

 private:
  friend class ScreenNavigator;
  std::string scene_path_;
  std::vector<std::function<void()>> unfollow_;
};

}  // namespace wf
