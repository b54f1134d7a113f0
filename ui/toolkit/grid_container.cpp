/*
 * Lays children out in a grid whose tracks are sized by their contents. Both the minimum size
 * reported upwards and the placing of children start from the same measuring pass, so the two
 * agree on every column width and row height. Placing then widens the expanding tracks to fill the
 * actual size before it hands each child its cell.
 */
#include "toolkit/grid_container.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace wf::ui {

struct GridContainer::Lines {
  std::vector<Control*> children;
  std::vector<float> widths, heights;
  std::vector<bool> wide, tall;  // a column or row with an expanding child
};

GridContainer::GridContainer(int columns, std::string name)
    : Container(std::move(name)), columns_(std::max(1, columns)) {}

void GridContainer::set_columns(int columns) {
  // Clamped before the comparison, so asking for 0 columns on a one-column grid changes nothing
  // and queues no layout.
  columns = std::max(1, columns);
  if (columns == columns_) return;
  columns_ = columns;
  update_minimum_size();
  queue_sort();
}

GridContainer::Lines GridContainer::measure() const {
  Lines lines;
  lines.children = laid_out_children();
  const size_t n = lines.children.size();
  // Fewer children than columns leave no empty columns behind, which would otherwise add
  // separations. Five children in 3 columns give (5 + 2) / 3 = 2 rows.
  const size_t cols = std::min(size_t(columns_), n);
  const size_t rows = cols ? (n + cols - 1) / cols : 0;
  lines.widths.assign(cols, 0);
  lines.heights.assign(rows, 0);
  lines.wide.assign(cols, false);
  lines.tall.assign(rows, false);
  for (size_t i = 0; i < n; ++i) {
    const Control* c = lines.children[i];
    const Vec2 m = c->minimum_size() * c->scale();
    const size_t col = i % cols, row = i / cols;
    lines.widths[col] = std::max(lines.widths[col], m.x);
    lines.heights[row] = std::max(lines.heights[row], m.y);
    if (c->h_size_flags() & SIZE_EXPAND) lines.wide[col] = true;
    if (c->v_size_flags() & SIZE_EXPAND) lines.tall[row] = true;
  }
  return lines;
}

Vec2 GridContainer::content_minimum_size() const {
  const Lines lines = measure();
  auto total = [](const std::vector<float>& v, float separation) {
    return v.empty() ? 0.f : std::accumulate(v.begin(), v.end(), 0.f) + separation * float(v.size() - 1);
  };
  return {total(lines.widths, theme_constant("h_separation")),
          total(lines.heights, theme_constant("v_separation"))};
}

void GridContainer::sort_children() {
  Lines lines = measure();
  if (lines.children.empty()) return;
  const float hs = theme_constant("h_separation"), vs = theme_constant("v_separation");
  auto spread = [](std::vector<float>& lengths, const std::vector<bool>& grows, float extent,
                   float separation) {
    const float used =
        std::accumulate(lengths.begin(), lengths.end(), 0.f) + separation * float(lengths.size() - 1);
    const auto growing = std::count(grows.begin(), grows.end(), true);
    // With too little room the lengths stay at their minimum and the cells run past the grid's
    // edge; nothing is shrunk.
    if (growing == 0 || extent <= used) return;
    // Widths 50, 80, 30 with separation 10 use 180; in 300, with the first and last growing, each
    // gets 60 more.
    const float share = (extent - used) / float(growing);
    for (size_t i = 0; i < lengths.size(); ++i)
      if (grows[i]) lengths[i] += share;
  };
  spread(lines.widths, lines.wide, size().x, hs);
  spread(lines.heights, lines.tall, size().y, vs);
  const size_t cols = lines.widths.size();
  float y = 0;
  for (size_t row = 0; row < lines.heights.size(); ++row) {
    float x = 0;
    for (size_t col = 0; col < cols; ++col) {
      const size_t i = row * cols + col;
      // The last row may be only partly filled.
      if (i >= lines.children.size()) break;
      fit_child_in_rect(*lines.children[i], {x, y, lines.widths[col], lines.heights[row]});
      x += lines.widths[col] + hs;
    }
    y += lines.heights[row] + vs;
  }
}

}  // namespace wf::ui
