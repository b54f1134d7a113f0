// Travel talents that answer the road rather than its steps: events that end
// without a fight, stage clears, boss battles, event payments and the kinds of
// journey experience met in a region; and two that only stand as terms.
#include <cmath>
#include <cstdint>
#include <iterator>

#include "content/kit/hook_helpers.h"
#include "content/kit/recipe_rows.h"
#include "content/kit/talent_rows.h"
#include "content/talents_travel/talents_travel.h"
#include "engine/level_curve.h"
#include "model/values/calculation_rules.h"

namespace wf::content::talents_travel {

// Apart from the cycle talents' helpers, which a unity batch may put beside these.
namespace events {
namespace {

using Quality = TalentRow::Quality;

constexpr StatusId BOSS_BLOCK = "status.talent.boss_travel_block";
constexpr StatusId MAGIC_COST = "status.talent.travel_magic_cost";
constexpr StatusId MEDICINE = "status.talent.event_medicine";
constexpr StatusId WIND_GUARD = "status.talent.wind_guard";
constexpr StatusId ROUTE_GROWTH = "status.talent.route_growth";
constexpr StatusId BOSS_CHAIN = "status.talent.route_boss_chain";

constexpr Name WIND = "wind";  // wind marks in store
constexpr Name JOURNAL_KINDS = "journal_kinds";
constexpr Name JOURNALS = "journals";

// An event ended and none of its fight choices was taken. A fact that does not
// say is taken as a fight.
bool quiet_event(const GameFact& fact) {
  if (fact.kind != GameFact::EVENT_COMPLETED) return false;
  const Value* combat = fact.data.find(Id("combat"));
  return combat != nullptr && combat->is_bool() && !combat->as_bool();
}

bool fact_flag(const GameFact& fact, Name key) {
  const Value* value = fact.data.find(key.id());
  return value != nullptr && value->is_bool() && value->as_bool();
}

// A payment of the owner's for an event outside combat that paid something:
// what stores T274's wind marks.
bool quiet_payment(const GameFact& fact, Id owner) {
  const Value* reason = fact.data.find(Id("reason"));
  const Value* paid = fact.data.find(Id("paid"));
  if (!fact.subject.is_from(owner) || reason == nullptr || !reason->is_string() ||
      reason->as_string() != "event" || !fact_flag(fact, "noncombat") || paid == nullptr || !paid->is_dict())
    return false;
  const Dict& amounts = paid->as_dict();
  return !(real_in(amounts, resource::HP) + real_in(amounts, resource::MP) + real_in(amounts, resource::GOLD) <= 0);
}

// The kinds a journey experience lists as met in its region.
Array fact_kinds(const GameFact& fact) {
  const Value* kinds = fact.data.find(Id("kinds"));
  return kinds != nullptr && kinds->is_array() ? kinds->as_array() : Array();
}

double journey_real(const RuleContext& context, Name key) {
  return real_in(context.journey.get(), key);
}

EffectList grow_primary(double amount) {
  return AttributeGroup::grow(AttributeGroup::primary(), amount);
}

void append(EffectList& to, EffectList more) {
  to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// A share of a maximum recovered.
EffectRef recover_share(const RuleContext& context, Name resource, Stat maximum, double share) {
  return recover(context, resource, stat_of(context, maximum) * share);
}

// T69's growth increase needs both counts at the row's b; below, the terms
// stand at 0.
std::vector<ValueModifier> dual_growth(const TalentRow& row, const ModifierContext& context) {
  const double needed = row.n.b(context);
  const bool both = tag_count(context, tag::TRAVEL) >= needed && tag_count(context, tag::MAGIC) >= needed;
  const Formula increase_by = both ? row.n.a : num(0);
  std::vector<ValueModifier> terms;
  for (const Stat& growth : stat::PRIMARY_GROWTH)
    terms.push_back(increase(growth, increase_by, pool::GROWTH).make(ModifierInputs(context)));
  return terms;
}

// T160's three searches on every acquisition, each under its own key.
constexpr Name INITIAL_SEARCHES[] = {"initial1", "initial2", "initial3"};

// T277's journal: the kinds collected toward it, the new one added once.
Array journal_with(const RuleContext& context, Id kind) {
  const Value* stored = context.progress().find(JOURNAL_KINDS.id());
  Array kinds = stored != nullptr && stored->is_array() ? stored->as_array() : Array();
  if (kind.empty()) return kinds;
  for (const Value& known : kinds)
    if (known.is_string() && known.as_string() == kind.str()) return kinds;
  kinds.push_back(kind.str());
  return kinds;
}

EffectList journal_entry(const TalentRow& row, const GameFact& fact, const RuleContext& c) {
  const Value* kind = fact.data.find(Id("kind"));
  Array kinds = journal_with(c, kind != nullptr && kind->is_string() ? Id(kind->as_string()) : Id());
  EffectList effects;
  if (static_cast<double>(kinds.size()) >= row.n.c(c)) {
    effects.push_back(count_up(c, JOURNALS));
    effects.push_back(RuleEffect::grow(stat::PLAYER_CHAIN_SPINS.id(), row.n.f(c)));
    kinds.clear();
  }
  effects.push_back(RuleEffect::progress(c.source_uid, JOURNAL_KINDS.id(), std::move(kinds)));
  if (!fact_flag(fact, "first")) return effects;
  append(effects, grow_primary(row.n.a(c)));
  const double met = static_cast<double>(fact_kinds(fact).size());
  append(effects, status_on_owner(ROUTE_GROWTH.id(), c, "route_growth", {{"increase", row.n.b(c) * met}}));
  if (met == row.n.c(c))
    effects.push_back(RuleEffect::add_steps(count_of(std::floor(row.n.e(c)), 0, INT64_MAX)));
  return effects;
}

EffectList boss_recovery(const TalentRow& row, const RuleContext& c) {
  const double ratio = row.n.d(c);
  EffectList effects{recover_share(c, "hp", stat::HP_MAX, ratio),
                     recover_share(c, "mp", stat::MP_MAX, ratio)};
  const double kinds = RuleInputs(c).quantity(quantity::EXPERIENCED_KINDS.text);
  append(effects,
         status_on_owner(BOSS_CHAIN.id(), c, "route_boss_chain", {{"spins", static_cast<int64_t>(kinds)}}));
  return effects;
}

constexpr TalentRow ROWS[] = {
    // T04: gold of quiet events fourfold; the primaries and their growths after each
    {.id = "T04",
     .quality = Quality::SSR,
     .tags = {tag::TRAVEL},
     .icon = "star",
     .terms = {multiply(stat::GOLD_INCOME, 4.0)
                   .keyed("picnic_event")
                   .when(scope::EVENT_GAINS)
                   .when(scope::NONCOMBAT)},
     .n = {.a = tag::TRAVEL * 3.0, .b = pct(2)},
     .facts = {fact::EVENT_COMPLETED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!quiet_event(f)) return {};
       EffectList effects = grow_primary(row.n.a(c));
       for (const Stat& growth : stat::PRIMARY_GROWTH)
         effects.push_back(
             RuleEffect::grow_modifier(increase(growth, row.n.b, pool::GROWTH).make(RuleInputs(c))));
       return effects;
     }},
    // T65: more gold; a stage clear pays by the trade count and calls a merchant
    {.id = "T65",
     .quality = Quality::SR,
     .tags = {tag::TRAVEL, tag::TRADE},
     .icon = "compass",
     .terms = {increase(stat::GOLD_INCOME, 0.25, pool::ATTRIBUTE)},
     .n = {.a = tag::TRADE * 1000.0},
     .facts = {fact::STAGE_CLEARED},
     .react = [](const TalentRow& row, const GameFact&, const RuleContext& c) -> EffectList {
       return {RuleEffect::gold(row.n.a(c)), RuleEffect::summon_random_merchant()};
     }},
    // T68: experience and evasion; agility after each quiet event
    {.id = "T68",
     .quality = Quality::SR,
     .tags = {tag::TRAVEL, tag::EVASION},
     .icon = "star",
     .terms = {increase(stat::EXPERIENCE, 0.25, pool::ATTRIBUTE), flat(stat::EVADE_CHANCE, 0.1)},
     .n = {.a = tag::TRAVEL * 2.0},
     .facts = {fact::EVENT_COMPLETED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!quiet_event(f)) return {};
       return {RuleEffect::grow(stat::AGILITY.id(), row.n.a(c))};
     }},
    // T69: experience and the primary growths; more growth with travel and magic both at b
    {.id = "T69",
     .quality = Quality::SR,
     .tags = {tag::TRAVEL, tag::MAGIC},
     .icon = "compass",
     .terms = {increase(stat::EXPERIENCE, 0.25, pool::ATTRIBUTE), flat(stat::STRENGTH_GROWTH, 1.5),
               flat(stat::AGILITY_GROWTH, 1.5), flat(stat::INTELLIGENCE_GROWTH, 1.5)},
     .n = {.a = pct(20), .b = num(4)},
     .modifiers = dual_growth,
     .hook_reads = reads_only({tag::TRAVEL, tag::MAGIC})},
    // T159: HP and strength growth; at a boss battle, block by the region's advances
    {.id = "T159",
     .quality = Quality::SSR,
     .tags = {tag::TRAVEL, tag::GUARD},
     .icon = "compass",
     .terms = {flat(stat::HP_MAX_GROWTH, 100), flat(stat::STRENGTH_GROWTH, 3)},
     .n = {.a = tag::TRAVEL * 1.0},
     .facts = {fact::BATTLE_STARTED},
     .references = {BOSS_BLOCK},
     .react = [](const TalentRow& row, const GameFact&, const RuleContext& c) -> EffectList {
       if (!c.boss_battle) return {};
       const double block = journey_real(c, "nonboss_advances") * row.n.a(c);
       return status_on_owner(BOSS_BLOCK.id(), c, "boss_travel_block", {{"block", block}});
     }},
    // T160: draw chances once a run and three travel searches; experience after quiet events
    {.id = "T160",
     .quality = Quality::SSR,
     .tags = {tag::TRAVEL},
     .icon = "compass",
     .n = {.a = pct(3) + tag::TRAVEL * 0.01, .b = num(3), .c = num(std::size(INITIAL_SEARCHES))},
     .facts = {fact::EVENT_COMPLETED},
     .acquired = [](const TalentRow& row, const RuleContext& c) -> EffectList {
       EffectList effects{
           RuleEffect::once(Id("T160.initial"), {RuleEffect::draw_chances(count_of(row.n.b(c), 0, 64))})};
       for (const Name& key : INITIAL_SEARCHES)
         effects.push_back(RuleEffect::search(tag::TRAVEL.id(), 1.0, key.id()));
       return effects;
     },
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!quiet_event(f)) return {};
       return {RuleEffect::experience(LevelCurve::next_level_requirement(c.level) * row.n.a(c))};
     }},
    // T205: magic damage, penetration and intelligence; quiet events make spells cheaper
    {.id = "T205",
     .quality = Quality::SSR,
     .tags = {tag::TRAVEL, tag::MAGIC},
     .icon = "compass",
     .terms = {increase(stat::DAMAGE, 0.35, pool::DAMAGE_TYPE).when(scope::MAGICAL),
               flat(stat::MAGICAL_PENETRATION_RATIO, 0.12), flat(stat::MAGICAL_PENETRATION_FLAT, 20),
               flat(stat::INTELLIGENCE_GROWTH, 3), increase(stat::INTELLIGENCE, 0.35, pool::ATTRIBUTE)},
     .n = {.a = pct(3)},
     .facts = {fact::EVENT_COMPLETED},
     .references = {MAGIC_COST},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!quiet_event(f)) return {};
       return status_on_owner(MAGIC_COST.id(), c, "travel_magic_cost", {{"reduction", row.n.a(c)}});
     }},
    // T206: ATK; every stage clear grows the maxima, ATK and the primaries (more
    // from the eighth clear on); the owner's direct attacks are evaded more often
    {.id = "T206",
     .quality = Quality::SSR,
     .tags = {tag::TRAVEL, tag::BLOOD},
     .icon = "compass",
     .terms = {increase(stat::ATK, 0.28, pool::ATTRIBUTE)},
     .n = {.a = num(888), .b = num(180), .c = num(88), .d = pct(88), .e = num(8), .f = pct(8)},
     .facts = {fact::STAGE_CLEARED},
     .phases = {phase::ATTACK},
     .react = [](const TalentRow& row, const GameFact&, const RuleContext& c) -> EffectList {
       EffectList effects{RuleEffect::grow(stat::HP_MAX.id(), row.n.a(c)),
                          RuleEffect::grow(stat::MP_MAX.id(), row.n.b(c)),
                          RuleEffect::grow(stat::ATK.id(), row.n.b(c))};
       const bool veteran = static_cast<double>(c.clears) >= row.n.e(c);
       for (Id attribute : AttributeGroup::primary()) {
         const double extra = veteran ? row.n.d(c) * c.original_stats->get(attribute, 0.0) : 0.0;
         effects.push_back(RuleEffect::grow(attribute, row.n.c(c) + extra));
       }
       return effects;
     },
     .before =
         [](const TalentRow& row, Phase phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (phase == phase::ATTACK && direct_from_owner(c))
             out.push_back(RuleAdjustment::extra_evade(row.n.f.value()));
         },
     .asks = [](const TalentRow&, Phase phase,
                const AdjustmentQuestion& q) { return phase == phase::ATTACK && direct_from_owner(q); },
     .before_reads_question = true},
    // T273: HP growth; quiet events leave medicine until the next advance starts
    {.id = "T273",
     .quality = Quality::SR,
     .tags = {tag::TRAVEL, tag::ARTIFACT},
     .icon = "compass",
     .terms = {flat(stat::HP_MAX_GROWTH, 40)},
     .facts = {fact::EVENT_COMPLETED, fact::ADVANCE_STARTED},
     .references = {MEDICINE},
     .react = [](const TalentRow&, const GameFact& f, const RuleContext& c) -> EffectList {
       if (f.kind == GameFact::ADVANCE_STARTED)
         return {RuleEffect::cleanse(c.actor_id, category::EVENT_MEDICINE.id(), -1)};
       if (!quiet_event(f)) return {};
       return status_on_owner(MEDICINE.id(), c, "event_medicine");
     }},
    // T274: HP and blocks; quiet event payments store wind marks, each enemy action spends one
    {.id = "T274",
     .quality = Quality::SR,
     .tags = {tag::TRAVEL, tag::GUARD},
     .icon = "compass",
     .terms = {increase(stat::HP_MAX, 0.2, pool::ATTRIBUTE),
               flat(stat::PHYSICAL_BLOCK_FLAT, tag::TRAVEL * 10.0),
               flat(stat::MAGICAL_BLOCK_FLAT, tag::TRAVEL * 10.0)},
     .facts = {fact::COST_PAID, fact::ENEMY_ACTION_STARTED},
     .references = {WIND_GUARD},
     .shown = {WIND},
     .react = [](const TalentRow&, const GameFact& f, const RuleContext& c) -> EffectList {
       if (f.kind == GameFact::ENEMY_ACTION_STARTED) {
         if (progress_count(c, WIND) <= 0) return {};
         return {count_up(c, WIND, -1), RuleEffect::status(WIND_GUARD.id(), c.actor_id, Id("wind_guard"))};
       }
       if (!quiet_payment(f, c.actor_id)) return {};
       return {count_up(c, WIND)};
     },
     .hears =
         [](const TalentRow&, const GameFact& f, const FactQuestion& q) {
           if (f.kind == GameFact::ENEMY_ACTION_STARTED) return progress_count(q, WIND) > 0;
           return quiet_payment(f, q.actor_id);
         }},
    // T275: experience and the primary growths; new kinds of journey experience grow the primaries
    {.id = "T275",
     .quality = Quality::SSR,
     .tags = {tag::TRAVEL, tag::KNOWLEDGE},
     .icon = "compass",
     .terms = {increase(stat::EXPERIENCE, 0.35, pool::ATTRIBUTE), flat(stat::STRENGTH_GROWTH, 3),
               flat(stat::AGILITY_GROWTH, 3), flat(stat::INTELLIGENCE_GROWTH, 3)},
     .n = {.a = tag::TRAVEL * 8.0, .b = num(3), .c = pct(30) + tag::TRAVEL * 0.05},
     .facts = {fact::JOURNEY_EXPERIENCED},
     .references = {ROUTE_GROWTH},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!fact_flag(f, "first")) return {};
       EffectList effects = grow_primary(row.n.a(c));
       if (static_cast<double>(fact_kinds(f).size()) == row.n.b(c))
         append(effects, status_on_owner(ROUTE_GROWTH.id(), c, "route_growth", {{"increase", row.n.c(c)}}));
       return effects;
     }},
    // T276: MP and intelligence growth; quiet events heal a low HP or MP
    {.id = "T276",
     .quality = Quality::SSR,
     .tags = {tag::TRAVEL, tag::MAGIC},
     .icon = "compass",
     .terms = {increase(stat::MP_MAX, 0.3, pool::ATTRIBUTE), flat(stat::INTELLIGENCE_GROWTH, 3)},
     .n = {.a = pct(30), .b = pct(8) + tag::TRAVEL * 0.02},
     .facts = {fact::EVENT_COMPLETED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!quiet_event(f)) return {};
       EffectList effects;
       if (c.hp < row.n.a(c) * stat_of(c, stat::HP_MAX))
         effects.push_back(recover_share(c, "hp", stat::HP_MAX, row.n.b(c)));
       if (c.mp < row.n.a(c) * stat_of(c, stat::MP_MAX))
         effects.push_back(recover_share(c, "mp", stat::MP_MAX, row.n.b(c)));
       return effects;
     }},
    // T277: experience and the primary growths; a journal of three kinds adds a
    // chain spin; new kinds grow the primaries and the growths, and the third adds
    // steps; boss battles open with a recovery and spins by the kinds met
    {.id = "T277",
     .quality = Quality::UR,
     .tags = {tag::TRAVEL, tag::KNOWLEDGE},
     .icon = "compass",
     .terms = {increase(stat::EXPERIENCE, 0.99, pool::ATTRIBUTE), flat(stat::STRENGTH_GROWTH, 6),
               flat(stat::AGILITY_GROWTH, 6), flat(stat::INTELLIGENCE_GROWTH, 6)},
     .n = {.a = tag::TRAVEL * 20.0,
           .b = pct(33),
           .c = num(3),
           .d = pct(20) + tag::TRAVEL * 0.03 + quantity::EXPERIENCED_KINDS * 0.06,
           .e = tag::TRAVEL * 0.5,
           .f = num(1)},
     .facts = {fact::JOURNEY_EXPERIENCED, fact::BATTLE_STARTED},
     .references = {ROUTE_GROWTH, BOSS_CHAIN},
     .shown = {JOURNALS},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (f.kind == GameFact::BATTLE_STARTED) return c.boss_battle ? boss_recovery(row, c) : EffectList();
       return journal_entry(row, f, c);
     }},
};

// recipe.T277: the journals' talent from three travel talents.
constexpr RecipeRow RECIPES[] = {
    {.id = "recipe.T277", .materials = {"T272", "T273", "T275"}, .product = "T277", .tag_counts = {{tag::TRAVEL, 6}}},
};

}  // namespace
}  // namespace events

void add_events(DefinitionTable& table) {
  add_rows<events::ROWS>(table);
  add_rows<events::RECIPES>(table);
}

}  // namespace wf::content::talents_travel
