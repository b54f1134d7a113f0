// The player's actions each family file must hold, against the counts their
// descriptions give: qualities, categories, computed costs, auxiliaries and
// hooks. A definition forgotten or a field left at its default is found here
// rather than in play. Beside them, the whole list of the player's actions by
// id, held against the shipped catalog.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>

#include "content/actions/actions.h"
#include "content/actions/rotation_actions.h"
#include "content/actions/wd_actions.h"
#include "content/content_catalog.h"
#include "content/kit/action_row.h"
#include "fixtures/fixture_texts.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/definition_table.h"
#include "platform/files.h"
#include "platform/resource_root.h"

namespace wf::content {
namespace {

using ActionCategory = ActionDefinition::Category;
using ActionQuality = ContentDefinition::Quality;

// Holds what one family of actions adds up to. The census writes one tally by hand for each family
// and builds a second from the definitions the family's add function registers, then compares the
// two as whole values. The rows below set these fields with designated initializers, which must
// follow the declaration order, so reordering the fields breaks the rows.
struct ActionTally {
  // Keyed by the qualities that occur. Map equality compares keys as well as counts, so an
  // expected entry of zero would never match a tally built by counting.
  std::map<ActionQuality, size_t> qualities;
  std::map<ActionCategory, size_t> categories;
  // Actions that carry a cost function, a cost resource or a priced resource; an action with more
  // than one of these still counts once.
  size_t computed_costs = 0;
  size_t react = 0;
  size_t before = 0;
  // Counts entries of the "fixed_block" feature rather than actions, so an action listing the
  // feature twice would add two.
  size_t fixed_block = 0;
  size_t normal_attacks = 0;
  size_t per_round = 0;
  // The defaulted comparison takes in every field, so a field added here is checked at once.
  // PrintTo has to be extended by hand, or a mismatch in the new field would print two tallies
  // that look alike.
  bool operator==(const ActionTally&) const = default;
};

// One row of the census: how to register a family and what must come out of it.
struct ActionFamily {
  const char* name;
  void (*add)(DefinitionTable&);
  // The number of definitions the add function must leave in an empty table. In each row the
  // quality counts and the category counts both sum to it, which is a quick check when editing:
  // for talent, 3+5+3 and 4+2+2+2+1 are both 11.
  size_t stated;
  ActionTally tally;
};

// GoogleTest finds this overload through the namespace of ActionTally and calls it when a
// comparison fails. Qualities and categories appear as the integer values of their enumerators,
// each followed by its count.
void PrintTo(const ActionTally& t, std::ostream* out) {
  *out << "qualities";
  for (const auto& [quality, count] : t.qualities) *out << " " << static_cast<int>(quality) << ":" << count;
  *out << " categories";
  for (const auto& [category, count] : t.categories)
    *out << " " << static_cast<int>(category) << ":" << count;
  *out << " costs " << t.computed_costs << " react " << t.react << " before " << t.before << " fixed block "
       << t.fixed_block << " normal " << t.normal_attacks << " per round " << t.per_round;
}

// Registers each family into a table of its own, makes every definition in it, checks each one
// alone and tallies them. Afterwards the sizes are added up and held against the combined
// registration functions, so a family known to one side only shows as a difference.
TEST(ActionCensus, EachFamilyHoldsItsActions) {
  // A scalar count left out of a row is zero and is still compared: basic names no computed costs,
  // so one action with a cost there fails the test. Likewise a category left out means that no
  // action of the family may have it, as with TRICK in rotation evasion.
  const ActionFamily families[] = {
      {"basic",
       actions_basic::add,
       4,
       {.qualities = {{ActionQuality::R, 4}},
        .categories = {{ActionCategory::ATTACK, 1},
                       {ActionCategory::MAGIC, 1},
                       {ActionCategory::DEFENSE, 1},
                       {ActionCategory::TRICK, 1}},
        .fixed_block = 1,
        .normal_attacks = 1}},
      {"talent",
       actions_talent::add,
       11,
       {.qualities = {{ActionQuality::SR, 3}, {ActionQuality::SSR, 5}, {ActionQuality::UR, 3}},
        .categories = {{ActionCategory::ATTACK, 4},
                       {ActionCategory::MAGIC, 2},
                       {ActionCategory::DEFENSE, 2},
                       {ActionCategory::TRICK, 2},
                       {ActionCategory::AUXILIARY, 1}},
        .computed_costs = 6,
        .react = 1,
        .fixed_block = 1}},
      {"rabbit",
       actions_rabbit::add,
       14,
       {.qualities = {{ActionQuality::R, 9}, {ActionQuality::UR, 5}},
        .categories = {{ActionCategory::ATTACK, 2},
                       {ActionCategory::MAGIC, 1},
                       {ActionCategory::DEFENSE, 2},
                       {ActionCategory::TRICK, 8},
                       {ActionCategory::AUXILIARY, 1}},
        .react = 1,
        .per_round = 1}},
      {"character",
       actions_character::add,
       6,
       {.qualities =
            {{ActionQuality::R, 2}, {ActionQuality::SR, 2}, {ActionQuality::SSR, 1}, {ActionQuality::UR, 1}},
        .categories = {{ActionCategory::ATTACK, 3},
                       {ActionCategory::MAGIC, 1},
                       {ActionCategory::TRICK, 1},
                       {ActionCategory::AUXILIARY, 1}},
        .before = 1}},
      {"rotation idle spins",
       rotation_idle::add,
       9,
       {.qualities = {{ActionQuality::R, 1},
                      {ActionQuality::SR, 3},
                      {ActionQuality::SSR, 2},
                      {ActionQuality::UR, 2},
                      {ActionQuality::UR_PLUS, 1}},
        .categories = {{ActionCategory::ATTACK, 1},
                       {ActionCategory::MAGIC, 2},
                       {ActionCategory::DEFENSE, 2},
                       {ActionCategory::TRICK, 2},
                       {ActionCategory::AUXILIARY, 2}},
        .computed_costs = 2,
        .react = 2}},
      {"rotation sage",
       rotation_sage::add,
       10,
       {.qualities = {{ActionQuality::R, 1},
                      {ActionQuality::SR, 3},
                      {ActionQuality::SSR, 3},
                      {ActionQuality::UR, 2},
                      {ActionQuality::UR_PLUS, 1}},
        .categories = {{ActionCategory::ATTACK, 3},
                       {ActionCategory::MAGIC, 2},
                       {ActionCategory::DEFENSE, 2},
                       {ActionCategory::TRICK, 2},
                       {ActionCategory::AUXILIARY, 1}},
        .computed_costs = 2,
        .before = 1,
        .fixed_block = 1,
        .normal_attacks = 2}},
      {"rotation wounds",
       rotation_wounds::add,
       10,
       {.qualities = {{ActionQuality::R, 1},
                      {ActionQuality::SR, 3},
                      {ActionQuality::SSR, 3},
                      {ActionQuality::UR, 2},
                      {ActionQuality::UR_PLUS, 1}},
        .categories = {{ActionCategory::ATTACK, 2},
                       {ActionCategory::MAGIC, 2},
                       {ActionCategory::DEFENSE, 2},
                       {ActionCategory::TRICK, 2},
                       {ActionCategory::AUXILIARY, 2}},
        .computed_costs = 4,
        .react = 2}},
      {"wd equipment",
       wd_equipment::add,
       12,
       {.qualities = {{ActionQuality::R, 2},
                      {ActionQuality::SR, 3},
                      {ActionQuality::SSR, 3},
                      {ActionQuality::UR, 2},
                      {ActionQuality::UR_PLUS, 2}},
        .categories = {{ActionCategory::ATTACK, 3},
                       {ActionCategory::MAGIC, 2},
                       {ActionCategory::DEFENSE, 2},
                       {ActionCategory::TRICK, 2},
                       {ActionCategory::AUXILIARY, 3}},
        .computed_costs = 1,
        .react = 3}},
      {"wd luck",
       wd_luck::add,
       12,
       {.qualities = {{ActionQuality::R, 2},
                      {ActionQuality::SR, 3},
                      {ActionQuality::SSR, 3},
                      {ActionQuality::UR, 2},
                      {ActionQuality::UR_PLUS, 2}},
        .categories = {{ActionCategory::ATTACK, 3},
                       {ActionCategory::MAGIC, 3},
                       {ActionCategory::DEFENSE, 2},
                       {ActionCategory::TRICK, 1},
                       {ActionCategory::AUXILIARY, 3}},
        .react = 2,
        .before = 1,
        .normal_attacks = 2}},
      {"rotation opening",
       rotation_opening::add,
       10,
       {.qualities = {{ActionQuality::R, 5}, {ActionQuality::UR_PLUS, 5}},
        .categories = {{ActionCategory::ATTACK, 4},
                       {ActionCategory::MAGIC, 3},
                       {ActionCategory::DEFENSE, 1},
                       {ActionCategory::TRICK, 1},
                       {ActionCategory::AUXILIARY, 1}},
        .computed_costs = 4,
        .react = 2}},
      {"rotation evasion",
       rotation_evasion::add,
       9,
       {.qualities = {{ActionQuality::R, 1},
                      {ActionQuality::SR, 3},
                      {ActionQuality::SSR, 3},
                      {ActionQuality::UR, 1},
                      {ActionQuality::UR_PLUS, 1}},
        .categories = {{ActionCategory::ATTACK, 2},
                       {ActionCategory::MAGIC, 2},
                       {ActionCategory::DEFENSE, 2},
                       {ActionCategory::AUXILIARY, 3}},
        .react = 4,
        .fixed_block = 1}},
      {"rotation cooldown",
       rotation_cooldown::add,
       9,
       {.qualities = {{ActionQuality::R, 1},
                      {ActionQuality::SR, 3},
                      {ActionQuality::SSR, 3},
                      {ActionQuality::UR, 1},
                      {ActionQuality::UR_PLUS, 1}},
        .categories = {{ActionCategory::ATTACK, 2},
                       {ActionCategory::MAGIC, 1},
                       {ActionCategory::DEFENSE, 1},
                       {ActionCategory::TRICK, 3},
                       {ActionCategory::AUXILIARY, 2}},
        .react = 2,
        .fixed_block = 1}},
      {"wd travel",
       wd_travel::add,
       12,
       {.qualities = {{ActionQuality::R, 2},
                      {ActionQuality::SR, 3},
                      {ActionQuality::SSR, 3},
                      {ActionQuality::UR, 2},
                      {ActionQuality::UR_PLUS, 2}},
        .categories = {{ActionCategory::ATTACK, 4},
                       {ActionCategory::MAGIC, 1},
                       {ActionCategory::DEFENSE, 2},
                       {ActionCategory::TRICK, 3},
                       {ActionCategory::AUXILIARY, 2}},
        .computed_costs = 1,
        .react = 2,
        .normal_attacks = 1}},
      {"wd gold",
       wd_gold::add,
       12,
       {.qualities = {{ActionQuality::R, 2},
                      {ActionQuality::SR, 3},
                      {ActionQuality::SSR, 3},
                      {ActionQuality::UR, 2},
                      {ActionQuality::UR_PLUS, 2}},
        .categories = {{ActionCategory::ATTACK, 4},
                       {ActionCategory::MAGIC, 2},
                       {ActionCategory::DEFENSE, 2},
                       {ActionCategory::TRICK, 1},
                       {ActionCategory::AUXILIARY, 3}},
        .computed_costs = 6,
        .react = 2,
        .before = 1}},
  };
  size_t total = 0;
  for (const ActionFamily& family : families) {
    // Adds the family's name to each failure inside this iteration; the messages below name only
    // the action.
    SCOPED_TRACE(family.name);
    // A fresh table for each family, so that its size and names belong to this family alone.
    DefinitionTable table;
    family.add(table);
    EXPECT_EQ(table.size(), family.stated);
    ActionTally found;
    for (const std::string& name : table.names()) {
      std::unique_ptr<ContentDefinition> made = table.make(name, &fixtures::shipped_texts());
      // The checks below read row(), so a definition of another class cannot be counted. The
      // pointer is borrowed from made and is valid only within this iteration.
      const auto* action = dynamic_cast<const RowAction*>(made.get());
      // A null pointer would be dereferenced on the next line, hence an assertion that ends the
      // whole test: the remaining families and the totals are then not checked. The other checks
      // in this loop report and go on.
      ASSERT_NE(action, nullptr) << name;
      // validate() returns its complaints as strings, and comparing with an empty vector makes a
      // failure print them.
      EXPECT_EQ(action->validate(), std::vector<std::string>{}) << name;
      EXPECT_TRUE(file_exists(resource_path(action->icon_path))) << name << ": " << action->icon_path;
      // Whoever listens while slotted listens for something; an auxiliary
      // may instead stand by its terms alone.
      const bool listens = !action->listened_facts.empty() || !action->listened_phases.empty();
      // Terms of its own or derived values are enough for an auxiliary that listens to nothing.
      const bool stands = !action->row().terms.empty() || !action->row().derived.empty();
      if (action->listens_while_slotted) {
        EXPECT_TRUE(listens) << name;
      }
      if (action->category == ActionCategory::AUXILIARY) {
        EXPECT_TRUE(listens || stands) << name;
      }
      // Indexing creates the key at zero on first sight, so the map ends up with exactly the
      // qualities met in this family.
      ++found.qualities[action->quality];
      ++found.categories[action->category];
      // The three conditions are joined into one bool before the addition, which keeps the step at
      // zero or one for each action.
      found.computed_costs += action->row().costs != nullptr || !action->row().cost.resource.empty() ||
                              !action->row().priced.resource.empty();
      found.react += action->overrides_react();
      found.before += action->overrides_before();
      for (Id feature : action->action_features) found.fixed_block += feature == Id("fixed_block");
      found.normal_attacks += action->normal_attack;
      found.per_round += action->cooldown_per_round;
    }
    // Compared once the whole family is counted; a failure prints both tallies in full, found
    // first and expected second.
    EXPECT_EQ(found, family.tally);
    // Adds the size found, not the stated one, so a wrong stated count does not also upset the
    // comparison of totals below.
    total += table.size();
  }
  // One table takes all three registrations. Only the number of definitions is compared with the
  // families' sum, not their names.
  DefinitionTable all;
  register_actions(all);
  register_wd_actions(all);
  register_rotation_actions(all);
  EXPECT_EQ(all.size(), total);
  // Pins the sum itself. Without it, dropping a family from both the rows above and the
  // registration would leave the two sizes equal and go unnoticed.
  EXPECT_EQ(total, 140u);
}

// Every player action of the game: the basic and talent actions and the four
// series by their numbers, and the actions of characters, events, the road and
// a scroll by name. Characters, scrolls, events, items, saves and replays name
// no player action outside this list.
struct ActionSeries {
  const char* prefix;
  // Both ends are included: 0 to 14 gives fifteen ids.
  int first, last;
  // The least number of digits, filled with leading zeros: 7 becomes "A07" with two and "CB007"
  // with three.
  int digits;
};
// The ranges have no gaps and give 15+52+57+48+22 = 194 ids. Taking a number out of the middle of
// a series means splitting its entry in two, and the expected size in the test below changes with
// it.
constexpr ActionSeries PLAYER_SERIES[] = {
    {"A", 0, 14, 2}, {"CB", 1, 52, 3}, {"RT", 1, 57, 3}, {"WD", 1, 48, 3}, {"SP", 1, 22, 3},
};
// Twenty ids that follow no numbering, matched letter for letter against the catalog.
const char* const NAMED_PLAYER_ACTIONS[] = {
    "action.alice_bite",        "action.cookie_scepter",
    "action.heart_pistol",      "action.life_or_death",
    "action.mana_shield",       "action.mirror_self",
    "action.queen_verdict",     "action.rabbit_bite",
    "action.rabbit_flee",       "action.rabbit_frenzy",
    "action.rabbit_snicker",    "action.rabbit_tremble",
    "action.rabbit_trip",       "action.red_rose",
    "action.roadside.gale_cut", "action.roadside.polar_shards",
    "action.roadside.regicide", "action.soul_impact",
    "action.white_glove",       "action.white_rose",
};

// Taking the array by reference lets the compiler deduce its length, so a series added to the
// table is covered without a count to maintain.
template <size_t N>
std::set<std::string> ids_of(const ActionSeries (&table)[N]) {
  // A set drops repeats silently; the caller's size check is what reveals overlapping ranges.
  std::set<std::string> ids;
  for (const ActionSeries& series : table)
    for (int number = series.first; number <= series.last; ++number) {
      // Room for fifteen characters and the terminator. snprintf cuts a longer id short without an
      // error here, so a long prefix would need a larger buffer.
      char id[16];
      // The star takes its width from the argument before the number, so series.digits has to come
      // first.
      std::snprintf(id, sizeof id, "%s%0*d", series.prefix, series.digits, number);
      ids.insert(id);
    }
  return ids;
}

// Checks both directions: each listed id must be an action in the loaded catalog, and each catalog
// action outside the enemy prefix must be listed. A new player action therefore needs an entry in
// the lists above as well as in the catalog.
TEST(ActionCensus, TheCatalogHoldsEveryPlayerActionAndNoOther) {
  std::set<std::string> expected = ids_of(PLAYER_SERIES);
  expected.insert(std::begin(NAMED_PLAYER_ACTIONS), std::end(NAMED_PLAYER_ACTIONS));
  // 194 numbered ids and 20 named ones. A name entered twice or one that repeats a numbered id
  // would shrink the set and stop the test here, before the catalog is read.
  ASSERT_EQ(expected.size(), 214u);

  DefinitionTable table;
  register_content(table);
  ContentRegistry registry;
  // Loading reports its problems as strings. Going on after any of them would bury the cause under
  // a failure for each id that did not load.
  ASSERT_EQ(registry.load_manifest("content/catalog.json", table), std::vector<std::string>{});
  for (const std::string& id : expected) {
    const auto* action = registry.find_as<ActionDefinition>(Id(id));
    // Reports and moves on, so a single run names all the missing ids; the continue also keeps the
    // null pointer from the check below.
    if (action == nullptr) {
      ADD_FAILURE() << id << " is missing from the catalog";
      continue;
    }
    EXPECT_FALSE(action->display_name.empty()) << id;
  }
  // Enemy actions aside, every action of the catalog is one of the list.
  for (Id id : registry.ids())
    if (registry.find_as<ActionDefinition>(id) != nullptr && !id.str().starts_with("enemy_action.")) {
      EXPECT_TRUE(expected.contains(id.str())) << id.str() << " is no player action of the list";
    }
}

}  // namespace
}  // namespace wf::content
