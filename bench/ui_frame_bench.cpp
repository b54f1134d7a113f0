// One headless interface frame on the software renderer: the canvas with 300
// textured quads, 40 outlined text labels, polygons and gradients, shown in the
// window with the surround. The target is at most 8 ms a frame, so a 60 Hz frame
// keeps room for the engine's 4 ms pump. The canvas is drawn at the window's
// resolution, or (for comparison) at the design resolution and stretched.
//
// At 1920x1080 with linear scaling, on a machine loaded by other builds: 13.3 ms
// once the labels were added, 10.5 ms with glyphs kept pre-coloured, 6.8 ms
// with gradients kept at their drawn size and tinted textures as tinted copies,
// 6.5 ms with the canvas scaled by our own stretcher (SDL's: 7.5 ms).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_fonts.h"
#include "toolkit/canvas_window.h"
#include "toolkit/font_library.h"
#include "toolkit/painter.h"
#include "toolkit/scene_tree.h"
#include "toolkit/text_layout.h"
#include "toolkit/text_renderer.h"

namespace {

using namespace wf::ui;

SDL_Texture* icon_texture(SDL_Renderer* renderer) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 48, 48, 32, SDL_PIXELFORMAT_RGBA32);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + 4 * x;
      p[0] = uint8_t(x * 5);
      p[1] = uint8_t(y * 5);
      p[2] = 128;
      p[3] = (x - 24) * (x - 24) + (y - 24) * (y - 24) < 22 * 22 ? 255 : 0;
    }
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
  SDL_FreeSurface(s);
  return t;
}

// Labels as the journey screens show them: a few words, outlined, over pictures.
std::vector<std::shared_ptr<const TextLayout>> labels(TextEngine& engine) {
  static const char* const NAMES[] = {"旅人的行囊", "山口驿站", "风雪夜归", "第七号营地", "河边的渡船"};
  std::vector<std::shared_ptr<const TextLayout>> out;
  for (int i = 0; i < 40; ++i)
    out.push_back(engine.layout(std::string(NAMES[i % 5]) + " " + std::to_string(i + 1),
                                {22, 2, i % 4 ? FontWeight::REGULAR : FontWeight::BOLD}));
  return out;
}

struct BusyBoard : Control {
  BusyBoard(SDL_Texture* icon, std::vector<std::shared_ptr<const TextLayout>> labels)
      : Control("Board"), icon(icon), labels(std::move(labels)) {
    set_size({1600, 900});
  }
  void draw(Painter& p) override {
    p.fill_rect({0, 0, 1600, 900}, Color::rgb(0xe8dfc8));
    for (int i = 0; i < 20; ++i) {
      float y = 20.f + 44 * i;
      p.gradient_h({1200, y, 380, 36}, Color::rgb(0x997135), Color::rgb(0x386747, 160));
      std::array<Vec2, 8> octagon;
      for (int k = 0; k < 8; ++k) {
        double a = (k + 0.5) * M_PI / 4;
        octagon[k] = {float(1120 + 20 * std::cos(a)), float(y + 18 + 20 * std::sin(a))};
      }
      p.convex_polygon(octagon, Color::rgb(0x685379));
    }
    for (int i = 0; i < 300; ++i) {
      float x = 20.f + 54 * (i % 20), y = 20.f + 54 * (i / 20);
      p.texture(icon, {x, y, 48, 48},
                {.tint = i % 3 ? Color{255, 255, 255, 255} : Color{200, 200, 200, 160}});
    }
    const TextPaint paint{{245, 238, 221, 255}, {48, 46, 38, 255}};
    for (size_t i = 0; i < labels.size(); ++i)
      p.text(labels[i], {40.f + 280 * float(i % 4), 30.f + 86 * float(i / 4)}, paint);
  }
  SDL_Texture* icon;
  std::vector<std::shared_ptr<const TextLayout>> labels;
};

using bench::open_fonts;

void BM_HeadlessFrame(benchmark::State& state) {
  WindowOptions options;
  options.width = int(state.range(0));
  options.height = int(state.range(1));
  options.hidden = true;
  options.software = true;
  // 0: the window's resolution; 1 and 2: the design resolution stretched, linear or nearest.
  options.resolution = state.range(2) == 0 ? CanvasResolution::WINDOW : CanvasResolution::DESIGN;
  options.smooth_scaling = state.range(2) != 2;
  std::string error;
  std::unique_ptr<CanvasWindow> window = CanvasWindow::open(options, &error);
  if (!window) {
    state.SkipWithError(error.c_str());
    return;
  }
  // The board refers to the text renderer: the tree goes first.
  const auto fonts = open_fonts();
  TextEngine engine(*fonts);
  SceneTree tree;
  window->attach(tree);
  SDL_Texture* icon = icon_texture(window->renderer());
  window->canvas()->add_child(std::make_unique<BusyBoard>(icon, labels(engine)));
  for (auto _ : state) {
    window->render(tree);
    window->present();
  }
  const char* modes[] = {" at window resolution", " stretched linear", " stretched nearest"};
  state.SetLabel(std::to_string(options.width) + "x" + std::to_string(options.height) +
                 modes[state.range(2)]);
  SDL_DestroyTexture(icon);
}
BENCHMARK(BM_HeadlessFrame)
    ->Args({1600, 900, 0})
    ->Args({1920, 1080, 0})
    ->Args({2400, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Args({1920, 1080, 2})
    ->Unit(benchmark::kMillisecond);

}  // namespace
