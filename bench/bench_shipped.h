// The shipped catalog's definitions, made as the game makes them, with the
// texts content/catalog.json names: benchmarks add their own and commit.
#pragma once

#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "content/content_catalog.h"
#include "content/kit/action_row.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/content_texts.h"
#include "model/definitions/definition_table.h"
#include "model/values/stat_map.h"
#include "platform/files.h"
#include "platform/id.h"
#include "platform/resource_root.h"
#include "platform/value_json.h"

namespace wf::bench {

// The texts content/catalog.json names, and the folders given beside them.
inline ContentTexts shipped_texts(std::initializer_list<const char*> more = {}) {
  std::string text;
  read_text_file(resource_path("content/catalog.json"), text);
  const Dict catalog = parse_json(text).value.as_dict();
  ContentTexts texts;
  std::vector<std::string> problems;
  for (const Value& path : catalog.at("texts").as_array()) texts.read(path.as_string(), problems);
  for (const char* path : more) texts.read(path, problems);
  return texts;
}

inline std::vector<std::unique_ptr<ContentDefinition>> shipped_definitions() {
  const ContentTexts texts = shipped_texts();
  DefinitionTable table;
  register_content(table);
  std::vector<std::unique_ptr<ContentDefinition>> list;
  for (const std::string& name : table.names()) list.push_back(table.make(name, &texts));
  return list;
}

// The definitions and a player character of these base stats, committed.
inline ContentRegistry committed_with_hero(std::vector<std::unique_ptr<ContentDefinition>> list, Id hero_id,
                                           const StatMap& hero_stats = {}) {
  auto hero = std::make_unique<CharacterDefinition>();
  hero->id = hero_id;
  hero->base_stats = hero_stats;
  list.push_back(std::move(hero));
  ContentRegistry made;
  made.commit(std::move(list));
  return made;
}

// The shipped catalog with a benchmark's own action rows and its player character.
inline ContentRegistry shipped_with(std::span<const content::ActionRow> rows, const char* hero_id,
                                    const StatMap& hero_stats) {
  std::vector<std::unique_ptr<ContentDefinition>> list = shipped_definitions();
  for (const content::ActionRow& row : rows)
    list.push_back(DefinitionTable::make_row<content::RowAction>(row, nullptr));
  return committed_with_hero(std::move(list), hero_id, hero_stats);
}

// A quiet engine over the registry whose player is the hero, with these base
// stats, owning the loadout's actions in order; built once.
inline std::unique_ptr<GameEngine> hero_engine(const ContentRegistry& registry, int64_t seed, Id hero,
                                               const StatMap& stats, const std::vector<Id>& loadout) {
  auto engine = std::make_unique<GameEngine>(registry, seed, EngineRules::standard());
  engine->log = [](const std::string&) {};
  GameState& state = engine->state;
  state.character_id = hero;
  ActorState& player = state.player();
  player.definition_id = hero;
  player.stats.base = stats;
  player.initialized = true;
  state.instances.push_back(state.make_numbered(hero, Id("player")));
  for (Id id : loadout) {
    state.instances.push_back(state.make_numbered(id, Id("player")));
    state.loadout.push_back(id);
  }
  engine->rebuild();
  return engine;
}

}  // namespace wf::bench
