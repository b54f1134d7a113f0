// Death and its three avatars, each carrying the mechanics its hookless
// passives state, with the numbers read from those passives' rows. Death
// grows by 10^10 at each tenth of HP it loses and turns harsher at four of
// them; the shears double after every action and strike back at every fifth
// of HP lost; the hourglass puts most damage off as debts; the lantern wears
// its opponent's body, heals by its damage and steals attributes.
#include <algorithm>
#include <array>
#include <cmath>

#include "content/enemies/enemies.h"
#include "content/enemy_actions/enemy_actions.h"
#include "content/kit/action_row.h"
#include "content/kit/enemy_row.h"
#include "content/kit/hook_helpers.h"

namespace wf::content::enemies_death {

namespace {

using Rank = EnemyRow::Rank;

// Keys for reading actor entries and fact data. Their spelling must match what the battle writes
// there: the readers below treat a missing key as an absent value and fall back quietly, so a typo
// shows up as a mechanic that does nothing.
const Id OPPONENT_LEVEL("level"), REVIVALS("battle_revivals"), BODY_LEVEL("body_level"),
    BODY_STATS("body_stats"), BASE_STATS("base_stats"), ACTIONS("actions"), ON_WHEEL("on_wheel"),
    COOLDOWN("cooldown"), CATEGORY("category"), HAS_DEBUFF("has_debuff"), AUXILIARY("auxiliary"),
    ROUND("round"), TARGET_HP_MAX("target_hp_max");
// Progress keys, stored under the enemy's source uid so that a count lasts from one hook call to
// the next. The shears and the hourglass both use extra_actions, each in its own progress.
constexpr Name LOST_TENTHS = "lost_tenths", SCYTHE_BROKE = "scythe_broke_defense", DAMAGE_FACTOR = "damage_factor",
               EXTRA_ACTIONS = "extra_actions", INJURY = "injury", LAST_DAMAGING = "last_damaging_action",
               ATTACK_FACTOR = "attack_factor", STOLEN_ROUND = "stolen_round";
// Actions that the hooks tell apart by id, except the thread shears, which count_injury launches
// itself.
const Id FINAL_SCYTHE("enemy_action.death_final_scythe"), THREAD_SHEARS("enemy_action.thread_shears"),
    HOURGLASS_CUT("enemy_action.hourglass_cut"), STEAL_TURN("enemy_action.death_steal_turn"),
    BLACK_LAMP("enemy_action.death_black_lamp");

// Looks in the table that holds Death's passives and the shears' as well; the hourglass and the
// lantern read theirs through avatar_passive. The result is a reference, so the numbers are not
// copied.
const Numbers& death_passive(std::string_view id) {
  return enemy_actions_death::row(id).n;
}
const Numbers& avatar_passive(std::string_view id) {
  return enemy_actions_avatars::row(id).n;
}

// A key of the opponent's entry in the context (its level, its body).
const Value* opponent_entry(const RuleContext& c, Id key) {
  // Null covers three cases alike: no entry for the opponent, an entry that is not a dict, and a
  // missing key. The pointer leads into the context's data, so use it within the hook call and do
  // not keep it.
  const Value* entry = c.actors->find(c.opponent_id);
  return entry && entry->is_dict() ? entry->as_dict().find(key) : nullptr;
}
// The caller picks what absence means: a missing level reads as 1, a missing body level or revival
// count as 0.
int64_t opponent_count(const RuleContext& c, Id key, int64_t absent) {
  const Value* held = opponent_entry(c, key);
  return held && held->is_number() ? Numeric::whole(held->as_real()) : absent;
}

// A real progress value with its own default when absent.
double progress_or(const ContentContext& c, Name key, double absent) {
  // Needed for factors that are multiplied up, which must start from 1; a default of 0 would hold
  // the product at 0 for good.
  const Value* held = c.progress().find(key.id());
  return held && held->is_number() ? held->as_real() : absent;
}

// ---- Death ----------------------------------------------------------------

constexpr int64_t TENTHS = 10, LAST_TENTH = 9;

// How many tenths lost a threshold passive's HP share stands for (80% is two).
int64_t tenths_at(std::string_view passive) {
  // Rounds to the nearest tenth because 1.0 - 0.8 is slightly under 0.2 in floating point, and
  // cutting off 1.9999999999999996 would give 1 instead of 2.
  return std::llround((1.0 - death_passive(passive).a.value()) * static_cast<double>(TENTHS));
}

// The clamp keeps a stored count within 0 to 9 whatever the progress holds, so the thresholds and
// the growth exponent stay in range.
int64_t lost_tenths(const ContentContext& c) {
  return std::clamp<int64_t>(progress_count(c, LOST_TENTHS), 0, LAST_TENTH);
}

// The tenths newly lost, the growth they bring and the thresholds they pass.
EffectList count_tenths(const RuleContext& c) {
  const int64_t held = lost_tenths(c);
  // Clamped so that HP above the maximum counts as no loss and HP below zero as a full one.
  const double ratio = std::clamp(share_of(c.hp, stat_of(c, stat::HP_MAX)), 0.0, 1.0);
  // The 1e-9 lifts results that fall just short of a whole tenth, as at 80% HP, where the product
  // is 1.9999999999999996. The cap at 9 means that even a ratio of 0 counts no tenth tenth.
  const int64_t next = std::min<int64_t>(
      LAST_TENTH, static_cast<int64_t>(std::floor((1.0 - ratio) * static_cast<double>(TENTHS) + 1e-9)));
  // The count never goes down: healing brings no tenth back, and losing the same tenth again gives
  // no second growth.
  if (next <= held) return {};
  // One hit may cross several tenths, so the factor is raised to the number crossed: going from 1
  // to 3 applies it squared, the same as two single steps.
  const double growth = std::pow(death_passive("enemy_action.death_domain").b.value(), static_cast<double>(next - held));
  EffectList effects = {RuleEffect::progress(c.source_uid, LOST_TENTHS.id(), next),
                        RuleEffect::scale_numerical_attributes(Numeric::normalized(growth), true, {}, true)};
  // True just for the step that crosses the threshold. Going from 1 to 5 passes a threshold at 2
  // and one at 4 together, and neither passes again, because held is past them from then on.
  auto passes = [held, next](std::string_view passive) {
    const int64_t at = tenths_at(passive);
    return held < at && at <= next;
  };
  if (passes("enemy_action.death_mana_passive"))
    effects.push_back(RuleEffect::status("status.death.cold_mana", c.opponent_id, "cold_mana"));
  if (passes("enemy_action.death_mortality")) {
    // The limit is a total, not an allowance: the revivals already used plus b, so an opponent
    // with 3 behind it and b at 1 would get a limit of 4.
    const int64_t revivals = opponent_count(c, REVIVALS, 0);
    const double more = death_passive("enemy_action.death_mortality").b.value();
    effects.push_back(RuleEffect::status("status.death.revival_limit", c.opponent_id, "revival_limit",
                                         {{"limit", Numeric::sum(static_cast<double>(revivals), more)}}));
  }
  return effects;
}

// From 60%: a level off every hitting strike, an execution at the lowest level.
EffectList take_level(const RuleContext& c) {
  // A missing level reads as 1 and therefore takes the execution path below.
  if (opponent_count(c, OPPONENT_LEVEL, 1) > 1) {
    const double levels = death_passive("enemy_action.death_divinity").c.value();
    return {RuleEffect::change_level(-count_of(levels, 0, INT64_MAX))};
  }
  // The strike itself may already have killed the opponent, and then there is no life left to
  // execute.
  if (!alive_in(c, c.opponent_id)) return {};
  return {RuleEffect::execute_life(c.opponent_id)};
}

// Sorts facts by kind after ruling out a dead owner. Damage to Death moves the tenth counter,
// which later facts and death_modifiers read back; the remaining branches act on the opponent or
// on the final scythe. The threshold tests use the stored count, not current HP, so an unlocked
// mechanic stays on after healing.
EffectList death_react(const EnemyRow&, const GameFact& fact, const RuleContext& c) {
  if (!owner_alive(c)) return {};
  const int64_t held = lost_tenths(c);
  const bool divine = held >= tenths_at("enemy_action.death_divinity");
  const FactSubject& subject = fact.subject;
  const bool at_opponent = subject.is_from(c.actor_id) && subject.is_to(c.opponent_id);
  if (fact.kind == GameFact::DAMAGE_DEALT) {
    // Checked before the divinity test, since the tenths have to be counted from the first hit on,
    // whoever dealt it.
    if (subject.is_to(c.actor_id)) return count_tenths(c);
    if (!divine || !at_opponent) return {};
    const double cut = death_passive("enemy_action.death_divinity").b.value();
    // The status gets the natural logarithm of the share that is kept: a cut of 0.1 gives ln 0.9,
    // about -0.105. Adding such logarithms equals multiplying the shares, so two of these stand
    // for 0.81. The cut must stay below 1, where the logarithm has no finite value.
    return {RuleEffect::status("status.death.health_cut", c.opponent_id, "divinity",
                               {{"loss_log", std::log1p(-cut)}})};
  }
  if (fact.kind == GameFact::ATTACK_RESOLVED)
    return divine && at_opponent && fact.attack().hit() ? take_level(c) : EffectList();
  if (fact.kind == GameFact::BATTLE_ROUND_ENDED) {
    if (held < tenths_at("enemy_action.death_annihilation")) return {};
    const double share = death_passive("enemy_action.death_annihilation").c.value();
    const Value* held_hp = opponent_entry(c, names::HP);
    // The loss is a share of the HP held at the round's end, not of the maximum, so it shrinks as
    // HP does: a share of 0.25 takes 250 from 1000, then 187.5 from the 750 left. A missing HP
    // value counts as 0.
    const double hp = held_hp && held_hp->is_number() ? held_hp->as_real() : 0.0;
    ResourceRequest loss(Numeric::product(std::fmax(0.0, hp), share), names::HP, c.opponent_id);
    loss.by(c.actor_id);
    loss.operation = ResourceRequest::Operation::LOSE;
    loss.reason = Id("final_annihilation");
    return {RuleEffect::resource_change(loss)};
  }
  // A broken shield or a revival is reported while the scythe is still under way, so just its
  // execution id is noted here; the reward waits for the finished action below.
  if (fact.kind == GameFact::SHIELD_BROKEN || fact.kind == GameFact::REVIVED) {
    if (subject.action_id() != FINAL_SCYTHE) return {};
    return {RuleEffect::progress(c.source_uid, SCYTHE_BROKE.id(), subject.execution_id())};
  }
  // Matching the execution id ties the reward to the very swing that broke something. The fallback
  // of -1 stands in when no break has been noted.
  if (fact.kind == GameFact::ACTION_FINISHED && subject.is_from(c.actor_id) && subject.action_id() == FINAL_SCYTHE &&
      subject.execution_id() == progress_count(c, SCYTHE_BROKE, -1))
    return {RuleEffect::extra_enemy_action(),
            RuleEffect::status("status.death.single_spin", c.opponent_id, "single_spin")};
  return {};
}

// Derived afresh from the stored tenth count, so the terms need no removal. Mortality sets a floor
// under the actions per turn rather than adding to them, and annihilation multiplies the damage
// taken.
std::vector<ValueModifier> death_modifiers(const EnemyRow&, const ModifierContext& c) {
  const int64_t held = lost_tenths(c);
  std::vector<ValueModifier> terms;
  if (held >= tenths_at("enemy_action.death_mortality"))
    terms.push_back(ValueModifier::minimum(stat::TURN_ACTION_COUNT.id(),
                                           death_passive("enemy_action.death_mortality").c.value()));
  if (held >= tenths_at("enemy_action.death_annihilation"))
    terms.push_back(ValueModifier::multiply(stat::DAMAGE_TAKEN.id(),
                                            death_passive("enemy_action.death_annihilation").b.value(),
                                            Id("annihilation")));
  return terms;
}

// ---- The shears -----------------------------------------------------------

const Numbers& inviolable() {
  // Here a is the block ratio, b the share of maximum HP that caps damage, and c the share of HP
  // lost that triggers a strike back.
  return death_passive("enemy_action.death_inviolable");
}
// Here a is the growth after each action, b the round that grants extra actions, and c how many it
// grants.
const Numbers& slope() {
  return death_passive("enemy_action.death_slope");
}

// Every share of the HP maximum lost strikes back once, the rest carried over.
EffectList count_injury(const GameFact& fact, const RuleContext& c) {
  // The maximum comes from the fact and not from the current stats, because the shears' attributes
  // are scaled after each action and the loss belongs to the maximum recorded with the hit.
  const Value* maximum = fact.data.find(TARGET_HP_MAX);
  const double loss =
      share_of(fact.attack().effective_hp_loss(), maximum && maximum->is_number() ? maximum->as_real() : 0.0);
  const double total = Numeric::sum(progress_real(c, INJURY), loss);
  const double step = inviolable().c.value();
  // The tolerance lets summed shares that land a hair under the step still count as reaching it,
  // and the fmax below keeps the remainder from turning negative then. With a step of 0.2, losses
  // of 0.15 and 0.1 make 0.25: one strike, and 0.05 is kept.
  if (total + 1e-12 < step) return {RuleEffect::progress(c.source_uid, INJURY.id(), total)};
  return {RuleEffect::progress(c.source_uid, INJURY.id(), std::fmax(0.0, Numeric::difference(total, step))),
          RuleEffect::execute_triggered_free(THREAD_SHEARS, c.actor_id, c.opponent_id)};
}

// Runs the three counters of the shears: the damage factor after its own actions, the extra
// actions at one set round, and the injury when it is damaged.
EffectList shears_react(const EnemyRow&, const GameFact& fact, const RuleContext& c) {
  if (!owner_alive(c)) return {};
  if (fact.kind == GameFact::ACTION_FINISHED) {
    if (!fact.subject.is_from(c.actor_id)) return {};
    const double growth = slope().a.value();
    // Attributes and the damage factor grow side by side. With a growth of 2 the stored factor
    // runs 1, 2, 4, 8 over three actions, and shears_modifiers applies it.
    return {RuleEffect::scale_numerical_attributes(growth, true, {}, true),
            RuleEffect::progress(c.source_uid, DAMAGE_FACTOR.id(),
                                 Numeric::product(progress_or(c, DAMAGE_FACTOR, 1.0), growth))};
  }
  if (fact.kind == GameFact::BATTLE_ROUND_ENDED) {
    const Value* round = fact.data.find(ROUND);
    // Equality, not "at least": the grant happens at the end of that one round, and the count is
    // set outright instead of added up.
    if (!round || !round->is_number() || Numeric::whole(round->as_real()) != Numeric::whole(slope().b.value()))
      return {};
    return {RuleEffect::progress(c.source_uid, EXTRA_ACTIONS.id(), Numeric::whole(slope().c.value()))};
  }
  if (fact.kind == GameFact::DAMAGE_DEALT && fact.subject.is_to(c.actor_id)) return count_injury(fact, c);
  return {};
}

// Called for both phases the row lists. The limit phase always returns, so the pressure bonus
// cannot be added a second time there.
void shears_before(const EnemyRow&, Phase phase, const AdjustmentContext& c, RuleAdjustments& out) {
  if (phase == phase::DAMAGE_LIMIT) {
    if (aimed_at_owner(c))
      out.push_back(RuleAdjustment::damage_limit(Numeric::product(stat_of(c, stat::HP_MAX), inviolable().b.value())));
    return;
  }
  const Numbers& pressure = death_passive("enemy_action.death_pressure");
  // An opponent without a known body level reads as 0, so the bonus applies to it whenever the
  // required level is above 0.
  if (c.subject().is_from(c.actor_id) && opponent_count(c, BODY_LEVEL, 0) < Numeric::whole(pressure.a.value()))
    out.push_back(
        RuleAdjustment::term(ValueModifier::multiply(stat::DAMAGE.id(), pressure.b.value(), Id("death_pressure"))));
}

// Turns the stored counters into stat terms; before the first action the damage factor is 1 and
// changes nothing. The row exempts both block ratios from scaling, so the growth after each action
// leaves them alone.
std::vector<ValueModifier> shears_modifiers(const EnemyRow&, const ModifierContext& c) {
  const double block = inviolable().a.value();
  return {ValueModifier::flat(stat::PHYSICAL_BLOCK_RATIO.id(), block),
          ValueModifier::flat(stat::MAGICAL_BLOCK_RATIO.id(), block),
          ValueModifier::flat(stat::TURN_ACTION_COUNT.id(), static_cast<double>(progress_count(c, EXTRA_ACTIONS))),
          ValueModifier::multiply(stat::DAMAGE.id(), progress_or(c, DAMAGE_FACTOR, 1.0), Id("death_slope"))};
}

// ---- The hourglass --------------------------------------------------------

const Numbers& sand_debt() {
  // The values a and b set how much damage is put off and for how long; c is the change to that
  // debt when the hourglass lands damage.
  return avatar_passive("enemy_action.death_sand_debt");
}

// The opponent's actions on its wheel; none when its entry lists none.
std::vector<const Dict*> wheel_actions(const RuleContext& c) {
  // The pointers lead into the context's own dicts, so the list is for use within the current hook
  // call. An action whose on_wheel is missing or not a boolean is left out.
  std::vector<const Dict*> listed;
  const Value* actions = opponent_entry(c, ACTIONS);
  if (!actions || !actions->is_array()) return listed;
  for (const Value& entry : actions->as_array()) {
    if (!entry.is_dict()) continue;
    const Value* on_wheel = entry.as_dict().find(ON_WHEEL);
    if (on_wheel && on_wheel->is_bool() && on_wheel->as_bool()) listed.push_back(&entry.as_dict());
  }
  return listed;
}

// The cut puts one non-auxiliary wheel action back to cooling for a spin; the
// stolen turn needs a cooling wheel action (auxiliary ones too) or a debuff,
// and never takes two turns running. Both bounds keep the wheel turning: the
// cuts of an accelerating hourglass, stacked, outgrow every landing's tick,
// and a turn stolen each round lets nothing tick at all, so a fight against a
// foe it cannot hurt would never end.
EffectList hourglass_hit(const GameFact& fact, const RuleContext& c) {
  const std::vector<const Dict*> wheel = wheel_actions(c);
  if (fact.subject.action_id() == HOURGLASS_CUT) {
    std::vector<Id> candidates;
    for (const Dict* action : wheel) {
      const Value* category = action->find(CATEGORY);
      const Value* id = action->find(Id("id"));
      // An action without a category still qualifies; only one marked auxiliary, or one without a
      // string id, is passed over.
      if (id && id->is_string() && !(category && category->is_string() && category->as_id() == AUXILIARY))
        candidates.push_back(id->as_id());
    }
    // Must come before the draw: with no candidates the upper bound would be -1 and the index
    // would point at nothing.
    if (candidates.empty()) return {};
    const Id chosen = candidates[static_cast<size_t>(c.random_int(0, static_cast<int64_t>(candidates.size()) - 1))];
    const double spins = avatar_passive("enemy_action.hourglass_cut").b.value();
    return {RuleEffect::cooldown_at_least(chosen, count_of(spins, 0, INT64_MAX), c.opponent_id)};
  }
  if (fact.subject.action_id() != STEAL_TURN) return {};
  bool cooling = false;
  for (const Dict* action : wheel) {
    const Value* left = action->find(COOLDOWN);
    cooling = cooling || (left && left->is_number() && left->as_real() > 0);
  }
  const Value* debuffed = opponent_entry(c, HAS_DEBUFF);
  if (!cooling && !(debuffed && debuffed->is_bool() && debuffed->as_bool())) return {};
  const int64_t last = progress_count(c, STOLEN_ROUND);
  // A turn stolen in round 3 blocks round 4, and round 5 is open again. Zero means none has been
  // stolen yet; without that test the first round would look like the one after a theft in round
  // 0.
  if (last > 0 && last == c.battle_round - 1) return {};
  return {RuleEffect::progress(c.source_uid, STOLEN_ROUND.id(), c.battle_round),
          RuleEffect::status("status.death.skip_turn", c.opponent_id, "stolen_turn")};
}

// The round branch comes first because a round's end is not tested for a source and target;
// everything after it needs the hourglass acting on its opponent.
EffectList hourglass_react(const EnemyRow&, const GameFact& fact, const RuleContext& c) {
  if (fact.kind == GameFact::BATTLE_ROUND_ENDED) {
    const Value* round = fact.data.find(ROUND);
    const int64_t every = Numeric::whole(avatar_passive("enemy_action.death_acceleration").a.value());
    // The test for every <= 0 guards the remainder against division by zero. With a period of 3,
    // the ends of rounds 3, 6 and 9 each add to the extra actions.
    if (!round || !round->is_number() || every <= 0 || Numeric::whole(round->as_real()) % every != 0) return {};
    return {count_up(c, EXTRA_ACTIONS, Numeric::whole(avatar_passive("enemy_action.death_acceleration").b.value()))};
  }
  if (!fact.subject.is_from(c.actor_id) || !fact.subject.is_to(c.opponent_id)) return {};
  if (fact.kind == GameFact::DAMAGE_DEALT) {
    const int64_t execution = fact.subject.execution_id();
    // An action that hits several times reports damage under one execution id, so the debt changes
    // once per action and not once per hit. Ids of 0 or less are ignored.
    if (execution <= 0 || execution == progress_count(c, LAST_DAMAGING)) return {};
    return {RuleEffect::progress(c.source_uid, LAST_DAMAGING.id(), execution),
            RuleEffect::modify_damage_debt(c.actor_id, sand_debt().c.value())};
  }
  if (fact.kind == GameFact::ATTACK_RESOLVED && fact.attack().hit()) return hourglass_hit(fact, c);
  return {};
}

// Damage aimed at the hourglass is deferred and the function ends there, so the bonus below goes
// only to damage it deals to others, and only while the opponent's body level is under the bound.
void hourglass_before(const EnemyRow&, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
  if (aimed_at_owner(c)) {
    out.push_back(RuleAdjustment::defer_damage(sand_debt().a.value(), GameClock::Unit::CHAIN,
                                               Numeric::whole(sand_debt().b.value())));
    return;
  }
  const Numbers& shell = avatar_passive("enemy_action.death_old_shell");
  if (c.subject().is_from(c.actor_id) && opponent_count(c, BODY_LEVEL, 0) < Numeric::whole(shell.b.value()))
    out.push_back(RuleAdjustment::term(ValueModifier::multiply(stat::DAMAGE.id(), shell.c.value(), Id("old_shell"))));
}

// The extra actions add up over the fight, so this term keeps rising with each period that
// hourglass_react counts.
std::vector<ValueModifier> hourglass_modifiers(const EnemyRow&, const ModifierContext& c) {
  const double block = avatar_passive("enemy_action.death_old_shell").a.value();
  return {ValueModifier::flat(stat::PHYSICAL_BLOCK_RATIO.id(), block),
          ValueModifier::flat(stat::MAGICAL_BLOCK_RATIO.id(), block),
          ValueModifier::flat(stat::TURN_ACTION_COUNT.id(), static_cast<double>(progress_count(c, EXTRA_ACTIONS)))};
}

// ---- The lantern ----------------------------------------------------------

constexpr std::array<Stat, 4> STOLEN = {stat::STRENGTH, stat::INTELLIGENCE, stat::AGILITY, stat::ARMOR};

// Gives each attribute its own progress entry, so that thefts are summed per attribute.
Id stolen_key(Stat stat) {
  return Id("stolen_" + std::string(stat.text));
}

// Takes a ready Id because the key is put together at run time, while progress_or expects a Name.
double stolen_so_far(const ContentContext& c, Id key) {
  const Value* held = c.progress().find(key);
  return held && held->is_number() ? held->as_real() : 0.0;
}

// A quarter of what is left of the target's largest base attribute, an
// earlier one winning a tie; nothing when all are gone.
EffectList steal_attribute(const GameFact& fact, const RuleContext& c) {
  const Id target = fact.subject.target_id();
  const Value* entry = c.actors->find(target);
  const Value* base = entry && entry->is_dict() ? entry->as_dict().find(BASE_STATS) : nullptr;
  // A named empty dict lets the reference below bind to a living object when the target has no
  // base stats; every attribute then reads as 0 and nothing is stolen.
  const Dict empty;
  const Dict& values = base && base->is_dict() ? base->as_dict() : empty;
  const Stat* taken = nullptr;
  double largest = 0.0;
  for (const Stat& stat : STOLEN) {
    const Value* value = values.find(stat.id());
    const double held = value && value->is_number() ? value->as_real() : 0.0;
    // Earlier thefts are subtracted from the base value, so each one takes from what is left. From
    // a base of 100 the first quarter is 25, the next is a quarter of 75, or 18.75, and the total
    // is 43.75.
    const double remaining = std::fmax(0.0, Numeric::difference(held, stolen_so_far(c, stolen_key(stat))));
    // The strict comparison does two things: the attribute listed first in STOLEN wins a tie, and
    // with the start at 0 a used-up attribute is never chosen.
    if (remaining > largest) {
      largest = remaining;
      taken = &stat;
    }
  }
  if (taken == nullptr) return {};
  const double amount = Numeric::product(avatar_passive("enemy_action.death_black_lamp").a.value(), largest);
  const Id key = stolen_key(*taken);
  // The running total and both statuses carry the same amount, so the owner gains what the target
  // loses. Change them together, or the next theft is reckoned from a wrong remainder.
  return {RuleEffect::progress(c.source_uid, key, Numeric::sum(stolen_so_far(c, key), amount)),
          RuleEffect::status("status.death.drain_trait", target, "trait_loss",
                             {{"stat", taken->id()}, {"value", -amount}}),
          RuleEffect::status("status.death.drain_trait", c.actor_id, "trait_gain",
                             {{"stat", taken->id()}, {"value", amount}})};
}

// Only facts caused by the lantern pass the first line. A finished action raises its attack
// factor, a hit with the black lamp steals, and damage heals it.
EffectList lantern_react(const EnemyRow&, const GameFact& fact, const RuleContext& c) {
  if (!fact.subject.is_from(c.actor_id)) return {};
  if (fact.kind == GameFact::ACTION_FINISHED) {
    const double drive = avatar_passive("enemy_action.death_drive").a.value();
    return {RuleEffect::progress(c.source_uid, ATTACK_FACTOR.id(),
                                 Numeric::product(progress_or(c, ATTACK_FACTOR, 1.0), drive))};
  }
  if (fact.kind == GameFact::ATTACK_RESOLVED)
    return fact.subject.action_id() == BLACK_LAMP && fact.attack().hit() ? steal_attribute(fact, c) : EffectList();
  if (fact.kind == GameFact::DAMAGE_DEALT) {
    // Healing follows the HP the target really lost, so a hit that costs no HP heals nothing.
    const double lost = fact.attack().effective_hp_loss();
    return lost > 0 ? EffectList{recover(c, resource::HP, lost)} : EffectList();
  }
  return {};
}

// Hands over the opponent's body stats with a factor of 1.0, so they come through without growth.
// When the body is missing or empty there is no effect, and the lantern fights with the stats of
// its row.
EffectList lantern_prepare(const EnemyRow&, const RuleContext& c) {
  const Value* body = opponent_entry(c, BODY_STATS);
  if (!body || !body->is_dict() || body->as_dict().empty()) return {};
  return {RuleEffect::scale_numerical_attributes(1.0, false, body->as_dict())};
}

// Each row's facts and phases name what its hooks handle, and its references name the statuses
// they apply, so keep the lists in step with the functions above. The rows hold no mechanic
// numbers: these come from the passives, and changing a passive's row changes the fight.
constexpr EnemyRow ROWS[] = {
    // enemy.death
    {.id = "enemy.death",
     .rank = Rank::BOSS,
     .level = 120,
     .stats = {{stat::HP_MAX, 1e30},
               {stat::MP_MAX, 1e26},
               {stat::ATK, 1e23},
               {stat::ARMOR, 1e18},
               {stat::STRENGTH, 1e20},
               {stat::INTELLIGENCE, 1e20},
               {stat::AGILITY, 1e18},
               {stat::CRIT_MULTIPLIER, 3.0}},
     .actions = {"enemy_action.pale_reaping", "enemy_action.death_sever_soul", "enemy_action.death_ghost_threads",
                 "enemy_action.death_zero_bell", "enemy_action.death_final_scythe"},
     .passives = {"enemy_action.death_domain", "enemy_action.death_mana_passive", "enemy_action.death_divinity",
                  "enemy_action.death_mortality", "enemy_action.death_annihilation"},
     .experience = 0,
     .possessable = false,
     .facts = {fact::DAMAGE_DEALT, fact::ATTACK_RESOLVED, fact::BATTLE_ROUND_ENDED, fact::SHIELD_BROKEN,
               fact::REVIVED, fact::ACTION_FINISHED},
     .phases = {phase::DAMAGE_LIMIT},
     .references = {StatusId("status.death.cold_mana"), StatusId("status.death.revival_limit"),
                    StatusId("status.death.health_cut"), StatusId("status.death.single_spin")},
     .react = death_react,
     .before =
         [](const EnemyRow&, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           // Limits just the damage aimed at Death, to a share of its current maximum HP, so the
           // limit moves with the maximum as the tenths make it grow.
           if (!aimed_at_owner(c)) return;
           const double cap = death_passive("enemy_action.death_domain").a.value();
           out.push_back(RuleAdjustment::damage_limit(Numeric::product(stat_of(c, stat::HP_MAX), cap)));
         },
     .modifiers = death_modifiers},
    // enemy.death_shears
    {.id = "enemy.death_shears",
     .rank = Rank::BOSS,
     .level = 80,
     .stats = enemy_stats(1e12, 1e7, 5e7, 25000, 2.5),
     .actions = {"enemy_action.thread_shears", "enemy_action.death_frenzied_shears",
                 "enemy_action.death_shears_execute"},
     .passives = {"enemy_action.death_inviolable", "enemy_action.death_slope", "enemy_action.death_pressure"},
     .experience = 0,
     .possessable = false,
     .facts = {fact::ACTION_FINISHED, fact::DAMAGE_DEALT, fact::BATTLE_ROUND_ENDED},
     .phases = {phase::DAMAGE, phase::DAMAGE_LIMIT},
     .references = {StatusId("status.death.pressure")},
     .prepare = [](const EnemyRow&, const RuleContext& c) -> EffectList {
       // Laid on the opponent during preparation; the damage bonus of the same passive is worked
       // out apart from it, in shears_before.
       return {RuleEffect::status("status.death.pressure", c.opponent_id, "death_pressure")};
     },
     .react = shears_react,
     .before = shears_before,
     .modifiers = shears_modifiers,
     .scale_exempt = {stat::PHYSICAL_BLOCK_RATIO, stat::MAGICAL_BLOCK_RATIO}},
    // enemy.death_hourglass
    {.id = "enemy.death_hourglass",
     .rank = Rank::BOSS,
     .level = 48,
     .stats = enemy_stats(15000000, 500000, 40000, 2000, 2.2),
     .actions = {"enemy_action.hourglass_cut", "enemy_action.death_sand_flood", "enemy_action.death_steal_turn"},
     .passives = {"enemy_action.death_sand_debt", "enemy_action.death_acceleration", "enemy_action.death_old_shell"},
     .experience = 0,
     .possessable = false,
     .facts = {fact::ATTACK_RESOLVED, fact::DAMAGE_DEALT, fact::BATTLE_ROUND_ENDED},
     .phases = {phase::DAMAGE},
     .references = {StatusId("status.death.skip_turn")},
     .react = hourglass_react,
     .before = hourglass_before,
     .modifiers = hourglass_modifiers},
    // enemy.death_lantern
    {.id = "enemy.death_lantern",
     .rank = Rank::BOSS,
     .level = 25,
     .stats = enemy_stats(80000, 15000, 1200, 175, 2.0),
     .actions = {"enemy_action.lantern_scythe", "enemy_action.death_black_lamp", "enemy_action.death_lantern_gaze"},
     .passives = {"enemy_action.death_mirror", "enemy_action.death_heal", "enemy_action.death_drive"},
     .experience = 0,
     .possessable = false,
     .facts = {fact::ACTION_FINISHED, fact::ATTACK_RESOLVED, fact::DAMAGE_DEALT},
     .references = {StatusId("status.death.drain_trait")},
     .prepare = lantern_prepare,
     .react = lantern_react,
     .modifiers = [](const EnemyRow&, const ModifierContext& c) -> std::vector<ValueModifier> {
       // The factor is 1 until the first action is finished; after three it is the drive
       // multiplied by itself three times.
       return {ValueModifier::multiply(stat::ATK.id(), progress_or(c, ATTACK_FACTOR, 1.0), Id("death_drive"))};
     }},
};

}  // namespace

// Registers all four forms together; the hooks they carry are plain functions and captureless
// lambdas, so the rows can stay constants.
void add(DefinitionTable& table) {
  // The state of a fight lives in progress and not in these rows, which therefore are never
  // written to.
  add_rows<ROWS>(table);
}

}  // namespace wf::content::enemies_death
