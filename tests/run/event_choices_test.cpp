/*
 * Plays events from offer to end and checks their costs, checks, pages, battles and announced
 * facts. The well and the shrine are visited in a small region whose random events are off unless
 * a test turns them on. Definitions are prepared first; then the engine starts, the region is
 * entered, and the offered instance's uid is kept for the commands that follow. Commands pass
 * through act(), which settles accepted ones and makes sure that the resulting state survives a
 * checkpoint. Choices that lead to a battle or a draw stay pending until a later command settles
 * with that battle or draw over. The last test resolves choice checks directly, without an open
 * event.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/engine_fixture.h"
#include "fixtures/fixture_event_visits.h"
#include "fixtures/fixture_events.h"
#include "fixtures/progression_fixture.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/enemy_definition.h"
#include "model/definitions/event_definition.h"
#include "model/definitions/region_definition.h"
#include "model/records/cost_plan.h"
#include "run/choice_check_rules.h"
#include "run/event_controller.h"
#include "run/event_manuscript.h"
#include "run/event_offers.h"
#include "run/event_reward_context.h"
#include "run/journey_controller.h"
#include "session/game_command.h"

namespace wf {
namespace {

// facts() reports these kinds alone, so other facts do not disturb the expected lists. A test that
// expects a further kind has to add it here first, or it will never see it.
const std::vector<Id> WELL_FACTS = {
    GameFact::COST_PAID,           GameFact::LUCK_CHECKED,    GameFact::EVENT_ENTERED,
    GameFact::EVENT_NODE_ENTERED,  GameFact::EVENT_COMPLETED, GameFact::EVENT_ABANDONED,
    GameFact::JOURNEY_EXPERIENCED, GameFact::STAGE_CLEARED,   GameFact::ADVANCE_STARTED};

struct WellVisit : ::testing::Test {
  WellVisit() {
    f.content.add(std::make_unique<FixtureWellEvent>());
    f.content.define<EnemyDefinition>("enemy.well_monster");
    // Three steps through the hills; the well's monster waits at their end.
    RegionDefinition& hills = f.content.define<RegionDefinition>("region.visit_hills");
    region = &hills;
    hills.default_steps = 3;
    hills.boss_id = "enemy.well_monster";
    // With no random events, the first slot holds exactly what a test offers.
    hills.random_event_chance = 0.0;
    auto gate = std::make_shared<RegionLocation>();
    gate->id = "gate";
    gate->title = "山门";
    hills.locations[gate->id] = gate;
    hills.start_location = "gate";
  }
  // The controller is called without the command table, so the command is started by hand before
  // it and its effects are run after it.
  GameEngine& enter_hills() {
    GameEngine& engine = f.start();
    EXPECT_EQ(engine.start_command(), Err::OK);
    JourneyController::enter_region(engine, "region.visit_hills");
    f.run();
    EXPECT_EQ(engine.error_message, "");
    return engine;
  }
  // The default of 50 gold covers the well's 30 gold coin choice and leaves 20. Tests of refusals
  // pass less.
  GameEngine& start(double gold = 50.0) {
    GameEngine& engine = enter_hills();
    engine.state.player().gold = gold;
    uid = EventOffers::offer(engine, "event.fixture.well");
    return engine;
  }
  // Valid only while the instance exists. Completing or abandoning the event discards it and
  // find() then gives null, so tests of an ended event call find() themselves.
  EventInstance& well() { return *f.engine().state.events.find(uid); }
  // Runs an accepted command to its end; every command, accepted or not,
  // leaves a checkpoint that loads back to the same bytes.
  Err act(Err code) {
    // A refused command has queued nothing to run, but still goes through the checks below.
    if (code == Err::OK) f.run();
    EXPECT_EQ(f.engine().error_message, "");
    Bytes before;
    f.engine().encode_checkpoint(before);
    // A separate engine with the same registry and rules: whatever it encodes afterwards must have
    // come from the checkpoint, so a field that is saved but not loaded, or changed by loading,
    // makes the bytes differ.
    GameEngine copy(f.content.registry(), 9, f.rules);
    EXPECT_EQ(copy.load_checkpoint(f.engine().capture_checkpoint()), Err::OK) << copy.error_message;
    Bytes after;
    copy.encode_checkpoint(after);
    EXPECT_EQ(before, after);
    return code;
  }
  // Through the command table, as the session sends them.
  Err command(const char* op, Array args = {}) {
    return act(GameCommand::execute(f.engine(), GameCommand::make(op, std::move(args)), *table).error);
  }
  Err open() { return command("event", {uid}); }
  Err choose(Id choice) { return command("choice", {choice}); }
  Err leave() { return command("leave"); }
  // Covers the last command only and keeps the order in which the facts were made, which is what
  // most tests here compare.
  std::vector<std::string> facts() {
    std::vector<std::string> kinds;
    for (const FactRef& fact : f.engine().last_facts())
      if (std::find(WELL_FACTS.begin(), WELL_FACTS.end(), fact->kind) != WELL_FACTS.end())
        kinds.push_back(fact->kind.str());
    return kinds;
  }
  Value capture() { return f.engine().capture_checkpoint(); }

  fixtures::EngineFixture f;
  std::shared_ptr<CommandTable> table = CommandTable::standard();
  std::string uid;
  RegionDefinition* region = nullptr;  // editable until the engine starts
};

using Texts = std::vector<std::string>;

TEST_F(WellVisit, RefusedCommandsAnswerTheirCodeAndChangeNothing) {
  GameEngine& engine = start(10.0);
  // Takes the command as a function so that the state is captured before it runs; passing its
  // result would run it too early.
  const auto refused = [&](Err expected, const std::function<Err()>& command) {
    const Value before = capture();
    EXPECT_EQ(command(), expected);
    EXPECT_EQ(capture(), before);
  };
  refused(Err::UNAVAILABLE, [&] { return choose("drink"); });  // no event open
  refused(Err::UNAVAILABLE, [&] { return leave(); });
  // No instance has this uid. The direct call goes through act() to get the same checkpoint check
  // as a command.
  refused(Err::UNAVAILABLE, [&] { return act(EventController::open(engine, "i99999999")); });
  engine.state.pending_battle = "enemy.well_monster";
  refused(Err::UNAVAILABLE, [&] { return open(); });  // no interaction while a battle waits
  engine.state.pending_battle = Id();
  ASSERT_EQ(open(), Err::OK);
  refused(Err::UNAVAILABLE, [&] { return open(); });  // already open
  refused(Err::INVALID_PARAMETER, [&] { return choose("swim"); });
  refused(Err::NOT_ENOUGH, [&] { return choose("coin"); });  // 30 gold of 10
  ASSERT_EQ(choose("walk"), Err::OK);                        // completes
  // A new instance of a single-visit event that was met already cannot be opened.
  EventOffers::after_step(engine);
  uid = EventOffers::offer(engine, "event.fixture.well");
  // Offering does not look at earlier visits: the instance is made, and the rule applies when it
  // is opened.
  ASSERT_FALSE(uid.empty());
  refused(Err::UNAVAILABLE, [&] { return open(); });
}

TEST_F(WellVisit, OpeningEntersTheFirstPageAndShowsItsChoices) {
  GameEngine& engine = start();
  ASSERT_EQ(open(), Err::OK);
  // The page is announced before the event that it belongs to, and a test that listens for both
  // has to expect that order.
  EXPECT_EQ(facts(), (Texts{"event_node_entered", "event_entered"}));
  EXPECT_EQ(engine.state.events.active_uid, uid);
  EXPECT_TRUE(engine.state.events.entry_selected);
  // Counted on opening, before any choice is made; completion has its own count.
  EXPECT_EQ(Value(engine.state.events.experienced), Value(Dict{{"event.fixture.well", 1}}));
  const Value current = EventOffers::view(engine)["current"];
  EXPECT_EQ(current["title"], Value("古井"));
  EXPECT_EQ(current["text"], Value("井边立着一块石碑，井中有水声。"));
  EXPECT_EQ(current["allow_leave"], Value(true));
  const Array& choices = current["choices"].as_array();
  ASSERT_EQ(choices.size(), 4u);
  EXPECT_EQ(choices[0]["check"]["kind"], Value("luck"));
  EXPECT_EQ(choices[1]["costs"], Value(Dict{{"gold", 30.0}}));
  EXPECT_EQ(choices[1]["available"], Value(true));
  EXPECT_EQ(choices[2]["enemy_id"], Value("enemy.well_monster"));
  EXPECT_EQ(choices[3]["slot"], Value(3));
  // Availability is worked out anew for each view: 29 gold no longer covers the 30 that the choice
  // costs, and no rebuild is needed for it to show.
  engine.state.player().gold = 29.0;
  EXPECT_EQ(EventOffers::view(engine)["current"]["choices"].as_array()[1]["available"], Value(false));
}

TEST_F(WellVisit, ACharactersOwnPageTextReplacesTheEventsText) {
  // The key joins event id and page id with a slash. Only "blessed" is replaced, so the start page
  // keeps the event's text.
  f.content.define<CharacterDefinition>("character.well_poet")
      .journey_nodes[Id("event.fixture.well/blessed")] = EventNode::make("诗人在井边吟了一首诗。");
  GameEngine& engine = start();
  engine.state.character_id = "character.well_poet";
  f.own("character.well_poet");
  ASSERT_EQ(open(), Err::OK);
  EXPECT_EQ(EventOffers::view(engine)["current"]["text"], Value("井边立着一块石碑，井中有水声。"));
  ASSERT_EQ(choose("coin"), Err::OK);
  EXPECT_EQ(EventOffers::view(engine)["current"]["text"], Value("诗人在井边吟了一首诗。"));
}

TEST_F(WellVisit, APaidChoicePaysFirstAndItsPageCompletesTheEvent) {
  GameEngine& engine = start();
  ASSERT_EQ(open(), Err::OK);
  ASSERT_EQ(choose("coin"), Err::OK);
  EXPECT_EQ(facts(), (Texts{"cost_paid", "event_node_entered"}));
  EXPECT_DOUBLE_EQ(engine.state.gold(), 20.0);
  // The payment stays on the instance after the gold is gone: 50 - 30 leaves 20, and the 30 can
  // still be read here.
  EXPECT_EQ(Value(well().last_payment), Value(Dict{{"gold", 30.0}}));
  EXPECT_EQ(well().node, Id("blessed"));
  EXPECT_EQ(Value(engine.state.events.flags), Value(Dict{{"well_blessed", true}}));
  EXPECT_EQ(Value(engine.state.events.chains), Value(Dict{{"wishes", 1}}));
  // The recorded node is the page on which the choice was made, not the one it led to.
  EXPECT_EQ(Value(engine.state.events.choices),
            Value(Array{Dict{{"event_id", "event.fixture.well"}, {"node", "start"}, {"choice", "coin"}}}));
  ASSERT_EQ(choose("done"), Err::OK);
  // A free choice pays nothing, still with its fact; the step's experience is told last.
  EXPECT_EQ(facts(), (Texts{"cost_paid", "event_completed", "journey_experienced"}));
  EXPECT_EQ(engine.state.journey.experienced, std::vector<Id>{"other"});
  // The end clears three places: the instance itself, its slot and the active uid. One left over
  // would point to an event that no longer exists.
  EXPECT_EQ(engine.state.events.find(uid), nullptr);
  EXPECT_EQ(engine.state.events.slots[0], "");
  EXPECT_TRUE(engine.state.events.active_uid.empty());
  EXPECT_EQ(Value(engine.state.events.completed), Value(Dict{{"event.fixture.well", 1}}));
}

// The wrap-up discards the instance before it announces the event's end: a
// reaction that writes the event's progress finds none, and the run goes on.
TEST_F(WellVisit, AReactionToTheEventsEndCannotWriteItsProgressAndTheRunGoesOn) {
  f.scripted("T.chronicle", {GameFact::EVENT_COMPLETED}).on_react = [](const GameFact& fact,
                                                                       const RuleContext&) {
    // The two effects are independent: the first finds no instance and is passed over, the second
    // still pays, so the gold ends at 50 - 30 + 5 = 25.
    return EffectList{RuleEffect::event_progress(fact.data.at("uid").as_string(), "seen", true),
                      RuleEffect::gold(5, false)};
  };
  GameEngine& engine = start();
  f.own("T.chronicle");
  engine.rebuild();
  ASSERT_EQ(open(), Err::OK);
  ASSERT_EQ(choose("coin"), Err::OK);
  ASSERT_EQ(choose("done"), Err::OK);
  EXPECT_DOUBLE_EQ(engine.state.gold(), 25.0);
  EXPECT_EQ(f.passed_over,
            Texts{"Passed over (T.chronicle): Event progress for a discarded event instance: " + uid});
}

TEST_F(WellVisit, ALuckCheckPublishesItsFactBeforeItsPage) {
  // The choice's own gold comes before the check: its context holds no luck yet.
  std::vector<Dict> gains;
  // Replaces the normal handling, so no gold is added in this test; the gain is only written down.
  // It is set before the engine starts.
  f.rules->dispatch.set(RuleEffect::Kind::GOLD_GAIN, [&](GameEngine&, const EffectRef& effect) {
    const EventRewardContext& context = *effect->event_context;
    gains.push_back(Dict{{"reason", effect->reason},
                         {"noncombat", effect->parameters.at("noncombat")},
                         {"luck_success", context.luck_success},
                         {"multiplier", context.outcome_multiplier},
                         {"event", context.event->uid}});
  });
  GameEngine& engine = start();
  ASSERT_EQ(open(), Err::OK);
  ASSERT_EQ(choose("drink"), Err::OK);
  EXPECT_EQ(facts(), (Texts{"cost_paid", "luck_checked", "event_node_entered"}));
  FactRef luck;
  for (const FactRef& fact : engine.last_facts())
    if (fact->kind == GameFact::LUCK_CHECKED) luck = fact;
  ASSERT_NE(luck, nullptr);
  EXPECT_EQ(luck->data.at("event_id"), Value("event.fixture.well"));
  EXPECT_EQ(luck->data.at("choice"), Value("喝一口井水"));
  EXPECT_EQ(luck->data.at("check_visible"), Value(true));
  // The roll is left to the generator, so either page is accepted as long as it agrees with the
  // result kept on the instance.
  EXPECT_EQ(well().node, well().reward_luck_success ? Id("refreshed") : Id("sick"));
  // Exactly one gain is expected, told as a noncombat event reward with the plain multiplier of 1.
  EXPECT_EQ(Value(Array(gains.begin(), gains.end())), Value(Array{Dict{{"reason", "event"},
                                                                       {"noncombat", true},
                                                                       {"luck_success", false},
                                                                       {"multiplier", 1.0},
                                                                       {"event", uid}}}));
}

TEST_F(WellVisit, AnOpeningDrawChoiceWaitsUntilTheDrawIsDone) {
  f.scripted("T.wish");
  f.content.define<CharacterDefinition>("character.well_visitor").opening_talents = {"T.wish"};
  GameEngine& engine = start();
  engine.state.character_id = "character.well_visitor";
  ASSERT_EQ(open(), Err::OK);
  ASSERT_EQ(choose("coin"), Err::OK);
  ASSERT_EQ(choose("wish"), Err::OK);
  EXPECT_TRUE(well().waiting_draw);
  // The choice stays pending while the draw is on show and enters the history once it is resolved,
  // as the end of the test shows.
  EXPECT_EQ(well().pending_choice, Id("wish"));
  EXPECT_EQ(engine.state.draw.candidates, std::vector<Id>{"T.wish"});
  EXPECT_EQ(choose("done"), Err::UNAVAILABLE);  // the draw blocks play
  // Ends the draw without taking a talent. The event goes on when the next command settles, so an
  // empty one follows.
  engine.state.draw.candidates.clear();
  ASSERT_EQ(act(f.command({})), Err::OK);
  EXPECT_FALSE(well().waiting_draw);
  EXPECT_EQ(well().node, Id("refreshed"));
  EXPECT_EQ(well().choice_history, (std::vector<Id>{"coin", "wish"}));
}

struct WellFightCase {
  BattleOutcome outcome;
  const char* node;  // empty: the event was abandoned
};

struct WellFight : WellVisit, ::testing::WithParamInterface<WellFightCase> {};

TEST_P(WellFight, AFightWaitsForItsBattleAndFollowsTheOutcome) {
  const WellFightCase& c = GetParam();
  GameEngine& engine = start();
  ASSERT_EQ(open(), Err::OK);
  ASSERT_EQ(choose("fight"), Err::OK);
  // Not the page's own enemy: the battle waits for its confirmation.
  EXPECT_EQ(engine.state.pending_battle, Id("enemy.well_monster"));
  EXPECT_FALSE(engine.state.pending_battle_confirmed);
  EXPECT_TRUE(well().waiting_battle);
  EXPECT_TRUE(well().combat);
  EXPECT_EQ(choose("drink"), Err::UNAVAILABLE);  // no interaction while the battle waits
  // Takes away the first reason for the refusal, so the next one can only come from the event's
  // own wait.
  engine.state.pending_battle = Id();
  EXPECT_EQ(choose("drink"), Err::UNAVAILABLE);  // the choice waits for its battle
  // Writes the result directly instead of fighting; the next command to settle reads it and moves
  // the event on.
  engine.state.battle.outcome = c.outcome;
  ASSERT_EQ(act(f.command({})), Err::OK);
  // Tests the first character, so an empty name selects the branch for an abandoned event.
  if (*c.node) {
    EXPECT_EQ(well().node, Id(c.node));
    EXPECT_FALSE(well().waiting_battle);
    EXPECT_TRUE(well().pending_choice.empty());
  } else {
    EXPECT_EQ(engine.state.events.find(uid), nullptr);
    EXPECT_TRUE(engine.state.events.active_uid.empty());
    EXPECT_EQ(facts(), (Texts{"event_abandoned"}));
  }
}

// An enemy that flees counts as beaten at the well, while a player who flees abandons the event.
// The shrine below, whose fight must be won, treats a fleeing enemy differently.
INSTANTIATE_TEST_SUITE_P(Outcomes, WellFight,
                         ::testing::Values(WellFightCase{BattleOutcome::VICTORY, "cleared"},
                                           WellFightCase{BattleOutcome::DEFEAT, "beaten"},
                                           WellFightCase{BattleOutcome::ESCAPED, ""},
                                           WellFightCase{BattleOutcome::ENEMY_ESCAPED, "cleared"}));

TEST_F(WellVisit, TheHillsOfferTheWellOnEntryAndNotAgainOnceItWasMet) {
  // Has to happen before enter_hills(), which starts the engine. The chance of 1 makes the offer
  // on entry certain.
  region->events = {"event.fixture.well"};
  region->random_event_chance = 1.0;
  GameEngine& engine = enter_hills();
  ASSERT_FALSE(engine.state.events.slots[0].empty());
  uid = engine.state.events.slots[0];
  EXPECT_EQ(well().definition_id, Id("event.fixture.well"));
  EXPECT_EQ(command("advance"), Err::UNAVAILABLE);  // an offered entry must be taken first
  ASSERT_EQ(open(), Err::OK);
  ASSERT_EQ(choose("walk"), Err::OK);
  ASSERT_EQ(command("advance"), Err::OK);
  EXPECT_EQ(engine.state.journey.completed_steps, 1);
  // The region would still offer an event with certainty, but its one event has been met, so all
  // five slots stay empty.
  EXPECT_EQ(engine.state.events.slots, (std::array<std::string, 5>{}));
  EXPECT_FALSE(engine.state.events.entry_selected);
}

TEST_F(WellVisit, ALeftEventWaitsForTheNextStepAndReopensWhereItWasLeft) {
  GameEngine& engine = start();
  ASSERT_EQ(open(), Err::OK);
  ASSERT_EQ(leave(), Err::OK);
  EXPECT_TRUE(engine.state.events.active_uid.empty());
  EXPECT_EQ(engine.state.events.slots[0], uid);
  // Leaving does not give the entry back: the event keeps its slot but can be opened again only
  // after the next step.
  EXPECT_EQ(open(), Err::UNAVAILABLE);  // the step's entry is taken
  EventOffers::after_step(engine);
  ASSERT_EQ(engine.state.events.slots[0], uid);
  ASSERT_EQ(open(), Err::OK);
  EXPECT_EQ(facts(), Texts{});  // a reopening enters nothing again
  EXPECT_EQ(Value(engine.state.events.experienced), Value(Dict{{"event.fixture.well", 1}}));
  ASSERT_EQ(choose("drink"), Err::OK);
  // "drink" leads to "refreshed" or "sick" depending on the roll, and neither page may be left.
  EXPECT_EQ(leave(), Err::UNAVAILABLE);  // no leaving from an outcome page
}

// A stone beast guards a shrine: its fight must be won unless it is elite.
// The quiet page completes by itself, clears the region and tells an epilogue.
struct ShrineVisit : WellVisit {
  // Reads the pages from manuscripts and then adds what the tests need. The choices are reached by
  // position: 0 is the fight and 2 the one that takes a step.
  ShrineVisit() {
    EventDefinition& shrine = f.content.define<EventDefinition>("event.choice_shrine");
    shrine.nodes = EventNode::from_manuscript(EventManuscript::read(fixture_manuscript("fixture_shrine.md")));
    shrine.follow_up_event = "event.choice_epilogue";
    // Points into the shrine's own pages and does not own them. It lets visit() add the guard
    // later, before the engine starts.
    start_page = shrine.nodes.at(Id("start")).get();
    start_page->allow_leave = true;
    start_page->choices[0]->enemy_id = "enemy.shrine_beast";
    start_page->choices[2]->advances_journey = true;
    EventNode& calm = *shrine.nodes.at(Id("calm"));
    calm.auto_complete = true;
    calm.completion = EventCompletion::REGION;
    EventDefinition& epilogue = f.content.define<EventDefinition>("event.choice_epilogue");
    epilogue.nodes =
        EventNode::from_manuscript(EventManuscript::read(fixture_manuscript("fixture_signpost.md")));
    // The epilogue opens without using a slot, so it can follow although the step's entry has been
    // used by the shrine.
    epilogue.occupies_entry = false;
  }
  // Finishes the definitions before enter_hills() starts the engine. Naming the enemy on the page
  // itself, and not just on the choice, is what makes the beast a guard.
  GameEngine& visit(EnemyDefinition::Rank rank) {
    EnemyDefinition& beast = f.content.define<EnemyDefinition>("enemy.shrine_beast");
    beast.rank = rank;
    beast.actions = {"action.shrine_claw"};
    f.content.define<ActionDefinition>("action.shrine_claw");
    start_page->enemy_id = "enemy.shrine_beast";
    GameEngine& engine = enter_hills();
    uid = EventOffers::offer(engine, "event.choice_shrine");
    return engine;
  }
  EventNode* start_page = nullptr;
};

TEST_F(ShrineVisit, ANonEliteGuardMustBeFoughtAndTheEventCannotBeLeft) {
  GameEngine& engine = visit(EnemyDefinition::Rank::WEAK);
  ASSERT_EQ(open(), Err::OK);
  // With steps in hand, the refusal of "onward" can only come from the guard.
  engine.state.journey.remaining_steps = 3;
  EXPECT_EQ(choose("sneak"), Err::UNAVAILABLE);
  EXPECT_EQ(choose("onward"), Err::UNAVAILABLE);
  EXPECT_EQ(leave(), Err::UNAVAILABLE);
  const Value current = EventOffers::view(engine)["current"];
  // The page itself allows leaving; the guard overrules it, and the view has to agree with what
  // the command answers.
  EXPECT_EQ(current["allow_leave"], Value(false));
  EXPECT_EQ(current["choices"].as_array()[0]["available"], Value(true));
  EXPECT_EQ(current["choices"].as_array()[1]["available"], Value(false));
  ASSERT_EQ(choose("fight"), Err::OK);
  // The page's own enemy: the battle needs no confirmation and begins as the command settles.
  EXPECT_EQ(engine.error_message, "");
  EXPECT_TRUE(engine.state.battle.is_active());
  EXPECT_TRUE(EventController::active(engine)->waiting_battle);
}

TEST_F(ShrineVisit, AGuardThatFleesTheBattleAbandonsTheShrine) {
  GameEngine& engine = visit(EnemyDefinition::Rank::WEAK);
  ASSERT_EQ(open(), Err::OK);
  ASSERT_EQ(choose("fight"), Err::OK);
  ASSERT_TRUE(engine.state.battle.is_active());
  // Sends the enemy away by an effect, so this battle ends by the regular path and not by an
  // outcome written into the state.
  ASSERT_EQ(act(f.command({RuleEffect::actor_departure("enemy")})), Err::OK);
  EXPECT_EQ(engine.error_message, "");
  EXPECT_FALSE(engine.state.battle.is_active());
  EXPECT_EQ(engine.state.events.find(uid), nullptr);
  EXPECT_TRUE(engine.state.events.active_uid.empty());
  FactRef abandoned;
  for (const FactRef& fact : engine.last_facts())
    if (fact->kind == GameFact::EVENT_ABANDONED) abandoned = fact;
  ASSERT_NE(abandoned, nullptr);
  // The fact names how the battle ended, which tells this case from a player's escape.
  EXPECT_EQ(abandoned->data.at("outcome"), Value("enemy_escaped"));
}

TEST_F(ShrineVisit, PassingAnEliteGuardEndsTheRegionOnceTheEpilogueIsOpen) {
  GameEngine& engine = visit(EnemyDefinition::Rank::ELITE);
  ASSERT_EQ(open(), Err::OK);
  ASSERT_EQ(choose("sneak"), Err::OK);
  // The epilogue opens before the region is cleared; the step's experience comes last.
  EXPECT_EQ(facts(), (Texts{"cost_paid", "event_node_entered", "event_completed", "event_node_entered",
                            "event_entered", "stage_cleared", "journey_experienced"}));
  EXPECT_EQ(engine.state.journey.phase, JourneyState::Phase::COMPLETE);
  EXPECT_EQ(engine.state.events.find(uid), nullptr);
  // The shrine is gone and the epilogue is the active event, even though the region is already
  // complete.
  EXPECT_EQ(EventController::active(engine)->definition_id, Id("event.choice_epilogue"));
  EXPECT_EQ(engine.state.events.slots, (std::array<std::string, 5>{}));
}

TEST_F(ShrineVisit, AChoiceThatTakesAStepNeedsStepsAndTakesItBeforeItsPage) {
  GameEngine& engine = visit(EnemyDefinition::Rank::ELITE);
  ASSERT_EQ(open(), Err::OK);
  // Isolates the lack of steps: the elite guard does not stand in the way, and the same choice
  // works once 3 steps remain, leaving 2.
  engine.state.journey.remaining_steps = 0;
  EXPECT_EQ(choose("onward"), Err::UNAVAILABLE);  // no steps remain
  engine.state.journey.remaining_steps = 3;
  ASSERT_EQ(choose("onward"), Err::OK);
  const Texts told = facts();
  // The first three facts are copied below, which needs at least three to exist. What the step
  // itself announces afterwards is left open.
  ASSERT_GE(told.size(), 3u);
  EXPECT_EQ(Texts(told.begin(), told.begin() + 3),
            (Texts{"cost_paid", "advance_started", "event_node_entered"}));
  EXPECT_EQ(engine.state.journey.remaining_steps, 2);
}

TEST(ChoiceChecks, RollsTakeOneDrawAndThresholdsIncludeEquality) {
  fixtures::EngineFixture f;
  GameEngine& engine = f.start();
  engine.state.player().stats.base.set("strength", 5.0);
  engine.rebuild();
  struct Case {
    ChoiceCheckRef check;
    bool passed;
    int64_t draws;
    Dict description;
  };
  // A random check takes one draw even when its chance is 0 or 1, so the generator moves the same
  // way whatever the chance. Attribute checks take none, and 5.0 against a required 5.0 passes.
  // Probabilities are described in percent: 1.0 becomes 100.0.
  const Case cases[] = {
      {ChoiceCheck::random(1.0), true, 1, Dict{{"kind", "random"}, {"probability", 100.0}}},
      {ChoiceCheck::random(0.0), false, 1, Dict{{"kind", "random"}, {"probability", 0.0}}},
      {ChoiceCheck::random(0.0)->hidden(), false, 1, Dict()},
      {ChoiceCheck::attribute("strength", 5.0), true, 0,
       Dict{{"kind", "attribute"}, {"stat", "strength"}, {"required", 5.0}, {"current", 5.0}}},
      {ChoiceCheck::attribute("strength", 5.5), false, 0,
       Dict{{"kind", "attribute"}, {"stat", "strength"}, {"required", 5.5}, {"current", 5.0}}},
  };
  // Made by hand and not entered in the engine's events; resolve() receives it directly.
  auto instance = std::make_shared<EventInstance>();
  instance->uid = "i00000077";
  instance->definition_id = "event.check";
  for (const Case& c : cases) {
    EXPECT_EQ(Value(ChoiceCheckRules::describe(c.check.get(), engine, "event.check:c")),
              Value(c.description));
    EventChoiceRef choice = EventChoice::make("c", "试试", "next");
    choice->check = c.check;
    // An optional tells a callback that was never called from one that reported a failed check.
    std::optional<bool> result;
    ASSERT_EQ(engine.start_command(), Err::OK);
    const Rng before = engine.rng;
    ChoiceCheckRules::resolve(engine, instance, *choice, [&](bool passed) { result = passed; });
    // Counted before run(), so it covers the roll of the check and nothing that the settling
    // command might draw.
    EXPECT_EQ(fixtures::draws_between(before, engine.rng), c.draws);
    f.run();
    EXPECT_EQ(result, std::optional<bool>(c.passed));
  }
  // A hidden luck check shows nothing but still tells its roll.
  EventChoiceRef secret = EventChoice::make("c", "试试", "next");
  secret->check = ChoiceCheck::luck_check(0.5)->hidden();
  EXPECT_EQ(Value(ChoiceCheckRules::describe(secret->check.get(), engine, "event.check:c")), Value(Dict()));
  ASSERT_EQ(engine.start_command(), Err::OK);
  ChoiceCheckRules::resolve(engine, instance, *secret, [](bool) {});
  f.run();
  const std::vector<FactRef> told = engine.last_facts();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0]->kind, GameFact::LUCK_CHECKED);
  EXPECT_EQ(told[0]->data.at("check_visible"), Value(false));
}

}  // namespace
}  // namespace wf
