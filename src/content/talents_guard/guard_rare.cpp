// The guard family's rare talents: recoveries scaled by armor and missing HP,
// a seven-stat comparison against the enemy, MP spent against a lethal hit,
// shields that double each round, defense statuses that last twice as long,
// a memory counter that advances feed, and primary growth shared by all
// three attributes alike.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "content/kit/hook_helpers.h"
#include "content/kit/progress_records.h"
#include "content/kit/recipe_rows.h"
#include "content/kit/talent_rows.h"
#include "content/talents_guard/talents_guard.h"
#include "model/records/build_snapshot.h"
#include "model/records/game_fact.h"
#include "model/records/rule_adjustment.h"
#include "model/records/rule_effect.h"
#include "model/values/calculation_rules.h"
#include "model/values/game_clock.h"
#include "model/values/numeric.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf::content::talents_guard {

// Its own namespace: the family's other file shares the one above in a unity batch.
namespace rare {
namespace {

using Quality = TalentRow::Quality;
using Unit = GameClock::Unit;

constexpr TalentId TITAN = "T23";  // asked about by T24

constexpr StatusId TITAN_GROWTH = "status.talent.titan_growth";
constexpr StatusId RAPHAEL = "status.talent.raphael_regeneration";
constexpr StatusId LION_ARMOR = "status.talent.lion_armor";
constexpr StatusId DAMAGE_SHIELD = "status.common.damage_shield";

constexpr Name DAMAGE = "damage";                    // T22: HP lost not yet turned into a recovery
constexpr Timer RECOVERY{"recovery"};                // T22: one recovery per spin
constexpr Timer REGENERATION{"regeneration"};        // T146
constexpr Threshold SPINS{"spins"};                  // T148
constexpr Threshold STEPS{"steps"};                  // T216, T255
constexpr Threshold MEMORY_STEPS{"memory_steps"};    // T245
constexpr Threshold SPEND_STEPS{"spend_steps"};      // T245
constexpr Name MEMORY = "memory";                    // T245, T255
constexpr Name FALLEN_GUARDIAN = "fallen_guardian";  // T255's own additional damage

// The seven stats T24 weighs against the enemy's.
constexpr Stat COMPARED[] = {stat::HP_MAX,   stat::MP_MAX,  stat::ATK,         stat::ARMOR,
                             stat::STRENGTH, stat::AGILITY, stat::INTELLIGENCE};

double attribute_sum(const RuleContext& c) {
  return Numeric::sum(Numeric::sum(stat_of(c, stat::STRENGTH), stat_of(c, stat::AGILITY)),
                      stat_of(c, stat::INTELLIGENCE));
}

bool own_spin(const GameFact& f, const ContentContext& c) {
  return f.kind == GameFact::SPIN_ENDED && f.subject.is_from(c.actor_id);
}

// T22: HP lost is stored; every 2000 of it recovers once a spin, the excess kept.
EffectList stored_damage_recovery(const TalentRow& row, const GameFact& f, const RuleContext& c) {
  double total = Numeric::sum(progress_real(c, DAMAGE), f.attack().hp_loss());
  EffectList effects;
  if (total >= row.n.a(c) && RECOVERY.ready(c)) {
    total = Numeric::difference(total, row.n.a(c));
    effects.push_back(RECOVERY.start(c, 1));
    effects.push_back(recover(c, resource::HP, row.n.b(c)));
  }
  effects.push_back(RuleEffect::progress(c.source_uid, DAMAGE.id(), Value(total)));
  return effects;
}

// T24: how many of the seven stats stand above and below the opponent's.
struct Standing {
  int above = 0;
  int below = 0;
};
Standing standing(const RuleContext& c) {
  Standing out;
  for (const Stat& s : COMPARED) {
    const double own = c.stats->get(s.id(), 0.0);
    const double theirs = c.opponent_stats->get(s.id(), 0.0);
    out.above += own > theirs;
    out.below += own < theirs;
  }
  return out;
}

void weighed_against_enemy(const TalentRow& row, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
  const Standing s = standing(c);
  const double above = static_cast<double>(s.above);
  if (c.subject().is_from(c.actor_id)) {
    out.push_back(RuleAdjustment::term(ValueModifier::pool_increase(
        stat::DAMAGE.id(), Numeric::product(row.n.a(c), above), pool::FINAL_DAMAGE.id())));
    return;
  }
  if (!aimed_at_owner(c)) return;
  const bool titan = c.build->has(TITAN.id());
  double block = Numeric::product(row.n.a(c), above);
  if (s.below == static_cast<int>(std::size(COMPARED)) && !titan)
    block = Numeric::difference(block, row.n.b(c));
  out.push_back(RuleAdjustment::term(ValueModifier::flat(stat::PHYSICAL_BLOCK_RATIO.id(), block)));
  out.push_back(RuleAdjustment::term(ValueModifier::flat(stat::MAGICAL_BLOCK_RATIO.id(), block)));
  if (c.boss_battle && !titan)
    out.push_back(RuleAdjustment::term(ValueModifier::pool_increase(
        stat::DAMAGE_TAKEN.id(), Numeric::product(row.n.c(c), missing_hp_share(c)),
        pool::DAMAGE_TAKEN.id())));
}

EffectList raphael(const TalentRow& row, const GameFact& f, const RuleContext& c) {
  if (own_spin(f, c)) return {recover(c, resource::HP, row.n.a(c))};
  if (f.kind != GameFact::DAMAGE_DEALT || !f.subject.is_from(c.actor_id) || !f.subject.is_direct() ||
      !REGENERATION.ready(c))
    return {};
  EffectList effects = {REGENERATION.start(c, count_of(row.n.b(c), 1, INT32_MAX))};
  for (EffectRef& status : status_on_owner(RAPHAEL.id(), c, "raphael_regeneration"))
    effects.push_back(std::move(status));
  return effects;
}

EffectList every_third_spin(const TalentRow& row, const GameFact& f, const RuleContext& c) {
  if (!own_spin(f, c)) return {};
  Crossings crossed = SPINS.add(c, 1, row.n.a(c));
  if (crossed.count > 0)
    crossed.effects.push_back(recover(c, resource::HP,
                                      Numeric::product(Numeric::product(row.n.b(c), attribute_sum(c)),
                                                       static_cast<double>(crossed.count))));
  return std::move(crossed.effects);
}

EffectList steady_blood(const TalentRow& row, const GameFact& f, const RuleContext& c) {
  if (f.kind == GameFact::ENEMY_ACTION_ENDED) {
    const double amount =
        Numeric::product(Numeric::product(stat_of(c, stat::HP_MAX), row.n.b(c)), tag_count(c, tag::BLOOD));
    return AttributeGroup::grow(AttributeGroup::primary(), amount);
  }
  Crossings crossed = STEPS.add(c, 1, row.n.a(c));
  if (crossed.count > 0)
    for (EffectRef& growth : grow_effects(row, c, static_cast<double>(crossed.count)))
      crossed.effects.push_back(std::move(growth));
  return std::move(crossed.effects);
}

// T245: memory gained every sixth advance, one spent every fifth.
EffectList memory_keeper(const TalentRow& row, const GameFact& f, const RuleContext& c) {
  if (f.kind == GameFact::SPIN_ENDED)
    return own_spin(f, c) ? EffectList{recover(c, resource::HP, row.n.a(c))} : EffectList();
  Crossings gained = MEMORY_STEPS.add(c, 1, row.n.b(c));
  int64_t memory = Numeric::saturating_add(progress_count(c, MEMORY), gained.count);
  Crossings spent = SPEND_STEPS.add(c, 1, row.n.c(c));
  EffectList effects = std::move(gained.effects);
  for (EffectRef& write : spent.effects) effects.push_back(std::move(write));
  if (spent.count > 0 && memory > 0) {
    memory -= 1;
    for (EffectRef& growth : grow_effects(row, c)) effects.push_back(std::move(growth));
  }
  effects.push_back(RuleEffect::progress(c.source_uid, MEMORY.id(), Value(memory)));
  return effects;
}

// T287: a defense action's one-enemy-action defensive status lasts two.
void long_guard(const TalentRow& row, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
  static const Id defense("defense");
  static const Id clock_unit("clock_unit");
  static const Id categories("status_categories");
  if (c.subject().category() != defense || c.requested != 1) return;
  const Value* unit = c.query().find(clock_unit);
  if (!unit || !unit->is_number() || unit->as_int() != static_cast<int64_t>(Unit::ENEMY_ACTION)) return;
  const Value* held = c.query().find(categories);
  if (!held || !held->is_array()) return;
  bool defensive = false;
  bool kind = false;
  for (const Value& entry : held->as_array()) {
    if (!entry.is_string()) continue;
    const Id id = entry.as_id();
    defensive = defensive || id == category::DEFENSIVE.id();
    kind = kind || id == category::ARMOR.id() || id == category::FIXED_BLOCK.id() ||
           id == category::RATIO_BLOCK.id() || id == category::DAMAGE_REDUCTION.id();
  }
  if (defensive && kind) out.push_back(RuleAdjustment::duration_factor(row.n.a(c)));
}

EffectList fallen_guardian(const TalentRow& row, const GameFact& f, const RuleContext& c) {
  if (f.kind == GameFact::ADVANCED) {
    Crossings crossed = STEPS.add(c, 1, row.n.a(c));
    if (crossed.count > 0) {
      const double gained = Numeric::product(row.n.b(c), static_cast<double>(crossed.count));
      const int64_t memory =
          Numeric::saturating_add(progress_count(c, MEMORY), count_of(gained, 0, INT64_MAX));
      crossed.effects.push_back(RuleEffect::progress(c.source_uid, MEMORY.id(), Value(memory)));
    }
    return std::move(crossed.effects);
  }
  if (!f.subject.is_from(c.actor_id) || c.is_own_effect(f, FALLEN_GUARDIAN.id())) return {};
  const double share = Numeric::product(row.n.c(c), row.n.e(c));
  return {additional_damage(c, f.subject.target_id(), Numeric::product(stat_of(c, stat::HP_MAX), share),
                            DamageType::PHYSICAL, FALLEN_GUARDIAN)};
}

EffectList yellow_brick_road(const TalentRow& row, const GameFact& f, const RuleContext& c) {
  if (!c.battle_active || !owner_alive(c)) return {};
  if (f.kind == GameFact::BATTLE_STARTED)
    return status_on_owner(DAMAGE_SHIELD.id(), c, "yellow_brick_road",
                           Dict{{"remaining", stat_of(c, stat::HP_MAX)}});
  return {RuleEffect::scale_shields(c.actor_id, row.n.a(c))};
}

EffectList titan_growth(const TalentRow& row, const GameFact& f, const RuleContext& c) {
  if (!own_spin(f, c)) return {};
  const double r = Numeric::product(row.n.a(c), row.n.b(c));
  // Only what the owner has grows: a share of an attribute below 0 would
  // compound it further down every spin, and with it the HP maximum.
  auto grown = [&c, r](auto attribute) { return Numeric::product(std::max(0.0, stat_of(c, attribute)), r); };
  return status_on_owner(TITAN_GROWTH.id(), c, "titan_growth",
                         Dict{{"strength", grown(stat::STRENGTH)},
                              {"agility", grown(stat::AGILITY)},
                              {"intelligence", grown(stat::INTELLIGENCE)}});
}

constexpr Formula GROWTH_SUM =
    stat::STRENGTH_GROWTH * 0.01 + stat::AGILITY_GROWTH * 0.01 + stat::INTELLIGENCE_GROWTH * 0.01;

constexpr TermRow T22_DERIVED[] = {increase(stat::DAMAGE, stat::ARMOR * 0.012, pool::DAMAGE_TYPE)
                                       .when(scope::PHYSICAL)
                                       .shown_as("type_damage"),
                                   increase(stat::DAMAGE, stat::ARMOR * 0.012, pool::DAMAGE_TYPE)
                                       .when(scope::MAGICAL)
                                       .shown_as("type_damage")};

constexpr TermRow T216_GROWS[] = {flat(stat::HP_REGENERATION, 20).shown_as("grown_regeneration")};
constexpr TermRow T217_GROWS[] = {flat(stat::ARMOR_GROWTH, 1).shown_as("grown_armor_growth")};
constexpr TermRow T245_GROWS[] = {flat(stat::HP_MAX, 600).shown_as("grown_hp_max")};

constexpr TalentRow ROWS[] = {
    // T22: armor into damage of both types; recoveries after heavy damage and
    // on every spin, more the more HP is missing
    {.id = "T22",
     .quality = Quality::SSR,
     .tags = {tag::GUARD},
     .icon = "shield",
     .terms = {flat(stat::ARMOR, 30)},
     .derived = T22_DERIVED,
     .n = {.a = num(2000), .b = stat::ARMOR * 3.0 + num(600), .c = num(4)},
     .facts = {fact::DAMAGE_DEALT, fact::SPIN_ENDED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (f.kind == GameFact::DAMAGE_DEALT)
         return f.subject.is_to(c.actor_id) ? stored_damage_recovery(row, f, c) : EffectList();
       if (!own_spin(f, c)) return {};
       const double scale = Numeric::sum(1.0, Numeric::product(row.n.c(c), missing_hp_share(c)));
       return {recover(c, resource::HP, Numeric::product(stat_of(c, stat::ARMOR), scale))};
     }},
    // T24: the attributes; final damage and ratio blocks by the stats above the enemy's
    {.id = "T24",
     .quality = Quality::SSR,
     .tags = {tag::GUARD},
     .icon = "shield",
     .terms = {flat(stat::STRENGTH, 100).shown_as("attributes"),
               flat(stat::AGILITY, 100).shown_as("attributes"),
               flat(stat::INTELLIGENCE, 100).shown_as("attributes"),
               increase(stat::STRENGTH, 0.35, pool::ATTRIBUTE).shown_as("attribute_increase"),
               increase(stat::INTELLIGENCE, 0.35, pool::ATTRIBUTE).shown_as("attribute_increase")},
     .n = {.a = pct(5), .b = pct(50), .c = pct(300)},
     .grants = {"A09"},
     .phases = {phase::DAMAGE},
     .before = weighed_against_enemy},
    // T146: HP; spins heal by the guard count; a direct hit regenerates
    {.id = "T146",
     .quality = Quality::SSR,
     .tags = {tag::GUARD},
     .icon = "shield",
     .terms = {flat(stat::HP_MAX, 2000), flat(stat::HP_MAX_GROWTH, 80)},
     .n = {.a = tag::GUARD * 15.0, .b = num(6)},
     .facts = {fact::SPIN_ENDED, fact::DAMAGE_DEALT},
     .references = {RAPHAEL},
     .react = raphael},
    // T148: growths and experience; every third spin heals by the attributes
    {.id = "T148",
     .quality = Quality::SSR,
     .tags = {tag::GUARD, tag::KNOWLEDGE},
     .icon = "shield",
     .terms = term_list(on_each(stat::PRIMARY_GROWTH, flat(stat::STRENGTH_GROWTH, 2), "growth"),
                        List<TermRow, 1>{increase(stat::EXPERIENCE, 0.35, pool::ATTRIBUTE)}),
     .n = {.a = num(3), .b = num(3)},
     .facts = {fact::SPIN_ENDED},
     .react = every_third_spin},
    // T214: blocks, critical damage and physical damage
    {.id = "T214",
     .quality = Quality::SSR,
     .tags = {tag::GUARD},
     .icon = "shield",
     .terms = {flat(stat::PHYSICAL_BLOCK_RATIO, 0.15), flat(stat::MAGICAL_BLOCK_RATIO, 0.15),
               flat(stat::CRIT_MULTIPLIER, 0.5),
               increase(stat::DAMAGE, 0.35, pool::DAMAGE_TYPE).when(scope::PHYSICAL),
               flat(stat::HP_MAX_GROWTH, 80)}},
    // T215: a defense action puts on armor by strength
    {.id = "T215",
     .quality = Quality::SSR,
     .tags = {tag::GUARD},
     .icon = "shield",
     .terms = {flat(stat::STRENGTH_GROWTH, 2), flat(stat::HP_MAX_GROWTH, 80),
               increase(stat::HP_MAX, 0.35, pool::ATTRIBUTE)},
     .n = {.a = num(30) + stat::STRENGTH * 0.05},
     .facts = {fact::ACTION_USED},
     .references = {LION_ARMOR},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_action_of(f, c, action_category::DEFENSE)) return {};
       return status_on_owner(LION_ARMOR.id(), c, "lion_armor", Dict{{"armor", row.n.a(c)}});
     }},
    // T216: advances grow regeneration; enemy actions grow the attributes by HP
    {.id = "T216",
     .quality = Quality::SSR,
     .tags = {tag::GUARD, tag::BLOOD},
     .icon = "shield",
     .terms = {flat(stat::HP_MAX_GROWTH, 100)},
     .grows = T216_GROWS,
     .n = {.a = num(6), .b = pct(0.1)},
     .facts = {fact::ADVANCED, fact::ENEMY_ACTION_ENDED},
     .react = steady_blood},
    // T217: blocks and experience; every stage cleared grows armor growth
    {.id = "T217",
     .quality = Quality::SSR,
     .tags = {tag::GUARD, tag::KNOWLEDGE},
     .icon = "shield",
     .terms = {flat(stat::PHYSICAL_BLOCK_RATIO, 0.15), flat(stat::MAGICAL_BLOCK_RATIO, 0.15),
               flat(stat::ARMOR_GROWTH, tag::KNOWLEDGE * 1.0),
               increase(stat::EXPERIENCE, 0.33, pool::ATTRIBUTE)},
     .grows = T217_GROWS,
     .facts = {fact::STAGE_CLEARED},
     .react = [](const TalentRow& row, const GameFact&, const RuleContext& c) -> EffectList {
       return grow_effects(row, c);
     }},
    // T245: growths; spins heal; memory gathered and spent on advances
    {.id = "T245",
     .quality = Quality::SSR,
     .tags = {tag::GUARD, tag::KNOWLEDGE},
     .icon = "shield",
     .terms = term_list(on_each(stat::PRIMARY_GROWTH, increase(stat::STRENGTH_GROWTH, 0.35, pool::GROWTH),
                                "growth_increase"),
                        List<TermRow, 1>{flat(stat::HP_MAX_GROWTH, 80)}),
     .grows = T245_GROWS,
     .n = {.a = tag::GUARD * 20.0, .b = num(6), .c = num(5)},
     .facts = {fact::SPIN_ENDED, fact::ADVANCED},
     .shown = {MEMORY},
     .react = memory_keeper},
    // T287: HP and armor growth; defense statuses of one enemy action last two
    {.id = "T287",
     .quality = Quality::SSR,
     .tags = {tag::GUARD, tag::ROTATION},
     .icon = "shield",
     .terms = {increase(stat::HP_MAX, 0.35, pool::ATTRIBUTE), flat(stat::ARMOR_GROWTH, 1.2)},
     .n = {.a = num(2)},
     .phases = {phase::STATUS_DURATION},
     .before = long_guard},
};

// The recipe products: no draw offers a talent above SSR.
constexpr TermRow T23_DERIVED[] = {flat(stat::PHYSICAL_BLOCK_RATIO, GROWTH_SUM).shown_as("growth_block"),
                                   flat(stat::MAGICAL_BLOCK_RATIO, GROWTH_SUM).shown_as("growth_block")};

constexpr TalentRow RECIPE_PRODUCTS[] = {
    // T255: memory raises growth and attributes; every damage the owner deals
    // adds more by HP; MP guards against a lethal direct hit
    {.id = "T255",
     .quality = Quality::UR,
     .tags = {tag::GUARD, tag::KNOWLEDGE},
     .icon = "shield",
     .terms = {flat(stat::HP_MAX_GROWTH, num(500) + param(MEMORY, 2.0)),
               flat(stat::STRENGTH, num(300) + param(MEMORY, 30.0)).shown_as("attributes"),
               flat(stat::AGILITY, num(300) + param(MEMORY, 30.0)).shown_as("attributes"),
               flat(stat::INTELLIGENCE, num(300) + param(MEMORY, 30.0)).shown_as("attributes"),
               flat(stat::STRENGTH_GROWTH, tag::GUARD * 1.0)},
     .n = {.a = num(6), .b = num(3), .c = pct(1), .d = num(2), .e = num(1) + tag::GUARD * 1.0},
     .facts = {fact::ADVANCED, fact::DAMAGE_DEALT},
     .phases = {phase::LETHAL},
     .shown = {MEMORY},
     .react = fallen_guardian,
     .before =
         [](const TalentRow& row, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (!c.subject().is_from(c.actor_id) && c.subject().is_direct())
             out.push_back(RuleAdjustment::guard(names::MP, row.n.d(c)));
         }},
    // T389: the attributes; a shield of HP each battle that doubles every
    // round; every primary growth grows all three
    {.id = "T389",
     .quality = Quality::UR,
     .tags = {tag::GUARD},
     .icon = "shield",
     .terms = term_list(on_each(stat::PRIMARY, flat(stat::STRENGTH, 150), "attributes")),
     .n = {.a = num(2)},
     .facts = {fact::BATTLE_STARTED, fact::BATTLE_ROUND_ENDED},
     .phases = {phase::PRIMARY_GROWTH},
     .references = {DAMAGE_SHIELD},
     .react = yellow_brick_road,
     .before = [](const TalentRow&, Phase, const AdjustmentContext&,
                  RuleAdjustments& out) { out.push_back(RuleAdjustment::primary_growth_sync()); }},
    // T23: HP and growths by the guard count; growths into ratio blocks; each
    // spin compounds the attributes for the battle
    {.id = TITAN,
     .quality = Quality::UR_PLUS,
     .tags = {tag::GUARD},
     .icon = "shield",
     .terms =
         term_list(List<TermRow, 1>{increase(stat::HP_MAX, 0.99, pool::ATTRIBUTE)},
                   on_each(stat::PRIMARY_GROWTH, flat(stat::STRENGTH_GROWTH, tag::GUARD * 72.0), "growth")),
     .derived = T23_DERIVED,
     .n = {.a = pct(1), .b = num(1) + tag::GUARD * 1.0},
     .facts = {fact::SPIN_ENDED},
     .references = {TITAN_GROWTH},
     .react = titan_growth},
};

// The memory each material record kept, 0 where it kept none.
int64_t kept_memory(const Value& record) {
  const Value* progress = record.is_dict() ? record.as_dict().find(Id("progress")) : nullptr;
  const Value* memory = progress && progress->is_dict() ? progress->as_dict().find(MEMORY.id()) : nullptr;
  if (!memory || !memory->is_number()) return 0;
  return memory->is_int() ? memory->as_int() : count_of(memory->as_real(), INT64_MIN, INT64_MAX);
}

constexpr RecipeRow RECIPES[] = {
    {.id = "recipe.T22", .materials = {"T21"}, .product = "T22", .attributes = {{stat::ARMOR, 150, true}}},
    // T24 and T146 stay; only T22 goes into the titan.
    {.id = "recipe.T23",
     .materials = {"T22"},
     .product = TITAN,
     .required_owned = {"T24", "T146"},
     .tag_counts = {{tag::GUARD, 10}}},
    // Of the three materials only T245 keeps a memory; the product starts with their sum.
    {.id = "recipe.T255",
     .materials = {"T217", "T148", "T245"},
     .product = "T255",
     .tag_counts = {{tag::GUARD, 9}},
     .product_parameters =
         [](const Array& material_records, const WorldContext&) {
           int64_t memory = 0;
           for (const Value& record : material_records)
             memory = Numeric::saturating_add(memory, kept_memory(record));
           Dict first;
           first.set(MEMORY.id(), Value(memory));
           return first;
         }},
    {.id = "recipe.T389", .materials = {"T386", "T387", "T388"}, .product = "T389"},
};

}  // namespace
}  // namespace rare

void add_rare(DefinitionTable& table) {
  add_rows<rare::ROWS>(table);
  add_rows<rare::RECIPE_PRODUCTS>(table);
  add_rows<rare::RECIPES>(table);
}

}  // namespace wf::content::talents_guard
