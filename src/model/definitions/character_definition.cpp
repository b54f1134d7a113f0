#include "model/definitions/character_definition.h"

#include "platform/printf_format.h"

namespace wf {

namespace {

void append_if_set(std::vector<Id>& ids, Id id) {
  if (!id.empty()) ids.push_back(id);
}

void append_keys_then_values(std::vector<Id>& ids, const CharacterDefinition::IdMap& map) {
  for (const auto& [key, value] : map) ids.push_back(key);
  for (const auto& [key, value] : map) ids.push_back(value);
}

template <class Map>
void append_values(std::vector<Id>& ids, const Map& map) {
  for (const auto& [key, value] : map) ids.push_back(value);
}

}  // namespace

CharacterDefinition::CharacterDefinition() {
  kind = Kind::CHARACTER;
}

const EventNode* CharacterDefinition::journey_node(Id key, const ContentInstance&) const {
  auto found = journey_nodes.find(key);
  return found == journey_nodes.end() ? nullptr : found->second.get();
}

std::string CharacterDefinition::portrait_for(const ContentInstance&) const {
  return portrait_path;
}

bool CharacterDefinition::can_draw_talent(const ContentDefinition& talent, const ContentInstance&) const {
  return !talent.character_exclusive;
}

std::vector<Id> CharacterDefinition::fixed_actions(const ContentContext&) const {
  return {};
}
bool CharacterDefinition::locks_fixed_actions(const ContentContext&) const {
  return false;
}
bool CharacterDefinition::can_save_after_level(const ContentInstance&, int64_t) const {
  return false;
}
bool CharacterDefinition::is_beast(const ContentInstance&) const {
  return false;
}
std::string CharacterDefinition::display_name_for(const ContentInstance&) const {
  return display_name;
}

EffectList CharacterDefinition::on_acquired(const RuleContext&) const {
  EffectList effects;
  effects.reserve(starting_content.size());
  for (Id content : starting_content) effects.push_back(RuleEffect::acquire(content));
  return effects;
}

std::vector<ValueModifier> CharacterDefinition::modifiers(const ModifierContext&) const {
  return innate_modifiers;
}

std::vector<Id> CharacterDefinition::referenced_ids() const {
  std::vector<Id> ids = ActorDefinition::referenced_ids();
  ids.insert(ids.end(), starting_content.begin(), starting_content.end());
  ids.insert(ids.end(), opening_talents.begin(), opening_talents.end());
  append_if_set(ids, character_talent);
  ids.insert(ids.end(), starting_actions.begin(), starting_actions.end());
  ids.insert(ids.end(), starting_loadout.begin(), starting_loadout.end());
  append_if_set(ids, unbodied_action);
  for (const StartingItem& item : starting_items) ids.push_back(item.definition_id);
  append_if_set(ids, starting_region);
  append_keys_then_values(ids, next_region_overrides);
  append_keys_then_values(ids, opening_story_overrides);
  append_keys_then_values(ids, boss_story_overrides);
  append_keys_then_values(ids, region_clear_stories);
  for (Id id : {opening_event, courtyard_id, rival_character, rival_talent, duel_talent})
    append_if_set(ids, id);
  append_values(ids, rival_stories_by_step);
  append_values(ids, rival_stories_by_stage_step);
  append_values(ids, duel_victory_stories);
  append_if_set(ids, rival_finale_region);
  append_if_set(ids, rival_finale_story);
  return ids;
}

std::vector<std::string> CharacterDefinition::validate() const {
  std::vector<std::string> errors = ActorDefinition::validate();
  for (const StartingItem& item : starting_items) {
    if (item.quantity <= 0)
      errors.push_back(wf::printf_format("Invalid starting item quantity: %s", id.str()));
  }
  if (starting_gold < 0 || starting_draw_chances < 0 || starting_level < 1)
    errors.push_back(wf::printf_format("Invalid opening resources: %s", id.str()));
  return errors;
}

bool CharacterDefinition::unlocked(const std::function<bool(Id milestone)>& reached) const {
  return unlock_milestone.empty() || reached(unlock_milestone);
}

bool CharacterDefinition::listed_before(const CharacterDefinition& a, const CharacterDefinition& b) {
  if (a.selection_order != b.selection_order) return a.selection_order < b.selection_order;
  return a.id < b.id;
}

}  // namespace wf
