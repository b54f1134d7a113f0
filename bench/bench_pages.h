// Story pages for the text benchmarks: common characters, the frequent ones
// more often, with punctuation every few; a different page for each seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/common_characters.h"
#include "toolkit/text_utf8.h"

namespace wf::ui::bench {

inline std::string story_page(size_t characters, uint32_t seed) {
  static constexpr std::u32string_view PUNCTUATION = U"，。、！？：「」";
  const std::u32string_view common = common_characters();
  const size_t first_han = common.find(U'的');
  std::u32string page;
  uint32_t state = seed * 2654435761u + 1;
  while (page.size() < characters) {
    state = state * 1664525u + 1013904223u;
    const double r = double(state >> 8) / double(1 << 24);
    if ((state & 15) == 0)
      page += PUNCTUATION[(state >> 4) % PUNCTUATION.size()];
    else
      page += common[first_han + size_t(r * r * double(common.size() - first_han - 1))];
  }
  return encode_utf8(page);
}

}  // namespace wf::ui::bench
