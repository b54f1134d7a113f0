#include "rival/battle_advisor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "battle/action_execution.h"
#include "battle/action_preview.h"
#include "battle/battle_state.h"
#include "engine/game_engine.h"
#include "fixtures/fixture_sure_hit.h"
#include "model/contexts/action_context.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/content_definition.h"
#include "model/records/action_step.h"
#include "model/records/attack_request.h"
#include "model/records/resource_request.h"
#include "model/records/rule_effect.h"
#include "stats/resource_rules.h"
#include "model/values/stat_map.h"
#include "platform/value.h"
#include "platform/value_json.h"
#include "session/game_command.h"
#include "support/action_preview_check.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using fixtures::ContentHarness;
using fixtures::SureHitAction;

struct Owned {
  const char* id;
  double damage;
  int64_t hits = 1;
  bool sure = true;
  double mp = 0;
  int64_t capacity = 1;
};

Value loadout(const std::vector<std::string>& ids) {
  Array args;
  for (const std::string& id : ids) args.push_back(id);
  return GameCommand::make("loadout", {Value(std::move(args))});
}

void define(ContentHarness& h, const Owned& row) {
  SureHitAction& action = h.action(Id(row.id), row.damage);
  action.hits = row.hits;
  action.sure = row.sure;
  action.mp_cost = row.mp;
  action.base_capacity = row.capacity;
}

// A support action that recovers amount hit points of the player (0: recovers nothing).
void define_healer(ContentHarness& h, const char* id, double amount) {
  SureHitAction& action = h.action(Id(id));
  action.category = ActionDefinition::Category::DEFENSE;
  if (amount > 0)
    action.extra = [amount] {
      return EffectList{RuleEffect::resource_change(ResourceRequest(amount, Id("hp")))};
    };
}

// A support that fills the player's mana, then recovers four times what it
// regained as hit points: its recovery reads the projected result of the step before.
struct RefillHealer : ActionDefinition {
  ActionSteps steps(const ActionContext&) const override {
    return ActionSteps{
        ActionStep::resource("refill",
                             [](const ActionContext& c) { return ResourceRequest::fill("mp", c.actor_id); }),
        ActionStep::effects([](const ActionContext& c) {
          const double regained = c.results->resource("refill").actual;
          return EffectList{RuleEffect::resource_change(ResourceRequest(4 * regained, Id("hp")))};
        })};
  }
};

void own(ContentHarness& h, const std::vector<Owned>& rows) {
  for (const Owned& row : rows) h.fixture().own(Id(row.id));
  h.engine().rebuild();
}

// The answer, checked to change nothing of the run and to come out the same twice.
Value suggest(GameEngine& engine) {
  Bytes before, after;
  const int64_t generator = engine.rng.state();
  engine.encode_checkpoint(before);
  const Value first = BattleAdvisor::suggest(engine);
  EXPECT_EQ(BattleAdvisor::suggest(engine), first);
  engine.encode_checkpoint(after);
  EXPECT_EQ(before, after);
  EXPECT_EQ(engine.rng.state(), generator);
  return first;
}

TEST(BattleAdvisor, TheFirstMomentOfABattleSetsTheBestWheel) {
  struct Case {
    const char* name;
    StatMap enemy;
    std::vector<Owned> owned;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      // A single hit against a damage ceiling is left off; two segments are not.
      {"ceiling", {{"damage_cap_flat", 50}}, {{"t.single", 100}, {"t.double", 100, 2}}, {"t.double"}},
      // Against an evasive enemy the sure hit comes first, and the evadable one still earns its place.
      {"evasive",
       {{"evade_chance", 0.5}},
       {{"t.swing", 300, 1, false}, {"t.sure", 100}},
       {"t.sure", "t.swing"}},
      // Otherwise the higher dps leads and the sure hit falls below half of it.
      {"steady", {}, {{"t.swing", 300, 1, false}, {"t.sure", 100}}, {"t.swing"}},
      // Below half of the first attack's dps only the first attack without mana cost goes on.
      {"dps share",
       {},
       {{"t.big", 400, 1, true, 10}, {"t.tiny", 50, 1, true, 5}, {"t.small", 100}},
       {"t.big", "t.small"}},
      // What would overflow the wheel is not slotted.
      {"capacity", {}, {{"t.a", 200, 1, true, 0, 6}, {"t.b", 190, 1, true, 0, 6}}, {"t.a"}},
      // Nothing worth slotting leaves the wheel as it is rather than empty.
      {"nothing", {}, {{"t.none", 0}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    for (const auto& [stat, value] : c.enemy) h.enemy_stats.set(stat, value);
    for (const Owned& row : c.owned) define(h, row);
    GameEngine& engine = h.battle();
    own(h, c.owned);
    EXPECT_EQ(suggest(engine), c.expected.empty() ? GameCommand::make("spin") : loadout(c.expected));
  }
}

TEST(BattleAdvisor, PassivesShareAFifthOfTheWheelLeftBesideTheBestAttack) {
  struct Case {
    const char* name;
    int64_t attack_capacity;
    std::vector<std::string> expected;
  };
  // Capacity 10: two points for passives, one once the attack takes nine.
  const std::vector<Case> cases = {{"small attack", 1, {"p.one", "p.two", "t.hit"}},
                                   {"wide attack", 9, {"p.one", "t.hit"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    const std::vector<Owned> owned = {{"p.one", 0},
                                      {"p.two", 0},
                                      {"p.three", 0},
                                      {"p.deaf", 0},
                                      {"t.hit", 200, 1, true, 0, c.attack_capacity}};
    for (const Owned& row : owned) define(h, row);
    for (const char* id : {"p.one", "p.two", "p.three", "p.deaf"}) {
      SureHitAction& passive = h.action(Id(id));
      passive.category = ActionDefinition::Category::AUXILIARY;
      // A passive that listens to nothing does nothing on the wheel.
      if (std::string(id) != "p.deaf") passive.listened_facts = {Id("attack_resolved")};
    }
    GameEngine& engine = h.battle();
    own(h, owned);
    EXPECT_EQ(suggest(engine), loadout(c.expected));
  }
}

TEST(BattleAdvisor, AttackStepsTakeTheBranchWithFewerAttacks) {
  const auto hit = [] { return ActionStep::attack([](const ActionContext&) { return AttackRequest(1.0); }); };
  const auto chance = [](ActionSteps success, ActionSteps failure) {
    return ActionStep::luck_check(
        Id("k"), [](const ActionContext&) { return 50.0; }, std::move(success), std::move(failure));
  };
  const ActionStepPtr a = hit(), b = hit(), c = hit(), d = hit();
  struct Case {
    const char* name;
    ActionSteps steps;
    ActionSteps expected;
  };
  const std::vector<Case> cases = {
      {"plain", {a, ActionStep::effects([](const ActionContext&) { return EffectList{}; }), b}, {a, b}},
      {"fewer on success", {a, chance({b}, {c, d})}, {a, b}},
      {"tie takes failure", {chance({b}, {c})}, {c}},
      {"nested", {chance({chance({b, c}, {d})}, {a, b})}, {d}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BattleAdvisor::attack_steps(c.steps), c.expected);
  }
}

TEST(BattleAdvisor, AWheelWithTheSameActionsInAnotherOrderIsKept) {
  ContentHarness h;
  h.enemy_stats.set("evade_chance", 0.5);
  define(h, {"t.swing", 300, 1, false});
  define(h, {"t.sure", 100});
  h.loadout = {Id("t.swing"), Id("t.sure")};
  GameEngine& engine = h.battle();
  EXPECT_EQ(suggest(engine), GameCommand::make("spin"));
}

TEST(BattleAdvisor, ARunningBattleIsConfirmedEscapedOrSpun) {
  struct Case {
    const char* name;
    int64_t round;
    int64_t last_damage;
    int64_t revivals;
    bool awaiting;
    bool boss;
    bool rival_run;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"duel waits", 40, -1, 0, true, false, true, "confirm"},
      {"ten quiet rounds", 11, -1, 0, false, false, true, "escape"},
      {"nine quiet rounds", 10, -1, 0, false, false, true, "spin"},
      {"damage dealt lately", 11, 5, 0, false, false, true, "spin"},
      {"round limit", 100, -1, 0, false, false, true, "spin"},
      {"last round before the limit", 99, -1, 0, false, false, true, "escape"},
      // Nothing ends a player's battle at the limit: giving up there would stall it.
      {"round limit outside the rival's run", 100, -1, 0, false, false, false, "escape"},
      {"far past the limit outside the rival's run", 400, -1, 0, false, false, false, "escape"},
      {"boss outside the rival's run", 400, -1, 0, false, true, false, "spin"},
      {"second revival", 2, 1, 2, false, false, true, "escape"},
      {"boss", 50, -1, 0, false, true, true, "spin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    h.loadout = {ContentHarness::STRIKE};
    GameEngine& engine = h.battle();
    BattleState& battle = engine.state.battle;
    battle.round_number = c.round;
    battle.rival_last_damage_round = c.last_damage;
    battle.player_revivals = c.revivals;
    battle.rival_awaiting_start = c.awaiting;
    battle.is_stage_boss = c.boss;
    engine.state.rival_simulation = c.rival_run;
    EXPECT_EQ(suggest(engine), GameCommand::make(c.expected));
  }
}

TEST(BattleAdvisor, APendingBattleGetsItsWheelThenItsConfirmation) {
  ContentHarness h;
  define(h, {"t.hit", 200});
  GameEngine& engine = h.start();
  own(h, {{"t.hit", 200}});
  engine.state.pending_battle = BattleAdvisor::REFERENCE_ENEMY;
  const Value first = suggest(engine);
  EXPECT_EQ(first, loadout({"t.hit"}));
  h.command(first);
  EXPECT_EQ(suggest(engine), GameCommand::make("confirm"));
  engine.state.pending_battle_confirmed = true;
  EXPECT_EQ(suggest(engine), Value(Dict()));
}

// An attack that strikes harder while the wheel has room beside it: strong
// enough to be slotted, too weak once it fills the wheel.
struct RoomyAttack : ActionDefinition {
  ActionSteps steps(const ActionContext&) const override {
    return ActionSteps{ActionStep::attack([](const ActionContext& c) {
      AttackRequest request(c.free_capacity >= 1 ? 100 : 90, AttackRequest::DamageType::PHYSICAL);
      request.can_evade = false;
      request.can_crit = false;
      return request;
    })};
  }
};

// The answer after a loadout must not undo it, also for an attack judged by
// the wheel it goes on: with t.wide taking nine of ten, t.roomy hits 100 beside
// it (half of t.wide's 200) and 90 once it fills the last point.
TEST(BattleAdvisor, AnAttackSlottedForTheRoomBesideItStaysOnTheWheelItFills) {
  struct Case {
    const char* name;
    std::vector<Id> wheel;
    Value expected;
  };
  const std::vector<Case> cases = {
      {"slotted beside", {Id("t.wide")}, loadout({"t.wide", "t.roomy"})},
      {"kept on the full wheel", {Id("t.wide"), Id("t.roomy")}, GameCommand::make("spin")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    define(h, {"t.wide", 200, 1, true, 0, 9});
    RoomyAttack& roomy = h.fixture().content.define<RoomyAttack>("t.roomy");
    roomy.base_capacity = 1;
    h.loadout = c.wheel;
    GameEngine& engine = h.battle();
    own(h, {{"t.wide", 200}, {"t.roomy", 0}});
    const Value first = suggest(engine);
    EXPECT_EQ(first, c.expected);
    if (first == GameCommand::make("spin")) continue;
    h.command(first);
    EXPECT_EQ(suggest(engine), GameCommand::make("spin"));
  }
}

// The healing measure projects a support whose recovery reads an earlier
// step: 80 mana regained heals 320 of 1000 hit points, enough to be slotted;
// 20 regained heals too little.
TEST(BattleAdvisor, AHealerThatReadsItsEarlierStepIsMeasuredOnItsProjection) {
  struct Case {
    double mp;
    std::vector<std::string> expected;
  };
  for (const Case& c : std::vector<Case>{{20, {"t.hit", "t.refill"}}, {80, {"t.hit"}}}) {
    SCOPED_TRACE(c.mp);
    ContentHarness h;
    define(h, {"t.hit", 200});
    RefillHealer& healer = h.fixture().content.define<RefillHealer>("t.refill");
    healer.category = ActionDefinition::Category::DEFENSE;
    GameEngine& engine = h.battle();
    own(h, {{"t.hit", 200}, {"t.refill", 0}});
    engine.state.player().mp = c.mp;
    EXPECT_EQ(suggest(engine), loadout(c.expected));
  }
}

TEST(BattleAdvisor, OutsideBattleSupportThatHealsTooLittleIsDropped) {
  struct Case {
    const char* name;
    double healed;  // of 1000 hit points
    bool dropped;
  };
  const std::vector<Case> cases = {{"15 %", 150, true}, {"25 %", 250, false}, {"nothing", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    define_healer(h, "t.mend", c.healed);
    h.loadout = {ContentHarness::STRIKE, Id("t.mend")};
    GameEngine& engine = h.start();
    const double hp = engine.state.player().hp;
    EXPECT_EQ(suggest(engine), c.dropped ? loadout({ContentHarness::STRIKE.str()}) : Value(Dict()));
    EXPECT_EQ(engine.state.player().hp, hp);
  }
}

// The player owns the first 30 shipped actions, a battle against the reference enemy pending.
std::vector<Id> own_shipped_actions(GameEngine& engine) {
  std::vector<Id> owned;
  for (const ContentDefinition* definition : engine.registry.by_kind(ContentDefinition::Kind::ACTION)) {
    if (owned.size() == 30) break;
    engine.state.instances.push_back(engine.state.make_numbered(definition->id, Id("player")));
    owned.push_back(definition->id);
  }
  engine.rebuild();
  engine.state.pending_battle = BattleAdvisor::REFERENCE_ENEMY;
  return owned;
}

// Plays the advisor's answers until done holds or the battle is decided.
void follow_advisor(GameEngine& engine, const std::function<bool()>& done, bool* loadout_set = nullptr,
                    int* answered = nullptr) {
  std::shared_ptr<CommandTable> table = CommandTable::standard();
  for (int step = 0; step < 80 && !done(); ++step) {
    const Value command = suggest(engine);
    if (!command.is_dict() || command.as_dict().empty()) break;
    if (loadout_set) *loadout_set = *loadout_set || command.as_dict().at("op").as_string() == "loadout";
    SCOPED_TRACE(step);
    ASSERT_EQ(GameCommand::execute(engine, command, *table).error, Err::OK) << to_json_text(command);
    while (engine.is_busy()) engine.pump(1 << 30);
    ASSERT_FALSE(engine.is_failed()) << engine.error_message;
    if (answered) ++*answered;
    if (engine.state.battle.phase == BattleState::Phase::ENDED) break;
  }
}

// The shipped actions on a wheel against the reference enemy: whatever the
// advisor answers, the game takes, until the battle is decided.
TEST(BattleAdvisorShipped, EveryAnswerIsALegalCommand) {
  ContentHarness h;
  GameEngine& engine = h.start();
  own_shipped_actions(engine);
  int answered = 0;
  bool loadout_set = false;
  follow_advisor(engine, [] { return false; }, &loadout_set, &answered);
  EXPECT_GT(answered, 2);
  EXPECT_TRUE(loadout_set);
}

// The kinds of the steps with their branches, each branch closed by -1.
void add_step_kinds(const ActionSteps& steps, std::vector<int>& out) {
  for (const ActionStepPtr& step : steps) {
    out.push_back(static_cast<int>(step->kind));
    for (const ActionSteps* branch : {&step->on_success, &step->on_failure}) {
      add_step_kinds(*branch, out);
      out.push_back(-1);
    }
  }
}

std::vector<int> step_kinds(const ActionDefinition& action, const ActionContext& context) {
  std::vector<int> kinds;
  add_step_kinds(action.steps(context), kinds);
  return kinds;
}

// The advisor previews every owned action in one batch on its projection,
// the batch's projections sharing a copy of the run where nothing but
// balances moved: each answers as a preview asked alone, before the battle,
// with the player's hit points lowered for the healing measure, and in the
// battle's second round. Its estimates project only actions with an attack,
// told by the steps before the projection: they are the steps after it.
TEST(BattleAdvisorShipped, PreviewsInOneBatchAnswerAsAlone) {
  ContentHarness h;
  GameEngine& engine = h.start();
  const std::vector<Id> owned = own_shipped_actions(engine);
  const auto expect_batch_as_alone = [&owned](GameEngine& projected, const char* state) {
    SCOPED_TRACE(state);
    ActionPreview::Batch batch(projected);
    for (Id id : owned) {
      if (projected.registry.find_as<ActionDefinition>(id)->category == ActionDefinition::Category::AUXILIARY)
        continue;
      SCOPED_TRACE(id.str());
      const auto alone = ActionPreview::preview(projected, id);
      fixtures::expect_same_preview(*batch.preview(id)->input, *alone->input);
      const ActionDefinition& action = *projected.registry.find_as<ActionDefinition>(id);
      std::vector<int> before;
      batch.preview(id, Id("player"), [&](const ActionContext& context) {
        before = step_kinds(action, context);
        return false;
      });
      EXPECT_EQ(before, step_kinds(action, *alone->input));
    }
  };
  const std::unique_ptr<GameEngine> pending = BattleAdvisor::preview(engine, BattleAdvisor::REFERENCE_ENEMY);
  ASSERT_TRUE(pending);
  expect_batch_as_alone(*pending, "pending");
  ActorState& player = pending->state.player();
  player.hp = 0.5 * player.stats.value(Id("hp_max"));
  player.mp = 0;
  expect_batch_as_alone(*pending, "lowered");

  follow_advisor(engine, [&engine] { return engine.state.battle.round_number >= 2; });
  ASSERT_TRUE(engine.state.battle.is_active());
  const std::unique_ptr<GameEngine> running = BattleAdvisor::preview(engine);
  ASSERT_TRUE(running);
  expect_batch_as_alone(*running, "running");
}

// What the healing measure reads of a preview: each recovery or loss its
// resource and effects steps build, as the rules would compute it.
std::vector<Value> measured_changes(GameEngine& projected, const ActionDefinition& action,
                                    const std::shared_ptr<ActionExecution>& preview) {
  std::vector<Value> changes;
  ActionContext& input = *preview->input;
  for (const ActionStepPtr& step : action.steps(input)) {
    EffectList effects;
    if (step->kind == ActionStep::Kind::RESOURCE) effects = step->build_effects(input);
    if (step->kind == ActionStep::Kind::EFFECTS)
      if (const auto* build = std::get_if<ActionStep::EffectsBuild>(&step->formula); build && *build)
        effects = (*build)(input);
    for (const EffectRef& effect : effects) {
      if (!effect || !effect->resource_request) continue;
      ResourceRequest request = *effect->resource_request;
      request.default_caster(Id("player"));
      const double resolved = ResourceRules::compute(projected, request, preview, true).resolved;
      changes.push_back(Value(Array{request.target_id, request.resource,
                                    static_cast<int64_t>(request.operation), resolved}));
    }
  }
  return changes;
}

// The healing measure projects a support only when a resource step comes
// before a recovery it reads, the only way a recovery's formula could read a
// projected result: every shipped support's recoveries come out the same from
// its frame before the projection as from the projected preview.
TEST(BattleAdvisorShipped, SupportsMeasureTheSameWithoutTheirProjection) {
  ContentHarness h;
  GameEngine& engine = h.start();
  const std::vector<Id> owned = own_shipped_actions(engine);
  const std::unique_ptr<GameEngine> pending = BattleAdvisor::preview(engine, BattleAdvisor::REFERENCE_ENEMY);
  ASSERT_TRUE(pending);
  ActorState& player = pending->state.player();
  player.hp = BattleAdvisor::HEALING_HP_SHARE * player.stats.value(Id("hp_max"));
  ActionPreview::Batch batch(*pending);
  int supports = 0;
  for (Id id : owned) {
    const ActionDefinition& action = *pending->registry.find_as<ActionDefinition>(id);
    if (action.category == ActionDefinition::Category::AUXILIARY) continue;
    const auto projected = ActionPreview::preview(*pending, id);
    if (!BattleAdvisor::is_support(action.steps(*projected->input))) continue;
    SCOPED_TRACE(id.str());
    ++supports;
    const auto unprojected = batch.preview(id, Id("player"), [](const ActionContext&) { return false; });
    EXPECT_TRUE(unprojected->input->results->projected_resources.empty());
    EXPECT_EQ(measured_changes(*pending, action, unprojected), measured_changes(*pending, action, projected));
  }
  EXPECT_GT(supports, 3);
}

}  // namespace
}  // namespace wf
