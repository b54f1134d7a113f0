// Artifact talents of the consumables and of the equipment worn: stat terms
// that hold while certain equipment is on, and growth, recovery and statuses
// on the use of a consumable, whose steps (the use's question, "used", then
// "consumed", each dose, the end of the use) they hook into.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "content/kit/hook_helpers.h"
#include "content/kit/progress_records.h"
#include "content/kit/recipe_rows.h"
#include "content/kit/talent_rows.h"
#include "content/talents_artifact/talents_artifact.h"
#include "engine/random_item_request.h"
#include "model/records/build_snapshot.h"
#include "model/values/calculation_rules.h"
#include "model/values/item_category.h"
#include "model/values/item_quality.h"

namespace wf::content::talents_artifact {

namespace {

using Quality = TalentRow::Quality;

// The equipment worn, by what the conditions count.
struct Worn {
  int64_t weapons = 0;
  int64_t armor = 0;
  int64_t all = 0;
};
Worn worn(const ModifierContext& context) {
  const BuildSnapshot& build = *context.build;
  return {build.count_equipped(ItemCategory::WEAPON), build.count_equipped(ItemCategory::ARMOR),
          static_cast<int64_t>(build.equipment.size())};
}

// A conditional term is returned in every build, with 0 while its condition
// fails, so the build's terms keep one shape whatever is worn.
ValueModifier flat_if(const Stat& target, double amount, bool holds) {
  return ValueModifier::flat(target.id(), holds ? amount : 0.0);
}

constexpr Name ITEM = "item";  // the resource a use consumes
constexpr Name HP = "hp";
constexpr Name MP = "mp";
constexpr TalentId FULL_SET = "T139";  // waives T140's penalties

// A fact of the owner: one of the item facts of its use, its spin.
bool of_owner(const GameFact& fact, const ContentContext& context) {
  return fact.subject.is_from(context.actor_id);
}
// A text of the fact's data, empty when absent.
std::string_view text_in(const GameFact& fact, Name key) {
  const Value* value = fact.data.find(key.id());
  return value && value->is_string() ? std::string_view(value->as_string()) : std::string_view();
}
// The units the use consumed, as many effects as it may repeat.
int64_t units_of(const GameFact& fact) {
  return count_of(real_in(fact.data, "quantity"), 0, Threshold::MAX_PER_FACT);
}
// The item restores the resource ("hp", "mp").
bool restores(const GameFact& fact, Name resource) {
  const Value* resources = fact.data.find(Id("recovery_resources"));
  if (!resources || !resources->is_array()) return false;
  for (const Value& entry : resources->as_array())
    if (entry.is_string() && entry.as_string() == resource.text) return true;
  return false;
}
// A true switch of the fact's data or the use's query.
bool switched_on(const Value* value) {
  return value && value->is_bool() && value->as_bool();
}
// One more dose of the use, as the texts say it ("多一次药效").
RuleAdjustment extra_dose() {
  constexpr double ONE_MORE = 1;
  return RuleAdjustment::term(ValueModifier::flat(stat::ITEM_EFFECT_COUNT.id(), ONE_MORE));
}
// A real progress value with the default it has while absent.
double stored_or(const ContentContext& context, Name key, double absent) {
  const Value* value = context.progress().find(key.id());
  return value && value->is_number() ? Numeric::normalized(value->as_real()) : absent;
}
// A share of the owner's maximum when the fact is delivered.
double of_maximum(const RuleContext& context, Stat maximum, double share) {
  return Numeric::product(stat_of(context, maximum), share);
}
// What a recovered amount is of its maximum; nothing recovered is no share,
// also of a maximum of 0.
double recovered_share(double recovered, double maximum) {
  return recovered == 0 ? 0.0 : Numeric::ratio(recovered, maximum);
}
// A growth by a share of the owner's current value of the stat.
EffectRef grow_by_share(const RuleContext& context, Id stat, double share) {
  return RuleEffect::grow(stat, Numeric::product(context.stats->get(stat, 0.0), share));
}

constexpr Name STEPS = "steps";                // T136: the steps below six
constexpr Name EXTRA_CHANCE = "extra_chance";  // T261: the chance of one more dose
constexpr Name REFUND = "refund";              // T330: the share of the next spell's mana returned

constexpr StatusId CONSUMABLE_ARMOR = "status.talent.consumable_armor";
constexpr StatusId MEDICINE_OVERFLOW = "status.talent.medicine_overflow";
constexpr StatusId FIRST_MEDICINE = "status.talent.first_medicine_261";

// T261's four groups after a use, in order: the primary attributes, critical
// damage, the chance of one more dose, ATK.
std::vector<EffectList> medicine_groups(const TalentRow& row, const RuleContext& c) {
  EffectList attributes;
  for (Id attribute : AttributeGroup::primary())
    attributes.push_back(grow_by_share(c, attribute, row.n.b(c)));
  const double chance = stored_or(c, EXTRA_CHANCE, row.n.g(c));
  return {std::move(attributes),
          {RuleEffect::grow(stat::CRIT_MULTIPLIER.id(), row.n.c(c))},
          {RuleEffect::progress(c.source_uid, EXTRA_CHANCE.id(), Numeric::sum(chance, row.n.d(c)))},
          {grow_by_share(c, stat::ATK.id(), row.n.e(c))}};
}

EffectList medicine_261(const TalentRow& row, const GameFact& fact, const RuleContext& c) {
  std::vector<EffectList> groups = medicine_groups(row, c);
  EffectList effects;
  if (switched_on(fact.data.find(Id("first_battle_use")))) {
    for (EffectList& group : groups)
      for (EffectRef& effect : group) effects.push_back(std::move(effect));
    effects.push_back(status_on_owner(FIRST_MEDICINE.id(), c, "first_medicine_261").front());
    return effects;
  }
  for (size_t group = 0; group < groups.size(); ++group)
    effects.push_back(RuleEffect::luck_check(row.n.f(c), Id("medicine_" + std::to_string(group)),
                                             std::move(groups[group])));
  return effects;
}

// T261's find on an advance: equipment or a consumable, D to A.
EffectRef medicine_find() {
  auto request = std::make_shared<RandomItemRequest>();
  request->kinds = {ContentDefinition::Kind::EQUIPMENT, ContentDefinition::Kind::CONSUMABLE};
  request->min_quality = ItemQuality::D;
  request->max_quality = ItemQuality::A;
  return RuleEffect::random_item(std::move(request));
}

// T246: the block a consumable's overflowing recovery in battle leaves.
EffectList medicine_overflow(const TalentRow& row, const GameFact& fact, const RuleContext& c) {
  const double overflow = real_in(fact.data, "overflow");
  if (!fact.subject.is_from(c.actor_id) || !c.battle_active || !(overflow > 0)) return {};
  if (text_in(fact, "reason") != "consumable") return {};
  const double block = Numeric::product(overflow, row.n.c(c));
  const bool hp = text_in(fact, "resource") == HP.text;
  const bool mp = text_in(fact, "resource") == MP.text;
  return status_on_owner(MEDICINE_OVERFLOW.id(), c, "medicine_overflow",
                         Dict{{"physical", hp ? block : 0.0}, {"magical", mp ? block : 0.0}});
}

// T330: the stored share of the mana a spell of the owner paid comes back, and
// the share starts again from nothing.
EffectList spell_refund(const TalentRow&, const GameFact& fact, const RuleContext& c) {
  if (!own_action_of(fact, c, action_category::MAGIC)) return {};
  const Value* paid = fact.data.find(Id("paid"));
  const double spent = paid && paid->is_dict() ? real_in(paid->as_dict(), MP) : 0.0;
  const double returned = Numeric::product(spent, stored_or(c, REFUND, 0.0));
  EffectList effects;
  if (returned > 0) effects.push_back(recover(c, MP, returned));
  effects.push_back(RuleEffect::progress(c.source_uid, REFUND.id(), 0.0));
  return effects;
}

constexpr TalentRow ROWS[] = {
    // T134: critical chance and equipment amplification with a weapon and an
    // armor worn; more critical damage in a large artifact build
    {.id = "T134",
     .quality = Quality::SR,
     .tags = {tag::ARTIFACT, tag::CRITICAL},
     .icon = "star",
     .n = {.a = pct(10), .b = pct(20), .c = pct(25) + tag::CRITICAL * 0.05, .d = num(6)},
     .modifiers = [](const TalentRow& row, const ModifierContext& c) -> std::vector<ValueModifier> {
       const Worn on = worn(c);
       const bool dressed = on.weapons >= 1 && on.armor >= 1;
       const bool large = tag_count(c, tag::ARTIFACT) >= row.n.d(c);
       return {flat_if(stat::CRIT_CHANCE, row.n.a(c), dressed),
               flat_if(stat::EQUIPMENT_AMPLIFICATION, row.n.b(c), dressed),
               flat_if(stat::CRIT_MULTIPLIER, row.n.c(c), large)};
     }},
    // T169: attack damage by the weapons worn; attacks come up more often
    {.id = "T169",
     .tags = {tag::ARTIFACT, tag::ROTATION},
     .icon = "star",
     .terms = {increase(stat::ACTION_WEIGHT, 0.15, pool::ATTRIBUTE).when(scope::ATTACK_ACTIONS)},
     .n = {.a = pct(8) + tag::ARTIFACT * 0.02},
     .modifiers = [](const TalentRow& row, const ModifierContext& c) -> std::vector<ValueModifier> {
       const double per_weapon = row.n.a(c);
       ValueModifier damage = ValueModifier::pool_increase(
           stat::DAMAGE.id(), Numeric::product(per_weapon, static_cast<double>(worn(c).weapons)),
           pool::DAMAGE_DELIVERY.id());
       damage.scope = query_of(Scope{scope::ATTACK_ACTIONS});
       return {damage};
     }},
    // T237: by level, less critical damage for more critical chance and both
    // blocks, while anything but weapons is worn
    {.id = "T237",
     .quality = Quality::SSR,
     .tags = {tag::ARTIFACT, tag::CRITICAL, tag::GUARD},
     .icon = "star",
     .n = {.a = pct(3), .b = pct(0.3), .c = num(30)},
     .modifiers = [](const TalentRow& row, const ModifierContext& c) -> std::vector<ValueModifier> {
       const Worn on = worn(c);
       const bool guarded = on.all > on.weapons;
       const double level = static_cast<double>(c.level);
       const double block = Numeric::product(row.n.c(c), level);
       return {flat_if(stat::CRIT_MULTIPLIER, -Numeric::product(row.n.a(c), level), guarded),
               flat_if(stat::CRIT_CHANCE, Numeric::product(row.n.b(c), level), guarded),
               flat_if(stat::PHYSICAL_BLOCK_FLAT, block, guarded),
               flat_if(stat::MAGICAL_BLOCK_FLAT, block, guarded)};
     }},
    // T136: gold on every sixth step, by the trade count; a use now and then
    // consumes nothing
    {.id = "T136",
     .tags = {tag::ARTIFACT, tag::TRADE},
     .icon = "star",
     .n = {.a = tag::TRADE * 20.0, .b = num(6), .c = pct(10) + tag::ARTIFACT * 0.01},
     .facts = {fact::ADVANCED},
     .phases = {phase::ITEM_USE},
     .shown = {STEPS},
     .react = [](const TalentRow& row, const GameFact&, const RuleContext& c) -> EffectList {
       Crossings crossed = Threshold{STEPS}.add(c, 1, row.n.b(c));
       if (crossed.count > 0)
         crossed.effects.push_back(
             RuleEffect::gold(Numeric::product(row.n.a(c), static_cast<double>(crossed.count))));
       return std::move(crossed.effects);
     },
     .before =
         [](const TalentRow& row, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (c.roll(row.n.c(c))) out.push_back(RuleAdjustment::free_resource(ITEM.id()));
         }},
    // T138: now and then one more dose; HP maximum for every unit consumed
    {.id = "T138",
     .quality = Quality::SR,
     .tags = {tag::ARTIFACT, tag::BLOOD},
     .icon = "star",
     .n = {.a = pct(10) + tag::ARTIFACT * 0.01, .b = tag::ARTIFACT * 30.0},
     .facts = {fact::ITEM_CONSUMED},
     .phases = {phase::ITEM_USE},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!of_owner(f, c)) return {};
       return {RuleEffect::grow(stat::HP_MAX.id(),
                                Numeric::product(row.n.b(c), static_cast<double>(units_of(f))))};
     },
     .before =
         [](const TalentRow& row, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (c.roll(row.n.a(c))) out.push_back(extra_dose());
         }},
    // T140: weaker blocks and growth, unless T139 is held; strength for every
    // unit of a consumable that restores HP
    {.id = "T140",
     .quality = Quality::SR,
     .tags = {tag::ARTIFACT, tag::BLOOD},
     .icon = "star",
     .n = {.a = pct(30), .b = num(1), .c = num(10) + tag::ARTIFACT * 5.0},
     .facts = {fact::ITEM_CONSUMED},
     .references = {FULL_SET},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!of_owner(f, c) || !restores(f, HP)) return {};
       return {RuleEffect::grow(stat::STRENGTH.id(),
                                Numeric::product(row.n.c(c), static_cast<double>(units_of(f))))};
     },
     .modifiers = [](const TalentRow& row, const ModifierContext& c) -> std::vector<ValueModifier> {
       const bool waived = c.build->has(FULL_SET.id());
       std::vector<ValueModifier> terms{flat_if(stat::PHYSICAL_BLOCK_RATIO, -row.n.a(c), !waived),
                                        flat_if(stat::MAGICAL_BLOCK_RATIO, -row.n.a(c), !waived)};
       for (ValueModifier& growth : AttributeGroup::terms(
                AttributeGroup::primary_growth(), flat_if(stat::STRENGTH_GROWTH, -row.n.b(c), !waived)))
         terms.push_back(std::move(growth));
       return terms;
     }},
    // T141: magical damage; intelligence for every unit consumed, by the magic count
    {.id = "T141",
     .quality = Quality::SR,
     .tags = {tag::ARTIFACT, tag::MAGIC},
     .icon = "star",
     .terms = {increase(stat::DAMAGE, 0.3, pool::DAMAGE_TYPE).when(scope::MAGICAL)},
     .n = {.a = tag::MAGIC * 4.0},
     .facts = {fact::ITEM_CONSUMED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!of_owner(f, c)) return {};
       return {RuleEffect::grow(stat::INTELLIGENCE.id(),
                                Numeric::product(row.n.a(c), static_cast<double>(units_of(f))))};
     }},
    // T168: shares of both maxima after every use
    {.id = "T168",
     .tags = {tag::ARTIFACT},
     .icon = "star",
     .n = {.a = pct(5) + tag::ARTIFACT * 0.01, .b = pct(3) + tag::ARTIFACT * 0.01},
     .facts = {fact::ITEM_USE_FINISHED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!of_owner(f, c)) return {};
       return {recover(c, HP, of_maximum(c, stat::HP_MAX, row.n.a(c))),
               recover(c, MP, of_maximum(c, stat::MP_MAX, row.n.b(c)))};
     }},
    // T238: what a use restored of one resource, the other may follow by luck;
    // strength by luck for every unit consumed
    {.id = "T238",
     .quality = Quality::SSR,
     .tags = {tag::ARTIFACT, tag::LUCK},
     .icon = "star",
     .terms = {flat(stat::LUCK, 3)},
     .n = {.a = num(10), .b = num(25)},
     .facts = {fact::ITEM_USE_FINISHED, fact::ITEM_CONSUMED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!of_owner(f, c)) return {};
       EffectList effects;
       if (f.kind == GameFact::ITEM_CONSUMED) {
         for (int64_t unit = 0; unit < units_of(f); ++unit)
           effects.push_back(RuleEffect::luck_check(row.n.a(c), Id("medicine_strength"),
                                                    {RuleEffect::grow(stat::STRENGTH.id(), row.n.b(c))}));
         return effects;
       }
       const double hp_max = stat_of(c, stat::HP_MAX), mp_max = stat_of(c, stat::MP_MAX);
       if (restores(f, HP)) {
         const double share = recovered_share(real_in(f.data, "hp_recovered"), hp_max);
         effects.push_back(RuleEffect::luck_check(row.n.a(c), Id("hp_to_mp"),
                                                  {recover(c, MP, Numeric::product(mp_max, share))}));
       }
       if (restores(f, MP)) {
         const double share = recovered_share(real_in(f.data, "mp_recovered"), mp_max);
         effects.push_back(RuleEffect::luck_check(row.n.a(c), Id("mp_to_hp"),
                                                  {recover(c, HP, Numeric::product(hp_max, share))}));
       }
       return effects;
     }},
    // T239: penetration on every use, amplification for every unit consumed,
    // both gathered until the battle ends
    {.id = "T239",
     .quality = Quality::SSR,
     .tags = {tag::ARTIFACT, tag::MARTIAL},
     .icon = "star",
     .n = {.a = tag::ARTIFACT * 3.0, .b = pct(15)},
     .facts = {fact::ITEM_USED, fact::ITEM_CONSUMED},
     .references = {CONSUMABLE_ARMOR},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!of_owner(f, c)) return {};
       const bool consumed = f.kind == GameFact::ITEM_CONSUMED;
       const double amplification =
           consumed ? Numeric::product(row.n.b(c), static_cast<double>(units_of(f))) : 0.0;
       return status_on_owner(
           CONSUMABLE_ARMOR.id(), c, "consumable_armor",
           Dict{{"amplification", amplification}, {"penetration", consumed ? 0.0 : row.n.a(c)}});
     }},
    // T246: HP on the owner's spins, mana after every dose past the first,
    // block from a consumable's overflowing recovery in battle
    {.id = "T246",
     .quality = Quality::SSR,
     .tags = {tag::ARTIFACT, tag::GUARD},
     .icon = "star",
     .terms = {flat(stat::HP_MAX, 1200), flat(stat::ARMOR_GROWTH, 1.2)},
     .n = {.a = pct(1), .b = num(5) + tag::ARTIFACT * 3.0, .c = pct(5) + tag::ARTIFACT * 0.02},
     .facts = {fact::SPIN_ENDED, fact::ITEM_DOSE_COMPLETED, fact::RESOURCE_RECOVERED},
     .references = {MEDICINE_OVERFLOW},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (f.kind == GameFact::RESOURCE_RECOVERED) return medicine_overflow(row, f, c);
       if (!of_owner(f, c)) return {};
       if (f.kind == GameFact::SPIN_ENDED) return {recover(c, HP, of_maximum(c, stat::HP_MAX, row.n.a(c)))};
       if (real_in(f.data, "dose") > 1) return {recover(c, MP, row.n.b(c))};
       return {};
     }},
    // T330: MP maximum growth; every unit consumed stores a share of the next
    // spell's mana to return
    {.id = "T330",
     .quality = Quality::SR,
     .tags = {tag::ARTIFACT, tag::MAGIC},
     .icon = "star",
     .terms = {flat(stat::MP_MAX_GROWTH, 20)},
     .n = {.a = pct(15) + tag::ARTIFACT * 0.03},
     .facts = {fact::ITEM_CONSUMED, fact::ACTION_USED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (f.kind == GameFact::ACTION_USED) return spell_refund(row, f, c);
       if (!of_owner(f, c)) return {};
       const double stored = stored_or(c, REFUND, 0.0);
       const double added = Numeric::product(row.n.a(c), static_cast<double>(units_of(f)));
       return {RuleEffect::progress(c.source_uid, REFUND.id(), Numeric::sum(stored, added))};
     }},
    // A recipe's product: no draw offers a talent above SSR.
    // T261: a find now and then on an advance; every use grows the owner, in
    // full and with a status at the first use of a battle, which is also free,
    // and by luck otherwise; one more dose by a chance that grows
    {.id = "T261",
     .quality = Quality::UR,
     .tags = {tag::ARTIFACT, tag::LUCK},
     .icon = "star",
     .terms = {flat(stat::LUCK, -5)},
     .n = {.a = pct(5) + tag::ARTIFACT * 0.01,
           .b = pct(1),
           .c = pct(20),
           .d = pct(10),
           .e = pct(5),
           .f = num(10),
           .g = pct(50)},
     .facts = {fact::ADVANCED, fact::ITEM_USED},
     .phases = {phase::ITEM_USE},
     .references = {FIRST_MEDICINE},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (f.kind == GameFact::ADVANCED)
         return c.roll(row.n.a(c)) ? EffectList{medicine_find()} : EffectList{};
       return of_owner(f, c) ? medicine_261(row, f, c) : EffectList{};
     },
     .before =
         [](const TalentRow& row, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (switched_on(&c.query().get(Id("first_battle_use"))))
             out.push_back(RuleAdjustment::free_resource(ITEM.id()));
           if (c.roll(stored_or(c, EXTRA_CHANCE, row.n.g(c)))) out.push_back(extra_dose());
         }},
};

// Two ways to T261: whichever is ready first makes it, and the other then
// finds its product owned.
constexpr RecipeRow RECIPES[] = {
    {.id = "recipe.T261", .materials = {"T251", "T137", "T246", "T138"}, .product = "T261"},
    {.id = "recipe.T261_alternate",
     .materials = {"T241"},
     .product = "T261",
     .tag_counts = {{tag::ARTIFACT, 9}}},
};

}  // namespace

void add_consumables(DefinitionTable& table) {
  add_rows<ROWS>(table);
  add_rows<RECIPES>(table);
}

}  // namespace wf::content::talents_artifact
