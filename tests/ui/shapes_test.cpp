#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <tuple>
#include <vector>

#include "headless.h"
#include "toolkit/coverage_raster.h"
#include "toolkit/draw_caches.h"
#include "toolkit/painter.h"
#include "toolkit/picture_effects.h"
#include "toolkit/vector_picture.h"

namespace wf::ui {
namespace {

constexpr float PI = std::numbers::pi_v<float>;

float covered(CoverageRaster& raster) {
  const std::vector<float>& c = raster.resolve();
  return std::accumulate(c.begin(), c.end(), 0.f);
}

TEST(CoverageRasterShapes, CoverageAddsUpToTheAreaWithSoftEdges) {
  CoverageRaster raster;
  struct Case {
    const char* what;
    std::vector<std::vector<Vec2>> fills, holes;
    float area;
  };
  const Vec2 c{50.3f, 49.7f};
  const std::vector<Case> cases = {
      {"circle", {paths::circle(c, 30, 0.1f)}, {}, PI * 900},
      {"ring", {paths::circle(c, 30, 0.1f)}, {paths::circle(c, 20, 0.1f)}, PI * (900 - 400)},
      {"quarter", {paths::ring_sector(c, 0, 30, 0, PI / 2, 0.1f)}, {}, PI * 900 / 4},
      {"slanted quad", {{{10.5f, 10}, {60, 20.25f}, {55, 70}, {5, 60}}}, {}, 0},
      // Two overlapping squares wound alike count once where they overlap.
      {"overlap",
       {{{10, 10}, {30, 10}, {30, 30}, {10, 30}}, {{20, 10}, {40, 10}, {40, 30}, {20, 30}}},
       {},
       600},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    raster.reset(100, 100);
    for (const auto& p : k.fills) raster.add_polygon(p);
    for (const auto& p : k.holes) raster.add_polygon(p, true);
    float area = k.area;
    if (area == 0) {  // the shoelace area of the single polygon
      const auto& p = k.fills[0];
      for (size_t i = 0; i < p.size(); ++i)
        area += (p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y) / 2;
    }
    EXPECT_NEAR(covered(raster), std::abs(area), std::abs(area) * 0.002f);
  }
  // A circle's rim is graded, not a staircase of full and empty pixels.
  raster.reset(100, 100);
  raster.add_polygon(paths::circle(c, 30, 0.1f));
  const std::vector<float>& cov = raster.resolve();
  const int partial =
      int(std::count_if(cov.begin(), cov.end(), [](float v) { return v > 0.05f && v < 0.95f; }));
  EXPECT_GT(partial, int(2 * PI * 30 * 0.8));
  // Points outside the raster are clamped to its edges, not written past them.
  raster.reset(20, 20);
  raster.add_polygon(paths::circle({10, 10}, 40, 0.5f));
  EXPECT_NEAR(covered(raster), 400, 0.5f);
}

TEST(CoverageRasterShapes, ThinSlantedStrokesKeepTheirWeightAlongTheirLength) {
  CoverageRaster raster;
  for (float width : {1.f, 2.f}) {
    SCOPED_TRACE(width);
    raster.reset(420, 60);
    const Vec2 points[] = {{10, 10.3f}, {410, 47.9f}};
    for (const auto& p : paths::stroke(points, width, false, 0.1f)) raster.add_polygon(p);
    const std::vector<float>& cov = raster.resolve();
    // Each column through the middle carries the stroke's weight: no gaps, no dashes.
    const float expected = width * std::sqrt(1 + std::pow(37.6f / 400, 2.f));
    for (int x = 20; x < 400; ++x) {
      float column = 0;
      for (int y = 0; y < 60; ++y) column += cov[size_t(y) * 420 + size_t(x)];
      ASSERT_NEAR(column, expected, 0.02f) << x;
    }
  }
}

TEST(VectorPictures, RasteriseAtTheirScaleAndKeyByWhatTheyDraw) {
  VectorPicture wheel;
  const Color colours[] = {palette::QUALITY_R, palette::QUALITY_SR, palette::QUALITY_SSR,
                           palette::QUALITY_UR};
  for (int i = 0; i < 4; ++i)
    wheel.ring_sector({100, 100}, 40, 90, float(i) * PI / 2, float(i + 1) * PI / 2, colours[i]);
  VectorPicture same = wheel, other = wheel;
  other.circle({100, 100}, 10, palette::INK);
  EXPECT_EQ(wheel.key(), same.key());
  EXPECT_NE(wheel.key(), other.key());
  EXPECT_EQ(wheel.bounds(), (Rect{10, 10, 180, 180}));

  PixelBox box;
  std::vector<uint32_t> px = wheel.rasterise({{0, 0}, 2.4f}, {0, 0, 10000, 10000}, &box);
  EXPECT_NEAR(box.w, 180 * 2.4, 3);
  auto at = [&](float x, float y) {
    return px[size_t(int(y * 2.4f) - box.y) * size_t(box.w) + size_t(int(x * 2.4f) - box.x)];
  };
  EXPECT_EQ(at(165, 100) >> 24, 255u);  // in the ring
  EXPECT_EQ(at(165, 100) & 0xffffff, 0x524935u);
  EXPECT_EQ(at(100, 100) >> 24, 0u);             // in its hole
  EXPECT_EQ(at(100, 35) & 0xffffff, 0x997135u);  // the last quarter, at twelve o'clock
  // A half-covered cooldown shade: the left half of its square, clockwise from twelve.
  VectorPicture shade;
  shade.radial_sweep({0, 0, 100, 100}, 0.5f, Color{0, 0, 0, 200});
  px = shade.rasterise({}, {0, 0, 1000, 1000}, &box);
  auto alpha = [&](int x, int y) { return px[size_t(y - box.y) * size_t(box.w) + size_t(x - box.x)] >> 24; };
  EXPECT_EQ(alpha(75, 50), 200u);
  EXPECT_EQ(alpha(25, 50), 0u);
}

// A lone shape is written straight to the output: pixel for pixel what the
// general path makes of it beside a second shape that covers nothing (a
// polygon of no area: a transparent one would not be kept at all).
TEST(VectorPictures, ALoneShapeRasterisesAsItDoesAmongOthers) {
  struct Case {
    const char* what;
    void (*draw)(VectorPicture&);
  };
  const Case cases[] = {
      {"translucent rounded panel",
       [](VectorPicture& p) { p.rect({3.3f, 4.6f, 150, 90}, Color{236, 226, 200, 230}, 12, 0); }},
      {"ring with its hole", [](VectorPicture& p) { p.ring({60, 60}, 20, 45.5f, Color{82, 73, 53, 255}); }},
      {"thin slanted stroke",
       [](VectorPicture& p) { p.line({5, 7}, {140, 61}, 1.3f, Color{20, 20, 20, 180}); }},
      {"cut-corner outline",
       [](VectorPicture& p) { p.rect_outline({2, 2, 120, 70}, Color{153, 113, 53, 255}, 3, 0, 9); }},
      {"cooldown sweep", [](VectorPicture& p) { p.radial_sweep({0, 0, 80, 80}, 0.37f, Color{0, 0, 0, 200}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VectorPicture lone, among;
    c.draw(lone);
    c.draw(among);
    const Rect bounds = lone.bounds();
    const Vec2 mid{bounds.x + bounds.w / 2, bounds.y + bounds.h / 2};
    const Vec2 flat[] = {mid, {mid.x + 1, mid.y}, {mid.x + 2, mid.y}};
    among.polygon(flat, palette::INK);
    ASSERT_EQ(among.bounds(), bounds);
    for (const Transform2& transform : {Transform2{{0, 0}, 1}, Transform2{{0.375f, 0.5f}, 2.4f}}) {
      PixelBox lone_box, among_box;
      const std::vector<uint32_t> expected = among.rasterise(transform, {0, 0, 10000, 10000}, &among_box);
      const std::vector<uint32_t> actual = lone.rasterise(transform, {0, 0, 10000, 10000}, &lone_box);
      EXPECT_EQ(std::tie(lone_box.x, lone_box.y, lone_box.w, lone_box.h),
                std::tie(among_box.x, among_box.y, among_box.w, among_box.h));
      ASSERT_EQ(actual.size(), expected.size());
      EXPECT_TRUE(actual == expected);
      EXPECT_GT(std::count_if(actual.begin(), actual.end(), [](uint32_t px) { return px >> 24 != 0; }), 0);
    }
  }
}

TEST(PictureEffects, ShadeInkFlashBurnAndResample) {
  picture::Pixels p{{0xff804020, 0x80ff0000, 0x00000000, 0xff00ff00}, 2, 2};
  picture::Pixels grey = p;
  picture::greyscale(grey);
  for (uint32_t px : grey.argb) EXPECT_TRUE((px >> 16 & 255) == (px & 255) && (px >> 8 & 255) == (px & 255));
  EXPECT_EQ(grey.argb[1] >> 24, 0x80u);  // alpha kept
  picture::Pixels inked = p;
  picture::ink(inked, palette::INK);
  EXPECT_EQ(inked.argb[0], 0xff2b2418u);
  EXPECT_EQ(inked.argb[2], 0u);  // clear stays clear
  picture::Pixels flashed = p;
  picture::flash(flashed, Color{255, 255, 255, 255}, 1);
  EXPECT_EQ(flashed.argb[3], 0xffffffffu);

  // Burning: untouched at 0, partly gone half-way, all gone at the end.
  picture::Pixels big{std::vector<uint32_t>(64 * 64, 0xff998877), 64, 64};
  const std::vector<uint8_t> noise = picture::burn_noise(64, 64);
  auto clear_count = [](const picture::Pixels& q) {
    return std::count_if(q.argb.begin(), q.argb.end(), [](uint32_t v) { return (v >> 24) == 0; });
  };
  for (float progress : {0.f, 0.5f, 1.2f}) {
    picture::Pixels b = big;
    picture::burn(b, noise, progress);
    const auto gone = clear_count(b);
    if (progress == 0) {
      EXPECT_EQ(b.argb, big.argb);
    } else if (progress == 0.5f) {
      EXPECT_TRUE(gone > 0 && gone < 64 * 64);
    } else {
      EXPECT_EQ(gone, 64 * 64);
    }
    const picture::Pixels cover = picture::burn_cover(64, 64, noise, progress, Color{20, 16, 12, 230});
    const auto open = clear_count(cover);
    if (progress == 0) {
      EXPECT_EQ(open, 64 * 64);  // the screen under it stays visible
    } else if (progress == 1.2f) {
      EXPECT_EQ(open, 0);
    }
  }
  // The bottom burns first: fire climbs.
  picture::Pixels half = big;
  picture::burn(half, noise, 0.45f);
  auto gone_in_rows = [&](int from, int to) {
    return std::count_if(half.argb.begin() + from * 64, half.argb.begin() + to * 64,
                         [](uint32_t v) { return v == 0; });
  };
  EXPECT_GT(gone_in_rows(48, 64), gone_in_rows(0, 16));

  // Averaging down: clear pixels lend no colour.
  const std::vector<uint32_t> checker = {0xffff0000, 0x00000000, 0x00000000, 0xffff0000};
  picture::Pixels one = picture::resample(checker, 2, 2, 0, 0, 2, 2, 1, 1);
  EXPECT_EQ(one.argb[0], 0x80ff0000u);
}

TEST(PainterFastPaths, AVeilBlendsLikeAFilledRectangleBurnsCoverAndPicturesAreKept) {
  testing::HeadlessWindow w(400, 200);
  SDL_Renderer* renderer = w.renderer();
  SDL_Texture* target =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, 400, 200);
  SDL_SetRenderTarget(renderer, target);
  SDL_SetRenderDrawColor(renderer, 200, 180, 150, 255);
  SDL_RenderClear(renderer);
  DrawCaches caches(renderer);
  Painter fast(caches), plain(renderer);
  const Color veil{16, 14, 10, 150};
  fast.fill_rect({0, 0, 200, 200}, veil);
  plain.fill_rect({200, 0, 200, 200}, veil);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 400, 200, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch);
  const auto* row = static_cast<const uint8_t*>(s->pixels) + 100 * s->pitch;
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(row[4 * 50 + c], row[4 * 250 + c], 2);
  SDL_FreeSurface(s);

  // The defeat overlay's burn leaves the screen alone at 0 and covers it at the end.
  auto burnt = [&](float progress) {
    SDL_SetRenderDrawColor(renderer, 200, 180, 150, 255);
    SDL_RenderClear(renderer);
    fast.burn_cover({0, 0, 400, 200}, progress, Color{20, 16, 12, 255});
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, 400, 200, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, out->pixels,
                         out->pixels ? out->pitch : 0);
    int paper = 0;
    for (int i = 0; i < 400 * 200; ++i) paper += static_cast<const uint8_t*>(out->pixels)[4 * i] == 200;
    SDL_FreeSurface(out);
    return paper;
  };
  EXPECT_EQ(burnt(0), 400 * 200);
  const int half = burnt(0.6f);
  EXPECT_TRUE(half > 0 && half < 400 * 200) << half;
  EXPECT_EQ(burnt(1.2f), 0);

  // A picture drawn again, or moved by whole pixels, is not rasterised again.
  const size_t before = caches.made();
  for (float x : {10.f, 10.f, 30.f}) {
    fast.set_transform({{x, 20}, 1});
    fast.circle({40, 40}, 30, palette::SEAL);
    caches.end_frame();
  }
  EXPECT_EQ(caches.made(), before + 1);
  fast.set_transform({{10.5f, 20}, 1});  // half a pixel over: drawn anew for it
  fast.circle({40, 40}, 30, palette::SEAL);
  EXPECT_EQ(caches.made(), before + 2);
  SDL_SetRenderTarget(renderer, nullptr);
  SDL_DestroyTexture(target);
}

TEST(PainterFastPaths, AnimationStepsAndPicturesReadBackGoOnceNoFrameWantsThem) {
  testing::HeadlessWindow w(400, 200);
  SDL_Renderer* renderer = w.renderer();
  DrawCaches caches(renderer);
  Painter painter(caches);
  SDL_Texture* picture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 64, 32);
  std::vector<uint32_t> texels(64 * 32, 0xff806040u);
  SDL_UpdateTexture(picture, nullptr, texels.data(), 64 * 4);
  painter.texture(picture, {0, 0, 128, 64});  // a copy at the drawn size, from its pixels read back
  EXPECT_EQ(caches.read_back(), 64u * 32u);
  caches.end_frame();
  const size_t kept = caches.kept_textures();

  for (int step = 1; step <= 6; ++step) {
    painter.burn_cover({0, 0, 100, 50}, 0.1f * float(step), Color{20, 16, 12, 255});
    TextureDraw burning;
    burning.effect = PictureEffect::BURN;
    burning.amount = 0.1f * float(step);
    painter.texture(picture, {0, 0, 128, 64}, burning);
    caches.end_frame();
  }
  EXPECT_EQ(caches.kept_textures(), kept + 2);  // the last frame's cover and burnt copy
  caches.end_frame();
  EXPECT_EQ(caches.kept_textures(), kept);  // the copy at the drawn size stays for pages coming back
  for (uint64_t i = 0; i < DrawCaches::PIXELS_KEPT_FRAMES; ++i) caches.end_frame();
  EXPECT_EQ(caches.read_back(), 0u);
  painter.texture(picture, {0, 0, 128, 64});
  EXPECT_EQ(caches.read_back(), 0u);  // drawn from its copy, not read again
  SDL_DestroyTexture(picture);
}

}  // namespace
}  // namespace wf::ui
