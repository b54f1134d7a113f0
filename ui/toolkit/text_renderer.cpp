#include "toolkit/text_renderer.h"

#include <SDL_ttf.h>

namespace wf::ui {

TextRenderer::~TextRenderer() {
  clear();
}

void TextRenderer::clear() {
  for (auto& [slot, glyph] : glyphs_)
    if (glyph.texture) SDL_DestroyTexture(glyph.texture);
  glyphs_.clear();
}

const TextRenderer::GlyphTexture& TextRenderer::texture(TTF_Font* font, char32_t cp) {
  auto [it, fresh] = glyphs_.try_emplace({font, cp});
  if (!fresh) return it->second;
  ++rasterised_;
  if (SDL_Surface* surface = TTF_RenderGlyph32_Blended(font, cp, SDL_Color{255, 255, 255, 255})) {
    it->second.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    it->second.w = surface->w;
    it->second.h = surface->h;
    SDL_FreeSurface(surface);
    if (it->second.texture) SDL_SetTextureBlendMode(it->second.texture, SDL_BLENDMODE_BLEND);
  }
  return it->second;
}

void TextRenderer::draw(const TextLayout& layout, int x, int y, const TextPaint& paint) {
  const int outline = layout.key.outline;
  auto copy = [&](const GlyphTexture& glyph, int gx, int gy, SDL_Color color) {
    if (!glyph.texture) return;
    SDL_SetTextureColorMod(glyph.texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(glyph.texture, color.a);
    SDL_Rect target{gx, gy, glyph.w, glyph.h};
    SDL_RenderCopy(renderer_, glyph.texture, nullptr, &target);
  };
  // Outlines first, for the whole text, so no outline covers a neighbour's fill.
  for (int pass = outline > 0 ? 0 : 1; pass < 2; ++pass) {
    for (size_t l = 0; l < layout.lines.size(); ++l) {
      const TextLine& line = layout.lines[l];
      const int top = y + int(l) * layout.line_height;
      const int left = x + line.offset;
      for (uint32_t g = line.first; g < line.first + line.count; ++g) {
        const PlacedGlyph& placed = layout.glyphs[g];
        if (placed.cp == U' ' || placed.cp == 0x3000) continue;
        const TextStyle& style = layout.styles[placed.style];
        SDL_Color color = paint.color;
        if (style.has_color)
          color = SDL_Color{uint8_t(style.color >> 16), uint8_t(style.color >> 8), uint8_t(style.color),
                            paint.color.a};
        // The glyph's own surface starts at its left bearing when that is negative.
        const int gx = left + placed.x + std::min(0, placed.glyph.min_x);
        if (!placed.glyph.fill) {
          if (pass == 1) {
            SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
            const int inset = std::max(1, layout.key.size / 10);
            SDL_Rect box{left + placed.x + outline + inset,
                         top + outline + layout.ascent - layout.key.size * 4 / 5,
                         placed.glyph.advance - 2 * inset, layout.key.size * 4 / 5};
            SDL_RenderDrawRect(renderer_, &box);
          }
        } else if (pass == 0) {
          if (placed.glyph.outline)
            copy(texture(placed.glyph.outline, placed.cp), gx, top, paint.outline_color);
        } else {
          copy(texture(placed.glyph.fill, placed.cp), gx + outline, top + outline, color);
        }
      }
    }
  }
}

}  // namespace wf::ui
