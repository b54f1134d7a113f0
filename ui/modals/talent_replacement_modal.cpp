/*
 * Lets the player pick an owned talent to give up for a drawn one and sends that choice to the
 * session. The payload names the drawn candidate by index and id; render checks it against the
 * current snapshot, asks to close if it no longer matches and otherwise rebuilds the page of
 * talent buttons. Pressing a talent only records its uid through choose; confirm passes that uid
 * and the candidate's index to select_card. Turning a page goes through render too, which keeps
 * the selection while its talent is still listed and replaceable.
 */
#include "modals/talent_replacement_modal.h"

#include <vector>

#include "components/icon_slot.h"
#include "components/quality_seal.h"
#include "components/record_fields.h"
#include "modals/modal_sheet.h"
#include "modals/page_bar.h"
#include "model/definitions/content_definition.h"
#include "platform/printf_format.h"
#include "presentation/journey_display.h"
#include "session/game_session.h"
#include "shell/panel_modal.h"
#include "shell/screen_navigator.h"
#include "toolkit/base_button.h"
#include "toolkit/box_container.h"
#include "toolkit/button.h"
#include "toolkit/grid_container.h"
#include "toolkit/image_icons.h"
#include "toolkit/label.h"

namespace wf {
namespace {

using Kind = ContentDefinition::Kind;

// The owned talents that hold a slot now: not the dormant ones.
std::vector<const Dict*> listed_talents(const Dict& snapshot) {
  // The pointers lead into the snapshot's own entries, so the list must not outlive the snapshot
  // or a change to it.
  std::vector<const Dict*> out;
  for (const Value& entry : fields::array(snapshot, "owned")) {
    if (!entry.is_dict()) continue;
    const Dict& owned = entry.as_dict();
    if (fields::whole(owned, "kind") == int64_t(Kind::TALENT) && !fields::flag(owned, "dormant"))
      out.push_back(&owned);
  }
  return out;
}

Id id_of(const Dict& record, const char* key) {
  const std::string text = fields::text(record, key);
  return text.empty() ? Id() : Id(text);
}

}  // namespace

// The panel names itself "Body" and is added under "Center", which together make the path
// "Center/Body" given to the modal: these names have to change together.
std::unique_ptr<UIScreen> TalentReplacementPanel::make_scene() {
  auto modal = std::make_unique<PanelModal>("TalentReplacementModal", "替换天赋", "Center/Body");
  const ui::Rect body = ModalSheet::frame_panel(*modal, {1000, 700});
  modal->find("Center")->make_child<TalentReplacementPanel>()->set_rect(body);
  return modal;
}

TalentReplacementPanel::TalentReplacementPanel() : SessionPanel("Body") {
  rows_ = make_child<ui::VBoxContainer>("Rows");
  rows_->add_constant_override("separation", 16);
  incoming_ = rows_->make_child<ui::Button>("", "Incoming");
  incoming_->set_custom_minimum_size({0, 64});
  incoming_->add_constant_override("h_separation", 14);
  incoming_->add_font_size_override("font_size", 24);
  auto* caption = rows_->make_child<ui::Label>("天赋栏已满，放弃一个已有天赋来换取它：", "Caption");
  caption->set_theme_type_variation("CaptionLabel");
  talents_ = rows_->make_child<ui::GridContainer>(3, "Talents");
  talents_->add_constant_override("h_separation", 12);
  talents_->add_constant_override("v_separation", 10);
  talents_->set_v_size_flags(ui::SIZE_EXPAND_FILL);
  pager_ = rows_->make_child<PageBar>();
  auto* footer = rows_->make_child<ui::HBoxContainer>("Footer");
  footer->add_constant_override("separation", 12);
  selection_ = footer->make_child<ui::Label>("", "Selection");
  selection_->set_h_size_flags(ui::SIZE_EXPAND_FILL);
  selection_->set_vertical_alignment(ui::VAlign::CENTER);
  selection_->set_overrun(ui::TextOverrun::ELLIPSIS);
  cancel_ = footer->make_child<ui::Button>("取消", "Cancel");
  confirm_ = footer->make_child<ui::Button>("确认替换", "Confirm");
  confirm_->set_theme_type_variation("SealButton");
  for (ui::Button* button : {cancel_, confirm_}) button->set_custom_minimum_size({160, 56});

  pager_->turned.connect([this](int direction) { turn_page(direction); });
  cancel_->pressed.connect([this] { close_requested.emit(); });
  confirm_->pressed.connect([this] { confirm(); });
  incoming_->mouse_entered.connect([this] { show_incoming(); });
  incoming_->focus_entered.connect([this] { show_incoming(); });
  // The constructor connects these before initialize has supplied the navigator, hence the null
  // test. The buttons made in add_talent use the navigator without one, so a render that draws
  // talents needs initialize to have run.
  for (Signal<>* leaving : {&incoming_->mouse_exited, &incoming_->focus_exited})
    leaving->connect([this] {
      if (navigation) navigation->hide_details();
    });
}

void TalentReplacementPanel::initialize(GameSession& session, ScreenNavigator& navigation) {
  SessionPanel::initialize(session, navigation);
  navigation.bind_touch_details(*incoming_, [this] { show_incoming(); });
}

void TalentReplacementPanel::on_resized() {
  SessionPanel::on_resized();
  rows_->set_rect({0, 0, size().x, size().y});
}

// The index alone does not prove that the draw is the same, since another talent may now stand in
// that place; the id must match as well. With three candidates, indices 0 to 2 reach the
// comparison while -1 and 3 fail before it. The test for a negative index comes ahead of the cast
// to size_t, which would turn -1 into a huge number. A suspended draw counts as gone.
bool TalentReplacementPanel::still_drawn() const {
  const Dict& draw = fields::dict(current, "draw");
  const Array& candidates = fields::array(draw, "candidates");
  const Value& index = fields::at(payload, "index");
  if (!index.is_int() || index.as_int() < 0 || size_t(index.as_int()) >= candidates.size()) return false;
  return candidates[size_t(index.as_int())] == fields::at(payload, "id") && !fields::flag(draw, "suspended");
}

void TalentReplacementPanel::render() {
  if (!still_drawn()) {
    close_requested.emit();
    return;
  }
  const Dict incoming = session->content_details(id_of(payload, "id"));
  incoming_->set_text(printf_format("新天赋「%s」", fields::text(incoming, "name")));
  incoming_->set_icon(IconSlot::picture_of(navigation, incoming), {44, 44});

  const std::vector<const Dict*> listed = listed_talents(current);
  std::string selected_name;
  // The whole list is searched, not just the page on show, so a selection survives paging. If its
  // talent has left, gone dormant or become locked, the uid is cleared and confirm has nothing to
  // send.
  bool selection_holds = false;
  for (const Dict* entry : listed)
    if (fields::text(*entry, "uid") == selected_uid_ && fields::flag(*entry, "replaceable")) {
      selection_holds = true;
      selected_name = fields::text(*entry, "name");
    }
  if (!selection_holds) selected_uid_.clear();

  pages_ = PageBar::count(listed.size(), PAGE_SIZE);
  // turn_page adds its direction without a check, and talents may have left since the last render,
  // so page_ can lie outside the pages until this clamp.
  page_ = PageBar::clamp(page_, pages_);
  ui::ImageIcons::clear(*talents_);
  // Each render makes a new group for the buttons of the shown page. When the selected talent is
  // on another page, no button here is pressed, but the label below still names it.
  auto group = std::make_shared<ui::ButtonGroup>();
  const PageBar::Span shown = PageBar::span(page_, PAGE_SIZE, listed.size());
  for (size_t i = shown.begin; i < shown.end; ++i) add_talent(*listed[i], group);
  pager_->set_visible(pages_ > 1);
  selection_->set_text(selected_uid_.empty() ? "选择要替换的天赋"
                                             : printf_format("替换「%s」", selected_name));
  update_enabled();
}

void TalentReplacementPanel::add_talent(const Dict& entry, const std::shared_ptr<ui::ButtonGroup>& group) {
  // The uid, the name and the details are copied, and the handlers below hold the copies: entry
  // belongs to the snapshot, which may be replaced while the button is still there.
  const std::string uid = fields::text(entry, "uid");
  const std::string name = fields::text(entry, "name");
  const bool replaceable = fields::flag(entry, "replaceable");
  auto* button = talents_->make_child<ui::Button>(replaceable ? name : name + "（锁定）", "Talent");
  button->set_toggle_mode(true);
  button->set_button_group(group);
  button->set_custom_minimum_size({274, 54});
  button->set_h_size_flags(ui::SIZE_EXPAND_FILL);
  button->set_text_alignment(ui::HAlign::LEFT);
  button->add_constant_override("h_separation", 12);
  button->add_font_size_override("font_size", 18);
  const ui::Color ink = QualitySeal::of_talent(fields::whole(entry, "quality")).ink;
  for (const char* state : {"font_color", "font_hover_color", "font_pressed_color"})
    button->add_color_override(state, ink);
  // update_enabled reads this back and takes an empty string as locked, so it can enable the right
  // buttons after a busy spell without looking at the snapshot.
  button->set_meta("uid", uid);
  button->set_meta("replaceable", replaceable ? "1" : "");
  const Dict details = session->content_details(id_of(entry, "id"));
  button->set_icon(IconSlot::picture_of(navigation, details), {36, 36});
  button->set_pressed(uid == selected_uid_);
  button->pressed.connect([this, uid, name] { choose(uid, name); });
  auto tooltip = [this, details, button, replaceable] { show_tooltip(details, *button, replaceable); };
  button->mouse_entered.connect(tooltip);
  button->focus_entered.connect(tooltip);
  for (Signal<>* leaving : {&button->mouse_exited, &button->focus_exited})
    leaving->connect([this] { navigation->hide_details(); });
  navigation->bind_touch_details(*button, tooltip);
}

// Works on the buttons already in the grid and rebuilds nothing. A locked talent stays disabled
// even when the session is idle, and confirming needs both an idle session and a selection.
void TalentReplacementPanel::update_enabled() {
  const bool busy = fields::flag(current, "busy");
  for (const std::unique_ptr<ui::Node>& child : talents_->children())
    if (auto* button = dynamic_cast<ui::Button*>(child.get()))
      button->set_disabled(busy || button->get_meta("replaceable").empty());
  confirm_->set_disabled(busy || selected_uid_.empty());
  cancel_->set_disabled(busy);
  pager_->show(page_, pages_, busy);
}

// The details are hidden first, because the button they describe is about to be cleared away by
// render.
void TalentReplacementPanel::turn_page(int direction) {
  if (navigation) navigation->hide_details();
  page_ += direction;
  render();
}

// Changes the label and the enabled states in place. A call to render here would clear away the
// very button whose pressed signal is being handled.
void TalentReplacementPanel::choose(const std::string& uid, const std::string& name) {
  selected_uid_ = uid;
  selection_->set_text(printf_format("替换「%s」", name));
  update_enabled();
}

// Checks the busy state and the selection itself, since it can also be called without the button.
// The modal closes only when select_card returns OK; on another result it stays open with the
// selection kept.
void TalentReplacementPanel::confirm() {
  if (!session || selected_uid_.empty() || fields::flag(current, "busy")) return;
  const Value& index = fields::at(payload, "index");
  if (!index.is_int()) return;
  if (session->select_card(index.as_int(), selected_uid_) == Err::OK) close_requested.emit();
}

void TalentReplacementPanel::show_incoming() {
  if (!session) return;
  // Passed as replaceable because the note about locked talents concerns owned ones only.
  show_tooltip(session->content_details(id_of(payload, "id")), *incoming_, true);
}

// The session is used without a test here: show_incoming makes that test first, and the other
// callers are buttons created by render, which itself needs a session.
void TalentReplacementPanel::show_tooltip(const Dict& details, const ui::Control& control, bool replaceable) {
  if (!navigation) return;
  std::string text = JourneyDisplay::description(details, *session);
  if (!replaceable) text += "\n不可替换";
  navigation->show_details(text, control.global_rect(), QualitySeal::of(details));
}

}  // namespace wf
