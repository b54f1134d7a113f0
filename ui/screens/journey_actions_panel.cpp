/*
 * Keeps a row of icon slots in step with the loadout in the current snapshot. A render first drops
 * the slots whose action is gone, then finds or builds one for each shown action and puts the row
 * in loadout order. The row owns the slots while slots_ only points at them by action id, so the
 * two must change together. Slots are built with the session and navigator, so initialize has to
 * come before the first render.
 */
#include "screens/journey_actions_panel.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "battle/battle_state.h"
#include "components/icon_slot.h"
#include "components/record_fields.h"
#include "model/definitions/action_definition.h"
#include "presentation/journey_display.h"
#include "presentation/number_format.h"
#include "screens/journey_panel_parts.h"
#include "session/game_session.h"
#include "shell/screen_navigator.h"
#include "toolkit/box_container.h"
#include "toolkit/button.h"
#include "toolkit/label.h"
#include "toolkit/painter.h"
#include "toolkit/scene_tree.h"

namespace wf {

ActionsPanel::ActionsPanel() : SessionPanel("Actions") {
  auto* heading = journey_parts::label_at(*this, "Heading", {14, 10, 200, 28}, 18);
  heading->set_text("轮盘行动");
  heading->set_theme_type_variation("CaptionLabel");
  row_ = make_child<ui::HBoxContainer>("Actions");
  row_->set_rect({14, 52, 300, 64});
  row_->add_constant_override("separation", 10);
  edit_ = journey_parts::button_at(*this, "Edit", "编辑", {14, 176, 300, 52});
}

void ActionsPanel::initialize(GameSession& given, ScreenNavigator& nav) {
  SessionPanel::initialize(given, nav);
  edit_->pressed.connect([this] { navigation->open_modal(EDIT_MODAL); });
}

IconSlot* ActionsPanel::slot(Id action) const {
  const auto found = slots_.find(action);
  return found == slots_.end() ? nullptr : found->second;
}

// Appends the new slot at the end of the row; render then moves it to its place.
IconSlot* ActionsPanel::make_slot(Id action) {
  auto made = std::make_unique<IconSlot>("Action");
  made->set_custom_minimum_size({64, 64});
  made->stamped = true;
  made->inspect_on_press = true;
  made->set_theme_type_variation("StampSlot");
  IconSlot* slot = row_->add_child(std::move(made));
  slot->add_style_override("pressed", slot->theme_style("hover"));
  const Dict details = session->content_details(action);
  slot->use_counter_style(int64_t(fields::number(details, "action_category")) ==
                          int64_t(ActionDefinition::Category::AUXILIARY));
  // The closure outlives this call, so it copies the session pointer and the id and fetches the
  // details again when asked. The picture, by contrast, is chosen once here.
  GameSession* s = session;
  slot->configure_lazy(
      IconSlot::picture_of(navigation, details),
      [s, action] { return JourneyDisplay::description(s->content_details(action), *s); }, navigation);
  slots_[action] = slot;
  return slot;
}

void ActionsPanel::render() {
  std::vector<Id> shown;
  for (const Value& id : fields::list(current, "loadout")) {
    // The limit counts accepted ids, so an entry that is not a string takes up no place.
    if (shown.size() == SHOWN) break;
    if (id.is_string()) shown.push_back(id.as_id());
  }
  for (auto it = slots_.begin(); it != slots_.end();) {
    if (std::find(shown.begin(), shown.end(), it->first) != shown.end()) {
      ++it;
      continue;
    }
    // Out of the row now, freed at the frame's end: a press may be under way.
    std::shared_ptr<ui::Node> gone(row_->remove_child(it->second));
    // The callback does nothing but hold a copy of the pointer until it has run. Without a scene
    // tree the slot is freed at the end of this pass.
    if (ui::SceneTree* scene = tree()) scene->call_deferred([gone] {});
    it = slots_.erase(it);
  }
  const Value& counters = fields::part(journey_parts::player_of(current), "action_counters");
  for (size_t i = 0; i < shown.size(); ++i) {
    IconSlot* slot = this->slot(shown[i]);
    if (!slot) slot = make_slot(shown[i]);
    // With the stale slots gone, moving each slot to its index sorts the row. From A B C to a
    // loadout of B C E A: B moves to 0, C to 1, E is appended and moves to 2, and A is already at
    // 3.
    if (row_->child(i) != slot) row_->move_child(slot, i);
    slot->set_count(NumberFormat::compact_text(fields::text(counters, shown[i].str().c_str())));
  }
  update_enabled();
}

void ActionsPanel::update_enabled() {
  const int64_t phase = journey_parts::battle_phase(current);
  // Editing stays open outside battle and in a battle's READY phase; any other phase of a running
  // battle closes it.
  const bool fighting =
      JourneyDisplay::battle_running(current) && phase != int64_t(BattleState::Phase::READY);
  edit_->set_disabled(fields::flag(current, "busy") || fighting);
}

void ActionsPanel::draw(ui::Painter& painter) {
  painter.fill_rect({0, 0, size().x, size().y}, ui::Color::rgb(0xefe6cf));
  painter.frame({0, 0, size().x, size().y}, ui::Color::rgb(0xb8ab8f), 2);
}

}  // namespace wf
