// Whole battles played by commands through the command table, pumped frame by
// frame: every command's checkpoint round-trips, previews leave it alone, and
// a run resumed from any command's checkpoint ends on the same checksum.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/action_preview.h"
#include "battle/battle_start.h"
#include "battle/possession_controller.h"
#include "engine/action_pool_copier.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/fixture_items.h"
#include "fixtures/fixture_rival.h"
#include "fixtures/fixture_sure_hit.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/enemy_definition.h"
#include "model/records/attack_request.h"
#include "model/records/resource_request.h"
#include "model/records/value_modifier.h"
#include "platform/digest.h"
#include "platform/value_codec.h"
#include "run/item_use_controller.h"
#include "run/reward_controller.h"
#include "session/game_command.h"
#include "support/checkpoint_check.h"

namespace wf {
namespace {

using RunPhase = BattleState::Phase;

// Restores 20 hit points: run.salve cools down for two spins, run.draught not at all.
struct BattleRunSalve : ConsumableDefinition {
  BattleRunSalve(Id salve_id, int64_t cooldown) {
    id = salve_id;
    display_name = "药膏";
    recovery_resources = {"hp"};
    cooldown_turns = cooldown;
  }
  EffectList used(const RuleContext&) const override {
    return {RuleEffect::resource_change(ResourceRequest(20, "hp", "player"))};
  }
};

// run.bomb: 1000 damage to the enemy.
struct BattleRunBomb : ConsumableDefinition {
  BattleRunBomb() {
    id = "run.bomb";
    display_name = "炸弹";
  }
  EffectList used(const RuleContext&) const override {
    return {RuleEffect::damage(AttackRequest(1000), "player", "enemy")};
  }
};

// run.curse: both actors die.
struct BattleRunCurse : ConsumableDefinition {
  BattleRunCurse() {
    id = "run.curse";
    display_name = "诅咒";
  }
  EffectList used(const RuleContext&) const override {
    return {RuleEffect::execute_life("enemy"), RuleEffect::execute_life("player")};
  }
};

// The player's chain ends after every spin. The strike hits for 15 and burns
// the enemy (2 at the end of each of its acts, twice); the howl chills the
// player (1 at each end of its chain, twice).
// Enemies: an ogre (30 hp: howl, claw) that rises once (20 hp: claw), paying
// 40 gold and a salve; a coward that snatches the player's sword and then
// flees; a brute that crushes; a wolf that bites. A grudge gives a dead enemy
// its announced act.
struct BattleRunRig {
  BattleRunRig() {
    fixtures::add_item_fixtures(f.content);
    f.content.add(std::make_unique<BattleRunSalve>("run.salve", 2));
    f.content.add(std::make_unique<BattleRunSalve>("run.draught", 0));
    f.content.add(std::make_unique<BattleRunBomb>());
    f.content.add(std::make_unique<BattleRunCurse>());
    auto& burn = f.status("run.burn");
    burn.clock = GameClock::Unit::ENEMY_ACTION;
    burn.duration = 2;
    burn.on_ticked = [](const RuleContext&) { return EffectList{fixtures::hp_loss_effect("enemy", 2)}; };
    auto& chill = f.status("run.chill");
    chill.clock = GameClock::Unit::CHAIN;
    chill.duration = 2;
    chill.on_ticked = [](const RuleContext&) { return EffectList{fixtures::hp_loss_effect("player", 1)}; };

    action("run.strike", 15).extra = [] { return EffectList{RuleEffect::status("run.burn", "enemy", "s")}; };
    action("run.claw", 6);
    action("run.crush", 1000);
    action("run.howl", 0).extra = [] { return EffectList{RuleEffect::status("run.chill", "player", "h")}; };
    action("run.flee", 0).extra = [] { return EffectList{RuleEffect::enemy_departure()}; };
    action("run.snatch", 0).extra = [this] {
      return EffectList{RuleEffect::borrow_equipment(sword_uid, "enemy")};
    };

    auto& ogre = enemy("run.ogre", {"run.howl", "run.claw"}, {{"hp_max", 30}, {"mp_max", 5}});
    ogre.next_phase_id = "run.ogre.risen";
    ogre.reward_gold = 40;
    ogre.reward_items = {{"run.salve", 1}};
    ogre.level = 4;
    auto& risen = enemy("run.ogre.risen", {"run.claw"}, {{"hp_max", 20}, {"mp_max", 8}});
    risen.encounter_id = "run.ogre";
    risen.level = 5;
    enemy("run.coward", {"run.snatch", "run.flee"}, {{"hp_max", 200}});
    // The brute bears a grudge of its own, which must not make it act on itself.
    enemy("run.brute", {"run.crush"}, {{"hp_max", 200}}).passive_actions = {"run.grudge"};
    action("run.bite", 6);
    auto& jab = action("run.jab", 9);
    jab.sure = false;
    enemy("run.rival", {"run.claw", "run.jab"}, {{"hp_max", 60}});
    auto& wolf = enemy("run.wolf", {"run.bite"}, {{"hp_max", 25}});
    wolf.level = 9;
    wolf.reward_gold = 10;

    auto& soul = f.content.define<CharacterDefinition>("run.soul");
    soul.possesses_bodies = true;
    soul.character_talent = "run.possess";
    ContentDefinition& possess = f.content.define<ContentDefinition>("run.possess");
    possess.kind = ContentDefinition::Kind::TALENT;
    possess.occupies_talent_slot = false;
    f.scripted("run.grudge", {}, {AdjustmentPhase::BATTLE_END}).on_before = [](AdjustmentPhase,
                                                                               const AdjustmentContext&) {
      return RuleAdjustments{RuleAdjustment::death_action("enemy")};
    };
    f.scripted("run.limit").on_modifiers = [](const ModifierContext&) {
      return std::vector<ValueModifier>{ValueModifier::flat("player_chain_limit", 1)};
    };
  }
  fixtures::SureHitAction& action(Id id, double damage) {
    auto& made = f.content.define<fixtures::SureHitAction>(id);
    made.damage = damage;
    return made;
  }
  EnemyDefinition& enemy(Id id, std::vector<Id> actions, StatMap stats) {
    auto& made = f.content.define<EnemyDefinition>(id);
    made.actions = std::move(actions);
    made.base_stats = std::move(stats);
    return made;
  }
  // The soul character with its talent, two salves and the grudge; at 60 of 100 hit points.
  GameEngine& start(double luck = 0, int64_t seed = 5) {
    GameEngine& engine = f.start(seed);
    engine.state.character_id = "run.soul";
    ActorState& player = engine.state.player();
    player.definition_id = "run.soul";
    f.own("run.soul");
    f.own("run.limit");
    f.own("run.possess");
    f.own("run.grudge");
    f.own("run.strike");
    engine.state.loadout = {"run.strike"};
    InstanceRef salves = f.own("run.salve");
    salves->quantity = 2;
    engine.state.item_order.push_back(salves->uid);
    fixtures::EngineFixture::stand(player, 100, 20);
    player.stats.base = {{"hp_max", 100},        {"mp_max", 20}, {"roulette_capacity", 10},
                         {"inventory_slots", 6}, {"luck", luck}, {"talent_slots", 6}};
    player.hp = 60;
    engine.rebuild();
    return engine;
  }
  InstanceRef hold(Id item) {
    InstanceRef held = f.own(item);
    engine().state.item_order.push_back(held->uid);
    engine().rebuild();
    return held;
  }
  // A battle under the encounter's rules, begun as an event would begin it:
  // set up before the commands of the run.
  bool encounter(Id enemy, const EncounterRules& rules) {
    BattleStart::queue_start(engine(), enemy, true, false, rules);
    return f.command({}) == Err::OK && engine().state.battle.is_active();
  }
  GameEngine& engine() { return f.engine(); }
  Bytes bytes() { return encode_value(engine().capture_checkpoint()); }

  // One command through the table, pumped a frame of 128 tasks at a time; at
  // the frame boundary where the engine is idle again its checkpoint must
  // round-trip. Afterwards every action of the wheel, and in battle every
  // action of the living enemy, is previewed and scored twice.
  Err run(const Value& command) {
    GameEngine& engine = this->engine();
    const Err code = GameCommand::execute(engine, command, *table).error;
    if (code != Err::OK) return code;
    commands.push_back(command);
    int frames = 0;
    for (; frames < 100000 && engine.is_busy(); ++frames) engine.pump(128);
    EXPECT_FALSE(engine.is_busy()) << GameCommand::op_of(command);
    EXPECT_EQ(engine.error_message, "") << GameCommand::op_of(command);
    EXPECT_TRUE(checkpoint_round_trips(engine)) << GameCommand::op_of(command);
    last = engine.last_facts();
    facts.insert(facts.end(), last.begin(), last.end());
    player_statuses.push_back(engine.state.player().effects.size());
    const Bytes after = bytes();
    checkpoints.push_back(after);
    views.push_back(encode_value(engine.view()));
    std::vector<std::pair<Id, Id>> previewed;  // actor, action
    for (Id action : engine.state.loadout) previewed.emplace_back("player", action);
    const ActorState* enemy = engine.state.find_actor("enemy");
    if (engine.state.battle.is_active() && enemy != nullptr && enemy->alive)
      for (Id action : enemy->actions) previewed.emplace_back("enemy", action);
    for (const auto& [actor, action] : previewed) {
      for (int twice = 0; twice < 2; ++twice) {
        ActionPreview::availability(engine, action, actor);
        ActionPreview::preview(engine, action, actor);
        ActionPreview::effects(engine, action, actor);
        ActionPoolCopier::score(engine, actor, action);
      }
    }
    engine.view();
    engine.view();
    EXPECT_EQ(bytes(), after) << "previews after " << GameCommand::op_of(command);
    return code;
  }
  Err op(const char* name, Array args = {}) { return run(GameCommand::make(name, std::move(args))); }

  // Plays the battle to its end by spins, with a salve used after each spin
  // counted in `use_after`, or the escape after `escape_after` spins of play.
  void fight(Id enemy, std::vector<int> use_after = {}) {
    ASSERT_EQ(op("battle", {enemy.str()}), Err::OK);
    play(std::move(use_after));
  }
  void play(std::vector<int> use_after = {}, int escape_after = -1) {
    const BattleState& battle = engine().state.battle;
    for (int spins = 0; battle.is_active() && spins < 60;) {
      ASSERT_EQ(battle.phase, RunPhase::READY);
      if (spins == escape_after) {
        ASSERT_EQ(op("escape"), Err::OK);
        continue;
      }
      if (std::find(use_after.begin(), use_after.end(), spins) != use_after.end()) {
        ASSERT_EQ(op("use", {salve_uid()}), Err::OK) << "after spin " << spins;
        use_after.erase(std::find(use_after.begin(), use_after.end(), spins));
        continue;
      }
      ASSERT_EQ(op("spin"), Err::OK);
      ++spins;
    }
    ASSERT_EQ(battle.phase, RunPhase::ENDED);
    EXPECT_TRUE(use_after.empty());
  }
  // Whether the last command's facts hold `second` by the actor after `first` by it.
  bool last_has(Id first, Id second, Id actor) const {
    auto by = [actor](Id kind) {
      return [kind, actor](const FactRef& fact) {
        const Value* id = fact->data.find("actor_id");
        return fact->kind == kind && id != nullptr && *id == Value(actor.str());
      };
    };
    const auto at = std::find_if(last.begin(), last.end(), by(first));
    return at != last.end() && std::find_if(at, last.end(), by(second)) != last.end();
  }
  std::string salve_uid() {
    const InstanceRef salve = engine().state.find_owned("player", "run.salve");
    return salve ? salve->uid : std::string();
  }
  // The facts of the kind over all commands, only the actor's when one is named.
  size_t count(Id kind, const char* actor = nullptr) const {
    return std::count_if(facts.begin(), facts.end(), [&](const FactRef& fact) {
      const Value* id = fact->data.find("actor_id");
      return fact->kind == kind && (actor == nullptr || (id != nullptr && *id == Value(actor)));
    });
  }

  // Each command's checkpoint loaded into a new engine shows the same view,
  // and with the rest of the commands replayed on it ends on the same
  // checksum; from the first one also when every frame runs a single task.
  void expect_resumable() {
    ASSERT_FALSE(checkpoints.empty());
    const std::string end = sha256_hex(checkpoints.back());
    for (size_t i = 0; i + 1 < checkpoints.size(); ++i) {
      SCOPED_TRACE(testing::Message()
                   << "resumed after command " << i << " (" << GameCommand::op_of(commands[i]) << ")");
      EXPECT_EQ(resumed_checksum(i, 128), end);
      if (i == 0) {
        EXPECT_EQ(resumed_checksum(i, 1), end) << "a task a frame";
      }
    }
  }
  std::string resumed_checksum(size_t from, int tasks_per_frame) {
    Value record;
    EXPECT_EQ(decode_value(checkpoints[from], record), Err::OK);
    GameEngine resumed(engine().registry, 1, engine().shared_rules());
    EXPECT_EQ(resumed.load_checkpoint(record), Err::OK);
    EXPECT_EQ(encode_value(resumed.view()), views[from]) << "the loaded run shows what the original showed";
    for (size_t next = from + 1; next < commands.size(); ++next) {
      EXPECT_EQ(GameCommand::execute(resumed, commands[next], *table).error, Err::OK) << next;
      while (resumed.is_busy()) resumed.pump(tasks_per_frame);
    }
    EXPECT_EQ(resumed.error_message, "");
    Bytes bytes;
    resumed.encode_checkpoint(bytes);
    return sha256_hex(bytes);
  }

  fixtures::EngineFixture f;
  std::shared_ptr<CommandTable> table = CommandTable::standard();
  std::vector<Value> commands;
  std::vector<Bytes> checkpoints;
  std::vector<FactRef> facts;
  std::vector<FactRef> last;  // of the last command
  std::string sword_uid;
  std::vector<Bytes> views;
  std::vector<size_t> player_statuses;
};

TEST(BattleRuns, AVictoryThroughAPhaseChangeAndADeathActionRefusesTheBodyAndClaimsTheRewards) {
  BattleRunRig rig;
  GameEngine& engine = rig.start();
  rig.fight("run.ogre", {1, 4});
  const GameState& state = engine.state;
  EXPECT_EQ(state.battle.outcome, BattleOutcome::VICTORY);
  EXPECT_EQ(state.actor("enemy").definition_id, Id("run.ogre.risen"));
  EXPECT_EQ(rig.count(GameFact::ENEMY_PHASE_CHANGED), 1u);
  EXPECT_EQ(rig.count(GameFact::ITEM_USED, "player"), 2u);
  // The chill came, ticked and expired while the battle went on.
  const auto& statuses = rig.player_statuses;
  const auto chilled = std::find(statuses.begin(), statuses.end(), 1u);
  ASSERT_NE(chilled, statuses.end());
  EXPECT_NE(std::find(chilled, statuses.end() - 1, 0u), statuses.end() - 1);
  EXPECT_GE(rig.count(GameFact::STATUS_APPLIED), 3u);
  // The risen ogre's announced claw came after its death: 60 + 2 salves - 1 - 6 - 1 - 6, then - 6.
  EXPECT_TRUE(rig.last_has(GameFact::DIED, GameFact::ACTION_USED, "enemy"));
  EXPECT_EQ(state.player().hp, 80);

  // The refused body earns scorn; the rewards wait for it, then the claim delivers them.
  ASSERT_TRUE(PossessionController::has_pending(engine));
  EXPECT_EQ(rig.op("claim_battle"), Err::UNAVAILABLE);
  const Bytes offered = rig.bytes();
  EXPECT_EQ(rig.op("spin"), Err::UNAVAILABLE);
  EXPECT_EQ(rig.op("escape"), Err::UNAVAILABLE);
  EXPECT_EQ(rig.op("battle", {"run.wolf"}), Err::UNAVAILABLE);
  EXPECT_EQ(rig.op("body_imprint", {"run.claw"}), Err::UNAVAILABLE);
  EXPECT_EQ(rig.bytes(), offered);
  ASSERT_EQ(rig.op("body", {false}), Err::OK);
  EXPECT_EQ(PossessionController::talent(engine)->progress["scorn_bonus"], Value(50));
  EXPECT_TRUE(state.player().body_id.empty());
  ASSERT_EQ(rig.op("claim_battle"), Err::OK);
  EXPECT_EQ(state.gold(), 40);
  EXPECT_FALSE(RewardController::has_pending(engine));
  const InstanceRef salve = state.find_owned("player", "run.salve");
  ASSERT_NE(salve, nullptr);
  EXPECT_EQ(salve->quantity, 1);  // two used, one won
  const Dict& summary = state.battle.reward_summary;
  EXPECT_EQ(summary.at("pending"), Value(false));
  EXPECT_EQ(summary.at("gold"), Value(40.0));
  EXPECT_EQ(summary.at("received"), Value(Array{Dict{{"id", "run.salve"}, {"quantity", 1}}}));
  rig.expect_resumable();
}

TEST(BattleRuns, AVictoryTakesTheBodyAndTheNextOneImprintsTheOldBodysAction) {
  BattleRunRig rig;
  GameEngine& engine = rig.start();
  const GameState& state = engine.state;
  const InstanceRef draught = rig.hold("run.draught");
  ASSERT_EQ(rig.op("use", {draught->uid}), Err::OK);  // outside battle
  EXPECT_EQ(state.player().hp, 80);
  EXPECT_EQ(state.find_instance(draught->uid), nullptr);
  rig.fight("run.ogre", {1, 4});
  ASSERT_EQ(rig.op("body", {true}), Err::OK);  // from the soul form: nothing to keep
  EXPECT_EQ(state.player().body_id, Id("run.ogre.risen"));
  EXPECT_EQ(state.level, 5);
  EXPECT_FALSE(state.battle.choosing_imprint);
  ASSERT_EQ(rig.op("claim_battle"), Err::OK);
  EXPECT_EQ(state.gold(), 40);
  // Spins count the salve's cooldown: between battles it still cools.
  EXPECT_EQ(rig.op("use", {rig.salve_uid()}), Err::UNAVAILABLE);

  rig.fight("run.wolf");
  EXPECT_EQ(state.battle.outcome, BattleOutcome::VICTORY);
  ASSERT_EQ(rig.op("body", {true}), Err::OK);
  EXPECT_TRUE(state.battle.choosing_imprint);
  ASSERT_EQ(rig.op("body_imprint", {"run.claw"}), Err::OK);
  EXPECT_EQ(state.player().body_id, Id("run.wolf"));
  EXPECT_EQ(state.level, 9);
  ASSERT_NE(state.find_owned("player", "run.claw"), nullptr);
  EXPECT_TRUE(state.find_owned("player", "run.claw")->permanent_action);
  ASSERT_EQ(rig.op("claim_battle"), Err::OK);
  EXPECT_EQ(state.gold(), 50);
  rig.expect_resumable();
}

// An encounter that possesses on victory takes the body as the battle ends.
TEST(BattleRuns, AnEncounterThatPossessesOnVictoryTakesTheBodyWithoutAsking) {
  BattleRunRig rig;
  GameEngine& engine = rig.start();
  const InstanceRef bombs = rig.hold("run.bomb");
  bombs->quantity = 2;
  EncounterRules possessing;
  possessing.possess_on_victory = true;
  ASSERT_TRUE(rig.encounter("run.ogre", possessing));
  ASSERT_EQ(rig.op("use", {bombs->uid}), Err::OK);
  ASSERT_EQ(rig.op("use", {bombs->uid}), Err::OK);
  const GameState& state = engine.state;
  EXPECT_EQ(state.battle.outcome, BattleOutcome::VICTORY);
  EXPECT_EQ(state.player().body_id, Id("run.ogre.risen"));
  EXPECT_FALSE(PossessionController::has_pending(engine));
  EXPECT_EQ(rig.op("body", {false}), Err::UNAVAILABLE);
  ASSERT_EQ(rig.op("claim_battle"), Err::OK);
  EXPECT_EQ(state.gold(), 40);
  rig.expect_resumable();
}

// Crushed by the brute, or fallen with it to a curse: a defeat either way,
// with no death action (the grudges are for a dead enemy and a living player),
// no body and no rewards.
TEST(BattleRuns, ADefeatGivesNoDeathActionNoBodyAndNoRewards) {
  for (bool cursed : {false, true}) {
    SCOPED_TRACE(cursed ? "both fall" : "crushed");
    BattleRunRig rig;
    GameEngine& engine = rig.start();
    const InstanceRef curse = rig.hold("run.curse");
    if (cursed) {
      ASSERT_EQ(rig.op("battle", {"run.brute"}), Err::OK);
      ASSERT_EQ(rig.op("use", {curse->uid}), Err::OK);
    } else {
      rig.fight("run.brute");
    }
    const GameState& state = engine.state;
    EXPECT_EQ(state.battle.phase, RunPhase::ENDED);
    EXPECT_EQ(state.battle.outcome, BattleOutcome::DEFEAT);
    EXPECT_FALSE(state.player().alive);
    EXPECT_EQ(state.actor("enemy").alive, !cursed);
    EXPECT_EQ(rig.count(GameFact::ACTION_USED, "enemy"), cursed ? 0u : 1u);
    EXPECT_FALSE(PossessionController::has_pending(engine));
    EXPECT_TRUE(state.battle.pending_rewards.empty());
    EXPECT_EQ(rig.op("claim_battle"), Err::UNAVAILABLE);
    rig.expect_resumable();
  }
}

// The coward snatches the player's sword with its first act and flees with
// its second, unless the player escapes first; either way the sword stays.
TEST(BattleRuns, ThePlayersEscapeAndTheEnemysEndTheBattleWithoutRewards) {
  struct Case {
    const char* name;
    int escape_after;  // spins after the first
    BattleOutcome outcome;
  };
  for (const Case& c : {Case{"the player flees", 0, BattleOutcome::ESCAPED},
                        Case{"the coward flees", -1, BattleOutcome::ENEMY_ESCAPED}}) {
    SCOPED_TRACE(c.name);
    BattleRunRig rig;
    GameEngine& engine = rig.start(100);
    const InstanceRef sword = rig.hold(fixtures::SWORD);
    rig.sword_uid = sword->uid;
    ASSERT_EQ(rig.op("battle", {"run.coward"}), Err::OK);
    ASSERT_EQ(rig.op("spin"), Err::OK);
    EXPECT_EQ(sword->owner_id, Id("enemy"));
    rig.play({}, c.escape_after);
    const GameState& state = engine.state;
    EXPECT_EQ(state.battle.outcome, c.outcome);
    EXPECT_TRUE(state.player().alive);
    EXPECT_TRUE(state.actor("enemy").alive);
    EXPECT_FALSE(RewardController::has_pending(engine));
    EXPECT_EQ(state.gold(), 0);
    EXPECT_EQ(rig.count(GameFact::BATTLE_ENDED), 1u);
    EXPECT_EQ(sword->owner_id, Id("player"));
    EXPECT_FALSE(sword->equipped);
    EXPECT_TRUE(state.battle.item_loans.empty());
    rig.expect_resumable();
  }
}

// An encounter that will not let the player be moved out refuses the escape
// before anything changes, and the view says so; the coward still flees.
TEST(BattleRuns, AnEncounterHoldingThePlayerRefusesTheEscapeAndTheBattleGoesOn) {
  BattleRunRig rig;
  GameEngine& engine = rig.start(100);
  rig.sword_uid = rig.hold(fixtures::SWORD)->uid;
  EncounterRules held;
  held.allow_forced_player_escape = false;
  ASSERT_TRUE(rig.encounter("run.coward", held));
  ASSERT_EQ(engine.state.battle.phase, RunPhase::READY);
  const Bytes before = rig.bytes();
  EXPECT_EQ(engine.view()["escape"]["available"], Value(false));
  EXPECT_EQ(rig.op("escape"), Err::UNAVAILABLE);
  EXPECT_EQ(rig.bytes(), before);
  ASSERT_EQ(rig.op("spin"), Err::OK);
  EXPECT_EQ(rig.op("escape"), Err::UNAVAILABLE);
  rig.play();
  EXPECT_EQ(engine.state.battle.outcome, BattleOutcome::ENEMY_ESCAPED);
  rig.expect_resumable();
}

// Items alone can win: the first bomb ends the ogre's first form between
// spins, the second its risen form, which still claws as it dies.
TEST(BattleRuns, BombsBetweenSpinsChangeTheEnemysFormAndEndTheBattle) {
  BattleRunRig rig;
  GameEngine& engine = rig.start();
  const InstanceRef bombs = rig.hold("run.bomb");
  bombs->quantity = 2;
  const GameState& state = engine.state;
  ASSERT_EQ(rig.op("battle", {"run.ogre"}), Err::OK);
  ASSERT_EQ(rig.op("use", {bombs->uid}), Err::OK);
  EXPECT_EQ(state.actor("enemy").definition_id, Id("run.ogre.risen"));
  EXPECT_EQ(state.actor("enemy").hp, 20);
  EXPECT_EQ(state.battle.phase, RunPhase::READY);
  ASSERT_EQ(rig.op("spin"), Err::OK);
  ASSERT_EQ(rig.op("use", {bombs->uid}), Err::OK);
  EXPECT_EQ(state.battle.phase, RunPhase::ENDED);
  EXPECT_EQ(state.battle.outcome, BattleOutcome::VICTORY);
  EXPECT_TRUE(rig.last_has(GameFact::DIED, GameFact::ACTION_USED, "enemy"));
  EXPECT_EQ(state.player().hp, 60 - 6 - 6);  // a claw in the round, one as it dies
  ASSERT_EQ(rig.op("body", {false}), Err::OK);
  ASSERT_EQ(rig.op("claim_battle"), Err::OK);
  EXPECT_EQ(state.gold(), 40);
  rig.expect_resumable();
}

// Where the wheel, evasion and critical hits draw from the generator, the
// resumed runs still end on the uninterrupted run's checksum.
TEST(BattleRuns, ABattleOfChanceResumesFromAnyCheckpointOnTheSameChecksum) {
  size_t criticals = 0;
  for (int64_t seed : {1, 2, 3}) {
    SCOPED_TRACE(seed);
    BattleRunRig rig;
    GameEngine& engine = rig.start(0, seed);
    rig.f.own("run.jab");
    engine.state.loadout = {"run.strike", "run.jab"};
    engine.state.player().stats.base.set("crit_chance", 40);
    engine.rebuild();
    rig.fight("run.ogre", {1});
    if (engine.state.battle.outcome == BattleOutcome::VICTORY) {
      ASSERT_EQ(rig.op("body", {false}), Err::OK);
      ASSERT_EQ(rig.op("claim_battle"), Err::OK);
    }
    criticals += rig.count(GameFact::CRITICAL_RESOLVED);
    rig.expect_resumable();
  }
  EXPECT_GT(criticals, 0u);
}

TEST(BattleRuns, ADuelOpensOnConfirmAndTheRivalsWheelPlaysToTheEnd) {
  for (int64_t seed : {1, 2, 3}) {
    SCOPED_TRACE(seed);
    BattleRunRig rig;
    GameEngine& engine = rig.start(0, seed);
    // The rival fights with copies of its own actions.
    fixtures::seat_rival(engine, {"run.claw", "run.jab"}, {{"hp_max", 60}});
    EncounterRules duel;
    duel.rival_duel = true;
    ASSERT_TRUE(rig.encounter("run.rival", duel));
    ASSERT_TRUE(engine.state.battle.rival_awaiting_start);
    EXPECT_EQ(rig.op("spin"), Err::UNAVAILABLE);
    ASSERT_EQ(rig.op("confirm"), Err::OK);
    rig.play();
    const GameState& state = engine.state;
    EXPECT_NE(rig.count(GameFact::WHEEL_SELECTED, "enemy"), 0u);
    EXPECT_EQ(state.battle.enemy_intent, Id());  // a rival announces nothing
    if (state.battle.outcome == BattleOutcome::VICTORY) {
      ASSERT_EQ(rig.op("body", {false}), Err::OK);
      ASSERT_EQ(rig.op("claim_battle"), Err::OK);
    }
    rig.expect_resumable();
  }
}

}  // namespace
}  // namespace wf
