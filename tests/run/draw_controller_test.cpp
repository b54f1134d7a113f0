/*
 * Drives talent draws through a started engine and checks what they spend, show and leave behind.
 * Chances pay for rounds, requests open them once play allows it, and searches turn rolls into
 * guarantees that the next round fills first. Chances, requests, guarantees and search records
 * share one DrawState, which the tests both read and edit by hand. A test sets up its definitions,
 * calls start(), then acts through f.command() for effects, command() for player commands, or
 * DrawController directly. Changes to owned talents or base stats are followed by rebuild() before
 * the next draw. The last test needs no engine and checks the record form of DrawState alone.
 */
#include "run/draw_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/engine_fixture.h"
#include "fixtures/progression_fixture.h"
#include "model/contexts/rule_context.h"
#include "model/definitions/character_definition.h"
#include "session/game_command.h"
#include "support/checkpoint_check.h"
#include "support/fact_log.h"

namespace wf {
namespace {

using fixtures::EngineFixture;
using Quality = ContentDefinition::Quality;
using ::testing::ElementsAre;

// A search source whose search is the effects a test gives it.
struct DrawSearchSource : ContentDefinition {
  // Being a talent makes it drawable like the scripted ones; the flag is what lets an opening draw
  // put it first.
  DrawSearchSource() {
    kind = Kind::TALENT;
    is_search_source = true;
  }
  EffectList searches;
  EffectList perform_search(const RuleContext&) const override { return searches; }
};

// A run with the talents T.a to T.e ("guard" on T.b and T.d), 24 talent
// slots, and the commands of the session's table.
struct DrawRun : ::testing::Test {
  // With the tag on two talents only, a round can meet at most two "guard" guarantees; the
  // guarantee tests count on that.
  DrawRun() {
    for (const char* id : {"T.a", "T.b", "T.c", "T.d", "T.e"}) {
      fixtures::Scripted& talent = f.scripted(id);
      // The std::string makes this a comparison of text; two const char* would be compared by
      // address.
      if (id == std::string("T.b") || id == std::string("T.d")) talent.tags = {"guard"};
    }
  }
  // May be called again within a test to get a fresh run over the same definitions, as the case
  // loops do. The 24 slots keep the slot limit out of the way; tests of the limit lower the stat
  // themselves.
  GameEngine& start() {
    GameEngine& engine = f.start(7);
    engine.state.player().stats.base.set("talent_slots", 24);
    engine.rebuild();
    return engine;
  }
  // Runs the queued effects even after a refusal. The returned code is the command's own, so a
  // failure while the effects run shows up in error_message and not here.
  Err command(const char* op, Array args = {}) {
    Err code = GameCommand::execute(f.engine(), GameCommand::make(op, std::move(args)), *table).error;
    f.run();
    return code;
  }
  // Looks the engine up on each call, so it follows the run of the latest start().
  DrawState& draw() { return f.engine().state.draw; }
  std::vector<std::string> candidates() {
    std::vector<std::string> ids;
    for (Id id : draw().candidates) ids.push_back(id.str());
    return ids;
  }
  // Gives an empty string when the player does not own the talent, which lets tests use it as an
  // ownership check as well as for the replacement argument of "select".
  std::string uid_of(Id id) {
    InstanceRef instance = f.engine().state.find_owned(Id("player"), id);
    return instance ? instance->uid : "";
  }

  EngineFixture f;
  std::shared_ptr<CommandTable> table = CommandTable::standard();
};

TEST_F(DrawRun, LevelsUpAndDrawsRefreshesSelectsAndReplacesUnderTheStandardRules) {
  GameEngine& engine = start();
  ASSERT_EQ(f.command({RuleEffect::experience(100)}), Err::OK);
  ASSERT_EQ(engine.error_message, "");
  EXPECT_EQ(engine.state.level, 2);
  // The level's chance opened a round by itself.
  EXPECT_EQ(draw().chances, 0);
  // The chance moved from the pool of chances into the round: 0 held, 1 spent on what is shown.
  // The refresh further down is therefore refused with NOT_ENOUGH.
  EXPECT_EQ(draw().round_spent, 1);
  EXPECT_EQ(candidates().size(), 3u);
  EXPECT_TRUE(draw().blocks_play());
  EXPECT_TRUE(checkpoint_round_trips(engine));
  EXPECT_EQ(command("refresh"), Err::NOT_ENOUGH);

  // A second level while the round is on show keeps the round and its chance.
  ASSERT_EQ(f.command({RuleEffect::experience(160)}), Err::OK);
  EXPECT_EQ(engine.state.level, 3);
  EXPECT_EQ(draw().chances, 1);
  EXPECT_EQ(draw().requests, 0);
  EXPECT_EQ(command("refresh"), Err::OK);
  EXPECT_EQ(draw().chances, 0);
  // Still 1 although the refresh took a chance of its own: refreshes are not added to what the
  // round has spent.
  EXPECT_EQ(draw().round_spent, 1);
  EXPECT_EQ(candidates().size(), 3u);
  EXPECT_TRUE(checkpoint_round_trips(engine));

  // Copied before the command, because a successful select empties the candidates. The index in
  // the command counts from zero, so {1} takes this one.
  const Id chosen = draw().candidates[1];
  EXPECT_EQ(command("select", {1}), Err::OK);
  EXPECT_NE(uid_of(chosen), "");
  EXPECT_TRUE(draw().candidates.empty());
  EXPECT_EQ(draw().requests, 0);  // no chance left: the request is dropped
  EXPECT_THAT(fact_log(engine, false), ::testing::Contains("talent_selected"));
  EXPECT_TRUE(engine.state.history.selected_talents.contains(chosen));
  EXPECT_TRUE(checkpoint_round_trips(engine));

  // With every slot taken the next talent needs one given up.
  engine.state.player().stats.base.set("talent_slots", 1);
  engine.rebuild();
  ASSERT_EQ(f.command({RuleEffect::experience(240)}), Err::OK);
  ASSERT_EQ(candidates().size(), 3u);
  // The refusal leaves the round on show, so the same candidate can be taken below once a
  // replacement is named.
  EXPECT_EQ(command("select", {0}), Err::NO_ROOM);
  const Id next = draw().candidates[0];
  // The second argument is the uid of the owned instance, not the id of its definition. The old
  // talent leaves and the new one arrives in the same command.
  EXPECT_EQ(command("select", {0, uid_of(chosen)}), Err::OK);
  EXPECT_EQ(uid_of(chosen), "");
  EXPECT_NE(uid_of(next), "");
  EXPECT_TRUE(checkpoint_round_trips(engine));
  EXPECT_EQ(engine.error_message, "");
}

TEST_F(DrawRun, TheSeededSequenceDependsOnlyOnTheSeedAndItsPosition) {
  // Golden values: the first 8 bytes of SHA-256("rival-seed/0") and ("rival-seed/1").
  EXPECT_EQ(DrawController::sequence_generator_seed("rival-seed", 0), 9179582206324018447);
  EXPECT_EQ(DrawController::sequence_generator_seed("rival-seed", 1), 5838336581057653195);

  // Registers the same ids in the opposite order, so equal rounds also show that the order of
  // registration does not reach the draw.
  EngineFixture reversed;
  for (const char* id : {"T.e", "T.d", "T.c", "T.b", "T.a"}) reversed.scripted(id);
  std::vector<std::vector<Id>> shown[2];
  EngineFixture* runs[2] = {&f, &reversed};
  for (int i = 0; i < 2; ++i) {
    GameEngine& engine = runs[i]->start(100 + i);  // different run generators
    engine.state.player().stats.base.set("talent_slots", 24);
    engine.rebuild();
    // A sequence seed makes rounds draw from a generator derived from the seed and the position.
    // The position moves by one per round shown: opening and refreshing take it from 0 to 2.
    engine.state.draw.sequence_seed = "rival-seed";
    engine.state.draw.chances = 2;
    const Rng before = engine.rng;
    // Called directly, as command() is bound to the fixture's own engine and could not drive the
    // reversed one. The effects then have to be run by hand.
    ASSERT_EQ(DrawController::open_draw(engine), Err::OK);
    runs[i]->run();
    shown[i].push_back(engine.state.draw.candidates);
    ASSERT_EQ(DrawController::refresh(engine), Err::OK);
    runs[i]->run();
    shown[i].push_back(engine.state.draw.candidates);
    EXPECT_EQ(engine.state.draw.sequence_position, 2);
    EXPECT_EQ(engine.rng, before);  // the run's own generator is left alone
    EXPECT_TRUE(checkpoint_round_trips(engine));
  }
  EXPECT_EQ(shown[0], shown[1]);
  // Guards against a position that is counted but not used, which would show the same round twice.
  EXPECT_NE(shown[0][0], shown[0][1]);
}

TEST_F(DrawRun, CandidateCountAndPoolSizeBoundTheRound) {
  struct Case {
    const char* name;
    double count_stat;
    int owned;  // talents owned of T.a, T.b, ...
    size_t shown;
  };
  // The count is held to at least one and at most the pool: 0.5 shows 1, and a count of 3 with T.a
  // to T.c owned shows the 2 talents left of five.
  const Case cases[] = {{"default", 3, 0, 3},
                        {"a fraction still shows one", 0.5, 0, 1},
                        {"a small pool shows what is left", 3, 3, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameEngine& engine = start();
    engine.state.player().stats.base.set("draw_candidate_count", c.count_stat);
    // The cast is needed because 'a' + i is an int; 0, 1, 2 give T.a, T.b, T.c.
    for (int i = 0; i < c.owned; ++i) f.own(Id(std::string("T.") + char('a' + i)));
    engine.rebuild();
    draw().chances = 1;
    EXPECT_EQ(command("draw"), Err::OK);
    EXPECT_EQ(candidates().size(), c.shown);
  }
  // An empty pool refuses the draw and drops pending requests.
  GameEngine& engine = start();
  for (const char* id : {"T.a", "T.b", "T.c", "T.d", "T.e"}) f.own(id);
  engine.rebuild();
  // The missing chance is reported before the empty pool. With a chance in hand the same command
  // answers NOT_FOUND, and the chance is kept.
  EXPECT_EQ(command("draw"), Err::NOT_ENOUGH);
  draw().chances = 1;
  EXPECT_EQ(command("draw"), Err::NOT_FOUND);
  // Both requests go at once. Left pending, they could not be met while the pool stays empty.
  ASSERT_EQ(f.command({RuleEffect::draw_request(2)}), Err::OK);
  EXPECT_EQ(draw().requests, 0);
  EXPECT_EQ(draw().chances, 1);
}

TEST_F(DrawRun, ThePoolLeavesOutWhatCannotBeDrawn) {
  // Each of these differs from a plain talent in one property, so a wrong pool points to the rule
  // that broke. T.again is the exception that has to stay in.
  f.scripted("T.ur").quality = Quality::UR;
  f.scripted("T.hidden").drawable = false;
  f.scripted("T.mine").character_exclusive = true;
  f.scripted("T.once").acquisition_limit = 1;
  f.scripted("T.again").reselectable = true;
  GameEngine& engine = start();
  engine.state.history.acquisitions.set("T.once", 1);
  // T.a was selected once and is no longer owned, and that alone keeps it out. T.again has the
  // same history but may be selected again.
  engine.state.history.selected_talents.set("T.a", true);
  engine.state.history.selected_talents.set("T.again", true);
  f.own("T.b");
  InstanceRef dormant = f.own("T.c");
  // A dormant talent still counts as owned, so T.c stays out of the pool just as the active T.b
  // does.
  dormant->location = ContentInstance::Location::DORMANT;
  engine.rebuild();
  // The result comes in id order, not in order of definition: T.again was defined after T.d and
  // T.e.
  EXPECT_THAT(DrawController::pool(engine), ElementsAre(Id("T.again"), Id("T.d"), Id("T.e")));
  // T.b carries the tag too but is owned, which leaves T.d.
  EXPECT_THAT(DrawController::pool(engine, false, "guard"), ElementsAre(Id("T.d")));
  EXPECT_TRUE(DrawController::pool(engine, true).empty());
}

TEST_F(DrawRun, SearchChancesRiseWithEachFailureAndGuaranteeCandidates) {
  struct Case {
    const char* name;
    double base;
    // Null and 0.0 are different cases: without an increment the base is added again per failure,
    // while zero keeps the chance flat.
    Value increment;  // null: none given
    int64_t failures;
    double probability;
  };
  // The chance is base + failures * increment, held to 1: 0.01 + 4 * 0.01 = 0.05, 0.01 + 4 * 0 =
  // 0.01, 0.1 + 2 * 0.25 = 0.6, and 0.5 + 3 * 0.5 = 2.0 becomes 1.0.
  const Case cases[] = {{"the base again per failure", 0.01, Value(), 4, 0.05},
                        {"no increment keeps the base", 0.01, 0.0, 4, 0.01},
                        {"its own increment", 0.1, 0.25, 2, 0.6},
                        {"held within one", 0.5, Value(), 3, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameEngine& engine = start();
    InstanceRef source = f.own("T.a");
    engine.rebuild();
    // Failures are counted per source instance and search key. An effect without an origin has
    // nothing before the slash, hence keys such as "/k" in the next test.
    const std::string key = source->uid + "/hunt";
    draw().prd.set(key, Dict{{"failures", c.failures}});
    EffectRef search = RuleEffect::search("guard", c.base, "hunt");
    if (!c.increment.is_null()) search->parameters.set("failure_increment", c.increment);
    EffectList effects = {search};
    // Must come before the effects are queued: the origin's uid is what leads the search to the
    // record prepared above.
    GameEngine::assign_origin(effects, source->uid, Id("player"), {});
    fixtures::run_as_command(f, [&] { engine.enqueue(effects); });
    FactRef fact;
    for (const FactRef& made : engine.last_facts())
      if (made->kind == GameFact::SEARCH_SUCCEEDED || made->kind == GameFact::SEARCH_FAILED) fact = made;
    ASSERT_TRUE(fact);
    EXPECT_EQ(fact->data.at("probability"), Value(c.probability));
    // Apart from the last case the roll may go either way, so both outcomes are checked: four
    // failures become 0 on success and 5 on failure.
    const bool success = fact->kind == GameFact::SEARCH_SUCCEEDED;
    EXPECT_EQ(draw().prd.at(key).as_dict().at("failures"), Value(success ? 0 : c.failures + 1));
    if (success) {
      EXPECT_EQ(draw().prd.at(key).as_dict().at("next"), Value(c.base));
      EXPECT_EQ(fact->data.at("source_definition_id"), Value("T.a"));
      EXPECT_THAT(draw().guarantees, ElementsAre(Id("guard")));
    }
  }
}

TEST_F(DrawRun, SearchesStopWhenTheyCannotHelp) {
  GameEngine& engine = start();
  // Three held guarantees fill the candidates: nothing rolls or is recorded.
  draw().guarantees = {"guard", "guard", "guard"};
  Rng before = engine.rng;
  ASSERT_EQ(f.command({RuleEffect::search("guard", 0.5, "k")}), Err::OK);
  EXPECT_EQ(engine.rng, before);
  EXPECT_TRUE(draw().prd.empty());
  // A search that can never succeed rolls once and does not repeat.
  draw().guarantees.clear();
  EffectRef hopeless = RuleEffect::search("guard", 0.0, "k", 3);
  hopeless->parameters.set("failure_increment", 0.0);
  ASSERT_EQ(f.command({hopeless}), Err::OK);
  // The first search drew nothing, so the generator saved before it still serves as the starting
  // point. One draw despite a count of 3 shows that the repeats were cut short.
  EXPECT_EQ(fixtures::draws_between(before, engine.rng), 1);
  EXPECT_EQ(draw().prd.at("/k").as_dict().at("failures"), Value(1));
  // A repeated search rolls per count; a sure one fills a guarantee each time.
  ASSERT_EQ(f.command({RuleEffect::search("guard", 1.0, "sure", 2)}), Err::OK);
  EXPECT_THAT(draw().guarantees, ElementsAre(Id("guard"), Id("guard")));
  // A tag with nothing left to draw is never searched for.
  ASSERT_EQ(f.command({RuleEffect::search("none", 1.0, "k2")}), Err::OK);
  EXPECT_FALSE(draw().prd.contains("/k2"));
}

TEST_F(DrawRun, GuaranteesComeFirstAndThoseWithoutTalentsAreDropped) {
  GameEngine& engine = start();
  // "missing" fits no talent and must not use up a place: the two "guard" entries take the first
  // two places and the third comes from the rest of the pool.
  draw().guarantees = {"missing", "guard", "guard"};
  draw().chances = 1;
  ASSERT_EQ(command("draw"), Err::OK);
  ASSERT_EQ(candidates().size(), 3u);
  const std::vector<std::string> shown = candidates();
  std::vector<std::string> first_two(shown.begin(), shown.begin() + 2);
  // Which of the two comes first depends on the roll, so the order is taken out of the comparison.
  std::sort(first_two.begin(), first_two.end());
  EXPECT_EQ(first_two, (std::vector<std::string>{"T.b", "T.d"}));
  EXPECT_TRUE(draw().guarantees.empty());
  EXPECT_EQ(engine.error_message, "");
}

TEST_F(DrawRun, SearchSourcesInvokedByTheirOwnersRunTheirSearches) {
  DrawSearchSource& seeker = f.content.define<DrawSearchSource>("T.seeker");
  seeker.searches = {RuleEffect::search("guard", 1.0, "seek")};
  GameEngine& engine = start();
  InstanceRef instance = f.own("T.seeker");
  engine.rebuild();
  ASSERT_EQ(f.command({RuleEffect::invoke_search("T.seeker")}), Err::OK);
  EXPECT_EQ(engine.error_message, "");
  // The uid in the key shows that an invoked search runs with its owner's instance as origin, and
  // so counts failures on that instance.
  EXPECT_TRUE(draw().prd.contains(instance->uid + "/seek"));
  EXPECT_THAT(draw().guarantees, ElementsAre(Id("guard")));
  // A search the actor does not own (no more) is passed over.
  ASSERT_EQ(f.command({RuleEffect::invoke_search("T.a")}), Err::OK);
  EXPECT_EQ(engine.error_message, "");
  EXPECT_THAT(draw().guarantees, ElementsAre(Id("guard")));
  // Passing over an effect is noted in its own list and leaves error_message empty, so the run
  // continues.
  EXPECT_THAT(f.passed_over, ElementsAre("Passed over (T.a): player does not own the search source T.a"));
}

TEST_F(DrawRun, OpeningDrawsGiveFreeRefreshesAndSpendNothing) {
  f.content.define<DrawSearchSource>("T.s1");
  f.content.define<DrawSearchSource>("T.s2");
  GameEngine& engine = start();
  draw().chances = 1;
  fixtures::run_as_command(f, [&] { DrawController::start_opening_draw(engine); });
  // The first place is kept for a search source. The second may hold anything, since five other
  // talents are in the pool too.
  EXPECT_THAT(draw().candidates, ElementsAre(::testing::AnyOf(Id("T.s1"), Id("T.s2")), ::testing::_));
  EXPECT_EQ(draw().free_refreshes, 2);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(command("refresh"), Err::OK);
  EXPECT_EQ(draw().chances, 1);
  EXPECT_EQ(command("refresh"), Err::OK);  // the third costs a chance
  EXPECT_EQ(draw().chances, 0);
  EXPECT_EQ(command("select", {0}), Err::OK);
  EXPECT_EQ(draw().free_refreshes, 0);
  bool reported = false;
  for (const FactRef& fact : engine.last_facts())
    if (fact->kind == GameFact::TALENT_SELECTED) {
      // The third refresh cost a chance, yet the selection reports 0: the fact tells what opening
      // the round spent.
      EXPECT_EQ(fact->data.at("spent"), Value(0));
      reported = true;
    }
  // Without this the check in the loop would pass unnoticed when no selection was announced.
  EXPECT_TRUE(reported);
}

TEST_F(DrawRun, FixedOpeningTalentsAreShownAsTheyAreAndMustBeTaken) {
  CharacterDefinition& hero = f.content.define<CharacterDefinition>("character.hero");
  // Listed against id order on purpose of the check below, which expects the candidates in the
  // order given here.
  hero.opening_talents = {"T.e", "T.a"};
  GameEngine& engine = start();
  engine.state.character_id = "character.hero";
  draw().chances = 2;
  // The round turns out required although the argument does not ask for it: a fixed list of
  // talents makes it so by itself.
  fixtures::run_as_command(f, [&] { DrawController::start_opening_draw(engine, false); });
  EXPECT_THAT(candidates(), ElementsAre("T.e", "T.a"));
  EXPECT_TRUE(draw().required);
  EXPECT_EQ(command("refresh"), Err::UNAVAILABLE);
  EXPECT_EQ(command("suspend_draw"), Err::UNAVAILABLE);
  EXPECT_EQ(draw().chances, 2);
  EXPECT_EQ(command("select", {1}), Err::OK);
  EXPECT_NE(uid_of("T.a"), "");
  // The next round, a regular one, opens by itself with a chance.
  EXPECT_EQ(draw().chances, 1);
  EXPECT_EQ(draw().round_spent, 1);
  EXPECT_FALSE(draw().opening);
}

TEST_F(DrawRun, AFixedOpeningWithNothingLeftToTakeOpensNoRound) {
  CharacterDefinition& hero = f.content.define<CharacterDefinition>("character.hero");
  hero.opening_talents = {"T.a"};
  GameEngine& engine = start();
  engine.state.character_id = "character.hero";
  fixtures::run_as_command(f, [&] { DrawController::start_opening_draw(engine); });
  ASSERT_EQ(command("select", {0}), Err::OK);
  // An event's required opening draw would show only the owned T.a again.
  fixtures::run_as_command(f, [&] { DrawController::start_opening_draw(engine, true); });
  EXPECT_EQ(engine.error_message, "");
  EXPECT_TRUE(candidates().empty());
  // A required round can be neither refreshed nor suspended, so opening one with nothing to take
  // would block play with no way on.
  EXPECT_FALSE(draw().blocks_play());
  EXPECT_FALSE(draw().opening);
}

TEST_F(DrawRun, SelectRefusesWhatItCannotTakeAndChangesNothing) {
  f.scripted("T.kept").removal_policy = ContentDefinition::RemovalPolicy::COMBINATION_ONLY;
  f.scripted("T.free").occupies_talent_slot = false;
  f.content.define<CharacterDefinition>("character.c");
  struct Case {
    const char* name;
    Array args;
    Err code;
  };
  // The words "kept" and "character" are swapped for real uids in the loop, since those exist only
  // after the run has started. "i-none" stays as it is and matches no instance.
  const Case cases[] = {
      {"an index past the candidates", {3}, Err::INVALID_PARAMETER},
      {"a replacement that does not exist", {0, "i-none"}, Err::INVALID_PARAMETER},
      {"a replacement that is not a talent", {0, "character"}, Err::INVALID_PARAMETER},
      {"a replacement kept for combinations", {0, "kept"}, Err::UNAVAILABLE},
      {"full slots and no replacement", {0}, Err::NO_ROOM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameEngine& engine = start();
    InstanceRef kept = f.own("T.kept");
    InstanceRef character = f.own("character.c");
    // T.kept fills the single slot, so taking T.b needs a replacement and each case gets as far as
    // the check it is about.
    engine.state.player().stats.base.set("talent_slots", 1);
    engine.rebuild();
    draw().candidates = {"T.b", "T.free", "T.c"};
    Array args = c.args;
    if (args.size() > 1 && args[1] == Value("kept")) args[1] = kept->uid;
    if (args.size() > 1 && args[1] == Value("character")) args[1] = character->uid;
    // The whole checkpoint is compared, so a refusal that spent, moved or rolled something
    // recorded in it would be noticed.
    const Value before = engine.capture_checkpoint();
    EXPECT_EQ(command("select", args), c.code);
    EXPECT_EQ(engine.capture_checkpoint(), before);
  }
  // A talent that takes no slot, or any talent without a slot limit, needs no replacement.
  GameEngine& engine = start();
  f.own("T.a");
  engine.state.player().stats.base.set("talent_slots", 1);
  engine.rebuild();
  EXPECT_FALSE(DrawController::needs_replacement(engine, "T.free"));
  EXPECT_TRUE(DrawController::needs_replacement(engine, "T.b"));
  // The limit is lifted while the single slot is still taken by T.a, so the answer for T.b changes
  // through this stat alone.
  engine.state.player().stats.base.set("unlimited_talents", 1);
  engine.rebuild();
  EXPECT_FALSE(DrawController::needs_replacement(engine, "T.b"));
}

TEST_F(DrawRun, ChancesAndRequestsWaitWhilePlayIsElsewhere) {
  GameEngine& engine = start();
  // Taking more chances than are held leaves none instead of failing the run.
  draw().chances = 1;
  ASSERT_EQ(f.command({RuleEffect::draw_chances(-3)}), Err::OK);
  EXPECT_EQ(engine.error_message, "");
  EXPECT_EQ(draw().chances, 0);
  EXPECT_EQ(draw().requests, 0);
  // A pending reward holds the request back; once it is gone the round opens.
  PendingReward reward;
  reward.uid = "i-reward";
  reward.item_id = "T.a";
  engine.state.rewards.push_back(reward);
  // The chance is granted at once, but the request it brings stays pending because the reward
  // blocks a round. An explicit "draw" is refused for the same reason.
  ASSERT_EQ(f.command({RuleEffect::draw_chances(1)}), Err::OK);
  EXPECT_EQ(draw().requests, 1);
  EXPECT_TRUE(draw().candidates.empty());
  EXPECT_EQ(command("draw"), Err::UNAVAILABLE);
  engine.state.rewards.clear();
  // An empty command is enough: pending requests are looked at again whenever a command settles.
  ASSERT_EQ(f.command({}), Err::OK);
  EXPECT_EQ(candidates().size(), 3u);
  // A round put away comes back with the next request.
  EXPECT_EQ(command("suspend_draw"), Err::OK);
  EXPECT_FALSE(draw().blocks_play());
  EXPECT_EQ(command("suspend_draw"), Err::UNAVAILABLE);
  // No chance comes with this request; it brings back the round that was put away.
  ASSERT_EQ(f.command({RuleEffect::draw_request(1)}), Err::OK);
  EXPECT_TRUE(draw().blocks_play());
  EXPECT_EQ(draw().requests, 0);
}

TEST_F(DrawRun, TheViewTellsWhatTheDrawAllows) {
  GameEngine& engine = start();
  draw().chances = 1;
  ASSERT_EQ(command("draw"), Err::OK);
  const Value view = engine.view()["draw"];
  EXPECT_EQ(view["chances"], Value(0));
  // One entry per candidate, in the order shown; with 24 slots none of them needs a talent given
  // up.
  EXPECT_EQ(view["replacement_required"], Value(Array{false, false, false}));
  EXPECT_EQ(view["available_count"], Value(5));
  EXPECT_EQ(view["blocks_play"], Value(true));
  // Stays true with a round on show and no chance held, so it cannot be read as "a chance is
  // available".
  EXPECT_EQ(view["can_open"], Value(true));
  EXPECT_EQ(view["can_refresh"], Value(false));  // no chance for it
}

TEST(DrawStateRecord, RoundTripsAndRefusesMalformedRecords) {
  DrawState state;
  state.chances = 2;
  state.candidates = {"T.a"};
  state.guarantees = {"guard"};
  state.prd.set("i1/k", Dict{{"failures", 1}, {"base", 0.1}, {"next", 0.2}, {"tag", "guard"}});
  state.sequence_seed = "s";
  state.sequence_position = 4;
  DrawState read;
  ASSERT_EQ(DrawState::from_record(state.to_record(), read), Err::OK);
  EXPECT_EQ(read.to_record(), state.to_record());
  EXPECT_FALSE(DrawState().to_record().as_dict().contains("sequence_seed"));

  Dict old = DrawState().to_record().as_dict();
  // This key may be absent, so records written without it still load.
  old.erase("opened_regular_draw");
  EXPECT_EQ(DrawState::from_record(old, read), Err::OK);
  for (const char* key : {"chances", "candidates", "prd", "guarantees"}) {
    SCOPED_TRACE(key);
    Dict bad = state.to_record().as_dict();
    // -1 is wrong for each key in its own way: a count below zero for the chances, a number where
    // a collection belongs for the others.
    bad.set(key, -1);
    EXPECT_EQ(DrawState::from_record(bad, read), Err::INVALID_DATA);
  }
  Dict bad = state.to_record().as_dict();
  // The outer shape is right here; the fault sits inside an entry, so entries have to be checked
  // as well.
  bad.set("prd", Dict{{"i1/k", Dict{{"failures", "many"}}}});
  EXPECT_EQ(DrawState::from_record(bad, read), Err::INVALID_DATA);
}

}  // namespace
}  // namespace wf
