// Draws laid-out text onto an SDL renderer from a cache of glyph textures: each
// glyph of each font is rasterised once, in white, and tinted when drawn, so a
// page drawn again costs texture copies only. The software renderer blends a
// tinted copy several times slower than a plain one, so there each glyph keeps a
// texture per colour, recoloured from its one rasterisation. Both caches are
// bounded in bytes, least recently used first. Glyphs are keyed by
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

  // Bytes of glyph textures (with their copies on software) and of the
  // coverages text is composed from. Past its budget a cache lets go of what
  // was used least recently until a quarter is free again; what one call
  // draws or composes stays until it returns.
  static constexpr size_t GLYPH_BUDGET = size_t(4) << 20;
  static constexpr size_t COVERAGE_BUDGET = size_t(6) << 20;

  size_t rasterised() const { return rasterised_; }
  size_t cached_glyphs() const { return glyphs_.size(); }
  size_t cached_coverages() const { return coverages_.size(); }
  size_t bytes() const { return glyph_bytes_ + coverage_bytes_; }
  size_t glyph_bytes() const { return glyph_bytes_; }
  size_t coverage_bytes() const { return coverage_bytes_; }
  void set_budgets(size_t glyph_bytes, size_t coverage_bytes);
  size_t glyph_budget() const { return glyph_budget_; }
  size_t coverage_budget() const { return coverage_budget_; }
  void clear();

 private:
  struct GlyphTexture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    SDL_Surface* coverage = nullptr;  // the white rasterisation, kept to recolour on software
    size_t bytes = 0;
    uint64_t used = 0;  // the call that last drew it
  };
  // The glyph's texture, white or (on software) already in `color`; tinted when
  // `tinted` comes back true.
  const GlyphTexture& texture(TTF_Font* font, int size, int outline, char32_t cp, SDL_Color color,
                              bool* tinted);
  const GlyphTexture& white(TTF_Font* font, int size, int outline, char32_t cp);
  struct Coverage {
    std::vector<uint8_t> alpha;
    int w = 0, h = 0;
    size_t bytes = 0;
    uint64_t used = 0;
  };
  const Coverage& coverage(TTF_Font* font, int size, int outline, char32_t cp);

  // A font of the library draws at every size and outline: both are part of the slot.
  struct Slot {
    TTF_Font* font;
    int size;
    int outline;
    char32_t cp;
    uint32_t rgb;  // 0xffffff for the white texture
    bool operator==(const Slot&) const = default;
  };
  struct SlotHash {
    size_t operator()(const Slot& slot) const {
      return (((std::hash<const void*>()(slot.font) * 31 + size_t(slot.size)) * 31 + size_t(slot.outline)) *
                  31 +
              slot.cp) *
                 0x9E3779B1u +
             slot.rgb;
    }
  };
  // The end of a drawing call: each cache back within its budget.
  void trim();
  template <class Map, class Drop>
  static void trim(Map& map, size_t& bytes, size_t budget, Drop drop);
  // A glyph texture's bytes as it stands.
  static size_t bytes_of(const GlyphTexture& glyph);

  SDL_Renderer* renderer_;
  bool software_ = false;
  std::unordered_map<Slot, GlyphTexture, SlotHash> glyphs_;
  std::unordered_map<Slot, Coverage, SlotHash> coverages_;
  std::vector<uint8_t> scratch_;  // compose's premultiplied picture
  size_t rasterised_ = 0;
  uint64_t call_ = 0;
  size_t glyph_bytes_ = 0;
  size_t coverage_bytes_ = 0;
  size_t glyph_budget_ = GLYPH_BUDGET;
  size_t coverage_budget_ = COVERAGE_BUDGET;
};

}  // namespace wf::ui
