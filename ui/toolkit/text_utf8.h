// UTF-8 to code points for text display: every ill-formed sequence (stray
// continuation bytes, overlong forms, surrogates, truncation, values past
// U+10FFFF) becomes one U+FFFD per maximal invalid part, as Unicode recommends.
#pragma once

#include <string>
#include <string_view>

namespace wf::ui {

constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

void append_utf8_decoded(std::string_view text, std::u32string& out);
std::u32string decode_utf8(std::string_view text);
std::string encode_utf8(std::u32string_view text);

}  // namespace wf::ui
