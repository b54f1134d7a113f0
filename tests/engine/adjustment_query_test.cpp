#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "battle/action_execution.h"
#include "content/kit/formula.h"
#include "content/kit/talent_rows.h"
#include "engine/context_snapshot.h"
#include "fixtures/engine_fixture.h"
#include "model/contexts/frozen.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/status_definition.h"
#include "model/records/effect_instance.h"
#include "model/records/rule_adjustment.h"
#include "support/check_message.h"
#include "support/holdings_check.h"

namespace wf {
namespace {

using fixtures::EngineFixture;
using fixtures::labelled;
using fixtures::Scripted;
using fixtures::ScriptedStatus;
using Phase = RuleAdjustment::Phase;

RuleAdjustment damage_term(double amount) {
  RuleAdjustment adjustment;
  adjustment.modifier = ValueModifier::flat("damage", amount);
  return adjustment;
}

struct Adjustments : ::testing::Test {
  GameEngine& start() { return f.start(); }
  EngineFixture f;
};

TEST_F(Adjustments, APhaseNobodyListensForCostsNothing) {
  f.scripted("T1", {}, {Phase::DAMAGE}).on_before = [](Phase, const AdjustmentContext&) {
    return RuleAdjustments{damage_term(1)};
  };
  GameEngine& engine = start();
  f.own("T1");
  engine.rebuild();
  const uint64_t before = ContextSnapshot::computed();
  const Rng generator = engine.rng;
  EXPECT_TRUE(engine.before("player", Phase::COST, {}, 10).empty());
  EXPECT_TRUE(engine.before("enemy", Phase::DAMAGE, {}, 10).empty());
  EXPECT_EQ(ContextSnapshot::computed(), before);
  EXPECT_EQ(engine.rng, generator);
}

TEST_F(Adjustments, SourcesAnswerInInstanceOrderStampedWithTheirOrigin) {
  for (Id id : {Id("T1"), Id("T2")})
    f.scripted(id, {}, {Phase::DAMAGE}).on_before = [id](Phase, const AdjustmentContext& context) {
      EXPECT_EQ(context.requested, 10);
      EXPECT_EQ(context.query().get("damage_type"), Value("fire"));
      return RuleAdjustments{damage_term(id == Id("T1") ? 1 : 2), damage_term(3)};
    };
  GameEngine& engine = start();
  InstanceRef second = f.own("T2");
  InstanceRef first = f.own("T1");
  std::swap(engine.state.instances[0], engine.state.instances[1]);  // list order is not instance order
  f.own("T1", "enemy");
  engine.rebuild();
  RuleAdjustments answers = engine.before("player", Phase::DAMAGE, {{"damage_type", "fire"}}, 10);
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_EQ(answers[0].modifier.amount, 2);  // T2 was made first
  EXPECT_EQ(answers[0].source_uid, second->uid);
  EXPECT_EQ(answers[0].source_definition_id, Id("T2"));
  EXPECT_EQ(answers[1].term().source_uid, second->uid);
  EXPECT_EQ(answers[2].source_uid, first->uid);
  EXPECT_EQ(answers[3].source_definition_id, Id("T1"));
}

// An incoming status is no indexed source: its answers carry its uid all the same,
// and the terms they give are stamped with it.
TEST_F(Adjustments, AnIncomingStatusStampsItsAnswersLikeAnIndexedSource) {
  f.scripted("T1", {}, {Phase::DAMAGE}).on_before = [](Phase, const AdjustmentContext&) {
    return RuleAdjustments{damage_term(1)};
  };
  fixtures::ScriptedStatus& status = f.status("S.incoming");
  status.consume = StatusDefinition::Consume::NEXT_DIRECT_DAMAGE;
  status.listened_phases = {Phase::DAMAGE};
  status.on_before = [](Phase, const AdjustmentContext&) { return RuleAdjustments{damage_term(2)}; };
  GameEngine& engine = start();
  InstanceRef talent = f.own("T1");
  StatusRef incoming = f.apply_status("S.incoming");
  engine.rebuild();
  RuleAdjustments answers = engine.before("player", Phase::DAMAGE, {}, 10, nullptr, {incoming});
  ASSERT_EQ(answers.size(), 2u);
  std::vector<std::pair<double, std::string>> stamped;
  for (const ValueModifier& term : RuleAdjustment::terms_for(answers, "damage"))
    stamped.emplace_back(term.amount, term.source_uid.str());
  EXPECT_EQ(stamped, (std::vector<std::pair<double, std::string>>{{1, talent->uid}, {2, incoming->uid}}));
  EXPECT_EQ(answers[1].source_definition_id, Id("S.incoming"));
}

// Sources of one owner share a rebound context: each must still see exactly
// what a context made for it alone would hold.
TEST_F(Adjustments, EachSourceSeesItsOwnInstance) {
  struct Seen {
    std::string uid;
    Id definition;
    Value progress;
    Id caster;
    double hp;
  };
  std::vector<Seen> seen;
  for (Id id : {Id("T1"), Id("T2")})
    f.scripted(id, {}, {Phase::DAMAGE}).on_before = [&](Phase, const AdjustmentContext& context) {
      seen.push_back({context.source_uid, context.definition_id, Value(context.progress()), context.caster_id,
                      context.hp});
      return RuleAdjustments{};
    };
  GameEngine& engine = start();
  InstanceRef first = f.own("T1");
  first->edit_progress().set("stacks", 3);
  InstanceRef second = f.own("T2");
  InstanceRef third = f.own("T1");
  f.add_enemy();
  f.own("T2", "enemy");
  engine.rebuild();
  engine.before("player", Phase::DAMAGE, {}, 1);
  ASSERT_EQ(seen.size(), 3u);
  int index = 0;
  for (const InstanceRef& instance : {first, second, third}) {
    const RuleContext fresh = engine.context(*instance);
    const Seen& got = seen[index++];
    EXPECT_EQ(got.uid, fresh.source_uid);
    EXPECT_EQ(got.definition, fresh.definition_id);
    EXPECT_EQ(got.progress, Value(fresh.progress()));
    EXPECT_EQ(got.caster, fresh.caster_id);
    EXPECT_EQ(got.hp, fresh.hp);
  }
}

TEST_F(Adjustments, EstimatesRollACopyOfTheGenerator) {
  f.scripted("T1", {}, {Phase::DAMAGE}).on_before = [](Phase, const AdjustmentContext& context) {
    context.roll(0.5);
    context.roll(0.5);
    return RuleAdjustments{};
  };
  GameEngine& engine = start();
  f.own("T1");
  engine.rebuild();
  Rng unchanged = engine.rng;
  engine.before("player", Phase::DAMAGE, {}, 1, nullptr, {}, true);
  auto preview = std::make_shared<ActionExecution>();
  preview->preview = true;
  engine.before("player", Phase::DAMAGE, {}, 1, preview);
  EXPECT_EQ(engine.rng, unchanged);
  engine.before("player", Phase::DAMAGE, {}, 1);
  unchanged.next_u32();
  unchanged.next_u32();
  EXPECT_EQ(engine.rng, unchanged);
}

TEST_F(Adjustments, TheContextCarriesTheTargetsResourcesAndWhatWasPaid) {
  std::vector<double> seen;
  Frozen<Dict> kept;  // what a source may hold of a question's payment
  f.scripted("T1", {}, {Phase::DAMAGE}).on_before = [&](Phase, const AdjustmentContext& context) {
    seen = {context.target_hp, context.target_mp, context.paid->at("mp").as_real()};
    if (kept.get().empty()) kept = context.paid;
    return RuleAdjustments{};
  };
  GameEngine& engine = start();
  f.own("T1");
  ActorState& enemy = f.add_enemy();
  enemy.hp = 30;
  enemy.mp = 4;
  engine.rebuild();
  auto execution = std::make_shared<ActionExecution>();
  execution->paid = {{"mp", 6.0}};
  engine.before("player", Phase::DAMAGE, {{"target_id", "enemy"}}, 1, execution);
  EXPECT_EQ(seen, (std::vector<double>{30, 4, 6}));
  // Questions of one payment share its frozen copy; a payment written anew,
  // or another execution's, is read as it is now, and what was kept stays.
  execution->paid = {{"mp", 9.0}};
  engine.before("player", Phase::DAMAGE, {{"target_id", "enemy"}}, 1, execution);
  EXPECT_EQ(seen, (std::vector<double>{30, 4, 9}));
  auto other = std::make_shared<ActionExecution>();
  other->paid = {{"mp", 2.0}};
  engine.before("player", Phase::DAMAGE, {{"target_id", "enemy"}}, 1, other);
  EXPECT_EQ(seen, (std::vector<double>{30, 4, 2}));
  EXPECT_EQ(kept->at("mp"), Value(6.0));
  EXPECT_EQ(check_message([&] {
              engine.before("player", Phase::DAMAGE, {{"target_id", "ghost"}}, 1);
            }),
            "Adjustment query for a target that is not an actor: \"ghost\"");
}

// Sources that tell which questions they may answer.
struct DecliningSource : Scripted {
  std::function<bool(Phase, const AdjustmentQuestion&)> asks;
  bool may_answer(Phase phase, const AdjustmentQuestion& question) const override {
    return asks(phase, question);
  }
};
struct DecliningStatus : ScriptedStatus {
  std::function<bool(Phase, const AdjustmentQuestion&)> asks;
  bool may_answer(Phase phase, const AdjustmentQuestion& question) const override {
    return asks(phase, question);
  }
};

// A question none of its sources may answer is not set up: no snapshot, no
// hook, no roll. Of one that some source may answer only the sources that may
// are asked; with the caches checked the others are asked all the same.
TEST_F(Adjustments, AQuestionNoSourceMayAnswerIsNotSetUp) {
  int asked = 0;
  auto define = [&](Id id, const char* answered) {
    DecliningSource& source = f.content.define<DecliningSource>(id);
    source.listened_phases = {Phase::DAMAGE};
    source.asks = [answered](Phase, const AdjustmentQuestion& question) {
      return question.query.get("damage_type") == Value(answered);
    };
    source.on_before = [&asked, answered](Phase, const AdjustmentContext& context) {
      ++asked;
      if (context.query().get("damage_type") != Value(answered)) return RuleAdjustments{};
      context.roll(0.5);
      return RuleAdjustments{damage_term(1)};
    };
  };
  define("T1", "fire");
  define("T2", "ice");
  GameEngine& engine = start();
  f.own("T1");
  f.own("T2");
  engine.rebuild();
  const Rng generator = engine.rng;
  {
    testing_support::UncheckedHoldings trusted;
    const uint64_t snapshots = ContextSnapshot::computed();
    EXPECT_TRUE(engine.before("player", Phase::DAMAGE, {{"damage_type", "poison"}}, 10).empty());
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(engine.rng, generator);
    EXPECT_EQ(ContextSnapshot::computed(), snapshots);
    // Either source may answer alone, the other declining before or after it.
    for (const char* type : {"fire", "ice"}) {
      asked = 0;
      EXPECT_EQ(engine.before("player", Phase::DAMAGE, {{"damage_type", type}}, 10).size(), 1u) << type;
      EXPECT_EQ(asked, 1) << type;
    }
    EXPECT_NE(engine.rng, generator);
  }
  // Checked, the declining source is asked too, and the draws are the same.
  Rng checked = engine.rng;
  engine.rng = generator;
  asked = 0;
  for (const char* type : {"fire", "ice"})
    EXPECT_EQ(engine.before("player", Phase::DAMAGE, {{"damage_type", type}}, 10).size(), 1u) << type;
  EXPECT_EQ(asked, 4);
  EXPECT_EQ(engine.rng, checked);
}

// Rows whose before() says it reads only the question: the first does, from
// the owner's MP and the generator; the second reads the stats all the same.
constexpr content::TalentRow QUESTION_ONLY_ROWS[] = {
    {.id = "T.question",
     .n = {.a = content::quantity::MP * 0.5},
     .phases = {Phase::DAMAGE},
     .before =
         [](const content::TalentRow& row, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (c.subject().is_from(c.actor_id)) out.push_back(damage_term(row.n.a(c) + c.random_real(0, 1)));
         },
     .before_reads_question = true},
    {.id = "T.stats",
     .phases = {Phase::DAMAGE},
     .before = [](const content::TalentRow&, Phase, const AdjustmentContext& c,
                  RuleAdjustments& out) { out.push_back(damage_term(static_cast<double>(c.stats->size()))); },
     .before_reads_question = true},
};

// A question only such sources may answer takes no snapshot, and answers and
// draws as a full context would; checked, each is held to that.
TEST_F(Adjustments, ASourceThatReadsOnlyTheQuestionIsAskedWithoutASnapshot) {
  for (const content::TalentRow& row : QUESTION_ONLY_ROWS)
    f.content.add(DefinitionTable::make_row<content::RowTalent>(row, nullptr));
  GameEngine& engine = start();
  InstanceRef talent = f.own("T.question");
  engine.rebuild();
  engine.state.actor("player").mp = 40;
  const Query own{{"actor_id", "player"}};
  const Rng generator = engine.rng;
  const RuleAdjustments checked = engine.before("player", Phase::DAMAGE, own, 10);
  ASSERT_EQ(checked.size(), 1u);
  EXPECT_GE(checked[0].modifier.amount, 20);
  EXPECT_LT(checked[0].modifier.amount, 21);
  EXPECT_EQ(checked[0].source_uid, Id(talent->uid));
  EXPECT_NE(engine.rng, generator);
  const Rng drawn = engine.rng;
  engine.rng = generator;
  {
    testing_support::UncheckedHoldings trusted;
    const uint64_t snapshots = ContextSnapshot::computed();
    const RuleAdjustments light = engine.before("player", Phase::DAMAGE, own, 10);
    EXPECT_EQ(ContextSnapshot::computed(), snapshots);
    ASSERT_EQ(light.size(), 1u);
    EXPECT_TRUE(same_answer(light[0], checked[0]));
    EXPECT_EQ(light[0].source_uid, checked[0].source_uid);
    EXPECT_EQ(light[0].source_definition_id, checked[0].source_definition_id);
    EXPECT_EQ(engine.rng, drawn);
  }
  // One that reads more than it says is caught while checked.
  f.own("T.stats");
  engine.rebuild();
  EXPECT_NE(check_message([&] {
              engine.before("player", Phase::DAMAGE, own, 10);
            }).find("T.stats: its before() reads more than the question"),
            std::string::npos);
}

// An execution's prepared statuses are asked only about the phases they
// listen to, by bits the execution keeps, and a caller that asks whether
// anyone would be asked hears the same; a status prepared after a question
// is asked at the next, trusted or checked, and kept bits that no longer tell
// the list are caught while checked.
TEST_F(Adjustments, PreparedStatusesAreAskedOnlyAboutThePhasesTheyListenTo) {
  int asked = 0;
  for (auto [id, phase] :
       {std::pair<const char*, Phase>{"S.cost", Phase::COST}, {"S.damage", Phase::DAMAGE}}) {
    ScriptedStatus& status = f.status(id);
    status.listened_phases = {phase};
    status.consume = StatusDefinition::Consume::EXECUTION;
    status.on_before = [&asked](Phase, const AdjustmentContext&) {
      ++asked;
      return RuleAdjustments{damage_term(1)};
    };
  }
  GameEngine& engine = start();
  engine.rebuild();
  auto execution = std::make_shared<ActionExecution>();
  auto prepare = [&execution](const char* id, const char* uid) {
    auto copy = std::make_shared<EffectInstance>();
    copy->uid = uid;
    copy->definition_id = id;
    copy->owner_id = "player";
    execution->prepared.push_back(copy);
  };
  for (const bool checked : {true, false}) {
    SCOPED_TRACE(checked ? "checked" : "trusted");
    std::optional<testing_support::UncheckedHoldings> trusted;
    if (!checked) trusted.emplace();
    asked = 0;
    execution = std::make_shared<ActionExecution>();
    execution->actor_id = "player";
    prepare("S.cost", "i00000098");
    EXPECT_FALSE(engine.has_askers("player", Phase::DAMAGE, execution));
    EXPECT_TRUE(engine.has_askers("player", Phase::COST, execution));
    EXPECT_TRUE(engine.before("player", Phase::DAMAGE, {}, 1, execution).empty());
    EXPECT_EQ(engine.before("player", Phase::COST, {}, 1, execution).size(), 1u);
    prepare("S.damage", "i00000099");
    EXPECT_TRUE(engine.has_askers("player", Phase::DAMAGE, execution));
    EXPECT_EQ(engine.before("player", Phase::DAMAGE, {}, 1, execution).size(), 1u);
    EXPECT_EQ(asked, 2);
  }
  execution->prepared_phases.bits = 0;
  for (const Phase phase : {Phase::DAMAGE, Phase::RECOVERY})
    EXPECT_NE(check_message([&] {
                engine.before("player", phase, {}, 1, execution);
              }).find("The phases kept for the prepared statuses"),
              std::string::npos);
}

// A context made for the first source that may answer, and rebound past the
// ones that decline, names the caster of the source it is rebound to: a status
// its caster, a talent after it its owner.
TEST_F(Adjustments, AContextReboundPastDecliningSourcesNamesItsSourcesCaster) {
  std::vector<std::string> seen;
  auto define = [&seen](auto& source, Id id, bool answers) {
    source.listened_phases = {Phase::DAMAGE};
    source.asks = [answers](Phase, const AdjustmentQuestion&) { return answers; };
    source.on_before = [&seen, id](Phase, const AdjustmentContext& c) {
      seen.push_back(id.str() + " " + c.actor_id.str() + "/" + c.caster_id.str());
      return RuleAdjustments{};
    };
  };
  define(f.content.define<DecliningStatus>("S.declines"), "S.declines", false);
  define(f.content.define<DecliningStatus>("S.answers"), "S.answers", true);
  define(f.content.define<DecliningSource>("T1"), "T1", false);
  define(f.content.define<DecliningSource>("T2"), "T2", true);
  GameEngine& engine = start();
  f.add_enemy();
  f.apply_status("S.declines")->caster_id = "enemy";
  f.apply_status("S.answers")->caster_id = "enemy";
  f.own("T1");
  f.own("T2");
  engine.rebuild();
  {
    testing_support::UncheckedHoldings trusted;
    engine.before("player", Phase::DAMAGE, {}, 10);
    EXPECT_EQ(seen, (std::vector<std::string>{"S.answers player/enemy", "T2 player/player"}));
  }
  seen.clear();
  engine.before("player", Phase::DAMAGE, {}, 10);
  EXPECT_EQ(seen, (std::vector<std::string>{"S.declines player/enemy", "S.answers player/enemy",
                                            "T1 player/player", "T2 player/player"}));
}

// The engine sifts the index's list itself, after each source's word: a
// status spent on the next item is asked only of its item and, observing, only
// an observer is asked; the same whether the caches are checked or not.
TEST_F(Adjustments, TheIndexedListIsSiftedAsTheIndexWouldSelectIt) {
  std::vector<std::string> seen;
  auto note = [&seen](Id id) {
    return [&seen, id](Phase, const AdjustmentContext&) {
      seen.push_back(id.str());
      return RuleAdjustments{damage_term(1)};
    };
  };
  ScriptedStatus& item = f.status("S.item");
  item.consume = StatusDefinition::Consume::NEXT_ITEM;
  item.scope = {{"item_id", "I.potion"}};
  item.listened_phases = {Phase::DAMAGE};
  item.observed_phases = {Phase::DAMAGE};
  item.on_before = note("S.item");
  f.scripted("T1", {}, {Phase::DAMAGE}).on_before = note("T1");
  GameEngine& engine = start();
  f.own("T1");
  f.apply_status("S.item");
  engine.rebuild();
  auto ask = [&](const Query& query, bool observing) {
    seen.clear();
    engine.before("player", Phase::DAMAGE, query, 10, nullptr, {}, false, observing);
    return seen;
  };
  const Query potion{{"item_id", "I.potion"}}, other{{"item_id", "I.other"}};
  for (bool checked : {true, false}) {
    SCOPED_TRACE(checked ? "checked" : "trusted");
    std::optional<testing_support::UncheckedHoldings> trusted;
    if (!checked) trusted.emplace();
    EXPECT_EQ(ask(other, false), std::vector<std::string>{"T1"});
    EXPECT_EQ(ask(potion, false), (std::vector<std::string>{"T1", "S.item"}));
    EXPECT_TRUE(ask(other, true).empty());
    EXPECT_EQ(ask(potion, true), std::vector<std::string>{"S.item"});
  }
}

// The question names the owner and caster that the source's context names:
// a status its caster, any other source its owner.
TEST_F(Adjustments, AQuestionNamesTheOwnerAndCasterOfTheSourcesContext) {
  std::vector<std::string> seen;
  auto note = [&seen](const char* what, Id actor, Id caster) {
    seen.push_back(std::string(what) + " " + actor.str() + "/" + caster.str());
  };
  DecliningSource& talent = f.content.define<DecliningSource>("T1");
  DecliningStatus& status = f.content.define<DecliningStatus>("S.asked");
  talent.listened_phases = status.listened_phases = {Phase::DAMAGE};
  talent.asks = [&](Phase, const AdjustmentQuestion& q) {
    note("question", q.actor_id, q.caster_id);
    return false;
  };
  status.asks = [&](Phase, const AdjustmentQuestion& q) {
    note("question", q.actor_id, q.caster_id);
    return true;
  };
  talent.on_before = status.on_before = [&](Phase, const AdjustmentContext& c) {
    note("context", c.actor_id, c.caster_id);
    return RuleAdjustments{};
  };
  GameEngine& engine = start();
  f.add_enemy();
  f.own("T1");
  f.apply_status("S.asked")->caster_id = "enemy";
  engine.rebuild();
  engine.before("player", Phase::DAMAGE, {}, 10);
  // Asked until one may answer; then each source, in instance order.
  EXPECT_EQ(seen, (std::vector<std::string>{"question player/player", "question player/enemy",
                                            "context player/player", "context player/enemy"}));
}

// What a source may do in the hook of a question it declined: all but
// keeping quiet break its word.
using DeclinedHook = std::function<RuleAdjustments(Phase, const AdjustmentContext&)>;
std::vector<std::pair<const char*, DeclinedHook>> declined_hooks() {
  return {
      {"answers", [](Phase, const AdjustmentContext&) { return RuleAdjustments{damage_term(1)}; }},
      {"rolls",
       [](Phase, const AdjustmentContext& context) {
         context.roll(0.5);
         return RuleAdjustments{};
       }},
      {"checks luck",
       [](Phase, const AdjustmentContext& context) {
         context.luck_check(50, "declined");
         return RuleAdjustments{};
       }},
      {"keeps quiet", [](Phase, const AdjustmentContext&) { return RuleAdjustments{}; }},
  };
}
// A source of the DAMAGE phase that declines every question and then does what the hook does.
void declining(EngineFixture& fixture, Id id, const DeclinedHook& hook) {
  DecliningSource& source = fixture.content.define<DecliningSource>(id);
  source.listened_phases = {Phase::DAMAGE};
  source.asks = [](Phase, const AdjustmentQuestion&) { return false; };
  source.on_before = hook;
}

// With the caches checked the declined question is asked all the same, and a
// source that answers, raises a fact or rolls when it said it may not fails it.
TEST_F(Adjustments, ASourceActingOnAQuestionItDeclinedFailsTheCheck) {
  for (const auto& [name, hook] : declined_hooks()) {
    SCOPED_TRACE(name);
    EngineFixture fixture;
    declining(fixture, "T1", hook);
    GameEngine& engine = fixture.start();
    fixture.own("T1");
    engine.rebuild();
    const std::string failed = check_message([&] { engine.before("player", Phase::DAMAGE, {}, 10); });
    EXPECT_EQ(failed, std::string(name) == "keeps quiet"
                          ? "(no check failed)"
                          : "A source answered a question it said it may not answer");
  }
}

// A source that declines beside one that may answer is left out; with the
// caches checked it is asked in the run of sources and held to its word there.
TEST_F(Adjustments, ASourceDecliningBesideAnAnsweringOneIsHeldToItsWord) {
  for (const auto& [name, hook] : declined_hooks()) {
    SCOPED_TRACE(name);
    EngineFixture fixture;
    declining(fixture, "T1", hook);
    fixture.scripted("T2", {}, {Phase::DAMAGE}).on_before = [](Phase, const AdjustmentContext& context) {
      context.roll(0.5);
      return RuleAdjustments{damage_term(2)};
    };
    GameEngine& engine = fixture.start();
    fixture.own("T1");
    fixture.own("T2");
    engine.rebuild();
    size_t answers = 0;
    const std::string failed =
        check_message([&] { answers = engine.before("player", Phase::DAMAGE, {}, 10).size(); });
    if (std::string(name) == "keeps quiet") {
      EXPECT_EQ(failed, "(no check failed)");
      EXPECT_EQ(answers, 1u);
    } else {
      EXPECT_EQ(failed, "T1 answered a question it said it may not answer");
    }
  }
}

struct Luck : Adjustments {
  Luck() {
    f.scripted("T1", {}, {Phase::DAMAGE}).on_before = [](Phase, const AdjustmentContext& context) {
      context.luck_check(60, "first");
      context.luck_check(70, "second");
      return RuleAdjustments{};
    };
    f.log_kind(RuleEffect::Kind::ACQUIRE);
  }
  std::vector<std::string> delivered() {
    std::vector<std::string> keys;
    for (const FactRef& fact : f.engine().last_facts())
      if (fact->kind != GameFact::BUILD_CHANGED)
        keys.push_back(fact->data.contains("key") ? fact->data.at("key").as_string() : fact->kind.str());
    return keys;
  }
};

TEST_F(Luck, ChecksInHooksWaitForTheNextPublication) {
  GameEngine& engine = start();
  InstanceRef talent = f.own("T1");
  engine.rebuild();
  engine.before("player", Phase::DAMAGE, {}, 1, nullptr, {}, true);
  EXPECT_EQ(engine.pending_luck_count(), 0u);  // an estimate checks no luck
  engine.start_command();
  engine.push_task([&] {
    engine.before("player", Phase::DAMAGE, {}, 1);
    EXPECT_EQ(engine.pending_luck_count(), 2u);
    engine.publish(std::make_shared<GameFact>(GameFact::NOTICE));
  });
  f.run();
  EXPECT_EQ(delivered(), (std::vector<std::string>{"first", "second", "notice"}));
  const FactRef first = engine.last_facts()[0];
  EXPECT_EQ(first->source_uid, talent->uid);
  EXPECT_EQ(first->source_definition_id, Id("T1"));
  EXPECT_EQ(first->ancestry, std::vector<std::string>{talent->uid});
}

TEST_F(Luck, AContinuationResumesBehindThePendingChecks) {
  GameEngine& engine = start();
  f.own("T1");
  engine.rebuild();
  engine.start_command();
  engine.push_task([&] {
    EXPECT_FALSE(engine.resume_after_checks([] {}));
    EXPECT_EQ(engine.task_count(), 0u);
    engine.before("player", Phase::DAMAGE, {}, 1);
    EXPECT_TRUE(
        engine.resume_after_checks([&] { engine.publish(std::make_shared<GameFact>(GameFact::NOTICE)); }));
    EXPECT_EQ(engine.task_count(), 3u);
  });
  f.run();
  EXPECT_EQ(delivered(), (std::vector<std::string>{"first", "second", "notice"}));
}

TEST_F(Luck, ACommandStartDiscardsUndeliveredChecks) {
  GameEngine& engine = start();
  f.own("T1");
  engine.rebuild();
  engine.before("player", Phase::DAMAGE, {}, 1);
  EXPECT_EQ(engine.pending_luck_count(), 2u);
  f.command({});
  EXPECT_EQ(engine.pending_luck_count(), 0u);
  EXPECT_TRUE(delivered().empty());
}

TEST_F(Adjustments, ARollDrawsOnceWhateverTheChance) {
  GameEngine& engine = start();
  for (auto [chance, result] : {std::pair{1.0, true}, {0.0, false}, {2.0, true}, {-1.0, false}}) {
    Rng expected = engine.rng;
    expected.next_u32();
    EXPECT_EQ(engine.roll(chance), result) << chance;
    EXPECT_EQ(engine.rng, expected);
  }
}

TEST_F(Adjustments, StatsAreReassembledOnlyWhenSomethingTheyReadChanged) {
  Scripted& talent = f.scripted("T1", {GameFact::LEVELED});
  talent.on_modifiers = [](const ModifierContext& context) {
    return std::vector<ValueModifier>{ValueModifier::flat("atk", context.hp() > 50 ? 5 : 1)};
  };
  talent.on_react = [](const GameFact&, const RuleContext&) {
    return EffectList{RuleEffect::progress("", "hp", 80)};
  };
  f.rules->dispatch.set(RuleEffect::Kind::SET_PROGRESS, [](GameEngine& engine, const EffectRef& effect) {
    ActorState& player = engine.state.player();
    (effect->entry_key == Id("hp") ? player.hp : player.gold) = effect->entry_value.as_real();
    engine.rebuild();
  });
  GameEngine& engine = start();
  std::vector<std::pair<Id, int64_t>> rebuilt;
  engine.actor_build_changed.connect(
      [&](Id actor, int64_t depth, Id) { rebuilt.emplace_back(actor, depth); });
  f.own("T1");
  engine.state.player().hp = 20;
  engine.rebuild();
  EXPECT_EQ(engine.state.player().stats.value("atk"), 1);
  f.command({RuleEffect::progress("", "gold", 99)});
  EXPECT_EQ(rebuilt.size(), 1u);  // no hook reads gold
  engine.start_command();
  engine.push_task([&] { engine.publish(std::make_shared<GameFact>(GameFact::LEVELED)); });
  f.run();  // the reaction to a gain runs one level deeper
  EXPECT_EQ(engine.state.player().stats.value("atk"), 5);
  EXPECT_EQ(rebuilt, (std::vector<std::pair<Id, int64_t>>{{"player", 0}, {"player", 1}}));
}

TEST_F(Adjustments, RebuildSyncsStatusesAndGrantsToAFixedPoint) {
  // The talent holds a status that grants an action: dropping the talent takes
  // the status and then, in the same rebuild, the action it granted.
  f.content.define<ActionDefinition>("A1");
  ScriptedStatus& granting = f.status("status.granting");
  granting.binding = StatusDefinition::Binding::WHILE_SOURCE_ACTIVE;
  granting.granted_actions = {"A1"};
  f.scripted("T1");
  GameEngine& engine = start();
  InstanceRef source = f.own("T1");
  f.apply_status("status.granting")->bound_source_uid = source->uid;
  engine.rebuild();
  ASSERT_NE(engine.state.find_owned("player", "A1"), nullptr);
  EXPECT_EQ(engine.state.player().effects.size(), 1u);
  std::erase(engine.state.instances.edit(), source);
  engine.rebuild();
  EXPECT_TRUE(engine.state.player().effects.empty());
  EXPECT_EQ(engine.state.find_owned("player", "A1"), nullptr);
}

TEST_F(Adjustments, ARebuildReportsTheGivenSourceOrTheTasks) {
  GameEngine& engine = start();
  std::vector<Id> sources;
  engine.actor_build_changed.connect([&](Id, int64_t, Id source) { sources.push_back(source); });
  engine.state.player().stats.grow("atk", 1);
  engine.rebuild("T9");
  engine.state.player().stats.grow("atk", 1);
  engine.rebuild();
  EXPECT_EQ(sources, (std::vector<Id>{"T9", Id()}));
}

TEST_F(Adjustments, OnlyInitializedActorsAreClampedAndAlwaysAre) {
  GameEngine& engine = start();
  ActorState& player = engine.state.player();
  player.stats.base = {{"hp_max", 50}, {"mp_max", 10}};
  engine.rebuild();
  player.hp = 80;
  player.mp = -3;
  engine.rebuild();
  EXPECT_EQ(player.hp, 80);
  player.initialized = true;
  player.death_grace = {{"unit", 0}, {"until", 3}};
  engine.rebuild();  // the build is unchanged, the bounds apply all the same
  EXPECT_EQ(player.hp, 50);
  EXPECT_EQ(player.mp, 0);
  EXPECT_TRUE(player.death_grace.empty());
}

// A rebuild passes over the clamp of an actor whose build held since the
// last one; every write that would make the clamp change something is
// still clamped.
TEST_F(Adjustments, AClampIsPassedOverOnlyWhileItWouldChangeNothing) {
  GameEngine& engine = start();
  ActorState& player = engine.state.player();
  player.initialized = true;
  struct Case {
    const char* name;
    std::function<void()> write;
    double hp, mp;
    bool grace;
  };
  const std::vector<Case> cases = {
      {"nothing", [] {}, 40, 5, false},
      {"hit points past the bound", [&] { player.hp = 80; }, 50, 5, false},
      {"hit points not a number", [&] { player.hp = std::numeric_limits<double>::quiet_NaN(); }, 50, 5,
       false},
      {"mana below nothing", [&] { player.mp = -3; }, 40, 0, false},
      {"a lower bound written in place", [&] { player.stats.base.set("hp_max", 30); }, 30, 5, false},
      {"a growth of another stat", [&] { player.stats.grow("atk", 3); }, 40, 5, false},
      {"a raised floor", [&] { player.stats.base.set("live_hp_floor", 45); }, 45, 5, false},
      {"a deferred death of the living", [&] { player.death_grace = {{"unit", 0}, {"until", 3}}; }, 40, 5,
       false},
      {"a deferred death at no hit points",
       [&] {
         player.hp = 0;
         player.death_grace = {{"unit", 0}, {"until", 3}};
       },
       0, 5, true},
      // Last: the growth stays.
      {"a growth lowering the bound", [&] { player.stats.grow("mp_max", -8); }, 40, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player.stats.base = {{"hp_max", 50}, {"mp_max", 10}};
    player.hp = 40;
    player.mp = 5;
    player.death_grace = {};
    engine.rebuild();
    engine.rebuild();  // passed over, and checked against a clamp
    c.write();
    engine.rebuild();
    EXPECT_EQ(player.hp, c.hp);
    EXPECT_EQ(player.mp, c.mp);
    EXPECT_EQ(!player.death_grace.empty(), c.grace);
  }
}

TEST_F(Adjustments, AMissingOwnedActionIsAProgrammingError) {
  GameEngine& engine = start();
  EXPECT_EQ(check_message([&] { engine.owned_action("player", "A1"); }),
            "Missing owned content: player / A1");
  InstanceRef action = f.own("A1");
  EXPECT_EQ(engine.owned_action("player", "A1"), action);
}

}  // namespace
}  // namespace wf
