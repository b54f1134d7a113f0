// Children in rows of `columns` cells, left to right, top to bottom. A column is
// as wide as its widest child's minimum and a row as high as its highest; room
// left over goes in equal parts to the columns (rows) that hold a child that
// expands that way. Theme constants "h_separation" and "v_separation".
#pragma once

#include <string>

#include "toolkit/container.h"

namespace wf::ui {

class GridContainer : public Container {
 public:
  explicit GridContainer(int columns = 1, std::string name = "GridContainer");
  void set_columns(int columns);
  int columns() const { return columns_; }
  std::string_view theme_type() const override { return "GridContainer"; }
  Vec2 content_minimum_size() const override;

 protected:
  void sort_children() override;

 private:
  struct Lines;
  Lines measure() const;

  int columns_;
};

}  // namespace wf::ui
