// Narrative texts (location texts, event pages, reward summaries): the four
// colour tags of the manuscripts become rich-text colours, every other bracket is
// escaped so that a manuscript can never inject markup.
#pragma once

#include <string>
#include <string_view>

namespace wf {

class NarrativeMarkup {
 public:
  // Rich text for a narrative text; a malformed one is a failed check.
  static std::string format(std::string_view source);
  // The message format() would fail with, or empty: for catalog validation.
  static std::string problem(std::string_view source);
  static std::string_view role_color(std::string_view role);  // empty for an unknown role
};

}  // namespace wf
