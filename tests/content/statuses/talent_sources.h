// The talents that give the talent statuses are not written yet: a talent of
// the test's own stands in as the source a status is applied from, so that a
// status bound to its source lives exactly while the stand-in is held, and
// carries the build tags that the status's terms count.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/definitions/action_definition.h"
#include "session/game_command.h"
#include "support/content_harness.h"

namespace wf::fixtures {

// A normal attack: one attack of its damage that counts as a normal attack,
// which may be evaded or critical.
struct NormalAttack : ActionDefinition {
  NormalAttack() { normal_attack = true; }
  double damage = 100;
  ActionSteps steps(const ActionContext&) const override {
    return {ActionStep::attack([amount = damage](const ActionContext&) {
      AttackRequest request(amount);
      request.counts_as_normal_attack = true;
      return request;
    })};
  }
};

// Before battle(): the stand-in with its tags (a tag listed twice counts twice).
inline Scripted& stand_in(ContentHarness& h, Id id, std::vector<Id> tags = {}) {
  Scripted& talent = h.fixture().scripted(id);
  talent.tags = std::move(tags);
  return talent;
}

// After battle(): the actor holds the stand-in; its uid is the source to apply from.
inline std::string hold(ContentHarness& h, Id talent, Id owner = PLAYER) {
  const InstanceRef held = h.fixture().own(talent, owner);
  h.engine().rebuild();
  return held->uid;
}

// The stand-in is no longer held.
inline void let_go(ContentHarness& h, const std::string& uid) {
  h.run({RuleEffect::remove(uid)});
}

// A harness whose stand-in talent, with its tags, the player holds once the
// battle has started: the statuses under test are applied from it.
struct TalentStatusHarness {
  static inline const Id TALENT{"test.talent"};
  explicit TalentStatusHarness(std::vector<Id> tags = {}) : talent(stand_in(h, TALENT, std::move(tags))) {}
  void start() {
    h.battle();
    source = hold(h, TALENT);
  }
  // One application from the stand-in, with the status's id as its key.
  void apply(Id status, Dict params = {}, Id target = PLAYER, int64_t charges = 1) {
    EffectRef effect = RuleEffect::status(status, target, status, params, charges);
    effect->caster_id = PLAYER;
    effect->source_uid = source;
    h.run({effect});
  }
  ContentHarness h;
  Scripted& talent;
  std::string source;
};

// An action of the test's own in the category with two direct attacks of 100
// of these types; sure ones are neither evaded nor critical.
inline SureHitAction& two_attacks(ContentHarness& h, Id id, ActionDefinition::Category category,
                                  bool sure = true,
                                  AttackRequest::DamageType first = AttackRequest::DamageType::PHYSICAL,
                                  AttackRequest::DamageType second = AttackRequest::DamageType::PHYSICAL) {
  SureHitAction& action = h.action(id);
  action.category = category;
  action.extra = [sure, first, second] {
    EffectList attacks;
    for (AttackRequest::DamageType type : {first, second}) {
      AttackRequest attack = sure ? sure_attack(100) : AttackRequest(100);
      attack.damage_type = type;
      attacks.push_back(RuleEffect::damage(attack, PLAYER, ENEMY));
    }
    return attacks;
  };
  return action;
}

// One spin landing on the action: the hits on the enemy, hit by hit.
inline std::vector<double> hits_after(ContentHarness& h, Id action) {
  h.land(action);
  h.spin();
  return h.hits_on(ENEMY);
}

// The actor's criticals in the last command, by attack index.
inline std::vector<int64_t> criticals_of(const ContentHarness& h, Id actor) {
  std::vector<int64_t> indices;
  for (const FactRef& fact : h.facts(GameFact::CRITICAL_RESOLVED))
    if (fact->subject.is_from(actor)) indices.push_back(fact->subject.attack_index());
  return indices;
}

// The last command's damage to the actor with the effect key.
inline std::vector<FactRef> keyed_damage(const ContentHarness& h, Id actor, Id key) {
  std::vector<FactRef> found;
  for (const FactRef& fact : h.facts(GameFact::DAMAGE_RESOLVED))
    if (fact->subject.is_to(actor) && fact->subject.effect_key() == key) found.push_back(fact);
  return found;
}

// The player uses the consumable of the uid, by the command.
inline void use_item(ContentHarness& h, const std::string& uid) {
  ASSERT_EQ(
      GameCommand::execute(h.engine(), GameCommand::make("use", {uid, ""}), *CommandTable::standard()).error,
      Err::OK);
  h.fixture().run();
}

// Another battle against the harness's enemy, after the last one has ended
// (its rewards claimed first).
inline void next_battle(ContentHarness& h) {
  GameEngine& engine = h.engine();
  const std::shared_ptr<CommandTable> commands = CommandTable::standard();
  std::vector<Value> steps;
  if (!engine.state.battle.pending_rewards.empty()) steps.push_back(GameCommand::make("claim_battle"));
  steps.push_back(GameCommand::make("battle", {ContentHarness::FOE.str()}));
  for (const Value& step : steps) {
    ASSERT_EQ(GameCommand::execute(engine, step, *commands).error, Err::OK) << GameCommand::op_of(step);
    h.fixture().run();
  }
  ASSERT_TRUE(engine.state.battle.is_active());
}

}  // namespace wf::fixtures
