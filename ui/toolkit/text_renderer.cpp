#include "toolkit/text_renderer.h"

#include <SDL_ttf.h>

namespace wf::ui {

namespace {
constexpr uint32_t WHITE = 0xffffff;

SDL_Texture* blended_texture(SDL_Renderer* renderer, SDL_Surface* surface) {
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
  if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  return texture;
}
}  // namespace

TextRenderer::TextRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
  SDL_RendererInfo info{};
  software_ = renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

TextRenderer::~TextRenderer() {
  clear();
}

void TextRenderer::clear() {
  for (auto& [slot, glyph] : glyphs_) {
    if (glyph.texture) SDL_DestroyTexture(glyph.texture);
    if (glyph.coverage) SDL_FreeSurface(glyph.coverage);
  }
  glyphs_.clear();
  coloured_ = 0;
}

void TextRenderer::drop_coloured() {
  for (auto it = glyphs_.begin(); it != glyphs_.end();) {
    if (it->first.rgb == WHITE) {
      ++it;
      continue;
    }
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    it = glyphs_.erase(it);
  }
  coloured_ = 0;
}

const TextRenderer::GlyphTexture& TextRenderer::white(TTF_Font* font, char32_t cp) {
  auto [it, fresh] = glyphs_.try_emplace({font, cp, WHITE});
  if (!fresh) return it->second;
  ++rasterised_;
  GlyphTexture& glyph = it->second;
  if (SDL_Surface* surface = TTF_RenderGlyph32_Blended(font, cp, SDL_Color{255, 255, 255, 255})) {
    // Recolouring below assumes the blended glyph's 32-bit layout.
    if (surface->format->BytesPerPixel != 4) {
      SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(surface);
      surface = converted;
    }
    if (surface) {
      glyph.texture = blended_texture(renderer_, surface);
      glyph.w = surface->w;
      glyph.h = surface->h;
      if (software_)
        glyph.coverage = surface;
      else
        SDL_FreeSurface(surface);
    }
  }
  return glyph;
}

const TextRenderer::GlyphTexture& TextRenderer::texture(TTF_Font* font, char32_t cp, SDL_Color color,
                                                        bool* tinted) {
  const GlyphTexture& base = white(font, cp);
  const uint32_t rgb = uint32_t(color.r) << 16 | uint32_t(color.g) << 8 | color.b;
  *tinted = !software_ || !base.coverage;
  if (*tinted || rgb == WHITE) return base;
  if (auto it = glyphs_.find({font, cp, rgb}); it != glyphs_.end()) return it->second;
  // A colour that changes every frame would add glyphs without end; past the
  // bound the coloured copies go, the rasterisations stay.
  if (coloured_ >= MAX_COLOURED) drop_coloured();
  auto it = glyphs_.try_emplace({font, cp, rgb}).first;
  ++coloured_;
  // The same coverage in alpha, the colour in every pixel.
  SDL_Surface* coloured = SDL_DuplicateSurface(base.coverage);
  if (!coloured) {
    glyphs_.erase(it);
    --coloured_;
    *tinted = true;
    return base;
  }
  const SDL_PixelFormat* format = coloured->format;
  const uint32_t fill = SDL_MapRGBA(format, color.r, color.g, color.b, 0) & ~format->Amask;
  for (int y = 0; y < coloured->h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(coloured->pixels) + y * coloured->pitch);
    for (int x = 0; x < coloured->w; ++x) row[x] = (row[x] & format->Amask) | fill;
  }
  it->second.texture = blended_texture(renderer_, coloured);
  it->second.w = coloured->w;
  it->second.h = coloured->h;
  SDL_FreeSurface(coloured);
  return it->second;
}

void TextRenderer::draw(const TextLayout& layout, int x, int y, const TextPaint& paint) {
  const int outline = layout.key.outline;
  auto copy = [&](TTF_Font* font, char32_t cp, int gx, int gy, SDL_Color color) {
    bool tinted = true;
    const GlyphTexture& glyph = texture(font, cp, color, &tinted);
    if (!glyph.texture) return;
    if (tinted)
      SDL_SetTextureColorMod(glyph.texture, color.r, color.g, color.b);
    else
      SDL_SetTextureColorMod(glyph.texture, 255, 255, 255);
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
          if (placed.glyph.outline) copy(placed.glyph.outline, placed.cp, gx, top, paint.outline_color);
        } else {
          copy(placed.glyph.fill, placed.cp, gx + outline, top + outline, color);
        }
      }
    }
  }
}

}  // namespace wf::ui
