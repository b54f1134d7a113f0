/*
 * Shows the owned items as pages of icon slots, with a special button below that acts either as a
 * bell or as a mirror. The constructor lays out the fixed parts, initialize connects the buttons,
 * and render rebuilds the special button and the page's slots from current. render ends in
 * update_enabled, which must come after the content is set because configuring a slot also sets
 * its disabled state. The bell's glow runs beside this as a tween that starts its own successor.
 */
#include "components/inventory_panel.h"

#include <algorithm>
#include <cmath>

#include "components/icon_slot.h"
#include "components/quality_seal.h"
#include "components/record_fields.h"
#include "components/side_panel_kit.h"
#include "model/definitions/content_definition.h"
#include "platform/printf_format.h"
#include "presentation/journey_display.h"
#include "session/game_session.h"
#include "shell/screen_navigator.h"
#include "toolkit/button.h"
#include "toolkit/grid_container.h"
#include "toolkit/image_icons.h"
#include "toolkit/label.h"
#include "toolkit/theme.h"

namespace wf {
namespace {

using Kind = ContentDefinition::Kind;
using Source = JourneyDisplay::IconKey::Source;

constexpr const char* MIRROR = "残镜";
constexpr const char* BELL = "青铜铃铛";
constexpr const char* BELL_CUE = "journey.bronze_bell";
constexpr int64_t STEPS_PER_FLOOR = 10;
constexpr int64_t FLOORS_ALWAYS_DUE = 16;

bool is_item(const Value& entry) {
  if (!entry.is_dict()) return false;
  const int64_t kind = fields::whole(entry.as_dict(), "kind");
  return kind == int64_t(Kind::EQUIPMENT) || kind == int64_t(Kind::CONSUMABLE);
}

// Limits the value before the cast, since converting a double beyond int's range is undefined.
// 12.9 gives 12, a negative number 0, and infinity or NaN 0.
int whole_capacity(double value) {
  return std::isfinite(value) ? int(std::clamp(std::trunc(value), 0.0, 1e6)) : 0;
}

// Blends linearly: from 200 to 100 at 0.25 gives 175. t must stay within 0 and 1, or a channel
// could leave the range of a byte.
ui::Color mix(ui::Color a, ui::Color b, double t) {
  const auto channel = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (y - x) * t)); };
  return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a)};
}

// The bell's art is ink on a dark seal, so its glow reads on the paper.
void style_bell(IconSlot& bell) {
  ui::StyleBox seal;
  seal.fill = ui::palette::INK;
  seal.border = ui::palette::QUALITY_UR;
  seal.border_width = 2;
  seal.corner_cut = 4;
  seal.content = {4, 4, 4, 4};
  bell.add_style_override("normal", seal);
  seal.border = ui::palette::LIGHT_TEXT;
  bell.add_style_override("hover", seal);
  bell.add_style_override("pressed", seal);
  seal.fill = ui::palette::INK_SOFT;
  seal.border = ui::palette::INK_SOFT;
  bell.add_style_override("disabled", seal);
}

}  // namespace

InventoryPanel::InventoryPanel() : SessionPanel("Inventory") {
  auto* caption = make_child<ui::Label>("行囊", "Caption");
  caption->set_rect({12, 8, 64, 36});
  caption->add_font_size_override("font_size", 24);
  count_ = make_child<ui::Label>("", "Count");
  count_->set_rect({76, 8, 96, 36});
  count_->set_theme_type_variation("CaptionLabel");
  count_->set_vertical_alignment(ui::VAlign::CENTER);
  previous_ = side_panels::pager_button(*this, "Previous", "上页", {176, 8, 68, 36});
  next_ = side_panels::pager_button(*this, "Next", "下页", {252, 8, 68, 36});
  items_ = make_child<ui::GridContainer>(COLUMNS, "Items");
  // The size matches the slots made in render: four of 72 with gaps of 8 make 312, five of 52 with
  // gaps of 6 make 284. Change them together.
  items_->set_rect({8, 52, 312, 284});
  items_->add_constant_override("h_separation", 8);
  items_->add_constant_override("v_separation", 6);
  special_ = make_child<ui::Control>("Special");
  special_->set_rect({8, 348, 312, 72});
  special_->set_mouse_filter(ui::MouseFilter::IGNORE);
  bell_ = special_->make_child<IconSlot>("Bell");
  bell_->set_rect({0, 0, 72, 72});
  bell_->art_inset = 6;
  bell_->art_material.effect = ui::PictureEffect::INK;
  bell_->art_material.effect_color = INK_IDLE;
  style_bell(*bell_);
  bell_title_ = special_->make_child<ui::Label>("", "BellTitle");
  bell_title_->set_rect({84, 4, 228, 32});
  bell_title_->add_font_size_override("font_size", 22);
  courtyard_ = special_->make_child<ui::Label>("", "Courtyard");
  courtyard_->set_rect({84, 38, 228, 30});
  courtyard_->set_theme_type_variation("CaptionLabel");
  courtyard_->set_overrun(ui::TextOverrun::ELLIPSIS);
}

void InventoryPanel::initialize(GameSession& given, ScreenNavigator& nav) {
  SessionPanel::initialize(given, nav);
  // A second call updates the session and navigator but must not connect the buttons again, or one
  // press would turn two pages.
  if (wired_) return;
  wired_ = true;
  previous_->pressed.connect([this] { turn_page(-1); });
  next_->pressed.connect([this] { turn_page(1); });
  bell_->pressed.connect([this] { on_bell(); });
}

// The index counts within the shown page, not over all items. The cast holds because render puts
// nothing but IconSlots into items_.
IconSlot& InventoryPanel::slot(int index) const {
  return *static_cast<IconSlot*>(items_->child(size_t(index)));
}

bool InventoryPanel::in_rival_view() const {
  return fields::flag(payload, "rival_view");
}

bool InventoryPanel::mirror_mode() const {
  return in_rival_view() || fields::flag(current, "rival_available");
}

void InventoryPanel::turn_page(int direction) {
  if (navigation) navigation->hide_details();
  // May step outside the range for a moment; render clamps it. The details are hidden first
  // because render replaces the slots they were shown for.
  page_ += direction;
  render();
}

void InventoryPanel::on_bell() {
  if (bell_->is_disabled()) return;
  if (navigation) navigation->hide_details();
  // The mirror takes precedence over the bell, matching what render_special shows.
  if (mirror_mode()) {
    if (navigation) navigation->toggle_rival_view();
    return;
  }
  session->open_courtyard();
}

void InventoryPanel::render_special() {
  const Value& yard = fields::part(current, "courtyard");
  const bool owned = fields::flag(yard, "bell_owned");
  const bool mirror = mirror_mode();
  special_->set_visible(mirror || owned);
  const int64_t cleared = int64_t(fields::number(yard, "cleared_floor"));
  if (mirror) {
    const std::string caption =
        in_rival_view() ? std::string("返回旅途") : wf::printf_format("查看%s的旅途", session->rival_name());
    bell_->set_meta("sound_cue", "ui.confirm");
    bell_->configure(IconSlot::picture(navigation, {Source::ICON, "eye"}),
                     std::string(MIRROR) + "\n" + caption, navigation);
    bell_title_->set_text(MIRROR);
    courtyard_->set_text(caption);
  } else {
    const std::string floors = wf::printf_format("未知庭院 %d 层", cleared);
    std::string details = std::string(BELL) + "\n" + floors;
    const Id definition = fields::id(yard, "definition_id");
    // Effects are added for an owned bell with a definition, one line for each string; other
    // values are skipped.
    if (owned && !definition.empty()) {
      const Dict yard_details = session->content_details(definition);
      for (const Value& line : fields::array(yard_details, "effects"))
        if (line.is_string()) details += "\n" + line.as_string();
    }
    bell_->set_meta("sound_cue", BELL_CUE);
    bell_->configure(IconSlot::picture(navigation, {Source::ITEM, "bell"}), details, navigation);
    bell_title_->set_text(BELL);
    courtyard_->set_text(floors);
  }
  const int64_t steps = int64_t(fields::number(current, "completed_steps"));
  // The mirror never pulses. With the challenge ready and 3 floors cleared, 30 steps are not
  // enough and 31 are; from 17 cleared floors on, the steps no longer matter.
  set_bell_pulse(!mirror && fields::flag(yard, "challenge_ready") &&
                 (steps > STEPS_PER_FLOOR * cleared || cleared > FLOORS_ALWAYS_DUE));
}

void InventoryPanel::render() {
  render_special();
  // Holds pointers to the entries, not copies, so they serve this call alone; what a slot needs
  // later is copied into its closures.
  std::vector<const Dict*> held;
  for (const Value& entry : fields::list(current, "owned"))
    if (is_item(entry)) held.push_back(&entry.as_dict());
  capacity_ = whole_capacity(fields::number(fields::part(current, "stats"), "inventory_slots"));
  count_->set_text(wf::printf_format(
      "%d / %d", int64_t(fields::number(fields::part(current, "inventory"), "used")), int64_t(capacity_)));
  // Items beyond the capacity still get slots: 23 held with a capacity of 20 makes 23. With fewer
  // held, the rest are empty slots.
  const size_t slots = std::max(size_t(capacity_), held.size());
  pages_ = side_panels::page_count(slots, PAGE_SIZE);
  // The page count may have shrunk since the last render, so the old page is fitted to the new
  // count.
  page_ = side_panels::clamp_page(page_, pages_);
  previous_->set_visible(pages_ > 1);
  next_->set_visible(pages_ > 1);

  ui::ImageIcons::clear(*items_);
  const size_t end = std::min(size_t(page_ + 1) * PAGE_SIZE, slots);
  for (size_t i = size_t(page_) * PAGE_SIZE; i < end; ++i) {
    auto* slot = items_->make_child<IconSlot>("Slot" + std::to_string(i - size_t(page_) * PAGE_SIZE));
    slot->set_theme_type_variation("ItemSlot");
    slot->set_custom_minimum_size({72, 52});
    slot->stamped = true;
    slot->empty_cross = true;
    slot->art_inset = 6;
    // An empty place: the null texture disables the slot, and empty_cross makes it draw its cross.
    if (i >= held.size()) {
      slot->configure(nullptr, {}, navigation);
      continue;
    }
    const Dict& item = *held[i];
    const Id id = fields::id(item, "id");
    const Dict details = session->content_details(id);
    SDL_Texture* picture = IconSlot::picture_of(navigation, details);
    // Dormant items leave here, so they get no quality mark and no press handler; a missing name
    // is replaced by the id.
    if (fields::flag(item, "dormant")) {
      const std::string name = fields::text(details, "name");
      side_panels::show_dormant(*slot, picture, name.empty() ? id.str() : name, navigation);
      continue;
    }
    const bool consumable = fields::whole(item, "kind") == int64_t(Kind::CONSUMABLE);
    GameSession* s = session;
    slot->configure_lazy(
        picture,
        [s, id, entry = item] { return JourneyDisplay::item_description(s->content_details(id), entry, *s); },
        navigation, consumable ? std::to_string(fields::whole(item, "quantity")) : std::string(),
        fields::flag(item, "equipped"));
    // Must follow configure_lazy, which clears the quality.
    slot->set_quality(QualitySeal::of(details));
    ScreenNavigator* nav = navigation;
    slot->pressed.connect([nav, uid = fields::text(item, "uid")] {
      if (nav) nav->open_modal(ScreenNavigator::CONTENT_MODAL, Dict{{"uid", uid}});
    });
  }
  update_enabled();
}

void InventoryPanel::update_enabled() {
  const bool busy = fields::flag(current, "busy");
  // Another traveller's items can be paged through even while current is busy.
  const bool paging = in_rival_view() || !busy;
  previous_->set_disabled(!paging || page_ <= 0);
  next_->set_disabled(!paging || page_ >= pages_ - 1);
  bool blocked = busy;
  // In the rival view the session itself is asked, not current's busy flag. Outside it the mirror
  // waits for busy alone, and the bell also needs can_open.
  if (in_rival_view())
    blocked = session && session->is_busy();
  else if (!mirror_mode())
    blocked = busy || !fields::flag(fields::part(current, "courtyard"), "can_open");
  // A slot without its picture stays disabled: it has nothing to press.
  bell_->set_disabled(blocked || !bell_->texture());
}

ui::Color InventoryPanel::bell_ink() const {
  return bell_->art_material.effect_color;
}

void InventoryPanel::set_glow(double amount) {
  glow_ = amount;
  bell_->art_material.effect_color = mix(INK_IDLE, INK_GLOW, amount);
  bell_->art().queue_redraw();
}

void InventoryPanel::set_bell_pulse(bool enabled) {
  // render calls this each time, so an unchanged state must return early or the glow would restart
  // at every refresh.
  if (enabled == pulsing()) return;
  set_glow(0);
  if (!enabled) {
    stop(pulse_);
    return;
  }
  pulse_once();
}

void InventoryPanel::pulse_once() {
  ui::Tween& tween = tweens_.start(navigation ? &navigation->presentation_clock() : nullptr);
  const auto get = [this] { return glow_; };
  const auto set = [this](double v) { set_glow(v); };
  tween.property(get, set, 1, GLOW_IN, ui::Ease::SINE_IN_OUT);
  tween.property(get, set, 0, GLOW_OUT, ui::Ease::SINE_IN_OUT);
  // Keeps the glow going: the callback starts a new tween and pulse_ moves on to it, so
  // set_bell_pulse stops the current one.
  tween.callback([this] { pulse_once(); });
  pulse_ = tween.ref();
}

void InventoryPanel::draw(ui::Painter& painter) {
  side_panels::draw_paper(painter, size());
}

}  // namespace wf
