/*
 * Drives one AppLifecycle node through lists of application notices and checks what it tells its
 * listeners and does to the tree's pause flag. Each table row gets a fresh tree, so no state
 * passes between rows. The listener records the flag at the moment of each signal, which pins the
 * order of signalling and pausing as well as the end state.
 */
#include "app_lifecycle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "toolkit/scene_tree.h"

namespace wf {
namespace {

using ui::AppNotice;

struct LifecycleCase {
  const char* name;
  bool mobile;
  bool tree_paused_before;
  std::vector<AppNotice> notices;
  // Each notification with the tree's pause flag as the listener saw it.
  std::vector<std::pair<bool, bool>> emitted;
  bool suspended_after;
  bool tree_paused_after;
};

TEST(AppLifecycle, FollowsItsTableOnTheApplicationNotices) {
  using enum AppNotice;
  // In the pairs, {true, false} means listeners hear of a suspension before the tree is paused,
  // and {false, false} that the tree runs again before they hear of the resumption. In the second
  // phone row FOCUS_LOST emits the first pair, PAUSED and FOCUS_GAINED emit nothing, and RESUMED
  // emits the second.
  const LifecycleCase cases[] = {
      {"desktop focus never suspends",
       false,
       false,
       {FOCUS_LOST, FOCUS_GAINED, FOCUS_LOST},
       {},
       false,
       false},
      {"desktop pause and resume",
       false,
       false,
       {PAUSED, RESUMED},
       {{true, false}, {false, false}},
       false,
       false},
      {"a second pause says nothing", false, false, {PAUSED, PAUSED}, {{true, false}}, true, true},
      {"phone: pause and focus loss are one suspension",
       true,
       false,
       {PAUSED, FOCUS_LOST, RESUMED},
       {{true, false}},
       true,
       true},
      {"phone: resumes only when resumed and focused",
       true,
       false,
       {FOCUS_LOST, PAUSED, FOCUS_GAINED, RESUMED},
       {{true, false}, {false, false}},
       false,
       false},
      {"a tree paused before stays paused",
       false,
       true,
       {PAUSED, RESUMED},
       {{true, true}, {false, true}},
       false,
       true},
  };
  for (const LifecycleCase& c : cases) {
    SCOPED_TRACE(c.name);
    ui::SceneTree tree;
    tree.set_paused(c.tree_paused_before);
    auto* lifecycle = tree.root().make_child<AppLifecycle>(c.mobile);
    std::vector<std::pair<bool, bool>> emitted;
    // Connected before the first notice, or the opening signal would be missed.
    lifecycle->suspension_changed.connect(
        [&](bool suspended) { emitted.emplace_back(suspended, tree.is_paused()); });
    for (AppNotice notice : c.notices) lifecycle->notify(notice);
    EXPECT_EQ(emitted, c.emitted);
    EXPECT_EQ(lifecycle->suspended(), c.suspended_after);
    EXPECT_EQ(tree.is_paused(), c.tree_paused_after);
    // It keeps processing while the tree it paused is paused.
    EXPECT_TRUE(lifecycle->can_process());
  }
}

}  // namespace
}  // namespace wf
