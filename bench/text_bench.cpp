// Text layout of a 2,000-character Chinese page at 22 px in 700 px lines, cold
// (no layout or glyph metrics cached) and from the layout cache; and drawing the
// laid-out page once its glyphs are cached, on the software renderer. Then the
// first display of a page of new text as a screen shows it (laid out, composed
// into its picture at the window's scale, drawn), with the common characters'
// glyphs rasterised at start-up or not, and what that start-up warming costs.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench_canvas.h"
#include "bench_fonts.h"
#include "bench_pages.h"
#include "toolkit/common_characters.h"
#include "toolkit/draw_caches.h"
#include "toolkit/font_library.h"
#include "toolkit/painter.h"
#include "toolkit/text_layout.h"
#include "toolkit/text_renderer.h"
#include "toolkit/text_utf8.h"

namespace {

using namespace wf::ui;

const FontKey BODY{22, 0, FontWeight::REGULAR};
constexpr int LINE_WIDTH = 700;

// Common ideographs with punctuation every few characters, from a fixed generator.
std::string chinese_page(size_t characters) {
  static constexpr std::u32string_view PUNCTUATION = U"，。、！？：「」（）…";
  std::u32string page;
  uint32_t state = 12345;
  while (page.size() < characters) {
    state = state * 1664525u + 1013904223u;
    if ((state >> 28) == 0)
      page += PUNCTUATION[(state >> 8) % PUNCTUATION.size()];
    else
      page += char32_t(0x4E00 + (state >> 12) % 3000);
  }
  return encode_utf8(page);
}

using bench::open_fonts;

void BM_LayoutPageCold(benchmark::State& state) {
  const std::string page = chinese_page(2000);
  const auto fonts = open_fonts();
  TextEngine engine(*fonts);
  for (auto _ : state) {
    engine.clear_cache();
    fonts->clear_metrics();
    benchmark::DoNotOptimize(engine.layout(page, BODY, LINE_WIDTH));
  }
  state.counters["lines"] = double(engine.layout(page, BODY, LINE_WIDTH)->lines.size());
}
BENCHMARK(BM_LayoutPageCold)->Unit(benchmark::kMicrosecond);

// A page not seen before, with the glyph metrics of earlier pages kept: what a new
// journey page costs once the interface has been running.
void BM_LayoutNewPageWarmMetrics(benchmark::State& state) {
  const std::string page = chinese_page(2000);
  const auto fonts = open_fonts();
  TextEngine engine(*fonts);
  engine.layout(page, BODY, LINE_WIDTH);
  for (auto _ : state) {
    engine.clear_cache();
    benchmark::DoNotOptimize(engine.layout(page, BODY, LINE_WIDTH));
  }
}
BENCHMARK(BM_LayoutNewPageWarmMetrics)->Unit(benchmark::kMicrosecond);

void BM_LayoutPageCached(benchmark::State& state) {
  const std::string page = chinese_page(2000);
  const auto fonts = open_fonts();
  TextEngine engine(*fonts);
  engine.layout(page, BODY, LINE_WIDTH);
  for (auto _ : state) benchmark::DoNotOptimize(engine.layout(page, BODY, LINE_WIDTH));
}
BENCHMARK(BM_LayoutPageCached)->Unit(benchmark::kMicrosecond);

// Drawing the laid-out page on an 800×1600 software target: first with an empty
// glyph cache (every glyph rasterised and uploaded), then from the cache.
template <bool COLD>
void BM_DrawLaidOutPage(benchmark::State& state) {
  SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SDL_InitSubSystem(SDL_INIT_VIDEO);
  SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 800, 1600, SDL_WINDOW_HIDDEN);
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  SDL_Texture* target =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 800, 1600);
  SDL_SetRenderTarget(renderer, target);
  {
    const auto fonts = open_fonts();
    TextEngine engine(*fonts);
    TextRenderer text(renderer);
    auto page = engine.layout(chinese_page(2000), BODY, LINE_WIDTH);
    text.draw(*page, 0, 0);
    const size_t rasterised = text.rasterised();
    for (auto _ : state) {
      if (COLD) text.clear();
      text.draw(*page, 0, 0);
    }
    state.counters["glyphs_rasterised_per_draw"] =
        double(text.rasterised() - rasterised) / double(std::max<int64_t>(1, state.iterations()));
  }
  SDL_DestroyTexture(target);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
}
BENCHMARK(BM_DrawLaidOutPage<true>)->Name("BM_DrawPageEmptyGlyphCache")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawLaidOutPage<false>)->Name("BM_DrawPageCachedGlyphs")->Unit(benchmark::kMicrosecond);

using bench::story_page;
using bench::CanvasTarget;

constexpr float WINDOW_SCALE = 1.2f;  // a 1920x1080 window

template <bool WARM>
void BM_FirstDisplayOfANewPage(benchmark::State& state) {
  CanvasTarget canvas;
  const auto fonts = open_fonts();
  {
    TextEngine engine(*fonts);
    DrawCaches caches(canvas.renderer);
    Painter painter(caches);
    painter.set_transform({{0, 0}, WINDOW_SCALE});
    if (WARM) caches.text().warm(*fonts, BODY.scaled(WINDOW_SCALE), common_characters());
    uint32_t seed = 0;
    size_t rasterised = 0;
    for (auto _ : state) {
      if (!WARM) {
        state.PauseTiming();
        caches.text().clear();
        fonts->clear_metrics();
        state.ResumeTiming();
      }
      const size_t before = caches.text().rasterised();
      painter.text(engine.layout(story_page(size_t(state.range(0)), ++seed), BODY, LINE_WIDTH), {40, 40}, {});
      SDL_RenderFlush(canvas.renderer);
      rasterised += caches.text().rasterised() - before;
      caches.end_frame();
    }
    state.counters["glyphs_rasterised_per_page"] =
        double(rasterised) / double(std::max<int64_t>(1, state.iterations()));
  }
}
BENCHMARK(BM_FirstDisplayOfANewPage<true>)
    ->Name("BM_FirstDisplayOfANewPageWarmGlyphs")
    ->Arg(500)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstDisplayOfANewPage<false>)
    ->Name("BM_FirstDisplayOfANewPageColdGlyphs")
    ->Arg(500)
    ->Unit(benchmark::kMillisecond);

// The start-up warming: every common character at the body size and scale.
void BM_WarmCommonGlyphs(benchmark::State& state) {
  CanvasTarget canvas;
  const auto fonts = open_fonts();
  TextRenderer text(canvas.renderer);
  for (auto _ : state) {
    text.clear();
    benchmark::DoNotOptimize(text.warm(*fonts, BODY.scaled(WINDOW_SCALE), common_characters()));
  }
  state.counters["characters"] = double(common_characters().size());
}
BENCHMARK(BM_WarmCommonGlyphs)->Unit(benchmark::kMillisecond);

}  // namespace
