/*
 * Builds small trees of controls with known minimum sizes and checks where the containers put
 * them, then checks how theme items are looked up. A layout test makes a LayoutTree, adds Blocks,
 * and calls settle to run the deferred layout before it reads sizes and rects. After a later
 * change of size or minimum it must settle again before reading. The theme test needs no settle:
 * it reads the lookup straight after a change.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "toolkit/box_container.h"
#include "toolkit/container.h"
#include "toolkit/grid_container.h"
#include "toolkit/scene_tree.h"
#include "toolkit/theme.h"

namespace wf::ui {
namespace {

// A control with a fixed minimum, as a widget's content would give it.
struct Block : Control {
  // Both axes fill by default, so a test names just the flags it is about.
  explicit Block(Vec2 minimum, uint8_t h = SIZE_FILL, uint8_t v = SIZE_FILL) : Control("Block") {
    set_custom_minimum_size(minimum);
    set_h_size_flags(h);
    set_v_size_flags(v);
  }
};

// Containers lay out at the end of the frame, once.
struct LayoutTree {
  LayoutTree() {
    // The three gaps differ, so reading the wrong type or axis would change the expected numbers.
    // The theme already exists here, because member initialisers run before this body.
    theme->set_constant("BoxContainer", "separation", 10);
    theme->set_constant("GridContainer", "h_separation", 4);
    theme->set_constant("GridContainer", "v_separation", 6);
    root = tree.root().make_child<Control>("Root");
    root->set_theme(theme);
  }
  void settle() { tree.flush_deferred(); }
  SceneTree tree;
  std::shared_ptr<Theme> theme = std::make_shared<Theme>();
  Control* root;
};

TEST(BoxContainerLayout, ShareRoomByStretchRatioAboveEachMinimum) {
  LayoutTree t;
  auto* row = t.root->make_child<HBoxContainer>();
  auto* fixed = row->make_child<Block>(Vec2{100, 20});
  auto* one = row->make_child<Block>(Vec2{50, 30}, SIZE_EXPAND_FILL);
  auto* two = row->make_child<Block>(Vec2{300, 10}, SIZE_EXPAND_FILL, SIZE_SHRINK_CENTER);
  two->set_stretch_ratio(2);
  t.settle();
  // Widths add up with two gaps of 10, giving 470; the height is the tallest child's, 30.
  EXPECT_EQ(row->minimum_size(), (Vec2{100 + 50 + 300 + 20, 30}));

  // 820 less two gaps of 10 and the fixed 100 leaves the 700 to share.
  row->set_size({820, 60});
  t.settle();
  // 700 to share 1:2 would give the second 466, above its 300, and the first 233.
  EXPECT_EQ(fixed->rect(), (Rect{0, 0, 100, 60}));
  EXPECT_NEAR(one->rect().x, 110, 1e-3);
  // Thirds have no exact float value, so these are compared with a tolerance.
  EXPECT_NEAR(one->size().x, 700.f / 3, 1e-3);
  EXPECT_NEAR(two->size().x, 1400.f / 3, 1e-3);
  EXPECT_EQ(two->size().y, 10);  // centred across, at its minimum
  // (60 - 10) / 2 = 25.
  EXPECT_EQ(two->position().y, 25);

  row->set_size({520, 60});  // 400 split 1:2 would give the second 266
  t.settle();
  EXPECT_EQ(two->size().x, 300);  // below its minimum: it keeps the minimum
  EXPECT_EQ(one->size().x, 100);  // and the first takes the rest

  // Nothing expanding: the run sits at its alignment; hidden children take no room.
  auto* column = t.root->make_child<VBoxContainer>();
  column->set_alignment(BoxAlignment::END);
  auto* a = column->make_child<Block>(Vec2{10, 40});
  auto* hidden = column->make_child<Block>(Vec2{10, 500});
  hidden->set_visible(false);
  column->make_child<Block>(Vec2{10, 40});
  column->set_size({30, 200});
  t.settle();
  // 40 + 40 and one gap of 10. The hidden child would have added its 500 and a second gap.
  EXPECT_EQ(column->minimum_size().y, 90);
  // The run of 90 ends at 200, so it starts at 110.
  EXPECT_EQ(a->position().y, 110);
}

TEST(ContainerLayout, MinimumSizesClimbThroughNestedContainers) {
  LayoutTree t;
  auto* outer = t.root->make_child<VBoxContainer>();
  auto* margin = outer->make_child<MarginContainer>();
  // Left and top alone are overridden, and the totals below show nothing added on the other sides:
  // 40 + 7 by 20 + 3.
  margin->add_constant_override("margin_left", 7);
  margin->add_constant_override("margin_top", 3);
  auto* inner = margin->make_child<HBoxContainer>();
  auto* block = inner->make_child<Block>(Vec2{40, 20});
  t.settle();
  EXPECT_EQ(outer->minimum_size(), (Vec2{47, 23}));
  // The change is made two containers down; the outer minimum must follow without anyone touching
  // the containers between.
  block->set_custom_minimum_size({80, 50});
  t.settle();
  EXPECT_EQ(outer->minimum_size(), (Vec2{87, 53}));

  outer->set_size({300, 300});
  t.settle();
  // The column stretches its child across to 300, but without an expand flag the child keeps its
  // minimum of 53 along the column.
  EXPECT_EQ(margin->rect(), (Rect{0, 0, 300, 53}));
  EXPECT_EQ(block->global_rect(), (Rect{7, 3, 80, 50}));

  auto* centre = t.root->make_child<CenterContainer>();
  auto* middle = centre->make_child<Block>(Vec2{60, 20});
  centre->set_size({200, 100});
  t.settle();
  // Centred on both axes: (200 - 60) / 2 = 70 and (100 - 20) / 2 = 40.
  EXPECT_EQ(middle->rect(), (Rect{70, 40, 60, 20}));
}

TEST(GridContainerLayout, ColumnsAndRowsTakeTheirWidestAndExpandingOnesTheRest) {
  LayoutTree t;
  // Five cells in three columns make rows of three and two, so cells 3 and 4 sit under cells 0 and
  // 1.
  auto* grid = t.root->make_child<GridContainer>(3);
  std::vector<Block*> cells;
  for (Vec2 m : {Vec2{10, 10}, Vec2{30, 10}, Vec2{10, 10}, Vec2{20, 40}, Vec2{10, 10}})
    cells.push_back(grid->make_child<Block>(m));
  // One expanding cell is enough to make its whole column expand.
  cells[2]->set_h_size_flags(SIZE_EXPAND_FILL);
  t.settle();
  // Columns are 20, 30 and 10 wide with two gaps of 4; rows are 10 and 40 high with one gap of 6.
  EXPECT_EQ(grid->minimum_size(), (Vec2{20 + 30 + 10 + 8, 10 + 40 + 6}));
  // The height equals the minimum, so just the width has room to give: 200 - 20 - 30 - 8 = 142.
  grid->set_size({200, 56});
  t.settle();
  EXPECT_EQ(cells[3]->rect(), (Rect{0, 16, 20, 40}));
  // x is 20 + 4 and y is 10 + 6. The cell fills its column's 30 and its row's 40, not its own 10
  // by 10.
  EXPECT_EQ(cells[4]->rect(), (Rect{24, 16, 30, 40}));
  EXPECT_EQ(cells[2]->rect(), (Rect{58, 0, 142, 10}));  // the third column took the room
}

TEST(ThemeLookup, VariationsFallBackThroughTheirBasesThenTheControlsType) {
  auto theme = std::make_shared<Theme>();
  // StampSlot has no items of its own, so its colour must come from ItemSlot, the nearest base,
  // before Button is reached.
  theme->set_base("StampSlot", "ItemSlot");
  theme->set_base("ItemSlot", "Button");
  theme->set_color("Button", "font_color", Color::rgb(0x111111));
  theme->set_color("ItemSlot", "font_color", Color::rgb(0x222222));
  theme->set_constant("Control", "spacing", 5);
  // These two name each other and hold no items, so a lookup that followed bases without a stop
  // would not return.
  theme->set_base("Loop", "Loop2");
  theme->set_base("Loop2", "Loop");
  struct Slot : Control {
    std::string_view theme_type() const override { return "Button"; }
  };
  SceneTree tree;
  auto* holder = tree.root().make_child<Control>();
  holder->set_theme(theme);
  auto* slot = holder->make_child<Slot>();
  EXPECT_EQ(slot->theme_color("font_color"), Color::rgb(0x111111));
  slot->set_theme_type_variation("StampSlot");
  EXPECT_EQ(slot->theme_color("font_color"), Color::rgb(0x222222));
  slot->set_theme_type_variation("Loop");  // a loop of bases ends; the type's own item holds
  EXPECT_EQ(slot->theme_color("font_color"), Color::rgb(0x111111));
  // An override on the control itself wins over whatever the theme gives.
  slot->add_color_override("font_color", Color::rgb(0x333333));
  EXPECT_EQ(slot->theme_color("font_color"), Color::rgb(0x333333));
  // Not in this theme: the fallback theme's look.
  EXPECT_EQ(slot->theme_style("normal"), *Theme::fallback().style("Button", "normal"));
  EXPECT_EQ(holder->theme_constant("spacing"), 5);
  // No text engine was given to this tree, and asking for one yields null.
  EXPECT_EQ(holder->text_engine(), nullptr);
}

}  // namespace
}  // namespace wf::ui
