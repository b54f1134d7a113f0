// The eight ordinary characters. Four stat sets serve them all: the
// traveler's (also the ghoul's and the living armor's), the apprentice's
// (also the clockmaker's), the ranger's (also the gambler's) and the fate
// usurper's. Their traits are innate terms and the hooks below.
#include "content/characters/characters.h"
#include "content/kit/character_rows.h"
#include "content/kit/hook_helpers.h"
#include "model/values/attribute_conversion.h"
#include "model/values/item_category.h"

namespace wf::content::characters_ordinary {

namespace {

using Row = CharacterRow;

// The base stats of the shared columns.
constexpr List<StatValue, 24> stat_set(double strength, double agility, double intelligence, double technique,
                                       double strength_growth, double agility_growth,
                                       double intelligence_growth, double mp_max, double atk, double armor,
                                       double hp_max_growth, double mp_max_growth, double crit_chance,
                                       double evade_chance, double physical_block, double magical_block) {
  // The list holds 21 of its 24 entries. Values written here as literals (hp_max 160, atk growth
  // 2, critical multiplier 1.5, roulette capacity 10, luck 1) are the same in all four sets, so a
  // change here reaches every row in ROWS. What differs between the sets comes in as a parameter.
  return {{stat::STRENGTH, strength},
          {stat::AGILITY, agility},
          {stat::INTELLIGENCE, intelligence},
          {stat::TECHNIQUE, technique},
          {stat::STRENGTH_GROWTH, strength_growth},
          {stat::AGILITY_GROWTH, agility_growth},
          {stat::INTELLIGENCE_GROWTH, intelligence_growth},
          {stat::HP_MAX, 160},
          {stat::MP_MAX, mp_max},
          {stat::ATK, atk},
          {stat::ARMOR, armor},
          {stat::HP_MAX_GROWTH, hp_max_growth},
          {stat::MP_MAX_GROWTH, mp_max_growth},
          {stat::ATK_GROWTH, 2},
          {stat::CRIT_CHANCE, crit_chance},
          {stat::CRIT_MULTIPLIER, 1.5},
          {stat::EVADE_CHANCE, evade_chance},
          {stat::PHYSICAL_BLOCK_FLAT, physical_block},
          {stat::MAGICAL_BLOCK_FLAT, magical_block},
          {stat::ROULETTE_CAPACITY, 10},
          {stat::LUCK, 1}};
}

// The arguments are positional and all doubles, so two swapped values still compile. Read this
// line as strength 14, agility 12, intelligence 8, technique 10, growths 1.0, 1.0 and 0.5, mp_max
// 60, atk 16, armor 2, hp_max growth 12, mp_max growth 4, critical 5%, evasion 3%, physical block
// 2, magical block 1.
constexpr List<StatValue, 24> TRAVELER_STATS =
    stat_set(14, 12, 8, 10, 1.0, 1.0, 0.5, 60, 16, 2, 12, 4, 0.05, 0.03, 2, 1);
constexpr List<StatValue, 24> APPRENTICE_STATS =
    stat_set(8, 10, 16, 12, 0.5, 0.5, 1.5, 80, 12, 0, 8, 8, 0.05, 0.03, 1, 2);
constexpr List<StatValue, 24> RANGER_STATS =
    stat_set(10, 16, 8, 12, 0.5, 1.5, 0.5, 60, 14, 1, 10, 4, 0.08, 0.06, 1, 1);
constexpr List<StatValue, 24> USURPER_STATS =
    stat_set(12, 12, 12, 10, 1.0, 1.0, 1.0, 60, 16, 2, 12, 4, 0.05, 0.03, 2, 1);

// Milestones named by the rows: the first by the ghoul, living armor, clockmaker and gambler, the
// second by the fate usurper. The traveler, apprentice and ranger rows name none.
constexpr Name CAMPAIGN_COMPLETED = "campaign_completed";
constexpr Name WITCH_DEFEATED = "witch_defeated";

// Limits the ranger's gold and experience terms to rewards whose reason is a kill; other income
// stays at its normal rate.
constexpr ScopeEntry KILL_REWARDS{"reason", "kill"};
// "「撞门」": atk per point of armour.
constexpr double ATK_PER_ARMOR = 1.0;
// "「改写」": atk per point of each attribute.
constexpr double ATK_PER_ATTRIBUTE = 1.0;
// "翻倍": the gambler's outcome factor and the ranger's second critical.
constexpr double DOUBLED = 2.0;
// ranger_before binds this row to its context with term_for and pushes it only for the second of
// two criticals in a row.
constexpr TermRow CONSECUTIVE_CRITICAL = multiply(stat::DAMAGE, DOUBLED).keyed("consecutive_critical");
// "判定两次": the gambler's luck checks succeed only twice in a row.
constexpr int64_t GAMBLER_ROUNDS = 2;

// Progress keys, stored under the character's source_uid. The first holds a boolean, the second a
// Dict used as a set: the keys are action ids and each value is just true.
constexpr Name PREVIOUS_CRITICAL = "previous_critical";
constexpr Name PREPARED_ACTIONS = "prepared_actions";

// Keys and values looked up in fact data and phase queries, built once instead of at every hook
// call.
const Id REASON("reason"), COOLDOWN("cooldown"), SUCCESS("success"), SINGLE_PROBABILITY("single_probability"),
    WINNER("winner"), KILL("kill"), ITEM_CATEGORY("item_category"), LANDING("landing");

// A missing key and a value that is not a boolean both read as false, so callers need no check of
// their own.
bool flag_in(const Dict& data, Id key) {
  const Value* value = data.find(key);
  return value && value->is_bool() && value->as_bool();
}

// The same reading for a phase query, whose get hands back a reference, so only the type has to be
// tested.
bool query_flag(const AdjustmentContext& context, Id key) {
  const Value& value = context.query().get(key);
  return value.is_bool() && value.as_bool();
}

// Anything that is not a number reads as 0.
double query_real(const AdjustmentContext& context, Id key) {
  const Value& value = context.query().get(key);
  return value.is_number() ? value.as_real() : 0.0;
}

// Returns an empty Id for a missing or non-string value. Callers can compare the result directly,
// and clockmaker_react tests it with empty().
Id id_in(const Dict& data, Id key) {
  const Value* value = data.find(key);
  return value && value->is_string() ? value->as_id() : Id();
}

// The kind is tested first, so the winner is looked up only in the data of a finished battle.
bool won_by_owner(const GameFact& fact, const RuleContext& context) {
  return fact.kind == GameFact::BATTLE_ENDED && id_in(fact.data, WINNER) == context.actor_id;
}

// --- traveler: experience for every step, room for every cleared stage ---

EffectList traveler_react(const Row& row, const GameFact& fact, const RuleContext& context) {
  // With the row's numbers a step gives 30 experience. A cleared stage gives no experience here
  // but one inventory slot and one talent slot, both from n.b.
  if (fact.kind == GameFact::ADVANCED) return {RuleEffect::experience(row.n.a(context))};
  if (fact.kind != GameFact::STAGE_CLEARED) return {};
  const double room = row.n.b(context);
  return {RuleEffect::grow(stat::INVENTORY_SLOTS.id(), room),
          RuleEffect::grow(stat::TALENT_SLOTS.id(), room)};
}

// --- apprentice: mp with every own spin, mp_max from every kill ---

EffectList apprentice_react(const Row& row, const GameFact& fact, const RuleContext& context) {
  // SPIN_ENDED is handled completely in this branch, so the code after it sees only the other fact
  // in the row, BATTLE_ENDED. Spins of anyone else give nothing.
  if (fact.kind == GameFact::SPIN_ENDED) {
    if (!fact.subject.is_from(context.actor_id)) return {};
    // The amount follows the current maximum: 1% of an mp_max of 80 is 0.8 mp, and it rises as
    // kills raise mp_max.
    ResourceRequest request = ResourceRequest::fraction_of_max(row.n.a(context), names::MP, context.actor_id);
    request.reason = Id("spin_regeneration");
    return {RuleEffect::resource_change(request)};
  }
  // Winning is not enough; the fact must also carry the kill flag, so a battle won in another way
  // leaves mp_max alone.
  if (!won_by_owner(fact, context) || !flag_in(fact.data, KILL)) return {};
  // opponent_stats is dereferenced here, so it must still be set when the battle-ended fact
  // arrives. An enemy without mp_max counts as 0 and adds nothing; one with 200 adds 200 × 1% = 2.
  const double enemy_mp_max = context.opponent_stats->get(names::MP_MAX, 0.0);
  return {RuleEffect::grow(names::MP_MAX, Numeric::product(enemy_mp_max, row.n.b(context)))};
}

// --- ranger: a critical right after a critical doubles ---

bool own_direct_attack(const FactSubject& subject, const ContentContext& context) {
  // Both ranger hooks use this test, so the attacks that set the flag are the same ones that can
  // profit from it.
  return subject.is_from(context.actor_id) && subject.is_direct() && subject.is_attack();
}

// Remembers whether the owner's last direct attack was a critical hit. Each such attack overwrites
// the flag, so in a run of three criticals the second and the third are doubled, and a plain hit
// or a miss breaks the run. The reset at battle start keeps a critical from the last battle from
// counting in the next.
EffectList ranger_react(const Row&, const GameFact& fact, const RuleContext& context) {
  if (fact.kind == GameFact::BATTLE_STARTED)
    return {RuleEffect::progress(context.source_uid, PREVIOUS_CRITICAL.id(), false)};
  // Other actors' attacks and the owner's indirect damage return before the write, so they neither
  // set nor break the run.
  if (fact.kind != GameFact::ATTACK_RESOLVED || !own_direct_attack(fact.subject, context)) return {};
  // A critical roll that missed its target is stored as false.
  const bool critical = fact.attack().hit() && fact.subject.critical();
  return {RuleEffect::progress(context.source_uid, PREVIOUS_CRITICAL.id(), critical)};
}

// Must see the flag as the earlier attack left it. ranger_react replaces it only once the present
// attack is resolved, so an attack never counts as its own predecessor.
void ranger_before(const Row&, Phase, const AdjustmentContext& context, RuleAdjustments& out) {
  const FactSubject subject = context.subject();
  if (own_direct_attack(subject, context) && subject.critical() && progress_flag(context, PREVIOUS_CRITICAL))
    out.push_back(term_for(context, CONSECUTIVE_CRITICAL));
}

// --- ghoul: death waits a round; a victory feeds it back to life ---

void ghoul_before(const Row&, Phase, const AdjustmentContext&, RuleAdjustments& out) {
  // Pushed without any test of its own; the row limits it by asking only for Phase::MORTALITY.
  // Adding a phase to that row means adding a test here.
  out.push_back(RuleAdjustment::defer_death(Clock::CHAIN, 1));
}

// Acts only when the owner wins at or below n.a, which is 0, and then restores n.b, which is 1. A
// victory with 1 hp left changes nothing.
EffectList ghoul_react(const Row& row, const GameFact& fact, const RuleContext& context) {
  if (!won_by_owner(fact, context) || context.hp > row.n.a(context)) return {};
  return {RuleEffect::restore_hp(row.n.b(context))};
}

// --- living armor: no weapons; armour is eaten ---

void living_armor_before(const Row&, Phase, const AdjustmentContext& context, RuleAdjustments& out) {
  // A query without an integer category is left undecided. Weapons are refused, armour is consumed
  // as it is equipped, and other categories pass without an adjustment.
  const Value& category = context.query().get(ITEM_CATEGORY);
  if (!category.is_int()) return;
  if (category.as_int() == static_cast<int64_t>(ItemCategory::WEAPON))
    out.push_back(RuleAdjustment::deny_equipment());
  else if (category.as_int() == static_cast<int64_t>(ItemCategory::ARMOR))
    out.push_back(RuleAdjustment::consume_on_equip());
}

// --- clockmaker: a landing in cooldown winds the action for a double run ---

Dict prepared_of(const ContentContext& context) {
  // Returns a copy, because the context's progress is read only. Callers edit the copy and store
  // it back through set_prepared; no entry yet means an empty set.
  const Value* prepared = context.progress().find(PREPARED_ACTIONS.id());
  return prepared && prepared->is_dict() ? prepared->as_dict() : Dict();
}

// Replaces the whole stored set, so the Dict passed in must already hold the entries that are to
// remain.
EffectRef set_prepared(const RuleContext& context, Dict prepared) {
  return RuleEffect::progress(context.source_uid, PREPARED_ACTIONS.id(), std::move(prepared));
}

// A cooldown landing adds the action to the set, clockmaker_before reads the set to grant the
// repeat, and the action's use takes it out again.
EffectList clockmaker_react(const Row&, const GameFact& fact, const RuleContext& context) {
  // Cleared at both ends of a battle, ahead of the ownership test, so it happens whoever the
  // fact's subject is.
  if (fact.kind == GameFact::BATTLE_STARTED || fact.kind == GameFact::BATTLE_ENDED)
    return {set_prepared(context, Dict())};
  if (!fact.subject.is_from(context.actor_id)) return {};
  if (fact.kind == GameFact::IDLED) {
    const Id landing = id_in(fact.data, LANDING);
    // Idling for another reason, or without a named landing, winds nothing.
    if (id_in(fact.data, REASON) != COOLDOWN || landing.empty()) return {};
    Dict prepared = prepared_of(context);
    // Landing twice on the same action before it is used leaves one entry, so the extra runs do
    // not add up.
    prepared.set(landing, true);
    const double remaining = remaining_cooldown(*context.cooldowns, landing);
    // Takes off all that is left of the cooldown: with 3 remaining the change is -3. count_of
    // keeps the count between 0 and INT32_MAX before the sign is turned.
    return {set_prepared(context, std::move(prepared)),
            RuleEffect::change_cooldown(landing, -count_of(remaining, 0, INT32_MAX), context.actor_id)};
  }
  // An extra execution is not a use of its own and must not spend an entry.
  if (fact.kind != GameFact::ACTION_USED || fact.subject.extra_execution()) return {};
  Dict prepared = prepared_of(context);
  // An action that was not wound up needs no progress write.
  if (!prepared.erase(fact.subject.action_id())) return {};
  return {set_prepared(context, std::move(prepared))};
}

// Serves two phases. At the spin result it cancels the action if the reason is cooldown; at
// execution it adds one run for a wound-up action.
void clockmaker_before(const Row&, Phase phase, const AdjustmentContext& context, RuleAdjustments& out) {
  if (phase == Phase::SPIN_RESULT) {
    const Value& reason = context.query().get(REASON);
    if (reason.is_string() && reason.as_id() == COOLDOWN) out.push_back(RuleAdjustment::cancel_action());
    return;
  }
  const FactSubject subject = context.subject();
  // Extra executions are excluded, or the repeated run could ask for yet another repeat while its
  // entry is still in the set.
  if (subject.is_from(context.actor_id) && !subject.extra_execution() &&
      prepared_of(context).contains(subject.action_id()))
    out.push_back(RuleAdjustment::repeat_execution(1));
}

// --- gambler: two rounds per check, bigger stakes, long shots pay ---

bool own_check(const AdjustmentContext& context) {
  return context.subject().is_from(context.actor_id);
}

// At the check it asks for two successes, so a single chance of 50% comes to 25% in all, if the
// rounds are independent. At the outcome it sets the factor.
void gambler_before(const Row& row, Phase phase, const AdjustmentContext& context, RuleAdjustments& out) {
  if (!own_check(context)) return;
  if (phase == Phase::LUCK_CHECK) {
    out.push_back(RuleAdjustment::require_luck_successes(GAMBLER_ROUNDS));
    return;
  }
  // The query holds a percentage and n.c a fraction, hence the factor 100: the limit is 0.5 × 100
  // = 50. A chance of 49 is a long shot, exactly 50 is not.
  const bool long_shot = query_real(context, SINGLE_PROBABILITY) < row.n.c(context) * 100.0;
  // "一份原奖励": a long shot's win pays one share more than a doubled one.
  const bool pays_extra = query_flag(context, SUCCESS) && long_shot;
  // A long shot that wins gets 3; other wins and all losses, long shots included, get 2.
  out.push_back(RuleAdjustment::outcome_factor(pays_extra ? DOUBLED + 1.0 : DOUBLED));
}

// Moves luck after each check of the owner: a loss costs 1, a win gives 1, and a win below the 50%
// limit gives 1 + 7 = 8. The limit is the one used in gambler_before, and the two must stay equal.
EffectList gambler_react(const Row& row, const GameFact& fact, const RuleContext& context) {
  if (!fact.subject.is_from(context.actor_id)) return {};
  double luck = -row.n.b(context);
  if (flag_in(fact.data, SUCCESS)) {
    luck = row.n.a(context);
    if (real_in(fact.data, "single_probability") < row.n.c(context) * 100.0) luck += row.n.d(context);
  }
  return {RuleEffect::grow(stat::LUCK.id(), luck)};
}

// The traveler must stay first, because traveler() returns entry 0. The facts and phases of a row
// list what its hooks handle, so a hook that tests a new kind needs it listed too. The n values
// are what the hooks read as row.n; the living armor and the fate usurper have no hook reading
// theirs, which repeat the constant used in derived or yields so that both stay in step.
constexpr Row ROWS[] = {
    // character.traveler
    {.id = "character.traveler",
     .order = 10,
     .primary = stat::STRENGTH,
     .stats = TRAVELER_STATS,
     .actions = {"A01", "A02", "A03", "A00"},
     .loadout = {"A01", "A00"},
     .items = {{"item.travel_iron_sword", 1, true}},
     .terms = {flat(stat::INVENTORY_SLOTS, 2)},
     .n = {.a = num(30), .b = num(1)},
     .facts = {fact::ADVANCED, fact::STAGE_CLEARED},
     .react = traveler_react,
     .portrait = "assets/illustrations/characters/traveler.webp"},
    // character.apprentice
    {.id = "character.apprentice",
     .order = 20,
     .primary = stat::INTELLIGENCE,
     .stats = APPRENTICE_STATS,
     .actions = {"A01", "A03", "CB003", "A00"},
     .loadout = {"A03", "A01", "A00"},
     .items = {{"item.apprentice_staff", 1, true}, {"P006", 2}},
     .terms = {increase(stat::MP_COST, 1.0, pool::COST),
               increase(stat::DAMAGE, 1.0, pool::DAMAGE_TYPE).when(scope::MAGICAL)},
     .n = {.a = pct(1), .b = pct(1)},
     .facts = {fact::SPIN_ENDED, fact::BATTLE_ENDED},
     .react = apprentice_react,
     .portrait = "assets/illustrations/characters/apprentice.webp"},
    // character.ranger
    {.id = "character.ranger",
     .order = 30,
     .primary = stat::AGILITY,
     .stats = RANGER_STATS,
     .actions = {"A01", "RT011", "RT001", "A00"},
     .loadout = {"A01", "RT011", "A00"},
     .items = {{"item.travel_short_bow", 1, true}, {"P001", 1}},
     .terms = {flat(stat::EVADE_CHANCE, 0.15),
               increase(stat::GOLD_INCOME, 0.5, pool::ATTRIBUTE).when(KILL_REWARDS).shown_as("kill_bonus"),
               increase(stat::EXPERIENCE, 0.5, pool::ATTRIBUTE).when(KILL_REWARDS).shown_as("kill_bonus")},
     .facts = {fact::ATTACK_RESOLVED, fact::BATTLE_STARTED},
     .phases = {Phase::DAMAGE},
     .react = ranger_react,
     .before = ranger_before,
     .portrait = "assets/illustrations/characters/ranger.webp"},
    // character.ghoul
    {.id = "character.ghoul",
     .order = 40,
     .milestone = CAMPAIGN_COMPLETED,
     .primary = stat::STRENGTH,
     .stats = TRAVELER_STATS,
     .actions = {"A01", "A02", "A03", "A00"},
     .loadout = {"A01", "A00"},
     .items = {{"item.travel_iron_sword", 1, true}},
     .terms = {increase(stat::DAMAGE, 1.0, pool::FINAL_DAMAGE).shown_as("both_ways"),
               increase(stat::DAMAGE_TAKEN, 1.0, pool::DAMAGE_TAKEN).shown_as("both_ways")},
     .n = {.a = num(0), .b = num(1)},
     .facts = {fact::BATTLE_ENDED},
     .phases = {Phase::MORTALITY},
     .react = ghoul_react,
     .before = ghoul_before,
     .portrait = "assets/illustrations/characters/ghoul.webp"},
    // character.living_armor
    {.id = "character.living_armor",
     .order = 50,
     .milestone = CAMPAIGN_COMPLETED,
     .primary = stat::STRENGTH,
     .stats = TRAVELER_STATS,
     .actions = {"A01", "A02", "A00"},
     .loadout = {"A01", "A00"},
     .items = {{"item.living_armor_shell", 1, true}},
     .derived = {flat(stat::ATK, stat::ARMOR* ATK_PER_ARMOR)},
     .n = {.a = num(ATK_PER_ARMOR)},
     .phases = {Phase::EQUIPMENT},
     .before = living_armor_before,
     .portrait = "assets/illustrations/characters/living_armor.webp"},
    // character.clockmaker
    {.id = "character.clockmaker",
     .order = 60,
     .milestone = CAMPAIGN_COMPLETED,
     .primary = stat::INTELLIGENCE,
     .stats = APPRENTICE_STATS,
     .actions = {"A01", "A02", "A03", "A00"},
     .loadout = {"A03", "A02", "A01", "A00"},
     .items = {{"item.clockmaker_watch", 1, true}, {"P006", 2}},
     .terms = {flat(stat::ROULETTE_CAPACITY, 2)},
     .facts = {fact::IDLED, fact::ACTION_USED, fact::BATTLE_STARTED, fact::BATTLE_ENDED},
     .phases = {Phase::SPIN_RESULT, Phase::EXECUTION},
     .react = clockmaker_react,
     .before = clockmaker_before,
     .portrait = "assets/illustrations/characters/clockmaker.webp"},
    // character.gambler
    {.id = "character.gambler",
     .order = 70,
     .milestone = CAMPAIGN_COMPLETED,
     .primary = stat::AGILITY,
     .stats = RANGER_STATS,
     .actions = {"A01", "RT001", "A00", "action.life_or_death"},
     .loadout = {"A01", "A00"},
     .items = {{"item.travel_iron_sword", 1, true}, {"P001", 1}},
     .terms = {flat(stat::LUCK, 3)},
     .n = {.a = num(1), .b = num(1), .c = pct(50), .d = num(7)},
     .facts = {fact::LUCK_CHECKED},
     .phases = {Phase::LUCK_CHECK, Phase::LUCK_OUTCOME},
     .react = gambler_react,
     .before = gambler_before,
     .portrait = "assets/illustrations/characters/gambler.webp"},
    // character.fate_usurper
    {.id = "character.fate_usurper",
     .order = 80,
     .milestone = WITCH_DEFEATED,
     .yields = {{stat::STRENGTH, ATK_PER_ATTRIBUTE},
                {stat::AGILITY, ATK_PER_ATTRIBUTE},
                {stat::INTELLIGENCE, ATK_PER_ATTRIBUTE}},
     .stats = USURPER_STATS,
     .actions = {"A01", "A02", "A03", "A00"},
     .loadout = {"A01", "A00"},
     .items = {{"item.travel_iron_sword", 1, true}},
     // Both said in words: the slots show "∞", the draw a fourth card.
     .terms = {switch_on(stat::UNLIMITED_TALENTS), switch_on(stat::DRAW_CANDIDATE_COUNT)},
     .n = {.a = num(ATK_PER_ATTRIBUTE)},
     .portrait = "assets/illustrations/characters/fate_usurper.webp"},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

// The reference points into a static table and stays valid for the whole run.
const CharacterRow& traveler() {
  return ROWS[0];
}

}  // namespace wf::content::characters_ordinary
