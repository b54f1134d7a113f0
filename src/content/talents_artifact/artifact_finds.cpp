// Artifact talents of searches, item finds, inventory room and equipment
// scaling: the family's two search entries, the finders that offer an item on
// a step or a kill, and the rules that amplify the owner's equipment terms.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "content/kit/hook_helpers.h"
#include "content/kit/progress_records.h"
#include "content/kit/recipe_rows.h"
#include "content/kit/talent_rows.h"
#include "content/talents_artifact/talents_artifact.h"
#include "engine/random_item_request.h"
#include "model/contexts/adjustment_context.h"
#include "model/contexts/modifier_context.h"
#include "model/contexts/rule_context.h"
#include "model/contexts/stat_reader.h"
#include "model/records/build_snapshot.h"
#include "model/records/game_fact.h"
#include "model/records/rule_adjustment.h"
#include "model/records/rule_effect.h"
#include "model/values/attribute_conversion.h"
#include "model/values/item_category.h"
#include "model/values/item_quality.h"
#include "model/values/numeric.h"
#include "stats/equipment_scale.h"

namespace wf::content::talents_artifact {

// Its own namespace: the family's other files share the one above in a unity batch.
namespace finds {
namespace {

using Quality = TalentRow::Quality;
using Kind = ContentDefinition::Kind;

constexpr Name ARTIFACT_SEARCH = "artifact";
constexpr Name CONSUME_SEARCH = "consume";
constexpr Name TRAVEL_SEARCH = "travel";
constexpr Name INITIAL_SEARCHES[] = {"initial_one", "initial_two", "initial_three"};
constexpr Threshold STEPS{"steps"};
constexpr Name KIND = "kind";
constexpr Name QUANTITY = "quantity";
constexpr Name KILL = "kill";
constexpr Name COMBAT = "combat";
constexpr Name START_FREE_SLOTS = "start_free_slots";
constexpr Name WINNER = "winner";
constexpr Name STAT = "stat";
constexpr Name REINFORCEMENT = "reinforcement";  // T334: gained from kills

double artifacts(const ContentContext& c) {
  return tag_count(c, tag::ARTIFACT);
}

bool flag(const Dict& data, Name key) {
  const Value* value = data.find(key.id());
  return value && value->is_bool() && value->as_bool();
}

// Units of a consumption, each answered on its own; a stack beyond reason
// still answers with a bounded list.
// A text entry of fact data or of a query, as an id; empty when absent.
template <class Entries>
Id id_at(const Entries& data, Name key) {
  const Value* value = data.find(key.id());
  return value && value->is_string() ? value->as_id() : Id();
}

int64_t units(const GameFact& fact) {
  return count_of(real_in(fact.data, QUANTITY), 0, Threshold::MAX_PER_FACT);
}

bool own(const GameFact& fact, const RuleContext& c) {
  return fact.subject.is_from(c.actor_id);
}

// A roll for one randomly granted item of the kinds and quality band, offered as a pending reward.
EffectList find(const RuleContext& c, double chance, Kind kind, ItemQuality best) {
  if (!c.roll(chance)) return {};
  auto request = std::make_shared<RandomItemRequest>();
  request->kind = kind;
  request->min_quality = ItemQuality::D;
  request->max_quality = best;
  return {RuleEffect::random_item(std::move(request))};
}

// The three certain searches a first acquisition of the run brings, after what goes before them.
EffectRef first_searches(Name once_key, EffectList before, double probability) {
  for (const Name& key : INITIAL_SEARCHES)
    before.push_back(RuleEffect::search(tag::ARTIFACT.id(), probability, key.id()));
  return RuleEffect::once(once_key.id(), std::move(before));
}

EffectList grow(Stat stat, double amount) {
  return {RuleEffect::grow(stat.id(), amount)};
}

bool wears(const ModifierContext& c, ItemCategory category, int64_t at_least) {
  return c.build->count_equipped(category) >= at_least;
}

// A term that stands while the condition holds and counts 0 otherwise.
ValueModifier flat_while(Stat stat, bool condition, double amount) {
  return ValueModifier::flat(stat.id(), condition ? amount : 0.0);
}

std::vector<EquipmentScale> on_every_item(Stat stat, double increase) {
  return {EquipmentScale{.stat = stat.id(), .increase = increase}};
}

std::vector<EquipmentScale> on_first_weapon(const ModifierContext& c, Id stat, double increase) {
  const std::string& uid = c.build->equipped_uid(ItemCategory::WEAPON);
  if (uid.empty()) return {};
  return {EquipmentScale{.item_uid = uid, .stat = stat, .increase = increase}};
}

constexpr TalentRow ROWS[] = {
    // T62: searches the family when equipment or a consumable is acquired; a
    // success of its own may search again, from artifact counts of 3 and 6
    {.id = "T62",
     .tags = {tag::ARTIFACT},
     .icon = "star",
     .n = {.a = pct(20) + tag::ARTIFACT * 0.01, .b = num(3), .c = pct(20), .d = num(6), .e = pct(10)},
     .search_source = true,
     .facts = {fact::ACQUIRED, fact::SEARCH_SUCCEEDED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (f.kind == GameFact::ACQUIRED) {
         const Value* kind = f.data.find(KIND.id());
         const bool item = kind && kind->is_int() &&
                           (kind->as_int() == static_cast<int64_t>(Kind::EQUIPMENT) ||
                            kind->as_int() == static_cast<int64_t>(Kind::CONSUMABLE));
         return item ? row.search(row, c) : EffectList();
       }
       if (f.kind != GameFact::SEARCH_SUCCEEDED || f.source_uid != c.source_uid) return {};
       const double count = artifacts(c);
       EffectList effects;
       if (count >= row.n.b(c) && c.roll(row.n.c(c))) effects = row.search(row, c);
       if (count >= row.n.d(c) && c.roll(row.n.e(c)))
         for (EffectRef& search : row.search(row, c)) effects.push_back(std::move(search));
       return effects;
     },
     .search = [](const TalentRow& row, const RuleContext& c) -> EffectList {
       return {RuleEffect::search(tag::ARTIFACT.id(), row.n.a(c), ARTIFACT_SEARCH.id())};
     }},
    // T63: searches the family for every consumable unit consumed, and on
    // every 18 of steps counted by the artifact count
    {.id = "T63",
     .tags = {tag::ARTIFACT},
     .icon = "star",
     .n = {.a = num(3) + tag::KNOWLEDGE * 0.3,
           .b = num(3) + tag::ARTIFACT * 0.5,
           .c = pct(1) + tag::ARTIFACT * 0.005,
           .d = num(1) + tag::ARTIFACT * 1.0,
           .e = num(18)},
     .search_source = true,
     .facts = {fact::ITEM_CONSUMED, fact::ADVANCED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (f.kind == GameFact::ITEM_CONSUMED) {
         const int64_t count = own(f, c) ? units(f) : 0;
         if (count < 1) return {};
         return {RuleEffect::search(tag::ARTIFACT.id(), row.n.c(c), CONSUME_SEARCH.id(), count)};
       }
       if (f.kind != GameFact::ADVANCED) return {};
       Crossings crossings = STEPS.add(c, row.n.d(c), row.n.e(c));
       for (int64_t i = 0; i < crossings.count; ++i)
         for (EffectRef& search : row.search(row, c)) crossings.effects.push_back(std::move(search));
       return std::move(crossings.effects);
     },
     .search = [](const TalentRow& row, const RuleContext& c) -> EffectList {
       const double chance = row.n.a(c) * row.n.b(c) / 100.0;
       return {RuleEffect::search(tag::ARTIFACT.id(), chance, TRAVEL_SEARCH.id())};
     }},
    // T137: more HP; a chance of a D consumable on every kill
    {.id = "T137",
     .tags = {tag::ARTIFACT, tag::GUARD},
     .icon = "star",
     .terms = {flat(stat::HP_MAX, 200)},
     .n = {.a = pct(5) + tag::ARTIFACT * 0.01},
     .facts = {fact::BATTLE_ENDED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!flag(f.data, KILL)) return {};
       return find(c, row.n.a(c), Kind::CONSUMABLE, ItemQuality::D);
     }},
    // T181: a chance of a D piece of equipment on every step
    {.id = "T181",
     .tags = {tag::ARTIFACT},
     .icon = "star",
     .n = {.a = pct(5) + tag::ARTIFACT * 0.01},
     .facts = {fact::ADVANCED},
     .react = [](const TalentRow& row, const GameFact&, const RuleContext& c) -> EffectList {
       return find(c, row.n.a(c), Kind::EQUIPMENT, ItemQuality::D);
     }},
    // T241: growths and experience; a chance of a D-to-B consumable on every
    // step; three certain searches at the run's first acquisition
    {.id = "T241",
     .quality = Quality::SSR,
     .tags = {tag::ARTIFACT, tag::KNOWLEDGE},
     .icon = "star",
     .terms = {flat(stat::HP_MAX_GROWTH, 80), flat(stat::MP_MAX_GROWTH, 40),
               increase(stat::EXPERIENCE, 0.55, pool::ATTRIBUTE)},
     .n = {.a = pct(5) + tag::ARTIFACT * 0.01, .b = num(3), .c = pct(100)},
     .facts = {fact::ADVANCED},
     .acquired = [](const TalentRow& row, const RuleContext& c) -> EffectList {
       return {first_searches("T241.initial", {}, row.n.c(c))};
     },
     .react = [](const TalentRow& row, const GameFact&, const RuleContext& c) -> EffectList {
       return find(c, row.n.a(c), Kind::CONSUMABLE, ItemQuality::B);
     }},
    // T251: a chance of a D-to-C consumable on every step, HP on every item
    // used; a draw chance and three certain searches at the run's first acquisition
    {.id = "T251",
     .quality = Quality::SR,
     .tags = {tag::ARTIFACT, tag::LUCK},
     .icon = "star",
     .n = {.a = pct(5) + tag::ARTIFACT * 0.01, .b = tag::ARTIFACT * 20.0, .c = num(1), .d = num(3), .e = pct(100)},
     .facts = {fact::ADVANCED, fact::ITEM_USED},
     .acquired = [](const TalentRow& row, const RuleContext& c) -> EffectList {
       return {first_searches("T251.initial", {RuleEffect::draw_chances(count_of(row.n.c(c), 0, 1))},
                              row.n.e(c))};
     },
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (f.kind == GameFact::ITEM_USED) return own(f, c) ? grow(stat::HP_MAX, row.n.b(c)) : EffectList();
       return find(c, row.n.a(c), Kind::CONSUMABLE, ItemQuality::C);
     }},
    // T135: inventory slots by the artifact count; HP after every event ended without a battle
    {.id = "T135",
     .quality = Quality::SR,
     .tags = {tag::ARTIFACT, tag::TRAVEL},
     .icon = "star",
     .n = {.a = num(1), .b = num(4), .c = num(10) + tag::TRAVEL * 5.0, .d = num(1)},
     .facts = {fact::EVENT_COMPLETED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       const Value* combat = f.data.find(COMBAT.id());
       if (!combat || !combat->is_bool() || combat->as_bool()) return {};
       return grow(stat::HP_MAX, row.n.c(c));
     },
     .modifiers = [](const TalentRow& row, const ModifierContext& c) -> std::vector<ValueModifier> {
       const double more = row.n.d(c) * std::floor(artifacts(c) / row.n.b(c));
       return {ValueModifier::flat(stat::INVENTORY_SLOTS.id(), row.n.a(c) + more)};
     }},
    // T331: inventory slots, more from an artifact count of 8; after every
    // step HP by the free slots it began with, or ATK when there were none
    {.id = "T331",
     .quality = Quality::SSR,
     .tags = {tag::ARTIFACT, tag::TRAVEL},
     .icon = "star",
     .n = {.a = num(1), .b = num(8), .c = num(2), .d = tag::ARTIFACT * 10.0, .e = tag::TRAVEL * 10.0},
     .facts = {fact::ADVANCE_COMPLETED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       const double free = real_in(f.data, START_FREE_SLOTS);
       if (free > 0) return grow(stat::HP_MAX, Numeric::product(row.n.d(c), free));
       return grow(stat::ATK, row.n.e(c));
     },
     .modifiers = [](const TalentRow& row, const ModifierContext& c) -> std::vector<ValueModifier> {
       const double slots = artifacts(c) >= row.n.b(c) ? row.n.c(c) : row.n.a(c);
       return {ValueModifier::flat(stat::INVENTORY_SLOTS.id(), slots)};
     }},
    // T130: the armor of every item
    {.id = "T130",
     .tags = {tag::ARTIFACT, tag::GUARD},
     .icon = "star",
     .n = {.a = pct(15) + tag::ARTIFACT * 0.03},
     .equipment_scales = [](const TalentRow& row, const ModifierContext& c) -> std::vector<EquipmentScale> {
       return on_every_item(stat::ARMOR, row.n.a(c));
     }},
    // T131: MP growth; the MP maximum of the first weapon
    {.id = "T131",
     .tags = {tag::ARTIFACT, tag::MAGIC},
     .icon = "star",
     .terms = {flat(stat::MP_MAX_GROWTH, 6)},
     .n = {.a = pct(25) + tag::ARTIFACT * 0.03},
     .equipment_scales = [](const TalentRow& row, const ModifierContext& c) -> std::vector<EquipmentScale> {
       return on_first_weapon(c, stat::MP_MAX.id(), row.n.a(c));
     }},
    // T132: the HP maximum of armor; strength while armor is worn
    {.id = "T132",
     .tags = {tag::ARTIFACT},
     .icon = "star",
     .n = {.a = pct(15) + tag::ARTIFACT * 0.03, .b = num(20)},
     .modifiers = [](const TalentRow& row, const ModifierContext& c) -> std::vector<ValueModifier> {
       return {flat_while(stat::STRENGTH, wears(c, ItemCategory::ARMOR, 1), row.n.b(c))};
     },
     .equipment_scales = [](const TalentRow& row, const ModifierContext& c) -> std::vector<EquipmentScale> {
       return {EquipmentScale{.category = static_cast<int64_t>(ItemCategory::ARMOR),
                              .stat = stat::HP_MAX.id(),
                              .increase = row.n.a(c)}};
     }},
    // T133: the ATK of the first weapon; cooldown reduction while two weapons are worn
    {.id = "T133",
     .quality = Quality::SR,
     .tags = {tag::ARTIFACT, tag::ROTATION},
     .icon = "star",
     .n = {.a = pct(35) + tag::ARTIFACT * 0.03, .b = num(2), .c = pct(12)},
     .modifiers = [](const TalentRow& row, const ModifierContext& c) -> std::vector<ValueModifier> {
       const bool two = wears(c, ItemCategory::WEAPON, count_of(row.n.b(c), 0, 2));
       return {flat_while(stat::COOLDOWN_REDUCTION, two, row.n.c(c))};
     },
     .equipment_scales = [](const TalentRow& row, const ModifierContext& c) -> std::vector<EquipmentScale> {
       return on_first_weapon(c, stat::ATK.id(), row.n.a(c));
     }},
    // T139: the MP maximum of every item; intelligence growth by the equipment's MP maximum
    {.id = "T139",
     .quality = Quality::SR,
     .tags = {tag::ARTIFACT, tag::KNOWLEDGE},
     .icon = "star",
     .n = {.a = pct(40), .b = num(1), .c = num(0.01)},
     .conversions = [](const TalentRow& row, const ModifierContext& c) -> std::vector<AttributeConversion> {
       const double base = row.n.b(c);
       const double per = row.n.c(c);
       return {AttributeConversion(ValueModifier::flat(stat::INTELLIGENCE_GROWTH.id(), 0), {stat::MP_MAX.id()},
                                   [base, per](const StatReader& reader) {
                                     return base + per * reader.family_value(stat::MP_MAX.id(), Id("equipment"));
                                   })};
     },
     .equipment_scales = [](const TalentRow& row, const ModifierContext& c) -> std::vector<EquipmentScale> {
       return on_every_item(stat::MP_MAX, row.n.a(c));
     }},
    // T236: every term of the first weapon; both penetrations while a weapon is worn
    {.id = "T236",
     .quality = Quality::SSR,
     .tags = {tag::ARTIFACT, tag::MARTIAL},
     .icon = "star",
     .n = {.a = pct(60), .b = num(20)},
     .modifiers = [](const TalentRow& row, const ModifierContext& c) -> std::vector<ValueModifier> {
       const bool armed = wears(c, ItemCategory::WEAPON, 1);
       return {flat_while(stat::PHYSICAL_PENETRATION_FLAT, armed, row.n.b(c)),
               flat_while(stat::MAGICAL_PENETRATION_FLAT, armed, row.n.b(c))};
     },
     .equipment_scales = [](const TalentRow& row, const ModifierContext& c) -> std::vector<EquipmentScale> {
       return on_first_weapon(c, Id(), row.n.a(c));
     }},
    // A recipe's product: no draw offers a talent above SSR.
    // T334: every consumed unit grows the equipment amplification, and any such
    // growth may be tenfold; kills reinforce every term of every item
    {.id = "T334",
     .quality = Quality::UR,
     .tags = {tag::ARTIFACT},
     .icon = "star",
     .n = {.a = pct(30) + tag::ARTIFACT * 0.05,
           .b = num(1) + tag::ARTIFACT * 0.2,
           .c = (tag::ARTIFACT * 0.01).as_percent(),
           .d = num(10),
           .e = pct(1000) + tag::ARTIFACT * 1.0},
     .facts = {fact::ITEM_CONSUMED, fact::BATTLE_ENDED},
     .phases = {phase::GROWTH},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (f.kind == GameFact::ITEM_CONSUMED) {
         const int64_t count = own(f, c) ? units(f) : 0;
         EffectList effects;
         for (int64_t i = 0; i < count; ++i)
           effects.push_back(RuleEffect::grow(stat::EQUIPMENT_AMPLIFICATION.id(), row.n.a(c)));
         return effects;
       }
       const bool won = id_at(f.data, WINNER) == c.actor_id;
       if (f.kind != GameFact::BATTLE_ENDED || !flag(f.data, KILL) || !won) return {};
       const double reinforced = Numeric::sum(progress_real(c, REINFORCEMENT), row.n.b(c));
       return {RuleEffect::progress(c.source_uid, REINFORCEMENT.id(), reinforced)};
     },
     .before =
         [](const TalentRow& row, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           const bool amplification = id_at(c.query(), STAT) == stat::EQUIPMENT_AMPLIFICATION.id();
           if (amplification && c.requested > 0 && c.roll(row.n.c(c)))
             out.push_back(RuleAdjustment::growth_factor(row.n.d(c)));
         },
     .equipment_scales = [](const TalentRow& row, const ModifierContext& c) -> std::vector<EquipmentScale> {
       return {EquipmentScale{.increase = Numeric::sum(row.n.e(c), progress_real(c, REINFORCEMENT))}};
     }},
};

constexpr RecipeRow RECIPES[] = {
    {.id = "recipe.T334",
     .materials = {"T236", "T134", "T239"},
     .product = "T334",
     .tag_counts = {{tag::ARTIFACT, 6}}},
};

}  // namespace
}  // namespace finds

void add_finds(DefinitionTable& table) {
  add_rows<finds::ROWS>(table);
  add_rows<finds::RECIPES>(table);
}

}  // namespace wf::content::talents_artifact
