/*
 * Draws laid-out text in two ways: draw and draw_scaled copy glyph textures to the SDL renderer,
 * while compose blends glyph coverage on the CPU into an ARGB image. Both walk the layout through
 * for_each_glyph, which settles positions, colours and the order of outlines and fills. Each way
 * has its own cache, glyphs_ for textures and coverages_ for alpha bytes, with its own byte
 * budget. call_ goes up once per drawing, composing or warming call and stamps the entries
 * touched, and trim drops those with the oldest stamps first. These calls trim at their end
 * because glyph references are in use until then.
 */
#include "toolkit/text_renderer.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace wf::ui {

namespace {
constexpr uint32_t WHITE = 0xffffff;
// What an entry costs beyond its pixels: the map's node and the entry, roughly.
constexpr size_t ENTRY_BYTES = 64;

SDL_Texture* blended_texture(SDL_Renderer* renderer, SDL_Surface* surface) {
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
  if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  return texture;
}
}  // namespace

TextRenderer::TextRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
  SDL_RendererInfo info{};
  // A null renderer or a failed query counts as not software. On a software renderer glyphs are
  // coloured in advance instead of tinted while copying.
  software_ = renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

TextRenderer::~TextRenderer() {
  // SDL_DestroyRenderer frees its textures, so this must run while the renderer still exists.
  clear();
}

void TextRenderer::clear() {
  for (auto& [slot, glyph] : glyphs_) {
    if (glyph.texture) SDL_DestroyTexture(glyph.texture);
    if (glyph.coverage) SDL_FreeSurface(glyph.coverage);
  }
  glyphs_.clear();
  coverages_.clear();
  glyph_bytes_ = coverage_bytes_ = 0;
}

void TextRenderer::set_budgets(size_t glyph_bytes, size_t coverage_bytes) {
  glyph_budget_ = glyph_bytes;
  coverage_budget_ = coverage_bytes;
  trim();
}

// A 20 by 24 texture counts 64 + 20 * 24 * 4 = 1984 bytes. An entry that also keeps its surface
// adds pitch times height, 1920 more at a pitch of 80.
size_t TextRenderer::bytes_of(const GlyphTexture& glyph) {
  size_t bytes = ENTRY_BYTES;
  if (glyph.texture) bytes += size_t(glyph.w) * size_t(glyph.h) * 4;
  if (glyph.coverage) bytes += size_t(glyph.coverage->pitch) * size_t(glyph.coverage->h);
  return bytes;
}

template <class Map, class Drop>
void TextRenderer::trim(Map& map, size_t& bytes, size_t budget, Drop drop) {
  if (bytes <= budget) return;
  // Down to three quarters, so that a full cache sorts its entries now and then
  // rather than at every new glyph.
  const size_t target = budget - budget / 4;
  // Iterators are gathered first and their entries erased one by one, so erasing an entry must
  // leave the iterators to the others valid.
  std::vector<typename Map::iterator> order;
  order.reserve(map.size());
  for (auto it = map.begin(); it != map.end(); ++it) order.push_back(it);
  std::sort(order.begin(), order.end(),
            [](const auto& a, const auto& b) { return a->second.used < b->second.used; });
  for (auto it : order) {
    if (bytes <= target) break;
    bytes -= it->second.bytes;
    drop(it->second);
    map.erase(it);
  }
}

void TextRenderer::trim() {
  trim(glyphs_, glyph_bytes_, glyph_budget_, [](GlyphTexture& glyph) {
    if (glyph.texture) SDL_DestroyTexture(glyph.texture);
    if (glyph.coverage) SDL_FreeSurface(glyph.coverage);
  });
  trim(coverages_, coverage_bytes_, coverage_budget_, [](Coverage&) {});
}

const TextRenderer::GlyphTexture& TextRenderer::white(TTF_Font* font, int size, int outline, char32_t cp) {
  auto [it, fresh] = glyphs_.try_emplace({font, size, outline, cp, WHITE});
  GlyphTexture& glyph = it->second;
  glyph.used = call_;
  if (!fresh) return glyph;
  ++rasterised_;
  if (SDL_Surface* surface = TTF_RenderGlyph32_Blended(FontLibrary::at_size(font, size, outline), cp,
                                                       SDL_Color{255, 255, 255, 255})) {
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
      // The entry takes over the surface here, as texture() recolours from it later; otherwise it
      // is freed now.
      if (software_)
        glyph.coverage = surface;
      else
        SDL_FreeSurface(surface);
    }
  }
  // Runs for a failed glyph too: it stays cached without a texture, at 64 bytes, and is not
  // rasterised again until it is dropped.
  glyph.bytes = bytes_of(glyph);
  glyph_bytes_ += glyph.bytes;
  return glyph;
}

const TextRenderer::GlyphTexture& TextRenderer::texture(TTF_Font* font, int size, int outline, char32_t cp,
                                                        SDL_Color color, bool* tinted) {
  const GlyphTexture& base = white(font, size, outline, cp);
  const uint32_t rgb = uint32_t(color.r) << 16 | uint32_t(color.g) << 8 | color.b;
  *tinted = !software_ || !base.coverage;
  // A tinted result tells the caller to apply the colour while copying. White text needs no
  // coloured copy of its own, whichever renderer is used.
  if (*tinted || rgb == WHITE) return base;
  if (auto it = glyphs_.find({font, size, outline, cp, rgb}); it != glyphs_.end()) {
    it->second.used = call_;
    return it->second;
  }
  // The same coverage in alpha, the colour in every pixel.
  SDL_Surface* coloured = SDL_DuplicateSurface(base.coverage);
  // No entry has been made yet, so a failed copy falls back to tinting the white texture, and the
  // next request tries again.
  if (!coloured) {
    *tinted = true;
    return base;
  }
  auto it = glyphs_.try_emplace({font, size, outline, cp, rgb}).first;
  const SDL_PixelFormat* format = coloured->format;
  // Only the colour bits are replaced and each pixel keeps its alpha: for r 48, g 46, b 38 an ARGB
  // pixel 0x80ffffff becomes 0x80302e26.
  const uint32_t fill = SDL_MapRGBA(format, color.r, color.g, color.b, 0) & ~format->Amask;
  for (int y = 0; y < coloured->h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(coloured->pixels) + y * coloured->pitch);
    for (int x = 0; x < coloured->w; ++x) row[x] = (row[x] & format->Amask) | fill;
  }
  it->second.texture = blended_texture(renderer_, coloured);
  it->second.w = coloured->w;
  it->second.h = coloured->h;
  it->second.used = call_;
  it->second.bytes = bytes_of(it->second);
  glyph_bytes_ += it->second.bytes;
  SDL_FreeSurface(coloured);
  return it->second;
}

namespace {

// One glyph of a layout where it is drawn at a scale: the surface of `font`'s
// glyph with its top-left at x, y, or (no font) the box of a character no font has.
struct GlyphAt {
  TTF_Font* font = nullptr;
  int size = 0;
  int outline = 0;  // the pixels of outline it draws, or its fill
  char32_t cp = 0;
  int x = 0, y = 0;
  SDL_Rect box{};
  SDL_Color color{};
};

// Outlines first for the whole text, so no outline covers a neighbour's fill.
template <class Visit>
void for_each_glyph(const TextLayout& layout, Vec2 at, float scale, const TextPaint& paint, Visit visit) {
  // Without fonts there is nothing to fetch glyphs at another size from, so the text is drawn
  // unscaled.
  const bool rescaled = scale != 1 && layout.fonts;
  const FontKey key = rescaled ? layout.key.scaled(scale) : layout.key;
  if (!rescaled) scale = 1;
  const int outline = key.outline;
  const int ascent = rescaled ? layout.fonts->ascent(key) : layout.ascent;
  for (int pass = outline > 0 ? 0 : 1; pass < 2; ++pass) {
    for (size_t l = 0; l < layout.lines.size(); ++l) {
      const TextLine& line = layout.lines[l];
      // Rounded from the origin for each line, so errors do not add up: a line height of 21 at
      // scale 1.5 puts lines at 0, 32, 63 and 95, where adding a rounded 32 would reach 96.
      const int top = int(std::lround(at.y + float(l) * float(layout.line_height) * scale));
      for (uint32_t g = line.first; g < line.first + line.count; ++g) {
        const PlacedGlyph& placed = layout.glyphs[g];
        if (placed.cp == U' ' || placed.cp == 0x3000) continue;
        const TextStyle& style = layout.styles[placed.style];
        FontKey styled = key;
        if (style.weight == FontWeight::BOLD) styled.weight = FontWeight::BOLD;
        // A rescaled glyph comes at its new size but stands at its scaled layout position, so
        // lines keep their breaks at any scale.
        const GlyphInfo& info = rescaled ? layout.fonts->glyph(styled, placed.cp) : placed.glyph;
        SDL_Color color = paint.color;
        // A style's own colour still takes its alpha from the paint, so fading the paint's colour
        // fades coloured runs too.
        if (style.has_color)
          color = SDL_Color{uint8_t(style.color >> 16), uint8_t(style.color >> 8), uint8_t(style.color),
                            paint.color.a};
        const int left = int(std::lround(at.x + float(line.offset + placed.x) * scale));
        GlyphAt glyph;
        glyph.cp = placed.cp;
        if (!info.fill) {
          if (pass == 1) {
            // The box rests on the baseline: size 20, ascent 22, advance 20 and no outline give an
            // inset of 2 and a 16 by 16 box from top + 6 to top + 22.
            const int inset = std::max(1, key.size / 10);
            const int advance = int(std::lround(float(placed.glyph.advance) * scale));
            glyph.box = {left + outline + inset, top + outline + ascent - key.size * 4 / 5,
                         advance - 2 * inset, key.size * 4 / 5};
            glyph.color = color;
            visit(glyph);
          }
          continue;
        }
        // The glyph's own surface starts at its left bearing when that is negative.
        const int gx = left + std::min(0, info.min_x);
        if (pass == 0) {
          if (!info.outline) continue;
          glyph.font = info.outline;
          glyph.size = info.size;
          glyph.outline = info.stroke;
          glyph.x = gx;
          glyph.y = top;
          glyph.color = paint.outline_color;
        } else {
          glyph.font = info.fill;
          glyph.size = info.size;
          // Moved in by the outline on both axes, so that the fill sits inside the outlined glyph,
          // which is larger on every side.
          glyph.x = gx + outline;
          glyph.y = top + outline;
          glyph.color = color;
        }
        visit(glyph);
      }
    }
  }
}

}  // namespace

void TextRenderer::draw(const TextLayout& layout, int x, int y, const TextPaint& paint) {
  draw_scaled(layout, {float(x), float(y)}, 1, paint);
}

void TextRenderer::draw_scaled(const TextLayout& layout, Vec2 at, float scale, const TextPaint& paint) {
  ++call_;
  for_each_glyph(layout, at, scale, paint, [&](const GlyphAt& g) {
    if (!g.font) {
      SDL_SetRenderDrawColor(renderer_, g.color.r, g.color.g, g.color.b, g.color.a);
      SDL_RenderDrawRect(renderer_, &g.box);
      return;
    }
    bool tinted = true;
    const GlyphTexture& glyph = texture(g.font, g.size, g.outline, g.cp, g.color, &tinted);
    if (!glyph.texture) return;
    // The colour and alpha set on a texture stay with it, and one texture serves many draws, so
    // both are set before each copy. The plain branch resets a texture that an earlier fallback
    // may have tinted.
    if (tinted)
      SDL_SetTextureColorMod(glyph.texture, g.color.r, g.color.g, g.color.b);
    else
      SDL_SetTextureColorMod(glyph.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(glyph.texture, g.color.a);
    SDL_Rect target{g.x, g.y, glyph.w, glyph.h};
    SDL_RenderCopy(renderer_, glyph.texture, nullptr, &target);
  });
  trim();  // the renderer finishes what it was given before a texture goes
}

const TextRenderer::Coverage& TextRenderer::coverage(TTF_Font* font, int size, int outline, char32_t cp) {
  auto [it, fresh] = coverages_.try_emplace({font, size, outline, cp, 0});
  Coverage& out = it->second;
  out.used = call_;
  if (!fresh) return out;
  ++rasterised_;
  if (SDL_Surface* surface = TTF_RenderGlyph32_Blended(FontLibrary::at_size(font, size, outline), cp,
                                                       SDL_Color{255, 255, 255, 255})) {
    SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? surface
                            : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb) {
      out.w = argb->w;
      out.h = argb->h;
      out.alpha.resize(size_t(out.w) * size_t(out.h));
      for (int y = 0; y < out.h; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < out.w; ++x)
          out.alpha[size_t(y) * size_t(out.w) + size_t(x)] = uint8_t(row[x] >> 24);
      }
      // A converted copy is freed here and the original below, so nothing is freed twice when they
      // are the same surface.
      if (argb != surface) SDL_FreeSurface(argb);
    }
    SDL_FreeSurface(surface);
  }
  out.bytes = ENTRY_BYTES + out.alpha.size();
  coverage_bytes_ += out.bytes;
  return out;
}

// Fills only the coverage cache, so it spares compose the work but not draw. The result counts new
// rasterisations; characters already held are just stamped as used.
size_t TextRenderer::warm(FontLibrary& fonts, const FontKey& key, std::u32string_view chars) {
  const size_t before = rasterised_;
  ++call_;
  for (char32_t cp : chars) {
    if (cp == U' ' || cp == U'\n') continue;
    const GlyphInfo& info = fonts.glyph(key, cp);
    if (info.fill) coverage(info.fill, info.size, 0, cp);
    if (info.outline) coverage(info.outline, info.size, info.stroke, cp);
  }
  trim();
  return rasterised_ - before;
}

std::vector<uint32_t> TextRenderer::compose(const TextLayout& layout, float scale, const TextPaint& paint,
                                            int* box_x, int* box_y, int* box_w, int* box_h) {
  struct Piece {
    const Coverage* coverage;
    GlyphAt at;
  };
  ++call_;
  // Each piece keeps a pointer into coverages_, so nothing may be trimmed before the blending is
  // done.
  std::vector<Piece> pieces;
  pieces.reserve(layout.glyphs.size());
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  auto take = [&](int x, int y, int w, int h) {
    left = std::min(left, x), top = std::min(top, y);
    right = std::max(right, x + w), bottom = std::max(bottom, y + h);
  };
  for_each_glyph(layout, {0, 0}, scale, paint, [&](const GlyphAt& g) {
    if (!g.font) {
      pieces.push_back({nullptr, g});
      take(g.box.x, g.box.y, g.box.w, g.box.h);
      return;
    }
    const Coverage& c = coverage(g.font, g.size, g.outline, g.cp);
    if (c.w <= 0 || c.h <= 0) return;
    pieces.push_back({&c, g});
    take(g.x, g.y, c.w, c.h);
  });
  *box_x = *box_y = *box_w = *box_h = 0;
  // Text of spaces alone ends here, with an empty image and a box of zeros.
  if (pieces.empty() || right <= left || bottom <= top) {
    trim();
    return {};
  }
  const int w = right - left, h = bottom - top;
  // Premultiplied while glyphs go over each other, 8 bits a channel.
  std::vector<uint8_t>& rgba = scratch_;
  rgba.assign(size_t(w) * size_t(h) * 4, 0);
  // x / 255, rounded, exact for every product of two bytes.
  auto div255 = [](int x) { return (x + 128 + ((x + 128) >> 8)) >> 8; };
  auto over = [&](int x, int y, int cover, SDL_Color color) {
    uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
    const int a = div255(cover * color.a);
    const int keep = 255 - a;
    // a and keep add up to 255, so the sum stays within what div255 handles. Coverage 128 with a
    // colour value of 200 at full alpha over an empty pixel stores 100, with alpha 128.
    p[0] = uint8_t(div255(color.r * a + p[0] * keep));
    p[1] = uint8_t(div255(color.g * a + p[1] * keep));
    p[2] = uint8_t(div255(color.b * a + p[2] * keep));
    p[3] = uint8_t(a + div255(p[3] * keep));
  };
  for (const Piece& piece : pieces) {
    if (!piece.coverage) {
      const SDL_Rect& b = piece.at.box;
      for (int x = b.x; x < b.x + b.w; ++x)
        over(x - left, b.y - top, 255, piece.at.color),
            over(x - left, b.y + b.h - 1 - top, 255, piece.at.color);
      // The side columns leave out the corners, which the rows above have drawn; blending them
      // twice would make a translucent box more opaque there.
      for (int y = b.y + 1; y < b.y + b.h - 1; ++y)
        over(b.x - left, y - top, 255, piece.at.color),
            over(b.x + b.w - 1 - left, y - top, 255, piece.at.color);
      continue;
    }
    const Coverage& c = *piece.coverage;
    for (int y = 0; y < c.h; ++y) {
      const uint8_t* row = &c.alpha[size_t(y) * size_t(c.w)];
      for (int x = 0; x < c.w; ++x)
        if (row[x]) over(piece.at.x - left + x, piece.at.y - top + y, row[x], piece.at.color);
    }
  }
  // Back to straight alpha, dividing by alpha through a table of its inverses.
  static const auto inverse = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t a = 1; a < 256; ++a) table[a] = (255u << 16) / a;
    return table;
  }();
  std::vector<uint32_t> argb(size_t(w) * size_t(h), 0);
  for (size_t i = 0; i < argb.size(); ++i) {
    const uint8_t* p = &rgba[i * 4];
    if (!p[3]) continue;
    const uint32_t k = inverse[p[3]];
    // The stored 100 at alpha 128 has k = 130560 and comes back as 199, one off the original 200
    // through rounding. The cap keeps a channel from spilling into the next one, and even 255 *
    // 16711680 + 32768 fits in 32 bits.
    auto straight = [&](uint8_t v) { return std::min(255u, (v * k + 32768) >> 16); };
    argb[i] = uint32_t(p[3]) << 24 | straight(p[0]) << 16 | straight(p[1]) << 8 | straight(p[2]);
  }
  *box_x = left, *box_y = top, *box_w = w, *box_h = h;
  trim();
  return argb;
}

}  // namespace wf::ui
