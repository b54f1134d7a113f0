/*
 * Takes life away, settles whether that kills, and keeps life and mana within their bounds.
 * lose_hp() subtracts, then tries in order a deferral, the departure of a simulated rival's
 * player, a revival and subdual before death stands. It changes the state at once but returns its
 * facts in a LifeChange for the caller to publish, as execute() does. revive() is its last step
 * and relies on rebuilds to refresh the stats it reads. The bounds functions below compute the
 * clamping without changing the actor, and clamp_resources() writes it back.
 */
#include "battle/life_rules.h"

#include <algorithm>
#include <optional>

#include "battle/battle_controller.h"
#include "battle/possession_controller.h"
#include "battle/status_rules.h"
#include "content/kit/names.h"
#include "engine/content_executor.h"
#include "engine/game_engine.h"
#include "model/values/calculation_rules.h"
#include "model/values/numeric.h"
#include "platform/check.h"
#include "stats/stat_sheet.h"

namespace wf {
namespace {

using Kind = RuleAdjustment::Kind;
using Phase = RuleAdjustment::Phase;

using names::ENEMY;
using names::PLAYER;
// Keys of the queries, facts and reads made here, interned once.
const Id UNTIL("until"), KILLER_ID("killer_id"), QUANTITY("quantity"), HP_BEFORE("hp_before"),
    MP_BEFORE("mp_before"), SOURCE_UID("source_uid"), SOURCE_ID("source_id"), RESOURCE("resource"),
    ESTIMATED("estimated"), HP_AFTER_LOSS("hp_after_loss"), HP_DAMAGE("hp_damage");
using names::UNIT, names::HP, names::ID, names::UID, names::REASON, names::MP, names::TARGET_ID,
    names::REQUESTED, names::RESOLVED, names::ACTUAL, names::OVERFLOW_AMOUNT, names::CRITICAL,
    names::BALANCE_AFTER, names::RESOURCE_MAX;

using names::ACTOR_ID;
const Id DEBUFF("debuff");
const Id DISCARDED_BODY("discarded_body");
using names::HEALING_DISABLED;
using names::HP_MAX;
const Id INSTANT_DEATH("instant_death");
const Id LIVE_HP_FLOOR("live_hp_floor");
using names::MP_MAX;
const Id PERIODIC_DAMAGE("periodic_damage");
const Id REVIVAL_LIMIT("revival_limit");

FactRef fact(Id kind, Dict data) {
  return std::make_shared<GameFact>(kind, std::move(data));
}

}  // namespace

LifeChange LifeRules::lose_hp(GameEngine& engine, Id target_id, double amount, const Query& query,
                              bool damage, bool estimated) {
  ActorState& actor = engine.state.actor(target_id);
  BattleState& battle = engine.state.battle;
  const bool active = battle.is_active();
  const bool player_in_battle = active && target_id == PLAYER;
  const bool rival_player = engine.state.rival_simulation && target_id == PLAYER;
  LifeChange change;
  change.hp_after_loss = actor.hp;
  amount = Numeric::normalized(amount);
  // Written as a negation so that an amount that is not a number is turned away along with zero
  // and negative ones.
  if (!actor.alive || !(amount > 0)) return change;
  // A subdued actor, or a rival's player already departing, is out of the fight and loses nothing
  // more.
  if (active && (battle.subdued_actor == target_id || (rival_player && battle.departing_actor == target_id)))
    return change;

  std::optional<RuleAdjustment::Details> deferral;
  // The query is searched only for a loss that could be lethal.
  auto instant_death = [&query] {
    const Value& instant = query.get(INSTANT_DEATH);
    return instant.is_bool() && instant.as_bool();
  };
  // Deferral is asked about only when the loss reaches the life left: at 30 life, 30 asks and 29
  // does not. A query marked instant_death never asks, so such a death cannot be put off.
  if (amount >= actor.hp && !instant_death()) {
    for (const RuleAdjustment& proposal :
         engine.before(target_id, Phase::MORTALITY, query, amount, nullptr, {}, estimated)) {
      if (proposal.kind == Kind::DEFER_DEATH) {
        // The first deferral proposed wins; proposals of other kinds are ignored at this point.
        deferral = proposal.details();
        break;
      }
    }
  }
  // Damage and deferred losses count in full and may take life below zero; other losses stop at
  // the life there is. At 30 life a loss of 50 leaves -20 as damage, but as an undeferred cost
  // takes 30 and leaves 0.
  const double loss = damage || deferral ? amount : std::min(std::max(0.0, actor.hp), amount);
  actor.hp = std::max(-Numeric::MAX_FINITE, Numeric::difference(actor.hp, loss));
  change.hp_loss = loss;
  change.hp_after_loss = actor.hp;
  if (actor.hp > 0) {
    // The floor lifts a survivor without reducing the reported loss: 10 life less 8 with a floor
    // of 5 ends at 5, while hp_loss stays 8.
    actor.hp = std::max(actor.hp, actor.stats.value(LIVE_HP_FLOOR));
    change.hp_after_loss = actor.hp;
    if (!actor.death_grace.empty()) actor.death_grace.clear();
    return change;
  }

  if (deferral) {
    // The deadline is set once, and further losses do not extend it: deferred by 2 at clock 4 it
    // is 6, and a new hit at 5 leaves it at 6.
    if (actor.death_grace.empty()) {
      actor.death_grace =
          Dict{{UNIT, static_cast<int64_t>(deferral->clock_unit)},
               {UNTIL, engine.state.clock.current(deferral->clock_unit) + deferral->duration}};
      change.facts.push_back(fact(GameFact::DEATH_DEFERRED,
                                  Dict{{ACTOR_ID, target_id}, {HP, actor.hp}, {UNTIL, actor.death_grace}}));
    }
    const auto unit = static_cast<GameClock::Unit>(actor.death_grace.at(UNIT).as_int());
    // Until the deadline the actor stays alive with zero life or less. From then on only damage
    // kills: with a deadline of 6, a hit at 5 returns here and one at 6 goes on. The unit is the
    // stored one, which a later deferral's unit does not replace.
    if (!damage || engine.state.clock.current(unit) < actor.death_grace.at(UNTIL).as_int()) return change;
  }
  actor.death_grace.clear();

  // The rival's player departs instead of using up the last revival: were the limit 3, the fatal
  // loss after two revivals would end here, since 2 + 1 reaches it. The actor stays alive at full
  // life and no death is recorded.
  if (rival_player && active && battle.player_revivals + 1 >= RIVAL_REVIVAL_LIMIT &&
      !BattleController::is_boss_battle(engine)) {
    BattleController::depart(engine, PLAYER, false, battle.encounter.grant_rewards ? 1.0 : 0.0);
    actor.hp = actor.stats.value(HP_MAX);
    return change;
  }

  // The rules of the death phase are asked with the actor already marked dead; subdual and revival
  // below set the mark back.
  actor.alive = false;
  Query death_query = query;
  death_query.set(TARGET_ID, target_id).set(HP_AFTER_LOSS, actor.hp).set(HP_DAMAGE, damage);
  RuleAdjustments proposals =
      engine.before(target_id, Phase::DEATH, death_query, loss, nullptr, {}, estimated);
  // The other actors' rules may answer this death too. Their proposals join the dying actor's own
  // before the best revival is picked from all of them.
  for (const auto& other : engine.state.actors) {
    if (other->id == target_id) continue;
    RuleAdjustments observed =
        engine.before(other->id, Phase::DEATH, death_query, loss, nullptr, {}, estimated, true);
    proposals.insert(proposals.end(), observed.begin(), observed.end());
  }
  const RuleAdjustment* choice = RuleAdjustment::best_revival(proposals);
  // choice is a plain pointer into proposals or to this local, so both must outlive it, and
  // proposals must not grow after the choice is made.
  const RuleAdjustment rival_revival = RuleAdjustment::resurrect(false, 1.0, 1.0, true);
  if (choice && player_in_battle) {
    const int64_t limit = Numeric::whole(actor.stats.value(REVIVAL_LIMIT));
    // A limit of zero or less means no limit. With a limit of 2, the third revival of the battle
    // is refused.
    if (limit > 0 && battle.player_revivals >= limit) choice = nullptr;
  }
  // This comes after the limit check on purpose: a rival's player gets this revival even when the
  // limit has just refused another one.
  if (!choice && rival_player) choice = &rival_revival;
  // Placed last so that it overrides whatever was chosen: the enemy of a rival duel stays dead.
  if (active && target_id == ENEMY && battle.encounter.rival_duel) choice = nullptr;

  // Subdual applies only when no revival was chosen. Life stays at zero or below, and the check at
  // the top of the function then shields the actor from further losses.
  if (!choice && player_in_battle && battle.encounter.player_defeat == EncounterRules::Defeat::SUBDUE) {
    actor.alive = true;
    battle.subdued_actor = target_id;
    change.facts.push_back(fact(GameFact::SUBDUED, Dict{{ACTOR_ID, target_id}, {HP, actor.hp}}));
    return change;
  }
  const Value& killer = query.get(ACTOR_ID);
  // Tested only once a death stands, so a query without an actor_id passes unnoticed until a loss
  // kills.
  WF_CHECK(!killer.is_null(), "A death without the actor who caused it: %s", target_id.str());
  // Recorded before revive() runs, so that the fact holds the life at death and precedes the
  // REVIVED fact.
  change.facts.push_back(
      fact(GameFact::DIED, Dict{{ACTOR_ID, target_id}, {KILLER_ID, killer}, {HP, actor.hp}}));
  if (choice) {
    if (player_in_battle) ++battle.player_revivals;
    revive(engine, actor, *choice, change);
  }
  return change;
}

// Order matters here: scale, source, body and statuses change first, the rebuild follows, and only
// then are life and mana computed from the new maximums.
void LifeRules::revive(GameEngine& engine, ActorState& actor, const RuleAdjustment& proposal,
                       LifeChange& change) {
  const RuleAdjustment::Details& details = proposal.details();
  const std::string source_uid = proposal.source_uid.str();
  WF_CHECK(details.hp_ratio > 0 && details.hp_ratio <= 1 && details.mp_ratio >= 0 && details.mp_ratio <= 1,
           "Revival ratios out of range: hp %g, mp %g", details.hp_ratio, details.mp_ratio);
  const double hp_before = actor.hp;
  const double mp_before = actor.mp;
  // Read before the scale changes and the body is released, since the blow at the end deals the
  // old body's maximum. It stays 0 when no body is discarded, which also disables the blow.
  const double body_hp_max = details.discard_body ? actor.stats.value(HP_MAX) : 0.0;
  // Scales multiply over successive revivals: a scale of 2 and a factor of 1.5 give 3.
  actor.stats.numerical_scale = Numeric::product(actor.stats.numerical_scale, details.scale_factor);
  // The source may be gone: its progress is then not written, and only a revival that consumes its
  // source insists on finding it.
  InstanceRef source = source_uid.empty() ? nullptr : engine.state.find_instance(source_uid);
  if (source)
    for (const auto& [key, value] : details.resurrection_progress)
      source->edit_progress().set(key.text(), value);
  if (details.consume_source) {
    WF_CHECK(source != nullptr, "A consuming revival whose source is gone: %s", source_uid);
    // A stack loses one piece and stays in place; the last piece is detached whole.
    if (source->quantity > 1) {
      --source->quantity;
    } else {
      ContentExecutor::detach(engine, *source);
    }
    change.facts.push_back(
        fact(GameFact::REMOVED,
             Dict{{ID, source->definition_id}, {UID, source->uid}, {QUANTITY, 1}, {REASON, "resurrection"}}));
  }
  if (details.discard_body) PossessionController::release_body(engine, actor, source_uid);
  if (details.cleanse_on_revive)
    for (Id category : {DEBUFF, PERIODIC_DAMAGE})
      StatusRules::cleanse(engine, RuleEffect::cleanse(actor.id, category));

  // Without this rebuild the maximums below would be read before the changes above had taken
  // effect. A new maximum of 200 and a ratio of 0.3 then give 60 life.
  engine.rebuild(proposal.source_definition_id);
  actor.alive = true;
  const double hp_max = actor.stats.value(HP_MAX);
  const double mp_max = actor.stats.value(MP_MAX);
  actor.hp = Numeric::product(hp_max, details.hp_ratio);
  actor.mp = Numeric::product(mp_max, details.mp_ratio);
  actor.death_grace.clear();
  // Rebuilt again now that the actor is alive with new balances. Clamping follows a rebuild, so
  // the fact below reports the life and mana that remain after it.
  engine.rebuild();
  change.facts.push_back(fact(GameFact::REVIVED, Dict{{ACTOR_ID, actor.id},
                                                      {HP, actor.hp},
                                                      {MP, actor.mp},
                                                      {HP_BEFORE, hp_before},
                                                      {MP_BEFORE, mp_before},
                                                      {HP_MAX, hp_max},
                                                      {MP_MAX, mp_max},
                                                      {SOURCE_UID, source_uid},
                                                      {SOURCE_ID, proposal.source_definition_id}}));
  const ActorState* enemy = engine.state.find_actor(ENEMY);
  if (body_hp_max > 0 && engine.state.battle.is_active() && enemy != nullptr && enemy->alive) {
    // The blow is queued, not dealt here, so it resolves after this revival. It is marked as a
    // reflection.
    EffectRef blow = RuleEffect::settled_damage(body_hp_max, AttackRequest::DamageType::TRUE_DAMAGE,
                                                DISCARDED_BODY, actor.id, ENEMY);
    blow->attack_request->as_reflection(DISCARDED_BODY);
    blow->source_uid = proposal.source_uid.str();
    blow->caster_id = actor.id;
    engine.enqueue({blow});
  }
}

void LifeRules::clamp_resources(ActorState& actor) {
  const Clamped clamped = clamped_resources(actor);
  actor.hp = clamped.hp;
  actor.mp = clamped.mp;
  if (clamped.ends_grace) actor.death_grace.clear();
}

namespace {

// Run for every actor after every rebuild: the three stats are looked up
// once in the standard rules, which every sheet reads with.
struct Bound {
  const CalculationRules* rules;
  Id stat;
  uint32_t position;
  double read(const StatSheet& stats) const {
    // The position was looked up in the standard rules and means nothing in others, so a sheet
    // with different rules is read by the stat's name.
    return &stats.rules() == rules ? stats.target_value(position) : stats.value(stat);
  }
};

const Bound& bound(int which) {
  auto make = [](Id stat) {
    const CalculationRules& rules = CalculationRules::standard();
    const int position = rules.index_of(stat);
    WF_CHECK(position >= 0, "Unregistered calculation target: %s", stat.str());
    return Bound{&rules, stat, static_cast<uint32_t>(position)};
  };
  // The order (life maximum, mana maximum, life floor) is the index used by bound_of(),
  // Bounds::at() and bound_stats(); change them together.
  static const Bound bounds[] = {make(HP_MAX), make(MP_MAX), make(LIVE_HP_FLOOR)};
  return bounds[which];
}

}  // namespace

// Without the floor, floor_read stays false, which tells clamped_resources() to read the stat
// itself if it needs it.
LifeRules::Bounds LifeRules::bounds_of(const StatSheet& stats, bool with_floor) {
  return {.hp_max = bound_of(stats, 0),
          .mp_max = bound_of(stats, 1),
          .live_floor = with_floor ? bound_of(stats, 2) : 0.0,
          .floor_read = with_floor};
}

double LifeRules::bound_of(const StatSheet& stats, size_t which) {
  WF_CHECK(which < 3, "No resource bound at %d", static_cast<int64_t>(which));
  const double read = bound(static_cast<int>(which)).read(stats);
  // The two maximums are normalized, but the floor is passed on as read.
  return which == 2 ? read : Numeric::normalized(read);
}

double& LifeRules::Bounds::at(size_t which) {
  return which == 0 ? hp_max : which == 1 ? mp_max : live_floor;
}

const std::vector<Id>& LifeRules::bound_stats() {
  static const std::vector<Id> stats{HP_MAX, MP_MAX, LIVE_HP_FLOOR};
  return stats;
}

LifeRules::Clamped LifeRules::clamped_resources(const ActorState& actor) {
  Bounds bounds = bounds_of(actor.stats);
  return clamped_resources(actor, bounds);
}

LifeRules::Clamped LifeRules::clamped_resources(const ActorState& actor, Bounds& bounds) {
  // Life has only an upper bound here, because an actor under a deferred death is below zero: with
  // a maximum of 100, 130 becomes 100 but -20 stays. Mana is held at zero or more, and a negative
  // maximum counts as zero.
  Clamped clamped{.hp = std::min(Numeric::normalized(actor.hp), std::max(0.0, bounds.hp_max)),
                  .mp = std::clamp(Numeric::normalized(actor.mp), 0.0, std::max(0.0, bounds.mp_max)),
                  .ends_grace = false};
  if (clamped.hp > 0) {
    if (!bounds.floor_read) {
      // Read only for an actor with life left, and stored in the caller's bounds so that another
      // call with them does not read it again.
      bounds.live_floor = bound(2).read(actor.stats);
      bounds.floor_read = true;
    }
    // Applied after the maximum, so a higher floor wins: a maximum of 3 and a floor of 5 give 5.
    clamped.hp = std::max(clamped.hp, bounds.live_floor);
    clamped.ends_grace = !actor.death_grace.empty();
  }
  return clamped;
}

void LifeRules::execute(GameEngine& engine, const EffectRef& effect) {
  const Id target_id = effect->target_actor_id;
  ActorState& target = engine.state.actor(target_id);
  Query query{{ACTOR_ID, effect->actor_id}, {TARGET_ID, target_id}, {INSTANT_DEATH, true}};
  // lose_hp() ignores amounts that are not positive, hence at least 1: an actor deferred at -20 is
  // still executed. A revival or subdual can still follow.
  LifeChange change = lose_hp(engine, target_id, std::max(1.0, target.hp), query, true);
  engine.rebuild();
  // No loss is reported for a target that was already dead or out of the fight.
  if (change.hp_loss > 0) {
    Dict data{{ACTOR_ID, effect->actor_id},
              {TARGET_ID, target_id},
              {RESOURCE, "hp"},
              {REQUESTED, change.hp_loss},
              {RESOLVED, change.hp_loss},
              {ACTUAL, change.hp_loss},
              {OVERFLOW_AMOUNT, 0.0},
              {CRITICAL, false},
              {ESTIMATED, false},
              {BALANCE_AFTER, change.hp_after_loss},
              {RESOURCE_MAX, target.stats.value(HP_MAX)},
              {REASON, "execution"}};
    // Put in front so that the loss is published before the death or revival it caused. Its
    // balance is the one right after the loss, not the revived life.
    change.facts.insert(change.facts.begin(), fact(GameFact::RESOURCE_LOST, std::move(data)));
  }
  engine.publish_all(change.facts, effect, effect->execution);
}

void LifeRules::restore_hp(GameEngine& engine, const EffectRef& effect) {
  // Hit points become at least the amount: none, or none that is a number, restores nothing.
  if (!(effect->amount > 0))
    return engine.pass_over(wf::printf_format("A life restoration to %g", effect->amount));
  // The actor restored is the effect's actor_id, whereas execute() acts on target_actor_id.
  ActorState& actor = engine.state.actor(effect->actor_id);
  if (!actor.alive || actor.stats.value(HEALING_DISABLED) > 0) return;
  const double before = actor.hp;
  // The maximum has the last word: at 20 life, an amount of 50 with a maximum of 40 gives 40, and
  // an amount of 10 leaves 20.
  actor.hp = std::min(actor.stats.value(HP_MAX), std::max(actor.hp, effect->amount));
  engine.rebuild();
  // Compared after the rebuild, so the fact reports the rise that lasted; without one, nothing is
  // published.
  if (!(actor.hp > before)) return;
  const double rise = Numeric::difference(actor.hp, before);
  engine.publish(fact(GameFact::RESOURCE_RECOVERED, Dict{{ACTOR_ID, actor.id},
                                                         {TARGET_ID, actor.id},
                                                         {RESOURCE, "hp"},
                                                         {REQUESTED, rise},
                                                         {RESOLVED, rise},
                                                         {ACTUAL, rise},
                                                         {OVERFLOW_AMOUNT, 0.0},
                                                         {CRITICAL, false},
                                                         {ESTIMATED, false},
                                                         {REASON, "life_restored"},
                                                         {BALANCE_AFTER, actor.hp},
                                                         {RESOURCE_MAX, actor.stats.value(HP_MAX)}}),
                 effect);
}

}  // namespace wf
