/*
 * Shows the navigator's finished runs as a list beside a details text and three buttons. The
 * constructor builds the controls, and enter connects them and calls reload. That takes the
 * entries, sorts them and adds one row for each in the same order, so a row's index is also its
 * index in entries_. show_entry and play both rely on this match.
 */
#include "screens/replays_screen.h"

#include <algorithm>

#include "model/values/build_tags.h"
#include "platform/printf_format.h"
#include "screens/entry_fields.h"
#include "screens/page_layout.h"
#include "screens/scene_picture.h"
#include "session/replay_store.h"
#include "shell/screen_navigator.h"
#include "toolkit/box_container.h"
#include "toolkit/button.h"
#include "toolkit/container.h"
#include "toolkit/input_event.h"
#include "toolkit/item_list.h"
#include "toolkit/label.h"

namespace wf {
namespace {

using F = EntryFields;

// One row of the list. The talent is a std::string handed to %s, which printf_format takes and the
// C printf would not.
std::string line_of(const Value& entry) {
  std::string talent = F::text(entry, "initial_talent");
  return printf_format("%s    %s    %s    %s    %d步    Lv.%d", F::text(entry, "created"),
                       F::text(entry, "character"), talent.empty() ? "尚无天赋" : talent,
                       F::text(entry, "result"), F::whole(entry, "steps"), F::whole(entry, "level"));
}

// The tag's label, or a general text when the tag is empty or BuildTags does not know it.
std::string route_of(const Value& entry) {
  const std::string tag = F::text(entry, "tag");
  return !tag.empty() && BuildTags::is_tag(Id(tag)) ? BuildTags::label(Id(tag)) : "自由构筑";
}

// Tests whether a seed is present, not its value, so a recorded seed of 0 prints as "0".
std::string seed_of(const Value& entry) {
  std::optional<int64_t> seed = F::whole_if_any(entry, "seed");
  return seed ? std::to_string(*seed) : "未记录";
}

}  // namespace

ReplaysScreen::ReplaysScreen() : UIScreen("ReplaysScreen") {
  backdrop_ = PageLayout::backdrop(*this, ui::palette::PARCHMENT.with_alpha(150));
  PageLayout::heading(*this, "旅途回播");
  records_ = PageLayout::list_panel(*this, {70, 124, 910, 716}, "Records");

  auto* side = make_child<ui::PanelContainer>("DetailsPanel");
  side->set_rect({1020, 124, 510, 616});
  auto* rows = side->make_child<ui::VBoxContainer>("Rows");
  rows->add_constant_override("separation", 16);
  auto* caption = rows->make_child<ui::Label>("旅途详情", "Caption");
  caption->set_theme_type_variation("CaptionLabel");
  details_ = rows->make_child<ui::Label>("", "Details");
  details_->set_autowrap(true);

  auto* buttons = make_child<ui::HBoxContainer>("Buttons");
  buttons->set_rect({1020, 776, 510, 64});
  buttons->add_constant_override("separation", 12);
  back_ = buttons->make_child<ui::Button>("返回", "Back");
  back_->set_custom_minimum_size({120, 0});
  refresh_ = buttons->make_child<ui::Button>("刷新", "Refresh");
  refresh_->set_custom_minimum_size({120, 0});
  play_ = buttons->make_child<ui::Button>("播放回放", "Play");
  play_->set_theme_type_variation("SealButton");
  play_->set_h_size_flags(ui::SIZE_EXPAND_FILL);
}

void ReplaysScreen::enter() {
  backdrop_->set_texture(navigation->picture(BACKDROP));
  back_->pressed.connect([this] { navigation->open_screen("start"); });
  refresh_->pressed.connect([this] { reload(); });
  records_->item_selected.connect([this](int index) { show_entry(index); });
  records_->item_activated.connect([this](int) { play(); });
  play_->pressed.connect([this] { play(); });
  reload();
}

// Accept without a selected row returns before the event is marked handled.
void ReplaysScreen::unhandled_input(ui::InputEvent& event) {
  if (event.is_action("cancel")) {
    event.handled = true;
    navigation->open_screen("start");
    return;
  }
  if (!event.is_action("accept") || records_->selected() < 0) return;
  event.handled = true;
  play();
}

void ReplaysScreen::reload() {
  // Without a store the list is simply empty.
  entries_ = navigation->replays() ? navigation->replays()->entries() : Array();
  // Compared as text, larger first; entries with equal texts keep the store's order because the
  // sort is stable.
  std::stable_sort(entries_.begin(), entries_.end(), [](const Value& a, const Value& b) {
    return F::text(a, "created") > F::text(b, "created");
  });
  records_->clear();
  for (const Value& entry : entries_) records_->add_item(line_of(entry));
  details_->set_text(entries_.empty() ? "尚无已结束的旅途。通关或战败后，本局回播会出现在这里。"
                                      : "选择一局旅途，观看构筑与战斗的完整过程。");
  // Play stays off until show_entry has a valid entry, so it remains off for an empty list.
  play_->set_disabled(true);
  if (entries_.empty()) return;
  records_->select(0);
  // Fills the details and enables Play without relying on select to emit item_selected.
  show_entry(0);
}

void ReplaysScreen::show_entry(int index) {
  // The negative test must come first, since -1 cast to size_t would be a huge index.
  if (index < 0 || size_t(index) >= entries_.size()) return;
  const Value& entry = entries_[size_t(index)];
  details_->set_text(printf_format("%s，%s，%s\n%d次操作，种子%s", F::text(entry, "origin"), route_of(entry),
                                   F::text(entry, "result"), F::whole(entry, "operations"), seed_of(entry)));
  play_->set_disabled(false);
}

// Reached from the button, an activated row and the accept action. The selection is read and
// range-checked here, so callers need not pass a valid index.
void ReplaysScreen::play() {
  const int index = records_->selected();
  if (index < 0 || size_t(index) >= entries_.size()) return;
  navigation->play_replay(F::text(entries_[size_t(index)], "id"));
}

}  // namespace wf
