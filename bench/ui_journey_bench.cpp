// A journey screen as the interface draws it, headless at 1920x1080 on the
// software renderer: a stand-in page of the game's widgets (the wheel disc, the
// HP bar with pending damage, MP and experience bars and a shield bar, an enemy
// action strip and a status strip of a dozen icon slots, stat cards, 40 labels)
// under a modal with its veil.
// The target is at most 8 ms a frame. The page under the modal does not change,
// so it may be kept as a picture; both ways are measured. Also the two costs the
// old drawing had: a 96-sided disc and a translucent veil over the whole canvas,
// drawn by SDL directly and through the painter's caches.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "bench_canvas.h"
#include "bench_fonts.h"
#include "components/enemy_action_strip.h"
#include "components/icon_slot.h"
#include "components/resource_bar.h"
#include "components/shield_bar.h"
#include "components/stat_card.h"
#include "toolkit/box_container.h"
#include "toolkit/button.h"
#include "toolkit/canvas_window.h"
#include "toolkit/container.h"
#include "toolkit/draw_caches.h"
#include "toolkit/fit_label.h"
#include "toolkit/grid_container.h"
#include "toolkit/label.h"
#include "toolkit/painter.h"
#include "toolkit/progress_bar.h"
#include "toolkit/rich_text_label.h"
#include "toolkit/scene_tree.h"
#include "toolkit/text_layout.h"
#include "toolkit/theme.h"
#include "toolkit/vector_picture.h"

namespace {

using namespace wf::ui;
constexpr float PI = std::numbers::pi_v<float>;

SDL_Texture* icon_texture(SDL_Renderer* renderer) {
  VectorPicture art;
  art.circle({48, 48}, 40, palette::QUALITY_SR);
  art.ring({48, 48}, 30, 36, palette::INK);
  art.line({20, 76}, {76, 20}, 6, palette::INK);
  return make_texture(renderer, art, 96, 96);
}

// The wheel: sectors by weight in the quality colours, with its rim and hub.
struct WheelDisc : Control {
  WheelDisc() : Control("Wheel") { set_custom_minimum_size({420, 420}); }
  void draw(Painter& p) override {
    VectorPicture wheel;
    const Color colours[] = {palette::QUALITY_R,  palette::QUALITY_SR,      palette::QUALITY_SSR,
                             palette::QUALITY_UR, palette::QUALITY_UR_PLUS, palette::QUALITY_EX};
    const Vec2 c{210, 210};
    float at = -PI / 2;
    for (int i = 0; i < 8; ++i) {
      const float sweep = 2 * PI / 8;
      wheel.ring_sector(c, 60, 200, at, at + sweep, colours[i % 6]);
      wheel.line(c + Vec2{std::cos(at), std::sin(at)} * 60, c + Vec2{std::cos(at), std::sin(at)} * 200, 3,
                 palette::PARCHMENT);
      at += sweep;
    }
    wheel.ring(c, 200, 206, palette::INK);
    wheel.circle(c, 50, palette::INK);
    p.picture(wheel);
  }
};

// The enemy's actions (two of them cooling down, the last passive) and the
// player's statuses.
void strips(Control& parent, SDL_Texture* icon) {
  auto* actions = parent.make_child<wf::EnemyActionStrip>();
  actions->set_custom_minimum_size({420, 64});
  for (int i = 0; i < 6; ++i) {
    auto* slot = actions->make_child<wf::EnemyActionSlot>();
    slot->use_counter_style(i == 5);
    slot->configure(icon, {}, nullptr, i == 5 ? "3层" : "");
    slot->set_cooldown(i % 3 == 1 ? 2 : 0);
    slot->set_intent(i == 0);
  }
  auto* statuses = parent.make_child<HBoxContainer>("Statuses");
  statuses->add_constant_override("separation", 4);
  for (int i = 0; i < 6; ++i) {
    auto* slot = statuses->make_child<wf::IconSlot>();
    slot->set_custom_minimum_size({32, 32});
    slot->configure(icon, {}, nullptr, std::to_string(i + 1));
  }
}

void bars(Control& parent) {
  const struct {
    const char* caption;
    Color ink;
    double amount, maximum;
  } pools[] = {{"HP", Color::rgb(0x803f43), 50, 120},
               {"MP", Color::rgb(0x3f5a80), 30, 40},
               {"经验", Color::rgb(0x997135), 120, 300}};
  for (const auto& pool : pools) {
    auto* bar = parent.make_child<wf::ResourceBar>();
    bar->set_caption(pool.caption);
    bar->set_ink(pool.ink);
    bar->set_values(pool.amount, pool.maximum);
  }
  dynamic_cast<wf::ResourceBar*>(parent.child(parent.child_count() - 3))->set_pending(30, 50, 120);
  parent.make_child<wf::ShieldBar>()->set_values(40, 2, 120);
}

// The page: the wheel, bars and strips, stat cards and a board of labels.
Control* journey_page(Control& canvas, SDL_Texture* icon) {
  auto* page = canvas.make_child<MarginContainer>("Page");
  page->set_rect({0, 0, 1600, 900});
  for (const char* side : {"margin_left", "margin_top", "margin_right", "margin_bottom"})
    page->add_constant_override(side, 24);
  auto* columns = page->make_child<HBoxContainer>("Columns");
  auto* left = columns->make_child<VBoxContainer>("Left");
  strips(*left, icon);
  left->make_child<WheelDisc>();
  bars(*left);
  auto* right = columns->make_child<VBoxContainer>("Right");
  right->set_h_size_flags(SIZE_EXPAND_FILL);
  auto* cards = right->make_child<HBoxContainer>("Cards");
  for (const char* stat : {"力量", "敏捷", "智力", "攻击", "护甲"}) {
    auto* card = cards->make_child<wf::StatCard>();
    card->set_custom_minimum_size({120, 0});
    card->configure(stat, "18", {}, nullptr);
  }
  auto* board = right->make_child<GridContainer>(4);
  static const char* const NAMES[] = {"旅人的行囊", "山口驿站", "风雪夜归", "第七号营地", "河边的渡船"};
  for (int i = 0; i < 40; ++i) {
    auto* label = board->make_child<Label>(std::string(NAMES[i % 5]) + " " + std::to_string(i + 1));
    label->set_theme_type_variation(i % 4 ? "Label" : "HeaderLabel");
    label->set_custom_minimum_size({230, 0});
  }
  return page;
}

void modal(Control& canvas) {
  auto* veil = canvas.make_child<Veil>();
  veil->set_rect({0, 0, 1600, 900});
  auto* centre = canvas.make_child<CenterContainer>("Modal");
  centre->set_rect({0, 0, 1600, 900});
  centre->set_mouse_filter(MouseFilter::IGNORE);
  auto* panel = centre->make_child<PanelContainer>();
  auto* column = panel->make_child<VBoxContainer>();
  column->make_child<Label>("战利品")->set_theme_type_variation("HeaderLabel");
  auto* text = column->make_child<RichTextLabel>(
      "获得[color=#8b5c16]「旅人的水壶」[/color]与[color=#386747]30[/color]金币。[b]选择[/b]一件带走。");
  text->set_custom_minimum_size({520, 80});
  auto* buttons = column->make_child<HBoxContainer>();
  buttons->set_alignment(BoxAlignment::CENTER);
  buttons->make_child<Button>("收下");
  buttons->make_child<Button>("放弃");
}

void BM_JourneyFrameWithModal(benchmark::State& state) {
  WindowOptions options;
  options.width = 1920;
  options.height = 1080;
  options.hidden = true;
  options.software = true;
  options.canvas_color = palette::PARCHMENT;
  std::string error;
  std::unique_ptr<CanvasWindow> window = CanvasWindow::open(options, &error);
  if (!window) {
    state.SkipWithError(error.c_str());
    return;
  }
  const auto fonts = bench::open_fonts();
  TextEngine engine(*fonts);
  SDL_Texture* icon = icon_texture(window->renderer());
  {
    SceneTree tree;
    window->attach(tree);
    window->canvas()->set_theme(Theme::make_default(&engine));
    Control* page = journey_page(*window->canvas(), icon);
    page->set_process_mode(ProcessMode::DISABLED);  // the page under the modal
    page->set_draw_cached(state.range(0) != 0);
    modal(*window->canvas());
    for (int i = 0; i < 3; ++i) {  // laid out, rasterised and kept
      tree.flush_deferred();
      window->render(tree);
    }
    for (auto _ : state) {
      window->render(tree);
      window->present();
    }
  }
  state.SetLabel(state.range(0) ? "page kept as a picture" : "page drawn live");
  SDL_DestroyTexture(icon);
}
BENCHMARK(BM_JourneyFrameWithModal)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The two shapes the old drawing paid most for, on a 1920x1080 canvas target:
// SDL's own triangles and blended fill, and the painter's kept pictures and strips.
template <bool CACHED>
void BM_DiscAndVeil(benchmark::State& state) {
  bench::CanvasTarget canvas;
  SDL_Renderer* renderer = canvas.renderer;
  {
    DrawCaches caches(renderer);
    Painter painter = CACHED ? Painter(caches) : Painter(renderer);
    painter.set_transform({{0, 0}, 1.2f});
    std::vector<Vec2> disc;
    for (int i = 0; i < 96; ++i)
      disc.push_back(
          {800 + 250 * std::cos(float(i) * 2 * PI / 96), 450 + 250 * std::sin(float(i) * 2 * PI / 96)});
    const bool veil = state.range(0) != 0;
    for (auto _ : state) {
      if (veil)
        painter.fill_rect({0, 0, 1600, 900}, Color{16, 14, 10, 150});
      else
        painter.convex_polygon(disc, palette::QUALITY_SSR);
      SDL_RenderFlush(renderer);
      caches.end_frame();
    }
    state.SetLabel(std::string(veil ? "full-canvas veil" : "96-sided disc") +
                   (CACHED ? ", through the caches" : ", drawn by SDL"));
  }
}
BENCHMARK(BM_DiscAndVeil<false>)->Name("BM_DiscAndVeilBySdl")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiscAndVeil<true>)->Name("BM_DiscAndVeilCached")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The defeat overlay burning in over a 1920x1080 canvas: each frame of the burn
// is a step of it not drawn before.
void BM_DefeatOverlayBurnStep(benchmark::State& state) {
  bench::CanvasTarget canvas;
  SDL_Renderer* renderer = canvas.renderer;
  {
    DrawCaches caches(renderer);
    Painter painter(caches);
    painter.set_transform({{0, 0}, 1.2f});
    painter.burn_cover({0, 0, 1600, 900}, 0.01f, Color{20, 16, 12, 235});  // the noise, made once
    int step = 0;
    for (auto _ : state) {
      painter.burn_cover({0, 0, 1600, 900}, float(++step % 110 + 1) / 96.f, Color{20, 16, 12, 235});
      SDL_RenderFlush(renderer);
      caches.end_frame();
    }
  }
}
BENCHMARK(BM_DefeatOverlayBurnStep)->Unit(benchmark::kMillisecond);

}  // namespace
