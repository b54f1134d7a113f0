/*
 * Fills a sheet from the session's character list and starts a run with the character picked
 * there. enter fetches the entries and adds the list rows in the same order, so a row index is
 * also an index into entries_. Picking a row runs select_character, which hands the entry to
 * fill_stats, feature_markup and fill_slots; each rebuilds its part of the sheet from scratch.
 * begin asks the session for a run and then waits on the session's changed signal. starting_ and
 * started_link_ record that wait, and stop_waiting ends it on arrival, on leaving and on
 * destruction.
 */
#include "screens/characters_screen.h"

#include <algorithm>
#include <chrono>

#include "components/icon_slot.h"
#include "components/quality_seal.h"
#include "model/definitions/content_definition.h"
#include "presentation/journey_display.h"
#include "screens/characters/attribute_row.h"
#include "screens/entry_fields.h"
#include "screens/page_layout.h"
#include "screens/scene_picture.h"
#include "session/game_session.h"
#include "shell/screen_navigator.h"
#include "toolkit/box_container.h"
#include "toolkit/button.h"
#include "toolkit/container.h"
#include "toolkit/image_icons.h"
#include "toolkit/item_list.h"
#include "toolkit/label.h"
#include "toolkit/rich_text_label.h"

namespace wf {
namespace {

using F = EntryFields;
using Kind = ContentDefinition::Kind;

// A missing kind, or one stored as anything but an integer, matches no kind.
bool is_kind(const Dict& details, Kind kind) {
  const Value* found = details.find("kind");
  return found && found->is_int() && found->as_int() == static_cast<int64_t>(kind);
}

// Text shown as written inside rich text.
std::string escaped(std::string_view text) {
  // Square brackets delimit tags in the rich text, so each becomes a tag that draws it: "[b]"
  // turns into "[lb]b[rb]".
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '[') {
      out += "[lb]";
    } else if (c == ']') {
      out += "[rb]";
    } else {
      out += c;
    }
  }
  return out;
}

ui::Label* caption_label(ui::Control& parent, const char* name, const char* text) {
  auto* label = parent.make_child<ui::Label>(text, name);
  label->set_theme_type_variation("CaptionLabel");
  return label;
}

// The height stays at 0 so the content decides it. A width of 0 likewise leaves the width to the
// content or to size flags set by the caller.
ui::VBoxContainer* column(ui::Control& parent, const char* name, const char* caption, float width) {
  auto* box = parent.make_child<ui::VBoxContainer>(name);
  box->add_constant_override("separation", 6);
  box->set_custom_minimum_size({width, 0});
  caption_label(*box, "Caption", caption);
  return box;
}

// Returns the inner row, not the captioned column around it, because slots are added to the row
// and clearing it must leave the caption standing.
ui::HBoxContainer* slot_row(ui::Control& parent, const char* name, const char* caption) {
  auto* box = column(parent, (std::string(name) + "Column").c_str(), caption, 0);
  auto* row = box->make_child<ui::HBoxContainer>(name);
  row->add_constant_override("separation", 8);
  // A minimum height of one slot keeps the sheet from shifting when a character has nothing to put
  // in the row.
  row->set_custom_minimum_size({0, 64});
  return row;
}

ui::ContentIcon icon_of(const Dict& details) {
  const JourneyDisplay::IconKey key = JourneyDisplay::content_icon(details);
  using Source = JourneyDisplay::IconKey::Source;
  // The two enums are matched by name, so their numeric order need not agree. A source that is
  // neither PATH nor ITEM is taken as ICON.
  const auto source = key.source == Source::PATH   ? ui::ContentIcon::Source::PATH
                      : key.source == Source::ITEM ? ui::ContentIcon::Source::ITEM
                                                   : ui::ContentIcon::Source::ICON;
  return {source, key.key};
}

}  // namespace

CharactersScreen::CharactersScreen() : UIScreen("CharactersScreen") {
  backdrop_ = PageLayout::backdrop(*this, ui::palette::PARCHMENT.with_alpha(170));
  PageLayout::heading(*this, "选择旅人");
  list_ = PageLayout::list_panel(*this, {70, 124, 330, 640}, "Characters");
  back_ = make_child<ui::Button>("返回", "Back");
  // The list ends at 124 + 640 = 764 and this button at 790 + 56 = 846, level with the bottom of
  // the sheet at 124 + 722.
  back_->set_rect({70, 790, 330, 56});

  auto* sheet = make_child<ui::PanelContainer>("Sheet");
  sheet->set_rect({440, 124, 1090, 722});
  auto* rows = sheet->make_child<ui::VBoxContainer>("Rows");
  rows->add_constant_override("separation", 14);
  auto* heading = rows->make_child<ui::HBoxContainer>("Heading");
  heading->add_constant_override("separation", 24);
  name_ = heading->make_child<ui::Label>("", "CharacterName");
  name_->set_theme_type_variation("HeaderLabel");
  name_->add_font_size_override("font_size", 36);
  primary_ = heading->make_child<ui::Label>("", "Primary");
  primary_->set_v_size_flags(ui::SIZE_SHRINK_END);
  primary_->add_color_override("font_color", AttributeRow::PRIMARY_COLOR);
  background_ = rows->make_child<ui::Label>("", "Background");
  background_->set_autowrap(true);
  // Three lines at most, so a long background cannot push the stats and the kit row down.
  background_->set_max_lines(3);
  background_->add_font_size_override("font_size", 20);
  background_->add_color_override("font_color", ui::palette::INK_SOFT);

  auto* stats = rows->make_child<ui::HBoxContainer>("Stats");
  stats->add_constant_override("separation", 36);
  stats->set_v_size_flags(ui::SIZE_EXPAND_FILL);
  core_stats_ =
      column(*stats, "CoreColumn", "基础属性 · 每级成长", 300)->make_child<ui::VBoxContainer>("CoreStats");
  combat_stats_ =
      column(*stats, "CombatColumn", "战斗属性", 300)->make_child<ui::VBoxContainer>("CombatStats");
  for (ui::VBoxContainer* box : {core_stats_, combat_stats_}) box->add_constant_override("separation", 0);
  // No width of its own: with the expand flag it takes what the two columns of 300 leave over.
  auto* feature_column = column(*stats, "FeatureColumn", "特性", 0);
  feature_column->set_h_size_flags(ui::SIZE_EXPAND_FILL);
  features_ = feature_column->make_child<ui::RichTextLabel>("", "Features");
  features_->set_v_size_flags(ui::SIZE_EXPAND_FILL);
  features_->set_font_size(20);

  auto* kit = rows->make_child<ui::HBoxContainer>("Kit");
  kit->add_constant_override("separation", 36);
  actions_ = slot_row(*kit, "Actions", "起始行动");
  equipment_ = slot_row(*kit, "Equipment", "起始装备");
  consumables_ = slot_row(*kit, "Consumables", "起始消耗品");
  // The empty control soaks up the spare width and so pushes Begin to the right edge.
  auto* gap = kit->make_child<ui::Control>("Gap");
  gap->set_h_size_flags(ui::SIZE_EXPAND_FILL);
  begin_ = kit->make_child<ui::Button>("开始旅途", "Begin");
  begin_->set_theme_type_variation("SealButton");
  begin_->add_font_size_override("font_size", 26);
  begin_->set_custom_minimum_size({240, 64});
  begin_->set_v_size_flags(ui::SIZE_SHRINK_END);
}

CharactersScreen::~CharactersScreen() {
  // The waiting callback captures this screen, so it must be unhooked before the screen is gone.
  stop_waiting();
}

void CharactersScreen::enter() {
  backdrop_->set_texture(navigation->picture(BACKDROP));
  entries_ = session->characters();
  for (const Value& entry : entries_) {
    const std::string name = F::text(entry, "name");
    // A locked character stays in the list, marked in its caption, so that its stats and its
    // unlock condition can be read.
    list_->add_item(F::flag(entry, "unlocked") ? name : name + "（未解锁）");
  }
  list_->item_selected.connect([this](int index) { select_character(index); });
  begin_->pressed.connect([this] { begin(); });
  back_->pressed.connect([this] { navigation->open_screen("start"); });
  // Disabled before the early return, so an empty list leaves a page on which Back works and Begin
  // does not.
  begin_->set_disabled(true);
  if (entries_.empty()) return;
  list_->select(0);
  // Called directly, so the first sheet does not depend on select emitting item_selected.
  select_character(0);
}

void CharactersScreen::refresh_preferences() {
  // Runs the whole selection again, which formats every text and value anew. With nothing selected
  // there is nothing to redo.
  if (list_->selected() >= 0) select_character(list_->selected());
}

void CharactersScreen::leave() {
  navigation->hide_details();
  // Without this, a snapshot arriving later would open the journey page over whatever page the
  // player had moved to.
  stop_waiting();
}

void CharactersScreen::stop_waiting() {
  // May be called at any time and repeatedly: unless a wait is on, started_link_ holds no live
  // connection to drop.
  if (!starting_) return;
  if (session) session->changed.disconnect(started_link_);
  starting_ = false;
}

void CharactersScreen::select_character(int index) {
  // The sign is tested before the cast, since -1 as size_t would become a huge index.
  if (index < 0 || size_t(index) >= entries_.size()) return;
  const Value& entry = entries_[size_t(index)];
  // The slots that an open details box may describe are about to be cleared.
  navigation->hide_details();
  name_->set_text(F::text(entry, "name"));
  const std::string primary = F::text(entry, "primary_attribute");
  const std::string label = primary.empty() ? "" : F::text(Value(session->stat_labels()), primary.c_str());
  // Three cases: no primary attribute shows "无", a known one its label, and one without a label
  // its raw id, so a gap in the labels stays visible.
  primary_->set_text("主属性：" + (primary.empty() ? std::string("无") : label.empty() ? primary : label));
  background_->set_text(F::text(entry, "background"));
  fill_stats(*core_stats_, entry, true);
  fill_stats(*combat_stats_, entry, false);
  features_->set_text(feature_markup(F::array(entry, "mechanisms")));
  fill_slots(entry);
  const bool unlocked = F::flag(entry, "unlocked");
  // For a locked character the button turns into the explanation: it is disabled and carries the
  // unlock condition in place of its caption.
  begin_->set_disabled(!unlocked);
  begin_->set_text(unlocked ? "开始旅途" : F::text(entry, "unlock_description"));
}

void CharactersScreen::fill_stats(ui::VBoxContainer& box, const Value& entry, bool core) {
  ui::ImageIcons::clear(box);
  const Value& stats = F::at(entry, "stats");
  // Wrapped as values once, outside the row lambda, because the field readers take a Value and
  // each row looks up several keys.
  const Value labels(session->stat_labels()), units(session->stat_units());
  const std::string primary = F::text(entry, "primary_attribute");
  auto row = [&](std::string_view target) {
    const std::string id(target);
    std::string caption;
    // The screen's own captions come first, then the session's labels, then the bare id. "atk" is
    // found in STAT_CAPTIONS, while "strength" is not and goes on to the labels.
    for (const auto& [stat, text] : STAT_CAPTIONS)
      if (stat == target) caption = text;
    if (caption.empty()) caption = F::text(labels, id.c_str());
    if (caption.empty()) caption = id;
    std::string amount;
    // Unlimited talents are a separate stat, so the number under talent_slots would mislead here
    // and is replaced by the infinity sign.
    if (target == "talent_slots" && F::real(stats, "unlimited_talents") > 0) {
      amount = "∞";
    } else {
      const std::string unit = F::text(units, id.c_str());
      // A stat without a unit is formatted as points.
      amount = JourneyDisplay::value(F::real(stats, id.c_str()), unit.empty() ? "points" : unit);
    }
    std::string growth;
    if (core) {
      // Growth is stored beside the stat under a derived key: "hp_max" reads "hp_max_growth". An
      // absent key shows a dash, which keeps "does not grow" apart from a growth of 0. Combat rows
      // skip this and pass an empty growth.
      const std::string key = id + "_growth";
      const std::string unit = F::text(units, key.c_str());
      growth = !F::at(stats, key.c_str()).is_null()
                   ? "+" + JourneyDisplay::value(F::real(stats, key.c_str()), unit.empty() ? "points" : unit)
                   : "—";
    }
    // Without a primary attribute the compared string is empty and equals no stat id, so no row is
    // marked.
    box.make_child<AttributeRow>()->configure(caption, amount, growth, id == primary);
  };
  if (core) {
    for (std::string_view target : CORE_STATS) row(target);
  } else {
    for (std::string_view target : SECONDARY_STATS) row(target);
  }
}

std::string CharactersScreen::feature_markup(const Array& mechanisms) {
  std::string out;
  for (size_t i = 0; i < mechanisms.size(); ++i) {
    if (i > 0) out += "\n";
    // An entry that is not a string becomes an empty line, and the lines after it keep their place
    // and colour.
    const std::string line = mechanisms[i].is_string() ? mechanisms[i].as_string() : "";
    const size_t mark = line.find("」：");
    if (line.starts_with("「") && mark != std::string::npos) {
      // Offsets are in bytes. For "「铁骨」：…" in UTF-8 the mark is found at 3 + 6 = 9 and head_end is
      // 12, so the closing bracket is tinted and the colon starts the plain part.
      const size_t head_end = mark + std::string_view("」").size();
      // The colour follows the line index, untinted lines included: with four colours the fifth
      // line has the colour of the first. Both halves are escaped separately so the tags added
      // here stay real tags.
      out += "[color=" + std::string(FEATURE_COLORS[i % FEATURE_COLORS.size()]) + "]" +
             escaped(line.substr(0, head_end)) + "[/color]" + escaped(line.substr(head_end));
    } else {
      out += escaped(line);
    }
  }
  return out;
}

void CharactersScreen::fill_slots(const Value& entry) {
  for (ui::HBoxContainer* box : {actions_, equipment_, consumables_}) ui::ImageIcons::clear(*box);
  const Array& loadout = F::array(entry, "loadout");
  // Compares whole values, so an id matches an element of the same type and text.
  auto in_loadout = [&](const Value& id) {
    return std::find(loadout.begin(), loadout.end(), id) != loadout.end();
  };
  for (const Value& id : F::array(entry, "actions")) {
    if (!id.is_string()) continue;
    add_slot(*actions_, session->content_details(Id(id.as_string())), "", in_loadout(id));
  }
  for (const Value& item : F::array(entry, "items")) {
    const std::string id = F::text(item, "id");
    if (id.empty()) continue;
    const Dict details = session->content_details(Id(id));
    // Anything that is not a consumable goes to the equipment row, including an item whose details
    // carry no kind. Quantities are shown for consumables alone.
    if (is_kind(details, Kind::CONSUMABLE)) {
      add_slot(*consumables_, details, std::to_string(F::whole(item, "quantity")), F::flag(item, "equipped"));
    } else {
      add_slot(*equipment_, details, "", F::flag(item, "equipped"));
    }
  }
}

void CharactersScreen::add_slot(ui::HBoxContainer& box, const Dict& details, std::string quantity,
                                bool worn) {
  auto* slot = box.make_child<IconSlot>();
  slot->set_custom_minimum_size({64, 64});
  slot->set_v_size_flags(ui::SIZE_SHRINK_CENTER);
  slot->set_theme_type_variation("ItemSlot");
  slot->art_inset = 6;
  slot->stamped = true;
  slot->inspect_on_press = is_kind(details, Kind::ACTION);
  slot->hover_details = true;
  ui::ImageIcons* icons = navigation->icons();
  // A null texture is passed when there is no icon store; the slot still gets its description and
  // mark.
  slot->configure(icons ? icons->content_icon(icon_of(details)) : nullptr,
                  JourneyDisplay::description(details, *session), navigation, quantity, worn);
  slot->set_quality(QualitySeal::of(details));
}

void CharactersScreen::begin() {
  const int index = list_->selected();
  if (index < 0 || size_t(index) >= entries_.size()) return;
  // Whole seconds since the epoch, so two presses within one second give the same seed.
  const int64_t seed =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  // A refused run leaves the screen as it was, with Begin still enabled for another try.
  if (session->new_run(Id(F::text(entries_[size_t(index)], "id")), seed) != Err::OK) return;
  // Selecting an unlocked character enables Begin again during the wait. The flag keeps another
  // press from connecting twice and overwriting the id of the first link.
  if (!starting_) {
    starting_ = true;
    started_link_ = session->changed.connect([this](const Value&) {
      // The wait ends with the first change, so later snapshots do not open the journey page
      // again.
      stop_waiting();
      navigation->open_screen("journey");
    });
  }
  begin_->set_disabled(true);
}

}  // namespace wf
