// The catalog load: every entry's definition is created and checked alone, then
// the set against itself (references, cross-kind rules) and, for the production
// profile, tag coverage and recipe families. Every problem is one English message
// collected in catalog order; nothing a definition throws escapes the load.

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "model/definitions/action_definition.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/content_texts.h"
#include "model/definitions/courtyard_definition.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/enemy_definition.h"
#include "model/definitions/equipment_definition.h"
#include "model/definitions/event_definition.h"
#include "model/definitions/event_node.h"
#include "model/definitions/growth_talent_definition.h"
#include "model/definitions/merchant_definition.h"
#include "model/definitions/recipe_definition.h"
#include "model/definitions/region_definition.h"
#include "model/definitions/region_location.h"
#include "model/definitions/scroll_definition.h"
#include "model/definitions/status_definition.h"
#include "model/records/game_fact.h"
#include "model/records/value_modifier.h"
#include "model/values/build_tags.h"
#include "model/values/calculation_rules.h"
#include "platform/contains.h"
#include "platform/files.h"
#include "platform/printf_format.h"
#include "platform/record.h"
#include "platform/resource_root.h"
#include "platform/value_json.h"
#include "presentation/audio_catalog.h"
#include "presentation/narrative_markup.h"
#include "presentation/presentation_events.h"

namespace wf {

namespace {

using Kind = ContentDefinition::Kind;
using Quality = ContentDefinition::Quality;
using Paths = std::unordered_map<Id, std::string>;
using Messages = std::vector<std::string>;

// Tests the class, not the kind field, and also accepts classes derived from T. Each instantiation
// has the signature of KindBase::is_base, so the tables below can hold it as a plain function
// pointer.
template <class T>
bool is(const ContentDefinition& definition) {
  return dynamic_cast<const T*>(&definition) != nullptr;
}

// Runs content code; a failed check (or any other exception) becomes its message.
template <class F>
bool guarded(F&& call, std::string& error) {
  // On success the error string is left untouched, so callers may share one string between several
  // calls, provided they read it only after a false result.
  try {
    call();
    return true;
  } catch (const std::exception& failure) {
    error = failure.what();
  } catch (...) {
    error = "unknown exception";
  }
  return false;
}

// Ties a kind to the class its definitions must derive from. The message takes exactly one string:
// the catalog entry for ENTRY_BASES, the id for ID_BASES.
struct KindBase {
  Kind kind;
  bool (*is_base)(const ContentDefinition&);
  const char* message;
};

// Named by the catalog entry, right after the definition's own messages.
constexpr KindBase ENTRY_BASES[] = {
    {Kind::ACTION, is<ActionDefinition>, "Action must extend ActionDefinition: %s"},
    {Kind::CONSUMABLE, is<ConsumableDefinition>, "Consumable must extend ConsumableDefinition: %s"},
};

// Named by the id, after tags and terms. TALENT and STORYLINE need no base.
constexpr KindBase ID_BASES[] = {
    {Kind::CHARACTER, is<CharacterDefinition>, "Character must extend CharacterDefinition: %s"},
    {Kind::EQUIPMENT, is<EquipmentDefinition>, "Equipment must extend EquipmentDefinition: %s"},
    {Kind::ENEMY, is<EnemyDefinition>, "Enemy must extend EnemyDefinition: %s"},
    {Kind::STATUS, is<StatusDefinition>, "Status must extend StatusDefinition: %s"},
    {Kind::EVENT, is<EventDefinition>, "Event must extend EventDefinition: %s"},
    {Kind::REGION, is<RegionDefinition>, "Region must extend RegionDefinition: %s"},
    {Kind::RECIPE, is<RecipeDefinition>, "Recipe must extend RecipeDefinition: %s"},
    {Kind::MERCHANT, is<MerchantDefinition>, "Merchant must extend MerchantDefinition: %s"},
    {Kind::COURTYARD, is<CourtyardDefinition>, "Courtyard must extend CourtyardDefinition: %s"},
};

// Returns the message of the row that the definition breaks, or null. Null covers two cases: the
// class is right, or the kind has no row in this table. An equipment definition therefore passes
// ENTRY_BASES unexamined and is judged by ID_BASES.
template <size_t N>
const char* failed_base(const KindBase (&table)[N], const ContentDefinition& definition) {
  for (const KindBase& row : table)
    if (row.kind == definition.kind && !row.is_base(definition)) return row.message;
  return nullptr;
}

// Stat terms against the standard calculation targets; pool names exactly as
// the target lists them.
void validate_terms(const std::vector<ValueModifier>& terms, const std::string& path, Id id, Messages& out) {
  const CalculationRules& rules = CalculationRules::standard();
  for (const ValueModifier& term : terms) {
    const CalculationProfile* profile = rules.find(term.target);
    if (!profile) {
      out.push_back(wf::printf_format("%s [%s]: unknown attribute %s", path, id.str(), term.target.str()));
      // Without a profile there are no pools to look in, so the rest of this term's checks must be
      // skipped.
      continue;
    }
    if (!std::isfinite(term.amount))
      out.push_back(wf::printf_format("%s [%s]: nonfinite value for %s", path, id.str(), term.target.str()));
    // The pool is compared for INCREASE terms only; a term with another operation may carry any
    // pool without a message.
    if (term.operation == ValueModifier::Operation::INCREASE && !contains(profile->pools, term.pool))
      out.push_back(wf::printf_format("%s [%s]: invalid pool %s for %s", path, id.str(), term.pool.str(),
                                 term.target.str()));
  }
}

// Each tag once, in order: counts are of distinct talents.
template <class F>
void for_each_distinct(const std::vector<Id>& tags, F&& visit) {
  // Looks for the tag only in the part before the current position. When nothing is found there,
  // find returns that position itself, which marks a first occurrence. For a, b, a the third
  // search stops at index 0, so a is visited once. The cost is quadratic, which suits short tag
  // lists.
  for (auto it = tags.begin(); it != tags.end(); ++it)
    if (std::find(tags.begin(), it, *it) == it) visit(*it);
}

bool known_fact(Id kind) {
  return contains(GameFact::kinds(), kind);
}

// Holds the state of one load. Texts are read first, then take is called for each entry, and the
// check methods follow once the set is complete, because they look up ids that may be listed after
// the definition naming them. release empties the candidates, so it comes last.
class CatalogLoad {
 public:
  CatalogLoad(const DefinitionTable& table, const AudioCatalog* sounds) : table_(table), sounds_(sounds) {}

  void read_texts(const Value* paths);
  void take(const std::string& entry);
  void check_references();
  // Hands every description the effects it shows, and reports those it cannot.
  void describe_effects();
  void check_kinds();
  void check_texts();
  void check_complete();
  void check_production();

  Messages& messages() { return messages_; }
  // Strictly more than the cap: a load with exactly the cap's number of messages is still running,
  // and only the closing message carries it over.
  bool stopped() const { return messages_.size() > ContentRegistry::MAX_CATALOG_MESSAGES; }
  std::vector<std::unique_ptr<ContentDefinition>> release() { return std::move(candidates_); }

 private:
  // Past the cap one last message says the load stopped; a huge broken
  // catalog must not take the memory of millions of messages.
  template <class... A>
  void add(const char* format, const A&... args) {
    if (stopped()) return;
    // With a cap of 3, say, three problems are stored as they are, the fourth is replaced by the
    // closing message, and from then on the size is 4 and nothing more is added.
    if (messages_.size() == ContentRegistry::MAX_CATALOG_MESSAGES)
      messages_.push_back(
          wf::printf_format("Too many catalog problems: stopped after %d", ContentRegistry::MAX_CATALOG_MESSAGES));
    else
      messages_.push_back(wf::printf_format(format, args...));
  }
  // The finished messages go through "%s" because they may contain percent signs from content,
  // which must not be read as format directives.
  void add_all(const Messages& messages) {
    for (const std::string& message : messages) add("%s", message);
  }

  // The empty id names no candidate.
  const ContentDefinition* find(Id id) const {
    if (id.empty()) return nullptr;
    auto it = index_.find(id);
    return it == index_.end() ? nullptr : candidates_[it->second].get();
  }
  template <class T>
  const T* find_as(Id id) const {
    return dynamic_cast<const T*>(find(id));
  }
  // A candidate that is not a T. Absent ids were reported as missing references.
  // A field's own rule reports it in its words; the general kind check then
  // leaves that id alone.
  template <class T>
  bool lacks(Id id) {
    const ContentDefinition* found = find(id);
    // True only for a candidate that exists and has the wrong class. A scroll teaching an enemy's
    // id gives true; an unset or absent id gives false, so optional fields can be passed without a
    // test.
    const bool wrong = found && !is<T>(*found);
    if (wrong) reported_.push_back(id);
    return wrong;
  }
  void check_reference_kinds(const ContentDefinition& definition);
  // Throws for an id that was never taken. Each candidate has a path, since take records it before
  // storing the definition, so this is for ids of candidates and not for ids they refer to.
  const std::string& path(Id id) const { return paths_.at(id); }

  void check_character(const CharacterDefinition& character);
  void check_enemy(const EnemyDefinition& enemy);
  void check_region(const RegionDefinition& region);
  void check_merchant(const MerchantDefinition& merchant);
  void check_presentation(const ContentDefinition& definition);
  void check_sounds(const ContentDefinition& definition);

  // Held by reference, so the table must outlive the load.
  const DefinitionTable& table_;
  // May be null; the sound checks are then left out.
  const AudioCatalog* sounds_;
  ContentTexts texts_;
  // Includes the entries that could not be made, so check_complete does not call those missing
  // from the catalog as well.
  std::vector<std::string> entries_;  // as listed
  std::vector<std::unique_ptr<ContentDefinition>> candidates_;  // catalog order
  // Maps an id to its position in candidates_, not to a pointer, which lets take swap the
  // definition in a slot without touching the index.
  std::unordered_map<Id, size_t> index_;
  Paths paths_;
  Messages messages_;
  std::vector<Id> reported_;  // the present definition's ids of the wrong kind, already reported
};

// The catalog's "texts": files or folders of text files, read before any
// definition is made, since definitions bind their texts as they are made.
void CatalogLoad::read_texts(const Value* paths) {
  // The texts are optional: a manifest without them is valid, while any value other than an array
  // is a problem.
  if (paths == nullptr) return;
  if (!paths->is_array()) {
    add("Invalid manifest texts: %s", to_json_text(*paths));
    return;
  }
  // Collected here first because the text reader appends to a plain list; passing the list through
  // add_all afterwards applies the message cap. One bad path does not keep the remaining ones from
  // being read.
  Messages problems;
  for (const Value& path : paths->as_array()) {
    if (path.is_string())
      texts_.read(path.as_string(), problems);
    else
      problems.push_back(wf::printf_format("Invalid manifest texts: %s", to_json_text(path)));
  }
  add_all(problems);
}

// Makes one definition, runs the checks that need nothing but the definition itself, and stores it
// even when those checks fail. The later stages can then still find it, so one faulty definition
// does not also produce missing-reference messages in others.
void CatalogLoad::take(const std::string& entry) {
  entries_.push_back(entry);
  std::unique_ptr<ContentDefinition> made;
  std::string error;
  // Making can fail in two ways, by an exception, whose text goes into the message, or by a null
  // result. Either way nothing is stored, and the load goes on to the next entry.
  if (!guarded([&] { made = table_.make(entry, &texts_); }, error)) {
    add("Cannot instantiate definition: %s (%s)", entry, error);
    return;
  }
  if (!made) {
    add("Cannot instantiate definition: %s", entry);
    return;
  }
  const ContentDefinition& definition = *made;
  const Id id = definition.id;
  const std::string& name = id.str();

  Messages own;
  // When validate throws, own is still empty, so the exception's text becomes the definition's
  // single message.
  if (!guarded([&] { own = definition.validate(); }, error)) own.push_back(error);
  for (const std::string& message : own) add("%s [%s]: %s", entry, name, message);
  // For a repeated id this overwrites the earlier path, in step with the replacement at the end:
  // later messages name the entry whose definition is actually kept.
  paths_[id] = entry;
  if (const char* message = failed_base(ENTRY_BASES, definition)) add(message, entry);
  for (Id tag : definition.tags)
    if (!BuildTags::is_tag(tag)) add("%s [%s]: unknown tag %s", entry, name, tag.str());
  Messages terms;
  std::vector<ValueModifier> declared;
  if (!guarded([&] { declared = definition.declared_terms(); }, error)) terms.push_back(error);
  // validate_terms writes the entry and the id into its own messages, which is why they are added
  // without the prefix used for the others.
  validate_terms(declared, entry, id, terms);
  add_all(terms);
  for (Id fact : definition.listened_facts)
    if (!known_fact(fact)) add("%s [%s]: unknown fact kind %s", entry, name, fact.str());
  if (const char* message = failed_base(ID_BASES, definition)) add(message, name);

  // emplace leaves an existing id alone and reports it through fresh; the size is the position the
  // new definition is about to get. If ids a and b hold slots 0 and 1, a second a yields slot 0,
  // whose definition is replaced, and the list stays two long.
  auto [at, fresh] = index_.emplace(id, candidates_.size());
  if (fresh) {
    candidates_.push_back(std::move(made));
  } else {
    add("Duplicate content ID: %s", name);
    candidates_[at->second] = std::move(made);  // the later one, in the earlier's place
  }
}

// Looks only for ids that no candidate has; whether a present id is of the right kind is left to
// check_kinds. It can run only after the last entry is taken, as definitions may refer to later
// ones.
void CatalogLoad::check_references() {
  for (const auto& candidate : candidates_) {
    const ContentDefinition& definition = *candidate;
    std::vector<Id> ids;
    std::string error;
    if (!guarded([&] { ids = definition.referenced_ids(); }, error)) {
      add("%s [%s]: %s", path(definition.id), definition.id.str(), error);
      continue;
    }
    // Collected per definition, so an id that two definitions lack is reported for both, but only
    // once for each.
    std::vector<Id> missing;  // each once per definition
    for (Id id : ids) {
      // An unset id is no reference; definitions report required ones themselves.
      if (id.empty() || index_.count(id) > 0 || contains(missing, id)) continue;
      missing.push_back(id);
      add("%s [%s]: missing reference %s", path(definition.id), definition.id.str(), id.str());
    }
  }
}

void CatalogLoad::describe_effects() {
  // Works on the candidates in place, before they are committed, so the loop below sees the
  // description text as this call leaves it.
  ContentRegistry::describe_effects(candidates_);
  for (const auto& candidate : candidates_) {
    const ContentDefinition& definition = *candidate;
    // A line that still holds an effect placeholder after the call above was not filled in. If the
    // references it shows all exist, what remains to report is a loop, such as two definitions
    // that each show the other's effects.
    bool unresolved = false;
    for (const std::string& line : definition.description_text)
      for (const TextPlaceholder& placeholder : ContentTexts::placeholders(line))
        unresolved = unresolved || placeholder.effect();
    // An absent one is a missing reference already.
    if (!unresolved ||
        !std::all_of(definition.described_references.begin(), definition.described_references.end(),
                     [this](Id id) { return find(id) != nullptr; }))
      continue;
    std::string named;
    for (Id id : definition.described_references) named += (named.empty() ? "" : ", ") + id.str();
    add("%s [%s]: the effects it shows lead back to its own: %s", path(definition.id), definition.id.str(),
        named);
  }
}

// Runs the rules with their own wording first and the general reference check last. Both use
// reported_ to agree on what has been said, so a new rule belongs before the last call and should
// record the ids it rejects.
void CatalogLoad::check_kinds() {
  for (const auto& candidate : candidates_) {
    const ContentDefinition& definition = *candidate;
    const std::string& name = definition.id.str();
    // Must be emptied for each definition: an id rejected in one would otherwise be passed over
    // silently when the next one misuses it too.
    reported_.clear();
    if (auto* scroll = dynamic_cast<const ScrollDefinition*>(&definition)) {
      if (lacks<ActionDefinition>(scroll->learned_action))
        add("Scroll must teach an action: %s / %s", name, scroll->learned_action.str());
    }
    for (Id entry : definition.journey_entries)
      if (lacks<EventDefinition>(entry)) add("Journey entries must be events: %s / %s", name, entry.str());
    for (Id action : definition.granted_actions)
      if (lacks<ActionDefinition>(action))
        add("Granted content must be an action: %s / %s", name, action.str());
    if (auto* recipe = dynamic_cast<const RecipeDefinition*>(&definition)) {
      // Materials, required talents and the product share one rule, so they are joined into one
      // list. Talents have no base class that lacks could test, so the kind field is compared and
      // the id is recorded by hand.
      std::vector<Id> talents = recipe->materials;
      talents.insert(talents.end(), recipe->required_owned.begin(), recipe->required_owned.end());
      talents.push_back(recipe->product_id);
      for (Id talent : talents) {
        const ContentDefinition* found = find(talent);
        if (found && found->kind != Kind::TALENT) {
          reported_.push_back(talent);
          add("Recipe requires talent definitions: %s / %s", name, talent.str());
        }
      }
    }
    if (auto* character = dynamic_cast<const CharacterDefinition*>(&definition)) check_character(*character);
    if (auto* enemy = dynamic_cast<const EnemyDefinition*>(&definition)) check_enemy(*enemy);
    if (auto* courtyard = dynamic_cast<const CourtyardDefinition*>(&definition)) {
      for (Id enemy : courtyard->enemies)
        if (lacks<EnemyDefinition>(enemy))
          add("Courtyard floor must reference an enemy: %s / %s", name, enemy.str());
    }
    if (auto* region = dynamic_cast<const RegionDefinition*>(&definition)) check_region(*region);
    if (auto* merchant = dynamic_cast<const MerchantDefinition*>(&definition)) check_merchant(*merchant);
    check_presentation(definition);
    if (auto* event = dynamic_cast<const EventDefinition*>(&definition)) {
      // Pages without an enemy or a merchant pass, because lacks returns false for an unset id.
      for (const auto& [node_id, node] : event->nodes) {
        if (lacks<EnemyDefinition>(node->enemy_id)) add("Event preview must reference an enemy: %s", name);
        if (lacks<MerchantDefinition>(node->merchant_id))
          add("Event merchant must be a merchant definition: %s", name);
      }
    }
    // Has to stay last, after the rules above have filled reported_.
    check_reference_kinds(definition);
  }
}

// Every declared reference against the kind it names, each id once per
// definition; a definition whose references cannot be listed was reported.
void CatalogLoad::check_reference_kinds(const ContentDefinition& definition) {
  // Three cases are passed over: an id with no candidate, one of the right kind, and one already
  // reported. If a scroll's learned action is a status, the scroll rule has spoken and the same
  // reference adds nothing here.
  std::vector<TypedReference> declared;
  std::string error;
  if (!guarded([&] { declared = definition.declared_references(); }, error)) return;
  for (const TypedReference& reference : declared) {
    const ContentDefinition* found = find(reference.id);
    if (!found || ContentRegistry::of_kind(*found, reference.kind) || contains(reported_, reference.id))
      continue;
    reported_.push_back(reference.id);
    add("%s [%s]: %s is not a %s", path(definition.id), definition.id.str(), reference.id.str(),
        reference_kind_name(reference.kind));
  }
}

// A complete catalog (the shipped one) lists every registered definition: one
// registered and never listed would be content the game silently lacks.
void CatalogLoad::check_complete() {
  // A sorted copy, for the binary search; entries_ itself keeps the catalog's order. Names are
  // compared as text, so an entry must be spelled just as it is registered to count as listed.
  std::vector<std::string> listed = entries_;
  std::sort(listed.begin(), listed.end());
  for (const std::string& registered : table_.names())
    if (!std::binary_search(listed.begin(), listed.end(), registered))
      add("Registered definition missing from the catalog: %s", registered);
}

// A text names no definition of the catalog: a misspelt or forgotten id.
// Entries under "text." are phrases that content shares (one closing line
// for many events): the content that reads one reports it missing.
void CatalogLoad::check_texts() {
  for (const TextEntry& entry : texts_.entries())
    if (!find(entry.id) && !entry.id.str().starts_with("text."))
      add("%s: text for unknown id %s", ContentTexts::where(entry.file, entry.line), entry.id.str());
}

// The fields tested through lacks may be left unset without a message here; only an id that leads
// to a definition of another class is rejected.
void CatalogLoad::check_character(const CharacterDefinition& character) {
  const std::string& name = character.id.str();
  if (lacks<CourtyardDefinition>(character.courtyard_id))
    add("Character courtyard must reference a courtyard: %s", name);
  // The unbodied action joins the starting actions and the loadout because the same rule and the
  // same message apply to all three.
  std::vector<Id> actions = character.starting_actions;
  actions.insert(actions.end(), character.starting_loadout.begin(), character.starting_loadout.end());
  actions.push_back(character.unbodied_action);
  for (Id action : actions)
    if (lacks<ActionDefinition>(action))
      add("%s [%s]: initial action is not an action: %s", path(character.id), name, action.str());
  if (lacks<RegionDefinition>(character.starting_region))
    add("%s [%s]: starting_region must be a region", path(character.id), name);
  for (const StartingItem& item : character.starting_items)
    if (lacks<ItemDefinition>(item.definition_id)) add("Starting item must be an item definition: %s", name);
}

// Checks the linked forms, walks the chain of phases, and then matches each action's category to
// the list it stands in.
void CatalogLoad::check_enemy(const EnemyDefinition& enemy) {
  const std::string& name = enemy.id.str();
  for (Id form : {enemy.next_phase_id, enemy.encounter_id})
    if (lacks<EnemyDefinition>(form)) add("Enemy form must reference an enemy: %s / %s", name, form.str());

  // An enemy without an encounter id is its own identity. If wolf has none, each later phase must
  // name wolf as its encounter; a phase that does so arrives at the same identity when its own
  // turn comes.
  const Id identity = enemy.encounter_id.empty() ? enemy.id : enemy.encounter_id;
  // Starting with the enemy itself catches a chain that returns to it: for A to B to A the list
  // holds A and B when A comes up again. Without this list the walk would never end on a cycle.
  std::vector<Id> visited = {enemy.id};  // phase chains are a few forms long
  // The walk ends at an unset or absent id, and also at one that is not an enemy, since find_as
  // gives null for each of these.
  for (const EnemyDefinition* phase = find_as<EnemyDefinition>(enemy.next_phase_id); phase;
       phase = find_as<EnemyDefinition>(phase->next_phase_id)) {
    if (contains(visited, phase->id)) {
      add("Enemy phase cycle: %s", name);
      break;
    }
    visited.push_back(phase->id);
    if (phase->encounter_id != identity)
      add("Enemy phase must retain encounter identity: %s / %s", name, phase->id.str());
  }

  // Both lists are walked together, and membership in passive_actions must equal having the
  // AUXILIARY category. An auxiliary action found only among the active ones gives false against
  // true, hence a message; an id in both lists is judged as passive.
  std::vector<Id> actions = enemy.actions;
  actions.insert(actions.end(), enemy.passive_actions.begin(), enemy.passive_actions.end());
  for (Id id : actions) {
    const ContentDefinition* found = find(id);
    if (!found) continue;
    auto* action = dynamic_cast<const ActionDefinition*>(found);
    if (!action) {
      reported_.push_back(id);
      add("Enemy action must be an action definition: %s / %s", name, id.str());
    } else if (contains(enemy.passive_actions, id) !=
               (action->category == ActionDefinition::Category::AUXILIARY)) {
      add("Enemy passive actions must be auxiliary, active actions must not: %s / %s", name, id.str());
    }
  }
}

// The ids handled with find are skipped when no candidate has them; that leaves these messages for
// definitions that exist but do not fit.
void CatalogLoad::check_region(const RegionDefinition& region) {
  const std::string& name = region.id.str();
  for (Id id : region.merchant_event_ids) {
    if (!find(id)) continue;
    // The event must have an entry page, and that page must name a merchant. A definition that is
    // no event, a missing entry page and a page without a merchant all lead to the same message.
    // Whether the named id really is a merchant is tested when the event itself is checked.
    auto* event = find_as<EventDefinition>(id);
    const EventNode* entry = event ? event->find_node(event->entry_node) : nullptr;
    if (!entry || entry->merchant_id.empty()) {
      reported_.push_back(id);
      add("Region merchant pool must reference a merchant entry: %s / %s", name, id.str());
    }
  }
  // An unset id finds nothing, so a region without roadside experience passes. Otherwise the enemy
  // must be of rank WEAK and give more than 0 experience.
  if (find(region.roadside_experience_enemy_id)) {
    auto* enemy = find_as<EnemyDefinition>(region.roadside_experience_enemy_id);
    if (!enemy || enemy->rank != EnemyDefinition::Rank::WEAK || !(enemy->experience_reward() > 0)) {
      reported_.push_back(region.roadside_experience_enemy_id);
      add("Roadside experience must reference a rewarding weak enemy: %s", name);
    }
  }
  if (lacks<EnemyDefinition>(region.boss_id)) add("Region Boss must be an enemy: %s", name);
  for (Id id : region.events) {
    if (!find(id)) continue;
    auto* event = find_as<EventDefinition>(id);
    if (!event) {
      reported_.push_back(id);
      add("Region entries must be events: %s / %s", name, id.str());
      // Without an event there are no location ids to compare with the region's.
      continue;
    }
    for (Id location : event->location_ids)
      if (region.locations.find(location) == region.locations.end())
        add("Event location is outside its region: %s / %s / %s", name, id.str(), location.str());
  }
}

// Treats two groups differently: fixed items and stage stock need a shop_stock above 0, whereas an
// offer only has to name an item.
void CatalogLoad::check_merchant(const MerchantDefinition& merchant) {
  const std::string& name = merchant.id.str();
  // The stock of all stages is added to the fixed items, so an item listed for two stages is
  // examined twice.
  std::vector<Id> stocked = merchant.fixed_items;
  for (const auto& [stage, items] : merchant.stock_items_by_stage)
    stocked.insert(stocked.end(), items.begin(), items.end());
  for (Id id : stocked) {
    if (!find(id)) continue;
    auto* item = find_as<ItemDefinition>(id);
    if (!item || item->shop_stock <= 0) {
      reported_.push_back(id);
      add("Merchant fixed item requires a configured shop listing: %s / %s", name, id.str());
    }
  }
  for (const MerchantOffer& offer : merchant.offers)
    if (lacks<ItemDefinition>(offer.item_id))
      add("Merchant stock must contain items: %s / %s", name, offer.id.str());
}

// What the presentation would stop on in play: sound profiles and narrative
// markup, so a content mistake stops start-up instead of a run.
void CatalogLoad::check_presentation(const ContentDefinition& definition) {
  const std::string& name = definition.id.str();
  if (auto* action = dynamic_cast<const ActionDefinition*>(&definition)) {
    // The key is worked out from the action, not read from sound_profile, so actions that leave
    // that field empty are checked too.
    Id key = PresentationEvents::profile_key(*action);
    if (!PresentationEvents::has_profile(key))
      add("%s [%s]: Unknown action sound profile: %s", path(definition.id), name, key.str());
  }
  // An empty problem means the text can be shown. The page argument is a node id for events and a
  // location id for regions; both appear as "page" in the message.
  auto markup = [&](const std::string& text, Id page) {
    std::string problem = NarrativeMarkup::problem(text);
    if (!problem.empty()) add("%s [%s] page %s: %s", path(definition.id), name, page.str(), problem);
  };
  if (auto* event = dynamic_cast<const EventDefinition*>(&definition))
    for (const auto& [node_id, node] : event->nodes) markup(node->text, node_id);
  if (auto* region = dynamic_cast<const RegionDefinition*>(&definition))
    for (const auto& [location_id, location] : region->locations) markup(location->text, location_id);
  // Sounds are checked only when a catalog was given, so a load without audio still covers the
  // profiles and the markup above.
  if (sounds_) check_sounds(definition);
}

// Every sound the content names, against the audio catalog: one-shots with
// their roles, and the ambience loops of pages and locations.
void CatalogLoad::check_sounds(const ContentDefinition& definition) {
  const std::string& name = definition.id.str();
  // Takes the catalog's answer as it comes: an empty problem adds nothing. An empty page means the
  // sound belongs to the definition as a whole, and the message then leaves the page out.
  auto report = [&](const std::string& problem, Id page) {
    if (problem.empty()) return;
    if (page.empty())
      add("%s [%s]: %s", path(definition.id), name, problem);
    else
      add("%s [%s] page %s: %s", path(definition.id), name, page.str(), problem);
  };
  // An unset cue means no sound and is not looked up; a cue with an unset role still is.
  auto one_shot = [&](Id cue, Id role, Id page = Id()) {
    if (!cue.empty()) report(sounds_->one_shot_problem(cue, role), page);
  };
  auto records = [&](const Array& cues, Id page) {
    for (const Value& cue : cues) {
      // The entries are loosely typed records, so both fields are tested for being strings before
      // they are read as ids. A record without a role has its cue looked up with an empty one.
      const Value& id = entry_or_null(cue, "cue");
      const Value& role = entry_or_null(cue, "role");
      one_shot(id.is_string() ? id.as_id() : Id(), role.is_string() ? role.as_id() : Id(), page);
    }
  };
  auto ambience = [&](Id cue, Id page) {
    if (!cue.empty()) report(sounds_->ambience_problem(cue), page);
  };
  if (auto* consumable = dynamic_cast<const ConsumableDefinition*>(&definition))
    one_shot(consumable->use_sound, consumable->use_sound_role);
  if (auto* enemy = dynamic_cast<const EnemyDefinition*>(&definition)) {
    one_shot(enemy->hit_sound, enemy->hit_sound_role);
    // There is no role field beside this sound, so the empty id is passed; the footstep sounds
    // below are handled the same way.
    one_shot(enemy->death_sound, Id());
  }
  if (auto* event = dynamic_cast<const EventDefinition*>(&definition))
    for (const auto& [node_id, node] : event->nodes) {
      records(node->sounds, node_id);
      ambience(node->ambience_cue, node_id);
    }
  if (auto* region = dynamic_cast<const RegionDefinition*>(&definition)) {
    one_shot(region->footstep_sound, Id());
    for (const auto& [location_id, location] : region->locations) {
      one_shot(location->footstep_sound, Id(), location_id);
      records(location->sound_entries, location_id);
      ambience(location->ambience_cue, location_id);
    }
  }
}

// Needs two passes. The first counts talents and gathers recipe products over the whole catalog
// while checking each recipe; the second compares definitions with those totals. In a single pass
// a tag would be reported as too thin merely because its talents are listed later.
void CatalogLoad::check_production() {
  std::unordered_set<Id> granted;
  std::unordered_set<Id> products;
  std::unordered_map<Id, int64_t> drawable;  // tag -> distinct drawable talents
  int64_t entry_talents = 0;

  for (const auto& candidate : candidates_) {
    const ContentDefinition& definition = *candidate;
    const std::string& name = definition.id.str();
    if (auto* character = dynamic_cast<const CharacterDefinition*>(&definition)) {
      // Talents that a character brings along have a source of their own, so the second pass does
      // not ask for a recipe for them.
      granted.insert(character->opening_talents.begin(), character->opening_talents.end());
      for (Id talent : {character->rival_talent, character->duel_talent})
        if (!talent.empty()) granted.insert(talent);
    }
    if (definition.kind == Kind::TALENT && definition.drawable && definition.quality <= Quality::SSR) {
      // Counted through for_each_distinct, so a talent that lists a tag twice still adds 1 to it.
      for_each_distinct(definition.tags, [&](Id tag) { ++drawable[tag]; });
      if (definition.is_search_source && definition.search_enabled) ++entry_talents;
    }
    auto* recipe = dynamic_cast<const RecipeDefinition*>(&definition);
    if (!recipe) continue;
    products.insert(recipe->product_id);
    const std::string& where = path(definition.id);
    const ContentDefinition* product = find(recipe->product_id);
    if (!product || product->kind != Kind::TALENT) {
      add("%s [%s]: recipe product must be a talent", where, name);
      // Without a talent as product there is no family to compare with, so the remaining recipe
      // checks are skipped; the same holds for a product without tags.
      continue;
    }
    if (product->tags.empty()) {
      add("%s [%s]: recipe product must have a talent tag", where, name);
      continue;
    }
    // The first tag of the product sets the family, so the order of its tags matters. For a
    // product tagged a, b, a material tagged b, a passes because a may stand anywhere in its list,
    // while one tagged only b is reported.
    const Id family = product->tags.front();
    std::vector<Id> materials = recipe->materials;
    materials.insert(materials.end(), recipe->required_owned.begin(), recipe->required_owned.end());
    for (Id id : materials) {
      const ContentDefinition* material = find(id);
      if (!material || material->kind != Kind::TALENT || !contains(material->tags, family))
        add("%s [%s]: material %s must share product tag %s", where, name, id.str(), family.str());
    }
    for (const RecipeRequirement& requirement : recipe->requirements) {
      // Only these two kinds of requirement have their key compared with the family; the others
      // pass whatever their key is.
      bool counts_tags = requirement.kind == RecipeRequirement::Kind::TAG_COUNT ||
                         requirement.kind == RecipeRequirement::Kind::TAG_QUALITY_COUNT;
      if (counts_tags && requirement.key != family)
        add("%s [%s]: tag requirement must use product tag %s", where, name, family.str());
    }
  }

  for (const auto& candidate : candidates_) {
    const ContentDefinition& definition = *candidate;
    const std::string& name = definition.id.str();
    const std::string& where = path(definition.id);
    if (definition.is_search_source) {
      for_each_distinct(definition.tags, [&](Id tag) {
        // A tag that no drawable talent carries has no entry at all, so that is tested before the
        // count is read. Two talents give a message, three are enough, and the search source
        // counts towards its own tag if it is drawable.
        auto it = drawable.find(tag);
        if (it == drawable.end() || it->second < 3)
          add("%s [%s]: tag %s requires 3 distinct drawable talents", where, name, tag.str());
      });
    }
    // Relies on the order of Quality. From UR upwards a talent must be the product of some recipe
    // or be granted by a character.
    if (definition.kind == Kind::TALENT && definition.quality >= Quality::UR &&
        products.count(definition.id) == 0 && granted.count(definition.id) == 0)
      add("%s [%s]: high-quality talent has no recipe", where, name);
    auto* character = dynamic_cast<const CharacterDefinition*>(&definition);
    if (character && character->opening_search && entry_talents < 3)
      add("%s [%s]: opening_search requires 3 distinct R entry talents", where, name);
  }
}

// Shared by the two entry points, so the limit reads the same whether the file or the text handed
// in exceeds it. The single message is the whole result; nothing has been parsed by then.
Messages too_large(const std::string& path) {
  return {wf::printf_format("Catalog too large: %s (over %d bytes)", path, ContentRegistry::MAX_CATALOG_BYTES)};
}

}  // namespace

// Goes by class, so derived classes count as their base's kind, except for talents, which are told
// by the kind field. A value that matches no case falls through to false.
bool ContentRegistry::of_kind(const ContentDefinition& definition, TypedReference::Kind kind) {
  switch (kind) {
    case TypedReference::Kind::STATUS:
      return is<StatusDefinition>(definition);
    case TypedReference::Kind::ACTION:
      return is<ActionDefinition>(definition);
    case TypedReference::Kind::ITEM:
      return is<ItemDefinition>(definition);
    case TypedReference::Kind::TALENT:
      return definition.kind == Kind::TALENT;
    case TypedReference::Kind::ENEMY:
      return is<EnemyDefinition>(definition);
    case TypedReference::Kind::EVENT:
      return is<EventDefinition>(definition);
    case TypedReference::Kind::REGION:
      return is<RegionDefinition>(definition);
    case TypedReference::Kind::MERCHANT:
      return is<MerchantDefinition>(definition);
    case TypedReference::Kind::COURTYARD:
      return is<CourtyardDefinition>(definition);
    case TypedReference::Kind::CHARACTER:
      return is<CharacterDefinition>(definition);
    case TypedReference::Kind::RECIPE:
      return is<RecipeDefinition>(definition);
    case TypedReference::Kind::ANY:
      return true;
  }
  return false;
}

std::vector<std::string> ContentRegistry::load_manifest(const std::string& path, const DefinitionTable& table,
                                                        const std::string& root, const AudioCatalog* sounds) {
  std::string text;
  Err err;
  {
    // The root applies to this read only; load_manifest_text sets it again for its own work.
    ResourceRootScope scope(root);
    err = read_text_file(resource_path(path), text, MAX_CATALOG_BYTES);
  }
  if (err == Err::INVALID_DATA) return too_large(path);
  // Any other read error is turned into an empty text, which the parser rejects and which is then
  // reported without a parser message.
  if (err != Err::OK) text.clear();
  return load_manifest_text(text, path, table, root, sounds);
}

// Runs the stages in order and returns the messages; an empty list means that the definitions were
// committed. Each stage after the entries is skipped once the load has stopped, since its messages
// would be dropped anyway.
std::vector<std::string> ContentRegistry::load_manifest_text(std::string_view text, const std::string& path,
                                                             const DefinitionTable& table,
                                                             const std::string& root,
                                                             const AudioCatalog* sounds) {
  // Kept for the whole load, because text files are read and definitions are made further down.
  ResourceRootScope scope(root);
  // Tested here as well, since a caller may pass a text that never went through load_manifest.
  if (text.size() > MAX_CATALOG_BYTES) return too_large(path);
  JsonResult parsed = parse_json(text);
  // An empty text is an absent or unreadable file: no parser position to give.
  if (parsed.error != Err::OK && !text.empty())
    return {wf::printf_format("Invalid manifest: %s (%s)", path, parsed.message)};
  // Null for a text that failed to parse and for one whose top level is not an object. scripts is
  // then null too, so one return covers both, and beyond it manifest can be used without a test.
  const Dict* manifest =
      parsed.error == Err::OK && parsed.value.is_dict() ? &parsed.value.as_dict() : nullptr;
  const Value* scripts = manifest ? manifest->find("scripts") : nullptr;
  if (!scripts || !scripts->is_array()) return {wf::printf_format("Invalid manifest: %s", path)};

  CatalogLoad load(table, sounds);
  load.read_texts(manifest->find("texts"));
  // Any other value stands for the class path its text names.
  for (const Value& entry : scripts->as_array()) {
    if (load.stopped()) break;
    load.take(entry.is_string() ? entry.as_string() : to_json_text(entry));
  }
  // References are checked before the other stages, which pass over absent ids in silence and
  // count on their having been reported.
  if (!load.stopped()) load.check_references();
  if (!load.stopped()) load.describe_effects();
  if (!load.stopped()) load.check_kinds();
  if (!load.stopped()) load.check_texts();
  // Only a literal true asks for this check; any other value counts as absent.
  const Value* complete = manifest->find("complete");
  if (!load.stopped() && complete && complete->is_bool() && complete->as_bool()) load.check_complete();
  // The production rules run only on a catalog without a single message, so their findings are
  // never mixed with the consequences of earlier problems.
  if (load.messages().empty()) {
    const Value* profile = manifest->find("profile");
    if (profile && profile->is_string() && profile->as_string() == "production") load.check_production();
  }
  // All or nothing: one message from any stage keeps the whole set from being committed. The
  // candidates are moved out here, so no check may follow.
  if (load.messages().empty()) commit(load.release());
  // messages() returns a reference to a member, so without the move the list would be copied.
  return std::move(load.messages());
}

}  // namespace wf
