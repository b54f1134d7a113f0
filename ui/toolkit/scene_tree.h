// The tree of nodes and one frame of its loop. One thread: timers, processing in
// tree order, then deferred calls and frees; input and drawing are driven by the
// window around it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/signal.h"
#include "toolkit/weak_ref.h"

namespace wf::ui {

class Node;

class SceneTree {
 public:
  SceneTree();
  ~SceneTree();
  SceneTree(const SceneTree&) = delete;
  SceneTree& operator=(const SceneTree&) = delete;

  Node& root() { return *root_; }

  void set_paused(bool paused) { paused_ = paused; }
  bool is_paused() const { return paused_; }

  // Runs at the end of the current frame, in order of the calls; a deferred
  // call may defer another, which runs in the same flush.
  void call_deferred(std::function<void()> call);
  TimerQueue& timers() { return timers_; }

  // One frame without input and drawing: timers due at now, processing, deferred work.
  void step(double delta, int64_t now_usec);
  void process_nodes(double delta);
  void flush_deferred();
  uint64_t frame_count() const { return frames_; }

  // Something asked for a redraw (Node::queue_redraw) since the last frame drawn.
  bool redraw_requested() const { return redraw_requested_; }
  void redraw_done() { redraw_requested_ = false; }
  // A node that processed in the last pass wants more frames.
  bool frames_wanted() const { return frames_wanted_; }

  Signal<Node*> node_added;    // every node entering, nested ones too
  Signal<Node*> node_removed;  // every node leaving
  Signal<> process_frame;      // before the nodes process
  // As the tree goes, while every node still stands in it: the last moment to
  // leave a page or free a node the ordinary way. Nothing is freed after it.
  Signal<> closing;

 private:
  friend class Node;
  void queue_free(Node* node);

  std::unique_ptr<Node> root_;
  TimerQueue timers_;
  std::vector<std::function<void()>> deferred_;
  std::vector<WeakRef<Node>> free_queue_;
  bool paused_ = false;
  bool redraw_requested_ = true;
  bool frames_wanted_ = false;
  uint64_t frames_ = 0;
};

}  // namespace wf::ui
