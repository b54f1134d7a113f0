// The recipes a talent takes part in, one line each: its terms joined by "+",
// then "=" and the product, with the terms the build already satisfies in
// green. Hidden when the talent is in no recipe.
#pragma once

#include <string>

#include "platform/value.h"
#include "toolkit/box_container.h"

namespace wf::ui {
class RichTextLabel;
}

namespace wf {

class RecipeFormulas : public ui::VBoxContainer {
 public:
  static constexpr const char* SATISFIED_COLOR = "#386747";

  explicit RecipeFormulas(std::string name = "Recipes");

  // Rows as the session's combination_status gives them: {"terms", "satisfied", "product"}.
  void configure(const Array& rows);
  // One row as rich text; the row's own brackets are shown as written.
  static std::string line(const Dict& row);

  ui::RichTextLabel& formulas() const { return *formulas_; }

 private:
  ui::RichTextLabel* formulas_;
};

}  // namespace wf
