/*
 * Turns styled text into lines of placed glyphs, cuts finished layouts down with an ellipsis, and
 * caches layouts. lay_out_text measures each character, takes break opportunities from
 * libunibreak, fills lines greedily as character ranges, and only then places glyphs and centres
 * lines. A layout's glyphs lie in one array in line order and each line names its slice by first
 * and count, so ellipsize must shift the later lines whenever it changes one. TextEngine reaches
 * lay_out_text through cached, which hands out shared layouts that outlive their eviction.
 */
#include "toolkit/text_layout.h"

#include <linebreak.h>

#include <algorithm>
#include <mutex>

namespace wf::ui {
namespace {

bool is_space(char32_t cp) {
  return cp == U' ' || cp == U'\t' || cp == 0x3000;
}
// Tab falls in here too, so it gets neither glyph nor advance, though is_space also accepts it.
bool is_control(char32_t cp) {
  return cp < 0x20 || cp == 0x7F;
}

bool is_closing(char32_t cp) {
  static constexpr std::u32string_view CLOSING = U"，。、」』）！？…；：》〉】〕’”";
  return CLOSING.find(cp) != std::u32string_view::npos;
}
bool is_opening(char32_t cp) {
  static constexpr std::u32string_view OPENING = U"「『（《〈【〔‘“";
  return OPENING.find(cp) != std::u32string_view::npos;
}

bool punctuation_allows_break(char32_t before, char32_t after) {
  return !is_closing(after) && !is_opening(before);
}

// Break opportunities after each character, by UAX #14 and then our punctuation rules.
std::vector<char> break_opportunities(const std::u32string& chars) {
  static std::once_flag ready;
  // libunibreak needs its one-time setup before the first query; call_once keeps that to one run
  // when threads meet here.
  std::call_once(ready, init_linebreak);
  std::vector<char> breaks(chars.size());
  if (chars.empty()) return breaks;
  set_linebreaks_utf32(reinterpret_cast<const utf32_t*>(chars.data()), chars.size(), "zh", breaks.data());
  for (size_t i = 0; i + 1 < chars.size(); ++i)
    if (breaks[i] == LINEBREAK_ALLOWBREAK && !punctuation_allows_break(chars[i], chars[i + 1]))
      breaks[i] = LINEBREAK_NOBREAK;
  return breaks;
}

}  // namespace

bool punctuation_allows_break(char32_t before, char32_t after) {
  return !is_closing(after) && !is_opening(before);
}

int TextLayout::width() const {
  int widest = 0;
  for (const TextLine& line : lines) widest = std::max(widest, line.offset + line.width);
  return widest + 2 * key.outline;
}

TextLayout lay_out_text(FontLibrary& fonts, const StyledText& text, const FontKey& key, int width) {
  TextLayout out;
  out.fonts = &fonts;
  out.key = key;
  out.ascent = fonts.ascent(key);
  out.line_height = fonts.line_height(key);
  out.styles = text.styles;
  const std::u32string& chars = text.chars;
  const size_t n = chars.size();
  // Empty text has no lines and so height 0, whereas text ending in a newline gets an empty last
  // line.
  if (n == 0) return out;

  // Control characters keep a null glyph and advance 0. The pointers are read again when glyphs
  // are placed, so they must stay valid across the later calls to fonts.glyph.
  std::vector<const GlyphInfo*> glyphs(n);
  std::vector<int> advance(n, 0);
  for (size_t i = 0; i < n; ++i) {
    if (is_control(chars[i])) continue;
    FontKey styled = key;
    if (text.styles[text.style[i]].weight == FontWeight::BOLD) styled.weight = FontWeight::BOLD;
    glyphs[i] = &fonts.glyph(styled, chars[i]);
    advance[i] = glyphs[i]->advance;
  }
  std::vector<char> breaks = break_opportunities(chars);
  // The outline takes room on both sides, and the floor of 1 keeps the limit positive: width 10
  // with outline 6 gives 1, not -2. NO_WRAP must pass through unchanged.
  const int limit = width == NO_WRAP ? NO_WRAP : std::max(1, width - 2 * key.outline);

  // Greedy filling: each line takes what fits, ending at its last break
  // opportunity; a line without one is split where it overflows.
  std::vector<std::pair<size_t, size_t>> ranges;
  size_t start = 0;
  long x = 0;
  long x_at_break = 0;
  bool has_break = false;
  size_t break_at = 0;
  for (size_t i = 0; i < n; ++i) {
    if (chars[i] == U'\n') {
      ranges.emplace_back(start, i);
      start = i + 1, x = 0, has_break = false;
      continue;
    }
    // i > start gives each wrapped line at least one character, so even a glyph wider than the
    // limit ends the loop. Spaces never start a wrap, which lets them hang past the edge. The test
    // repeats because what moves to the new line may still be too wide.
    while (x + advance[i] > limit && i > start && !is_space(chars[i])) {
      if (has_break) {
        ranges.emplace_back(start, break_at + 1);
        start = break_at + 1;
        // x restarts with what followed the break: limit 100, x 90, x_at_break 60 and an advance
        // of 20 leave x at 30, and the glyph then fits at 50.
        x -= x_at_break;
      } else {
        // Keep closing punctuation with the character before it even here.
        size_t cut = i;
        while (cut > start + 1 && is_closing(chars[cut])) --cut;
        ranges.emplace_back(start, cut);
        x = 0;
        for (size_t k = cut; k < i; ++k) x += advance[k];
        start = cut;
      }
      has_break = false;
    }
    x += advance[i];
    if (i + 1 < n && breaks[i] == LINEBREAK_ALLOWBREAK && chars[i + 1] != U'\n') {
      has_break = true, break_at = i, x_at_break = x;
    }
  }
  ranges.emplace_back(start, n);

  out.glyphs.reserve(n);
  int widest = 0;
  for (auto [begin, end] : ranges) {
    TextLine line;
    line.first = uint32_t(out.glyphs.size());
    int pen = 0, inked = 0;
    for (size_t i = begin; i < end; ++i) {
      if (!glyphs[i]) continue;
      out.glyphs.push_back(PlacedGlyph{*glyphs[i], chars[i], pen, text.style[i]});
      pen += advance[i];
      if (!is_space(chars[i])) inked = pen;
    }
    line.count = uint32_t(out.glyphs.size()) - line.first;
    line.width = inked;
    widest = std::max(widest, inked);
    out.lines.push_back(line);
  }
  // Without wrapping there is no line width to centre in, so lines centre on the widest one.
  const int box = width == NO_WRAP ? widest : limit;
  for (size_t l = 0; l < ranges.size(); ++l) {
    // After a trailing newline the last range starts at n, so the flag is read from the final
    // character instead.
    size_t first_char = ranges[l].first < n ? ranges[l].first : n - 1;
    if (text.centered[first_char]) out.lines[l].offset = std::max(0, (box - out.lines[l].width) / 2);
  }
  return out;
}

std::shared_ptr<const TextLayout> ellipsize(std::shared_ptr<const TextLayout> layout, int width,
                                            int max_lines) {
  if (!layout || !layout->fonts || layout->lines.empty()) return layout;
  const size_t keep =
      max_lines > 0 ? std::min(layout->lines.size(), size_t(max_lines)) : layout->lines.size();
  const int room = std::max(0, width - 2 * layout->key.outline);
  bool fits = keep == layout->lines.size();
  for (size_t l = 0; l < keep && fits; ++l) fits = layout->lines[l].offset + layout->lines[l].width <= room;
  if (fits) return layout;

  auto cut = std::make_shared<TextLayout>(*layout);
  cut->lines.resize(keep);
  const uint32_t end_of_kept = keep ? cut->lines.back().first + cut->lines.back().count : 0;
  cut->glyphs.resize(end_of_kept);
  // Every line past the room loses its end; the last kept one also says more was cut.
  for (size_t l = 0; l < keep; ++l) {
    TextLine& line = cut->lines[l];
    const bool last = l + 1 == keep;
    const bool overflows = line.offset + line.width > room;
    if (!overflows && !(last && keep < layout->lines.size())) continue;
    const PlacedGlyph* style_of_end = line.count ? &cut->glyphs[line.first + line.count - 1] : nullptr;
    FontKey styled = cut->key;
    if (style_of_end && cut->styles[style_of_end->style].weight == FontWeight::BOLD)
      styled.weight = FontWeight::BOLD;
    const GlyphInfo& dots = cut->fonts->glyph(styled, U'…');
    // Drop glyphs from the end until the ellipsis fits after the last one left.
    uint32_t count = line.count;
    auto end_x = [&](uint32_t n) {
      if (n == 0) return 0;
      const PlacedGlyph& g = cut->glyphs[line.first + n - 1];
      return g.x + g.glyph.advance;
    };
    // Plain spaces at the end go as well; count may reach 0, leaving the ellipsis alone on the
    // line.
    while (count > 0 && (line.offset + end_x(count) + dots.advance > room ||
                         cut->glyphs[line.first + count - 1].cp == U' '))
      --count;
    // Glyphs after this line move up, then the ellipsis goes in.
    const uint32_t removed = line.count - count;
    cut->glyphs.erase(cut->glyphs.begin() + line.first + count,
                      cut->glyphs.begin() + line.first + line.count);
    // Dropping 3 glyphs and adding the ellipsis moves the later lines' first back by 2 in all.
    for (size_t k = l + 1; k < keep; ++k) cut->lines[k].first -= removed;
    PlacedGlyph ellipsis{dots, U'…', end_x(count), style_of_end ? style_of_end->style : uint16_t(0)};
    cut->glyphs.insert(cut->glyphs.begin() + line.first + count, ellipsis);
    for (size_t k = l + 1; k < keep; ++k) cut->lines[k].first += 1;
    line.count = count + 1;
    line.width = ellipsis.x + dots.advance;
  }
  return cut;
}

std::shared_ptr<const TextLayout> TextEngine::cached(bool rich, std::string_view text, const FontKey& key,
                                                     int width) {
  std::string& slot = scratch_key_;
  slot.clear();
  slot += rich ? 'r' : 'p';
  // Fixed-size fields come before the text, so no two different requests can run together into the
  // same key.
  for (int part : {key.size, key.outline, int(key.weight), width})
    slot.append(reinterpret_cast<const char*>(&part), sizeof part);
  slot.append(text);
  if (auto it = cache_.find(slot); it != cache_.end()) {
    order_.splice(order_.begin(), order_, it->second.place);
    return it->second.layout;
  }
  StyledText styled = rich ? parse_rich_text(text) : plain_text(text);
  auto made = std::make_shared<const TextLayout>(lay_out_text(fonts_, styled, key, width));
  const size_t bytes = sizeof(TextLayout) + made->glyphs.capacity() * sizeof(PlacedGlyph) +
                       made->lines.capacity() * sizeof(TextLine) +
                       made->styles.capacity() * sizeof(TextStyle) + 2 * slot.size();
  auto it = cache_.emplace(slot, Kept{made, bytes, {}}).first;
  // order_ points at the key inside the map's node, which stays put when the map rehashes.
  order_.push_front(&it->first);
  it->second.place = order_.begin();
  cached_bytes_ += bytes;
  // The newest stays, however large.
  while (order_.size() > 1 && (cached_bytes_ > byte_budget_ || cache_.size() > CACHE_LIMIT)) {
    // The list holds pointers to the map's keys, so the node leaves the list before its key is
    // destroyed.
    auto oldest = cache_.find(*order_.back());
    cached_bytes_ -= oldest->second.bytes;
    order_.pop_back();
    cache_.erase(oldest);
  }
  return made;
}

std::shared_ptr<const TextLayout> TextEngine::layout(std::string_view text, const FontKey& key, int width) {
  return cached(false, text, key, width);
}

std::shared_ptr<const TextLayout> TextEngine::layout_rich(std::string_view markup, const FontKey& key,
                                                          int width) {
  return cached(true, markup, key, width);
}

}  // namespace wf::ui
