/*
 * Checks the small widgets that show items, enemy actions, merchant offers and statuses, on a page
 * of the shell rig's navigator. A test configures a widget from plain values or a record, runs a
 * frame where the layout matters, and then reads its labels, shades and pictures or drives it with
 * the pointer. Hover details belong to the navigator, so they are checked there and not on the
 * slot. Several tests configure the same widget again with changed data, which shows whether
 * anything of the old state is left behind.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "components/enemy_action_strip.h"
#include "components/enemy_preview_card.h"
#include "components/icon_slot.h"
#include "components/merchant_offer_tile.h"
#include "components/quality_seal.h"
#include "components/status_strip.h"
#include "model/definitions/content_definition.h"
#include "model/values/game_clock.h"
#include "model/values/item_quality.h"
#include "platform/err.h"
#include "presentation/number_format.h"
#include "session/game_session.h"
#include "shell_rig.h"
#include "toolkit/fit_label.h"
#include "toolkit/image_icons.h"
#include "toolkit/label.h"
#include "toolkit/theme.h"
#include "widget_content.h"

namespace wf {
namespace {

using shell_testing::ShellRig;
using ::testing::ElementsAre;
using Unit = GameClock::Unit;

struct Widgets : ::testing::Test {
  // The members depend on each other downwards: the rig makes the session with the widget content,
  // and start() opens the page that add() puts widgets on.
  ShellRig rig{"shell_widgets", shell_testing::widget_content};
  ScreenNavigator& nav = rig.start();
  GameSession& session = rig.game.session();

  // The compact setting is static and outlives the fixture, so a test that turns it on would
  // change the number texts of later ones.
  void TearDown() override { NumberFormat::set_compact(false); }
  template <class W>
  W* add(W* widget, const ui::Rect& r) {
    // The page takes ownership, so the returned pointer is good only while the widget lives in the
    // tree.
    nav.page()->add_child(std::unique_ptr<W>(widget));
    widget->set_rect(r);
    return widget;
  }
  SDL_Texture* icon(const char* key) { return nav.icons()->icon(key); }
  // A record as the snapshot gives it; the poisoned status has its categories.
  Dict status(const char* uid, const char* id, int64_t clock = 1, int64_t remaining = 2, Dict more = {}) {
    Dict record{{"uid", uid},
                {"id", id},
                {"owner_id", "player"},
                {"source_id", ""},
                {"categories", Array{}},
                {"clock", clock},
                {"remaining", remaining},
                {"charges", 0}};
    // Compared as a string, since == on two char pointers would compare addresses. `more` is
    // applied last, so a test can replace these categories or another default.
    if (std::string(id) == "status.rig.poisoned") record.set("categories", Array{"poison", "shield"});
    for (const auto& [key, value] : more) record.set(key, value);
    return record;
  }
};

TEST_F(Widgets, AnIconSlotShowsItsPictureCountAndStateAndItsDetailsOnHover) {
  auto* slot = new IconSlot();
  slot->set_theme_type_variation("ItemSlot");
  slot->empty_cross = true;
  add(slot, {100, 100, 72, 72});
  rig.frame();
  EXPECT_EQ(slot->base_style(), "ItemSlot");

  // Without a picture: disabled, unshaded even when unavailable.
  slot->configure(nullptr, "空位", &nav);
  slot->set_unavailable(true);
  EXPECT_TRUE(slot->is_disabled());
  EXPECT_FALSE(slot->unavailable_shade().is_visible());

  // Worn: the equipped style and the marker; no longer worn: the style it came with.
  slot->configure(icon("sword"), "青铜剑", &nav, "1234567", true);
  EXPECT_FALSE(slot->is_disabled());
  EXPECT_TRUE(slot->unavailable_shade().is_visible());  // still unavailable
  EXPECT_EQ(slot->theme_type_variation(), "EquippedItemSlot");
  EXPECT_TRUE(slot->marker().is_visible());
  EXPECT_EQ(slot->count().text(), "1234567");
  slot->set_unavailable(false);
  // The count is given as the same digits as before and only the setting differs: 1234567 is
  // 1234.567 thousand, shown as 1235k.
  NumberFormat::set_compact(true);
  slot->configure(icon("sword"), "青铜剑", &nav, "1234567");
  EXPECT_EQ(slot->theme_type_variation(), "ItemSlot");
  EXPECT_FALSE(slot->marker().is_visible());
  EXPECT_FALSE(slot->unavailable_shade().is_visible());
  EXPECT_EQ(slot->count().text(), "1235k");

  rig.hover(*slot);
  ASSERT_TRUE(nav.details().is_visible());
  EXPECT_EQ(nav.details().message(), "青铜剑");
  EXPECT_EQ(nav.details().anchor(), slot->global_rect());
  EXPECT_FALSE(nav.details().seal().is_visible());
  rig.window.pointer(ui::InputEvent::Kind::POINTER_MOTION, {900, 800});
  EXPECT_FALSE(nav.details().is_visible());

  // A grade goes with the details as a seal in its ink, until the slot shows something else.
  slot->set_quality(QualitySeal::of_item(int64_t(ItemQuality::B)));
  rig.hover(*slot);
  EXPECT_EQ(nav.details().seal().text(), "B");
  EXPECT_EQ(nav.details().seal().ink(), ui::palette::QUALITY_SSR);
  EXPECT_TRUE(nav.details().seal().is_visible());
  rig.window.pointer(ui::InputEvent::Kind::POINTER_MOTION, {900, 800});
  // Configuring anew clears the grade too, so a slot reused for another item does not carry the
  // old seal.
  slot->configure(icon("sword"), "木棍", &nav);
  rig.hover(*slot);
  EXPECT_FALSE(nav.details().seal().is_visible());
}

TEST(QualityMarks, ATalentsQualityAndAnItemsGradeAreStampedAndNothingElse) {
  using Kind = ContentDefinition::Kind;
  // A talent is stamped from quality and an item from item_quality: equipment with quality 0 and
  // grade S gives S. Both draw on one set of inks, so an item's S has the EX ink and its D the R
  // ink.
  const struct {
    Dict details;
    const char* text;
    ui::Color ink;
  } cases[] = {
      {{{"kind", int64_t(Kind::TALENT)}, {"quality", int64_t(ContentDefinition::Quality::UR_PLUS)}, {"item_quality", -1}},
       "UR+", ui::palette::QUALITY_UR_PLUS},
      {{{"kind", int64_t(Kind::EQUIPMENT)}, {"quality", 0}, {"item_quality", int64_t(ItemQuality::S)}},
       "S", ui::palette::QUALITY_EX},
      {{{"kind", int64_t(Kind::CONSUMABLE)}, {"quality", 0}, {"item_quality", int64_t(ItemQuality::D)}},
       "D", ui::palette::QUALITY_R},
      // An action's tooltip never named its quality; a missing or unknown grade is none, not D.
      {{{"kind", int64_t(Kind::ACTION)}, {"quality", 3}}, "", ui::palette::INK},
      {{{"kind", int64_t(Kind::EQUIPMENT)}, {"quality", 0}}, "", ui::palette::INK},
      {{{"kind", int64_t(Kind::EQUIPMENT)}, {"item_quality", 9}}, "", ui::palette::INK},
      {{{"kind", int64_t(Kind::TALENT)}, {"quality", 6}}, "", ui::palette::INK},
      {{}, "", ui::palette::INK},
  };
  for (const auto& c : cases) {
    const QualityMark mark = QualitySeal::of(c.details);
    EXPECT_EQ(mark.text, c.text) << Value(c.details).debug_text();
    EXPECT_EQ(mark.ink, c.ink) << Value(c.details).debug_text();
  }
}

TEST_F(Widgets, ALazySlotComposesItsDetailsOnlyWhenShownAndShowsNothingForAnEmptyText) {
  auto* slot = add(new IconSlot(), {100, 100, 64, 64});
  int composed = 0;
  std::string text;
  // The comma counts the call and then returns the text. It is captured by reference, so the later
  // assignment changes what this slot says without a new configure.
  slot->configure_lazy(
      icon("star"), [&] { return ++composed, text; }, &nav);
  rig.frame();
  EXPECT_EQ(composed, 0);
  rig.hover(*slot);
  EXPECT_EQ(composed, 1);
  EXPECT_FALSE(nav.details().is_visible());

  // Pressing shows them only where the slot inspects on press; a long press reveals them.
  text = "星辰";
  rig.window.pointer(ui::InputEvent::Kind::POINTER_MOTION, {900, 800});
  auto* inspect = add(new IconSlot(), {300, 100, 64, 64});
  inspect->hover_details = false;
  inspect->inspect_on_press = true;
  inspect->configure_lazy(
      icon("star"), [&] { return text; }, &nav);
  rig.frame();
  rig.hover(*inspect);
  EXPECT_FALSE(nav.details().is_visible());
  rig.window.click({332, 132});
  EXPECT_EQ(nav.details().message(), "星辰");
  nav.hide_details();
  // The details were hidden just before, so what is visible now comes from holding the first slot,
  // whose middle is 100 + 64 / 2 = 132 both ways.
  rig.long_press({132, 132});
  EXPECT_TRUE(nav.details().is_visible());
}

TEST_F(Widgets, AnEnemyActionSlotShowsItsCooldownAndTheIntentOnlyWhenReady) {
  auto* slot = add(new EnemyActionSlot(), {100, 100, 64, 64});
  slot->configure(icon("blades"), "撕咬", &nav);
  slot->set_cooldown(0);
  EXPECT_FALSE(slot->cooldown_label().is_visible());
  EXPECT_FALSE(slot->cooldown_shade().is_visible());
  slot->set_cooldown(2);
  EXPECT_TRUE(slot->cooldown_label().is_visible());
  EXPECT_EQ(slot->cooldown_label().text(), "2");
  EXPECT_TRUE(slot->cooldown_shade().is_visible());
  slot->use_counter_style(true);
  EXPECT_EQ(slot->count().theme_type_variation(), "SlotCounter");
  ASSERT_NE(slot->find("PassiveFrame"), nullptr);
  // Just beneath the count.
  const auto& children = slot->children();
  // Gives the index among the direct children, or their number when the node is not one of them.
  // The frame has to come exactly one place before the count, so that nothing lies between the
  // two.
  auto at = [&](const ui::Node* node) {
    return std::find_if(children.begin(), children.end(), [&](const auto& c) { return c.get() == node; }) -
           children.begin();
  };
  EXPECT_EQ(at(slot->find("PassiveFrame")) + 1, at(&slot->count()));
}

TEST_F(Widgets, AMerchantTileShowsStockAndPriceAndOpensItsOfferUnlessBusy) {
  auto* tile = add(new MerchantOfferTile(), {100, 100, 100, 120});
  const Dict offer{{"offer_id", "offer.tonic"},
                   {"item_id", "item.tonic"},
                   {"price", 1234567.0},
                   {"remaining", 0},
                   {"status", int64_t(Err::NOT_ENOUGH)}};
  tile->configure(offer, false, session, &nav, "m1");
  rig.frame();
  EXPECT_EQ(tile->slot().texture(), nav.icons()->item_icon("vial"));
  EXPECT_EQ(tile->slot().count().text(), "0");
  EXPECT_EQ(tile->price().text(), JourneyDisplay::number(1234567) + "G");
  EXPECT_EQ(tile->price().theme_color("font_color"), MerchantOfferTile::UNAFFORDABLE);
  EXPECT_TRUE(tile->slot().unavailable_shade().is_visible());
  EXPECT_FALSE(tile->slot().hover_details);

  // Sold out, it still opens; while busy it cannot be pressed.
  rig.hover(tile->slot());
  EXPECT_FALSE(nav.details().is_visible());
  // Kept for all the clicks below; it stays right because the tile is not moved or resized between
  // them.
  const ui::Rect r = tile->slot().global_rect();
  rig.window.click({r.x + r.w / 2, r.y + r.h / 2});
  ASSERT_THAT(rig.modal_names(), ElementsAre("content_modal"));
  EXPECT_EQ(Value(rig.top_modal()->payload),
            Value(Dict{{"merchant_uid", "m1"}, {"offer_id", "offer.tonic"}}));
  nav.close_modal();
  tile->configure(Dict{{"item_id", "item.tonic"}, {"price", 8}, {"remaining", 2}, {"status", 0}}, true,
                  session, &nav, "m1");
  EXPECT_NE(tile->price().theme_color("font_color"), MerchantOfferTile::UNAFFORDABLE);
  // A shade is accepted only on a disabled slot, as a busy tile may be; an enabled slot with stock
  // left must not be shaded.
  EXPECT_FALSE(tile->slot().unavailable_shade().is_visible() && !tile->slot().is_disabled());
  rig.window.click({r.x + r.w / 2, r.y + r.h / 2});
  EXPECT_FALSE(nav.has_open_modal());
  tile->set_busy(false);
  rig.window.click({r.x + r.w / 2, r.y + r.h / 2});
  EXPECT_TRUE(nav.has_open_modal());
}

TEST_F(Widgets, AnEnemyActionStripShrinksItsRowToItsWidthAndCentresIt) {
  // Six slots of 64 with gaps of 8 need 6 * 64 + 5 * 8 = 424, but only 300 - 8 = 292 is to be
  // used, so everything shrinks by 292 / 424: the side from 64 to 44.07, cut to 44, and the gap
  // from 8 to 5.5, cut to 5. The row is then 6 * 44 + 5 * 5 = 289 wide and starts at (300 - 289) /
  // 2 = 5.5, cut to 5, with y at (64 - 44) / 2 = 10.
  const struct {
    int actions;
    float width;
    float side, gap, first_x, y;
  } cases[] = {
      {6, 300, 44, 5, 5, 10},   // the gap clamps to 8, scale 292 / 424
      {3, 400, 64, 16, 88, 0},  // room to spare: full size, centred
      {1, 400, 64, 0, 168, 0},  // one slot in the middle
      {1, 60, 52, 0, 4, 6},     // narrower than 72: smaller
  };
  for (const auto& c : cases) {
    auto* strip = add(new EnemyActionStrip(), {0, 300, c.width, 64});
    Array actions;
    for (int i = 0; i < c.actions; ++i) actions.push_back(i % 2 ? "action.howl" : "action.bite");
    strip->show_actions(Dict{{"id", "enemy.wolf"}, {"actions", actions}}, Id(), session, &nav);
    rig.frame();
    SCOPED_TRACE(c.width);
    ASSERT_EQ(strip->slot_count(), size_t(c.actions));
    // Three slots at full size take 3 * 64 + 2 * 16 = 224, which leaves 88 on either side of 400.
    // The single slot in a width of 60 gets 60 - 8 = 52, so it starts at (60 - 52) / 2 = 4 and
    // sits (64 - 52) / 2 = 6 down.
    EXPECT_EQ(strip->slot(0)->rect(), (ui::Rect{c.first_x, c.y, c.side, c.side}));
    if (c.actions > 1) {
      EXPECT_EQ(strip->slot(1)->position().x, c.first_x + c.side + c.gap);
    }
    // Every case puts its strip at the same place, so the old one is marked for removal before the
    // next is added.
    strip->queue_free();
  }
}

TEST_F(Widgets, AnEnemyActionStripListsActionsThenPassivesWithCountersCooldownsAndIntent) {
  auto* strip = add(new EnemyActionStrip(), {0, 300, 600, 64});
  const Dict wolf{{"id", "enemy.wolf"},
                  {"actions", Array{"action.bite", "action.howl"}},
                  {"passive_actions", Array{"action.thick_fur"}},
                  {"action_counters", Dict{{"action.thick_fur", "3层"}}},
                  {"cooldowns", Dict{{"action.howl", 2}}}};
  // The intent is marked only while that action is ready.
  for (const char* intent : {"action.bite", "action.howl"}) {
    strip->show_actions(wolf, Id(intent), session, &nav);
    ASSERT_EQ(strip->slot_count(), 3u);
    EXPECT_EQ(strip->slot(0)->get_meta("action_id"), "action.bite");
    EXPECT_EQ(strip->slot(2)->get_meta("passive"), "true");
    EXPECT_EQ(strip->slot(2)->count().text(), "3层");
    EXPECT_EQ(strip->slot(1)->cooldown(), 2);
    EXPECT_EQ(strip->slot(0)->intent_mark().is_visible(), std::string(intent) == "action.bite");
    // False in both passes: action.howl is not the intent in the first, and still has a cooldown
    // of 2 in the second.
    EXPECT_FALSE(strip->slot(1)->intent_mark().is_visible());
    EXPECT_NE(strip->slot(2)->find("PassiveFrame"), nullptr);
    EXPECT_EQ(strip->slot(0)->find("PassiveFrame"), nullptr);
  }
}

TEST_F(Widgets, APreviewCardShowsTheNameplateTheMainStatsAndTheActions) {
  rig.start_run();
  auto* card = add(new EnemyPreviewCard(), {100, 100, 500, 160});
  card->configure(Id("enemy.wolf"), session, &nav);
  // The expected numbers come from the session's own profile, so the test holds the wording and
  // the number format, not the wolf's balance. `stats` refers into `profile`, which must live as
  // long as shown() is used.
  const Dict profile = session.enemy_profile(Id("enemy.wolf"));
  const Dict& stats = profile.find("stats")->as_dict();
  auto shown = [&](const char* stat) { return JourneyDisplay::number(stats.find(stat)->as_real()); };
  EXPECT_EQ(card->nameplate().name_label().text(), "灰狼");
  EXPECT_EQ(card->nameplate().level_label().text(), "Lv.3");
  EXPECT_EQ(card->stats().text(), "HP " + shown("hp_max") + "   MP " + shown("mp_max") + "   ATK " +
                                      shown("atk") + "   护甲 " + shown("armor"));
  EXPECT_EQ(card->actions().slot_count(), 3u);
  EXPECT_FALSE(card->actions().slot(0)->intent_mark().is_visible());
}

TEST_F(Widgets, AStatusStripKeepsItsSlotsInStepWithTheRecordsByUid) {
  auto* strip = add(new StatusStrip(), {100, 100, 400, 40});
  EXPECT_FALSE(strip->is_visible());
  strip->show_statuses(Array{status("s1", "status.rig.plain"), status("s2", "status.rig.poisoned")}, session,
                       &nav);
  EXPECT_TRUE(strip->is_visible());
  EXPECT_THAT(strip->uids(), ElementsAre("s1", "s2"));
  IconSlot* first = strip->slot("s1");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->name(), "Status_s1");
  EXPECT_TRUE(first->inspect_on_press);
  EXPECT_EQ(first->texture(), icon("leaf"));
  EXPECT_EQ(strip->slot("s2")->texture(), icon("shield"));  // the table's order, not the record's

  // A tick keeps the slot (and what it shows); a new source gets a new picture; order follows the list.
  SDL_Texture* before = first->texture();
  // The list is turned round, and s1 falls from 2 to 1 remaining and gains a source. Slots are
  // matched by uid, so its slot only moves; the source item's picture replaces the leaf, and its
  // name becomes the last line of the text.
  strip->show_statuses(Array{status("s2", "status.rig.poisoned"),
                             status("s1", "status.rig.plain", 1, 1, {{"source_id", "item.tonic"}})},
                       session, &nav);
  EXPECT_EQ(strip->slot("s1"), first);
  EXPECT_THAT(strip->uids(), ElementsAre("s2", "s1"));
  EXPECT_NE(first->texture(), before);
  EXPECT_EQ(first->texture(), nav.icons()->item_icon("vial"));
  EXPECT_EQ(strip->status_text("s1"), "平常\n剩余 1转\n来源  回春药");

  // A gone status's slot goes, and hides the details it showed.
  rig.frame();
  rig.hover(*strip->slot("s2"));
  ASSERT_TRUE(nav.details().is_visible());
  strip->show_statuses(Array{status("s1", "status.rig.plain")}, session, &nav);
  EXPECT_FALSE(nav.details().is_visible());
  EXPECT_EQ(strip->slot("s2"), nullptr);
  strip->show_statuses(Array{}, session, &nav);
  EXPECT_FALSE(strip->is_visible());
}

TEST_F(Widgets, AStatusShowsItsOwnPictureACategorysOrTheLeafOrMoonAndSaysHowLongItLasts) {
  StatusStrip strip;
  // This strip stands outside the tree. status_icon() takes only a record, so the empty call hands
  // over the session and the navigator first.
  strip.show_statuses(Array{}, session, &nav);
  using Source = JourneyDisplay::IconKey::Source;
  // A picture of the status's own comes back as a file path, a known category as a named icon,
  // negative and temporary_debuff as the moon, and a status with no category as the leaf.
  const struct {
    Dict record;
    Source source;
    std::string key;
  } icons[] = {
      {status("a", "status.rig.marked"), Source::PATH, "assets/ui/icons/eye.png"},
      {status("b", "status.rig.poisoned"), Source::ICON, "shield"},
      {status("c", "status.rig.plain"), Source::ICON, "leaf"},
      {status("d", "status.rig.plain", 1, 1, {{"categories", Array{"negative"}}}), Source::ICON, "moon"},
      {status("e", "status.rig.plain", 1, 1, {{"categories", Array{"temporary_debuff"}}}), Source::ICON,
       "moon"},
  };
  for (const auto& c : icons) {
    const JourneyDisplay::IconKey key = strip.status_icon(c.record);
    EXPECT_EQ(key.source, c.source) << c.key;
    EXPECT_EQ(key.key, c.key);
  }
  // The unit decides the wording: 3 battles are counted, but the last one reads as lasting to the
  // end of the battle, and a run-long status gives no number. Charges add a line of their own, as
  // with 3 charges after 2 enemy actions; at the default of 0 there is no such line.
  const struct {
    Dict record;
    const char* text;
  } durations[] = {
      {status("a", "status.rig.plain", int64_t(Unit::BATTLE), 3), "平常\n剩余 3场战斗"},
      {status("a", "status.rig.plain", int64_t(Unit::BATTLE), 1), "平常\n持续至战斗结束"},
      {status("a", "status.rig.plain", int64_t(Unit::RUN), 1), "平常\n持续至本局结束"},
      {status("a", "status.rig.plain", int64_t(Unit::ENEMY_ACTION), 2, {{"charges", 3}}),
       "平常\n剩余 2次敌方行动\n剩余 3次"},
  };
  for (const auto& c : durations) {
    // The records share one uid, so each pass updates the same status and the text of the one
    // before must not linger.
    strip.show_statuses(Array{c.record}, session, &nav);
    EXPECT_EQ(strip.status_text("a"), c.text);
  }
}

}  // namespace
}  // namespace wf
