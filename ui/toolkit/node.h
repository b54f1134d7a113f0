// A node of the retained interface tree. A parent owns its children; a node knows
// its tree only while it is inside one. Names are unique among siblings (a clash
// gets a numbered name), so a path of names finds one node.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/signal.h"
#include "toolkit/weak_ref.h"

namespace wf::ui {

class SceneTree;
class Painter;
struct InputEvent;

// DISABLED switches processing and input off for the whole subtree (the page under
// a modal), whatever the pause; a descendant with a mode of its own follows that.
enum class ProcessMode { INHERIT, PAUSABLE, ALWAYS, DISABLED };

class Node {
 public:
  explicit Node(std::string name = "Node");
  virtual ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  const std::string& name() const { return name_; }
  void set_name(std::string name);
  Node* parent() const { return parent_; }
  SceneTree* tree() const { return tree_; }
  bool is_inside_tree() const { return tree_ != nullptr; }
  const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
  size_t child_count() const { return children_.size(); }
  Node* child(size_t index) const { return children_.at(index).get(); }

  // Takes ownership; returns the added node for chaining.
  template <class T>
  T* add_child(std::unique_ptr<T> child) {
    T* raw = child.get();
    adopt(std::unique_ptr<Node>(std::move(child)));
    return raw;
  }
  template <class T, class... Args>
  T* make_child(Args&&... args) {
    return add_child(std::make_unique<T>(std::forward<Args>(args)...));
  }
  // Gives the child back to the caller, out of the tree.
  std::unique_ptr<Node> remove_child(Node* child);
  void move_child(Node* child, size_t index);

  // "a/b/c" from this node, ".." for the parent, a leading "/" from the root.
  Node* find(std::string_view path) const;
  std::string path() const;
  bool is_ancestor_of(const Node* other) const;

  // Frees the node at the end of the frame (at once when outside a tree).
  void queue_free();
  bool is_queued_for_deletion() const { return queued_free_; }

  void set_process(bool on) { processing_ = on; }
  bool is_processing() const { return processing_; }
  void set_process_mode(ProcessMode mode) { process_mode_ = mode; }
  ProcessMode process_mode() const { return process_mode_; }
  // Whether this node processes (and takes input) now, given the tree's pause and
  // the nearest mode set on it or above it.
  bool can_process() const;

  void set_visible(bool on);
  bool is_visible() const { return visible_; }
  bool is_visible_in_tree() const;

  void set_meta(const std::string& key, std::string value) { meta_[key] = std::move(value); }
  bool has_meta(const std::string& key) const { return meta_.count(key) != 0; }
  std::string get_meta(const std::string& key, std::string fallback = {}) const;
  void remove_meta(const std::string& key) { meta_.erase(key); }

  template <class T = Node>
  WeakRef<T, Node> ref() {
    return WeakRef<T, Node>(lifeline_.cell());
  }

  // Drawing layer for this subtree; 0 is the canvas itself. Higher layers draw later.
  virtual int layer() const { return 0; }

  // What this node draws changed: the next frame is drawn, and a subtree whose
  // drawing is kept as a picture (Control::set_draw_cached) above it draws afresh. Changes of visibility,
  // children, rectangles and the widgets' own properties call it themselves;
  // a custom `draw` calls it when what it draws changes.
  void queue_redraw();
  // For the window that keeps the picture: whether it must be drawn afresh, and
  // that it just was.
  bool drawing_stale() const { return drawing_stale_; }
  void drawing_kept() { drawing_stale_ = false; }

  Signal<> entered;  // after the node and its children entered
  Signal<> exiting;  // before the node leaves (children first)
  Signal<> visibility_changed;

 protected:
  virtual void on_enter() {}
  virtual void on_ready() {}
  virtual void on_exit() {}
  // A child was added, removed, or moved among its siblings (containers lay out again).
  virtual void on_child_added(Node* /*child*/) {}
  virtual void on_child_removed(Node* /*child*/) {}
  virtual void on_children_moved() {}

 public:
  // Called by the tree's frame loop.
  virtual void process(double /*delta*/) {}
  // Asked after `process`: this node has work for the coming frames (an
  // animation, a fade, a task under way). While any processing node has, the
  // loop runs and draws at the display's rate; otherwise it sleeps until input
  // or a timer.
  virtual bool wants_frames() const { return false; }
  virtual void draw(Painter& /*painter*/) {}
  // Input reaches every node's `input` first (last in tree order first), then the
  // control under the pointer or with the focus (`gui_input`), then, while still
  // unhandled, every node's `unhandled_input`.
  virtual void input(InputEvent& /*event*/) {}
  virtual void gui_input(InputEvent& /*event*/) {}
  virtual void unhandled_input(InputEvent& /*event*/) {}

 private:
  friend class SceneTree;
  void adopt(std::unique_ptr<Node> child);
  void enter_tree(SceneTree* tree);
  void exit_tree();
  std::string unique_child_name(const std::string& wanted, const Node* except) const;

  std::string name_;
  Node* parent_ = nullptr;
  SceneTree* tree_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::map<std::string, std::string> meta_;
  ProcessMode process_mode_ = ProcessMode::INHERIT;
  bool processing_ = true;
  bool visible_ = true;
  bool queued_free_ = false;
  bool ready_ = false;
  Lifeline<Node> lifeline_{this};

 protected:
  // Set by a node that keeps a picture of its subtree; cleared when it redraws it.
  bool keeps_drawing_ = false;
  bool drawing_stale_ = true;
};

}  // namespace wf::ui
