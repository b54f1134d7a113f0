/*
 * Drives the five-slot event board of a journey through steps, region changes, effects and owned
 * content, and checks what stands in the slots, what waits in the queue and how many random draws
 * were spent. Events are defined first, then start() builds the region and puts the journey into
 * travel, then EventOffers acts on the engine and board() translates the slots back into
 * definition ids. Slots hold instance uids, so the slots, the instances and active_uid have to
 * agree after each change. Encounters supplied by owned content add one step: the engine is
 * rebuilt after ownership changes, before the board is synchronised.
 */
#include "run/event_offers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/chance.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/fixture_events.h"
#include "fixtures/progression_fixture.h"
#include "model/definitions/event_definition.h"
#include "model/definitions/region_definition.h"
#include "run/event_controller.h"
#include "run/event_manuscript.h"

namespace wf {
namespace {

using Lifetime = EventDefinition::Lifetime;
using Slots = std::vector<std::string>;

// Events of one signpost page each, told apart by id and icon, in a region
// that lists them; the journey travels there with the boss not yet in sight.
struct OfferBoard : ::testing::Test {
  // Returns the definition by reference so that a test can adjust its weight, lifetime or limits
  // before start(). The icon is a parameter because the board treats events with equal icons as
  // duplicates.
  EventDefinition& signpost(Id id, const std::string& icon) {
    EventDefinition& event = f.content.define<EventDefinition>(id);
    event.nodes =
        EventNode::from_manuscript(EventManuscript::read(fixture_manuscript("fixture_signpost.md")));
    event.icon_path = icon;
    return event;
  }
  // The chance applies to each empty slot on its own. Tests that place events by hand pass 0.0 and
  // no events, so nothing random can fill a slot they expect to be free.
  GameEngine& start(double chance, std::vector<Id> events) {
    RegionDefinition& region = f.content.define<RegionDefinition>("region.offer_board");
    region.random_event_chance = chance;
    region.events = std::move(events);
    GameEngine& engine = f.start();
    engine.state.journey.region_id = region.id;
    engine.state.journey.phase = JourneyState::Phase::TRAVEL;
    engine.state.journey.remaining_steps = 5;  // the boss is not due
    return engine;
  }
  // The definition in each slot ("@boss" and "" as they are).
  Slots board() {
    Slots ids;
    for (const std::string& slot : f.engine().state.events.slots) {
      auto instance = f.engine().state.events.find(slot);
      // Neither the boss marker nor an empty slot has an instance, so the lookup gives null and
      // the raw slot text is used.
      ids.push_back(instance ? instance->definition_id.str() : slot);
    }
    return ids;
  }
  // Counting draws pins the random sequence: one roll more or less in a refresh would shift the
  // results of whatever draws next from the same generator.
  int64_t draws(const std::function<void()>& act) { return fixtures::draws_during(f.engine(), act); }
  fixtures::EngineFixture f;
};

TEST_F(OfferBoard, EveryEmptySlotRollsOnceEvenAtChanceZeroAndTheBossTakesTheLast) {
  signpost("E.a", "a.png");
  GameEngine& engine = start(0.0, {"E.a"});
  // A chance of zero must not skip the roll: five empty slots cost five draws. Below, the boss
  // takes its slot before the rolls, which leaves four.
  EXPECT_EQ(draws([&] { EventOffers::after_step(engine); }), 5);
  EXPECT_EQ(board(), Slots(5, ""));
  engine.state.journey.boss_available = true;
  EXPECT_EQ(draws([&] { EventOffers::after_region_change(engine); }), 4);
  EXPECT_EQ(board(), (Slots{"", "", "", "", "@boss"}));
  // The boss entry follows the flag, so the next refresh clears the slot again.
  engine.state.journey.boss_available = false;
  EventOffers::after_step(engine);
  EXPECT_EQ(board(), Slots(5, ""));
}

TEST_F(OfferBoard, SpawnsFillTheFirstFreeSlotsOncePerIconAndPickByWeight) {
  signpost("E.a", "a.png");
  signpost("E.b", "b.png");
  signpost("E.twin", "a.png");  // the icon of E.a: never on the board beside it
  // A weight of zero removes the event from the candidates altogether. With E.a and E.b placed,
  // nothing is left to pick from, and the later slots spend no draw on a pick.
  signpost("E.weightless", "w.png").offer_weight = 0.0;
  GameEngine& engine = start(1.0, {"E.a", "E.b", "E.twin", "E.weightless"});
  // Two rolls and picks fill slots 0 and 1; slot 2 finds E.twin's icon taken
  // and nothing else (no pick), slots 3 and 4 likewise: a roll each.
  EXPECT_EQ(draws([&] { EventOffers::after_step(engine); }), 2 * 2 + 3);
  Slots slots = board();
  // Either event may be picked first, so just the first two slots are sorted; the three empty ones
  // are still checked in place.
  std::sort(slots.begin(), slots.begin() + 2);
  EXPECT_EQ(slots, (Slots{"E.a", "E.b", "", "", ""}));
  EXPECT_EQ(Value(engine.state.events.offered), Value(Dict{{board()[0], 1}, {board()[1], 1}}));
}

TEST_F(OfferBoard, AWeightedPickMapsOneWordOfTheGeneratorOntoTheWeights) {
  signpost("E.light", "l.png");
  signpost("E.heavy", "h.png").offer_weight = 3.0;
  GameEngine& engine = start(1.0, {"E.light", "E.heavy"});
  for (int step = 0; step < 8; ++step) {
    // The copy predicts the pick without touching the engine's generator. It has to be taken
    // before after_step and must spend the spawn roll first, since the pick uses the word after
    // it.
    Rng copy = engine.rng;
    Chance::roll(copy, 1.0);
    // The word is scaled onto the total weight of 4, and E.light owns the part below 1. The word
    // 1073741823 gives x just under 1 and picks E.light; 1073741824 gives just over 1 and picks
    // E.heavy. The added 0.5 keeps x off both ends of the range.
    const double x = (static_cast<double>(copy.next_u32()) + 0.5) / 4294967296.0 * 4.0;
    // Both events last a single step, so this call clears the previous pair and each round starts
    // again with two candidates.
    EventOffers::after_step(engine);
    EXPECT_EQ(board()[0], x < 1.0 ? "E.light" : "E.heavy");
    EXPECT_EQ(board()[1], x < 1.0 ? "E.heavy" : "E.light");  // the one candidate left
  }
}

TEST_F(OfferBoard, LifetimesDecideWhatOutlivesAStepAndARegionChange) {
  signpost("E.next", "n.png");
  signpost("E.until", "u.png").lifetime = Lifetime::UNTIL_COMPLETED;
  signpost("E.cross", "c.png").lifetime = Lifetime::CROSS_STAGE;
  EventDefinition& gated = signpost("E.gated", "g.png");
  gated.location_ids = {"market"};
  gated.lifetime = Lifetime::UNTIL_COMPLETED;
  GameEngine& engine = start(0.0, {});
  engine.state.journey.location_id = "market";
  for (Id id : {Id("E.next"), Id("E.until"), Id("E.cross"), Id("E.gated")}) EventOffers::offer(engine, id);
  EventOffers::after_step(engine);
  // Survivors keep their slots instead of moving up, so slot 0 stays empty once E.next is gone.
  EXPECT_EQ(board(), (Slots{"", "E.until", "E.cross", "E.gated", ""}));
  engine.state.journey.location_id = "gate";
  // Availability is a separate test from lifetime: E.gated would outlive the step but is tied to
  // the market, which the journey has left.
  EventOffers::prune_unavailable(engine);
  EXPECT_EQ(board(), (Slots{"", "E.until", "E.cross", "", ""}));
  EventOffers::after_region_change(engine);
  EXPECT_EQ(board(), (Slots{"", "", "E.cross", "", ""}));
  // Events taken off the board are erased from the instances too; E.cross alone remains.
  EXPECT_EQ(engine.state.events.instances.size(), 1u);
}

TEST_F(OfferBoard, TheBossEntryAndPerStepEventsPushOccupantsIntoTheQueue) {
  for (const char* id : {"E.1", "E.2", "E.3", "E.4", "E.5"})
    signpost(id, std::string(id) + ".png").lifetime = Lifetime::UNTIL_COMPLETED;
  EventDefinition& hourly = signpost("E.hourly", "h.png");
  // A per-step event is rolled once per step with its own probability, apart from the rolls for
  // empty slots. The board is full here, so that one roll is the only draw.
  hourly.appearance = EventDefinition::Appearance::PER_ADVANCE;
  hourly.advance_probability = 1.0;
  hourly.offer_limit = 1;
  GameEngine& engine = start(0.0, {"E.hourly"});
  for (const char* id : {"E.1", "E.2", "E.3", "E.4", "E.5"}) EventOffers::offer(engine, id);
  engine.state.journey.boss_available = true;
  // The boss sends E.5 to the queue; the per-step event frees slot 0 and puts E.1 first in it.
  EXPECT_EQ(draws([&] { EventOffers::after_step(engine); }), 1);
  EXPECT_EQ(board(), (Slots{"E.hourly", "E.2", "E.3", "E.4", "@boss"}));
  ASSERT_EQ(engine.state.events.waiting.size(), 2u);
  EXPECT_EQ(engine.state.events.find(engine.state.events.waiting[0])->definition_id, Id("E.1"));
  EXPECT_EQ(engine.state.events.find(engine.state.events.waiting[1])->definition_id, Id("E.5"));
  // Next step E.hourly is gone, past its limit it rolls no more, and the queue moves up in its order.
  EXPECT_EQ(draws([&] { EventOffers::after_step(engine); }), 0);
  // The queue refills slot 0 before empty slots are rolled for, which is why this step draws
  // nothing. E.5 finds no free slot.
  EXPECT_EQ(board(), (Slots{"E.1", "E.2", "E.3", "E.4", "@boss"}));
}

TEST_F(OfferBoard, ARefreshKeepsTheOpenEventWhateverItsLifetime) {
  signpost("E.a", "a.png");
  GameEngine& engine = start(0.0, {});
  const std::string uid = EventOffers::offer(engine, "E.a");
  // Marking the event as open is what protects it: its lifetime would end with this refresh, as it
  // does below once active_uid is cleared.
  engine.state.events.active_uid = uid;
  EventOffers::after_region_change(engine);
  EXPECT_EQ(board(), (Slots{"E.a", "", "", "", ""}));
  engine.state.events.active_uid.clear();
  EventOffers::after_step(engine);
  EXPECT_EQ(board(), Slots(5, ""));
}

TEST_F(OfferBoard, EventEffectsWriteFlagsChainsAndTheProgressOfALiveInstance) {
  signpost("E.a", "a.png");
  GameEngine& engine = start(0.0, {});
  const std::string uid = EventOffers::offer(engine, "E.a");
  ASSERT_EQ(f.command({RuleEffect::event_flag("met", true), RuleEffect::chain_progress("road", 2),
                       RuleEffect::event_progress(uid, "visits", 3)}),
            Err::OK);
  EXPECT_EQ(Value(engine.state.events.flags), Value(Dict{{"met", true}}));
  EXPECT_EQ(Value(engine.state.events.chains), Value(Dict{{"road", 2}}));
  EXPECT_EQ(Value(engine.state.events.find(uid)->progress), Value(Dict{{"visits", 3}}));
  // An instance no longer there takes nothing; the run goes on.
  ASSERT_EQ(f.command({RuleEffect::event_progress("i09999999", "visits", 1)}), Err::OK);
  // A missing instance is reported as passed over, and the command still returns OK, so a late
  // effect cannot end the run.
  EXPECT_FALSE(engine.is_failed());
  EXPECT_EQ(f.passed_over, std::vector<std::string>{
                               "Passed over: Event progress for a discarded event instance: i09999999"});
}

TEST_F(OfferBoard, AnEventPastItsAppearanceLimitIsSkippedAndAnExistingOneIsReused) {
  signpost("E.once", "o.png").offer_limit = 1;
  GameEngine& engine = start(0.0, {});
  const std::string uid = EventOffers::offer(engine, "E.once");
  // Offering an event that is already present returns its uid and does not count as another
  // appearance.
  EXPECT_EQ(EventOffers::offer(engine, "E.once"), uid);
  EventController::discard_instance(engine, uid);
  // The count of appearances outlives the instance, so discarding it does not free the limit of 1.
  // A refused offer returns an empty uid.
  EXPECT_EQ(EventOffers::offer(engine, "E.once"), "");
  EXPECT_TRUE(engine.state.events.instances.empty());
  EXPECT_EQ(Value(engine.state.events.offered), Value(Dict{{"E.once", 1}}));
}

TEST_F(OfferBoard, OfferEventEffectsPlaceAnInactiveEntry) {
  signpost("E.a", "a.png");
  GameEngine& engine = start(0.0, {});
  ASSERT_EQ(f.command({RuleEffect::offer_event("E.a")}), Err::OK);
  EXPECT_EQ(board(), (Slots{"E.a", "", "", "", ""}));
  EXPECT_TRUE(engine.state.events.active_uid.empty());
  // Offering places the entry without opening it; an entry that can be opened is what makes the
  // board pending.
  EXPECT_TRUE(EventOffers::entry_pending(engine));
}

struct FixedEncounters : OfferBoard {
  // Both sources list the same entries, so a test can take one away and see the other step in.
  // Neither is owned yet: the test calls own() and then rebuild() before settling.
  GameEngine& start_with(std::vector<Id> entries) {
    for (Id id : entries) signpost(id, id.str() + ".png");
    f.scripted("T.compass").journey_entries = entries;
    f.scripted("T.map").journey_entries = entries;
    return start(0.0, {});
  }
  // True means the board was changed and another pass may be needed; false means it has come to
  // rest.
  bool settle_step() { return EventOffers::sync_fixed_encounters(f.engine()); }
};

TEST_F(FixedEncounters, OwnedContentPlacesItsEncountersOnceAndTheirLossRemovesThem) {
  GameEngine& engine = start_with({"E.well", "E.shrine"});
  const std::string compass = f.own("T.compass")->uid;
  const std::string map = f.own("T.map")->uid;  // lists the same two: the first listing holds
  engine.rebuild();
  EXPECT_TRUE(settle_step());
  EXPECT_EQ(board(), (Slots{"E.well", "E.shrine", "", "", ""}));
  EXPECT_EQ(engine.state.events.find(engine.state.events.slots[0])->source_uid, compass);
  EXPECT_FALSE(settle_step());
  // Losing the source removes its encounter even while it is open.
  engine.state.events.active_uid = engine.state.events.slots[0];
  // The source is removed from the state directly, so the rebuild has to follow before the sync
  // can see that its encounters lost their supplier.
  std::erase_if(engine.state.instances.edit(), [&](const InstanceRef& i) { return i->uid == compass; });
  engine.rebuild();
  // The uid is saved now because the sync puts a new instance into the same slot.
  const std::string lost = engine.state.events.slots[0];
  EXPECT_TRUE(settle_step());
  EXPECT_TRUE(engine.state.events.active_uid.empty());
  EXPECT_EQ(engine.state.events.find(lost), nullptr);
  // T.map supplies both as well: they come back at once with it as their source.
  EXPECT_EQ(board(), (Slots{"E.well", "E.shrine", "", "", ""}));
  // One pass both removes the old encounters and places the new ones, so the next pass already
  // reports no change.
  EXPECT_EQ(engine.state.events.find(engine.state.events.slots[0])->source_uid, map);
  EXPECT_FALSE(settle_step());
}

TEST_F(FixedEncounters, AnOrdinaryInstanceCountsAsPresentSoTheStepGoesIdle) {
  GameEngine& engine = start_with({"E.well"});
  EventOffers::offer(engine, "E.well");
  f.own("T.compass");
  engine.rebuild();
  // The offered E.well has no owned source, yet it satisfies the listing. If it counted as
  // missing, each pass would report work and settling would not end.
  EXPECT_FALSE(settle_step());
  EXPECT_FALSE(settle_step());
  ASSERT_EQ(f.command({}), Err::OK);  // and a command settles
}

TEST_F(FixedEncounters, MoreEncountersThanSlotsLeaveTheBossItsSlot) {
  GameEngine& engine = start_with({"E.1", "E.2", "E.3", "E.4", "E.5"});
  f.own("T.compass");
  engine.rebuild();
  engine.state.journey.boss_available = true;
  EventOffers::after_region_change(engine);
  EXPECT_EQ(board(), (Slots{"E.1", "E.2", "E.3", "E.4", "@boss"}));
  // The fifth encounter is left out rather than queued, and the pass below does not report it as
  // outstanding work.
  EXPECT_TRUE(engine.state.events.waiting.empty());
  EXPECT_FALSE(settle_step());
}

TEST_F(FixedEncounters, AnEncounterThatCouldNotBeOpenedIsNotPlaced) {
  signpost("E.once", "once.png").repeatable = false;
  signpost("E.cave", "cave.png").location_ids = {"cave"};  // the journey stands elsewhere
  signpost("E.well", "well.png");
  f.scripted("T.compass").journey_entries = {"E.once", "E.cave", "E.well"};
  GameEngine& engine = start(0.0, {});
  // Having been experienced once closes E.once for good, because it is not repeatable.
  engine.state.events.experienced.set("E.once", 1);
  f.own("T.compass");
  engine.rebuild();
  // An encounter's place in the list is its slot: E.well is third and goes to slot 2, whatever
  // becomes of the two before it.
  EXPECT_TRUE(settle_step());
  // Each keeps its own slot, so the first two stay free.
  EXPECT_EQ(board(), (Slots{"", "", "E.well", "", ""}));
  EXPECT_FALSE(settle_step());
}

TEST_F(OfferBoard, AnEntryThatCannotBeOpenedDoesNotHoldBackTheStep) {
  signpost("E.once", "once.png").repeatable = false;
  signpost("E.cave", "cave.png").location_ids = {"cave"};  // the journey stands elsewhere
  signpost("E.well", "well.png");
  GameEngine& engine = start(0.0, {});
  engine.state.events.experienced.set("E.once", 1);
  // Offered as an OFFER_EVENT effect would, past the checks of the spawns.
  const std::string once = EventOffers::offer(engine, "E.once");
  const std::string cave = EventOffers::offer(engine, "E.cave");
  EXPECT_EQ(EventController::open(engine, once), Err::UNAVAILABLE);
  EXPECT_EQ(EventController::open(engine, cave), Err::UNAVAILABLE);
  // Offering skips the checks that open() makes, so entries that refuse to open can stand on the
  // board. If they counted as pending, the journey would wait for a choice nobody could make.
  EXPECT_FALSE(EventOffers::entry_pending(engine));
  EventOffers::offer(engine, "E.well");
  EXPECT_TRUE(EventOffers::entry_pending(engine));
}

TEST_F(OfferBoard, TheViewShowsEachIconOnceAndNothingOnceTheEntryIsTaken) {
  signpost("E.a", "a.png");
  signpost("E.twin", "a.png");
  GameEngine& engine = start(0.0, {});
  EventOffers::offer(engine, "E.a");
  EventOffers::offer(engine, "E.twin");
  engine.state.journey.boss_available = true;
  // The boss is placed directly because a full refresh would drop both events, whose lifetime ends
  // with the step.
  EventOffers::place_boss_entry(engine.state.events);
  const Value view = EventOffers::view(engine);
  const Array& entries = view["entries"].as_array();
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[0], Value(Dict{{"kind", "event"},
                                   {"category", "event"},
                                   {"icon", "a.png"},
                                   {"uid", engine.state.events.slots[0]},
                                   {"id", "E.a"},
                                   {"name", "测试E.a"}}));
  // E.twin shares its icon with the entry before it, so its slot is shown as an empty entry.
  // Entries keep their slot positions, which leaves the boss at index 4.
  EXPECT_EQ(entries[1], Value(Dict()));
  EXPECT_EQ(entries[4], Value(Dict{{"kind", "boss"}, {"name", "直面Boss"}}));
  EXPECT_EQ(view["current"], Value(Dict()));
  engine.state.events.entry_selected = true;
  // Once an entry is taken the view blanks all five places but keeps the length of the array.
  EXPECT_EQ(EventOffers::view(engine)["entries"], Value(Array(5, Value(Dict()))));
}

}  // namespace
}  // namespace wf
