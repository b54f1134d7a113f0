/*
 * Rebuilds a row of slots from an enemy record and fits the row to the strip's width.
 * show_actions() clears the old slots and adds active actions before passive ones through
 * add_slot(), and sort_children() then sizes and centres whatever is laid out. Descriptions are
 * fetched through the session on demand, so the session must outlive the slots.
 */
#include "components/enemy_action_strip.h"

#include <algorithm>
#include <cmath>

#include "components/icon_slot.h"
#include "components/record_fields.h"
#include "presentation/journey_display.h"
#include "session/game_session.h"
#include "toolkit/image_icons.h"

namespace wf {

EnemyActionStrip::EnemyActionStrip(std::string name) : Container(std::move(name)) {
  set_mouse_filter(ui::MouseFilter::IGNORE);
}

// The index counts slots, not record entries: passives follow the actions, and entries that are
// not strings got no slot. Past the end, or for a child of another type, the result is null.
EnemyActionSlot* EnemyActionStrip::slot(size_t index) const {
  return index < child_count() ? dynamic_cast<EnemyActionSlot*>(child(index)) : nullptr;
}

void EnemyActionStrip::show_actions(const Dict& enemy, Id intent, GameSession& session,
                                    ScreenNavigator* navigation) {
  ui::ImageIcons::clear(*this);
  const Id enemy_id(fields::text(enemy, "id"));
  const Dict& counters = fields::dict(enemy, "action_counters");
  const Dict& cooldowns = fields::dict(enemy, "cooldowns");
  for (const Value& action : fields::array(enemy, "actions")) {
    if (!action.is_string()) continue;
    const std::string& id = action.as_string();
    // An empty intent marks no slot, even if an action's id were empty too.
    add_slot(Id(id), enemy_id, false, !intent.empty() && Id(id) == intent, fields::text(counters, id.c_str()),
             fields::whole(cooldowns, id.c_str()), session, navigation);
  }
  for (const Value& action : fields::array(enemy, "passive_actions")) {
    if (!action.is_string()) continue;
    const std::string& id = action.as_string();
    add_slot(Id(id), enemy_id, true, false, fields::text(counters, id.c_str()), 0, session, navigation);
  }
}

void EnemyActionStrip::add_slot(Id action, Id enemy, bool passive, bool intent, const std::string& counter,
                                int64_t cooldown, GameSession& session, ScreenNavigator* navigation) {
  auto* slot = make_child<EnemyActionSlot>();
  slot->use_counter_style(passive);
  const Dict details = session.content_details(action);
  // The callback can run after this call has returned, so it captures a pointer to the session and
  // asks for the details afresh.
  GameSession* queries = &session;
  slot->configure_lazy(
      IconSlot::picture_of(navigation, details),
      [queries, action, enemy, passive] {
        return JourneyDisplay::enemy_action_description(queries->content_details(action), *queries, enemy,
                                                        passive);
      },
      navigation, counter);
  slot->set_cooldown(cooldown);
  // An action still cooling down is not marked as the intent, even when the caller names it.
  slot->set_intent(intent && cooldown == 0);
  slot->set_meta("action_id", action.str());
  slot->set_meta("passive", passive ? "true" : "false");
}

void EnemyActionStrip::sort_children() {
  std::vector<ui::Control*> slots = laid_out_children();
  const float n = float(slots.size());
  const float w = size().x - 2 * SIDE_MARGIN;
  if (slots.empty() || !(w > 0)) return;
  float gap = MAX_GAP;
  // A lone slot has no gap to work out, and n - 1 would divide by zero. Otherwise the spare width
  // is shared among the gaps, within the two limits.
  if (slots.size() > 1) gap = std::clamp(std::floor((w - SLOT_SIZE * n) / (n - 1)), MIN_GAP, MAX_GAP);
  // Below 1 only when the slots do not fit even at the smallest gap. If they needed twice w, scale
  // would be 0.5 and both slots and gaps would halve.
  const float scale = std::min(1.f, w / (SLOT_SIZE * n + gap * (n - 1)));
  // Rounding down keeps whole units and never makes the row wider than the scaled fit; what is
  // left over is split by the centring below.
  const float side = std::floor(SLOT_SIZE * scale);
  gap = std::floor(gap * scale);
  const float row = side * n + gap * (n - 1);
  float x = std::floor((size().x - row) / 2);
  const float y = std::floor((size().y - side) / 2);
  for (ui::Control* slot : slots) {
    slot->set_custom_minimum_size({side, side});
    slot->set_rect({x, y, side, side});
    x += side + gap;
  }
}

}  // namespace wf
