// Every talent of the game, acquired by the player and by the enemy with its
// progress at the edges (zero, negative, NaN, infinities, the largest
// numbers), carried through a battle, a draw, journey steps and their
// cycles, an event and a stage clear, then removed: no case may fail the
// engine, and the run must round-trip its checkpoint after each stage. The progress keys swept are those a
// talent writes itself in a plain pass, beside the keys talents commonly read, so a talent added to the
// catalog joins the sweep with its own keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/definitions/character_definition.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/recipe_definition.h"
#include "model/records/content_instance.h"
#include "model/records/game_fact.h"
#include "platform/check.h"
#include "session/game_command.h"
#include "support/content_harness.h"
#include "support/sweep_driver.h"

namespace wf {
namespace {

using namespace fixtures::harness;

// clang-format off
const char* const COMMON_KEYS[] = {"search", "spins", "idle", "steps", "levels", "experience", "extra_count",
                                   "revived_battle", "growth", "amount", "count", "stacks"};
// clang-format on

// What happens outside a battle that talents answer, each with its amount at the edge.
const Id OUTSIDE_FACTS[] = {GameFact::ADVANCED,      GameFact::EVENT_ENTERED,  GameFact::EVENT_COMPLETED,
                            GameFact::STAGE_ENTERED, GameFact::STAGE_CLEARED,  GameFact::EXPERIENCE_GAINED,
                            GameFact::LEVELED,       GameFact::DRAW_REFRESHED, GameFact::OUTSIDE_ENTERED};

class TalentSweep {
 public:
  explicit TalentSweep(ContentHarness& harness) : h_(harness), drive_(harness) {
    edges_.push_back({"plain", Value()});  // first: it finds the keys the talent writes
    for (const SweepValue& edge : SweepDriver::value_edges()) edges_.push_back(edge);
  }

  void begin() { start_ = drive_.begin_battle(); }

  // Every problem, one line each naming the talent, the owner and the edge;
  // of one talent when it is named.
  std::vector<std::string> run(Id only = Id()) {
    std::vector<std::string> problems;
    for (const ContentDefinition* talent : h_.engine().registry.by_kind(ContentDefinition::Kind::TALENT)) {
      if (!only.empty() && talent->id != only) continue;
      for (Id owner : {PLAYER, ENEMY}) {
        if (owner == ENEMY && !rival_may_hold(*talent)) continue;
        std::set<std::string> keys(std::begin(COMMON_KEYS), std::end(COMMON_KEYS));
        for (const SweepValue& edge : edges_) {
          const std::string problem = run_case(talent->id, owner, edge, keys);
          if (!problem.empty())
            problems.push_back(talent->id.str() + " of " + owner.str() + " / " + edge.name + ": " + problem);
          ++cases_;
        }
      }
    }
    return problems;
  }
  int64_t cases() const { return cases_; }

 private:
  // The enemy holds talents only as the rival's: what it may draw, the
  // characters' rival and duel talents, and the products of recipes.
  bool rival_may_hold(const ContentDefinition& talent) const {
    if (talent.drawable) return true;
    const ContentRegistry& registry = h_.engine().registry;
    for (const ContentDefinition* definition : registry.by_kind(ContentDefinition::Kind::CHARACTER)) {
      const auto* character = dynamic_cast<const CharacterDefinition*>(definition);
      if (character && (character->rival_talent == talent.id || character->duel_talent == talent.id))
        return true;
    }
    for (const ContentDefinition* definition : registry.by_kind(ContentDefinition::Kind::RECIPE)) {
      const auto* recipe = dynamic_cast<const RecipeDefinition*>(definition);
      if (recipe && recipe->product_id == talent.id) return true;
    }
    return false;
  }

  // The plain edge runs first and adds the keys the talent wrote to `keys`.
  std::string run_case(Id talent, Id owner, const SweepValue& edge, std::set<std::string>& keys) {
    GameEngine& engine = h_.engine();
    if (engine.load_checkpoint(start_) != Err::OK) return "the battle does not load";
    EffectRef acquire = RuleEffect::acquire(talent);
    acquire->actor_id = owner;
    if (!edge.value.is_null())
      for (const std::string& key : keys) acquire->parameters.set(Id(key), edge.value);
    if (std::string problem = drive_.resolve({acquire}); !problem.empty()) return "acquired: " + problem;
    if (std::string problem = drive_.round_trip("acquired"); !problem.empty()) return problem;
    if (std::string problem = battle(); !problem.empty()) return problem;
    if (std::string problem = draw(); !problem.empty()) return problem;
    if (std::string problem = outside(edge); !problem.empty()) return problem;
    const std::string uid = held_uid(talent, owner);
    if (edge.value.is_null()) collect_keys(uid, keys);
    const ContentDefinition* definition = h_.engine().registry.find(talent);
    // Other talents leave only by their combination, which the sweep does not make.
    if (!uid.empty() && definition->removal_policy == ContentDefinition::RemovalPolicy::UNRESTRICTED)
      if (std::string problem = drive_.resolve({RuleEffect::remove(uid)}); !problem.empty())
        return "removed: " + problem;
    return drive_.round_trip("removed");
  }

  std::string battle() {
    GameEngine& engine = h_.engine();
    for (int spin = 0; spin < 4 && engine.state.battle.is_active(); ++spin)
      if (std::string problem = drive_.command(GameCommand::make("spin")); !problem.empty())
        return "spin: " + problem;
    if (std::string problem = drive_.end_battle(); !problem.empty()) return "battle end: " + problem;
    if (std::string problem = drive_.round_trip("after the battle"); !problem.empty()) return problem;
    for (const char* name : {"claim_battle", "rewards_done"})
      if (std::string problem = drive_.command(GameCommand::make(name)); !problem.empty()) return problem;
    return "";
  }

  // A draw opened, refreshed and taken from, whatever it offers.
  std::string draw() {
    if (std::string problem = drive_.resolve({RuleEffect::draw_chances(2)}); !problem.empty())
      return "draw: " + problem;
    for (const Value& step : {GameCommand::make("draw"), GameCommand::make("refresh"),
                              GameCommand::make("select", {int64_t{0}, std::string()})})
      if (std::string problem = drive_.command(step); !problem.empty()) return "draw: " + problem;
    return drive_.round_trip("after the draw");
  }

  std::string outside(const SweepValue& edge) {
    EffectList facts;
    const Value amount = edge.value.is_null() ? Value(1.0) : edge.value;
    for (Id kind : OUTSIDE_FACTS)
      facts.push_back(RuleEffect::publish(std::make_shared<GameFact>(
          kind, Dict{{"actor_id", PLAYER.str()}, {"amount", amount}, {"count", amount}})));
    // The cycles of the travel talents after the steps, a short walk and a long one.
    for (double steps : {1.0, 7.0}) {
      facts.push_back(RuleEffect::advance_journey_cycles(steps));
      facts.back()->actor_id = PLAYER;
    }
    if (std::string problem = drive_.resolve(facts); !problem.empty()) return "outside: " + problem;
    return drive_.round_trip("after the event and the stage clear");
  }

  std::string held_uid(Id talent, Id owner) const {
    for (const InstanceRef& instance : h_.engine().state.instances)
      if (instance->definition_id == talent && instance->owner_id == owner) return instance->uid;
    return "";
  }

  void collect_keys(const std::string& uid, std::set<std::string>& keys) const {
    if (const InstanceRef instance = h_.engine().state.find_instance(uid))
      for (const Dict::Entry& entry : instance->progress.entries())
        if (entry.first.is_string()) keys.insert(entry.first.as_string());
  }

  ContentHarness& h_;
  SweepDriver drive_;
  std::vector<SweepValue> edges_;  // a null value leaves the progress empty
  Value start_;
  int64_t cases_ = 0;
};

TEST(TalentSweep, NoTalentOfTheGameFailsTheRunAtAnyEdge) {
  ContentHarness h;
  TalentSweep sweep(h);
  sweep.begin();
  const std::vector<std::string> problems = sweep.run();
  EXPECT_TRUE(problems.empty()) << problems.size() << " problems:\n" << problem_listing(problems);
  EXPECT_GT(sweep.cases(), 0);
  std::printf("%lld talent cases swept\n", static_cast<long long>(sweep.cases()));
}

// A talent that stops the run on a key it wrote itself is reported with the case.
TEST(TalentSweep, ATalentThatStopsTheRunOnItsOwnKeyIsReported) {
  ContentHarness h;
  fixtures::Scripted& fragile = h.fixture().scripted(Id("test.fragile_talent"), {GameFact::SPIN_ENDED});
  fragile.on_react = [](const GameFact&, const RuleContext& c) -> EffectList {
    const Value* tally = c.progress().find(Id("tally"));
    WF_CHECK(tally == nullptr || !tally->is_number() || tally->as_real() >= 0, "A fragile tally below zero");
    return {RuleEffect::progress(c.source_uid, Id("tally"), 1.0)};
  };
  TalentSweep sweep(h);
  sweep.begin();
  EXPECT_EQ(
      sweep.run(Id("test.fragile_talent")),
      (std::vector<std::string>{
          "test.fragile_talent of player / negative: spin: the engine failed: A fragile tally below zero",
          "test.fragile_talent of player / -infinity: spin: the engine failed: A fragile tally below zero",
          "test.fragile_talent of enemy / negative: spin: the engine failed: A fragile tally below zero",
          "test.fragile_talent of enemy / -infinity: spin: the engine failed: A fragile tally below zero"}));
}

}  // namespace
}  // namespace wf
