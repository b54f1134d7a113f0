/*
 * Builds a picture button from stacked child layers, and a variant with a cooldown and an intent
 * mark. The constructors create the layers hidden or empty, on_resized places them, and configure
 * fills in the content and may be called again to reuse the slot. Layers read the slot's state
 * when they draw, so a change of look needs a redraw of the layer concerned. Hover, focus, press
 * and touch all lead to show_details, which asks for the text at that moment.
 */
#include "components/icon_slot.h"

#include <algorithm>
#include <cmath>

#include "components/paint_layer.h"
#include "presentation/number_format.h"
#include "shell/screen_navigator.h"
#include "toolkit/fit_label.h"
#include "toolkit/image_icons.h"
#include "toolkit/theme.h"

namespace wf {
namespace {

using ui::Color;
using ui::Painter;
using ui::Rect;
using ui::Vec2;

constexpr Color SHADE = Color{16, 14, 10, 140};
constexpr float MARKER_SIZE = 18;

ui::FitLabel* count_label(ui::Control& slot, const char* name, const char* style) {
  auto* label = slot.make_child<ui::FitLabel>("", name);
  label->set_theme_type_variation(style);
  return label;
}

}  // namespace

IconSlot::IconSlot(std::string name) : Button({}, std::move(name)) {
  art_ = make_child<PaintLayer>("Art", [this](Painter& p, Vec2 size) {
    if (!texture_) return;
    // A virtual call made at draw time, which is how a derived slot changes the look without
    // replacing the layer.
    ui::TextureDraw how = current_art();
    // The layer's rectangle is already shrunk by art_inset in art_rect; an inset here as well
    // would shrink the picture twice.
    how.inset = 0;
    p.texture(texture_, {0, 0, size.x, size.y}, how);
  });
  shade_ = make_child<PaintLayer>("UnavailableShade", [](Painter& p, Vec2 size) {
    p.fill_rect({0, 0, size.x, size.y}, SHADE);
  });
  shade_->set_visible(false);
  relief_ = make_child<PaintLayer>("Relief", [](Painter& p, Vec2 size) {
    // A seal's double rim, pressed into the paper.
    p.frame({3, 3, size.x - 6, size.y - 6}, ui::palette::SEAL.with_alpha(200), 2);
    p.frame({7, 7, size.x - 14, size.y - 14}, ui::palette::SEAL.with_alpha(110), 1);
  });
  relief_->set_visible(false);
  marker_ = make_child<PaintLayer>("Marker", [](Painter& p, Vec2 size) {
    const Vec2 corner[] = {{0, 0}, {size.x, 0}, {size.x, size.y}};
    p.polygon(corner, ui::palette::QUALITY_UR);
  });
  marker_->set_visible(false);
  count_ = count_label(*this, "Count", "SlotCount");
  count_->set_horizontal_alignment(ui::HAlign::RIGHT);
  count_->set_vertical_alignment(ui::VAlign::BOTTOM);
}

void IconSlot::on_enter() {
  Button::on_enter();
  // A slot can enter the tree more than once; connecting again would run every handler twice. The
  // handlers read hover_details and inspect_on_press when they fire, not now.
  if (!entered_once_) {
    entered_once_ = true;
    if (base_style_.empty()) base_style_ = theme_type_variation();
    mouse_entered.connect([this] {
      if (hover_details) show_details();
    });
    focus_entered.connect([this] {
      if (hover_details) show_details();
    });
    for (Signal<>* leaving : {&mouse_exited, &focus_exited})
      leaving->connect([this] {
        if (navigation_) navigation_->hide_details();
      });
    pressed.connect([this] {
      if (inspect_on_press) show_details();
    });
  }
  relief_->set_visible(stamped);
  on_resized();
}

Rect IconSlot::art_rect() const {
  const ui::Margins room = theme_style("normal").content;
  const Rect inner = room.shrink({0, 0, size().x, size().y});
  // The inset stops at half the shorter side, so the rectangle never turns inside out: with 8 by
  // 20 left and an inset of 6, 4 is used and the width becomes 0.
  return inner.inset(std::min(art_inset, std::min(inner.w, inner.h) / 2));
}

void IconSlot::on_resized() {
  Button::on_resized();
  const Vec2 own = size();
  const Rect art = art_rect();
  art_->set_rect(art);
  shade_->set_rect(art);
  relief_->set_rect({0, 0, own.x, own.y});
  marker_->set_rect({own.x - MARKER_SIZE, 0, MARKER_SIZE, MARKER_SIZE});
  const float line = std::max(1.f, count_->minimum_size().y);
  // A strip along the bottom, 2 in from the left and 3 from the right. A 72 by 52 slot with a line
  // of 20 gives x 2, y 32, width 67, height 20; a line taller than the slot is cut to its height.
  count_->set_rect({2, std::max(0.f, own.y - line), std::max(0.f, own.x - 5), std::min(line, own.y)});
  if (auto* frame = dynamic_cast<ui::Control*>(find("PassiveFrame"))) frame->set_rect({0, 0, own.x, own.y});
}

void IconSlot::configure(SDL_Texture* texture, std::string details, ScreenNavigator* navigation,
                         const std::string& quantity, bool worn) {
  texture_ = texture;
  details_ = std::move(details);
  details_source_ = nullptr;
  quality_ = {};
  navigation_ = navigation;
  // Before the first entry the caller's style is remembered here, ahead of the worn style set
  // below; otherwise on_enter could take the worn style for the base one.
  if (!entered_once_ && base_style_.empty()) base_style_ = theme_type_variation();
  if (navigation_ && (hover_details || inspect_on_press))
    navigation_->bind_touch_details(*this, [this] { show_details(); });
  set_count(quantity);
  marker_->set_visible(worn);
  set_theme_type_variation(worn ? "EquippedItemSlot" : base_style_);
  set_disabled(texture_ == nullptr);
  // The shade depends on the texture too, so it is updated even if the disabled state stayed the
  // same.
  update_shade();
  queue_redraw();
}

void IconSlot::configure_lazy(SDL_Texture* texture, std::function<std::string()> details_source,
                              ScreenNavigator* navigation, const std::string& quantity, bool worn) {
  configure(texture, {}, navigation, quantity, worn);
  // Set last, because configure clears the source. The touch binding made there still finds it,
  // since show_details looks it up when called.
  details_source_ = std::move(details_source);
}

void IconSlot::set_count(const std::string& text) {
  count_->set_text(NumberFormat::compact_text(text));
}

// The frame is made once, found again by its name, and stays on a later call with passive false.
// It takes count_'s index among the children, so that the count comes after it.
void IconSlot::use_counter_style(bool passive) {
  counter_style_ = true;
  count_->set_theme_type_variation("SlotCounter");
  if (passive && !find("PassiveFrame")) {
    auto* frame = make_child<PaintLayer>("PassiveFrame", [](Painter& p, Vec2 size) {
      p.frame({0, 0, size.x, size.y}, PASSIVE_FRAME_COLOR, 3);
    });
    move_child(frame, size_t(std::find_if(children().begin(), children().end(),
                                          [this](const auto& c) { return c.get() == count_; }) -
                             children().begin()));
  }
  // Gives a new frame its rectangle and refits the count strip to the new style's line height.
  on_resized();
}

void IconSlot::set_unavailable(bool on) {
  if (on == unavailable_) return;
  unavailable_ = on;
  update_shade();
  queue_redraw();
}

void IconSlot::on_disabled_changed() {
  Button::on_disabled_changed();
  update_shade();
}

void IconSlot::update_shade() {
  // Without a texture there is no shade, although configure disables such a slot: an empty slot
  // looks empty rather than unavailable.
  shade_->set_visible(texture_ && (is_disabled_in_tree() || unavailable_));
}

std::string IconSlot::details_text() const {
  return details_source_ ? details_source_() : details_;
}

void IconSlot::show_details() {
  if (!navigation_) return;
  const std::string text = details_text();
  if (!text.empty()) navigation_->show_details(text, global_rect(), quality_);
}

void IconSlot::draw(Painter& painter) {
  Button::draw(painter);
  if (!empty_cross || texture_) return;
  const Vec2 c{size().x / 2, size().y / 2};
  painter.line(c + Vec2{-CROSS_HALF, -CROSS_HALF}, c + Vec2{CROSS_HALF, CROSS_HALF}, CROSS_COLOR, 2);
  painter.line(c + Vec2{-CROSS_HALF, CROSS_HALF}, c + Vec2{CROSS_HALF, -CROSS_HALF}, CROSS_COLOR, 2);
}

SDL_Texture* IconSlot::picture(ScreenNavigator* navigation, const JourneyDisplay::IconKey& icon) {
  ui::ImageIcons* icons = navigation ? navigation->icons() : nullptr;
  if (!icons) return nullptr;
  using Source = JourneyDisplay::IconKey::Source;
  // Anything that is neither a path nor an item is looked up as an icon.
  const ui::ContentIcon::Source source = icon.source == Source::PATH   ? ui::ContentIcon::Source::PATH
                                         : icon.source == Source::ITEM ? ui::ContentIcon::Source::ITEM
                                                                       : ui::ContentIcon::Source::ICON;
  return icons->content_icon({source, icon.key});
}

SDL_Texture* IconSlot::picture_of(ScreenNavigator* navigation, const Dict& details) {
  return picture(navigation, JourneyDisplay::content_icon(details));
}

EnemyActionSlot::EnemyActionSlot(std::string name) : IconSlot(std::move(name)) {
  cooldown_shade_ = make_child<PaintLayer>("CooldownShade", [](Painter& p, Vec2 size) {
    p.radial_shade({0, 0, size.x, size.y}, 1, SHADE_COLOR);
  });
  cooldown_shade_->set_visible(false);
  cooldown_label_ = count_label(*this, "Cooldown", "SlotCounter");
  cooldown_label_->set_horizontal_alignment(ui::HAlign::CENTER);
  cooldown_label_->set_visible(false);
  intent_ = make_child<PaintLayer>("Intent", [](Painter& p, Vec2 size) {
    // A seal-red rim and a notch pointing down into the slot: what comes next.
    p.frame({0, 0, size.x, size.y}, ui::palette::SEAL, 3);
    const Vec2 notch[] = {{size.x / 2 - 7, 0}, {size.x / 2 + 7, 0}, {size.x / 2, 8}};
    p.polygon(notch, ui::palette::SEAL);
  });
  intent_->set_visible(false);
}

void EnemyActionSlot::on_resized() {
  IconSlot::on_resized();
  const Rect art = art_rect();
  cooldown_shade_->set_rect(art);
  cooldown_label_->set_rect(art);
  intent_->set_rect({0, 0, size().x, size().y});
}

// Zero or less counts as ready: the number and shade are hidden, while cooldown() still returns
// the value given.
void EnemyActionSlot::set_cooldown(int64_t turns) {
  cooldown_ = turns;
  const bool cooling = turns > 0;
  cooldown_label_->set_text(cooling ? std::to_string(turns) : std::string());
  cooldown_label_->set_visible(cooling);
  cooldown_shade_->set_visible(cooling);
  // The grey look comes from current_art, which is read when the art layer draws, so that layer
  // has to be redrawn.
  art().queue_redraw();
}

void EnemyActionSlot::set_intent(bool on) {
  intent_->set_visible(on);
}

ui::TextureDraw EnemyActionSlot::current_art() const {
  if (cooldown_ <= 0) return art_material;
  // Works on a copy, so art_material keeps its own effect and the picture regains it once the
  // cooldown ends.
  ui::TextureDraw look = art_material;
  look.effect = ui::PictureEffect::GREYSCALE;
  return look;
}

}  // namespace wf
