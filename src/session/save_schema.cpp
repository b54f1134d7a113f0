#include "session/save_schema.h"

#include <algorithm>

#include "model/definitions/action_definition.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/courtyard_definition.h"
#include "model/definitions/enemy_definition.h"
#include "model/definitions/event_definition.h"
#include "model/definitions/item_definition.h"
#include "model/definitions/merchant_definition.h"
#include "model/definitions/recipe_definition.h"
#include "model/definitions/region_definition.h"
#include "platform/record.h"
#include "run/reward_grant.h"

namespace wf {
namespace {

const Value NONE;
const Array NO_ENTRIES;

// Reads the record as it is: a part of another shape is not walked here, and
// the run state's reader refuses it after the checks.
const Value& field(const Value& record, const char* key) {
  if (!record.is_dict()) return NONE;
  const Value* found = record.as_dict().find(key);
  return found ? *found : NONE;
}

const Array& entries(const Value& list) {
  return list.is_array() ? list.as_array() : NO_ENTRIES;
}

std::string text_of(const Value& id) {
  return id.is_string() ? id.as_string() : id.debug_text();
}

bool filled(const Value& id) {
  return !id.is_null() && !(id.is_string() && id.as_string().empty());
}

class Checks {
 public:
  explicit Checks(const ContentRegistry& registry) : registry_(registry) {}

  std::vector<std::string> problems;

  const ContentDefinition* find(const Value& id) const {
    return id.is_string() ? registry_.find(Id(id.as_string())) : nullptr;
  }
  template <class T>
  const T* find_as(const Value& id) const {
    return dynamic_cast<const T*>(find(id));
  }
  void report(const char* message, const std::string& text) { problems.push_back(message + text); }
  // Reports the id unless it names a definition of class T.
  template <class T = ContentDefinition>
  const T* expect(const Value& id, const char* message) {
    const T* definition = find_as<T>(id);
    if (!definition) report(message, text_of(id));
    return definition;
  }

 private:
  const ContentRegistry& registry_;
};

template <class Map>
bool holds(const Map& map, const Value& key) {
  return key.is_string() && map.find(Id(key.as_string())) != map.end();
}

void check_battle(Checks& checks, const Value& battle) {
  const Value& grants = field(battle, "pending_rewards");
  for (const Value& grant : entries(grants)) {
    const Value& kind = field(grant, "kind");
    int64_t number = -1;
    const bool whole = read_whole_number(kind, number);
    const auto& kinds = RewardGrant::GRANT_KINDS;
    if (!whole || std::none_of(kinds.begin(), kinds.end(),
                               [&](RuleEffect::Kind k) { return static_cast<int64_t>(k) == number; })) {
      checks.report("Unsupported reward grant kind: ", whole ? std::to_string(number) : text_of(kind));
    } else if (number == static_cast<int64_t>(RuleEffect::Kind::ACQUIRE)) {
      checks.expect(field(grant, "id"), "Missing pending reward definition: ");
    }
  }
  const Value& summary = field(battle, "reward_summary");
  if (summary.is_dict() && !summary.as_dict().empty()) {
    checks.expect<EnemyDefinition>(field(summary, "enemy_id"), "Missing reward enemy: ");
    for (const Value& received : entries(field(summary, "received")))
      checks.expect(field(received, "id"), "Missing received reward: ");
  }
}

void check_journey(Checks& checks, const Value& journey) {
  const Value& regions = field(journey, "regions");
  if (regions.is_dict()) {
    for (const auto& [key, archived] : regions.as_dict()) {
      const Value id(key.text());
      const auto* region = checks.expect<RegionDefinition>(id, "Missing archived region: ");
      const Value& location = field(archived, "location_id");
      if (region && filled(location) && !holds(region->locations, location))
        checks.report("Missing archived journey location: ", key.text() + " / " + text_of(location));
    }
  }
}

void check_current_region(Checks& checks, const Value& journey) {
  const Value& region_id = field(journey, "region_id");
  const Value& location = field(journey, "location_id");
  const RegionDefinition* region = nullptr;
  if (filled(region_id)) {
    region = checks.expect<RegionDefinition>(region_id, "Missing region definition: ");
    if (!region) return;
  }
  // A location without a region is never written; no region holds it.
  if (filled(location) && (!region || !holds(region->locations, location)))
    checks.report("Missing journey location: ", text_of(location));
}

}  // namespace

std::vector<std::string> SaveSchema::validate(const Value& checkpoint, const ContentRegistry& registry) {
  const Value& schema = field(checkpoint, "schema_version");
  const Value& revision = field(checkpoint, "content_revision");
  const bool supported = schema.is_int() && schema.as_int() == SCHEMA_VERSION && revision.is_int() &&
                         revision.as_int() >= OLDEST_CONTENT_REVISION &&
                         revision.as_int() <= CONTENT_REVISION;
  if (!supported) return {"Unsupported save/content version; migration required"};

  Checks checks(registry);
  const Value& run = field(checkpoint, "run");
  const Value& battle = field(run, "battle");
  for (const Value& instance : entries(field(run, "instances")))
    checks.expect(field(instance, "definition_id"), "Missing definition: ");
  if (const Value& body = field(battle, "pending_body"); filled(body))
    checks.expect<EnemyDefinition>(body, "Missing pending body: ");
  for (const Value& actor : entries(field(run, "actors"))) {
    if (const Value& body = field(actor, "body_id"); filled(body))
      checks.expect<EnemyDefinition>(body, "Missing possessed body: ");
    for (const Value& status : entries(field(actor, "effects")))
      checks.expect(field(status, "definition_id"), "Missing status definition: ");
  }
  for (const Value& action : entries(field(run, "loadout")))
    checks.expect<ActionDefinition>(action, "Missing action definition: ");
  for (const Value& reward : entries(field(run, "rewards")))
    checks.expect<ItemDefinition>(field(reward, "item_id"), "Missing reward item: ");
  check_battle(checks, battle);
  if (const Value& enemy = field(run, "pending_battle"); filled(enemy))
    checks.expect<EnemyDefinition>(enemy, "Missing pending enemy: ");
  const Value& journey = field(run, "journey");
  check_journey(checks, journey);
  if (const Value& courtyard = field(field(run, "courtyard"), "definition_id"); filled(courtyard))
    checks.expect<CourtyardDefinition>(courtyard, "Missing courtyard definition: ");
  check_current_region(checks, journey);
  for (const Value& event : entries(field(field(run, "events"), "instances"))) {
    const Value& id = field(event, "definition_id");
    const auto* definition = checks.find_as<EventDefinition>(id);
    if (!definition || !holds(definition->nodes, field(event, "node")))
      checks.report("Missing event definition/node: ", text_of(id));
  }
  for (const Value& recipe : entries(field(run, "recipe_reservations")))
    checks.expect<RecipeDefinition>(recipe, "Missing recipe: ");
  for (const Value& merchant : entries(field(run, "merchants"))) {
    checks.expect<MerchantDefinition>(field(merchant, "definition_id"), "Missing merchant: ");
    for (const Value& stock : entries(field(merchant, "stock")))
      checks.expect<ItemDefinition>(field(stock, "item_id"), "Missing merchant item: ");
  }
  return std::move(checks.problems);
}

}  // namespace wf
