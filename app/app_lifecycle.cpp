/*
 * Folds the system's notices into two flags and touches the tree's pause only when their combined
 * result flips.
 */
#include "app_lifecycle.h"

#include "toolkit/scene_tree.h"

namespace wf {

AppLifecycle::AppLifecycle(bool is_mobile) : Node("Lifecycle"), is_mobile_(is_mobile) {
  set_process_mode(ui::ProcessMode::ALWAYS);
}

void AppLifecycle::notify(ui::AppNotice notice) {
  switch (notice) {
    case ui::AppNotice::PAUSED:
      application_paused_ = true;
      break;
    case ui::AppNotice::RESUMED:
      application_paused_ = false;
      break;
    case ui::AppNotice::FOCUS_LOST:
    case ui::AppNotice::FOCUS_GAINED:
      if (!is_mobile_) return;
      focused_ = notice == ui::AppNotice::FOCUS_GAINED;
      break;
  }
  reevaluate();
}

void AppLifecycle::reevaluate() {
  const bool stopped = application_paused_ || !focused_;
  // With the suspension already in force, a further FOCUS_LOST ends here; going on would overwrite
  // tree_was_paused_ with the pause set below.
  if (stopped == suspended_) return;
  suspended_ = stopped;
  ui::SceneTree* scene = tree();
  if (suspended_) {
    // Saved before pausing, so a tree that was already paused is still paused after resuming.
    tree_was_paused_ = scene && scene->is_paused();
    suspension_changed.emit(true);
    if (scene) scene->set_paused(true);
  } else {
    if (scene) scene->set_paused(tree_was_paused_);
    suspension_changed.emit(false);
  }
}

}  // namespace wf
