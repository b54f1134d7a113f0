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
#include <unordered_map>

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

  static constexpr size_t MAX_COLOURED = 4096;  // software only: coloured copies kept

  size_t rasterised() const { return rasterised_; }
  size_t cached_glyphs() const { return glyphs_.size(); }
  void clear();

 private:
  struct GlyphTexture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    SDL_Surface* coverage = nullptr;  // the white rasterisation, kept to recolour on software
  };
  // The glyph's texture, white or (on software) already in `color`; tinted when
  // `tinted` comes back true.
  const GlyphTexture& texture(TTF_Font* font, char32_t cp, SDL_Color color, bool* tinted);
  const GlyphTexture& white(TTF_Font* font, char32_t cp);
  void drop_coloured();

  struct Slot {
    TTF_Font* font;
    char32_t cp;
    uint32_t rgb;  // 0xffffff for the white texture
    bool operator==(const Slot&) const = default;
  };
  struct SlotHash {
    size_t operator()(const Slot& slot) const {
      return (std::hash<const void*>()(slot.font) * 31 + slot.cp) * 0x9E3779B1u + slot.rgb;
    }
  };
  SDL_Renderer* renderer_;
  bool software_ = false;
  std::unordered_map<Slot, GlyphTexture, SlotHash> glyphs_;
  size_t rasterised_ = 0;
  size_t coloured_ = 0;
};

}  // namespace wf::ui
