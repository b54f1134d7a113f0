// A roadside encounter: pages from a manuscript whose options, checks, outcome
// notes and event experience the content class sets. It sits in an entry slot
// until the next advance and takes its rewards automatically; each outcome page
// shows and, on completion there, grants its share of event experience.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "model/definitions/story_event_definition.h"
#include "model/values/item_quality.h"

namespace wf {

class RoadsideEventDefinition : public StoryEventDefinition {
 public:
  RoadsideEventDefinition();

  // Every page gets one "继续" choice that completes the event, until the
  // content class gives it options.
  void load_manuscript(const std::string& path);
  // Slot 0, towards next, or failed when the check fails; records the pages'
  // experience factors.
  EventChoiceRef option_choice(Id choice_id, std::string label, Id next, Id failed = Id(),
                               ChoiceCheckRef check = nullptr);
  EventChoiceRef fight_choice(Id node_id, Id enemy, Id next, Id defeat = Id());
  // Slots by position; the options become the page's choices.
  void set_options(Id node_id, std::vector<EventChoiceRef> options);

  std::string node_text(Id node, const WorldContext& context) const override;
  EffectList completed(const WorldContext& context) const override;
  double node_experience(Id node, const WorldContext& context) const;
  bool is_outcome_node(Id node) const;

  // Effects roadside classes return from their outcome pages.
  static EffectRef resource(Id resource_id, double amount);  // negative: a loss
  static EffectList grow_attributes(double amount);
  static EffectRef equipment(ItemQuality quality);
  // The context's build has an equipped weapon.
  static bool has_weapon(const WorldContext& context);
  // Enhances the equipped weapon; call only when has_weapon answers true.
  static EffectRef enhance_weapon(const WorldContext& context, double amount);

  std::map<Id, std::string> outcome_notes;  // appended to the page's text
  std::map<Id, double> experience_factors;
};

}  // namespace wf
