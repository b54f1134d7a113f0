/*
 * Renders in headless windows and judges the pixels read back: against a golden picture, against
 * expected colours at chosen points, or one drawing route against another. The first two tests
 * render a scene tree through the window, while the last one draws with Painters straight on the
 * renderer. The surfaces read back and the textures made here are released by the test that asked
 * for them, after its last look at the pixels.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "headless.h"
#include "toolkit/painter.h"
#include "toolkit/surround.h"
#include "toolkit/text_layout.h"
#include "toolkit/text_renderer.h"
#include "toolkit/text_utf8.h"

namespace wf::ui {
namespace {

using testing::HeadlessWindow;

// A checkerboard with a clear corner, made here so the test needs no asset.
SDL_Texture* checker_texture(SDL_Renderer* renderer) {
  // RGBA32 means the bytes lie in memory as red, green, blue, alpha on any byte order, which the
  // p[0] to p[3] writes below rely on.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_RGBA32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // Rows are stepped by pitch, which counts bytes and may be more than 4 * 32 if the surface
      // pads its rows.
      auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + 4 * x;
      // Squares are 8 pixels wide: (0, 0) sums to 0 and is dark, (8, 0) sums to 1 and is light.
      bool dark = ((x / 8) + (y / 8)) % 2 == 0;
      p[0] = dark ? 200 : 40;
      p[1] = dark ? 60 : 160;
      p[2] = dark ? 40 : 220;
      p[3] = x < 8 && y < 8 ? 0 : 255;
    }
  // The texture holds its own copy of the pixels, so the surface can go at once. The caller must
  // destroy the texture.
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
  SDL_FreeSurface(s);
  return t;
}

// Every primitive once, and text in its styles, in canvas coordinates.
struct ShapesBoard : Control {
  // The textures and the engine are borrowed and must live as long as the board draws. The
  // paragraph is laid out once here, so the test can later examine the same layout that was drawn.
  ShapesBoard(SDL_Texture* texture, SDL_Texture* grey, TextEngine& engine)
      : Control("Board"), texture(texture), grey(grey), engine(engine) {
    set_size({1600, 900});
    paragraph = engine.layout(testing::PARAGRAPH, {22, 0, FontWeight::REGULAR}, 300);
  }
  void draw(Painter& p) override {
    // Opaque and canvas-wide, so the blends above it have a known base; the test later looks for
    // its red, 0xe8, through a clear corner.
    p.fill_rect({0, 0, 1600, 900}, Color::rgb(0xe8dfc8));
    std::array<Vec2, 8> octagon;
    for (int i = 0; i < 8; ++i) {
      // The half step turns the corners to 22.5°, 67.5° and so on, which gives flat sides at the
      // top and bottom. The first corner is near (585, 407).
      double a = (i + 0.5) * M_PI / 4;
      octagon[i] = {float(400 + 200 * std::cos(a)), float(330 + 200 * std::sin(a))};
    }
    p.convex_polygon(octagon, Color::rgb(0x685379));
    p.gradient_h({700, 130, 800, 120}, Color::rgb(0x997135), Color::rgb(0x386747));
    // The right end has alpha 0, so the strip fades into the background and alpha is blended along
    // with colour.
    p.gradient_h({700, 280, 800, 60}, Color::rgb(0x302e26), Color{0, 0, 0, 0});
    // Drawn before the panel on the same rect, so the panel hides the middle and what spreads past
    // its edges stays visible.
    p.shadow_rect({760, 420, 300, 160}, Color{0, 0, 0, 160}, 24);
    p.fill_rect({760, 420, 300, 160}, Color::rgb(0xf4eedd));
    // Half clear and partly over the panel: from x 900 to 1060 and y 480 to 580 it blends with the
    // panel, elsewhere with the background.
    p.fill_rect({900, 480, 300, 160}, Color::rgb(0x982d23, 128));
    p.frame({1200, 400, 300, 200}, Color::rgb(0x524935), 3);
    // Three slanted lines of width 1, 2 and 3, starting at y 640, 680 and 720.
    for (int w = 1; w <= 3; ++w)
      p.line({100, 600.f + 40 * w}, {600, 560.f + 40 * w}, Color::rgb(0x7d2821), float(w));
    p.texture(texture, {700, 680, 160, 160});
    p.texture(texture, {900, 680, 160, 160}, {.tint = Color{255, 255, 255, 128}, .inset = 20});
    p.texture(grey, {1100, 680, 160, 160});

    const TextPaint light{{235, 225, 205, 255}, {20, 16, 12, 255}};
    const TextPaint ink{{48, 40, 30, 255}, {0, 0, 0, 255}};
    p.text(engine.layout("描边的标题", {32, 2, FontWeight::REGULAR}), {20, 12}, light);
    p.text(
        engine.layout_rich("[b]粗体[/b]与[color=#c04030]红色[/color]的字", {26, 0, FontWeight::REGULAR}, 600),
        {260, 20}, ink);
    p.text(engine.layout_rich("[center]居中\n[color=#386747]第二行[/color][/center]", BODY, 240), {700, 20},
           ink);
    // Hebrew from a fallback face, then a character no font has: a box.
    p.text(*engine.layout("后备字形 \u05E9\u05DC\u05D5\u05DD \U000F0001", BODY), {1000, 30}, ink);
    // A dark ground for the light text. The paragraph starts at 1290 and may be 300 wide, so it
    // ends by 1590, inside the panel's 1600.
    p.fill_rect({1280, 620, 320, 280}, Color::rgb(0x706454));
    p.text(paragraph, {1290, 630}, light);
  }
  static constexpr FontKey BODY{22, 0, FontWeight::REGULAR};
  SDL_Texture* texture;
  SDL_Texture* grey;
  TextEngine& engine;
  std::shared_ptr<const TextLayout> paragraph;
};

// The rect places it on the canvas, but draw works from its own corner, hence the 0, 0. It covers
// part of the octagon and part of the bare background, so both show through.
struct Veil : Control {
  Veil() : Control("Veil") { set_rect({300, 200, 400, 120}); }
  void draw(Painter& p) override { p.fill_rect({0, 0, size().x, size().y}, Color::rgb(0x386747, 160)); }
};

// Assumes four bytes a pixel and does not check x or y against the surface. The pointer is good
// until the surface is freed.
const uint8_t* pixel(SDL_Surface* s, int x, int y) {
  return static_cast<const uint8_t*>(s->pixels) + y * s->pitch + 4 * x;
}

TEST(HeadlessFrame, MatchesTheGoldenPicture) {
  // The height decides the scale: 720 / 900 = 0.8 against 1408 / 1600 = 0.88. The canvas is then
  // 1280 wide, leaving 128 for two bars.
  HeadlessWindow w(1408, 720);  // canvas at 0.8, bars of 64
  SDL_Renderer* renderer = w.renderer();
  SDL_Texture* texture = checker_texture(renderer);
  SDL_Texture* grey = greyscale_texture(renderer, texture);
  ASSERT_NE(grey, nullptr);
  TextEngine engine(testing::shared_fonts());
  // Added first, drawn last: a layer above the canvas's own controls.
  auto* overlay = w.canvas().make_child<CanvasLayer>(20);
  overlay->make_child<Veil>();
  auto* board = w.canvas().add_child(std::make_unique<ShapesBoard>(texture, grey, engine));
  w.window->render(w.tree);
  SDL_Surface* actual = w.window->read_window();
  ASSERT_NE(actual, nullptr);
  // An empty string is a match; anything else is printed with the failure.
  EXPECT_EQ(testing::compare_with_golden(actual, "frame"), "");

  // The greyscale copy keeps alpha and has no colour left.
  SDL_Surface* canvas = w.window->read_canvas();
  const float s = w.window->canvas_scale();
  EXPECT_FLOAT_EQ(s, 0.8f);
  // 150 of 160 across and down falls in the last square, which is opaque and reddish in the
  // source. Equal channels there show that the colour was removed.
  const uint8_t* g = pixel(canvas, int((1100 + 150) * s), int((680 + 150) * s));
  EXPECT_EQ(g[0], g[1]);
  EXPECT_EQ(g[1], g[2]);
  // The clear square covers the first 40 canvas units each way, so 2 units in is well inside it.
  const uint8_t* clear_corner = pixel(canvas, int(1102 * s), int(682 * s));  // the canvas shows through
  EXPECT_EQ(clear_corner[0], 0xe8);

  // The paragraph wraps within its width, and no line starts with closing punctuation.
  const TextLayout& paragraph = *board->paragraph;
  for (const TextLine& line : paragraph.lines) EXPECT_LE(line.width, 300);
  for (const std::string& line : testing::line_texts(paragraph)) {
    // Must stop the test here, since the next line takes the first character.
    ASSERT_FALSE(line.empty());
    char32_t first = decode_utf8(line)[0];
    EXPECT_TRUE(std::u32string_view(U"，。、」』）！？…：").find(first) == std::u32string_view::npos) << line;
  }
  // Without this, a layout with no lines would pass both loops above.
  EXPECT_GE(paragraph.lines.size(), 4u);
  SDL_FreeSurface(canvas);
  SDL_FreeSurface(actual);
  SDL_DestroyTexture(grey);
  SDL_DestroyTexture(texture);
}

TEST(HeadlessFrame, SurroundBarsFadeFromTheEdgeColourToBlack) {
  struct BarCase {
    int window_w, window_h, bar;
  };
  // At height 900 the scale is 1 and the canvas 1600 wide, so the bars are (1700 - 1600) / 2 = 50
  // and (2000 - 1600) / 2 = 200.
  for (BarCase c : {BarCase{1700, 900, 50}, BarCase{2000, 900, 200}}) {
    SCOPED_TRACE(c.window_w);
    HeadlessWindow w(c.window_w, c.window_h);
    w.window->render(w.tree);
    SDL_Surface* frame = w.window->read_window();
    ASSERT_NE(frame, nullptr);
    // In a bar narrower than the fade width, the fade is expected to take the whole bar.
    int fade = std::min(c.bar, int(Surround::FADE_WIDTH));
    // The last column before the canvas, where the bar is closest to the edge colour.
    const uint8_t* inner = pixel(frame, c.bar - 1, 10);
    EXPECT_NEAR(inner[0], Surround::EDGE_COLOR.r, 6);
    EXPECT_NEAR(inner[1], Surround::EDGE_COLOR.g, 6);
    const uint8_t* outer = pixel(frame, c.bar - fade, 10);
    EXPECT_LE(outer[0], 4);
    // The first column past the canvas on the right, in the bottom row: the other bar must mirror
    // the first, and reach the window's last line.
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

namespace wf::ui {
namespace {

// The software renderer's tinted copies and sized gradients stand in for
// modulated and stretched draws: they must look the same.
TEST(SoftwareFastPaths, TintedCopiesAndSizedGradientsLookLikeTheSlowDraws) {
  HeadlessWindow w(420, 100);
  SDL_Renderer* renderer = w.renderer();
  // Null selects the window itself as the target, which is what read_window reads back.
  SDL_SetRenderTarget(renderer, nullptr);
  // Both routes blend over this same ground, so a difference in alpha shows as a difference in
  // colour.
  SDL_SetRenderDrawColor(renderer, 90, 120, 60, 255);
  SDL_RenderClear(renderer);
  SDL_Texture* texture = checker_texture(renderer);
  GradientCache gradients;
  TintCache tints;
  const Color tints_used[] = {Color{200, 120, 255, 160}, Color{255, 255, 255, 90}};
  for (int i = 0; i < 2; ++i) {
    // A Painter given the caches may take the quick routes; the one without them has just the
    // plain draws.
    Painter fast(renderer, &gradients, &tints), slow(renderer);
    // Rows start at y 2 and 50, so gradients 40 high do not overlap.
    const float y = 2 + 48.f * i;
    fast.texture(texture, {2, y, 32, 32}, {.tint = tints_used[i]});
    slow.texture(texture, {42, y, 32, 32}, {.tint = tints_used[i]});
    fast.gradient_h({100, y, 150, 40}, Color::rgb(0x997135), Color::rgb(0x386747, 40 + 100 * i));
    slow.gradient_h({260, y, 150, 40}, Color::rgb(0x997135), Color::rgb(0x386747, 40 + 100 * i));
  }
  SDL_Surface* frame = w.window->read_window();
  ASSERT_NE(frame, nullptr);
  // Compares a band of columns with the band offset pixels to its right, over the full height, and
  // returns the largest gap in red, green or blue.
  auto worst_difference = [&](int x0, int width, int offset) {
    int worst = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = x0; x < x0 + width; ++x)
        for (int c = 0; c < 3; ++c)
          worst = std::max(worst, std::abs(pixel(frame, x, y)[c] - pixel(frame, x + offset, y)[c]));
    return worst;
  };
  // Columns 0 to 35 hold the copy at 2 to 33 and a little ground on both sides, so a copy shifted
  // or too large by a pixel shows too.
  EXPECT_LE(worst_difference(0, 36, 40), 2);
  // The stretched strip samples 256 texels; the sized one each column exactly.
  EXPECT_LE(worst_difference(100, 150, 160), 3);
  // A render target changes its pixels, so it is never copied.
  SDL_Texture* target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 8, 8);
  EXPECT_EQ(tints.tinted(renderer, target, Color{200, 200, 200, 255}), nullptr);
  // The same cache does copy an ordinary texture, so the null above comes from the kind of
  // texture.
  EXPECT_NE(tints.tinted(renderer, texture, Color{200, 200, 200, 255}), nullptr);
  SDL_FreeSurface(frame);
  SDL_DestroyTexture(target);
  SDL_DestroyTexture(texture);
}

}  // namespace
}  // namespace wf::ui
