/*
 * Runs a game state through a chain of commands and checks that its lookups, and the builds and
 * source lists, agree with answers rebuilt by walking the instance list and the item order. The
 * walked_ helpers and first_of produce the reference answers without using the lookups under test,
 * and the expect_ methods of the fixture compare the two. The first test applies steps that build
 * on one another, reading the holdings number before each command and asking the journal
 * afterwards what was noted since then. The second edits the lists directly, telling the journal
 * nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "battle/item_loans.h"
#include "engine/active_source.h"
#include "engine/dormancy_rules.h"
#include "engine/game_engine.h"
#include "engine/state_copier.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/fixture_items.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/item_definition.h"
#include "model/values/numeric.h"
#include "run/inventory_rules.h"

namespace wf {
namespace {

using fixtures::EngineFixture;
using Change = GameState::Change;
const Id PLAYER("player");
const Id ENEMY("enemy");

// What the lookups answer, walked afresh from the list and the order.
std::vector<const ContentInstance*> walked_owned(const GameState& state, Id owner, Id definition) {
  std::vector<const ContentInstance*> owned;
  for (const InstanceRef& instance : state.instances)
    if (instance->location == ContentInstance::Location::OWNED && instance->owner_id == owner &&
        instance->definition_id == definition)
      owned.push_back(instance.get());
  return owned;
}

// Groups stand in the order in which each definition is first met among the owner's OWNED
// instances; count takes those instances, in_order those whose uid the item order also lists.
// Three owned tonics of which two are listed give 3 and 2.
std::vector<GameState::OwnedGroup> walked_groups(const GameState& state, Id owner) {
  std::vector<GameState::OwnedGroup> groups;
  const std::unordered_set<std::string> listed(state.item_order.begin(), state.item_order.end());
  for (const InstanceRef& instance : state.instances) {
    if (instance->location != ContentInstance::Location::OWNED || instance->owner_id != owner) continue;
    auto group = std::find_if(groups.begin(), groups.end(), [&](const GameState::OwnedGroup& g) {
      return g.definition == instance->definition_id;
    });
    // The iterator from insert is kept because growing the vector may invalidate the one find_if
    // gave; the two lines below write through it.
    if (group == groups.end()) group = groups.insert(groups.end(), {instance->definition_id, 0, 0});
    ++group->count;
    group->in_order += listed.contains(instance->uid) ? 1 : 0;
  }
  return groups;
}

// Searches by a plain walk rather than through find_instance, so the reference answer does not
// depend on the lookup it is compared with. Null means that no instance has the uid, which is how
// callers tell removed items and stale order entries.
const ContentInstance* first_of(const GameState& state, const std::string& uid) {
  for (const InstanceRef& instance : state.instances)
    if (instance->uid == uid) return instance.get();
  return nullptr;
}

// A run driven through the rules' writers of the holdings: after each
// command the journal told what changed, and what the lookups give (groups,
// uids, the order's places, the build's counts, the space used) is what a
// walk of every instance gives.
struct HoldingsJournal : ::testing::Test {
  // Content and rules are registered before the run starts, so that the steps can acquire them by
  // id. T.blade grants A.slash, which gives the steps an instance that comes and goes with another
  // one.
  HoldingsJournal() {
    fixtures::add_item_fixtures(f.content);
    fixtures::deliver_directly(*f.rules);
    register_item_loan_rules(*f.rules);
    CharacterDefinition& hero = f.content.define<CharacterDefinition>("character.hero");
    hero.base_stats = {{"hp_max", 90}, {"mp_max", 25}, {"talent_slots", 3}, {"inventory_slots", 60},
                       {"equipment_slots", 3}};
    f.content.define<ActionDefinition>("A.slash");
    ContentDefinition& blade = f.content.define<ContentDefinition>("T.blade");
    blade.kind = ContentDefinition::Kind::TALENT;
    blade.granted_actions = {"A.slash"};
    f.content.talent({.id = "T2"}).talent({.id = "T3"});
    f.start(7);
  }

  // nth counts from zero over the matching instances only: the && leaves it untouched for other
  // definitions, so uid_of(e, TONIC, 12) skips twelve tonics and gives the thirteenth. Owner and
  // location are not looked at, which lets the plate be found while it is lent to the enemy.
  static std::string uid_of(const GameEngine& engine, Id id, size_t nth = 0) {
    for (const InstanceRef& instance : engine.state.instances)
      if (instance->definition_id == id && nth-- == 0) return instance->uid;
    return "";
  }

  void expect_lookups_as_walked(const std::string& name) {
    const GameEngine& engine = f.engine();
    const GameState& state = engine.state;
    for (Id owner : {PLAYER, ENEMY}) {
      std::vector<GameState::OwnedGroup> groups;
      ASSERT_TRUE(state.owned_groups(owner, groups)) << name;
      EXPECT_EQ(groups, walked_groups(state, owner)) << name << " " << owner.str();
      // Each definition is gathered once, in order of first appearance. Owned ones are compared in
      // that order; dormant ones are sorted on both sides below, so their order is not checked.
      std::vector<Id> owned, asleep;
      for (const InstanceRef& instance : state.instances) {
        if (instance->owner_id != owner) continue;
        std::vector<Id>& into = instance->location == ContentInstance::Location::OWNED ? owned : asleep;
        if (instance->location != ContentInstance::Location::OWNED &&
            instance->location != ContentInstance::Location::DORMANT)
          continue;
        if (std::find(into.begin(), into.end(), instance->definition_id) == into.end())
          into.push_back(instance->definition_id);
      }
      EXPECT_EQ(state.owned_definitions(owner), owned) << name;
      std::vector<InstanceRef> of_owner;
      std::copy_if(state.instances.begin(), state.instances.end(), std::back_inserter(of_owner),
                   [&](const InstanceRef& instance) { return instance->owner_id == owner; });
      EXPECT_EQ(state.instances_of(owner), of_owner) << name;
      std::vector<Id> dormant = state.dormant_definitions(owner);
      auto by_text = [](Id a, Id b) { return a.str() < b.str(); };
      std::sort(dormant.begin(), dormant.end(), by_text);
      std::sort(asleep.begin(), asleep.end(), by_text);
      EXPECT_EQ(dormant, asleep) << name;
      for (const GameState::OwnedGroup& group : groups) {
        EXPECT_EQ(state.owned_of(owner, group.definition), walked_owned(state, owner, group.definition)) << name;
        const std::vector<const ContentInstance*> owned = walked_owned(state, owner, group.definition);
        EXPECT_EQ(state.find_owned(owner, group.definition).get(), owned.front()) << name;
      }
    }
    for (const InstanceRef& instance : state.instances) {
      EXPECT_EQ(state.find_instance(instance->uid), instance) << name << " " << instance->uid;
      // This is not about the one instance: with one copy OWNED and another DORMANT, holds_unowned
      // is true for both, since any copy of the same owner and definition that is not OWNED is
      // enough.
      const bool unowned = std::any_of(state.instances.begin(), state.instances.end(), [&](const InstanceRef& i) {
        return i->owner_id == instance->owner_id && i->definition_id == instance->definition_id &&
               i->location != ContentInstance::Location::OWNED;
      });
      EXPECT_EQ(state.holds_unowned(instance->owner_id, instance->definition_id), unowned) << name;
    }
    EXPECT_TRUE(state.order_unique()) << name;
    uint64_t last = 0;
    for (size_t i = 0; i < state.item_order.size(); ++i) {
      const uint64_t place = state.order_place(state.item_order[i]);
      EXPECT_NE(place, GameState::NOT_IN_ORDER) << name;
      // Places need only rise along the order, not count up by one, so gaps left after a removal
      // are allowed. The first entry has no predecessor and is checked only for having a place.
      if (i > 0) {
        EXPECT_LT(last, place) << name << " " << i;
      }
      last = place;
    }
  }

  void expect_as_walked(const std::string& name) {
    expect_lookups_as_walked(name);
    expect_sources_as_walked(name);
    expect_builds_alike(name);
    expect_space_as_walked(name);
  }

  // The source index the run kept is what a copy, which no index has seen, walks.
  void expect_sources_as_walked(const std::string& name) {
    const GameEngine& engine = f.engine();
    const GameState fresh = StateCopier::copy(engine.state);
    auto uids = [](const auto& listed) {
      std::vector<std::string> made;
      for (const auto& entry : listed) made.push_back(entry.instance->uid);
      return made;
    };
    for (Id owner : {PLAYER, ENEMY}) {
      const auto kept = ActiveSource::owned(engine.state, engine.registry, owner);
      const auto walked = ActiveSource::owned(fresh, engine.registry, owner);
      EXPECT_EQ(uids(kept->candidates), uids(walked->candidates)) << name << " " << owner.str();
      EXPECT_EQ(uids(kept->actions), uids(walked->actions)) << name << " " << owner.str();
      EXPECT_TRUE(kept->passive_sources == walked->passive_sources && kept->passive_attributes == walked->passive_attributes &&
                  kept->definition_order == walked->definition_order && kept->item_order == walked->item_order)
          << name << " " << owner.str();
    }
  }

  // The engine's input hands counts, talents and equipment; one made by hand
  // hands every instance and the whole order: the builds agree.
  void expect_builds_alike(const std::string& name) {
    const GameEngine& engine = f.engine();
    const GameState& state = engine.state;
    const BuildSnapshot::Input given = GameEngine::build_input(state, engine.registry, PLAYER);
    EXPECT_TRUE(given.instances.empty()) << name;
    // Starting from a copy keeps the inputs unrelated to holdings equal, so a difference between
    // the two builds can come only from how the holdings were handed over. The counts and talents
    // are emptied so that they have to come from the instances; items is refilled below from the
    // order.
    BuildSnapshot::Input walked = given;
    walked.owned_counts = CountMap();
    walked.talents.clear();
    walked.items.clear();
    for (const InstanceRef& instance : state.instances) walked.instances.push_back(instance.get());
    for (const std::string& uid : state.item_order) {
      const ContentInstance* instance = first_of(state, uid);
      if (const auto* item = instance ? engine.registry.find_as<ItemDefinition>(instance->definition_id) : nullptr)
        walked.items.push_back({instance, item->category});
    }
    const auto a = BuildSnapshot::make(given, engine.registry);
    const auto b = BuildSnapshot::make(walked, engine.registry);
    EXPECT_EQ(a->id_counts, b->id_counts) << name;
    EXPECT_EQ(a->removable_talents.get(), b->removable_talents.get()) << name;
    EXPECT_EQ(a->quality_counts, b->quality_counts) << name;
    EXPECT_EQ(a->tag_counts, b->tag_counts) << name;
    EXPECT_EQ(a->equipment, b->equipment) << name;
    EXPECT_EQ(a->owned_equipment, b->owned_equipment) << name;
  }

  void expect_space_as_walked(const std::string& name) {
    const GameEngine& engine = f.engine();
    const GameState& state = engine.state;
    double used = 0;
    for (const std::string& uid : state.item_order) {
      const ContentInstance* instance = first_of(state, uid);
      // An item put to sleep or lent away takes no space from the player: the plate on loan is
      // OWNED, but by the enemy.
      if (!instance || instance->owner_id != PLAYER || instance->location != ContentInstance::Location::OWNED)
        continue;
      if (const auto* item = engine.registry.find_as<ItemDefinition>(instance->definition_id))
        used = Numeric::sum(used, InventoryRules::space_of(state.player().stats, *item));
    }
    EXPECT_EQ(InventoryRules::used_space(engine), used) << name;
  }

  EngineFixture f;
};

// The steps share one run and depend on their order: the sword must be received before it is
// enhanced, T.blade learned before it is removed, and the plate lent before it is given back. A
// failed ASSERT in the loop therefore ends the test instead of letting later steps work on a state
// they do not expect.
TEST_F(HoldingsJournal, TheLookupsFollowEveryWriterOfTheHoldings) {
  using Command = std::function<void(GameEngine&)>;
  // Wraps effects as a command. make is called when the step runs, not when the table is built,
  // because the uids it looks up exist only after earlier steps.
  auto effects = [](std::function<EffectList(GameEngine&)> make) -> Command {
    return [make](GameEngine& e) { ASSERT_EQ(e.begin(make(e)), Err::OK); };
  };
  // Wraps direct calls to the rules so that they happen inside a command: the work is queued after
  // start_command and carried out by the later f.run(). It is captured by value so the queued task
  // does not refer to a local that has gone.
  auto task = [](std::function<void(GameEngine&)> work) -> Command {
    return [work](GameEngine& e) {
      ASSERT_EQ(e.start_command(), Err::OK);
      e.push_task([&e, work] { work(e); });
    };
  };
  using Location = ContentInstance::Location;
  struct Step {
    const char* name;
    Command command;
    std::vector<Change> noted;  // among what the journal tells
    std::optional<std::pair<Id, Location>> moved_from = std::nullopt;  // the first move's owner and location before
  };
  const std::vector<Step> steps{
      {"a character", effects([](GameEngine&) { return EffectList{RuleEffect::acquire("character.hero")}; }),
       {Change::ADDED}},
      {"items received",
       effects([](GameEngine&) {
         EffectList received{RuleEffect::receive_item(fixtures::SWORD, 1, true),
                             RuleEffect::receive_item(fixtures::POTION, 3)};
         // Each tonic becomes an instance of its own. Later checks rely on that: one step removes
         // the thirteenth, and the closing check wants more than 24 instances.
         for (int i = 0; i < 30; ++i) received.push_back(RuleEffect::receive_item(fixtures::TONIC));
         received.push_back(RuleEffect::receive_item(fixtures::PLATE));
         return received;
       }),
       {Change::ADDED, Change::ORDER_APPENDED, Change::REVALUED}},
      {"a stack grows", effects([](GameEngine&) { return EffectList{RuleEffect::receive_item(fixtures::POTION, 2)}; }),
       {Change::MOVED},
       std::pair{PLAYER, Location::OWNED}},
      {"talents learned, an action granted",
       effects([](GameEngine&) {
         return EffectList{RuleEffect::acquire("T.blade"), RuleEffect::acquire("T2"), RuleEffect::acquire("T3")};
       }),
       {Change::ADDED}},
      {"grown, enhanced, given terms",
       effects([](GameEngine& e) {
         const std::string sword = uid_of(e, fixtures::SWORD);
         return EffectList{RuleEffect::grow_item_stat(sword, "atk", 12), RuleEffect::enhance_item(sword, 0.3),
                           RuleEffect::accumulate(sword, ValueModifier::flat("atk", 1))};
       }),
       {Change::REVALUED}},
      {"worn and taken off",
       effects([](GameEngine& e) {
         return EffectList{RuleEffect::equip(uid_of(e, fixtures::PLATE)),
                           RuleEffect::equip(uid_of(e, fixtures::SWORD), false)};
       }),
       {Change::REVALUED}},
      {"one in the middle removed",
       effects([](GameEngine& e) { return EffectList{RuleEffect::remove(uid_of(e, fixtures::TONIC, 12))}; }),
       {Change::REMOVED, Change::ORDER_REMOVED}},
      {"the granting talent removed, its action goes",
       effects([](GameEngine& e) { return EffectList{RuleEffect::remove(uid_of(e, "T.blade"))}; }),
       {Change::REMOVED}},
      {"fewer slots: the newest sleep", task([](GameEngine& e) {
         e.state.player().stats.base.set("talent_slots", 1);
         e.state.player().stats.base.set("inventory_slots", 20);
         // Called after the stats are written, since this is what brings the holdings in line with
         // the lower limits. T2 and T3 are the talents left by now, with one slot between them.
         DormancyRules::refit_slots(e);
       }),
       {Change::MOVED},
       std::pair{PLAYER, Location::OWNED}},
      {"more slots: they wake", task([](GameEngine& e) {
         e.state.player().stats.base.set("talent_slots", 9);
         e.state.player().stats.base.set("inventory_slots", 60);
         DormancyRules::refit_slots(e);
       }),
       {Change::MOVED},
       std::pair{PLAYER, Location::DORMANT}},
      {"the plate lent to the enemy", task([](GameEngine& e) {
         // The loan changes the owner and keeps the location: the expected states are PLAYER and
         // OWNED before this step, ENEMY and OWNED before the next. This is why the comparisons
         // run for both owners.
         RuleEffect lend;
         lend.target_uid = uid_of(e, fixtures::PLATE);
         lend.target_actor_id = ENEMY;
         ItemLoans::lend(e, lend);
       }),
       {Change::MOVED},
       std::pair{PLAYER, Location::OWNED}},
      {"and given back", task([](GameEngine& e) { ItemLoans::restore(e, uid_of(e, fixtures::PLATE)); }),
       {Change::MOVED},
       std::pair{ENEMY, Location::OWNED}},
  };
  // The enemy has to exist before the plate is lent. Adding it ahead of the loop keeps whatever
  // this changes out of what the steps find in the journal.
  f.add_enemy();
  for (const Step& step : steps) {
    GameEngine& engine = f.engine();
    // Read before the command, so changes_since returns this step's entries and not those of
    // earlier ones.
    const uint64_t before = engine.state.holdings_number();
    const auto printed = ActiveSource::owned(engine.state, engine.registry, PLAYER)->printed.lock();
    std::vector<std::string> listed;
    for (const InstanceRef& instance : engine.state.instances) listed.push_back(instance->uid);
    step.command(engine);
    f.run();
    ASSERT_TRUE(engine.error_message.empty()) << step.name << ": " << engine.error_message;
    std::span<const GameState::Noted> changes;
    ASSERT_TRUE(engine.state.changes_since(before, changes)) << step.name;
    for (Change noted : step.noted)
      EXPECT_TRUE(std::any_of(changes.begin(), changes.end(), [&](const GameState::Noted& n) { return n.change == noted; }))
          << step.name << " " << static_cast<int>(noted);
    // A move tells where the instance stood, as whose and what.
    auto move = std::find_if(changes.begin(), changes.end(), [](const GameState::Noted& n) { return n.change == Change::MOVED; });
    if (step.moved_from) {
      ASSERT_NE(move, changes.end()) << step.name;
      EXPECT_EQ(std::pair(move->before.owner, move->before.location), *step.moved_from) << step.name;
      EXPECT_EQ(move->before.definition, move->instance->definition_id) << step.name;
    }
    // What the step removed is found no more, though the removal looked it up.
    for (const std::string& uid : listed) {
      // Instances still present are left to expect_as_walked; this loop covers the uids that no
      // longer have one, which a walk of the current list cannot reach.
      if (!first_of(engine.state, uid)) {
        EXPECT_EQ(engine.state.find_instance(uid), nullptr) << step.name << " " << uid;
      }
    }
    expect_as_walked(step.name);
    // Followed, not walked: the prints of the player's passive instances are those kept.
    EXPECT_EQ(ActiveSource::owned(engine.state, engine.registry, PLAYER)->printed.lock(), printed) << step.name;
  }
  EXPECT_GT(f.engine().state.instances.size(), 24u);  // past the short lists read by a walk
}

// A writer that says nothing still renews, and the journal then no longer
// reaches the numbers before; one that does not even renew but grows or
// shrinks the list or the order shows in their sizes. Either way the lookups
// are made again. (What else such a writer leaves stale the holdings check
// reports.)
TEST_F(HoldingsJournal, AnUnsaidChangeMakesTheLookupsAgain) {
  GameState& state = f.engine().state;
  std::vector<InstanceRef> made;
  for (int i = 0; i < 30; ++i) {
    made.push_back(f.own(fixtures::TONIC));
    state.item_order.push_back(made.back()->uid);
  }
  state.renew_holdings();
  const uint64_t renewed = state.holdings_number();
  std::span<const GameState::Noted> changes;
  ASSERT_TRUE(state.changes_since(renewed, changes));
  EXPECT_TRUE(changes.empty());
  // The edits build up. made keeps the dropped tonic alive, so the third edit can put it back, now
  // at the end of the list although its order entry never left. The first three change the size of
  // the list or the order. The last changes neither, so its renewal is the only sign of it.
  const std::vector<std::pair<const char*, std::function<void()>>> edits{
      {"one dropped, unsaid", [&] { std::erase(state.instances.edit(), made[3]); }},
      {"an order entry dropped, unsaid", [&] { state.item_order.pop_back(); }},
      {"one more, unsaid", [&] { state.instances.push_back(made[3]); }},
      {"moved, renewed",
       [&] {
         made[5]->location = ContentInstance::Location::DORMANT;
         state.renew_holdings(PLAYER);
       }},
  };
  for (const auto& [name, edit] : edits) {
    edit();
    expect_lookups_as_walked(name);
  }
  // The last renewal named no single change, so the journal cannot account for the way from the
  // old number to the present one and answers false.
  EXPECT_FALSE(state.changes_since(renewed, changes));
}

}  // namespace
}  // namespace wf
