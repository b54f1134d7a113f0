/*
 * Decides from a snapshot of the session which modal belongs on screen, and opens or dismisses
 * modals through the navigator until that holds. Each run of `present` delivers at most one queued
 * notice; only when none can be shown does it choose a single modal by priority and clear away the
 * others. The snapshot is read through helpers that take a missing or mistyped entry as false,
 * empty or zero. The notice queue and two "already shown" flags last between runs, until
 * reset_flow clears them.
 */
#include "shell/session_modal_flow.h"

#include <algorithm>
#include <cmath>

#include "platform/record.h"
#include "run/journey_state.h"
#include "shell/screen_navigator.h"

namespace wf {
namespace {

const Value& at(const Value& record, const char* key, const char* inner) {
  return entry_or_null(entry_or_null(record, key), inner);
}

bool truth(const Value& value) {
  return value.is_bool() && value.as_bool();
}

bool filled(const Value& value) {
  if (value.is_dict()) return !value.as_dict().empty();
  if (value.is_array()) return !value.as_array().empty();
  if (value.is_string()) return !value.as_string().empty();
  return false;
}

double number(const Value& value) {
  return value.is_number() ? value.as_real() : 0.0;
}

// What the flow reads of one snapshot.
struct RunView {
  // Copies its answers out, so it holds no reference into the snapshot. A draw waits when requests
  // are queued and it isn't suspended.
  explicit RunView(const Value& snapshot)
      : blocks_play(truth(at(snapshot, "draw", "blocks_play"))),
        draw_waits(number(at(snapshot, "draw", "requests")) > 0 && !truth(at(snapshot, "draw", "suspended"))),
        opening_draw(truth(at(snapshot, "draw", "opening"))),
        can_save_after_level(truth(entry_or_null(snapshot, "can_save_after_level"))) {
    const Value& phase = at(snapshot, "journey", "phase");
    const Value& alive = at(entry_or_null(snapshot, "actors"), "player", "alive");
    over = (phase.is_int() && phase.as_int() == static_cast<int64_t>(JourneyState::Phase::COMPLETE)) ||
           (alive.is_bool() && !alive.as_bool());
    body_offer = filled(entry_or_null(snapshot, "body_offer"));
    // Rewards are held back while the battle still lists pending ones.
    rewards_wait =
        filled(entry_or_null(snapshot, "rewards")) && !filled(at(snapshot, "battle", "pending_rewards"));
    battle_confirmed = filled(entry_or_null(snapshot, "pending_battle")) &&
                       truth(entry_or_null(snapshot, "pending_battle_confirmed"));
    // Only whole slots count: 2.8 slots hold 2, so using 2 fits and using 3 is over.
    equipment_over = number(at(snapshot, "inventory", "equipment_used")) >
                     std::floor(number(at(snapshot, "stats", "equipment_slots")));
  }
  bool blocks_play;
  bool draw_waits;
  bool opening_draw;
  bool can_save_after_level;
  bool over = false;
  bool body_offer = false;
  bool rewards_wait = false;
  bool battle_confirmed = false;
  bool equipment_over = false;
};

bool has(const Value& notice, const char* key) {
  return truth(entry_or_null(notice, key));
}

}  // namespace

bool SessionModalFlow::is_notice(Id kind) {
  static const std::array<Id, 5> KINDS{Id("notice"), Id("talent_evolved"), Id("feature_unlocked"),
                                       Id("feature_completed"), Id("location_arrived")};
  return std::find(KINDS.begin(), KINDS.end(), kind) != KINDS.end();
}

bool SessionModalFlow::is_flow_modal(std::string_view scene) {
  return std::find(MODALS.begin(), MODALS.end(), scene) != MODALS.end();
}

void SessionModalFlow::queue_notice(const Value& event) {
  // At most one notice that needs a level save is queued at a time; later ones are dropped.
  if (has(event, "requires_level_save") &&
      std::any_of(notices_.begin(), notices_.end(),
                  [](const Value& queued) { return has(queued, "requires_level_save"); }))
    return;
  notices_.push_back(event);
}

void SessionModalFlow::reset_flow() {
  notices_.clear();
  result_presented_ = false;
  opening_hint_shown_ = false;
}

bool SessionModalFlow::present_notice(ScreenNavigator& navigation, const Value& snapshot) {
  const RunView run(snapshot);
  const bool hints = navigation.settings().initial_hints;
  // Goes from the oldest notice and opens the first that can be shown. With hints off and a draw
  // blocking play, a queue of hint, after-draw and plain notice loses the first, keeps the second
  // and shows the third. After an erase the index stays, as the next notice has moved into its
  // place.
  for (size_t i = 0; i < notices_.size();) {
    const Value& queued = notices_[i];
    if ((has(queued, "initial_hint") && !hints) ||
        (has(queued, "requires_level_save") && !run.can_save_after_level)) {
      notices_.erase(notices_.begin() + static_cast<ptrdiff_t>(i));
      continue;
    }
    // An after-draw notice waits for the draw, without holding back the ones behind it.
    if (has(queued, "after_draw")) {
      if (run.blocks_play || run.draw_waits) {
        ++i;
        continue;
      }
      // The draw is over but its modal may still be open, and `present` dismisses nothing while a
      // notice is up.
      navigation.dismiss(DRAW);
    }
    // Moved out before the erase, which ends the life of what `queued` refers to.
    Value notice = std::move(notices_[i]);
    notices_.erase(notices_.begin() + static_cast<ptrdiff_t>(i));
    const Value& details = entry_or_null(notice, "initial_details");
    if (hints && details.is_string() && !details.as_string().empty()) {
      notice.as_dict().set("text", details.as_string());
      notice.as_dict().set("paragraph", true);
    }
    // The draw opens first so that the notice lies above it.
    if (has(notice, "draw_context") && run.blocks_play && !navigation.has_modal(DRAW))
      navigation.open_modal(DRAW);
    navigation.open_modal(NOTICE, notice.as_dict());
    return true;
  }
  return false;
}

void SessionModalFlow::present(ScreenNavigator& navigation, const Value& snapshot) {
  // One notice at a time, and nothing else changes under it.
  if (navigation.has_modal(NOTICE)) return;
  if (present_notice(navigation, snapshot)) return;

  const RunView run(snapshot);
  std::string_view desired;
  // The order is the priority: a finished run shows its result even with rewards waiting. A body
  // offer leaves `desired` empty, which dismisses all the flow's modals below.
  if (run.over) {
    // A result the player closed does not come back.
    if (!result_presented_ || navigation.has_modal(RESULT)) desired = RESULT;
  } else if (run.body_offer) {
    // The page shows the offer itself.
  } else if (run.rewards_wait) {
    desired = REWARD;
  } else if (run.blocks_play) {
    desired = DRAW;
  } else if (run.battle_confirmed) {
    desired = run.equipment_over ? EQUIPMENT : LOADOUT_REQUIRED;
  }

  for (std::string_view scene : MODALS)
    if (scene != desired) navigation.dismiss(scene);
  if (!desired.empty() && !navigation.has_modal(desired)) {
    navigation.open_modal(desired);
    if (desired == RESULT) result_presented_ = true;
  }
  if (desired == DRAW && run.opening_draw && !opening_hint_shown_) {
    // Marked even when hints are off, so turning them on later in the run doesn't bring the hint
    // up.
    opening_hint_shown_ = true;
    if (navigation.settings().initial_hints)
      navigation.open_modal(NOTICE, Dict{{"text", OPENING_DRAW_HINT}, {"paragraph", true}});
  }
}

}  // namespace wf
