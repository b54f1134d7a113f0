/*
 * Decides luck checks and rolls the fluctuating values that luck gives to content. assess works
 * out the odds from base percent, luck and adjustments; preview stops there, while evaluate also
 * rolls and asks for an outcome factor, and check uses it to queue one of an effect's two
 * branches. advance draws one fortune for the player and rolls the values of every active source
 * that has fluctuations into state.luck_values, by definition id. prepare_luck_values does so for
 * a single definition that has no values yet.
 */
#include "engine/luck_rules.h"

#include <algorithm>
#include <cmath>

#include "content/kit/names.h"
#include "engine/active_source.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "engine/outcome_scaling.h"
#include "model/contexts/content_context.h"
#include "model/values/numeric.h"
#include "platform/check.h"
#include "run/item_use.h"

namespace wf {
namespace {

using Kind = RuleAdjustment::Kind;

using names::PLAYER;
const Id LUCK("luck");

// Beyond this a step count no longer converts exactly to an integer.
constexpr double MAX_STEPS = 4.0e15;

// Both phases of a check start from this query, so adjustments can match the same three names
// before and after the roll.
Query check_query(Id actor, Id key, Id purpose) {
  Query query;
  query.set("actor_id", actor).set("key", key).set("purpose", purpose);
  return query;
}

// A count stat as a whole number of extra rolls; an endless count would never finish.
int64_t extra_rolls(double value, Id key) {
  // Fractions are dropped and negative counts give none: 2.7 means two extra rolls, -1 means zero.
  const double count = std::floor(Numeric::normalized(value));
  WF_CHECK(count < MAX_STEPS, "Luck roll choices out of range for %s: %g", key.str(), count);
  return count > 0 ? static_cast<int64_t>(count) : 0;
}

}  // namespace

// Luck adds percentage points: 30 with luck 15 gives 45, and 95 with luck 10 stops at 100.
double LuckRules::probability(double base_percent, double luck) {
  return std::clamp(Numeric::normalized(base_percent + luck), 0.0, 100.0);
}

// Only computes: the rolls are left to evaluate. The estimated flag is passed on to the engine
// with the query, which tells a preview from a real check.
LuckResult LuckRules::assess(double base_percent, Id key, GameEngine& engine, Id actor, bool estimated,
                             Id purpose, double floor_percent) {
  LuckResult result;
  result.luck = Numeric::normalized(engine.state.actor(actor).stats.value(LUCK));
  result.single_probability = probability(base_percent, result.luck);
  const RuleAdjustments adjustments =
      engine.before(actor, RuleAdjustment::Phase::LUCK_CHECK, check_query(actor, key, purpose),
                    result.single_probability, nullptr, {}, estimated);
  for (const RuleAdjustment& adjustment : adjustments) {
    switch (adjustment.kind) {
      case Kind::EXTRA_LUCK_CHOICES:
        // Extra choices add up over the adjustments, whereas of the required successes only the
        // highest counts: 2 and 3 ask for 3, not 5.
        result.choices += adjustment.repeats;
        break;
      case Kind::REQUIRE_LUCK_SUCCESSES:
        result.required_successes = std::max(result.required_successes, adjustment.repeats);
        break;
      case Kind::GUARANTEE_LUCK_SUCCESS:
        result.luck_guaranteed = true;
        result.single_probability = 100.0;
        break;
      default:
        break;
    }
  }
  // A check always has at least one try: fewer would give chances outside [0, 100].
  result.choices = std::max<int64_t>(1, result.choices);
  const double choices = static_cast<double>(result.choices);
  const double required = static_cast<double>(result.required_successes);
  // A round succeeds when at least one of its tries does, and every required round must succeed.
  // At 50 percent with two choices a round has 0.75, and two required rounds give 56.25 percent.
  const double round = 1.0 - std::pow(1.0 - result.single_probability / 100.0, choices);
  result.probability = std::pow(round, required) * 100.0;
  if (result.probability < floor_percent) {
    // The floor is worked back to a chance per try, because evaluate rolls with single_probability
    // and not with the total. A floor of 56.25 with two rounds of two choices gives 0.75 a round
    // and so 50 percent a try.
    const double per_round = std::pow(floor_percent / 100.0, 1.0 / required);
    result.single_probability = (1.0 - std::pow(1.0 - per_round, 1.0 / choices)) * 100.0;
    result.probability = floor_percent;
  }
  return result;
}

LuckResult LuckRules::preview(double base_percent, Id key, GameEngine& engine, Id actor, Id purpose,
                              double floor_percent) {
  return assess(base_percent, key, engine, actor, true, purpose, floor_percent);
}

LuckResult LuckRules::evaluate(double base_percent, Id key, GameEngine& engine, Id actor, Id purpose,
                               double floor_percent) {
  LuckResult result = assess(base_percent, key, engine, actor, false, purpose, floor_percent);
  result.success = true;
  // A guaranteed check makes no rolls at all and keeps the success set above.
  if (!result.luck_guaranteed) {
    // Every try of every round is drawn, so the draw count never depends on the outcome.
    const double chance = result.single_probability / 100.0;
    for (int64_t round = 0; round < result.required_successes; ++round) {
      bool any = false;
      // The roll stands left of the "or", since on the right it would be skipped after the first
      // success.
      for (int64_t choice = 0; choice < result.choices; ++choice) any = engine.roll(chance) || any;
      result.success = result.success && any;
    }
  }
  Query query = check_query(actor, key, purpose);
  query.set("success", result.success).set("single_probability", result.single_probability);
  // Factors do not multiply: of 1.5 and 2 the result takes 2, and one below the multiplier already
  // held changes nothing.
  for (const RuleAdjustment& adjustment :
       engine.before(actor, RuleAdjustment::Phase::LUCK_OUTCOME, query, 0.0))
    if (adjustment.kind == Kind::OUTCOME_FACTOR)
      result.outcome_multiplier = std::max(result.outcome_multiplier, adjustment.efficiency);
  return result;
}

void LuckRules::check(GameEngine& engine, const EffectRef& effect) {
  const LuckResult result = evaluate(effect->amount, effect->entry_key, engine, effect->actor_id);
  // An effect may carry a result object for someone who waits for the answer; it is filled before
  // the branch is queued.
  if (LuckResult* requested = effect->luck_result.get()) {
    requested->success = result.success;
    requested->probability = result.probability;
    requested->single_probability = result.single_probability;
    requested->choices = result.choices;
    requested->required_successes = result.required_successes;
    requested->outcome_multiplier = result.outcome_multiplier;
  }
  const EffectList& branch = result.success ? effect->children : effect->failure_children;
  // Multiplier, execution, item use and origin must all be on the children before they are queued,
  // so that they carry them when they run.
  OutcomeScaling::attach(branch, result.outcome_multiplier, result.success);
  for (const EffectRef& child : branch) child->execution = effect->execution;
  ItemUse::attach(effect->item_use, branch);
  GameEngine::assign_origin(branch, effect->source_uid, effect->actor_id, effect->ancestry);
  engine.enqueue(branch);
  publish_luck_check(engine, effect->actor_id, effect->entry_key, result, effect);
}

void LuckRules::publish_luck_check(GameEngine& engine, Id actor, Id key, const LuckResult& result,
                                   const EffectRef& cause, const Dict& details) {
  // The caller's details win: a name they already hold keeps its value, and the result only fills
  // in the others.
  Dict data = details;
  for (const auto& [name, value] : result.to_fact_data(actor, key))
    if (!data.contains(name)) data.append(name, value);
  engine.publish(std::make_shared<GameFact>(GameFact::LUCK_CHECKED, std::move(data)), cause,
                 cause ? cause->execution : nullptr);
}

void LuckRules::advance(GameEngine& engine, const EffectRef& cause) {
  GameState& state = engine.state;
  const double luck = Numeric::normalized(state.player().stats.value(LUCK));
  const double draw = engine.rng.random_real() * 100.0;
  Id outcome = ORDINARY;
  // Luck widens one end and narrows the other by as much. At luck 0 a draw below 1 is a great
  // success and one from 99 up a great failure; at luck -4 no draw is a great success and failure
  // begins at 95.
  if (draw < std::clamp(1.0 + luck, 0.0, 100.0))
    outcome = GREAT_SUCCESS;
  else if (draw >= 100.0 - std::clamp(1.0 - luck, 0.0, 100.0))
    outcome = GREAT_FAILURE;

  // Taken once before the loop, so every source states its ranges from the same build, not from
  // values rolled on the way.
  const std::shared_ptr<const BuildSnapshot> build = engine.build(PLAYER);
  for (const ActiveSource& source : ActiveSource::collect(state, engine.registry, PLAYER)) {
    const ContentContext context(*source.instance, build);
    const std::vector<LuckFluctuation> entries = source.definition->luck_fluctuations(context);
    if (!entries.empty()) state.luck_values.set(source.definition->id, values(engine, entries, outcome));
  }
  state.luck_outcome = outcome;
  // Must follow the storing of the values, so that the new build can draw on them.
  engine.rebuild();

  auto fact = std::make_shared<GameFact>(GameFact::FORTUNE_ROLLED,
                                         Dict{{"actor_id", PLAYER}, {"outcome", outcome}, {"luck", luck}});
  fact->restricted = true;
  // Collected again after the rebuild, so the audience names the sources active now.
  for (const ActiveSource& source : ActiveSource::collect(state, engine.registry, PLAYER))
    fact->audience.push_back(source.instance->uid);
  engine.publish(std::move(fact), cause);
}

bool LuckRules::prepare_luck_values(GameEngine& engine, const ContentInstance& instance) {
  GameState& state = engine.state;
  // Values already rolled stand, so asking again neither rerolls nor draws. True means that values
  // were added; no rebuild is done here.
  if (state.luck_values.contains(instance.definition_id)) return false;
  const ContentDefinition* definition = engine.registry.find(instance.definition_id);
  if (!definition) return false;
  const ContentContext context(instance, engine.build(instance.owner_id));
  const std::vector<LuckFluctuation> entries = definition->luck_fluctuations(context);
  if (entries.empty()) return false;
  // Rolled as ordinary whatever state.luck_outcome says, so a late source does not share in the
  // last great success or failure.
  state.luck_values.set(definition->id, values(engine, entries, ORDINARY));
  return true;
}

Dict LuckRules::values(GameEngine& engine, const std::vector<LuckFluctuation>& entries, Id outcome) {
  // The player's stats shape every roll, whoever owns the source.
  const StatSheet& player = engine.state.player().stats;
  const double choices = player.value("luck_roll_choices");
  const bool invert = player.value("luck_invert_failure") > 0;
  const double amplification = player.value("luck_positive_amplification");
  Dict result;
  for (const LuckFluctuation& entry : entries) {
    // The first entry of a key wins, and a repeated one costs no draw.
    if (result.contains(entry.key)) continue;
    double value;
    if (outcome == GREAT_SUCCESS) {
      value = entry.max_amount;
    } else if (outcome == GREAT_FAILURE) {
      value = entry.min_amount;
    } else {
      // The best of all rolls is kept: two extra rolls mean the highest of three. The great
      // outcomes above take an end of the range without drawing.
      value = roll_fluctuation(engine, entry);
      for (int64_t extra = extra_rolls(choices, entry.key); extra > 0; --extra)
        value = std::max(value, roll_fluctuation(engine, entry));
    }
    // Inversion comes before amplification, so a turned loss is amplified too: -4 with an
    // amplification of 0.5 becomes 4, then 6.
    if (invert && value < 0) value = -value;
    if (value > 0) value = Numeric::product(value, 1.0 + amplification);
    result.set(entry.key, value);
  }
  return result;
}

double LuckRules::roll_fluctuation(GameEngine& engine, const LuckFluctuation& entry) {
  // The range is counted in steps: -5 to 5 by 2.5 has four, so five possible values. From 0 to 11
  // by 4 the 2.75 rounds to three steps, whose top of 12 is cut to 11.
  const double span = Numeric::normalized((entry.max_amount - entry.min_amount) / entry.step);
  WF_CHECK(span < MAX_STEPS, "Luck fluctuation with too many steps: %s", entry.key.str());
  const int64_t steps = std::llround(span);
  const int64_t step = engine.rng.random_int(0, steps);
  // A range that is not a whole number of steps would put the top step above
  // the maximum, beyond what a great success gives.
  return std::min(entry.min_amount + static_cast<double>(step) * entry.step, entry.max_amount);
}

}  // namespace wf
