/*
 * Checks that looking up a uid gives the same answer as a fresh walk over the instance and status
 * lists, whatever has just been done to them. A NamedRun fills a state and asks its uids once, so
 * that an answer may be kept. One change from a table is then made, and the uids are asked again
 * and compared with the walk. The table is gone through with UncheckedHoldings in force and then
 * without it, for a short and a longer list of talents.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/game_state.h"
#include "platform/err.h"
#include "support/holdings_check.h"

namespace wf {
namespace {

const Id PLAYER("player");
const Id ENEMY("enemy");

// What a uid names, walked afresh: the first listed instance with it, else the
// first status with it, actor by actor.
struct Walked {
  // Null when nothing holds the uid. It is a bare pointer into the state, so it is good only until
  // the lists change.
  const ContentInstance* instance = nullptr;
  bool listed = false;
};
Walked walk(const GameState& state, const std::string& uid) {
  for (const InstanceRef& instance : state.instances)
    if (instance->uid == uid) return {instance.get(), true};
  for (const auto& actor : state.actors)
    for (const StatusRef& status : actor->effects)
      if (status->uid == uid) return {status.get(), false};
  return {};
}

// A run of talents and statuses on both sides; every look-up is asked before
// a change, so that what is kept of it is there to go stale.
struct NamedRun {
  // The changes below pick talents and statuses by fixed positions up to index 2, so at least
  // three talents are needed, and each side gets three statuses.
  explicit NamedRun(size_t talents) {
    state.set_actor(ActorState(ENEMY));
    for (size_t i = 0; i < talents; ++i) add("T.talent");
    for (Id actor : {PLAYER, ENEMY})
      for (int i = 0; i < 3; ++i) apply("S.mark", actor);
  }

  // Appended and noted, under the uid given, else a new one.
  InstanceRef add(Id definition, const std::string& uid = "") {
    InstanceRef instance = state.make_numbered(definition, PLAYER);
    // The uid is set before the instance is listed and noted, so that note_added already sees the
    // final one.
    if (!uid.empty()) instance->uid = uid;
    state.instances.push_back(instance);
    state.note_added(instance);
    return instance;
  }
  StatusRef apply(Id definition, Id actor) {
    // Unlike add, nothing is noted here: a status enters the actor's list unannounced, and the
    // look-ups must still find it.
    StatusRef status = state.make_numbered<EffectInstance>(definition, actor);
    state.actor(actor).effects.push_back(status);
    return status;
  }
  // Every uid the run has held: those gone must be found no more.
  void remember() {
    // Uids are only ever added, so calling this before and after a change keeps those that
    // vanished along with those that came.
    auto note = [&](const std::string& uid) {
      if (std::find(uids.begin(), uids.end(), uid) == uids.end()) uids.push_back(uid);
    };
    for (const InstanceRef& instance : state.instances) note(instance->uid);
    for (const auto& actor : state.actors)
      for (const StatusRef& status : actor->effects) note(status->uid);
  }
  void expect_as_walked(const std::string& name, const std::string& uid) {
    const Walked walked = walk(state, uid);
    // Starts as the opposite of the expected answer, so a look-up that leaves the flag untouched
    // fails, even when it finds nothing.
    bool listed = !walked.listed;
    EXPECT_EQ(state.find_instance(uid, listed).get(), walked.instance) << name << " " << uid;
    EXPECT_EQ(listed, walked.listed) << name << " " << uid;
    EXPECT_EQ(state.find_held(uid), walked.instance) << name << " " << uid;
  }
  void expect_as_walked(const std::string& name) {
    for (const std::string& uid : uids) expect_as_walked(name, uid);
  }

  GameState state;
  std::vector<std::string> uids;
};

struct NamedInstancesTest : ::testing::TestWithParam<size_t> {};

TEST_P(NamedInstancesTest, EveryChangeOfTheListsIsFollowed) {
  struct Change {
    const char* name;
    std::function<void(NamedRun&)> make;
  };
  // Both helpers return a reference of their own, not one into the list, so what they return
  // outlives its removal from there.
  auto listed = [](NamedRun& t, size_t at) { return t.state.instances[at]; };
  auto status = [](NamedRun& t, Id actor, size_t at) { return t.state.actor(actor).effects[at]; };
  const std::vector<Change> changes{
      {"an instance appended", [](NamedRun& t) { t.add("T.new"); }},
      {"one removed",
       [&](NamedRun& t) {
         InstanceRef gone = listed(t, 1);
         // The erase comes first and the note second; `gone` keeps the instance alive in between.
         std::erase(t.state.instances.edit(), gone);
         t.state.note_removed(gone);
       }},
      {"a second of one uid moved before the first",
       [&](NamedRun& t) {
         InstanceRef twin = t.add("T.twin");
         twin->uid = listed(t, 0)->uid;
         t.state.renew_holdings();
         // Asked here so that an answer naming the first instance is kept just before the order
         // turns.
         t.expect_as_walked("the twin behind");
         // Brings the last entry to the front: of a, b, c, d, twin comes twin, a, b, c, d, and the
         // shared uid now names the twin.
         std::rotate(t.state.instances.edit().begin(), t.state.instances.edit().end() - 1,
                     t.state.instances.edit().end());
         t.state.renew_holdings();
       }},
      {"an instance listed with a status's uid",
       [&](NamedRun& t) { t.add("T.shadow", status(t, ENEMY, 1)->uid); }},
      {"a second listed with one uid, the first removed",
       [&](NamedRun& t) {
         InstanceRef first = listed(t, 2);
         // The uid must pass on to the twin once the first is gone, not end up naming nothing.
         t.add("T.twin", first->uid);
         std::erase(t.state.instances.edit(), first);
         t.state.note_removed(first);
       }},
      {"one removed, renamed after it left and back",
       [&](NamedRun& t) {
         InstanceRef gone = listed(t, 0);
         const std::string uid = gone->uid;
         std::erase(t.state.instances.edit(), gone);
         t.state.note_removed(gone);
         // Renamed only after it left, so its present uid no longer tells under which one it was
         // kept. The old uid must name nothing, and still nothing once the name is put back.
         gone->uid = "elsewhere";
         t.expect_as_walked("renamed", uid);
         gone->uid = uid;
       }},
      {"moved and revalued: what a uid names stays",
       [&](NamedRun& t) {
         // The place is taken before the owner changes, since note_moved is told where the
         // instance was.
         const GameState::Place before = GameState::Place::of(*listed(t, 1));
         listed(t, 1)->owner_id = ENEMY;
         t.state.note_moved(listed(t, 1), before);
         listed(t, 2)->item_growth = {{"atk", 3}};
         t.state.note_revalued(listed(t, 2));
       }},
      {"one more with a status's uid, unsaid",
       [&](NamedRun& t) {
         InstanceRef shadow = t.state.make_numbered("T.shadow", PLAYER);
         shadow->uid = status(t, PLAYER, 2)->uid;
         // Listed without note_added: the uid was answered with a status before and must now give
         // the instance.
         t.state.instances.push_back(shadow);
       }},
      {"a uid renamed",
       [&](NamedRun& t) {
         // Two answers change at once: the old uid names nothing any more, and the status's uid
         // now names this instance.
         listed(t, 0)->uid = status(t, PLAYER, 0)->uid;
         t.state.renew_holdings();
       }},
      {"a status expired", [&](NamedRun& t) { erase(t.state.actor(PLAYER).effects, status(t, PLAYER, 1)); }},
      {"the last status expired",
       [&](NamedRun& t) { erase(t.state.actor(ENEMY).effects, status(t, ENEMY, 2)); }},
      {"one of the same definition applied after it expired",
       [&](NamedRun& t) {
         // One leaves and one of the same definition comes, so the list again has three entries;
         // its length does not give the change away.
         erase(t.state.actor(PLAYER).effects, status(t, PLAYER, 0));
         t.apply("S.mark", PLAYER);
       }},
      {"a status put before the others",
       [&](NamedRun& t) {
         StatusList& effects = t.state.actor(ENEMY).effects;
         effects.insert(effects.begin(), t.state.make_numbered<EffectInstance>("S.front", ENEMY));
       }},
      {"the player given a status of the enemy's uid",
       [&](NamedRun& t) { t.apply("S.copy", PLAYER)->uid = status(t, ENEMY, 2)->uid; }},
      {"a status moved in front of its twin",
       [&](NamedRun& t) {
         StatusList& effects = t.state.actor(ENEMY).effects;
         // A separate object put in front, so a uid it shares with the original must give the new
         // address.
         StatusRef twin = std::make_shared<EffectInstance>(*effects[1]);
         effects.insert(effects.begin(), twin);
       }},
      {"a status renewed in place", [&](NamedRun& t) { status(t, ENEMY, 1)->revision.renew(); }},
      {"the enemy replaced",
       [](NamedRun& t) {
         t.state.set_actor(ActorState(ENEMY));
         t.apply("S.fresh", ENEMY);
       }},
      {"the actors swapped", [](NamedRun& t) { std::swap(t.state.actors[0], t.state.actors[1]); }},
      {"a checkpoint loaded",
       [](NamedRun& t) {
         GameState loaded(GameState::NoActors{});
         // A failed ASSERT leaves only this lambda; the test itself goes on with the state as it
         // was.
         ASSERT_EQ(GameState::from_record(t.state.to_record(), loaded), Err::OK);
         t.state = std::move(loaded);
       }},
  };
  // Unchecked, the answers kept alone must be the walk's; checked, the check
  // must find nothing to report.
  // Each uid is also asked alone before the change and first after it, so
  // that no other uid's answer takes its place among those kept.
  for (const bool checked : {false, true}) {
    // Lives until the end of one pass over the table, so the second pass runs without it.
    std::optional<testing_support::UncheckedHoldings> unchecked;
    if (!checked) unchecked.emplace();
    for (const Change& change : changes) {
      SCOPED_TRACE(change.name);
      NamedRun fresh(GetParam());
      // Serves only to list the uids. They are asked of other runs below, which relies on runs
      // built alike handing out the same uids. With 4 talents and 6 statuses there are 10, and the
      // empty entry makes 11 runs for each change.
      fresh.remember();
      std::vector<std::string> firsts = fresh.uids;
      firsts.push_back("");  // every uid asked before
      for (const std::string& first : firsts) {
        NamedRun t(GetParam());
        t.remember();
        if (first.empty())
          t.expect_as_walked("before");
        else
          t.expect_as_walked("before", first);
        change.make(t);
        // Must come before the full round, which would ask other uids ahead of this one.
        if (!first.empty()) t.expect_as_walked(change.name, first);
        t.remember();
        t.expect_as_walked(change.name);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ShortAndIndexedLists, NamedInstancesTest, ::testing::Values(size_t{4}, size_t{30}));

}  // namespace
}  // namespace wf
