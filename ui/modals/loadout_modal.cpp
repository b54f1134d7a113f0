/*
 * Builds the action-loadout panel and keeps it in step with the session's snapshot. A render reads
 * the equipped ids and the owned actions, cuts the list to one page, rebuilds the rows if that
 * page changed, then previews the loadout, fills the details and sets the buttons. Inspecting a
 * row repeats just the last two steps, since the loadout is still the same. Equip and Unequip send
 * the session a whole new list and leave the panel's own copy alone; the next render reads the
 * result back. The preview must be fetched before the details, which take their capacity figure
 * from it.
 */
#include "modals/loadout_modal.h"

#include <algorithm>

#include "battle/battle_state.h"
#include "components/icon_slot.h"
#include "components/paint_layer.h"
#include "components/quality_seal.h"
#include "components/record_fields.h"
#include "modals/modal_sheet.h"
#include "modals/page_bar.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/content_definition.h"
#include "platform/printf_format.h"
#include "presentation/journey_display.h"
#include "presentation/number_format.h"
#include "session/game_session.h"
#include "shell/panel_modal.h"
#include "shell/screen_navigator.h"
#include "toolkit/box_container.h"
#include "toolkit/button.h"
#include "toolkit/image_icons.h"
#include "toolkit/label.h"
#include "toolkit/rich_text_label.h"

namespace wf {
namespace {

using Kind = ContentDefinition::Kind;

// The index into this list is also the index into equipped_styles_, so the two must keep the same
// length and order.
constexpr std::array<const char*, 3> LOOKS{"normal", "hover", "pressed"};
constexpr ui::Vec2 FRAME_SIZE{1120, 760};
constexpr float ICON_SIDE = 72;
constexpr float ROW_ICON_GAP = 12;

// Entries that are not strings are passed over, so as_id() is asked only of strings.
bool holds(const Array& list, Id id) {
  return std::any_of(list.begin(), list.end(),
                     [id](const Value& v) { return v.is_string() && v.as_id() == id; });
}

// frame_panel() must run first, because it creates the "Center" node that find() looks up. The
// path "Center/Body" given to the modal matches the name "Body" that LoadoutPanel's constructor
// takes. With FRAME_SIZE the body gets 1120 − 56 = 1064 by 760 − 132 = 628.
std::unique_ptr<UIScreen> loadout_scene(const char* name, const char* title) {
  auto modal = std::make_unique<PanelModal>(name, title, "Center/Body");
  const ui::Rect body = ModalSheet::frame_panel(*modal, FRAME_SIZE);
  modal->find("Center")->make_child<LoadoutPanel>()->set_rect(body);
  return modal;
}

// A caption and its value in one row of the details.
ui::Label* detail_row(ui::Control& parent, const char* row_name, const char* caption,
                      const char* value_name) {
  // Only the value label is returned. A caller that wants to hide the whole row has to find it
  // again by row_name, as the constructor does for "Cost" and "Cooldown".
  auto* row = parent.make_child<ui::HBoxContainer>(row_name);
  row->add_constant_override("separation", 12);
  auto* label = row->make_child<ui::Label>(caption, "Caption");
  label->set_theme_type_variation("CaptionLabel");
  label->set_custom_minimum_size({96, 0});
  return row->make_child<ui::Label>("", value_name);
}

}  // namespace

std::unique_ptr<UIScreen> LoadoutPanel::make_scene() {
  return loadout_scene("LoadoutModal", "配置行动");
}

std::unique_ptr<UIScreen> LoadoutPanel::make_required_scene() {
  return loadout_scene("LoadoutRequired", "调整行动后开战");
}

LoadoutPanel::LoadoutPanel() : SessionPanel("Body") {
  auto* columns = make_child<ui::HBoxContainer>("Columns");
  columns->add_constant_override("separation", 32);
  auto* list = columns->make_child<ui::VBoxContainer>("List");
  list->set_custom_minimum_size({420, 0});
  list->add_constant_override("separation", 12);
  capacity_ = list->make_child<ui::Label>("", "Capacity");
  capacity_->add_font_size_override("font_size", 22);
  actions_ = list->make_child<ui::VBoxContainer>("Actions");
  actions_->add_constant_override("separation", 8);
  actions_->set_v_size_flags(ui::SIZE_EXPAND_FILL);
  pager_ = list->make_child<PageBar>();

  auto* side = columns->make_child<ui::VBoxContainer>("Side");
  side->set_h_size_flags(ui::SIZE_EXPAND_FILL);
  side->add_constant_override("separation", 12);
  auto* details = side->make_child<ui::VBoxContainer>("Details");
  details_ = details;
  details->add_constant_override("separation", 8);
  details->set_v_size_flags(ui::SIZE_EXPAND_FILL);
  // The painter reads picture_ each time it draws, so a new picture shows once render_details()
  // has set it and queued a redraw. A null picture draws nothing.
  icon_ = details->make_child<PaintLayer>("Icon", [this](ui::Painter& p, ui::Vec2) {
    if (picture_) p.texture(picture_, {0, 0, ICON_SIDE, ICON_SIDE});
  });
  icon_->set_custom_minimum_size({ICON_SIDE, ICON_SIDE});
  name_ = details->make_child<ui::Label>("", "Name");
  name_->set_theme_type_variation("HeaderLabel");
  quality_ = details->make_child<QualitySeal>("Quality");
  quality_->set_h_size_flags(ui::SIZE_SHRINK_BEGIN);
  state_ = details->make_child<ui::Label>("", "State");
  state_->set_theme_type_variation("CaptionLabel");
  capacity_value_ = detail_row(*details, "CapacityRow", "占量", "CapacityValue");
  weight_value_ = detail_row(*details, "WeightRow", "权重", "WeightValue");
  cost_value_ = detail_row(*details, "Cost", "消耗", "CostValue");
  cost_ = dynamic_cast<ui::Control*>(details->find("Cost"));
  cooldown_value_ = detail_row(*details, "Cooldown", "冷却", "CooldownValue");
  cooldown_ = dynamic_cast<ui::Control*>(details->find("Cooldown"));
  description_ = details->make_child<ui::RichTextLabel>("", "Description");
  description_->set_font_size(20);
  description_->set_v_size_flags(ui::SIZE_EXPAND_FILL);
  auto* buttons = side->make_child<ui::HBoxContainer>("Buttons");
  buttons->add_constant_override("separation", 12);
  buttons->set_alignment(ui::BoxAlignment::END);
  unequip_ = buttons->make_child<ui::Button>("卸下", "Unequip");
  equip_ = buttons->make_child<ui::Button>("装上轮盘", "Equip");
  equip_->set_theme_type_variation("SealButton");
  for (ui::Button* button : {unequip_, equip_}) button->set_custom_minimum_size({170, 56});

  pager_->turned.connect([this](int direction) { change_page(direction); });
  equip_->pressed.connect([this] { equip_selection(); });
  unequip_->pressed.connect([this] { unequip_selection(); });
}

// Builds the three styles of an equipped row from the theme. A look the theme lacks becomes a
// default StyleBox, and the content margins come from the plain button so that the text does not
// shift when a row is marked.
void LoadoutPanel::on_enter() {
  SessionPanel::on_enter();
  // A marked row keeps the margins of a plain one.
  for (size_t i = 0; i < LOOKS.size(); ++i) {
    const ui::StyleBox* marked = theme().style("EquippedItemSlot", LOOKS[i]);
    const ui::StyleBox* plain = theme().style("Button", LOOKS[i]);
    equipped_styles_[i] = marked ? *marked : ui::StyleBox{};
    if (plain) equipped_styles_[i].content = plain->content;
  }
}

void LoadoutPanel::on_resized() {
  SessionPanel::on_resized();
  // The columns sit directly in the panel, so their rectangle is set by hand at each resize.
  if (auto* columns = dynamic_cast<ui::Control*>(find("Columns")))
    columns->set_rect({0, 0, size().x, size().y});
}

// Takes the loadout afresh from the snapshot, so whatever the session accepted replaces the
// panel's copy. The inspected action survives if it is still on the page; otherwise the first row
// takes its place, or an empty id if there are no rows.
void LoadoutPanel::render() {
  selected_.clear();
  for (const Value& id : fields::array(current, "loadout"))
    if (id.is_string()) selected_.push_back(id.as_id());
  const std::string unbodied = fields::text(current, "unbodied_action");
  std::vector<Id> listed;
  for (const Value& entry : fields::array(current, "owned")) {
    if (!entry.is_dict() || fields::whole(entry.as_dict(), "kind") != int64_t(Kind::ACTION)) continue;
    const std::string id = fields::text(entry.as_dict(), "id");
    // While the snapshot names an unbodied action, that one alone is listed; with an empty name
    // every owned action is.
    if (unbodied.empty() || id == unbodied) listed.push_back(Id(id));
  }
  pages_ = PageBar::count(listed.size(), PAGE_SIZE);
  page_ = PageBar::clamp(page_, pages_);
  const PageBar::Span shown = PageBar::span(page_, PAGE_SIZE, listed.size());
  // The span is cut to the list's size, so both iterators stay in range. With 8 actions, page 1
  // takes positions 6 and 7.
  const std::vector<Id> page_ids(listed.begin() + long(shown.begin), listed.begin() + long(shown.end));
  std::vector<Id> row_ids;
  for (const auto& [id, row] : rows_) row_ids.push_back(id);
  // Rows are rebuilt only when the ids or their order differ. Otherwise the same buttons stay, and
  // a render caused by equipping changes just their marks and states.
  if (page_ids != row_ids) build_rows(page_ids);
  if (std::none_of(rows_.begin(), rows_.end(), [this](const auto& row) { return row.first == inspected_; }))
    inspected_ = rows_.empty() ? Id() : rows_.front().first;
  pager_->set_visible(pages_ > 1);
  refresh_preview();
}

// rows_ holds plain pointers to the buttons under actions_, so it is emptied together with them.
// marked_ runs parallel to rows_ and starts all false, which matches the unstyled new buttons;
// refresh_preview() then marks the equipped ones. Name and icon are read here only, so a kept row
// keeps them.
void LoadoutPanel::build_rows(const std::vector<Id>& ids) {
  ui::ImageIcons::clear(*actions_);
  rows_.clear();
  marked_.clear();
  for (Id id : ids) {
    const Dict details = session->content_details(id);
    auto* row = actions_->make_child<ui::Button>(fields::text(details, "name"), "Row");
    // A toggle button changes its own state when pressed; render_details() then sets every row
    // again so that only the inspected one stays down.
    row->set_toggle_mode(true);
    row->set_custom_minimum_size({260, 52});
    row->set_text_alignment(ui::HAlign::LEFT);
    row->add_constant_override("h_separation", ROW_ICON_GAP);
    row->set_icon(IconSlot::picture_of(navigation, details), {40, 40});
    row->pressed.connect([this, id] { inspect(id); });
    rows_.emplace_back(id, row);
    marked_.push_back(false);
  }
}

void LoadoutPanel::mark_equipped(ui::Button& row, bool on) {
  // This drops every override, the icon gap included, so the gap has to be put back for marked and
  // plain rows alike.
  row.remove_overrides();
  row.add_constant_override("h_separation", ROW_ICON_GAP);
  if (on)
    for (size_t i = 0; i < LOOKS.size(); ++i) row.add_style_override(LOOKS[i], equipped_styles_[i]);
}

// Needs selected_ and rows_ to be up to date, so render() calls it last. The preview is of the
// loadout as it stands; render_details() asks for separate ones to try a change.
void LoadoutPanel::refresh_preview() {
  preview_ = session->preview_loadout(selected_);
  for (size_t i = 0; i < rows_.size(); ++i) {
    const bool on = std::find(selected_.begin(), selected_.end(), rows_[i].first) != selected_.end();
    // Only rows whose state changed are restyled.
    if (on == marked_[i]) continue;
    marked_[i] = on;
    mark_equipped(*rows_[i].second, on);
  }
  capacity_->set_text(printf_format("轮盘容量  %d / %d", fields::whole(preview_, "used"),
                                    fields::whole(preview_, "capacity")));
  render_details();
  update_enabled();
}

// Outside a running battle there is no cooldown to wait for, so the answer is 0 and
// update_enabled() is not held back by it.
int64_t LoadoutPanel::cooldown_of(Id id) const {
  if (!JourneyDisplay::battle_running(current)) return 0;
  return fields::whole(fields::dict(fields::dict(current, "battle"), "cooldowns"), id.str().c_str());
}

// Appends without looking for duplicates. The callers see to that: render_details() asks only for
// an action not yet selected, and equip_selection() runs only if can_equip_ was set on that same
// path.
std::vector<Id> LoadoutPanel::with(Id id) const {
  std::vector<Id> out = selected_;
  out.push_back(id);
  return out;
}

// Keeps the order of the rest and drops every copy of the id; an id that is not in the list
// changes nothing.
std::vector<Id> LoadoutPanel::without(Id id) const {
  std::vector<Id> out;
  for (Id kept : selected_)
    if (kept != id) out.push_back(kept);
  return out;
}

void LoadoutPanel::render_details() {
  // Both permissions are cleared first, so the early returns below, for no inspected action and
  // for a body action, leave Equip and Unequip shut.
  can_equip_ = can_unequip_ = false;
  details_->set_visible(!inspected_.empty());
  for (const auto& [id, row] : rows_) row->set_pressed(id == inspected_);
  if (inspected_.empty()) return;
  const Dict details = session->content_details(inspected_);
  const Dict info = session->action_info(inspected_);
  picture_ = IconSlot::picture_of(navigation, details);
  icon_->queue_redraw();
  name_->set_text(fields::text(details, "name"));
  quality_->show(QualitySeal::of_talent(fields::whole(details, "quality")));
  const bool auxiliary = fields::whole(info, "category") == int64_t(ActionDefinition::Category::AUXILIARY);
  std::string state = auxiliary ? "被动行动" : "主动行动";
  if (const int64_t cooldown = cooldown_of(inspected_); cooldown > 0)
    state += printf_format("  剩余冷却%d转", cooldown);
  state_->set_text(state);
  const Dict& costs = fields::dict(preview_, "costs");
  const char* key = inspected_.str().c_str();
  // The preview's cost is preferred when it lists this action; otherwise the action's own capacity
  // is shown.
  capacity_value_->set_text(
      std::to_string(costs.contains(key) ? fields::whole(costs, key) : fields::whole(info, "capacity")));
  weight_value_->set_text(JourneyDisplay::number(fields::real(info, "weight")));
  // A passive action has no use for these two rows, so they are hidden whole, captions included.
  cost_->set_visible(!auxiliary);
  cooldown_->set_visible(!auxiliary);
  cost_value_->set_text(JourneyDisplay::cost_text(info));
  cooldown_value_->set_text(printf_format("%d转", fields::whole(info, "cooldown")));

  std::vector<std::string> lines;
  for (const Value& line : session->action_effects(inspected_))
    if (line.is_string()) lines.push_back(line.as_string());
  const bool zero_weight = fields::flag(info, "zero_weight");
  // Captures lines by reference, so it must be called after the last line is added. Each path
  // below ends with it.
  auto show = [&] {
    description_->set_text(NumberFormat::compact_text(JourneyDisplay::with_possession_note(lines, details)));
  };
  // Actions of the body cannot be taken off: the note says so, and the return skips both trial
  // previews.
  if (holds(fields::array(current, "body_actions"), inspected_)) {
    lines.push_back(inspected_.str() == fields::text(current, "unbodied_action") ? "灵魂行动，无法卸下。"
                                                                                 : "躯体行动，无法卸下。");
    if (zero_weight) lines.push_back("当前权重为0。");
    show();
    return;
  }
  bool weightless = zero_weight;
  // The session judges the loadout that a press would produce. With A and B selected, inspecting A
  // previews only B, and inspecting C previews A, B, C. The "can_apply" flag of that trial alone
  // decides the matching button.
  if (std::find(selected_.begin(), selected_.end(), inspected_) != selected_.end()) {
    can_unequip_ = fields::flag(session->preview_loadout(without(inspected_)), "can_apply");
  } else {
    const Dict added = session->preview_loadout(with(inspected_));
    can_equip_ = fields::flag(added, "can_apply");
    // An action may have weight now and lose it in the new loadout, so the trial result is checked
    // too. This only adds the note below; can_equip_ stays as the preview set it.
    if (holds(fields::array(added, "zero_weight_actions"), inspected_)) weightless = true;
  }
  if (weightless) lines.push_back("本行动权重降至0，无法装备");
  show();
}

// Rows and pager are shut only while busy, so details can still be read in any phase of a battle.
// Changing the loadout in battle also needs the READY phase and an inspected action with no
// cooldown left.
void LoadoutPanel::update_enabled() {
  const bool busy = fields::flag(current, "busy");
  for (const auto& [id, row] : rows_) row->set_disabled(busy);
  bool blocked = busy || inspected_.empty();
  if (JourneyDisplay::battle_running(current)) {
    const bool ready =
        fields::whole(fields::dict(current, "battle"), "phase") == int64_t(BattleState::Phase::READY);
    blocked = blocked || !ready || cooldown_of(inspected_) > 0;
  }
  equip_->set_disabled(blocked || !can_equip_);
  unequip_->set_disabled(blocked || !can_unequip_);
  pager_->show(page_, pages_, busy);
}

void LoadoutPanel::change_page(int direction) {
  page_ += direction;
  // With the id cleared, render() inspects the first row of the new page. It also clamps page_, so
  // the sum above needs no check.
  inspected_ = Id();
  render();
}

void LoadoutPanel::inspect(Id id) {
  inspected_ = id;
  render_details();
  update_enabled();
}

void LoadoutPanel::equip_selection() {
  // The button's state carries the rules of update_enabled(), so a direct call obeys them too. The
  // session is asked again whether it is busy, as the snapshot behind the button may be older.
  if (equip_->is_disabled() || !session || session->is_busy()) return;
  session->set_loadout(with(inspected_));
}

void LoadoutPanel::unequip_selection() {
  if (unequip_->is_disabled() || !session || session->is_busy()) return;
  session->set_loadout(without(inspected_));
}

}  // namespace wf
