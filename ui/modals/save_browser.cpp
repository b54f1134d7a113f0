/*
 * Lists the save slots beside the contents of the chosen one, and either saves into it or loads
 * from it, as the payload's "saving" flag says. enter() connects the buttons, reads the entries
 * through reload() and selects a slot. From then on a press changes selected_, confirming_ or the
 * backup box, and show_selection() rewrites the right side from these. act() alone starts a save
 * or a load, after a second press where something would be lost.
 */
#include "modals/save_browser.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "modals/modal_sheet.h"
#include "platform/printf_format.h"
#include "presentation/journey_display.h"
#include "screens/entry_fields.h"
#include "session/game_session.h"
#include "session/save_slots.h"
#include "shell/screen_navigator.h"
#include "toolkit/base_button.h"
#include "toolkit/box_container.h"
#include "toolkit/button.h"
#include "toolkit/label.h"
#include "toolkit/painter.h"
#include "toolkit/text_layout.h"
#include "toolkit/text_renderer.h"

namespace wf {
namespace {

using F = EntryFields;

// A slot's button: its two lines of text at the left, each cut with "…".
class SlotButton : public ui::Button {
 public:
  using Button::Button;
  // Replaces the button's own drawing, so the style, the focus frame and the text are all painted
  // here, in that order. Without a text engine or a text, the box alone is drawn.
  void draw(ui::Painter& painter) override {
    const ui::Rect own{0, 0, size().x, size().y};
    const ui::StyleBox style = current_style();
    painter.style_box(own, style);
    if (has_focus()) painter.style_box(own, theme_style("focus"));
    ui::TextEngine* engine = text_engine();
    if (!engine || text().empty()) return;
    const ui::Rect inner = style.content.shrink(own);
    std::shared_ptr<const ui::TextLayout> lines =
        ui::ellipsize(engine->layout(text(), font_key()), int(std::floor(inner.w)), 2);
    const ui::Color ink = current_font_color();
    // Centres the block of lines by its real height, rounded down: 60 of room and 41 of text leave
    // 19, so it starts 9 below the top.
    painter.text(lines, {inner.x, inner.y + std::floor((inner.h - float(lines->height())) / 2)},
                 {{ink.r, ink.g, ink.b, ink.a}, {0, 0, 0, 0}});
  }
};

// A file may exist and still not be readable, so this is asked apart from readable().
bool exists(const Value& file) {
  return F::flag(file, "exists");
}

bool readable(const Value& file) {
  return F::whole(file, "error") == static_cast<int64_t>(Err::OK);
}

bool has_metadata(const Value& file) {
  return !F::dict(file, "metadata").empty();
}

// The first case that applies wins: metadata, then a file that has only a message, then a backup
// alone, then an empty slot. A save that cannot be read but has metadata thus still shows its
// traveller. Slots count from 0 and are shown from 01.
std::string slot_line(int slot, const Value& entry) {
  const Value& current = F::at(entry, "current");
  const Value& metadata = F::at(current, "metadata");
  if (has_metadata(current))
    return printf_format("%02d    %s  Lv.%d\n%s    %d步", slot + 1, F::text(metadata, "character"),
                         F::whole(metadata, "level"), F::text(metadata, "location"),
                         F::whole(metadata, "steps"));
  if (exists(current)) return printf_format("%02d    %s", slot + 1, F::text(current, "message"));
  if (exists(F::at(entry, "backup"))) return printf_format("%02d    上次存档可用", slot + 1);
  return printf_format("%02d    空存档", slot + 1);
}

// Without metadata the file's message is the whole summary. The current HP and MP pass through
// shown_balance() before they are formatted, their maxima do not.
std::string summary_of(const Value& file) {
  if (!has_metadata(file)) return F::text(file, "message");
  const Value& m = F::at(file, "metadata");
  auto number = [&](const char* key) { return JourneyDisplay::number(F::real(m, key)); };
  auto balance = [&](const char* key) {
    return JourneyDisplay::number(JourneyDisplay::shown_balance(F::real(m, key)));
  };
  std::string text = printf_format(
      "%s  Lv.%d\n\n%s\n%d步    %s\n\nHP  %s / %s\nMP  %s / %s\n金币  %s\n\n%s", F::text(m, "character"),
      F::whole(m, "level"), F::text(m, "location"), F::whole(m, "steps"), F::text(m, "status"), balance("hp"),
      number("hp_max"), balance("mp"), number("mp_max"), number("gold"), F::text(m, "saved_at"));
  // A save of another version: what it holds, and why it cannot be read.
  if (!readable(file)) text += "\n\n" + F::text(file, "message");
  return text;
}

}  // namespace

SaveBrowser::SaveBrowser() : UIScreen("SaveBrowser") {
  ModalSheet sheet = ModalSheet::add_to(*this, {1180, 760}, "");
  title_ = sheet.title;
  auto* columns = sheet.body->make_child<ui::HBoxContainer>("Columns");
  columns->set_v_size_flags(ui::SIZE_EXPAND_FILL);
  columns->add_constant_override("separation", 28);
  auto* list = columns->make_child<ui::VBoxContainer>("Slots");
  list->add_constant_override("separation", 10);
  // One group for all the slots, so pressing one releases the others. Each button is given the
  // shared pointer, as the local one ends with the constructor.
  auto group = std::make_shared<ui::ButtonGroup>();
  for (int i = 0; i < SLOTS; ++i) {
    auto* slot = list->make_child<SlotButton>("", printf_format("Slot%d", i));
    slot->set_custom_minimum_size({360, 76});
    slot->set_h_size_flags(ui::SIZE_FILL);
    slot->set_text_alignment(ui::HAlign::LEFT);
    slot->set_button_group(group);
    slots_[size_t(i)] = slot;
  }

  auto* selection = columns->make_child<ui::VBoxContainer>("Selection");
  selection->set_h_size_flags(ui::SIZE_EXPAND_FILL);
  selection->add_constant_override("separation", 12);
  slot_title_ = selection->make_child<ui::Label>("", "SlotTitle");
  slot_title_->set_theme_type_variation("HeaderLabel");
  slot_title_->add_font_size_override("font_size", 28);
  summary_ = selection->make_child<ui::Label>("", "Summary");
  summary_->set_autowrap(true);
  summary_->set_v_size_flags(ui::SIZE_EXPAND_FILL);
  result_ = selection->make_child<ui::Label>("", "Result");
  result_->set_autowrap(true);
  result_->add_color_override("font_color", ui::palette::SEAL);
  backup_ = selection->make_child<ui::CheckBox>("查看上次存档", "Backup");

  auto* actions = sheet.body->make_child<ui::HBoxContainer>("Actions");
  actions->add_constant_override("separation", 12);
  close_ = actions->make_child<ui::Button>("关闭", "Close");
  close_->set_custom_minimum_size({140, 56});
  // An empty control that takes the spare width, so Close stays at the left and the other two at
  // the right.
  actions->make_child<ui::Control>("Gap")->set_h_size_flags(ui::SIZE_EXPAND_FILL);
  cancel_ = actions->make_child<ui::Button>("取消", "Cancel");
  cancel_->set_custom_minimum_size({140, 56});
  action_ = actions->make_child<ui::Button>("", "Action");
  action_->set_theme_type_variation("SealButton");
  action_->set_custom_minimum_size({200, 56});
}

void SaveBrowser::enter() {
  // Read before anything is shown, since the title, the backup box and the action button depend on
  // it.
  saving_ = F::flag(Value(payload), "saving");
  title_->set_text(saving_ ? "保存旅程" : "读取旅程");
  close_->pressed.connect([this] { ModalSheet::close_later(*this); });
  action_->pressed.connect([this] { act(); });
  cancel_->pressed.connect([this] { cancel(); });
  backup_->toggled.connect([this](bool) {
    // select_slot() sets the box itself and redraws afterwards, so that change is ignored here. A
    // change by the player drops an open question, because it was asked about the other file.
    if (syncing_) return;
    confirming_ = false;
    result_->set_text("");
    show_selection();
  });
  follow(saves->completed, [this](Id operation, Err error, const std::string& details) {
    on_completed(operation, error, details);
  });
  for (int i = 0; i < SLOTS; ++i) slots_[size_t(i)]->pressed.connect([this, i] { select_slot(i); });
  // Must come before the search below, which reads entries_.
  reload();
  // The latest readable save; the lower slot of two saved alike.
  int initial = -1;
  std::string latest;
  for (int i = 0; i < SLOTS && size_t(i) < entries_.size(); ++i) {
    const Value& current = F::at(entries_[size_t(i)], "current");
    const std::string saved_at = F::text(F::at(current, "metadata"), "saved_at");
    // The times are compared as text. The test of initial lets the first readable save in even
    // when its time is empty, which alone would count as no later than the empty latest.
    if (!exists(current) || !readable(current) || (initial >= 0 && saved_at <= latest)) continue;
    initial = i;
    latest = saved_at;
  }
  // With no readable save, initial is still -1 and the first slot is selected.
  select_slot(std::max(initial, 0));
}

// Rewrites the slot texts only; a caller that needs the right side up to date calls
// show_selection() after it. Slots past the end of the entries are left blank.
void SaveBrowser::reload() {
  entries_ = saves->entries();
  for (int i = 0; i < SLOTS; ++i)
    slots_[size_t(i)]->set_text(size_t(i) < entries_.size() ? slot_line(i, entries_[size_t(i)]) : "");
}

// Each selection starts with the current save, no question open and no old result, so a
// confirmation asked for one slot cannot be given for another. An index out of range changes
// nothing.
void SaveBrowser::select_slot(int index) {
  if (index < 0 || index >= SLOTS) return;
  selected_ = index;
  confirming_ = false;
  syncing_ = true;
  backup_->set_pressed(false);
  slots_[size_t(index)]->set_pressed(true);
  syncing_ = false;
  result_->set_text("");
  show_selection();
}

// Returns a reference, hence the static empty value for a slot without an entry. The reference
// must not be kept across reload(), which replaces entries_.
const Value& SaveBrowser::slot_entry() const {
  static const Value NONE;
  return size_t(selected_) < entries_.size() ? entries_[size_t(selected_)] : NONE;
}

// The box must be visible too: a pressed but hidden one does not count, as when saving.
bool SaveBrowser::backup_shown() const {
  return backup_->is_visible() && backup_->is_pressed();
}

const Value& SaveBrowser::shown_entry() const {
  return F::at(slot_entry(), backup_shown() ? "backup" : "current");
}

void SaveBrowser::show_selection() {
  // Must be set before shown_entry() is called, which looks at whether the box is visible.
  backup_->set_visible(!saving_ && exists(F::at(slot_entry(), "backup")));
  const Value& shown = shown_entry();
  slot_title_->set_text(printf_format("存档 %02d", selected_ + 1));
  summary_->set_text(summary_of(shown));
  // Saving depends on the session's state and not on the slot, so an unreadable save can be
  // overwritten. Loading needs the shown file, current or backup, to be readable.
  action_->set_disabled(saving_ ? !saves->can_save() : !readable(shown));
  if (confirming_) {
    action_->set_text(saving_ ? "确认覆盖" : "确认读取");
  } else {
    action_->set_text(saving_ ? "保存" : "读取");
  }
  cancel_->set_visible(confirming_);
}

void SaveBrowser::act() {
  // From the start page no run is going, but the load's autosave replaces the one Continue offers.
  const bool ends_continue = !saving_ && !session->has_run() && saves->can_continue();
  // Saving asks only when the slot has a current save; loading asks when a run is going or the one
  // offered by Continue would be lost.
  const bool needs_confirmation =
      saving_ ? exists(F::at(slot_entry(), "current")) : session->has_run() || ends_continue;
  if (needs_confirmation && !confirming_) {
    // The first press only puts the question and renames the button; the second finds confirming_
    // set and goes on.
    confirming_ = true;
    result_->set_text(saving_ ? "覆盖这个存档？"
                      : ends_continue
                          ? "读取后，未完成的旅途将无法继续：" + saved_run_name(saves->continue_entry())
                          : "读取后将离开当前旅程，未保存的进度会丢失。");
    show_selection();
    return;
  }
  confirming_ = false;
  if (saving_) {
    saves->save_slot(selected_);
    // The entries are read again before the redraw, or the list and the summary would still show
    // what the slot held before.
    reload();
    show_selection();
    return;
  }
  // On success the journey page replaces everything, this browser too.
  if (navigation->open_slot(selected_, backup_shown()) != Err::OK) show_selection();
}

// Withdraws the question but keeps the chosen slot and the backup box as they are.
void SaveBrowser::cancel() {
  confirming_ = false;
  result_->set_text("");
  show_selection();
}

// Shows the details of whichever operation completed, success or failure, without looking at its
// id or error.
void SaveBrowser::on_completed(Id, Err, const std::string& details) {
  result_->set_text(details);
}

}  // namespace wf
