/*
 * Turns game facts into presentation events and compares the resulting texts, targets, amounts and
 * sound cues. Most tests publish facts as the effects of one engine command, then let
 * PresentationEvents::from_facts read the facts of that command together with the state left after
 * it. Each event is flattened to one short string, so a whole sequence can be compared at once,
 * order included. The content shared by these tests is defined in the fixture's constructor, and a
 * test that needs an engine calls start() first. The FeedbackEvents tests skip the engine and pass
 * in single facts or attribute tables.
 */
#include "presentation/presentation_events.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "battle/action_cooldowns.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/fixture_items.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/enemy_definition.h"
#include "model/definitions/event_definition.h"
#include "model/definitions/recipe_definition.h"
#include "model/definitions/region_definition.h"
#include "model/records/cost_plan.h"
#include "model/values/action_invocation.h"
#include "model/values/battle_outcome.h"
#include "presentation/feedback_events.h"
#include "presentation/sound_cue.h"
#include "support/check_message.h"

namespace wf::presentation_events_test {
namespace {

using fixtures::EngineFixture;
using Category = ActionDefinition::Category;

// Wraps a fact in an effect that publishes it, so a test can put made-up facts through a real
// command, in order, next to real effects such as receive_item.
EffectRef fact(Id kind, Dict data = {}) {
  return RuleEffect::publish(std::make_shared<GameFact>(kind, std::move(data)));
}

// Costs more hit points and mana than anyone has.
struct PresentedCostlyAction : ActionDefinition {
  CostPlan costs(const ActionContext&) const override { return CostPlan().add("hp", 1000).add("mp", 1000); }
};

// Prints the shortest form that reads back as the same double, so 12.0 becomes "12" and 0.16 stays
// "0.16" in the expected lines.
std::string number_text(double value) {
  return fmt::format("{}", value);
}

// One line per event: kind, its text when it has one, then its cues as
// cue@delay/gain(role); marks for the keys that a test looks at.
std::string line(const Value& event) {
  const Dict& dict = event.as_dict();
  std::string out = dict.at("kind").as_string();
  if (const Value* text = dict.find("text")) out += " " + text->as_string();
  if (const Value* target = dict.find("target_id")) out += " @" + target->as_string();
  if (const Value* amount = dict.find("amount")) out += " " + number_text(amount->as_real());
  if (const Value* wheel = dict.find("wheel_action_id")) out += " wheel=" + wheel->as_string();
  // An event whose sound list is present but empty adds nothing here and reads as a bare "sound",
  // the same as one without the key. A test that cares about the difference has to look at the
  // event itself.
  if (const Value* sounds = dict.find("sounds")) {
    for (const Value& cue : sounds->as_array()) {
      out += " " + cue["cue"].as_string();
      if (cue["delay"].as_real() != 0) out += "@" + number_text(cue["delay"].as_real());
      if (cue["gain_db"].as_real() != 0) out += "/" + number_text(cue["gain_db"].as_real());
      if (!cue["role"].as_string().empty()) out += "(" + cue["role"].as_string() + ")";
    }
  }
  return out;
}

std::vector<std::string> lines(const Array& events) {
  std::vector<std::string> out;
  for (const Value& event : events) out.push_back(line(event));
  return out;
}

// Defines the enemies, actions, talents, recipe, region and event that the expected lines name.
// The constructor adds content and starts nothing, so a test can use the registry alone or go on
// to start().
struct Presentation : ::testing::Test {
  Presentation() {
    fixtures::add_item_fixtures(f.content);
    fixtures::deliver_directly(*f.rules);
    auto& wolf = f.content.define<EnemyDefinition>("enemy.wolf");
    wolf.display_name = "狼";
    wolf.hit_sound = "combat.fur_hit";
    wolf.hit_sound_role = "soft";
    // The two wolf forms point at each other: this one names the king as its next phase, and the
    // king names this one as its encounter.
    wolf.next_phase_id = "enemy.wolf_king";
    auto& king = f.content.define<EnemyDefinition>("enemy.wolf_king");
    king.display_name = "狼王";
    // The king sets a death sound but no hit sound, so a hit on it falls back to combat.blade_hit,
    // as a hit on the player does.
    king.death_sound = "combat.king_fall";
    king.encounter_id = "enemy.wolf";
    auto& rival = f.content.define<EnemyDefinition>("enemy.rival_traveler");
    // Supplies the opponent name that the WHEEL_SELECTED test expects, although that test adds no
    // enemy to the state.
    rival.display_name = "旅人之影";
    auto& claw = f.content.define<ActionDefinition>("A.claw");
    claw.display_name = "爪击";
    auto& slash = f.content.define<ActionDefinition>("A.slash");
    slash.display_name = "斩击";
    auto& bolt = f.content.define<ActionDefinition>("A.bolt");
    bolt.display_name = "雷击";
    bolt.category = Category::MAGIC;
    // Gives this action magic.charge as its start cue and magic.lightning as its hit cue. A.slash
    // and A.claw name no profile and show the defaults.
    bolt.sound_profile = "lightning";
    f.content.define<PresentedCostlyAction>("A.costly").display_name = "重击";
    // With weight 0, landing on this action reads as taking no action instead of naming it.
    f.content.define<ActionDefinition>("A.rest").weight = 0;
    auto& odd = f.content.define<ActionDefinition>("A.odd");
    // No profile has this name, so asking for this action's profile has to fail a check.
    odd.sound_profile = "kazoo";
    for (const char* id : {"T.a", "T.b", "T.ab"}) f.content.talent({.id = id});
    auto& recipe = f.content.define<RecipeDefinition>("recipe.ab");
    recipe.kind = ContentDefinition::Kind::RECIPE;
    // The names of both materials and of the product end up in the talent_evolved text.
    recipe.materials = {"T.a", "T.b"};
    recipe.product_id = "T.ab";
    auto& region = f.content.define<RegionDefinition>("region.hills");
    auto gate = std::make_shared<RegionLocation>();
    gate->title = "山门";
    // The gate sets each sound and ambience field that the journey and ambience tests read.
    gate->footstep_sound = "journey.footstep_stone";
    gate->sound_entries = Array{SoundCue::make("journey.gate_creak")};
    gate->ambience_cue = "ambience.wind";
    gate->ambience_gain_db = -8.0;
    region.locations[Id("gate")] = gate;
    // A location with nothing set, to show the fallback: footsteps here are journey.footstep_dirt.
    region.locations[Id("field")] = std::make_shared<RegionLocation>();
    auto& road = f.content.define<EventDefinition>("event.road");
    // This node has neither ambience nor sounds, so its ambience comes from the location and its
    // entry gives an empty sound list.
    road.nodes[Id("start")] = EventNode::make("路上。");
    road.nodes[Id("camp")] = EventNode::make("营地。");
    road.nodes[Id("camp")]->ambience_cue = "ambience.fire";
    road.nodes[Id("camp")]->sounds = Array{SoundCue::make("journey.fire_crackle", 0.2)};
    // Answers an acquisition (a gain) with a revival, which is then one gain deep.
    f.scripted("T.revive_on_gain", {GameFact::ACQUIRED}).on_react = [](const GameFact&, const RuleContext&) {
      return EffectList{fact(GameFact::REVIVED, revival("player"))};
    };
  }

  // Hit points go from 0 to 40 while mana stays at 5, so as it stands this yields one recovery, of
  // 40. Changing mp_before makes a second one appear.
  static Dict revival(const char* actor) {
    return Dict{{"actor_id", actor}, {"hp", 40},       {"hp_before", 0}, {"hp_max", 100},
                {"mp", 5},           {"mp_before", 5}, {"mp_max", 20}};
  }

  // Comes before present() and before any use of f.engine(). Tests that need nothing but the
  // registry can leave it out.
  GameEngine& start() {
    GameEngine& engine = f.start(3);
    f.command({});
    return engine;
  }
  // Runs the command and turns its facts into events.
  Array present(const EffectList& effects, bool starting = false) {
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value. The state passed on is the one after the whole command, so an event about
    // an earlier moment has to take its details from the facts. Facts published by reactions
    // within the command are included too.
    EXPECT_EQ(f.command(effects), Err::OK) << f.engine().error_message;
    return PresentationEvents::from_facts(f.engine().last_facts(), f.content.registry(), f.engine().state,
                                          starting);
  }

  EngineFixture f;
};

// A hit with fixed numbers, 12 lost and 30 of 60 left. A test chooses the target, the action, and
// whether the hit kills or is critical. The hit points left stay at 30 even when killed is set, so
// don't derive one from the other.
Dict damage(Id target, bool killed, Id action = Id("A.slash"), bool critical = false) {
  return Dict{{"target_id", target},       {"hp_loss", 12},        {"critical", critical},
              {"target_hp_after", 30},     {"target_hp_max", 60},  {"killed", killed},
              {"damage_type", "physical"}, {"delivery", "direct"}, {"action_id", action}};
}

TEST_F(Presentation, PhaseChangeInMidCommandNamesTheOldFormThenTheNewOne) {
  start();
  ActorState& enemy = f.add_enemy("enemy.wolf_king");  // the state after the command holds the new form
  // The last facts below kill the king, and the state already shows that when the first event is
  // built.
  enemy.hp = 0;
  // Dictionary values hold plain integers, so the enum is cast. Only the two player actions below
  // carry this origin; the enemy's have none and get no wheel mark.
  const int64_t wheel = static_cast<int64_t>(ActionInvocation::Origin::WHEEL);
  Array events = present({
      fact(GameFact::ACTION_USED,
           {{"actor_id", "player"}, {"action_id", "A.bolt"}, {"action_origin", wheel}}),
      fact(GameFact::ACTION_USED,
           {{"actor_id", "player"}, {"action_id", "A.slash"}, {"action_origin", wheel}}),
      fact(GameFact::ATTACK_RESOLVED, {{"hit", true},
                                       {"cancelled", false},
                                       {"hp_loss", 12},
                                       {"blocked", 0},
                                       {"delivery", "direct"},
                                       {"action_id", "A.slash"}}),
      fact(GameFact::DAMAGE_DEALT, damage("enemy", false, "A.slash", true)),
      fact(GameFact::ACTION_USED, {{"actor_id", "enemy"}, {"action_id", "A.claw"}}),
      fact(GameFact::ATTACK_RESOLVED, {{"hit", true},
                                       {"cancelled", false},
                                       {"hp_loss", 0},
                                       {"blocked", 8},
                                       {"delivery", "direct"},
                                       {"action_id", "A.claw"}}),
      fact(GameFact::ENEMY_PHASE_CHANGED, {{"previous_id", "enemy.wolf"}, {"enemy_id", "enemy.wolf_king"}}),
      fact(GameFact::ACTION_USED, {{"actor_id", "enemy"}, {"action_id", "A.claw"}}),
      fact(GameFact::DAMAGE_DEALT, damage("player", false, "A.claw")),
      fact(GameFact::DAMAGE_DEALT, damage("enemy", true)),
      fact(GameFact::BATTLE_ENDED, {{"kill", true}, {"outcome", int64_t(1)}}),
  });
  // The first claw is credited to the wolf and the first hit plays the wolf's fur sound, although
  // the state holds the king: until ENEMY_PHASE_CHANGED is reached, the old form is taken from
  // that fact's previous_id. The wheel id sits on the first event of each wheel action, which is
  // the charge sound for the bolt and the action text for the slash, as that one has no start
  // sound. The blocked claw adds a metal block to its swing.
  EXPECT_EQ(lines(events), (std::vector<std::string>{
                               "sound wheel=A.bolt magic.charge",
                               "action 你使用雷击 @player",
                               "action 你使用斩击 @player wheel=A.slash",
                               "sound combat.weapon_swing",
                               "damage @enemy 12 combat.fur_hit/2(soft)",
                               "action 狼使用爪击 @enemy",
                               "sound combat.weapon_swing",
                               "sound combat.metal_block",
                               "enemy_phase_changed combat.heavy_impact/-4",
                               "action 狼王使用爪击 @enemy",
                               "damage @player 12 combat.blade_hit combat.hurt/-4",
                               "damage @enemy 12 combat.blade_hit combat.king_fall@0.16",
                               "enemy_defeated @enemy",
                           }));
  // The indexes follow the list above: 0 is the magic charge, 3 the first weapon swing and 8 the
  // phase change. Inserting a fact earlier shifts them.
  EXPECT_EQ(events[0]["interval"], Value(0.12));
  EXPECT_EQ(events[3]["interval"], Value(0.10));
  EXPECT_EQ(events[8]["enemy_id"], Value("enemy.wolf_king"));
}

TEST_F(Presentation, NoticesAndChecks) {
  start();
  // The notice marked after_other_notices is published first and must come out last. The two luck
  // checks differ only in check_visible, and the one without it gives no event, while the chance
  // check needs no such mark. Two level-ups in one command share a single sound.
  Array events = present({
      fact(GameFact::NOTICE, {{"text", "最后说"}, {"after_other_notices", true}}),
      fact(GameFact::NOTICE, {{"action_id", "A.bolt"}, {"previous_action_id", "A.slash"}}),
      fact(GameFact::ACTION_UNLOADED, {{"actor_id", "player"}, {"action_id", "A.claw"}}),
      fact(GameFact::LUCK_CHECKED, {{"probability", 62.5}, {"success", true}, {"choice", "攀爬"}}),
      fact(GameFact::LUCK_CHECKED,
           {{"probability", 62.5}, {"success", true}, {"choice", "攀爬"}, {"check_visible", true}}),
      fact(GameFact::CHANCE_CHECKED, {{"probability", 30.4},
                                      {"success", false},
                                      {"action_id", "A.bolt"},
                                      {"success_label", "命中"},
                                      {"failure_label", "落空"},
                                      {"label_subjects", Array{"A.bolt", "A.claw"}}}),
      fact(GameFact::LEVELED),
      fact(GameFact::LEVELED),
      fact(GameFact::DIED, {{"actor_id", "player"}}),
  });
  // DIED is merely published here, so the flag is set by hand. The events are then built a second
  // time from the same facts, and this second result is the one compared.
  f.engine().state.player().alive = false;
  events =
      PresentationEvents::from_facts(f.engine().last_facts(), f.content.registry(), f.engine().state, false);
  EXPECT_EQ(lines(events), (std::vector<std::string>{
                               "notice 满足条件，「斩击」进化为「雷击」",
                               "notice 「爪击」权重为0，已从转盘卸载",
                               "event_check",
                               "event_check",
                               "sound ui.level_up",
                               "player_defeated @player",
                               "notice 最后说",
                           }));
  // 62.5 rounds up to 63.
  EXPECT_EQ(events[2]["probability_text"], Value("幸运检定成功率63%"));
  // label_subjects names the subject of the success line first and that of the failure line
  // second. The failure share is what remains of 100: 69.6, shown as 70%.
  EXPECT_EQ(events[3]["probability_text"], Value("雷击命中 30%\n爪击落空 70%"));
  // This fact has no choice text, so the name of its action takes that place.
  EXPECT_EQ(events[3]["choice"], Value("雷击"));
}

// On the facts a real spin publishes: each idle landing names the action the
// wheel landed on.
TEST_F(Presentation, IdleLandingsNameTheLandedAction) {
  GameEngine& engine = start();
  EngineFixture::stand(engine.state.player(), 100, 40);
  EngineFixture::stand(f.add_enemy(), 500, 50);
  f.start_battle();
  for (Id id : {"A.slash", "A.costly", "A.rest"}) f.own(id);
  // One landing on the wheel: the action, an optional step that prepares the state, and the
  // action_failed lines expected from the spin.
  struct Case {
    Id landing;
    std::function<void()> before;
    std::vector<std::string> failed;
  };
  // A.costly asks for 1000 of both hp and mp, so its text names both shortages. The last row lands
  // on the same action with a departing actor set, and then no failure is reported. The rows share
  // one battle, and what a row sets can carry over into later ones, so the row that sets
  // departing_actor stands at the end.
  const Case cases[] = {
      {"A.slash",
       [&] { ActionCooldowns::start_cooldown(engine, "A.slash", 5); },
       {"action_failed 斩击：冷却中 @player"}},
      {"A.costly", {}, {"action_failed 重击：HP、MP不足 @player"}},
      {"A.rest", {}, {"action_failed 未行动 @player"}},
      {"A.costly", [&] { engine.state.battle.departing_actor = "enemy"; }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.landing.str());
    // With a single action in the loadout the spin has nowhere else to land, so the result doesn't
    // depend on chance. The rebuild follows the change so that the engine works from the new
    // loadout.
    engine.state.loadout = {c.landing};
    engine.rebuild();
    // Runs after the rebuild and right before the spin. Rows that need no preparation hold an
    // empty function, which must not be called.
    if (c.before) c.before();
    ASSERT_EQ(engine.spin(), Err::OK);
    f.run();
    ASSERT_EQ(engine.error_message, "");
    // A real spin publishes other facts as well, so the comparison keeps just the action_failed
    // lines.
    std::vector<std::string> failed;
    for (const std::string& text : lines(
             PresentationEvents::from_facts(engine.last_facts(), f.content.registry(), engine.state, false)))
      if (text.starts_with("action_failed")) failed.push_back(text);
    EXPECT_EQ(failed, c.failed);
  }
}

TEST_F(Presentation, CombinationAndStartingKitSounds) {
  start();
  // The first command describes a combination together with the gain and selection that go with
  // it, the second a pickup, a plain gain of gold and a sale. Both hold more facts than there
  // should be events.
  const std::vector<EffectList> commands = {
      {fact(GameFact::COMBINED, {{"recipe_id", "recipe.ab"}, {"product_id", "T.ab"}}),
       fact(GameFact::ACQUIRED, {{"id", "T.ab"}, {"kind", int64_t(0)}}),
       fact(GameFact::TALENT_SELECTED, {{"id", "T.ab"}}), fact(GameFact::TALENT_SELECTED, {{"id", "T.a"}})},
      {RuleEffect::receive_item(fixtures::POTION, 1),
       fact(GameFact::GOLD_GAINED, {{"actor_id", "player"}, {"amount", 5}}),
       fact(GameFact::GOLD_GAINED, {{"actor_id", "player"}, {"amount", 5}, {"reason", "sale"}}),
       fact(GameFact::ITEM_SOLD, {{"id", fixtures::POTION}})},
  };
  // The product is announced by the combination text, with no pickup or second text for its
  // ACQUIRED fact, and the two selections leave one reveal sound.
  EXPECT_EQ(lines(present(commands[0])),
            (std::vector<std::string>{
                "talent_evolved 满足条件，「测试T.a」+「测试T.b」进化为「测试T.ab」。 ui.talent_combine",
                "sound ui.talent_reveal",
            }));
  // Three facts concern gold or the sale, yet there are two coin sounds, so a sale isn't heard
  // twice.
  EXPECT_EQ(lines(present(commands[1])),
            (std::vector<std::string>{"sound ui.item_pickup", "sound ui.coins", "sound ui.coins"}));
  // The same effects presented as part of the starting kit: the pickup sound and one of the coin
  // sounds drop out.
  EXPECT_EQ(lines(present(commands[1], true)), (std::vector<std::string>{"sound ui.coins"}));
}

TEST_F(Presentation, RevivalsAtDepthZeroAndAboveIt) {
  start();
  // Owned from the start, but it answers acquisitions alone, so the first two revivals below are
  // still published at depth zero.
  f.own("T.revive_on_gain");
  f.engine().rebuild();
  f.add_enemy("enemy.wolf");
  // The restore and portal cues belong to player_revived here. For the enemy, the restore cue sits
  // on the life text instead, and there is no portal.
  EXPECT_EQ(lines(present({fact(GameFact::REVIVED, revival("player"))})),
            (std::vector<std::string>{"life 复活 @player", "recovery @player 40",
                                      "player_revived magic.restore/-3 magic.portal@0.04/-10"}));
  Dict both = revival("enemy");
  // Mana now rises from 0 to 5, which adds a second recovery after the one for hit points.
  both.set("mp_before", 0);
  EXPECT_EQ(lines(present({fact(GameFact::REVIVED, both)})),
            (std::vector<std::string>{"enemy_revived", "life 复活 @enemy magic.restore/-4",
                                      "recovery @enemy 40", "recovery @enemy 5"}));
  // Published within the reactions to an acquisition: no recovery texts.
  EXPECT_EQ(lines(present({RuleEffect::receive_item(fixtures::POTION, 1)})),
            (std::vector<std::string>{"sound ui.item_pickup", "life 复活 @player",
                                      "player_revived magic.restore/-3 magic.portal@0.04/-10"}));
}

TEST_F(Presentation, JourneyFactsAndTheirSounds) {
  start();
  f.engine().state.journey.region_id = "region.hills";
  // The three ADVANCED facts cover no location, one with its own footsteps and one without. The
  // first and last both fall back to dirt.
  Array events = present({
      fact(GameFact::ADVANCED, {{"region_id", "region.hills"}, {"location_id", ""}}),
      fact(GameFact::ADVANCED, {{"region_id", "region.hills"}, {"location_id", "gate"}}),
      fact(GameFact::ADVANCED, {{"region_id", "region.hills"}, {"location_id", "field"}}),
      fact(GameFact::LOCATION_ENTERED, {{"location_id", "gate"}}),
      fact(GameFact::EVENT_NODE_ENTERED, {{"event_id", "event.road"}, {"node", "start"}}),
      fact(GameFact::EVENT_NODE_ENTERED, {{"event_id", "event.road"}, {"node", "camp"}}),
      fact(GameFact::STAGE_ENTERED, {{"stage", 2}}),
      fact(GameFact::BELL_OWNERSHIP_CHANGED, {{"owned", false}}),
      fact(GameFact::COURTYARD_COMPLETED),
      fact(GameFact::BATTLE_STARTED),
      fact(GameFact::EQUIPMENT_CHANGED),
      fact(GameFact::DRAW_OPENED, {{"first_regular", false}}),
  });
  // Entering the gate gives two events, its creak and its arrival text. Losing the bell and
  // completing the courtyard give one event between them. The start node has no sounds and still
  // yields an event, the bare "sound".
  EXPECT_EQ(lines(events), (std::vector<std::string>{
                               "sound journey.footstep_dirt",
                               "sound journey.footstep_stone",
                               "sound journey.footstep_dirt",
                               "sound journey.gate_creak",
                               "location_arrived 抵达「山门」",
                               "sound",
                               "sound journey.fire_crackle@0.2",
                               "notice 进入新的阶段，可以进行「存档」操作",
                               "feature_completed 「铃铛挑战」已完成",
                               "sound combat.battle_horn/-6",
                               "sound journey.object_contact/-5(wood)",
                               "sound ui.talent_reveal",
                           }));
  // Sounds of a place and of a story node go to separate channels, so one doesn't replace the
  // other.
  EXPECT_EQ(events[3]["sound_channel"], Value("location"));
  EXPECT_EQ(events[5]["sound_channel"], Value("narrative"));  // an empty list still cancels the channel

  // The first stage, the bell and the first regular draw add their first-play hints.
  events = present({fact(GameFact::STAGE_ENTERED, {{"stage", 1}}),
                    fact(GameFact::BELL_OWNERSHIP_CHANGED, {{"owned", true}}),
                    fact(GameFact::DRAW_OPENED, {{"first_regular", true}}),
                    fact(GameFact::ITEM_USED, {{"id", fixtures::POTION}}), fact(GameFact::ITEM_PURCHASED)});
  std::vector<std::string> kinds;
  // Adds a mark when a key is present, whatever its value, so the list shows which events are
  // hints and which one also carries the context of a draw.
  for (const Value& event : events)
    kinds.push_back(event["kind"].as_string() + (event.as_dict().contains("initial_hint") ? "+hint" : "") +
                    (event.as_dict().contains("draw_context") ? "+draw" : ""));
  EXPECT_EQ(kinds, (std::vector<std::string>{"notice", "notice+hint", "feature_unlocked+hint", "notice+hint",
                                             "sound", "notice+hint+draw", "sound", "sound"}));
  // Index 6 belongs to the used potion; the purchase makes the last sound.
  EXPECT_EQ(line(events[6]), "sound journey.drink");
}

TEST_F(Presentation, AmbienceFollowsTheNodeThenTheLocation) {
  GameEngine& engine = start();
  GameState& state = engine.state;
  const ContentRegistry& registry = f.content.registry();
  EXPECT_EQ(PresentationEvents::ambience(registry, state), Value(Dict{}));  // no journey yet
  state.journey.phase = JourneyState::Phase::TRAVEL;
  state.journey.region_id = "region.hills";
  state.journey.location_id = "gate";
  // The node counts only through this chain: the instance is in the list, active_uid matches its
  // uid, and definition_id leads to the event that holds the node.
  auto active = std::make_shared<EventInstance>();
  active->uid = "e1";
  active->definition_id = "event.road";
  active->node = "camp";
  state.events.instances.push_back(active);
  state.events.active_uid = "e1";
  // The node sets a cue but no gain, which reads as 0.0. The location's wind at -8 is replaced as
  // a whole, not mixed in.
  EXPECT_EQ(PresentationEvents::ambience(registry, state),
            Value(Dict{{"cue", "ambience.fire"}, {"gain_db", 0.0}}));
  // The state holds the same shared instance, so moving the node here is enough. The start node
  // has no cue and the gate's ambience takes over.
  active->node = "start";
  EXPECT_EQ(PresentationEvents::ambience(registry, state),
            Value(Dict{{"cue", "ambience.wind"}, {"gain_db", -8.0}}));
  // A battle silences the ambience, although the region, location and event are all still set.
  f.start_battle();
  EXPECT_EQ(PresentationEvents::ambience(registry, state), Value(Dict{}));
}

TEST_F(Presentation, EventsShareNothingWithTheFacts) {
  start();
  Array events = present({fact(GameFact::WHEEL_SELECTED,
                               {{"actor_id", "initiative"}, {"id", "player"}, {"weights", Array{3, 1}}})});
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["opponent_name"], Value("旅人之影"));
  // Had the event kept a reference to the fact's array, clearing it here would empty the weights
  // in the engine's own record, and the next expectation would see that.
  events[0]["draw"]["weights"].as_array().clear();
  EXPECT_EQ(f.engine().last_facts()[0]->data.at("weights"), Value(Array{3, 1}));
}

TEST_F(Presentation, ProfilesOfActionsAndAttacks) {
  const ContentRegistry& registry = f.content.registry();
  EXPECT_EQ(PresentationEvents::action_profile(*registry.find_as<ActionDefinition>("A.bolt")).hit,
            Id("magic.lightning"));
  // With no action id to go by, the damage type picks the profile.
  EXPECT_EQ(PresentationEvents::attack_profile({{"damage_type", "magical"}}, registry).start,
            Id("magic.charge"));
  // The delivery outranks the action: A.bolt alone would give magic.lightning, but as a counter it
  // sounds like a heavy impact.
  EXPECT_EQ(
      PresentationEvents::attack_profile({{"delivery", "counter"}, {"action_id", "A.bolt"}}, registry).hit,
      Id("combat.heavy_impact"));
  EXPECT_EQ(check_message(
                [&] { PresentationEvents::action_profile(*registry.find_as<ActionDefinition>("A.odd")); }),
            "Unknown action sound profile: kazoo");
}

TEST(FeedbackEvents, TextsOfSingleFacts) {
  struct Case {
    Id kind;
    Dict data;
    std::vector<std::string> expected;
  };
  // Only hit points float as a loss: paying 6 hp shows, while paying 4 mp or losing 3 mp shows
  // nothing. Recovery floats for both. In the last row hp rises by 0.3, too little to show, and mp
  // by 5, which does. An enemy's escape has a text and the other escape outcome has none.
  const Case cases[] = {
      {GameFact::ACTION_WINDUP_STARTED, {{"actor_id", "enemy"}}, {"life 蓄力 @enemy"}},
      {GameFact::BATTLE_ENDED, {{"outcome", int64_t(BattleOutcome::ENEMY_ESCAPED)}}, {"life 逃离 @enemy"}},
      {GameFact::BATTLE_ENDED, {{"outcome", int64_t(BattleOutcome::ESCAPED)}}, {}},
      {GameFact::DAMAGE_RESOLVED, {{"target_id", "player"}, {"evaded", true}}, {"miss @player"}},
      {GameFact::DAMAGE_DEALT, {{"target_id", "enemy"}, {"hp_loss", 0}}, {}},
      {GameFact::COST_PAID, {{"actor_id", "player"}, {"paid", Dict{{"hp", 0}, {"mp", 4}}}}, {}},
      {GameFact::COST_PAID,
       {{"actor_id", "player"},
        {"paid", Dict{{"hp", 6}}},
        {"balances_after", Dict{{"hp", 20}}},
        {"resource_maxima", Dict{{"hp", 50}}}},
       {"loss @player 6"}},
      {GameFact::RESOURCE_LOST, {{"target_id", "player"}, {"resource", "mp"}, {"actual", 3}}, {}},
      // A change that would float as "+0" or "−0" floats nothing; one that rounds up does.
      {GameFact::RESOURCE_RECOVERED, {{"target_id", "player"}, {"resource", "hp"}, {"actual", 0.44}}, {}},
      {GameFact::RESOURCE_RECOVERED,
       {{"target_id", "player"}, {"resource", "mp"}, {"actual", 0.5}},
       {"recovery @player 0.5"}},
      {GameFact::RESOURCE_LOST, {{"target_id", "player"}, {"resource", "hp"}, {"actual", 0.3}}, {}},
      {GameFact::COST_PAID, {{"actor_id", "player"}, {"paid", Dict{{"hp", 0.2}}}}, {}},
      {GameFact::REVIVED,
       {{"actor_id", "player"}, {"hp", 10.3}, {"hp_before", 10}, {"mp", 5}, {"mp_before", 0}},
       {"life 复活 @player", "recovery @player 5"}},
  };
  for (const Case& c : cases) {
    // Built directly, with no engine or registry, so the texts have to come from the fact's own
    // data.
    GameFact made(c.kind, c.data);
    EXPECT_EQ(lines(FeedbackEvents::from_fact(made)), c.expected) << c.kind.str();
  }
}

TEST(FeedbackEvents, AttributeGains) {
  const double inf = std::numeric_limits<double>::infinity();
  // The first table is before, the second after. Armor is missing from the first and counts as 0,
  // so it rises by 2. Infinity minus infinity is NaN, so an unchanged infinite hp_max must not
  // turn into a gain, and a rise of 0.000001 is too small to report.
  Array events = FeedbackEvents::attribute_gains(
      {{"atk", 5}, {"hp_max", inf}},
      {{"atk", 5}, {"armor", 2}, {"hp_max", inf}, {"critical_chance", 0.000001}});
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["stat"], Value("armor"));
  EXPECT_EQ(events[0]["amount"], Value(2.0));
  // The session's running sum of a rise and its fall within one command is 0.
  EXPECT_TRUE(FeedbackEvents::attribute_gains({}, {{"strength", 0.0}}).empty());
  // Going from nothing to infinity is a real gain and keeps its infinite amount.
  events = FeedbackEvents::attribute_gains({}, {{"atk", inf}});
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["amount"], Value(inf));
}

}  // namespace
}  // namespace wf::presentation_events_test
