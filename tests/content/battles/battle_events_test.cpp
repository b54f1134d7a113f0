// The battle events on the shipped content: each shows its enemy at one
// location of its region with the icon of its kind of fight, and runs from
// the offer through the fight to its closing page, or is abandoned when the
// battle ends without a victory.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/kit/battle_event_rows.h"
#include "fixtures/shipped_catalog.h"
#include "model/definitions/battle_event_definition.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/content_texts.h"
#include "model/definitions/enemy_definition.h"
#include "model/definitions/region_definition.h"
#include "model/definitions/region_location.h"
#include "model/records/rule_effect.h"
#include "run/event_controller.h"
#include "run/event_offers.h"
#include "run/journey_controller.h"
#include "session/game_command.h"
#include "support/content_harness.h"
#include "support/enemy_probe.h"

namespace wf {
namespace {

using fixtures::ContentHarness;
using Rank = EnemyDefinition::Rank;

std::vector<const BattleEventDefinition*> battle_events(const ContentRegistry& registry) {
  std::vector<const BattleEventDefinition*> found;
  for (Id id : registry.ids())
    if (auto* event = dynamic_cast<const BattleEventDefinition*>(registry.find(id))) found.push_back(event);
  return found;
}

const char* const ICONS[] = {"assets/ui/icons/blades.png", "assets/ui/icons/elite.png",
                             "assets/ui/icons/special_battle.png"};

// Each event's icon follows from its enemy's rank and whether it is special;
// its one location belongs to one expedition region, whose counts are fixed.
TEST(BattleEvents, EachShowsItsEnemyAtOneLocationWithTheIconOfItsFight) {
  const ContentRegistry& registry = fixtures::shipped_catalog();
  std::map<Id, std::string> region_of;  // location -> region folder
  for (const char* region : {"old_kingroad", "thornwild", "ash_mountains", "rift_border"}) {
    std::string error;
    const RegionLocationMap locations =
        RegionLocation::read(std::string("content/game/stories/regions/") + region + "/locations.md", error);
    ASSERT_EQ(error, "") << region;
    for (const auto& [id, location] : locations) region_of[id] = region;
  }
  std::map<std::string, int> per_region;
  int special = 0, elite = 0, blades = 0;
  for (const BattleEventDefinition* event : battle_events(registry)) {
    SCOPED_TRACE(event->id.str());
    const EventNode* start = event->find_node(Id("start"));
    ASSERT_NE(start, nullptr);
    const auto* enemy = dynamic_cast<const EnemyDefinition*>(registry.find(start->enemy_id));
    ASSERT_NE(enemy, nullptr);
    const bool is_special = event->id.str().starts_with("event.special.");
    const int kind = is_special ? 2 : enemy->rank == Rank::ELITE ? 1 : 0;
    (kind == 2 ? special : kind == 1 ? elite : blades) += 1;
    if (is_special) {
      EXPECT_EQ(enemy->rank, Rank::ELITE);
    }
    EXPECT_NE(enemy->rank, Rank::BOSS);
    EXPECT_EQ(event->icon_path, ICONS[kind]);
    ASSERT_EQ(start->choices.size(), 1u);
    EXPECT_EQ(start->choices[0]->id, Id("fight"));
    EXPECT_EQ(start->choices[0]->enemy_id, enemy->id);
    EXPECT_EQ(start->choices[0]->icon_path, ICONS[kind]);
    EXPECT_EQ(event->display_name, enemy->display_name);
    EXPECT_FALSE(start->text.empty());
    EXPECT_EQ(event->repeatable, !is_special);
    EXPECT_DOUBLE_EQ(event->offer_weight, is_special ? 0.6 : 1.0);
    EXPECT_EQ(event->entry_category, Id("battle"));
    ASSERT_EQ(event->location_ids.size(), 1u);
    ASSERT_TRUE(region_of.contains(event->location_ids[0])) << event->location_ids[0].str();
    per_region[region_of[event->location_ids[0]]] += 1;
    const EventNode* victory = event->find_node(Id("victory"));
    ASSERT_NE(victory, nullptr);
    EXPECT_EQ(victory->text, "你收起战利品，继续赶路。");
    EXPECT_TRUE(victory->auto_complete);
  }
  EXPECT_EQ((std::vector<int>{blades, elite, special}), (std::vector<int>{30, 7, 15}));
  EXPECT_EQ(per_region,
            (std::map<std::string, int>{
                {"old_kingroad", 7}, {"thornwild", 11}, {"ash_mountains", 17}, {"rift_border", 17}}));
}

// The row's own checks: a special fight needs the special id and the entry's
// name must be the enemy's.
TEST(BattleEvents, ARowThatMisnamesItsFightOrItsEnemyIsRefused) {
  ContentTexts texts;
  std::vector<std::string> problems;
  texts.parse(
      "## event.x | 甲\n一句。\n\n## event.special.y | 乙\n一句。\n\n## enemy.a | 甲\n\n## enemy.b | "
      "丙\n\n## enemy.c | 乙\n\n"
      "## text.battle.victory | 战后\n收工。\n",
      "t.md", problems);
  ASSERT_EQ(problems, std::vector<std::string>{});
  struct Case {
    content::BattleEventRow row;
    const char* problem;  // empty: none of its own
  };
  using Fight = content::BattleEventRow::Fight;
  const Case cases[] = {
      {{.id = "event.x", .enemy = "enemy.a", .location = "here"}, ""},
      {{.id = "event.x", .enemy = "enemy.a", .location = "here", .fight = Fight::SPECIAL},
       "event.x: a special fight's id, and only its, begins with event.special."},
      {{.id = "event.special.y", .enemy = "enemy.c", .location = "here"},
       "event.special.y: a special fight's id, and only its, begins with event.special."},
      {{.id = "event.special.y", .enemy = "enemy.b", .location = "here", .fight = Fight::SPECIAL},
       "t.md:4: event.special.y is named 乙, but its enemy enemy.b is 丙"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row.id.text);
    content::RowBattleEvent event(c.row, &texts);
    std::vector<std::string> errors = event.validate();
    const std::vector<std::string> expected =
        *c.problem ? std::vector<std::string>{c.problem} : std::vector<std::string>{};
    EXPECT_EQ(errors, expected);
    EXPECT_EQ(event.find_node(Id("victory"))->text, "收工。");
  }
}

// The old kingroad's battle events in a region of the test's own, with the
// real locations; the player stands where a test puts them.
struct KingroadRun {
  KingroadRun() {
    fixtures::sturdy_player(h);
    RegionDefinition& road = h.fixture().content.define<RegionDefinition>("region.test_kingroad");
    std::string error;
    road.locations = RegionLocation::read("content/game/stories/regions/old_kingroad/locations.md", error);
    EXPECT_EQ(error, "");
    road.start_location = "idle_s1_road";
    road.boss_id = "enemy.grave_goblin";
    road.random_event_chance = 1.0;
    road.events = {"event.kingroad_goblin",        "event.kingroad_soldier", "event.kingroad_slime",
                   "event.kingroad_knight",        "event.cave_leech",       "event.bridge_archer",
                   "event.special.treasure_sprite"};
  }
  GameEngine& enter() {
    GameEngine& engine = h.start();
    EXPECT_EQ(engine.start_command(), Err::OK);
    JourneyController::enter_region(engine, "region.test_kingroad");
    h.fixture().run();
    EXPECT_EQ(engine.error_message, "");
    engine.state.journey.remaining_steps = 20;  // the boss is not due
    return engine;
  }
  void stand_at(Id location) {
    h.engine().state.journey.location_id = location;
    EventOffers::prune_unavailable(h.engine());
  }
  // The events the slots show.
  std::set<std::string> board() {
    std::set<std::string> ids;
    for (const std::string& slot : h.engine().state.events.slots)
      if (auto instance = h.engine().state.events.find(slot)) ids.insert(instance->definition_id.str());
    return ids;
  }
  // Offers the event and opens it.
  Err open(Id event) {
    uid = EventOffers::offer(h.engine(), event);
    if (uid.empty()) return Err::UNAVAILABLE;
    return command("event", {uid});
  }
  Err command(const char* op, Array args = {}) {
    const Err code = GameCommand::execute(h.engine(), GameCommand::make(op, std::move(args)), *table).error;
    if (code == Err::OK) h.fixture().run();
    EXPECT_EQ(h.engine().error_message, "");
    return code;
  }
  std::vector<Id> event_facts() {
    std::vector<Id> kinds;
    for (const FactRef& fact : h.engine().last_facts())
      if (fact->kind == GameFact::EVENT_COMPLETED || fact->kind == GameFact::EVENT_ABANDONED ||
          fact->kind == GameFact::EVENT_NODE_ENTERED)
        kinds.push_back(fact->kind);
    return kinds;
  }
  // Whether any of many refreshes at the current location offers the event.
  bool ever_offered(Id event) {
    for (int step = 0; step < 40; ++step) {
      EventOffers::after_step(h.engine());
      if (board().contains(event.str())) return true;
    }
    return false;
  }

  ContentHarness h;
  std::shared_ptr<CommandTable> table = CommandTable::standard();
  std::string uid;
};

// Only the fights of the player's location are drawn, one per icon: the
// road's two blades fights never show together, the bridge's blades and
// elite fights do, and leaving a location drops its offers.
TEST(KingroadFights, TheBoardShowsTheLocationsFightsOncePerIcon) {
  KingroadRun run;
  run.enter();
  const std::map<std::string, std::set<std::set<std::string>>> expected = {
      {"idle_s1_road", {{"event.kingroad_goblin"}, {"event.kingroad_soldier"}}},
      {"idle_s1_bridge", {{"event.kingroad_knight", "event.bridge_archer"}}},
      {"idle_s1_river",
       {{"event.kingroad_slime"},
        {"event.cave_leech"},
        {"event.kingroad_slime", "event.special.treasure_sprite"},
        {"event.cave_leech", "event.special.treasure_sprite"}}},
  };
  for (const auto& [location, boards] : expected) {
    SCOPED_TRACE(location);
    run.stand_at(Id(location));
    EXPECT_EQ(run.board(), std::set<std::string>{});  // the last location's offers are gone
    std::set<std::set<std::string>> seen;
    for (int step = 0; step < 40; ++step) {
      EventOffers::after_step(run.h.engine());
      seen.insert(run.board());
    }
    for (const std::set<std::string>& shown : seen) EXPECT_TRUE(boards.contains(shown)) << shown.size();
    EXPECT_GE(seen.size(), location == "idle_s1_bridge" ? 1u : 2u);
  }
}

// A weak or strong enemy must be fought once met; an elite or special fight
// may be left, and the step's entry stays used.
TEST(KingroadFights, OnlyEliteAndSpecialFightsMayBeLeft) {
  struct Case {
    const char* event;
    const char* location;
    const char* enemy;  // the page's preview
    Err leave;
  };
  const Case cases[] = {{"event.kingroad_goblin", "idle_s1_road", "enemy.grave_goblin", Err::UNAVAILABLE},
                        {"event.kingroad_knight", "idle_s1_bridge", "enemy.bannerless_knight", Err::OK},
                        {"event.special.treasure_sprite", "idle_s1_river", "enemy.treasure_sprite", Err::OK}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    KingroadRun run;
    run.enter();
    run.stand_at(Id(c.location));
    ASSERT_EQ(run.open(Id(c.event)), Err::OK);
    const Value current = EventOffers::view(run.h.engine())["current"];
    EXPECT_EQ(current["allow_leave"], Value(c.leave == Err::OK));
    EXPECT_EQ(current["enemy_id"], Value(c.enemy));
    ASSERT_EQ(run.command("leave"), c.leave);
    if (c.leave != Err::OK) continue;
    GameEngine& engine = run.h.engine();
    EXPECT_TRUE(engine.state.events.active_uid.empty());
    EXPECT_TRUE(engine.state.events.entry_selected);
    EXPECT_NE(std::find(engine.state.events.slots.begin(), engine.state.events.slots.end(), run.uid),
              engine.state.events.slots.end());                    // it stays in its slot, unusable
    EXPECT_EQ(run.command("event", {run.uid}), Err::UNAVAILABLE);  // the entry is used
    const bool special = std::string_view(c.event).starts_with("event.special.");
    EXPECT_EQ(run.ever_offered(Id(c.event)), !special);
    EXPECT_EQ(engine.state.events.find(run.uid), nullptr);  // the next advance removed it
  }
}

// Winning keeps the closing page open while the rewards wait; claiming them
// completes the event with no further command. The ordinary fight comes
// again, a special one never once entered.
TEST(KingroadFights, AVictoryWaitsForItsRewardsAndThenCompletes) {
  for (const char* event : {"event.kingroad_slime", "event.special.treasure_sprite"}) {
    SCOPED_TRACE(event);
    KingroadRun run;
    GameEngine& engine = run.enter();
    run.stand_at("idle_s1_river");
    ASSERT_EQ(run.open(Id(event)), Err::OK);
    ASSERT_EQ(run.command("choice", {"fight"}), Err::OK);
    ASSERT_TRUE(engine.state.battle.is_active());
    EXPECT_EQ(run.command("leave"), Err::UNAVAILABLE);
    run.h.win();
    ASSERT_NE(EventController::active(engine), nullptr);
    EXPECT_EQ(EventController::active(engine)->node, Id("victory"));
    ASSERT_FALSE(engine.state.battle.pending_rewards.empty());
    EXPECT_EQ(run.command("claim_battle"), Err::OK);
    if (!engine.state.rewards.empty()) {
      EXPECT_EQ(run.command("rewards_done"), Err::OK);
    }
    EXPECT_EQ(run.event_facts().back(), GameFact::EVENT_COMPLETED);
    FactRef completed = run.h.engine().last_facts().back();
    for (const FactRef& fact : engine.last_facts())
      if (fact->kind == GameFact::EVENT_COMPLETED) completed = fact;
    EXPECT_EQ(completed->data.at("combat"), Value(true));
    EXPECT_EQ(engine.state.events.find(run.uid), nullptr);
    EXPECT_TRUE(engine.state.events.active_uid.empty());
    const bool special = std::string_view(event).starts_with("event.special.");
    EXPECT_EQ(run.ever_offered(Id(event)), !special);
  }
}

// A battle that ends without a victory abandons the event: no closing page,
// no completion, and a special fight does not come back. The treasure
// sprite leaves by itself after its third action.
TEST(KingroadFights, AnEscapeOrADepartureAbandonsTheFight) {
  struct Case {
    const char* event;
    const char* departs;  // the actor made to leave; empty: the sprite's own three actions
    const char* outcome;
  };
  const Case cases[] = {{"event.kingroad_slime", "player", "escaped"},
                        {"event.kingroad_slime", "enemy", "enemy_escaped"},
                        {"event.special.treasure_sprite", "player", "escaped"},
                        {"event.special.treasure_sprite", "", "enemy_escaped"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.event) + " " + c.departs);
    KingroadRun run;
    run.h.loadout = {ContentHarness::WAIT};
    GameEngine& engine = run.enter();
    run.stand_at("idle_s1_river");
    ASSERT_EQ(run.open(Id(c.event)), Err::OK);
    ASSERT_EQ(run.command("choice", {"fight"}), Err::OK);
    ASSERT_TRUE(engine.state.battle.is_active());
    std::vector<Id> facts;
    if (*c.departs) {
      run.h.run({RuleEffect::actor_departure(Id(c.departs))});
      facts = run.event_facts();
    } else {
      for (int spin = 0; spin < 3 && engine.state.battle.is_active(); ++spin) {
        EXPECT_EQ(run.command("spin"), Err::OK);
        if (spin < 2) {
          EXPECT_TRUE(engine.state.battle.is_active()) << spin;
        }
      }
      facts = run.event_facts();
    }
    EXPECT_FALSE(engine.state.battle.is_active());
    EXPECT_EQ(facts, std::vector<Id>{GameFact::EVENT_ABANDONED});
    for (const FactRef& fact : engine.last_facts())
      if (fact->kind == GameFact::EVENT_ABANDONED) {
        EXPECT_EQ(fact->data.at("outcome"), Value(c.outcome));
      }
    EXPECT_TRUE(engine.state.battle.pending_rewards.empty());
    EXPECT_EQ(engine.state.events.find(run.uid), nullptr);
    EXPECT_TRUE(engine.state.events.active_uid.empty());
    EXPECT_TRUE(engine.state.events.entry_selected);
    const bool special = std::string_view(c.event).starts_with("event.special.");
    EXPECT_EQ(run.ever_offered(Id(c.event)), !special);
  }
}

}  // namespace
}  // namespace wf
