// One option of an event page: its label and icon, where it leads (after a
// passed or failed check, a defeat or an escape), the fight it may start, its
// costs and the condition under which it is offered. Built at catalog load and
// shared by reference; never changed afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "model/definitions/choice_check.h"
#include "model/records/encounter_rules.h"
#include "platform/id.h"

namespace wf {

class CostPlan;
class EventChoice;
struct WorldContext;
using EventChoiceRef = std::shared_ptr<EventChoice>;

class EventChoice : public std::enable_shared_from_this<EventChoice> {
 public:
  using Requirement = std::function<bool(const WorldContext&)>;
  using CostRule = std::function<std::shared_ptr<CostPlan>(const WorldContext&)>;

  EventChoice(Id choice_id, std::string label, Id next = Id());
  static EventChoiceRef make(Id choice_id, std::string label, Id next = Id());

  bool available(const WorldContext& context) const;
  // Sets the icon and returns the same choice, for chained construction.
  EventChoiceRef with_icon(std::string path);
  // Null stands for the empty plan.
  std::shared_ptr<CostPlan> costs_in(const WorldContext& context) const;

  Id id;
  std::string text;
  std::string icon_path;  // required
  std::string description;
  Id next_node;     // empty: the choice completes the event
  Id failure_node;  // required with a check
  ChoiceCheckRef check;
  Id enemy_id;  // the choice starts a battle against it
  Id defeat_node;
  Id escape_node;        // empty: escaping abandons the event
  Id enemy_escape_node;  // likewise
  EncounterRules encounter;
  Requirement requirement;          // unset: always available
  std::shared_ptr<CostPlan> costs;  // null: the empty plan
  CostRule cost_rule;               // set: replaces costs
  int64_t slot = -1;                // -1: the choice's index in its page
  bool advances_journey = false;
  bool opening_draw = false;
  bool confirmation_required = false;
};

}  // namespace wf
