/*
 * Carries out the effects that change what an actor holds and how its stats, terms and instances
 * grow. apply() picks a helper by the effect's kind; typically the helper finds its target, edits
 * engine.state, has the engine rebuild, and then publishes a fact naming the effect as its cause.
 * State notes such as note_added() or note_revalued() come after the edit and before the rebuild.
 * Follow-up work is not run in place: it is stamped with an origin and enqueued. acquire() and
 * detach() are the two ends of an instance's stay in the state, and growth_amount() is the shared
 * step where other content may scale a growth.
 */
#include "engine/content_executor.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <typeinfo>

#include "battle/action_execution.h"
#include "content/kit/names.h"
#include "engine/engine_rules.h"
#include "engine/equipment_ops.h"
#include "engine/game_engine.h"
#include "engine/luck_rules.h"
#include "model/contexts/rule_context.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/enemy_definition.h"
#include "model/definitions/equipment_definition.h"
#include "model/definitions/item_definition.h"
#include "model/values/calculation_rules.h"
#include "model/values/numeric.h"
#include "platform/check.h"
#include "run/base_stat_defaults.h"
#include "run/inventory_rules.h"
#include "run/item_use.h"
#include "run/reward_controller.h"

namespace wf {
namespace {

using Kind = RuleEffect::Kind;
using Location = ContentInstance::Location;
using AdjustmentKind = RuleAdjustment::Kind;

using names::ENEMY;
using names::PLAYER;

// The cause must not be null: its execution is read here, so that the fact belongs to the same
// execution as the effect.
void publish(GameEngine& engine, Id kind, Dict data, const EffectRef& cause) {
  engine.publish(std::make_shared<GameFact>(kind, std::move(data)), cause, cause->execution);
}

// The effect's target instance; null, and the effect passed over, when it is
// gone (a reaction that outlived the instance it was made for).
InstanceRef live_target(GameEngine& engine, const RuleEffect& effect, bool& listed) {
  // find_instance() fills listed along with its answer; only set_progress() looks at it, to choose
  // its rebuild.
  InstanceRef instance = engine.state.find_instance(effect.target_uid, listed);
  if (!instance)
    engine.pass_over(std::string(RuleEffect::kind_name(effect.kind)) +
                     " of an instance no longer there: " + effect.target_uid);
  return instance;
}

// For callers that treat every target alike and need no listed flag.
InstanceRef live_target(GameEngine& engine, const RuleEffect& effect) {
  bool listed = false;
  return live_target(engine, effect, listed);
}

// enhance_item() and grow_item_stat() call this for its check alone and drop the result, so a
// target that is not equipment fails before anything is written to it.
const EquipmentDefinition& equipment_of(const GameEngine& engine, const ContentInstance& instance) {
  const auto* equipment = engine.registry.find_as<EquipmentDefinition>(instance.definition_id);
  WF_CHECK(equipment != nullptr, "Not equipment: %s", instance.uid);
  return *equipment;
}

// The history in which an effect of the actor claims its once-keys: the
// rival's during a duel with its own wheel for the enemy, else the run's.
RunHistory& claiming_history(GameState& state, Id actor_id) {
  // Both conditions must hold: an enemy without a rival history claims in the run's history, and
  // the player always does.
  if (actor_id == ENEMY && state.battle.rival_history) return *state.battle.rival_history;
  return state.history;
}

// The keys of a copied instance's record that a new instance takes over.
void take_instance_data(const Dict& data, ContentInstance& instance) {
  // A missing key gives null and is left to the caller; a key of the wrong type fails the check,
  // so the as_...() calls below need no test of their own.
  auto field = [&](const char* key, bool (Value::*is)() const) -> const Value* {
    const Value* value = data.find(key);
    WF_CHECK(!value || (value->*is)(), "Malformed instance data: %s", key);
    return value;
  };
  // Unlike the other keys, progress is replaced even when the record lacks it. acquire() has by
  // then copied the effect's parameters into progress, and a record without the key empties them
  // again.
  const Value* progress = field("progress", &Value::is_dict);
  instance.progress = progress ? progress->as_dict() : Dict();
  if (const Value* enhancement = field("enhancement", &Value::is_number))
    instance.enhancement = Numeric::normalized(enhancement->as_real());
  // Each entry is checked as it is read, so amounts are numbers and stats are strings by the time
  // they reach the new instance.
  if (const Value* growth = field("item_growth", &Value::is_dict)) {
    for (const auto& [stat, amount] : growth->as_dict()) {
      WF_CHECK(stat.is_string() && amount.is_number(), "Malformed instance data: %s", "item_growth");
      instance.item_growth.set(stat, Numeric::normalized(amount.as_real()));
    }
  }
  if (const Value* terms = field("accumulated", &Value::is_array)) {
    for (const Value& record : terms->as_array()) {
      ValueModifier term;
      WF_CHECK(ValueModifier::from_record(record, term) == Err::OK, "Malformed instance data: %s",
               "accumulated");
      // Terms are appended in the record's order and are not run through accumulate(), so the copy
      // lists them just as the record does.
      instance.accumulated.push_back(std::move(term));
    }
  }
}

// The first instance of the list the owner holds of the definition at a
// location it accepts; the lookups answer while the owner holds all of that
// definition's instances OWNED.
template <class Accepts>
InstanceRef first_held(const GameState& state, Id owner, Id definition, Accepts accepts) {
  // accepts is not asked on this short path, which is right only while each caller's accepts takes
  // OWNED. A new caller that refuses OWNED would get an instance it did not want.
  if (!state.holds_unowned(owner, definition)) return state.find_owned(owner, definition);
  for (const InstanceRef& instance : state.instances)
    if (instance->owner_id == owner && instance->definition_id == definition && accepts(instance->location))
      return instance;
  return nullptr;
}

// With owned_only false any location counts, dormant and claimed ones included. acquire() asks
// that way for talents and with true for actions.
InstanceRef held_by(const GameState& state, Id owner, Id definition, bool owned_only) {
  return first_held(state, owner, definition,
                    [owned_only](Location location) { return !owned_only || location == Location::OWNED; });
}

// A stack the owner holds, asleep or not.
InstanceRef held_stack(const GameState& state, Id owner, Id definition) {
  // Other locations are left out, so a claimed stack, for one, is not found here and a new
  // instance is made beside it.
  return first_held(state, owner, definition,
                    [](Location location) { return location == Location::OWNED || location == Location::DORMANT; });
}

void remove(GameEngine& engine, const EffectRef& effect) {
  // This reference keeps the instance alive past detach(), which drops the state's own; the fact
  // below still reads its uid and definition.
  InstanceRef instance = live_target(engine, *effect);
  if (!instance) return;
  // An instance whose definition is unknown passes both tests below and can still be removed.
  const ContentDefinition* definition = engine.registry.find(instance->definition_id);
  WF_CHECK(!definition || !dynamic_cast<const CharacterDefinition*>(definition),
           "A character cannot be removed: %s", instance->uid);
  // Events, items and statuses may name any held talent; one bound to its
  // combination stays where it is, and the run goes on.
  if (definition && definition->removal_policy != ContentDefinition::RemovalPolicy::UNRESTRICTED)
    return engine.pass_over("Content can only be removed by its combination route: " + instance->uid);
  // detach() neither rebuilds nor publishes, so both follow here, and the fact goes out when the
  // instance is already gone from the state.
  ContentExecutor::detach(engine, *instance);
  engine.rebuild();
  publish(engine, GameFact::REMOVED,
          {{"id", instance->definition_id}, {"uid", instance->uid}, {"reason", effect->reason}}, effect);
}

// count carries the content kind here, not a quantity. How many to remove comes from the
// "removals" parameter and is one when that is missing.
void remove_random(GameEngine& engine, const EffectRef& effect) {
  WF_CHECK(effect->count >= 0 && effect->count < ContentDefinition::KIND_COUNT, "Not a content kind: %d",
           effect->count);
  std::vector<InstanceRef> candidates = ContentExecutor::removal_candidates(
      engine, effect->actor_id, static_cast<ContentDefinition::Kind>(effect->count));
  int64_t removals = 1;
  if (const Value* wanted = effect->parameters.find("removals")) {
    WF_CHECK(wanted->is_number(), "The number of removals is not a number");
    // The number is rounded down and bounded before the cast, since casting a double that int64_t
    // cannot hold is undefined. So 2.9 gives 2, 0.5 and -3 give 0, and 5e12 gives 1000000000.
    const double number = std::floor(Numeric::normalized(wanted->as_real()));
    removals = number <= 0 ? 0 : number >= 1e9 ? int64_t{1000000000} : static_cast<int64_t>(number);
  }
  EffectList listed;
  // Draws without putting back: asked for 5 with 3 candidates, it draws three times, from 3, 2 and
  // then 1. The erase keeps a uid from being listed twice. With no candidates nothing is drawn,
  // yet the children below are still enqueued.
  for (int64_t n = std::min<int64_t>(removals, static_cast<int64_t>(candidates.size())); n > 0; --n) {
    const size_t index = engine.rng.random_index(candidates.size());
    listed.push_back(RuleEffect::remove(candidates[index]->uid));
    candidates.erase(candidates.begin() + static_cast<ptrdiff_t>(index));
  }
  // The children go behind the removals in the same list, so one origin and one item use cover
  // both.
  listed.insert(listed.end(), effect->children.begin(), effect->children.end());
  GameEngine::assign_origin(listed, effect->source_uid, effect->actor_id, effect->ancestry);
  ItemUse::attach(effect->item_use, listed);
  // Nothing has been detached yet. Each removal comes back as a REMOVE effect, with its own target
  // lookup, rebuild and fact.
  engine.enqueue(listed);
}

// The effect's own stat's gain, and the shares of it that sources split off
// to other stats (none for most growths, which then grow their stat alone).
struct OwnGain {
  double amount = 0;
  RuleAdjustments shares;
};

// What each stat gains of the growth: the grown stat alone, or its shares.
StatMap gains_of(const OwnGain& own, Id stat) {
  StatMap gains;
  if (own.shares.empty()) {
    gains.set(stat, own.amount);
    return gains;
  }
  // The shares decide which stats appear here, so the result may name stats the effect never
  // mentioned.
  for (const auto& [grown, gain] : RuleAdjustment::primary_growth_gains(own.shares, stat, own.amount))
    gains.set(grown, gain);
  return gains;
}

// Two questions in a fixed order: GROWTH scales the amount, then PRIMARY_GROWTH splits the scaled
// amount. estimated is handed to both, so that a forecast and a real growth take the same path.
OwnGain own_gain(GameEngine& engine, const RuleEffect& effect, bool estimated) {
  const Id stat = effect.stat;
  OwnGain own;
  own.amount = ContentExecutor::growth_amount(engine, effect, stat, Id(), effect.amount, estimated);
  static const std::vector<Id>& primary = AttributeGroup::primary();
  // Only a gain above zero in a primary stat can be split. A loss, a zero or any other stat leaves
  // shares empty, which callers take as the whole amount going to the one stat.
  if (own.amount > 0 && std::find(primary.begin(), primary.end(), stat) != primary.end() &&
      engine.has_askers(effect.actor_id, AdjustmentPhase::PRIMARY_GROWTH, effect.execution))
    own.shares = engine.before(effect.actor_id, AdjustmentPhase::PRIMARY_GROWTH,
                               Query{{names::ACTOR_ID, effect.actor_id}, {names::STAT, stat}}, own.amount,
                               effect.execution, {}, estimated);
  return own;
}

// Appended, not listed: the three keys are distinct and nothing is copied on the way.
FactRef stat_gained(Id actor_id, Id stat, double gain) {
  // append() is used in place of a lookup per key, so a key added here must differ from the ones
  // already present, and the reserve should grow with it.
  Dict data;
  data.reserve(3);
  data.append(names::ACTOR_ID, actor_id);
  data.append(names::STAT, stat);
  data.append(names::AMOUNT, gain);
  return std::make_shared<GameFact>(GameFact::STAT_GAINED, std::move(data));
}

void grow_stat(GameEngine& engine, const EffectRef& effect) {
  WF_CHECK(!effect->stat.empty(), "Stat growth without a stat");
  effect->amount = Numeric::stored(effect->amount);
  // Nothing is written before this is settled: the askers answer while the sheet still has its old
  // values.
  const OwnGain own = own_gain(engine, *effect, false);
  StatSheet& sheet = engine.state.actor(effect->actor_id).stats;
  // Most growths gain their one stat: neither the gains nor the facts need a list.
  if (own.shares.empty()) {
    // grown only steers the rebuild. The fact below is published with the full amount even when
    // the sheet reports no growth.
    const bool grown = sheet.grow_unless_held(effect->stat, own.amount);
    // The effect is updated before the rebuild and the publishing, so whoever reads it as the
    // cause sees the gain after scaling, not the amount first asked for.
    effect->amount = own.amount;
    // Only a raise may keep a bound as a floor: a fall names no stat.
    engine.rebuild_after_growth(*effect, grown, own.amount >= 0 ? effect->stat : Id());
    engine.publish(stat_gained(effect->actor_id, effect->stat, own.amount), effect, effect->execution);
    return;
  }
  const StatMap gains = gains_of(own, effect->stat);
  bool grown = false;
  // The call stands in the condition so that every stat is grown; joining it to grown with a
  // short-circuit would skip the stats after the first success.
  for (const auto& [stat, gain] : gains)
    if (sheet.grow_unless_held(stat, gain)) grown = true;
  // After a split the effect keeps only its own stat's part; the other stats' parts are told by
  // their facts alone.
  effect->amount = gains.get(effect->stat);
  engine.rebuild_after_growth(*effect, grown);
  // One fact per stat, published together after the single rebuild, so no listener sees some of
  // the shares applied and others not.
  std::vector<FactRef> facts;
  facts.reserve(gains.size());
  for (const auto& [stat, gain] : gains) facts.push_back(stat_gained(effect->actor_id, stat, gain));
  engine.publish_all(facts, effect, effect->execution);
}

void grow_modifier(GameEngine& engine, const EffectRef& effect) {
  WF_CHECK(effect->modifier.has_value(), "Modifier growth without a term");
  // A reference into the effect, not a copy: the scaled amount is written back, and the sheet, the
  // rebuild and the published record all read that same term.
  ValueModifier& term = *effect->modifier;
  term.amount = ContentExecutor::growth_amount(engine, *effect, term.target, term.pool, term.amount);
  engine.state.actor(effect->actor_id).stats.grow_modifier(term);
  engine.rebuild_after_term_growth(*effect);
  publish(engine, GameFact::STAT_GAINED,
          {{"actor_id", effect->actor_id},
           {"stat", term.target},
           {"pool", term.pool},
           {"amount", term.amount},
           {"modifier", term.to_record()}},
          effect);
}

void set_progress(GameEngine& engine, const EffectRef& effect) {
  bool listed = false;
  InstanceRef instance = live_target(engine, *effect, listed);
  if (!instance) return;
  // Checked only after the target is found, so an effect on a vanished instance is passed over
  // even if its key is empty.
  WF_CHECK(!effect->entry_key.empty(), "Progress without a key: %s", instance->uid);
  // Sets the value under the key and does not add to it, so an effect that counts up must bring
  // the new total.
  instance->edit_progress().set(effect->entry_key, effect->entry_value);
  // A status's progress is read by the status sync: its writes take the whole rebuild.
  if (listed)
    engine.rebuild_after_progress(*effect, *instance);
  else
    engine.rebuild();
}

void enhance_item(GameEngine& engine, const EffectRef& effect) {
  InstanceRef instance = live_target(engine, *effect);
  if (!instance) return;
  equipment_of(engine, *instance);
  // The amount adds to the present enhancement, and the fact below tells this step, not the new
  // sum.
  instance->enhancement = Numeric::sum(instance->enhancement, effect->amount);
  engine.state.note_revalued(instance);
  engine.rebuild();
  publish(engine, GameFact::ITEM_STAT_GAINED,
          {{"uid", instance->uid}, {"stat", "equipment_amplification"}, {"amount", effect->amount}}, effect);
}

void grow_item_stat(GameEngine& engine, const EffectRef& effect) {
  InstanceRef instance = live_target(engine, *effect);
  if (!instance) return;
  equipment_of(engine, *instance);
  const CalculationProfile& profile = CalculationRules::standard().profile(effect->stat);
  effect->amount = Numeric::stored(effect->amount);
  const Value* old = instance->item_growth.find(effect->stat);
  // How old and new growth combine is the stat's profile's choice and need not be plain addition.
  // A stat not grown before starts from 0.0.
  instance->item_growth.set(effect->stat, profile.stack(old ? old->as_real() : 0.0, effect->amount));
  engine.state.note_revalued(instance);
  engine.rebuild();
  publish(engine, GameFact::ITEM_STAT_GAINED,
          {{"uid", instance->uid}, {"stat", effect->stat}, {"amount", effect->amount}}, effect);
}

void accumulate_modifier(GameEngine& engine, const EffectRef& effect) {
  WF_CHECK(effect->modifier.has_value(), "Accumulation without a term");
  InstanceRef instance = live_target(engine, *effect);
  if (!instance) return;
  // Brought to its stored form before it joins the instance's terms, as the other growths do with
  // their amounts. This helper publishes no fact.
  effect->modifier->amount = Numeric::stored(effect->modifier->amount);
  instance->accumulate(*effect->modifier);
  engine.state.note_revalued(instance);
  engine.rebuild();
}

void once(GameEngine& engine, const EffectRef& effect) {
  // The key is claimed before the children are queued, so it is used up even if they are passed
  // over later. A refused claim ends the effect with no rebuild.
  if (!claiming_history(engine.state, effect->actor_id).claim(effect->once_key)) return;
  const EffectList& children = effect->children;
  // The children inherit the causal data and execution of the effect that held them, so questions
  // and facts they raise are tied to the same action.
  for (const EffectRef& child : children) {
    child->causal = effect->causal;
    child->execution = effect->execution;
  }
  ItemUse::attach(effect->item_use, children);
  GameEngine::assign_origin(children, effect->source_uid, effect->actor_id, effect->ancestry);
  engine.enqueue(children);
  engine.rebuild();
}

// What an ACQUIRE effect asks for can be had; otherwise it is passed over.
bool acquirable(GameEngine& engine, const RuleEffect& effect) {
  // Runs ahead of acquire(), turning into a message what would fail a check there, such as unknown
  // content or a talent already held.
  const ContentDefinition* definition = engine.registry.find(effect.definition_id);
  if (!definition) {
    engine.pass_over("An acquisition of unknown content: " + effect.definition_id.str());
    return false;
  }
  // The count matters for items alone; other content passes with any count.
  if (dynamic_cast<const ItemDefinition*>(definition) && effect.count < 1) {
    engine.pass_over(wf::printf_format("An acquisition of %d of %s", effect.count, definition->id.str()));
    return false;
  }
  if (definition->kind != ContentDefinition::Kind::TALENT) return true;
  const InstanceRef held = held_by(engine.state, effect.actor_id, definition->id, false);
  // A dormant talent passes here, and acquire() then returns null with nothing changed and no
  // message. Only a talent held in another location is reported as acquired again.
  if (!held || held->location == Location::DORMANT) return true;
  engine.pass_over("A talent acquired again: " + definition->id.str());
  return false;
}

// Whether on_acquired() may return anything. The table knows the class of what
// it made; of a definition made by hand, only a plain enemy's class is known.
bool may_grant_on_acquire(const ContentDefinition& definition) {
  // When in doubt the answer must be true: that costs at most a needless context and call, while a
  // wrong false would lose the effects the hook grants.
  if (!definition.overrides_on_acquired()) return false;
  if (const auto* enemy = dynamic_cast<const EnemyDefinition*>(&definition); enemy && enemy->default_hooks())
    return overrides_on_acquired_v<EnemyDefinition>;
  return true;
}

}  // namespace

void ContentExecutor::apply(GameEngine& engine, const EffectRef& effect) {
  switch (effect->kind) {
    case Kind::ACQUIRE:
      if (!acquirable(engine, *effect)) return;
      acquire(engine, effect);
      return;
    case Kind::REMOVE:
      return remove(engine, effect);
    case Kind::GROW_STAT:
      return grow_stat(engine, effect);
    case Kind::SET_PROGRESS:
      return set_progress(engine, effect);
    case Kind::EQUIP:
      return EquipmentOps::equip(engine, effect);
    case Kind::GROW_ITEM_STAT:
      return grow_item_stat(engine, effect);
    case Kind::ENHANCE_ITEM:
      return enhance_item(engine, effect);
    case Kind::ACCUMULATE_MODIFIER:
      return accumulate_modifier(engine, effect);
    case Kind::ONCE:
      return once(engine, effect);
    case Kind::GROW_MODIFIER:
      return grow_modifier(engine, effect);
    case Kind::REMOVE_RANDOM:
      return remove_random(engine, effect);
    default:
      // Reached by kinds that belong to another executor; a new content kind needs its own case
      // above.
      WF_CHECK(false, "Not a content operation");
  }
}

// Returns null when an item is only offered as a reward or a dormant talent is already held, else
// the new or updated instance. With commit false a new instance is returned before the rebuild,
// luck values, wearing, hook and fact. The branches that update an existing action or stack ignore
// commit and finish at once.
InstanceRef ContentExecutor::acquire(GameEngine& engine, const EffectRef& effect, bool force_item,
                                     bool commit) {
  GameState& state = engine.state;
  const ContentDefinition* definition = engine.registry.find(effect->definition_id);
  WF_CHECK(definition != nullptr, "Unknown content: %s", effect->definition_id.str());
  const Id owner = effect->actor_id;
  const auto* item = dynamic_cast<const ItemDefinition*>(definition);
  // Items normally become a reward offer; force_item is for a caller that wants the item in the
  // state now.
  if (item && !force_item) {
    RewardController::offer(engine, effect);
    return nullptr;
  }

  const auto* character = dynamic_cast<const CharacterDefinition*>(definition);
  if (character) {
    // Everything below writes run-wide fields, so a second character would overwrite the first
    // one's level and base stats.
    WF_CHECK(state.character_id.empty() && owner == PLAYER,
             "Only a run without a character takes one, for the player: %s", definition->id.str());
    state.character_id = definition->id;
    state.level = character->starting_level;
    ActorState& actor = state.actor(owner);
    actor.definition_id = definition->id;
    actor.stats.base = BaseStatDefaults::stat_table(character->base_stats);
  } else if (definition->kind == ContentDefinition::Kind::TALENT) {
    if (InstanceRef held = held_by(state, owner, definition->id, false)) {
      WF_CHECK(held->location == Location::DORMANT, "Duplicate talent");
      return nullptr;
    }
  } else if (dynamic_cast<const ActionDefinition*>(definition)) {
    if (InstanceRef held = held_by(state, owner, definition->id, true)) {
      // No second instance is made: the held action becomes permanent, and no ACQUIRED fact is
      // published for it.
      held->permanent_action = true;
      state.note_revalued(held);
      engine.rebuild();
      return held;
    }
  } else if (item && item->stackable) {
    if (InstanceRef stack = held_stack(state, owner, definition->id)) {
      // The place is taken before the location and quantity change, because note_moved() is given
      // the old one to compare with. A dormant stack of 3 that receives 2 becomes an owned stack
      // of 5.
      const GameState::Place before = GameState::Place::of(*stack);
      stack->location = Location::OWNED;
      stack->quantity += effect->count;
      state.note_moved(stack, before);
      engine.rebuild();
      // quantity tells what was added, 2 in that case, not the size of the stack.
      publish(engine, GameFact::ACQUIRED,
              {{"id", definition->id},
               {"kind", static_cast<int64_t>(definition->kind)},
               {"uid", stack->uid},
               {"actor_id", owner},
               {"quantity", effect->count}},
              effect);
      return stack;
    }
  }

  auto instance = state.make_numbered(definition->id, owner);
  // The parameters are the starting progress; instance data, when given, is applied after them and
  // so has the last word.
  instance->edit_progress() = effect->parameters;
  instance->quantity = effect->count;
  if (!effect->instance_data.empty()) take_instance_data(effect->instance_data, *instance);
  // Without a free slot the piece arrives unworn.
  const bool wear = effect->equipped && InventoryRules::can_equip(engine, *instance);
  // Failing to fit does not stop the acquisition: the piece is added all the same and only the
  // equip effect further down is left out.
  if (effect->equipped && !wear)
    engine.pass_over("Equipment that cannot be worn on arrival: " + definition->id.str());
  state.instances.push_back(instance);
  state.note_added(instance);
  if (owner == PLAYER) {
    // The enemy's acquisitions are not recorded in the run's history.
    state.history.record_acquisition(definition->id);
    if (definition->kind == ContentDefinition::Kind::TALENT)
      claiming_history(state, PLAYER)
          .record_quality_first(static_cast<int64_t>(definition->quality), definition->id);
  }
  // Only items enter the order, always at its end; CarriedItems resolves its list from it.
  if (item) {
    state.item_order.push_back(instance->uid);
    state.note_order_appended(instance->uid);
  }
  // From here on the instance is already in the state, so a caller that stops here still owes the
  // rebuild, and finish_acquire() for the hook and the fact.
  if (!commit) return instance;

  engine.rebuild();
  // Without new luck values the run is as the first rebuild left it.
  if (LuckRules::prepare_luck_values(engine, *instance)) engine.rebuild();
  // hp and mp start full. The maxima are read after the rebuilds, not from the base table set
  // above, and this comes before the hook gets its context.
  if (character) {
    ActorState& actor = state.actor(owner);
    actor.hp = actor.stats.value("hp_max");
    actor.mp = actor.stats.value("mp_max");
    actor.initialized = true;
  }
  if (wear) {
    // Wearing is queued, not done here, and it is queued ahead of what finish_acquire() adds.
    EffectList wearing{RuleEffect::equip(instance->uid, true)};
    GameEngine::assign_origin(wearing, effect->source_uid, owner, effect->ancestry);
    engine.enqueue(wearing);
  }
  finish_acquire(engine, instance, effect);
  return instance;
}

// Expects an instance already in the state and rebuilt. Its quantity goes out in the fact, so for
// a new stack that is the whole stack.
void ContentExecutor::finish_acquire(GameEngine& engine, const InstanceRef& instance,
                                     const EffectRef& effect) {
  const ContentDefinition* definition = engine.registry.find(instance->definition_id);
  WF_CHECK(definition != nullptr, "Unknown content: %s", instance->definition_id.str());
  // The context costs a snapshot of the run; the base hook would ignore it.
  EffectList effects;
  if (may_grant_on_acquire(*definition)) effects = definition->on_acquired(engine.context(*instance));
  for (const EffectRef& made : effects)
    WF_CHECK(made != nullptr, "Acquisition effect without a record: %s", definition->id.str());
  // What the hook grants has the new instance as its source and the instance's owner as its actor;
  // only the ancestry comes from the acquiring effect.
  GameEngine::assign_origin(effects, instance->uid, instance->owner_id, effect->ancestry);
  engine.enqueue(effects);
  publish(engine, GameFact::ACQUIRED,
          {{"id", definition->id},
           {"kind", static_cast<int64_t>(definition->kind)},
           {"uid", instance->uid},
           {"actor_id", instance->owner_id},
           {"quantity", instance->quantity}},
          effect);
}

// Takes an instance out of wherever it is kept: an actor's statuses, or the instance list, the
// item order and the reward it was claimed from. The caller must hold its own reference if it
// reads the instance afterwards.
void ContentExecutor::detach(GameEngine& engine, const ContentInstance& instance) {
  GameState& state = engine.state;
  if (ActorState* owner = state.find_actor(instance.owner_id)) {
    // Matched by address. A status ends here, with the instance list and item order untouched;
    // after the erase the argument may be gone, so nothing reads it.
    auto status = std::find_if(owner->effects.begin(), owner->effects.end(),
                               [&](const StatusRef& applied) { return applied.get() == &instance; });
    if (status != owner->effects.end()) {
      owner->effects.erase(status);
      return;
    }
  }
  // The reward loses its claim mark and the quantity that leaves with the instance. A reward of 3
  // with 1 claimed stays with 2 and can be claimed again; a reward of 1 drops to 0 and is erased
  // below.
  if (instance.location == Location::CLAIMED) {
    for (PendingReward& reward : state.rewards) {
      if (reward.claimed_uid != instance.uid) continue;
      reward.claimed_uid.clear();
      reward.quantity -= instance.quantity;
    }
    std::erase_if(state.rewards, [](const PendingReward& reward) { return reward.quantity <= 0; });
  }
  // Copied now, because the order and the holdings are still to be updated after the instance has
  // left the list.
  const std::string uid = instance.uid;
  const Id owner_id = instance.owner_id;
  // With every uid once (so every instance listed once), the lookups tell
  // whether the order lists it, and the newest instances, which go most,
  // are found from the back.
  const bool unique = state.order_unique();
  // Compares addresses, not uids, so among instances that share a uid only the one passed in is
  // erased.
  auto is_it = [&](const InstanceRef& entry) { return entry.get() == &instance; };
  auto held = state.instances.end();
  if (!unique) {
    held = std::find_if(state.instances.begin(), state.instances.end(), is_it);
  } else if (auto last = std::find_if(state.instances.rbegin(), state.instances.rend(), is_it);
             last != state.instances.rend()) {
    // A reverse iterator's base() points one past its element: for a match at index 4 it gives 5,
    // and prev() brings it back to 4.
    held = std::prev(last.base());
  }
  InstanceRef gone;  // kept for the note: the instance may go with the erase
  if (held != state.instances.end()) {
    gone = *held;
    state.instances.erase(held);
    state.note_removed(gone);
  }
  bool in_order = false;
  // When uids are unique the lookup alone can rule out the order, which saves the scan; otherwise
  // the order is scanned in any case. The remove drops every entry with this uid.
  if (!unique || state.order_place(uid) != GameState::NOT_IN_ORDER) {
    const auto listed = std::remove(state.item_order.begin(), state.item_order.end(), uid);
    in_order = listed != state.item_order.end();
    state.item_order.erase(listed, state.item_order.end());
  }
  if (in_order) state.note_order_removed(uid);
  // Neither note was made, so the holdings are renewed by hand. CarriedItems goes by the holdings
  // number, and this way each path past the status return tells the state something.
  if (!gone && !in_order) state.renew_holdings(owner_id);
}

// The factors multiply one after another: 10 with factors 1.5 and 2 becomes 15 and then 30. With
// nobody to ask, the amount comes back in its stored form, unchanged otherwise.
double ContentExecutor::growth_amount(GameEngine& engine, const RuleEffect& effect, Id target, Id pool,
                                      double amount, bool estimated) {
  amount = Numeric::stored(amount);
  // Most growths have nobody to ask: the question is not set up.
  if (!engine.has_askers(effect.actor_id, AdjustmentPhase::GROWTH, effect.execution)) return amount;
  // A missing or non-boolean entry counts as not critical.
  const Value* critical = effect.causal.find(names::CRITICAL);
  Query query{{names::ACTOR_ID, effect.actor_id},
              {names::STAT, target},
              {names::POOL, pool},
              {names::ORIGIN_CRITICAL, critical && critical->is_bool() && critical->as_bool()},
              {names::SOURCE_UID, effect.source_uid}};
  // Only fills in keys the query lacks, so the actor, stat, pool and source set above win over the
  // execution's.
  if (effect.execution) query.merge_missing(effect.execution->query());
  for (const RuleAdjustment& adjustment : engine.before(effect.actor_id, AdjustmentPhase::GROWTH, query,
                                                        amount, effect.execution, {}, estimated))
    if (adjustment.kind == AdjustmentKind::GROWTH_FACTOR)
      amount = Numeric::product(amount, Numeric::stored(adjustment.efficiency));
  return amount;
}

// Goes through the same steps as grow_stat() but writes neither the sheet nor the effect and
// publishes nothing, so the gains can be asked for ahead of the growth.
StatMap ContentExecutor::primary_gains(GameEngine& engine, const RuleEffect& effect, bool estimated) {
  return gains_of(own_gain(engine, effect, estimated), effect.stat);
}

// Keeps the order of state.instances, so in remove_random() a given draw picks the same instance
// for the same state.
std::vector<InstanceRef> ContentExecutor::removal_candidates(const GameEngine& engine, Id actor_id,
                                                             ContentDefinition::Kind kind) {
  std::vector<InstanceRef> candidates;
  for (const InstanceRef& instance : engine.state.instances) {
    if (!instance->owned_by(actor_id)) continue;
    const ContentDefinition* definition = engine.registry.find(instance->definition_id);
    // Instances without a known definition are left out, and so is bound content, which remove()
    // would pass over and thereby waste the draw.
    if (definition && definition->kind == kind &&
        definition->removal_policy == ContentDefinition::RemovalPolicy::UNRESTRICTED)
      candidates.push_back(instance);
  }
  return candidates;
}

}  // namespace wf
