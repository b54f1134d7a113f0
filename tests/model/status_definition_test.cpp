/*
 * Checks how a StatusDefinition decides three things: whether its scope fits a query, whether a
 * new application joins an instance already held, and what restacking then does to that instance.
 * stacks_onto only answers the question, while restack changes the held instance it is given. The
 * stacking rules come from fixture statuses, and the instances are built by the helper applied.
 */
#include "model/definitions/status_definition.h"

#include <gtest/gtest.h>

#include "fixtures/fixture_actors.h"
#include "model/records/effect_instance.h"
#include "model/records/progress_accumulation.h"

namespace wf {
namespace {

using Stacking = StatusDefinition::Stacking;

// Fixes chosen ordinals, so reordering these enums shows up here.
TEST(StatusDefinition, StoredOrdinalsAndDefaults) {
  EXPECT_EQ(static_cast<int>(Stacking::ACCUMULATE), 3);
  EXPECT_EQ(static_cast<int>(StatusDefinition::Binding::WHILE_SOURCE_ACTIVE), 1);
  EXPECT_EQ(static_cast<int>(StatusDefinition::Consume::FIRST_CRITICAL_ACTION), 5);
  EXPECT_EQ(static_cast<int>(StatusDefinition::Consume::NEXT_ITEM), 7);
  EXPECT_EQ(static_cast<int>(StatusDefinition::StackScope::DEFINITION), 1);
  StatusDefinition status;
  EXPECT_EQ(status.kind, ContentDefinition::Kind::STATUS);
  EXPECT_EQ(status.clock, GameClock::Unit::BATTLE);
  EXPECT_EQ(status.duration, 1);
  EXPECT_TRUE(status.snapshot_caster);
  EXPECT_TRUE(status.ends_with_battle);
  // A plain status reports no suspended uids, even when the data it receives lists one.
  EXPECT_TRUE(status.suspended_uids(Dict{{"uids", Array{"i00000001"}}}).empty());
}

TEST(StatusDefinition, ScopeMatchingForAttacksAndExecutions) {
  struct Case {
    Query scope;
    Query query;
    bool applies;
    bool applies_to_execution;
  };
  const Query attack = {{"action_category", "attack"}, {"normal_attack", true}, {"damage_type", "fire"}};
  // The two answers differ only over keys known once an attack exists, such as damage_type. Scope
  // "ice" against a "fire" attack gives false for the attack but true for the execution, while a
  // wrong action_category fails both.
  const Case cases[] = {
      {{}, {}, true, true},  // an empty scope applies everywhere
      {{}, attack, true, true},
      {{{"action_category", "attack"}}, attack, true, true},
      {{{"action_category", "magic"}}, attack, false, false},
      {{{"action_id", "A1"}}, attack, false, false},    // a missing key never matches
      {{{"damage_type", "ice"}}, attack, false, true},  // attack keys wait for the attack
      {{{"damage_type", "ice"}}, {}, false, true},
      {{{"delivery", "direct"}, {"is_attack", true}, {"critical", true}, {"attack_index", 0}},
       {},
       false,
       true},
      {{{"damage_type", "ice"}, {"action_category", "magic"}}, attack, false, false},
      {{{"attack_index", 1}}, {{"attack_index", 1.0}}, true, true},  // numbers compare by value
  };
  for (const Case& c : cases) {
    StatusDefinition status;
    status.scope = c.scope;
    EXPECT_EQ(status.applies(c.query), c.applies) << c.scope.to_record().debug_text();
    EXPECT_EQ(status.applies_to_execution(c.query), c.applies_to_execution)
        << c.scope.to_record().debug_text();
  }
}

// Sets the fields that identify an application plus its charges and progress; the rest keep their
// defaults.
EffectInstance applied(Id definition, const std::string& source, Id key, int64_t charges,
                       Dict progress = {}) {
  EffectInstance instance;
  instance.definition_id = definition;
  instance.bound_source_uid = source;
  instance.effect_key = key;
  instance.charges = charges;
  instance.edit_progress() = std::move(progress);
  return instance;
}

TEST(StatusDefinition, WhichInstanceANewApplicationJoins) {
  // The references below point into the objects these handles hold, so the handles stay named
  // until the test ends.
  const auto focus_status = fixtures::fixture_status(fixtures::FOCUS);  // CHARGES, scoped by source
  const auto ward_status = fixtures::fixture_status(fixtures::WARD);
  const auto bleed_status = fixtures::fixture_status(fixtures::BLEED);
  const StatusDefinition& by_source = *focus_status;
  const StatusDefinition& by_definition = *ward_status;
  const StatusDefinition& independent = *bleed_status;
  EffectInstance focus = applied(by_source.id, "i00000003", "focus", 1);
  // Under this rule the definition, source and key must all match; the next two lines change one
  // of them each and are refused.
  EXPECT_TRUE(by_source.stacks_onto(focus, "i00000003", "focus"));
  EXPECT_FALSE(by_source.stacks_onto(focus, "i00000004", "focus"));
  EXPECT_FALSE(by_source.stacks_onto(focus, "i00000003", "other"));
  EXPECT_FALSE(by_definition.stacks_onto(focus, "i00000003", "focus"));  // another status
  // Here the definition alone decides: both the source and the key differ, yet it joins.
  EXPECT_TRUE(by_definition.stacks_onto(applied(by_definition.id, "i00000003", "a", 1), "i00000009", "b"));
  // Everything matches, but an independent status still refuses to join.
  EXPECT_FALSE(
      independent.stacks_onto(applied(independent.id, "i00000003", "bleed", 1), "i00000003", "bleed"));
}

TEST(StatusDefinition, RestackingByRule) {
  const auto focus_status = fixtures::fixture_status(fixtures::FOCUS);
  const StatusDefinition& charges = *focus_status;
  EffectInstance held = applied(charges.id, "i1", "k", 2);
  // Charges add up: 2 held plus 3 new gives 5.
  charges.restack(held, applied(charges.id, "i1", "k", 3));
  EXPECT_EQ(held.charges, 5);
  held.charges = ProgressAccumulation::MAX_COUNT;
  charges.restack(held, applied(charges.id, "i1", "k", 3));
  EXPECT_EQ(held.charges, ProgressAccumulation::MAX_COUNT);  // saturates

  const auto weakened_status = fixtures::fixture_status(fixtures::WEAKENED);
  const StatusDefinition& refresh = *weakened_status;
  // The two instances differ in each field compared below, so a field that restack left alone
  // would be noticed.
  EffectInstance weak = applied(refresh.id, "i1", "k", 4, Dict{{"power", 2}});
  weak.caster_id = "enemy";
  weak.expires_at = 5;
  weak.accumulated = {ValueModifier::flat("atk", -1)};
  EffectInstance again = applied(refresh.id, "i1", "k", 1, Dict{{"other", 1}});
  again.caster_id = "player";
  again.caster_values = Dict{{"atk", 10.0}};
  again.snapshot_caster = false;
  again.clock = GameClock::Unit::SPIN;
  again.applied_tick = 7;
  again.expires_at = 10;
  // A copy is passed so that again stays intact for the comparison of caster_values.
  refresh.restack(weak, again.copy());
  // Replaced by the new count, not added: 4 and 1 give 1, not 5.
  EXPECT_EQ(weak.charges, 1);
  EXPECT_EQ(weak.caster_id, Id("player"));
  EXPECT_EQ(Value(weak.caster_values), Value(again.caster_values));
  EXPECT_FALSE(weak.snapshot_caster);
  EXPECT_EQ(Value(weak.progress), Value(Dict{{"other", 1}}));  // replaced, not merged
  EXPECT_TRUE(weak.accumulated.empty());
  EXPECT_EQ(weak.clock, GameClock::Unit::SPIN);
  EXPECT_EQ(weak.applied_tick, 7);
  EXPECT_EQ(weak.expires_at, 10);

  const auto ward_status = fixtures::fixture_status(fixtures::WARD);
  const StatusDefinition& accumulate = *ward_status;
  EffectInstance ward = applied(accumulate.id, "i1", "k", 1, Dict{{"remaining", 100}, {"note", "old"}});
  accumulate.restack(ward, applied(accumulate.id, "i2", "k", 1, Dict{{"remaining", 50}}));
  // The remaining amounts add up, 100 + 50 = 150, and the old note is gone because the rest of the
  // old progress is not kept.
  EXPECT_TRUE(identical(Value(ward.progress), Value(Dict{{"remaining", 150}})));
  accumulate.restack(ward, applied(accumulate.id, "i2", "k", 1, Dict{{"remaining", 0.5}}));
  // A fraction is added without rounding: 150 + 0.5 = 150.5.
  EXPECT_TRUE(identical(ward.progress.at("remaining"), Value(150.5)));
  accumulate.restack(ward, applied(accumulate.id, "i2", "k", 1));
  EXPECT_TRUE(identical(ward.progress.at("remaining"), Value(150.5)));  // a missing new value counts as 0
}

}  // namespace
}  // namespace wf
