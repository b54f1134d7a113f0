/*
 * Builds RuleEffect records through their static factories and reads back the kind and fields of
 * each. The first two tests work as a pair: one fixes chosen enum ordinals and the total
 * KIND_COUNT, the other runs a table of factory calls whose distinct kinds must add up to that
 * total. The later tests look at what a factory leaves at its default, where it puts its
 * arguments, which arguments it rejects, and which inputs are shared with the caller instead of
 * copied. The tests change no common state, so they can run in any order.
 */
#include "model/records/rule_effect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "model/records/game_fact.h"
#include "model/values/calculation_rules.h"
#include "support/check_message.h"

namespace wf {

namespace {

// A non-null replay without the battle's type: the factory checks only its presence.
std::shared_ptr<AttackReplay> some_replay() {
  // Only the address of this object is used. It is static so that the address stays valid after
  // the function returns.
  static int anchor;
  // The aliasing constructor pairs an empty owner with a raw pointer, so the result compares
  // unequal to null yet owns nothing and deletes nothing. An int lies at that address, not an
  // AttackReplay, so the pointer may be tested for null but must not be dereferenced.
  return std::shared_ptr<AttackReplay>(std::shared_ptr<void>(), reinterpret_cast<AttackReplay*>(&anchor));
}

using EffectKind = RuleEffect::Kind;

// The table samples kinds along the enum instead of listing them all. With consecutive numbering,
// a kind inserted between RANDOM_ITEM and GROW_MODIFIER would leave 27 right but move 34 to 35, so
// the next sampled row fails.
TEST(RuleEffect, KindOrdinalsAreStored) {
  struct Case {
    EffectKind kind;
    int ordinal;
    const char* name;
  };
  const Case cases[] = {{EffectKind::ACQUIRE, 0, "ACQUIRE"},
                        {EffectKind::GROW_STAT, 2, "GROW_STAT"},
                        {EffectKind::EXPERIENCE, 20, "EXPERIENCE"},
                        {EffectKind::GOLD_GAIN, 26, "GOLD_GAIN"},
                        {EffectKind::RANDOM_ITEM, 27, "RANDOM_ITEM"},
                        {EffectKind::GROW_MODIFIER, 34, "GROW_MODIFIER"},
                        {EffectKind::RESOURCE_THEN, 45, "RESOURCE_THEN"},
                        {EffectKind::EXECUTE_LIFE, 63, "EXECUTE_LIFE"},
                        {EffectKind::CHANCE_EFFECT, 81, "CHANCE_EFFECT"},
                        {EffectKind::EXTRA_ENEMY_ACTION, 84, "EXTRA_ENEMY_ACTION"}};
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<int>(c.kind), c.ordinal) << c.name;
    // STREQ compares the characters; a plain comparison of two const char pointers would compare
    // their addresses.
    EXPECT_STREQ(RuleEffect::kind_name(c.kind), c.name);
  }
  // The last kind is 84, so KIND_COUNT must be 85. Appending a kind and raising the count makes
  // this line fail until it names the new last kind.
  EXPECT_EQ(static_cast<int>(EffectKind::EXTRA_ENEMY_ACTION) + 1, RuleEffect::KIND_COUNT);
}

// Each row pairs a factory call with the kind it must produce. A new kind needs a row here,
// because the final size check compares the kinds covered with KIND_COUNT.
TEST(RuleEffect, EveryKindHasAFactoryThatSetsIt) {
  // The retry_attack row needs this fact: the factory rejects an attack that was not evaded or
  // that has no replay, and a rejected call would stop the table from being built.
  auto replayed = std::make_shared<GameFact>(GameFact::ATTACK_RESOLVED, Dict{{"evaded", true}});
  replayed->attack_replay = some_replay();
  ValueModifier term = ValueModifier::flat("atk", 5);
  // Several rows pass nullptr or an empty list. That is enough here, since this table checks the
  // kind alone and runs none of the effects.
  const std::pair<EffectRef, EffectKind> made[] = {
      {RuleEffect::acquire("T001"), EffectKind::ACQUIRE},
      {RuleEffect::remove("i00000001"), EffectKind::REMOVE},
      {RuleEffect::grow("strength", 1), EffectKind::GROW_STAT},
      {RuleEffect::progress("i00000001", "k", 1), EffectKind::SET_PROGRESS},
      {RuleEffect::publish(nullptr), EffectKind::PUBLISH},
      {RuleEffect::equip("i00000001"), EffectKind::EQUIP},
      {RuleEffect::grow_item_stat("i00000001", "atk", 1), EffectKind::GROW_ITEM_STAT},
      {RuleEffect::accumulate("i00000001", term), EffectKind::ACCUMULATE_MODIFIER},
      {RuleEffect::once("k", {}), EffectKind::ONCE},
      {RuleEffect::resource_change(ResourceRequest(5)), EffectKind::RESOURCE},
      {RuleEffect::damage(AttackRequest(5), "player", "enemy"), EffectKind::DAMAGE},
      {RuleEffect::status("status.x", "enemy", "k"), EffectKind::APPLY_STATUS},
      {RuleEffect::execute("A001", "player", "enemy"), EffectKind::EXECUTE_ACTION},
      {RuleEffect::clock_end(GameClock::Unit::SPIN), EffectKind::CLOCK_END},
      {RuleEffect::reduce_cooldown("A001", 1), EffectKind::REDUCE_COOLDOWN},
      {RuleEffect::draw_chances(1), EffectKind::DRAW_CHANCES},
      {RuleEffect::draw_request(), EffectKind::DRAW_REQUEST},
      {RuleEffect::search("fire", 0.5, "k"), EffectKind::SEARCH},
      {RuleEffect::reserve_recipe("recipe.T199"), EffectKind::RESERVE_RECIPE},
      {RuleEffect::add_steps(2), EffectKind::ADD_STEPS},
      {RuleEffect::experience(10), EffectKind::EXPERIENCE},
      {RuleEffect::event_flag("f", true), EffectKind::EVENT_FLAG},
      {RuleEffect::chain_progress("c", 2), EffectKind::CHAIN_PROGRESS},
      {RuleEffect::event_progress("i00000003", "k", 1), EffectKind::EVENT_PROGRESS},
      {RuleEffect::offer_event("E001"), EffectKind::OFFER_EVENT},
      {RuleEffect::receive_item("I001"), EffectKind::RECEIVE_ITEM},
      {RuleEffect::gold(10), EffectKind::GOLD_GAIN},
      {RuleEffect::random_item(nullptr), EffectKind::RANDOM_ITEM},
      {RuleEffect::guarantee_spins(1), EffectKind::GUARANTEE_SPINS},
      {RuleEffect::trade_refresh("i00000005"), EffectKind::TRADE_REFRESH},
      {RuleEffect::trade_gift("i00000005", 30), EffectKind::TRADE_GIFT},
      {RuleEffect::summon_merchant("E002"), EffectKind::SUMMON_MERCHANT},
      {RuleEffect::luck_check(50, "k", {}), EffectKind::LUCK_CHECK},
      {RuleEffect::refresh_credits("i00000005"), EffectKind::TRADE_REFRESH_CREDITS},
      {RuleEffect::grow_modifier(term), EffectKind::GROW_MODIFIER},
      {RuleEffect::cleanse("player", "debuff"), EffectKind::CLEANSE},
      {RuleEffect::pay_then(nullptr, nullptr), EffectKind::PAY_THEN},
      {RuleEffect::change_cooldown("A001", 2), EffectKind::CHANGE_COOLDOWN},
      {RuleEffect::invoke_search("T002"), EffectKind::INVOKE_SEARCH},
      {RuleEffect::next_chain_spins(), EffectKind::NEXT_CHAIN_SPINS},
      {RuleEffect::tick_statuses("enemy", "periodic_damage"), EffectKind::TICK_STATUSES},
      {RuleEffect::courtyard_progress(2), EffectKind::COURTYARD_PROGRESS},
      {RuleEffect::restore_hp(1), EffectKind::RESTORE_HP},
      {RuleEffect::copy_status("i00000006", "player"), EffectKind::COPY_STATUS},
      {RuleEffect::enhance_item("i00000001", 0.1), EffectKind::ENHANCE_ITEM},
      {RuleEffect::resource_then(ResourceRequest(5), nullptr), EffectKind::RESOURCE_THEN},
      {RuleEffect::grant_growth(1), EffectKind::GRANT_GROWTH},
      {RuleEffect::reset_level(), EffectKind::RESET_LEVEL},
      {RuleEffect::remove_random(1, {}), EffectKind::REMOVE_RANDOM},
      {RuleEffect::copy_item("i00000001"), EffectKind::COPY_ITEM},
      {RuleEffect::consume_equipment("i00000001", 0.5), EffectKind::CONSUME_EQUIPMENT},
      {RuleEffect::transfer_statuses("player", "enemy", "debuff"), EffectKind::TRANSFER_STATUSES},
      {RuleEffect::exhaust_periodic("player", "enemy"), EffectKind::EXHAUST_PERIODIC},
      {RuleEffect::exchange_resource("mp", "player", "enemy"), EffectKind::EXCHANGE_RESOURCE},
      {RuleEffect::bell_ownership(true), EffectKind::BELL_OWNERSHIP},
      {RuleEffect::shift_route(1), EffectKind::SHIFT_ROUTE},
      {RuleEffect::change_level(-1), EffectKind::CHANGE_LEVEL},
      {RuleEffect::balance_resources({"hp", "mp"}), EffectKind::BALANCE_RESOURCES},
      {RuleEffect::enemy_departure(), EffectKind::ENEMY_DEPARTURE},
      {RuleEffect::snapshot_actor("enemy", "player", {}), EffectKind::SNAPSHOT_ACTOR},
      {RuleEffect::copy_action_pool("enemy", "player", 3), EffectKind::COPY_ACTION_POOL},
      {RuleEffect::wheel_overlay("player", 0.25, 0.5), EffectKind::WHEEL_OVERLAY},
      {RuleEffect::wheel_batch(2, true, 1), EffectKind::WHEEL_BATCH},
      {RuleEffect::execute_life("enemy"), EffectKind::EXECUTE_LIFE},
      {RuleEffect::borrow_equipment("i00000001", "enemy"), EffectKind::BORROW_EQUIPMENT},
      {RuleEffect::return_equipment("i00000001"), EffectKind::RETURN_EQUIPMENT},
      {RuleEffect::remove_status("i00000006"), EffectKind::REMOVE_STATUS},
      {RuleEffect::mark_actions("enemy", {"A001"}, "sealed"), EffectKind::MARK_ACTIONS},
      {RuleEffect::start_action_cooldown("A001", "player"), EffectKind::START_ACTION_COOLDOWN},
      {RuleEffect::clear_shields("enemy"), EffectKind::CLEAR_SHIELDS},
      {RuleEffect::retry_attack(replayed, 0.5), EffectKind::RETRY_ATTACK},
      {RuleEffect::extra_wheel_spin(), EffectKind::EXTRA_WHEEL_SPIN},
      {RuleEffect::settled_damage(5, AttackRequest::DamageType::PHYSICAL, "k", "player", "enemy"),
       EffectKind::SETTLED_DAMAGE},
      {RuleEffect::advance_journey_cycles(1), EffectKind::JOURNEY_CYCLES},
      {RuleEffect::retrace_route(1), EffectKind::RETRACE_ROUTE},
      {RuleEffect::scale_shields("player", 2), EffectKind::SCALE_SHIELDS},
      {RuleEffect::scale_numerical_attributes(2), EffectKind::SCALE_NUMERICAL_ATTRIBUTES},
      {RuleEffect::end_player_chain(), EffectKind::END_PLAYER_CHAIN},
      {RuleEffect::actor_departure("enemy"), EffectKind::ACTOR_DEPARTURE},
      {RuleEffect::lower_enemy_level("enemy"), EffectKind::LOWER_ENEMY_LEVEL},
      {RuleEffect::transfer_attributes("enemy", "player", 0.2), EffectKind::TRANSFER_ATTRIBUTES},
      {RuleEffect::chance(0.5, {}), EffectKind::CHANCE_EFFECT},
      {RuleEffect::modify_damage_debt("player", 0), EffectKind::MODIFY_DAMAGE_DEBT},
      {RuleEffect::suppress_build("enemy", "status.suppress", true, false), EffectKind::SUPPRESS_BUILD},
      {RuleEffect::extra_enemy_action(), EffectKind::EXTRA_ENEMY_ACTION},
  };
  // A set, so two rows of one kind count once and a duplicate cannot hide a kind that has no row.
  std::set<int> covered;
  for (const auto& [effect, kind] : made) {
    EXPECT_EQ(effect->kind, kind) << RuleEffect::kind_name(kind);
    covered.insert(static_cast<int>(kind));
  }
  // The ordinals run from 0 to 84, so 85 distinct values leave no kind out. With one row missing
  // the size would be 84 and the test would fail.
  EXPECT_EQ(covered.size(), static_cast<size_t>(RuleEffect::KIND_COUNT));
}

TEST(RuleEffect, DefaultsOfABlankRecord) {
  // This record is built directly and not by a factory, so the values below come from the member
  // initialisers alone. The reused memory test expects many of the same values from a factory.
  RuleEffect blank;
  EXPECT_EQ(blank.kind, EffectKind::ACQUIRE);
  EXPECT_EQ(blank.reason, Id("reward"));
  EXPECT_EQ(blank.count, 1);
  EXPECT_EQ(blank.amount, 0);
  EXPECT_EQ(blank.outcome_multiplier, 1.0);
  EXPECT_TRUE(blank.outcome_success);
  EXPECT_EQ(blank.duration_scale, 1.0);
  EXPECT_EQ(blank.clock_unit, GameClock::Unit::ADVANCE);
  EXPECT_TRUE(blank.entry_value.is_null());
  EXPECT_FALSE(blank.invocation.has_value());
  EXPECT_FALSE(blank.modifier.has_value());
}

// Factories skip clearing the record before its initialisers run: one made
// where a worn record lay (the allocator hands its block back) is still blank.
TEST(RuleEffect, AFactoryRecordIsBlankOnReusedMemory) {
  // Both records of a round are released before the next round starts, so later rounds can be
  // handed blocks that already held a record. One round alone might see fresh memory only.
  for (int round = 0; round < 3; ++round) {
    {
      // The inner scope matters: worn holds the only reference, so its record is freed at the
      // closing brace, before made is allocated. Without that scope both would be alive at once
      // and could not share a block.
      EffectRef worn = RuleEffect::grow(Id("strength"), 4.0);
      // Each field gets a value that differs from its default, so a leftover shows up below as,
      // for example, a count of 9 instead of 1 or a multiplier of 3 instead of 1.
      worn->kind = EffectKind::DAMAGE;
      worn->reason = Id("worn");
      worn->actor_id = worn->caster_id = worn->target_actor_id = Id("enemy");
      worn->count = 9;
      worn->outcome_multiplier = worn->duration_scale = 3.0;
      worn->outcome_success = false;
      worn->equipped = true;
      worn->clock_unit = GameClock::Unit::BATTLE;
      worn->entry_value = Value(int64_t{7});
      // Engages the optional with a default invocation, so that a stale "has value" state would be
      // noticed.
      worn->invocation.emplace();
    }
    const EffectRef made = RuleEffect::grow(Id("agility"), 2.0);
    EXPECT_EQ(made->kind, EffectKind::GROW_STAT);
    // The stat and the amount come from the arguments of this call, and the kind from the factory.
    // The fields from reason onward are not passed to it and must hold their defaults.
    EXPECT_EQ(made->stat, Id("agility"));
    EXPECT_EQ(made->amount, 2.0);
    EXPECT_EQ(made->reason, Id("reward"));
    EXPECT_TRUE(made->actor_id.empty() && made->caster_id.empty() && made->target_actor_id.empty());
    EXPECT_EQ(made->count, 1);
    EXPECT_EQ(made->outcome_multiplier, 1.0);
    EXPECT_EQ(made->duration_scale, 1.0);
    EXPECT_TRUE(made->outcome_success);
    EXPECT_FALSE(made->equipped);
    EXPECT_EQ(made->clock_unit, GameClock::Unit::ADVANCE);
    EXPECT_TRUE(made->entry_value.is_null());
    EXPECT_FALSE(made->invocation.has_value());
    // The three actor ids were soiled above, but these containers and the source uid were not;
    // here they only have to start out empty.
    EXPECT_TRUE(made->children.empty() && made->parameters.empty() && made->source_uid.empty());
  }
}

TEST(RuleEffect, FactoriesBuiltOnOthersKeepTheirFields) {
  EffectRef consume = RuleEffect::consume_equipment("i00000009", 0.5, true);
  EXPECT_EQ(consume->target_uid, "i00000009");
  EXPECT_EQ(consume->amount, 0.5);
  // The third argument has no field of its own and travels as an entry in parameters.
  EXPECT_EQ(consume->parameters.at("all_attributes"), Value(true));

  EffectRef receive = RuleEffect::receive_item("I002", 3, true);
  EXPECT_EQ(receive->definition_id, Id("I002"));
  EXPECT_EQ(receive->count, 3);
  EXPECT_TRUE(receive->equipped);

  // The key and the value are kept apart: "visits" goes to entry_key and 2 to entry_value, while
  // the uid goes to target_uid. chain_progress below puts its own name in entry_key too.
  EffectRef event = RuleEffect::event_progress("i00000004", "visits", 2);
  EXPECT_EQ(event->target_uid, "i00000004");
  EXPECT_EQ(event->entry_key, Id("visits"));
  EXPECT_EQ(event->entry_value, Value(2));
  EXPECT_EQ(RuleEffect::chain_progress("road", 3)->entry_key, Id("road"));
  EXPECT_EQ(RuleEffect::next_chain_spins(4)->count, 4);

  EffectRef settled =
      RuleEffect::settled_damage(-3, AttackRequest::DamageType::MAGICAL, "debt", "enemy", "player");
  // ASSERT leaves the test at once on failure, so the lines that follow never dereference a null
  // request.
  ASSERT_NE(settled->attack_request, nullptr);
  // The -3 passed in is raised to 0 instead of being rejected, so a settled amount is not
  // negative.
  EXPECT_EQ(settled->attack_request->amount, 0);
  EXPECT_EQ(settled->attack_request->delivery, Id("additional"));
  EXPECT_EQ(settled->attack_request->effect_key, Id("debt"));
  EXPECT_EQ(settled->attack_request->damage_type, AttackRequest::DamageType::MAGICAL);
  EXPECT_EQ(settled->actor_id, Id("enemy"));
  EXPECT_EQ(settled->target_actor_id, Id("player"));

  EffectRef resource = RuleEffect::resource_then(ResourceRequest(7, "hp"), nullptr);
  EXPECT_EQ(resource->resource_request->amount, 7);
  // A null second argument is accepted and leaves completed empty.
  EXPECT_FALSE(resource->completed);

  // This factory has no kind of its own: it yields COPY_ACTION_POOL, and the append_active entry
  // is what marks the record as the appending form. Code that looks at the kind alone cannot tell
  // the two apart.
  EffectRef pool = RuleEffect::append_active_actions("enemy", "player", 2);
  EXPECT_EQ(pool->kind, EffectKind::COPY_ACTION_POOL);
  EXPECT_EQ(pool->actor_id, Id("enemy"));
  EXPECT_EQ(pool->target_actor_id, Id("player"));
  EXPECT_EQ(pool->count, 2);
  EXPECT_EQ(Value(pool->parameters), Value(Dict{{"append_active", true}}));
}

TEST(RuleEffect, ParametersAndActorsOfFactories) {
  // The factory draws no number. The amount stays 0 and the bounds 3 and 8 are carried in
  // random_range, next to the noncombat flag from the last argument.
  EffectRef gold = RuleEffect::gold_range(3, 8, "event", true);
  EXPECT_EQ(gold->amount, 0);
  EXPECT_EQ(gold->reason, Id("event"));
  EXPECT_TRUE(
      identical(Value(gold->parameters),
                Value(Dict{{"apply_income", true}, {"random_range", Array{3, 8}}, {"noncombat", true}})));
  EXPECT_EQ(Value(RuleEffect::gold(5, false)->parameters), Value(Dict{{"apply_income", false}}));

  // Again a variant of an existing kind: an APPLY_STATUS record with an empty entry_key, where
  // select_largest_action stands in for a named key.
  EffectRef largest = RuleEffect::status_on_largest_action("status.x", "enemy");
  EXPECT_EQ(largest->kind, EffectKind::APPLY_STATUS);
  EXPECT_TRUE(largest->entry_key.empty());
  EXPECT_EQ(largest->actor_id, Id("enemy"));
  EXPECT_EQ(Value(largest->parameters), Value(Dict{{"select_largest_action", true}}));

  Dict data = {{"stacks", 2}};
  EffectRef status = RuleEffect::status("status.y", "player", "k", data, 3);
  // Changing the dictionary after the call must not reach the record. It still reads 2 and not 9,
  // so a caller may reuse its data for the next effect.
  data.set("stacks", 9);
  EXPECT_EQ(status->parameters.at("stacks"), Value(2));
  EXPECT_EQ(status->count, 3);

  // No actor is passed here, so this shows the default, "player"; the next call names one and
  // overrides it.
  EXPECT_EQ(RuleEffect::change_cooldown("A001", -2)->actor_id, Id("player"));
  EffectRef at_least = RuleEffect::cooldown_at_least("A001", 3, "enemy");
  EXPECT_EQ(at_least->actor_id, Id("enemy"));
  EXPECT_EQ(at_least->parameters.at("minimum"), Value(true));

  std::vector<Id> resources = {"hp", "mp"};
  EffectRef balance = RuleEffect::balance_resources(resources);
  // The list is likewise taken as it was at the time of the call: "gold", added later, does not
  // appear among the resources.
  resources.push_back("gold");
  EXPECT_EQ(balance->target_actor_id, Id("player"));
  EXPECT_EQ(balance->parameters.at("resources"), Value(Array{"hp", "mp"}));

  EffectRef triggered = RuleEffect::execute_triggered("A002", "player", "enemy", true);
  // Checked with ASSERT because the next lines reach into the optional, which must hold a value
  // for that.
  ASSERT_TRUE(triggered->invocation.has_value());
  EXPECT_EQ(triggered->invocation->origin, ActionInvocation::Origin::TRIGGERED);
  EXPECT_TRUE(triggered->invocation->skips_cooldown);
  // Skipping the cooldown and being free are separate flags. The plain triggered form sets the
  // first only, the free form sets free as well, and an ordinary execute carries no invocation at
  // all.
  EXPECT_FALSE(triggered->invocation->free);
  EXPECT_EQ(triggered->parameters.at("invert_recipients"), Value(true));
  EXPECT_TRUE(RuleEffect::execute_triggered_free("A002", "player", "enemy")->invocation->free);
  EXPECT_FALSE(RuleEffect::execute("A002", "player", "enemy")->invocation.has_value());

  // Mind the order: the first argument ends up in target_actor_id and the second in actor_id. In
  // exchange_resource below it is the other way round, with the first actor in actor_id.
  EffectRef transfer = RuleEffect::transfer_attributes("enemy", "player", 0.3);
  EXPECT_EQ(transfer->target_actor_id, Id("enemy"));
  EXPECT_EQ(transfer->actor_id, Id("player"));

  EffectRef exchange = RuleEffect::exchange_resource("mp", "player", "enemy");
  EXPECT_EQ(exchange->stat, Id("mp"));
  EXPECT_EQ(exchange->actor_id, Id("player"));
  EXPECT_EQ(exchange->target_actor_id, Id("enemy"));

  EffectRef cleanse = RuleEffect::cleanse("player", "debuff");
  // The count was left out, so this is the default. The value -1 is the one count below 1 that the
  // factory accepts.
  EXPECT_EQ(cleanse->count, -1);
  EXPECT_EQ(cleanse->definition_id, Id("debuff"));
  // Only the presence of the entry is checked: it exists even though the call names no alternate
  // category.
  EXPECT_TRUE(cleanse->parameters.contains("alternate_category"));

  EffectRef scale = RuleEffect::scale_numerical_attributes(NAN, true, {{"atk", 5.0}});
  EXPECT_EQ(scale->amount, INFINITY);  // NaN normalizes to +infinity, which passes
  // The single true applies to current hp; current mp has its own flag, which stays false when it
  // is not passed.
  EXPECT_EQ(scale->parameters.at("scale_current_hp"), Value(true));
  EXPECT_EQ(scale->parameters.at("scale_current_mp"), Value(false));
  EXPECT_EQ(scale->parameters.at("panel_bonus"), Value(Dict{{"atk", 5.0}}));

  EffectRef term_holder = RuleEffect::grow_modifier(ValueModifier::flat("atk", 4, "k"));
  ASSERT_TRUE(term_holder->modifier.has_value());
  EXPECT_EQ(term_holder->modifier->amount, 4);
  EXPECT_EQ(RuleEffect::remove_random(3, {})->count, 3);
  EXPECT_TRUE(RuleEffect::bell_ownership(true)->equipped);
  EXPECT_EQ(Value(RuleEffect::summon_random_merchant()->parameters), Value(Dict{{"random_merchant", true}}));
  // A start above 1 is stored as given: 1.25 is neither clamped to 1 nor wrapped to 0.25.
  EXPECT_EQ(Value(RuleEffect::wheel_overlay("enemy", 1.25, 0.5)->parameters),
            Value(Dict{{"start", 1.25}, {"coverage", 0.5}}));
  EXPECT_EQ(Value(RuleEffect::mark_actions("enemy", {"A1", "A2"}, "seal")->parameters),
            Value(Dict{{"ids", Array{"A1", "A2"}}, {"label", "seal"}}));
}

TEST(RuleEffect, FactoryPreconditions) {
  // Each fact breaks one half of the rule: this one has a replay but was not evaded, while
  // no_replay was evaded but lacks the replay. The null fact in the table covers the remaining
  // case.
  auto not_evaded = std::make_shared<GameFact>(GameFact::ATTACK_RESOLVED, Dict{{"evaded", false}});
  not_evaded->attack_replay = some_replay();
  auto no_replay = std::make_shared<GameFact>(GameFact::ATTACK_RESOLVED, Dict{{"evaded", true}});
  struct Case {
    std::function<void()> call;
    const char* message;
  };
  // The lambdas that use the two facts capture them by reference, which holds because they are
  // called before this test returns.
  const Case cases[] = {
      {[] { RuleEffect::advance_journey_cycles(-1); },
       "Journey cycle steps must be finite and not negative: -1"},
      {[] { RuleEffect::advance_journey_cycles(INFINITY); },
       "Journey cycle steps must be finite and not negative: inf"},
      {[] { RuleEffect::advance_journey_cycles(NAN); },
       "Journey cycle steps must be finite and not negative: nan"},
      {[&] { RuleEffect::retry_attack(not_evaded, 1); },
       "Retried attack must be an evaded attack with a replay"},
      {[&] { RuleEffect::retry_attack(no_replay, 1); },
       "Retried attack must be an evaded attack with a replay"},
      {[] { RuleEffect::retry_attack(nullptr, 1); }, "Retried attack must be an evaded attack with a replay"},
      {[] { RuleEffect::gold_range(-1, 5); }, "Invalid gold range: -1 to 5"},
      {[] { RuleEffect::gold_range(6, 5); }, "Invalid gold range: 6 to 5"},
      {[] { RuleEffect::cleanse("player", "debuff", 0); }, "Cleanse count must be -1 or positive: 0"},
      {[] { RuleEffect::cleanse("player", "debuff", -2); }, "Cleanse count must be -1 or positive: -2"},
      {[] { RuleEffect::scale_shields("player", 0); }, "Shield scale factor must be positive: 0"},
      {[] { RuleEffect::scale_numerical_attributes(-2); }, "Numerical scale factor must be positive: -2"},
  };
  // The whole text is compared, so the way a number is printed counts too: -1 and not -1.0, and
  // inf and nan in lower case.
  for (const Case& c : cases) EXPECT_EQ(check_message(c.call), c.message);
  // Boundaries that pass.
  EXPECT_EQ(RuleEffect::gold_range(0, 0)->kind, EffectKind::GOLD_GAIN);
  // One is the smallest positive count, just above the rejected 0. Likewise the gold range just
  // above may be a single point, since only a negative start or a start past the end is refused.
  EXPECT_EQ(RuleEffect::cleanse("player", "debuff", 1)->count, 1);
  // Zero steps are allowed, as the check refuses only negative and non-finite values.
  EXPECT_EQ(RuleEffect::advance_journey_cycles(0, true)->parameters.at("complete"), Value(true));
}

TEST(RuleEffect, MarkRewardReachesEveryBranch) {
  EffectRef deep_success = RuleEffect::gold(1);
  EffectRef deep_failure = RuleEffect::experience(1);
  EffectRef inner = RuleEffect::luck_check(30, "inner", {deep_success}, {deep_failure});
  // This branch has an empty success list and puts a once effect around a grow effect in the
  // failure list, so marking has to pass through ordinary children as well as through both
  // outcomes.
  EffectRef other =
      RuleEffect::luck_check(30, "other", {}, {RuleEffect::once("o", {RuleEffect::grow("atk", 1)})});
  EffectRef root = RuleEffect::luck_check(50, "root", {inner}, {other});
  // Called on the root only; the six records below it must be reached by recursion.
  root->mark_reward("E100");
  // These are all seven records of the tree. The local handles still see the mark because the
  // lists hold references to the same records, not copies.
  for (const EffectRef& e : {root, inner, other, deep_success, deep_failure, other->failure_children[0],
                             other->failure_children[0]->children[0]})
    EXPECT_EQ(e->reward_origin, Id("E100")) << RuleEffect::kind_name(e->kind);
}

TEST(RuleEffect, ChildrenAndRequestsAreSharedRecords) {
  // Copying an EffectList copies references, so effects[0] and the child of the chance effect are
  // one record. Editing an effect after handing it over therefore changes it for each holder.
  EffectList effects = {RuleEffect::grow("atk", 1)};
  EffectRef chance = RuleEffect::chance(0.5, effects);
  effects[0]->amount = 3;  // the same record, not a copy
  EXPECT_EQ(chance->children[0]->amount, 3);

  auto fact = std::make_shared<GameFact>(GameFact::NOTICE, Dict{{"text", "你好"}});
  EffectRef publish = RuleEffect::publish(fact);
  // Compares addresses, so a copy of the fact with equal contents would fail.
  EXPECT_EQ(publish->fact.get(), fact.get());
}

TEST(AttributeGroup, GrowMakesOneEffectPerTarget) {
  EffectList grown = AttributeGroup::grow(AttributeGroup::primary(), 2);
  // Asserted before the loop, which uses the number of effects returned to index into the primary
  // group.
  ASSERT_EQ(grown.size(), 3u);
  for (size_t i = 0; i < grown.size(); ++i) {
    EXPECT_EQ(grown[i]->kind, EffectKind::GROW_STAT);
    EXPECT_EQ(grown[i]->stat, AttributeGroup::primary()[i]);
    // The amount is given in full to each stat and not divided: three effects of 2, in the order
    // of the group.
    EXPECT_EQ(grown[i]->amount, 2);
  }
}

}  // namespace
}  // namespace wf
