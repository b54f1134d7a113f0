// Text laid out into lines at a width: glyph positions, line widths and heights.
// Lines break where Unicode line breaking allows (between Chinese characters,
// after spaces), never before closing nor after opening punctuation; a word wider
// than the line is split; explicit newlines stay. Trailing spaces hang past the
// width. `TextEngine` caches layouts, so a page shown every frame is laid out once.
#pragma once

#include <climits>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "toolkit/font_library.h"
#include "toolkit/text_rich.h"

namespace wf::ui {

constexpr int NO_WRAP = INT_MAX;

struct PlacedGlyph {
  GlyphInfo glyph;
  char32_t cp = 0;
  int x = 0;  // from the line's left edge
  uint16_t style = 0;
};

struct TextLine {
  uint32_t first = 0;  // into glyphs
  uint32_t count = 0;
  int width = 0;   // without trailing spaces
  int offset = 0;  // from the layout's left edge (centring)
};

// Holds the library's fonts by pointer: a layout lives no longer than its FontLibrary.
struct TextLayout {
  FontLibrary* fonts = nullptr;  // for drawing the same text at another scale
  FontKey key;
  int ascent = 0;
  int line_height = 0;
  std::vector<TextStyle> styles;
  std::vector<PlacedGlyph> glyphs;  // newlines and control characters are not placed
  std::vector<TextLine> lines;

  // The widest line, with the outline on both sides.
  int width() const;
  int height() const { return int(lines.size()) * line_height; }
};

// Lays out without caching; `width` is the line width (NO_WRAP for one line per paragraph).
// A bold key makes all of the text bold; otherwise the text's styles say.
TextLayout lay_out_text(FontLibrary& fonts, const StyledText& text, const FontKey& key, int width);

// The layout cut to at most `max_lines` lines (0: all) of at most `width` pixels,
// the last kept line ending in "…" where anything was cut. The same layout
// comes back when nothing needs cutting.
std::shared_ptr<const TextLayout> ellipsize(std::shared_ptr<const TextLayout> layout, int width,
                                            int max_lines);

// Layouts are kept by text, key and width, at most LAYOUT_BYTES of them (and
// CACHE_LIMIT), the least recently asked for going first; a control holds its
// own layout, so one let go here is laid out again only when asked for again.
class TextEngine {
 public:
  static constexpr size_t CACHE_LIMIT = 2048;
  static constexpr size_t LAYOUT_BYTES = size_t(4) << 20;
  explicit TextEngine(FontLibrary& fonts, size_t byte_budget = LAYOUT_BYTES)
      : fonts_(fonts), byte_budget_(byte_budget) {}

  std::shared_ptr<const TextLayout> layout(std::string_view text, const FontKey& key, int width = NO_WRAP);
  std::shared_ptr<const TextLayout> layout_rich(std::string_view markup, const FontKey& key, int width);

  int line_width(std::string_view text, const FontKey& key) { return layout(text, key)->width(); }
  int wrapped_height(std::string_view text, const FontKey& key, int width) {
    return layout(text, key, width)->height();
  }
  int rich_content_height(std::string_view markup, const FontKey& key, int width) {
    return layout_rich(markup, key, width)->height();
  }
  int ascent(const FontKey& key) { return fonts_.ascent(key); }
  int line_height(const FontKey& key) { return fonts_.line_height(key); }

  FontLibrary& fonts() { return fonts_; }
  void clear_cache() {
    cache_.clear();
    order_.clear();
    cached_bytes_ = 0;
  }
  size_t cached_layouts() const { return cache_.size(); }
  size_t cached_bytes() const { return cached_bytes_; }

 private:
  std::shared_ptr<const TextLayout> cached(bool rich, std::string_view text, const FontKey& key, int width);

  struct Kept {
    std::shared_ptr<const TextLayout> layout;
    size_t bytes = 0;
    std::list<const std::string*>::iterator place;  // in order_
  };
  FontLibrary& fonts_;
  size_t byte_budget_;
  std::unordered_map<std::string, Kept> cache_;
  std::list<const std::string*> order_;  // the keys of cache_, most recently asked for first
  size_t cached_bytes_ = 0;
  std::string scratch_key_;
};

}  // namespace wf::ui
