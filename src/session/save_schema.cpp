/*
 * Decides whether a checkpoint fits this build: within_bounds caps list lengths, is_supported
 * compares versions, and validate looks up the content ids a run names in the registry. validate
 * stops at a wrong version or a bad rival record; after that one Checks object walks the whole run
 * and collects what it finds. Its accessors give NONE for a part that is absent or of the wrong
 * type, so the walk goes on without tests at each step. An empty result means that no check
 * objected. validate does not apply the length limits, so a caller has to ask within_bounds as
 * well.
 */
#include "session/save_schema.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "model/definitions/action_definition.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/courtyard_definition.h"
#include "model/definitions/enemy_definition.h"
#include "model/definitions/event_definition.h"
#include "model/definitions/item_definition.h"
#include "model/definitions/merchant_definition.h"
#include "model/definitions/recipe_definition.h"
#include "model/definitions/region_definition.h"
#include "platform/record.h"
#include "rival/rival_record.h"
#include "run/reward_grant.h"

namespace wf {
namespace {

// One shared null value: the accessors return references, and a temporary would be gone before the
// caller reads it.
const Value NONE;

// For messages: an id that isn't a string is still shown in some form.
std::string text_of(const Value& id) {
  return id.is_string() ? id.as_string() : id.debug_text();
}

// Marks an optional id as given. Absent and empty both mean that nothing is named, so callers skip
// the lookup.
bool filled(const Value& id) {
  return id.is_string() && !id.as_string().empty();
}

// Walks a checkpoint that may come from an edited file. A part that is absent
// (or null) counts as empty, so records of subsystems not written yet pass;
// a part of the wrong type refuses the whole checkpoint with one message that
// names where it is.
class Checks {
 public:
  explicit Checks(const ContentRegistry& registry) : registry_(registry) {}

  // Ids that name nothing suitable, in the order of the walk; validate returns them if malformed
  // stays empty.
  std::vector<std::string> problems;
  std::string malformed;  // the path of the first part of the wrong type

  // The part key of record when it is of the type test accepts, else NONE.
  template <class Test>
  const Value& part(const Value& record, const std::string& path, const char* key, Test test) {
    // No report here: a part refused one step up arrives as NONE, and its path has been noted
    // already.
    if (!record.is_dict()) return NONE;
    const Value* found = record.as_dict().find(key);
    if (found == nullptr || found->is_null()) return NONE;
    if (test(*found)) return *found;
    // The root has an empty path, so its part is named "run", while one below reads "run.battle".
    misshapen(path.empty() ? key : path + "." + key);
    return NONE;
  }
  const Value& dict(const Value& record, const std::string& path, const char* key) {
    return part(record, path, key, [](const Value& v) { return v.is_dict(); });
  }
  const Value& list(const Value& record, const std::string& path, const char* key) {
    return part(record, path, key, [](const Value& v) { return v.is_array(); });
  }
  const Value& id(const Value& record, const std::string& path, const char* key) {
    return part(record, path, key, [](const Value& v) { return v.is_string(); });
  }
  // The entries of a list, each checked by its own test.
  template <class Test, class Each>
  void each(const Value& list, const std::string& path, Test test, Each visit) {
    // An absent list arrives as NONE and has no entries to visit.
    if (!list.is_array()) return;
    const Array& items = list.as_array();
    for (size_t i = 0; i < items.size(); ++i) {
      // The third entry of "run.instances" becomes "run.instances[2]", and visit gets that path
      // for the parts inside it.
      const std::string at = path + "[" + std::to_string(i) + "]";
      if (items[i].is_null()) continue;
      if (!test(items[i])) {
        misshapen(at);
        // The other entries are still visited, though the checkpoint is refused already.
        continue;
      }
      visit(items[i], at);
    }
  }
  template <class Each>
  void each_record(const Value& list, const std::string& path, Each visit) {
    each(
        list, path, [](const Value& v) { return v.is_dict(); }, visit);
  }
  template <class Each>
  void each_id(const Value& list, const std::string& path, Each visit) {
    each(
        list, path, [](const Value& v) { return v.is_string(); }, visit);
  }

  // Null for an absent or empty id as well as for an unknown one, so an Id is made from non-empty
  // text alone.
  const ContentDefinition* find(const Value& id) const {
    return filled(id) ? registry_.find(Id(id.as_string())) : nullptr;
  }
  // dynamic_cast passes null through, so an unknown id and a definition of another class give the
  // same answer.
  template <class T>
  const T* find_as(const Value& id) const {
    return dynamic_cast<const T*>(find(id));
  }
  void report(const char* message, const std::string& text) { problems.push_back(message + text); }
  // Reports the id unless it names a definition of class T.
  template <class T = ContentDefinition>
  const T* expect(const Value& id, const char* message) {
    // Meant for required ids: an absent one is reported as well. For an optional id the caller
    // tests filled first. The result is null after a report, so it must be tested before use.
    const T* definition = find_as<T>(id);
    if (!definition) report(message, text_of(id));
    return definition;
  }

 private:
  // Keeps the first path and ignores later ones, so the message points to one place.
  void misshapen(const std::string& path) {
    if (malformed.empty()) malformed = path;
  }

  const ContentRegistry& registry_;
};

// A key that is absent or not a string is held by no map.
template <class Map>
bool holds(const Map& map, const Value& key) {
  return key.is_string() && map.find(Id(key.as_string())) != map.end();
}

void check_battle(Checks& checks, const Value& battle) {
  checks.each_record(
      checks.list(battle, "run.battle", "pending_rewards"), "run.battle.pending_rewards",
      [&](const Value& grant, const std::string& at) {
        // Fetched without part, so a kind of the wrong type is reported as an unsupported kind and
        // not as a malformed checkpoint.
        const Value& kind = grant.as_dict().find("kind") ? grant["kind"] : NONE;
        int64_t number = -1;
        const bool whole = read_whole_number(kind, number);
        const auto& kinds = RewardGrant::GRANT_KINDS;
        // The listed kinds are turned into integers, not the saved number into an enum, so a
        // number outside the enum is compared like any other.
        if (!whole || std::none_of(kinds.begin(), kinds.end(),
                                   [&](RuleEffect::Kind k) { return static_cast<int64_t>(k) == number; })) {
          // The number is meaningful just when whole is true; otherwise the raw value is shown.
          checks.report("Unsupported reward grant kind: ", whole ? std::to_string(number) : text_of(kind));
        } else if (number == static_cast<int64_t>(RuleEffect::Kind::ACQUIRE)) {
          // ACQUIRE is the one kind whose id is checked, and a definition of any class will do.
          checks.expect(checks.id(grant, at, "id"), "Missing pending reward definition: ");
        }
      });
  const Value& summary = checks.dict(battle, "run.battle", "reward_summary");
  // An empty summary is accepted like an absent one.
  if (summary.is_dict() && !summary.as_dict().empty()) {
    const std::string path = "run.battle.reward_summary";
    // Floors cleared by an event pack their rewards without a battle, so
    // without an enemy; only a named enemy must exist.
    if (const Value& enemy = checks.id(summary, path, "enemy_id"); filled(enemy))
      checks.expect<EnemyDefinition>(enemy, "Missing reward enemy: ");
    checks.each_record(checks.list(summary, path, "received"), path + ".received",
                       [&](const Value& received, const std::string& at) {
                         checks.expect(checks.id(received, at, "id"), "Missing received reward: ");
                       });
  }
}

// Regions are keyed by their id, so the key itself is looked up. The location is optional and is
// tested when the region is known; an unknown region thus gives one problem, not two.
void check_journey(Checks& checks, const Value& journey) {
  const Value& regions = checks.dict(journey, "run.journey", "regions");
  if (!regions.is_dict()) return;
  for (const auto& [key, archived] : regions.as_dict()) {
    const Value id(key.text());
    const auto* region = checks.expect<RegionDefinition>(id, "Missing archived region: ");
    const Value& location = checks.id(archived, "run.journey.regions." + key.text(), "location_id");
    if (region && filled(location) && !holds(region->locations, location))
      checks.report("Missing archived journey location: ", key.text() + " / " + text_of(location));
  }
}

// With neither id given there is nothing to check. An unknown region is reported alone, as its
// locations can't be looked up.
void check_current_region(Checks& checks, const Value& journey) {
  const Value& region_id = checks.id(journey, "run.journey", "region_id");
  const Value& location = checks.id(journey, "run.journey", "location_id");
  const RegionDefinition* region = nullptr;
  if (filled(region_id)) {
    region = checks.expect<RegionDefinition>(region_id, "Missing region definition: ");
    if (!region) return;
  }
  // A location without a region is never written; no region holds it.
  if (filled(location) && (!region || !holds(region->locations, location)))
    checks.report("Missing journey location: ", text_of(location));
}

// Talents above SSR are offered only as a character's fixed opening talents.
void check_draw(Checks& checks, const Value& run) {
  const Value& draw = checks.dict(run, "run", "draw");
  const Value& opening = checks.part(draw, "run.draw", "opening", [](const Value& v) { return v.is_bool(); });
  const CharacterDefinition* character = nullptr;
  // Outside an opening draw character stays null, so a talent above SSR is refused below whoever
  // the character is.
  if (opening.is_bool() && opening.as_bool())
    character = checks.find_as<CharacterDefinition>(checks.id(run, "run", "character_id"));
  checks.each_id(checks.list(draw, "run.draw", "candidates"), "run.draw.candidates",
                 [&](const Value& id, const std::string&) {
                   const ContentDefinition* found = checks.find(id);
                   bool valid = found != nullptr && found->kind == ContentDefinition::Kind::TALENT;
                   // The comparison relies on Quality being declared in ascending order.
                   if (valid && found->quality > ContentDefinition::Quality::SSR) {
                     const Id talent(id.as_string());
                     valid = character != nullptr &&
                             std::find(character->opening_talents.begin(), character->opening_talents.end(),
                                       talent) != character->opening_talents.end();
                   }
                   if (!valid) checks.report("Invalid saved candidate: ", id.as_string());
                 });
}

// A list of a run and its longest length; the path's unused keys are null.
struct Bound {
  const char* path[3];
  // Inclusive: a list of exactly this length passes.
  size_t most;
};

// The length of the list at the path, 0 when any step is missing or of
// another type (validate reports those).
size_t length_at(const Value& record, const Bound& bound) {
  const Value* at = &record;
  // For {"run", "item_order"} the third key is null, so the walk stops after two steps at the
  // item_order value.
  for (const char* key : bound.path) {
    if (key == nullptr) break;
    at = at->is_dict() ? at->as_dict().find(key) : nullptr;
    if (at == nullptr) return 0;
  }
  return at->is_array() ? at->as_array().size() : 0;
}

}  // namespace

// An absent list has length 0 and passes. For history the limit is the MAX_FRAMES that ReplayStore
// also sets when reading, so a save holds no more frames than a replay file may.
bool SaveSchema::within_bounds(const Value& checkpoint) {
  static constexpr Bound BOUNDS[] = {
      {{"run", "instances"}, MAX_INSTANCES},
      {{"run", "item_order"}, MAX_ITEMS},
      {{"run", "events", "instances"}, MAX_EVENTS},
      {{"run", "merchants"}, MAX_MERCHANTS},
      {{"recording", "history", "commands"}, MAX_FRAMES},
  };
  return std::all_of(std::begin(BOUNDS), std::end(BOUNDS),
                     [&](const Bound& bound) { return length_at(checkpoint, bound) <= bound.most; });
}

// The schema version must match exactly, while the content revision may lie anywhere from the
// oldest to the current one, both included. Absent or non-integer values are refused.
bool SaveSchema::is_supported(const Value& schema, const Value& revision) {
  return schema.is_int() && schema.as_int() == SCHEMA_VERSION && revision.is_int() &&
         revision.as_int() >= OLDEST_CONTENT_REVISION && revision.as_int() <= CONTENT_REVISION;
}

// The order matters at two points: the version is settled before anything else is read, and
// malformed is looked at once the whole walk is done.
std::vector<std::string> SaveSchema::validate(const Value& checkpoint, const ContentRegistry& registry) {
  auto key = [&](const char* name) -> const Value& {
    // A checkpoint that isn't a dictionary has no versions and is refused as unsupported.
    const Value* found = checkpoint.is_dict() ? checkpoint.as_dict().find(name) : nullptr;
    return found ? *found : NONE;
  };
  if (!is_supported(key("schema_version"), key("content_revision")))
    return {"Unsupported save/content version; migration required"};

  Checks checks(registry);
  const Value& run = checks.dict(checkpoint, "", "run");
  const Value* rival = run.is_dict() ? run.as_dict().find("rival") : nullptr;
  // A rival problem is returned alone, before any registry lookup. An absent record is passed on
  // as null.
  if (std::string problem = RivalRecord::problem(rival ? *rival : NONE); !problem.empty()) return {problem};
  const Value& battle = checks.dict(run, "run", "battle");
  // Each instance must name a definition, of whatever class.
  checks.each_record(checks.list(run, "run", "instances"), "run.instances",
                     [&](const Value& instance, const std::string& at) {
                       checks.expect(checks.id(instance, at, "definition_id"), "Missing definition: ");
                     });
  if (const Value& body = checks.id(battle, "run.battle", "pending_body"); filled(body))
    checks.expect<EnemyDefinition>(body, "Missing pending body: ");
  checks.each_record(checks.list(run, "run", "actors"), "run.actors",
                     [&](const Value& actor, const std::string& at) {
                       // Most actors' optional parts need no entry: a body is looked up just when
                       // one is named, while each status in "effects" must name its definition.
                       if (const Value& body = checks.id(actor, at, "body_id"); filled(body))
                         checks.expect<EnemyDefinition>(body, "Missing possessed body: ");
                       checks.each_record(checks.list(actor, at, "effects"), at + ".effects",
                                          [&](const Value& status, const std::string& status_at) {
                                            checks.expect(checks.id(status, status_at, "definition_id"),
                                                          "Missing status definition: ");
                                          });
                     });
  // An empty string in the list is reported, as expect finds nothing for it; a null entry is
  // skipped.
  checks.each_id(checks.list(run, "run", "loadout"), "run.loadout",
                 [&](const Value& action, const std::string&) {
                   checks.expect<ActionDefinition>(action, "Missing action definition: ");
                 });
  checks.each_record(
      checks.list(run, "run", "rewards"), "run.rewards", [&](const Value& reward, const std::string& at) {
        checks.expect<ItemDefinition>(checks.id(reward, at, "item_id"), "Missing reward item: ");
      });
  check_battle(checks, battle);
  // Despite its key, the value is looked up as an enemy's id.
  if (const Value& enemy = checks.id(run, "run", "pending_battle"); filled(enemy))
    checks.expect<EnemyDefinition>(enemy, "Missing pending enemy: ");
  const Value& journey = checks.dict(run, "run", "journey");
  check_journey(checks, journey);
  // Without a courtyard record the inner call gives NONE, and the id read from it is not filled.
  if (const Value& courtyard =
          checks.id(checks.dict(run, "run", "courtyard"), "run.courtyard", "definition_id");
      filled(courtyard))
    checks.expect<CourtyardDefinition>(courtyard, "Missing courtyard definition: ");
  check_current_region(checks, journey);
  checks.each_record(checks.list(checks.dict(run, "run", "events"), "run.events", "instances"),
                     "run.events.instances", [&](const Value& event, const std::string& at) {
                       const Value& id = checks.id(event, at, "definition_id");
                       const auto* definition = checks.find_as<EventDefinition>(id);
                       // The null test comes first because nodes belong to the definition. The
                       // message names the event alone, even when it is the node that is missing.
                       if (!definition || !holds(definition->nodes, checks.id(event, at, "node")))
                         checks.report("Missing event definition/node: ", text_of(id));
                     });
  check_draw(checks, run);
  checks.each_id(checks.list(run, "run", "recipe_reservations"), "run.recipe_reservations",
                 [&](const Value& recipe, const std::string&) {
                   checks.expect<RecipeDefinition>(recipe, "Missing recipe: ");
                 });
  checks.each_record(
      checks.list(run, "run", "merchants"), "run.merchants",
      [&](const Value& merchant, const std::string& at) {
        // An unknown merchant doesn't end its check: the stock is still walked, and each entry
        // must name an item.
        checks.expect<MerchantDefinition>(checks.id(merchant, at, "definition_id"), "Missing merchant: ");
        checks.each_record(checks.list(merchant, at, "stock"), at + ".stock",
                           [&](const Value& stock, const std::string& stock_at) {
                             checks.expect<ItemDefinition>(checks.id(stock, stock_at, "item_id"),
                                                           "Missing merchant item: ");
                           });
      });
  // A mistyped part also reads as absent: a number as "definition_id" notes its path and adds
  // "Missing definition: " too. Returning the path alone shows the cause without what follows from
  // it.
  if (!checks.malformed.empty()) return {"Malformed checkpoint: " + checks.malformed};
  // The move is written out because a member of a local object is not moved by a plain return.
  return std::move(checks.problems);
}

}  // namespace wf
