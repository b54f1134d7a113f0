// A row (HBoxContainer) or column (VBoxContainer) of children at least at their
// minimum sizes, the theme's "separation" apart. Room left over goes to children
// that expand, by their stretch ratios (one that would get less than its
// minimum keeps its minimum); with none expanding the row sits at its alignment.
// Across, each child takes the whole height (or width) by its size flags.
#pragma once

#include <string>

#include "toolkit/container.h"

namespace wf::ui {

enum class BoxAlignment : uint8_t { BEGIN, CENTER, END };

class BoxContainer : public Container {
 public:
  BoxContainer(bool vertical, std::string name);
  bool is_vertical() const { return vertical_; }
  void set_alignment(BoxAlignment alignment);
  BoxAlignment alignment() const { return alignment_; }
  std::string_view theme_type() const override { return vertical_ ? "VBoxContainer" : "HBoxContainer"; }
  std::string_view theme_base_type() const override { return "BoxContainer"; }
  Vec2 content_minimum_size() const override;

 protected:
  void sort_children() override;

 private:
  bool vertical_;
  BoxAlignment alignment_ = BoxAlignment::BEGIN;
};

class HBoxContainer : public BoxContainer {
 public:
  explicit HBoxContainer(std::string name = "HBoxContainer") : BoxContainer(false, std::move(name)) {}
};

class VBoxContainer : public BoxContainer {
 public:
  explicit VBoxContainer(std::string name = "VBoxContainer") : BoxContainer(true, std::move(name)) {}
};

}  // namespace wf::ui
