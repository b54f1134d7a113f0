/*
 * Builds snapshots of what an actor owns, wears and can use, and pins the counts, levels and
 * equipment sums they answer with. Content is registered in a fixture, owned as instances and
 * turned into an input for BuildSnapshot::make. Tags of owned talents give the base counts, and
 * contributions from lists or hooks are then added on top. Given an earlier snapshot, make may
 * take over what did not move, so those tests build the same input afresh and demand an equal
 * result. The small talents at the top are probes whose answers reveal what a hook was shown and
 * whether it was asked.
 */
#include "model/records/build_snapshot.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/content_fixture.h"
#include "model/contexts/content_context.h"
#include "support/check_message.h"
#include "support/round_trip.h"

namespace wf {
namespace {

using fixtures::ContentFixture;
using Quality = ContentDefinition::Quality;
using Location = ContentInstance::Location;

// A talent whose contribution hook is the test's.
struct HookedTalent : ContentDefinition {
  // Fixes the kind as a talent, so a probe below has to supply only its id, its name and its hook.
  HookedTalent(Id talent, std::string name) {
    id = talent;
    display_name = std::move(name);
    kind = Kind::TALENT;
  }
};

// Remembers what its contribution hook saw, and contributes by its progress.
struct Observer : HookedTalent {
  Observer() : HookedTalent("T_observer", "观察") {}
  std::vector<TagContribution> tag_contributions(const ContentContext& context) const override {
    // Copied rather than kept as a pointer, because the test looks at the counts after make has
    // returned.
    seen_counts = *context.tag_counts;
    seen_loadout = context.build->loadout.size();
    // Asking for the whole progress marks the instance as read with a plain true, whereas
    // progress_at, used by the next probes, notes the single key that was asked for.
    const Value* bonus = context.progress().find("bonus");
    return {TagContribution("echo", bonus ? bonus->as_int() : 0)};
  }
  mutable CountMap seen_counts;
  // Starts at 99 so that the 0 expected later proves the hook ran and saw an empty loadout. Both
  // members are mutable because the hook is const.
  mutable size_t seen_loadout = 99;
};

// Contributes by each part of the build so far a hook may read.
struct Watcher : HookedTalent {
  Watcher() : HookedTalent("T_watcher", "守望") {}
  std::vector<TagContribution> tag_contributions(const ContentContext& context) const override {
    // Each part lands in its own decimal place, so the sum shows what the hook saw: guard tags in
    // the thousands, an owned E1 as 100, a buff as 10 and the bonus in the units. One guard tag
    // and a bonus of 2 give 1002.
    int64_t amount = context.tag_counts->get("guard") * 1000;
    if (const Value* bonus = context.progress_at("bonus")) amount += bonus->as_int();
    if (context.build->has_status("buff")) amount += 10;
    if (context.build->has("E1")) amount += 100;
    return {TagContribution("echo", amount)};
  }
};

// Gives nothing and reads no progress but while a buff is on, counting its asks.
struct Sleeper : HookedTalent {
  Sleeper() : HookedTalent("T_sleeper", "沉睡") {}
  std::vector<TagContribution> tag_contributions(const ContentContext& context) const override {
    // Counted before the early return, so that a hook asked in vain can be told from one that was
    // not asked.
    ++asked;
    if (!context.build->has_status("buff")) return {};
    return {TagContribution("calm", 1)};
  }
  mutable int asked = 0;
};

// Reads its progress, and gives nothing while it is not awake.
struct Dreamer : HookedTalent {
  Dreamer() : HookedTalent("T_dreamer", "梦者") {}
  std::vector<TagContribution> tag_contributions(const ContentContext& context) const override {
    // The lookup is noted as a read even when the key is absent. Without that note a later write
    // of the key could go unnoticed, since the hook gave nothing before.
    if (context.progress_at("awake") == nullptr) return {};
    return {TagContribution("dream", 1)};
  }
};

TEST(BuildSnapshot, CountsOnlyTheActorsOwnedTalentsTags) {
  ContentFixture content;
  content.talent({.id = "T1", .quality = Quality::SR, .tags = {"artifact", "critical"}})
      .talent({.id = "T2",
               .quality = Quality::UR,
               .tags = {"guard", "guard"},
               .removal_policy = ContentDefinition::RemovalPolicy::COMBINATION_ONLY})
      .talent({.id = "T3", .tags = {"travel"}})
      .item("E1", ItemCategory::WEAPON);
  content.own("T1");
  content.own("T2");
  // Neither of these two T3 instances may count for the player, one being dormant and the other
  // the enemy's.
  content.own("T3", "player", Location::DORMANT);
  content.own("T3", "enemy");
  content.own("E1");
  auto build = content.build();

  // An item counts among the ids but adds nothing to the tags or to the quality counts.
  EXPECT_EQ(build->id_counts, (CountMap{{"T1", 1}, {"T2", 1}, {"E1", 1}}));
  // T2 lists guard twice and counts twice, so tag counts go by entries and not by talents.
  EXPECT_EQ(build->tag_counts, (CountMap{{"artifact", 1}, {"critical", 1}, {"guard", 2}}));
  EXPECT_EQ(build->base_tag_counts(), build->tag_counts);
  EXPECT_EQ(build->tag_quality_count("artifact", Quality::SR), 1);
  EXPECT_EQ(build->tag_quality_count("critical", Quality::SR), 1);
  EXPECT_EQ(build->tag_quality_count("guard", Quality::UR), 2);
  EXPECT_EQ(build->tag_quality_count("guard", Quality::SR), 0);
  EXPECT_EQ(build->tag_quality_count("travel", Quality::R), 0);  // dormant and enemy-owned
  EXPECT_EQ(build->quality_counts[static_cast<size_t>(Quality::SR)], 1);
  EXPECT_EQ(build->quality_counts[static_cast<size_t>(Quality::UR)], 1);
  // The list holds instance uids and not definition ids. T2 is missing because its policy allows
  // removal by combination only.
  EXPECT_EQ(build->removable_talents.get(), std::vector<std::string>{"i00000001"});
  EXPECT_TRUE(build->has("E1"));
  EXPECT_FALSE(build->has("T3"));
}

TEST(BuildSnapshot, ContributionsResolveOnTopOfTheBaseCounts) {
  // The formula receives its inputs as pairs of tag and count. Here 3 travel + 2 magic + 0 evasion
  // + 0.9 = 5.9, which must come out as 5, where rounding would give 6.
  auto triple = [](const std::vector<std::pair<Id, int64_t>>& counts) {
    double total = 0;
    for (const auto& [tag, count] : counts) total += count;
    return total + 0.9;  // truncated toward zero
  };
  ContentFixture content;
  content.talent({.id = "T1", .tags = {"travel"}})
      .talent({.id = "T2", .tags = {"magic"}})
      .talent({.id = "T3",
               .quality = Quality::SSR,
               .tags = {"guard"},
               .contributions = {
                   TagContribution("lost", -1), TagContribution("guard", 4),
                   TagContribution::conversion("critical", {"travel", "magic", "evasion"}, triple)}});
  for (int i = 0; i < 3; ++i) content.own("T1");
  for (int i = 0; i < 2; ++i) content.own("T2");
  content.own("T3");
  auto build = content.build();

  // There is no base count for this tag, so 0 - 1 is kept as -1.
  EXPECT_EQ(build->tag_counts.get("lost"), -1);  // nothing clamps
  EXPECT_EQ(build->tag_counts.get("critical"), 5);
  // One from T3's own tag plus the 4 it contributes.
  EXPECT_EQ(build->tag_counts.get("guard"), 5);
  ASSERT_TRUE(build->tag_counts.contains("evasion"));  // resolved as an input, 0 included
  EXPECT_EQ(build->tag_counts.get("evasion"), 0);
  // The base counts stay as they were before contributions, with no lost, critical or evasion
  // entry and guard still at 1.
  EXPECT_EQ(build->base_tag_counts(), (CountMap{{"travel", 3}, {"magic", 2}, {"guard", 1}}));
  EXPECT_EQ(build->tag_quality_count("guard", Quality::SSR), 1);  // contributions do not count
}

// Counts that content lets grow (one more per evasion, per stack) stay at the
// largest count instead of wrapping round to a negative one.
TEST(BuildSnapshot, ContributedCountsSaturate) {
  constexpr int64_t MOST = std::numeric_limits<int64_t>::max();
  // Far beyond any 64-bit integer. Converting such a double directly would be undefined, so it has
  // to be limited first.
  auto most = [](const std::vector<std::pair<Id, int64_t>>&) { return 1e300; };
  ContentFixture content;
  content.talent(
      {.id = "T1",
       .tags = {"evasion"},
       .contributions = {TagContribution("evasion", MOST), TagContribution("evasion", MOST),
                         TagContribution("lost", -MOST), TagContribution("lost", -MOST),
                         TagContribution::conversion("critical", {}, most), TagContribution("critical", 1)}});
  content.own("T1");
  auto build = content.build();
  // The sum would be 1 + 2 x MOST, and signed overflow is undefined in C++, so the limit must be
  // checked before adding and not after.
  EXPECT_EQ(build->tag_counts.get("evasion"), MOST);
  // The limit downwards is the true minimum, one below -MOST, because two additions of -MOST go
  // past it.
  EXPECT_EQ(build->tag_counts.get("lost"), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(build->tag_counts.get("critical"), MOST);
}

TEST(BuildSnapshot, ContributionHooksSeeTheBuildSoFarAndRecordProgressReads) {
  ContentFixture content;
  content.talent({.id = "T1", .tags = {"echo"}});
  content.add(std::make_unique<Observer>());
  content.own("T1");
  content.own("T_observer").edit_progress().set("bonus", 2);
  BuildSnapshot::Input input = content.input();
  input.loadout = {{.id = "A1", .category = "attack"}};
  Dict reads;
  auto build = BuildSnapshot::make(input, content.registry(), &reads);

  const auto* observer = content.registry().find_as<Observer>("T_observer");
  // Only the tag of T1 is visible. The observer's own contribution of 2 is not yet in the counts
  // it sees.
  EXPECT_EQ(observer->seen_counts, (CountMap{{"echo", 1}}));
  // The loadout is filled in the finished snapshot but still empty while hooks run, so a
  // contribution cannot depend on it.
  EXPECT_EQ(observer->seen_loadout, 0u);
  // One base tag plus the bonus of 2 that the hook read from its progress.
  EXPECT_EQ(build->tag_counts.get("echo"), 3);
  EXPECT_EQ(build->loadout.size(), 1u);
  // Only the observer is listed: T1 has no hook that reads progress. The true stands for the
  // progress as a whole.
  EXPECT_EQ(Value(reads), Value(Dict{{"i00000002", true}}));
}

// Gives by its own instance alone, reading no progress: nothing but on an even uid.
struct Picky : HookedTalent {
  Picky() : HookedTalent("T_picky", "挑剔") {}
  std::vector<TagContribution> tag_contributions(const ContentContext& context) const override {
    // The last digit of the uid decides, so two instances of one definition give different
    // answers: i00000001 nothing, i00000002 one tag.
    if ((context.source_uid.back() - '0') % 2 != 0) return {};
    return {TagContribution("picky", 1)};
  }
};

// A source found silent last time is silent again only as that very
// instance: another of the same definition in its place is asked.
TEST(BuildSnapshot, ASilentSourceIsToldByItsInstance) {
  ContentFixture content;
  content.add(std::make_unique<Picky>());
  content.own("T_picky");  // i00000001, silent
  content.own("T_picky");  // i00000002, gives
  Dict reads;
  const auto last = BuildSnapshot::make(content.input(), content.registry(), &reads);
  ASSERT_EQ(last->tag_counts.get("picky"), 1);
  BuildSnapshot::Input input = content.input();
  // The giving instance moves into the place the silent one held. Matching by position or by
  // definition would take it for silent and give 0 instead of 1.
  input.active_sources.erase(input.active_sources.begin());
  // The last argument is the snapshot to take over from; the call below leaves it out and so
  // builds everything anew.
  const auto taken = BuildSnapshot::make(input, content.registry(), &reads, nullptr, last.get());
  const auto fresh = BuildSnapshot::make(input, content.registry(), &reads);
  EXPECT_EQ(taken->tag_counts.get("picky"), 1);
  EXPECT_TRUE(taken->same_as(*fresh));
}

// A snapshot made from the last one equals one made anew, whatever moved
// between them: what the talents give, the equipment, what the hooks see.
// A hook that gave nothing and read no progress is asked again only when
// the build it sees moved.
TEST(BuildSnapshot, TakesOverFromTheLastWhatDidNotMove) {
  using Input = BuildSnapshot::Input;
  // The guard, the lost, the watcher, the armour, the sleeper, the dreamer.
  using Owned = std::vector<ContentInstance*>;
  struct Case {
    std::string moved;
    // Changes the content itself, before the input is taken from it.
    std::function<void(ContentFixture&, const Owned&)> move;
    std::function<void(Input&)> edit;  // of the input then taken
    std::vector<int64_t> counts;       // echo, lost, calm, dream
    bool asked;                        // the sleeper again
  };
  auto no_move = [](ContentFixture&, const Owned&) {};
  // The first count is Watcher's sum, starting from one guard tag and a bonus of 2. A buff adds 10
  // for 1012, owning E1 adds 100 for 1102, and a second guard gives 2002. Turning the guard talent
  // into T_lost leaves just the 2 and doubles lost. Enhancing or wearing E2 leaves ids, tags and
  // statuses alone, so the sleeper is not asked again, but giving E2 away removes an owned id and
  // it is.
  const std::vector<Case> cases = {
      {"nothing", no_move, nullptr, {1002, 1, 0, 0}, false},
      {"its progress",
       [](ContentFixture&, const Owned& owned) { owned[2]->edit_progress().set("bonus", 5); },
       nullptr,
       {1005, 1, 0, 0},
       false},
      {"a status category",
       no_move,
       [](Input& input) { input.status_categories = {"buff"}; },
       {1012, 1, 1, 0},
       true},
      {"an owned id",
       [](ContentFixture& content, const Owned&) { content.own("E1"); },
       nullptr,
       {1102, 1, 0, 0},
       true},
      {"a talent's tags",
       [](ContentFixture& content, const Owned&) { content.own("T_guard"); },
       nullptr,
       {2002, 1, 0, 0},
       true},
      {"a talent's definition",
       [](ContentFixture&, const Owned& owned) { owned[0]->definition_id = "T_lost"; },
       nullptr,
       {2, 2, 0, 0},
       true},
      {"a source before it leaves",
       no_move,
       [](Input& input) { input.active_sources.erase(input.active_sources.begin() + 1); },
       {1002, 0, 0, 0},
       false},
      {"an item's enhancement",
       [](ContentFixture&, const Owned& owned) { owned[3]->enhancement = 2; },
       nullptr,
       {1002, 1, 0, 0},
       false},
      {"an item put on",
       [](ContentFixture&, const Owned& owned) { owned[3]->equipped = true; },
       nullptr,
       {1002, 1, 0, 0},
       false},
      {"an item given away",
       [](ContentFixture&, const Owned& owned) { owned[3]->owner_id = "enemy"; },
       nullptr,
       {1002, 1, 0, 0},
       true},
      {"a quiet reader's progress",
       [](ContentFixture&, const Owned& owned) { owned[5]->edit_progress().set("awake", true); },
       nullptr,
       {1002, 1, 0, 1},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moved);
    // New content for each case, because the moves change instances in place and the sleeper keeps
    // a running count.
    ContentFixture content;
    content.talent({.id = "T_guard", .tags = {"guard"}})
        .talent({.id = "T_lost", .contributions = {TagContribution("lost", 1)}})
        .item("E1", ItemCategory::WEAPON)
        .item("E2", ItemCategory::ARMOR);
    content.add(std::make_unique<Watcher>())
        .add(std::make_unique<Sleeper>())
        .add(std::make_unique<Dreamer>());
    // A braced list is evaluated from left to right, so the uids follow this order: the watcher at
    // index 2 is i00000003 and the dreamer at index 5 is i00000006, as the expected reads say. The
    // cases use the same indexes, so a new source belongs at the end. The pointers also rely on
    // instances staying in place while more are added.
    const Owned owned = {&content.own("T_guard"), &content.own("T_lost"),    &content.own("T_watcher"),
                         &content.own("E2"),      &content.own("T_sleeper"), &content.own("T_dreamer")};
    owned[2]->edit_progress().set("bonus", 2);
    const Sleeper& sleeper = *content.registry().find_as<Sleeper>("T_sleeper");
    Dict last_reads;
    const auto last = BuildSnapshot::make(content.input(), content.registry(), &last_reads);

    // The earlier snapshot is already made at this point, so it still describes the state before
    // the move.
    c.move(content, owned);
    Input input = content.input();
    if (c.edit) c.edit(input);
    // Noted just before make and compared just after it, since the fresh build that follows asks
    // the sleeper as well.
    const int asked = sleeper.asked;
    // Both dictionaries start with an entry for a uid outside this build. It must survive, as make
    // adds its reads to what is there.
    Dict reads{{"i00000099", true}}, fresh_reads = reads;
    const auto taken = BuildSnapshot::make(input, content.registry(), &reads, nullptr, last.get());
    EXPECT_EQ(sleeper.asked > asked, c.asked);
    const auto fresh = BuildSnapshot::make(input, content.registry(), &fresh_reads);
    EXPECT_TRUE(taken->same_as(*fresh));
    EXPECT_EQ(Value(reads), Value(fresh_reads));
    // The reads must be complete even where an answer was taken over without asking. The dreamer's
    // key is listed in every case, though only one case ever sets it.
    EXPECT_EQ(Value(reads), Value(Dict{{"i00000099", true},
                                       {"i00000003", Dict{{"bonus", true}}},
                                       {"i00000006", Dict{{"awake", true}}}}));
    std::vector<int64_t> counts;
    for (Id tag : {"echo", "lost", "calm", "dream"}) counts.push_back(taken->tag_counts.get(tag));
    EXPECT_EQ(counts, c.counts);
    // Made again from the one taken over, verified beside a fresh one.
    Dict again;
    EXPECT_EQ(BuildSnapshot::make(input, content.registry(), &again, nullptr, taken.get(), true)->tag_counts,
              taken->tag_counts);
  }
}

TEST(BuildSnapshot, FormulaCyclesStop) {
  auto sum = [](const std::vector<std::pair<Id, int64_t>>& counts) {
    double total = 0;
    for (const auto& entry : counts) total += entry.second;
    return total;
  };
  struct Case {
    std::vector<TagContribution> contributions;
    std::string message;
  };
  // The message spells the path out from a tag back to the same tag, so the second case passes
  // through magic and ends at critical again.
  const std::vector<Case> cases = {
      {{TagContribution::conversion("critical", {"critical"}, sum)},
       "Tag dependency cycle: critical -> critical"},
      {{TagContribution::conversion("critical", {"magic"}, sum),
        TagContribution::conversion("magic", {"critical"}, sum)},
       "Tag dependency cycle: critical -> magic -> critical"},
  };
  for (const Case& c : cases) {
    ContentFixture content;
    // The magic tag gives that tag a base count of 1, but a base count does not break the cycle:
    // the formula still needs the final count of the other tag.
    content.talent({.id = "T1", .tags = {"magic"}, .contributions = c.contributions});
    content.own("T1");
    EXPECT_EQ(check_message([&] { content.build(); }), c.message);
  }
}

TEST(BuildSnapshot, LevelsBodiesAndUnbodiedEvasion) {
  ContentFixture content;
  content.registry();
  BuildSnapshot::Input enemy;
  enemy.actor_id = "enemy";
  enemy.definition_level = 5;
  // An enemy's level is its definition level plus this offset: 5 - 7 = -2, which is held at 0.
  enemy.level_offset = -7;
  enemy.unbodied_action = "A_ghost";  // the player's data only
  enemy.loadout = {{.id = "A1", .category = "attack"}, {.id = "A2", .category = "auxiliary"}};
  auto built = BuildSnapshot::make(enemy, content.registry());
  EXPECT_EQ(built->level, 0);
  EXPECT_TRUE(built->unbodied_action.empty());
  EXPECT_EQ(built->loadout.size(), 2u);

  // The actor is left at its default, the player, whose level comes from the run and to whom the
  // unbodied action applies.
  BuildSnapshot::Input player;
  player.run_level = 7;
  player.unbodied_action = "A_ghost";
  player.loadout = {{.id = "A1", .category = "attack"}, {.id = "A_ghost", .category = "trick"}};
  built = BuildSnapshot::make(player, content.registry());
  EXPECT_EQ(built->level, 7);
  // With no body worn, the unbodied action is the only body action, and the loadout entry with the
  // same id is flagged to match.
  EXPECT_EQ(built->body_actions, std::vector<Id>{"A_ghost"});
  EXPECT_EQ(built->encounter_evasion, -1.0);  // outside battle
  EXPECT_FALSE(built->loadout[0].body_action);
  EXPECT_TRUE(built->loadout[1].body_action);

  // An active battle alone is not enough. The evasion stays at -1, which marks it as not set,
  // until the input also gives a value.
  player.battle_active = true;
  EXPECT_EQ(BuildSnapshot::make(player, content.registry())->encounter_evasion, -1.0);  // encounter sets none
  player.unbodied_evasion = 0.35;
  EXPECT_EQ(BuildSnapshot::make(player, content.registry())->encounter_evasion, 0.35);

  // The input still carries A_ghost, the active battle and the 0.35, but a worn body overrules
  // them: its own actions are used, the unbodied action is dropped and the evasion goes back to
  // -1.
  player.wears_body = true;
  player.body_actions = {"A7", "A8"};
  player.body_level = 12;
  built = BuildSnapshot::make(player, content.registry());
  EXPECT_EQ(built->body_actions, (std::vector<Id>{"A7", "A8"}));
  EXPECT_EQ(built->body_level, 12);
  EXPECT_TRUE(built->unbodied_action.empty());
  EXPECT_EQ(built->encounter_evasion, -1.0);
}

TEST(BuildSnapshot, StatusCategoriesAndEquipment) {
  ContentFixture content;
  content.item("E_sword", ItemCategory::WEAPON)
      .item("E_mail", ItemCategory::ARMOR)
      .item("C_tonic", ItemCategory::CONSUMABLE, ContentDefinition::Kind::CONSUMABLE);
  // The uids follow the order of these calls, so the mail is i00000001, the worn swords are
  // i00000002 and i00000005, and i00000004 is the enemy's.
  content.own("E_mail").enhancement = 2.5;
  content.own("E_sword").equipped = true;
  content.own("C_tonic");
  content.own("E_sword", "enemy").equipped = true;
  content.own("E_sword").equipped = true;
  content.own("E_sword", "player", Location::DORMANT);
  BuildSnapshot::Input input = content.input();
  input.status_categories = {"debuff", "periodic_damage", "debuff"};
  auto build = BuildSnapshot::make(input, content.registry());

  // The repeated debuff is kept once, at its first place.
  EXPECT_EQ(build->status_categories, (std::vector<Id>{"debuff", "periodic_damage"}));
  EXPECT_TRUE(build->has_status("periodic_damage"));
  EXPECT_FALSE(build->has_status("buff"));

  // The mail and two swords remain. The tonic is no equipment, one sword is the enemy's and the
  // last one is dormant.
  ASSERT_EQ(build->owned_equipment.size(), 3u);
  EXPECT_EQ(build->owned_equipment[0],
            (BuildSnapshot::EquipmentEntry{"i00000001", "E_mail", ItemCategory::ARMOR, false, 2.5}));
  EXPECT_EQ(build->owned_equipment[2].uid, "i00000005");
  ASSERT_EQ(build->equipment.size(), 2u);
  // The worn items are the equipped entries of the owned list in the same order, so the unworn
  // mail is skipped and the first sword leads.
  EXPECT_EQ(build->equipment[0], build->owned_equipment[1]);
  // Two weapons are worn at once, and the first in order is the one answered.
  EXPECT_EQ(build->equipped_uid(ItemCategory::WEAPON), "i00000002");
  EXPECT_EQ(build->count_equipped(ItemCategory::WEAPON), 2);
  EXPECT_EQ(build->equipped_uid(ItemCategory::ACCESSORY), "");
  EXPECT_EQ(build->count_equipped(ItemCategory::ARMOR), 0);

  using Terms = std::vector<ValueModifier>;
  // Filled in by hand here, one shared list of modifiers for each worn item, keyed by the item's
  // uid.
  build->equipment_terms = {
      {"i00000002", std::make_shared<const Terms>(Terms{ValueModifier::flat("atk", 10),
                                                        ValueModifier::final_add("atk", 100),
                                                        ValueModifier::flat("atk", 5).when({{"action_category", "magic"}})})},
      {"i00000005",
       std::make_shared<const Terms>(Terms{ValueModifier::flat("atk", 3), ValueModifier::flat("armor", 7)})}};
  // 10 + 3 = 13. The 100 is a final addition and not a flat one, and the 5 waits for a query that
  // meets its condition.
  EXPECT_EQ(build->equipment_flat("atk"), 13);
  EXPECT_EQ(build->equipment_flat("atk", "i00000002"), 10);
  // The query now meets the condition, so the sum is 10 + 5 + 3 = 18.
  EXPECT_EQ(build->equipment_flat("atk", "", Query{{"action_category", "magic"}}), 18);
  // The armor term belongs to the other sword, so naming this one leaves 0.
  EXPECT_EQ(build->equipment_flat("armor", "i00000002"), 0);
  // All stats at once give what each alone gives.
  const Id stats[] = {"armor", "atk", "hp_max"};
  // Starts at -1 so that the 0 for hp_max, which no item changes, is seen to be written and not
  // merely left over.
  double totals[] = {-1, -1, -1};
  build->equipment_flats(stats, totals);
  EXPECT_EQ(std::vector<double>(std::begin(totals), std::end(totals)), (std::vector<double>{7, 13, 0}));
  // Shared only while every worn item's terms are the very same list.
  BuildSnapshot later = *build;
  EXPECT_TRUE(later.shares_equipment_terms(*build));
  // The new list has equal contents but its own address, and that is enough to end the sharing.
  later.equipment_terms[1].second = std::make_shared<const Terms>(*later.equipment_terms[1].second);
  EXPECT_FALSE(later.shares_equipment_terms(*build));
  // The entry that is left is still the very same list, so here the different number of entries
  // gives the answer.
  later.equipment_terms.pop_back();
  EXPECT_FALSE(later.shares_equipment_terms(*build));

  EXPECT_TRUE(round_trips(build->owned_equipment[0]));
  EXPECT_TRUE(round_trips(BuildSnapshot::LoadoutEntry{"A1", "magic", true, 3, 2, true}));
  // The category is stored as its enum number, so reordering the categories would change what
  // stored records mean.
  EXPECT_EQ(build->owned_equipment[0].to_record(), Value(Dict{{"uid", "i00000001"},
                                                              {"id", "E_mail"},
                                                              {"category", 1},
                                                              {"equipped", false},
                                                              {"enhancement", 2.5}}));
  BuildSnapshot::EquipmentEntry untouched;
  // All five keys are present, but 9 is no valid category, so the number must be checked before it
  // is turned into the enum.
  EXPECT_EQ(BuildSnapshot::EquipmentEntry::from_record(
                Dict{{"uid", "i1"}, {"id", "E"}, {"category", 9}, {"equipped", true}, {"enhancement", 0}},
                untouched),
            Err::INVALID_DATA);
  // A failed read leaves the target as it was, although the record's uid was readable.
  EXPECT_TRUE(untouched.uid.empty());
}

}  // namespace
}  // namespace wf
