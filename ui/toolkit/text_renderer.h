// Draws laid-out text onto an SDL renderer from a cache of glyph textures: each
// glyph of each font is rasterised once, in white, and tinted when drawn, so a
// page drawn again costs texture copies only. The software renderer blends a
// tinted copy several times slower than a plain one, so there each glyph keeps a
// texture per colour, recoloured from its one rasterisation. Glyphs are keyed by
// font, so the renderer lives no longer than the FontLibrary of the layouts it
// draws.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "toolkit/geometry.h"
#include "toolkit/text_layout.h"

namespace wf::ui {

struct TextPaint {
  SDL_Color color{255, 255, 255, 255};  // for characters whose style has none
  SDL_Color outline_color{0, 0, 0, 255};
};

class TextRenderer {
 public:
  explicit TextRenderer(SDL_Renderer* renderer);
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // Draws with the layout's top-left corner (outline included) at x, y.
  void draw(const TextLayout& layout, int x, int y, const TextPaint& paint = {});
  // The same `scale` times larger, each glyph rasterised at the scaled font size
  // so it stays crisp; positions are the layout's, scaled.
  void draw_scaled(const TextLayout& layout, Vec2 at, float scale, const TextPaint& paint = {});

  // The text's pixels at `scale` as one picture: ARGB8888 with straight alpha,
  // of `box` relative to the layout's top-left corner. Drawn as one texture, a
  // page costs one copy instead of one per glyph.
  std::vector<uint32_t> compose(const TextLayout& layout, float scale, const TextPaint& paint, int* box_x,
                                int* box_y, int* box_w, int* box_h);

  // Rasterises the glyphs of `chars` at `key` ahead of their first use (for
  // composing); returns how many were new.
  size_t warm(FontLibrary& fonts, const FontKey& key, std::u32string_view chars);

  static constexpr size_t MAX_COLOURED = 4096;  // software only: coloured copies kept
  static constexpr size_t MAX_GLYPHS = 16384;   // glyph textures of all sizes, before a fresh start
  static constexpr size_t MAX_COVERAGES = 16384;
  // The same bounds in bytes: glyphs at a large size weigh a hundred times more.
  static constexpr size_t COLOURED_BYTES = size_t(4) << 20;
  static constexpr size_t GLYPH_BYTES = size_t(8) << 20;  // white textures and their rasterisations
  static constexpr size_t COVERAGE_BYTES = size_t(4) << 20;

  size_t rasterised() const { return rasterised_; }
  size_t cached_glyphs() const { return glyphs_.size(); }
  size_t cached_coverages() const { return coverages_.size(); }
  size_t bytes() const { return glyph_bytes_ + coloured_bytes_ + coverage_bytes_; }
  void clear();

 private:
  struct GlyphTexture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    SDL_Surface* coverage = nullptr;  // the white rasterisation, kept to recolour on software
  };
  // The glyph's texture, white or (on software) already in `color`; tinted when
  // `tinted` comes back true.
  const GlyphTexture& texture(TTF_Font* font, int size, char32_t cp, SDL_Color color, bool* tinted);
  const GlyphTexture& white(TTF_Font* font, int size, char32_t cp);
  void drop_coloured();
  struct Coverage {
    std::vector<uint8_t> alpha;
    int w = 0, h = 0;
  };
  const Coverage& coverage(TTF_Font* font, int size, char32_t cp);
  void bound_coverages();

  // A font of the library draws at every size: the size is part of the slot.
  struct Slot {
    TTF_Font* font;
    int size;
    char32_t cp;
    uint32_t rgb;  // 0xffffff for the white texture
    bool operator==(const Slot&) const = default;
  };
  struct SlotHash {
    size_t operator()(const Slot& slot) const {
      return ((std::hash<const void*>()(slot.font) * 31 + size_t(slot.size)) * 31 + slot.cp) * 0x9E3779B1u +
             slot.rgb;
    }
  };
  SDL_Renderer* renderer_;
  bool software_ = false;
  std::unordered_map<Slot, GlyphTexture, SlotHash> glyphs_;
  std::unordered_map<Slot, Coverage, SlotHash> coverages_;
  std::vector<uint8_t> scratch_;  // compose's premultiplied picture
  size_t rasterised_ = 0;
  size_t coloured_ = 0;
  size_t glyph_bytes_ = 0, coloured_bytes_ = 0, coverage_bytes_ = 0;
};

}  // namespace wf::ui
