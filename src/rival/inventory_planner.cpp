/*
 * Picks one inventory command per call: use an item, drop a spare, settle rewards, change
 * equipment or buy, tried in that order. A planner is built for each call, and its first walk over
 * the owned entries fills the spare and equipment lists that the later steps read, so that walk
 * has to come first. Items and offers are compared by rank arrays whose first number is usually a
 * class. Equipment is rated against a copy of the run with every piece off, and consumables by
 * projecting their effects without applying them. Steps that need two commands, such as making
 * room and then buying, are spread over successive calls.
 */
#include "rival/inventory_planner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "battle/action_metrics.h"
#include "battle/loadout_planner.h"
#include "content/kit/names.h"
#include "engine/active_source.h"
#include "engine/actor_state.h"
#include "engine/context_snapshot.h"
#include "engine/game_engine.h"
#include "engine/game_state.h"
#include "engine/state_copier.h"
#include "model/contexts/frozen.h"
#include "model/contexts/modifier_context.h"
#include "model/contexts/rule_context.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/content_definition.h"
#include "model/definitions/equipment_definition.h"
#include "model/definitions/item_definition.h"
#include "model/definitions/scroll_definition.h"
#include "model/records/build_snapshot.h"
#include "model/records/content_instance.h"
#include "model/records/game_fact.h"
#include "model/records/rule_adjustment.h"
#include "model/values/calculation_rules.h"
#include "model/values/game_clock.h"
#include "model/values/numeric.h"
#include "platform/contains.h"
#include "platform/err.h"
#include "platform/rng.h"
#include "rival/battle_advisor.h"
#include "rival/event_policy.h"
#include "rival/record_parts.h"
#include "run/inventory_rules.h"
#include "run/merchant_controller.h"
#include "run/merchant_instance.h"
#include "run/pending_reward.h"
#include "session/game_command.h"
#include "stats/stat_assembler.h"
#include "stats/stat_calculator.h"
#include "stats/stat_sheet.h"

namespace wf {
namespace {

using record_parts::flag;
using record_parts::part;
using Kind = RuleEffect::Kind;
using Operation = ValueModifier::Operation;
using names::PLAYER;

const Id HP("hp");
const Id MP("mp");

std::string text(const Value& entry, const char* key) {
  const Value& found = part(entry, key);
  return found.is_string() ? found.as_string() : std::string();
}

double number(const Value& entry, const char* key, double fallback = 0.0) {
  const Value& found = part(entry, key);
  return found.is_number() ? found.as_real() : fallback;
}

// The static empty array lets callers loop over a missing or mistyped record without a check, and
// keeps the returned reference valid.
const Array& list(const Value& value) {
  static const Array NONE;
  return value.is_array() ? value.as_array() : NONE;
}

// A term's amount above what leaves its target as it is.
double gain_of(const ValueModifier& term) {
  // A factor leaves its target alone at 1, other terms at 0: a factor of 1.25 gives 0.25, and a
  // flat 5 gives 5.
  return term.operation == Operation::FACTOR ? term.amount - 1.0 : term.amount;
}

bool grows(const ValueModifier& term) {
  return gain_of(term) > 0.0;
}

// Searches the whole effect tree. A case that finds no gain breaks out of the switch instead of
// returning, so the children of that effect are still looked at.
bool has_growth(const EffectList& effects) {
  for (const EffectRef& effect : effects) {
    switch (effect->kind) {
      case Kind::GROW_STAT:
      case Kind::EXPERIENCE:
        if (effect->amount > 0) return true;
        break;
      case Kind::GROW_MODIFIER:
        if (effect->modifier && grows(*effect->modifier)) return true;
        break;
      case Kind::DRAW_CHANCES:
      case Kind::GRANT_GROWTH:
      case Kind::CHANGE_LEVEL:
        if (effect->count > 0) return true;
        break;
      case Kind::RESET_LEVEL:
        // Counts as growth without looking at an amount.
        return true;
      default:
        break;
    }
    if (has_growth(effect->children)) return true;
  }
  return false;
}

double quality_of(const ItemDefinition& item) {
  return static_cast<double>(item.item_quality);
}

const ConsumableDefinition* as_consumable(const ContentDefinition* definition) {
  return dynamic_cast<const ConsumableDefinition*>(definition);
}

// Selling is preferred; an entry that can't be sold is discarded, so the piece goes either way.
Value removal_command(const Value& entry) {
  return GameCommand::make(flag(entry, "can_sell") ? "sell" : "discard_item", {text(entry, "uid")});
}

// The uid stays empty, which makes equipment_rank skip its cache and bare_terms work the terms out
// from the definition.
std::shared_ptr<ContentInstance> probe_instance(Id definition_id) {
  auto probe = std::make_shared<ContentInstance>();
  probe->definition_id = definition_id;
  return probe;
}

}  // namespace

const std::vector<Id>& InventoryPlanner::rated_stats() {
  static const std::vector<Id> STATS = {Id("strength"), Id("agility"), Id("intelligence"),
                                        Id("atk"),      Id("hp_max"),  Id("mp_max")};
  return STATS;
}

Value InventoryPlanner::next_command(GameEngine& engine, const Value& view) {
  return InventoryPlanner(engine, view).decide();
}

InventoryPlanner::InventoryPlanner(GameEngine& engine, const Value& view)
    : engine_(engine), view_(view), build_(engine.build(PLAYER)) {
  // Counted once from the view. Rules on the healing reserve all read this number, so they agree
  // within one decision.
  healing_stock_ = EventPolicy::healing_count(engine_, part(view_, "owned"));
}

InventoryPlanner::~InventoryPlanner() = default;

// Projections.

const ContextSnapshot& InventoryPlanner::captured() {
  // Taken on first use and then shared by all projections of this planner, which holds as long as
  // the engine isn't changed while it decides.
  if (!captured_) captured_ = engine_.snapshot();
  return *captured_;
}

EffectList InventoryPlanner::projected_effects(const ConsumableDefinition& definition,
                                               const ContentInstance& instance) {
  const ContextSnapshot& snapshot = captured();
  // Random draws made during the projection come from this local generator, so looking at an item
  // doesn't move the run's own.
  Rng generator(0);
  RuleContext context(instance, build_, snapshot.stats(PLAYER), generator);
  snapshot.fill(context, instance);
  return definition.used(context);
}

// Three answers: nullopt when use brings no growth, an empty string for growth without a target,
// and a uid when a piece of equipment is to be consumed. Callers must test for presence, not for
// an empty string.
InventoryPlanner::GrowthUse InventoryPlanner::growth_use(const ConsumableDefinition& definition,
                                                         const ContentInstance& instance) {
  // Anything that recovers a resource is left to the recovery rules, even if it would also grow
  // something.
  if (definition.passive || !definition.recovery_resources.empty()) return std::nullopt;
  const EffectList effects = projected_effects(definition, instance);
  if (definition.target == ConsumableDefinition::Target::NONE)
    return has_growth(effects) ? GrowthUse(std::string()) : std::nullopt;
  for (const EffectRef& effect : effects) {
    if (effect->kind != Kind::CONSUME_EQUIPMENT || effect->amount <= 0) continue;
    // Only unworn, replaceable pieces are offered up. Without one the item counts as no growth
    // use, and first_pass lists it among the spares.
    const Value* target = weakest_equipment(false, true);
    return target ? GrowthUse(text(*target, "uid")) : std::nullopt;
  }
  return std::nullopt;
}

// Narrower than has_growth: experience, levels and draw chances don't count, and child effects are
// not searched.
bool InventoryPlanner::grows_attributes(const ConsumableDefinition& definition, const ContentInstance& instance) {
  if (definition.target != ConsumableDefinition::Target::NONE || definition.passive ||
      !definition.recovery_resources.empty())
    return false;
  for (const EffectRef& effect : projected_effects(definition, instance)) {
    if (effect->kind == Kind::GROW_STAT && effect->amount > 0) return true;
    if (effect->kind == Kind::GROW_MODIFIER && effect->modifier &&
        contains(AttributeGroup::numerical(), effect->modifier->target) && grows(*effect->modifier))
      return true;
    if (effect->kind == Kind::GRANT_GROWTH && effect->count > 0) return true;
  }
  return false;
}

// Equipment is rated against the player without any: a copy of the run with
// every piece taken off, assembled once.
void InventoryPlanner::prepare_bare_build() {
  // The later steps append to bare_scales_, so a second run would double the scales; this return
  // prevents it.
  if (bare_state_) return;
  bare_state_ = std::make_unique<GameState>(StateCopier::copy(engine_.state));
  GameState& bare = *bare_state_;
  // Only the copy is changed. It has to happen before the rebuild below, or the build would be
  // assembled with the pieces still on.
  for (const std::string& uid : bare.item_order)
    if (const InstanceRef instance = bare.find_instance(uid)) instance->equipped = false;
  bare_build_ =
      StatAssembler::rebuild(bare, engine_.registry, GameEngine::build_input(bare, engine_.registry, PLAYER));
  // Comes after bare_build_ is set, because bare_context hands that build to each source.
  for (const ActiveSource& source : ActiveSource::collect(bare, engine_.registry, PLAYER)) {
    if (!source.definition) continue;
    std::vector<EquipmentScale> scales = source.definition->equipment_scales(bare_context(*source.instance));
    bare_scales_.insert(bare_scales_.end(), std::make_move_iterator(scales.begin()),
                        std::make_move_iterator(scales.end()));
  }
}

// Reads bare_state_ directly, so prepare_bare_build must have run.
ModifierContext InventoryPlanner::bare_context(const ContentInstance& instance) const {
  const ActorState& player = bare_state_->player();
  return ModifierContext(instance, bare_build_, Frozen<StatMap>(player.stats.originals()), player.hp, player.mp,
                         player.gold, bare_state_->level);
}

std::vector<ValueModifier> InventoryPlanner::bare_terms(const ContentInstance& instance) {
  prepare_bare_build();
  // An owned piece may already have its terms in the bare build. Probes, and pieces not listed
  // there, have them computed below.
  if (!instance.uid.empty())
    for (const auto& [uid, terms] : bare_build_->item_attribute_terms)
      if (uid.str() == instance.uid) return *terms;
  const auto* equipment = engine_.registry.find_as<EquipmentDefinition>(instance.definition_id);
  if (!equipment) return {};
  return StatAssembler::item_terms(*equipment, instance, bare_context(instance), bare_state_->player().stats,
                                   bare_scales_);
}

// The rank holds, in order, the relative gain over the rated stats, the quality and the raw sum of
// the terms.
RankArray InventoryPlanner::equipment_rank(const ContentInstance& instance) {
  const bool cached = !instance.uid.empty();
  if (cached)
    for (const auto& [uid, rank] : ranks_)
      if (uid == instance.uid) return rank;
  // Must stay ahead of the next line: this call is what prepares bare_state_.
  const std::vector<ValueModifier> terms = bare_terms(instance);
  const StatSheet& bare = bare_state_->player().stats;
  double gain = 0.0;
  for (Id stat : rated_stats()) {
    std::vector<ValueModifier> aimed;
    // Scoped terms hold only under their scope and are left out of the gain, though they still
    // enter the raw sum below.
    for (const ValueModifier& term : terms)
      if (term.target == stat && term.scope.empty()) aimed.push_back(term);
    if (aimed.empty()) continue;
    // The base is made positive and at least 1, which keeps the division below from meeting zero
    // and makes gains on small and large stats comparable. Going from 40 to 50 adds 0.25, the same
    // as going from 400 to 500.
    const double base = std::max(1.0, std::abs(bare.value(stat)));
    const double value = StatCalculator::compute(base, aimed, bare.rules().profile(stat), false).result;
    gain += Numeric::ratio(Numeric::difference(value, base), base);
  }
  double raw = 0.0;
  // Mixes units on purpose of a last comparison only: a flat 20 adds 20, a factor of 1.5 adds 0.5.
  for (const ValueModifier& term : terms) raw += gain_of(term);
  const auto* item = engine_.registry.find_as<ItemDefinition>(instance.definition_id);
  RankArray rank{Numeric::normalized(gain), item ? quality_of(*item) : 0.0, Numeric::normalized(raw)};
  if (cached) ranks_.emplace_back(instance.uid, rank);
  return rank;
}

// The view's entries.

RankArray InventoryPlanner::entry_rank(const Value& entry) {
  // An entry whose instance is no longer in the state gets an empty rank.
  const InstanceRef instance = engine_.state.find_instance(text(entry, "uid"));
  return instance ? equipment_rank(*instance) : RankArray();
}

// The flags select worn pieces, unworn pieces or, with neither set, a piece to give up for room.
// Dormant and irreplaceable pieces are never chosen, and null means that none qualified.
const Value* InventoryPlanner::weakest_equipment(bool equipped_only, bool unequipped_only) {
  const Value* weakest = nullptr;
  RankArray lowest;
  for (const Value& entry : list(part(view_, "owned"))) {
    if (flag(entry, "dormant") || !flag(entry, "replaceable")) continue;
    const auto* equipment = engine_.registry.find_as<EquipmentDefinition>(part(entry, "id").as_id());
    if (!equipment) continue;
    const bool worn = flag(entry, "equipped");
    if ((equipped_only && !worn) || (unequipped_only && worn)) continue;
    // In the room-making case, a piece that takes no space is skipped because removing it would
    // free none.
    if (!equipped_only && !unequipped_only && InventoryRules::required_space(engine_, *equipment) <= 0) continue;
    RankArray rank = entry_rank(entry);
    // On a tie the earlier entry in the view stays the weakest.
    if (!weakest || outranks(lowest, rank)) {
      weakest = &entry;
      lowest = std::move(rank);
    }
  }
  return weakest;
}

// The first number is a class: 3 for growth, 2 for healing or for mana while mp is short, 1 for
// equipment, 0 for the rest. skip_as_clutter, reward_selection and offer_rank all compare against
// these values, so they have to change together.
RankArray InventoryPlanner::item_rank(const ItemDefinition& item, const ContentInstance& instance) {
  if (dynamic_cast<const EquipmentDefinition*>(&item)) {
    RankArray rank{1.0};
    // The equipment rank is appended behind the class, giving {1, gain, quality, raw}.
    const RankArray own = equipment_rank(instance);
    rank.insert(rank.end(), own.begin(), own.end());
    return rank;
  }
  const auto* consumable = dynamic_cast<const ConsumableDefinition*>(&item);
  if (consumable && growth_use(*consumable, instance)) return {3.0, quality_of(item)};
  if (EventPolicy::is_field_healing(item) || (mana_potion(item) && mp_missing())) return {2.0, quality_of(item)};
  return {0.0, quality_of(item)};
}

bool InventoryPlanner::skip_as_clutter(const ItemDefinition& item, const RankArray& rank) const {
  // Nothing is clutter while more than one slot is free or the spares are below the limit. This
  // needs spares_ as first_pass left it.
  if (number(part(view_, "inventory"), "free") > 1 || static_cast<int64_t>(spares_.size()) < SPARE_LIMIT)
    return false;
  if (EventPolicy::is_field_healing(item) && healing_stock_ < EventPolicy::HEALING_RESERVE) return false;
  if (mana_potion(item) && mp_missing()) return false;
  const auto* consumable = dynamic_cast<const ConsumableDefinition*>(&item);
  // Equipment, passive items, items used on claim, growth items of class 3 and items the build
  // already has are kept out of the clutter rule.
  return consumable && !consumable->passive && !consumable->use_on_claim && !rank.empty() && rank[0] < 3 &&
         !(build_ && build_->has(item.id));
}

// Healing is wanted up to the reserve. Mana is wanted only while mp is short and no mana potion is
// among the spares, so at most one kind is kept at hand.
bool InventoryPlanner::wants_supply(const ItemDefinition& item) const {
  const auto* consumable = dynamic_cast<const ConsumableDefinition*>(&item);
  if (!consumable || !item.stackable) return false;
  if (EventPolicy::is_field_healing(item)) return healing_stock_ < EventPolicy::HEALING_RESERVE;
  if (!mana_potion(item) || !consumable->usable_outside_battle || !mp_missing()) return false;
  return std::none_of(spares_.begin(), spares_.end(), [this](const Value* spare) {
    const ContentDefinition* definition = engine_.registry.find(part(*spare, "id").as_id());
    const auto* held = dynamic_cast<const ItemDefinition*>(definition);
    return held && mana_potion(*held);
  });
}

// Gives back the removal of one piece of equipment, not the claim or purchase itself; that follows
// on a later call, once the room exists. An empty record means the item isn't worth a piece.
Value InventoryPlanner::make_room_for(const ItemDefinition& item, const ContentInstance& incoming) {
  if (mana_potion(item)) return Dict();
  const Value* victim = weakest_equipment(false);
  if (!victim) return Dict();
  // New equipment must be better than the piece it pushes out, or the exchange would gain nothing.
  if (dynamic_cast<const EquipmentDefinition*>(&item) && !outranks(equipment_rank(incoming), entry_rank(*victim)))
    return Dict();
  const auto* consumable = dynamic_cast<const ConsumableDefinition*>(&item);
  if (consumable && consumable->target == ConsumableDefinition::Target::EQUIPMENT) {
    const GrowthUse use = growth_use(*consumable, incoming);
    // If the piece to be removed is the very one this item would consume, removing it would take
    // away the item's own target.
    if (use && *use == text(*victim, "uid")) return Dict();
  }
  return removal_command(*victim);
}

bool InventoryPlanner::usable_now(const ConsumableDefinition& definition, const ContentInstance& probe) {
  const Value* ready = engine_.state.item_ready_at.find(definition.id.str());
  // An item without a cooldown record gets 0 and passes the spin test below.
  const int64_t ready_at = ready && ready->is_number() ? static_cast<int64_t>(ready->as_real()) : 0;
  if (ready_at > engine_.state.clock.current(GameClock::Unit::SPIN)) return false;
  const ContextSnapshot& snapshot = captured();
  // As in projected_effects, a local generator keeps this check from drawing on the run's.
  Rng generator(0);
  RuleContext context(probe, build_, snapshot.stats(PLAYER), generator);
  snapshot.fill(context, probe);
  return definition.use_available(context);
}

bool InventoryPlanner::mana_potion(const ItemDefinition& item) const {
  const auto* consumable = dynamic_cast<const ConsumableDefinition*>(&item);
  // A potion that recovers hp as well is left out, so the mana rules don't claim it.
  return consumable && !consumable->passive && consumable->target == ConsumableDefinition::Target::NONE &&
         contains(consumable->recovery_resources, MP) && !contains(consumable->recovery_resources, HP);
}

bool InventoryPlanner::mp_missing() const {
  const ActorState& player = engine_.state.player();
  return player.mp < player.stats.value(Id("mp_max"));
}

bool InventoryPlanner::at_potion_shop() const {
  return text(part(view_, "merchant"), "id") == EventPolicy::APOTHECARY && EventPolicy::potion_seeker(engine_);
}

// One finite primary is enough to keep attribute items worth buying; offer_rank drops them only
// when all three are unbounded.
bool InventoryPlanner::primaries_unbounded() const {
  return stat("strength") >= Numeric::INF && stat("agility") >= Numeric::INF &&
         stat("intelligence") >= Numeric::INF;
}

// Reads the view's record, not the live state, and gives 0 for a stat that isn't there.
double InventoryPlanner::stat(const char* name) const {
  return number(part(view_, "stats"), name);
}

// The decision.

Value InventoryPlanner::decide() {
  Recovery recovery;
  // Also fills spares_, equipment_entries_ and recovery, which everything below depends on.
  if (Value command = first_pass(free_use(), recovery); record_parts::filled(command)) return command;
  if (recovery.entry) return GameCommand::make("use", {text(*recovery.entry, "uid")});
  // During a battle only uses are made; dropping, equipping and buying wait until it is over.
  if (engine_.state.battle.is_active()) return Dict();
  // The fallback of -1 keeps a view without an inventory record from being read as a full pack.
  if (number(part(view_, "inventory"), "free", -1) == 0 && static_cast<int64_t>(spares_.size()) > SPARE_LIMIT)
    return spare_to_drop();
  // This answer is final while rewards remain, since reward_selection falls back to rewards_done,
  // so equipping and buying wait until the list is empty.
  if (!engine_.state.rewards.empty()) return reward_selection();
  if (Value command = equip_selection(); record_parts::filled(command)) return command;
  return purchase_selection();
}

// A use that consumed nothing is not made again at once, so it cannot repeat without end.
std::string InventoryPlanner::free_use() const {
  if (engine_.is_busy()) return "";
  std::string uid;
  // No early exit, so the last matching fact decides which uid is held back.
  for (const FactRef& fact : engine_.facts()) {
    if (fact->kind != GameFact::ITEM_USED) continue;
    const Value* consumed = fact->data.find("consumed");
    const Value* used = fact->data.find("uid");
    // A fact must state a consumed amount of zero; one that leaves the amount out doesn't block
    // its item.
    if (consumed && consumed->is_number() && consumed->as_real() == 0 && used && used->is_string())
      uid = used->as_string();
  }
  return uid;
}

// Growth uses return as soon as they are found. Recovery uses are only collected as the best
// candidate, so a growth item later in the list still goes ahead of them.
Value InventoryPlanner::first_pass(const std::string& free_uid, Recovery& recovery) {
  const ActorState& player = engine_.state.player();
  const double hp_max = player.stats.value(Id("hp_max"));
  const double mp_max = player.stats.value(Id("mp_max"));
  for (const Value& entry : list(part(view_, "owned"))) {
    if (flag(entry, "dormant")) continue;
    const ContentDefinition* definition = engine_.registry.find(part(entry, "id").as_id());
    if (dynamic_cast<const EquipmentDefinition*>(definition)) equipment_entries_.push_back(&entry);
    const ConsumableDefinition* consumable = as_consumable(definition);
    if (!consumable || consumable->passive) continue;
    const InstanceRef instance = engine_.state.find_instance(text(entry, "uid"));
    if (!instance) continue;
    const GrowthUse use = growth_use(*consumable, *instance);
    // Listed before the availability test, so an item that can't be used at the moment still takes
    // its place among the spares.
    if (!use) spares_.push_back(&entry);
    if (!flag(entry, "use_available") || instance->uid == free_uid) continue;
    // Works in turn with offer_rank: at a stock equal to the reserve of 4 one more potion is
    // bought, at 5 one is used here whatever the hp, and the stock is back at 4.
    if (at_potion_shop() && healing_stock_ > EventPolicy::HEALING_RESERVE && EventPolicy::is_field_healing(*consumable))
      return GameCommand::make("use", {instance->uid});
    if (use) return GameCommand::make("use", {instance->uid, *use});
    if (consumable->target != ConsumableDefinition::Target::NONE) continue;
    const bool heals = contains(consumable->recovery_resources, HP);
    const bool refills = contains(consumable->recovery_resources, MP);
    const bool hp_need = heals && player.hp < RECOVERY_THRESHOLD * hp_max;
    // A potion that also heals waits until mp falls below the threshold, while a pure mana potion
    // is used as soon as any mp is missing.
    const bool mp_need = refills && player.mp < (heals ? mp_max * RECOVERY_THRESHOLD : mp_max);
    if (!hp_need && !mp_need) continue;
    RankArray rank{consumable->stackable ? 1.0 : 0.0, consumable->recovery_resources.empty() ? 0.0 : 1.0,
                   quality_of(*consumable), number(entry, "quantity")};
    // A need for hp replaces a need for mp at any rank; between two of the same need the rank
    // decides.
    if (!recovery.entry || (hp_need && !recovery.hp_need) ||
        (hp_need == recovery.hp_need && outranks(rank, recovery.rank)))
      recovery = Recovery{&entry, hp_need, std::move(rank)};
  }
  return Dict();
}

Value InventoryPlanner::spare_to_drop() {
  std::vector<std::pair<const Value*, RankArray>> ranked;
  for (const Value* spare : spares_) {
    const auto* item = engine_.registry.find_as<ItemDefinition>(part(*spare, "id").as_id());
    // Healing comes first in the rank, then mana, quantity and quality, so the spare given up
    // tends to be neither kind of potion.
    ranked.emplace_back(spare, RankArray{item && EventPolicy::is_field_healing(*item) ? 1.0 : 0.0,
                                         item && mana_potion(*item) ? 1.0 : 0.0, number(*spare, "quantity"),
                                         item ? quality_of(*item) : 0.0});
  }
  // Sorted best first and taken from the back; being stable, the sort gives up the later of two
  // equal spares.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return outranks(a.second, b.second); });
  // back() needs a spare to exist. decide calls this only when their number is above SPARE_LIMIT.
  return removal_command(*ranked.back().first);
}

Value InventoryPlanner::reward_selection() {
  // Stands as the answer if no reward is worth a claim or a removal, which leaves the rest behind.
  Value best = GameCommand::make("rewards_done");
  RankArray best_rank;
  for (const PendingReward& reward : engine_.state.rewards) {
    const auto* item = engine_.registry.find_as<ItemDefinition>(reward.item_id);
    if (!item) continue;
    std::shared_ptr<ContentInstance> probe = probe_instance(reward.item_id);
    // Stored parameters are the starting point, and a saved instance replaces the probe only if
    // its record reads back without error.
    probe->progress = reward.parameters;
    if (!reward.instance_data.empty()) {
      ContentInstance restored;
      if (ContentInstance::from_record(Value(reward.instance_data), restored) == Err::OK) {
        *probe = restored.copy();
        // The copy takes the reward's uid, under which equipment_rank then caches its rank.
        probe->uid = reward.uid;
      }
    }
    const RankArray rank = item_rank(*item, *probe);
    const bool fits = InventoryRules::can_receive(engine_, *item);
    if (fits && skip_as_clutter(*item, rank)) continue;
    // A reward that doesn't fit may cost a piece of equipment only above class 0. item_rank never
    // returns an empty array, so rank[0] can be read.
    Value command = fits ? GameCommand::make("claim", {reward.uid})
                         : (rank[0] > 0 ? make_room_for(*item, *probe) : Value(Dict()));
    if (record_parts::filled(command) && outranks(rank, best_rank)) {
      best = std::move(command);
      best_rank = rank;
    }
  }
  return best;
}

Value InventoryPlanner::equip_selection() {
  // A fractional slot doesn't count: 2.7 slots hold 2.
  const double capacity = std::floor(stat("equipment_slots"));
  // Over capacity, one piece comes off per call, the weakest first, and nothing new goes on until
  // the rest fits.
  if (number(part(view_, "inventory"), "equipment_used") > capacity) {
    const Value* weakest = weakest_equipment(true);
    return weakest ? GameCommand::make("equip", {text(*weakest, "uid"), false}) : Value(Dict());
  }
  const Value* best = nullptr;
  RankArray best_rank;
  for (const Value* entry : equipment_entries_) {
    if (flag(*entry, "equipped")) continue;
    const InstanceRef instance = engine_.state.find_instance(text(*entry, "uid"));
    if (!instance) continue;
    const RuleAdjustments adjustments = InventoryRules::equip_adjustments(engine_, *instance);
    // A piece that a rule forbids is dropped here, so it can't become best and have a worn piece
    // taken off for it.
    if (std::any_of(adjustments.begin(), adjustments.end(), [](const RuleAdjustment& adjustment) {
          return adjustment.kind == RuleAdjustment::Kind::DENY_EQUIPMENT;
        }))
      continue;
    RankArray rank = equipment_rank(*instance);
    if (!best || outranks(rank, best_rank)) {
      best = entry;
      best_rank = std::move(rank);
    }
  }
  if (!best) return Dict();
  if (flag(*best, "can_equip")) return GameCommand::make("equip", {text(*best, "uid"), true});
  const Value* weakest = weakest_equipment(true);
  // Only takes the weaker piece off; the better one goes on in a later call. Requiring a real
  // advantage keeps two equal pieces from changing places again and again.
  if (weakest && outranks(best_rank, entry_rank(*weakest)))
    return GameCommand::make("equip", {text(*weakest, "uid"), false});
  return Dict();
}

// The offers the planner sees: those it may buy now and those that want room first.
std::vector<InventoryPlanner::Offer> InventoryPlanner::offers() {
  std::vector<Offer> seen;
  for (const Value& good : list(part(part(view_, "merchant"), "goods"))) {
    const Value& status = part(good, "status");
    const bool ok = status.is_int() && status.as_int() == static_cast<int64_t>(Err::OK);
    // Offers refused for lack of room are kept because make_room_for may solve that; any other
    // refusal drops the offer.
    if (!ok && !(status.is_int() && status.as_int() == static_cast<int64_t>(Err::NO_ROOM))) continue;
    const Value& item_id = part(good, "item_id");
    const auto* item = item_id.is_string() ? engine_.registry.find_as<ItemDefinition>(item_id.as_id()) : nullptr;
    if (!item) continue;
    seen.push_back(Offer{item, probe_instance(item->id), number(good, "price"),
                         static_cast<int64_t>(number(good, "remaining")), ok, text(good, "offer_id")});
  }
  return seen;
}

Value InventoryPlanner::purchase_selection() {
  const Value& merchant = part(view_, "merchant");
  const std::string id = text(merchant, "id");
  if (id.empty()) return Dict();
  // The equipment and scroll merchants get one purchase per stage, while the apothecary may be
  // bought from repeatedly.
  if ((id == EventPolicy::EQUIPMENT || id == EventPolicy::SCROLLWRIGHT) && EventPolicy::bought_here(engine_, Id(id)))
    return Dict();
  const std::vector<Offer> seen = offers();
  const MerchantInstance* current = MerchantController::current(engine_);
  // The test for two units guards only the first purchase at this merchant. Applied again, it
  // could stop the second one for which the gold was judged enough.
  if ((!current || current->purchases == 0) && !can_afford_two(seen)) return Dict();
  if (id == EventPolicy::SCROLLWRIGHT) return scroll_selection(seen);
  const std::string merchant_uid = text(merchant, "uid");
  Value best = Dict();
  RankArray best_rank;
  for (const Offer& offer : seen) {
    const std::optional<RankArray> rank = offer_rank(offer);
    if (!rank) continue;
    const bool consumable = as_consumable(offer.item) != nullptr;
    if (offer.ok && skip_as_clutter(*offer.item, *rank)) continue;
    // A class 5 potion is bought to be used at once and a mana potion is cheap to miss, so neither
    // is worth a piece of equipment.
    if (!offer.ok && ((consumable && (*rank)[0] == 5) || mana_potion(*offer.item))) continue;
    Value command = offer.ok ? GameCommand::make("buy", {merchant_uid, offer.id})
                             : make_room_for(*offer.item, *offer.probe);
    // A removal competes under the rank of the offer it makes room for, so a better offer without
    // room can go ahead of one that could be bought now.
    if (record_parts::filled(command) && outranks(*rank, best_rank)) {
      best = std::move(command);
      best_rank = *rank;
    }
  }
  return best;
}

// The counterpart of can_afford_visit for goods actually on the shelf. One unit left at 20 and
// three left at 35 give 20, 35, 35, so 55 gold is needed.
bool InventoryPlanner::can_afford_two(const std::vector<Offer>& seen) const {
  const std::string id = text(part(view_, "merchant"), "id");
  std::vector<double> prices;
  for (const Offer& offer : seen) {
    const bool scroll = dynamic_cast<const ScrollDefinition*>(offer.item) != nullptr;
    if (id == EventPolicy::SCROLLWRIGHT && !scroll) continue;
    if (id == EventPolicy::EQUIPMENT && !dynamic_cast<const EquipmentDefinition*>(offer.item)) continue;
    prices.push_back(offer.price);
    // Any remaining count other than 1 adds a second unit, a negative one included; scrolls count
    // once.
    if (offer.remaining != 1 && !scroll) prices.push_back(offer.price);
  }
  if (prices.size() < 2) return false;
  std::partial_sort(prices.begin(), prices.begin() + 2, prices.end());
  return engine_.state.gold() >= prices[0] + prices[1];
}

// Gives nullopt for an offer not worth buying. The classes run from 5 for a potion to use at once,
// through 4 for supplies and 3 for growth, to 2 for supplies bought away from the apothecary;
// equipment keeps class 1.
std::optional<RankArray> InventoryPlanner::offer_rank(const Offer& offer) {
  const ItemDefinition& item = *offer.item;
  RankArray rank = item_rank(item, *offer.probe);
  if (dynamic_cast<const EquipmentDefinition*>(&item)) {
    if (build_ && build_->has(item.id)) return std::nullopt;
    // With all slots taken, a piece must beat the weakest worn one, or it would be bought and
    // never put on.
    if (number(part(view_, "inventory"), "equipment_used") >= std::floor(stat("equipment_slots"))) {
      const Value* weakest = weakest_equipment(true);
      if (!weakest || !outranks(equipment_rank(*offer.probe), entry_rank(*weakest))) return std::nullopt;
    }
    return rank;
  }
  const ConsumableDefinition* consumable = as_consumable(&item);
  if (!consumable) return std::nullopt;
  const double quality = quality_of(item);
  if (text(part(view_, "merchant"), "id") == EventPolicy::APOTHECARY) {
    const bool healing = EventPolicy::is_field_healing(item);
    // Stock must equal the reserve exactly: below it the potion is an ordinary supply, and above
    // it first_pass uses one first. The price is negated so that the cheaper potion ranks higher.
    if (healing && at_potion_shop() && healing_stock_ == EventPolicy::HEALING_RESERVE &&
        usable_now(*consumable, *offer.probe))
      return RankArray{5.0, -offer.price, item.stackable ? 1.0 : 0.0, quality};
    if (wants_supply(item))
      return RankArray{4.0,
                       healing ? 1.0 : 0.0,
                       build_ && build_->has(item.id) ? 1.0 : 0.0,
                       offer.remaining < 0 ? Numeric::INF : static_cast<double>(offer.remaining),
                       quality,
                       -offer.price};
    // Compared by quality and then price, and only while at least one primary stat can still grow.
    if (!primaries_unbounded() && grows_attributes(*consumable, *offer.probe))
      return RankArray{3.0, quality, -offer.price};
    return std::nullopt;
  }
  // Class 3 comes from item_rank and marks a growth item, which keeps its rank as it is.
  if (rank[0] == 3) return rank;
  if (wants_supply(item)) return RankArray{2.0, quality, -offer.price};
  return std::nullopt;
}

Value InventoryPlanner::scroll_selection(const std::vector<Offer>& seen) {
  std::unique_ptr<GameEngine> projected;
  bool projection_made = false;
  const std::string merchant_uid = text(part(view_, "merchant"), "uid");
  Value best = Dict();
  RankArray best_rank;
  for (const Offer& offer : seen) {
    const auto* scroll = dynamic_cast<const ScrollDefinition*>(offer.item);
    // Only scrolls that can be bought now are considered; no equipment is given up for one. An
    // action the build already has is skipped.
    if (!offer.ok || !scroll || (build_ && build_->has(scroll->learned_action))) continue;
    const auto* action = engine_.registry.find_as<ActionDefinition>(scroll->learned_action);
    // An action too large for the roulette, or without weight on it, is ruled out before the
    // costlier estimate.
    if (!action || static_cast<double>(ActionMetrics::capacity(engine_, *action)) > stat("roulette_capacity") ||
        LoadoutPlanner::is_weightless(*action, ActionMetrics::weight(engine_, *action)))
      continue;
    // The preview is made only when a scroll has passed the checks above, and then serves for all
    // the others.
    if (!projection_made) {
      projected = BattleAdvisor::preview(engine_);
      projection_made = true;
    }
    // Without a preview no scroll can be estimated, so the search ends and nothing is bought.
    if (!projected) break;
    const std::optional<BattleAdvisor::Estimate> estimate = BattleAdvisor::estimate(*projected, *action);
    if (!estimate || estimate->passive || estimate->dps <= 0 || !estimate->affordable) continue;
    // Damage per second leads, then damage, quality and the lower price.
    RankArray rank{estimate->dps, estimate->damage, static_cast<double>(action->quality), -offer.price};
    if (outranks(rank, best_rank)) {
      best = GameCommand::make("buy", {merchant_uid, offer.id});
      best_rank = std::move(rank);
    }
  }
  return best;
}

}  // namespace wf
