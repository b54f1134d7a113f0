// The enemies and enemy actions each family file must hold, against the
// counts their descriptions give: a definition forgotten, a passive that is
// not auxiliary or a hook left out is found here rather than in play. The
// definitions that wait for content of other families are listed by id.
#include <gtest/gtest.h>

#include <set>

#include "content/content_catalog.h"
#include "content/enemies/enemies.h"
#include "content/enemy_actions/enemy_actions.h"
#include "content/kit/action_row.h"
#include "content/kit/enemy_row.h"
#include "fixtures/fixture_texts.h"
#include "model/definitions/content_registry.h"
#include "platform/contains.h"
#include "platform/files.h"
#include "platform/resource_root.h"

namespace wf::content {
namespace {

using ActionCategory = ActionDefinition::Category;  // apart from the kit's status categories

// Serves twice: each table row holds the expected numbers of a family, and the test's `found`
// gathers the actual ones in the same shape. Both are filled by position, so a field put in the
// middle must be added at the same place in the rows and in `found`.
struct ActionCensus {
  const char* family;
  void (*add)(DefinitionTable&);
  size_t stated;  // the family's count
  // Ids counted in `stated` but not yet registered. Once such an action is added to its family,
  // its id must leave this list, or both the size check and the absence check fail.
  std::vector<Id> waiting;
  // This and the next three tallies overlap, since one action can count in several: the "passives"
  // row has 14 actions but 10 + 6 + 3 = 19 marks. They need not add up to `stated`.
  size_t passives;
  size_t variants;
  size_t react;
  size_t before;
};

TEST(EnemyActionCensus, EachFamilyHoldsItsActionsAndHooks) {
  const ActionCensus families[] = {
      {"attacks", enemy_actions_attacks::add, 14, {}, 0, 0, 2, 0},
      {"passives", enemy_actions_passives::add, 14, {}, 10, 0, 6, 3},
      {"common", enemy_actions_common::add, 14, {}, 4, 7, 2, 1},
      {"growth", enemy_actions_growth::add, 7, {}, 7, 0, 7, 0},
      {"variants", enemy_actions_variants::add, 12, {}, 3, 12, 3, 0},
      {"journey", enemy_actions_journey::add, 9, {}, 4, 0, 3, 0},
      {"elite", enemy_actions_elite::add, 10, {}, 3, 0, 3, 0},
      {"dragons", enemy_actions_dragons::add, 5, {}, 2, 0, 3, 0},
      {"hunter", enemy_actions_hunter::add, 3, {}, 1, 0, 1, 1},
      {"spade", enemy_actions_spade::add, 12, {}, 7, 0, 3, 3},
      {"death", enemy_actions_death::add, 16, {}, 8, 0, 0, 0},
      {"avatars", enemy_actions_avatars::add, 12, {}, 6, 0, 1, 0},
      {"mechanisms", enemy_actions_mechanisms::add, 28, {}, 17, 1, 2, 1},
      {"region bosses", enemy_actions_region_bosses::add, 8, {}, 2, 0, 4, 1},
      {"witch", enemy_actions_witch::add, 14, {}, 9, 0, 3, 1},
      {"silver", enemy_actions_silver::add, 16, {}, 7, 1, 10, 3},
  };
  size_t total = 0;
  for (const ActionCensus& family : families) {
    SCOPED_TRACE(family.family);
    // A fresh table for each family, so its size counts that family alone.
    DefinitionTable table;
    family.add(table);
    EXPECT_EQ(table.size() + family.waiting.size(), family.stated);
    // Only the last four numbers of `found` are compared below; they start at zero and grow by one
    // per matching action.
    ActionCensus found{family.family, family.add, table.size(), {}, 0, 0, 0, 0};
    for (const std::string& name : table.names()) {
      // `made` owns the definition and `action` only borrows it, so nothing taken from `action`
      // may be kept beyond this pass of the loop.
      std::unique_ptr<ContentDefinition> made = table.make(name, &fixtures::shipped_texts());
      const auto* action = dynamic_cast<const RowAction*>(made.get());
      // Fatal, because the lines below dereference the pointer; a definition that is not a
      // RowAction ends the whole test here, later families included.
      ASSERT_NE(action, nullptr) << name;
      // Compared with an empty list rather than tested for emptiness, so that a failure prints the
      // problems found.
      EXPECT_EQ(action->validate(), std::vector<std::string>{}) << name;
      EXPECT_EQ(action->id, Id(name));
      EXPECT_TRUE(name.starts_with("enemy_action.")) << name;
      EXPECT_EQ(action->quality, ContentDefinition::Quality::R) << name;
      EXPECT_TRUE(file_exists(resource_path(action->icon_path))) << name << ": " << action->icon_path;
      found.passives += action->category == ActionCategory::AUXILIARY;
      found.variants += !action->row().base.empty();
      found.react += action->overrides_react();
      found.before += action->overrides_before();
    }
    for (Id id : family.waiting) EXPECT_FALSE(table.contains(id.str())) << id.str();
    EXPECT_EQ(found.passives, family.passives);
    EXPECT_EQ(found.variants, family.variants);
    EXPECT_EQ(found.react, family.react);
    EXPECT_EQ(found.before, family.before);
    total += table.size();
  }
  // The joint registration must hold as many actions as the families listed above together. A
  // family with actions that is registered there but not listed here makes this table the larger
  // one.
  DefinitionTable all;
  register_enemy_actions(all);
  EXPECT_EQ(all.size(), total);
  // Catches a family dropped from both places, which the comparison of sizes alone would let
  // through. The number counts registered actions, so ids in `waiting` are not part of it.
  EXPECT_EQ(total, 194u);
}

struct EnemyCensus {
  const char* family;
  void (*add)(DefinitionTable&);
  size_t stated;
  std::vector<Id> waiting;  // on actions, items or statuses of other families
  // Expected number of enemies per rank, indexed by the rank's enum value. The columns add up to
  // the registered enemies: for "journey", 9 + 13 + 3 + 0 = 25.
  size_t ranks[EnemyDefinition::RANK_COUNT];
  // Defaults to empty, as does the next list, so a row such as "courtyard" may end after its
  // ranks.
  std::vector<Id> choosing{};  // those that choose their actions, or set up their battle, by a hook of their own
  std::vector<Id> reacting{};  // those whose own hooks react to facts or answer phases
};

TEST(EnemyCensus, EachFamilyHoldsItsEnemies) {
  const EnemyCensus families[] = {
      {"journey",
       enemies_journey::add,
       25,
       {},
       {9, 13, 3, 0},
       {"enemy.roadside.frozen_captain"}},
      {"regions",
       enemies_regions::add,
       16,
       {},
       {5, 5, 4, 2},
       {"enemy.bannerless_knight", "enemy.roadside.mutant_hatchling"}},
      {"courtyard", enemies_courtyard::add, 11, {}, {1, 0, 10, 0}},
      {"bell floors", enemies_bell_floors::add, 11, {}, {0, 0, 11, 0}},
      {"spade", enemies_spade::add, 1, {}, {0, 0, 0, 1}, {"enemy.spade_knight"}, {"enemy.spade_knight"}},
      {"death",
       enemies_death::add,
       4,
       {},
       {0, 0, 0, 4},
       {"enemy.death_shears", "enemy.death_lantern"},
       {"enemy.death", "enemy.death_shears", "enemy.death_hourglass", "enemy.death_lantern"}},
      {"mechanisms",
       enemies_mechanisms::add,
       16,
       {},
       {0, 1, 15, 0},
       {"enemy.greedy_grave", "enemy.candle_keeper", "enemy.panis", "enemy.discord", "enemy.banshee",
        "enemy.clock_eater", "enemy.sword_devourer", "enemy.miser_dragon", "enemy.profanation"},
       {"enemy.banshee", "enemy.candle_keeper", "enemy.clock_eater", "enemy.corpse_stitcher", "enemy.curse_eater",
        "enemy.glass_saint", "enemy.greedy_grave", "enemy.life_borrower", "enemy.miser_dragon", "enemy.panis",
        "enemy.sword_devourer", "enemy.three_faced_idol", "enemy.treasure_sprite"}},
      {"region bosses",
       enemies_region_bosses::add,
       3,
       {},
       {0, 0, 0, 3},
       {"enemy.wolf_chieftain", "enemy.bridge_centurion", "enemy.abyss_lord"},
       {}},
      {"boss lives", enemies_boss_lives::add, 1, {}, {0, 0, 0, 1}, {"enemy.white_night_witch"}, {"enemy.white_night_witch"}},
      {"boss forms", enemies_boss_forms::add, 1, {}, {0, 0, 0, 1}, {"enemy.mist_entity"}, {}},
  };
  size_t total = 0;
  for (const EnemyCensus& family : families) {
    SCOPED_TRACE(family.family);
    DefinitionTable table;
    family.add(table);
    EXPECT_EQ(table.size() + family.waiting.size(), family.stated);
    size_t ranks[EnemyDefinition::RANK_COUNT] = {};
    for (const std::string& name : table.names()) {
      std::unique_ptr<ContentDefinition> made = table.make(name, &fixtures::shipped_texts());
      const auto* enemy = dynamic_cast<const RowEnemy*>(made.get());
      ASSERT_NE(enemy, nullptr) << name;
      EXPECT_EQ(enemy->validate(), std::vector<std::string>{}) << name;
      EXPECT_EQ(enemy->id, Id(name));
      // Holds both ways: a listed enemy must have a hook of its own, and an unlisted one must keep
      // the defaults. Adding or removing such a hook means changing the list too.
      EXPECT_EQ(enemy->default_hooks(), !contains(family.choosing, enemy->id)) << name;
      // Either override is enough to belong in `reacting`. This is separate from the check above:
      // "enemy.death" is listed here but not in `choosing`, so it must react and still have
      // default hooks.
      EXPECT_EQ(enemy->overrides_react() || enemy->overrides_before(), contains(family.reacting, enemy->id))
          << name;
      EXPECT_TRUE(file_exists(resource_path(enemy->illustration))) << name << ": " << enemy->illustration;
      // The rank serves as an index, so it must lie below RANK_COUNT.
      ++ranks[static_cast<size_t>(enemy->rank)];
    }
    for (Id id : family.waiting) EXPECT_FALSE(table.contains(id.str())) << id.str();
    for (int rank = 0; rank < EnemyDefinition::RANK_COUNT; ++rank)
      EXPECT_EQ(ranks[rank], family.ranks[rank]) << EnemyDefinition::RANK_NAMES[static_cast<size_t>(rank)];
    total += table.size();
  }
  DefinitionTable all;
  register_enemies(all);
  EXPECT_EQ(all.size(), total);
  EXPECT_EQ(total, 89u);
}

// Names are two to four characters (an enemy's up to six, as "污染者帕尼斯")
// and no two definitions of these families, or a status, share one.
TEST(EnemyCensus, NamesAreShortAndOwn) {
  DefinitionTable table;
  register_content(table);
  ContentRegistry registry;
  // Fatal, since names checked over a partly loaded registry would prove little.
  ASSERT_EQ(registry.load_manifest("content/catalog.json", table), std::vector<std::string>{});
  std::set<std::string> seen;
  for (Id id : registry.ids()) {
    const std::string& name = registry.find(id)->display_name;
    // Without a dot, "enemy" matches both enemies and "enemy_action." ids, so an enemy, an action
    // and a status all compete for the same names.
    const bool ours = id.str().starts_with("enemy") || id.str().starts_with("status.");
    if (!ours) continue;
    // insert() reports false for a name already present, so the message shows the later of the two
    // ids in the registry's order.
    EXPECT_TRUE(seen.insert(name).second) << id.str() << ": " << name;
    // Statuses take part in the uniqueness check only; their length is free here.
    if (id.str().starts_with("enemy")) {
      const size_t characters = name.size() / 3;  // the names are CJK, three bytes each
      // The remainder shows up a stray single-byte character: one CJK character and one ASCII
      // letter make 4 bytes, which leaves 1. Six CJK characters make 18 bytes and just pass.
      EXPECT_TRUE(name.size() % 3 == 0 && characters >= 2 && characters <= 6) << id.str() << ": " << name;
    }
  }
}

}  // namespace
}  // namespace wf::content
