/*
 * Shows a rival's stats and a paged grid of the items that rival carries. The first configure call
 * builds the stat rows from the session's labels and units; later calls only refresh the values
 * and pass the current items on. The grid is redrawn when the list or the page differs from what
 * was last drawn, and redraw_items is the one place that brings the page number back into range.
 * The session and navigator are kept as plain pointers, so both must outlive their use here.
 */
#include "screens/journey_rival_profile.h"

#include <algorithm>

#include "components/icon_slot.h"
#include "components/quality_seal.h"
#include "components/record_fields.h"
#include "platform/printf_format.h"
#include "presentation/journey_display.h"
#include "session/game_session.h"
#include "shell/screen_navigator.h"
#include "toolkit/button.h"
#include "toolkit/fit_label.h"
#include "toolkit/grid_container.h"
#include "toolkit/image_icons.h"
#include "toolkit/label.h"

namespace wf {
namespace {

constexpr int ROW_FONT_SIZE = 16;

ui::GridContainer* grid_at(ui::Control& parent, const char* name, int columns, const ui::Rect& r) {
  auto* grid = parent.make_child<ui::GridContainer>(columns, name);
  grid->set_rect(r);
  grid->add_constant_override("h_separation", 6);
  grid->add_constant_override("v_separation", 2);
  return grid;
}

}  // namespace

// Builds the fixed frame only: the stat rows wait for configure, because their captions come from
// the session, and the pager stays hidden until there is more than one page.
RivalProfile::RivalProfile(std::string name) : Control(std::move(name)) {
  set_mouse_filter(ui::MouseFilter::IGNORE);
  // The stats left of the picture under their owner's name, the items right of it.
  heading_ = make_child<ui::Label>("", "Heading");
  heading_->set_theme_type_variation("BarCaption");
  heading_->set_rect({12, 6, 292, 24});
  primary_ = grid_at(*this, "Primary", 2, {12, 34, 136, 90});
  combat_ = grid_at(*this, "Combat", 2, {156, 34, 148, 130});
  items_ = grid_at(*this, "Items", 6, {584, 10, 290, 86});
  items_->set_mouse_filter(ui::MouseFilter::IGNORE);
  pager_ = make_child<ui::Control>("Pager");
  pager_->set_rect({584, 100, 290, 40});
  pager_->set_mouse_filter(ui::MouseFilter::IGNORE);
  previous_ = pager_->make_child<ui::Button>("", "Previous");
  previous_->set_rect({0, 0, 60, 36});
  next_ = pager_->make_child<ui::Button>("", "Next");
  next_->set_rect({230, 0, 60, 36});
  previous_->set_meta("sound_cue", "ui.page_turn");
  next_->set_meta("sound_cue", "ui.page_turn");
  previous_->pressed.connect([this] { change_page(-1); });
  next_->pressed.connect([this] { change_page(1); });
  // The next duel starts on the first page.
  visibility_changed.connect([this] {
    // Resets page_ but not shown_page_. If another page was drawn last, the two now differ, and
    // the next show_items redraws even for an equal list.
    if (!is_visible()) page_ = 0;
  });
  pager_->set_visible(false);
}

void RivalProfile::on_enter() {
  Control::on_enter();
  apply_icons();
}

// Called on entering and again from the first configure, because either may come first; without a
// navigator or its icons it leaves the buttons as they are.
void RivalProfile::apply_icons() {
  if (!navigation_) return;
  if (ui::ImageIcons* icons = navigation_->icons()) {
    previous_->set_icon(icons->icon("return"), {24, 24});
    next_->set_icon(icons->icon("forward"), {24, 24});
  }
}

// Null for a stat that has no row, which includes all of them before the first configure.
ui::FitLabel* RivalProfile::value_label(Id stat) const {
  const auto found = values_.find(stat);
  return found == values_.end() ? nullptr : found->second;
}

// The grids have two columns, so adding a caption and then its value makes one row. The value
// label is also stored under the stat's id, where configure finds it again.
void RivalProfile::add_rows(ui::GridContainer& grid, const Dict& labels,
                            std::initializer_list<const char*> stats) {
  for (const char* stat : stats) {
    auto* caption = grid.make_child<ui::Label>(fields::text(labels, stat), std::string("Caption_") + stat);
    caption->add_font_size_override("font_size", ROW_FONT_SIZE);
    auto* value = grid.make_child<ui::FitLabel>("", std::string("Value_") + stat);
    value->add_font_size_override("font_size", ROW_FONT_SIZE);
    value->set_horizontal_alignment(ui::HAlign::RIGHT);
    value->set_h_size_flags(ui::SIZE_EXPAND_FILL);
    values_[Id(stat)] = value;
  }
}

void RivalProfile::show_owner(const std::string& name) { heading_->set_text(printf_format("%s的属性", name)); }

void RivalProfile::configure(const Dict& stats, GameSession& session, ScreenNavigator* navigation) {
  // Read before session_ is set below, since the null pointer is what marks the first call.
  // Without this check each call would add the rows again.
  const bool first = session_ == nullptr;
  session_ = &session;
  navigation_ = navigation;
  if (first) {
    const Dict labels = session.stat_labels();
    units_ = session.stat_units();
    add_rows(*primary_, labels, {"strength", "agility", "intelligence"});
    add_rows(*combat_, labels, {"atk", "armor", "crit_chance", "crit_multiplier", "evade_chance"});
    apply_icons();
  }
  // Goes through the rows that exist, so a stat without a row is not shown.
  for (const auto& [stat, label] : values_) {
    const char* key = stat.str().c_str();
    label->set_text(JourneyDisplay::value(fields::number(stats, key), fields::text(units_, key)));
  }
  show_items(session.enemy_items());
}

// Skips the rebuild when the list and page match what is drawn, which keeps the existing slots in
// place across repeated configure calls.
void RivalProfile::show_items(Array items) {
  if (items == items_list_ && page_ == shown_page_) return;
  items_list_ = std::move(items);
  redraw_items();
}

// Hides open details first, since the slot they belong to is about to be replaced. The step may
// leave the valid range; redraw_items corrects it.
void RivalProfile::change_page(int direction) {
  if (navigation_) navigation_->hide_details();
  page_ += direction;
  redraw_items();
}

void RivalProfile::redraw_items() {
  const int count = int(items_list_.size());
  // Rounds up, with at least one page even for no items. If PAGE_SIZE were 12, 25 items would give
  // (25 + 11) / 12, which is 3 pages.
  const int pages = std::max(1, (count + PAGE_SIZE - 1) / PAGE_SIZE);
  // Catches a step past either end as well as a list that has become shorter than the page being
  // shown.
  page_ = std::clamp(page_, 0, pages - 1);
  shown_page_ = page_;
  pager_->set_visible(pages > 1);
  previous_->set_disabled(page_ == 0);
  next_->set_disabled(page_ >= pages - 1);
  // Clears the grid before refilling it, so the new page does not follow the slots of the old one.
  ui::ImageIcons::clear(*items_);
  if (!session_) return;
  for (int i = page_ * PAGE_SIZE; i < std::min(count, (page_ + 1) * PAGE_SIZE); ++i) {
    // A value that is not a dictionary becomes an empty record, so it still takes its place and
    // the later items keep their numbers.
    const Dict entry = items_list_[size_t(i)].is_dict() ? items_list_[size_t(i)].as_dict() : Dict{};
    auto slot = std::make_unique<IconSlot>("Item" + std::to_string(i));
    slot->set_theme_type_variation("ItemSlot");
    slot->set_custom_minimum_size({44, 40});
    slot->art_inset = 4;
    slot->inspect_on_press = true;
    IconSlot* added = items_->add_child(std::move(slot));
    const Dict details = session_->content_details(fields::id(entry, "id"));
    const int64_t quantity = int64_t(fields::number(entry, "quantity"));
    // A local copy lets the description function capture the session pointer rather than this
    // object.
    GameSession* session = session_;
    // The description is passed as a function holding its own copies of the records, so it does
    // not depend on items_list_ staying the same. A quantity of 1 or less shows no number.
    added->configure_lazy(
        IconSlot::picture_of(navigation_, details),
        [session, details, entry] { return JourneyDisplay::item_description(details, entry, *session); },
        navigation_, quantity > 1 ? std::to_string(quantity) : std::string(),
        fields::flag(entry, "equipped"));
    added->set_quality(QualitySeal::of(details));
  }
}

}  // namespace wf
