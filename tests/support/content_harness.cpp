/*
 * Sets up battles and runs on a fixture engine, drives them with the game's own commands or with
 * bare effects, and reads back what happened. ContentHarness takes its stats, loadout, equipment
 * and enemy settings from fields that start and battle read while building the run, so a test
 * fills those first. command and run then stop the test on a refusal or an engine failure and pump
 * the engine until it is idle. The reading methods look at the current state or at the last
 * command's facts, so they must be called before the next command. RunHarness applies the same
 * checks to a whole run played from the start command.
 */
#include "support/content_harness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "content/kit/action_row.h"
#include "engine/game_engine.h"
#include "fixtures/fixture_texts.h"
#include "fixtures/fixture_whole_run.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/enemy_definition.h"
#include "model/records/game_fact.h"
#include "model/records/rule_effect.h"
#include "platform/err.h"
#include "platform/rng.h"
#include "run/draw_state.h"
#include "session/game_command.h"
#include "support/rigged_rolls.h"

namespace wf::fixtures {

namespace {

using content::ActionRow;
using content::attack;
using DamageType = AttackRequest::DamageType;
namespace stat = content::stat;

// Amounts are the actor's ATK before defences: with atk 100, strike, swing and bolt each build an
// attack of 100, and double builds two. Of the attacks, swing alone lacks sure_hit, so it suits
// tests of evasion. The two hits of double have separate keys so that their results stay apart.
constexpr ActionRow HARNESS_ACTIONS[] = {
    // harness.wait
    {.id = "harness.wait"},
    // harness.strike
    {.id = "harness.strike",
     .steps = {attack(DamageType::PHYSICAL, stat::ATK * 1.0).keyed("hit").sure_hit()}},
    // harness.swing
    {.id = "harness.swing", .steps = {attack(DamageType::PHYSICAL, stat::ATK * 1.0).keyed("hit")}},
    // harness.bolt
    {.id = "harness.bolt", .steps = {attack(DamageType::MAGICAL, stat::ATK * 1.0).keyed("hit").sure_hit()}},
    // harness.double: two sure physical hits of the actor's ATK in one action
    {.id = "harness.double",
     .steps = {attack(DamageType::PHYSICAL, stat::ATK * 1.0).keyed("first").sure_hit(),
               attack(DamageType::PHYSICAL, stat::ATK * 1.0).keyed("second").sure_hit()}},
    // harness.idle: auxiliary, so a landing on it idles
    {.id = "harness.idle", .category = ActionRow::Category::AUXILIARY},
};

// Every registered definition of the game, made as the shipped catalog makes it.
void add_registered_content(ContentFixture& content) {
  for (std::unique_ptr<ContentDefinition>& definition : shipped_definitions()) content.add(std::move(definition));
}

// A failed harness check ends the test there: what it would read next is of
// a run that did not do what it asked (broken content fails the engine, and a
// holding the test reads next may be missing), and a null read would end the
// whole program. GoogleTest reports the throw beside the failure and goes on with
// the next test.
struct StoppedAtFailure : std::runtime_error {
  StoppedAtFailure() : std::runtime_error("the harness stopped the test at the failure above") {}
};

// ADD_FAILURE only records the message; the throw is what leaves the test, so callers may rely on
// this never returning.
[[noreturn]] void stop_at(const std::string& failure) {
  ADD_FAILURE() << failure;
  throw StoppedAtFailure();
}

// The engine's own error is added when there is one, since the code alone would not say why the
// engine failed.
void expect_ok(Err code, const std::string& what, const GameEngine& engine) {
  if (code == Err::OK) return;
  std::string failure = what + " was refused: " + std::string(err_text(code));
  if (!engine.error_message.empty()) failure += " (the engine failed: " + engine.error_message + ")";
  stop_at(failure);
}

// A failure while the queued work runs shows up in error_message, so it is checked after the
// pumping and not before.
void pump_to_idle(EngineFixture& f) {
  f.run();
  if (!f.engine().error_message.empty()) stop_at("the engine failed: " + f.engine().error_message);
}

}  // namespace

// Neither evasion nor a critical can change the amount. Only the delivery "direct" counts as an
// attack; another delivery deals the same amount with is_attack false.
AttackRequest sure_attack(double amount, const char* delivery) {
  AttackRequest request(amount);
  request.can_evade = false;
  request.can_crit = false;
  request.delivery = Id(delivery);
  request.is_attack = std::string_view(delivery) == "direct";
  return request;
}

ContentHarness::ContentHarness() : commands_(CommandTable::standard()) {
  add_registered_content(fixture_.content);
  for (const ActionRow& row : HARNESS_ACTIONS) fixture_.content.add(fixture_row<content::RowAction>(row));
}

// The definition belongs to the fixture's content; the returned reference lets a test adjust it
// further.
SureHitAction& ContentHarness::action(Id id, double damage) {
  SureHitAction& made = fixture_.content.define<SureHitAction>(id);
  made.damage = damage;
  return made;
}

// Builds a new run through start each time; next_battle goes on with the present one. Only FOE is
// made from the enemy_ fields, and before the run starts; another id must already be in the
// content, and those fields do not touch it.
GameEngine& ContentHarness::battle(Id enemy, int64_t seed) {
  if (enemy == FOE) {
    EnemyDefinition& foe = fixture_.content.define<EnemyDefinition>(FOE);
    foe.base_stats = enemy_stats;
    foe.actions = enemy_actions;
    foe.passive_actions = enemy_passives;
  }
  GameEngine& engine = start(seed);
  command(GameCommand::make("battle", {enemy.str()}));
  EXPECT_TRUE(engine.state.battle.is_active());
  return engine;
}

// Writes the player's state directly instead of playing a start command, so a test gets exactly
// the stats, loadout and items it listed.
GameEngine& ContentHarness::start(int64_t seed) {
  // Room for what the player wears, unless the test says how much.
  if (!equipment.empty()) {
    // Three worn items give 3 inventory slots and 3 equipment slots. A value the test set itself
    // is kept, even if it is smaller. The numbers are stored in player_stats, so a later start
    // finds them already set.
    const double worn = static_cast<double>(equipment.size());
    if (!player_stats.contains(Id("inventory_slots"))) player_stats.set(Id("inventory_slots"), worn);
    if (!player_stats.contains(Id("equipment_slots"))) player_stats.set(Id("equipment_slots"), worn);
  }
  fixture_.content.define<CharacterDefinition>(CHARACTER).base_stats = player_stats;
  GameEngine& engine = fixture_.start(seed);
  engine.state.character_id = CHARACTER;
  ActorState& player = engine.state.player();
  player.definition_id = CHARACTER;
  fixture_.own(CHARACTER);
  for (Id action : loadout) fixture_.own(action);
  for (Id item : equipment) {
    InstanceRef worn = fixture_.own(item);
    worn->equipped = true;
    engine.state.item_order.push_back(worn->uid);
  }
  engine.state.loadout = loadout;
  // HP and MP come from the listed stats, so hp_max and mp_max should be set before start.
  EngineFixture::stand(player, player_stats.get("hp_max"), player_stats.get("mp_max"));
  player.stats.base = player_stats;
  // Has to come last: the holdings, loadout and base stats above were written past the engine,
  // which takes them up here.
  engine.rebuild();
  return engine;
}

// Keeps the run with its HP and holdings. It defines no enemy, so FOE works only after battle has
// made it, and it takes no rewards first, as rematch does.
void ContentHarness::next_battle(Id enemy) {
  command(GameCommand::make("battle", {enemy.str()}));
  EXPECT_TRUE(engine().state.battle.is_active());
}

// The refusal is checked before pumping, so a refused command is reported as such and not as
// whatever the engine would do next.
void ContentHarness::command(const Value& command) {
  const Err code = GameCommand::execute(engine(), command, *commands_).error;
  expect_ok(code, "the command " + GameCommand::op_of(command), engine());
  pump_to_idle(fixture_);
}

// A required draw is left open, as is one that does not block play; in both cases no command is
// sent.
void ContentHarness::put_away_draw() {
  const DrawState& draw = engine().state.draw;
  if (draw.blocks_play() && !draw.required) command(GameCommand::make("suspend_draw"));
}

// The task holds its own copy of the effects, since it runs during the pumping and not when it is
// pushed. They are queued inside a started command, so their facts can be read afterwards like
// those of a player's command.
void ContentHarness::run(const EffectList& effects) {
  GameEngine& engine = this->engine();
  expect_ok(engine.start_command(), "the effects' command", engine);
  engine.push_task([&engine, effects] { engine.enqueue(effects); });
  pump_to_idle(fixture_);
}

// With prefix "fill", count 3 and first 5 this defines fill.5, fill.6 and fill.7, each with the
// one tag. A second call with the same prefix needs another first, or it names the same ids again.
// The actions are defined but not owned.
std::vector<Id> ContentHarness::fillers(Id tag, size_t count, const std::string& prefix, size_t first) {
  std::vector<Id> ids;
  for (size_t i = first; i < first + count; ++i) {
    ids.emplace_back(prefix + "." + std::to_string(i));
    fixture_.scripted(ids.back()).tags = {tag};
  }
  return ids;
}

void ContentHarness::acquire(Id definition, Id owner) {
  EffectRef acquisition = RuleEffect::acquire(definition);
  acquisition->actor_id = owner;
  run({acquisition});
}

// Replaces the generator of the running engine, so call it after battle or start.
void ContentHarness::next_rolls(const std::vector<std::pair<double, bool>>& rolls) {
  engine().rng = rigged_rolls(rolls);
}

void ContentHarness::tell(Id kind, Dict data) {
  run({RuleEffect::publish(std::make_shared<GameFact>(kind, std::move(data)))});
}

void ContentHarness::apply(Id status, Id target, Dict params, Id key, Id caster, std::string source) {
  EffectRef effect = RuleEffect::status(status, target, key, params);
  effect->caster_id = caster;
  effect->source_uid = std::move(source);
  run({effect});
}

void ContentHarness::attack(Id from, Id to, AttackRequest request) {
  run({RuleEffect::damage(request, from, to)});
}

void ContentHarness::spin() {
  command(GameCommand::make("spin"));
}

// The action becomes the whole loadout, so the next spin has nothing else to land on. It is added
// to the holdings only if the player lacks it, so landing twice makes no second copy.
void ContentHarness::land(Id action) {
  GameState& state = engine().state;
  if (!state.find_owned(PLAYER, action)) fixture_.own(action);
  state.loadout = {action};
  engine().rebuild();
}

// Changes the running engine and not player_stats, so call it after battle; another start lays the
// base stats down afresh.
void ContentHarness::keep_chain_open() {
  engine().combat_rules.continuation_chance = 1.0;
  engine().state.player().stats.base.set("player_chain_limit", 0);
  engine().rebuild();
}

std::string ContentHarness::equip(Id item, Id owner) {
  // Battles refuse equipment changes; a test may still dress an actor in one.
  InstanceRef worn = fixture_.own(item, owner);
  worn->equipped = true;
  engine().state.item_order.push_back(worn->uid);
  // The equipped flag is set after own has run, so the owner's holdings are renewed before the
  // rebuild reads them.
  engine().state.renew_holdings(owner);
  engine().rebuild();
  return worn->uid;
}

// Ends the battle by an effect on the enemy instead of by damage. Its rewards are left untaken,
// for the test to look at or for rematch to claim.
void ContentHarness::win() {
  run({RuleEffect::execute_life(ENEMY)});
  EXPECT_FALSE(engine().state.battle.is_active());
}

void ContentHarness::rematch() {
  // The last battle's rewards are taken first: a battle waits for them.
  if (!engine().state.battle.pending_rewards.empty()) command(GameCommand::make("claim_battle"));
  // Looked at only after the claim, so that rewards the claim opens are finished too. The order
  // matters: checked first, they would still be waiting when the battle is asked for.
  if (!engine().state.rewards.empty()) command(GameCommand::make("rewards_done"));
  command(GameCommand::make("battle", {FOE.str()}));
  EXPECT_TRUE(engine().state.battle.is_active());
}

double ContentHarness::stat(Id actor, Id stat) const {
  return fixture_.engine().state.actor(actor).stats.value(stat);
}

double ContentHarness::hp(Id actor) const {
  return fixture_.engine().state.actor(actor).hp;
}

double ContentHarness::mp(Id actor) const {
  return fixture_.engine().state.actor(actor).mp;
}

// One entry per resolved damage, in order, counting HP lost and not the amount dealt: a hit that
// cost 30 and one that cost nothing give {30, 0}.
std::vector<double> ContentHarness::hits_on(Id actor) const {
  std::vector<double> hits;
  for (const FactRef& fact : facts(GameFact::DAMAGE_RESOLVED))
    if (fact->subject.is_to(actor)) hits.push_back(fact->attack().hp_loss());
  return hits;
}

double ContentHarness::hp_lost(Id actor) const {
  double total = 0;
  for (double hit : hits_on(actor)) total += hit;
  return total;
}

// The pointers belong to the actor's effects, so read them before a further command can remove a
// status.
std::vector<const EffectInstance*> ContentHarness::statuses(Id actor, Id status) const {
  std::vector<const EffectInstance*> found;
  for (const StatusRef& instance : fixture_.engine().state.actor(actor).effects)
    if (instance->definition_id == status) found.push_back(instance.get());
  return found;
}

// Null when the actor lacks the status; with several instances, the first in the actor's list.
const EffectInstance* ContentHarness::status(Id actor, Id status) const {
  std::vector<const EffectInstance*> found = statuses(actor, status);
  return found.empty() ? nullptr : found.front();
}

std::vector<FactRef> ContentHarness::facts(Id kind) const {
  std::vector<FactRef> found;
  for (const FactRef& fact : fixture_.engine().last_facts())
    if (fact->kind == kind) found.push_back(fact);
  return found;
}

// Walks the facts once for both kinds, so failures and successes keep their order among each
// other; two calls of facts would lose it.
std::vector<FactRef> ContentHarness::searches() const {
  std::vector<FactRef> found;
  for (const FactRef& fact : fixture_.engine().last_facts())
    if (fact->kind == GameFact::SEARCH_FAILED || fact->kind == GameFact::SEARCH_SUCCEEDED)
      found.push_back(fact);
  return found;
}

// Each hit on the actor replaces the list, so the last one decides: if the first hit lists
// protections and the second none, the result is empty.
Array ContentHarness::protections(Id actor) const {
  Array found;
  for (const FactRef& fact : facts(GameFact::DAMAGE_RESOLVED)) {
    if (!fact->subject.is_to(actor)) continue;
    const Value* listed = fact->data.find("protections");
    found = listed && listed->is_array() ? listed->as_array() : Array();
  }
  return found;
}

// Uses the small whole-run content, not the registered definitions that ContentHarness loads.
RunHarness::RunHarness() : commands_(CommandTable::standard()) {
  add_whole_run_fixtures(fixture_.content);
}

// The character is chosen by a real start command, so the run opens as the game opens it, with
// nothing written into the state by hand.
GameEngine& RunHarness::start(Id character, int64_t seed) {
  GameEngine& engine = fixture_.start(seed);
  command(GameCommand::make("start", {character.str()}));
  return engine;
}

void RunHarness::command(const Value& command) {
  const Err code = GameCommand::execute(engine(), command, *commands_).error;
  expect_ok(code, "the command " + GameCommand::op_of(command), engine());
  pump_to_idle(fixture_);
}

// The state is tested before each command, so a run already there plays none. The predicate is
// called once more at the end and should change nothing.
void RunHarness::play_until(const std::function<bool(const GameState&)>& reached, int max_commands) {
  WholeRunPlayer player;
  for (int i = 0; i < max_commands && !reached(engine().state); ++i) {
    command(player.next_command(engine()));
    // A fatal assertion only returns from the function it stands in, so the loop must look for one
    // itself or it would play on after the failure.
    if (testing::Test::HasFatalFailure()) return;
  }
  ASSERT_TRUE(reached(engine().state))
      << "the run did not reach the state in " << max_commands << " commands";
}

}  // namespace wf::fixtures
