#include "toolkit/scene_tree.h"

#include "toolkit/node.h"

namespace wf::ui {

SceneTree::SceneTree() : root_(std::make_unique<Node>("root")) {
  root_->enter_tree(this);
}

SceneTree::~SceneTree() {
  closing.emit();
  root_->exit_tree();
  root_.reset();
}

void SceneTree::call_deferred(std::function<void()> call) {
  deferred_.push_back(std::move(call));
}

void SceneTree::queue_free(Node* node) {
  free_queue_.push_back(node->ref());
}

void SceneTree::step(double delta, int64_t now_usec) {
  timers_.poll(now_usec);
  process_nodes(delta);
  flush_deferred();
}

void SceneTree::process_nodes(double delta) {
  process_frame.emit();
  // Pre-order, by weak handle: a node freed or moved by an earlier one is skipped
  // or processed where it now stands only once.
  std::vector<WeakRef<Node>> order;
  std::vector<Node*> stack{root_.get()};
  while (!stack.empty()) {
    Node* node = stack.back();
    stack.pop_back();
    order.push_back(node->ref());
    for (size_t i = node->children_.size(); i-- > 0;) stack.push_back(node->children_[i].get());
  }
  frames_wanted_ = false;
  for (const WeakRef<Node>& handle : order) {
    Node* node = handle.get();
    if (node && node->is_inside_tree() && node->processing_ && !node->queued_free_ && node->can_process()) {
      node->process(delta);
      if (!frames_wanted_ && handle && node->wants_frames()) frames_wanted_ = true;
    }
  }
}

void SceneTree::flush_deferred() {
  // Calls first: one may free a node, which then goes in this same flush.
  for (size_t i = 0; i < deferred_.size(); ++i) {
    std::function<void()> call = std::move(deferred_[i]);
    call();
  }
  deferred_.clear();
  std::vector<WeakRef<Node>> frees;
  frees.swap(free_queue_);
  for (const WeakRef<Node>& handle : frees) {
    Node* node = handle.get();  // null when an ancestor's free took it already
    if (!node) continue;
    if (node->parent_) {
      node->parent_->remove_child(node);  // the returned owner deletes it here
    }
  }
  ++frames_;
}

}  // namespace wf::ui
