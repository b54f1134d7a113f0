/*
 * Turns experience into levels and levels into stat growth. A gain adds to the run's totals and
 * pushes a level check, which pays for one level at a time and pushes itself again while
 * experience was spent. Each level or granted package becomes a list of growth effects computed
 * from the actor's sheet, so a later package sees what earlier ones changed. Tasks are stacked,
 * last pushed first run, and the steps push their own continuation before their effects for that
 * reason.
 */
#include "engine/experience_rules.h"

#include <algorithm>
#include <array>
#include <vector>

#include "content/kit/names.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "engine/game_state.h"
#include "engine/level_curve.h"
#include "model/values/numeric.h"
#include "platform/check.h"
#include "platform/record.h"
#include "run/item_use.h"
#include "stats/stat_sheet.h"

namespace wf {
namespace {

using names::PLAYER;

// An actor who is not in the run counts as not alive, so the steps below stop for it instead of
// failing.
bool alive(const GameEngine& engine, Id actor_id) {
  const ActorState* actor = engine.state.find_actor(actor_id);
  return actor && actor->alive;
}

void publish(GameEngine& engine, Id kind, Dict data, const EffectRef& cause) {
  engine.publish(std::make_shared<GameFact>(kind, std::move(data)), cause);
}

void raise_level(GameEngine& engine, const EffectRef& cause) {
  GameState& state = engine.state;
  state.level += 1;
  EffectList effects = ExperienceRules::growth_effects(engine, PLAYER);
  effects.push_back(RuleEffect::draw_chances(1));
  effects.push_back(RuleEffect::draw_request(1));
  GameEngine::assign_origin(effects, cause->source_uid, PLAYER, cause->ancestry);
  // Copied for the announcement, which runs only after the level's effects: by then something they
  // caused may have moved the level again.
  const int64_t level = state.level;
  // Pushed beneath the effects, so the growths and the draw have resolved before anyone hears of
  // the level.
  engine.push_task([&engine, cause, level] {
    publish(engine, GameFact::LEVELED, Dict{{"actor_id", PLAYER}, {"level", level}}, cause);
    engine.keep_rest();
  });
  engine.enqueue(effects);
}

void check_level_up(GameEngine& engine, const EffectRef& cause) {
  GameState& state = engine.state;
  const double required = ExperienceRules::next_level_requirement(engine);
  // Short of a level, it only read the run.
  if (!state.player().alive || state.experience < required) return engine.keep_rest();
  // With 250 experience and a requirement of 100, 150 is left and another check is pushed; if the
  // next level asks 180, that check stops there and the 150 stays.
  const double remaining = Numeric::difference(state.experience, required);
  // A requirement of 0 or less, or infinite experience, gives one level and stops.
  if (remaining < state.experience) {
    state.experience = remaining;
    // This must be pushed before the level is raised: it then lies under that level's tasks, and
    // the next requirement is read from the sheet they leave.
    engine.push_task([&engine, cause] { check_level_up(engine, cause); });
  }
  raise_level(engine, cause);
}

// Reads the sheet and pushes tasks, writing nothing of the run: the packages
// of one grant keep the rest of the growths before them.
void grant_growth_step(GameEngine& engine, const EffectRef& cause, int64_t remaining) {
  // Asked again before each package, so an actor who dies from what one package caused gets none
  // of the rest.
  if (remaining > 0 && alive(engine, cause->actor_id)) {
    EffectList package = ExperienceRules::growth_effects(engine, cause->actor_id);
    ItemUse::attach(cause->item_use, package);
    GameEngine::assign_origin(package, cause->source_uid, cause->actor_id, cause->ancestry);
    engine.push_task([&engine, cause, remaining] { grant_growth_step(engine, cause, remaining - 1); });
    engine.enqueue(package);
  }
  engine.keep_rest();
}

// Levels given this way cost no experience and leave what has been gathered as it is.
void change_level_step(GameEngine& engine, const EffectRef& cause, int64_t remaining) {
  if (remaining <= 0 || !alive(engine, cause->actor_id)) return;
  engine.push_task([&engine, cause, remaining] { change_level_step(engine, cause, remaining - 1); });
  raise_level(engine, cause);
}

}  // namespace

double ExperienceRules::next_level_requirement(const GameEngine& engine) {
  static const Id EXPERIENCE_REQUIREMENT("experience_requirement");
  const double base = LevelCurve::next_level_requirement(engine.state.level);
  return engine.state.player().stats.evaluate_value(EXPERIENCE_REQUIREMENT, base, [] { return Query(); });
}

double ExperienceRules::experience_amount(GameEngine& engine, const RuleEffect& effect, bool estimated) {
  Query query;
  query.set("actor_id", effect.actor_id).set("reason", effect.reason);
  const Dict& causal = effect.causal;
  auto flag = [&causal](const char* key) { return flag_set(causal, key); };
  if (flag("kill") || flag("killed")) {
    // The plain critical flag is a fallback for a missing key only: a kill_critical that is
    // present and false stays false.
    const Value* critical = causal.find("kill_critical");
    if (!critical) critical = causal.find("critical");
    query.set("kill_critical", critical && critical->is_bool() && critical->as_bool());
  }
  // The hooks are asked first, and their proposals then enter the sheet's evaluation as terms
  // beside its own. Nothing is added to the run here.
  const RuleAdjustments proposals = engine.before(effect.actor_id, RuleAdjustment::Phase::EXPERIENCE, query,
                                                  effect.amount, nullptr, {}, estimated);
  const StatSheet& sheet = engine.state.actor(effect.actor_id).stats;
  return sheet
      .evaluate("experience", effect.amount, query, RuleAdjustment::terms_for(proposals, "experience"), false)
      .result;
}

void ExperienceRules::gain(GameEngine& engine, const EffectRef& effect) {
  // The cleaned amount is written back to the effect, so the hooks and the evaluation start from
  // it: a gain of -5 counts as 0.
  effect->amount = std::max(0.0, Numeric::normalized(effect->amount));
  // Terms may push a gain below 0; experience still never falls through a gain.
  const double amount = std::max(0.0, Numeric::normalized(experience_amount(engine, *effect)));
  GameState& state = engine.state;
  state.experience = Numeric::sum(state.experience, amount);
  state.total_experience = Numeric::sum(state.total_experience, amount);
  // No rebuild reads the experience: only a level it reaches moves the run.
  engine.keep_rest();
  // Pushed before the fact is published, so the gain is delivered and its reactions resolve before
  // the level is checked. Experience those reactions add is then counted too.
  engine.push_task([&engine, effect] { check_level_up(engine, effect); });
  publish(engine, GameFact::EXPERIENCE_GAINED,
          Dict{{"actor_id", effect->actor_id}, {"amount", amount}, {"total", state.total_experience}},
          effect);
}

void ExperienceRules::grant_growth(GameEngine& engine, const EffectRef& cause) {
  // A count of 0 or less is logged and changes nothing, unlike a level change, where it has a
  // meaning of its own.
  if (cause->count <= 0) return engine.pass_over(wf::printf_format("Growth packages of %d", cause->count));
  grant_growth_step(engine, cause, cause->count);
}

void ExperienceRules::change_level(GameEngine& engine, const EffectRef& cause) {
  // Levels gained go one task at a time with their growths and draws. The path below, for 0 or
  // fewer, only sets numbers: growths already received stay.
  if (cause->count > 0) return change_level_step(engine, cause, cause->count);
  GameState& state = engine.state;
  const int64_t previous = state.level;
  // From level 3 a change of -5 gives 1, not -2. The experience is cleared even when the level
  // does not move.
  state.level = std::max<int64_t>(1, state.level + cause->count);
  state.experience = 0.0;
  engine.rebuild();
  publish(engine, GameFact::LEVEL_CHANGED,
          Dict{{"actor_id", cause->actor_id}, {"previous_level", previous}, {"level", state.level}}, cause);
}

// The total experience is kept, and the fact is published even when the level was 1 already.
void ExperienceRules::reset_level(GameEngine& engine, const EffectRef& cause) {
  GameState& state = engine.state;
  const int64_t previous = state.level;
  state.level = 1;
  state.experience = 0.0;
  engine.rebuild();
  publish(engine, GameFact::LEVEL_RESET,
          Dict{{"actor_id", cause->actor_id}, {"previous_level", previous}, {"level", 1}}, cause);
}

namespace {

// Interned once: asked for every package.
const std::array<Id, ExperienceRules::GROWTH_STATS.size()>& per_package_stats() {
  static const std::array<Id, ExperienceRules::GROWTH_STATS.size()> ids = [] {
    std::array<Id, ExperienceRules::GROWTH_STATS.size()> made;
    // Each id sits at the index of its stat, so "strength" at 0 gives "strength_growth" at 0; the
    // loops below rely on the two lists matching.
    for (size_t i = 0; i < made.size(); ++i) made[i] = Id(ExperienceRules::GROWTH_STATS[i].str() + "_growth");
    return made;
  }();
  return ids;
}

Id growth_reward() {
  static const Id id("growth_reward");
  return id;
}

using PackageRewards = std::array<double, ExperienceRules::GROWTH_STATS.size()>;

PackageRewards package_rewards(const StatSheet& sheet) {
  const auto& per_package_ids = per_package_stats();
  PackageRewards rewards{};
  for (size_t i = 0; i < rewards.size(); ++i) {
    const Id stat = ExperienceRules::GROWTH_STATS[i];
    // The stat's own growth value is only the base; the shared reward target is then evaluated on
    // it, with the stat in the query so that a term can favour one stat.
    const double per_package = sheet.value(per_package_ids[i]);
    // Kept by the sheet while its reads stand; the query is made only when the reward reads one.
    rewards[i] = sheet.evaluate_value(growth_reward(), per_package, [stat] {
      Query query;
      query.set(names::STAT, stat);
      return query;
    });
  }
  return rewards;
}

bool same_rewards(const PackageRewards& a, const std::vector<double>& b) {
  // Compares bit patterns rather than values, so even the sign of a zero counts. The second list
  // must have at least as many entries as the first.
  for (size_t i = 0; i < a.size(); ++i)
    if (!same_bits(a[i], b[i])) return false;
  return true;
}

// The rewards of the last package made are kept with the sheet, under the
// reads they came from: the packages of one grant mostly grow stats that
// neither the per-package stats nor the reward read, so the next package
// reads as the last did.
PackageRewards rewards_of(const StatSheet& sheet) {
  // The ten growth ids and the shared reward: everything a package's rewards are evaluated from by
  // name.
  static const std::vector<Id> READ = [] {
    std::vector<Id> read(per_package_stats().begin(), per_package_stats().end());
    read.push_back(growth_reward());
    return read;
  }();
  // Only its address matters, as a key that no other static object can share.
  static const char KEPT_REWARDS = 0;  // names them on the sheet
  if (const std::vector<double>* kept = sheet.kept_values(&KEPT_REWARDS)) {
    WF_CHECK(!GameState::verify_holdings || same_rewards(package_rewards(sheet), *kept),
             "A growth package's rewards moved under unchanged reads");
    PackageRewards rewards{};
    // The kept list was stored from an array of this same size, so the copy fills it exactly.
    std::copy(kept->begin(), kept->end(), rewards.begin());
    return rewards;
  }
  const PackageRewards rewards = package_rewards(sheet);
  sheet.keep_values(&KEPT_REWARDS, READ, rewards);
  return rewards;
}

}  // namespace

EffectList ExperienceRules::growth_effects(GameEngine& engine, Id actor_id) {
  // Only makes the effects: the stats move when the caller queues them and they are applied. The
  // source and ancestry are also left for the caller to assign.
  const PackageRewards rewards = rewards_of(engine.state.actor(actor_id).stats);
  EffectList package;
  package.reserve(GROWTH_STATS.size());
  for (size_t i = 0; i < GROWTH_STATS.size(); ++i) {
    EffectRef growth = RuleEffect::grow(GROWTH_STATS[i], rewards[i]);
    growth->actor_id = actor_id;
    package.push_back(std::move(growth));
  }
  return package;
}

}  // namespace wf
