/*
 * A tree of named nodes in which a parent owns its children and a child points back at its parent.
 * Adding or removing a child under a node that is in a SceneTree carries the enter or exit notices
 * through the whole subtree: on_enter runs from the parent down, on_ready and `entered` after the
 * children, and the exit notices from the children up. Visibility, processing, redraws and paths
 * are worked out by walking up the parents.
 */
#include "toolkit/node.h"

#include <algorithm>

#include "platform/check.h"
#include "toolkit/scene_tree.h"

namespace wf::ui {

Node::Node(std::string name) : name_(name.empty() ? "Node" : std::move(name)) {}

Node::~Node() {
  // Children go first so their exit notices still see a whole parent.
  while (!children_.empty()) children_.pop_back();
}

void Node::set_name(std::string name) {
  if (name.empty()) name = "Node";
  // The node itself is left out of the comparison, so giving it the name it already has adds no
  // number.
  name_ = parent_ ? parent_->unique_child_name(name, this) : std::move(name);
}

std::string Node::unique_child_name(const std::string& wanted, const Node* except) const {
  auto taken = [&](const std::string& candidate) {
    return std::any_of(children_.begin(), children_.end(), [&](const std::unique_ptr<Node>& c) {
      return c.get() != except && c->name_ == candidate;
    });
  };
  if (!taken(wanted)) return wanted;
  // If "Row" is taken this tries "Row2", then "Row3". The number goes after the whole wanted name,
  // so a taken "Row2" becomes "Row22".
  for (int n = 2;; ++n) {
    std::string candidate = wanted + std::to_string(n);
    if (!taken(candidate)) return candidate;
  }
}

void Node::adopt(std::unique_ptr<Node> child) {
  WF_CHECK(child != nullptr, "add_child: no node");
  WF_CHECK(child->parent_ == nullptr, "add_child: %s already has a parent", child->name_.c_str());
  // A node inside its own subtree would own itself and never be freed.
  WF_CHECK(!child->is_ancestor_of(this), "add_child: %s would contain itself", child->name_.c_str());
  child->name_ = unique_child_name(child->name_, nullptr);
  child->parent_ = this;
  Node* raw = child.get();
  children_.push_back(std::move(child));
  queue_redraw();
  // The child is named and linked by now, so its enter notices can use its parent and path.
  // on_child_added comes after the whole subtree has entered.
  if (tree_) raw->enter_tree(tree_);
  on_child_added(raw);
}

std::unique_ptr<Node> Node::remove_child(Node* child) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [&](const std::unique_ptr<Node>& c) { return c.get() == child; });
  WF_CHECK(it != children_.end(), "remove_child: not a child of %s", name_.c_str());
  // Done while the child is still linked, so its exit notices can still reach the parent.
  if (child->tree_) child->exit_tree();
  std::unique_ptr<Node> owned = std::move(*it);
  children_.erase(it);
  owned->parent_ = nullptr;
  queue_redraw();
  on_child_removed(owned.get());
  return owned;
}

void Node::move_child(Node* child, size_t index) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [&](const std::unique_ptr<Node>& c) { return c.get() == child; });
  WF_CHECK(it != children_.end(), "move_child: not a child of %s", name_.c_str());
  std::unique_ptr<Node> owned = std::move(*it);
  children_.erase(it);
  // The index counts without the moved node: in A, B, C, moving A to 1 gives B, A, C. Too large an
  // index means last. The node stays in the tree throughout, so there are no enter or exit
  // notices.
  index = std::min(index, children_.size());
  children_.insert(children_.begin() + static_cast<ptrdiff_t>(index), std::move(owned));
  queue_redraw();
  on_children_moved();
}

void Node::enter_tree(SceneTree* tree) {
  tree_ = tree;
  on_enter();
  tree->node_added.emit(this);
  // Children may be added or removed by the notices above; walk by index.
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->enter_tree(tree);
  // on_ready runs once in a node's life, on its first entry and after its children have entered;
  // coming back into a tree repeats only the other notices.
  if (!ready_) {
    ready_ = true;
    on_ready();
  }
  entered.emit();
}

void Node::exit_tree() {
  for (size_t i = children_.size(); i-- > 0;) children_[i]->exit_tree();
  exiting.emit();
  on_exit();
  SceneTree* tree = tree_;
  // on_exit could still use the tree; listeners of node_removed get a node that no longer has one,
  // hence the local copy.
  tree_ = nullptr;
  tree->node_removed.emit(this);
}

Node* Node::find(std::string_view path) const {
  const Node* at = this;
  if (!path.empty() && path.front() == '/') {
    while (at->parent_) at = at->parent_;
    path.remove_prefix(1);
  }
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Empty parts and "." stay at the same node, so "A//B" and "A/./B" find what "A/B" does, and
    // an empty path finds the node itself.
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      at = at->parent_;
    } else {
      const Node* next = nullptr;
      for (const std::unique_ptr<Node>& c : at->children_)
        if (c->name_ == part) next = c.get();
      at = next;
    }
    // Reached by a name with no such child, or by ".." above the root.
    if (!at) return nullptr;
  }
  return const_cast<Node*>(at);
}

std::string Node::path() const {
  if (!parent_) return "/" + name_;
  return parent_->path() + "/" + name_;
}

bool Node::is_ancestor_of(const Node* other) const {
  for (const Node* at = other; at; at = at->parent_)
    if (at == this) return true;
  return false;
}

void Node::queue_free() {
  if (queued_free_) return;
  if (!tree_) {
    WF_CHECK(parent_ == nullptr, "queue_free: %s has a parent outside any tree", name_.c_str());
    return;  // the owner of a free-standing node deletes it
  }
  // The flag keeps a node from being queued twice.
  queued_free_ = true;
  tree_->queue_free(this);
}

bool Node::can_process() const {
  if (!tree_) return false;
  const bool paused = tree_->is_paused();
  // The nearest mode other than INHERIT decides, so an ALWAYS node runs even under a DISABLED
  // parent. If all inherit up to the root, the node counts as pausable.
  for (const Node* at = this; at; at = at->parent_) {
    switch (at->process_mode_) {
      case ProcessMode::ALWAYS:
        return true;
      case ProcessMode::DISABLED:
        return false;
      case ProcessMode::PAUSABLE:
        return !paused;
      case ProcessMode::INHERIT:
        break;
    }
  }
  return !paused;
}

void Node::queue_redraw() {
  if (tree_) tree_->redraw_requested_ = true;
  // Goes all the way up, since each ancestor that keeps its drawing has this node's picture in it.
  // Outside a tree these marks are still made.
  for (Node* at = this; at; at = at->parent_)
    if (at->keeps_drawing_) at->drawing_stale_ = true;
}

void Node::set_visible(bool on) {
  if (visible_ == on) return;
  visible_ = on;
  queue_redraw();
  // Only this node emits; its descendants are not told, though is_visible_in_tree changes for them
  // as well.
  visibility_changed.emit();
}

bool Node::is_visible_in_tree() const {
  for (const Node* at = this; at; at = at->parent_)
    if (!at->visible_) return false;
  return true;
}

std::string Node::get_meta(const std::string& key, std::string fallback) const {
  auto it = meta_.find(key);
  return it == meta_.end() ? fallback : it->second;
}

}  // namespace wf::ui
