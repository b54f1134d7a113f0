/*
 * Exercises the scene tree without a window: names and paths, notices, processing, visibility,
 * deletion, deferred calls, timers and metadata. Most order checks let nodes write into a shared
 * log and compare it with the expected sequence, clearing it first where building the tree has
 * already left entries. Frames are run by hand through step, which processes the nodes and at its
 * end frees those queued for deletion.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "toolkit/node.h"
#include "toolkit/scene_tree.h"

namespace wf::ui {
namespace {

// Logs its notices and processing into a shared list.
class LogNode : public Node {
 public:
  LogNode(std::string name, std::vector<std::string>& log) : Node(std::move(name)), log_(log) {}
  void process(double) override { log_.push_back("process " + name()); }

 protected:
  void on_enter() override { log_.push_back("enter " + name()); }
  void on_ready() override { log_.push_back("ready " + name()); }
  void on_exit() override { log_.push_back("exit " + name()); }

 private:
  // Only a reference, so the log must outlive the node. The tests declare it before the tree,
  // because nodes still write their exit when the tree is destroyed.
  std::vector<std::string>& log_;
};

TEST(NodeTree, NamesArePathsAndClashesAreNumbered) {
  SceneTree tree;
  Node* a = tree.root().make_child<Node>("a");
  Node* b = a->make_child<Node>("b");
  Node* b2 = a->make_child<Node>("b");
  EXPECT_EQ(b2->name(), "b2");
  EXPECT_EQ(tree.root().find("a/b"), b);
  EXPECT_EQ(b->find("../b2"), b2);
  // A leading slash starts at the root without naming it, while path() does spell out "/root".
  EXPECT_EQ(b->find("/a/b2"), b2);
  EXPECT_EQ(tree.root().find("a/missing"), nullptr);
  // Each ".." goes up one level: from b to a, then to the root, and down to a again.
  EXPECT_EQ(tree.root().find("a/b/../../a"), a);
  EXPECT_EQ(b2->path(), "/root/a/b2");
  b2->set_name("b");
  EXPECT_EQ(b2->name(), "b2");  // renaming onto a sibling's name keeps it unique
}

TEST(NodeTree, EnterAndExitNoticesInOrderAndNestedAddsSignal) {
  std::vector<std::string> log;
  SceneTree tree;
  std::vector<std::string> added;
  tree.node_added.connect([&](Node* n) { added.push_back(n->name()); });

  // The branch is put together outside the tree, so nothing is logged until it is added as a
  // whole.
  auto branch = std::make_unique<LogNode>("p", log);
  branch->make_child<LogNode>("c", log);
  LogNode* p = tree.root().add_child(std::move(branch));
  // Parents enter before their children but become ready after them, so a node can count on its
  // children in on_ready.
  EXPECT_EQ(log, (std::vector<std::string>{"enter p", "enter c", "ready c", "ready p"}));
  EXPECT_EQ(added, (std::vector<std::string>{"p", "c"}));

  log.clear();
  // The caller now owns the branch. `p` stays valid because `out` holds it.
  std::unique_ptr<Node> out = tree.root().remove_child(p);
  EXPECT_EQ(log, (std::vector<std::string>{"exit c", "exit p"}));
  EXPECT_FALSE(p->is_inside_tree());
  EXPECT_FALSE(p->child(0)->is_inside_tree());

  // Back in: enter again, but ready only once in a node's life.
  log.clear();
  tree.root().add_child(std::move(out));
  EXPECT_EQ(log, (std::vector<std::string>{"enter p", "enter c"}));
}

TEST(NodeTree, ProcessingFollowsTreeOrderSwitchesAndPause) {
  std::vector<std::string> log;
  SceneTree tree;
  LogNode* a = tree.root().make_child<LogNode>("a", log);
  LogNode* a1 = a->make_child<LogNode>("a1", log);
  LogNode* b = tree.root().make_child<LogNode>("b", log);
  log.clear();
  tree.step(0.016, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"process a", "process a1", "process b"}));

  log.clear();
  // The switch concerns the node alone: its parent and its siblings go on processing.
  a1->set_process(false);
  tree.step(0.016, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"process a", "process b"}));

  // Paused: only nodes that keep processing, and what inherits from them.
  log.clear();
  a1->set_process(true);
  // a1 has no mode of its own yet and takes over ALWAYS from its parent. b has no such parent and
  // stops with the pause.
  a->set_process_mode(ProcessMode::ALWAYS);
  tree.set_paused(true);
  tree.step(0.016, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"process a", "process a1"}));
  // A mode set on the node itself goes before the inherited one, so a1 now stops although its
  // parent runs on.
  a1->set_process_mode(ProcessMode::PAUSABLE);
  EXPECT_FALSE(a1->can_process());
  EXPECT_FALSE(b->can_process());
}

TEST(NodeTree, VisibilityIsInherited) {
  SceneTree tree;
  Node* a = tree.root().make_child<Node>("a");
  Node* b = a->make_child<Node>("b");
  int changes = 0;
  a->visibility_changed.connect([&] { ++changes; });
  a->set_visible(false);
  // Setting the same value again sends no second signal.
  a->set_visible(false);
  EXPECT_EQ(changes, 1);
  // is_visible tells the node's own switch, while is_visible_in_tree also needs each ancestor to
  // be visible.
  EXPECT_TRUE(b->is_visible());
  EXPECT_FALSE(b->is_visible_in_tree());
}

TEST(NodeTree, FreedNodeStaysThroughItsFrameAndIsGoneInTheNext) {
  SceneTree tree;
  Node* a = tree.root().make_child<Node>("a");
  Node* child = a->make_child<Node>("child");
  // The handle turns false once its node is destroyed, so it can be asked afterwards, when the
  // plain pointer must no longer be used.
  WeakRef<Node> handle = a->ref();
  WeakRef<Node> child_handle = child->ref();
  a->queue_free();
  child->queue_free();  // freed with its parent: must not be freed twice
  a->queue_free();
  EXPECT_TRUE(handle);
  EXPECT_TRUE(a->is_queued_for_deletion());
  // Queuing only marks the node. Until the frame ends it can still be found and used.
  EXPECT_EQ(tree.root().find("a"), a);
  tree.step(0.016, 0);
  EXPECT_FALSE(handle);
  EXPECT_FALSE(child_handle);
  EXPECT_EQ(tree.root().find("a"), nullptr);
}

// What a node frees as the tree closes goes through the tree: every node still
// stands in it then, and exits only afterwards.
TEST(NodeTree, ClosingComesWhileTheNodesStillStandInTheTree) {
  std::vector<std::string> log;
  // Held by a pointer so that the test can destroy the tree itself and read the log afterwards.
  auto tree = std::make_unique<SceneTree>();
  auto* page = tree->root().make_child<LogNode>("page", log);
  Node* label = page->make_child<LogNode>("label", log);
  tree->closing.connect([&] {
    log.push_back(label->is_inside_tree() ? "closing, label in the tree" : "closing, label out");
    // The label is freed on its way through the closing tree and must exit exactly once, not again
    // along with its page.
    label->queue_free();
  });
  log.clear();
  tree.reset();
  EXPECT_EQ(log, (std::vector<std::string>{"closing, label in the tree", "exit label", "exit page"}));
}

TEST(NodeTree, DeferredCallsRunAtTheEndOfTheFrameInOrder) {
  SceneTree tree;
  std::vector<int> log;
  tree.call_deferred([&] {
    log.push_back(1);
    // A call added while the queue is being worked off goes to its end and still runs in the same
    // flush, so 3 comes after 2.
    tree.call_deferred([&] { log.push_back(3); });
  });
  tree.call_deferred([&] { log.push_back(2); });
  EXPECT_TRUE(log.empty());
  tree.flush_deferred();
  EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
}

TEST(NodeTree, TimersFireInTheFrameTheyAreDue) {
  SceneTree tree;
  int fired = 0;
  tree.timers().schedule(1000, [&] { ++fired; });
  // The second argument is the current time on the timers' scale: at 999 the timer is not yet due,
  // at 1000 it is.
  tree.step(0.016, 999);
  EXPECT_EQ(fired, 0);
  tree.step(0.016, 1000);
  EXPECT_EQ(fired, 1);
}

TEST(NodeTree, MetadataIsStringsWithAFallback) {
  Node node;
  // The fallback is returned only while the key is not set. Whatever has been stored goes before
  // it.
  EXPECT_EQ(node.get_meta("sound_cue", "ui.confirm"), "ui.confirm");
  node.set_meta("sound_cue", "");
  EXPECT_TRUE(node.has_meta("sound_cue"));
  EXPECT_EQ(node.get_meta("sound_cue", "ui.confirm"), "");
  node.remove_meta("sound_cue");
  EXPECT_FALSE(node.has_meta("sound_cue"));
}

TEST(NodeTree, ANodeFreedDuringProcessingOfAnEarlierOneIsNotProcessed) {
  std::vector<std::string> log;
  SceneTree tree;
  struct Freer : Node {
    Node* victim = nullptr;
    void process(double) override {
      if (victim) victim->queue_free();
    }
  };
  Freer* freer = tree.root().make_child<Freer>();
  // Added after the freer and so processed after it: by the time its turn comes, it is already
  // queued for deletion.
  LogNode* victim = tree.root().make_child<LogNode>("v", log);
  freer->victim = victim;
  log.clear();
  tree.step(0.016, 0);
  // No "process v" appears, only the exit from being freed at the end of that same step.
  EXPECT_EQ(log, (std::vector<std::string>{"exit v"}));
  EXPECT_EQ(tree.root().child_count(), 1u);
}

}  // namespace
}  // namespace wf::ui
