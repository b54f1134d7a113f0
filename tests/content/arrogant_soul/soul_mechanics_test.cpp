// The arrogant soul as its rows make it: the roster's fields and texts, the
// soul form at the start of a real run, and the talent's growth, challenge and
// burst through the possession commands in harness battles.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "battle/possession_controller.h"
#include "content/arrogant_soul/soul_fixture.h"
#include "content/characters/character_fixture.h"
#include "content/content_catalog.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/enemy_definition.h"
#include "model/definitions/region_location.h"
#include "model/records/content_instance.h"
#include "platform/files.h"
#include "platform/resource_root.h"
#include "platform/value_json.h"
#include "run/base_stat_defaults.h"
#include "run/event_controller.h"
#include "session/game_command.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using soul_test::SOUL;
using soul_test::SOUL_STRIKE;
using soul_test::TALENT;

const CharacterDefinition& soul_row() {
  static const std::unique_ptr<ContentDefinition> made = soul_test::made(SOUL);
  return static_cast<const CharacterDefinition&>(*made);
}

TEST(SoulRoster, TheCharacterAndTalentCarryTheirFieldsAndTexts) {
  const CharacterDefinition& soul = soul_row();
  EXPECT_EQ(soul.display_name, "狂妄的灵魂");
  EXPECT_EQ(soul.selection_order, 95);
  EXPECT_EQ(soul.unlock_milestone, Id("rival_completed"));
  EXPECT_EQ(soul.unlock_description, "使用争途者通关后解锁");
  EXPECT_EQ(soul.portrait_path, "assets/illustrations/characters/arrogant_soul.webp");
  EXPECT_EQ(soul.starting_level, 100);
  EXPECT_TRUE(soul.affects_numerical_scale);
  EXPECT_TRUE(soul.possesses_bodies);
  EXPECT_EQ(soul.unbodied_action, Id(SOUL_STRIKE));
  EXPECT_TRUE(soul.starting_actions.empty());
  EXPECT_EQ(soul.starting_loadout, std::vector<Id>{Id(SOUL_STRIKE)});
  EXPECT_EQ(soul.starting_region, Id("region.prologue"));
  EXPECT_EQ(soul.opening_event, Id("story.arrogant_soul.prologue"));
  EXPECT_TRUE(soul.courtyard_id.empty());
  EXPECT_EQ(soul.character_talent, Id(TALENT));
  EXPECT_EQ(soul.opening_talents, (std::vector<Id>{Id(TALENT), Id(TALENT), Id(TALENT)}));
  EXPECT_EQ(
      soul.boss_story_overrides,
      (CharacterDefinition::IdMap{{Id("region.rift_border"), Id("story.arrogant_soul.silver_chalice")}}));
  EXPECT_EQ(soul.next_region_overrides,
            (CharacterDefinition::IdMap{{Id("region.rift_border"), Id("region.death_realm")}}));
  EXPECT_EQ(soul.region_clear_stories,
            (CharacterDefinition::IdMap{{Id("region.old_kingroad"), Id("story.arrogant_soul.trial1")},
                                        {Id("region.thornwild"), Id("story.arrogant_soul.trial2")},
                                        {Id("region.ash_mountains"), Id("story.arrogant_soul.trial3")}}));
  EXPECT_EQ(soul.mechanisms,
            (std::vector<std::string>{
                "「灵魂」：灵魂形态三围和HP固定为1，闪避率90%，只能使用「灵魂冲击」。",
                "「夺舍」：击杀敌人后，可换上它的躯体。继承原始属性与行动，并回满生命和法力。",
                "「借壳」：躯体的原始等级越高，轮盘容量、天赋槽和物品槽越多。"}));
  EXPECT_FALSE(soul.background.empty());

  const std::unique_ptr<ContentDefinition> talent = soul_test::made(TALENT);
  EXPECT_EQ(talent->display_name, "狂妄的灵魂");
  EXPECT_EQ(talent->quality, ContentDefinition::Quality::EX);
  EXPECT_EQ(talent->tags, std::vector<Id>{Id("lost")});
  EXPECT_EQ(talent->icon_path, "assets/ui/icons/eye.png");
  EXPECT_FALSE(talent->drawable);
  EXPECT_FALSE(talent->occupies_talent_slot);
  EXPECT_EQ(talent->removal_policy, ContentDefinition::RemovalPolicy::COMBINATION_ONLY);
  // The first two lines name the possession's own figures.
  const std::vector<std::string> controller = PossessionController::talent_description();
  ASSERT_EQ(talent->description_text.size(), 7u);
  EXPECT_EQ(talent->description_text[0], controller[0]);
  EXPECT_EQ(talent->description_text[1], controller[1]);
  EXPECT_EQ(talent->description_text[4], "5. 敌人等级高于当前躯体时，最终伤害 +100%。");
  EXPECT_EQ(talent->description_text[5], "6. 使用同一躯体每胜一场，三围增幅 +10%，最高 +100%，夺舍重置。");
}

// The soul, its talent and its ending region are in the shipped catalog.
TEST(SoulRoster, TheSoulAndItsEndingAreInTheShippedCatalog) {
  DefinitionTable table;
  register_content(table);
  for (const char* id : {SOUL, TALENT, "region.death_realm", "story.arrogant_soul.finale"})
    EXPECT_TRUE(table.contains(id)) << id;
}

// A real start: level 100, the soul strike alone, primaries and HP at 1 that
// no numerical scale moves, 90% evasion, and full evasion in the prologue
// fight, whose goblin becomes the first body.
TEST(SoulForm, TheRunStartsAsASoulAndTakesTheGoblinsBody) {
  ContentHarness h;
  GameEngine& engine = h.fixture().start(3);
  h.command(GameCommand::make("start", {std::string(SOUL)}));
  GameState& state = engine.state;
  ActorState& player = state.player();
  EXPECT_EQ(state.level, 100);
  EXPECT_TRUE(player.body_id.empty());
  EXPECT_EQ(state.loadout, std::vector<Id>{Id(SOUL_STRIKE)});
  EXPECT_EQ(engine.registry.find(Id(SOUL_STRIKE))->display_name,
            "灵魂冲击");  // as the mechanism line names it
  for (const char* fixed : {"strength", "agility", "intelligence", "hp_max"})
    EXPECT_DOUBLE_EQ(h.stat(PLAYER, Id(fixed)), 1.0) << fixed;
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, Id("evade_chance")), 0.9);
  EXPECT_DOUBLE_EQ(player.hp, 1.0);
  const double atk = h.stat(PLAYER, Id("atk"));
  player.stats.numerical_scale = 3.0;
  engine.rebuild();
  for (const char* fixed : {"strength", "agility", "intelligence", "hp_max"})
    EXPECT_DOUBLE_EQ(h.stat(PLAYER, Id(fixed)), 1.0) << fixed << " scaled";
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, Id("evade_chance")), 0.9);
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, Id("atk")), atk * 3.0) << "the rest scales";
  player.stats.numerical_scale = 1.0;
  engine.rebuild();

  auto page = [&] { return EventController::active(engine)->node; };
  ASSERT_EQ(EventController::active(engine)->definition_id, Id("story.arrogant_soul.prologue"));
  while (page() != Id("opening_2")) h.command(GameCommand::make("choice", {"continue"}));
  h.command(GameCommand::make("choice", {"fight"}));
  ASSERT_TRUE(state.battle.is_active());
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, Id("evade_chance")), 1.0);
  h.run({RuleEffect::execute_life(ENEMY)});
  ASSERT_EQ(state.battle.pending_body, Id("enemy.grave_goblin"));
  h.command(GameCommand::make("body", {true}));
  const auto& goblin = *engine.registry.find_as<EnemyDefinition>(Id("enemy.grave_goblin"));
  EXPECT_EQ(player.body_id, goblin.id);
  EXPECT_EQ(state.level, 2);
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, Id("strength")), goblin.base_stats.get(Id("strength")));
  EXPECT_DOUBLE_EQ(player.hp, h.stat(PLAYER, Id("hp_max")));
  EXPECT_GT(player.hp, 1.0);
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, Id("roulette_capacity")), 3.0);
  player.stats.numerical_scale = 2.0;
  engine.rebuild();
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, Id("strength")), goblin.base_stats.get(Id("strength")) * 2.0)
      << "a body scales";
}

// A harness battle fought by the soul on its own base stats: the run's
// character and its talent are the soul's, the record at the goblin's 2 as
// the prologue leaves it. Fixture bodies: BODY of level 12, HIGHER of 13 (ten times the HP) and
// one of each level asked for.
struct SoulBattle {
  ContentHarness h;
  static inline const Id BODY{"test.body"};
  static inline const Id HIGHER{"test.higher"};
  static Id level_body(int64_t level) { return Id("test.level_" + std::to_string(level)); }

  explicit SoulBattle(Id first = BODY, std::vector<int64_t> levels = {}) {
    auto body = [&](Id id, int64_t level, double hp_max = 500) {
      auto& made = h.fixture().content.define<EnemyDefinition>(id);
      made.level = level;
      made.base_stats = {{"hp_max", hp_max}, {"mp_max", 40}, {"atk", 30}, {"strength", 40}, {"agility", 20}};
      made.actions = {ContentHarness::WAIT};
    };
    body(BODY, 12);
    body(HIGHER, 13, 5000);
    for (int64_t level : levels) body(level_body(level), level);
    h.loadout = {};
    h.battle(first);
    GameState& state = engine().state;
    state.character_id = Id(SOUL);
    ActorState& player = state.player();
    player.definition_id = Id(SOUL);
    player.stats.base = BaseStatDefaults::stat_table(soul_row().base_stats);
    state.level = 100;
    h.fixture().own(Id(SOUL));
    h.fixture().own(Id(TALENT))->edit_progress().set(Id("body_record"), 2);
    state.renew_holdings(PLAYER);
    engine().rebuild();
    player.hp = 1;
  }
  GameEngine& engine() { return h.engine(); }
  ActorState& player() { return engine().state.player(); }
  ContentInstance& talent() { return *PossessionController::talent(engine()); }
  Value progress(const char* key) {
    const Value* found = talent().progress.find(Id(key));
    return found ? *found : Value();
  }
  double stat(const char* name) { return h.stat(PLAYER, Id(name)); }
  // The last battle's rewards taken, another begins.
  void next_battle(Id enemy) {
    GameState& state = engine().state;
    if (!state.battle.pending_rewards.empty()) h.command(GameCommand::make("claim_battle"));
    if (!state.rewards.empty()) h.command(GameCommand::make("rewards_done"));
    h.next_battle(enemy);
  }
  // The enemy falls and its body is taken or refused.
  void win(bool take) {
    h.run({RuleEffect::execute_life(ENEMY)});
    ASSERT_FALSE(engine().state.battle.pending_body.empty());
    h.command(GameCommand::make("body", {take}));
    if (engine().state.battle.choosing_imprint) {
      const std::vector<Id> kept = PossessionController::imprint_choices(engine());
      ASSERT_FALSE(kept.empty());
      h.command(GameCommand::make("body_imprint", {kept.front().str()}));
    }
  }
};

TEST(SoulBodies, SlotsAndWheelRoomFollowTheBodyLevel) {
  struct Case {
    int64_t level, talent_slots, inventory_slots, extra_capacity;
  };
  const std::vector<Case> table = {{2, 4, 3, 0},   {9, 6, 4, 0},   {10, 6, 4, 1}, {25, 11, 6, 2},
                                   {48, 17, 7, 4}, {70, 24, 8, 7}, {80, 26, 8, 8}};
  for (const Case& c : table) {
    SCOPED_TRACE(c.level);
    SoulBattle soul(SoulBattle::level_body(c.level), {c.level});
    soul.win(true);
    EXPECT_EQ(soul.engine().state.level, c.level);
    EXPECT_DOUBLE_EQ(soul.stat("talent_slots"), static_cast<double>(c.talent_slots));
    EXPECT_DOUBLE_EQ(soul.stat("inventory_slots"), static_cast<double>(c.inventory_slots));
    EXPECT_DOUBLE_EQ(soul.stat("roulette_capacity"), 3.0 + static_cast<double>(c.extra_capacity));
  }
}

// A record body raises arrogance; an equal or lower one does not, but every
// body taken clears the scorn and the affinity. Wins in one body count up to
// ten, refusals add scorn by the enemy's level, and the three show as terms.
TEST(SoulTalent, RecordArroganceScornAndAffinityGrowAndReset) {
  SoulBattle soul;
  soul.win(true);  // level 12 beats the record of 2
  EXPECT_EQ(soul.progress("body_record"), Value(12));
  EXPECT_DOUBLE_EQ(soul.progress("arrogance").as_real(), 1.2);
  EXPECT_DOUBLE_EQ(soul.stat("strength"), 40 * 1.2);

  soul.next_battle(SoulBattle::BODY);
  soul.win(false);  // a win in the body, its offer scorned
  EXPECT_EQ(soul.progress("affinity"), Value(1));
  EXPECT_DOUBLE_EQ(soul.progress("scorn_bonus").as_real(), 10.0 * 12);
  EXPECT_DOUBLE_EQ(soul.stat("strength"), (40 * 1.2 + 120) * 1.1);
  EXPECT_DOUBLE_EQ(soul.stat("agility"), (20 * 1.2 + 120) * 1.1);

  soul.talent().edit_progress().set(Id("affinity"), 10);
  soul.next_battle(SoulBattle::BODY);
  soul.win(true);  // the tenth win stays the last; the same level is no record
  EXPECT_EQ(soul.progress("body_record"), Value(12));
  EXPECT_DOUBLE_EQ(soul.progress("arrogance").as_real(), 1.2);
  EXPECT_EQ(soul.progress("affinity"), Value(0));
  EXPECT_TRUE(soul.progress("scorn_bonus").is_null());
  EXPECT_DOUBLE_EQ(soul.stat("strength"), 40 * 1.2);
}

TEST(SoulTalent, TheTenthWinInOneBodyIsTheLastCounted) {
  SoulBattle soul;
  soul.win(true);
  soul.talent().edit_progress().set(Id("affinity"), 9);
  for (int64_t expected : {10, 10}) {
    soul.next_battle(SoulBattle::BODY);
    soul.win(false);
    EXPECT_EQ(soul.progress("affinity"), Value(expected));
  }
  EXPECT_DOUBLE_EQ(soul.stat("strength"), (40 * 1.2 + 240) * 2.0);
}

// Damage to an enemy above the body's level is doubled; at its level it is not.
TEST(SoulTalent, DamageToAStrongerEnemyIsDoubled) {
  struct Case {
    Id enemy;
    double lost;
  };
  for (const Case& c : {Case{SoulBattle::BODY, 100}, Case{SoulBattle::HIGHER, 200}}) {
    SoulBattle soul;
    soul.win(true);
    soul.next_battle(c.enemy);
    AttackRequest blow = fixtures::sure_attack(100);
    blow.damage_type = AttackRequest::DamageType::TRUE_DAMAGE;
    soul.h.attack(PLAYER, ENEMY, blow);
    EXPECT_DOUBLE_EQ(soul.h.hp_lost(ENEMY), c.lost) << c.enemy.str();
  }
}

// A body's death bursts on the enemy for the body's HP maximum and throws
// the soul back into its form at its old level; the soul's own death is final.
TEST(SoulTalent, ABodysDeathBurstsBackIntoTheSoul) {
  SoulBattle soul;
  soul.win(true);
  soul.next_battle(SoulBattle::HIGHER);
  const double body_hp = soul.stat("hp_max");
  soul.h.run({RuleEffect::execute_life(PLAYER)});
  ActorState& player = soul.player();
  EXPECT_TRUE(player.alive);
  EXPECT_TRUE(player.body_id.empty());
  EXPECT_EQ(soul.engine().state.level, 100);
  EXPECT_EQ(soul.engine().state.loadout, std::vector<Id>{Id(SOUL_STRIKE)});
  EXPECT_DOUBLE_EQ(player.hp, 1.0);
  EXPECT_DOUBLE_EQ(player.mp, 0.0);
  EXPECT_DOUBLE_EQ(soul.stat("hp_max"), 1.0);
  EXPECT_DOUBLE_EQ(soul.h.hp_lost(ENEMY), body_hp);
  EXPECT_TRUE(soul.engine().state.battle.is_active());

  soul.h.run({RuleEffect::execute_life(PLAYER)});
  EXPECT_FALSE(soul.player().alive);
}

// Outside a battle a body's death releases it without a burst.
TEST(SoulTalent, ABodysDeathOutsideBattleBurstsOnNoOne) {
  SoulBattle soul;
  soul.win(true);
  ASSERT_FALSE(soul.engine().state.battle.is_active());
  soul.h.run({RuleEffect::execute_life(PLAYER)});
  EXPECT_TRUE(soul.player().alive);
  EXPECT_TRUE(soul.player().body_id.empty());
  EXPECT_TRUE(soul.h.hits_on(ENEMY).empty());
}

}  // namespace
}  // namespace wf
