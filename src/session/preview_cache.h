// Answers to the interface's rule questions about content, kept until the run
// changes: combination formulas, the stats a character starts with, an
// action's wheel numbers and texts, and an enemy action's. Every answer is
// handed out as a copy. The formula index and the character stats depend only
// on the content and live as long as the cache; the rest, with the preview
// executions and enemy projections behind it, is dropped by `invalidate`
// (every settle). Nothing here moves the bound run.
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

class ActionExecution;
class CharacterDefinition;
class ContentRegistry;
class GameEngine;
class RecipeDefinition;

class PreviewCache {
 public:
  // The engine a character preview runs on.
  using EngineFactory = std::function<std::unique_ptr<GameEngine>(const ContentRegistry&, int64_t seed)>;

  PreviewCache(const ContentRegistry& registry, EngineFactory make_engine);
  ~PreviewCache();

  void adopt(GameEngine* engine);
  void invalidate();

  std::vector<std::string> combination_formulas(Id id) const;
  Array combination_status(Id id);
  Dict character_stats(const CharacterDefinition& character);
  Dict action_info(Id id);
  Array action_effects(Id id, Id actor = Id("player"));
  Dict action_availability(Id id);
  // Empty without a bound engine: only the battle panel asks, during a run.
  Dict enemy_action_info(Id enemy, Id action);

  // Read by tests: how many answers were computed rather than looked up, and
  // how many preview executions and enemy projections were made.
  int computations() const { return computations_; }
  int executions_made() const { return executions_made_; }
  int projections_made() const { return projections_made_; }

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
  // The bound engine's preview of the action for the actor, shared by the
  // wheel numbers and the effect texts until the next invalidation.
  const std::shared_ptr<ActionExecution>& execution(Id actor, Id action);
  // The engine the enemy's actions are previewed on: the bound one while it
  // fights that enemy, else a projection of the run into a battle with it.
  GameEngine& enemy_engine(Id enemy);

  const ContentRegistry& registry_;
  EngineFactory make_engine_;
  GameEngine* engine_ = nullptr;
  std::map<Id, std::vector<Formula>> formulas_;
  std::map<Id, Dict> character_stats_;
  std::map<Id, Dict> action_info_;
  std::map<Id, Dict> availability_;
  std::map<std::string, std::shared_ptr<ActionExecution>> executions_;
  std::map<std::string, Array> effects_;
  std::map<Id, std::unique_ptr<GameEngine>> projections_;
  std::map<std::string, Dict> enemy_actions_;
  int computations_ = 0;
  int executions_made_ = 0;
  int projections_made_ = 0;
};

}  // namespace wf
