// The characters in tests: their definitions made with their texts, a small
// prologue world for the run start (the region, courtyard and opening event
// they name), and a harness battle in which one of them is a standing rule
// source of the player.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/characters/characters.h"
#include "content/items/worn_items.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/courtyard_definition.h"
#include "model/definitions/event_definition.h"
#include "model/definitions/event_node.h"
#include "model/definitions/region_definition.h"
#include "platform/check.h"

namespace wf::characters_test {

using namespace fixtures::harness;

// The characters' texts, read once.
inline const ContentTexts& character_texts() {
  static const ContentTexts texts = [] {
    ContentTexts read;
    ContentTexts::Messages problems;
    read.read("content/text/characters", problems);
    WF_CHECK(problems.empty(), "Character texts: %s", problems.front());
    return read;
  }();
  return texts;
}

// Every registered character, made as the catalog will make it.
inline std::vector<std::unique_ptr<ContentDefinition>> made_characters() {
  DefinitionTable table;
  content::register_characters(table);
  std::vector<std::unique_ptr<ContentDefinition>> made;
  for (const std::string& name : table.names()) made.push_back(table.make(name, &character_texts()));
  return made;
}

inline std::unique_ptr<CharacterDefinition> made_character(Id id) {
  for (auto& definition : made_characters())
    if (definition->id == id)
      return std::unique_ptr<CharacterDefinition>(static_cast<CharacterDefinition*>(definition.release()));
  return nullptr;
}

inline void add_characters(fixtures::ContentFixture& content) {
  for (auto& definition : made_characters()) content.add(std::move(definition));
}

// The prologue the characters start in: one location, no story; its opening
// event is one page the player may leave; the courtyard has one floor.
struct PrologueRegion : RegionDefinition {
  PrologueRegion() {
    id = Id("region.prologue");
    display_name = "序章";
    stage = 0;
    default_steps = 3;
    flow = Flow::STORY;
    auto gate = std::make_shared<RegionLocation>();
    gate->id = Id("gate");
    gate->title = "城门";
    locations[gate->id] = gate;
    start_location = gate->id;
  }
};
struct UnknownCourtyard : CourtyardDefinition {
  UnknownCourtyard() {
    id = Id("courtyard.unknown");
    display_name = "未知庭院";
    enemies = {Id("enemy.abyss_champion")};
  }
};
struct PrologueEvent : EventDefinition {
  PrologueEvent() {
    id = Id("event.prologue");
    display_name = "序章";
    nodes[Id("start")] = EventNode::make("雾里有一扇门。");
    node("start").allow_leave = true;
  }
};

inline void add_prologue_world(fixtures::ContentFixture& content) {
  content.add(std::make_unique<PrologueRegion>());
  content.add(std::make_unique<UnknownCourtyard>());
  content.add(std::make_unique<PrologueEvent>());
}

// A harness battle with the character owned by the player beside the
// harness's own, the test actions on hand; each spin's chain ends unless told.
struct CharacterBattle {
  ContentHarness h;
  // setup adds content of the test's own before the battle begins.
  explicit CharacterBattle(Id character, StatMap extra = {}, Id enemy = ContentHarness::FOE,
                           const std::function<void(ContentHarness&)>& setup = {}) {
    add_characters(h.fixture().content);
    items_test::add_test_actions(h);
    h.player_stats.set("player_chain_limit", 0);
    for (const auto& [stat, value] : extra) h.player_stats.set(stat, value);
    if (setup) setup(h);
    h.battle(enemy);
    h.fixture().own(character);
    h.engine().state.renew_holdings(PLAYER);
    h.engine().rebuild();
  }
  void use(Id action, bool chain_goes_on = false) { items_test::use_on_wheel(h, action, chain_goes_on); }
  ActorState& player() { return h.engine().state.player(); }
  // The effects as the player's own, run as one command.
  void run_as_player(EffectList effects) {
    for (EffectRef& effect : effects) effect->actor_id = PLAYER;
    h.run(effects);
  }
  // The player's present value of the stat, growth and terms counted.
  double value(const char* stat) const { return h.stat(PLAYER, Id(stat)); }
  void set_base(Id actor, const char* stat, double value) {
    h.engine().state.actor(actor).stats.base.set(Id(stat), value);
    h.engine().rebuild();
  }
};

}  // namespace wf::characters_test
