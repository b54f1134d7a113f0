/*
 * Builds the whole widget tree once in the constructor and afterwards only refills it from two
 * dictionaries, current_ (the snapshot) and overview_ (the run summary). enter() connects the
 * footer buttons and hands the session's data to show(), which stores it, writes the heading and
 * calls render(). A press on a tab, a kind or the page bar changes an index field and calls
 * render() again, which rebuilds the open tab alone. The build and history tabs share page_ and
 * one page bar, so a change of tab or kind sets page_ back to 0.
 */
#include "modals/run_result.h"

#include <utility>

#include "components/icon_slot.h"
#include "components/paint_layer.h"
#include "components/record_fields.h"
#include "components/stat_card.h"
#include "modals/page_bar.h"
#include "model/definitions/content_definition.h"
#include "platform/printf_format.h"
#include "presentation/journey_display.h"
#include "presentation/narrative_markup.h"
#include "screens/scene_picture.h"
#include "session/game_session.h"
#include "shell/screen_navigator.h"
#include "toolkit/box_container.h"
#include "toolkit/button.h"
#include "toolkit/container.h"
#include "toolkit/fit_label.h"
#include "toolkit/grid_container.h"
#include "toolkit/image_icons.h"
#include "toolkit/label.h"
#include "toolkit/landscape_layout.h"
#include "toolkit/rich_text_label.h"

namespace wf {
namespace {

using Kind = ContentDefinition::Kind;

// Keys into the snapshot's "stats", in the order of the cards. The grid has three columns, so the
// six make two full rows.
constexpr std::array<const char*, 6> PRIMARY{"hp_max",   "mp_max",  "atk",
                                             "strength", "agility", "intelligence"};
// The stats that get a plain row in place of a card. Each key is also the name of its row, and its
// caption when the session has no label for it.
constexpr std::array<const char*, 16> OTHER_STATS{"armor",
                                                  "crit_chance",
                                                  "crit_multiplier",
                                                  "evade_chance",
                                                  "luck",
                                                  "physical_lifesteal",
                                                  "magical_lifesteal",
                                                  "physical_penetration_flat",
                                                  "magical_penetration_flat",
                                                  "absolute_damage_reduction",
                                                  "strength_growth",
                                                  "agility_growth",
                                                  "intelligence_growth",
                                                  "hp_max_growth",
                                                  "mp_max_growth",
                                                  "atk_growth"};
// build_kind_ indexes this array and BUILD_KIND_NAMES alike, so a kind added or moved in one must
// be added or moved in the other, and build_kinds_ must have as many buttons.
constexpr std::array<Kind, 4> BUILD_KINDS{Kind::TALENT, Kind::EQUIPMENT, Kind::ACTION, Kind::CONSUMABLE};
constexpr std::array<const char*, 4> BUILD_KIND_NAMES{"天赋", "装备", "行动", "消耗品"};
// Names of the arrays in the run summary. history_kind_ picks the key here and its button in
// HISTORY_KIND_NAMES, so both keep the same order.
constexpr std::array<const char*, 3> HISTORY_KEYS{"locations", "events", "choices"};
constexpr std::array<const char*, 3> HISTORY_KIND_NAMES{"地点", "事件", "抉择"};
// Texts and node names of the tabs, in the order of pages_ and of the tab numbers that render()
// tests: 0 attributes, 1 build, 2 history.
constexpr std::array<const char*, 3> TAB_NAMES{"属性", "构筑", "旅途"};
constexpr std::array<const char*, 3> TAB_NODES{"AttributesTab", "BuildTab", "JourneyTab"};
constexpr ui::Vec2 FRAME_SIZE{1480, 860};
// Far past any window: a defeat hides the journey behind the modal whatever
// the shape of the window around the canvas.
constexpr float SHADE_REACH = 4000;

// The selected one of a row of choices shows pressed and inked, the others plain.
template <size_t N>
void mark_selected(const std::array<ui::Button*, N>& buttons, int selected) {
  // The buttons toggle by themselves and share no group, so the state is written to each of them.
  // Otherwise a second press on the selected button would leave it released while its page still
  // shows.
  for (size_t i = 0; i < N; ++i) {
    const bool on = int(i) == selected;
    buttons[i]->set_pressed(on);
    buttons[i]->set_theme_type_variation(on ? "InkButton" : "");
  }
}

// Makes the toggle buttons of one row, named by prefix and index, such as Kind0 to Kind3. N comes
// from the texts, so the array that receives the result must have the same length. Connecting the
// presses and marking the selection are left to the caller.
template <size_t N>
std::array<ui::Button*, N> choice_row(ui::Control& parent, const char* name,
                                      const std::array<const char*, N>& texts, const char* node_prefix = "") {
  auto* row = parent.make_child<ui::HBoxContainer>(name);
  row->add_constant_override("separation", 8);
  std::array<ui::Button*, N> out{};
  for (size_t i = 0; i < N; ++i) {
    out[i] = row->make_child<ui::Button>(texts[i], std::string(node_prefix) + std::to_string(i));
    out[i]->set_toggle_mode(true);
    out[i]->set_custom_minimum_size({112, 44});
  }
  return out;
}

// The label is an ordinary child of the list it stands in for, so the clear at the start of the
// next fill removes it along with the entries.
ui::Label* muted_label(ui::Control& parent, std::string text) {
  auto* label = parent.make_child<ui::Label>(std::move(text), "Empty");
  label->set_theme_type_variation("CaptionLabel");
  return label;
}

double stat_value(const Dict& snapshot, const char* stat) {
  return fields::real(fields::dict(snapshot, "stats"), stat);
}

}  // namespace

// Makes every lasting widget with empty texts and keeps plain pointers to those that are refilled
// later. Nothing here needs the session or the navigation, which enter() uses.
RunResultModal::RunResultModal() : UIScreen("RunResult") {
  const ui::Vec2 canvas = ui::LandscapeLayout::DESIGN_SIZE;
  // The colour is chosen when the layer paints, from overview_ as it is then. A victory lets the
  // journey show through at alpha 150 of 255, a defeat paints solid black.
  shade_ = make_child<PaintLayer>("Shade", [this](ui::Painter& p, ui::Vec2 size) {
    const bool victory = fields::flag(overview_, "victory");
    p.fill_rect({0, 0, size.x, size.y}, victory ? ui::Color{16, 14, 10, 150} : ui::Color{0, 0, 0, 255});
  });
  // The shade takes the mouse input outside the frame, so that a press there does not reach the
  // screen below.
  shade_->set_mouse_filter(ui::MouseFilter::STOP);
  fit_shade();
  auto* frame = make_child<ui::PanelContainer>("Frame");
  // Centred on the design canvas, half of the spare room on each side. A canvas 1920 wide would
  // leave (1920 - 1480) / 2 = 220 at the left.
  frame->set_rect({(canvas.x - FRAME_SIZE.x) / 2, (canvas.y - FRAME_SIZE.y) / 2, FRAME_SIZE.x, FRAME_SIZE.y});
  auto* columns = frame->make_child<ui::HBoxContainer>("Columns");
  columns->add_constant_override("separation", 32);

  auto* story = columns->make_child<ui::VBoxContainer>("Story");
  // The story column asks for 440 and does not expand; the record column beside it takes the
  // remaining width.
  story->set_custom_minimum_size({440, 0});
  story->add_constant_override("separation", 10);
  verdict_ = story->make_child<ui::Label>("", "Verdict");
  verdict_->set_theme_type_variation("HeaderLabel");
  verdict_->add_font_size_override("font_size", 44);
  character_ = story->make_child<ui::Label>("", "Character");
  character_->add_font_size_override("font_size", 24);
  place_ = story->make_child<ui::Label>("", "Place");
  place_->set_theme_type_variation("CaptionLabel");
  illustration_ = story->make_child<ScenePicture>("Illustration");
  illustration_->set_custom_minimum_size({440, 230});
  outcome_ = story->make_child<ui::RichTextLabel>("", "Outcome");
  // Both rich texts grow with their content, so the highlights move down when the outcome needs
  // more lines.
  outcome_->set_fit_content_height(true);
  outcome_->set_font_size(20);
  highlights_ = story->make_child<ui::RichTextLabel>("", "Highlights");
  highlights_->set_fit_content_height(true);
  highlights_->set_font_size(20);

  auto* record = columns->make_child<ui::VBoxContainer>("Record");
  // At most 1480 - 440 - 32 = 1008 wide, less the frame's own margins. The grids of the pages have
  // to fit in that.
  record->set_h_size_flags(ui::SIZE_EXPAND_FILL);
  record->add_constant_override("separation", 14);
  auto* tab_row = record->make_child<ui::HBoxContainer>("Tabs");
  tab_row->add_constant_override("separation", 8);
  for (size_t i = 0; i < tabs_.size(); ++i) {
    tabs_[i] = tab_row->make_child<ui::Button>(TAB_NAMES[i], TAB_NODES[i]);
    tabs_[i]->set_toggle_mode(true);
    tabs_[i]->set_custom_minimum_size({140, 50});
    tabs_[i]->add_font_size_override("font_size", 22);
  }
  // One page shows at a time; the hidden ones take no room.
  auto* pages = record->make_child<ui::VBoxContainer>("Pages");
  pages->set_v_size_flags(ui::SIZE_EXPAND_FILL);

  auto* attributes = pages->make_child<ui::VBoxContainer>("AttributePage");
  attributes->add_constant_override("separation", 18);
  major_stats_ = attributes->make_child<ui::GridContainer>(3, "MajorStats");
  for (const char* key : {"h_separation", "v_separation"}) major_stats_->add_constant_override(key, 12);
  other_stats_ = attributes->make_child<ui::GridContainer>(2, "OtherStats");
  other_stats_->add_constant_override("h_separation", 40);
  other_stats_->add_constant_override("v_separation", 4);

  auto* build = pages->make_child<ui::VBoxContainer>("BuildPage");
  build->add_constant_override("separation", 12);
  auto* build_head = build->make_child<ui::HBoxContainer>("BuildHead");
  build_head->add_constant_override("separation", 24);
  build_kinds_ = choice_row(*build_head, "BuildKinds", BUILD_KIND_NAMES, "Kind");
  build_count_ = build_head->make_child<ui::Label>("", "BuildCount");
  build_count_->set_vertical_alignment(ui::VAlign::CENTER);
  // As high as the choice buttons beside it, so the centred count lines up with their texts.
  build_count_->set_custom_minimum_size({0, 44});
  // Ten entries of 84 with nine gaps of 6 take 840 + 54 = 894 in width. A full page of 32 makes
  // three whole rows and one of two.
  build_grid_ = build->make_child<ui::GridContainer>(10, "BuildGrid");
  build_grid_->add_constant_override("h_separation", 6);
  build_grid_->add_constant_override("v_separation", 8);

  auto* history = pages->make_child<ui::VBoxContainer>("HistoryPage");
  history->add_constant_override("separation", 12);
  history_kinds_ = choice_row(*history, "HistoryKinds", HISTORY_KIND_NAMES, "Kind");
  history_rows_ = history->make_child<ui::VBoxContainer>("HistoryRows");
  history_rows_->add_constant_override("separation", 6);
  // The order must be that of TAB_NAMES, since render() shows pages_[tab_].
  pages_ = {attributes, build, history};
  for (ui::Control* page : pages_) page->set_v_size_flags(ui::SIZE_EXPAND_FILL);

  // Stands outside the pages because the build and the history both turn with it; the tab that is
  // open sets its numbers.
  pager_ = record->make_child<PageBar>();
  wealth_ = record->make_child<ui::Label>("", "Wealth");
  wealth_->add_font_size_override("font_size", 20);
  auto* footer = record->make_child<ui::HBoxContainer>("Footer");
  footer->add_constant_override("separation", 12);
  footer->set_alignment(ui::BoxAlignment::END);
  close_ = footer->make_child<ui::Button>("关闭", "Close");
  menu_ = footer->make_child<ui::Button>("返回主菜单", "Menu");
  menu_->set_theme_type_variation("SealButton");
  for (ui::Button* button : {close_, menu_}) button->set_custom_minimum_size({180, 56});

  // The index is captured by value, as i is gone when the press comes. These handlers need only
  // the modal's own state, so they are connected before enter().
  for (size_t i = 0; i < tabs_.size(); ++i) tabs_[i]->pressed.connect([this, i] { select_tab(int(i)); });
  for (size_t i = 0; i < build_kinds_.size(); ++i)
    build_kinds_[i]->pressed.connect([this, i] { select_build_kind(int(i)); });
  for (size_t i = 0; i < history_kinds_.size(); ++i)
    history_kinds_[i]->pressed.connect([this, i] { select_history_kind(int(i)); });
  pager_->turned.connect([this](int direction) { change_page(direction); });
}

// Connects the footer and fills the modal from the session. Both handlers test the navigation when
// pressed, so without one the buttons do nothing.
void RunResultModal::enter() {
  if (session && session->replay_mode) menu_->set_text("返回回放列表");
  close_->pressed.connect([this] {
    if (navigation) navigation->close_modal();
  });
  menu_->pressed.connect([this] {
    if (!navigation) return;
    // Leaving a replay goes back to the list of replays through exit_replay(); a run of the
    // player's own leads to the start screen.
    if (session && session->replay_mode) {
      navigation->exit_replay("replays");
    } else {
      navigation->open_screen("start");
    }
  });
  // Without a run there is nothing to read, and the widgets stay as the constructor made them
  // until show() is called with data.
  if (!session || !session->has_run()) return;
  const Value snapshot = session->snapshot();
  // A snapshot that is not a dictionary is replaced by an empty one, so the fill methods can read
  // current_ without testing its type.
  show(snapshot.is_dict() ? snapshot.as_dict() : Dict(), session->run_summary());
}

// Rebuilds the open tab and the wealth line from the kept dictionaries. The heading is not written
// again, and neither is the session asked for a new snapshot.
void RunResultModal::refresh_preferences() {
  UIScreen::refresh_preferences();
  render();
}

// Both dictionaries are stored before anything is drawn, because the heading, the tabs and the
// shade all read the members. The open tab and the page stay as they were; a page that the new
// data does not have is clamped in the fill.
void RunResultModal::show(Dict snapshot, Dict overview) {
  current_ = std::move(snapshot);
  overview_ = std::move(overview);
  show_heading();
  render();
}

void RunResultModal::on_resized() {
  UIScreen::on_resized();
  fit_shade();
}

void RunResultModal::fit_shade() {
  const ui::Vec2 canvas = ui::LandscapeLayout::DESIGN_SIZE;
  // Starts 4000 left of and above the canvas and is 8000 larger in each direction, so it reaches
  // 4000 past every edge.
  shade_->set_rect({-SHADE_REACH, -SHADE_REACH, canvas.x + 2 * SHADE_REACH, canvas.y + 2 * SHADE_REACH});
}

// Writes the parts that do not depend on the tab, so it runs from show() and not from render().
void RunResultModal::show_heading() {
  const bool victory = fields::flag(overview_, "victory");
  // The paint callback reads the victory flag from overview_, and the layer cannot know that this
  // has changed.
  shade_->queue_redraw();
  verdict_->set_text(victory ? "旅途完成" : "旅途终止");
  // The name comes from the run summary, the level from the snapshot.
  character_->set_text(
      printf_format("%s  Lv.%d", fields::text(overview_, "character"), fields::whole(current_, "level")));
  const std::string location = fields::text(overview_, "location");
  place_->set_text(location);
  const std::string picture = fields::text(overview_, "illustration");
  // With no picture named or no navigation to load it, the texture is set to null, so a picture
  // from an earlier show() does not stay.
  illustration_->set_texture(navigation && !picture.empty() ? navigation->picture(picture) : nullptr);

  // A defeat text counts only for a defeat. The outcome is then the first that applies: that text
  // with its markup formatted, the fixed line of a victory, or a sentence made from the place.
  const std::string defeat_text = victory ? std::string() : fields::text(overview_, "defeat_text");
  if (!defeat_text.empty()) {
    outcome_->set_text(NarrativeMarkup::format(defeat_text));
    // Keeps at least 180 for the text, so a short one does not pull the highlights up.
    outcome_->set_custom_minimum_size({0, OUTCOME_TEXT_HEIGHT});
  } else if (victory) {
    outcome_->set_text("你走过的道路，将留在这里。");
  } else {
    // The opponent gets a second line of its own, and only when the summary names one.
    std::string text = printf_format("此行止步于%s。", location);
    const std::string opponent = fields::text(overview_, "opponent");
    if (!opponent.empty()) text += "\n最后的对手：" + opponent;
    outcome_->set_text(std::move(text));
  }
  highlights_->set_text(printf_format(
      "[b]%d[/b] 步走过的路\n[b]%d[/b] 次阶段通关\n铃铛挑战 [b]%d[/b] 层\n选取天赋 [b]%d[/b] 张",
      fields::whole(overview_, "steps"), fields::whole(overview_, "clears"),
      fields::whole(overview_, "courtyard"), fields::whole(overview_, "selected")));
}

// Sets what the tabs have in common and then fills the open one. The contents of a hidden tab stay
// from its last fill and may be out of date; that does no harm, since opening a tab comes through
// here and fills it again.
void RunResultModal::render() {
  mark_selected(tabs_, tab_);
  for (size_t i = 0; i < pages_.size(); ++i) pages_[i]->set_visible(int(i) == tab_);
  // The attributes fit on one page, so the bar goes away there.
  pager_->set_visible(tab_ != 0);
  wealth_->set_text(printf_format("持有 %sG   购货支出 %sG   累计经验 %s",
                                  JourneyDisplay::number(fields::real(current_, "gold")),
                                  JourneyDisplay::number(fields::real(overview_, "spent")),
                                  JourneyDisplay::number(fields::real(overview_, "experience"))));
  if (tab_ == 0) show_attributes();
  if (tab_ == 1) show_build();
  if (tab_ == 2) show_history();
}

// Both grids are emptied first, or each render would add six more cards and sixteen more rows.
// Labels and units come from the session; without one the keys themselves serve as captions.
void RunResultModal::show_attributes() {
  ui::ImageIcons::clear(*major_stats_);
  ui::ImageIcons::clear(*other_stats_);
  const Dict labels = session ? session->stat_labels() : Dict();
  const Dict units = session ? session->stat_units() : Dict();
  auto label_of = [&labels](const char* stat) {
    const std::string label = fields::text(labels, stat);
    return label.empty() ? std::string(stat) : label;
  };
  for (const char* stat : PRIMARY) {
    auto* card = major_stats_->make_child<StatCard>(stat);
    card->set_h_size_flags(ui::SIZE_EXPAND_FILL);
    card->configure(label_of(stat), JourneyDisplay::number(stat_value(current_, stat)), label_of(stat),
                    navigation);
  }
  for (const char* stat : OTHER_STATS) {
    auto* row = other_stats_->make_child<ui::HBoxContainer>(stat);
    row->set_h_size_flags(ui::SIZE_EXPAND_FILL);
    auto* caption = row->make_child<ui::Label>(label_of(stat), "Caption");
    caption->set_theme_type_variation("CaptionLabel");
    // The caption expands and the amount does not, which pushes the numbers to the right edge of
    // their column.
    caption->set_h_size_flags(ui::SIZE_EXPAND_FILL);
    const std::string unit = fields::text(units, stat);
    // A stat with no unit of its own is written as "points".
    auto* amount = row->make_child<ui::FitLabel>(
        JourneyDisplay::value(stat_value(current_, stat), unit.empty() ? "points" : unit), "Amount");
    amount->add_font_size_override("font_size", 18);
    amount->set_horizontal_alignment(ui::HAlign::RIGHT);
    amount->set_custom_minimum_size({120, 30});
  }
}

// Filters the owned entries by the selected kind and shows one page of them. The collected
// pointers refer to entries held elsewhere, so they are used within this call and not kept.
void RunResultModal::show_build() {
  ui::ImageIcons::clear(*build_grid_);
  mark_selected(build_kinds_, build_kind_);
  const Kind kind = BUILD_KINDS[size_t(build_kind_)];
  const char* kind_name = BUILD_KIND_NAMES[size_t(build_kind_)];
  std::vector<const Dict*> entries;
  // The kind is stored as a number and compared with the enum's value, so the numbers in the
  // snapshot must follow ContentDefinition::Kind. Entries that are not dictionaries are left out.
  for (const Value& entry : fields::array(current_, "owned"))
    if (entry.is_dict() && fields::whole(entry.as_dict(), "kind") == int64_t(kind))
      entries.push_back(&entry.as_dict());
  const int pages = PageBar::count(entries.size(), BUILD_PAGE_SIZE);
  // change_page() moves page_ without a check, so it is brought into range here, before the span
  // and the page bar use it.
  page_ = PageBar::clamp(page_, pages);
  // Counts entries and not units: one consumable with a quantity of 5 adds 1.
  build_count_->set_text(printf_format("%s  %d", kind_name, int64_t(entries.size())));
  if (entries.empty()) muted_label(*build_grid_, printf_format("未持有%s", kind_name));
  const PageBar::Span shown = PageBar::span(page_, BUILD_PAGE_SIZE, entries.size());
  for (size_t i = shown.begin; i < shown.end; ++i) add_build_entry(*entries[i]);
  pager_->show(page_, pages, false);
}

// Makes one cell: a slot with its picture above the name. Without a session or an id the details
// are an empty dictionary, and the cell is still made.
void RunResultModal::add_build_entry(const Dict& entry) {
  const std::string id = fields::text(entry, "id");
  const Dict details = session && !id.empty() ? session->content_details(Id(id)) : Dict();
  auto* column = build_grid_->make_child<ui::VBoxContainer>("Entry");
  column->set_custom_minimum_size({84, 0});
  column->add_constant_override("separation", 4);
  auto* slot = column->make_child<IconSlot>("Slot");
  slot->set_custom_minimum_size({60, 60});
  slot->set_h_size_flags(ui::SIZE_SHRINK_CENTER);
  slot->set_theme_type_variation("ItemSlot");
  slot->art_inset = 5;
  slot->hover_details = false;
  const int64_t kind = fields::whole(entry, "kind");
  // The corner text depends on the kind: the quantity for a consumable, a check mark for an action
  // in the loadout, nothing for talents and equipment.
  std::string count;
  if (kind == int64_t(Kind::CONSUMABLE)) count = std::to_string(fields::whole(entry, "quantity"));
  if (kind == int64_t(Kind::ACTION)) {
    // The loadout is matched by id and not by uid, so two owned entries with the same action id
    // would both get the mark.
    for (const Value& on_wheel : fields::array(current_, "loadout"))
      if (on_wheel.is_string() && on_wheel.as_string() == id) count = "✓";
  }
  slot->configure(IconSlot::picture_of(navigation, details), {}, navigation, count,
                  fields::flag(entry, "equipped"));
  // A build entry without a picture still opens its details.
  slot->set_disabled(false);
  // Copied into the handler, because entry is a reference into data that a later show() may
  // replace. Opening by uid leads to this very entry, even when another has the same id.
  const std::string uid = fields::text(entry, "uid");
  slot->pressed.connect([this, uid] {
    if (navigation)
      navigation->open_modal(ScreenNavigator::CONTENT_MODAL, Dict{{"uid", uid}, {"read_only", true}});
  });
  auto* name = column->make_child<ui::FitLabel>(fields::text(entry, "name"), "Name");
  name->add_font_size_override("font_size", 15);
  name->set_horizontal_alignment(ui::HAlign::CENTER);
  name->set_custom_minimum_size({84, 22});
}

// Shows one page of the locations, events or choices, taken from the run summary and not from the
// snapshot.
void RunResultModal::show_history() {
  ui::ImageIcons::clear(*history_rows_);
  mark_selected(history_kinds_, history_kind_);
  const Array& list = fields::array(overview_, HISTORY_KEYS[size_t(history_kind_)]);
  const int pages = PageBar::count(list.size(), HISTORY_PAGE_SIZE);
  page_ = PageBar::clamp(page_, pages);
  if (list.empty()) muted_label(*history_rows_, "本局尚无记录");
  const PageBar::Span shown = PageBar::span(page_, HISTORY_PAGE_SIZE, list.size());
  for (size_t i = shown.begin; i < shown.end; ++i) {
    // An element that is not a dictionary still gets its row, with empty texts, so the numbers
    // keep matching the places in the list. The empty one is static because item is only a
    // reference.
    static const Dict NONE;
    const Dict& item = list[i].is_dict() ? list[i].as_dict() : NONE;
    auto* row = history_rows_->make_child<ui::HBoxContainer>("Row");
    // Six rows of 68 with five gaps of 6 come to 438 in height for a full page.
    row->set_custom_minimum_size({0, 68});
    row->add_constant_override("separation", 16);
    // Numbers run on over the pages: with 6 rows to a page, the second begins at i = 6 and shows
    // 07.
    auto* number = row->make_child<ui::Label>(printf_format("%02d", int64_t(i + 1)), "Number");
    number->set_theme_type_variation("HeaderLabel");
    number->set_vertical_alignment(ui::VAlign::CENTER);
    number->set_custom_minimum_size({48, 0});
    auto* text = row->make_child<ui::FitRichText>(
        printf_format("[b]%s[/b]\n%s", fields::text(item, "title"), fields::text(item, "detail")), "Text");
    text->set_default_font_size(20);
    text->set_h_size_flags(ui::SIZE_EXPAND_FILL);
  }
  pager_->show(page_, pages, false);
}

// The step may lead past either end; the fill of the open tab clamps it. The attributes tab does
// not clamp, but its page bar is hidden and select_tab() starts again from 0.
void RunResultModal::change_page(int direction) {
  page_ += direction;
  render();
}

// The kinds chosen in the build and history tabs are kept, so coming back to a tab shows the same
// kind from its first page.
void RunResultModal::select_tab(int index) {
  tab_ = index;
  page_ = 0;
  render();
}

// The index must be 0 to 3, as show_build() uses it on BUILD_KINDS directly. Going back to page 0
// keeps a late page of a long kind from carrying over to another.
void RunResultModal::select_build_kind(int index) {
  build_kind_ = index;
  page_ = 0;
  render();
}

// The index must be 0 to 2, the range of HISTORY_KEYS.
void RunResultModal::select_history_kind(int index) {
  history_kind_ = index;
  page_ = 0;
  render();
}

}  // namespace wf
