#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "battle/action_execution.h"
#include "content/kit/talent_rows.h"
#include "engine/context_snapshot.h"
#include "fixtures/engine_fixture.h"
#include "model/contexts/modifier_context.h"
#include "model/definitions/definition_table.h"
#include "model/records/value_modifier.h"
#include "platform/printf_format.h"
#include "platform/rng.h"
#include "support/holdings_check.h"

namespace wf {
namespace {

using fixtures::EngineFixture;
using fixtures::labelled;
using Kind = RuleEffect::Kind;

FactRef notice(const char* text) {
  return std::make_shared<GameFact>(GameFact::NOTICE, Dict{{"text", text}});
}

std::string text_of(const GameFact& fact) {
  return fact.data.at("text").as_string();
}

// A talent that answers every notice with a logged effect named after itself and the text.
void answers_notices(EngineFixture& f, Id id) {
  f.scripted(id, {GameFact::NOTICE}).on_react = [&f, id](const GameFact& fact, const RuleContext&) {
    f.log.push_back("asked " + id.str());
    return EffectList{labelled(id.str() + "/" + text_of(fact))};
  };
}

struct Delivery : ::testing::Test {
  Delivery() { f.log_kind(Kind::ACQUIRE); }
  GameEngine& start() {
    GameEngine& engine = f.start();
    f.command({});  // the run's first build announcements
    return engine;
  }
  // Runs one command whose only task publishes the facts.
  void publish(std::vector<FactRef> facts, EffectRef cause = nullptr) {
    f.engine().start_command();
    f.engine().push_task([this, facts, cause] { f.engine().publish_all(facts, cause); });
    f.run();
  }
  std::vector<std::string> delivered() {
    std::vector<std::string> kinds;
    for (const FactRef& fact : f.engine().last_facts())
      if (fact->kind != GameFact::BUILD_CHANGED)
        kinds.push_back(fact->kind.str() + (fact->data.contains("text") ? ":" + text_of(*fact) : ""));
    return kinds;
  }
  EngineFixture f;
};

TEST_F(Delivery, EachFactIsResolvedBeforeTheNextAndReactionsWaitForTheLastListener) {
  answers_notices(f, "L1");
  answers_notices(f, "L2");
  start();
  f.own("L1");
  f.own("L2");
  f.engine().rebuild();
  publish({notice("a"), notice("b")});
  EXPECT_EQ(f.log, (std::vector<std::string>{"asked L1", "asked L2", "ACQUIRE:L1/a", "ACQUIRE:L2/a",
                                             "asked L1", "asked L2", "ACQUIRE:L1/b", "ACQUIRE:L2/b"}));
  EXPECT_EQ(delivered(), (std::vector<std::string>{"notice:a", "notice:b"}));
}

TEST_F(Delivery, AFactIsDeliveredWhenItsTaskRunsAndAsksTheListenersThen) {
  answers_notices(f, "L1");
  GameEngine& engine = start();
  // Pushed first, published after: the fact is delivered before the listener joins.
  engine.start_command();
  engine.push_task([&] {
    engine.push_task([&] {
      f.own("L1");
      engine.rebuild();
    });
    engine.publish(notice("early"));
  });
  f.run();
  EXPECT_TRUE(f.log.empty());
  // Published first, pushed after: the listener has joined when the fact arrives.
  engine.start_command();
  engine.push_task([&] {
    engine.publish(notice("late"));
    engine.push_task([&] { f.log.push_back("joined"); });
  });
  f.run();
  EXPECT_EQ(f.log, (std::vector<std::string>{"joined", "asked L1", "ACQUIRE:L1/late"}));
}

TEST_F(Delivery, AFactNobodyHearsIsStillRecordedAndAnnounced) {
  GameEngine& engine = start();
  std::vector<std::string> announced;
  engine.fact_published.connect([&](const FactRef& fact) { announced.push_back(fact->kind.str()); });
  publish({std::make_shared<GameFact>(GameFact::GOLD_GAINED, Dict{{"amount", 5.0}})});
  EXPECT_EQ(announced, std::vector<std::string>{"gold_gained"});
  EXPECT_EQ(delivered(), std::vector<std::string>{"gold_gained"});
  EXPECT_EQ(engine.last_facts()[0]->depth, 0);
}

TEST_F(Delivery, GainFactsRaiseTheDepthOfWhatTheirListenersCause) {
  f.scripted("T1", {GameFact::GOLD_GAINED}).on_react = [](const GameFact& fact, const RuleContext&) {
    if (fact.data.at("round").as_int() > 0) return EffectList{RuleEffect::publish(notice("from second"))};
    return EffectList{RuleEffect::publish(std::make_shared<GameFact>(GameFact::GOLD_GAINED,
                                                                     Dict{{"amount", 1.0}, {"round", 1}})),
                      RuleEffect::publish(notice("from first"))};
  };
  start();
  f.own("T1");
  f.engine().rebuild();
  publish({std::make_shared<GameFact>(GameFact::GOLD_GAINED, Dict{{"amount", 2.0}, {"round", 0}})});
  std::vector<std::pair<std::string, int64_t>> depths;
  for (const FactRef& fact : f.engine().last_facts())
    if (fact->kind != GameFact::BUILD_CHANGED)
      depths.emplace_back(fact->data.contains("text") ? text_of(*fact) : fact->kind.str(), fact->depth);
  EXPECT_EQ(depths, (std::vector<std::pair<std::string, int64_t>>{
                        {"gold_gained", 0}, {"gold_gained", 1}, {"from second", 2}, {"from first", 1}}));
}

TEST_F(Delivery, ARestrictedFactReachesOnlyItsAudience) {
  answers_notices(f, "L1");
  answers_notices(f, "L2");
  start();
  f.own("L1");
  InstanceRef second = f.own("L2");
  f.engine().rebuild();
  FactRef nobody = notice("nobody");
  nobody->restricted = true;
  FactRef one = notice("one");
  one->restricted = true;
  one->audience = {second->uid};
  publish({nobody, one});
  EXPECT_EQ(f.log, (std::vector<std::string>{"asked L2", "ACQUIRE:L2/one"}));
}

TEST_F(Delivery, EveryListenerSeesTheRunAsTheDeliveryFoundIt) {
  std::vector<double> seen;
  f.rules->dispatch.set(Kind::GOLD_GAIN, [](GameEngine& engine, const EffectRef& effect) {
    engine.state.set_gold(engine.state.gold() + effect->amount);
  });
  for (Id id : {Id("L1"), Id("L2")})
    f.scripted(id, {GameFact::NOTICE}).on_react = [&seen](const GameFact&, const RuleContext& context) {
      seen.push_back(context.gold);
      return EffectList{RuleEffect::gold(10)};
    };
  start();
  f.own("L1");
  f.own("L2");
  f.engine().rebuild();
  publish({notice("pay"), notice("again")});
  EXPECT_EQ(seen, (std::vector<double>{0, 0, 20, 20}));
  EXPECT_EQ(f.engine().state.gold(), 40);
}

TEST_F(Delivery, ReactionsCarryTheFactTheExecutionAndTheListenersOrigin) {
  EffectRef answer;
  f.scripted("L1", {GameFact::NOTICE}).on_react = [&](const GameFact&, const RuleContext&) {
    answer = labelled("reply");
    return EffectList{answer};
  };
  start();
  InstanceRef listener = f.own("L1", "enemy");
  f.add_enemy();
  f.start_battle();  // an enemy's source hears facts only in battle
  f.engine().rebuild();
  auto execution = std::make_shared<ActionExecution>();
  const GameEngine::ExecutionRef& handle = execution;
  FactRef fact = notice("x");
  f.engine().start_command();
  f.engine().push_task([&] {
    EffectRef cause = labelled("cause");
    cause->source_uid = listener->uid;
    cause->ancestry = {"i00000077"};
    f.engine().publish(fact, cause, handle);
  });
  f.run();
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(fact->source_uid, listener->uid);
  EXPECT_EQ(fact->source_definition_id, Id("L1"));
  EXPECT_EQ(fact->ancestry, std::vector<std::string>{"i00000077"});
  EXPECT_EQ(Value(answer->causal), Value(fact->data));
  EXPECT_EQ(answer->execution, handle);
  EXPECT_EQ(answer->source_uid, listener->uid);
  EXPECT_EQ(answer->actor_id, Id("enemy"));
  EXPECT_EQ(answer->ancestry, (std::vector<std::string>{"i00000077", listener->uid}));
}

// The reactions to one fact share one copy of its data; each fact has its own,
// and a write to one reaction's copy reaches no other.
// Each answer's chain is its own fact's and its listener's uid, as facts of
// other chains come and go and the same chain comes again, trusted as checked.
TEST_F(Delivery, EachAnswerCarriesItsOwnFactsChainAndItsListenersUid) {
  std::vector<EffectRef> answers;
  for (const char* id : {"L1", "L2"})
    f.scripted(id, {GameFact::NOTICE}).on_react = [&answers](const GameFact&, const RuleContext&) {
      answers.push_back(labelled("reply"));
      return EffectList{answers.back()};
    };
  start();
  const std::string first = f.own("L1")->uid, second = f.own("L2")->uid;
  f.engine().rebuild();
  EffectRef caused = labelled("cause"), other = labelled("cause");
  caused->ancestry = {"i00000077"};
  other->ancestry = {"i00000077"};  // the same uids in a list of its own
  using Chain = std::vector<std::string>;
  const struct {
    EffectRef cause;
    Chain heard;
  } facts[] = {{nullptr, {}}, {caused, {"i00000077"}}, {nullptr, {}}, {other, {"i00000077"}}, {caused, {"i00000077"}}};
  for (bool checked : {true, false}) {
    SCOPED_TRACE(checked ? "checked" : "trusted");
    std::optional<testing_support::UncheckedHoldings> trusted;
    if (!checked) trusted.emplace();
    for (const auto& fact : facts) {
      answers.clear();
      publish({notice("n")}, fact.cause);
      ASSERT_TRUE(f.engine().error_message.empty()) << f.engine().error_message;
      ASSERT_EQ(answers.size(), 2u);
      Chain chain = fact.heard;
      chain.push_back(first);
      EXPECT_EQ(answers[0]->ancestry, chain);
      chain.back() = second;
      EXPECT_EQ(answers[1]->ancestry, chain);
    }
  }
}

// The reactions to one fact share one copy of its data; each fact has its own,
// and a write to one reaction's copy reaches no other.
TEST_F(Delivery, EveryReactionCarriesTheDataOfTheFactItAnswered) {
  std::vector<std::pair<std::string, EffectRef>> answers;
  for (Id id : {Id("L1"), Id("L2")})
    f.scripted(id, {GameFact::NOTICE}).on_react = [&answers](const GameFact& fact, const RuleContext&) {
      EffectList effects{labelled("one"), labelled("two")};
      for (const EffectRef& effect : effects) answers.emplace_back(text_of(fact), effect);
      return effects;
    };
  start();
  f.own("L1");
  f.own("L2");
  f.engine().rebuild();
  publish({notice("a"), notice("b")});
  ASSERT_EQ(answers.size(), 8u);
  for (const auto& [text, effect] : answers)
    EXPECT_TRUE(same_bits(effect->causal.get(), Dict{{"text", text}})) << text;
  EXPECT_EQ(&answers[0].second->causal.get(), &answers[3].second->causal.get());
  EXPECT_NE(&answers[0].second->causal.get(), &answers[4].second->causal.get());
  answers[0].second->causal.set("kill", true);
  EXPECT_TRUE(same_bits(answers[0].second->causal.get(), Dict{{"text", "a"}, {"kill", true}}));
  EXPECT_TRUE(same_bits(answers[1].second->causal.get(), Dict{{"text", "a"}}));

  // A fact over a body it shares hands the body itself on; a write still copies.
  answers.clear();
  const auto body = std::make_shared<const Dict>(Dict{{"text", "c"}});
  publish({std::make_shared<GameFact>(GameFact::NOTICE, body)});
  ASSERT_EQ(answers.size(), 4u);
  for (const auto& [text, effect] : answers) EXPECT_EQ(&effect->causal.get(), body.get());
  answers[0].second->causal.set("kill", true);
  EXPECT_TRUE(same_bits(*body, Dict{{"text", "c"}}));
  EXPECT_TRUE(same_bits(answers[0].second->causal.get(), Dict{{"text", "c"}, {"kill", true}}));
}

TEST_F(Delivery, ARevivalNamesItsExecutionAndARewardOriginMarksEveryFact) {
  start();
  auto execution = std::make_shared<ActionExecution>();
  execution->id = 7;
  execution->action_id = "A1";
  const GameEngine::ExecutionRef& handle = execution;
  auto revived = [] { return std::make_shared<GameFact>(GameFact::REVIVED, Dict{{"actor_id", "player"}}); };
  FactRef with = revived(), without = revived();
  EffectRef cause = labelled("reward");
  cause->reward_origin = "enemy.fixture.bandit";
  f.engine().start_command();
  f.engine().push_task([&] {
    f.engine().publish(with, cause, handle);
    f.engine().publish_all({without, notice("n")}, cause);
  });
  f.run();
  EXPECT_EQ(with->data.at("action_id"), Value("A1"));
  EXPECT_EQ(with->data.at("execution_id"), Value(7));
  EXPECT_FALSE(without->data.contains("action_id"));
  for (const FactRef& fact : f.engine().last_facts())
    EXPECT_EQ(fact->data.at("reward_origin"), Value("enemy.fixture.bandit"));
}

// A listener that tells which facts it may react to.
struct Declining : fixtures::Scripted {
  std::function<bool(const GameFact&, const FactQuestion&)> hears;
  bool may_react(const GameFact& fact, const FactQuestion& question) const override {
    return hears(fact, question);
  }
};

// A listener of notices that may react only to the one of its own name, and
// then rolls and answers with a logged effect named after itself.
void hears_own_name(EngineFixture& f, Id id) {
  Declining& listener = f.content.define<Declining>(id);
  listener.listened_facts = {GameFact::NOTICE};
  listener.hears = [id](const GameFact& fact, const FactQuestion&) { return text_of(fact) == id.str(); };
  listener.on_react = [&f, id](const GameFact& fact, const RuleContext& context) {
    f.log.push_back("asked " + id.str());
    context.roll(0.5);
    return text_of(fact) == id.str() ? EffectList{labelled(id)} : EffectList{};
  };
}

// A fact none of its listeners may react to is not set up: no snapshot, no
// hook, no roll. One that some listener may react to asks that one alone.
TEST_F(Delivery, AFactNoListenerMayReactToIsNotSetUp) {
  hears_own_name(f, "L1");
  hears_own_name(f, "L2");
  GameEngine& engine = start();
  f.own("L1");
  f.own("L2");
  engine.rebuild();
  testing_support::UncheckedHoldings trusted;
  const uint64_t snapshots = ContextSnapshot::computed();
  const Rng generator = engine.rng;
  publish({notice("nobody")});
  EXPECT_TRUE(f.log.empty());
  EXPECT_EQ(engine.rng, generator);
  EXPECT_EQ(ContextSnapshot::computed(), snapshots);
  publish({notice("L2")});
  EXPECT_EQ(f.log, (std::vector<std::string>{"asked L2", "ACQUIRE:L2"}));
  EXPECT_NE(engine.rng, generator);
}

// The question names the listener's owner and reads its progress, the clock
// and whether its previous spin idled as its context would: in a rival's
// duel the enemy's spins are its actions, and its idle spins its own.
TEST_F(Delivery, AFactQuestionReadsWhatTheListenersContextReads) {
  for (const char* owner : {"player", "enemy"}) {
    SCOPED_TRACE(owner);
    EngineFixture fixture;
    std::vector<std::string> seen;
    Declining& listener = fixture.content.define<Declining>("L1");
    listener.listened_facts = {GameFact::NOTICE};
    listener.hears = [&seen](const GameFact&, const FactQuestion& q) {
      seen.push_back(q.actor_id.str() + " " + q.progress.at("mark").debug_text() + " " +
                     std::to_string(q.ticks(GameClock::Unit::SPIN)) + " " + std::to_string(q.previous_spin_idle));
      return true;
    };
    listener.on_react = [&seen](const GameFact&, const RuleContext& c) {
      seen.push_back(c.actor_id.str() + " " + c.progress().at("mark").debug_text() + " " +
                     std::to_string(c.ticks(GameClock::Unit::SPIN)) + " " + std::to_string(c.previous_spin_idle));
      return EffectList{};
    };
    GameEngine& engine = fixture.start();
    fixture.add_enemy();
    fixture.start_battle(true);
    fixture.own("L1", owner)->edit_progress().set("mark", 7);
    engine.state.clock.begin(GameClock::Unit::SPIN);
    for (int i = 0; i < 3; ++i) engine.state.clock.begin(GameClock::Unit::ENEMY_ACTION);
    engine.state.battle.previous_spin_idle = true;
    engine.rebuild();
    engine.start_command();
    engine.push_task([&engine] { engine.publish(notice("n")); });
    fixture.run();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0], std::string(owner) + " 7 " + (std::string(owner) == "enemy" ? "3 0" : "1 1"));
  }
}

// With the caches checked a listener that declined reacts all the same,
// alone or beside one that may react, and one that reacts or rolls fails the check.
TEST_F(Delivery, AListenerReactingToAFactItDeclinedFailsTheCheck) {
  using Hook = std::function<EffectList(const GameFact&, const RuleContext&)>;
  const std::vector<std::pair<const char*, Hook>> hooks = {
      {"reacts", [](const GameFact&, const RuleContext&) { return EffectList{labelled("declined")}; }},
      {"rolls",
       [](const GameFact&, const RuleContext& context) {
         context.roll(0.5);
         return EffectList{};
       }},
      {"keeps quiet", [](const GameFact&, const RuleContext&) { return EffectList{}; }},
  };
  for (bool beside : {false, true}) {
    for (const auto& [name, hook] : hooks) {
      SCOPED_TRACE(std::string(name) + (beside ? " beside another" : " alone"));
      EngineFixture fixture;
      fixture.log_kind(Kind::ACQUIRE);
      Declining& declining = fixture.content.define<Declining>("L1");
      declining.listened_facts = {GameFact::NOTICE};
      declining.hears = [](const GameFact&, const FactQuestion&) { return false; };
      declining.on_react = hook;
      if (beside) answers_notices(fixture, "L2");
      GameEngine& engine = fixture.start();
      fixture.command({});
      fixture.own("L1");
      if (beside) fixture.own("L2");
      engine.rebuild();
      engine.start_command();
      engine.push_task([&engine] { engine.publish(notice("n")); });
      fixture.run();
      if (std::string(name) == "keeps quiet")
        EXPECT_EQ(engine.error_message, "");
      else
        EXPECT_NE(engine.error_message.find("L1 reacted to a fact it said it may not react to"), std::string::npos)
            << engine.error_message;
    }
  }
}

// Rows whose react() says it reads only the fact: the first does (its owner's
// MP, its own progress and a roll), the second reads besides its owner's
// values as it says, the third its rates and its opponent's stats besides;
// the fourth reads the stats all the same, the fifth the actors' entries, the
// sixth the gold.
constexpr content::TalentRow FACT_ONLY_ROWS[] = {
    {.id = "T.fact",
     .facts = {content::fact::NOTICE},
     .react = [](const content::TalentRow&, const GameFact& fact, const RuleContext& c) -> EffectList {
       const Value* mark = c.progress_at(Id("mark"));
       return {labelled(printf_format("T.fact %s %g %g %g", text_of(fact).c_str(), c.mp, mark ? mark->as_real() : 0.0,
                                      c.random_real(0, 1)))};
     },
     .react_reads_fact = true},
    {.id = "T.owner",
     .facts = {content::fact::NOTICE},
     .react = [](const content::TalentRow&, const GameFact&, const RuleContext& c) -> EffectList {
       return {labelled(printf_format("T.owner %g %lld %zu %d", c.stats->get(Id("hp_max")),
                                      static_cast<long long>(c.level), c.cooldowns->size(),
                                      static_cast<int>(c.previous_spin_idle)))};
     },
     .react_reads_owner = true},
    {.id = "T.sides",
     .facts = {content::fact::NOTICE},
     .react = [](const content::TalentRow&, const GameFact&, const RuleContext& c) -> EffectList {
       return {labelled(printf_format("T.sides %g %zu %g %g", c.stats->get(Id("hp_max")), c.rates->size(),
                                      c.rates->get(Id("experience"), -1), c.opponent_stats->get(Id("hp_max"))))};
     },
     .react_reads_sides = true},
    {.id = "T.stats",
     .facts = {content::fact::NOTICE},
     .react = [](const content::TalentRow&, const GameFact&, const RuleContext& c) -> EffectList {
       return {labelled(printf_format("T.stats %zu", c.stats->size()))};
     },
     .react_reads_fact = true},
    {.id = "T.actors",
     .facts = {content::fact::NOTICE},
     .react = [](const content::TalentRow&, const GameFact&, const RuleContext& c) -> EffectList {
       return {labelled(printf_format("T.actors %zu", c.actors->size()))};
     },
     .react_reads_owner = true},
    {.id = "T.gold",
     .facts = {content::fact::NOTICE},
     .react = [](const content::TalentRow&, const GameFact&, const RuleContext& c) -> EffectList {
       return {labelled(printf_format("T.gold %g", c.gold))};
     },
     .react_reads_sides = true},
};

struct FactOnly : Delivery {
  FactOnly() {
    for (const content::TalentRow& row : FACT_ONLY_ROWS)
      f.content.add(DefinitionTable::make_row<content::RowTalent>(row, nullptr));
  }
};

// A fact only such listeners may react to takes no snapshot, and reacts and
// draws as with a full context; a listener that reads more, after one of
// them, is given the snapshot as the fact found the run.
TEST_F(FactOnly, AListenerThatReadsOnlyTheFactReactsWithoutASnapshot) {
  f.scripted("L.gold", {GameFact::NOTICE}).on_react = [this](const GameFact&, const RuleContext& c) {
    f.log.push_back(printf_format("L.gold %g", c.gold));
    return EffectList{};
  };
  GameEngine& engine = start();
  f.own("T.fact")->edit_progress().set("mark", 7);
  f.own("T.owner");
  engine.state.player().stats.base.set("hp_max", 120);
  engine.rebuild();
  engine.state.set_gold(5);
  engine.state.actor("player").mp = 40;
  engine.state.battle.cooldowns.add(Id("A01"), 2);
  engine.state.battle.previous_spin_idle = true;
  const Rng generator = engine.rng;
  publish({notice("n")});
  ASSERT_EQ(f.log.size(), 2u);
  const std::vector<std::string> checked = f.log;
  EXPECT_EQ(checked[0].rfind("ACQUIRE:T.fact n 40 7 0.", 0), 0u) << checked[0];
  EXPECT_EQ(checked[1], "ACQUIRE:T.owner 120 1 1 1");
  const Rng drawn = engine.rng;
  EXPECT_NE(drawn, generator);
  testing_support::UncheckedHoldings trusted;
  for (bool beside : {false, true}) {
    SCOPED_TRACE(beside ? "beside one that reads more" : "alone");
    if (beside) {
      f.own("L.gold");
      engine.rebuild();
      engine.state.actor("player").mp = 40;
    }
    f.log.clear();
    engine.rng = generator;
    const uint64_t snapshots = ContextSnapshot::computed();
    publish({notice("n")});
    // The reader logs as it reacts, the reaction when it is carried out.
    std::vector<std::string> expected = checked;
    if (beside) expected.insert(expected.begin(), "L.gold 5");
    EXPECT_EQ(f.log, expected);
    if (!beside) {
      EXPECT_EQ(ContextSnapshot::computed(), snapshots);
    }
    EXPECT_EQ(engine.rng, drawn);
  }
  // The owner's values are read anew once they move.
  engine.state.player().stats.base.set("hp_max", 150);
  engine.rebuild();
  engine.state.battle.cooldowns.add(Id("A02"), 1);
  f.log.clear();
  publish({notice("n")});
  ASSERT_EQ(f.log.size(), 3u);
  EXPECT_EQ(f.log[2], "ACQUIRE:T.owner 150 1 2 1");
}

// A listener that reads its owner's rates and its opponent's stats besides
// reacts without a snapshot in battle too, as it reacts with one; the rates
// and the opponent's stats are read anew once they move.
TEST_F(FactOnly, AListenerThatReadsBothSidesReactsWithoutASnapshot) {
  f.scripted("L.wise", {}).on_modifiers = [](const ModifierContext&) {
    return std::vector<ValueModifier>{ValueModifier::flat(Id("experience"), 0.5)};
  };
  GameEngine& engine = start();
  f.own("T.sides");
  ActorState& enemy = f.add_enemy();
  enemy.stats.base.set("hp_max", 300);
  f.start_battle();
  engine.state.player().stats.base.set("hp_max", 120);
  engine.rebuild();
  publish({notice("n")});
  ASSERT_EQ(f.log.size(), 1u);
  const std::string checked = f.log[0];
  EXPECT_EQ(checked.rfind("ACQUIRE:T.sides 120 ", 0), 0u) << checked;
  EXPECT_EQ(checked.find(" 0 "), std::string::npos) << "the rates are missing: " << checked;
  EXPECT_NE(checked.find(" 1 300"), std::string::npos) << checked;
  testing_support::UncheckedHoldings trusted;
  f.log.clear();
  const uint64_t snapshots = ContextSnapshot::computed();
  publish({notice("n")});
  EXPECT_EQ(f.log, std::vector<std::string>{checked});
  EXPECT_EQ(ContextSnapshot::computed(), snapshots);
  enemy.stats.base.set("hp_max", 350);
  engine.rebuild();
  f.log.clear();
  publish({notice("n")});
  ASSERT_EQ(f.log.size(), 1u);
  EXPECT_NE(f.log[0].find(" 1 350"), std::string::npos) << f.log[0];
  f.own("L.wise");
  engine.rebuild();
  f.log.clear();
  publish({notice("n")});
  ASSERT_EQ(f.log.size(), 1u);
  EXPECT_NE(f.log[0].find(" 1.5 350"), std::string::npos) << f.log[0];
}

// One light context serves a run of its owner's listeners that read no more
// than it holds: each reacts, and draws, as with a full context, the
// reactions in listener order, and none takes a snapshot.
TEST_F(FactOnly, ListenersThatReadLessReactWithTheContextOfOneThatReadMore) {
  GameEngine& engine = start();
  int64_t mark = 0;
  for (Id id : {Id("T.fact"), Id("T.owner"), Id("T.sides"), Id("T.fact"), Id("T.owner"), Id("T.sides")})
    f.own(id)->edit_progress().set("mark", ++mark);
  f.add_enemy().stats.base.set("hp_max", 300);
  f.start_battle();
  engine.state.player().stats.base.set("hp_max", 120);
  engine.state.actor("player").mp = 40;
  engine.state.battle.cooldowns.add(Id("A01"), 2);
  engine.rebuild();
  const Rng generator = engine.rng;
  publish({notice("n")});
  const std::vector<std::string> checked = f.log;
  ASSERT_EQ(checked.size(), 6u);
  const Rng drawn = engine.rng;
  testing_support::UncheckedHoldings trusted;
  f.log.clear();
  engine.rng = generator;
  const uint64_t snapshots = ContextSnapshot::computed();
  publish({notice("n")});
  EXPECT_EQ(f.log, checked);
  EXPECT_EQ(ContextSnapshot::computed(), snapshots);
  EXPECT_EQ(engine.rng, drawn);
}

// The owner's stats and rates are kept while its sheet reads as it did; a
// build that moves its stats but no rate keeps the rates, and the next build
// that moves a rate has them read again. Trusted, the kept values are what
// the listener sees; checked, each is held against a read made anew.
TEST(FactOnlyKept, TheOwnersKeptStatsAndRatesFollowEachBuild) {
  auto flat = [](Id stat, double amount) {
    return [stat, amount](const ModifierContext&) {
      return std::vector<ValueModifier>{ValueModifier::flat(stat, amount)};
    };
  };
  for (bool checked : {false, true}) {
    SCOPED_TRACE(checked ? "checked" : "trusted");
    EngineFixture fixture;
    fixture.log_kind(Kind::ACQUIRE);
    for (const content::TalentRow& row : FACT_ONLY_ROWS)
      fixture.content.add(DefinitionTable::make_row<content::RowTalent>(row, nullptr));
    fixture.scripted("L.tough", {}).on_modifiers = flat(Id("hp_max"), 30);
    fixture.scripted("L.wise", {}).on_modifiers = flat(Id("experience"), 0.5);
    std::optional<testing_support::UncheckedHoldings> trusted;
    if (!checked) trusted.emplace();
    GameEngine& engine = fixture.start();
    fixture.own("T.sides");
    fixture.add_enemy().stats.base.set("hp_max", 300);
    fixture.start_battle();
    engine.state.player().stats.base.set("hp_max", 120);
    engine.rebuild();
    // Each step: the talent owned before the rebuild, and the player's hp_max and experience rate read then.
    const struct {
      const char* owned;
      const char* seen;
    } steps[] = {{nullptr, "120 "}, {nullptr, "120 "}, {"L.tough", "150 "}, {"L.wise", "150 "}};
    std::string rates_before;
    for (const auto& step : steps) {
      SCOPED_TRACE(step.owned ? step.owned : "none");
      if (step.owned) fixture.own(step.owned);
      engine.rebuild();
      fixture.log.clear();
      fixture.command({});
      engine.start_command();
      engine.push_task([&engine] { engine.publish(notice("n")); });
      fixture.run();
      ASSERT_TRUE(engine.error_message.empty()) << engine.error_message;
      ASSERT_EQ(fixture.log.size(), 1u);
      const std::string& line = fixture.log[0];
      EXPECT_EQ(line.rfind(std::string("ACQUIRE:T.sides ") + step.seen, 0), 0u) << line;
      const bool wise = step.owned && std::string(step.owned) == "L.wise";
      EXPECT_NE(line.find(wise ? " 1.5 300" : " 1 300"), std::string::npos) << line;
    }
  }
}

// Checked, a listener that says it reads only the fact (and its owner's
// values, and its rates and its opponent's) is held to what a context of those
// alone gives: one that reads the stats, the actors' entries or the gold
// besides fails the delivery.
TEST(FactOnlyChecked, AListenerThatReadsMoreThanItSaysFailsTheCheck) {
  for (const auto& [id, message] :
       {std::pair{"T.stats", "T.stats: its react() reads more than the fact"},
        std::pair{"T.actors", "T.actors: its react() reads more than the fact and its owner"},
        std::pair{"T.gold", "T.gold: its react() reads more than the fact and both sides"}}) {
    SCOPED_TRACE(id);
    EngineFixture fixture;
    for (const content::TalentRow& row : FACT_ONLY_ROWS)
      fixture.content.add(DefinitionTable::make_row<content::RowTalent>(row, nullptr));
    GameEngine& engine = fixture.start();
    fixture.command({});
    fixture.own(id);
    engine.state.set_gold(5);
    engine.rebuild();
    engine.start_command();
    engine.push_task([&engine] { engine.publish(notice("n")); });
    fixture.run();
    EXPECT_NE(engine.error_message.find(message), std::string::npos) << engine.error_message;
  }
}

// A listener the index gives is not asked again whether it listens to the
// kind; with the caches checked one listed for a kind it no longer listens to
// fails the delivery.
TEST_F(Delivery, AListenerListedForAKindItDoesNotListenToFailsTheCheck) {
  fixtures::Scripted& listener = f.scripted("L1", {GameFact::NOTICE});
  GameEngine& engine = start();
  f.own("L1");
  engine.rebuild();
  listener.listened_facts = {GameFact::BATTLE_STARTED};
  engine.start_command();
  engine.push_task([&engine] { engine.publish(notice("n")); });
  f.run();
  EXPECT_NE(engine.error_message.find("L1 is listed for a fact it does not listen to"), std::string::npos)
      << engine.error_message;
}

TEST_F(Delivery, LastFactsAreEmptyWhileBusyAndSurviveAFailure) {
  f.rules->dispatch.set(Kind::REMOVE, [](GameEngine& engine, const EffectRef&) { engine.fail("broken"); });
  GameEngine& engine = start();
  engine.start_command();
  engine.push_task([&] {
    engine.push_task([&] { engine.enqueue({RuleEffect::remove("i1")}); });
    engine.publish(notice("before"));
  });
  engine.pump(2);
  EXPECT_TRUE(engine.last_facts().empty());
  f.run();
  std::vector<FactRef> facts = engine.last_facts();
  ASSERT_EQ(facts.size(), 1u);
  facts[0]->data.set("text", "changed");
  EXPECT_EQ(text_of(*engine.last_facts()[0]), "before");
}

}  // namespace
}  // namespace wf
