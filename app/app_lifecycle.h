// Pauses the whole scene tree while the application is in the background:
// paused by the system, or, on a phone, without focus. On a desktop, focus
// alone never suspends. It keeps processing while the tree is paused and is
// the only thing that changes the tree's pause flag.
#pragma once

#include "platform/signal.h"
#include "toolkit/frame_loop.h"
#include "toolkit/node.h"

namespace wf {

class AppLifecycle : public ui::Node {
 public:
  explicit AppLifecycle(bool is_mobile);

  bool suspended() const { return suspended_; }
  // Emitted while the tree still runs on suspending, and after it runs again
  // on resuming.
  Signal<bool> suspension_changed;

  void notify(ui::AppNotice notice);

 private:
  void reevaluate();

  bool is_mobile_;
  bool suspended_ = false;
  bool application_paused_ = false;
  bool focused_ = true;
  bool tree_was_paused_ = false;
};

}  // namespace wf
