/*
 * Turns recipe rows into one block of rich text for a single label. configure walks the rows and
 * line builds the markup of one; names are escaped before colour tags go round them, so an opening
 * bracket in the data does not start a tag.
 */
#include "components/recipe_formulas.h"

#include <cstddef>
#include <string>

#include "components/record_fields.h"
#include "platform/value.h"
#include "toolkit/rich_text_label.h"

namespace wf {
namespace {

std::string escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '[') {
      out += "[lb]";
    } else {
      out += c;
    }
  }
  return out;
}

// The session marks terms as bytes, one per term; a list of flags reads too.
bool met(const Value& marks, size_t index) {
  // Marks shorter than the list of terms leave the rest unmet instead of reading past the end.
  if (marks.is_bytes()) return index < marks.as_bytes().size() && marks.as_bytes()[index] != 0;
  return marks.is_array() && fields::flag_at(marks.as_array(), index);
}

}  // namespace

RecipeFormulas::RecipeFormulas(std::string name) : VBoxContainer(std::move(name)) {
  formulas_ = make_child<ui::RichTextLabel>("", "Formulas");
  formulas_->set_font_size(16);
  formulas_->set_fit_content_height(true);
  set_visible(false);
}

// Terms A and B with marks 1 and 0 and product C give "[color=#386747]A[/color]+B=C".
std::string RecipeFormulas::line(const Dict& row) {
  const Array& terms = fields::array(row, "terms");
  const Value& satisfied = fields::at(row, "satisfied");
  std::string out;
  for (size_t i = 0; i < terms.size(); ++i) {
    if (i > 0) out += "+";
    // A term that is no string stays in the sum as an empty one, so i keeps matching its mark.
    const std::string term = escaped(terms[i].is_string() ? terms[i].as_string() : std::string());
    out += met(satisfied, i) ? "[color=" + std::string(SATISFIED_COLOR) + "]" + term + "[/color]" : term;
  }
  return out + "=" + escaped(fields::text(row, "product"));
}

void RecipeFormulas::configure(const Array& rows) {
  set_visible(!rows.empty());
  std::string text;
  for (const Value& row : rows) {
    if (!row.is_dict()) continue;
    if (!text.empty()) text += "\n";
    text += line(row.as_dict());
  }
  formulas_->set_text(std::move(text));
}

}  // namespace wf
