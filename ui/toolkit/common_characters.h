// The characters most Chinese text is made of, most frequent first, after the
// punctuation, digits and Latin letters the interface writes. Rasterising their
// glyphs at start-up means a page of new text composes mostly from glyphs at hand.
#pragma once

#include <string_view>

namespace wf::ui {

std::u32string_view common_characters();

}  // namespace wf::ui
