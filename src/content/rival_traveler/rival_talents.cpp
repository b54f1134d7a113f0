// The race's two talents. talent.rival_forgetting lives in the rival's own
// run: every cleared stage takes levels from it (given back in a duel), its
// experience grows with the stage, and outside a duel it always rises again.
// talent.rival_desecration is the player's: in a duel every few hits of its
// holder take a level from the rival, fewer with every duel already won.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "content/kit/hook_helpers.h"
#include "content/kit/names.h"
#include "content/kit/talent_rows.h"
#include "content/rival_traveler/rival_traveler.h"

namespace wf::content::rival_traveler_talents {

namespace {

using Row = TalentRow;
using namespace rival_traveler;

// However many duels were won, a level still costs one hit.
constexpr int64_t FEWEST_HITS = 1;
constexpr int64_t MOST = std::numeric_limits<int64_t>::max();

const Id ACTOR_ID("actor_id"), WINNER("winner"), STAGE("stage");
constexpr Name LEVEL = "level";

Id id_in(const Dict& data, Id key) {
  const Value* value = data.find(key);
  return value && value->is_string() ? value->as_id() : Id();
}

// The journey's stage (the one just cleared, while its clear is told).
int64_t journey_stage(const RuleContext& context) {
  const Value* stage = context.journey->find(STAGE);
  return stage && stage->is_number() ? count_of(stage->as_real(), 0, MOST) : 0;
}

int64_t whole(const Formula& number, const RuleContext& context) {
  return count_of(number(context), 0, MOST);
}

// --- talent.rival_forgetting ---

// Its holder walks its own journey as that run's player; as the enemy it is
// in a duel, where it dies like any foe.
bool on_own_journey(const RuleContext& context) {
  return context.actor_id == names::PLAYER && !context.rival_duel;
}

EffectList forget_levels(const Row& row, const GameFact& fact, const RuleContext& context) {
  if (fact.kind != GameFact::STAGE_CLEARED || id_in(fact.data, ACTOR_ID) != context.actor_id) return {};
  const int64_t by_stage = count_of(row.n.a(context) * static_cast<double>(journey_stage(context)), 0, MOST);
  const int64_t levels = std::min(context.level - 1, by_stage);
  if (levels <= 0) return {};
  return {count_up(context, SUPPRESSED_KEY, levels), RuleEffect::change_level(-levels)};
}

void forgetting_rules(const Row& row, Phase phase, const AdjustmentContext& context, RuleAdjustments& out) {
  if (phase == Phase::EXPERIENCE) {
    const double stage = static_cast<double>(journey_stage(context));
    if (stage > 0)
      out.push_back(RuleAdjustment::term(ValueModifier::pool_increase(
          stat::EXPERIENCE.id(), row.n.b(context) * stage, pool::ATTRIBUTE.id(), Id("rapid_growth"))));
  } else if (phase == Phase::DEATH && on_own_journey(context) && aimed_at_owner(context)) {
    out.push_back(RuleAdjustment::resurrect(false));
  }
}

int64_t suppressed(const Row&, const ContentContext& context) {
  return progress_count(context, SUPPRESSED_KEY);
}

// --- talent.rival_desecration ---

// Hits per level lost, by the duels won before this one.
int64_t hits_per_level(const Row& row, const RuleContext& context) {
  // Counts of an edited save stay in range: no defeat below 0, no hit past the end.
  const int64_t defeats = std::max<int64_t>(0, progress_count(context, DEFEATS_KEY));
  return std::max(FEWEST_HITS, whole(row.n.a, context) - defeats);
}

EffectList desecrate(const Row& row, const RuleContext& context) {
  const int64_t hits = std::clamp<int64_t>(progress_count(context, HITS_KEY), 0, MOST - 1) + 1;
  if (hits < hits_per_level(row, context))
    return {RuleEffect::progress(context.source_uid, HITS_KEY.id(), hits)};
  EffectList effects{RuleEffect::progress(context.source_uid, HITS_KEY.id(), int64_t{0})};
  const int64_t lost = whole(row.n.b, context);
  for (int64_t level = 0; level < lost; ++level)
    effects.push_back(RuleEffect::lower_enemy_level(context.opponent_id));
  const double before = entry_real(context, context.opponent_id, LEVEL);
  if (before - static_cast<double>(lost) <= row.n.c(context))
    effects.push_back(RuleEffect::execute_life(context.opponent_id));
  return effects;
}

EffectList desecration_react(const Row& row, const GameFact& fact, const RuleContext& context) {
  if (!context.rival_duel) return {};
  if (fact.kind == GameFact::BATTLE_STARTED)
    return {RuleEffect::progress(context.source_uid, HITS_KEY.id(), int64_t{0})};
  if (fact.kind == GameFact::BATTLE_ENDED) {
    if (id_in(fact.data, WINNER) != context.actor_id) return {};
    return {count_up(context, DEFEATS_KEY, whole(row.n.e, context))};
  }
  if (!fact.subject.is_from(context.actor_id) || !fact.subject.is_to(context.opponent_id) ||
      !fact.attack().hit() || !alive_in(context, context.opponent_id))
    return {};
  return desecrate(row, context);
}

constexpr Row ROWS[] = {
    // talent.rival_forgetting
    {.id = "talent.rival_forgetting",
     .quality = Row::Quality::EX,
     .icon = "hourglass",
     .n = {.a = num(8), .b = pct(25)},
     .occupies_slot = false,
     .drawable = false,
     .removal = Row::RemovalPolicy::COMBINATION_ONLY,
     .facts = {fact::STAGE_CLEARED},
     .phases = {Phase::DEATH, Phase::EXPERIENCE},
     .react = forget_levels,
     .before = forgetting_rules,
     .suppressed_levels = suppressed},
    // talent.rival_desecration: a: hits per level before any duel is won, b:
    // levels lost, c: the level that executes, d: duels that end the rival
    // for good (the rival rules count them), e: the count per duel won
    {.id = "talent.rival_desecration",
     .quality = Row::Quality::EX,
     .icon = "eye",
     .n = {.a = num(3), .b = num(1), .c = num(0), .d = num(3), .e = num(1)},
     .occupies_slot = false,
     .drawable = false,
     .removal = Row::RemovalPolicy::COMBINATION_ONLY,
     .facts = {fact::BATTLE_STARTED, fact::ATTACK_RESOLVED, fact::BATTLE_ENDED},
     .react = desecration_react},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::rival_traveler_talents
