#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/contexts/stat_reader.h"
#include "model/values/attribute_conversion.h"
#include "platform/check.h"
#include "platform/rng.h"
#include "stats/primary_attributes.h"
#include "stats/stat_sheet.h"
#include "stats/stat_sheet_test_peer.h"
#include "support/holdings_check.h"

namespace wf {

namespace {

using Terms = std::vector<ValueModifier>;
using Lists = std::vector<std::pair<std::string, Terms>>;

std::string uid_of(int64_t n) {
  char text[16];
  std::snprintf(text, sizeof text, "i%08lld", static_cast<long long>(n));
  return text;
}

void refill(StatSheet& sheet, const Lists& lists) {
  sheet.reset_sources();
  for (const auto& [uid, terms] : lists) sheet.set_source(uid, terms);
  sheet.rebuild_index();
  sheet.add_conversions(*PrimaryAttributes::shared_conversions(Id(), {}));
  sheet.finish_build();
}

// The same lists on a sheet that has never read anything: every value added up from the start.
StatSheet full_build(const StatSheet& sheet, const Lists& lists) {
  StatSheet full = sheet.clone();
  refill(full, lists);
  return full;
}

// A reopened build as the assembly makes one: the held lists kept but the dropped, the new ones set.
void reopened_build(StatSheet& sheet, const Lists& held, const Lists& now) {
  sheet.reopen_sources(true);
  sheet.keep_held_sources();
  for (const auto& [uid, terms] : held) {
    bool stays = false;
    for (const auto& [now_uid, now_terms] : now) stays = stays || (now_uid == uid && now_terms == terms);
    if (!stays) sheet.drop_held_source(uid);
  }
  for (const auto& [uid, terms] : now) {
    bool was = false;
    for (const auto& [held_uid, held_terms] : held) was = was || (held_uid == uid && held_terms == terms);
    if (!was) sheet.set_source(uid, terms);
  }
  sheet.rebuild_index();
  sheet.finish_build();
}

// Statuses arriving one by one and going, terms growing, full builds: every
// read of a stat with many terms comes out as a sheet adding them all up
// (and, in the verified mode, each resumed read is checked against that).
TEST(StatSheetResume, ReadsAfterArrivalsAgreeWithAFullCalculation) {
  const Id stats[] = {"strength", "agility", "atk", "hp_max"};
  Query fire, ice, fire_magic;
  fire.set(Id("damage_type"), Id("fire"));
  ice.set(Id("damage_type"), Id("ice"));
  fire_magic = fire;
  fire_magic.set(Id("action_category"), Id("magic"));
  const Query scopes[] = {fire, fire_magic};
  // Snapshots under these are kept from build to build, each read again where it moved.
  const Query queries[] = {fire, ice, fire_magic, Query{{{"actor_id", "enemy"}}}};
  for (int64_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    Rng rng(seed);
    auto term = [&]() {
      const Id stat = stats[rng.random_index(std::size(stats))];
      const double amount = static_cast<double>(rng.random_int(-30, 90)) / 10;
      switch (rng.random_index(10)) {
        case 0: return ValueModifier::pool_increase(rng.random_index(2) ? "strength" : "hp_max", amount / 10, "attribute");
        case 8: return ValueModifier::flat(stat, amount).when(scopes[rng.random_index(2)]);
        case 9: return ValueModifier::pool_increase(stat, amount / 10, "attribute").when(scopes[rng.random_index(2)]);
        case 1: return ValueModifier::final_add(stat, amount);
        case 2: return ValueModifier::multiply(stat, 1 + amount / 100, "skew");
        case 3: return ValueModifier::minimum(stat, amount);
        default: return ValueModifier::flat(stat, amount);
      }
    };
    StatSheet sheet;
    sheet.base = {{"strength", 10}, {"agility", 4}, {"intelligence", 6}};
    Lists lists;
    int64_t next_uid = 100;
    for (int i = 0; i < 40; ++i) lists.emplace_back(uid_of(next_uid++), Terms{term()});
    sheet = full_build(sheet, lists);
    for (int step = 0; step < 30; ++step) {
      const Lists held = lists;
      const char* change = "";
      switch (rng.random_index(7)) {
        case 0:
        case 1:
        case 2:
          change = "arrivals at the end";
          for (int64_t n = rng.random_int(1, 3); n > 0; --n) lists.emplace_back(uid_of(next_uid++), Terms{term()});
          reopened_build(sheet, held, lists);
          break;
        case 3:
          change = "an arrival before the others";
          lists.insert(lists.begin() + static_cast<std::ptrdiff_t>(rng.random_index(lists.size())),
                       {uid_of(next_uid++ - 1000), Terms{term()}});
          reopened_build(sheet, held, lists);
          break;
        case 4:
          change = "one gone";
          lists.erase(lists.begin() + static_cast<std::ptrdiff_t>(rng.random_index(lists.size())));
          reopened_build(sheet, held, lists);
          break;
        case 5:
          change = "a permanent term grown";
          sheet.grow_modifier(ValueModifier::flat(stats[rng.random_index(2)], 1));
          if (rng.random_index(2) == 0)
            reopened_build(sheet, held, lists);
          else
            sheet.rebuild_index();
          break;
        default:
          change = "a full build";
          lists[rng.random_index(lists.size())].second = Terms{term()};
          // Grown values too, which the originals then read, of a stat without terms too.
          if (rng.random_index(2) == 0) sheet.grow(stats[rng.random_index(std::size(stats))], 2);
          if (rng.random_index(2) == 0) sheet.grow("luck", 1);
          refill(sheet, lists);
      }
      SCOPED_TRACE(change);
      const StatSheet full = full_build(sheet, lists);
      EXPECT_TRUE(same_bits(sheet.snapshot(), full.snapshot()));
      // Some queries asked at every build, others only now and then.
      for (size_t q = 0; q < std::size(queries); ++q) {
        if (q >= 2 && rng.random_index(2) == 0) continue;
        EXPECT_TRUE(same_bits(sheet.snapshot(queries[q]), full.snapshot(queries[q])))
            << queries[q].to_record().debug_text();
      }
      EXPECT_TRUE(same_bits(sheet.base_rates(), full.base_rates()));
      for (Id stat : stats) {
        const double base_value = static_cast<double>(rng.random_int(1, 5));
        EXPECT_TRUE(same_bits(sheet.evaluate_value(stat, base_value, [] { return Query(); }),
                              full.evaluate(stat, base_value, Query(), {}, false).result))
            << stat.str();
      }
    }
  }
}

// Builds of a sheet whose action weight has a term of its own, one under
// action "a" and a conversion from strength; its evaluations are counted
// by the queries they make, which an unscoped target makes only when not kept.
struct EvaluatedSheet {
  EvaluatedSheet() {
    sheet.base = {{"strength", 10}};
    lists = {{uid_of(1), Terms{ValueModifier::flat("action_weight", 1)}},
             {uid_of(2), Terms{ValueModifier::flat("action_weight", 2).when({{"action_id", "a"}})}},
             {uid_of(3), Terms{ValueModifier::flat("action_capacity", 1)}}};
    build(sheet);
  }
  void build(StatSheet& into) const {
    into.reset_sources();
    for (const auto& [uid, terms] : lists) into.set_source(uid, terms);
    into.rebuild_index();
    into.add_conversion("derived", "derived",
                        AttributeConversion(ValueModifier::flat("action_weight", 0, "derived"), {"strength"},
                                            [](const StatReader& reader) { return reader.value("strength") / 10; }));
    into.finish_build();
  }
  // The lists with one more, in a build reopened as the assembly makes one.
  void arrive(Terms terms) {
    const Lists held = lists;
    lists.emplace_back(uid_of(static_cast<int64_t>(lists.size()) + 1), std::move(terms));
    reopened_build(sheet, held, lists);
  }
  double weight(Id action) const {
    return sheet.evaluate_value("action_weight", 2, [action] { return Query{{"action_id", action}}; });
  }
  double capacity() {
    return sheet.evaluate_value("action_capacity", 3, [this] {
      ++made;
      return Query();
    });
  }
  StatSheet sheet;
  Lists lists;
  int made = 0;
};

// A kept evaluation outlives the builds that leave its stat's reads alone, and
// is read anew after any that moves them. Trusted, so that a keep that holds
// too long shows in the values.
TEST(StatSheetResume, KeptEvaluationsOutliveTheBuildsThatLeaveTheirStatAlone) {
  struct Case {
    const char* name;
    std::function<void(EvaluatedSheet&)> change;
    double weight_a, weight_b, capacity;
    bool capacity_kept;
  };
  const Case cases[] = {
      {"a term on another stat", [](EvaluatedSheet& e) { e.arrive({ValueModifier::flat("atk", 5)}); }, 6, 4, 4, true},
      {"a term on the weight", [](EvaluatedSheet& e) { e.arrive({ValueModifier::flat("action_weight", 3)}); }, 9, 7,
       4, true},
      {"a term on what the conversion onto the weight reads",
       [](EvaluatedSheet& e) { e.arrive({ValueModifier::flat("strength", 10)}); }, 7, 5, 4, true},
      {"a term on the weight under another action",
       [](EvaluatedSheet& e) { e.arrive({ValueModifier::flat("action_weight", 4).when({{"action_id", "c"}})}); }, 6,
       4, 4, true},
      {"a term on the capacity", [](EvaluatedSheet& e) { e.arrive({ValueModifier::flat("action_capacity", 2)}); }, 6,
       4, 6, false},
      {"a growth of what the conversion reads", [](EvaluatedSheet& e) { e.sheet.grow("strength", 10); }, 7, 5, 4,
       true},
      {"the base written and the sheet built again",
       [](EvaluatedSheet& e) {
         e.sheet.base.set("strength", 30);
         e.build(e.sheet);
       },
       8, 6, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EvaluatedSheet e;
    testing_support::UncheckedHoldings trusted;
    EXPECT_EQ(e.weight("a"), 6);
    EXPECT_EQ(e.weight("b"), 4);
    EXPECT_EQ(e.capacity(), 4);
    c.change(e);
    EXPECT_EQ(e.weight("a"), c.weight_a);
    EXPECT_EQ(e.weight("b"), c.weight_b);
    EXPECT_EQ(e.capacity(), c.capacity);
    EXPECT_EQ(e.made, c.capacity_kept ? 1 : 2);
    StatSheet full = e.sheet.clone();
    e.build(full);
    EXPECT_EQ(e.weight("a"), full.evaluate("action_weight", 2, Query{{"action_id", "a"}}, {}, false).result);
  }
}

// A full build notes a target's scope keys from its conversions first; a
// reopened one that keeps its conversions notes its terms first. A kept
// evaluation answers by key, whatever the order.
TEST(StatSheetResume, AKeptEvaluationReadsItsScopeByKeyWhateverTheOrderOfTheKeys) {
  testing_support::UncheckedHoldings trusted;
  StatSheet sheet;
  sheet.base = {{"strength", 10}};
  const Lists held = {{uid_of(1), Terms{ValueModifier::flat("action_weight", 2).when({{"action_id", "a"}})}}};
  sheet.reset_sources();
  for (const auto& [uid, terms] : held) sheet.set_source(uid, terms);
  sheet.add_conversion(
      "derived", "derived",
      AttributeConversion(ValueModifier::flat("action_weight", 0, "derived").when({{"actor_id", "a"}}), {"strength"},
                          [](const StatReader& reader) { return reader.value("strength") / 10; }));
  sheet.rebuild_index();
  sheet.finish_build();
  auto weight = [&sheet](const Query& query) {
    return sheet.evaluate_value("action_weight", 2, [&query] { return query; });
  };
  EXPECT_EQ(weight(Query{{"actor_id", "a"}}), 3);  // the conversion's 1 counts, the term does not
  Lists now = held;
  now.emplace_back(uid_of(2), Terms{ValueModifier::flat("atk", 5)});
  reopened_build(sheet, held, now);
  EXPECT_EQ(weight(Query{{"action_id", "a"}}), 4);  // the term's 2 counts, the conversion does not
}

// A copy keeps its original's evaluations until one of them changes; each then
// reads its own terms.
TEST(StatSheetResume, ACopiedSheetKeepsTheEvaluationsOfItsOwnTerms) {
  EvaluatedSheet e;
  testing_support::UncheckedHoldings trusted;
  EXPECT_EQ(e.capacity(), 4);
  EvaluatedSheet copy = e;
  copy.arrive({ValueModifier::flat("action_capacity", 2)});
  EXPECT_EQ(copy.capacity(), 6);
  EXPECT_EQ(e.capacity(), 4);
  e.arrive({ValueModifier::flat("atk", 1)});
  EXPECT_EQ(e.capacity(), 4);
  EXPECT_EQ(copy.capacity(), 6);
  EXPECT_EQ(e.made + copy.made, 3);  // the first read, and the copy's after its own change
}

// The verified mode checks every kept evaluation against one made anew.
TEST(StatSheetResume, AKeptEvaluationThatWentWrongIsCaught) {
  EvaluatedSheet e;
  EXPECT_EQ(e.weight("a"), 6);
  e.arrive({ValueModifier::flat("atk", 5)});
  ASSERT_TRUE(StatSheetTestPeer::skew_evaluations(e.sheet, "action_weight"));
  EXPECT_THROW(e.weight("a"), CheckFailure);
  testing_support::UncheckedHoldings unchecked;
  EXPECT_EQ(e.weight("a"), 7);
}

// The verified mode checks each resumed read and each advanced snapshot
// against the full calculation: a kept state that went wrong stops the read,
// and unchecked it is what the read returns.
TEST(StatSheetResume, AKeptStateThatWentWrongIsCaught) {
  StatSheet sheet;
  sheet.base = {{"strength", 10}};
  Lists lists;
  for (int64_t n = 1; n <= 20; ++n) lists.emplace_back(uid_of(n), Terms{ValueModifier::flat("strength", 1)});
  sheet = full_build(sheet, lists);
  EXPECT_EQ(sheet.value("strength"), 30);

  Lists held = lists;
  lists.emplace_back(uid_of(21), Terms{ValueModifier::flat("strength", 2)});
  reopened_build(sheet, held, lists);
  EXPECT_EQ(sheet.value("strength"), 32);
  ASSERT_TRUE(StatSheetTestPeer::skew_kept_state(sheet, "strength"));

  held = lists;
  lists.emplace_back(uid_of(22), Terms{ValueModifier::flat("strength", 2)});
  reopened_build(sheet, held, lists);
  const StatSheet unread = sheet;
  EXPECT_THROW(sheet.value("strength"), CheckFailure);
  {
    testing_support::UncheckedHoldings unchecked;
    EXPECT_EQ(unread.value("strength"), 35);  // one more than the terms give: the read resumed
  }
  EXPECT_EQ(full_build(sheet, lists).value("strength"), 34);

  // The snapshot after an arrival reads again what the arrival moved, and copies the rest.
  sheet = full_build(sheet, lists);
  const double luck = sheet.snapshot().get("luck");
  ASSERT_TRUE(StatSheetTestPeer::skew_last_snapshot(sheet, "luck"));
  held = lists;
  lists.emplace_back(uid_of(23), Terms{ValueModifier::flat("strength", 2)});
  reopened_build(sheet, held, lists);
  const StatSheet unsnapped = sheet;
  EXPECT_THROW(sheet.snapshot(), CheckFailure);
  {
    testing_support::UncheckedHoldings unchecked;
    const StatMap advanced = unsnapped.snapshot();
    EXPECT_EQ(advanced.get("luck"), luck + 1);
    EXPECT_EQ(advanced.get("strength"), 36);
  }
}

// A snapshot under a query is kept from one build to the next: the next one
// under a query that answers the scope keys alike reads again only what moved,
// the targets a conversion or scale reaches with them, and a map in which
// nothing moved is the one handed out before.
TEST(StatSheetResume, SnapshotsUnderAQueryFollowTheirBuilds) {
  Query fire, ice, enemy;
  fire.set(Id("damage_type"), Id("fire"));
  ice.set(Id("damage_type"), Id("ice"));
  enemy.set(Id("actor_id"), Id("enemy"));
  const Lists first = {
      {uid_of(1), {ValueModifier::flat("atk", 4), ValueModifier::pool_increase("atk", 0.25, "attribute").when(fire)}},
      {uid_of(2), {ValueModifier::flat("luck", 2), ValueModifier::flat("armor", 3).when(ice)}},
  };
  struct Case {
    const char* name;
    Lists then;
    Query before, after;
    bool same_map;
  };
  const Case cases[] = {
      {"a conversion's input moved", {first[0], first[1], {uid_of(3), {ValueModifier::flat("strength", 6)}}}, fire,
       fire, false},
      {"the scoped term moved",
       {{uid_of(1), {ValueModifier::flat("atk", 4), ValueModifier::pool_increase("atk", 0.5, "attribute").when(fire)}},
        first[1]},
       fire, fire, false},
      {"a scaled stat's scale moved",
       {first[0], first[1], {uid_of(3), {ValueModifier::multiply("atk", 1.5, "skew")}}}, fire, fire, false},
      {"another answer to the key", {first[0], {uid_of(2), {ValueModifier::flat("luck", 3)}}}, fire, ice, false},
      {"the key answered at last", {first[0], {uid_of(4), {ValueModifier::flat("luck", 2)}}}, enemy, fire, false},
      {"the key no longer answered", {first[0], {uid_of(4), {ValueModifier::flat("luck", 2)}}}, fire, enemy, false},
      {"a scoped target that no longer is", {{uid_of(1), {ValueModifier::flat("atk", 4)}}, first[1]}, fire, fire,
       false},
      {"nothing read moves", {first[0], {uid_of(4), first[1].second}}, fire, fire, true},
      {"nothing read moves, a query alike", {first[0], {uid_of(4), first[1].second}}, fire,
       [&] {
         Query q = fire;
         q.set(Id("action_category"), Id("magic"));
         return q;
       }(),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StatSheet sheet;
    sheet.base = {{"strength", 10}, {"agility", 4}};
    sheet = full_build(sheet, first);
    const std::shared_ptr<const StatMap> before = sheet.shared_snapshot(c.before);
    reopened_build(sheet, first, c.then);
    const std::shared_ptr<const StatMap> after = sheet.shared_snapshot(c.after);
    const StatSheet full = full_build(sheet, c.then);
    EXPECT_TRUE(same_bits(*after, full.snapshot(c.after)));
    EXPECT_EQ(after == before, c.same_map);
  }

  // Checked, the kept map is compared with a full one; unchecked, it is what the next one is made of.
  StatSheet sheet;
  sheet.base = {{"strength", 10}, {"agility", 4}};
  sheet = full_build(sheet, first);
  const double atk = sheet.snapshot(fire).get("atk");
  ASSERT_TRUE(StatSheetTestPeer::skew_last_scoped(sheet, "atk"));
  reopened_build(sheet, first, cases[7].then);  // nothing read moves
  const StatSheet unsnapped = sheet;
  EXPECT_THROW(sheet.snapshot(fire), CheckFailure);
  testing_support::UncheckedHoldings unchecked;
  EXPECT_EQ(unsnapped.snapshot(fire).get("atk"), atk + 1);
}

// The lists are filed in uid text order, so that a build sums its terms in
// one order whatever order its sources were set in: the quick comparison of
// the first eight bytes orders as the texts do.
TEST(StatSheetResume, SourcesSortAsTheirUidTexts) {
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"i00000001", "i00000002"},  {"i00000019", "i00000021"}, {"i00000009", "i0000001"},
      {"i0000000", "i00000000"},   {"i00000000", "i00000000"}, {"abcdefgh", "abcdefgh1"},
      {"abcdefgX", "abcdefgx"},    {"b", "abcdefghij"},        {"", "i00000001"}, {"a0000009", "b0000000"},
      {"\xe5\xa4\xa9\xe8\xb5\x8b\xe4\xb8\x80", "i00000001"}, {"i0000000\xff", "i00000001"},
  };
  for (const auto& [a, b] : pairs) {
    EXPECT_EQ(StatSheetTestPeer::sorts_before(a, b), a < b) << a << " / " << b;
    EXPECT_EQ(StatSheetTestPeer::sorts_before(b, a), b < a) << b << " / " << a;
  }
}

}  // namespace
}  // namespace wf
