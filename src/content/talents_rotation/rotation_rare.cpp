// The rare rotation talents: the make-up of the loadout (its categories, the
// wheel capacity it leaves free), spin counters, cooldowns cut on tricks, and
// the highest ones, which execute loadout actions for free, pair them, merge
// or repeat attacks. Cooldown changes act on the owner's own table, so a
// rival holding one cuts its own cooldowns, never the player's.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "content/kit/hook_helpers.h"
#include "content/kit/progress_records.h"
#include "content/kit/recipe_rows.h"
#include "content/kit/talent_rows.h"
#include "content/talents_rotation/talents_rotation.h"
#include "model/contexts/stat_reader.h"
#include "model/records/build_snapshot.h"
#include "model/values/action_invocation.h"
#include "model/values/calculation_rules.h"

namespace wf::content::talents_rotation {

namespace {

using Quality = TalentRow::Quality;
using Origin = ActionInvocation::Origin;
using Entry = BuildSnapshot::LoadoutEntry;

inline const Id ATTACK("attack");
inline const Id TRICK("trick");
inline const Id DEFENSE("defense");
inline const Id AUXILIARY("auxiliary");

constexpr StatusId EVADE_NEXT_ENEMY = "status.talent.evade_next_enemy";
constexpr StatusId WEAKEN_NEXT_HIT = "status.talent.weaken_next_hit";
constexpr StatusId ODIN_ATTACK = "status.talent.odin_attack";

constexpr Threshold SPINS{"spins"};
constexpr Name PAIR{"pair"};
constexpr Name FORM{"state"};

// How many distinct categories the loadout holds (auxiliary counts).
int64_t category_count(const ContentContext& c) {
  std::vector<Id> seen;
  for (const Entry& entry : c.build->loadout)
    if (std::find(seen.begin(), seen.end(), entry.category) == seen.end()) seen.push_back(entry.category);
  return static_cast<int64_t>(seen.size());
}

// The ids of the loadout actions a triggered execution may run, in wheel order.
std::vector<Id> executable_loadout(const ContentContext& c) {
  std::vector<Id> ids;
  for (const Entry& entry : c.build->loadout)
    if (entry.category != AUXILIARY) ids.push_back(entry.id);
  return ids;
}

// A free execution of one of the owner's actions against its opponent.
EffectRef free_execution(const RuleContext& c, Id action, bool inverted = false) {
  return RuleEffect::execute_triggered_free(action, c.actor_id, c.opponent_id, inverted);
}

// The owner's action finished as the wheel landed on it, in a battle still on.
bool wheel_finish_of_owner(const GameFact& f, const RuleContext& c) {
  return c.battle_active && f.subject.is_from(c.actor_id) && f.subject.action_origin() == Origin::WHEEL;
}

double primaries_of(const RuleContext& c) {
  double sum = 0;
  for (const Stat& attribute : stat::PRIMARY) sum = Numeric::sum(sum, stat_of(c, attribute));
  return sum;
}

// T45's pairing: two distinct executable loadout actions, drawn in turn.
EffectRef pair_twins(const RuleContext& c) {
  std::vector<Id> choices = executable_loadout(c);
  Array pair;
  if (choices.size() >= 2) {
    const auto first = static_cast<size_t>(c.random_int(0, static_cast<int64_t>(choices.size()) - 1));
    pair.push_back(choices[first].str());
    choices.erase(choices.begin() + static_cast<std::ptrdiff_t>(first));
    const auto second = static_cast<size_t>(c.random_int(0, static_cast<int64_t>(choices.size()) - 1));
    pair.push_back(choices[second].str());
  }
  return RuleEffect::progress(c.source_uid, PAIR.id(), Value(std::move(pair)));
}

// The twin of the finished action, empty when the stored pair does not hold it.
Id partner_of(const RuleContext& c, Id finished) {
  const Value* stored = c.progress().find(PAIR.id());
  if (stored == nullptr || !stored->is_array() || stored->as_array().size() != 2) return {};
  const Array& pair = stored->as_array();
  const Id first(pair[0].as_string()), second(pair[1].as_string());
  if (finished == first) return second;
  if (finished == second) return first;
  return {};
}

bool heavy_form(const ContentContext& c) {
  return progress_count(c, FORM) == 0;
}

constexpr TermRow T143_GATED[] = {
    increase(stat::STRENGTH_GROWTH, 0.08, pool::GROWTH).shown_as("growth_rate"),
    increase(stat::AGILITY_GROWTH, 0.08, pool::GROWTH).shown_as("growth_rate"),
    increase(stat::INTELLIGENCE_GROWTH, 0.08, pool::GROWTH).shown_as("growth_rate"),
    flat(stat::HP_MAX_GROWTH, 60)};
constexpr TermRow T308_GATED[] = {increase(stat::MP_COST, -(pct(10) + tag::ROTATION * 0.02), pool::COST)};

constexpr TalentRow ROWS[] = {
    // T143: the primary growths, and more of them and of the HP maximum growth
    // for each category the loadout holds
    {.id = "T143",
     .quality = Quality::SSR,
     .tags = {tag::ROTATION, tag::KNOWLEDGE},
     .icon = "star",
     .terms = term_list(on_each(stat::PRIMARY_GROWTH, flat(stat::STRENGTH_GROWTH, 3), "growth")),
     .gated = T143_GATED,
     .modifiers = [](const TalentRow& row, const ModifierContext& c) -> std::vector<ValueModifier> {
       const auto categories = static_cast<double>(category_count(c));
       std::vector<ValueModifier> out;
       for (size_t index = 0; index < row.gated.size(); ++index)
         out.push_back(gated_term(row, index, c, categories));
       return out;
     },
     .hook_reads = reads_only_loadout()},
    // T144: the primary growths; attack actions deliver more for each unit of
    // wheel capacity the loadout leaves free
    {.id = "T144",
     .quality = Quality::SSR,
     .tags = {tag::ROTATION, tag::MARTIAL},
     .icon = "star",
     .terms = term_list(
         on_each(stat::PRIMARY_GROWTH, increase(stat::STRENGTH_GROWTH, 0.3, pool::GROWTH), "growth_rate")),
     .n = {.a = pct(10)},
     .conversions = [](const TalentRow& row, const ModifierContext& c) -> std::vector<AttributeConversion> {
       Array loadout;
       for (const Entry& entry : c.build->loadout) loadout.push_back(entry.to_record());
       const double share = row.n.a.value();
       const ValueModifier delivery =
           increase(stat::DAMAGE, 0.0, pool::DAMAGE_DELIVERY).when(scope::ATTACK_ACTIONS).make(FormulaInputs());
       return {AttributeConversion(delivery, {stat::ROULETTE_CAPACITY.id(), stat::ACTION_CAPACITY.id()},
                                   [share, loadout = std::move(loadout)](const StatReader& reader) {
                                     return Numeric::product(share, std::max(0.0, reader.free_capacity(loadout)));
                                   })};
     },
     .hook_reads = reads_only_loadout()},
    // T145: a little HP on every spin of the owner; every third spin a blow of
    // its primaries that cannot miss, and a share of what it took comes back
    {.id = "T145",
     .quality = Quality::SSR,
     .tags = {tag::ROTATION, tag::GUARD},
     .icon = "star",
     .n = {.a = stat::HP_MAX * 0.02, .b = num(3), .c = pct(5)},
     .facts = {fact::SPIN_ENDED, fact::DAMAGE_DEALT},
     .shown = {"spins"},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       static const Id EMPTY_CROWN("empty_crown");
       if (f.kind == GameFact::DAMAGE_DEALT) {
         if (!c.is_own_effect(f, EMPTY_CROWN)) return {};
         return {recover(c, resource::HP, Numeric::product(f.attack().hp_loss(), row.n.c(c)))};
       }
       if (!f.subject.is_from(c.actor_id)) return {};
       EffectList effects{recover(c, resource::HP, row.n.a(c))};
       Crossings counted = SPINS.add(c, 1, row.n.b(c));
       for (EffectRef& effect : counted.effects) effects.push_back(std::move(effect));
       if (counted.count > 0)
         effects.push_back(additional_damage(c, c.opponent_id, primaries_of(c), DamageType::PHYSICAL, "empty_crown"));
       return effects;
     }},
    // T155: agility growth and quicker defenses; each defense the owner uses
    // readies an evasion against the next enemy action
    {.id = "T155",
     .quality = Quality::SSR,
     .tags = {tag::ROTATION, tag::EVASION},
     .icon = "star",
     .terms = {increase(stat::AGILITY_GROWTH, 0.3, pool::GROWTH),
               flat(stat::COOLDOWN_REDUCTION, 0.18).when(scope::DEFENSE_ACTIONS)},
     .facts = {fact::ACTION_USED},
     .references = {EVADE_NEXT_ENEMY},
     .react = [](const TalentRow&, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_action_of(f, c, action_category::DEFENSE)) return {};
       return status_on_owner(EVADE_NEXT_ENEMY.id(), c, "evade_next_enemy");
     },
     .hears = [](const TalentRow&, const GameFact& f,
                 const FactQuestion& q) { return own_action_of(f, q.actor_id, action_category::DEFENSE); }},
    // T156: spells weigh more and cool faster, and pierce magical defence
    {
        .id = "T156",
        .quality = Quality::SSR,
        .tags = {tag::ROTATION, tag::MAGIC},
        .icon = "star",
        .terms = {increase(stat::ACTION_WEIGHT, 0.35, pool::ATTRIBUTE).when(scope::MAGIC_ACTIONS),
                  flat(stat::COOLDOWN_REDUCTION, 0.18).when(scope::MAGIC_ACTIONS),
                  flat(stat::MAGICAL_PENETRATION_RATIO, 0.15)},
    },
    // T157: cooldowns and the primary growths; every fifteenth spin of the
    // owner readies a hit that leaves its target weak
    {.id = "T157",
     .quality = Quality::SSR,
     .tags = {tag::ROTATION, tag::MAGIC},
     .icon = "star",
     .terms = term_list(List<TermRow, 1>{flat(stat::COOLDOWN_REDUCTION, 0.12)},
                        on_each(stat::PRIMARY_GROWTH, flat(stat::STRENGTH_GROWTH, 3), "growth")),
     .n = {.a = num(15)},
     .facts = {fact::SPIN_ENDED},
     .references = {WEAKEN_NEXT_HIT},
     .shown = {"spins"},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!f.subject.is_from(c.actor_id)) return {};
       Crossings counted = SPINS.add(c, 1, row.n.a(c));
       if (counted.count > 0)
         counted.effects.push_back(
             status_on_owner(WEAKEN_NEXT_HIT.id(), c, "weaken_next_hit").front());
       return std::move(counted.effects);
     }},
    // T162: HP maximum; each trick the owner uses cuts one other cooling action
    {.id = "T162",
     .quality = Quality::SSR,
     .tags = {tag::ROTATION},
     .icon = "star",
     .terms = {flat(stat::HP_MAX, 1000)},
     .n = {.a = num(1)},
     .facts = {fact::ACTION_USED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_action_of(f, c, action_category::TRICK)) return {};
       std::vector<Id> cooling;
       for (const Entry& entry : c.build->loadout)
         if (entry.category != TRICK && remaining_cooldown(*c.cooldowns, entry.id) > 0)
           cooling.push_back(entry.id);
       if (cooling.empty()) return {};
       const auto drawn = static_cast<size_t>(c.random_int(0, static_cast<int64_t>(cooling.size()) - 1));
       return {RuleEffect::change_cooldown(cooling[drawn], -count_of(row.n.a(c), 0, 1000), c.actor_id)};
     }},
    // T227: experience; each trick the owner uses gives experience by the
    // rotation count; the first acquisition in a run gives draw chances
    {.id = "T227",
     .quality = Quality::SSR,
     .tags = {tag::ROTATION, tag::KNOWLEDGE},
     .icon = "star",
     .terms = {increase(stat::EXPERIENCE, 0.3, pool::ATTRIBUTE)},
     .n = {.a = tag::ROTATION * 20.0, .b = num(2)},
     .facts = {fact::ACTION_USED},
     .acquired = [](const TalentRow& row, const RuleContext& c) -> EffectList {
       return {RuleEffect::once(Id("T227.initial"), {RuleEffect::draw_chances(count_of(row.n.b(c), 0, 1000))})};
     },
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_action_of(f, c, action_category::TRICK)) return {};
       return {RuleEffect::experience(row.n.a(c))};
     }},
    // T308: the primary growths; a loadout of several categories pays less
    // mana, more with every rotation talent
    {.id = "T308",
     .quality = Quality::SSR,
     .tags = {tag::ROTATION, tag::MAGIC},
     .icon = "star",
     .terms = term_list(on_each(stat::PRIMARY_GROWTH, flat(stat::STRENGTH_GROWTH, 3), "growth")),
     .gated = T308_GATED,
     .n = {.a = num(3)},
     .phases = {phase::COST},
     .before =
         [](const TalentRow& row, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (!prices(c, resource::MP) || category_count(c) < count_of(row.n.a(c), 0, 1000)) return;
           out.push_back(term_for(c, row.gated[0]));
         }},
};

// The recipe products: no draw offers a talent above SSR.
constexpr TermRow T48_GATED[] = {
    increase(stat::ACTION_WEIGHT, 0.2, pool::ATTRIBUTE).when(scope::ATTACK_ACTIONS).shown_as("heavy_weight"),
    flat(stat::CRIT_MULTIPLIER, tag::ROTATION * 0.2).shown_as("heavy_crit"),
    increase(stat::ACTION_WEIGHT, -0.2, pool::ATTRIBUTE).when(scope::ATTACK_ACTIONS).shown_as("combo_weight"),
    flat(stat::CRIT_MULTIPLIER, tag::ROTATION * 0.5).shown_as("combo_crit")};

constexpr TalentRow RECIPE_PRODUCTS[] = {
    // T44: a roomier wheel of smaller actions and much more growth; HP on every
    // spin; an action whose cooldown runs out runs once for free
    {.id = "T44",
     .quality = Quality::UR,
     .tags = {tag::ROTATION},
     .icon = "star",
     .terms = term_list(List<TermRow, 3>{flat(stat::ACTION_CAPACITY, -1), flat(stat::ROULETTE_CAPACITY, 2),
                                         flat(stat::AGILITY_GROWTH, tag::ROTATION * 2.0)},
                        on_each(stat::PRIMARY_GROWTH,
                                increase(stat::STRENGTH_GROWTH, pct(99) + tag::ROTATION * 0.2, pool::GROWTH),
                                "growth_rate")),
     .n = {.a = stat::HP_MAX * 0.03},
     .facts = {fact::SPIN_ENDED, fact::COOLDOWN_ENDED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!f.subject.is_from(c.actor_id)) return {};
       if (f.kind == GameFact::SPIN_ENDED) return {recover(c, resource::HP, row.n.a(c))};
       // Only the tick ends it: a cut that ends a cooldown gives nothing.
       if (!c.battle_active || f.cooldown().reason() != Id("elapsed")) return {};
       const Id ended = f.subject.action_id();
       for (const Entry& entry : c.build->loadout)
         if (entry.id == ended)
           return entry.category == AUXILIARY ? EffectList{} : EffectList{free_execution(c, ended)};
       return {};
     }},
    // T45: faster cooldowns and the primary growths; each chain pairs two
    // loadout actions, and the wheel landing on one runs the other for free
    {.id = "T45",
     .quality = Quality::UR,
     .tags = {tag::ROTATION, tag::MAGIC},
     .icon = "star",
     .terms =
         term_list(List<TermRow, 1>{flat(stat::COOLDOWN_REDUCTION, 0.4)},
                   on_each(stat::PRIMARY_GROWTH, flat(stat::STRENGTH_GROWTH, tag::ROTATION * 1.5), "growth")),
     .grants = {"A13"},
     .facts = {fact::PLAYER_CHAIN_STARTED, fact::ACTION_FINISHED},
     .acquired = [](const TalentRow&, const RuleContext& c) -> EffectList {
       if (!c.battle_active) return {};
       return {pair_twins(c)};
     },
     .react = [](const TalentRow&, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!f.subject.is_from(c.actor_id)) return {};
       if (f.kind == GameFact::PLAYER_CHAIN_STARTED) return {pair_twins(c)};
       if (!wheel_finish_of_owner(f, c)) return {};
       const Id partner = partner_of(c, f.subject.action_id());
       if (partner.empty()) return {};
       const std::vector<Id> executable = executable_loadout(c);
       if (std::find(executable.begin(), executable.end(), partner) == executable.end()) return {};
       return {free_execution(c, partner, f.action().inverted())};
     }},
    // T48: two forms that swap after every attack action: heavy (weightier
    // attacks, merged into one blow) and combo (lighter ones, each attack
    // repeated); either may double a direct hit
    {.id = "T48",
     .quality = Quality::UR,
     .tags = {tag::ROTATION},
     .icon = "star",
     .terms = term_list(on_each(stat::PRIMARY, flat(stat::STRENGTH, 333), "attributes")),
     .gated = T48_GATED,
     .n = {.a = num(1), .b = tag::ROTATION * 1.0, .c = pct(10), .d = num(2)},
     .facts = {fact::ACTION_FINISHED},
     .phases = {phase::DAMAGE, phase::EXECUTION},
     .react = [](const TalentRow&, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_action_of(f, c, action_category::ATTACK)) return {};
       return {RuleEffect::progress(c.source_uid, FORM.id(), heavy_form(c) ? 1 : 0)};
     },
     .before =
         [](const TalentRow& row, Phase phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (phase == Phase::EXECUTION) {
             if (!c.subject().is_from(c.actor_id) || c.subject().category() != ATTACK) return;
             if (heavy_form(c))
               out.push_back(RuleAdjustment::merge_attacks(row.n.a(c)));
             else
               out.push_back(RuleAdjustment::repeat_attack(count_of(row.n.b(c), 0, 1000)));
             return;
           }
           if (!direct_from_owner(c) || c.preview || !c.roll(row.n.c(c))) return;
           out.push_back(RuleAdjustment::term(
               ValueModifier::multiply(stat::DAMAGE.id(), row.n.d(c), Id("chaos_double"))));
         },
     .modifiers = [](const TalentRow& row, const ModifierContext& c) -> std::vector<ValueModifier> {
       const bool heavy = heavy_form(c);
       return {gated_term(row, 0, c, heavy ? 1 : 0), gated_term(row, 1, c, heavy ? 1 : 0),
               gated_term(row, 2, c, heavy ? 0 : 1), gated_term(row, 3, c, heavy ? 0 : 1)};
     }},
    // T262: criticals and great primaries; a critical attack action ends the
    // longest other attack cooldown and makes the next attack sure and critical,
    // its hits settled again for each spin it ended
    {.id = "T262",
     .quality = Quality::UR,
     .tags = {tag::ROTATION, tag::CRITICAL},
     .icon = "star",
     .terms = term_list(List<TermRow, 1>{flat(stat::CRIT_CHANCE, 0.25)},
                        on_each(stat::PRIMARY, flat(stat::STRENGTH, 721), "attributes")),
     .n = {.a = num(1.5), .b = pct(200)},
     .facts = {fact::ACTION_FINISHED},
     .references = {ODIN_ATTACK},
     .react = [](const TalentRow&, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_action_of(f, c, action_category::ATTACK) || f.action().direct_criticals() <= 0) return {};
       const Id finished = f.subject.action_id();
       Id pick;
       int64_t remaining = 0;
       for (const OwnedAction& action : owned_actions(c, c.actor_id))
         if (action.id != finished && action.category == ATTACK && action.cooldown > remaining) {
           pick = action.id;
           remaining = action.cooldown;
         }
       EffectList effects;
       if (!pick.empty()) effects.push_back(RuleEffect::change_cooldown(pick, -remaining, c.actor_id));
       effects.push_back(RuleEffect::status(ODIN_ATTACK.id(), c.actor_id, Id("odin_attack"),
                                            Dict{{"repeats", remaining}}));
       return effects;
     },
     .conversions = [](const TalentRow& row, const ModifierContext&) -> std::vector<AttributeConversion> {
       const std::vector<Id> primaries{stat::STRENGTH.id(), stat::AGILITY.id(), stat::INTELLIGENCE.id()};
       auto share_of_increase = [primaries](double factor) {
         return [primaries, factor](const StatReader& reader) {
           double total = 0;
           for (Id attribute : primaries) total = Numeric::sum(total, reader.increase(attribute, pool::ATTRIBUTE.id()));
           return Numeric::product(factor, total);
         };
       };
       const ValueModifier crit = flat(stat::CRIT_MULTIPLIER, 0.0).make(FormulaInputs());
       const ValueModifier weight =
           increase(stat::ACTION_WEIGHT, 0.0, pool::ATTRIBUTE).when(scope::ATTACK_ACTIONS).make(FormulaInputs());
       return {AttributeConversion(crit, primaries, share_of_increase(row.n.a.value())),
               AttributeConversion(weight, primaries, share_of_increase(row.n.b.value()))};
     }},
    // T47: the primaries by the rotation count and the primary growths; the
    // wheel landing on an action runs up to four that follow it on the wheel
    {.id = "T47",
     .quality = Quality::UR_PLUS,
     .tags = {tag::ROTATION},
     .icon = "star",
     .terms = term_list(on_each(stat::PRIMARY, flat(stat::STRENGTH, tag::ROTATION * 70.0), "attributes"),
                        on_each(stat::PRIMARY_GROWTH, flat(stat::STRENGTH_GROWTH, 8), "growth")),
     .n = {.a = num(4)},
     .facts = {fact::ACTION_FINISHED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!wheel_finish_of_owner(f, c)) return {};
       const std::vector<Id> wheel = executable_loadout(c);
       const auto anchor = std::find(wheel.begin(), wheel.end(), f.subject.action_id());
       if (anchor == wheel.end()) return {};
       const size_t n = wheel.size();
       const size_t from = static_cast<size_t>(anchor - wheel.begin());
       const size_t follow = std::min(static_cast<size_t>(count_of(row.n.a(c), 0, 1000)), n - 1);
       EffectList effects;
       for (size_t offset = 1; offset <= follow; ++offset)
         effects.push_back(free_execution(c, wheel[(from + offset) % n], f.action().inverted()));
       return effects;
     }},
};

// Each of the highest rotation talents of one to three rare ones at the
// rotation count.
constexpr RecipeRow RECIPES[] = {
    {.id = "recipe.T44",
     .materials = {"T143", "T144", "T145"},
     .product = "T44",
     .tag_counts = {{tag::ROTATION, 6}}},
    {.id = "recipe.T45",
     .materials = {"T106", "T109", "T308"},
     .product = "T45",
     .tag_counts = {{tag::ROTATION, 6}}},
    {.id = "recipe.T47", .materials = {"T155", "T156"}, .product = "T47", .tag_counts = {{tag::ROTATION, 8}}},
    {.id = "recipe.T48", .materials = {"T162"}, .product = "T48", .tag_counts = {{tag::ROTATION, 5}}},
    {.id = "recipe.T262", .materials = {"T307"}, .product = "T262", .tag_counts = {{tag::ROTATION, 8}}},
};

}  // namespace

void add_rare(DefinitionTable& table) {
  add_rows<ROWS>(table);
  add_rows<RECIPE_PRODUCTS>(table);
  add_rows<RECIPES>(table);
}

}  // namespace wf::content::talents_rotation
