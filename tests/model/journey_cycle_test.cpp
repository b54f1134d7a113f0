/*
 * Runs the journey cycle walk against a small in-memory host and checks which instances answer,
 * how often and in what order. An advance hands the walk a cause effect; the walk then asks the
 * host for sources, opens them one at a time and pushes its next step and any effects onto the
 * host's stack. Emptying that stack last in, first out lets the effects of one period settle
 * before the next step runs. Progress and answers can therefore be read once advance() returns.
 * The final test covers growth talents, which turn their terms into effects and then remove
 * themselves.
 */
#include "model/definitions/journey_cycle.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>

#include "model/contexts/journey_cycle_host.h"
#include "model/definitions/content_definition.h"
#include "model/definitions/growth_talent_definition.h"
#include "model/records/ancestry.h"
#include "support/check_message.h"
#include "support/plain_contexts.h"

namespace wf {
namespace {

using DefinitionKind = ContentDefinition::Kind;
using Answer = std::function<EffectList(Id key, int64_t count)>;

// A content class whose cycle answer the test supplies.
struct Cycling : ContentDefinition {
  // Without a reply the function stays empty. The host tests for that before calling, since
  // calling an empty std::function throws.
  Cycling(DefinitionKind k, std::vector<Id> tag_list, std::vector<JourneyCycle> cycles,
          Answer reply = nullptr) {
    id = "T.cycle";
    display_name = "旅途";
    kind = k;
    tags = std::move(tag_list);
    journey_cycles = std::move(cycles);
    answer = std::move(reply);
  }
  Answer answer;
};

// Instances, life and a task stack: what the engine offers the walk. Effects are
// applied as tasks: progress, removal and death (EXECUTE_LIFE).
struct FakeHost : JourneyCycleHost {
  // The definition is a plain pointer, so the Cycling object has to outlive the host; the tests
  // declare it first or use the global SIX.
  struct Owned {
    std::string uid;
    const Cycling* definition = nullptr;
    Id owner = "player";
    Dict progress{};
  };
  std::vector<Owned> instances;
  std::map<Id, bool> dead;
  double cycle_rate = 1.0;
  std::vector<std::function<void()>> stack;
  std::vector<std::string> answers;  // "uid key xcount"
  std::vector<EffectRef> queued;

  // The pointer leads into the vector and is invalid once an instance is erased. Code that runs
  // later therefore keeps the uid and looks it up again.
  Owned* find(const std::string& uid) {
    for (Owned& owned : instances)
      if (owned.uid == uid) return &owned;
    return nullptr;
  }
  // Sources come back in the order of `instances`, which is the order the answers are expected in.
  std::vector<Source> active_sources(Id actor) const override {
    std::vector<Source> sources;
    for (const Owned& owned : instances)
      if (owned.owner == actor) sources.push_back({owned.uid, owned.definition});
    return sources;
  }
  bool alive(Id actor) const override { return !dead.contains(actor); }
  // An instance may have been removed since the sources were listed. The empty result tells the
  // walk to pass over it.
  std::optional<Instance> open(const std::string& uid) override {
    Owned* owned = find(uid);
    if (owned == nullptr) return std::nullopt;
    Instance instance;
    instance.owner = owned->owner;
    // Looks the progress up when called, with 0 for a key not yet stored, and scales the amount by
    // the cycle rate. It writes nothing: the new value reaches the instance when its SET_PROGRESS
    // effect is applied.
    instance.accumulate_cycle = [this, uid](Id key, double amount, double threshold) {
      const Value* previous = find(uid)->progress.find(key);
      return ProgressAccumulation(uid, key, previous ? previous->as_real() : 0.0, amount * cycle_rate,
                                  threshold);
    };
    // Captures the definition itself, not `owned`, which may point nowhere after an erase. The
    // answer is logged before the reply is made, so periods without a reply show up too.
    instance.on_journey_cycle = [this, uid, definition = owned->definition](Id key, int64_t count) {
      answers.push_back(uid + " " + key.str() + " x" + std::to_string(count));
      return definition->answer ? definition->answer(key, count) : EffectList{};
    };
    return instance;
  }
  // Copying the shared pointer into the task keeps the walk alive until that step has run.
  void push_step(std::shared_ptr<const JourneyWalk> walk, size_t cursor) override {
    stack.push_back([this, walk, cursor] { JourneyCycle::advance_step(*this, walk, cursor); });
  }
  void enqueue(EffectList effects, const std::string& source_uid, Id actor,
               const Ancestry& ancestry) override {
    // The last task pushed runs first, so effects are pushed in reverse to be applied in list
    // order. This also puts the first effect of a batch at the back of `queued`.
    for (auto it = effects.rbegin(); it != effects.rend(); ++it) {
      EffectRef effect = *it;
      effect->source_uid = source_uid;
      effect->actor_id = actor;
      effect->ancestry = ancestry;
      queued.push_back(effect);
      stack.push_back([this, effect] { apply(*effect); });
    }
  }
  // Setting progress needs an instance that is still owned, as the result of find() is used
  // directly. Removing a uid that is already gone does nothing.
  void apply(const RuleEffect& effect) {
    if (effect.kind == RuleEffect::Kind::SET_PROGRESS)
      find(effect.target_uid)->progress.set(effect.entry_key, effect.entry_value);
    if (effect.kind == RuleEffect::Kind::REMOVE)
      std::erase_if(instances, [&](const Owned& owned) { return owned.uid == effect.target_uid; });
    if (effect.kind == RuleEffect::Kind::EXECUTE_LIFE) dead[effect.target_actor_id] = true;
  }
  void advance(double steps, bool complete = false, std::vector<std::string> ancestry = {}) {
    EffectRef cause = RuleEffect::advance_journey_cycles(steps, complete);
    cause->actor_id = "player";
    cause->ancestry = std::move(ancestry);
    JourneyCycle::advance(*this, cause);
    while (!stack.empty()) {
      // The task is moved out and popped before it runs because it may push more tasks, and
      // growing the vector would destroy the function being executed.
      const std::function<void()> task = std::move(stack.back());
      stack.pop_back();
      task();
    }
  }
  double progress(const std::string& uid, Id key) { return find(uid)->progress.at(key).as_real(); }
};

const Cycling SIX(DefinitionKind::TALENT, {"travel"}, {JourneyCycle("steps", 6)});

// Five single steps bring the progress to 5 with no answer. The sixth reaches the threshold of 6,
// gives one answer and leaves 0.
TEST(JourneyCycle, AnswersOncePerCompletedCycle) {
  FakeHost host;
  host.instances = {{"i1", &SIX}};
  for (int step = 1; step <= 5; ++step) host.advance(1);
  EXPECT_TRUE(host.answers.empty());
  EXPECT_EQ(host.progress("i1", "steps"), 5);
  host.advance(1);
  EXPECT_EQ(host.answers, std::vector<std::string>{"i1 steps x1"});
  EXPECT_EQ(host.progress("i1", "steps"), 0);
}

// 2 + 9 = 11 holds three cycles of 3 and leaves 2. They arrive as a single answer with count 3,
// not as three answers.
TEST(JourneyCycle, LargeAdvancesCountEveryCycleAndKeepTheRemainder) {
  Cycling three(DefinitionKind::TALENT, {"martial", "travel"}, {JourneyCycle("steps", 3)});
  FakeHost host;
  host.instances = {{"i1", &three, "player", Dict{{"steps", 2}}}};
  host.advance(9, false, {"i0"});
  EXPECT_EQ(host.answers, std::vector<std::string>{"i1 steps x3"});
  EXPECT_EQ(host.progress("i1", "steps"), 2);
  ASSERT_FALSE(host.queued.empty());
  EXPECT_EQ(host.queued.back()->source_uid, "i1");  // the progress effect, queued first
  EXPECT_EQ(host.queued.back()->actor_id, Id("player"));
  EXPECT_EQ(host.queued.back()->ancestry, std::vector<std::string>{"i0"});

  FakeHost faster;  // the context's cycle rate scales the amount
  // Two steps at rate 1.5 count as 3, exactly one cycle with no remainder.
  faster.cycle_rate = 1.5;
  faster.instances = {{"i1", &three}};
  faster.advance(2);
  EXPECT_EQ(faster.answers, std::vector<std::string>{"i1 steps x1"});
  EXPECT_EQ(faster.progress("i1", "steps"), 0);
}

// With `complete` set, the 50 steps play no part: each period answers once, the periods of one
// instance before the next instance, and no progress is written, not even a first entry for i2.
TEST(JourneyCycle, CompleteCountsOneWithoutTouchingProgress) {
  Cycling two(DefinitionKind::TALENT, {"travel"}, {JourneyCycle("steps", 6), JourneyCycle("camp", 2)});
  FakeHost host;
  host.instances = {{"i1", &two, "player", Dict{{"steps", 4}}}, {"i2", &SIX}};
  host.advance(50, true);
  EXPECT_EQ(host.answers, (std::vector<std::string>{"i1 steps x1", "i1 camp x1", "i2 steps x1"}));
  EXPECT_EQ(host.progress("i1", "steps"), 4);
  EXPECT_FALSE(host.find("i2")->progress.contains("steps"));
}

TEST(JourneyCycle, OnlyTravelTalentsCycle) {
  Cycling untagged(DefinitionKind::TALENT, {"martial"}, {JourneyCycle("steps", 1)});
  Cycling equipment(DefinitionKind::EQUIPMENT, {"travel"}, {JourneyCycle("steps", 1)});
  Cycling status(DefinitionKind::STATUS, {"travel"}, {JourneyCycle("steps", 1)});
  FakeHost host;
  // Each instance fails one condition: the tag, the kind twice, and the owner. All would complete
  // a cycle with six steps, so an empty log means that they were left out.
  host.instances = {{"i1", &untagged}, {"i2", &equipment}, {"i3", &status}, {"i4", &SIX, "enemy"}};
  host.advance(6);
  EXPECT_TRUE(host.answers.empty());
  EXPECT_TRUE(host.queued.empty());
}

// The death caused by the first answer must be applied before the walk reaches i2, or i2 would
// still answer.
TEST(JourneyCycle, EachPeriodResolvesBeforeTheNext) {
  Cycling killer(DefinitionKind::TALENT, {"travel"}, {JourneyCycle("steps", 1)},
                 [](Id, int64_t) { return EffectList{RuleEffect::execute_life("player")}; });
  FakeHost deadly;
  deadly.instances = {{"i1", &killer}, {"i2", &SIX}};
  deadly.advance(6, true);
  EXPECT_EQ(deadly.answers, std::vector<std::string>{"i1 steps x1"});  // the actor died: the walk stops

  Cycling remover(DefinitionKind::TALENT, {"travel"}, {JourneyCycle("steps", 1)},
                  [](Id, int64_t) { return EffectList{RuleEffect::remove("i2")}; });
  FakeHost host;
  // The first answer removes i2 while the walk is under way. Opening it then gives nothing, and
  // the walk goes on to i3 instead of stopping.
  host.instances = {{"i1", &remover}, {"i2", &SIX}, {"i3", &SIX}};
  host.advance(6);
  EXPECT_EQ(host.answers, (std::vector<std::string>{"i1 steps x6", "i3 steps x1"}));
}

// Three terms and the closing removal make four effects. A plain flat term becomes a stat growth
// with its amount, while a pool increase or a term with a condition has to travel as a whole
// modifier to keep its meaning.
TEST(GrowthTalent, GrowthThenRemoval) {
  GrowthTalentDefinition talent;
  talent.id = "T.growth";
  talent.display_name = "成长";
  EXPECT_EQ(talent.kind, DefinitionKind::TALENT);
  EXPECT_EQ(talent.acquisition_limit, 1);
  EXPECT_FALSE(talent.occupies_talent_slot);
  EXPECT_EQ(talent.removal_policy, ContentDefinition::RemovalPolicy::UNRESTRICTED);
  talent.growth_terms = {ValueModifier::flat("physical_penetration_ratio", 0.05),
                         ValueModifier::pool_increase("hp_max", 0.1, "attribute"),
                         ValueModifier::flat("atk", 5).when(Query{{"damage_type", "fire"}})};
  EffectList effects = talent.growth_effects("i00000007");
  ASSERT_EQ(effects.size(), 4u);
  EXPECT_EQ(effects[0]->kind, RuleEffect::Kind::GROW_STAT);
  EXPECT_EQ(effects[0]->stat, Id("physical_penetration_ratio"));
  EXPECT_EQ(effects[0]->amount, 0.05);
  EXPECT_EQ(effects[1]->kind, RuleEffect::Kind::GROW_MODIFIER);
  EXPECT_EQ(effects[1]->modifier, talent.growth_terms[1]);
  EXPECT_EQ(effects[2]->kind, RuleEffect::Kind::GROW_MODIFIER);  // a scoped ADD stays a term
  EXPECT_EQ(effects[3]->kind, RuleEffect::Kind::REMOVE);
  EXPECT_EQ(effects[3]->target_uid, "i00000007");
  EXPECT_TRUE(talent.validate().empty());
  PlainContexts contexts;
  // The uid is set before the context is built from the instance, because the removal effect below
  // is expected to carry it.
  contexts.instance.uid = "i00000009";
  RuleContext context(contexts.instance, nullptr, StatMap(), contexts.rng);
  EffectList acquired = talent.on_acquired(context);
  ASSERT_EQ(acquired.size(), 4u);
  EXPECT_EQ(acquired[3]->target_uid, "i00000009");  // removes its own instance
}

}  // namespace
}  // namespace wf
