// Styled text: code points, each with a style and a centring flag. Plain text has
// one style; rich text reads the markup subset the interface uses:
// [color=#rrggbb]..[/color], [b]..[/b], [center]..[/center] (a paragraph of its
// own) and [lb] / [rb] for literal brackets. Any other bracket is shown as written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/font_library.h"

namespace wf::ui {

struct TextStyle {
  FontWeight weight = FontWeight::REGULAR;
  bool has_color = false;  // without one, the colour the text is drawn with
  uint32_t color = 0;      // 0xRRGGBB
  bool operator==(const TextStyle&) const = default;
};

struct StyledText {
  std::u32string chars;
  std::vector<uint16_t> style;  // index into styles, per character
  std::vector<bool> centered;   // per character
  std::vector<TextStyle> styles{TextStyle{}};
};

StyledText plain_text(std::string_view utf8);
StyledText parse_rich_text(std::string_view markup);

}  // namespace wf::ui
