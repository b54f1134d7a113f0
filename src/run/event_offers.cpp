/*
 * Decides which events stand in the run's entry slots and which wait for room. A refresh first
 * discards what has expired, then places the boss and the encounters tied to sources, then the
 * events rolled on an advance; waiting events and weighted draws get the slots left over. The
 * instances hold the events, while slots and the waiting queue only name them by uid, so each uid
 * is looked up again before use. The order of the steps decides who gets a slot, and the order of
 * the rolls what a given random state yields.
 */
#include "run/event_offers.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/active_source.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "model/definitions/event_definition.h"
#include "model/definitions/region_definition.h"
#include "platform/check.h"
#include "run/event_controller.h"
#include "run/run_controller.h"

namespace wf {
namespace {

using Lifetime = EventDefinition::Lifetime;
using Appearance = EventDefinition::Appearance;

const EventDefinition* offer_definition(const GameEngine& engine, Id id) {
  return engine.registry.find_as<EventDefinition>(id);
}

const RegionDefinition* current_region(const GameEngine& engine) {
  return engine.registry.find_as<RegionDefinition>(engine.state.journey.region_id);
}

// Looks at the instances rather than the slots, so a waiting or active event counts as well.
bool has_instance_of(const EventState& events, Id id) {
  return std::any_of(events.instances.begin(), events.instances.end(),
                     [&](const auto& instance) { return instance->definition_id == id; });
}

bool is_event_uid(const std::string& slot) {
  return !slot.empty() && slot != EventState::BOSS_ENTRY;
}

// The boss marker is not empty, so its slot counts as taken. A full board gives -1.
int first_empty_slot(const EventState& events) {
  for (int i = 0; i < EventState::SLOT_COUNT; ++i)
    if (events.slots[i].empty()) return i;
  return -1;
}

// An event with no count yet has not been experienced.
bool experienced_once(const EventState& events, Id id) {
  const Value* count = events.experienced.find(id);
  return count && count->as_int() > 0;
}

// The pass that discards what a refresh no longer keeps.
void prune_entries(GameEngine& engine, bool region_change) {
  EventState& events = engine.state.events;
  // Works on a copy, since discard_instance takes uids out of the slots and the queue while the
  // loop runs.
  std::vector<std::string> uids(events.slots.begin(), events.slots.end());
  uids.insert(uids.end(), events.waiting.begin(), events.waiting.end());
  for (const std::string& uid : uids) {
    if (uid == EventState::BOSS_ENTRY) {
      // The boss entry is only a marker without an instance, so it is cleared from the slot
      // directly.
      if (!engine.state.journey.boss_available)
        std::replace(events.slots.begin(), events.slots.end(), uid, std::string());
      continue;
    }
    // The open event stays: dropping it would leave the active uid naming
    // nothing, and no command could open another.
    if (uid.empty() || uid == events.active_uid) continue;
    std::shared_ptr<EventInstance> instance = events.find(uid);
    if (!instance) continue;
    const EventDefinition* definition = offer_definition(engine, instance->definition_id);
    // The missing definition is tested first because the other tests read it. A NEXT_ADVANCE event
    // goes at any refresh, whereas on a region change only CROSS_STAGE events that are still
    // available stay.
    const bool gone = !definition ||
                      !definition->available_in(EventController::context(engine, instance.get())) ||
                      definition->lifetime == Lifetime::NEXT_ADVANCE ||
                      (region_change && definition->lifetime != Lifetime::CROSS_STAGE);
    if (gone) EventController::discard_instance(engine, uid);
  }
}

std::string slot_icon(const GameEngine& engine, const std::string& uid) {
  if (!is_event_uid(uid)) return "";
  std::shared_ptr<EventInstance> instance = engine.state.events.find(uid);
  const EventDefinition* definition = instance ? offer_definition(engine, instance->definition_id) : nullptr;
  return definition ? definition->icon_path : "";
}

bool on_board(const std::vector<std::string>& icons, const std::string& icon) {
  return std::find(icons.begin(), icons.end(), icon) != icons.end();
}

void move_waiting_up(GameEngine& engine, std::vector<std::string>& icons) {
  EventState& events = engine.state.events;
  // Iterates over a copy, because placing an event erases it from the queue.
  const std::vector<std::string> queue = events.waiting;
  for (const std::string& uid : queue) {
    const std::string icon = slot_icon(engine, uid);
    // An event whose icon is already shown keeps its place in the queue and does not hold up those
    // behind it. With one free slot, x on the board and A (icon x) and B (icon y) waiting, B moves
    // up and A stays first in line.
    if (on_board(icons, icon)) continue;
    const int slot = first_empty_slot(events);
    if (slot < 0) break;
    events.slots[slot] = uid;
    std::erase(events.waiting, uid);
    // Recorded at once, so that a later event in the queue with the same icon keeps waiting.
    icons.push_back(icon);
  }
}

void spawn_weighted(GameEngine& engine, std::vector<std::string>& icons) {
  const RegionDefinition* region = current_region(engine);
  if (!region) return;
  EventState& events = engine.state.events;
  const WorldContext context = EventController::context(engine);
  for (int index = 0; index < EventState::SLOT_COUNT; ++index) {
    if (!events.slots[index].empty()) continue;
    // Each empty slot has its own roll, and a failed one leaves the slot to a later refresh.
    if (!engine.roll(region->random_event_chance)) continue;
    std::vector<std::pair<const EventDefinition*, double>> candidates;
    double total = 0.0;
    for (Id id : region->events) {
      const EventDefinition* definition = offer_definition(engine, id);
      if (!definition || definition->appearance != Appearance::WEIGHTED || !definition->can_offer(context))
        continue;
      // Both tests include what this loop has already placed, so two slots filled in one pass
      // share neither an event nor an icon.
      if (on_board(icons, definition->icon_path) || has_instance_of(events, id)) continue;
      if (!definition->repeatable && experienced_once(events, id)) continue;
      if (!definition->available_in(context)) continue;
      const double weight = definition->offer_weight * region->event_weight(id, context);
      WF_CHECK(!(weight < 0.0), "Negative event weight: %s", id.str());
      // Zero takes an event out of the draw. Written this way round, the test also drops NaN,
      // which passes the check above.
      if (!(weight > 0.0)) continue;
      candidates.emplace_back(definition, weight);
      total += weight;
    }
    if (candidates.empty()) continue;
    // The half step puts x strictly between 0 and the total. Subtracting the weights in turn finds
    // the share it falls in: with weights 2 and 3, an x of 1.5 drops below 0 at the first, while
    // 2.5 leaves 0.5 and then picks the second.
    double x = (static_cast<double>(engine.rng.next_u32()) + 0.5) / 4294967296.0 * total;
    for (const auto& [definition, weight] : candidates) {
      x -= weight;
      if (x < 0.0) {
        // offer() takes the lowest empty slot, which may be an earlier one whose roll failed: with
        // 0 and 1 empty and only the roll at 1 succeeding, the event lands in slot 0.
        EventOffers::offer(engine, definition->id);
        icons.push_back(definition->icon_path);
        break;
      }
    }
  }
}

// Journey-entry event -> the uid of the source that lists it, in source order.
std::vector<std::pair<Id, std::string>> expected_encounters(const GameEngine& engine) {
  std::vector<std::pair<Id, std::string>> expected;
  // An empty list outside travel makes sync_fixed_encounters discard the source-bound instances
  // that are there.
  if (engine.state.journey.phase != JourneyState::Phase::TRAVEL) return expected;
  for (const ActiveSource& source : ActiveSource::collect(engine.state, engine.registry, Id("player"))) {
    if (!source.definition) continue;
    for (Id id : source.definition->journey_entries) {
      // Two worn copies of one item list the same encounter: the first listing holds.
      const bool listed =
          std::any_of(expected.begin(), expected.end(), [&](const auto& e) { return e.first == id; });
      if (!listed) expected.emplace_back(id, source.instance->uid);
    }
  }
  return expected;
}

}  // namespace

// Returns the uid of the new or already present instance, or an empty string when the event's
// limit refuses it. A negative preferred_slot means the first empty one.
std::string EventOffers::offer(GameEngine& engine, Id id, bool activate, bool allow_duplicate,
                               const std::string& source_uid, int preferred_slot) {
  const EventDefinition* definition = offer_definition(engine, id);
  WF_CHECK(definition, "Unknown event definition: %s", id.str());
  EventState& events = engine.state.events;
  // Comes before the limit and the count: handing back an existing instance uses up no offer and
  // works even when no further one is allowed.
  if (!allow_duplicate) {
    for (const std::shared_ptr<EventInstance>& instance : events.instances) {
      if (instance->definition_id != id) continue;
      if (activate) EventController::activate_event(engine, instance);
      return instance->uid;
    }
  }
  // Reaching an appearance limit is ordinary play (a summons, a follow-up):
  // the offer is skipped rather than the run stopped.
  if (!definition->can_offer(EventController::context(engine))) return "";
  // Counts offers, not openings, so an event that is discarded unopened has still used one.
  const Value* offered = events.offered.find(id);
  events.offered.set(id, (offered ? offered->as_int() : 0) + 1);

  auto instance = std::make_shared<EventInstance>();
  instance->uid = engine.state.next_uid();
  instance->source_uid = source_uid;
  instance->definition_id = id;
  instance->node = definition->entry_node;
  events.instances.push_back(instance);
  // An event without an entry would be in no slot and no queue, leaving the player no way to open
  // it, so it must be activated by the same call.
  if (!definition->occupies_entry) {
    WF_CHECK(activate, "Required stories must be activated directly");
  } else {
    int slot = preferred_slot;
    if (slot < 0) {
      slot = first_empty_slot(events);
    } else {
      WF_CHECK(slot < EventState::SLOT_COUNT, "No entry slot %d", slot);
      // The occupant of a preferred slot goes to the back of the queue instead of being lost.
      if (!events.slots[slot].empty()) events.waiting.push_back(events.slots[slot]);
    }
    if (slot >= 0)
      events.slots[slot] = instance->uid;
    else
      events.waiting.push_back(instance->uid);
  }
  // Last, so that the instance is already registered and has its slot or place in the queue when
  // activation starts.
  if (activate) EventController::activate_event(engine, instance);
  return instance->uid;
}

void EventOffers::after_step(GameEngine& engine) {
  // Cleared before the refresh, because sync_fixed_encounters places nothing while an entry is
  // selected.
  engine.state.events.entry_selected = false;
  refresh_entries(engine, false, true);
}

void EventOffers::after_region_change(GameEngine& engine) {
  // Changing region makes no per-advance rolls and leaves entry_selected as it is.
  refresh_entries(engine, true, false);
}

// The boss goes in before the encounters, and both before the rolled events, which can then see
// which slots are held. The icons are gathered only after these placements, and waiting events
// move up before new ones are drawn, so an old offer goes ahead of a fresh one.
void EventOffers::refresh_entries(GameEngine& engine, bool region_change, bool after_advance) {
  prune_entries(engine, region_change);
  if (engine.state.journey.boss_available) place_boss_entry(engine.state.events);
  sync_fixed_encounters(engine);
  if (after_advance) offer_advance_events(engine);
  std::vector<std::string> icons = slot_icons(engine);
  move_waiting_up(engine, icons);
  spawn_weighted(engine, icons);
}

void EventOffers::offer_advance_events(GameEngine& engine) {
  const RegionDefinition* region = current_region(engine);
  if (!region) return;
  EventState& events = engine.state.events;
  for (Id id : region->events) {
    const EventDefinition* definition = offer_definition(engine, id);
    if (!definition || definition->appearance != Appearance::PER_ADVANCE) continue;
    // Built anew for every event, since an offer made earlier in this loop has changed the event
    // state.
    const WorldContext context = EventController::context(engine);
    if (!definition->can_offer(context) || !definition->available_in(context)) continue;
    if (!definition->repeatable && experienced_once(events, id)) continue;
    if (has_instance_of(events, id)) continue;
    // Rolled after the other conditions, so an event that could not appear is not rolled for.
    if (!engine.roll(definition->advance_probability)) continue;
    // On a full board the first ordinary event makes room. It goes to the front of the queue,
    // ahead of those already waiting. The boss and source-bound encounters do not move; if they
    // hold every slot, the event is skipped although its roll succeeded.
    if (first_empty_slot(events) < 0) {
      auto movable = std::find_if(events.slots.begin(), events.slots.end(), [&](const std::string& uid) {
        if (!is_event_uid(uid)) return false;
        std::shared_ptr<EventInstance> instance = events.find(uid);
        return !instance || instance->source_uid.empty();
      });
      if (movable == events.slots.end()) continue;
      events.waiting.insert(events.waiting.begin(), *movable);
      movable->clear();
    }
    // No slot is named: the one just cleared, or the first that was already empty, is found by
    // offer() itself.
    offer(engine, id);
  }
}

// Brings the source-bound instances in line with the player's current sources and tells whether
// anything changed. Discarding happens in every case, placing only while no entry is selected and
// no event is active.
bool EventOffers::sync_fixed_encounters(GameEngine& engine) {
  EventState& events = engine.state.events;
  std::vector<std::pair<Id, std::string>> expected = expected_encounters(engine);
  bool changed = false;
  std::vector<Id> present;
  std::vector<std::string> fixed;
  // The uids are gathered first because discarding changes the list of instances.
  for (const auto& instance : events.instances)
    if (!instance->source_uid.empty()) fixed.push_back(instance->uid);
  for (const std::string& uid : fixed) {
    std::shared_ptr<EventInstance> instance = events.find(uid);
    if (!instance) continue;
    // Event and source must both match. If items A and B list the same event and A is taken off,
    // the expected source becomes B, so A's instance goes and a new one can be offered for B.
    const bool kept = std::any_of(expected.begin(), expected.end(), [&](const auto& e) {
      return e.first == instance->definition_id && e.second == instance->source_uid;
    });
    if (kept) {
      present.push_back(instance->definition_id);
      continue;
    }
    // discard_instance does not clear the active uid, which would otherwise go on naming a removed
    // instance.
    if (events.active_uid == uid) events.active_uid.clear();
    EventController::discard_instance(engine, uid);
    changed = true;
  }
  if (events.entry_selected || !events.active_uid.empty()) return changed;
  // An ordinary instance of the event stands in for the encounter: the offer
  // would only hand it back, and a step that changed nothing would keep the
  // engine from settling.
  for (const auto& instance : events.instances)
    if (instance->source_uid.empty()) present.push_back(instance->definition_id);
  // The boss keeps slot 4; encounters beyond the other four wait for room.
  if (expected.size() >= static_cast<size_t>(EventState::SLOT_COUNT))
    expected.resize(EventState::SLOT_COUNT - 1);
  // An encounter that "event" would refuse is not placed: slotted, it would
  // hold back every step as an entry that must be entered first.
  const WorldContext context = EventController::context(engine);
  auto placeable = [&](Id id) {
    const EventDefinition* definition = offer_definition(engine, id);
    return definition && definition->available_in(context) &&
           (definition->repeatable || !experienced_once(events, id));
  };
  int slot = 0;
  // The slot advances for encounters that are skipped too, so each one aims at the slot of its
  // position in the list: the third goes to slot 2 even when the first two are already present.
  for (const auto& [id, source_uid] : expected) {
    if (std::find(present.begin(), present.end(), id) == present.end() && placeable(id)) {
      // An offer refused by its limit returns an empty string and must not count as a change.
      if (!offer(engine, id, false, false, source_uid, slot).empty()) changed = true;
    }
    ++slot;
  }
  return changed;
}

// Can be repeated at every refresh: once the marker is in the last slot nothing happens. An event
// found there moves to the back of the queue.
void EventOffers::place_boss_entry(EventState& events) {
  std::string& last = events.slots[EventState::SLOT_COUNT - 1];
  if (last == EventState::BOSS_ENTRY) return;
  if (!last.empty()) events.waiting.push_back(last);
  last = EventState::BOSS_ENTRY;
}

std::vector<std::string> EventOffers::slot_icons(const GameEngine& engine) {
  std::vector<std::string> icons;
  for (const std::string& uid : engine.state.events.slots)
    if (is_event_uid(uid)) icons.push_back(slot_icon(engine, uid));
  return icons;
}

// Looks at availability alone, unlike prune_entries: lifetimes and the boss marker are left out of
// it, and freed slots are not refilled. The active event stays.
void EventOffers::prune_unavailable(GameEngine& engine) {
  EventState& events = engine.state.events;
  std::vector<std::string> uids(events.slots.begin(), events.slots.end());
  uids.insert(uids.end(), events.waiting.begin(), events.waiting.end());
  const WorldContext context = EventController::context(engine);
  for (const std::string& uid : uids) {
    if (!is_event_uid(uid) || uid == events.active_uid) continue;
    std::shared_ptr<EventInstance> instance = events.find(uid);
    if (!instance) continue;
    const EventDefinition* definition = offer_definition(engine, instance->definition_id);
    if (!definition || !definition->available_in(context)) EventController::discard_instance(engine, uid);
  }
}

// True while a slotted event could be opened and none has been selected. The boss entry and
// waiting events do not count.
bool EventOffers::entry_pending(const GameEngine& engine) {
  const EventState& events = engine.state.events;
  // An entry that cannot be opened must not hold the journey back.
  return !events.entry_selected &&
         std::any_of(events.slots.begin(), events.slots.end(), [&](const std::string& uid) {
           if (!is_event_uid(uid)) return false;
           const std::shared_ptr<EventInstance> instance = events.find(uid);
           return instance && can_open(engine, *instance);
         });
}

bool EventOffers::can_open(const GameEngine& engine, const EventInstance& instance) {
  const EventDefinition* definition = offer_definition(engine, instance.definition_id);
  if (!definition || !definition->available_in(EventController::context(engine, &instance))) return false;
  // An event that is not repeatable stays open to an instance already entered, even once the event
  // counts as experienced.
  return definition->repeatable || instance.entered || !experienced_once(engine.state.events, definition->id);
}

Dict EventOffers::view(GameEngine& engine) {
  const EventState& events = engine.state.events;
  // Hidden entries still give one empty dictionary per slot, so the position in the list matches
  // the slot number.
  const bool hidden = RunController::is_finished(engine) || events.entry_selected;
  Array entries;
  std::vector<std::string> shown;
  for (const std::string& uid : events.slots) {
    if (hidden || uid.empty()) {
      entries.push_back(Dict());
      continue;
    }
    if (uid == EventState::BOSS_ENTRY) {
      entries.push_back(Dict{{"kind", "boss"}, {"name", "直面Boss"}});
      continue;
    }
    std::shared_ptr<EventInstance> instance = events.find(uid);
    const EventDefinition* definition =
        instance ? offer_definition(engine, instance->definition_id) : nullptr;
    // When two slotted events share an icon, only the first is shown and the other slot looks
    // empty.
    if (!definition || on_board(shown, definition->icon_path)) {
      entries.push_back(Dict());
      continue;
    }
    shown.push_back(definition->icon_path);
    entries.push_back(Dict{{"kind", "event"},
                           {"category", definition->entry_category},
                           {"icon", definition->icon_path},
                           {"uid", uid},
                           {"id", definition->id},
                           {"name", definition->display_name}});
  }
  return Dict{{"entries", std::move(entries)}, {"current", EventController::current_view(engine)}};
}

void EventOffers::apply_offer_effect(GameEngine& engine, const EffectRef& effect) {
  const Id id = effect->definition_id;
  // Content errors and held play are passed over with a message, so the remaining effects do not
  // depend on this offer.
  if (!engine.registry.find(id)) return engine.pass_over("An offer of an unknown event: " + id.str());
  // A story takes no slot and cannot wait in one: it opens at once, or is
  // passed over while a battle, a reward, a draw or another event holds play.
  const EventDefinition* definition = offer_definition(engine, id);
  if (definition && !definition->occupies_entry) {
    if (!EventController::can_interact(engine) || EventController::active(engine))
      return engine.pass_over("A story offered while play is held: " + id.str());
    offer(engine, id, true);
    return;
  }
  // The returned uid is not needed: a limit reached or an instance already present simply leaves
  // the board as it is.
  offer(engine, id);
}

}  // namespace wf
