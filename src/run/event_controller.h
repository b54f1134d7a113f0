// The changes of the run's event state on the command side: opening an
// offered entry, the active event's choices with their costs, checks, battles
// and opening draws, the move from page to page, completion, leaving and
// abandoning, the events' settle step and the event effects. Offers and slots
// are EventOffers'. Every refusal comes before any change.
#pragma once

#include <memory>
#include <string>

#include "model/contexts/world_context.h"
#include "model/definitions/event_choice.h"
#include "model/records/rule_effect.h"
#include "platform/err.h"
#include "platform/id.h"
#include "platform/value.h"
#include "run/event_instance.h"

namespace wf {

class EventDefinition;
class EventNode;
class GameEngine;
struct EngineRules;

class EventController {
 public:
  // One reward context of the instance on the whole tree; resource requests
  // and gold gains take the reason "event" and the event's noncombat flag.
  static void tag_event_effects(const EffectList& effects, const std::shared_ptr<EventInstance>& instance);
  // Takes the instance out of its slot, the waiting queue, the run's merchants
  // and the instances; the active uid is the caller's to clear.
  static void discard_instance(GameEngine& engine, const std::string& uid);
  // The gate of the journey, events and trade: the run goes on, and no
  // courtyard preview, battle, blocking draw or reward holds it up.
  static bool can_interact(const GameEngine& engine);

  // The world context of the engine, with the instance's fields when given.
  static WorldContext context(const GameEngine& engine, const EventInstance* instance = nullptr);
  static std::shared_ptr<EventInstance> active(const GameEngine& engine);

  // The commands "event", "choice" and "leave".
  static Err open(GameEngine& engine, const std::string& uid);
  static Err choose(GameEngine& engine, Id choice_id);
  static Err leave(GameEngine& engine);

  static void activate_event(GameEngine& engine, const std::shared_ptr<EventInstance>& instance);
  static void resolve_choice(GameEngine& engine, const std::shared_ptr<EventInstance>& instance,
                             const EventChoice& choice, bool defeated = false);
  // To the page, or to completion when next is empty.
  static void transition(GameEngine& engine, const std::shared_ptr<EventInstance>& instance, Id next);

  // Settle step: auto-completion, and the choice that waited for its draw or battle.
  static bool settle(GameEngine& engine);
  static bool can_leave(const GameEngine& engine);
  // A non-elite enemy of the page must be beaten before anything else.
  static bool requires_victory(const GameEngine& engine, const EventNode& node);
  static bool choice_available(GameEngine& engine, const EventInstance& instance, const EventNode& node,
                               const EventChoice& choice);
  static const EventChoice* find_choice(const EventDefinition& definition, Id node, Id choice_id);
  // EVENT_FLAG, CHAIN_PROGRESS and EVENT_PROGRESS.
  static void apply_event_effect(GameEngine& engine, const EffectRef& effect);
  // The active event for the view; empty without one.
  static Dict current_view(GameEngine& engine);
};

// The event kinds, the settle steps EVENT and FIXED_ENCOUNTERS.
void register_event_rules(EngineRules& rules);

}  // namespace wf
