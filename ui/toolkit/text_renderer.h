// Draws laid-out text onto an SDL renderer from a cache of glyph textures: each
// glyph of each font is rasterised once, in white, and tinted when drawn, so a
// page drawn again costs texture copies only. Glyphs are keyed by font, so the
// renderer lives no longer than the FontLibrary of the layouts it draws.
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
  explicit TextRenderer(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // Draws with the layout's top-left corner (outline included) at x, y.
  void draw(const TextLayout& layout, int x, int y, const TextPaint& paint = {});

  size_t rasterised() const { return rasterised_; }
  size_t cached_glyphs() const { return glyphs_.size(); }
  void clear();

 private:
  struct GlyphTexture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
  };
  const GlyphTexture& texture(TTF_Font* font, char32_t cp);

  struct SlotHash {
    size_t operator()(const std::pair<TTF_Font*, char32_t>& slot) const {
      return std::hash<const void*>()(slot.first) * 31 + slot.second;
    }
  };
  SDL_Renderer* renderer_;
  std::unordered_map<std::pair<TTF_Font*, char32_t>, GlyphTexture, SlotHash> glyphs_;
  size_t rasterised_ = 0;
};

}  // namespace wf::ui
