// What the interface holds of sounds and glyphs after a scripted stretch of
// play, in MB: the shipped sounds through every ambience with all one-shot cues
// played on each (SDL's dummy audio driver unless another is chosen; a streamed
// loop holds a ring of SoundStream::RING_BYTES besides), and the
// glyphs of story pages, titles and outlined labels over three window sizes,
// the common characters warmed first as at start-up. The heap figures are
// glibc's count of bytes in use (this benchmark keeps the system allocator),
// which takes in FreeType's faces and glyph caches besides ours.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench_canvas.h"
#include "bench_fonts.h"
#include "bench_pages.h"
#include "platform/check.h"
#include "presentation/audio_catalog.h"
#include "toolkit/audio_mixer.h"
#include "toolkit/common_characters.h"
#include "toolkit/font_library.h"
#include "toolkit/text_layout.h"
#include "toolkit/text_renderer.h"

namespace {

using namespace wf::ui;

constexpr double MB = 1024.0 * 1024.0;

double heap_mb() {
  return double(mallinfo2().uordblks) / MB;
}

// Each ambience in turn, faded over from the one before, then every one-shot
// cue once, a different variant each time, as a screen of that place might.
void BM_SoundsHeldThroughEveryAmbience(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  wf::AudioCatalog catalog;
  const std::vector<std::string> problems = catalog.load();
  WF_CHECK(problems.empty(), "the shipped audio catalog: %s", problems.front());
  std::vector<std::string> loops, cues;
  std::vector<size_t> variants;
  for (const wf::AudioCatalog::Cue& cue : catalog.cues()) {
    if (cue.loop) {
      loops.push_back(cue.variants.front().path);
      continue;
    }
    for (const wf::AudioCatalog::Variant& variant : cue.variants) cues.push_back(variant.path);
    variants.push_back(cue.variants.size());
  }
  for (auto _ : state) {
    AudioMixer mixer;
    WF_CHECK(mixer.has_device(), "no audio device: nothing would be decoded");
    size_t peak = 0;
    auto settle = [&] {
      mixer.finish_loading();
      peak = std::max(peak, mixer.decoded_bytes());
    };
    for (const wf::AudioCatalog::Cue& cue : catalog.cues())
      if (cue.group == wf::Id("ui"))
        for (const wf::AudioCatalog::Variant& variant : cue.variants) mixer.prefetch(variant.path);
    settle();
    int voice = 0;
    for (size_t place = 0; place < loops.size(); ++place) {
      const int incoming = int(place % 2);
      mixer.ambience(incoming).play(loops[place], AudioMixer::AMBIENCE_BUS, 0.0, true);
      settle();  // both sound while one fades over
      mixer.ambience(1 - incoming).stop();
      size_t first = 0;
      for (size_t count : variants) {
        mixer.voice(voice).play(cues[first + place % count], "SFX_journey");
        voice = (voice + 1) % AudioMixer::VOICES;
        first += count;
        settle();
      }
    }
    for (int i = 0; i < AudioMixer::VOICES; ++i) mixer.voice(i).stop();
    mixer.poll();
    state.counters["sounds_peak_mb"] = double(peak) / MB;
    state.counters["sounds_held_mb"] = double(mixer.decoded_bytes()) / MB;
    state.counters["sounds_decoded"] = double(mixer.decoded());
  }
  state.counters["places"] = double(loops.size());
}
BENCHMARK(BM_SoundsHeldThroughEveryAmbience)->Iterations(1)->Unit(benchmark::kMillisecond);

using bench::story_page;

void BM_GlyphsHeldThroughScreens(benchmark::State& state) {
  bench::CanvasTarget canvas;
  const double heap_before = heap_mb();
  const auto fonts = bench::open_fonts();
  const double heap_fonts = heap_mb() - heap_before;
  const FontKey body{22, 0, FontWeight::REGULAR};
  const FontKey title{40, 2, FontWeight::BOLD};
  const FontKey label{18, 1, FontWeight::REGULAR};
  size_t peak_glyphs = 0, peak_coverages = 0;
  {
    TextEngine engine(*fonts);
    TextRenderer text(canvas.renderer);
    for (auto _ : state) {
      uint32_t seed = 0;
      for (float scale : {1.2f, 1.5f, 0.8f}) {
        text.warm(*fonts, body.scaled(scale), common_characters());
        for (int screen = 0; screen < 30; ++screen) {
          int x, y, w, h;
          auto page = engine.layout(story_page(500, ++seed), body, 700);
          text.compose(*page, scale, {}, &x, &y, &w, &h);
          text.compose(*engine.layout(story_page(12, ++seed), title, 700), scale, {}, &x, &y, &w, &h);
          // Labels drawn glyph by glyph, in a colour of their own.
          auto labels = engine.layout(story_page(60, ++seed), label, 700);
          text.draw_scaled(*labels, {10, 10}, scale,
                           TextPaint{{uint8_t(screen * 40), 200, 120, 255}, {0, 0, 0, 255}});
          SDL_RenderFlush(canvas.renderer);
          peak_glyphs = std::max(peak_glyphs, text.glyph_bytes());
          peak_coverages = std::max(peak_coverages, text.coverage_bytes());
        }
      }
      state.counters["glyph_textures_mb"] = double(text.glyph_bytes()) / MB;
      state.counters["coverages_mb"] = double(text.coverage_bytes()) / MB;
      state.counters["heap_mb"] = heap_mb() - heap_before;
    }
  }
  state.counters["glyph_textures_peak_mb"] = double(peak_glyphs) / MB;
  state.counters["coverages_peak_mb"] = double(peak_coverages) / MB;
  state.counters["fonts_open"] = double(fonts->fonts_open());
  state.counters["heap_fonts_mb"] = heap_fonts;
}
BENCHMARK(BM_GlyphsHeldThroughScreens)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
