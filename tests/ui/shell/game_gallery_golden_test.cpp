/*
 * Builds one sheet that holds the game's own widgets in many states, draws it at two window sizes
 * and compares each picture with a stored golden image. The constructor lays out the rows and
 * keeps pointers to the few widgets needed later: the slot to hover and the bars to fill. The test
 * keeps a fixed order, because the picture depends on it: build, one frame, fill the bars, one
 * frame, hover, two more frames, then read the canvas. Each scale gets a fresh rig, so nothing
 * carries over from one picture to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <utility>

#include "components/enemy_action_strip.h"
#include "components/enemy_nameplate.h"
#include "components/icon_slot.h"
#include "components/ink_decorations.h"
#include "components/merchant_offer_tile.h"
#include "components/press_depth.h"
#include "components/quality_seal.h"
#include "components/resource_bar.h"
#include "components/shield_bar.h"
#include "components/stat_card.h"
#include "components/status_strip.h"
#include "model/values/game_clock.h"
#include "model/values/item_quality.h"
#include "platform/err.h"
#include "session/game_session.h"
#include "shell_rig.h"
#include "toolkit/box_container.h"
#include "toolkit/button.h"
#include "toolkit/container.h"
#include "toolkit/grid_container.h"
#include "toolkit/image_icons.h"
#include "toolkit/label.h"
#include "widget_content.h"

namespace wf {
namespace {

using shell_testing::ShellRig;
// In canvas units, and used twice: as the sheet's rect and as the area cut out for the comparison.
// At scale 2.4 it covers 960 * 2.4 = 2304 by 640 * 2.4 = 1536 pixels. A change here alters both
// golden pictures.
constexpr ui::Rect GAME_GALLERY{0, 0, 960, 640};

ui::HBoxContainer* gallery_row(ui::Control& rows, const char* name, float separation = 12) {
  auto* row = rows.make_child<ui::HBoxContainer>(name);
  row->add_constant_override("separation", separation);
  return row;
}

// The game's own widgets on a sheet of paper, as the screens will use them.
struct GameGallery {
  // Needs a started navigator, as its page and icons are dereferenced at once. The widgets go into
  // the page's tree, which owns them.
  GameGallery(ShellRig& rig, ScreenNavigator& nav) {
    GameSession& session = rig.game.session();
    ui::ImageIcons& icons = *nav.icons();
    auto* paper = nav.page()->make_child<ui::PanelContainer>("GameGallery");
    paper->set_rect(GAME_GALLERY);
    auto* rows = paper->make_child<ui::VBoxContainer>("Rows");
    rows->add_constant_override("separation", 14);

    // The title on its banner.
    auto* heading = rows->make_child<ui::Control>("Heading");
    // The heading's children get their rects by hand, unlike the rows below, so it needs its own
    // minimum height, equal to the banner's 44. The banner starts 20 units left of the heading.
    heading->set_custom_minimum_size({0, 44});
    auto* banner = heading->make_child<BannerPlate>();
    banner->set_rect({-20, 0, 560, 44});
    banner->set_emphatic(true);
    auto* title = heading->make_child<ui::Label>("行旅器物", "Title");
    title->set_theme_type_variation("HeaderLabel");
    title->add_color_override("font_color", ui::palette::LIGHT_TEXT);
    title->set_rect({8, 2, 300, 40});

    // Slots: an item with a count, the worn one, a stamp, one out of reach,
    // an empty place, and enemy actions on cooldown, next, and passive.
    auto* slots = gallery_row(*rows, "Slots");
    // Takes ownership of a new slot by handing it to the row, then configures it. The pointer
    // returned is the one passed in, so callers may go on setting state but must not delete it.
    auto slot = [&](IconSlot* made, const char* style, SDL_Texture* picture, const char* count = "",
                    bool worn = false) {
      made->set_theme_type_variation(style);
      made->set_custom_minimum_size({72, 72});
      slots->add_child(std::unique_ptr<IconSlot>(made));
      made->configure(picture, "详情", &nav, count, worn);
      return made;
    };
    hovered = slot(new IconSlot(), "ItemSlot", icons.item_icon("sword"), "3");
    hovered->set_quality(QualitySeal::of_item(int64_t(ItemQuality::A)));  // stamped beside its details
    slot(new IconSlot(), "ItemSlot", icons.item_icon("helmet"), "", true);
    auto* stamp = new IconSlot();
    stamp->stamped = true;
    slot(stamp, "StampSlot", icons.icon("star"));
    slot(new IconSlot(), "ItemSlot", icons.item_icon("vial_red"), "12")->set_unavailable(true);
    auto* empty = new IconSlot();
    empty->empty_cross = true;
    slot(empty, "ItemSlot", nullptr);
    // The static cast is valid because slot() returns the very object made here. It is needed
    // because slot() deals in the base type, which hides the enemy action calls.
    auto* cooling =
        static_cast<EnemyActionSlot*>(slot(new EnemyActionSlot(), "ItemSlot", icons.icon("blades")));
    cooling->set_cooldown(2);
    auto* next = static_cast<EnemyActionSlot*>(slot(new EnemyActionSlot(), "ItemSlot", icons.icon("star")));
    next->set_intent(true);
    auto* passive = new EnemyActionSlot();
    passive->use_counter_style(true);
    slot(passive, "ItemSlot", icons.icon("leaf"), "3层");
    // Bars.
    auto* bars = gallery_row(*rows, "Bars", 24);
    auto* left = bars->make_child<ui::VBoxContainer>("Pools");
    left->set_custom_minimum_size({420, 0});
    // The captions and inks are set here, but the values wait for fill_bars().
    auto pool = [&](const char* caption, ui::Color ink) {
      auto* bar = left->make_child<ResourceBar>();
      bar->set_caption(caption);
      bar->set_ink(ink);
      return bar;
    };
    hp = pool("HP", ui::Color::rgb(0x803f43));
    mp = pool("MP", ui::Color::rgb(0x3f5a80));
    exp = pool("经验", ui::Color::rgb(0x997135));
    shield = left->make_child<ShieldBar>();
    auto* cards = bars->make_child<ui::GridContainer>(3);
    // std::pair deduces const char* for both members, so captions and amounts of different lengths
    // still share one type, as the braced list requires.
    for (const auto& [caption, amount] :
         {std::pair{"力量", "18"}, std::pair{"敏捷", "12"}, std::pair{"智力", "9"}, std::pair{"攻击", "42"},
          std::pair{"护甲", "15"}, std::pair{"暴击", "8%"}}) {
      auto* card = cards->make_child<StatCard>();
      card->set_custom_minimum_size({120, 0});
      card->configure(caption, amount, "", &nav);
    }

    // An enemy and the statuses of a battle, and a merchant's goods.
    auto* enemy = gallery_row(*rows, "Enemy", 24);
    auto* plate = enemy->make_child<ui::VBoxContainer>("Foe");
    plate->make_child<EnemyNameplate>()->configure(Dict{{"name", "灰狼"}, {"level", 3}});
    auto* strip = plate->make_child<EnemyActionStrip>();
    strip->set_custom_minimum_size({300, 64});
    // Three actions in three states: bite is the Id passed on its own, howl has a cooldown of 1,
    // and thick_fur is passive with a counter text.
    strip->show_actions(Dict{{"id", "enemy.wolf"},
                             {"actions", Array{"action.bite", "action.howl"}},
                             {"passive_actions", Array{"action.thick_fur"}},
                             {"action_counters", Dict{{"action.thick_fur", "2层"}}},
                             {"cooldowns", Dict{{"action.howl", 1}}}},
                        Id("action.bite"), session, &nav);
    auto* statuses = enemy->make_child<StatusStrip>();
    statuses->set_v_size_flags(ui::SIZE_SHRINK_CENTER);
    // The records differ only in uid, id and categories, so what varies between the four statuses
    // comes from those.
    auto record = [](const char* uid, const char* id, Array categories) {
      return Dict{{"uid", uid},
                  {"id", id},
                  {"owner_id", "player"},
                  {"source_id", ""},
                  {"categories", categories},
                  {"clock", int64_t(GameClock::Unit::SPIN)},
                  {"remaining", 2},
                  {"charges", 0}};
    };
    statuses->show_statuses(Array{record("s1", "status.rig.poisoned", Array{"poison"}),
                                  record("s2", "status.rig.marked", Array{}),
                                  record("s3", "status.rig.cursed", Array{"negative"}),
                                  record("s4", "status.rig.plain", Array{})},
                            session, &nav);

    enemy->make_child<InkSeparator>();
    // Three offers: one in stock, one with a seven-digit price and a NOT_ENOUGH status, one with
    // no stock left. The tuples must all have the same type for the braced list, hence the 80.0
    // and the cast of the error to int.
    for (const auto& [price, stock, status] :
         {std::tuple{120.0, 2, 0}, std::tuple{1234567.0, 1, int(Err::NOT_ENOUGH)}, std::tuple{80.0, 0, 0}}) {
      auto* tile = enemy->make_child<MerchantOfferTile>();
      tile->configure(Dict{{"offer_id", "o"},
                           {"item_id", "item.tonic"},
                           {"price", price},
                           {"remaining", stock},
                           {"status", status}},
                      false, session, &nav, "m");
    }

    auto* buttons = gallery_row(*rows, "Buttons");
    for (const char* text : {"出发", "休整"}) {
      auto* button = buttons->make_child<ui::Button>(text);
      button->set_custom_minimum_size({120, 0});
      button->make_child<PressDepth>();
    }
  }
  // Kept out of the constructor so that a frame can run between building and filling. The pending
  // call repeats the 50 and 120 of the call before it; change both together.
  void fill_bars() {
    hp->set_values(50, 120);
    hp->set_pending(30, 50, 120);
    mp->set_values(30, 40, true);
    exp->set_values(120, 300);
    shield->set_values(40, 2, 120);
  }
  // Borrowed from the page's tree: valid only while the rig that owns the page is alive.
  IconSlot* hovered;
  ResourceBar *hp, *mp, *exp;
  ShieldBar* shield;
};

TEST(GameWidgetGallery, MatchesItsGoldenPicturesAtOneAndTwoPointFourTimes) {
  // Both windows show the same canvas area, as 3840 / 2.4 = 1600 and 2160 / 2.4 = 900. The layout
  // is therefore the same and only the pixel density differs.
  const struct {
    ui::Vec2 window;
    float scale;
    const char* golden;
  } scales[] = {{{1600, 900}, 1, "game_widgets_1x"}, {{3840, 2160}, 2.4f, "game_widgets_2_4x"}};
  for (const auto& s : scales) {
    SCOPED_TRACE(s.golden);
    ShellRig rig{"shell_gallery", shell_testing::widget_content, s.window};
    ScreenNavigator& nav = rig.start();
    // Checked before building: a picture drawn at another scale could not match its golden.
    ASSERT_FLOAT_EQ(rig.window.window->canvas_scale(), s.scale);
    GameGallery gallery(rig, nav);
    rig.frame();
    gallery.fill_bars();
    rig.frame();
    // The details of the first slot, as the pointer shows them.
    rig.hover(*gallery.hovered);
    // Without this check, a hover that failed to open the details would show up only as a picture
    // that differs.
    ASSERT_TRUE(nav.details().is_visible());
    rig.frame();
    rig.frame();
    SDL_Surface* canvas = rig.window.window->read_canvas();
    ASSERT_NE(canvas, nullptr);
    SDL_Surface* part = ui::testing::canvas_part(canvas, GAME_GALLERY, s.scale);
    // An EXPECT, so that a mismatch still reaches the two frees below and the loop goes on to the
    // next scale.
    EXPECT_EQ(ui::testing::compare_with_golden(part, s.golden), "");
    SDL_FreeSurface(part);
    SDL_FreeSurface(canvas);
  }
}

}  // namespace
}  // namespace wf
