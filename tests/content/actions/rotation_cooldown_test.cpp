// The cooldown interplay of the rotation series in battle: shorter and longer
// cooldowns on the tables they name, cheaper alternation of attack and magic,
// the second strike while another attack cools, and the preparations left.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "content/actions/rotation_actions.h"
#include "content/kit/status_row.h"
#include "fixtures/fixture_texts.h"
#include "landing_facts.h"
#include "model/contexts/action_context.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/definition_table.h"
#include "support/action_preview_check.h"
#include "support/content_harness.h"

namespace wf::rotation_cooldown_test {
namespace {

using namespace fixtures::harness;
using fixtures::set_combat_stats;
using landing::attack_bases;
using landing::restored;

double stat(const ContentHarness& h, const char* name) {
  return landing::player_stat(h, name);
}

int64_t cooldown_of(ContentHarness& h, const char* action) {
  return h.engine().state.battle.cooldowns.get(Id(action));
}

// A battle with a roomy wheel holding these actions, each owned.
void battle_with(ContentHarness& h, std::vector<Id> loadout) {
  set_combat_stats(h);
  h.player_stats.set("mp_max", 2000);
  h.player_stats.set("roulette_capacity", 40);
  h.loadout = std::move(loadout);
  h.battle();
}

void execute(ContentHarness& h, const char* action) {
  h.run({RuleEffect::execute_triggered(Id(action), PLAYER, ENEMY)});
}

TEST(RotationCooldown, EachStrikesAsItsRowSays) {
  struct Case {
    const char* action;
    landing::StrikeBases base;
  };
  const Case cases[] = {
      {"RT021",
       [](const ContentHarness& h) {
         return std::vector<double>{3.8 * stat(h, "atk") + stat(h, "strength")};
       }},
      {"RT024",
       [](const ContentHarness& h) {
         return std::vector<double>{2 * stat(h, "agility") + stat(h, "intelligence")};
       }},
      {"RT025", [](const ContentHarness& h) { return std::vector<double>{7.5 * stat(h, "atk")}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    ContentHarness h;
    set_combat_stats(h);
    landing::expect_strike_bases(h, c.action, c.base);
  }
}

// Preparations of different actions add up on the next attack action's
// cooldown; RT020 twice is still one spin.
TEST(RotationCooldown, CooldownCutsOfDifferentActionsAddUp) {
  struct Case {
    const char* name;
    std::vector<const char*> before;
    int64_t cooldown;  // RT021's, base 2
  };
  const Case cases[] = {
      {"RT020", {"RT020"}, 1},
      {"RT020 twice", {"RT020", "RT020"}, 1},
      {"RT020 and RT022", {"RT020", "RT022"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    battle_with(h, {"RT020", "RT022", "RT021"});
    for (const char* action : c.before) execute(h, action);
    h.land("RT021");
    h.spin();
    EXPECT_EQ(cooldown_of(h, "RT021"), c.cooldown);
    EXPECT_EQ(h.status(PLAYER, "status.action.prep_attack"), nullptr);
  }
}

TEST(RotationCooldown, RT020RestoresAShareOfTheMaximum) {
  ContentHarness h;
  h.player_stats.set("mp_max", 2000);
  h.loadout = {"RT020"};
  h.battle();
  h.engine().state.player().mp = 0;
  execute(h, "RT020");
  EXPECT_NEAR(restored(h, PLAYER, Id("mp")), 0.03 * 2000, 1e-9);
}

// Raises the weight of the bearer's actions by its "amount".
constexpr content::StatusRow HEAVY = {
    .id = "harness.heavy",
    .params = {"amount"},
    .terms = {content::flat(content::stat::ACTION_WEIGHT, content::param("amount"))}};

// Three penetration per point of wheel weight, as the wheel clamps it.
TEST(RotationCooldown, RT021PiercesByItsWheelWeight) {
  struct Case {
    double added;
    double weight;
  };
  for (const Case& c : {Case{0, 3}, Case{7, 10}, Case{5000, 999}}) {
    SCOPED_TRACE(c.added);
    ContentHarness h;
    set_combat_stats(h);
    h.player_stats.set("atk", 10000);
    h.enemy_stats.set("physical_block_flat", 5000);
    h.loadout = {"RT021"};
    h.fixture().content.add(fixtures::fixture_row<content::RowStatus>(HEAVY));
    h.battle();
    if (c.added > 0) h.apply("harness.heavy", PLAYER, {{"amount", c.added}});
    h.spin();
    ASSERT_EQ(h.facts(GameFact::ATTACK_RESOLVED).size(), 1u);
    const double own = stat(h, "physical_penetration_flat");
    EXPECT_NEAR(h.facts(GameFact::ATTACK_RESOLVED).front()->attack().blocked_flat(),
                5000 - 3 * c.weight - own, 1e-6);
  }
}

// The guard of 80 + armour on both blocks stands until the enemy has acted.
TEST(RotationCooldown, RT022GuardsByArmour) {
  ContentHarness h;
  battle_with(h, {"RT022"});
  const double physical = stat(h, "physical_block_flat");
  const double magical = stat(h, "magical_block_flat");
  execute(h, "RT022");
  EXPECT_NEAR(stat(h, "physical_block_flat"), physical + 80 + stat(h, "armor"), 1e-9);
  EXPECT_NEAR(stat(h, "magical_block_flat"), magical + 80 + stat(h, "armor"), 1e-9);
  h.spin();
  EXPECT_EQ(stat(h, "physical_block_flat"), physical);
}

// An attack action makes the next magic action 30 % cheaper and the reverse;
// repeats refresh one preparation; other categories and other actors nothing.
TEST(RotationCooldown, RT023AlternatesCheaply) {
  ContentHarness h;
  battle_with(h, {"RT023", "RT021", "RT024", "RT001"});
  execute(h, "RT021");
  execute(h, "RT021");
  ASSERT_EQ(h.statuses(PLAYER, "status.action.prep_magic").size(), 1u);
  EXPECT_EQ(h.statuses(PLAYER, "status.action.prep_attack").size(), 0u);
  execute(h, "RT001");
  EXPECT_EQ(h.statuses(PLAYER, "status.action.prep_attack").size(), 0u);
  execute(h, "RT024");
  EXPECT_EQ(landing::paid(h, PLAYER, "mp"), std::vector<double>{60 * 0.7});
  EXPECT_EQ(h.statuses(PLAYER, "status.action.prep_magic").size(), 0u);
  EXPECT_EQ(h.statuses(PLAYER, "status.action.prep_attack").size(), 1u);
  h.run({RuleEffect::execute_triggered("RT021", ENEMY, PLAYER)});
  EXPECT_EQ(h.statuses(PLAYER, "status.action.prep_magic").size(), 0u);
}

// One percent of the MP maximum per category on the wheel, RT024's own and
// auxiliaries included, also after a kill.
TEST(RotationCooldown, RT024RestoresPerCategorySlotted) {
  struct Case {
    const char* name;
    std::vector<Id> loadout;
    double categories;
    bool kill;
  };
  const Case cases[] = {
      {"alone", {"RT024"}, 1, false},
      {"all five", {"RT024", "RT021", "RT022", "RT020", "RT023"}, 5, false},
      {"two, after a kill", {"RT024", "RT007"}, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    if (c.kill) h.enemy_stats.set("hp_max", 1);
    h.player_stats.set("mp_max", 2000);
    h.player_stats.set("roulette_capacity", 40);
    h.loadout = c.loadout;
    h.battle();
    h.engine().state.player().mp = 60;
    execute(h, "RT024");
    EXPECT_NEAR(restored(h, PLAYER, Id("mp")), 0.01 * 2000 * c.categories, 1e-9);
  }
}

// A second strike and a cut of 2 on the executing actor's table when another
// attack action cools down: the longest, the first of equals; none when none
// cools, and neither when the first strike kills.
TEST(RotationCooldown, RT025StrikesAgainWhileAnotherCools) {
  struct Case {
    const char* name;
    std::map<std::string, int64_t> cooldowns;
    double enemy_hp;
    size_t strikes;
    std::map<std::string, int64_t> after;
  };
  const Case cases[] = {
      {"none cooling", {}, 1e6, 1, {}},
      {"longest", {{"RT011", 2}, {"RT021", 4}}, 1e6, 2, {{"RT011", 2}, {"RT021", 2}}},
      {"first of equals", {{"RT011", 3}, {"RT021", 3}}, 1e6, 2, {{"RT011", 1}, {"RT021", 3}}},
      {"down to 0", {{"RT011", 1}}, 1e6, 2, {{"RT011", 0}}},
      {"a kill", {{"RT011", 3}}, 1, 1, {{"RT011", 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    h.enemy_stats.set("hp_max", c.enemy_hp);
    battle_with(h, {"RT025", "RT011", "RT021", "RT024"});
    for (const auto& [id, spins] : c.cooldowns) h.run({RuleEffect::change_cooldown(Id(id), spins)});
    h.run({RuleEffect::change_cooldown("RT024", 5)});  // a magic action is no candidate
    execute(h, "RT025");
    EXPECT_EQ(attack_bases(h).size(), c.strikes);
    for (const auto& [id, spins] : c.after) EXPECT_EQ(cooldown_of(h, id.c_str()), spins) << id;
    EXPECT_EQ(cooldown_of(h, "RT024"), 5);
    if (c.after.contains("RT011") && c.after.at("RT011") == 0) {
      EXPECT_EQ(h.facts(GameFact::COOLDOWN_ENDED).size(), 1u);
    }
  }
}

// Defence actions that cooled are cut by 2; one never executed stays without
// an entry. The next defence action brings a guaranteed spin.
TEST(RotationCooldown, RT026CutsDefencesAndPromisesASpin) {
  ContentHarness h;
  battle_with(h, {"RT026", "RT022", "RT016", "RT021"});
  h.run({RuleEffect::change_cooldown("RT022", 3), RuleEffect::change_cooldown("RT021", 3)});
  execute(h, "RT026");
  EXPECT_EQ(cooldown_of(h, "RT022"), 1);
  EXPECT_EQ(cooldown_of(h, "RT021"), 3);
  EXPECT_EQ(h.engine().state.battle.cooldowns.find(Id("RT016")), nullptr);
  ASSERT_EQ(h.statuses(PLAYER, "status.action.rt026").size(), 1u);
  execute(h, "RT026");
  EXPECT_EQ(h.statuses(PLAYER, "status.action.rt026").size(), 1u);
  h.land("RT016");
  h.spin();
  EXPECT_EQ(h.status(PLAYER, "status.action.rt026"), nullptr);
  EXPECT_GE(h.facts(GameFact::ACTION_USED).size(), 2u) << "the guaranteed spin lands again";
}

// After an attack or magic action of base cooldown 3 or more, one cooling
// action of the other category is cut by 2, drawn from the run's generator.
TEST(RotationCooldown, RT027CutsOneCoolingActionOfTheOtherCategory) {
  struct Case {
    const char* name;
    const char* used;
    std::map<std::string, int64_t> cooldowns;
    int64_t total_cut;
  };
  const Case cases[] = {
      {"short attack", "RT021", {{"RT024", 4}, {"RT018", 4}}, 0},
      {"long attack", "RT025", {{"RT024", 4}, {"RT018", 4}}, 2},
      {"long magic", "RT024", {{"RT025", 4}, {"RT011", 0}}, 2},
      {"nothing cooling", "RT025", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    battle_with(h, {"RT027", "RT021", "RT025", "RT024", "RT018", "RT011"});
    int64_t before = 0;
    for (const auto& [id, spins] : c.cooldowns) {
      h.run({RuleEffect::change_cooldown(Id(id), spins)});
      before += spins;
    }
    execute(h, c.used);
    int64_t after = 0;
    for (const auto& [id, spins] : c.cooldowns) after += cooldown_of(h, id.c_str());
    EXPECT_EQ(before - after, c.total_cut);
  }
}

// Both cooling magic actions get their turn among seeds: the draw is uniform
// over the candidates, not the first one always.
TEST(RotationCooldown, RT027DrawsAmongTheCandidates) {
  std::set<std::string> cut;
  for (int64_t seed = 1; seed <= 12 && cut.size() < 2; ++seed) {
    ContentHarness h;
    set_combat_stats(h);
    h.player_stats.set("mp_max", 2000);
    h.player_stats.set("roulette_capacity", 40);
    h.loadout = {"RT027", "RT025", "RT024", "RT018"};
    h.battle(ContentHarness::FOE, seed);
    h.run({RuleEffect::change_cooldown("RT024", 4), RuleEffect::change_cooldown("RT018", 4)});
    execute(h, "RT025");
    for (const char* id : {"RT024", "RT018"})
      if (cooldown_of(h, id) == 2) cut.insert(id);
  }
  EXPECT_EQ(cut.size(), 2u);
}

// Every slotted magic action cools 2 spins longer, a ready one from 0; the
// next attack action's first strike gains 4 ATK plus 2 intelligence per
// magic action, fixed when RT028 executes.
TEST(RotationCooldown, RT028TradesMagicCooldownsForAStrike) {
  for (bool magic : {false, true}) {
    SCOPED_TRACE(magic);
    ContentHarness h;
    battle_with(
        h, magic ? std::vector<Id>{"RT028", "RT024", "RT018", "RT011"} : std::vector<Id>{"RT028", "RT011"});
    if (magic) h.run({RuleEffect::change_cooldown("RT024", 1)});
    execute(h, "RT028");
    const double bonus = 4 * stat(h, "atk") + (magic ? 4 * stat(h, "intelligence") : 0);
    EXPECT_NEAR(landing::progress_of(h.status(PLAYER, "status.action.prep_attack"), "damage"), bonus, 1e-9);
    if (magic) {
      EXPECT_EQ(cooldown_of(h, "RT024"), 3);
      EXPECT_EQ(cooldown_of(h, "RT018"), 2);
    }
    h.engine().state.player().stats.base.set("intelligence", 500);
    h.engine().rebuild();
    execute(h, "RT011");
    EXPECT_NEAR(h.hits_on(ENEMY).front(), 1.35 * stat(h, "atk") + 0.8 * stat(h, "agility") + bonus, 1e-9);
  }
}

// Owned but off the wheel, the auxiliaries hear nothing.
TEST(RotationCooldown, AuxiliariesActOnlyWhileSlotted) {
  for (bool slotted : {true, false}) {
    SCOPED_TRACE(slotted);
    ContentHarness h;
    std::vector<Id> loadout = {"RT025", "RT024"};
    if (slotted) loadout.insert(loadout.end(), {"RT023", "RT027"});
    battle_with(h, loadout);
    if (!slotted) {
      h.fixture().own("RT023");
      h.fixture().own("RT027");
    }
    h.run({RuleEffect::change_cooldown("RT024", 4)});
    execute(h, "RT025");
    EXPECT_EQ(h.statuses(PLAYER, "status.action.prep_magic").size(), slotted ? 1u : 0u);
    EXPECT_EQ(cooldown_of(h, "RT024"), slotted ? 2 : 4);
  }
}

// On an inverted landing the recovery and the preparation go to the
// opponent; the cooldowns change on the player's table all the same.
TEST(RotationCooldown, AnInvertedLandingKeepsTheTables) {
  ContentHarness h;
  battle_with(h, {"RT028", "RT024"});
  h.run({RuleEffect::execute_triggered("RT028", PLAYER, ENEMY, true)});
  EXPECT_EQ(cooldown_of(h, "RT024"), 2);
  EXPECT_EQ(h.status(PLAYER, "status.action.prep_attack"), nullptr);
  EXPECT_NE(h.status(ENEMY, "status.action.prep_attack"), nullptr);
}

// The tables the actions name, whoever executes them: RT026's cuts and
// RT028's additions go to the player's table, RT025's cut to its executor's.
// An enemy of the harness has no loadout of its own, so its executions are
// read from the definitions against a context of an enemy actor.
TEST(RotationCooldown, TablesAreThoseTheActionsName) {
  DefinitionTable table;
  content::register_rotation_actions(table);
  ActionContext context;
  context.actor_id = ENEMY;
  context.target_id = PLAYER;
  context.actor_stats.set("atk", 100);
  for (const auto& [id, category] : {std::pair{"RT021", "attack"}, {"RT022", "defense"}, {"RT024", "magic"}})
    context.loadout.push_back(Dict{{"id", Id(id)}, {"category", Id(category)}});
  context.cooldowns = Dict{{"RT021", int64_t{3}}, {"RT022", int64_t{3}}};
  struct Case {
    const char* action;
    RuleEffect::Kind kind;
    const char* cooled;
    Id table;  // empty: the player's alone, as reduce_cooldown always is
  };
  const Case cases[] = {
      {"RT025", RuleEffect::Kind::CHANGE_COOLDOWN, "RT021", ENEMY},
      {"RT026", RuleEffect::Kind::REDUCE_COOLDOWN, "RT022", Id()},
      {"RT028", RuleEffect::Kind::CHANGE_COOLDOWN, "RT024", PLAYER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    std::unique_ptr<ContentDefinition> made = table.make(c.action, &fixtures::shipped_texts());
    const auto* action = dynamic_cast<const ActionDefinition*>(made.get());
    ASSERT_NE(action, nullptr);
    std::vector<EffectRef> cooled;
    for (const ActionStepPtr& step : action->steps(context))
      if (step->kind == ActionStep::Kind::EFFECTS)
        for (const EffectRef& effect : step->build_effects(context))
          if (effect->kind == c.kind) cooled.push_back(effect);
    ASSERT_EQ(cooled.size(), 1u);
    EXPECT_EQ(cooled.front()->action_id, Id(c.cooled));
    if (!c.table.empty()) {
      EXPECT_EQ(cooled.front()->actor_id, c.table);
    }
  }
}

}  // namespace
}  // namespace wf::rotation_cooldown_test
