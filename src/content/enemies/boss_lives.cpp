// The bosses whose fight runs through lives: the white-night witch dies six
// times before the seventh death holds, each time back at full HP and MP
// with her base stats a hundred times larger and one more passive unlocked.
#include <cmath>

#include "content/enemies/enemies.h"
#include "content/kit/enemy_row.h"
#include "content/kit/hook_helpers.h"

namespace wf::content::enemies_boss_lives {

namespace {

using Rank = EnemyRow::Rank;

constexpr Name LIVES_LEFT = "lives_left";
constexpr Name LIVES_LOST = "lives_lost";

// Revivals used so far; a, the lives, bound the count.
int64_t lives_lost(const EnemyRow& row, const ContentContext& c) {
  return std::clamp<int64_t>(progress_count(c, LIVES_LOST), 0, count_of(row.n.a.value(), 1, 64) - 1);
}

constexpr EnemyRow ROWS[] = {
    // enemy.white_night_witch: a lives, each revival b times her base stats;
    // her ATK is c times more from the first life on
    {.id = "enemy.white_night_witch",
     .rank = Rank::BOSS,
     .level = 100,
     .stats = {{stat::STRENGTH, 0},
               {stat::AGILITY, 100000},
               {stat::INTELLIGENCE, 250000},
               {stat::HP_MAX, 1e25},
               {stat::MP_MAX, 2e9},
               {stat::ATK, 5000000},
               {stat::ARMOR, 12000},
               {stat::TECHNIQUE, 1000},
               {stat::CRIT_MULTIPLIER, 2.0}},
     .actions = {"enemy_action.raven_blades", "enemy_action.white_night_stars", "enemy_action.witch_verdict",
                 "enemy_action.mana_eclipse", "enemy_action.black_sun"},
     .passives = {"enemy_action.seven_lives", "enemy_action.seventh_tide", "enemy_action.witch_critical"},
     .granted = {"enemy_action.witch_evasion", "enemy_action.witch_absolute",
                 "enemy_action.odd_round_sanctuary", "enemy_action.double_turn",
                 "enemy_action.inexhaustible_mana", "enemy_action.unbound_actions"},
     .experience = 0,
     .milestone = "witch_defeated",
     .n = {.a = num(7), .b = num(100), .c = num(100)},
     .facts = {fact::DIED},
     .phases = {phase::DEATH},
     .react = [](const EnemyRow&, const GameFact& fact, const RuleContext& c) -> EffectList {
       // A death answered by a revival is delivered to her alive again.
       if (fact.kind != GameFact::DIED || !fact.subject.is_from(c.actor_id) || owner_alive(c)) return {};
       return {RuleEffect::progress(c.source_uid, LIVES_LEFT.id(), 0)};
     },
     .before =
         [](const EnemyRow& row, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (!c.subject().is_to(c.actor_id)) return;
           const int64_t lives = count_of(row.n.a.value(), 1, 64);
           const int64_t lost = lives_lost(row, c);
           if (lost >= lives - 1) return;
           out.push_back(RuleAdjustment::resurrect(false)
                             .with_progress(LIVES_LOST.id(), lost + 1)
                             .with_progress(LIVES_LEFT.id(), lives - 1 - lost));
         },
     .modifiers = [](const EnemyRow& row, const ModifierContext& c) -> std::vector<ValueModifier> {
       const double factor = std::pow(row.n.b.value(), static_cast<double>(lives_lost(row, c)));
       std::vector<ValueModifier> out;
       for (const StatValue& base : row.stats) {
         const Id stat = base.stat.id();
         const double grown = Numeric::product(c.original_values().get(stat, base.value), factor - 1.0);
         out.push_back(ValueModifier::flat(stat, grown));
       }
       out.push_back(ValueModifier::multiply(stat::ATK.id(), row.n.c.value(), "white_night_attack"));
       return out;
     },
     .acquired = [](const EnemyRow& row, const RuleContext& c) -> EffectList {
       return {RuleEffect::progress(c.source_uid, LIVES_LEFT.id(), count_of(row.n.a.value(), 1, 64))};
     },
     .grants = [](const EnemyRow& row, const ContentContext& c) -> std::vector<Id> {
       std::vector<Id> granted;
       const size_t unlocked = std::min(static_cast<size_t>(lives_lost(row, c)), row.granted.size());
       for (size_t i = 0; i < unlocked; ++i) granted.push_back(row.granted[i].id());
       return granted;
     }},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::enemies_boss_lives
