// The white-night witch's actions: her strikes that grow with her action
// power, the tide that heals her from her mana every seventh round, and the
// passives her lives unlock one by one (evasion, a bonus per action, odd-round
// sanctuary, a second action, endless mana, and power that doubles every
// third round in her last life).
#include <cmath>

#include "content/enemy_actions/enemy_actions.h"
#include "content/kit/action_row.h"
#include "content/kit/hook_helpers.h"
#include "model/contexts/action_context.h"

namespace wf::content::enemy_actions_witch {

namespace {

using Category = ActionRow::Category;
using enum AttackRequest::DamageType;
constexpr Category AUXILIARY = Category::AUXILIARY;

constexpr Name ACTIONS = "actions";
constexpr Name ROUNDS = "rounds";

// The hit count her strikes read, the first powered number of the row.
int64_t powered_hits(const ActionRow& row, const ActionContext& c) {
  return static_cast<int64_t>(row.powered[0].in(c));
}

// A term its text tells through another number ({count} of the turn).
constexpr TermRow said_in_words(TermRow term) {
  term.switch_only = true;
  return term;
}

// Only while a battle runs, for a living owner: her round-counting passives.
bool counts_round_end(const GameFact& fact, const RuleContext& c) {
  return fact.kind == GameFact::BATTLE_ROUND_ENDED && c.battle_active && owner_alive(c);
}

constexpr PoweredNumber RAVEN_BLADES_POWERED[] = {powered_count("hits", 3)};
constexpr PoweredNumber BLACK_SUN_POWERED[] = {powered_count("hits", 2)};
constexpr PoweredNumber WITCH_CRITICAL_POWERED[] = {powered_value("chance", pct(100))};
constexpr PoweredNumber WITCH_ABSOLUTE_POWERED[] = {powered_value("bonus", pct(100))};
constexpr PoweredNumber WHITE_NIGHT_STARS_POWERED[] = {powered_count("hits", 4),
                                                       powered_formula("bonus", target(stat::HP_MAX) * 0.05)};
constexpr PoweredNumber WITCH_EVASION_POWERED[] = {powered_value("chance", pct(100))};
constexpr TermRow DOUBLE_TURN_DERIVED[] = {
    said_in_words(flat(stat::TURN_ACTION_COUNT, num(-1) + stat::ACTION_POWER * 2.0))};
constexpr PoweredNumber DOUBLE_TURN_POWERED[] = {powered_count("count", 2)};
constexpr TermRow INEXHAUSTIBLE_MANA_TERMS[] = {switch_on(stat::UNLIMITED_MP)};
constexpr TermRow INEXHAUSTIBLE_MANA_DERIVED[] = {
    TermRow{stat::MP_MAX, TermRow::Operation::OVERRIDE, stat::HP_MAX * 2.0}.keyed("inexhaustible_mana")};

constexpr ActionRow ROWS[] = {
    // enemy_action.seven_lives: shows the lives her definition counts
    {.id = "enemy_action.seven_lives",
     .category = AUXILIARY,
     .possession_disabled = true,
     .icon = "moon",
     .counter = progress_counter_of("enemy.white_night_witch", "lives_left")},
    // enemy_action.witch_verdict
    {.id = "enemy_action.witch_verdict",
     .category = Category::TRICK,
     .cooldown = 2,
     .icon = "moon",
     .steps = {attack(TRUE_DAMAGE, stat::ATK * 2.0 + target(stat::HP_MAX) * 0.02)
                   .keyed("damage")
                   .never_evaded()
                   .scaled()}},
    // enemy_action.raven_blades: three blades times her action power, at most 128
    {.id = "enemy_action.raven_blades",
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 1.8 + stat::STRENGTH * 0.8 + stat::AGILITY * 0.6)
                   .keyed("damage")
                   .scaled()
                   .repeated(powered_hits)},
     .powered = RAVEN_BLADES_POWERED},
    // enemy_action.black_sun: a tenth of her MP maximum for two suns times her power
    {.id = "enemy_action.black_sun",
     .category = Category::MAGIC,
     .priced = {"mp", stat::MP_MAX * 0.1},
     .cooldown = 3,
     .icon = "flame",
     .steps = {attack(MAGICAL, stat::INTELLIGENCE * 8.0 + stat::ATK * 2.0 + stat::MP_MAX * 0.08)
                   .keyed("damage")
                   .scaled()
                   .repeated(powered_hits)},
     .powered = BLACK_SUN_POWERED},
    // enemy_action.witch_critical
    {.id = "enemy_action.witch_critical",
     .category = AUXILIARY,
     .icon = "eye",
     .powered = WITCH_CRITICAL_POWERED,
     .modifiers = [](const ActionRow& s, const ModifierContext&) -> std::vector<ValueModifier> {
       return {ValueModifier::flat(stat::CRIT_CHANCE.id(), s.powered[0].base.value())};
     }},
    // enemy_action.witch_absolute: every finished action of hers, extra ones
    // included, adds its bonus for the rest of the battle
    {.id = "enemy_action.witch_absolute",
     .category = AUXILIARY,
     .icon = "sword",
     .powered = WITCH_ABSOLUTE_POWERED,
     .facts = {fact::BATTLE_STARTED, fact::ACTION_FINISHED},
     .react = [](const ActionRow&, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (fact.kind == GameFact::BATTLE_STARTED)
         return {RuleEffect::progress(c.source_uid, ACTIONS.id(), 0)};
       if (!c.battle_active || !fact.subject.is_from(c.actor_id)) return {};
       return {count_up(c, ACTIONS)};
     },
     .modifiers = [](const ActionRow& s, const ModifierContext& c) -> std::vector<ValueModifier> {
       const double bonus =
           Numeric::product(static_cast<double>(progress_count(c, ACTIONS)), s.powered[0].base.value());
       return {ValueModifier::flat(stat::ABSOLUTE_DAMAGE_BONUS.id(), bonus)};
     }},
    // enemy_action.unbound_actions: every a-th round end doubles her numbers
    // and, once that count is written, her action power
    {.id = "enemy_action.unbound_actions",
     .category = AUXILIARY,
     .icon = "echo",
     .n = {.a = num(3), .b = num(2)},
     .facts = {fact::BATTLE_STARTED, fact::BATTLE_ROUND_ENDED},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (fact.kind == GameFact::BATTLE_STARTED) return {RuleEffect::progress(c.source_uid, ROUNDS.id(), 0)};
       if (!counts_round_end(fact, c)) return {};
       const int64_t rounds = progress_count(c, ROUNDS);
       const int64_t period = count_of(s.n.a.value(), 1, INT64_MAX);
       EffectList effects = {count_up(c, ROUNDS)};
       if (rounds < INT64_MAX && (rounds + 1) % period == 0)
         effects.push_back(RuleEffect::scale_numerical_attributes(s.n.b.value(), true));
       return effects;
     },
     .modifiers = [](const ActionRow& s, const ModifierContext& c) -> std::vector<ValueModifier> {
       const int64_t doublings = progress_count(c, ROUNDS) / count_of(s.n.a.value(), 1, INT64_MAX);
       const double factor = std::pow(s.n.b.value(), static_cast<double>(doublings));  // ∞ past the reals
       return {ValueModifier::multiply(stat::ACTION_POWER.id(), factor, "unbound_actions")};
     }},
    // enemy_action.white_night_stars: each star that lands brings down a share
    // of the target's HP maximum that neither misses nor crits
    {.id = "enemy_action.white_night_stars",
     .category = Category::MAGIC,
     .priced = {"mp", stat::MP_MAX * 0.04},
     .cooldown = 1,
     .icon = "star",
     .steps = {attack(MAGICAL, stat::INTELLIGENCE * 4.0 + stat::ATK * 1.6 + stat::MP_MAX * 0.02)
                   .keyed("damage")
                   .scaled()
                   .repeated(powered_hits)
                   .then([](const ActionRow& s, const ActionContext& c,
                            const AttackResult& result) -> EffectList {
                     if (!result.hit || result.cancelled) return {};
                     AttackRequest star(AttackRequest::clamp_amount(s.powered[1].in(c)), MAGICAL);
                     star.as_additional(Id("starfall_max_hp"));
                     return {RuleEffect::damage(star, c.actor_id, c.target_id)};
                   })},
     .powered = WHITE_NIGHT_STARS_POWERED},
    // enemy_action.mana_eclipse: the MP taken first, so the strike counts it as lost
    {.id = "enemy_action.mana_eclipse",
     .category = Category::MAGIC,
     .cooldown = 2,
     .icon = "moon",
     .steps =
         {lose("mp", target(stat::MP_MAX) * 0.2, Who::TARGET).keyed("mana_eclipse").scaled().shown_as("loss"),
          attack(MAGICAL, stat::INTELLIGENCE * 6.0 + stat::ATK * 1.2 + quantity::TARGET_MISSING_MP * 3.0)
              .keyed("eclipse_damage")
              .never_evaded()
              .scaled()
              .shown_as("damage")}},
    // enemy_action.seventh_tide: every a-th round end heals her by her MP
    // (all she misses while her mana is endless); her revivals keep the count
    {.id = "enemy_action.seventh_tide",
     .category = AUXILIARY,
     .icon = "blood",
     .counter = progress_counter("rounds", &Numbers::a),
     .n = {.a = num(7)},
     .facts = {fact::BATTLE_STARTED, fact::BATTLE_ROUND_ENDED},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (fact.kind == GameFact::BATTLE_STARTED)
         return {RuleEffect::progress(c.source_uid, ROUNDS.id(), 0.0)};
       if (!counts_round_end(fact, c)) return {};
       ProgressAccumulation counted = c.accumulate_progress(ROUNDS.id(), 1.0, s.n.a.value());
       EffectList effects = std::move(counted.effects);
       if (counted.count() > 0)
         effects.push_back(RuleEffect::resource_change(
             ResourceRequest::from_balance(c.actor_id, names::MP, 1.0, names::HP, c.actor_id)));
       return effects;
     }},
    // enemy_action.witch_evasion
    {.id = "enemy_action.witch_evasion",
     .category = AUXILIARY,
     .icon = "wind",
     .powered = WITCH_EVASION_POWERED,
     .modifiers = [](const ActionRow& s, const ModifierContext&) -> std::vector<ValueModifier> {
       return {ValueModifier::flat(stat::EVADE_CHANCE.id(), s.powered[0].base.value())};
     }},
    // enemy_action.odd_round_sanctuary: odd rounds of the battle, counted from 1
    {.id = "enemy_action.odd_round_sanctuary",
     .category = AUXILIARY,
     .icon = "shield",
     .phases = {phase::DAMAGE},
     .before =
         [](const ActionRow&, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (aimed_at_owner(c) && c.battle_round % 2 != 0) out.push_back(RuleAdjustment::immunity(1.0));
         }},
    // enemy_action.double_turn: 2 x power - 1 more actions, the turn holds at most 128
    {.id = "enemy_action.double_turn",
     .category = AUXILIARY,
     .icon = "hourglass",
     .derived = DOUBLE_TURN_DERIVED,
     .powered = DOUBLE_TURN_POWERED},
    // enemy_action.inexhaustible_mana: the MP maximum follows twice her HP maximum
    {.id = "enemy_action.inexhaustible_mana",
     .category = AUXILIARY,
     .icon = "star",
     .terms = INEXHAUSTIBLE_MANA_TERMS,
     .derived = INEXHAUSTIBLE_MANA_DERIVED},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::enemy_actions_witch
