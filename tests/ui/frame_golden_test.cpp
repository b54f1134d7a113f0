#include <SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "headless_window.h"
#include "toolkit/painter.h"
#include "toolkit/surround.h"

namespace wf::ui {
namespace {

using testing::HeadlessWindow;

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// A checkerboard with a clear corner, made here so the test needs no asset.
SDL_Texture* checker_texture(SDL_Renderer* renderer) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_RGBA32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + 4 * x;
      bool dark = ((x / 8) + (y / 8)) % 2 == 0;
      p[0] = dark ? 200 : 40;
      p[1] = dark ? 60 : 160;
      p[2] = dark ? 40 : 220;
      p[3] = x < 8 && y < 8 ? 0 : 255;
    }
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
  SDL_FreeSurface(s);
  return t;
}

// Every primitive once, in canvas coordinates.
struct ShapesBoard : Control {
  explicit ShapesBoard(SDL_Texture* texture, SDL_Texture* grey)
      : Control("Board"), texture(texture), grey(grey) {
    set_size({1600, 900});
  }
  void draw(Painter& p) override {
    p.fill_rect({0, 0, 1600, 900}, Color::rgb(0xe8dfc8));
    std::array<Vec2, 8> octagon;
    for (int i = 0; i < 8; ++i) {
      double a = (i + 0.5) * M_PI / 4;
      octagon[i] = {float(400 + 200 * std::cos(a)), float(300 + 200 * std::sin(a))};
    }
    p.convex_polygon(octagon, Color::rgb(0x685379));
    p.gradient_h({700, 100, 800, 120}, Color::rgb(0x997135), Color::rgb(0x386747));
    p.gradient_h({700, 260, 800, 60}, Color::rgb(0x302e26), Color{0, 0, 0, 0});
    p.shadow_rect({760, 420, 300, 160}, Color{0, 0, 0, 160}, 24);
    p.fill_rect({760, 420, 300, 160}, Color::rgb(0xf4eedd));
    p.fill_rect({900, 480, 300, 160}, Color::rgb(0x982d23, 128));
    p.frame({1200, 400, 300, 200}, Color::rgb(0x524935), 3);
    for (int w = 1; w <= 3; ++w)
      p.line({100, 600.f + 40 * w}, {600, 560.f + 40 * w}, Color::rgb(0x7d2821), float(w));
    p.texture(texture, {700, 680, 160, 160});
    p.texture(texture, {900, 680, 160, 160}, {.tint = Color{255, 255, 255, 128}, .inset = 20});
    p.texture(grey, {1100, 680, 160, 160});
  }
  SDL_Texture* texture;
  SDL_Texture* grey;
};

struct Veil : Control {
  Veil() : Control("Veil") { set_rect({300, 200, 400, 120}); }
  void draw(Painter& p) override { p.fill_rect({0, 0, size().x, size().y}, Color::rgb(0x386747, 160)); }
};

SDL_Surface* rgba(SDL_Surface* s) {
  SDL_Surface* out = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
  SDL_FreeSurface(s);
  return out;
}

const uint8_t* pixel(SDL_Surface* s, int x, int y) {
  return static_cast<const uint8_t*>(s->pixels) + y * s->pitch + 4 * x;
}

TEST(HeadlessFrame, MatchesTheGoldenPicture) {
  HeadlessWindow w(960, 450);  // canvas at 0.5, bars of 80
  SDL_Renderer* renderer = w.window->renderer();
  SDL_Texture* texture = checker_texture(renderer);
  SDL_Texture* grey = greyscale_texture(renderer, texture);
  ASSERT_NE(grey, nullptr);
  // Added first, drawn last: a layer above the canvas's own controls.
  auto* overlay = w.canvas().make_child<CanvasLayer>(20);
  overlay->make_child<Veil>();
  w.canvas().add_child(std::make_unique<ShapesBoard>(texture, grey));
  w.window->render(w.tree);
  SDL_Surface* actual = w.window->read_window();
  ASSERT_NE(actual, nullptr);
  std::string out_dir = env("WF_UI_OUTPUT_DIR").empty() ? "." : env("WF_UI_OUTPUT_DIR");
  ASSERT_TRUE(save_png(actual, out_dir + "/frame_shapes.actual.png")) << IMG_GetError();
  std::string golden_path = env("WF_SOURCE_DIR") + "/tests/ui/golden/frame_shapes.png";
  if (!env("WF_UPDATE_GOLDEN").empty()) {
    ASSERT_TRUE(save_png(actual, golden_path));
  }

  SDL_Surface* golden = rgba(IMG_Load(golden_path.c_str()));
  ASSERT_NE(golden, nullptr) << "no golden picture at " << golden_path << "; the frame is in " << out_dir;
  ASSERT_EQ(golden->w, actual->w);
  ASSERT_EQ(golden->h, actual->h);
  int differing = 0;
  for (int y = 0; y < actual->h; ++y)
    for (int x = 0; x < actual->w; ++x)
      for (int c = 0; c < 3; ++c)
        if (std::abs(pixel(actual, x, y)[c] - pixel(golden, x, y)[c]) > 12) {
          ++differing;
          break;
        }
  EXPECT_LE(differing, actual->w * actual->h / 500) << "see " << out_dir << "/frame_shapes.actual.png";

  // The greyscale copy keeps alpha and has no colour left.
  SDL_Surface* canvas = w.window->read_canvas();
  const uint8_t* g = pixel(canvas, 1100 + 150, 680 + 150);
  EXPECT_EQ(g[0], g[1]);
  EXPECT_EQ(g[1], g[2]);
  const uint8_t* clear_corner = pixel(canvas, 1102, 682);  // the canvas shows through
  EXPECT_EQ(clear_corner[0], 0xe8);
  SDL_FreeSurface(canvas);
  SDL_FreeSurface(golden);
  SDL_FreeSurface(actual);
  SDL_DestroyTexture(grey);
  SDL_DestroyTexture(texture);
}

TEST(HeadlessFrame, SurroundBarsFadeFromTheEdgeColourToBlack) {
  struct BarCase {
    int window_w, window_h, bar;
  };
  for (BarCase c : {BarCase{1700, 900, 50}, BarCase{2000, 900, 200}}) {
    SCOPED_TRACE(c.window_w);
    HeadlessWindow w(c.window_w, c.window_h);
    w.window->render(w.tree);
    SDL_Surface* frame = w.window->read_window();
    ASSERT_NE(frame, nullptr);
    int fade = std::min(c.bar, int(Surround::FADE_WIDTH));
    const uint8_t* inner = pixel(frame, c.bar - 1, 10);
    EXPECT_NEAR(inner[0], Surround::EDGE_COLOR.r, 6);
    EXPECT_NEAR(inner[1], Surround::EDGE_COLOR.g, 6);
    const uint8_t* outer = pixel(frame, c.bar - fade, 10);
    EXPECT_LE(outer[0], 4);
    const uint8_t* mirrored = pixel(frame, c.window_w - c.bar, c.window_h - 1);
    EXPECT_NEAR(mirrored[0], Surround::EDGE_COLOR.r, 6);
    // Brighter towards the canvas all the way across the fade.
    for (int x = c.bar - fade + 1; x < c.bar; ++x)
      EXPECT_GE(pixel(frame, x, 10)[0], pixel(frame, x - 1, 10)[0]);
    SDL_FreeSurface(frame);
  }
}

}  // namespace
}  // namespace wf::ui
