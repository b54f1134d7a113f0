/*
 * Builds one row per owned entry from the current snapshot and turns presses into session
 * commands. render rebuilds every row and then calls update_enabled. The tick boxes are also kept
 * in actions_, which apply_loadout reads to send the wheel. Item buttons send their command at
 * once, while ticks wait for Apply.
 */
#include "screens/journey/owned_list_panel.h"

#include <string>

#include "components/record_fields.h"
#include "model/definitions/content_definition.h"
#include "platform/printf_format.h"
#include "session/game_session.h"
#include "shell/screen_navigator.h"
#include "toolkit/box_container.h"
#include "toolkit/button.h"
#include "toolkit/image_icons.h"
#include "toolkit/label.h"

namespace wf {
namespace {

using Kind = ContentDefinition::Kind;

bool in_loadout(const Dict& snapshot, const std::string& id) {
  // Elements that are not strings are skipped rather than treated as a match.
  for (const Value& on_wheel : fields::array(snapshot, "loadout"))
    if (on_wheel.is_string() && on_wheel.as_string() == id) return true;
  return false;
}

}  // namespace

OwnedListPanel::OwnedListPanel() : SessionPanel("OwnedList") {
  rows_ = make_child<ui::VBoxContainer>("Rows");
  rows_->add_constant_override("separation", 8);
  draw_ = rows_->make_child<ui::Button>("", "DrawButton");
  owned_ = rows_->make_child<ui::VBoxContainer>("Owned");
  owned_->add_constant_override("separation", 4);
  owned_->set_v_size_flags(ui::SIZE_EXPAND_FILL);
  apply_ = rows_->make_child<ui::Button>("应用行动", "Apply");
  draw_->pressed.connect([this] {
    if (session) session->draw_cards();
  });
  apply_->pressed.connect([this] { apply_loadout(); });
}

void OwnedListPanel::on_resized() {
  SessionPanel::on_resized();
  rows_->set_rect({0, 0, size().x, size().y});
}

void OwnedListPanel::render() {
  const Dict& draw = fields::dict(current, "draw");
  // Candidates already on offer mean an unfinished draw, so the button invites the player to
  // continue; otherwise it shows the chances left.
  draw_->set_text(fields::array(draw, "candidates").empty()
                      ? printf_format("抽天赋（%d）", fields::whole(draw, "chances"))
                      : std::string("继续选天赋"));
  ui::ImageIcons::clear(*owned_);
  // Must be emptied together with the rows: it holds plain pointers to tick boxes that the line
  // above has just removed.
  actions_.clear();
  for (const Value& entry : fields::array(current, "owned"))
    if (entry.is_dict()) add_entry(entry.as_dict());
  update_enabled();
}

void OwnedListPanel::add_entry(const Dict& entry) {
  const std::string id = fields::text(entry, "id");
  const std::string uid = fields::text(entry, "uid");
  const std::string name = fields::text(entry, "name");
  const int64_t kind = fields::whole(entry, "kind");
  ui::Control* made = nullptr;
  if (kind == int64_t(Kind::ACTION)) {
    auto* box = owned_->make_child<ui::CheckBox>(name, "Action");
    // Ticks come from the snapshot, so ones not yet applied are lost at the next render.
    box->set_pressed(in_loadout(current, id));
    actions_.push_back({box, Id(id)});
    made = box;
  } else if (kind == int64_t(Kind::EQUIPMENT) || kind == int64_t(Kind::CONSUMABLE)) {
    const bool equipped = fields::flag(entry, "equipped");
    auto* button = owned_->make_child<ui::Button>(
        printf_format("%s × %d%s", name, fields::whole(entry, "quantity"), equipped ? "（装备中）" : ""),
        "Item");
    if (kind == int64_t(Kind::EQUIPMENT)) {
      // The state is captured when the row is built, so a press asks for the opposite of what the
      // caption shows. The uid names this one item, whereas the id is used for its description.
      button->pressed.connect([this, uid, equipped] { session->set_equipped(uid, !equipped); });
    } else {
      button->pressed.connect([this, uid] { session->use_item(uid); });
    }
    made = button;
  } else if (kind == int64_t(Kind::TALENT)) {
    made = owned_->make_child<ui::Label>(name, "Talent");
    made->set_mouse_filter(ui::MouseFilter::PASS);  // to show its details
  }
  // An entry of another kind gets no row, and a row without an id gets no details.
  if (made && !id.empty()) describe_on_hover(*made, Id(id));
}

void OwnedListPanel::describe_on_hover(ui::Control& control, Id id) {
  // The reference stays good because the signal belongs to the very control it refers to. The id
  // is copied, as the entry it came from may be replaced.
  control.mouse_entered.connect([this, &control, id] {
    if (navigation) navigation->show_details(describe(id), control.global_rect());
  });
  control.mouse_exited.connect([this] {
    if (navigation) navigation->hide_details();
  });
}

void OwnedListPanel::update_enabled() {
  // The list and Apply stay pressable: the session refuses what it cannot take now.
  draw_->set_disabled(fields::flag(current, "busy") ||
                      !fields::flag(fields::dict(current, "draw"), "can_open"));
}

void OwnedListPanel::apply_loadout() {
  if (!session) return;
  // With nothing ticked an empty list is still sent, which asks for an empty wheel.
  std::vector<Id> ids;
  for (const ActionBox& action : actions_)
    if (action.box->is_pressed()) ids.push_back(action.id);
  session->set_loadout(ids);
}

}  // namespace wf
