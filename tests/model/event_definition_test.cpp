/*
 * Checks event definitions from the rules of their pages and choices to the questions asked of
 * them during play. A small valid two-page event is the base: each validation case breaks it with
 * one edit and compares the full list of messages. The other tests put the same event, or a
 * variant of it, against a world context to see whether it may be offered or is available, which
 * ids it refers to, and what its pages and choices answer. Enum numbers are pinned first, since
 * they are treated as stored values.
 */
#include "model/definitions/event_definition.h"

#include <gtest/gtest.h>

#include "model/contexts/world_context.h"
#include "model/definitions/battle_event_definition.h"
#include "model/definitions/region_definition.h"
#include "model/values/item_quality.h"

namespace wf {
namespace {

using Completion = EventDefinition::Completion;

// The icon is filled in because a choice without one fails validation. An empty next id is the
// default, for choices that lead to no named page.
EventChoiceRef choice(Id id, Id next = Id()) {
  return EventChoice::make(id, "选项", next)->with_icon("assets/ui/icons/forward.png");
}

// Pages "start" (one choice "a" to "end") and "end".
struct Event : EventDefinition {
  // This must stay valid as it stands: the "clean" case expects no errors, and every other case
  // relies on its messages coming from its own edit alone. The entry page is left to the base
  // class, which uses "start".
  Event() {
    id = "E1";
    display_name = "事件";
    nodes.insert({Id("start"), EventNode::make("开始", {choice("a", "end")})});
    nodes.insert({Id("end"), EventNode::make("结束")});
  }
  EventNode& start() { return *nodes.at("start"); }
  // Returns the choice itself, not its place in the list, so edits reach the event. The start page
  // must still have at least one choice.
  EventChoice& first() { return *start().choices.front(); }
};

TEST(EventDefinition, StoredOrdinals) {
  // Fixing the numbers makes this fail when an enumerator is inserted or moved, which would change
  // the meaning of values already stored.
  EXPECT_EQ(static_cast<int>(EventDefinition::Lifetime::CROSS_STAGE), 2);
  EXPECT_EQ(static_cast<int>(Completion::REGION), 1);
  EXPECT_EQ(static_cast<int>(Completion::DEFEAT), 3);
  EXPECT_EQ(static_cast<int>(EventDefinition::Appearance::PER_ADVANCE), 1);
  EXPECT_EQ(static_cast<int>(ChoiceCheck::Kind::ATTRIBUTE), 2);
  EXPECT_EQ(static_cast<int>(RegionDefinition::Flow::STORY), 1);
  EXPECT_EQ(static_cast<int>(ItemQuality::S), 4);
  Event event;
  // The fixture never sets the kind, so the value has to come from EventDefinition.
  EXPECT_EQ(event.kind, ContentDefinition::Kind::EVENT);
}

TEST(EventDefinition, Validation) {
  struct Case {
    const char* name;
    std::function<void(Event&)> edit;
    // Messages in the order validate() gives them. An empty list means the edited event must pass.
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {"clean", [](Event&) {}, {}},
      {"probability above 1",
       [](Event& e) { e.advance_probability = 1.5; },
       {"Invalid event appearance rules: E1"}},
      {"negative limit", [](Event& e) { e.offer_limit = -1; }, {"Invalid event appearance rules: E1"}},
      {"entry not a node", [](Event& e) { e.entry_node = "nowhere"; }, {"Missing event entry: E1"}},
      {"seven options",
       [](Event& e) {
         // With the fixture's "a" this makes five choices. The leave option and the shop's restock
         // bring the page to seven, one over the limit.
         for (Id id : {"b", "c", "d", "e"}) e.start().choices.push_back(choice(id, "end"));
         e.start().allow_leave = true;
         e.start().merchant_id = "M1";
       },
       // The fifth choice stands where the shop's restock goes.
       {"Event node exceeds six options: E1", "Invalid event choice slot: E1 / e"}},
      {"slot 5 with leave",
       [](Event& e) {
         e.start().allow_leave = true;
         // Slots count from 0 to 5. Leaving takes the last one, so an explicit 5 collides with it.
         e.first().slot = 5;
       },
       {"Invalid event choice slot: E1 / a"}},
      {"slot 4 on a shop's page, where its restock goes",
       [](Event& e) {
         e.start().merchant_id = "M1";
         // Slot 4 is refused here because of the shop; on a page without one it is accepted, as
         // the next case shows.
         e.first().slot = 4;
       },
       {"Invalid event choice slot: E1 / a"}},
      {"slots by position beside an explicit one",
       [](Event& e) {
         // "a" and "b" have no slot of their own and fall to positions 0 and 1, while "c" asks for
         // 4, so nothing collides.
         e.start().choices.push_back(choice("b", "end"));
         e.start().choices.push_back(choice("c", "end"));
         e.start().choices.back()->slot = 4;
       },
       {}},
      {"slot taken and out of range",
       [](Event& e) {
         e.start().choices.push_back(choice("b", "end"));
         // Slot 0 already belongs to "a" by position. The 6 given to "c" is just past the last
         // valid slot.
         e.start().choices.back()->slot = 0;
         e.start().choices.push_back(choice("c", "end"));
         e.start().choices.back()->slot = 6;
       },
       {"Invalid event choice slot: E1 / b", "Invalid event choice slot: E1 / c"}},
      {"departures without a fight",
       [](Event& e) {
         // Both target pages exist; what is lacking is an enemy. Each of the two routes is checked
         // by itself, so the same message comes twice.
         e.first().escape_node = "end";
         e.first().enemy_escape_node = "end";
       },
       {"Invalid battle departure route: E1 / a", "Invalid battle departure route: E1 / a"}},
      {"departure to a missing page",
       [](Event& e) {
         e.first().enemy_id = "enemy.wolf";
         // With a fight in place only the missing page is at fault. The enemy's route to "end" is
         // valid, so one message is expected, not two.
         e.first().escape_node = "nowhere";
         e.first().enemy_escape_node = "end";
       },
       {"Invalid battle departure route: E1 / a"}},
      {"defeat page of a lethal fight",
       [](Event& e) {
         e.first().enemy_id = "enemy.wolf";
         // The encounter keeps its default rules, under which a lost fight has no page to go on
         // to.
         e.first().defeat_node = "end";
       },
       {"Invalid nonlethal defeat route: E1 / a"}},
      {"defeat page of a nonlethal fight",
       [](Event& e) {
         e.first().enemy_id = "enemy.wolf";
         e.first().defeat_node = "end";
         // The same route as in the case before becomes valid once defeat subdues the player.
         e.first().encounter.player_defeat = EncounterRules::Defeat::SUBDUE;
       },
       {}},
      {"check without failure page",
       [](Event& e) { e.first().check = ChoiceCheck::random(0.5); },
       {"Invalid event check: E1 / a"}},
      {"luck above 1",
       [](Event& e) {
         // The failure page is supplied so that the probability, 1.2, is the one thing wrong.
         e.first().check = ChoiceCheck::luck_check(1.2);
         e.first().failure_node = "end";
       },
       {"Invalid event check: E1 / a"}},
      {"attribute check keeps probability 1",
       [](Event& e) {
         // The 30 is a threshold, not a probability, so the range rule that refused 1.2 does not
         // apply to it.
         e.first().check = ChoiceCheck::attribute("strength", 30);
         e.first().failure_node = "end";
       },
       {}},
      {"unknown attribute and failure page",
       [](Event& e) {
         // Two independent faults give two messages. The second names the missing page, not the
         // choice.
         e.first().check = ChoiceCheck::attribute("charm", 30);
         e.first().failure_node = "nowhere";
       },
       {"Unknown event check attribute: E1 / a", "Missing event failure node: E1 / nowhere"}},
      {"opening draw with a fight",
       [](Event& e) {
         e.first().opening_draw = true;
         e.first().enemy_id = "enemy.wolf";
       },
       {"Opening selection must be its own event choice: E1 / a"}},
      {"opening draw that advances",
       [](Event& e) {
         e.first().opening_draw = true;
         e.first().advances_journey = true;
       },
       {"Opening selection must be its own event choice: E1 / a"}},
      {"no icon", [](Event& e) { e.first().icon_path.clear(); }, {"Missing event choice icon: E1 / a"}},
      {"duplicate id and missing next page",
       [](Event& e) { e.start().choices.push_back(choice("a", "nowhere")); },
       {"Duplicate event choice: E1 / a", "Missing event node: E1 / nowhere"}},
      {"every choice rule in order",
       [](Event& e) {
         // Breaks many rules at once to fix the order of the messages: first those of the whole
         // event, then those of the choice. The bad probability and the missing failure page are
         // reported separately, and the next page comes last.
         EventChoice& c = e.first();
         c.escape_node = "nowhere";
         c.defeat_node = "end";
         c.check = ChoiceCheck::random(2);
         c.failure_node = "nowhere";
         c.slot = 9;
         c.opening_draw = true;
         c.advances_journey = true;
         c.icon_path.clear();
         c.next_node = "gone";
         e.display_name.clear();
         e.offer_limit = -2;
       },
       {"Missing display name: E1", "Invalid event appearance rules: E1",
        "Invalid battle departure route: E1 / a", "Invalid nonlethal defeat route: E1 / a",
        "Invalid event check: E1 / a", "Missing event failure node: E1 / nowhere",
        "Invalid event choice slot: E1 / a", "Opening selection must be its own event choice: E1 / a",
        "Missing event choice icon: E1 / a", "Missing event node: E1 / gone"}},
  };
  // A fresh event for each case keeps one edit from leaking into the next. Comparing whole lists
  // also catches extra, missing or reordered messages.
  for (const Case& c : cases) {
    Event event;
    c.edit(event);
    EXPECT_EQ(event.validate(), c.errors) << c.name;
  }
}

TEST(EventDefinition, OfferLimitCountsPendingMerchantSummons) {
  Event event;
  WorldContext context;
  EXPECT_TRUE(event.can_offer(context));
  event.offer_limit = 2;
  context.offer_counts = Dict{{"E1", 1}};
  EXPECT_TRUE(event.can_offer(context));
  // One recorded offer plus the pending request for E1 makes 2, which reaches the limit although
  // the recorded count alone is still below it.
  context.pending_merchant_requests = {"E2", "E1"};
  EXPECT_FALSE(event.can_offer(context));
  context.pending_merchant_requests.clear();
  // With the requests cleared, the recorded count has to reach the limit by itself.
  context.offer_counts = Dict{{"E1", 2}};
  EXPECT_FALSE(event.can_offer(context));
  // A count beyond the integers is clamped, not cast out of range.
  context.offer_counts = Dict{{"E1", 1e300}};
  EXPECT_FALSE(event.can_offer(context));
  // Zero means no limit, so even the huge count left in the context does not block the offer.
  event.offer_limit = 0;
  EXPECT_TRUE(event.can_offer(context));
}

// Has no location list, so its refusal can come only from the eligible() override.
struct Ineligible : Event {
  bool eligible(const WorldContext&) const override { return false; }
};

TEST(EventDefinition, AvailabilityByLocationThenEligibility) {
  Event event;
  WorldContext anywhere;
  EXPECT_TRUE(event.available_in(anywhere));
  event.location_ids = {"pass"};
  // Once locations are listed, a journey that records no location does not match. With an empty
  // list it did.
  EXPECT_FALSE(event.available_in(anywhere));
  WorldContext at_pass{.journey = Dict{{"location_id", "pass"}}};
  WorldContext at_gate{.journey = Dict{{"location_id", "gate"}}};
  EXPECT_TRUE(event.available_in(at_pass));
  EXPECT_FALSE(event.available_in(at_gate));
  Ineligible ineligible;
  EXPECT_FALSE(ineligible.available_in(at_pass));

  BattleEventDefinition battle;
  battle.minimum_steps = 3;
  // The minimum is inclusive: 2 completed steps are too few for a minimum of 3, and exactly 3 are
  // enough.
  EXPECT_FALSE(battle.available_in(WorldContext{.journey = Dict{{"completed_steps", 2}}}));
  EXPECT_TRUE(battle.available_in(WorldContext{.journey = Dict{{"completed_steps", 3}}}));
}

TEST(EventDefinition, ReferencedIdsWalkPagesInOrder) {
  Event event;
  event.references = {"R1"};
  event.follow_up_event = "E9";
  event.start().enemy_id = "enemy.wolf";
  event.start().merchant_items = {"item.unsold"};  // no shop on this page: not referenced
  event.first().enemy_id = "enemy.bear";
  EventNode& end = *event.nodes.at("end");
  end.merchant_id = "M1";
  end.merchant_items = {"item.a", "item.b"};
  // The event's own references come first, then the follow-up, then the pages in the order they
  // were inserted. On the start page its own enemy precedes that of its choice.
  EXPECT_EQ(event.referenced_ids(),
            (std::vector<Id>{"R1", "E9", "enemy.wolf", "enemy.bear", "M1", "item.a", "item.b"}));
}

TEST(EventDefinition, ChoiceRequirementAndChecks) {
  EventChoiceRef c = EventChoice::make("a", "选项");
  WorldContext rich{.gold = 100};
  EXPECT_TRUE(c->available(rich));
  // Without a requirement the choice was open to everyone; now 100 gold passes the test for 50 and
  // 10 does not.
  c->requirement = [](const WorldContext& context) { return context.gold >= 50; };
  EXPECT_TRUE(c->available(rich));
  EXPECT_FALSE(c->available(WorldContext{.gold = 10}));
  // The same object comes back, changed in place, which is what lets choice() chain the call.
  // hidden() below works the same way.
  EXPECT_EQ(c->with_icon("x.png"), c);

  ChoiceCheckRef luck = ChoiceCheck::luck_check(0.4);
  EXPECT_EQ(luck->kind, ChoiceCheck::Kind::LUCK);
  EXPECT_EQ(luck->probability, 0.4);
  EXPECT_FALSE(luck->concealed);
  EXPECT_EQ(luck->hidden(), luck);
  EXPECT_TRUE(luck->concealed);
  ChoiceCheckRef attribute = ChoiceCheck::attribute("strength", 25);
  EXPECT_EQ(attribute->probability, 1.0);
  EXPECT_EQ(attribute->threshold, 25);
}

TEST(EventDefinition, NodeTextAndEntry) {
  Event event;
  WorldContext context;
  EXPECT_EQ(event.node_text("start", context), "开始");
  // An unknown page gives empty text, not a failure.
  EXPECT_EQ(event.node_text("nowhere", context), "");
  EXPECT_EQ(event.entry_node_for(context), Id("start"));
}

}  // namespace
}  // namespace wf
