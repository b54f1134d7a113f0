#include "engine/context_snapshot.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>
#include <tuple>

#include "battle/action_metrics.h"
#include "battle/damage_debt.h"
#include "content/kit/names.h"
#include "engine/experience_rules.h"
#include "engine/game_engine.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/enemy_definition.h"
#include "model/definitions/status_definition.h"
#include "model/records/build_snapshot.h"
#include "model/records/effect_instance.h"
#include "model/values/calculation_rules.h"
#include "platform/check.h"
#include "platform/contains.h"
#include "run/inventory_rules.h"
#include "run/run_controller.h"

namespace wf {
namespace {

using names::ENEMY;
using names::PLAYER;
const Id TRAVEL("travel");
const Id CYCLE_BONUS("advance_cycle_bonus");
const Id CAPACITY("roulette_capacity");
// The keys of an actor's entry, in their places.
const Id STATS("stats"), RATES("rates"), ALIVE("alive"), LEVEL("level"), BEAST("beast"), ACTIONS("actions"),
    PENDING_DAMAGE("pending_damage"), HAS_DEBUFF("has_debuff"), ORIGINAL_LEVEL("original_level"),
    BATTLE_REVIVALS("battle_revivals"), BODY_LEVEL("body_level"), BODY_STATS("body_stats"),
    EQUIPMENT("equipment"), BASE_STATS("base_stats"), STATUS_CATEGORIES("status_categories");
using names::GOLD, names::HP, names::MP;

// The stats of an actor the run does not have.
const Frozen<StatMap> NO_STATS;
// What ActionMetrics' capacity and weight and ExperienceRules' requirement evaluate.
const std::array<Id, 3> LOADOUT_STATS = {Id("action_capacity"), Id("action_weight"), Id("experience_requirement")};
const std::vector<Id> LOADOUT_READS(LOADOUT_STATS.begin(), LOADOUT_STATS.end());

bool travel_talent(const ContentDefinition* definition) {
  return definition && definition->kind == ContentDefinition::Kind::TALENT &&
         contains(definition->tags, TRAVEL);
}

// The categories of the actor's statuses, each once, in the order the
// statuses and their definitions list them.
std::vector<Id> categories_of(const ContentRegistry& registry, const ActorState& actor) {
  std::vector<Id> categories;
  for (const StatusRef& status : actor.effects)
    if (const auto* definition = registry.find_as<StatusDefinition>(status->definition_id))
      for (Id category : definition->categories)
        if (!contains(categories, category)) categories.push_back(category);
  return categories;
}

// Whether list (null for none) is what categories_of() gives for the actor,
// compared as the statuses are walked, with nothing made.
bool lists_categories_of(const std::vector<Id>* list, const ContentRegistry& registry,
                         const ActorState& actor) {
  const size_t size = list ? list->size() : 0;
  size_t matched = 0;
  for (const StatusRef& status : actor.effects) {
    const auto* definition = registry.find_as<StatusDefinition>(status->definition_id);
    if (!definition) continue;
    for (Id category : definition->categories) {
      if (matched < size && (*list)[matched] == category) {
        ++matched;
        continue;
      }
      // Else it must be one listed already.
      if (!list) return false;
      const auto seen = list->begin() + static_cast<ptrdiff_t>(matched);
      if (std::find(list->begin(), seen, category) == seen) return false;
    }
  }
  return matched == size;
}

bool has_debuff(const std::vector<Id>& categories) {
  static const Id DEBUFF("debuff"), PERIODIC_DAMAGE("periodic_damage");
  return contains(categories, DEBUFF) || contains(categories, PERIODIC_DAMAGE);
}

Array category_list(const std::vector<Id>* categories) {
  Array list;
  if (categories) list.assign(categories->begin(), categories->end());
  return list;
}

// A dictionary's keys are distinct and each already holds its interned id:
// the entries are appended as they are, with no search and no interning.
StatMap stat_map(const Dict& values) {
  StatMap map;
  map.reserve(values.size());
  for (const auto& [key, value] : values)
    if (key.is_string() && value.is_number()) map.append(key.as_id(), value.as_real());
  return map;
}

// identical() for two dictionaries: equal keys and strictly identical values
// in the same order. Stat values are reals and nested dictionaries of reals,
// compared here rather than through identical() one call per entry; two reals
// are identical when they are equal.
bool same_values(const Dict& a, const Dict& b) {
  if (a.size() != b.size()) return false;
  for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
    if (!(x->first == y->first)) return false;
    const Value &u = x->second, &v = y->second;
    if (u.is_real() && v.is_real()) {
      if (!(u.as_real() == v.as_real())) return false;
    } else if (u.is_dict() && v.is_dict()) {
      if (!same_values(u.as_dict(), v.as_dict())) return false;
    } else if (!identical(u, v)) {
      return false;
    }
  }
  return true;
}

// Whether ids (null for none) are the definitions of the statuses, in order.
bool same_definitions(const std::vector<Id>* ids, const std::vector<StatusRef>& statuses) {
  if (!ids) return statuses.empty();
  if (ids->size() != statuses.size()) return false;
  for (size_t i = 0; i < statuses.size(); ++i)
    if ((*ids)[i] != statuses[i]->definition_id) return false;
  return true;
}

// The cooldown table an actor's action entries show.
const CountMap& cooldowns_of(const GameState& state, const ActorState& actor) {
  return actor.id == PLAYER ? state.battle.cooldowns : state.battle.enemy_cooldowns;
}

// What an action's entry shows of the wheel: whether the action is on it, and its cooldown.
std::pair<bool, int64_t> wheel_of(const GameState& state, const ActorState& actor,
                                  const ActionDefinition& action, bool rival_duel) {
  const bool on_wheel = actor.id == PLAYER ? contains(state.loadout, action.id)
                                           : rival_duel && (contains(actor.actions, action.id) ||
                                                            contains(actor.passive_actions, action.id));
  return {on_wheel, cooldowns_of(state, actor).get(action.id)};
}

// Every actor's scheduled damage, read in one pass and held in place for the
// few actors a run has.
class DebtTotals {
 public:
  explicit DebtTotals(const GameState& state) {
    const size_t count = state.actors.size();
    if (count > held_.size()) spilled_.resize(count);
    totals_ = spilled_.empty() ? std::span<double>(held_.data(), count) : std::span<double>(spilled_);
    DamageDebt::pending_by_actor(state, totals_);
  }
  DebtTotals(const DebtTotals&) = delete;
  DebtTotals& operator=(const DebtTotals&) = delete;
  double operator[](size_t actor) const { return totals_[actor]; }

 private:
  std::array<double, 4> held_;
  std::vector<double> spilled_;
  std::span<double> totals_;
};

// A handful of statuses snapshot their casters at a time; the bound keeps a
// long battle's cache from growing.
constexpr size_t CASTER_CACHE_SIZE = 16;

const EnemyDefinition* body_of(const ContentRegistry& registry, const ActorState& actor) {
  return actor.body_id.empty() ? nullptr : registry.find_as<EnemyDefinition>(actor.body_id);
}
Value body_level(const EnemyDefinition* body) {
  return body ? body->level : 0;
}
Value body_stats(const EnemyDefinition* body) {
  return body ? body->base_stats.to_record() : Value(Dict());
}

// With the holdings check on, a sheet part's values brought from another's
// must be what the sheet's full reads give.
void verify_sheet(const StatSheet& sheet, const Dict& source_values, const StatMap& stats, const StatMap& rates,
                  const StatMap& originals) {
  WF_CHECK(same_values(source_values, sheet.source_values()), "A kept sheet part's source values moved");
  WF_CHECK(same_bits(stats, *sheet.shared_snapshot()) && same_bits(rates, sheet.base_rates()) &&
               same_bits(originals, sheet.originals()),
           "A sheet part's values were brought up to date wrongly");
  // Read afresh as well, on a copy without its caches, so that reads a build
  // carried over are checked too; a sheet whose persisted values were written
  // since its build reads as that build did until it is reassembled.
  if (!sheet.as_built()) return;
  StatSheet fresh = sheet;
  fresh.clear_caches();
  WF_CHECK(same_values(source_values, fresh.source_values()) && same_bits(stats, *fresh.shared_snapshot()) &&
               same_bits(rates, fresh.base_rates()),
           "A sheet part's values differ from the sheet's read afresh");
}

}  // namespace

Array ContextSnapshot::equipment_of(const ActorPart& part) {
  Array equipment;
  if (part.build)
    for (const BuildSnapshot::EquipmentEntry& item : part.build->equipment)
      equipment.push_back(item.to_record());
  return equipment;
}

// Each big value is made once, straight into the entry.
Value ContextSnapshot::actor_entry(const ContentRegistry& registry, const ActorState& actor,
                                   const ActorPart& part) {
  const SheetValues& values = *part.sheet->values;
  const auto* body = body_of(registry, actor);
  // The scalars take their places here and their values from write_scalars.
  Dict entry;
  entry.reserve(17);
  entry.append(STATS, values.stats->to_record());
  entry.append(RATES, values.rates->to_record());
  for (Id key : {GOLD, HP, MP, ALIVE, LEVEL, BEAST}) entry.append(key, nullptr);
  entry.append(ACTIONS, part.actions->entries.get());
  for (Id key : {PENDING_DAMAGE, HAS_DEBUFF}) entry.append(key, nullptr);
  entry.append(actor.id == ENEMY ? ORIGINAL_LEVEL : BATTLE_REVIVALS, nullptr);
  entry.append(BODY_LEVEL, body_level(body));
  entry.append(BODY_STATS, body_stats(body));
  entry.append(EQUIPMENT, equipment_of(part));
  entry.append(BASE_STATS, values.originals->to_record());
  entry.append(STATUS_CATEGORIES, category_list(part.status_categories.get()));
  write_scalars(entry, part);
  return entry;
}

namespace {

// Whether a slot already holds exactly what the scalar would write, so that
// it is left alone; reals compare by their bits, as identical() does.
bool holds(const Value& slot, double value) {
  return slot.is_real() && same_bits(slot.as_real(), normalize_real(value));
}
bool holds(const Value& slot, bool value) {
  return slot.is_bool() && slot.as_bool() == value;
}
bool holds(const Value& slot, int64_t value) {
  return slot.is_int() && slot.as_int() == value;
}

using wf::same_bits;  // the reals' form, beside the scalars' below
bool same_bits(bool a, bool b) {
  return a == b;
}
bool same_bits(int64_t a, int64_t b) {
  return a == b;
}

// The value at a place of an entry that actor_entry made, else by its key.
Value& slot_at(Dict& entry, size_t place, Id key) {
  if (place < entry.size()) {
    auto& [held, slot] = *(entry.begin() + static_cast<ptrdiff_t>(place));
    if (held == Key(key)) return slot;
  }
  return entry[key];
}

// Whether two builds give the same equipment records: a rebuild makes a new
// build even when its equipment is what it was.
bool same_equipment(const BuildSnapshot* a, const BuildSnapshot* b) {
  if (a == b) return true;
  if (!a || !b || a->equipment.size() != b->equipment.size()) return false;
  for (size_t i = 0; i < a->equipment.size(); ++i) {
    const BuildSnapshot::EquipmentEntry &x = a->equipment[i], &y = b->equipment[i];
    if (x.uid != y.uid || x.id != y.id || x.category != y.category || x.equipped != y.equipped ||
        !same_bits(x.enhancement, y.enhancement))
      return false;
  }
  return true;
}

}  // namespace

// Every entry comes from actor_entry, so each scalar sits at its place there;
// a key found elsewhere is set by lookup. Most scalars stay as they were: an
// entry that holds exactly old's scalars needs a look only at those that
// differ from old.
void ContextSnapshot::write_scalars(Dict& entry, const ActorPart& part, const Scalars* written) {
  auto put = [&entry, &part, written](size_t place, Id key, auto field) {
    const auto value = part.*field;
    if (written && same_bits(written->*field, value)) return;
    Value& slot = slot_at(entry, place, key);
    if (!holds(slot, value)) slot = value;
  };
  put(2, GOLD, &ActorPart::gold);
  put(3, HP, &ActorPart::hp);
  put(4, MP, &ActorPart::mp);
  put(5, ALIVE, &ActorPart::alive);
  put(6, LEVEL, &ActorPart::level);
  put(7, BEAST, &ActorPart::beast);
  put(9, PENDING_DAMAGE, &ActorPart::pending_damage);
  put(10, HAS_DEBUFF, &ActorPart::has_debuff);
  if (part.id == ENEMY)
    put(11, ORIGINAL_LEVEL, &ActorPart::original_level);
  else
    put(11, BATTLE_REVIVALS, &ActorPart::battle_revivals);
}

void ContextSnapshot::write_categories(Dict& entry, const ActorPart& part) {
  constexpr size_t PLACE = 16;
  slot_at(entry, PLACE, STATUS_CATEGORIES) = category_list(part.status_categories.get());
}

namespace {

// Brings a record made from was to what now gives: in place, value by value,
// where both maps hold the same ids in the same order, else made again.
void patch_record(Value& record, const StatMap& was, const StatMap& now) {
  if (&was == &now) return;
  const std::vector<StatMap::Entry>&x = was.entries(), &y = now.entries();
  if (x.size() == y.size() && record.is_dict() && record.as_dict().size() == y.size()) {
    auto slot = record.as_dict().begin();
    size_t i = 0;
    for (; i < y.size() && x[i].first == y[i].first; ++i, ++slot)
      if (!same_bits(x[i].second, y[i].second)) slot->second = y[i].second;
    if (i == y.size()) return;
  }
  record = now.to_record();
}

using Moves = std::vector<std::pair<uint32_t, double>>;

// kept with the values at the moved positions replaced.
Frozen<StatMap> moved(const Frozen<StatMap>& kept, const Moves& moves) {
  if (moves.empty()) return kept;
  StatMap map = kept.get();
  for (const auto& [position, value] : moves) map.value_at(position) = value;
  return Frozen<StatMap>(std::move(map));
}

// A record made from was, where now is was with the moves made: rewritten
// at the moved places alone.
void patch_moved(Value& record, const StatMap& was, const StatMap& now, const Moves& moves) {
  if (&was == &now) return;
  if (!record.is_dict() || record.as_dict().size() != now.size()) {
    record = now.to_record();
    return;
  }
  Dict& values = record.as_dict();
  for (const auto& [position, value] : moves) {
    auto& [key, slot] = *(values.begin() + static_cast<ptrdiff_t>(position));
    if (!(key == Key(now.entries()[position].first))) {
      record = now.to_record();
      return;
    }
    slot = value;
  }
}

}  // namespace

void ContextSnapshot::patch_values(Dict& entry, const SheetValues& was, const SheetValues& now) {
  if (now.patched_from == was.serial.value()) {
    patch_moved(slot_at(entry, 0, STATS), *was.stats, *now.stats, now.moves.stats);
    patch_moved(slot_at(entry, 1, RATES), *was.rates, *now.rates, now.moves.rates);
  } else {
    patch_record(slot_at(entry, 0, STATS), *was.stats, *now.stats);
    patch_record(slot_at(entry, 1, RATES), *was.rates, *now.rates);
  }
  patch_record(slot_at(entry, 15, BASE_STATS), *was.originals, *now.originals);
}

bool ContextSnapshot::ActorPart::same_shape(const ActorPart& other) const {
  return id == other.id && sheet->values == other.sheet->values && actions == other.actions &&
         same_equipment(build.get(), other.build.get()) && body_id == other.body_id;
}

bool ContextSnapshot::Scalars::same_scalar_bits(const Scalars& other) const {
  return same_bits(gold, other.gold) && same_bits(hp, other.hp) && same_bits(mp, other.mp) &&
         alive == other.alive && level == other.level && beast == other.beast &&
         same_bits(pending_damage, other.pending_damage) && has_debuff == other.has_debuff &&
         original_level == other.original_level && battle_revivals == other.battle_revivals;
}

bool ContextSnapshot::Scalars::same_scalars(const Scalars& other) const {
  return gold == other.gold && hp == other.hp && mp == other.mp && alive == other.alive &&
         level == other.level && beast == other.beast && pending_damage == other.pending_damage &&
         has_debuff == other.has_debuff && original_level == other.original_level &&
         battle_revivals == other.battle_revivals;
}

void ContextSnapshot::ActorPart::read(const GameEngine& engine, const ActorState& actor, double pending,
                                      const ActorPart* old) {
  const ContentRegistry& registry = engine.registry;
  const BuildSnapshot* now = engine.find_build(actor.id);
  if (build.get() != now) build = engine.build(actor.id);
  gold = actor.gold;
  hp = actor.hp;
  mp = actor.mp;
  alive = actor.alive;
  level = build ? build->level : 1;
  beast = actor.id == PLAYER && RunController::beast(engine);
  pending_damage = pending;
  // The registry an engine runs on never changes: the same definitions give the same answers.
  categories_changed = false;
  if (old && same_definitions(old->status_definitions.get(), actor.effects)) {
    if (old != this) {
      status_definitions = old->status_definitions;
      status_categories = old->status_categories;
      has_debuff = old->has_debuff;
    }
  } else if (!actor.effects.empty()) {
    auto ids = std::make_shared<std::vector<Id>>();
    ids->reserve(actor.effects.size());
    for (const StatusRef& status : actor.effects) ids->push_back(status->definition_id);
    status_definitions = std::move(ids);
    std::vector<Id> categories = categories_of(registry, actor);
    const std::vector<Id>* was = old ? old->status_categories.get() : nullptr;
    categories_changed = !old || (was ? *was != categories : !categories.empty());
    has_debuff = wf::has_debuff(categories);
    // Unchanged categories keep the list the entry was made from.
    if (categories_changed)
      status_categories = std::make_shared<const std::vector<Id>>(std::move(categories));
    else if (old != this)
      status_categories = old->status_categories;
  } else {
    categories_changed = !old || (old->status_categories && !old->status_categories->empty());
    status_definitions.reset();
    status_categories.reset();
    has_debuff = false;
  }
  if (actor.id == ENEMY) {
    if (old && old->definition_id == actor.definition_id) {
      original_level = old->original_level;
    } else {
      const auto* enemy = registry.find_as<EnemyDefinition>(actor.definition_id);
      original_level = enemy ? enemy->level : 0;
    }
  } else {
    battle_revivals = engine.state.battle.player_revivals;
  }
  definition_id = actor.definition_id;
  body_id = actor.body_id;
}

bool ContextSnapshot::ActorPart::reads_as(const GameEngine& engine, const ActorState& actor,
                                          double pending) const {
  if (gold != actor.gold || hp != actor.hp || mp != actor.mp || alive != actor.alive ||
      pending_damage != pending || body_id != actor.body_id)
    return false;
  const BuildSnapshot* now = engine.find_build(actor.id);
  if ((now ? now->level : 1) != level || !same_equipment(now, build.get())) return false;
  if (beast != (actor.id == PLAYER && RunController::beast(engine))) return false;
  // As read() takes them: kept for the same status definitions, else read
  // again; has_debuff follows from the categories.
  if (!same_definitions(status_definitions.get(), actor.effects) &&
      !lists_categories_of(status_categories.get(), engine.registry, actor))
    return false;
  if (actor.id == ENEMY) {
    if (battle_revivals != 0) return false;
    if (definition_id == actor.definition_id) return true;
    const auto* enemy = engine.registry.find_as<EnemyDefinition>(actor.definition_id);
    return original_level == (enemy ? enemy->level : 0);
  }
  return original_level == 0 && battle_revivals == engine.state.battle.player_revivals;
}

bool ContextSnapshot::ActorPart::stands(const GameEngine& engine, const ActorState& actor, double pending,
                                        const std::vector<const ActionDefinition*>& actions,
                                        bool rival_duel) const {
  // The vitals first: they move most often. As read() takes them, bit for bit.
  // The very build and status definitions give the level, equipment and
  // categories they gave; the actor's definition gives the enemy's level.
  if (!same_bits(hp, actor.hp) || !same_bits(mp, actor.mp) || !same_bits(gold, actor.gold) ||
      !same_bits(pending_damage, pending) || alive != actor.alive || body_id != actor.body_id ||
      definition_id != actor.definition_id || build.get() != engine.find_build(actor.id) ||
      !same_definitions(status_definitions.get(), actor.effects) || !sheet->matches(actor.stats) ||
      !this->actions->matches(engine.state, actor, actions, rival_duel))
    return false;
  if (actor.id == ENEMY) return true;
  return battle_revivals == engine.state.battle.player_revivals &&
         beast == (actor.id == PLAYER && RunController::beast(engine));
}

bool ContextSnapshot::SheetPart::matches(const StatSheet& sheet) const {
  return serial == sheet.serial.value() && generation == sheet.generation() && base == sheet.base &&
         permanent == sheet.permanent;
}

bool ContextSnapshot::InstancePart::matches(const GameEngine& engine, std::optional<InstancePart>* read) const {
  const GameState& state = engine.state;
  if (actions.size() != state.actors.size()) return false;
  const bool same_number = holdings == state.holdings_number();
  for (size_t i = 0; i < actions.size(); ++i)
    if (actions[i].first != state.actors[i]->id) return false;
  if (same_number) {
    WF_CHECK(!GameState::verify_holdings || same_reads(read_instances(engine, true)),
             "The instances changed under an unchanged holdings number");
    return true;
  }
  InstancePart now = read_instances(engine);
  const bool same = same_reads(now);
  if (same) holdings = now.holdings;
  if (read) read->emplace(std::move(now));
  return same;
}

// Uids differ mostly in their last characters: those pick the bit.
uint64_t ContextSnapshot::InstancePart::filter_bit(const std::string& uid) {
  uint64_t word = 0;
  const size_t taken = std::min(uid.size(), sizeof word);
  std::memcpy(&word, uid.data() + (uid.size() - taken), taken);
  word ^= uid.size();
  return uint64_t{1} << ((word * 0x9E3779B97F4A7C15ULL) >> 58);
}

bool ContextSnapshot::InstancePart::travel_talent(const std::string& uid) const {
  const bool filtered = (travel_filter & filter_bit(uid)) != 0 && contains(travel_talent_uids, uid);
  WF_CHECK(!GameState::verify_holdings || filtered == contains(travel_talent_uids, uid),
           "The travel talents' filter passed over one of them");
  return filtered;
}

ContextSnapshot::ActionPart::WheelInputs ContextSnapshot::ActionPart::WheelInputs::of(const GameState& state,
                                                                                    const ActorState& actor,
                                                                                    bool rival_duel) {
  WheelInputs inputs;
  inputs.rival_duel = rival_duel;
  if (actor.id == PLAYER) {
    inputs.loadout = state.loadout;
  } else if (rival_duel) {
    inputs.actions = actor.actions;
    inputs.passive_actions = actor.passive_actions;
  }
  inputs.cooldowns = cooldowns_of(state, actor);
  return inputs;
}

bool ContextSnapshot::ActionPart::WheelInputs::hold(const GameState& state, const ActorState& actor,
                                                    bool rival_duel) const {
  if (this->rival_duel != rival_duel || cooldowns != cooldowns_of(state, actor)) return false;
  if (actor.id == PLAYER) return loadout == state.loadout;
  return !rival_duel || (actions == actor.actions && passive_actions == actor.passive_actions);
}

bool ContextSnapshot::ActionPart::keys_hold(const GameState& state, const ActorState& actor,
                                            bool rival_duel) const {
  for (size_t i = 0; i < definitions.size(); ++i)
    if (key[i] != wheel_of(state, actor, *definitions[i], rival_duel)) return false;
  return true;
}

bool ContextSnapshot::ActionPart::matches(const GameState& state, const ActorState& actor,
                                          const std::vector<const ActionDefinition*>& actions,
                                          bool rival_duel) const {
  if (definitions != actions) return false;
  if (wheel.hold(state, actor, rival_duel)) {
    WF_CHECK(!GameState::verify_holdings || keys_hold(state, actor, rival_duel),
             "An action entry's wheel moved under unchanged wheel inputs");
    return true;
  }
  if (!keys_hold(state, actor, rival_duel)) return false;
  wheel = WheelInputs::of(state, actor, rival_duel);
  return true;
}

// Of the player's build, ActionMetrics reads the body actions and the
// unbodied action alone: LoadoutPart keys on those.
std::pair<double, double> ContextSnapshot::loadout_measures(const GameEngine& engine) {
  double capacity = 0, weight = 0;
  for (Id id : engine.state.loadout) {
    const auto* action = engine.registry.find_as<ActionDefinition>(id);
    if (!action) continue;
    capacity += static_cast<double>(ActionMetrics::capacity(engine, *action));
    if (action->category == ActionDefinition::Category::ATTACK)
      weight += ActionMetrics::weight(engine, *action);
  }
  return {capacity, weight};
}

bool ContextSnapshot::LoadoutPart::matches(const GameEngine& engine,
                                           const std::shared_ptr<const SheetPart>& player_sheet) const {
  const GameState& state = engine.state;
  if (loadout != state.loadout || level != state.level) return false;
  if (sheet != player_sheet) {
    const StatSheet& stats = state.player().stats;
    std::array<double, 3> now{};
    const auto same_scale = [](double a, double b) { return same_bits(a, b); };
    if (!stats.same_reads(reads) && !(bases_alone && read_bases_alone(stats, now) &&
                                      std::equal(now.begin(), now.end(), scales.begin(), same_scale)))
      return false;
    sheet = player_sheet;
  }
  const BuildSnapshot* now = engine.find_build(PLAYER);
  if (now == build.get()) return true;
  return now ? now->body_actions == body_actions && now->unbodied_action == unbodied_action
             : body_actions.empty() && unbodied_action.empty();
}

bool ContextSnapshot::LoadoutPart::same_measures(const LoadoutPart& other) const {
  return same_bits(capacity, other.capacity) && same_bits(weight, other.weight) &&
         same_bits(requirement, other.requirement);
}

bool ContextSnapshot::LoadoutPart::read_bases_alone(const StatSheet& sheet, std::array<double, 3>& scales) {
  static_assert(std::tuple_size_v<decltype(LOADOUT_STATS)> == std::tuple_size_v<std::array<double, 3>>);
  for (size_t i = 0; i < LOADOUT_STATS.size(); ++i) {
    if (!sheet.reads_base_alone(LOADOUT_STATS[i])) return false;
    scales[i] = sheet.scale_of(LOADOUT_STATS[i]);
  }
  return true;
}

std::shared_ptr<const ContextSnapshot::LoadoutPart> ContextSnapshot::make_loadout(
    const GameEngine& engine, const std::shared_ptr<const SheetPart>& player_sheet) {
  const GameState& state = engine.state;
  auto part = std::make_shared<LoadoutPart>();
  part->loadout = state.loadout;
  part->level = state.level;
  part->reads = state.player().stats.read_key(LOADOUT_READS);
  part->bases_alone = LoadoutPart::read_bases_alone(state.player().stats, part->scales);
  part->sheet = player_sheet;
  part->build = engine.build(PLAYER);
  if (part->build) {
    part->body_actions = part->build->body_actions;
    part->unbodied_action = part->build->unbodied_action;
  }
  std::tie(part->capacity, part->weight) = loadout_measures(engine);
  part->requirement = ExperienceRules::next_level_requirement(engine);
  return part;
}

void ContextSnapshot::take(const GameEngine& engine, std::shared_ptr<const ContextSnapshot>& latest) {
  take_kept(engine, latest);
  if (GameState::verify_holdings) latest->verify_fresh(engine);
}

void ContextSnapshot::take_kept(const GameEngine& engine, std::shared_ptr<const ContextSnapshot>& latest) {
  // A snapshot that nobody else holds can change unseen: it is brought up to
  // date where it stands when its actors are the run's, which costs what
  // changed and leaves it as it is when nothing did; else the new snapshot
  // moves its actor entries instead of copying them. The const_cast is sound,
  // every snapshot being made non-const by this function.
  ContextSnapshot* donor = nullptr;
  if (latest && latest.use_count() == 1 && latest->actor_entries_.sole())
    donor = const_cast<ContextSnapshot*>(latest.get());
  if (donor && donor->holds_entries_of(engine.state)) {
    donor->refresh(engine);
    return;
  }
  if (latest && latest->current(engine)) {
    computed_.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  std::shared_ptr<const ContextSnapshot> fresh(new ContextSnapshot(engine, latest.get(), donor));
  if (!fresh->reused_all_) latest = std::move(fresh);
}

void ContextSnapshot::read_battle(const GameEngine& engine) {
  const GameState& state = engine.state;
  const BattleState& battle = state.battle;
  battle_active_ = battle.is_active();
  battle_round_ = battle.round_number;
  boss_ = battle.is_stage_boss;
  previous_spin_idle_ = battle.previous_spin_idle;
  rival_duel_ = battle.encounter.rival_duel;
  rival_previous_spin_idle_ = battle.rival_previous_spin_idle;
  completed_steps_ = state.completed_steps;
  clears_ = state.journey.clears();
}

int64_t ContextSnapshot::free_slots(const GameEngine& engine) const {
  const ActorPart* player = find(PLAYER);
  return player ? InventoryRules::free_slots(engine, player->sheet->inventory_slots)
                : InventoryRules::free_slots(engine);
}

int64_t ContextSnapshot::kept_free_slots(const GameEngine& engine, const ContextSnapshot* previous,
                                         const ActorPart* player) {
  const auto count = [&] {
    return player ? InventoryRules::free_slots(engine, player->sheet->inventory_slots)
                  : InventoryRules::free_slots(engine);
  };
  // The count reads the holdings and the player's sheet alone; an unchanged
  // part reads as the sheet did then. Without items there is nothing to count.
  if (!player || engine.state.item_order.empty()) return count();
  const uint64_t holdings = engine.state.holdings_number();
  if (previous && previous->slots_sheet_ == player->sheet && previous->slots_holdings_ == holdings) {
    const int64_t kept = previous->free_inventory_slots_;
    WF_CHECK(!GameState::verify_holdings || kept == count(),
             "The free inventory slots moved under an unchanged sheet part and holdings");
    if (previous != this) {
      slots_sheet_ = previous->slots_sheet_;
      slots_holdings_ = holdings;
    }
    return kept;
  }
  slots_sheet_ = player->sheet;
  slots_holdings_ = holdings;
  return count();
}

// Owned actions and travel talents decide the action lists and the travel talents.
ContextSnapshot::InstancePart ContextSnapshot::read_instances(const GameEngine& engine, bool walked) {
  const GameState& state = engine.state;
  const ContentRegistry& registry = engine.registry;
  InstancePart part;
  part.holdings = state.holdings_number();
  for (const auto& actor : state.actors) part.actions.push_back({actor->id, {}});
  auto take = [&registry, &part](const ContentInstance& instance) {
    if (instance.location != ContentInstance::Location::OWNED) return;
    const ContentDefinition* definition = registry.find(instance.definition_id);
    if (travel_talent(definition)) part.add_travel_talent(instance.uid);
    if (!definition || definition->kind != ContentDefinition::Kind::ACTION) return;
    const auto* action = dynamic_cast<const ActionDefinition*>(definition);
    for (auto& [owner, actions] : part.actions)
      if (action && owner == instance.owner_id) actions.push_back(action);
  };
  // A walk of a few instances beats reading the groups.
  constexpr size_t GROUPED_FROM = 24;
  std::vector<const ContentInstance*> kept;
  const auto read = [&registry](Id id) {
    const ContentDefinition* definition = registry.find(id);
    return travel_talent(definition) || (definition && definition->kind == ContentDefinition::Kind::ACTION);
  };
  if (!walked && state.instances.size() >= GROUPED_FROM && state.owned_where(read, kept)) {
    for (const ContentInstance* instance : kept) take(*instance);
  } else {
    for (const InstanceRef& instance : state.instances) take(*instance);
  }
  return part;
}

std::shared_ptr<const ContextSnapshot::InstancePart> ContextSnapshot::made_instances(
    const GameEngine& engine, std::optional<InstancePart>& read) {
  return std::make_shared<const InstancePart>(read ? std::move(*read) : read_instances(engine));
}

void ContextSnapshot::SheetValues::read_measures() {
  cycle_bonus = stats->get(CYCLE_BONUS);
  capacity = stats->get(CAPACITY);
}

std::shared_ptr<const ContextSnapshot::SheetValues> ContextSnapshot::advanced_values(const StatSheet& sheet,
                                                                                    const SheetPart& old) {
  const SheetValues& kept = *old.values;
  StatSheet::ReadMoves moves;
  if (!old.finished || old.serial != sheet.serial.value() ||
      !sheet.advance_reads(old.generation, kept.stats.get(), kept.rates.get(), moves))
    return nullptr;
  // The originals read the persisted values alone.
  const bool base_kept = same_bits(old.base, sheet.base);
  const bool originals_kept = base_kept && same_bits(old.permanent, sheet.permanent);
  if (moves.stats.empty() && moves.rates.empty() && originals_kept) return old.values;
  auto values = std::make_shared<SheetValues>();
  values->stats = moved(kept.stats, moves.stats);
  values->rates = moved(kept.rates, moves.rates);
  values->originals = originals_kept ? kept.originals
                     : base_kept      ? sheet.grown_originals(kept.originals, old.permanent)
                                      : Frozen<StatMap>(sheet.originals());
  // The measures move only where the moves write them; the maps are in
  // target order, each stat once.
  values->cycle_bonus = kept.cycle_bonus;
  values->capacity = kept.capacity;
  const std::vector<StatMap::Entry>& entries = values->stats->entries();
  for (const auto& [position, value] : moves.stats) {
    const Id stat = entries[position].first;
    if (stat == CYCLE_BONUS)
      values->cycle_bonus = value;
    else if (stat == CAPACITY)
      values->capacity = value;
  }
  WF_CHECK(!GameState::verify_holdings || (same_bits(values->cycle_bonus, values->stats->get(CYCLE_BONUS)) &&
                                           same_bits(values->capacity, values->stats->get(CAPACITY))),
           "A sheet part's measures were brought up to date wrongly");
  values->patched_from = kept.serial.value();
  values->moves = std::move(moves);
  return values;
}

std::shared_ptr<const ContextSnapshot::SheetPart> ContextSnapshot::make_sheet(const StatSheet& sheet,
                                                                              const SheetPart* old, bool checked) {
  auto key = std::make_shared<SheetPart>();
  key->serial = sheet.serial.value();
  key->generation = sheet.generation();
  key->finished = sheet.at_finished_build();
  key->base = sheet.base;
  key->permanent = sheet.permanent;
  key->inventory_slots = InventoryRules::slots(sheet);
  // The sheet's kept values are compared in place and copied only when they differ from old's.
  if (!old) {
    key->source_values = sheet.shared_source_values();
  } else if (const Frozen<Dict>* moved_sources = sheet.source_values_unless(old->source_values)) {
    key->source_values = *moved_sources;
  } else {
    key->source_values = old->source_values;
  }
  std::shared_ptr<const SheetValues> advanced = old ? advanced_values(sheet, *old) : nullptr;
  if (advanced) {
    key->values = std::move(advanced);
  } else {
    const std::shared_ptr<const StatMap> stats = sheet.shared_snapshot();
    StatMap rates = sheet.base_rates(), originals = sheet.originals();
    const SheetValues* kept = old ? old->values.get() : nullptr;
    if (kept && same_bits(kept->stats.get(), *stats) && same_bits(kept->rates.get(), rates) &&
        same_bits(kept->originals.get(), originals)) {
      key->values = old->values;
    } else {
      auto values = std::make_shared<SheetValues>();
      values->stats = Frozen<StatMap>(*stats);
      values->rates = Frozen<StatMap>(std::move(rates));
      values->originals = Frozen<StatMap>(std::move(originals));
      values->read_measures();
      key->values = std::move(values);
    }
  }
  if (GameState::verify_holdings && checked) {
    const SheetValues& values = *key->values;
    verify_sheet(sheet, key->source_values.get(), values.stats.get(), values.rates.get(), values.originals.get());
  }
  return key;
}

std::shared_ptr<const ContextSnapshot::ActionPart> ContextSnapshot::make_actions(
    const GameState& state, const ActorState& actor, const std::vector<const ActionDefinition*>& actions,
    bool rival_duel, const ActionPart* old) {
  static const Id ID("id"), NAME("name"), CATEGORY("category"), NORMAL_ATTACK("normal_attack"),
      ON_WHEEL("on_wheel"), COOLDOWN("cooldown");
  std::vector<std::pair<bool, int64_t>> wheel;
  wheel.reserve(actions.size());
  for (const ActionDefinition* action : actions) wheel.push_back(wheel_of(state, actor, *action, rival_duel));
  auto entries = std::make_shared<ActionPart>();
  entries->definitions = actions;
  Array list;
  list.reserve(actions.size());
  Dict cooldowns;
  for (size_t i = 0; i < actions.size(); ++i) {
    const ActionDefinition& action = *actions[i];
    // An action's entry is made of its definition and wheel alone: one that
    // old holds for the same is shared, the others are made shared.
    const Value* kept = nullptr;
    for (size_t j = 0; old && !kept && j < old->definitions.size(); ++j)
      if (old->definitions[j] == actions[i] && old->key[j] == wheel[i]) kept = &old->entries.get()[j];
    if (kept) {
      list.push_back(*kept);
    } else {
      Value entry = Dict{{ID, action.id},
                         {NAME, action.display_name},
                         {CATEGORY, ActionDefinition::category_name(action.category)},
                         {NORMAL_ATTACK, action.normal_attack},
                         {ON_WHEEL, wheel[i].first},
                         {COOLDOWN, wheel[i].second}};
      entry.share();
      list.push_back(std::move(entry));
    }
    cooldowns.set(action.id, wheel[i].second);
    if (action.normal_attack && entries->normal_attack_id.empty()) entries->normal_attack_id = action.id;
  }
  entries->key = std::move(wheel);
  entries->wheel = ActionPart::WheelInputs::of(state, actor, rival_duel);
  entries->entries = Frozen<Array>(std::move(list));
  entries->cooldowns = Frozen<Dict>(std::move(cooldowns));
  return entries;
}

ContextSnapshot::ContextSnapshot(const GameEngine& engine, const ContextSnapshot* previous,
                                 ContextSnapshot* donor, bool checked_sheets) {
  const GameState& state = engine.state;
  const ContentRegistry& registry = engine.registry;
  bool same = previous != nullptr;
  // A sheet part made anew holds new keys (and maybe new source values) even
  // when it keeps the previous maps, so previous cannot stand for this snapshot.
  bool fresh_sheet = false;
  computed_.fetch_add(1, std::memory_order_relaxed);
  if (previous && previous->caster_cache_) caster_cache_ = previous->caster_cache_;

  read_battle(engine);
  std::optional<InstancePart> read;
  if (previous && previous->instances_->matches(engine, &read)) {
    instances_ = previous->instances_;
  } else {
    same = false;
    instances_ = made_instances(engine, read);
  }

  const DebtTotals pending(state);
  actors_.reserve(state.actors.size());
  for (size_t index = 0; index < state.actors.size(); ++index) {
    const ActorState& actor = *state.actors[index];
    const ActorPart* old = previous ? previous->find(actor.id) : nullptr;
    ActorPart part;
    part.id = actor.id;

    if (old && old->sheet->matches(actor.stats)) {
      part.sheet = old->sheet;
    } else {
      fresh_sheet = true;
      part.sheet = make_sheet(actor.stats, old ? old->sheet.get() : nullptr, checked_sheets);
    }
    const std::vector<const ActionDefinition*>& actions = instances_->actions[index].second;
    // The same actions in the same places make the same entries, whatever else changed in the instances.
    if (old && old->actions->matches(state, actor, actions, rival_duel_))
      part.actions = old->actions;
    else
      part.actions = make_actions(state, actor, actions, rival_duel_, old ? old->actions.get() : nullptr);

    part.read(engine, actor, pending[index], old);
    part.values_kept = old && part.sheet->values == old->sheet->values;
    part.shape_kept = old && part.same_shape(*old);
    part.entry_reused = part.shape_kept && part.same_scalars(*old) && !part.categories_changed;
    // An entry not reused is written below from this part.
    part.exact_scalars = !part.entry_reused || (old->exact_scalars && part.same_scalar_bits(*old));
    if (!part.entry_reused) same = false;
    actors_.push_back(std::move(part));
  }

  // The entries go into one dictionary that every context shares; an actor
  // whose entry is unchanged keeps the one the previous snapshot made.
  bool same_actors = same && previous->actors_.size() == actors_.size();
  for (size_t i = 0; same_actors && i < actors_.size(); ++i)
    same_actors = previous->actors_[i].id == actors_[i].id;
  if (same_actors) {
    actor_entries_ = previous->actor_entries_;
  } else {
    same = false;
    // A donor whose actors are the run's, in place, was brought up to date by
    // take() instead: here its entries are only moved from, one by one. An
    // entry whose sheet, actions, build and body are unchanged is the previous
    // one with its scalars written anew.
    Dict* donated = donor ? &donor->actor_entries_.sole_value() : nullptr;
    Dict entries;
    entries.reserve(actors_.size());
    for (size_t index = 0; index < actors_.size(); ++index) {
      const ActorPart& part = actors_[index];
      const ActorPart* old = previous ? previous->find(part.id) : nullptr;
      const Value* prior = old ? previous->actor_entries_->find(part.id) : nullptr;
      Value* taken = prior && donated ? donated->find(part.id) : nullptr;
      if (!prior || (donated && !taken)) {
        entries.append(part.id, actor_entry(registry, *state.actors[index], part));
        continue;
      }
      Value entry = taken ? std::move(*taken) : *prior;
      const EntryKept kept{part.values_kept ? nullptr : old->sheet->values.get(), part.actions == old->actions,
                           same_equipment(part.build.get(), old->build.get()), part.body_id == old->body_id};
      patch_entry(entry, registry, *state.actors[index], part, old->exact_scalars ? old : nullptr, kept);
      entries.append(part.id, std::move(entry));
    }
    actor_entries_ = Frozen<Dict>(std::move(entries));
  }

  if (!read_rest(engine, previous)) same = false;
  reused_all_ = same && !fresh_sheet && same_run(*previous);
}

void ContextSnapshot::patch_entry(Value& entry, const ContentRegistry& registry, const ActorState& actor,
                                  const ActorPart& part, const Scalars* written, const EntryKept& kept) {
  // An entry already moved out (an actor listed twice) is made again.
  if (!entry.is_dict()) {
    entry = actor_entry(registry, actor, part);
    return;
  }
  Dict& fields = entry.as_dict();
  if (kept.was_values) patch_values(fields, *kept.was_values, *part.sheet->values);
  if (!kept.actions) slot_at(fields, 8, ACTIONS) = part.actions->entries.get();
  if (!kept.body) {
    const auto* body = body_of(registry, actor);
    slot_at(fields, 12, BODY_LEVEL) = body_level(body);
    slot_at(fields, 13, BODY_STATS) = body_stats(body);
  }
  if (!kept.equipment) slot_at(fields, 14, EQUIPMENT) = equipment_of(part);
  if (!part.entry_reused) {
    write_scalars(fields, part, written);
    if (part.categories_changed) write_categories(fields, part);
  }
}

bool ContextSnapshot::read_rest(const GameEngine& engine, const ContextSnapshot* previous) {
  const GameState& state = engine.state;
  bool kept = true;
  const ActorPart* player = find(PLAYER);
  free_inventory_slots_ = kept_free_slots(engine, previous, player);
  draw_chances_ = state.draw.chances;
  if (player) {
    cycle_rate_ = 1.0 + player->sheet->values->cycle_bonus;
    const LoadoutPart* loadout = previous ? previous->loadout_.get() : nullptr;
    if (loadout && loadout->matches(engine, player->sheet)) {
      WF_CHECK(!GameState::verify_holdings || loadout->same_measures(*make_loadout(engine, player->sheet)),
               "The loadout measures moved under unchanged reads");
      if (previous != this) loadout_ = previous->loadout_;
    } else {
      loadout_ = make_loadout(engine, player->sheet);
    }
    free_capacity_ = player->sheet->values->capacity - loadout_->capacity;
    attack_weight_ = loadout_->weight;
    next_level_experience_ = loadout_->requirement;
  } else {
    next_level_experience_ = ExperienceRules::next_level_requirement(engine);
  }
  level_ = state.level;

  // Kept parts are shared with previous, or stay where they are when previous is this snapshot.
  if (previous && *previous->journey_source_ == state.journey) {
    if (previous != this) {
      journey_source_ = previous->journey_source_;
      journey_ = previous->journey_;
    }
  } else {
    kept = false;
    journey_source_ = std::make_shared<const JourneyState>(state.journey);
    journey_ = Frozen<Dict>(state.journey.current_record());
  }
  const CountMap& cooldowns = state.battle.cooldowns;
  if (previous && *previous->cooldowns_source_ == cooldowns) {
    if (previous != this) {
      cooldowns_source_ = previous->cooldowns_source_;
      cooldowns_ = previous->cooldowns_;
    }
  } else {
    kept = false;
    cooldowns_source_ = std::make_shared<const CountMap>(cooldowns);
    cooldowns_ = frozen_cooldowns(cooldowns);
  }
  clock_ticks_ = run_ticks(state);
  return kept;
}

RuleContext::ClockTicks ContextSnapshot::run_ticks(const GameState& state) {
  RuleContext::ClockTicks ticks{};
  for (int unit = 0; unit < GameClock::UNIT_COUNT; ++unit)
    ticks[static_cast<size_t>(unit)] = state.clock.current(static_cast<GameClock::Unit>(unit));
  return ticks;
}

RuleContext::ClockTicks ContextSnapshot::owner_ticks(RuleContext::ClockTicks ticks, Id owner_id,
                                                     bool rival_duel) {
  if (owner_id == ENEMY && rival_duel)
    std::swap(ticks[static_cast<size_t>(GameClock::Unit::SPIN)],
              ticks[static_cast<size_t>(GameClock::Unit::ENEMY_ACTION)]);
  return ticks;
}

Frozen<Dict> ContextSnapshot::frozen_cooldowns(const CountMap& cooldowns) {
  Dict record;
  for (const auto& [action, remaining] : cooldowns) record.set(action, remaining);
  return record.empty() ? Frozen<Dict>() : Frozen<Dict>(std::move(record));
}

// The constructor's work with this snapshot as previous and donor, done in
// place: each part is the one the constructor would make, kept where it
// stands when its inputs are unchanged.
void ContextSnapshot::refresh(const GameEngine& engine) {
  const GameState& state = engine.state;
  computed_.fetch_add(1, std::memory_order_relaxed);
  read_battle(engine);
  if (std::optional<InstancePart> read; !instances_->matches(engine, &read))
    instances_ = made_instances(engine, read);

  const DebtTotals pending(state);
  Dict& entries = actor_entries_.sole_value();
  for (size_t index = 0; index < state.actors.size(); ++index) {
    const ActorState& actor = *state.actors[index];
    // Read again where it stands: only what changed is replaced. What the
    // comparisons with the part's previous state need is kept aside first.
    ActorPart& part = actors_[index];
    // An actor that did not change keeps its part and entry as they are.
    if (part.stands(engine, actor, pending[index], instances_->actions[index].second, rival_duel_)) {
      part.values_kept = part.shape_kept = part.entry_reused = true;
      part.categories_changed = false;
      continue;
    }
    const Scalars was = part;
    const bool was_exact = part.exact_scalars;
    const Id was_body = part.body_id;
    const bool sheet_kept = part.sheet->matches(actor.stats);
    bool values_kept = true;
    std::shared_ptr<const SheetValues> was_values;
    if (!sheet_kept) {
      was_values = part.sheet->values;
      std::shared_ptr<const SheetPart> sheet = make_sheet(actor.stats, part.sheet.get());
      values_kept = sheet->values == part.sheet->values;
      part.sheet = std::move(sheet);
    }
    const std::vector<const ActionDefinition*>& actions = instances_->actions[index].second;
    const bool actions_kept = part.actions->matches(state, actor, actions, rival_duel_);
    if (!actions_kept) part.actions = make_actions(state, actor, actions, rival_duel_, part.actions.get());
    const bool equipment_kept = same_equipment(engine.find_build(actor.id), part.build.get());
    part.read(engine, actor, pending[index], &part);
    part.values_kept = values_kept;
    part.shape_kept = values_kept && actions_kept && equipment_kept && part.body_id == was_body;
    part.entry_reused = part.shape_kept && part.same_scalars(was) && !part.categories_changed;
    part.exact_scalars = !part.entry_reused || (was_exact && part.same_scalar_bits(was));
    const EntryKept kept{values_kept ? nullptr : was_values.get(), actions_kept, equipment_kept,
                         part.body_id == was_body};
    patch_entry((entries.begin() + static_cast<ptrdiff_t>(index))->second, engine.registry, actor, part,
                was_exact ? &was : nullptr, kept);
  }
  read_rest(engine, this);
}

void ContextSnapshot::verify_fresh(const GameEngine& engine) const {
  const ContextSnapshot fresh(engine, nullptr, nullptr, false);
  computed_.fetch_sub(1, std::memory_order_relaxed);  // a check, not a snapshot the rules asked for
  bool same = same_run(fresh) && same_values(actor_entries_.get(), fresh.actor_entries_.get()) &&
              identical(journey_.get(), fresh.journey_.get()) && identical(cooldowns_.get(), fresh.cooldowns_.get()) &&
              instances_->same_reads(*fresh.instances_) && actors_.size() == fresh.actors_.size();
  for (size_t i = 0; same && i < actors_.size(); ++i) {
    const ActorPart &kept = actors_[i], &now = fresh.actors_[i];
    const SheetValues &a = *kept.sheet->values, &b = *now.sheet->values;
    const ActionPart &x = *kept.actions, &y = *now.actions;
    // Scalars equal as current() compares them keep the snapshot; a NaN only its own bits.
    same = kept.id == now.id && (kept.same_scalars(now) || kept.same_scalar_bits(now)) &&
           same_bits(a.stats.get(), b.stats.get()) &&
           same_bits(a.rates.get(), b.rates.get()) && same_bits(a.originals.get(), b.originals.get()) &&
           same_values(kept.sheet->source_values.get(), now.sheet->source_values.get()) &&
           identical(Value(x.entries.get()), Value(y.entries.get())) &&
           identical(x.cooldowns.get(), y.cooldowns.get()) && x.normal_attack_id == y.normal_attack_id;
  }
  WF_CHECK(same, "A kept context snapshot differs from one taken afresh");
}

bool ContextSnapshot::same_run(const ContextSnapshot& other) const {
  return draw_chances_ == other.draw_chances_ && free_capacity_ == other.free_capacity_ &&
         attack_weight_ == other.attack_weight_ && clock_ticks_ == other.clock_ticks_ &&
         battle_active_ == other.battle_active_ && battle_round_ == other.battle_round_ &&
         boss_ == other.boss_ && previous_spin_idle_ == other.previous_spin_idle_ &&
         rival_duel_ == other.rival_duel_ && rival_previous_spin_idle_ == other.rival_previous_spin_idle_ &&
         completed_steps_ == other.completed_steps_ && clears_ == other.clears_ &&
         free_inventory_slots_ == other.free_inventory_slots_ &&
         next_level_experience_ == other.next_level_experience_ && cycle_rate_ == other.cycle_rate_;
}

// The constructor's reuse, asked of this snapshot as previous: it hands
// previous back exactly when the instances, every actor's sheet, actions and
// entry, and the run's values are as they were. The cheapest and most often
// changed come first.
bool ContextSnapshot::current(const GameEngine& engine) const {
  const GameState& state = engine.state;
  const BattleState& battle = state.battle;
  if (battle_active_ != battle.is_active() || battle_round_ != battle.round_number ||
      boss_ != battle.is_stage_boss || previous_spin_idle_ != battle.previous_spin_idle ||
      rival_duel_ != battle.encounter.rival_duel ||
      rival_previous_spin_idle_ != battle.rival_previous_spin_idle ||
      completed_steps_ != state.completed_steps || draw_chances_ != state.draw.chances)
    return false;
  for (int unit = 0; unit < GameClock::UNIT_COUNT; ++unit)
    if (clock_ticks_[static_cast<size_t>(unit)] != state.clock.current(static_cast<GameClock::Unit>(unit)))
      return false;
  if (actors_.size() != state.actors.size()) return false;
  // Hit points, mana and gold change most often of all.
  for (size_t index = 0; index < state.actors.size(); ++index) {
    const ActorState& actor = *state.actors[index];
    const ActorPart& part = actors_[index];
    if (part.id != actor.id || part.hp != actor.hp || part.mp != actor.mp || part.gold != actor.gold)
      return false;
  }
  if (!instances_->matches(engine)) return false;

  const DebtTotals pending(state);
  for (size_t index = 0; index < state.actors.size(); ++index) {
    const ActorState& actor = *state.actors[index];
    // The ids were matched in place above.
    const ActorPart& part = actors_[index];
    if (!part.sheet->matches(actor.stats) ||
        !part.actions->matches(state, actor, instances_->actions[index].second, rival_duel_) ||
        !part.reads_as(engine, actor, pending[index]))
      return false;
  }

  // Every sheet reads as it did, so the player's values and the requirement at
  // an unchanged level are kept. Without archived regions the clear count is
  // the journey's own, compared with the whole journey below.
  const JourneyState& journey = state.journey;
  const ActorPart* player = find(PLAYER);
  if ((!journey.regions.empty() && clears_ != journey.clears()) ||
      free_inventory_slots_ != free_slots(engine) ||
      (!player && level_ != state.level &&
       next_level_experience_ != ExperienceRules::next_level_requirement(engine)))
    return false;
  if (player && !loadout_->matches(engine, player->sheet)) {
    const std::shared_ptr<const LoadoutPart> now = make_loadout(engine, player->sheet);
    if (free_capacity_ != player->sheet->values->capacity - now->capacity || attack_weight_ != now->weight ||
        next_level_experience_ != now->requirement)
      return false;
  }
  return *journey_source_ == journey && *cooldowns_source_ == battle.cooldowns;
}

bool ContextSnapshot::holds_entries_of(const GameState& state) const {
  const Dict& entries = actor_entries_.get();
  if (actors_.size() != state.actors.size() || entries.size() != actors_.size()) return false;
  auto entry = entries.begin();
  for (size_t index = 0; index < actors_.size(); ++index, ++entry) {
    const Id id = actors_[index].id;
    if (state.actors[index]->id != id || !entry->first.is_string() || entry->first.as_id() != id ||
        find(id) != &actors_[index])
      return false;
  }
  return true;
}

const ContextSnapshot::ActorPart* ContextSnapshot::find(Id actor_id) const {
  for (const ActorPart& part : actors_)
    if (part.id == actor_id) return &part;
  return nullptr;
}

bool ContextSnapshot::vitals(Id actor_id, double& hp, double& mp) const {
  const ActorPart* part = find(actor_id);
  if (!part) return false;
  if (part->exact_scalars) {
    // The entry holds the part's scalars as a Value stores them.
    hp = normalize_real(part->hp);
    mp = normalize_real(part->mp);
    return true;
  }
  // A reused entry may hold an equal value of other bits (a zero's sign).
  const Value& entry = *actor_entries_->find(actor_id);
  hp = entry[HP].as_real();
  mp = entry[MP].as_real();
  return true;
}

const Frozen<StatMap>& ContextSnapshot::stats(Id actor_id) const {
  const ActorPart* part = find(actor_id);
  return part ? part->sheet->values->stats : NO_STATS;
}

void ContextSnapshot::fill(RuleContext& context, const ContentInstance& instance,
                           const EffectInstance* status) const {
  fill_owner(context, instance.owner_id);
  fill_source(context, instance, status);
}

void ContextSnapshot::fill_any_source(RuleContext& context, const ContentInstance& instance,
                                      const EffectInstance* status, bool owner_caster) const {
  // Most runs own no travel talent: their sources are told so without a search.
  context.cycle_rate = instances_->travel_talent(instance.uid) ? cycle_rate_ : 1.0;
  if (owner_caster && !status) return;  // the caster and its stats stay what they are
  context.caster_id = status ? status->caster_id : instance.owner_id;
  const Frozen<StatMap>& caster =
      status && status->snapshot_caster ? caster_stats(status->caster_values) : stats(context.caster_id);
  // A rebound context mostly holds these already: the same frozen value needs no reassigning.
  if (!context.caster_stats.same(caster)) context.caster_stats = caster;
}

const Frozen<StatMap>& ContextSnapshot::caster_stats(const CasterValues& caster) const {
  // Every tick of a snapshotting status asks again for the same values.
  if (const Frozen<StatMap>* kept = caster.kept_stats()) return *kept;
  const Dict& values = caster.get();
  // Made on first use: a run without such statuses never pays for the cache.
  if (!caster_cache_) caster_cache_ = std::make_shared<CasterCache>();
  std::vector<CasterStats>& entries = caster_cache_->entries;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    if (it->holds(values)) {
      caster.keep_stats(it->stats);
      return it->stats;
    }
  if (entries.size() == CASTER_CACHE_SIZE) entries.erase(entries.begin());
  entries.emplace_back(values);
  caster.keep_stats(entries.back().stats);
  return entries.back().stats;
}

ContextSnapshot::CasterStats::CasterStats(const Dict& given) : stats(stat_map(given)) {
  all_real = std::all_of(given.begin(), given.end(),
                         [](const Dict::Entry& entry) { return entry.second.is_real(); });
  if (!all_real) {
    values = given;
    return;
  }
  reals.reserve(given.size());
  for (const auto& [key, value] : given) reals.emplace_back(key, value.as_real());
}

// Reals compare by their bits, so that a kept map is the one the values would
// make now (+0 and -0 are equal but make different maps).
bool ContextSnapshot::CasterStats::holds(const Dict& given) const {
  if (!all_real) {
    if (given.size() != values.size()) return false;
    for (auto x = values.begin(), y = given.begin(); x != values.end(); ++x, ++y) {
      const Value &u = x->second, &v = y->second;
      if (!(x->first == y->first)) return false;
      if (u.is_real() && v.is_real() ? !same_bits(u.as_real(), v.as_real()) : !identical(u, v)) return false;
    }
    return true;
  }
  if (given.size() != reals.size()) return false;
  auto kept = reals.begin();
  for (const auto& [key, value] : given) {
    if (!(key == kept->first) || !value.is_real() || !same_bits(value.as_real(), kept->second)) return false;
    ++kept;
  }
  return true;
}

void ContextSnapshot::fill_owner(RuleContext& context, Id owner_id) const {
  const ActorPart* owner = find(owner_id);
  if (owner) {
    context.actions = owner->actions->entries;
    if (context.normal_attack_id.empty()) context.normal_attack_id = owner->actions->normal_attack_id;
    context.rates = owner->sheet->values->rates;
    context.hp = owner->hp;
    context.mp = owner->mp;
    context.gold = owner->gold;
    context.level = owner->level;
  }
  context.battle_active = battle_active_;
  context.rival_duel = rival_duel_;
  context.battle_round = battle_round_;
  context.previous_spin_idle = previous_spin_idle_;
  context.completed_steps = completed_steps_;
  context.clears = clears_;
  context.free_inventory_slots = free_inventory_slots_;
  context.next_level_experience = next_level_experience_;
  context.draw_chances = draw_chances_;
  if (find(ENEMY)) {
    context.opponent_id = owner_id == PLAYER ? ENEMY : PLAYER;
    context.opponent_stats = stats(context.opponent_id);
    context.boss_battle = owner_id == PLAYER && boss_;
  }
  if (owner) context.original_stats = owner->sheet->values->originals;
  if (owner_id == PLAYER) {
    context.free_capacity = free_capacity_;
    context.attack_weight = attack_weight_;
    context.cooldowns = cooldowns_;
  } else if (owner) {
    context.cooldowns = owner->actions->cooldowns;
  }
  context.clock_ticks = owner_ticks(clock_ticks_, owner_id, rival_duel_);
  if (owner_id == ENEMY && rival_duel_) context.previous_spin_idle = rival_previous_spin_idle_;
  context.journey = journey_;
  context.actors = actor_entries_;
  if (owner) context.source_values = owner->sheet->source_values;
}

}  // namespace wf
