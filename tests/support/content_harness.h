// Content tests in a few lines: the game's registered content with its texts,
// a player and an enemy of the harness whose stats and actions a test sets,
// and a real battle driven by commands, read back as facts, stats, statuses
// and protections.
//
//   ContentHarness h;
//   h.enemy_actions = {ContentHarness::STRIKE};     // the enemy hits for its ATK
//   h.battle();
//   h.apply("status.action.guard", PLAYER, {{"physical_block_flat", 30.0}});
//   h.spin();                                       // the player's spin, then the enemy's action
//   EXPECT_EQ(h.hp_lost(PLAYER), 70);
//
// And a run at a given journey state, played by the whole-run fixture's walker:
//
//   RunHarness run;
//   run.play_until([](const GameState& s) { return s.journey.completed_steps >= 2; });
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "content/kit/names.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/fixture_sure_hit.h"
#include "model/records/attack_request.h"
#include "platform/value.h"

namespace wf {
class CommandTable;
}

namespace wf::fixtures {

// The two actors, by the names the rules use.
using names::ENEMY;
using names::PLAYER;

// An attack request that is never evaded or critical; delivered "direct" it is
// an attack, otherwise ("periodic", "additional") it is not.
AttackRequest sure_attack(double amount, const char* delivery = "direct");

class ContentHarness {
 public:
  // The harness's own actions: nothing, a sure physical hit of the actor's ATK,
  // the same hit that may be evaded or critical, a sure magical one, two sure
  // hits in one action, and an auxiliary action, on which a landing idles.
  static inline const Id WAIT{"harness.wait"};
  static inline const Id STRIKE{"harness.strike"};
  static inline const Id SWING{"harness.swing"};
  static inline const Id BOLT{"harness.bolt"};
  static inline const Id DOUBLE{"harness.double"};
  static inline const Id IDLE{"harness.idle"};
  static inline const Id CHARACTER{"harness.character"};
  static inline const Id FOE{"harness.enemy"};

  ContentHarness();

  // Set before battle(): the player's chain ends after every spin.
  StatMap player_stats = {{"hp_max", 1000}, {"mp_max", 100},           {"atk", 100},
                          {"armor", 0},     {"roulette_capacity", 10}, {"player_chain_limit", 1}};
  StatMap enemy_stats = {{"hp_max", 100000}, {"mp_max", 100}, {"atk", 100}, {"armor", 0}};
  std::vector<Id> loadout = {WAIT};
  std::vector<Id> enemy_actions = {WAIT};
  std::vector<Id> enemy_passives = {};
  std::vector<Id> equipment = {};  // worn by the player from the start

  // The actor wears a piece of equipment from now on, in battle too; returns its uid.
  std::string equip(Id item, Id owner = PLAYER);

  // Before battle(): more content, or rules of the fixture's own.
  EngineFixture& fixture() { return fixture_; }
  // An action of the test's own, which the player or the enemy may use.
  SureHitAction& action(Id id, double damage = 0);
  // Plain talents of the tag, which only raise its count: ids prefix.first,
  // prefix.first+1, ... in order, not yet held.
  std::vector<Id> fillers(Id tag, size_t count, const std::string& prefix, size_t first = 0);

  // A battle against the enemy, begun by the "battle" command: READY, the player to spin.
  GameEngine& battle(Id enemy = FOE, int64_t seed = 1);
  // The run with the player dressed and standing, outside any battle.
  GameEngine& start(int64_t seed = 1);
  // After a battle has ended, another in the same run.
  void next_battle(Id enemy);

  // Each runs to the end as one command.
  void command(const Value& command);
  // A regular talent draw on show (a level gained on an event's page opens
  // one) put away, as a player does to press on: the player stays as the event
  // made them. A required round is left for the test to take.
  void put_away_draw();
  void apply(Id status, Id target, Dict params = {}, Id key = Id("harness"), Id caster = PLAYER,
             std::string source = "harness");
  void run(const EffectList& effects);
  // The run's next draws fall below their chances, or not, in order: the
  // generator is reseeded with the first seed that gives them.
  void next_rolls(const std::vector<std::pair<double, bool>>& rolls);
  // The owner acquires the definition (a talent, an item), as a draw or a reward gives it.
  void acquire(Id definition, Id owner = PLAYER);
  // The fact is published as its rules would, outside any of them.
  void tell(Id kind, Dict data);
  void attack(Id from, Id to, AttackRequest request);
  // One spin of the loadout: the landing, the end of the player's chain, the enemy's turn.
  void spin();
  // The next spins land on the action: it becomes the whole loadout.
  void land(Id action);
  // In battle: the player's chain goes on after every landing, so what a
  // landing applied until the next enemy action still stands to be read.
  void keep_chain_open();
  // The enemy dies and the battle ends in victory.
  void win();
  // Another battle against the harness's enemy, once the last one has ended.
  void rematch();

  GameEngine& engine() { return fixture_.engine(); }
  double stat(Id actor, Id stat) const;
  double hp(Id actor) const;
  double mp(Id actor) const;
  // HP the actor lost in the last command's damage, hit by hit.
  std::vector<double> hits_on(Id actor) const;
  double hp_lost(Id actor) const;
  // The actor's live instances of the status, in order.
  std::vector<const EffectInstance*> statuses(Id actor, Id status) const;
  const EffectInstance* status(Id actor, Id status) const;
  // The last command's facts of the kind.
  std::vector<FactRef> facts(Id kind) const;
  // The last command's searches, failed or not, in the order they were rolled.
  std::vector<FactRef> searches() const;
  // The protections of the last damage resolved against the actor.
  Array protections(Id actor) const;

 private:
  EngineFixture fixture_;
  std::shared_ptr<CommandTable> commands_;
};

// A run of the whole-run fixture content, played command by command.
class RunHarness {
 public:
  RunHarness();
  GameEngine& start(Id character = Id("character.whole.walker"), int64_t seed = 7);
  // Plays what the run shows first until the state satisfies the test.
  void play_until(const std::function<bool(const GameState&)>& reached, int max_commands = 400);
  void command(const Value& command);
  GameEngine& engine() { return fixture_.engine(); }
  EngineFixture& fixture() { return fixture_; }

 private:
  EngineFixture fixture_;
  std::shared_ptr<CommandTable> commands_;
};

}  // namespace wf::fixtures

// What nearly every content test names, in one line at the top of its file:
//   using namespace fixtures::harness;
namespace wf::fixtures::harness {

using fixtures::ContentHarness;
using fixtures::ENEMY;
using fixtures::PLAYER;
using fixtures::sure_attack;

}  // namespace wf::fixtures::harness
