/*
 * Checks the record that engine.view() returns: which keys it has and in what order, what the
 * different classes of owned items add to it, and that taking a view leaves the run as it was. The
 * Views fixture defines its content in the constructor and fills the state in start(), so a test
 * can add or alter definitions between the two. Most of that state is written directly instead of
 * through commands, and a rebuild follows once the pieces are in place. The failure test at the
 * end uses a fixture of its own, with a hook that raises while the view makes an estimate.
 */
#include "engine/engine_view.h"

#include <gtest/gtest.h>

#include "fixtures/progression_fixture.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/equipment_definition.h"
#include "model/definitions/scroll_definition.h"
#include "model/definitions/status_definition.h"
#include "platform/check.h"
#include "support/round_trip.h"

namespace wf {
namespace {

using fixtures::EngineFixture;
using Location = ContentInstance::Location;

// The part shared by the owned entries, in view order. The tests compare whole key lists as
// vectors, so a key that moves, disappears or is added fails them just as a renamed one does.
const std::vector<std::string> OWNED_KEYS = {
    "uid",          "id",          "name",     "kind",     "quality",          "replaceable",
    "item_quality", "tags",        "quantity", "equipped", "permanent_action", "action_sources",
    "enhancement",  "item_growth", "progress", "dormant"};

// What a class adds comes after the shared keys, so the extras are appended in the order given.
// The copy leaves OWNED_KEYS itself unchanged for the next call.
std::vector<std::string> owned_keys(std::vector<std::string> extra) {
  std::vector<std::string> keys = OWNED_KEYS;
  keys.insert(keys.end(), extra.begin(), extra.end());
  return keys;
}

// A player with a talent, a worn sword, a dormant axe, a scroll (the sword and
// the scroll carried), an action and two potions outside the inventory, and
// an enemy with a talent of its own.
struct Views : ::testing::Test {
  // Definitions only; there is no run yet. The potion gets a price and the scroll none, which the
  // test of the defaults relies on when it expects a null sale price.
  Views() {
    f.content.talent({.id = "T.gift", .tags = {"travel"}});
    EquipmentDefinition& sword = f.content.define<EquipmentDefinition>("E.sword");
    sword.item_quality = ItemQuality::B;
    f.content.define<EquipmentDefinition>("E.axe");
    f.content.define<ConsumableDefinition>("C.potion").sale_price = 10;
    scroll_definition = &f.content.define<ScrollDefinition>("S.scroll");
    f.content.define<ActionDefinition>("A.strike");
    f.status("S.hex");
  }
  // The order of the f.own calls is part of the contract: uids are handed out in turn, so the
  // player's talent is i00000001 and the sword i00000002, and the owned entries come in the same
  // order. A new item belongs after these, or the tests that name uids and indexes break.
  GameEngine& start() {
    GameEngine& engine = f.start();
    f.own("T.gift")->edit_progress() = {{"count", 2}};
    InstanceRef sword = f.own("E.sword");
    sword->equipped = true;
    engine.state.item_order.push_back(sword->uid);
    sword->item_growth = {{"atk", 3.0}};
    // A dormant item still gets an entry in the view, whereas the potions, claimed or being
    // consumed, get none.
    f.own("E.axe")->location = Location::DORMANT;
    f.own("C.potion")->location = Location::CLAIMED;
    engine.state.item_order.push_back(f.own("S.scroll")->uid);
    f.own("A.strike");
    f.own("C.potion")->location = Location::CONSUMING;
    f.add_enemy("enemy.none");
    // The same definition as the player's talent, held by the enemy. It must not add a second
    // T.gift to the player's owned entries.
    f.own("T.gift", "enemy");
    f.apply_status("S.hex", "enemy");
    engine.state.loadout = {"A.strike"};
    // Two hits wait for the player and one for the enemy, so pending damage has to be summed per
    // target: 5 + 2 = 7 for the player, 7 for the enemy.
    engine.state.scheduled_damage = {Dict{{"amount", 5.0}, {"target_id", "player"}},
                                     Dict{{"amount", 7.0}, {"target_id", "enemy"}},
                                     Dict{{"amount", 2.0}, {"target_id", "player"}}};
    engine.rebuild();
    return engine;
  }
  EngineFixture f;
  ScrollDefinition* scroll_definition = nullptr;  // for a sale price before start()
};

TEST_F(Views, KeysComeInTheirOrder) {
  GameEngine& engine = start();
  Value view = engine.view();
  EXPECT_EQ(keys_of(view), (std::vector<std::string>{"character_id",
                                                     "stats",
                                                     "completed_steps",
                                                     "owned",
                                                     "busy",
                                                     "actors",
                                                     "inventory",
                                                     "gold",
                                                     "loadout",
                                                     "loadout_state",
                                                     "body_actions",
                                                     "unbodied_action",
                                                     "pending_battle",
                                                     "battle",
                                                     "pending_battle_confirmed",
                                                     "roulette",
                                                     "rival_available",
                                                     "escape",
                                                     "draw",
                                                     "journey",
                                                     "courtyard",
                                                     "events",
                                                     "merchant",
                                                     "rewards",
                                                     "body_offer",
                                                     "level",
                                                     "experience",
                                                     "next_level"}));
  EXPECT_EQ(keys_of(view["actors"]), (std::vector<std::string>{"player", "enemy"}));
  EXPECT_EQ(keys_of(view["actors"]["enemy"]),
            (std::vector<std::string>{"definition_id", "hp", "mp", "alive", "action_counters", "shield",
                                      "pending_damage", "stats", "effects"}));
  EXPECT_EQ(keys_of(view["inventory"]), (std::vector<std::string>{"used", "free", "equipment_used"}));
  EXPECT_EQ(keys_of(view["roulette"]), (std::vector<std::string>{"weights", "overlays", "rival_weights"}));
  // The expected record is built from a default JourneyState, so a field added to the journey
  // record needs no change here; the two flags are appended last because the view puts them there.
  Dict journey = JourneyState().current_record();  // the current record and what the view adds
  journey.set("can_advance", false);
  journey.set("can_challenge_boss", false);
  EXPECT_EQ(view["journey"], Value(journey));
  // The worn sword alone counts; the dormant axe takes no equipment slot.
  EXPECT_EQ(view["inventory"]["equipment_used"], Value(1));
  EXPECT_EQ(view["loadout"], Value(Array{"A.strike"}));
  EXPECT_EQ(view["actors"]["player"]["pending_damage"], Value(7.0));
  EXPECT_EQ(view["actors"]["enemy"]["pending_damage"], Value(7.0));
  EXPECT_EQ(view["actors"]["enemy"]["shield"], Value(Dict{{"amount", 0.0}, {"hits", 0}}));
  // The enemy holds both a talent and a status, yet one effect is listed.
  EXPECT_EQ(view["actors"]["enemy"]["effects"].as_array().size(), 1u);
}

TEST_F(Views, OwnedEntriesCarryTheKeysOfTheirClass) {
  scroll_definition->sale_price = 12;
  GameEngine& engine = start();
  // Stands in for a merchant, so the scroll with its price of 12 can be sold. The sword still
  // answers false: it has no price, and it is worn.
  engine.state.player().stats.base.set("sell_anywhere", 1);  // no merchant in sight
  engine.rebuild();
  const Value view = engine.view();
  // A reference into view, as are the entries taken from it below, so view has to stay alive to
  // the end of the test.
  const Array& owned = view["owned"].as_array();
  std::vector<std::string> ids;
  for (const Value& entry : owned) ids.push_back(entry["id"].as_string());
  EXPECT_EQ(ids, (std::vector<std::string>{"T.gift", "E.sword", "E.axe", "S.scroll", "A.strike"}));

  // The indexes from here on rest on the id order just checked.
  const Value& talent = owned[0];
  EXPECT_EQ(keys_of(talent), owned_keys({"occupies_talent_slot"}));
  EXPECT_EQ(talent["uid"], Value("i00000001"));
  EXPECT_EQ(talent["name"], Value("测试T.gift"));
  EXPECT_EQ(talent["kind"], Value(1));
  // A talent has no item quality and shows -1, while the sword's quality B shows as 2.
  EXPECT_EQ(talent["item_quality"], Value(-1));
  EXPECT_EQ(talent["tags"], Value(Array{"travel"}));
  EXPECT_EQ(talent["progress"], Value(Dict{{"count", 2}}));
  EXPECT_EQ(talent["replaceable"], Value(true));

  const Value& sword = owned[1];
  EXPECT_EQ(keys_of(sword), owned_keys({"sale_price", "can_sell", "can_equip"}));
  EXPECT_EQ(sword["item_quality"], Value(2));
  EXPECT_EQ(sword["equipped"], Value(true));
  EXPECT_EQ(sword["item_growth"], Value(Dict{{"atk", 3.0}}));
  EXPECT_TRUE(sword["sale_price"].is_null());
  EXPECT_EQ(sword["can_sell"], Value(false));
  EXPECT_EQ(sword["can_equip"], Value(true));
  EXPECT_EQ(sword["dormant"], Value(false));

  const Value& axe = owned[2];
  EXPECT_EQ(axe["dormant"], Value(true));
  EXPECT_EQ(axe["can_equip"], Value(false));

  const Value& scroll = owned[3];
  EXPECT_EQ(keys_of(scroll), owned_keys({"sale_price", "can_sell", "use_available"}));
  EXPECT_EQ(scroll["sale_price"], Value(12));
  EXPECT_EQ(scroll["can_sell"], Value(true));
  EXPECT_EQ(scroll["use_available"], Value(true));

  // An action adds nothing to the shared keys, so its entry is the plain list.
  EXPECT_EQ(keys_of(owned[4]), OWNED_KEYS);
}

// The inventory entries are the standard inventory rules' answers.
TEST_F(Views, InventoryEntriesAnswerAsTheInventoryRules) {
  // Denies equipment whenever it is asked, but defining the talent is not enough: the denial
  // starts when the player owns it, at the end of the test.
  f.scripted("T.pacifist", {}, {AdjustmentPhase::EQUIPMENT}).on_before = [](AdjustmentPhase,
                                                                            const AdjustmentContext&) {
    return RuleAdjustments{RuleAdjustment::deny_equipment()};
  };
  GameEngine& engine = start();
  // A second sword, not worn. Written into item_order it takes inventory room, which brings the
  // room used to 2.
  const InstanceRef spare = f.own("E.sword");
  engine.state.item_order.push_back(spare->uid);
  auto can_equip = [&](const InstanceRef& piece) {
    // Takes a new view on each call, so the answer follows the latest rebuild, and keeps it in a
    // local because the loop walks a reference into it. A piece that is not listed gives null,
    // which matches neither true nor false.
    const Value view = engine.view();
    for (const Value& entry : view["owned"].as_array())
      if (entry["uid"].as_string() == piece->uid) return entry["can_equip"];
    return Value();
  };
  engine.state.player().stats.base.set("equipment_slots", 2);
  engine.rebuild();
  EXPECT_EQ(engine.view()["inventory"]["used"], Value(2.0));  // the scroll, used on claim, takes none
  EXPECT_EQ(can_equip(spare), Value(true));                   // a free slot
  // With one slot, held by the worn sword, the two pieces differ: the spare has nowhere to go, but
  // the worn sword still answers true because the slot it needs is its own.
  engine.state.player().stats.base.set("equipment_slots", 1);
  engine.rebuild();
  EXPECT_EQ(can_equip(spare), Value(false));                                   // the one slot is taken
  EXPECT_EQ(can_equip(engine.state.find_instance("i00000002")), Value(true));  // the worn sword
  // From here the hook applies, and its denial reaches even the piece already worn.
  f.own("T.pacifist");
  engine.rebuild();
  EXPECT_EQ(can_equip(engine.state.find_instance("i00000002")), Value(false));
}

TEST_F(Views, UnsetPartsGiveTheirDefaults) {
  GameEngine& engine = start();
  // Taken straight after start(): no merchant, no event, no battle and no price on the scroll.
  // Parts with nothing to show are still present, as empty records or lists, so a reader of the
  // view need not test for missing keys.
  Value view = engine.view();
  const Value& scroll = view["owned"].as_array()[3];
  EXPECT_TRUE(scroll["sale_price"].is_null());
  EXPECT_EQ(scroll["can_sell"], Value(false));
  for (const char* key : {"merchant", "body_offer"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(view[key], Value(Dict{}));
  }
  // The event list keeps its five places even when nothing fills them; each is an empty record.
  EXPECT_EQ(view["events"], Value(Dict{{"entries", Array(5, Value(Dict{}))}, {"current", Dict{}}}));
  EXPECT_EQ(view["rewards"], Value(Array{}));
  EXPECT_EQ(view["rival_available"], Value(false));
  // The one action of the loadout at its default weight.
  EXPECT_EQ(view["roulette"],
            Value(Dict{{"weights", Array{1.0}}, {"overlays", Array{}}, {"rival_weights", Array{}}}));
}

TEST_F(Views, RivalWeightsShowOnlyInARivalDuel) {
  f.content.define<ActionDefinition>("A").weight = 3;
  f.content.define<ActionDefinition>("B").weight = 4;
  GameEngine& engine = start();
  // Replaces the loadout that start() set, so the weights list has exactly these two entries, 3
  // and 4, in loadout order.
  engine.state.loadout = {"A", "B"};
  // The weights go through the action metrics: the wheel and the view agree.
  Value outside = engine.view()["roulette"];
  EXPECT_EQ(outside["weights"], Value(Array{3.0, 4.0}));
  EXPECT_EQ(outside["rival_weights"], Value(Array{}));
  // Opens the battle as a rival duel; before this call rival_weights must be empty.
  f.start_battle(true);
  Dict overlay{{"actor_id", "player"}, {"start", 0.25}, {"coverage", 0.5}, {"source_uid", "i00000001"}};
  engine.state.battle.wheel_overlays.push_back(overlay);
  // Kept for the overlay check below, and taken before the enemy is given its actions. The rival
  // weights need the later view.
  Value duel = engine.view()["roulette"];
  // The enemy's own actions on its own stats.
  engine.state.actor("enemy").actions = {"A", "B"};
  EXPECT_EQ(engine.view()["roulette"]["rival_weights"], Value(Array{3.0, 4.0}));
  EXPECT_EQ(duel["overlays"], Value(Array{overlay}));
}

TEST_F(Views, EachViewIsAFreshCopyAlsoWhileBusy) {
  GameEngine& engine = start();
  // Level 2 is chosen for its known requirement: next_level must then read 160.
  engine.state.level = 2;
  engine.state.experience = 30;
  Value first = engine.view();
  EXPECT_EQ(first["level"], Value(2));
  EXPECT_EQ(first["next_level"], Value(160.0));
  EXPECT_EQ(first["busy"], Value(false));
  // Writes deep into the first view, in a nested progress record, as well as at its top. A view
  // that shared data with the state or with later views would show 99 in the checks below.
  first["owned"].as_array()[0]["progress"]["count"] = 99;
  first["level"] = 7;
  Value second = engine.view();
  // Two views with no command between them are identical, so building one leaves no trace that the
  // next would pick up.
  EXPECT_TRUE(identical(second, engine.view()));
  EXPECT_EQ(second["owned"].as_array()[0]["progress"]["count"], Value(2));
  EXPECT_EQ(engine.state.find_instance("i00000001")->progress.at("count"), Value(2));
  Value during;
  // The view is taken from inside a running command, where busy must be true; the first view,
  // taken between commands, said false.
  fixtures::run_as_command(f, [&] { during = engine.view(); });
  EXPECT_EQ(during["busy"], Value(true));
}

// A content hook that raises a check only when estimated (here the luck of
// an escape the view shows) makes the view answer unavailable, naming the
// hook's definition; the run is as it was and goes on.
TEST(ViewFailure, AHookRaisingInsideTheViewMakesItUnavailableAndLeavesTheRun) {
  EngineFixture f;
  f.scripted("T.sour", {}, {RuleAdjustment::Phase::LUCK_CHECK}).on_before =
      [](RuleAdjustment::Phase, const AdjustmentContext& context) {
        // Raises in preview only, which is how the view asks for the luck. A real luck check would
        // pass through here and get no adjustments.
        WF_CHECK(!context.preview, "A luck estimate without its number");
        return RuleAdjustments{};
      };
  GameEngine& engine = f.start();
  EngineFixture::stand(engine.state.player(), 100, 10);
  EngineFixture::stand(f.add_enemy(), 100, 10);
  f.start_battle();
  f.own("T.sour");
  engine.rebuild();
  // The encoded checkpoint stands for the whole saved state: equal bytes before and after show
  // that the failed view changed none of it.
  Bytes before;
  engine.encode_checkpoint(before);
  // The error record takes the place of the entire view; no part that was already worked out is
  // returned beside it.
  EXPECT_EQ(engine.view(), Value(Dict{{"error", static_cast<int64_t>(Err::UNAVAILABLE)},
                                      {"message", "A luck estimate without its number"},
                                      {"definition_id", "T.sour"}}));
  Bytes after;
  engine.encode_checkpoint(after);
  EXPECT_EQ(after, before);
  EXPECT_FALSE(engine.is_failed());
  // A failed engine could not carry this out, so the gold shows that the run really goes on and
  // not just that the flag is clear.
  ASSERT_EQ(f.command({RuleEffect::gold(5, false)}), Err::OK);
  EXPECT_EQ(engine.state.gold(), 5);
}

}  // namespace
}  // namespace wf
