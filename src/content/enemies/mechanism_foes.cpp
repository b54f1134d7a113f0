// Enemies that each carry one mechanism of their own, met through their own
// one-off battle events, and the glass scorpion of the thornwild. The
// mechanism lives in the enemy's hooks and the progress of its definition
// instance, which every battle acquires afresh; the passives they list only
// tell it on the panel. Most drop a mechanism item of their own.
#include <cmath>
#include <limits>

#include "content/enemies/enemies.h"
#include "content/kit/enemy_row.h"
#include "content/kit/hook_helpers.h"
#include "model/contexts/world_context.h"
#include "model/values/item_category.h"
#include "platform/contains.h"
#include "platform/printf_format.h"

namespace wf::content::enemies_mechanisms {

namespace {

using Rank = EnemyRow::Rank;

// These ids serve as keys of the battle progress, of fact data and of the dictionaries that
// describe actors. Several keys are spelled twice: written through the constant here and read
// through a literal, as BELLS is written but progress_count(c, "bells") reads it. Changing one
// spelling without the other would split the counter in two.
const Id STATUS_CATEGORIES("status_categories"), INJURY("injury"), EATEN("eaten"), FACE("face");
// The shield budget is stored under the key "shield", which silver_shield reads by that literal,
// so the constant's name and its key differ.
const Id SHIELD_BUDGET("shield"), AFTER_DEFENSE("after_defense"), DAMAGE_TYPE("damage_type");
const Id ID("id"), CATEGORY("category"), COOLDOWN("cooldown"), NAME("name"), AUXILIARY("auxiliary");
const Id MARKED("marked"), BELLS("bells"), HANDS("hands"), WEAPON("weapon"), HITS("hits"),
    RETURNED("returned");

// An attack step strikes at most 128 times: the first and this many repeats.
constexpr int64_t MOST_REPEATS = 127;

// Takes the list by value and returns the extended copy, so it can wrap enemy_stats inside a
// constant table. It does not look for an entry of the same stat, so use it for a stat the base
// list lacks; the list must still have one of its 16 places free.
constexpr List<StatValue, 16> with_stat(List<StatValue, 16> stats, Stat stat, double value) {
  stats.push_back({stat, value});
  return stats;
}

// Tests the kind as well as the actor, because some hooks listen to several facts and use this to
// pick their branch. The corpse stitcher, for one, also hears of damage, which must fall through
// to its second test.
bool own_action_ended(const GameFact& fact, const RuleContext& c) {
  return fact.kind == GameFact::ENEMY_ACTION_ENDED && fact.subject.is_from(c.actor_id);
}

// Whole thresholds in an injury and what is left below one. A threshold of
// nothing (a maximum of 0) tears off nothing; an infinite injury all there is.
struct Thresholds {
  // The part of the injury that did not fill a threshold; the caller stores it so that small hits
  // add up.
  double left = 0.0;
  int64_t count = 0;
};
// With a threshold of 40000, an injury of 95000 gives a count of 2 and leaves 15000. The count is
// not limited by what the enemy has to lose; that is up to the caller.
Thresholds thresholds_in(double injury, double threshold) {
  // A negative injury counts as none, and fmax picks the 0 over a NaN, so neither can reach the
  // stored remainder.
  injury = std::fmax(0.0, Numeric::normalized(injury));
  threshold = Numeric::normalized(threshold);
  // Written as a negated comparison so that a NaN threshold is caught together with zero and
  // negative ones. An infinite threshold can't be filled either. An infinite injury leaves 0
  // behind here, because a stored infinity would swallow later injuries.
  if (!(threshold > 0) || std::isinf(threshold)) return {std::isinf(injury) ? 0.0 : injury, 0};
  // Must come before the division: fmod of an infinite value is NaN, which would then be kept as
  // the remainder. The largest count stands for everything the counter holds.
  if (std::isinf(injury)) return {0.0, std::numeric_limits<int64_t>::max()};
  return {std::fmod(injury, threshold),
          count_of(std::floor(injury / threshold), 0, std::numeric_limits<int64_t>::max())};
}

// Damage to the owner piles up; every whole share of its HP maximum takes one
// of the counter back, never below 0.
EffectList injury_takes_back(const RuleContext& c, const GameFact& fact, double share, Name counter) {
  // Adds the loss of this hit to the remainder of earlier ones, so the fact must be one that
  // carries an attack. For the corpse stitcher an arm is a fifth of 200000, or 40000: a remainder
  // of 15000 and a hit of 70000 make 85000, which takes two arms and leaves 5000.
  const double total = Numeric::sum(progress_real(c, "injury"), fact.attack().hp_loss());
  const Thresholds torn = thresholds_in(total, Numeric::product(share, stat_of(c, stat::HP_MAX)));
  // The smaller of the two counts is subtracted, so even the largest possible count can't push the
  // result below 0 or overflow. Thresholds beyond the counter are spent without effect: with one
  // arm left, a hit worth two arms takes that one and the second is not carried over.
  const int64_t left = progress_count(c, counter) - std::min(progress_count(c, counter), torn.count);
  // Both values go back as effects, since the context is read-only here. They belong together:
  // dropping the first would count the same injury again at the next hit.
  return {RuleEffect::progress(c.source_uid, INJURY, torn.left),
          RuleEffect::progress(c.source_uid, counter.id(), std::max<int64_t>(0, left))};
}

bool lists(const Value& list, Category category) {
  // Anything but an array lists nothing, so callers may pass a null value when the data is
  // missing.
  if (!list.is_array()) return false;
  for (const Value& held : list.as_array())
    if (held.is_string() && held.as_id() == category.id()) return true;
  return false;
}

// This array and the next share one index: 0 is stone and physical, 1 mirror and magical, 2 void
// and true damage. A new face needs an entry in both, and the 3 in face_of and in the idol's hooks
// has to grow with them.
constexpr const char* FACE_NAMES[] = {"石面", "镜面", "空面"};
constexpr DamageType FACE_TYPES[] = {DamageType::PHYSICAL, DamageType::MAGICAL, DamageType::TRUE_DAMAGE};

// Guards the two arrays above: a stored number outside 0 to 2 falls back to the first face, so
// every index taken from here is in range.
int64_t face_of(const ContentContext& c) {
  const int64_t face = progress_count(c, "face");
  return face >= 0 && face < 3 ? face : 0;
}

// Each candle goes out at a hit of its share of the HP maximum.
struct Candle {
  // Names the progress flag that is set once the candle is out.
  Name out;
  // Points to the member of the row's numbers that holds the share, so this table fixes the
  // pairing of candle and number while the value itself stays in the row.
  Formula Numbers::*threshold;
};
// The silver candle's shield, while it burns and holds anything.
RuleAdjustments silver_shield(const EnemyRow&, const ContentContext& c) {
  // Used twice by the candle keeper, as its shields hook and inside its damage hook, so both
  // follow the same condition. The negated comparison treats a NaN budget as empty.
  if (progress_flag(c, "silver_out") || !(progress_real(c, "shield") > 0)) return {};
  // The adjustment names the progress key of the budget and not an amount. The budget is filled by
  // the keeper's prepare and react hooks.
  return {RuleAdjustment::shield(SHIELD_BUDGET)};
}

// The shares are 8, 16 and 24 percent of 10000000, that is 800000, 1600000 and 2400000. A hit big
// enough for one candle is therefore also big enough for those before it.
constexpr Candle CANDLES[] = {
    {"white_out", &Numbers::d}, {"silver_out", &Numbers::e}, {"red_out", &Numbers::f}};

// The player's owned actions in instance order, from its entry in the context.
const Array& owned_actions(const RuleContext& c) {
  // A static empty array, because the function returns a reference and a local one would be gone
  // by the time the caller loops over it.
  static const Array NONE;
  const Value* entry = c.actors->find(c.opponent_id);
  const Value* actions = entry && entry->is_dict() ? entry->as_dict().find(Id("actions")) : nullptr;
  // The reference points into the actors' data of the context, so it should be used within the
  // hook and not kept.
  return actions && actions->is_array() ? actions->as_array() : NONE;
}

// A missing key, a non-string value and an entry that is no dictionary all give the empty id, so
// callers have one case to test.
Id field_id(const Value& entry, Id key) {
  const Value* field = entry.is_dict() ? entry.as_dict().find(key) : nullptr;
  return field && field->is_string() ? field->as_id() : Id();
}

// The empty string means that nothing was stored. The sword devourer relies on this to tell a
// battle without a swallowed weapon from one with it.
std::string progress_text(const ContentContext& c, Id key) {
  const Value* value = c.progress().find(key);
  return value && value->is_string() ? value->as_string() : std::string();
}

// The lambdas capture nothing, so whatever a mechanism must remember goes through progress
// effects. The tunable values sit in n, and their letters have a meaning of their own in each row.
// Where a row has a react hook, its facts name the kinds that hook tests for, and phases does the
// same for before; a new branch in a hook needs its fact or phase listed as well.
constexpr EnemyRow ROWS[] = {
    // enemy.glass_saint: every hit takes one HP, every action ends two back
    {.id = "enemy.glass_saint",
     .rank = Rank::ELITE,
     .level = 26,
     .stats = with_stat(enemy_stats(12, 1200, 1100, 0, 1.5), stat::DAMAGE_CAP_FLAT, 1),
     .actions = {"enemy_action.glass_ray"},
     .passives = {"enemy_action.glass_body"},
     .gold = 2400,
     .drops = {{"item.mechanism.philosophers_stone", 1}, {"P014", 1}},
     .experience = 36,
     .icon = "star",
     .n = {.a = num(2)},
     .facts = {fact::ENEMY_ACTION_ENDED},
     .react = [](const EnemyRow& row, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!own_action_ended(fact, c)) return {};
       // With 12 HP and a cap of one per hit, the number of hits between two of its actions
       // decides the fight: three hits take it from 12 to 9 and the recovery brings it to 11,
       // while two hits are made good in full.
       return {recover(c, resource::HP, row.n.a.value())};
     }},
    // enemy.greedy_grave: asleep for its first five actions, then each intent
    // rolls anew; the last roll before the action holds
    {.id = "enemy.greedy_grave",
     .rank = Rank::ELITE,
     .level = 24,
     .stats = enemy_stats(150000, 500, 500, 35, 1.5),
     .actions = {"enemy_action.slumber", "enemy_action.grave_execution"},
     .passives = {"enemy_action.grave_treasure"},
     .gold = 1000,
     .drops = {{"item.mechanism.merchants_seal", 1}},
     .experience = 32,
     .icon = "chest",
     .n = {.a = num(5), .b = pct(35), .c = num(20)},
     .facts = {fact::ATTACK_RESOLVED},
     .choose = [](const EnemyRow& row, const RuleContext& c) -> Id {
       // The order of the two conditions matters: asleep, the roll is skipped, so no random number
       // is drawn. Awake, a 35 percent roll picks index 1, the execution, and otherwise index 0,
       // the slumber, so the order of the row's actions is part of this rule.
       const bool awake = progress_count(c, "actions_used") >= count_of(row.n.a.value(), 0, 100);
       return row.actions[awake && c.roll(row.n.b.value()) ? 1 : 0].id();
     },
     .state = [](const EnemyRow& row, const RuleContext& c) -> std::vector<std::string> {
       const int64_t used = progress_count(c, "actions_used");
       // Uses the same limit as the choice above, so the panel changes on the very count that
       // wakes the grave. The 5 in the text is fixed and must follow n.a by hand.
       if (used < count_of(row.n.a.value(), 0, 100)) return {printf_format("沉眠 %d/5回合", used)};
       return {"墓门已苏醒"};
     },
     .react = [](const EnemyRow& row, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (fact.kind != GameFact::ATTACK_RESOLVED || !fact.subject.is_to(c.actor_id)) return {};
       const double loss = fact.attack().hp_loss();
       // A hit that costs no HP pays nothing. The negated comparison also turns away a NaN before
       // it reaches the logarithm.
       if (!fact.attack().hit() || !(loss > 0)) return {};
       // The pay grows with the logarithm of the loss, so a huge hit is worth little more than a
       // big one: a loss of 1 pays 20 gold, a loss of 1023 pays 20 times 10, or 200. Adding 1
       // keeps the logarithm above 0 for any loss that gets here.
       EffectRef gold = RuleEffect::gold(std::floor(Numeric::product(row.n.c.value(), std::log2(1 + loss))),
                                         false, Id("grave_treasure"));
       // Addresses the gold to the opponent, since this hook runs for the grave and the pay is
       // meant for the player who struck it.
       gold->actor_id = c.opponent_id;
       return {gold};
     }},
    // enemy.corpse_stitcher: an arm more after each action, one torn off for
    // every fifth of its HP maximum it loses
    {.id = "enemy.corpse_stitcher",
     .rank = Rank::ELITE,
     .level = 36,
     .stats = enemy_stats(200000, 2200, 3200, 120, 1.5),
     .actions = {"enemy_action.special_claw"},
     .passives = {"enemy_action.stitched_arms"},
     .gold = 4200,
     .drops = {{"item.mechanism.alchemical_heart", 1}},
     .experience = 40,
     .icon = "blood",
     .n = {.a = pct(20)},
     .facts = {fact::ENEMY_ACTION_ENDED, fact::DAMAGE_DEALT},
     .phases = {phase::EXECUTION},
     .state = [](const EnemyRow&, const RuleContext& c) -> std::vector<std::string> {
       return {printf_format("额外手臂 %d", progress_count(c, "arms"))};
     },
     .react = [](const EnemyRow& row, const GameFact& fact, const RuleContext& c) -> EffectList {
       // The arm is added when the action is over, so it counts from the next one: with the
       // counter at 0 the first action strikes once, the second twice.
       if (own_action_ended(fact, c)) return {count_up(c, "arms")};
       if (fact.kind == GameFact::DAMAGE_DEALT && fact.subject.is_to(c.actor_id))
         return injury_takes_back(c, fact, row.n.a.value(), "arms");
       return {};
     },
     .before =
         [](const EnemyRow&, Phase phase, const AdjustmentContext& c, RuleAdjustments& out) {
           const int64_t arms = progress_count(c, "arms");
           // The number is that of the repeats, not of the strikes: three arms make four strikes.
           // The cap is applied here and not to the counter, so arms beyond 127 still show on the
           // panel and still have to be torn off.
           if (phase == phase::EXECUTION && c.subject().is_from(c.actor_id) && arms > 0)
             out.push_back(RuleAdjustment::repeat_attack(std::min<int64_t>(arms, MOST_REPEATS)));
         }},
    // enemy.life_borrower: every hit on it is owed two of its actions later;
    // the recovery of that action comes first
    {.id = "enemy.life_borrower",
     .rank = Rank::ELITE,
     .level = 44,
     .stats = enemy_stats(550000, 3500, 6800, 220, 1.5),
     .actions = {"enemy_action.borrowed_life"},
     .passives = {"enemy_action.life_on_credit"},
     .gold = 6000,
     .drops = {{"item.mechanism.dead_mans_shroud", 1}},
     .experience = 40,
     .icon = "heart",
     .n = {.a = pct(25), .b = num(2)},
     .facts = {fact::ENEMY_ACTION_ENDED},
     .phases = {phase::DAMAGE},
     .react = [](const EnemyRow& row, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!own_action_ended(fact, c)) return {};
       // A quarter of 550000, so 137500 comes back after each of its actions, before the hits that
       // fall due are taken.
       return {recover(c, resource::HP, Numeric::product(row.n.a.value(), stat_of(c, stat::HP_MAX)))};
     },
     .before =
         [](const EnemyRow& row, Phase phase, const AdjustmentContext&, RuleAdjustments& out) {
           // The 1.0 puts off the whole hit and leaves nothing to take at once. The delay is
           // counted in enemy actions, not in the player's, and its range starts at 1 so that it
           // can't shrink to none.
           if (phase == phase::DAMAGE)
             out.push_back(
                 RuleAdjustment::defer_damage(1.0, clock::ENEMY_ACTION, count_of(row.n.b.value(), 1, 100)));
         }},
    // enemy.curse_eater: negative statuses of others are swallowed into
    // buffs; the fourth different one strips them and leaves it open
    {.id = "enemy.curse_eater",
     .rank = Rank::ELITE,
     .level = 66,
     .stats = enemy_stats(18000000, 20000, 80000, 2500, 1.5),
     .actions = {"enemy_action.curse_fang"},
     .passives = {"enemy_action.curse_ingestion"},
     .gold = 26000,
     .drops = {{"item.mechanism.profane_vestments", 1}, {"P030", 1}},
     .experience = 45,
     .icon = "book",
     .n = {.a = num(4)},
     .facts = {fact::STATUS_ABSORBED},
     .phases = {phase::STATUS_RECEIVE},
     .references = {StatusId("status.ingested_attack"), StatusId("status.ingested_guard"),
                    StatusId("status.ingested_armor"), StatusId("status.ingestion_vulnerable")},
     .state = [](const EnemyRow&, const RuleContext& c) -> std::vector<std::string> {
       // The entry is missing until the first status has been swallowed, so absence is shown as 0.
       const Value* eaten = c.progress().find(EATEN);
       const size_t count = eaten && eaten->is_array() ? eaten->as_array().size() : 0;
       return {printf_format("已吞食%d/4种诅咒", count)};
     },
     .react = [](const EnemyRow& row, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (fact.kind != GameFact::STATUS_ABSORBED || !fact.subject.is_to(c.actor_id)) return {};
       const Value* status = fact.data.find("status_id");
       if (!status || !status->is_string()) return {};
       const Value* held = c.progress().find(EATEN);
       // Works on a copy, because the stored list changes only through the progress effect
       // returned at the end.
       Array seen = held && held->is_array() ? held->as_array() : Array();
       // Only different statuses count toward the limit. A repeated one leaves the list as it is
       // but still reaches the buff below, so using the same curse again feeds the enemy without
       // bringing it nearer to its indigestion.
       if (!contains(seen, *status)) seen.push_back(*status);
       // Tested before a buff is chosen, so the fourth different status grants none. With three in
       // the list, the fourth makes the size 4: the list is emptied, the ingestion buffs are
       // stripped and the vulnerability is applied. Emptying the list lets the whole cycle begin
       // again.
       if (static_cast<double>(seen.size()) >= row.n.a.value())
         return {RuleEffect::progress(c.source_uid, EATEN, Array()),
                 RuleEffect::cleanse(c.actor_id, category::INGESTION.id()),
                 RuleEffect::status("status.ingestion_vulnerable", c.actor_id, Id("indigestion"))};
       const Value* categories = fact.data.find(STATUS_CATEGORIES);
       // Stands in when the fact carries no categories. It must be a named local, as the reference
       // below is bound to it and used further down.
       const Value none;
       const Value& listed = categories ? *categories : none;
       // The first match wins: a status that is both periodic damage and control feeds the attack
       // buff. Whatever is neither ends up as armor, including a status without categories.
       const Id buff = lists(listed, category::PERIODIC_DAMAGE) ? Id("status.ingested_attack")
                       : lists(listed, category::CONTROL)       ? Id("status.ingested_guard")
                                                                : Id("status.ingested_armor");
       return {RuleEffect::progress(c.source_uid, EATEN, std::move(seen)),
               RuleEffect::status(buff, c.actor_id, Id("ingestion"), {{"stacks", 1.0}})};
     },
     .before =
         [](const EnemyRow&, Phase phase, const AdjustmentContext& c, RuleAdjustments& out) {
           // Statuses that come from the enemy itself pass untouched. Without this test a negative
           // status of its own making, such as its vulnerability, could be swallowed in turn.
           if (phase != phase::STATUS_RECEIVE || c.subject().is_from(c.actor_id)) return;
           const Value& listed = c.query().get(STATUS_CATEGORIES);
           // One of the three categories is enough. The react hook answers the absorbed status and
           // picks the buff.
           if (lists(listed, category::DEBUFF) || lists(listed, category::TEMPORARY_DEBUFF) ||
               lists(listed, category::NEGATIVE))
             out.push_back(RuleAdjustment::absorb_status());
         }},
    // enemy.glass_scorpion: the molt, then the sting while the molt cools
    {.id = "enemy.glass_scorpion",
     .rank = Rank::STRONG,
     .level = 17,
     .stats = enemy_stats(5000, 300, 320, 22, 1.5),
     .actions = {"enemy_action.glass_molt", "enemy_action.venom_sting"},
     .passives = {"enemy_action.barbed_armor"},
     .gold = 120,
     .experience = 22},
    // enemy.candle_keeper: white heals, silver shields, red doubles its
    // damage, until a hit big enough puts each out for the battle
    {.id = "enemy.candle_keeper",
     .rank = Rank::ELITE,
     .level = 62,
     .stats = enemy_stats(10000000, 16000, 60000, 2000, 1.5),
     .actions = {"enemy_action.candle_smite"},
     .passives = {"enemy_action.three_holy_candles"},
     .gold = 20000,
     .drops = {{"item.mechanism.watchmans_lantern", 1}, {"P005", 1}},
     .experience = 45,
     .icon = "fire",
     .n = {.a = pct(35), .b = pct(12), .c = pct(100), .d = pct(8), .e = pct(16), .f = pct(24)},
     .facts = {fact::ENEMY_ACTION_ENDED, fact::DAMAGE_RESOLVED},
     .phases = {phase::DAMAGE},
     .prepare = [](const EnemyRow& row, const RuleContext& c) -> EffectList {
       // Fills the budget before the first exchange, as the next filling comes only at the end of
       // the keeper's own action: 35 percent of 10000000 is 3500000.
       return {RuleEffect::progress(c.source_uid, SHIELD_BUDGET,
                                    Numeric::product(row.n.a.value(), stat_of(c, stat::HP_MAX)))};
     },
     .state = [](const EnemyRow&, const RuleContext& c) -> std::vector<std::string> {
       const auto shown = [&c](Name out) { return progress_flag(c, out) ? "熄灭" : "燃烧"; };
       return {printf_format("白烛%s，银烛%s，赤烛%s", shown("white_out"), shown("silver_out"),
                             shown("red_out"))};
     },
     .react = [](const EnemyRow& row, const GameFact& fact, const RuleContext& c) -> EffectList {
       const double hp_max = stat_of(c, stat::HP_MAX);
       EffectList effects;
       if (own_action_ended(fact, c)) {
         // Each flag is tested anew, so a candle that has gone out stops its own benefit and
         // leaves the other alone. The white one gives 12 percent, or 1200000 HP.
         if (!progress_flag(c, "white_out"))
           effects.push_back(recover(c, resource::HP, Numeric::product(row.n.b.value(), hp_max)));
         // Sets the budget back to the full 35 percent and does not add to it, so an unused shield
         // doesn't pile up over several actions.
         if (!progress_flag(c, "silver_out"))
           effects.push_back(
               RuleEffect::progress(c.source_uid, SHIELD_BUDGET, Numeric::product(row.n.a.value(), hp_max)));
         return effects;
       }
       if (fact.kind != GameFact::DAMAGE_RESOLVED || !fact.subject.is_to(c.actor_id)) return {};
       // Measures the hit by its after_defense value, unlike injury_takes_back, which goes by the
       // HP lost. A fact without this number counts as 0 and puts out nothing.
       const Value* after_defense = fact.data.find(AFTER_DEFENSE);
       const double dealt = after_defense && after_defense->is_number() ? after_defense->as_real() : 0.0;
       // All three candles are checked, with no stop at the first: a hit of 1700000 puts out white
       // and silver together and leaves red, which needs 2400000.
       for (const Candle& candle : CANDLES) {
         // A hit of exactly the threshold is enough. A candle already out is skipped, so its flag
         // is not set again.
         if (progress_flag(c, candle.out) ||
             !(dealt >= Numeric::product((row.n.*candle.threshold).value(), hp_max)))
           continue;
         effects.push_back(RuleEffect::progress(c.source_uid, candle.out.id(), true));
         // The rest of the budget goes with the candle. The flag alone would already stop
         // silver_shield and the refill; the zero keeps the stored value in line with them.
         if (candle.out == Name("silver_out"))
           effects.push_back(RuleEffect::progress(c.source_uid, SHIELD_BUDGET, 0.0));
       }
       return effects;
     },
     .before =
         [](const EnemyRow& row, Phase phase, const AdjustmentContext& c, RuleAdjustments& out) {
           // The damage phase also comes up for blows the keeper deals, so the shield is added
           // only when the keeper is the target.
           if (phase == phase::DAMAGE && aimed_at_owner(c))
             for (RuleAdjustment& shield : silver_shield(row, c)) out.push_back(std::move(shield));
         },
     .modifiers = [](const EnemyRow& row, const ModifierContext& c) -> std::vector<ValueModifier> {
       // Red needs no effect to end its bonus: the flag is read whenever the modifiers are asked
       // for, so the 100 percent increase is gone once the flag is set.
       if (progress_flag(c, "red_out")) return {};
       return {ValueModifier::pool_increase(stat::DAMAGE.id(), row.n.c.value(), pool::DAMAGE_TYPE.id(),
                                            Id("red_candle"))};
     },
     .shields = silver_shield},
    // enemy.three_faced_idol: nine tenths less of one damage type, turning
    // stone, mirror, void with each of its actions
    {.id = "enemy.three_faced_idol",
     .rank = Rank::ELITE,
     .level = 48,
     .stats = enemy_stats(1600000, 5000, 13000, 400, 1.5),
     .actions = {"enemy_action.threefold_judgment"},
     .passives = {"enemy_action.turning_faces"},
     .gold = 9500,
     .drops = {{"item.mechanism.true_damage_relic", 1}},
     .experience = 42,
     .icon = "shield",
     .n = {.a = pct(90)},
     .facts = {fact::ENEMY_ACTION_ENDED},
     .state = [](const EnemyRow&, const RuleContext& c) -> std::vector<std::string> {
       const int64_t face = face_of(c);
       // The remainder wraps the preview around, so after the void face, index 2, stone is
       // announced next. It must be the same step as in react.
       return {printf_format("当前：%s  下次行动后：%s", FACE_NAMES[face], FACE_NAMES[(face + 1) % 3])};
     },
     .react = [](const EnemyRow&, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!own_action_ended(fact, c)) return {};
       // Stores an index that has already passed through face_of, so even a bad stored value is
       // back in range after one turn.
       return {RuleEffect::progress(c.source_uid, FACE, (face_of(c) + 1) % 3)};
     },
     .modifiers = [](const EnemyRow& row, const ModifierContext& c) -> std::vector<ValueModifier> {
       ValueModifier reduction =
           ValueModifier::flat(stat::ABSOLUTE_DAMAGE_REDUCTION.id(), row.n.a.value(), FACE);
       // The scope ties the reduction to the damage type of the present face; without it the 90
       // percent would hold against every type. The key is taken from type_name and not written
       // out, so it follows the names used for attacks.
       reduction.scope.set(DAMAGE_TYPE, AttackRequest::type_name(FACE_TYPES[face_of(c)]).str());
       return {reduction};
     }},
    // enemy.treasure_sprite: gone at the end of its third action
    {.id = "enemy.treasure_sprite",
     .rank = Rank::ELITE,
     .level = 10,
     .stats = with_stat(enemy_stats(450, 180, 28, 3, 1.5), stat::EVADE_CHANCE, 0.9),
     .actions = {"enemy_action.special_claw"},
     .passives = {"enemy_action.fleeting_treasure"},
     .gold = 1200,
     .drops = {{"item.special.sprite_gift", 1}},
     .experience = 30,
     .icon = "star",
     .n = {.a = num(3)},
     .facts = {fact::ENEMY_ACTION_ENDED},
     .state = [](const EnemyRow& row, const RuleContext& c) -> std::vector<std::string> {
       const int64_t left = count_of(row.n.a.value(), 0, 100) - progress_count(c, "actions_used");
       // Counts down from 3 and stops at 0, so the panel shows no negative number if the count
       // runs past the limit.
       return {printf_format("%d回合后逃离", std::max<int64_t>(0, left))};
     },
     .react = [](const EnemyRow& row, const GameFact& fact, const RuleContext& c) -> EffectList {
       // If the sprite dies within its own action, the end of that action must not turn the kill
       // into an escape.
       if (!own_action_ended(fact, c) || !owner_alive(c)) return {};
       // Relies on the count already including the action that has just ended: at 1 and 2 the
       // sprite stays, at 3 it leaves.
       if (static_cast<double>(progress_count(c, "actions_used")) < row.n.a.value()) return {};
       return {RuleEffect::enemy_departure()};
     }},
    // enemy.panis: an eighth of the player's wheel more is polluted at the
    // start and after each of its actions
    {.id = "enemy.panis",
     .rank = Rank::ELITE,
     .level = 45,
     .stats = enemy_stats(900000, 4000, 9000, 300, 1.5),
     .actions = {"enemy_action.threefold_judgment"},
     .passives = {"enemy_action.polluted_wheel"},
     .gold = 8500,
     .drops = {{"item.mechanism.wordless_grimoire", 1}, {"P027", 1}, {"P010", 1}},
     .experience = 45,
     .icon = "blood",
     .n = {.a = pct(12.5)},
     .facts = {fact::ENEMY_ACTION_ENDED},
     .prepare = [](const EnemyRow& row, const RuleContext& c) -> EffectList {
       // Draws a new random place between 0 and 1 for a stretch of 0.125 of the wheel. React makes
       // the same call, so after three of its actions four stretches have been laid, the first of
       // them before the player's first spin. The two calls must stay alike, as the passive
       // describes a single rule.
       return {RuleEffect::wheel_overlay(c.opponent_id, c.random_real(0.0, 1.0), row.n.a.value())};
     },
     .react = [](const EnemyRow& row, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!own_action_ended(fact, c)) return {};
       return {RuleEffect::wheel_overlay(c.opponent_id, c.random_real(0.0, 1.0), row.n.a.value())};
     }},
    // enemy.discord: every spin draws twice, and a pair of one action is void
    {.id = "enemy.discord",
     .rank = Rank::ELITE,
     .level = 38,
     .stats = enemy_stats(180000, 2000, 3500, 180, 1.5),
     .actions = {"enemy_action.glass_ray"},
     .passives = {"enemy_action.discordant_pair"},
     .gold = 4500,
     .drops = {{"item.mechanism.reverse_hourglass", 1}},
     .experience = 40,
     .icon = "echo",
     .n = {.a = num(2), .b = num(3)},
     .prepare = [](const EnemyRow& row, const RuleContext&) -> EffectList {
       // The rule is set once before the battle and needs nothing further: the row has no react
       // hook and keeps no progress. The draws, here 2, have a range that starts at 1, so a spin
       // can't end up without a draw.
       return {
           RuleEffect::wheel_batch(count_of(row.n.a.value(), 1, 8), true, count_of(row.n.b.value(), 0, 100))};
     }},
    // enemy.banshee: bells on up to three of the player's actions; each use
    // rings one, the seventh strikes, and every 15% of its HP lost takes one back
    {.id = "enemy.banshee",
     .rank = Rank::ELITE,
     .level = 58,
     .stats = enemy_stats(4500000, 11000, 38000, 1200, 1.5),
     .actions = {"enemy_action.glass_ray"},
     .passives = {"enemy_action.funeral_bells"},
     .gold = 15000,
     .drops = {{"item.mechanism.funeral_silver_bell", 1}, {"P023", 2}},
     .experience = 45,
     .icon = "bell",
     .n = {.a = num(3), .b = num(7), .c = num(3), .d = pct(50), .e = pct(15)},
     .facts = {fact::ACTION_USED, fact::DAMAGE_DEALT},
     .prepare = [](const EnemyRow& row, const RuleContext& c) -> EffectList {
       std::vector<Id> candidates;
       // Auxiliary actions are left out, and so are entries without an id, which could be neither
       // marked nor recognised later.
       for (const Value& action : owned_actions(c))
         if (field_id(action, CATEGORY) != AUXILIARY && !field_id(action, ID).empty())
           candidates.push_back(field_id(action, ID));
       // With fewer than three candidates all of them are marked. This bound also keeps the loop
       // from drawing out of an empty list.
       const size_t draws =
           std::min(candidates.size(), static_cast<size_t>(count_of(row.n.a.value(), 0, 64)));
       std::vector<Id> marked;
       for (size_t i = 0; i < draws; ++i) {
         const int64_t index = c.random_int(0, static_cast<int64_t>(candidates.size()) - 1);
         marked.push_back(candidates[static_cast<size_t>(index)]);
         // Takes the drawn action out, so the same one can't be marked twice, and the upper bound
         // of the next draw shrinks with the list.
         candidates.erase(candidates.begin() + index);
       }
       // Without an eligible action nothing is stored, and react then finds no marks and rings no
       // bell.
       if (marked.empty()) return {};
       // The ids are kept in progress for react and the panel, while the second effect marks the
       // actions on the player's side. Both come from the same list and must stay so, or the bell
       // would ring for other actions than those shown.
       return {RuleEffect::progress(c.source_uid, MARKED, Array(marked.begin(), marked.end())),
               RuleEffect::mark_actions(c.opponent_id, marked, Id("丧钟：使用此行动，钟声+1"))};
     },
     .state = [](const EnemyRow&, const RuleContext& c) -> std::vector<std::string> {
       std::string line = printf_format("丧钟%d/7", progress_count(c, "bells"));
       const Value* marked = c.progress().find(MARKED);
       std::string names;
       // Goes through the player's actions and not through the stored ids, because the names are
       // found there. An action the player no longer owns drops out of the line.
       for (const Value& action : owned_actions(c)) {
         if (!marked || !marked->is_array() ||
             !contains(marked->as_array(), Value(field_id(action, ID).str())))
           continue;
         // No dictionary test is needed: an entry of another type gives an empty id, which prepare
         // kept out of the marks.
         const Value* name = action.as_dict().find(NAME);
         if (!names.empty()) names += "、";
         names += name && name->is_string() ? name->as_string() : field_id(action, ID).str();
       }
       if (!names.empty()) line += "，标记行动：" + names;
       return {line};
     },
     .react = [](const EnemyRow& row, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (fact.kind == GameFact::ACTION_USED && fact.subject.is_from(c.opponent_id)) {
         const Value* marked = c.progress().find(MARKED);
         // An action without a mark ends the hook here, so it neither rings a bell nor brings the
         // strike nearer.
         if (!marked || !marked->is_array() ||
             !contains(marked->as_array(), Value(fact.subject.action_id().str())))
           return {};
         // The range starts at 1 because this number is the divisor of the remainder below, and a
         // 0 would be undefined behaviour.
         const int64_t full = count_of(row.n.b.value(), 1, 1000);
         const int64_t bells = progress_count(c, "bells") + 1;
         // The remainder starts the count over on the stroke: the bells go from 6 to 7, and 0 is
         // stored.
         EffectList effects = {RuleEffect::progress(c.source_uid, BELLS, bells % full)};
         if (bells >= full) {
           // Three times its own attack plus half of the player's HP maximum. With an attack of
           // 38000 and a player of 100000 HP that is 114000 plus 50000, or 164000. Without a
           // stored maximum the second part is 0.
           const double toll =
               Numeric::sum(Numeric::product(row.n.c.value(), stat_of(c, stat::ATK)),
                            Numeric::product(row.n.d.value(), c.opponent_stats->get("hp_max", 0.0)));
           AttackRequest strike(AttackRequest::clamp_amount(toll), DamageType::TRUE_DAMAGE);
           // Labels the strike as an additional one with its own reason, which has to happen
           // before the request goes into the damage effect.
           strike.as_additional(Id("funeral_bell"));
           effects.push_back(RuleEffect::damage(strike, c.actor_id, c.opponent_id));
         }
         return effects;
       }
       if (fact.kind == GameFact::DAMAGE_DEALT && fact.subject.is_to(c.actor_id))
         return injury_takes_back(c, fact, row.n.e.value(), "bells");
       return {};
     }},
    // enemy.clock_eater: a hand for every cooldown of the player that ends,
    // a strike more for each on its next action; beaten, it ends them all
    {.id = "enemy.clock_eater",
     .rank = Rank::ELITE,
     .level = 34,
     .stats = enemy_stats(100000, 1200, 2600, 160, 1.5),
     .actions = {"enemy_action.clock_bite"},
     .passives = {"enemy_action.borrowed_clockhands"},
     .gold = 3200,
     .drops = {{"item.mechanism.joshuas_watch", 1}, {"P029", 2}},
     .experience = 40,
     .icon = "hourglass",
     .facts = {fact::COOLDOWN_ENDED, fact::ACTION_USED},
     .phases = {phase::EXECUTION},
     .finished = [](const EnemyRow&, const RuleContext& c, BattleOutcome outcome) -> EffectList {
       // A lost or otherwise ended battle gives nothing back.
       if (outcome != BattleOutcome::VICTORY) return {};
       EffectList effects;
       for (const Value& action : owned_actions(c)) {
         const Value* cooldown = action.is_dict() ? action.as_dict().find(COOLDOWN) : nullptr;
         // The bound of INT32_MAX also makes sure that the number can be negated below without
         // overflow. A missing cooldown counts as 0 and is passed over.
         const int64_t left =
             cooldown && cooldown->is_number() ? count_of(cooldown->as_real(), 0, INT32_MAX) : 0;
         // The change is the negative of what is left, so a cooldown of 4 gets -4 and ends. The
         // opponent is named because the effect comes from the enemy's hook but is meant for the
         // player's action.
         if (left > 0)
           effects.push_back(RuleEffect::change_cooldown(field_id(action, ID), -left, c.opponent_id));
       }
       return effects;
     },
     .state = [](const EnemyRow&, const RuleContext& c) -> std::vector<std::string> {
       return {printf_format("指针 %d", progress_count(c, "hands"))};
     },
     .react = [](const EnemyRow&, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (fact.kind == GameFact::COOLDOWN_ENDED && fact.subject.is_from(c.opponent_id))
         return {count_up(c, "hands")};
       // Its own use of an action spends all the hands at once. This depends on the execution
       // phase having read them before, as an earlier reset would cost the enemy its extra
       // strikes.
       if (fact.kind == GameFact::ACTION_USED && fact.subject.is_from(c.actor_id))
         return {RuleEffect::progress(c.source_uid, HANDS, int64_t{0})};
       return {};
     },
     .before =
         [](const EnemyRow&, Phase phase, const AdjustmentContext& c, RuleAdjustments& out) {
           const int64_t hands = progress_count(c, "hands");
           // Five hands make five repeats, so six strikes. Hands above the cap bring no strike and
           // are lost with the reset.
           if (phase == phase::EXECUTION && c.subject().is_from(c.actor_id) && hands > 0)
             out.push_back(RuleAdjustment::repeat_attack(std::min<int64_t>(hands, MOST_REPEATS)));
         }},
    // enemy.sword_devourer: swallows the player's first worn weapon for the
    // battle and spits it out at the sixth hit; beaten, the weapon grows
    {.id = "enemy.sword_devourer",
     .rank = Rank::ELITE,
     .level = 40,
     .stats = enemy_stats(300000, 2600, 4000, 190, 1.5),
     .actions = {"enemy_action.special_claw"},
     .passives = {"enemy_action.devoured_weapon"},
     .gold = 5200,
     .experience = 40,
     .icon = "weapon",
     .n = {.a = num(6), .b = pct(20)},
     .facts = {fact::ATTACK_RESOLVED},
     .prepare = [](const EnemyRow&, const RuleContext& c) -> EffectList {
       const Value* entry = c.actors->find(c.opponent_id);
       const Value* equipment = entry && entry->is_dict() ? entry->as_dict().find(Id("equipment")) : nullptr;
       if (!equipment || !equipment->is_array()) return {};
       // The first match in the order of the equipment list ends the search, so a second worn
       // weapon stays with the player.
       for (const Value& item : equipment->as_array()) {
         if (!item.is_dict()) continue;
         const Dict& fields = item.as_dict();
         const Value* worn = fields.find(Id("equipped"));
         const Value* kind = fields.find(CATEGORY);
         const Value* uid = fields.find(Id("uid"));
         // The types are tested here, before the category and uid are read as such below; an
         // incomplete entry is passed over like an item that isn't worn.
         if (!worn || !worn->is_bool() || !worn->as_bool() || !kind || !kind->is_int() || !uid ||
             !uid->is_string())
           continue;
         if (kind->as_int() != static_cast<int64_t>(ItemCategory::WEAPON)) continue;
         // The uid goes into progress together with the loan, because the return at the sixth hit
         // and the reward at the end both find the weapon through it.
         return {RuleEffect::progress(c.source_uid, WEAPON, uid->as_string()),
                 RuleEffect::borrow_equipment(uid->as_string(), c.actor_id)};
       }
       return {};
     },
     .finished = [](const EnemyRow& row, const RuleContext& c, BattleOutcome outcome) -> EffectList {
       const std::string weapon = progress_text(c, WEAPON);
       // Does not ask whether the weapon was already spat out: a victory before the sixth hit
       // gives the same 20 percent, since the uid stays stored either way.
       if (outcome != BattleOutcome::VICTORY || weapon.empty()) return {};
       return {RuleEffect::enhance_item(weapon, row.n.b.value())};
     },
     .state = [](const EnemyRow& row, const RuleContext& c) -> std::vector<std::string> {
       // The order of the tests matters. Without a weapon there is nothing to count, and once it
       // is returned the number of hits left has no meaning.
       if (progress_text(c, WEAPON).empty()) return {"没有吞下武器"};
       if (progress_flag(c, "returned")) return {"武器已归还"};
       const int64_t left = count_of(row.n.a.value(), 0, 1000) - progress_count(c, "hits");
       return {printf_format("再受%d次攻击后吐出武器", std::max<int64_t>(0, left))};
     },
     .react = [](const EnemyRow& row, const GameFact& fact, const RuleContext& c) -> EffectList {
       // Each attack that hits counts, even one that costs no HP, unlike at the greedy grave,
       // which asks for a loss.
       if (fact.kind != GameFact::ATTACK_RESOLVED || !fact.subject.is_to(c.actor_id) || !fact.attack().hit())
         return {};
       const std::string weapon = progress_text(c, WEAPON);
       // The flag stops the count after the return, so the weapon is handed back once.
       if (weapon.empty() || progress_flag(c, "returned")) return {};
       // The new count is worked out here, as the progress effect has not been applied yet when
       // the limit is tested. The sixth hit therefore returns the weapon itself and not the one
       // after it.
       const int64_t hits = progress_count(c, "hits") + 1;
       EffectList effects = {RuleEffect::progress(c.source_uid, HITS, hits)};
       if (static_cast<double>(hits) >= row.n.a.value()) {
         effects.push_back(RuleEffect::progress(c.source_uid, RETURNED, true));
         effects.push_back(RuleEffect::return_equipment(weapon));
       }
       return effects;
     }},
    // enemy.miser_dragon: a hoard of gold takes the damage, a tenth of it goes
    // with each of its actions, and the victor takes what is left
    {.id = "enemy.miser_dragon",
     .rank = Rank::ELITE,
     .level = 56,
     .stats = enemy_stats(1800000, 10000, 24000, 1000, 1.5),
     .actions = {"enemy_action.golden_breath", "enemy_action.special_claw"},
     .passives = {"enemy_action.golden_hoard"},
     .experience = 42,
     .icon = "coin",
     .n = {.a = num(3000000), .b = pct(10)},
     .facts = {fact::ACTION_USED},
     .phases = {phase::DAMAGE},
     .prepare = [](const EnemyRow& row, const RuleContext& c) -> EffectList {
       EffectRef hoard = RuleEffect::gold(row.n.a.value(), false, Id("hoard"));
       // Makes the dragon the owner of the 3000000. The hooks below work on that gold, so it needs
       // no progress entry of its own.
       hoard->actor_id = c.actor_id;
       return {hoard};
     },
     .state = [](const EnemyRow&, const RuleContext& c) -> std::vector<std::string> {
       // Rounds down, so a last fraction of a coin shows as 0 although it still counts as a hoard
       // in react.
       return {printf_format("金币护盾 %.0fG", std::floor(std::fmax(0.0, c.gold)))};
     },
     .react = [](const EnemyRow& row, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (fact.kind != GameFact::ACTION_USED || !fact.subject.is_from(c.actor_id) || !(c.gold > 0))
         return {};
       // A tenth of the present hoard, not of the first one: 3000000 falls to 2700000, then to
       // 2430000. The loss shrinks with the hoard, so a quick victory leaves more for the player.
       ResourceRequest loss(Numeric::product(row.n.b.value(), c.gold), names::GOLD, c.actor_id);
       // The amount is positive and this operation turns it into a loss. It must be set before the
       // effect is made from the request.
       loss.operation = ResourceRequest::Operation::LOSE;
       EffectRef effect = RuleEffect::resource_change(loss);
       effect->actor_id = c.actor_id;
       return {effect};
     },
     .before =
         [](const EnemyRow&, Phase phase, const AdjustmentContext& c, RuleAdjustments& out) {
           // Gold stands in for damage aimed at the dragon only; its own blows go through the same
           // phase and must not touch the hoard.
           if (phase == phase::DAMAGE && aimed_at_owner(c))
             out.push_back(RuleAdjustment::guard(names::GOLD, 1.0));
         },
     .defeated = [](const EnemyRow&, const WorldContext& world) -> EffectList {
       // This hook gets the world and not a rule context, so the hoard is looked up in the actors'
       // resources under "enemy".
       const Value* enemy = world.actor_resources->find(Id("enemy"));
       const Value* gold = enemy && enemy->is_dict() ? enemy->as_dict().find(names::GOLD) : nullptr;
       const double left = gold && gold->is_number() ? Numeric::normalized(gold->as_real()) : 0.0;
       // The row has no gold of its own, so the hoard is the whole gold reward it names, and an
       // empty one pays nothing.
       if (!(left > 0)) return {};
       return {RuleEffect::gold(left, false, Id("kill"))};
     }},
    // enemy.profanation: a hundredfold copy of the player's attributes, and
    // of its three best actions, whichever it can use best
    {.id = "enemy.profanation",
     .rank = Rank::ELITE,
     .level = 80,
     .stats = enemy_stats(1000, 1000, 10, 0, 1.5),
     .actions = {"enemy_action.special_claw"},
     .passives = {"enemy_action.profaned_mirror"},
     .gold = 50000,
     .drops = {{"item.mechanism.witch_glass_eye", 1}, {"item.mechanism.world_tree_amber", 2}},
     .experience = 45,
     .picks_best_action = true,
     .snapshot_from = "player",
     .snapshot_factors = {{stat::STRENGTH, 100},
                          {stat::AGILITY, 100},
                          {stat::INTELLIGENCE, 100},
                          {stat::ATK, 100},
                          {stat::ARMOR, 100},
                          {stat::PHYSICAL_BLOCK_FLAT, 100},
                          {stat::MAGICAL_BLOCK_FLAT, 100},
                          {stat::FINAL_DAMAGE_REDUCTION, 100},
                          {stat::HP_MAX, 100},
                          {stat::MP_MAX, 100}},
     .icon = "eye",
     .n = {.a = num(3)},
     .prepare = [](const EnemyRow& row, const RuleContext& c) -> EffectList {
       // Copies from the opponent to the enemy, in that order of arguments; swapped, they would
       // name the player as the receiver. The row's own stats are small because the snapshot
       // supplies the strength: a player's attack of 500 becomes 50000 at the factor 100.
       return {RuleEffect::copy_action_pool(c.opponent_id, c.actor_id, count_of(row.n.a.value(), 0, 64))};
     }},
};

}  // namespace

void add(DefinitionTable& table) {
  // As a template argument the table has to be a compile-time constant, which is why its helpers,
  // such as with_stat, are constexpr.
  add_rows<ROWS>(table);
}

}  // namespace wf::content::enemies_mechanisms
