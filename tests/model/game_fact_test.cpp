/*
 * Checks facts, each a kind with a dictionary of data, and the ways of reading them. The kind
 * decides whether a fact is a gain, a payment or a turn end, and which typed views it grants. The
 * subject and the views read the fact's data as it is now, so much of the testing is about writes:
 * they must show up in readers taken earlier, yet leave a body shared with others unchanged. The
 * last tests read the subject and views directly, where an absent key gives the subject a default
 * but makes a view fail a check.
 */
#include "model/records/game_fact.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "support/check_message.h"

namespace wf {
namespace {

// The dictionary is taken by value and then moved, so the fact owns a copy that the caller's later
// edits cannot reach.
FactRef fact(Id kind, Dict data = {}) {
  return std::make_shared<GameFact>(kind, std::move(data));
}

TEST(GameFact, EveryKindConstantIsTheUpperCaseOfItsValue) {
  std::vector<std::pair<std::string, Id>> table;
// Expands once per entry of the kind list, pairing the constant's name as text with its value.
// That lets the loop compare the two without a second handwritten list.
#define WF_PAIR(name, text) table.emplace_back(#name, GameFact::name);
  WF_GAME_FACT_KINDS(WF_PAIR)
#undef WF_PAIR
  ASSERT_EQ(table.size(), 81u);
  // Both sizes are asserted, not just expected, because the loop indexes the two tables together.
  // Adding a kind means raising both numbers, and perhaps the fixed positions below.
  ASSERT_EQ(GameFact::kinds().size(), 81u);
  for (size_t i = 0; i < table.size(); ++i) {
    std::string upper = table[i].second.str();
    // toupper is undefined for negative values other than EOF, and a plain char may be negative,
    // hence the cast to unsigned char first.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(table[i].first, upper);
    EXPECT_EQ(GameFact::kinds()[i], table[i].second);
  }
  // Declaration order is the table's: first, a middle entry, last.
  EXPECT_EQ(GameFact::kinds()[0], Id("status_absorbed"));
  EXPECT_EQ(GameFact::kinds()[56], Id("cost_paid"));
  EXPECT_EQ(GameFact::kinds()[80], Id("damage_blocked"));
}

TEST(GameFact, GainsDependOnKindAndAmount) {
  struct Case {
    Id kind;
    Dict data;
    bool gain;
  };
  // Kinds that carry a quantity count as a gain only above zero, and recovery reads "actual"
  // instead of "amount". Kinds such as COMBINED are gains by their nature, so even an amount of -5
  // is ignored. Losses and damage are not gains, however large the number.
  const Case cases[] = {
      {GameFact::STAT_GAINED, {{"amount", 2.5}}, true},
      {GameFact::STAT_GAINED, {{"amount", 0}}, false},
      {GameFact::ITEM_STAT_GAINED, {{"amount", -1.0}}, false},
      {GameFact::GOLD_GAINED, {{"amount", 1}}, true},
      {GameFact::EXPERIENCE_GAINED, {{"amount", 0.0}}, false},
      {GameFact::RESOURCE_RECOVERED, {{"actual", 0.0}}, false},
      {GameFact::RESOURCE_RECOVERED, {{"actual", 3.0}}, true},
      {GameFact::LEVELED, {}, true},
      {GameFact::ACQUIRED, {}, true},
      {GameFact::COMBINED, {{"amount", -5}}, true},
      {GameFact::REVIVED, {}, true},
      {GameFact::SEARCH_SUCCEEDED, {}, true},
      {GameFact::RESOURCE_LOST, {{"actual", 9.0}}, false},
      {GameFact::DAMAGE_DEALT, {{"amount", 9.0}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(fact(c.kind, c.data)->is_gain(), c.gain) << c.kind.str();
  // A missing amount is an error in the fact and fails a check; it is not read as zero.
  EXPECT_EQ(check_message([] { fact(GameFact::GOLD_GAINED)->is_gain(); }),
            "Gain fact lacks amount: gold_gained");
}

TEST(GameFact, ResourceSpentReadsPaymentsAndLosses) {
  // A payment names the spender as its actor and may cover several resources at once. A loss names
  // the spender as its target and covers a single resource.
  Dict payment = {{"actor_id", "player"}, {"paid", Dict{{"mp", 12.0}, {"hp", 0.0}}}};
  Dict loss = {{"target_id", "player"}, {"resource", "hp"}, {"actual", 7.5}};
  struct Case {
    Id kind;
    Dict data;
    Id actor, resource;
    double spent;
  };
  // A different spender, or a resource the fact does not mention, gives 0. The last row reuses the
  // loss data under a recovery kind to show that the kind is tested as well as the keys.
  const Case cases[] = {
      {GameFact::COST_PAID, payment, "player", "mp", 12},
      {GameFact::COST_PAID, payment, "enemy", "mp", 0},
      {GameFact::COST_PAID, payment, "player", "gold", 0},
      {GameFact::RESOURCE_LOST, loss, "player", "hp", 7.5},
      {GameFact::RESOURCE_LOST, loss, "player", "mp", 0},
      {GameFact::RESOURCE_LOST, loss, "enemy", "hp", 0},
      {GameFact::RESOURCE_RECOVERED, loss, "player", "hp", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fact(c.kind, c.data)->resource_spent(c.actor, c.resource), c.spent)
        << c.kind.str() << " " << c.actor.str() << " " << c.resource.str();
}

TEST(GameFact, TurnEnds) {
  // The end of an enemy action needs no actor. A finished action ends the turn only when the
  // player is its actor, and merely using an action does not.
  EXPECT_TRUE(fact(GameFact::ENEMY_ACTION_ENDED)->is_turn_end());
  EXPECT_TRUE(fact(GameFact::ACTION_FINISHED, {{"actor_id", "player"}})->is_turn_end());
  EXPECT_FALSE(fact(GameFact::ACTION_FINISHED, {{"actor_id", "enemy"}})->is_turn_end());
  EXPECT_FALSE(fact(GameFact::ACTION_USED, {{"actor_id", "player"}})->is_turn_end());
}

TEST(GameFact, OwnsItsDataAndViewsReadItLive) {
  Dict given = {{"hit", true}, {"critical_count", 1}};
  auto f = fact(GameFact::ATTACK_RESOLVED, given);
  given.set("hit", false);
  const AttackFactView& view = f->attack();
  // Still true although the caller's dictionary was changed to false after the fact was made.
  EXPECT_TRUE(view.hit());
  EXPECT_EQ(&view, &f->attack());  // made once, then kept

  f->data.set("actor_id", "enemy");
  // Written after the view has already read "hit", so a view that had stored its first answer
  // would fail below.
  f->data.set("hit", false);
  EXPECT_EQ(f->subject.actor_id(), Id("enemy"));
  EXPECT_EQ(view.actor_id(), Id("enemy"));
  EXPECT_FALSE(view.hit());
}

// Facts over one shared body: a write reaches only the fact written, whose
// subject and view taken before the write follow it to its own copy.
TEST(GameFact, AWriteToASharedBodyStaysWithTheFactWritten) {
  const Dict given = {{"actor_id", "player"}, {"hit", true}, {"hp_loss", 5.0}};
  auto body = std::make_shared<const Dict>(given);
  // Both facts start from this one const body. The first write has to give the written fact a copy
  // of its own before anything changes.
  auto written = std::make_shared<GameFact>(GameFact::DAMAGE_RESOLVED, body);
  auto sibling = std::make_shared<GameFact>(GameFact::DAMAGE_DEALT, body);
  const AttackFactView& view = written->attack();
  EXPECT_TRUE(view.hit());

  written->data.set("actor_id", "enemy");
  written->data.set("hit", false);
  written->data.append("reward_origin", "chest");
  EXPECT_EQ(written->subject.actor_id(), Id("enemy"));
  EXPECT_EQ(view.actor_id(), Id("enemy"));
  EXPECT_FALSE(view.hit());
  // The move to a private copy must not replace the view, since callers may still hold a reference
  // to it.
  EXPECT_EQ(&view, &written->attack());
  EXPECT_EQ(written->data.at("reward_origin"), Value("chest"));

  // Compared with the untouched original, so a write that leaked into the body would show up here,
  // and then in the sibling that still reads it.
  EXPECT_TRUE(identical(Value(*body), Value(given)));
  EXPECT_TRUE(identical(Value(sibling->data), Value(given)));
  EXPECT_EQ(sibling->subject.actor_id(), Id("player"));
  EXPECT_TRUE(sibling->attack().hit());
}

// Listeners ask a fact's subject the same ids again and again: it keeps them
// until the data is written, by any way of writing, on its own data or on a
// shared body. A copy of the subject shares what it keeps.
TEST(GameFact, TheSubjectKeepsTheIdsItReadUntilTheDataIsWritten) {
  const Dict given = {{"actor_id", "player"},
                      {"target_id", "enemy"},
                      {"action_category", "magic"},
                      {"delivery", "direct"}};
  // Reading also fills what the subject keeps. The call before the writes is therefore needed:
  // without it no old id could survive to be caught.
  auto read_all = [](const GameFact& f) {
    return std::vector<Id>{f.subject.actor_id(), f.subject.target_id(), f.subject.category(),
                           f.subject.delivery()};
  };
  const std::vector<Id> before = {Id("player"), Id("enemy"), Id("magic"), Id("direct")};
  // The actor and target are swapped and the category is replaced. The delivery key is erased, so
  // its id comes back empty.
  const std::vector<Id> after = {Id("enemy"), Id("player"), Id("attack"), Id()};
  struct Case {
    const char* name;
    void (*put)(FactData&, const char* key, Value value);
  };
  // Each way of writing has to make the subject forget its kept ids. Any new way of changing the
  // data needs a row here.
  const Case cases[] = {
      {"set", [](FactData& d, const char* key, Value value) { d.set(key, std::move(value)); }},
      {"edit", [](FactData& d, const char* key, Value value) { d.edit().set(key, std::move(value)); }},
      {"subscript", [](FactData& d, const char* key, Value value) { d[key] = std::move(value); }},
  };
  for (const Case& c : cases) {
    for (const bool shared : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (shared ? " on a shared body" : ""));
      auto f = shared ? std::make_shared<GameFact>(GameFact::ACTION_USED, std::make_shared<const Dict>(given))
                      : fact(GameFact::ACTION_USED, given);
      EXPECT_EQ(read_all(*f), before);
      EXPECT_TRUE(f->subject.is_direct());
      const FactSubject copy = f->subject;
      c.put(f->data, "actor_id", Value("enemy"));
      c.put(f->data, "target_id", Value("player"));
      c.put(f->data, "action_category", Value("attack"));
      f->data.erase("delivery");
      // Asked once straight after the writes and again after the second reading, so both the
      // forgetting and the refilling are covered.
      EXPECT_TRUE(f->subject.kept_ids_hold());
      EXPECT_EQ(read_all(*f), after);
      EXPECT_FALSE(f->subject.is_direct());
      EXPECT_TRUE(f->subject.kept_ids_hold());
      if (!shared) {
        // The copy was taken before the writes, yet it gives the new actor, so it did not freeze
        // the ids it shared.
        EXPECT_EQ(copy.actor_id(), Id("enemy"));
      }
    }
  }

  // A write through a reference taken before the reads is what the check catches.
  auto f = fact(GameFact::ACTION_USED, given);
  // The order matters: the reference is taken first, the read then keeps "player", and the write
  // through the old reference goes unnoticed by the subject. To write after a read, call edit()
  // again.
  Dict& own = f->data.edit();
  EXPECT_EQ(f->subject.actor_id(), Id("player"));
  own.set("actor_id", "enemy");
  EXPECT_FALSE(f->subject.kept_ids_hold());
}

// A fact lends its own data as a body, with no copy: the fact reads on as
// before, and a later write leaves the lent body as it was lent.
TEST(GameFact, LentDataStaysAsLentWhileTheFactReadsOn) {
  const Dict given = {{"actor_id", "player"}, {"hit", true}, {"hp_loss", 5.0}};
  auto f = fact(GameFact::DAMAGE_DEALT, given);
  // Taken before lending, so that the checks below show an existing view surviving both the
  // lending and the later write.
  const AttackFactView& view = f->attack();
  EXPECT_EQ(f->subject.actor_id(), Id("player"));

  const std::shared_ptr<const Dict> lent = f->data.lend();
  EXPECT_EQ(lent, f->data.shared_body());
  // Compares the addresses of the returned pointers, not just what they point to: a second call
  // hands back the same holder.
  EXPECT_EQ(&f->data.lend(), &f->data.shared_body());  // lent once
  EXPECT_TRUE(identical(Value(*lent), Value(given)));
  EXPECT_EQ(f->subject.actor_id(), Id("player"));
  EXPECT_TRUE(f->subject.kept_ids_hold());
  EXPECT_TRUE(view.hit());
  EXPECT_EQ(view.hp_loss(), 5.0);

  // From here the fact needs its own copy, because the lent body may still be read by whoever
  // received it.
  f->data.set("actor_id", "enemy");
  f->data.set("hit", false);
  EXPECT_EQ(f->subject.actor_id(), Id("enemy"));
  EXPECT_FALSE(view.hit());
  EXPECT_TRUE(identical(Value(*lent), Value(given)));
}

TEST(GameFact, ViewsOnlyForTheirKinds) {
  struct Case {
    Id kind;
    std::function<void(const GameFact&)> ask;
    bool allowed;
    const char* message;
  };
  // The returned views are dropped, as asking is enough to run the check on the kind.
  auto attack = [](const GameFact& f) { f.attack(); };
  auto action = [](const GameFact& f) { f.action(); };
  auto cooldown = [](const GameFact& f) { f.cooldown(); };
  auto resource = [](const GameFact& f) { f.resource_result(); };
  const Case cases[] = {
      {GameFact::DAMAGE_PREVENTED, attack, true, ""},
      {GameFact::DAMAGE_BLOCKED, attack, true, ""},
      {GameFact::SHIELD_BROKEN, attack, false, "Fact shield_broken has no attack view"},
      {GameFact::ACTION_FINISHED, action, true, ""},
      {GameFact::ACTION_WINDUP_STARTED, action, false, "Fact action_windup_started has no action view"},
      {GameFact::COOLDOWN_ENDED, cooldown, true, ""},
      {GameFact::COOLDOWN_TICKED, cooldown, false, "Fact cooldown_ticked has no cooldown view"},
      {GameFact::RESOURCE_LOST, resource, true, ""},
      {GameFact::COST_PAID, resource, false, "Fact cost_paid has no resource view"},
  };
  for (const Case& c : cases) {
    // Made with no data, so a view is granted or refused by the kind alone; absent keys matter
    // only once a value is read.
    auto f = fact(c.kind);
    // The text "(no check failed)" is what check_message returns when the call goes through.
    EXPECT_EQ(check_message([&] { c.ask(*f); }), c.allowed ? "(no check failed)" : c.message);
  }
}

TEST(FactSubject, DefaultsOverEmptyData) {
  Dict empty;
  FactSubject s(empty);
  EXPECT_TRUE(s.actor_id().empty());
  EXPECT_TRUE(s.category().empty());
  EXPECT_EQ(s.execution_id(), 0);
  // The default is -1 because 0 would look like a real first attack.
  EXPECT_EQ(s.attack_index(), -1);
  EXPECT_EQ(s.base_cooldown(), 0);
  EXPECT_EQ(s.action_origin(), ActionInvocation::Origin::DIRECT);
  EXPECT_FALSE(s.counter());
  EXPECT_FALSE(s.normal_attack_effects());
  EXPECT_FALSE(s.critical());
  EXPECT_FALSE(s.is_direct());
}

TEST(FactSubject, ConvertsStoredValues) {
  // Stored values need not have the exact type asked for: 2.0 becomes the integer 2, and the
  // number 2 becomes the origin TRIGGERED. As flags, 1 and a non-empty array are true, while an
  // empty string is false.
  Dict data = {{"actor_id", "player"},    {"action_category", "attack"},
               {"execution_id", -7.9},  // truncated toward zero
               {"attack_index", 2.0},     {"action_origin", 2},
               {"extra_execution", 1},    {"counter", ""},
               {"normal_attack", true},   {"normal_attack_effects", false},
               {"has_hp_cost", Array{1}}, {"delivery", "direct"}};
  FactSubject s(data);
  EXPECT_TRUE(s.is_from("player"));
  EXPECT_FALSE(s.is_to("player"));
  EXPECT_EQ(s.category(), Id("attack"));
  EXPECT_EQ(s.execution_id(), -7);
  EXPECT_EQ(s.attack_index(), 2);
  EXPECT_EQ(s.action_origin(), ActionInvocation::Origin::TRIGGERED);
  EXPECT_TRUE(s.extra_execution());
  EXPECT_FALSE(s.counter());
  EXPECT_TRUE(s.normal_attack_effects());  // or'ed with normal_attack
  EXPECT_TRUE(s.has_hp_cost());
  EXPECT_TRUE(s.is_direct());
  // The subject was built before these writes, so the loop also shows that it refers to the
  // dictionary and holds no copy.
  for (const char* other : {"additional", "counter", "periodic", "deferred"}) {
    data.set("delivery", other);
    EXPECT_FALSE(s.is_direct()) << other;
  }
}

TEST(FactSubject, ReadsQueries) {
  // One value is stored as an Id and the other as plain text; both are read back as ids.
  Query query = {{"target_id", Id("enemy")}, {"damage_type", "magical"}};
  FactSubject s(query);
  EXPECT_TRUE(s.is_to("enemy"));
  EXPECT_EQ(s.damage_type(), Id("magical"));
  // Set after the subject was built: it follows a query live, as it does a dictionary.
  query.set("critical", true);
  EXPECT_TRUE(s.critical());
}

TEST(FactViews, ActionSummary) {
  auto f = fact(GameFact::ACTION_FINISHED, {{"paid", Dict{{"mp", 10}}},
                                            {"damage", 55.5},
                                            {"attack_count", 3},
                                            {"hits", 2},
                                            {"criticals", 1},
                                            {"inverted", false},
                                            {"initial_stats", Dict{{"atk", 120.0}}}});
  const ActionFactView& view = f->action();
  Dict paid = view.paid();
  EXPECT_EQ(paid.at("mp"), Value(10.0));
  paid.set("mp", 0.0);
  EXPECT_EQ(view.paid().at("mp"), Value(10.0));  // a copy
  EXPECT_EQ(view.damage(), 55.5);
  EXPECT_EQ(view.attack_count(), 3);
  EXPECT_EQ(view.initial_stat("atk"), 120.0);
  // An absent value stops with a message naming the key. Stats inside "initial_stats" have a
  // wording of their own, apart from keys missing at the top level.
  EXPECT_EQ(check_message([&] { view.initial_stat("armor"); }), "Fact data lacks initial stat: armor");
  EXPECT_EQ(check_message([&] { view.direct_hits(); }), "Fact data lacks key: direct_hits");
}

TEST(FactViews, ResourceFilledNeedsARecoveryThatReachesTheMaximum) {
  struct Case {
    double actual, balance, maximum;
    bool filled;
  };
  // Both conditions are needed: something was actually recovered, and the balance is at or above
  // the maximum. Already being full with 0 recovered does not count, while 120 of 100 does.
  const Case cases[] = {
      {0, 100, 100, false}, {20, 100, 100, true}, {20, 90, 100, false}, {5, 120, 100, true}};
  for (const Case& c : cases) {
    auto f = fact(GameFact::RESOURCE_RECOVERED, {{"resource", "hp"},
                                                 {"actual", c.actual},
                                                 {"balance_after", c.balance},
                                                 {"resource_max", c.maximum}});
    EXPECT_EQ(f->resource_result().filled(), c.filled) << c.actual << " " << c.balance;
  }
  // This recovery carries no maximum. Since filled() has to compare against one, it fails the same
  // check as resource_max() and does not answer false.
  auto gold =
      fact(GameFact::RESOURCE_RECOVERED, {{"resource", "gold"}, {"actual", 5.0}, {"balance_after", 50.0}});
  EXPECT_EQ(check_message([&] { gold->resource_result().resource_max(); }),
            "Fact data lacks key: resource_max");
  EXPECT_EQ(check_message([&] { gold->resource_result().filled(); }), "Fact data lacks key: resource_max");
}

TEST(FactViews, Cooldown) {
  // The reason is stored as text and read back as an id.
  auto f = fact(GameFact::COOLDOWN_ENDED, {{"previous", 2}, {"reason", "elapsed"}});
  EXPECT_EQ(f->cooldown().previous(), 2);
  EXPECT_EQ(f->cooldown().reason(), Id("elapsed"));
}

}  // namespace
}  // namespace wf
