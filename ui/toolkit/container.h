// Controls that place their children: a container lays its visible control
// children out whenever it is resized or a child is added, removed, hidden,
// shown, or changes its minimum size or size flags, once at the end of the frame
// however many changes came. Its own minimum size follows from its children's,
// so containers nest. The margin, centre and panel containers are here; boxes
// and grids have their own files.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "toolkit/control.h"

namespace wf::ui {

class Container : public Control {
 public:
  explicit Container(std::string name = "Container");
  ~Container() override;

  // Lays out at the end of the frame (at once when the container enters a tree).
  void queue_sort();
  // Lays out now.
  void sort_now();

  Signal<> sorted;

 protected:
  // Places the children; only visible controls count.
  virtual void sort_children() = 0;
  std::vector<Control*> laid_out_children() const;
  // Puts the child into the cell by its size flags: a filling child takes the
  // cell's extent, any other keeps its minimum at the cell's start, centre or end.
  static void fit_child_in_rect(Control& child, const Rect& cell);

  void on_enter() override;
  void on_exit() override;
  void on_resized() override;
  void on_theme_changed() override;
  void on_child_added(Node* child) override;
  void on_child_removed(Node* child) override;
  void on_children_moved() override;

 private:
  struct Links {
    Signal<>::Connection minimum = 0, flags = 0, visibility = 0;
  };
  void child_changed();

  std::map<Control*, Links> links_;
  bool sort_pending_ = false;
};

// Children fill the container less its margins (theme constants "margin_left",
// "margin_top", "margin_right", "margin_bottom").
class MarginContainer : public Container {
 public:
  explicit MarginContainer(std::string name = "MarginContainer") : Container(std::move(name)) {}
  std::string_view theme_type() const override { return "MarginContainer"; }
  Vec2 content_minimum_size() const override;
  Margins margins() const;

 protected:
  void sort_children() override;
};

// Children at their minimum size in the middle of the container.
class CenterContainer : public Container {
 public:
  explicit CenterContainer(std::string name = "CenterContainer") : Container(std::move(name)) {}
  std::string_view theme_type() const override { return "CenterContainer"; }
  Vec2 content_minimum_size() const override;

 protected:
  void sort_children() override;
};

// The theme's "panel" style drawn behind children that fill its content area.
class PanelContainer : public Container {
 public:
  explicit PanelContainer(std::string name = "PanelContainer") : Container(std::move(name)) {}
  std::string_view theme_type() const override { return "PanelContainer"; }
  Vec2 content_minimum_size() const override;
  void draw(Painter& painter) override;

 protected:
  void sort_children() override;
};

// A control that draws the theme's "panel" style and nothing else.
class Panel : public Control {
 public:
  explicit Panel(std::string name = "Panel") : Control(std::move(name)) {}
  std::string_view theme_type() const override { return "Panel"; }
  void draw(Painter& painter) override;
};

// Covers what lies under it in the theme's "Veil" colour and takes the pointer
// there, so a page under a modal stays visible but cannot be touched.
class Veil : public Control {
 public:
  explicit Veil(std::string name = "Veil") : Control(std::move(name)) {}
  std::string_view theme_type() const override { return "Veil"; }
  void draw(Painter& painter) override;
};

}  // namespace wf::ui
