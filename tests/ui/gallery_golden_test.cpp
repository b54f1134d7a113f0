/*
 * Draws one fixed scene of widgets and painted shapes in a hidden window and compares its 900 by
 * 600 units with stored golden pictures at canvas scales 1 and 2.4. Gallery builds the control
 * tree and owns the one texture that ShapeSampler paints, so it has to last as long as frames are
 * drawn. soft_share and inked_width read the canvas pixels back to judge text, the first by how
 * blurred its edges are, the second by how wide it runs. The last test uses both to check that a
 * control's own scale enlarges text without blurring it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "headless.h"
#include "toolkit/box_container.h"
#include "toolkit/button.h"
#include "toolkit/container.h"
#include "toolkit/fit_label.h"
#include "toolkit/label.h"
#include "toolkit/painter.h"
#include "toolkit/progress_bar.h"
#include "toolkit/rich_text_label.h"
#include "toolkit/slider.h"
#include "toolkit/tab_bar.h"
#include "toolkit/vector_picture.h"

namespace wf::ui {
namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr Rect GALLERY{0, 0, 900, 600};

// A small ink picture made here, so the gallery needs no asset: a leaf on a stem.
SDL_Texture* leaf_texture(SDL_Renderer* renderer) {
  // Coordinates are in the 64 by 64 units that make_texture is given below. The caller owns the
  // returned texture; ~Gallery destroys it.
  VectorPicture leaf;
  const Vec2 outline[] = {{32, 4}, {50, 20}, {52, 38}, {36, 54}, {32, 60}, {28, 54}, {12, 38}, {14, 20}};
  leaf.polygon(outline, Color::rgb(0x4d6343));
  leaf.line({32, 10}, {32, 62}, 3, palette::INK);
  leaf.line({32, 30}, {44, 20}, 2, palette::INK);
  leaf.line({32, 40}, {20, 30}, 2, palette::INK);
  return make_texture(renderer, leaf, 64, 64);
}

// The drawn primitives: a wheel disc, rings, arcs, a star, thin slanted lines, a
// cooldown shade and the picture effects.
struct ShapeSampler : Control {
  explicit ShapeSampler(SDL_Texture* picture) : Control("Shapes"), picture(picture) {
    // Everything draw paints fits in this: the wheel's rim reaches down to 85 + 77 = 162, and the
    // burn strip ends at 645 + 212 = 857.
    set_custom_minimum_size({860, 170});
  }
  void draw(Painter& p) override {
    VectorPicture wheel;
    const Color colours[] = {palette::QUALITY_R,  palette::QUALITY_SR,      palette::QUALITY_SSR,
                             palette::QUALITY_UR, palette::QUALITY_UR_PLUS, palette::QUALITY_EX};
    // The weights add up to 10, so the six sectors close the circle; a weight of 3 takes 0.3 of
    // it, 108 degrees. Starting at -PI / 2 puts the first edge at the top, as y grows downwards.
    const float weights[] = {3, 2, 2, 1, 1, 1};
    const Vec2 c{80, 85};
    float at = -PI / 2;
    for (int i = 0; i < 6; ++i) {
      const float sweep = weights[i] / 10 * 2 * PI;
      wheel.ring_sector(c, 24, 74, at, at + sweep, colours[i]);
      wheel.line(c + Vec2{std::cos(at), std::sin(at)} * 24, c + Vec2{std::cos(at), std::sin(at)} * 74, 2,
                 palette::PARCHMENT);
      at += sweep;
    }
    wheel.ring(c, 74, 77, palette::INK);
    wheel.circle(c, 18, palette::INK);
    wheel.circle(c, 7, palette::SEAL);
    p.picture(wheel);

    p.circle({200, 45}, 26, palette::SEAL);
    p.ring({200, 125}, 16, 26, palette::INK);
    p.arc({275, 85}, 34, 6, -PI * 0.9f, PI * 0.4f, palette::QUALITY_UR);
    std::vector<Vec2> star;
    for (int i = 0; i < 10; ++i) {
      // Tips at radius 36 alternate with notches at 14, one point every 36 degrees, so ten points
      // give five tips, the first straight up at (360, 49).
      const float r = i % 2 ? 14.f : 36.f, a = -PI / 2 + float(i) * PI / 5;
      star.push_back({360 + r * std::cos(a), 85 + r * std::sin(a)});
    }
    p.polygon(star, palette::QUALITY_SSR);
    // The widths come out as 1, 1.75 and 2.5, so fractional widths are in the picture too.
    for (int i = 0; i < 3; ++i)
      p.line({410, 30.f + 50 * float(i)}, {520, 55.f + 50 * float(i)}, palette::INK,
             float(i + 1) * 0.75f + 0.25f);

    // A slot with a picture under a cooldown shade.
    const Rect slot{545, 45, 80, 80};
    // Box, picture, shade: each is painted over the one before, so the order matters.
    p.style_box(slot, theme_style("normal"));
    p.texture(picture, slot, {.inset = 8, .effect = PictureEffect::GREYSCALE});
    p.radial_shade(slot.inset(2), 0.35f, Color{16, 14, 10, 150});

    const struct {
      PictureEffect effect;
      Color color;
      float amount;
    } looks[] = {{PictureEffect::NONE, {}, 0},
                 {PictureEffect::INK, palette::SEAL, 0},
                 {PictureEffect::FLASH, Color{255, 247, 222, 255}, 0.6f},
                 {PictureEffect::BURN, {}, 0.55f}};
    // Steps of 54 leave 4 units between the pictures; the last ends at 645 + 162 + 50 = 857, level
    // with the strip below.
    for (int i = 0; i < 4; ++i)
      p.texture(picture, {645.f + 54 * float(i), 30, 50, 50},
                {.effect = looks[i].effect, .effect_color = looks[i].color, .amount = looks[i].amount});
    // The defeat overlay's burn over a strip of the paper.
    p.burn_cover({645, 100, 212, 50}, 0.7f, Color{20, 16, 12, 235});
  }
  std::string_view theme_type() const override { return "Button"; }
  // Borrowed from Gallery, which destroys it.
  SDL_Texture* picture;
};

struct Gallery {
  explicit Gallery(testing::ThemedWindow& w) {
    picture = leaf_texture(w.renderer());
    auto* paper = w.canvas().make_child<PanelContainer>("Gallery");
    paper->set_rect(GALLERY);
    auto* rows = paper->make_child<VBoxContainer>("Rows");
    rows->add_constant_override("separation", 12);

    auto* heading = rows->make_child<HBoxContainer>("Heading");
    heading->make_child<Label>("控件一览 · 行旅卷轴", "Title")->set_theme_type_variation("HeaderLabel");
    auto* caption = heading->make_child<Label>("水墨与羊皮纸", "Caption");
    caption->set_theme_type_variation("CaptionLabel");
    caption->set_v_size_flags(SIZE_SHRINK_END);

    auto* buttons = rows->make_child<HBoxContainer>("Buttons");
    buttons->make_child<Button>("出发");
    // Kept so that the test can put the pointer on it once layout has placed it.
    hovered = buttons->make_child<Button>("商店");
    auto* held = buttons->make_child<Button>("确认");
    held->set_toggle_mode(true);
    // Pressed from code, because the one pointer is needed for the hovered button.
    held->set_pressed(true);
    buttons->make_child<Button>("锁定")->set_disabled(true);
    buttons->make_child<Button>("决战")->set_theme_type_variation("SealButton");
    buttons->make_child<Button>("旅人的行囊与地图", "Long")->set_custom_minimum_size({0, 0});

    auto* toggles = rows->make_child<HBoxContainer>("Toggles");
    auto group = std::make_shared<ButtonGroup>();
    for (const char* stat : {"力量", "敏捷", "智力"}) {
      auto* b = toggles->make_child<Button>(stat);
      b->set_button_group(group);
    }
    // Index 1 exists only once the buttons have joined the group, hence after the loop.
    group->buttons()[1]->set_pressed(true);
    toggles->make_child<CheckBox>("自动战斗")->set_pressed(true);
    toggles->make_child<CheckBox>("快速动画");

    auto* values = rows->make_child<HBoxContainer>("Values");
    values->make_child<Label>("音量", "VolumeCaption")->set_v_size_flags(SIZE_SHRINK_CENTER);
    auto* slider = values->make_child<Slider>();
    slider->set_custom_minimum_size({220, 30});
    slider->set_value(0.6);
    auto* bar = values->make_child<ProgressBar>();
    bar->set_custom_minimum_size({220, 30});
    bar->set_value(62);
    bar->set_show_percentage(true);
    auto* counter = values->make_child<FitLabel>("1235k", "Counter");
    counter->set_custom_minimum_size({44, 30});
    counter->set_horizontal_alignment(HAlign::CENTER);

    auto* tabs = rows->make_child<TabBar>();
    for (const char* t : {"行囊", "天赋", "装备", "日志"}) tabs->add_tab(t);
    // Tabs go by index from 0, so the second is current and the fourth disabled; both have to be
    // added first.
    tabs->set_current_tab(1);
    tabs->set_tab_disabled(3, true);

    auto* texts = rows->make_child<HBoxContainer>("Texts");
    auto* cut = texts->make_child<Label>("山口驿站的老人说，天黑以前要到河边，别的都不要紧。", "Cut");
    cut->set_overrun(TextOverrun::ELLIPSIS);
    // The sentence has 25 characters and would fit in 200 units only at 8 units or less each, so
    // the ellipsis comes into play.
    cut->set_custom_minimum_size({200, 0});
    auto* rich = texts->make_child<FitRichText>(
        "获得[color=#8b5c16]「旅人的水壶」[/color]，[b]生命上限[/b]提高[color=#386747]20[/color]点；"
        "面对[color=#982d23]危险[/color]时，先想一想退路。");
    rich->set_custom_minimum_size({300, 64});
    auto* card = texts->make_child<PanelContainer>("Card");
    card->set_theme_type_variation("DarkPanel");
    auto* note = card->make_child<Label>("详情：浅色字在深色卡片上", "Note");
    note->set_theme_type_variation("LightLabel");

    rows->make_child<ShapeSampler>(picture);
  }
  // Has to run while the renderer still exists, so a Gallery is declared after its window. The
  // sampler in the tree keeps its pointer, so no frame may be drawn after this.
  ~Gallery() { SDL_DestroyTexture(picture); }
  SDL_Texture* picture;
  Button* hovered;
};


// Of the pixels text touches in a rectangle, the share that are neither paper nor
// full ink: crisp text has about a pixel of softness at every scale, text that
// was drawn small and stretched has the stretch's worth.
float soft_share(SDL_Surface* s, const SDL_Rect& r, const uint8_t paper[3], const uint8_t ink[3]) {
  int inked = 0, soft = 0;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) {
      // Steps by pitch, since rows may be padded, and takes four bytes a pixel with red first.
      // Only red is compared, so paper and ink must differ in red or the next line divides by
      // zero.
      const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + 4 * x;
      const float t = float(paper[0] - p[0]) / float(paper[0] - ink[0]);  // 0 paper .. 1 ink
      // With paper at 220 and ink at 20, a pixel of 210 gives 0.05 and is skipped as paper, 120
      // gives 0.5 and is soft, 50 gives 0.85 and is full ink.
      if (t < 0.1f) continue;
      ++inked;
      if (t < 0.8f) ++soft;
    }
  // No ink counts as wholly soft, so a blank heading at the larger scale fails the comparison
  // instead of passing with 0.
  return inked ? float(soft) / float(inked) : 1;
}

TEST(WidgetGallery, MatchesItsGoldenPicturesAtOneAndTwoPointFourTimes) {
  struct Scale {
    int window_w, window_h;
    float scale;
    const char* golden;
  };
  float soft_at_one = 0;
  // 3840 / 1600 and 2160 / 900 are both 2.4. Scale 1 has to come first, as its softness is the
  // measure for the second pass.
  for (Scale s : {Scale{1600, 900, 1, "widget_gallery_1x"}, Scale{3840, 2160, 2.4f, "widget_gallery_2_4x"}}) {
    SCOPED_TRACE(s.golden);
    testing::ThemedWindow w(s.window_w, s.window_h);
    ASSERT_FLOAT_EQ(w.window->canvas_scale(), s.scale);
    Gallery gallery(w);
    // Lays the controls out, so that the button's rectangle read next is its final one.
    w.frame();
    const Rect hover = gallery.hovered->global_rect();
    w.pointer(InputEvent::Kind::POINTER_MOTION, {hover.x + hover.w / 2, hover.y + hover.h / 2});
    // The hover look can only show in frames drawn after the motion.
    w.frame();
    w.frame();
    SDL_Surface* canvas = w.window->read_canvas();
    ASSERT_NE(canvas, nullptr);
    SDL_Surface* part = testing::canvas_part(canvas, GALLERY, s.scale);
    EXPECT_EQ(testing::compare_with_golden(part, s.golden), "");

    // The heading's strokes are as sharp at 2.4 times as at 1.
    const uint8_t paper[3] = {palette::PAPER.r, palette::PAPER.g, palette::PAPER.b};
    const uint8_t ink[3] = {palette::INK.r, palette::INK.g, palette::INK.b};
    // In target pixels, as the whole canvas is read here and not the cropped part: at 2.4 this is
    // {72, 48, 720, 96}.
    const SDL_Rect heading{int(30 * s.scale), int(20 * s.scale), int(300 * s.scale), int(40 * s.scale)};
    const float soft = soft_share(canvas, heading, paper, ink);
    // A soft edge stays about a pixel wide while strokes grow 2.4 times, so the share should fall
    // towards 1 / 2.4, about 0.42; stretched text would keep its share. The limit of 0.6 lies
    // between the two.
    if (s.scale == 1)
      soft_at_one = soft;
    else
      EXPECT_LT(soft, soft_at_one * 0.6f) << soft << " against " << soft_at_one;
    SDL_FreeSurface(part);
    SDL_FreeSurface(canvas);
  }
}

// The columns between the first and last that hold ink, in a rectangle.
int inked_width(SDL_Surface* s, const SDL_Rect& r, uint8_t paper) {
  // Columns are scanned left to right and left at their first inked pixel, so first is set once
  // and last keeps moving. Gaps between characters count: ink in columns 12 to 14 and 18 to 19
  // gives 8.
  int first = -1, last = -1;
  for (int x = r.x; x < r.x + r.w; ++x)
    for (int y = r.y; y < r.y + r.h; ++y)
      if (static_cast<const uint8_t*>(s->pixels)[y * s->pitch + 4 * x] < paper - 40) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return first < 0 ? 0 : last - first + 1;
}

TEST(WidgetGallery, TextFollowsItsControlsScaleAndStaysSharp) {
  testing::ThemedWindow w;
  auto* paper = w.canvas().make_child<Panel>();
  paper->set_rect({0, 0, 1600, 900});
  for (float scale : {1.f, 3.f}) {
    auto* holder = paper->make_child<Control>();
    // The window's canvas scale is 1, so units are pixels here. At scale 3 the label's 40 units
    // take 120 pixels from y 200, clear of the small one at 40 to 80.
    holder->set_rect({40, scale == 1 ? 40.f : 200.f, 500, 100});
    holder->set_scale(scale);
    holder->make_child<Label>("旅人行囊")->set_rect({0, 0, 400, 40});
  }
  w.frame();
  SDL_Surface* canvas = w.window->read_canvas();
  const uint8_t paper_rgb[3] = {palette::PAPER.r, palette::PAPER.g, palette::PAPER.b};
  const uint8_t ink[3] = {palette::INK.r, palette::INK.g, palette::INK.b};
  // The large area is three times the small one each way, so both cover the same part of the text.
  const SDL_Rect small{40, 40, 200, 40}, large{40, 200, 600, 120};
  const float ratio =
      float(inked_width(canvas, large, paper_rgb[0])) / float(inked_width(canvas, small, paper_rgb[0]));
  // If the small text is 100 pixels wide, the large one has to be between 290 and 310.
  EXPECT_NEAR(ratio, 3, 0.1);
  EXPECT_LT(soft_share(canvas, large, paper_rgb, ink), 0.6f * soft_share(canvas, small, paper_rgb, ink));
  SDL_FreeSurface(canvas);
}

}  // namespace
}  // namespace wf::ui
