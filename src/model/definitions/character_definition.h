// A playable character: starting kit, journey overrides, possession, rival
// set-up and the texts of the character screen. Acquiring the character at run
// start makes its base stats the player's and acquires its starting content.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/definitions/actor_definition.h"
#include "model/records/value_modifier.h"

namespace wf {

class EventNode;

// One entry of a character's starting items.
struct StartingItem {
  StartingItem(Id id, int64_t count = 1, bool worn = false)
      : definition_id(id), quantity(count), equipped(worn) {}

  Id definition_id;
  int64_t quantity;
  bool equipped;
};

class CharacterDefinition : public ActorDefinition {
 public:
  using IdMap = std::map<Id, Id>;

  CharacterDefinition();

  std::vector<Id> starting_content;  // acquired by on_acquired
  bool selectable = true;
  int64_t selection_order = 100;
  Id unlock_milestone;  // empty: always unlocked
  std::string unlock_description;
  Id opening_event;
  std::map<Id, std::shared_ptr<const EventNode>> journey_nodes;  // "event id/node id" -> replacement
  std::vector<Id> starting_actions;
  std::vector<Id> starting_loadout;
  std::vector<StartingItem> starting_items;
  std::vector<ValueModifier> innate_modifiers;
  double starting_gold = 0.0;
  int64_t starting_level = 1;
  int64_t starting_draw_chances = 0;
  Id starting_region;
  IdMap next_region_overrides;    // region -> region
  IdMap opening_story_overrides;  // region -> story
  IdMap boss_story_overrides;     // region -> story
  IdMap region_clear_stories;     // region -> story
  bool possesses_bodies = false;
  Id unbodied_action;
  Id character_talent;
  Id courtyard_id;
  Id rival_character;  // non-empty makes the run a rival run
  Id rival_talent;
  Id duel_talent;
  std::map<int64_t, Id> rival_stories_by_step;                            // completed steps -> story
  std::map<std::pair<int64_t, int64_t>, Id> rival_stories_by_stage_step;  // (stage, steps) -> story
  IdMap duel_victory_stories;                                             // clash story -> story
  Id rival_finale_region;
  Id rival_finale_story;
  bool opening_search = false;
  std::vector<Id> opening_talents;  // duplicates allowed
  std::string portrait_path;
  std::vector<std::string> mechanisms;
  std::string background;

  // Hooks with their defaults. The instance is the player's character instance.
  // The replacement node for the key, or null.
  virtual const EventNode* journey_node(Id key, const ContentInstance& instance) const;
  virtual std::string portrait_for(const ContentInstance& instance) const;
  virtual bool can_draw_talent(const ContentDefinition& talent, const ContentInstance& instance) const;
  virtual std::vector<Id> fixed_actions(const ContentContext& context) const;
  virtual bool locks_fixed_actions(const ContentContext& context) const;
  virtual bool can_save_after_level(const ContentInstance& instance, int64_t completed_steps) const;
  virtual bool is_beast(const ContentInstance& instance) const;
  virtual std::string display_name_for(const ContentInstance& instance) const;

  // One acquire per starting content id, in order.
  EffectList on_acquired(const RuleContext& context) const override;
  // Copies of innate_modifiers.
  std::vector<ValueModifier> modifiers(const ModifierContext& context) const override;
  std::vector<TypedReference> declared_references() const override;
  std::vector<ValueModifier> declared_terms() const override { return innate_modifiers; }
  std::vector<std::string> validate() const override;

  // The character screen: unlocked when the milestone is empty or reached;
  // listed by selection order, ties by id.
  bool unlocked(const std::function<bool(Id milestone)>& reached) const;
  static bool listed_before(const CharacterDefinition& a, const CharacterDefinition& b);
};

}  // namespace wf
