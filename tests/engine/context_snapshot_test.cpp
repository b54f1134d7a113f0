/*
 * Checks that a kept, shared snapshot tells a rule context exactly what a snapshot built on the
 * spot from the run would tell it. The usual test changes the run, asks the engine for its
 * snapshot or context, builds a ContextSnapshot directly as the reference, and compares the two
 * through seen(). Where sharing or updating in place is itself the promise, pointers are compared
 * beside the values. Tests of single fields come first, then rebinding, reuse after changes, parts
 * spoiled on purpose and the loadout's measures. The last tests ask the same of world contexts.
 */
#include "engine/context_snapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "engine/world_capture.h"
#include "fixtures/engine_fixture.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/enemy_definition.h"
#include "model/definitions/equipment_definition.h"
#include "model/records/build_snapshot.h"

namespace wf {
namespace {

using fixtures::EngineFixture;
using fixtures::ScriptedStatus;
using Unit = GameClock::Unit;

// Everything a filled rule context reads from its snapshot, as one value.
Value seen(const RuleContext& c) {
  Array ticks(c.clock_ticks.begin(), c.clock_ticks.end());
  // A field left out here drops out of each comparison made through seen(). The source's uid,
  // definition, progress and item growth are not in it, which is why the rebind test compares
  // those by themselves. Maps go in by content, so two contexts can match without sharing any.
  return Dict{{"normal_attack_id", c.normal_attack_id},
              {"actions", *c.actions},
              {"original_stats", c.original_stats->to_record()},
              {"draw_chances", c.draw_chances},
              {"free_capacity", c.free_capacity},
              {"attack_weight", c.attack_weight},
              {"stats", c.stats->to_record()},
              {"rates", c.rates->to_record()},
              {"hp", c.hp},
              {"mp", c.mp},
              {"gold", c.gold},
              {"level", c.level},
              {"journey", *c.journey},
              {"actors", *c.actors},
              {"source_values", *c.source_values},
              {"cooldowns", *c.cooldowns},
              {"clock_ticks", std::move(ticks)},
              {"caster_id", c.caster_id},
              {"caster_stats", c.caster_stats->to_record()},
              {"previous_spin_idle", c.previous_spin_idle},
              {"completed_steps", c.completed_steps},
              {"clears", c.clears},
              {"battle_active", c.battle_active},
              {"rival_duel", c.rival_duel},
              {"battle_round", c.battle_round},
              {"free_inventory_slots", c.free_inventory_slots},
              {"next_level_experience", c.next_level_experience},
              {"cycle_rate", c.cycle_rate},
              {"opponent_id", c.opponent_id},
              {"opponent_stats", c.opponent_stats->to_record()},
              {"boss_battle", c.boss_battle}};
}

// The definitions differ in the numbers the tests read: capacities of 3, 4 and 2, enemy levels of
// 3 and 5. A value taken from the wrong definition therefore shows up as a wrong number.
struct Snapshots : ::testing::Test {
  Snapshots() {
    ActionDefinition& strike = f.content.define<ActionDefinition>("A.strike");
    // The only normal attack among the definitions, so any context that names a normal attack has
    // to name A.strike.
    strike.normal_attack = true;
    strike.base_capacity = 3;
    strike.weight = 2;
    ActionDefinition& ward = f.content.define<ActionDefinition>("A.ward");
    ward.category = ActionDefinition::Category::DEFENSE;
    ward.base_capacity = 4;
    ActionDefinition& spare = f.content.define<ActionDefinition>("A.spare");  // never owned
    spare.category = ActionDefinition::Category::DEFENSE;
    spare.base_capacity = 2;
    f.content.talent({.id = "T.road", .tags = {"travel"}});
    f.content.talent({.id = "T.home"});
    f.content.define<EnemyDefinition>("enemy.imp").level = 3;
    f.content.define<EnemyDefinition>("enemy.ogre").level = 5;
    f.content.define<EquipmentDefinition>("E.band");  // no stats: wearing it changes only the build
    // The only debuff of the three statuses, so an entry's has_debuff depends on this one alone.
    ScriptedStatus& hex = f.status("S.hex");
    hex.categories = {"debuff"};
    f.status("S.glow").categories = {"warmth"};
    // Shares warmth with S.glow, so an actor holding both has the category from two sources.
    f.status("S.oath").categories = {"oath", "warmth"};
  }
  GameEngine& start() {
    GameEngine& engine = f.start();
    // Replaces the whole base map. The values feed later expectations: a capacity of 6 leaves -1
    // beside actions of 3 and 4, and a bonus of 0.5 gives a cycle rate of 1.5.
    engine.state.player().stats.base = {
        {"hp_max", 100}, {"roulette_capacity", 6}, {"advance_cycle_bonus", 0.5}};
    // Below the maximum of 100, so a context that read the maximum in place of the current value
    // would be noticed.
    engine.state.player().hp = 70;
    // The base was written past the engine, so the builds have to be made again before a test
    // reads stats through them.
    engine.rebuild();
    return engine;
  }
  // Fills a context from a given snapshot, not from the one the engine keeps. For a status the
  // same object is passed twice, as the instance and as the status; for other sources status stays
  // null. Callers pass temporary snapshots and read the context afterwards, so the context must
  // hold its own share of the maps.
  RuleContext filled(const ContentInstance& instance, const ContextSnapshot& snapshot,
                     const EffectInstance* status = nullptr) {
    RuleContext context(instance, f.engine().build(instance.owner_id), snapshot.stats(instance.owner_id),
                        rng);
    snapshot.fill(context, instance, status);
    return context;
  }
  EngineFixture f;
  Rng rng{1};
};

TEST_F(Snapshots, OutsideBattleThereIsNoOpponent) {
  start();
  InstanceRef talent = f.own("T.home");
  ContextSnapshot snapshot(f.engine());
  RuleContext context = filled(*talent, snapshot);
  // No opponent means an empty id and an empty map, not a null one: rules may read opponent_stats
  // without asking first.
  EXPECT_EQ(context.opponent_id, Id());
  EXPECT_TRUE(context.opponent_stats->empty());
  EXPECT_FALSE(context.boss_battle);
  EXPECT_EQ(context.hp, 70);
  // A source that is not a status has its owner as caster.
  EXPECT_EQ(context.caster_id, Id("player"));
}

TEST_F(Snapshots, TheEnemyOfARivalDuelCountsSpinsAndEnemyActionsTheOtherWayRound) {
  GameEngine& engine = start();
  f.add_enemy("enemy.imp");
  InstanceRef mine = f.own("T.home");
  InstanceRef theirs = f.own("T.home", "enemy");
  // One spin and three enemy actions, unequal so that a swap is visible. The player reads 1 and 3,
  // and the rival, for whom its own actions are the spins, reads 3 and 1.
  engine.state.clock.begin(Unit::SPIN);
  for (int i = 0; i < 3; ++i) engine.state.clock.begin(Unit::ENEMY_ACTION);
  f.start_battle(true);
  // Set for the rival's side only, so the player's context must still say false while the enemy's
  // says true.
  engine.state.battle.rival_previous_spin_idle = true;
  engine.rebuild();
  ContextSnapshot snapshot(engine);
  RuleContext player = filled(*mine, snapshot);
  RuleContext enemy = filled(*theirs, snapshot);
  EXPECT_EQ(player.ticks(Unit::SPIN), 1);
  EXPECT_EQ(player.ticks(Unit::ENEMY_ACTION), 3);
  EXPECT_FALSE(player.previous_spin_idle);
  EXPECT_EQ(enemy.ticks(Unit::SPIN), 3);
  EXPECT_EQ(enemy.ticks(Unit::ENEMY_ACTION), 1);
  EXPECT_TRUE(enemy.previous_spin_idle);
  EXPECT_EQ(player.opponent_id, Id("enemy"));
  EXPECT_EQ(enemy.opponent_id, Id("player"));
}

TEST_F(Snapshots, OnlyTravelTalentsCycleFaster) {
  start();
  InstanceRef road = f.own("T.road");
  InstanceRef home = f.own("T.home");
  ContextSnapshot snapshot(f.engine());
  // The rate is 1 plus the owner's advance_cycle_bonus of 0.5, given to the talent tagged travel;
  // the other stays at 1. Both numbers are exact in binary, so plain equality will do.
  EXPECT_EQ(filled(*road, snapshot).cycle_rate, 1.5);
  EXPECT_EQ(filled(*home, snapshot).cycle_rate, 1.0);
}

// One context rebound along a run of an owner's sources, as the engine asks
// them, sees at each what a context made for that source alone would: through
// a status, uids of two lengths, progress and item growth coming and going,
// with a travel talent in the run and without one.
struct SnapshotRebinds : Snapshots {
  // Fills one context for the first source and from then on only calls rebind() and fill_source(),
  // in that order. At each stop a context filled from nothing is the reference, so anything left
  // over from the source before shows as a difference. Without travel, the second talent is simply
  // another T.home.
  void rebind_along_a_run(bool travel) {
    GameEngine& engine = start();
    f.add_enemy("enemy.imp").stats.base = {{"atk", 9}};
    InstanceRef home = f.own("T.home");
    home->edit_progress() = {{"count", 2}};
    InstanceRef road = f.own(travel ? "T.road" : "T.home");
    road->uid += "-long";
    StatusRef hex = f.apply_status("S.hex");
    hex->caster_id = "enemy";
    // The stored atk of 4 differs from the enemy's live 9, so a context that mixed up the two
    // sources of caster stats would be caught.
    hex->caster_values = {{"atk", 4.0}};
    InstanceRef again = f.own("T.home");
    again->item_growth = {{"atk", 1.5}};
    engine.rebuild();
    ContextSnapshot snapshot(engine);
    struct Step {
      const ContentInstance* instance;
      const EffectInstance* status;
    };
    // The order lets each peculiarity come and go. Progress leaves after the first stop and
    // returns at index 5, the status stands only at index 2, and item growth appears at 3, is gone
    // at 4 and is back at 6.
    const std::vector<Step> run = {{home.get(), nullptr},  {road.get(), nullptr}, {hex.get(), hex.get()},
                                   {again.get(), nullptr}, {road.get(), nullptr}, {home.get(), nullptr},
                                   {again.get(), nullptr}};
    RuleContext context = filled(*home, snapshot);
    for (size_t i = 1; i < run.size(); ++i) {
      const ContentInstance& instance = *run[i].instance;
      context.rebind(instance);
      // The last argument tells whether the source before was something other than a status. It is
      // false only at index 3, right after hex, when the context still carries the enemy as caster
      // and has to be given the owner's values again.
      snapshot.fill_source(context, instance, run[i].status, run[i - 1].status == nullptr);
      const RuleContext fresh = filled(instance, snapshot, run[i].status);
      EXPECT_EQ(seen(context), seen(fresh)) << i;
      // Compared with the instance itself, because a short uid written over the longer one must
      // leave nothing of it behind.
      EXPECT_EQ(context.source_uid, instance.uid) << i;
      EXPECT_EQ(context.definition_id, fresh.definition_id) << i;
      EXPECT_EQ(Value(context.progress()), Value(fresh.progress())) << i;
      EXPECT_EQ(Value(*context.item_growth), Value(*fresh.item_growth)) << i;
    }
  }
};

TEST_F(SnapshotRebinds, WithATravelTalent) {
  rebind_along_a_run(true);
}

TEST_F(SnapshotRebinds, WithoutATravelTalent) {
  rebind_along_a_run(false);
}

TEST_F(Snapshots, ActionEntriesCapacityAndActorEntries) {
  GameEngine& engine = start();
  f.add_enemy("enemy.imp").actions = {"A.strike"};
  f.own("A.strike");
  f.own("A.ward");
  // The same action owned by the other side: each side's entries must come from its own instances.
  InstanceRef enemy_strike = f.own("A.strike", "enemy");
  engine.state.loadout = {"A.strike", "A.ward"};
  engine.rebuild();
  ContextSnapshot snapshot(engine);
  RuleContext enemy = filled(*enemy_strike, snapshot);
  EXPECT_EQ((*enemy.actions)[0]["on_wheel"], Value(false));  // only a rival's wheel shows
  EXPECT_EQ(enemy.normal_attack_id, Id("A.strike"));
  // The wheel has room for 6 and the loadout takes 3 + 4, so the result is -1: free capacity is
  // not cut off at zero.
  EXPECT_EQ(snapshot.free_capacity(), -1);
  // Only A.strike adds its weight of 2; A.ward, a defense action, adds nothing.
  EXPECT_EQ(snapshot.attack_weight(), 2);
  const Dict& player_entry = snapshot.actor_entries().at("player").as_dict();
  const Dict& enemy_entry = snapshot.actor_entries().at("enemy").as_dict();
  // The two kinds of entry differ in their keys: revivals are told for the player, the level from
  // the definition for an enemy. A rule that reads the wrong one finds no key at all.
  EXPECT_TRUE(player_entry.contains("battle_revivals"));
  EXPECT_FALSE(player_entry.contains("original_level"));
  EXPECT_EQ(enemy_entry.at("original_level"), Value(3));
  EXPECT_FALSE(enemy_entry.contains("battle_revivals"));
  // Two, although three actions are defined: A.spare is owned by nobody and gets no entry.
  EXPECT_EQ(player_entry.at("actions").as_array().size(), 2u);
  EXPECT_EQ(player_entry.at("actions").as_array()[0]["on_wheel"], Value(true));
  f.start_battle(true);
  // The duel began after the snapshot above was taken, so a new one is built here to see the
  // enemy's wheel.
  EXPECT_EQ((*filled(*enemy_strike, ContextSnapshot(engine)).actions)[0]["on_wheel"], Value(true));
}

TEST_F(Snapshots, AStatusSeesItsCasterAsCastOrAsItIsNow) {
  GameEngine& engine = start();
  f.add_enemy("enemy.imp").stats.base = {{"atk", 9}};
  StatusRef snapshotted = f.apply_status("S.hex");
  // This status keeps snapshot_caster as it comes and so reads the stored 4. The one below turns
  // it off and reads the enemy's present 9, with no stored values to fall back on.
  snapshotted->caster_id = "enemy";
  snapshotted->caster_values = {{"atk", 4.0}};
  StatusRef live = f.apply_status("S.hex");
  live->caster_id = "enemy";
  live->snapshot_caster = false;
  engine.rebuild();
  ContextSnapshot snapshot(engine);
  EXPECT_EQ(filled(*snapshotted, snapshot, snapshotted.get()).caster_stats->get("atk"), 4);
  EXPECT_EQ(filled(*live, snapshot, live.get()).caster_stats->get("atk"), 9);
  EXPECT_EQ(filled(*live, snapshot, live.get()).caster_id, Id("enemy"));
  EXPECT_EQ(snapshot.actor_entries().at("player")["has_debuff"], Value(true));
  // Caster stats are kept by their values: new values make a map of their
  // own, also in a later snapshot, and the first values find the first map.
  const Frozen<StatMap> first = filled(*snapshotted, snapshot, snapshotted.get()).caster_stats;
  // The status object and the snapshot stay the same while the values change, so a map looked up
  // by status alone would still answer 4.
  snapshotted->caster_values = {{"atk", 5.0}};
  EXPECT_EQ(filled(*snapshotted, snapshot, snapshotted.get()).caster_stats->get("atk"), 5);
  snapshotted->caster_values = {{"atk", 5.0}, {"def", 1}};
  // Asks the engine for its own snapshot, so the map is wanted by a different snapshot than the
  // one used before.
  EXPECT_EQ(filled(*snapshotted, *engine.snapshot(), snapshotted.get()).caster_stats->get("def"), 1);
  snapshotted->caster_values = {{"atk", 5.0}, {"def", 2.0}};  // only the last value differs
  EXPECT_EQ(filled(*snapshotted, snapshot, snapshotted.get()).caster_stats->get("def"), 2);
  snapshotted->caster_values = {{"atk", 4.0}};
  // same() asks for the very same map, not for an equal one.
  EXPECT_TRUE(filled(*snapshotted, snapshot, snapshotted.get()).caster_stats.same(first));
  // The maps made in between must not have written into the first one, which is still held here.
  EXPECT_EQ(first->get("atk"), 4);
}

// Hooks ask an actor's entry whether it holds a status of a category.
TEST_F(Snapshots, AnEntryListsTheCategoriesOfItsStatusesOnce) {
  GameEngine& engine = start();
  auto categories = [&engine] {
    // Takes the snapshot anew at each call, so the lambda reads the run as it stands at that
    // moment.
    return engine.snapshot()->actor_entries().at("player")["status_categories"];
  };
  // Without statuses the list is empty but present.
  EXPECT_EQ(categories(), Value(Array{}));
  f.apply_status("S.hex");
  f.apply_status("S.oath");
  StatusRef glow = f.apply_status("S.glow");
  // A category stands where its first holder put it. Hex gives debuff, oath gives oath and warmth,
  // and glow's warmth is already there.
  EXPECT_EQ(categories(), Value(Array{"debuff", "oath", "warmth"}));
  // Warmth must outlive the status that first brought it, since S.glow still has it.
  erase_if(engine.state.player().effects,
                [](const StatusRef& status) { return status->definition_id == Id("S.oath"); });
  EXPECT_EQ(categories(), Value(Array{"debuff", "warmth"}));
  f.apply_status("S.oath");
  // The same three statuses in another order give another list: glow now brings warmth before oath
  // brings its own name.
  EXPECT_EQ(categories(), Value(Array{"debuff", "warmth", "oath"}));
}

// A reused snapshot must give every context what a fresh one gives.
// Run with a few instances, read by a walk, and with many, read from the
// owner groups that follow the noted changes.
struct SnapshotFollows : Snapshots, ::testing::WithParamInterface<int> {};

TEST_P(SnapshotFollows, ASharedSnapshotFollowsEveryChangeOfTheRun) {
  GameEngine& engine = start();
  // Puts the items into the bags as well as into the instances, so the many-items case also has a
  // long item order.
  for (int i = 0; i < GetParam(); ++i) {
    InstanceRef carried = f.own("E.band");
    engine.state.item_order.push_back(carried->uid);
  }
  // Items and order were written without a word to the journal, so the holdings are read again as
  // a whole. Direct edits of the instances or the item order further down do the same.
  engine.state.renew_holdings();
  InstanceRef talent = f.own("T.road");
  engine.rebuild();
  // Held until the end of the test, so this first snapshot can never be brought up to date in
  // place; the ones after it can.
  std::shared_ptr<const ContextSnapshot> first = engine.snapshot();
  EXPECT_EQ(engine.snapshot(), first);  // nothing changed: the same snapshot

  using Change = std::function<void(GameEngine&)>;
  InstanceRef carried;
  // Played in order, and twice. Many entries lean on earlier ones: the enemy's cooldown needs the
  // enemy, the item in the bags needs the carried item. The second pass starts from what the first
  // left, so some entries, such as the gold, then change nothing, and the snapshot must be right
  // for that too.
  const std::vector<std::pair<const char*, Change>> changes = {
      {"hit points", [](GameEngine& e) { e.state.player().hp = 12; }},
      {"gold", [](GameEngine& e) { e.state.set_gold(30); }},
      {"alive", [](GameEngine& e) { e.state.player().alive = false; }},
      {"growth", [](GameEngine& e) { e.state.player().stats.grow("atk", 3); }},
      {"a base value", [](GameEngine& e) { e.state.player().stats.base.set("luck", 7); }},
      {"an action", [&](GameEngine&) { f.own("A.strike"); }},
      {"another talent", [&](GameEngine&) { f.own("T.home"); }},  // the actions stay as they were
      {"another action", [&](GameEngine&) { f.own("A.ward"); }},
      {"the loadout", [](GameEngine& e) { e.state.loadout = {"A.strike"}; }},
      {"a cooldown", [](GameEngine& e) { e.state.battle.cooldowns.set("A.strike", 2); }},
      {"the battle", [&](GameEngine&) { f.start_battle(); }},
      {"the journey",
       [](GameEngine& e) {
         e.state.journey.stage = 2;
         e.state.journey.clear_count = 1;
       }},
      {"the clock", [](GameEngine& e) { e.state.clock.begin(Unit::SPIN); }},
      {"the draw", [](GameEngine& e) { e.state.draw.chances = 2; }},
      {"the steps", [](GameEngine& e) { e.state.completed_steps = 5; }},
      {"a status", [&](GameEngine&) { f.apply_status("S.hex"); }},
      {"a status of another kind in its place",
       [](GameEngine& e) { e.state.player().effects.back()->definition_id = Id("S.glow"); }},
      {"a debuff beside it", [&](GameEngine&) { f.apply_status("S.hex"); }},
      // Only the categories change: the debuff stays.
      {"a category more", [&](GameEngine&) { f.apply_status("S.oath"); }},
      {"that status gone", [](GameEngine& e) { e.state.player().effects.pop_back(); }},
      {"the statuses gone", [](GameEngine& e) { e.state.player().effects.clear(); }},
      {"the same statuses again",
       [&](GameEngine&) {
         // New status objects with the kinds and the order held before the clearing, so equal
         // contents come back under other objects.
         f.apply_status("S.glow");
         f.apply_status("S.hex");
       }},
      {"an enemy", [&](GameEngine&) { f.add_enemy("enemy.imp"); }},
      {"a status on the enemy", [&](GameEngine&) { f.apply_status("S.oath", "enemy"); }},
      {"the enemy's kind",
       [](GameEngine& e) { e.state.actor(Id("enemy")).definition_id = Id("enemy.ogre"); }},
      {"the enemy's body", [](GameEngine& e) { e.state.actor(Id("enemy")).body_id = Id("enemy.ogre"); }},
      {"an enemy action", [&](GameEngine&) { f.own("A.strike", "enemy"); }},
      {"its cooldown", [](GameEngine& e) { e.state.battle.enemy_cooldowns.set("A.strike", 3); }},
      // Each of these changes one value of the snapshot alone.
      {"the round", [](GameEngine& e) { ++e.state.battle.round_number; }},
      {"an action not owned in the loadout", [](GameEngine& e) { e.state.loadout.push_back("A.spare"); }},
      {"a cooldown of an action not owned",
       [](GameEngine& e) { e.state.battle.cooldowns.set("A.spare", 2); }},
      {"room in the bags",
       [](GameEngine& e) {
         // The slots reach the snapshot through the build, so the rebuild belongs to this change.
         e.state.player().stats.base.set("inventory_slots", 5);
         e.rebuild();
       }},
      {"a carried item", [&](GameEngine&) { carried = f.own("E.band"); }},
      {"the item in the bags",
       [&](GameEngine& e) {
         // The item has been owned since the entry before, but only now stands in the item order,
         // so room in the bags changes while the instances do not.
         e.state.item_order.push_back(carried->uid);
         e.state.renew_holdings();
       }},
      // Each actor's entry in turn kept as it was, then written again.
      {"the enemy's hit points", [](GameEngine& e) { e.state.actor(Id("enemy")).hp = 3; }},
      {"hit points again", [](GameEngine& e) { e.state.player().hp = 9; }},
      {"the enemy's hit points again", [](GameEngine& e) { e.state.actor(Id("enemy")).hp = 4; }},
      {"delayed damage",
       [](GameEngine& e) {
         e.state.scheduled_damage = {Dict{{"target_id", "player"}, {"amount", 5.0}}};
       }},
      {"delayed damage on the enemy",
       [](GameEngine& e) {
         // Appended to the player's damage, so both actors now have some waiting and each entry
         // must count only its own.
         e.state.scheduled_damage.push_back(Dict{{"target_id", "enemy"}, {"amount", 2.0}});
       }},
      {"the level", [](GameEngine& e) { e.state.level = 3; }},
      {"the level alone", [](GameEngine& e) { e.state.level = 4; }},
      {"a worn item",
       [&](GameEngine& e) {
         InstanceRef band = f.own("E.band");
         band->equipped = true;
         e.state.item_order.push_back(band->uid);
         e.rebuild();
       }},
      {"its enhancement",
       [](GameEngine& e) {
         // The last uid in the item order is the band that the entry before put there, so these
         // two must stay neighbours.
         e.state.find_instance(e.state.item_order.back())->enhancement = 0.5;
         e.rebuild();
       }},
      {"a location",
       [&](GameEngine& e) {
         // This is the very talent whose context is compared, so a sleeping source is covered as
         // well. On the second pass it already sleeps and only the holdings are renewed.
         talent->location = ContentInstance::Location::DORMANT;
         e.state.renew_holdings();
       }},
      {"an action gone",
       [](GameEngine& e) {
         // The search result is erased without asking whether anything was found. That holds
         // because each pass adds an A.strike before it gets here.
         auto& all = e.state.instances;
         all.erase(std::find_if(all.begin(), all.end(),
                                [](const InstanceRef& i) { return i->definition_id == Id("A.strike"); }));
         e.state.renew_holdings();
       }},
      // The status family of the source values moves, the others are taken over.
      {"a status's terms",
       [&](GameEngine& e) {
         f.apply_status("S.glow")->accumulate(ValueModifier::flat("atk", 2));
         e.rebuild();
       }},
      {"its terms again",
       [](GameEngine& e) {
         e.state.player().effects.back()->accumulate(ValueModifier::flat("armor", 1));
         e.rebuild();
       }},
      // The space the items take moves under the same items and slots.
      {"a status's term on the space",
       [&](GameEngine& e) {
         f.apply_status("S.glow")->accumulate(ValueModifier::flat("inventory_space", -1));
         e.rebuild();
       }},
  };
  // Changes said to the journal, as the rules' writers say them.
  InstanceRef noted;
  // These run once, before the list above. One action is followed from its making to its removal,
  // and renew_holdings() is not called along the way, so the notes alone must keep the owner
  // groups right.
  const std::vector<std::pair<const char*, Change>> said = {
      {"an action added",
       [&](GameEngine& e) {
         noted = e.state.make_numbered(Id("A.ward"), Id("player"));
         e.state.instances.push_back(noted);
         e.state.note_added(noted);
       }},
      {"a travel talent added",
       [&](GameEngine& e) {
         InstanceRef road = e.state.make_numbered(Id("T.road"), Id("enemy"));
         e.state.instances.push_back(road);
         e.state.note_added(road);
       }},
      {"the action lent to the enemy",
       [&](GameEngine& e) {
         // The old place has to be read before the owner is written. Taken afterwards it would
         // equal the new place, and the note would describe no move.
         const GameState::Place before = GameState::Place::of(*noted);
         noted->owner_id = Id("enemy");
         e.state.note_moved(noted, before);
       }},
      {"the action revalued",
       [&](GameEngine& e) {
         noted->enhancement = 1;
         // Owner and location stay as they were, so this is noted as a new value and not as a
         // move.
         e.state.note_revalued(noted);
       }},
      {"the action given back, asleep",
       [&](GameEngine& e) {
         const GameState::Place before = GameState::Place::of(*noted);
         // Owner and location change under a single note, so the groups must cope with both at
         // once.
         noted->owner_id = Id("player");
         noted->location = ContentInstance::Location::DORMANT;
         e.state.note_moved(noted, before);
       }},
      {"the action awake",
       [&](GameEngine& e) {
         const GameState::Place before = GameState::Place::of(*noted);
         noted->location = ContentInstance::Location::OWNED;
         e.state.note_moved(noted, before);
       }},
      {"the action dropped",
       [&](GameEngine& e) {
         // The variable noted still holds the instance after the list has let go of it, so there
         // is something left to hand to note_removed().
         std::erase(e.state.instances.edit(), noted);
         e.state.note_removed(noted);
       }},
  };
  for (const auto& [name, change] : said) {
    SCOPED_TRACE(name);
    change(engine);
    // The engine's context reads the kept snapshot, and the next line builds one that has nothing
    // to take over. Both are made after the same change, so a missed update shows under its name.
    const RuleContext shared = engine.context(*talent);
    const RuleContext fresh = filled(*talent, ContextSnapshot(engine));
    EXPECT_TRUE(identical(seen(shared), seen(fresh))) << seen(shared).debug_text() << "\n"
                                                      << seen(fresh).debug_text();
  }

  // Once with every context dropped at once (the next snapshot may take the
  // entries of the previous one) and once with each kept alive.
  std::vector<RuleContext> kept;
  for (const bool keep : {false, true}) {
    for (const auto& [name, change] : changes) {
      SCOPED_TRACE(std::string(name) + (keep ? ", contexts kept" : ""));
      change(engine);
      // These two get a rebuild from the loop, while the base value and the level alone do not. So
      // the kept snapshot is also compared where the builds are older than the state.
      if (std::string(name) == "the level" || std::string(name) == "growth") engine.rebuild();
      const RuleContext shared = engine.context(*talent);
      const RuleContext fresh = filled(*talent, ContextSnapshot(engine));
      EXPECT_TRUE(identical(seen(shared), seen(fresh))) << seen(shared).debug_text() << "\n"
                                                        << seen(fresh).debug_text();
      // The copy keeps its share of the snapshot's maps, so on this pass the entries cannot be
      // reused by the next snapshot.
      if (keep) kept.push_back(shared);
    }
    // The list has lowered the hit points and marked the player as dead. Both are put back so that
    // the second pass changes them again.
    engine.state.player().hp = 70;
    engine.state.player().alive = true;
  }
  // Contexts kept through all later changes must still have their actors to read.
  for (const RuleContext& context : kept) EXPECT_FALSE(context.actors->empty());
}

// None and thirty carried items, one for each of the two ways of reading the holdings.
INSTANTIATE_TEST_SUITE_P(Carried, SnapshotFollows, ::testing::Values(0, 30));

// Growths one after another: a context after each reads the originals a
// fresh snapshot reads, whether the grown stat has a base value or not, grew
// beside another or by nothing; with and without a rebuild between.
TEST_F(Snapshots, ContextsFollowGrowthAfterGrowth) {
  GameEngine& engine = start();
  // Together with hp_max from start() this gives two stats with a base value, while luck has none.
  engine.state.player().stats.base.set("atk", 4);
  InstanceRef talent = f.own("T.road");
  engine.rebuild();
  using Growth = std::vector<std::pair<const char*, double>>;
  const std::vector<std::pair<const char*, Growth>> steps = {
      {"a stat with a base value", {{"hp_max", 5}}},
      {"the same stat again", {{"hp_max", 2}}},
      {"a stat without a base value", {{"luck", 1}}},
      {"two stats at once", {{"atk", 3}, {"luck", 2}}},
      {"one of them again, then the first", {{"luck", 4}, {"hp_max", 1}}},
      {"by nothing", {{"atk", 0}}},
  };
  // The second round grows on top of the first: hp_max gains 5 + 2 + 1 = 8 in each, so no step
  // returns to an earlier value.
  for (const bool rebuilt : {false, true}) {
    for (const auto& [name, growth] : steps) {
      SCOPED_TRACE(std::string(name) + (rebuilt ? ", rebuilt" : ""));
      for (const auto& [stat, amount] : growth) engine.state.player().stats.grow(stat, amount);
      // Without it the builds stay as they were before the growth, and the context has to follow
      // the stats by itself.
      if (rebuilt) engine.rebuild();
      const RuleContext shared = engine.context(*talent);
      const RuleContext fresh = filled(*talent, ContextSnapshot(engine));
      EXPECT_TRUE(identical(seen(shared), seen(fresh))) << seen(shared).debug_text() << "\n"
                                                        << seen(fresh).debug_text();
      // A check from outside the snapshots, since the shared and the fresh one could otherwise be
      // wrong alike.
      EXPECT_EQ(shared.original_stats->get("hp_max"), engine.state.player().stats.original("hp_max"));
    }
  }
}

// The hp and mp read directly are those the actor entries hold, bit for bit,
// also where a kept entry holds an equal value of other bits.
TEST_F(Snapshots, VitalsAreWhatTheActorEntriesHold) {
  GameEngine& engine = start();
  f.start_battle();
  f.add_enemy("enemy.imp");
  engine.rebuild();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The pairs aim at comparisons of doubles. 0.0 and -0.0 are equal but differ in bits, NaN is not
  // equal even to itself, and the last pair repeats the one before, so that only the round number
  // moves.
  const std::vector<std::pair<double, double>> player_vitals = {{0.0, 5}, {-0.0, 5}, {0.0, -0.0},
                                                                {nan, 2}, {12.5, 3}, {12.5, 3}};
  // Once with each snapshot let go (brought up to date in place), once with each held.
  std::vector<std::shared_ptr<const ContextSnapshot>> held;
  for (const bool hold : {false, true}) {
    for (const auto& [hp, mp] : player_vitals) {
      SCOPED_TRACE(testing::Message() << hp << " / " << mp << (hold ? ", held" : ""));
      engine.state.player().hp = hp;
      engine.state.player().mp = mp;
      // The opposite sign, so that while the player has 0.0 the enemy has -0.0 and neither can be
      // given the other's value unnoticed.
      engine.state.actor(Id("enemy")).hp = -hp;
      ++engine.state.battle.round_number;  // a snapshot taken again, its equal entries kept
      const std::shared_ptr<const ContextSnapshot> snapshot = engine.snapshot();
      // As long as the test holds it, the next snapshot has to be made beside it.
      if (hold) held.push_back(snapshot);
      for (const char* actor : {"player", "enemy"}) {
        const Dict& entry = snapshot->actor_entries().at(actor).as_dict();
        // No hit points in the table are 1 or -1, so an output that was not written would not
        // match.
        double read_hp = 1, read_mp = 1;
        ASSERT_TRUE(snapshot->vitals(Id(actor), read_hp, read_mp)) << actor;
        // Not a plain ==, which would fail for the NaN pair even when both sides hold the same
        // value.
        EXPECT_TRUE(identical(Value(read_hp), entry.at("hp"))) << actor;
        EXPECT_TRUE(identical(Value(read_mp), entry.at("mp"))) << actor;
        // The sign is asked for separately, because it is all that sets -0.0 apart from 0.0.
        EXPECT_EQ(std::signbit(read_hp), std::signbit(entry.at("hp").as_real())) << actor;
        EXPECT_EQ(std::signbit(read_mp), std::signbit(entry.at("mp").as_real())) << actor;
      }
    }
  }
  double hp = 7, mp = 8;
  // An unknown actor gives false and leaves both outputs as the caller set them, here 7 and 8.
  EXPECT_FALSE(engine.snapshot()->vitals(Id("nobody"), hp, mp));
  EXPECT_EQ(hp, 7);
  EXPECT_EQ(mp, 8);
}

// A snapshot nobody holds any more may be brought up to date where it stands;
// one that is held never changes under its holder.
TEST_F(Snapshots, OnlyASnapshotNobodyHoldsIsUpdatedInPlace) {
  GameEngine& engine = start();
  InstanceRef talent = f.own("T.road");
  f.start_battle();
  f.add_enemy("enemy.imp");
  engine.rebuild();
  std::shared_ptr<const ContextSnapshot> held = engine.snapshot();
  // A value taken now, to be compared at the end of the test with what the held snapshot still
  // says.
  const Value as_taken = seen(filled(*talent, *held));
  engine.state.player().hp = 12;
  std::shared_ptr<const ContextSnapshot> later = engine.snapshot();
  // The run has changed and the old snapshot is held, so the engine has to answer with another
  // object.
  EXPECT_NE(later, held);
  EXPECT_TRUE(identical(seen(filled(*talent, *held)), as_taken));

  // Kept only as an address to compare and not read through. After the reset the test no longer
  // holds this snapshot, which leaves it free to be updated.
  const ContextSnapshot* unheld = later.get();
  later.reset();
  const std::vector<std::function<void(GameEngine&)>> changes = {
      [](GameEngine& e) { e.state.actor(Id("enemy")).hp = 3; },
      [](GameEngine& e) { ++e.state.battle.round_number; },
      [&](GameEngine&) { f.apply_status("S.hex"); },
      [](GameEngine& e) { e.state.journey.stage = 2; },
  };
  for (const auto& change : changes) {
    change(engine);
    const std::shared_ptr<const ContextSnapshot> now = engine.snapshot();
    // The same address means it was updated where it stood. The pointer now goes away at the end
    // of each round, so the following change finds the snapshot unheld again.
    EXPECT_EQ(now.get(), unheld);
    EXPECT_TRUE(identical(seen(filled(*talent, *now)), seen(filled(*talent, ContextSnapshot(engine)))));
  }
  // Four updates in place of the other snapshot must not have reached the parts that the held one
  // shares with it.
  EXPECT_TRUE(identical(seen(filled(*talent, *held)), as_taken));
}

}  // namespace

// Reaches into a kept snapshot to spoil one of its parts in place, as a
// missed change would leave it.
struct ContextSnapshotProbe {
  using Spoil = std::function<void(ContextSnapshot&)>;
  // Snapshots are handed out as const, so the constness is cast away to write. Whoever holds the
  // same snapshot sees the spoiled part too.
  static void spoil(const std::shared_ptr<const ContextSnapshot>& kept, const Spoil& how) {
    how(const_cast<ContextSnapshot&>(*kept));
  }
  // Copies each layer on the way down, sheet, values and stats, and puts the copies into this
  // snapshot alone. Writing into the shared parts could spoil other snapshots as well. The
  // player's hp_max then reads 1 where the run has 100.
  static void spoil_stats(ContextSnapshot& s) {
    auto sheet = std::make_shared<ContextSnapshot::SheetPart>(*s.actors_[0].sheet);
    auto values = std::make_shared<ContextSnapshot::SheetValues>(*sheet->values);
    StatMap stats = values->stats.get();
    stats.set(Id("hp_max"), 1);
    values->stats = Frozen<StatMap>(std::move(stats));
    sheet->values = std::move(values);
    s.actors_[0].sheet = std::move(sheet);
  }
  // The part tells of 9 left on A.strike, while the test sets 1 in the run.
  static void spoil_action_cooldown(ContextSnapshot& s) {
    auto actions = std::make_shared<ContextSnapshot::ActionPart>(*s.actors_[0].actions);
    actions->cooldowns = Frozen<Dict>(Dict{{"A.strike", 9}});
    s.actors_[0].actions = std::move(actions);
  }
  // Changes one number deep inside the first actor's entry, so the check has to look into the
  // entries and not just at which actors are there.
  static void spoil_entry(ContextSnapshot& s) {
    Dict entries = s.actor_entries_.get();
    entries.begin()->second.as_dict().set(Id("gold"), 999.0);
    s.actor_entries_ = Frozen<Dict>(std::move(entries));
  }
  static void spoil_journey(ContextSnapshot& s) { s.journey_ = Frozen<Dict>(Dict{{"stage", 7}}); }
  // Names an action the run has no cooldown for and drops the one it has, so both the keys and the
  // values are wrong.
  static void spoil_cooldowns(ContextSnapshot& s) { s.cooldowns_ = Frozen<Dict>(Dict{{"A.ward", 4}}); }
  // Changes the status family alone. It is reached with at(), so it has to be in the record even
  // though this test applies no status.
  static void spoil_source_values(ContextSnapshot& s) {
    auto sheet = std::make_shared<ContextSnapshot::SheetPart>(*s.actors_[0].sheet);
    Dict values = sheet->source_values.get();
    values.at("status").as_dict().set(Id("atk"), 3.0);
    sheet->source_values = Frozen<Dict>(std::move(values));
    s.actors_[0].sheet = std::move(sheet);
  }
};

namespace {

// With the holdings check on, what take() hands out is compared with a
// snapshot taken afresh: a kept part that went wrong fails the check, whether
// the snapshot is handed back for an unchanged run, brought up to date where
// it stands or made anew beside a holder of it.
TEST_F(Snapshots, AKeptPartThatWentWrongFailsTheCheck) {
  GameEngine& engine = start();
  f.own("A.strike");
  f.start_battle();
  f.add_enemy("enemy.imp");
  // Without a cooldown in the run there would be nothing true for the two spoiled cooldown records
  // to contradict.
  engine.state.battle.cooldowns.set("A.strike", 1);
  engine.rebuild();
  using P = ContextSnapshotProbe;
  const std::vector<std::pair<const char*, P::Spoil>> spoiled = {
      {"the stats", P::spoil_stats},       {"an action's cooldown", P::spoil_action_cooldown},
      {"an actor entry", P::spoil_entry},  {"the journey", P::spoil_journey},
      {"the cooldowns", P::spoil_cooldowns},     {"the source values", P::spoil_source_values},
  };
  for (const auto& [name, spoil] : spoiled) {
    SCOPED_TRACE(name);
    // A slot of the test's own in place of the engine's, empty for each part, so nothing spoiled
    // is carried into the next round.
    std::shared_ptr<const ContextSnapshot> latest;
    ContextSnapshot::take(engine, latest);
    // A second holder beside latest. It decides which way the next calls go: while it is there, an
    // update in place is ruled out.
    const std::shared_ptr<const ContextSnapshot> kept = latest;
    ContextSnapshot::take(engine, latest);
    EXPECT_EQ(latest, kept);  // nothing changed
    P::spoil(kept, spoil);
    // The run has not changed, so the snapshot would be handed back as it is. The comparison must
    // happen on this short way too.
    EXPECT_THROW(ContextSnapshot::take(engine, latest), CheckFailure);

    // Another actor changed: the spoiled part is shared into a new snapshot.
    engine.state.actor(Id("enemy")).hp += 1;
    EXPECT_THROW(ContextSnapshot::take(engine, latest), CheckFailure);
    // The slot already holds the new snapshot when the check throws, so a caller that catches the
    // failure does not find the former one there.
    EXPECT_NE(latest, kept);

    // Nobody else holds it: it is brought up to date in place.
    latest.reset();
    // With an empty slot there is nothing to take over, so this call builds a snapshot from the
    // run and must not throw.
    ContextSnapshot::take(engine, latest);
    // The pointer is passed by reference, so latest stays the only holder and the next take() may
    // update in place.
    P::spoil(latest, spoil);
    const ContextSnapshot* place = latest.get();
    engine.state.actor(Id("enemy")).hp += 1;
    EXPECT_THROW(ContextSnapshot::take(engine, latest), CheckFailure);
    EXPECT_EQ(latest.get(), place);
  }
}

// The loadout's measures outlive a rebuild that leaves the build's body
// actions as they were, and only such a rebuild.
TEST_F(Snapshots, TheLoadoutIsMeasuredAgainWhenTheBodyActionsChange) {
  GameEngine& engine = start();
  f.own("A.strike");
  engine.state.loadout = {"A.strike"};
  engine.rebuild();
  // Room for 6 less the 3 of A.strike, so 3 is free.
  const double whole = engine.snapshot()->free_capacity();
  // The builds are a list of pairs of owner and build, so the player's is searched for and then
  // swapped by hand, which stands in for a rebuild.
  auto held = std::find_if(engine.builds.begin(), engine.builds.end(),
                           [](const auto& entry) { return entry.first == Id("player"); });
  ASSERT_NE(held, engine.builds.end());
  const std::shared_ptr<const BuildSnapshot> plain = held->second;
  // Another object with the same contents: the address of the build differs, the measures must
  // not.
  auto copy = std::make_shared<BuildSnapshot>(*plain);  // a rebuild to the same build
  held->second = copy;
  EXPECT_EQ(engine.snapshot()->free_capacity(), whole);
  auto bodied = std::make_shared<BuildSnapshot>(*plain);
  bodied->body_actions = {Id("A.strike")};
  held->second = bodied;
  const double with_body = engine.snapshot()->free_capacity();
  EXPECT_EQ(with_body, ContextSnapshot(engine).free_capacity());
  // The action no longer counts against the wheel, so its 3 come back and 3 turns into 6.
  EXPECT_EQ(with_body, whole + 3);  // a body's action takes no room
  // Going back to the first build must bring back the first measure, so the one taken with the
  // body must not linger.
  held->second = plain;
  EXPECT_EQ(engine.snapshot()->free_capacity(), whole);
}

// The loadout's measures and the next level's requirement are kept while the
// stats they evaluate read the same, and read again when those move.
TEST_F(Snapshots, TheLoadoutIsMeasuredAgainWhenItsStatsMove) {
  GameEngine& engine = start();
  InstanceRef strike = f.own("A.strike");
  engine.state.loadout = {"A.strike"};
  engine.rebuild();
  // Asks the engine for its snapshot at each call, so the requirement is read after whatever the
  // test has just changed.
  auto next_level = [&] { return filled(*strike, *engine.snapshot()).next_level_experience; };
  const double capacity = engine.snapshot()->free_capacity(), requirement = next_level();
  engine.state.player().stats.grow("luck", 1);  // another stat: the same measures
  engine.rebuild();
  EXPECT_EQ(engine.snapshot()->free_capacity(), capacity);
  for (const char* stat : {"action_capacity", "experience_requirement"}) {
    SCOPED_TRACE(stat);
    // The first modifier is still in force when the second is added, so in the second round
    // capacity must stay at its new value while the requirement moves.
    engine.state.player().stats.grow_modifier(ValueModifier::multiply(stat, 2, "bench"));
    engine.rebuild();
    const ContextSnapshot fresh(engine);
    EXPECT_EQ(engine.snapshot()->free_capacity(), fresh.free_capacity());
    EXPECT_EQ(next_level(), filled(*strike, fresh).next_level_experience);
  }
  // Shows that the modifiers did move both numbers. Without these two lines the loop would also
  // pass if neither had any effect.
  EXPECT_NE(engine.snapshot()->free_capacity(), capacity);
  EXPECT_NE(next_level(), requirement);
}

// World contexts made while the run's records hold share them; a context made
// after a change of one reads it anew, and the others stay shared.
TEST_F(Snapshots, WorldContextsShareTheRecordsThatDidNotChange) {
  GameEngine& engine = start();
  GameState& state = engine.state;
  // Flattens the shared records into one value, so that contents can be compared apart from the
  // question of who shares what.
  auto flat = [](const WorldContext& c) {
    return Value(Dict{{"stats", c.stats->to_record()},
                      {"rates", c.rates->to_record()},
                      {"journey", *c.journey},
                      {"flags", *c.flags},
                      {"offers", *c.offer_counts},
                      {"resources", *c.actor_resources}});
  };
  // Replaced by the newest context after each edit, so sharing is judged against the state just
  // before that edit.
  WorldContext before = world_context(engine);
  using Edit = std::function<void()>;
  // The names are not just labels: the expectations below are worked out from them, so an edit and
  // its name must change together. The last pair goes from 0.0 to -0.0, which == would take for no
  // change.
  const std::vector<std::pair<const char*, Edit>> edits = {
      {"nothing", [] {}},
      {"a stat", [&] { state.player().stats.grow("atk", 2); }},
      {"the journey", [&] { state.journey.completed_steps += 1; }},
      {"a flag", [&] { state.events.flags.set("gate", 1); }},
      {"a flag's value", [&] { state.events.flags.set("gate", 2); }},
      {"an offer", [&] { state.events.offered.set("E1", 1); }},
      {"hit points", [&] { state.player().hp = 0.0; }},
      {"hit points of the other sign", [&] { state.player().hp = -0.0; }},
  };
  for (const auto& [name, edit] : edits) {
    SCOPED_TRACE(name);
    edit();
    const WorldContext after = world_context(engine);
    // What a context made from copies of the run now would hold.
    WorldContext fresh;
    // Filled from the run's state field by field, past world_context(), so it cannot repeat a
    // mistake made there.
    fresh.stats = state.player().stats.snapshot();
    fresh.rates = state.player().stats.base_rates();
    fresh.journey = state.journey.current_record();
    fresh.flags = state.events.flags;
    fresh.offer_counts = state.events.offered;
    Dict resources;
    for (const auto& actor : state.actors)
      resources.set(actor->id, Dict{{"gold", actor->gold}, {"hp", actor->hp}, {"mp", actor->mp}});
    fresh.actor_resources = resources;
    EXPECT_TRUE(same_bits(flat(after), flat(fresh)));
    const std::string_view changed = name;
    // Each record must be the same object as before unless the edit's name points at it. For
    // "nothing" all five are shared. The prefix "a flag" covers the new flag and its new value,
    // and "hit points" covers both signs.
    EXPECT_EQ(after.stats.same(before.stats), changed != "a stat");
    EXPECT_EQ(after.journey.same(before.journey), changed != "the journey");
    EXPECT_EQ(after.flags.same(before.flags), !changed.starts_with("a flag"));
    EXPECT_EQ(after.offer_counts.same(before.offer_counts), changed != "an offer");
    EXPECT_EQ(after.actor_resources.same(before.actor_resources), !changed.starts_with("hit points"));
    before = after;
  }
}

TEST_F(Snapshots, AWorldContextCarriesTheEventOnlyWhenGiven) {
  GameEngine& engine = start();
  InstanceRef source = f.own("T.home");
  source->edit_progress() = {{"met", true}};
  engine.state.events.flags.set("gate", 1);
  engine.state.events.offered.set("E1", 2);
  engine.state.journey.stage = 2;
  engine.state.merchant_requests = {"E.merchant"};
  WorldContext plain = world_context(engine);
  // Without an event, its fields and those of its source stay empty, even though an instance with
  // progress is there to be found.
  EXPECT_EQ(plain.event_uid, "");
  EXPECT_EQ(plain.source_uid, "");
  EXPECT_TRUE(plain.source_progress.empty());
  EXPECT_EQ(plain.stage, 2);
  // The world's journey record leaves out the regions, so code that wants them must read them
  // elsewhere.
  EXPECT_FALSE(plain.journey->contains("regions"));
  EXPECT_EQ(plain.flags->at("gate"), Value(1));
  EXPECT_EQ(plain.offer_counts->at("E1"), Value(2));
  EXPECT_EQ(plain.pending_merchant_requests, std::vector<Id>{"E.merchant"});
  EXPECT_EQ(plain.hp, 70);
  // The event names its source by uid. The progress of that source, met = true, is expected in the
  // context, so the instance has to be looked up from the uid.
  WorldEvent event{
      .uid = "i00000009", .node = "start", .progress = {{"tries", 1}}, .source_uid = source->uid};
  WorldContext with = world_context(engine, &event);
  EXPECT_EQ(with.event_uid, "i00000009");
  EXPECT_EQ(with.event_node, Id("start"));
  EXPECT_EQ(with.event_progress.at("tries"), Value(1));
  EXPECT_EQ(with.source_progress.at("met"), Value(true));
}

}  // namespace
}  // namespace wf
