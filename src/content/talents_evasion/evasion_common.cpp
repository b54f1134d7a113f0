// Evasion talents of the common qualities: the family's search entry, whose
// successes may reserve two recipes, the gains of a dodged enemy attack
// (mana, agility, cooldowns, statuses), the owner's own evaded attacks, growth
// by steps, searches and stage clears, and the standing terms of evasion and
// agility growth.
#include <cstdint>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

#include "content/kit/hook_helpers.h"
#include "content/kit/progress_records.h"
#include "content/kit/talent_rows.h"
#include "content/talents_evasion/talents_evasion.h"
#include "model/contexts/adjustment_context.h"
#include "model/contexts/rule_context.h"
#include "model/records/build_snapshot.h"
#include "model/records/game_fact.h"
#include "model/records/resource_request.h"
#include "model/records/rule_adjustment.h"
#include "model/records/rule_effect.h"
#include "model/values/numeric.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf::content::talents_evasion {

// Its own namespace: the family's other files share the one above in a unity batch.
namespace common {
namespace {

using Quality = TalentRow::Quality;

constexpr Name MP = "mp";
constexpr Name TAG = "tag";
constexpr Name EVASION_SEARCH = "evasion_search";
const Id DEFENSE("defense");  // the action category
constexpr Name STAGES = "stages";
constexpr Name STEPS = "steps";
constexpr double SIX_STEPS = 6;
constexpr Threshold SEARCHES{"searches"};
constexpr Threshold MISSES{"misses"};
constexpr TalentId SEARCH_ENTRY = "T31";
// The recipes the entry's successes may reserve; the second only while the entry's owner holds T174.
constexpr RecipeId FOUR_SEASONS_RECIPE = "recipe.T34";
constexpr RecipeId SEAMLESS_RECIPE = "recipe.T33";
constexpr TalentId STILL_WATER = "T174";
constexpr StatusId EVASION_PENETRATION = "status.talent.evasion_penetration";
constexpr StatusId REPLACEMENT_DOLL = "status.talent.replacement_doll";

// T96's growths: agility on every cycle, the MP maximum from the evasion tier.
enum Growth : size_t { AGILITY_PER_CYCLE = 0, MP_MAX_PER_CYCLE = 1 };

// Another actor's direct attack on the owner, evaded.
bool evaded_enemy_attack(const GameFact& fact, const ContentContext& c) {
  return attacked_by_other(fact, c) && fact.subject.is_direct() && fact.attack().evaded();
}

// more after the effects, in order.
void append(EffectList& effects, EffectList more) {
  effects.insert(effects.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// The row's growths from which on, each times factor.
EffectList grow_from(const TalentRow& row, size_t first, size_t count, const RuleContext& c, double factor) {
  return grow_effects(std::span<const TermRow>(row.grows.begin(), row.grows.size()).subspan(first, count), c,
                      factor);
}

// T31's attack: evaded between two fighters, one of them the owner, whatever the delivery.
bool evaded_around(const GameFact& f, Id owner) {
  const bool between_two = f.subject.actor_id() != f.subject.target_id();
  const bool involves_owner = f.subject.is_from(owner) || f.subject.is_to(owner);
  return between_two && involves_owner && f.attack().evaded();
}

// T31: each success of its own evasion search rolls for the four seasons'
// recipe, then, with T174 held, for the seamless robe's.
EffectList reserve_on_success(const TalentRow& row, const GameFact& f, const RuleContext& c) {
  if (!own_search_succeeded(f, c, EVASION_SEARCH)) return {};
  EffectList effects;
  if (c.roll(row.n.b(c))) effects.push_back(RuleEffect::reserve_recipe(FOUR_SEASONS_RECIPE.id()));
  if (c.build->has(STILL_WATER.id()) && c.roll(row.n.c(c)))
    effects.push_back(RuleEffect::reserve_recipe(SEAMLESS_RECIPE.id()));
  return effects;
}

constexpr TermRow T98_GROWS[] = {flat(stat::STRENGTH, tag::EVASION * 5.0).shown_as("search_strength")};
constexpr TermRow T172_GROWS[] = {flat(stat::EVADE_CHANCE, 0.01).shown_as("clear_evade_chance")};
constexpr TermRow T96_GROWS[] = {flat(stat::AGILITY, 30), flat(stat::MP_MAX, tag::TRAVEL * 10.0)};
constexpr TermRow T99_GROWS[] = {flat(stat::INTELLIGENCE, tag::MAGIC * 10.0)};
constexpr TermRow T150_GROWS[] = {flat(stat::STRENGTH_GROWTH, -0.3),
                                  flat(stat::MP_MAX_GROWTH, 15).shown_as("clear_mp_max_growth")};
constexpr TermRow T354_GROWS[] = {
    flat(stat::AGILITY, (tag::EVASION * 1.0).per(quantity::LEVEL)).shown_as("dodge_agility")};

constexpr TalentRow ROWS[] = {
    // T31: the family's search entry, on every evaded attack between the owner and another
    {.id = SEARCH_ENTRY,
     .tags = {tag::EVASION},
     .icon = "wind",
     .terms = {flat(stat::EVADE_CHANCE, 0.05)},
     .n = {.a = pct(3) + tag::EVASION * 0.005 + stat::EVADE_CHANCE * 0.1, .b = pct(3), .c = pct(5)},
     .search_source = true,
     .facts = {fact::ATTACK_RESOLVED, fact::SEARCH_SUCCEEDED},
     .references = {FOUR_SEASONS_RECIPE, SEAMLESS_RECIPE},
     // Whoever evaded, and whatever the delivery.
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (f.kind == GameFact::SEARCH_SUCCEEDED) return reserve_on_success(row, f, c);
       if (!evaded_around(f, c.actor_id)) return {};
       return row.search(row, c);
     },
     .hears =
         [](const TalentRow&, const GameFact& f, const FactQuestion& q) {
           return f.kind == GameFact::SEARCH_SUCCEEDED || evaded_around(f, q.actor_id);
         },
     // Its search's chance reads the owner's evasion; a success reads the fact and build alone.
     .reads_only_facts = {fact::SEARCH_SUCCEEDED},
     .react_reads_owner = true,
     .search = [](const TalentRow& row, const RuleContext& c) -> EffectList {
       return {RuleEffect::search(tag::EVASION.id(), row.n.a(c), EVASION_SEARCH.id())};
     }},
    // T94: evasion and agility growth
    {.id = "T94",
     .tags = {tag::EVASION},
     .icon = "wind",
     .terms = {flat(stat::EVADE_CHANCE, 0.05), flat(stat::AGILITY_GROWTH, 0.5)}},
    // T95: agility growth and evasion
    {.id = "T95",
     .tags = {tag::EVASION},
     .icon = "wind",
     .terms = {increase(stat::AGILITY_GROWTH, 0.15, pool::GROWTH), flat(stat::EVADE_CHANCE, 0.05)}},
    // T98: strength; every third evasion search of the held entry grows strength
    {.id = "T98",
     .tags = {tag::EVASION},
     .icon = "wind",
     .terms = {flat(stat::STRENGTH, 20)},
     .grows = T98_GROWS,
     .n = {.a = num(3)},
     .facts = {fact::SEARCH_SUCCEEDED},
     .references = {SEARCH_ENTRY},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!c.build->has(SEARCH_ENTRY.id()) || f.source_definition_id != SEARCH_ENTRY.id()) return {};
       const Value* searched = f.data.find(TAG.id());
       if (!searched || !searched->is_string() || searched->as_id() != tag::EVASION.id()) return {};
       Crossings crossings = SEARCHES.add(c, 1, row.n.a(c));
       if (crossings.count > 0)
         append(crossings.effects, grow_effects(row, c, static_cast<double>(crossings.count)));
       return std::move(crossings.effects);
     }},
    // T172: evasion; every stage clear costs a share of the gold and grows evasion
    {.id = "T172",
     .tags = {tag::EVASION, tag::TRADE},
     .icon = "wind",
     .terms = {flat(stat::EVADE_CHANCE, 0.05)},
     .grows = T172_GROWS,
     .n = {.a = pct(10)},
     .facts = {fact::STAGE_CLEARED},
     // Also a loss of 0 gold when there is none.
     .react = [](const TalentRow& row, const GameFact&, const RuleContext& c) -> EffectList {
       ResourceRequest loss(Numeric::product(Numeric::normalized(c.gold), row.n.a(c)), names::GOLD);
       loss.operation = ResourceRequest::Operation::LOSE;
       EffectList effects{RuleEffect::resource_change(std::move(loss))};
       append(effects, grow_effects(row, c));
       return effects;
     }},
    // T173: intelligence growth, less luck; MP for every dodged enemy attack
    {.id = "T173",
     .tags = {tag::EVASION, tag::MAGIC},
     .icon = "wind",
     .terms = {flat(stat::INTELLIGENCE_GROWTH, 0.5), flat(stat::LUCK, -1)},
     .n = {.a = stat::MP_MAX * 0.01},
     .facts = {fact::ATTACK_RESOLVED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!evaded_enemy_attack(f, c)) return {};
       return {recover(c, MP, row.n.a(c))};
     }},
    // T292: evasion; a dodged enemy attack leaves penetration for the next attack action
    {.id = "T292",
     .tags = {tag::EVASION},
     .icon = "wind",
     .terms = {flat(stat::EVADE_CHANCE, 0.05)},
     .facts = {fact::ATTACK_RESOLVED},
     .references = {EVASION_PENETRATION},
     .react = [](const TalentRow&, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!evaded_enemy_attack(f, c)) return {};
       return status_on_owner(EVASION_PENETRATION.id(), c, "evasion_penetration");
     }},
    // T96: evasion; agility every sixth step, and MP maximum from the evasion tier
    {.id = "T96",
     .quality = Quality::SR,
     .tags = {tag::EVASION, tag::TRAVEL},
     .icon = "wind",
     .terms = {flat(stat::EVADE_CHANCE, 0.07)},
     .grows = T96_GROWS,
     .n = {.a = num(SIX_STEPS), .b = num(6)},
     .cycles = {{STEPS, SIX_STEPS}},
     .shown = {STEPS},
     .journey_cycle = [](const TalentRow& row, Id, int64_t count, const RuleContext& c) -> EffectList {
       const double cycles = static_cast<double>(count);
       EffectList effects = grow_from(row, AGILITY_PER_CYCLE, 1, c, cycles);
       if (tag_count(c, tag::EVASION) >= row.n.b(c))
         append(effects, grow_from(row, MP_MAX_PER_CYCLE, 1, c, cycles));
       return effects;
     }},
    // T97: agility growth and evasion
    {.id = "T97",
     .quality = Quality::SR,
     .tags = {tag::EVASION},
     .icon = "wind",
     .terms = {flat(stat::AGILITY_GROWTH, 2), flat(stat::EVADE_CHANCE, 0.07)}},
    // T99: magical damage; the owner's direct attacks are dodged more often, and
    // from the evasion tier every tenth one dodged grows intelligence
    {.id = "T99",
     .quality = Quality::SR,
     .tags = {tag::EVASION, tag::MAGIC},
     .icon = "wind",
     .terms = {flat(stat::INTELLIGENCE_GROWTH, 1.5),
               increase(stat::DAMAGE, 0.5, pool::DAMAGE_TYPE).when(scope::MAGICAL)},
     .grows = T99_GROWS,
     .n = {.a = pct(10), .b = num(4), .c = num(10)},
     .facts = {fact::ATTACK_RESOLVED},
     .phases = {phase::ATTACK},
     // Below the tier a dodged attack is not counted at all.
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!f.subject.is_from(c.actor_id) || !f.subject.is_direct() || !f.attack().evaded()) return {};
       if (tag_count(c, tag::EVASION) < row.n.b(c)) return {};
       Crossings crossings = MISSES.add(c, 1, row.n.c(c));
       if (crossings.count > 0)
         append(crossings.effects, grow_effects(row, c, static_cast<double>(crossings.count)));
       return std::move(crossings.effects);
     },
     // The resolver takes extra evasions from the attacker's side alone.
     .before =
         [](const TalentRow& row, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (c.subject().is_direct()) out.push_back(RuleAdjustment::extra_evade(row.n.a(c)));
         }},
    // T150: evasion and MP maximum growth; the first nine stage clears trade
    // strength growth for more of it
    {.id = "T150",
     .quality = Quality::SR,
     .tags = {tag::EVASION, tag::MAGIC},
     .icon = "wind",
     .terms = {flat(stat::EVADE_CHANCE, 0.07), flat(stat::MP_MAX_GROWTH, 20)},
     .grows = T150_GROWS,
     .n = {.a = num(9)},
     .facts = {fact::STAGE_CLEARED},
     .shown = {STAGES},
     .react = [](const TalentRow& row, const GameFact&, const RuleContext& c) -> EffectList {
       const int64_t paid = progress_count(c, STAGES);
       if (static_cast<double>(paid) >= row.n.a(c)) return {};
       EffectList effects{count_up(c, STAGES)};
       append(effects, grow_effects(row, c));
       return effects;
     }},
    // T293: agility growth; an enemy's direct hit that takes HP leaves a replacement doll
    {.id = "T293",
     .quality = Quality::SR,
     .tags = {tag::EVASION, tag::GUARD},
     .icon = "wind",
     .terms = {flat(stat::AGILITY_GROWTH, 1.5)},
     .facts = {fact::DAMAGE_DEALT},
     .references = {REPLACEMENT_DOLL},
     .react = [](const TalentRow&, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!attacked_by_other(f, c) || !f.subject.is_direct() || !(f.attack().hp_loss() > 0)) return {};
       return status_on_owner(REPLACEMENT_DOLL.id(), c, "replacement_doll");
     }},
    // T295: evasion; a dodged enemy attack cuts the cooldowns of the defense actions
    {.id = "T295",
     .quality = Quality::SR,
     .tags = {tag::EVASION, tag::ROTATION},
     .icon = "wind",
     .terms = {flat(stat::EVADE_CHANCE, 0.07)},
     .n = {.a = num(1)},
     .facts = {fact::ATTACK_RESOLVED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!evaded_enemy_attack(f, c)) return {};
       return cut_owned_cooldowns(c, count_of(row.n.a(c), 0, 1000), DEFENSE);
     }},
    // T354: agility and evasion for less capacity of defense actions; agility
    // by level for every dodged enemy attack
    {.id = "T354",
     .quality = Quality::SR,
     .tags = {tag::EVASION},
     .icon = "wind",
     .terms = {flat(stat::AGILITY, 50), flat(stat::EVADE_CHANCE, 0.1),
               flat(stat::ACTION_CAPACITY, -1).when(scope::DEFENSE_ACTIONS)},
     .grows = T354_GROWS,
     .facts = {fact::ATTACK_RESOLVED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       return evaded_enemy_attack(f, c) ? grow_effects(row, c) : EffectList();
     }},
};

// T200, one-shot: physical damage and agility growth for good.
constexpr GrowthTalentRow GROWTH_ROWS[] = {
    {.id = "T200",
     .quality = Quality::SR,
     .tags = {tag::EVASION, tag::MARTIAL},
     .icon = "wind",
     .terms = {increase(stat::DAMAGE, 0.25, pool::DAMAGE_TYPE).when(scope::PHYSICAL),
               increase(stat::AGILITY_GROWTH, 0.2, pool::GROWTH)}},
};

}  // namespace
}  // namespace common

void add_common(DefinitionTable& table) {
  add_rows<common::ROWS>(table);
  add_rows<common::GROWTH_ROWS>(table);
}

}  // namespace wf::content::talents_evasion
