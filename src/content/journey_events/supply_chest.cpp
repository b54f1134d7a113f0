// event.kingroad_supplies: a chest entry of the old kingroad that hands over
// two potions as rewards to claim. Its scene sentence is the one line of its
// text entry, so a writer edits it beside the name.
#include "content/journey_events/journey_events.h"
#include "content/kit/text_bound.h"
#include "content/kit/vocabulary.h"
#include "model/contexts/world_context.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/event_definition.h"
#include "model/records/rule_effect.h"

namespace wf::content::supply_chest {

namespace {

constexpr const char* CHEST = "assets/ui/icons/chest.png";
constexpr const char* REGION = "region.old_kingroad";
constexpr ItemId SUPPLIES[] = {"P001", "P006"};  // one of each

class SupplyChestEvent : public TextBound<EventDefinition> {
 public:
  explicit SupplyChestEvent(const ContentTexts* texts) {
    id = "event.kingroad_supplies";
    entry_category = Id("chest");
    icon_path = CHEST;
    for (const ItemId& item : SUPPLIES)
      typed_references.push_back(Ref(item).typed(TypedReference::How::EVENT_REWARD));
    bind_texts(texts);
    EventNodeRef start = EventNode::make(scene_text());
    start->illustration = "assets/illustrations/events/roadside/shared/kingroad_supplies.webp";
    start->choices = {EventChoice::make("open", "撬开木箱")->with_icon(CHEST)};
    nodes[Id("start")] = start;
  }

  bool eligible(const WorldContext& context) const override {
    const Value* region = context.journey->find(Id("region_id"));
    return region && region->is_string() && region->as_string() == REGION;
  }

  EffectList choice_made(Id, Id, const WorldContext&) const override {
    EffectList effects;
    for (const ItemId& item : SUPPLIES) effects.push_back(RuleEffect::acquire_item(item));
    return effects;
  }

 private:
  // The entry's line is the page, not a description.
  std::string scene_text() {
    std::string scene;
    for (const std::string& line : description_text) scene += (scene.empty() ? "" : "\n") + line;
    description_text.clear();
    return scene;
  }
};

}  // namespace

void add(DefinitionTable& table) {
  table.add<SupplyChestEvent>("event.kingroad_supplies");
}

}  // namespace wf::content::supply_chest
