/*
 * Decides when an event may be offered, looks up its pages, checks its page graph and lists the
 * content it refers to. Availability runs from the location list to the eligible hook, while the
 * offer limit is a separate question. The remaining hooks are neutral defaults that subclasses
 * override. Problems met while the event is built are not raised at once: they collect in the
 * manuscript errors and missing nodes, and validate turns them into messages. So validate has to
 * run after loading and after all page edits.
 */
#include "model/definitions/event_definition.h"

#include <algorithm>
#include <set>

#include "model/contexts/world_context.h"
#include "model/values/calculation_rules.h"
#include "model/values/numeric.h"
#include "platform/contains.h"
#include "platform/printf_format.h"

namespace wf {

namespace {

bool within_unit(double value) {
  return value >= 0.0 && value <= 1.0;
}  // false for NaN

}  // namespace

EventDefinition::EventDefinition() {
  kind = Kind::EVENT;
}

// An event with a location list needs a string location_id in the journey that is on the list; a
// missing or differently typed value counts as being elsewhere. With an empty list the journey is
// not read and eligible alone decides.
bool EventDefinition::available_in(const WorldContext& context) const {
  if (!location_ids.empty()) {
    const Value* location = context.journey->find("location_id");
    if (location == nullptr || !location->is_string() || !contains(location_ids, location->as_id()))
      return false;
  }
  return eligible(context);
}

// Counts recorded offers plus this event's pending merchant requests, so a request not yet
// recorded already uses up the limit. With a limit of 2, one recorded and one pending give 2, and
// 2 < 2 refuses a third.
bool EventDefinition::can_offer(const WorldContext& context) const {
  if (offer_limit == 0) return true;
  int64_t offered = 0;
  // A missing or non-numeric count leaves the total at 0; a real one is turned into a whole number
  // first.
  if (const Value* count = context.offer_counts->find(id); count != nullptr && count->is_number())
    offered = count->is_int() ? count->as_int() : Numeric::whole(count->as_real());
  offered +=
      std::count(context.pending_merchant_requests.begin(), context.pending_merchant_requests.end(), id);
  return offered < offer_limit;
}

std::string EventDefinition::node_text(Id node, const WorldContext&) const {
  const EventNode* page = find_node(node);
  return page != nullptr ? page->text : std::string();
}

Id EventDefinition::entry_node_for(const WorldContext&) const {
  return entry_node;
}
bool EventDefinition::eligible(const WorldContext&) const {
  return true;
}
EffectList EventDefinition::choice_made(Id, Id, const WorldContext&) const {
  return {};
}
EffectList EventDefinition::opening_draw_started(Id, Id, const WorldContext&) const {
  return {};
}
EffectList EventDefinition::node_entered(Id, const WorldContext&) const {
  return {};
}
EffectList EventDefinition::completed(const WorldContext&) const {
  return {};
}

std::vector<std::string> EventDefinition::validate() const {
  std::vector<std::string> errors = ContentDefinition::validate();
  errors.insert(errors.end(), manuscript_errors_.begin(), manuscript_errors_.end());
  // The graph behind a failed manuscript is incomplete, so the checks below would bury the real
  // cause under follow-on errors. Base class errors are still returned.
  if (manuscript_failed()) return errors;
  const std::string& event = id.str();
  for (Id missing : missing_nodes_)
    errors.push_back(wf::printf_format("Missing event node: %s / %s", event, missing.str()));
  if (!within_unit(advance_probability) || offer_limit < 0)
    errors.push_back(wf::printf_format("Invalid event appearance rules: %s", event));
  if (!has_node(entry_node)) errors.push_back(wf::printf_format("Missing event entry: %s", event));
  const CalculationRules& rules = CalculationRules::standard();
  for (const auto& [node_id, node] : nodes) {
    // Leaving and the shop each use up an option: five choices plus both make 7, one over the
    // limit.
    size_t options = node->choices.size() + (node->allow_leave ? 1 : 0) + (node->merchant_id.empty() ? 0 : 1);
    if (options > static_cast<size_t>(MAX_OPTIONS))
      errors.push_back(wf::printf_format("Event node exceeds six options: %s", event));
    // Slots and choice ids have to be unique within one page only, so both sets start afresh for
    // each node.
    std::set<int64_t> used_slots;
    std::vector<Id> seen;
    for (size_t index = 0; index < node->choices.size(); ++index) {
      const EventChoice& choice = *node->choices[index];
      const std::string& choice_id = choice.id.str();
      bool fights = !choice.enemy_id.empty();
      // An escape route needs an existing page and an enemy on the choice itself; the node's own
      // enemy_id does not count here.
      for (Id departure : {choice.escape_node, choice.enemy_escape_node}) {
        if (!departure.empty() && (!has_node(departure) || !fights))
          errors.push_back(wf::printf_format("Invalid battle departure route: %s / %s", event, choice_id));
      }
      // A defeat page can only follow a fight the player survives, hence the demand for SUBDUE
      // besides an enemy and an existing page.
      if (!choice.defeat_node.empty() && (!has_node(choice.defeat_node) || !fights ||
                                          choice.encounter.player_defeat != EncounterRules::Defeat::SUBDUE))
        errors.push_back(wf::printf_format("Invalid nonlethal defeat route: %s / %s", event, choice_id));
      if (choice.check) {
        // Only an empty failure page is caught here. One that is named but does not exist is
        // reported below, where choices without a check are covered too.
        if (choice.failure_node.empty() || !within_unit(choice.check->probability))
          errors.push_back(wf::printf_format("Invalid event check: %s / %s", event, choice_id));
        if (choice.check->kind == ChoiceCheck::Kind::ATTRIBUTE && !rules.has(choice.check->stat))
          errors.push_back(wf::printf_format("Unknown event check attribute: %s / %s", event, choice_id));
      }
      if (!choice.failure_node.empty() && !has_node(choice.failure_node))
        errors.push_back(
            wf::printf_format("Missing event failure node: %s / %s", event, choice.failure_node.str()));
      // Explicit slots and index defaults share one range and can collide: if choice 0 asks for
      // slot 1 and choice 1 keeps -1, both land on 1 and the second is reported.
      int64_t slot = choice.slot == -1 ? static_cast<int64_t>(index) : choice.slot;
      // Leaving takes the last slot and a shop's restock the one before it.
      if (slot < 0 || slot >= MAX_OPTIONS || used_slots.count(slot) > 0 ||
          (slot == MAX_OPTIONS - 1 && node->allow_leave) || (slot == MAX_OPTIONS - 2 && !node->merchant_id.empty()))
        errors.push_back(wf::printf_format("Invalid event choice slot: %s / %s", event, choice_id));
      used_slots.insert(slot);
      if (choice.opening_draw && (choice.advances_journey || fights))
        errors.push_back(
            wf::printf_format("Opening selection must be its own event choice: %s / %s", event, choice_id));
      if (choice.icon_path.empty())
        errors.push_back(wf::printf_format("Missing event choice icon: %s / %s", event, choice_id));
      if (contains(seen, choice.id))
        errors.push_back(wf::printf_format("Duplicate event choice: %s / %s", event, choice_id));
      seen.push_back(choice.id);
      if (!choice.next_node.empty() && !has_node(choice.next_node))
        errors.push_back(wf::printf_format("Missing event node: %s / %s", event, choice.next_node.str()));
    }
  }
  return errors;
}

std::vector<TypedReference> EventDefinition::declared_references() const {
  using Kind = TypedReference::Kind;
  std::vector<TypedReference> out = ContentDefinition::declared_references();
  if (!follow_up_event.empty()) out.push_back({follow_up_event, Kind::EVENT});
  for (const auto& [node_id, node] : nodes) {
    if (!node->enemy_id.empty()) out.push_back({node->enemy_id, Kind::ENEMY});
    // Merchant items are declared only for a page with a merchant; without one the list adds no
    // references.
    if (!node->merchant_id.empty()) {
      out.push_back({node->merchant_id, Kind::MERCHANT});
      for (Id item : node->merchant_items) out.push_back({item, Kind::ITEM, TypedReference::How::STOCK});
    }
    for (const EventChoiceRef& choice : node->choices)
      if (!choice->enemy_id.empty()) out.push_back({choice->enemy_id, Kind::ENEMY});
  }
  return out;
}

// The pointer is borrowed from the node map and stays valid only while the map or another owner
// keeps that page.
const EventNode* EventDefinition::find_node(Id node_id) const {
  auto it = nodes.find(node_id);
  return it != nodes.end() ? it->second.get() : nullptr;
}

// All missing ids share one scratch page, so edits meant for different absent pages pile up on it.
// It never enters nodes, which keeps has_node false for those ids.
EventNode& EventDefinition::node(Id node_id) {
  auto it = nodes.find(node_id);
  if (it != nodes.end()) return *it->second;
  note_missing_node(node_id);
  if (!scratch_) scratch_ = EventNode::make();
  return *scratch_;
}

void EventDefinition::note_manuscript_error(std::string message) {
  manuscript_errors_.push_back(std::move(message));
}

void EventDefinition::note_missing_node(Id node_id) {
  // Repeated edits of the same absent page yield a single message.
  if (!contains(missing_nodes_, node_id)) missing_nodes_.push_back(node_id);
}

}  // namespace wf
