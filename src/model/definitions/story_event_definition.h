// A story: pages loaded from a manuscript and chained by "继续" choices. It takes
// no entry slot, is opened directly when offered, is never offered again once
// entered and lasts until a region is entered.
#pragma once

#include <string>

#include "model/definitions/event_definition.h"

namespace wf {

class StoryEventDefinition : public EventDefinition {
 public:
  StoryEventDefinition();

  // The manuscript's pages become the nodes, the first page the entry; a page
  // without choices continues to the page after it (the last one completes).
  void load_manuscript(const std::string& path);
  // Slot 4, forward icon.
  static EventChoiceRef continue_choice(Id choice_id, std::string label, Id next = Id());
  // Makes the page a fight against the enemy, leading to next; with a defeat
  // page the fight is nonlethal. Returns the choice for further encounter flags.
  EventChoiceRef fight_choice(Id node_id, Id enemy, Id next, Id defeat = Id());
  // An empty page that completes the event by itself, titled with the event's name.
  void add_final_page(Id key, Completion ending = Completion::NONE);

 protected:
  // Reads the manuscript into nodes; false (and the message noted) on failure.
  bool read_pages(const std::string& path);
};

}  // namespace wf
