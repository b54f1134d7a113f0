// courtyard.unknown: the one courtyard of the game, twenty-one floors from the
// clockwork puppet that the prologue fights up to the ancient red dragon. Each
// cleared floor adds the same share to the primary attributes' pooled
// increase; three floors also hand over a scroll.
#include <cstdint>

#include "content/courtyard/courtyard.h"
#include "content/kit/formula.h"
#include "content/kit/text_bound.h"
#include "content/kit/vocabulary.h"
#include "model/definitions/courtyard_definition.h"
#include "model/definitions/definition_table.h"
#include "model/records/rule_effect.h"
#include "model/records/value_modifier.h"

namespace wf::content::courtyard_unknown {

namespace {

// Floor n is fought against the n-th enemy.
constexpr EnemyId FLOORS[] = {
    "enemy.clockwork_puppet",      "enemy.iron_puppet",      "enemy.courtyard_sentinel",
    "enemy.courtyard_executioner", "enemy.courtyard_warden", "enemy.bell_troll",
    "enemy.bell_gargoyle",         "enemy.bell_wyvern",      "enemy.bell_minotaur",
    "enemy.bell_warlord",          "enemy.bell_basilisk",    "enemy.bell_chimera",
    "enemy.bell_frost_giant",      "enemy.bell_fire_giant",  "enemy.bell_black_dragon",
    "enemy.bell_demon_knight",     "enemy.bell_lich",        "enemy.bell_pit_fiend",
    "enemy.bell_red_dragon",       "enemy.bell_balor",       "enemy.ancient_red_dragon",
};

struct ScrollFloor {
  int64_t floor;
  ItemId scroll;
};
constexpr ScrollFloor SCROLL_FLOORS[] = {
    {15, "scroll.SP007"},
    {17, "scroll.SP015"},
    {19, "scroll.SP016"},
};

// a: what every cleared floor adds to each primary attribute's pool, shown as "{bonus}".
constexpr Numbers NUMBERS{.a = pct(10)};

class UnknownCourtyard : public TextBound<CourtyardDefinition> {
 public:
  explicit UnknownCourtyard(const ContentTexts* texts) {
    id = "courtyard.unknown";
    consumes_entry = false;  // a floor leaves the step's entry open
    for (const EnemyId& floor : FLOORS) enemies.push_back(floor);
    for (const ScrollFloor& reward : SCROLL_FLOORS)
      typed_references.push_back(Ref(reward.scroll).typed(TypedReference::How::EVENT_REWARD));
    binding().numbers(NUMBERS);
    binding().rename_number(NUMBERS, &Numbers::a, "bonus");
    bind_texts(texts);
  }

  EffectList cleared(int64_t floor, const WorldContext&) const override {
    EffectList rewards;
    for (const Stat& attribute : stat::PRIMARY)
      rewards.push_back(RuleEffect::grow_modifier(
          ValueModifier::pool_increase(attribute.id(), NUMBERS.a.constant(), pool::ATTRIBUTE.id())));
    for (const ScrollFloor& reward : SCROLL_FLOORS)
      if (reward.floor == floor) rewards.push_back(RuleEffect::acquire_item(reward.scroll));
    return rewards;
  }
};

}  // namespace

void add(DefinitionTable& table) {
  table.add<UnknownCourtyard>("courtyard.unknown");
}

}  // namespace wf::content::courtyard_unknown

namespace wf::content {

void register_courtyard(DefinitionTable& table) {
  courtyard_unknown::add(table);
}

}  // namespace wf::content
