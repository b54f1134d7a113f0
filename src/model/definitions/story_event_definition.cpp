/*
 * Turns a manuscript into a story's pages and chains the ones that offer no choice. Loading
 * assigns nodes afresh, so pages added or turned into fights before load_manuscript would be lost;
 * fight_choice and add_final_page come after it.
 */
#include "model/definitions/story_event_definition.h"

#include "run/event_manuscript.h"

namespace wf {

StoryEventDefinition::StoryEventDefinition() {
  occupies_entry = false;
  repeatable = false;
  show_battle_rewards = false;
  lifetime = Lifetime::UNTIL_COMPLETED;
  icon_path = "assets/ui/icons/scrolls.png";
}

bool StoryEventDefinition::read_pages(const std::string& path) {
  Manuscript manuscript = EventManuscript::read(path);
  nodes = EventNode::from_manuscript(manuscript);
  // By this point nodes is already replaced, even on failure; entry_node keeps its earlier value
  // and load_manuscript then adds no continue choices.
  if (!manuscript.ok()) {
    note_manuscript_error(manuscript.error);
    return false;
  }
  entry_node = nodes.begin()->first;
  return true;
}

void StoryEventDefinition::load_manuscript(const std::string& path) {
  if (!read_pages(path)) return;
  for (auto it = nodes.begin(); it != nodes.end(); ++it) {
    if (!it->second->choices.empty()) continue;
    auto following = std::next(it);
    // With pages a, b and c, all without choices, a leads to b, b to c, and c gets an empty next.
    it->second->choices = {
        continue_choice("continue", "继续", following != nodes.end() ? following->first : Id())};
  }
}

EventChoiceRef StoryEventDefinition::continue_choice(Id choice_id, std::string label, Id next) {
  EventChoiceRef choice = EventChoice::make(choice_id, std::move(label), next);
  choice->slot = 4;
  choice->icon_path = "assets/ui/icons/forward.png";
  return choice;
}

EventChoiceRef StoryEventDefinition::fight_choice(Id node_id, Id enemy, Id next, Id defeat) {
  EventChoiceRef choice = continue_choice("fight", "迎战", next);
  choice->enemy_id = enemy;
  choice->defeat_node = defeat;
  // Read at the time of the call, so show_battle_rewards must be set before the fight is made.
  choice->encounter.grant_rewards = show_battle_rewards;
  if (!defeat.empty()) choice->encounter.player_defeat = EncounterRules::Defeat::SUBDUE;
  choice->icon_path = "assets/ui/icons/blades.png";
  EventNode& page = node(node_id);
  page.enemy_id = enemy;
  // Replaces whatever the page offered, including the continue choice that loading gave it.
  page.choices = {choice};
  return choice;
}

void StoryEventDefinition::add_final_page(Id key, Completion ending) {
  EventNodeRef page = EventNode::make();
  page->auto_complete = true;
  page->completion = ending;
  page->title = display_name;
  nodes[key] = std::move(page);
}

}  // namespace wf
