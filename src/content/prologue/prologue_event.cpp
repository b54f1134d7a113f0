// event.prologue: the walk from the tavern through the white mist to the
// courtyard and back onto the road. The pages come from the prologue's
// manuscript; the script sets every choice, so the manuscript's own choice
// lines are replaced.
#include <algorithm>
#include <string_view>

#include "content/kit/text_bound.h"
#include "content/kit/vocabulary.h"
#include "content/prologue/prologue.h"
#include "model/contexts/world_context.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/event_definition.h"
#include "model/records/resource_request.h"
#include "model/records/rule_effect.h"
#include "run/event_manuscript.h"

namespace wf::content::prologue_event {

namespace {

// Read once for each PrologueEvent built, in read_pages. Its page ids must cover PAGES, because
// build_choices looks pages up by these names.
constexpr const char* MANUSCRIPT = "content/game/stories/regions/prologue/story.md";
constexpr EnemyId PUPPET = "enemy.clockwork_puppet";  // also the courtyard's first floor
constexpr ItemId SILVER_CROSS = "item.silver_cross";
// Key of the event's own progress entry: entering mist_cross writes it, cross_found reads it back,
// and the wander choice depends on it.
constexpr Name CROSS_FOUND = "cross_found";

// With 0.1 a wander leads to mist_cross about once in ten tries; the others lead to mist_return,
// where WANDER_HP_LOSS is charged. Three misses in a row therefore ask for 30 HP.
constexpr double CROSS_CHANCE = 0.1;   // of one wander into the mist
constexpr double WANDER_HP_LOSS = 10;  // of a wander that finds nothing
constexpr double FRUIT_STRENGTH = 5;   // grown for good by the red fruit
constexpr int64_t BELL_ONLY = 0;       // courtyard progress: the bell, no floor
constexpr int64_t FIRST_FLOOR = 1;

// Every page the script names, in the order the forward chain meets them.
constexpr std::string_view PAGES[] = {"start",      "departure", "boundary",    "black_door",  "mist_return",
                                      "mist_cross", "courtyard", "bell",        "shawl",       "stairs",
                                      "fruit",      "lights",    "light_taken", "light_merged"};
// Pages that offer the door and the wander instead of a single forward choice. They drop out of
// the page-to-page chain: their only ways on are courtyard, mist_cross and mist_return.
constexpr std::string_view MIST_PAGES[] = {"black_door", "mist_return", "mist_cross"};
constexpr std::string_view ADVANCING_PAGES[] = {"departure", "boundary"};

struct ForwardLook {
  std::string_view page;
  const char* text;
  const char* icon;  // empty: the forward icon
};
// Applied after the general choices are built, to the first choice of each page. A page listed
// here must also be in PAGES, since the lookup goes ahead without a check of its own.
constexpr ForwardLook FORWARD_LOOKS[] = {
    {"departure", "前进", ""},
    {"boundary", "前进", ""},
    {"shawl", "迎战敌人", "assets/ui/icons/blades.png"},
    {"stairs", "吃下红果", ""},
    {"fruit", "离开庭院", ""},
    {"lights", "抓住微光", "assets/ui/icons/star.png"},
    {"light_taken", "选择初始天赋", "assets/ui/icons/star.png"},
};

// The amount is passed as a positive number; the LOSE operation gives it its direction.
EffectRef hp_loss(double amount) {
  ResourceRequest request(amount, names::HP);
  request.operation = ResourceRequest::Operation::LOSE;
  request.reason = Id("event");
  return RuleEffect::resource_change(std::move(request));
}

// A missing entry or one that is not a boolean counts as not found, so a fresh event still allows
// the wander.
bool cross_found(const WorldContext& context) {
  const Value* found = context.event_progress.find(CROSS_FOUND.id());
  return found && found->is_bool() && found->as_bool();
}

struct PageEffects {
  std::string_view page;
  EffectList (*entered)(const WorldContext&);
};
// Effects asked for on entering a page, whichever choice led there. The lambdas capture nothing,
// which lets them convert to the plain function pointer in PageEffects.
const PageEffects PAGE_EFFECTS[] = {
    {"bell", [](const WorldContext&) { return EffectList{RuleEffect::courtyard_progress(BELL_ONLY)}; }},
    {"mist_return", [](const WorldContext&) { return EffectList{hp_loss(WANDER_HP_LOSS)}; }},
    {"mist_cross",
     [](const WorldContext& context) {
       // The flag and the cross are handed out together. Without the flag, the wander's
       // requirement would still hold and the cross could be won again.
       return EffectList{RuleEffect::event_progress(context.event_uid, CROSS_FOUND.id(), Value(true)),
                         RuleEffect::acquire_item(SILVER_CROSS)};
     }},
    {"fruit",
     [](const WorldContext&) {
       return EffectList{RuleEffect::grow(stat::STRENGTH.id(), FRUIT_STRENGTH),
                         RuleEffect::courtyard_progress(FIRST_FLOOR)};
     }},
};

template <size_t N>
bool listed(const std::string_view (&pages)[N], std::string_view page) {
  return std::find(std::begin(pages), std::end(pages), page) != std::end(pages);
}

class PrologueEvent : public TextBound<EventDefinition> {
 public:
  // Choices are built only when the manuscript was read and has every page in PAGES; otherwise the
  // problem is noted and the script's choices are left out.
  explicit PrologueEvent(const ContentTexts* texts) {
    id = "event.prologue";
    icon_path = "assets/ui/icons/bell.png";
    lifetime = Lifetime::UNTIL_COMPLETED;
    repeatable = false;
    show_battle_rewards = false;
    completion = Completion::REGION;
    typed_references = {Ref(PUPPET).typed(), Ref(SILVER_CROSS).typed(TypedReference::How::EVENT_REWARD)};
    bind_texts(texts);
    if (read_pages()) build_choices();
  }

  // Compares the node's name with each row and returns the first match's effects. Pages without a
  // row, such as start or stairs, yield an empty list.
  EffectList node_entered(Id node, const WorldContext& context) const override {
    for (const PageEffects& page : PAGE_EFFECTS)
      if (node.str() == page.page) return page.entered(context);
    return {};
  }

 private:
  bool read_pages() {
    const Manuscript manuscript = EventManuscript::read(MANUSCRIPT);
    nodes = EventNode::from_manuscript(manuscript);
    if (!manuscript.ok()) {
      note_manuscript_error(manuscript.error);
      return false;
    }
    bool complete = true;
    // Goes through the whole list before giving up, so one run notes every missing page. Only
    // presence is checked here; the order of the chain comes from nodes itself.
    for (std::string_view page : PAGES)
      if (!has_node(Id(page))) {
        note_missing_node(Id(page));
        complete = false;
      }
    return complete;
  }

  // Gives each page its default choices first, then changes single pages. The order matters: the
  // first loop replaces whole choice lists and would wipe out any look, fight or draw set before
  // it.
  void build_choices() {
    for (auto it = nodes.begin(); it != nodes.end(); ++it) {
      const std::string_view page = it->first.str();
      // The forward choice leads to whichever page comes next in nodes, so moving a page there
      // reroutes the chain. The last page gets an empty target.
      auto following = std::next(it);
      it->second->choices = {listed(MIST_PAGES, page)
                                 ? mist_door()
                                 : forward(it->first, following != nodes.end() ? following->first : Id())};
      if (listed(MIST_PAGES, page)) it->second->choices.push_back(mist_wander());
    }
    for (const ForwardLook& look : FORWARD_LOOKS) {
      EventChoice& choice = *node(Id(look.page)).choices.front();
      choice.text = look.text;
      if (*look.icon) choice.icon_path = look.icon;
    }
    for (std::string_view page : ADVANCING_PAGES) node(Id(page)).choices.front()->advances_journey = true;

    EventNode& shawl = node("shawl");
    shawl.enemy_id = PUPPET;
    EventChoice& fight = *shawl.choices.front();
    fight.enemy_id = PUPPET;
    fight.encounter.allow_escape = false;

    // Both targets at the end are set by name, so they hold even if further pages follow in the
    // manuscript.
    EventChoice& draw = *node("light_taken").choices.front();
    draw.opening_draw = true;
    draw.next_node = Id("light_merged");
    node("light_merged").choices.front()->next_node = Id();  // taking it completes the event
  }

  static EventChoiceRef forward(Id page, Id next) {
    EventChoiceRef choice = EventChoice::make(page, "继续", next)->with_icon("assets/ui/icons/forward.png");
    choice->slot = 4;
    return choice;
  }
  static EventChoiceRef mist_door() {
    EventChoiceRef choice =
        EventChoice::make("enter_door", "推开黑木门", "courtyard")->with_icon("assets/ui/icons/tower.png");
    choice->slot = 0;
    return choice;
  }
  // Success goes to mist_cross and failure to mist_return, and both offer the door again. The
  // requirement is tested against the context it is given, not at construction, so it stops
  // holding once the cross is found.
  static EventChoiceRef mist_wander() {
    EventChoiceRef choice = EventChoice::make("wander", "朝浓雾随机方向走去", "mist_cross")
                                ->with_icon("assets/ui/icons/compass.png");
    choice->slot = 1;
    choice->failure_node = Id("mist_return");
    choice->check = ChoiceCheck::random(CROSS_CHANCE)->hidden();
    choice->requirement = [](const WorldContext& context) { return !cross_found(context); };
    return choice;
  }
};

}  // namespace

// The key repeats the id set in the constructor; change the two together.
void add(DefinitionTable& table) {
  table.add<PrologueEvent>("event.prologue");
}

}  // namespace wf::content::prologue_event

namespace wf::content {

void register_prologue(DefinitionTable& table) {
  prologue_event::add(table);
}

}  // namespace wf::content
