// The critical family's rare talents: they change the critical rules
// themselves (chains without limit, criticals on damage and recoveries that
// are otherwise barred from them, a budget of sure criticals after an
// evasion) and grow the critical multiplier with the build.
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "content/kit/hook_helpers.h"
#include "content/kit/progress_records.h"
#include "content/kit/recipe_rows.h"
#include "content/kit/talent_rows.h"
#include "content/talents_critical/talents_critical.h"
#include "model/contexts/stat_reader.h"
#include "model/records/build_snapshot.h"
#include "model/values/attribute_conversion.h"

namespace wf::content::talents_critical {

// Its own namespace: the family's other file shares the one above in a unity batch.
namespace rare {
namespace {

using Quality = TalentRow::Quality;

constexpr StatusId CRITICAL_GUARANTEE = "status.common.critical_guarantee";

constexpr TalentId CLEAR_SIGHT = "T39";
constexpr TalentId HEART_OF_ALL = "T42";
constexpr TalentId MARTIAL_APEX = "T37";
constexpr TalentId ENDLESS_EYE = "T40";
constexpr TalentId HEAVENLY_EYE = "T41";
constexpr TalentId KNOWLEDGE_PARTNER = "T56";
// Talents of other families T42 asks about; it only asks whether they are held.
constexpr TalentId MAGIC_PARTNER = "T18";
constexpr TalentId EVASION_PARTNER = "T35";

constexpr Name MAGIC_USES = "magic_uses";    // T42: magic actions used while held
constexpr Name EVENTS = "events";            // T42: events without a battle completed while held
constexpr Name LAST_TYPE = "last_type";      // T302: damage type of the last critical first attack
constexpr Name CRITICAL_HP = "critical_hp";  // T353: critical self-recovery not yet turned into growth
constexpr Name SPINS = "spins";              // T41: spins not yet turned into extra count
constexpr Name EXTRA_COUNT = "extra_count";  // T41: what it adds to the critical count

// Interned once: the hooks compare them on every fact and query they see.
const Id& magic_category() {
  static const Id id("magic");
  return id;
}

bool attack_or_magic(Id category) {
  static const Id attack("attack");
  return category == attack || category == magic_category();
}

const Id& physical_type() {
  static const Id id("physical");
  return id;
}

bool physical_or_magical(Id type) {
  static const Id magical("magical");
  return type == physical_type() || type == magical;
}

// A critical of the owner's own action of one of these categories.
bool own_critical(const GameFact& fact, const ContentContext& c, bool magic_only) {
  if (!fact.subject.is_from(c.actor_id) || !fact.subject.critical()) return false;
  return magic_only ? fact.subject.category() == magic_category() : attack_or_magic(fact.subject.category());
}

ValueModifier flat_if(const Stat& stat, double amount, bool holds) {
  return ValueModifier::flat(stat.id(), holds ? amount : 0.0);
}

double attribute_sum(const RuleContext& c) {
  return Numeric::sum(Numeric::sum(stat_of(c, stat::STRENGTH), stat_of(c, stat::AGILITY)),
                      stat_of(c, stat::INTELLIGENCE));
}

// T42: the attributes by spells cast while T18 is held, the growths by quiet
// events while T56 is held, and a factor of the multiplier while T41 is held;
// each an inert ADD 0 without its talent.
std::vector<ValueModifier> heart_of_all_terms(const TalentRow& row, const ModifierContext& c) {
  const double critical = tag_count(c, tag::CRITICAL);
  const double uses = static_cast<double>(progress_count(c, MAGIC_USES));
  const double events = static_cast<double>(progress_count(c, EVENTS));
  const bool spells = c.build->has(MAGIC_PARTNER.id());
  const bool growth = c.build->has(KNOWLEDGE_PARTNER.id());
  const double attribute =
      Numeric::sum(row.n.a(c), Numeric::product(row.n.b(c), Numeric::product(critical, uses)));
  const double grown =
      Numeric::sum(row.n.c(c), Numeric::product(row.n.d(c), Numeric::product(critical, events)));
  std::vector<ValueModifier> out;
  out.reserve(7);
  for (const Stat& stat : stat::PRIMARY)
    out.push_back(flat_if(stat, attribute, spells));
  for (const Stat& stat : stat::PRIMARY_GROWTH)
    out.push_back(flat_if(stat, grown, growth));
  if (c.build->has(HEAVENLY_EYE.id()))
    out.push_back(ValueModifier::multiply(stat::CRIT_MULTIPLIER.id(), row.n.e(c), Id("god_enemy")));
  else
    out.push_back(ValueModifier::flat(stat::CRIT_MULTIPLIER.id(), 0.0));
  return out;
}

EffectList heart_of_all_counts(const TalentRow&, const GameFact& f, const RuleContext& c) {
  if (f.kind == GameFact::ACTION_USED)
    return own_action_of(f, c, action_category::MAGIC) ? EffectList{count_up(c, MAGIC_USES)} : EffectList();
  const Value* combat = f.data.find(Id("combat"));
  const bool quiet = combat && combat->is_bool() && !combat->as_bool();
  return quiet ? EffectList{count_up(c, EVENTS)} : EffectList();
}

// T37: the martial and critical groups by which count leads; both when they tie.
std::vector<ValueModifier> martial_apex_terms(const TalentRow& row, const ModifierContext& c) {
  const double critical = tag_count(c, tag::CRITICAL);
  const double martial = tag_count(c, tag::MARTIAL);
  const bool sharp = critical >= martial;
  const bool strong = martial >= critical;
  std::vector<ValueModifier> out = {flat_if(stat::MAGICAL_PENETRATION_FLAT, row.n.a(c), sharp),
                                    flat_if(stat::CRIT_CHANCE, row.n.b(c), sharp),
                                    flat_if(stat::CRIT_MULTIPLIER, row.n.c(c), sharp)};
  for (const Stat& stat : stat::PRIMARY)
    out.push_back(ValueModifier::pool_increase(stat.id(), strong ? row.n.d(c) : 0.0, pool::ATTRIBUTE.id()));
  for (const Stat& stat : stat::PRIMARY_GROWTH)
    out.push_back(flat_if(stat, row.n.e(c), strong));
  return out;
}

// T302: remembers the type of each critical first attack; a change of type strikes.
EffectList alternating_strike(const TalentRow& row, const GameFact& f, const RuleContext& c) {
  if (f.kind == GameFact::BATTLE_ENDED)
    return {RuleEffect::progress(c.source_uid, LAST_TYPE.id(), Value(""))};
  if (!own_critical(f, c, false) || f.subject.attack_index() != 0) return {};
  const Id type = f.subject.damage_type();
  if (!physical_or_magical(type)) return {};
  const Value* last = c.progress().find(LAST_TYPE.id());
  const Id previous = last && last->is_string() ? last->as_id() : Id();
  EffectList effects = {RuleEffect::progress(c.source_uid, LAST_TYPE.id(), Value(type.str()))};
  if (!previous.empty() && previous != type)
    effects.push_back(additional_damage(c, f.subject.target_id(),
                                        Numeric::product(row.n.a(c), attribute_sum(c)), damage_type_of(type),
                                        "red_mage"));
  return effects;
}

// T353: critical hp the owner gave itself, every full threshold a growth.
EffectList critical_self_recovery(const TalentRow& row, const GameFact& f, const RuleContext& c) {
  const ResourceFactView recovery(f.data);
  if (!f.subject.is_from(c.actor_id) || !f.subject.is_to(c.actor_id) || recovery.resource() != names::HP ||
      !f.subject.critical())
    return {};
  Crossings crossed = Threshold{CRITICAL_HP}.add(c, recovery.actual(), row.n.a(c));
  if (crossed.count > 0)
    for (EffectRef& growth : grow_effects(row, c, static_cast<double>(crossed.count)))
      crossed.effects.push_back(std::move(growth));
  return std::move(crossed.effects);
}

// T41: every second spin one more critical; each critical grows the attributes.
EffectList heavenly_eye(const TalentRow& row, const GameFact& f, const RuleContext& c) {
  if (f.kind == GameFact::SPIN_ENDED) {
    if (!f.subject.is_from(c.actor_id)) return {};
    Crossings crossed = Threshold{SPINS}.add(c, 1, row.n.c(c));
    if (crossed.count > 0) crossed.effects.push_back(count_up(c, EXTRA_COUNT, crossed.count));
    return std::move(crossed.effects);
  }
  return own_critical(f, c, false) ? grow_effects(row, c) : EffectList();
}

AttributeConversion attribute_gap(Stat target, double per_point) {
  static const std::vector<Id> inputs = {stat::AGILITY.id(), stat::INTELLIGENCE.id()};
  return AttributeConversion(ValueModifier::flat(target.id(), 0), inputs, [per_point](const StatReader& r) {
    const double gap =
        std::abs(Numeric::difference(r.value(stat::INTELLIGENCE.id()), r.value(stat::AGILITY.id())));
    return Numeric::product(gap, per_point);
  });
}

constexpr TermRow T153_GROWS[] = {flat(stat::STRENGTH_GROWTH, 2).shown_as("grown_strength_growth")};
constexpr TermRow T225_GROWS[] = {flat(stat::ATK, num(10) + tag::CRITICAL * 1.0)};
constexpr TermRow T353_GROWS[] = {flat(stat::CRIT_CHANCE, pct(1)).shown_as("grown_crit_chance")};

constexpr TalentRow ROWS[] = {
    // T39: agility growth; with T42 the gap between intelligence and agility
    // turns into critical chance and multiplier; grants A12
    {.id = CLEAR_SIGHT,
     .quality = Quality::SSR,
     .tags = {tag::CRITICAL},
     .icon = "eye",
     .terms = {flat(stat::AGILITY_GROWTH, 3),
               increase(stat::AGILITY_GROWTH, 0.33, pool::GROWTH).shown_as("agility_growth_increase")},
     .n = {.a = pct(0.05), .b = pct(0.2)},
     .grants = {"A12"},
     .conversions = [](const TalentRow& row, const ModifierContext& c) -> std::vector<AttributeConversion> {
       if (!c.build->has(HEART_OF_ALL.id())) return {};
       return {attribute_gap(stat::CRIT_CHANCE, row.n.a(c)),
               attribute_gap(stat::CRIT_MULTIPLIER, row.n.b(c))};
     }},
    // T42: penetration; attributes, growths, the multiplier and the critical
    // count by the talents it finds beside it
    {.id = HEART_OF_ALL,
     .quality = Quality::SSR,
     .tags = {tag::CRITICAL},
     .icon = "eye",
     .terms = {flat(stat::PHYSICAL_PENETRATION_RATIO, 0.2), flat(stat::MAGICAL_PENETRATION_RATIO, 0.2)},
     .contributions = {{.tag = tag::CRITICAL,
                        .while_holding = EVASION_PARTNER,
                        .summed = {tag::TRAVEL, tag::MAGIC, tag::EVASION}}},
     .n = {.a = num(80), .b = num(5), .c = num(2), .d = num(0.2), .e = num(1.2)},
     .facts = {fact::ACTION_USED, fact::EVENT_COMPLETED},
     .react = heart_of_all_counts,
     .modifiers = heart_of_all_terms},
    // T153: growth and magical penetration for luck; magic criticals grow
    // strength growth
    {.id = "T153",
     .quality = Quality::SSR,
     .tags = {tag::CRITICAL},
     .icon = "eye",
     .terms = {flat(stat::STRENGTH_GROWTH, 2), flat(stat::MAGICAL_PENETRATION_FLAT, 20),
               flat(stat::LUCK, -3)},
     .grows = T153_GROWS,
     .facts = {fact::CRITICAL_RESOLVED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       return own_critical(f, c, true) ? grow_effects(row, c) : EffectList();
     }},
    // T225: normal attacks hit harder; their criticals grow ATK
    {.id = "T225",
     .quality = Quality::SSR,
     .tags = {tag::CRITICAL, tag::MARTIAL},
     .icon = "eye",
     .terms = {flat(stat::ATK_GROWTH, 10),
               increase(stat::DAMAGE, 0.35, pool::DAMAGE_DELIVERY).when(scope::NORMAL_ATTACK)},
     .grows = T225_GROWS,
     .facts = {fact::CRITICAL_RESOLVED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       const bool normal = f.subject.normal_attack_effects();
       return f.subject.is_from(c.actor_id) && normal && f.subject.critical() ? grow_effects(row, c)
                                                                              : EffectList();
     }},
    // T226: non-critical direct magic gains by how far the multiplier is above 1
    {.id = "T226",
     .quality = Quality::SSR,
     .tags = {tag::CRITICAL, tag::MAGIC},
     .icon = "eye",
     .terms = {flat(stat::AGILITY_GROWTH, 3)},
     .n = {.a = pct(50)},
     .phases = {phase::DAMAGE},
     .before =
         [](const TalentRow& row, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (!direct_from_owner(c) || c.subject().category() != magic_category() || c.subject().critical())
             return;
           const double above = Numeric::difference(stat_of(c, stat::CRIT_MULTIPLIER), 1.0);
           out.push_back(RuleAdjustment::term(ValueModifier::pool_increase(
               stat::DAMAGE.id(), Numeric::product(above, row.n.a(c)), pool::DAMAGE_TYPE.id())));
         }},
    // T301: chance and multiplier; every recovery of the owner may be critical
    {.id = "T301",
     .quality = Quality::SSR,
     .tags = {tag::CRITICAL},
     .icon = "eye",
     .terms = {flat(stat::CRIT_CHANCE, 0.12), flat(stat::CRIT_MULTIPLIER, 0.45)},
     .phases = {phase::RECOVERY},
     .before = [](const TalentRow&, Phase, const AdjustmentContext&,
                  RuleAdjustments& out) { out.push_back(RuleAdjustment::allow_crit()); }},
    // T302: a critical first attack of the other type than the last strikes again
    {.id = "T302",
     .quality = Quality::SSR,
     .tags = {tag::CRITICAL, tag::MAGIC},
     .icon = "eye",
     .terms = {flat(stat::PHYSICAL_PENETRATION_FLAT, 20), flat(stat::MAGICAL_PENETRATION_FLAT, 20),
               flat(stat::CRIT_MULTIPLIER, 0.4)},
     .n = {.a = pct(50) + tag::CRITICAL * 0.1},
     .facts = {fact::BATTLE_ENDED, fact::ATTACK_RESOLVED},
     .react = alternating_strike},
    // T303: lifesteal, more of it on critical direct hits
    {.id = "T303",
     .quality = Quality::SSR,
     .tags = {tag::CRITICAL, tag::BLOOD},
     .icon = "eye",
     .terms = {flat(stat::PHYSICAL_LIFESTEAL, 0.05), flat(stat::MAGICAL_LIFESTEAL, 0.05),
               flat(stat::CRIT_MULTIPLIER, 0.4)},
     .n = {.a = (tag::CRITICAL * 0.01).as_percent()},
     .phases = {phase::DAMAGE},
     .before =
         [](const TalentRow& row, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           const Id type = c.subject().damage_type();
           if (!direct_from_owner(c) || !c.subject().critical() || !physical_or_magical(type)) return;
           const Stat steal = type == physical_type() ? stat::PHYSICAL_LIFESTEAL : stat::MAGICAL_LIFESTEAL;
           out.push_back(RuleAdjustment::term(ValueModifier::flat(steal.id(), row.n.a(c))));
         }},
    // T353: critical self-recoveries grow the critical chance
    {.id = "T353",
     .quality = Quality::SSR,
     .tags = {tag::CRITICAL},
     .icon = "eye",
     .terms = {flat(stat::CRIT_CHANCE, 0.1), flat(stat::CRIT_MULTIPLIER, 0.4),
               increase(stat::HEALING, 0.35, pool::RECOVERY)},
     .grows = T353_GROWS,
     .n = {.a = num(1000)},
     .facts = {fact::RESOURCE_RECOVERED},
     .react = critical_self_recovery},
};

// The recipe products: no draw offers a talent above SSR.
constexpr TermRow T37_GROWS[] = {flat(stat::ATK, tag::CRITICAL * 100.0)};
constexpr TermRow T41_GROWS[] = {flat(stat::STRENGTH, tag::CRITICAL * 1.0),
                                 flat(stat::AGILITY, tag::CRITICAL * 1.0),
                                 flat(stat::INTELLIGENCE, tag::CRITICAL * 1.0)};

constexpr TalentRow RECIPE_PRODUCTS[] = {
    // T37: the critical and martial counts raise the multiplier and the
    // attributes; the leading count adds its own group
    {.id = MARTIAL_APEX,
     .quality = Quality::UR,
     .tags = {tag::CRITICAL},
     .icon = "eye",
     .terms = {flat(stat::CRIT_MULTIPLIER, (tag::CRITICAL * 0.15 + tag::MARTIAL * 0.15).as_percent()),
               flat(stat::STRENGTH, tag::CRITICAL * 50.0 + tag::MARTIAL * 50.0).shown_as("attributes"),
               flat(stat::AGILITY, tag::CRITICAL * 50.0 + tag::MARTIAL * 50.0).shown_as("attributes"),
               flat(stat::INTELLIGENCE, tag::CRITICAL * 50.0 + tag::MARTIAL * 50.0).shown_as("attributes")},
     .grows = T37_GROWS,
     .n = {.a = num(40), .b = pct(50), .c = pct(300), .d = pct(99), .e = num(6)},
     .facts = {fact::CRITICAL_RESOLVED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       return own_action_of(f, c, action_category::ATTACK) && f.subject.critical() ? grow_effects(row, c) : EffectList();
     },
     .react_reads_fact = true,
     .modifiers = martial_apex_terms,
     .hook_reads = reads_only({tag::CRITICAL, tag::MARTIAL})},
    // T40: the owner's criticals chain without limit; an evasion of the
    // owner's earns three sure criticals
    {.id = ENDLESS_EYE,
     .quality = Quality::UR,
     .tags = {tag::CRITICAL},
     .icon = "eye",
     .terms = {flat(stat::STRENGTH_GROWTH, 4).shown_as("growth"),
               flat(stat::AGILITY_GROWTH, 4).shown_as("growth"),
               flat(stat::INTELLIGENCE_GROWTH, 4).shown_as("growth")},
     .n = {.a = pct(50), .b = num(3)},
     .facts = {fact::ATTACK_RESOLVED},
     .phases = {phase::ATTACK, phase::RECOVERY},
     .references = {CRITICAL_GUARANTEE},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!attacked_by_other(f, c) || !f.attack().evaded()) return {};
       return status_on_owner(CRITICAL_GUARANTEE.id(), c, "athena_critical",
                              Dict{{"remaining", count_of(row.n.b(c), 0, INT32_MAX)}});
     },
     .hears = [](const TalentRow&, const GameFact& f,
                 const FactQuestion& q) { return attacked_by_other(f, q.actor_id) && f.attack().evaded(); },
     .before =
         [](const TalentRow& row, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (c.subject().is_from(c.actor_id)) out.push_back(RuleAdjustment::critical_chain(row.n.a(c)));
         },
     .asks = [](const TalentRow&, Phase,
                const AdjustmentQuestion& q) { return q.subject().is_from(q.actor_id); },
     .before_reads_question = true},
    // T305: criticals on every physical or magical request around the owner
    // and on its recoveries; critical chance above certainty becomes multiplier
    {.id = "T305",
     .quality = Quality::UR,
     .tags = {tag::CRITICAL, tag::MARTIAL},
     .icon = "eye",
     .terms = {flat(stat::CRIT_CHANCE, 0.35), flat(stat::CRIT_MULTIPLIER, 1.5),
               flat(stat::PHYSICAL_PENETRATION_FLAT, 40), flat(stat::MAGICAL_PENETRATION_FLAT, 40)},
     .n = {.a = num(2), .b = pct(100)},
     .phases = {phase::RECOVERY, phase::ATTACK},
     .before =
         [](const TalentRow&, Phase phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (phase == Phase::RECOVERY || physical_or_magical(c.subject().damage_type()))
             out.push_back(RuleAdjustment::allow_crit());
         },
     .conversions = [](const TalentRow& row, const ModifierContext& c) -> std::vector<AttributeConversion> {
       static const std::vector<Id> inputs = {stat::CRIT_CHANCE.id()};
       const double per = row.n.a(c);
       const double certain = row.n.b(c);
       return {AttributeConversion(
           ValueModifier::flat(stat::CRIT_MULTIPLIER.id(), 0), inputs, [per, certain](const StatReader& r) {
             const double above = Numeric::difference(r.value(stat::CRIT_CHANCE.id()), certain);
             return above > 0 ? Numeric::product(above, per) : 0.0;
           })};
     }},
    // T41: blocks; the multiplier by the rare talents held; spins raise the
    // critical count for good; criticals grow the attributes
    {.id = HEAVENLY_EYE,
     .quality = Quality::EX,
     .tags = {tag::CRITICAL},
     .icon = "eye",
     .terms = {flat(stat::PHYSICAL_BLOCK_RATIO, 0.8), flat(stat::MAGICAL_BLOCK_RATIO, 0.8)},
     .grows = T41_GROWS,
     .contributions = {{.tag = tag::CRITICAL, .per = EXTRA_COUNT}},
     .n = {.a = pct(25), .b = pct(50), .c = num(2)},
     .facts = {fact::SPIN_ENDED, fact::CRITICAL_RESOLVED},
     .react = heavenly_eye,
     .react_reads_fact = true,
     .modifiers = [](const TalentRow& row, const ModifierContext& c) -> std::vector<ValueModifier> {
       const auto held = [&c](Quality quality) {
         return static_cast<double>(c.build->quality_counts[static_cast<size_t>(quality)]);
       };
       const double multiplier = Numeric::sum(Numeric::product(row.n.a(c), held(Quality::SSR)),
                                              Numeric::product(row.n.b(c), held(Quality::UR)));
       return {ValueModifier::flat(stat::CRIT_MULTIPLIER.id(), multiplier)};
     },
     .hook_reads = reads_only_qualities()},
};

// T41 of T37 and T40 among others; T305 and T40 share two materials, and
// T305 comes first in the combination order.
constexpr RecipeRow RECIPES[] = {
    {.id = "recipe.T37",
     .materials = {"T225", "T299", "T153", "T303"},
     .product = "T37",
     .tag_counts = {{tag::CRITICAL, 9}}},
    {.id = "recipe.T40", .materials = {"T85", "T101", "T301"}, .product = "T40"},
    {.id = "recipe.T41",
     .materials = {"T37", "T40", "T39", "T353", "T71"},
     .product = "T41",
     .tag_counts = {{tag::CRITICAL, 12}}},
    {.id = "recipe.T305",
     .materials = {"T296", "T301", "T101"},
     .product = "T305",
     .tag_counts = {{tag::CRITICAL, 6}}},
};

}  // namespace
}  // namespace rare

void add_rare(DefinitionTable& table) {
  add_rows<rare::ROWS>(table);
  add_rows<rare::RECIPE_PRODUCTS>(table);
  add_rows<rare::RECIPES>(table);
}

}  // namespace wf::content::talents_critical
