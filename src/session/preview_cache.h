// Answers to the interface's rule questions about content, kept until the run
// changes: combination formulas, the stats a character starts with, and an
// action's wheel numbers and texts. Every answer is handed out as a copy. The
// formula index and the character stats depend only on the content and live as
// long as the cache; the rest is dropped by `invalidate` (every settle).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/records/rule_effect.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class CharacterDefinition;
class ContentRegistry;
class GameEngine;
class RecipeDefinition;

class PreviewCache {
 public:
  // The engine a character preview runs on.
  using EngineFactory = std::function<std::unique_ptr<GameEngine>(const ContentRegistry&, int64_t seed)>;
  // Rules of other subsystems the cache asks through; empty slots answer with
  // the definition's own numbers or an empty record.
  struct Seams {
    std::function<Dict(GameEngine&, Id action)> action_info;  // with an engine
    std::function<Dict(GameEngine&, Id enemy, Id action)> enemy_action_info;
  };

  PreviewCache(const ContentRegistry& registry, EngineFactory make_engine, Seams seams);

  void adopt(GameEngine* engine);
  void invalidate();

  std::vector<std::string> combination_formulas(Id id) const;
  Array combination_status(Id id);
  Dict character_stats(const CharacterDefinition& character);
  Dict action_info(Id id);
  Array action_effects(Id id, Id actor = Id("player"));
  Dict action_availability(Id id);
  Dict enemy_action_info(Id enemy, Id action);

  // Read by tests: how many answers were computed rather than looked up.
  int computations() const { return computations_; }

 private:
  struct Formula {
    std::string text;
    const RecipeDefinition* recipe;
    std::vector<std::string> terms;
    std::string product;
  };
  void index_formulas();
  template <class Map, class Compute>
  auto cached(Map& map, const typename Map::key_type& key, Compute compute);

  const ContentRegistry& registry_;
  EngineFactory make_engine_;
  Seams seams_;
  GameEngine* engine_ = nullptr;
  std::map<Id, std::vector<Formula>> formulas_;
  std::map<Id, Dict> character_stats_;
  std::map<Id, Dict> action_info_;
  std::map<Id, Dict> availability_;
  std::map<std::string, Array> effects_;
  std::map<std::string, Dict> enemy_actions_;
  int computations_ = 0;
};

}  // namespace wf
