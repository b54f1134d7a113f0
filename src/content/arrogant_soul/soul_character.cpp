// character.arrogant_soul: in soul form its primaries and HP are fixed and
// untouched by any numerical scale; a body of level ten or more widens the wheel.
#include <cmath>

#include "content/arrogant_soul/arrogant_soul.h"
#include "content/kit/character_rows.h"
#include "model/contexts/modifier_context.h"

namespace wf::content::arrogant_soul_character {

namespace {

using Row = CharacterRow;

// One more wheel slot for every this many body levels.
constexpr int64_t LEVELS_PER_CAPACITY = 10;

// Both soul_modifiers and soul_exempt walk this list, so a stat added here is overridden and
// exempted from scaling together. EVADE_CHANCE stays out because it takes a different value in
// soul form.
constexpr Stat FIXED_IN_SOUL_FORM[] = {stat::STRENGTH, stat::AGILITY, stat::INTELLIGENCE, stat::HP_MAX};

// The two forms exclude each other: the soul gets fixed values and returns early, so the wheel
// bonus below belongs to a body alone.
std::vector<ValueModifier> soul_modifiers(const Row& row, const ModifierContext& context) {
  std::vector<ValueModifier> out;
  if (in_soul_form(context)) {
    // With n.a at 1, each primary and HP_MAX becomes 1, whatever the stats of the row have grown
    // to.
    for (const Stat& fixed : FIXED_IN_SOUL_FORM)
      out.push_back(ValueModifier::override(fixed.id(), row.n.a(context)));
    // A negative encounter value means that none is set, and n.b, 90%, applies. Zero counts as
    // set, so an encounter can take away the soul's evasion entirely.
    const double encounter = context.build->encounter_evasion;
    out.push_back(
        ValueModifier::override(stat::EVADE_CHANCE.id(), encounter >= 0 ? encounter : row.n.b(context)));
    // The floor uses the same n.a as the HP_MAX override, so changing that number moves both.
    out.push_back(ValueModifier::minimum(stat::LIVE_HP_FLOOR.id(), row.n.a(context)));
    return out;
  }
  // The division drops the remainder: level 9 gives no slot, level 10 one and level 29 two. Those
  // two come on top of the 3 in the row's stats.
  const int64_t extra = context.build->body_level / LEVELS_PER_CAPACITY;
  if (extra > 0) out.push_back(ValueModifier::flat(stat::ROULETTE_CAPACITY.id(), static_cast<double>(extra)));
  return out;
}

// In a body the list is empty and scaling applies to every stat as usual. In soul form it names
// the stats that soul_modifiers overrides, so that a scale does not shift the fixed numbers.
std::vector<Id> soul_exempt(const Row&, const ContentContext& context) {
  if (!in_soul_form(context)) return {};
  std::vector<Id> exempt;
  for (const Stat& fixed : FIXED_IN_SOUL_FORM) exempt.push_back(fixed.id());
  exempt.push_back(stat::EVADE_CHANCE.id());
  return exempt;
}

// The ids are plain text and must match rows registered elsewhere: the trials and the silver
// chalice come from register_arrogant_soul, the talent from soul_talent. Renaming one there means
// renaming it here.
constexpr Row ROWS[] = {
    // character.arrogant_soul
    {.id = "character.arrogant_soul",
     .order = 95,
     .milestone = "rival_completed",
     .primary = stat::STRENGTH,
     .stats = {{stat::STRENGTH, 1},
               {stat::AGILITY, 1},
               {stat::INTELLIGENCE, 1},
               {stat::TECHNIQUE, 10},
               {stat::STRENGTH_GROWTH, 1},
               {stat::AGILITY_GROWTH, 1},
               {stat::INTELLIGENCE_GROWTH, 0.5},
               {stat::HP_MAX, 1},
               {stat::MP_MAX, 60},
               {stat::ATK, 16},
               {stat::ARMOR, 2},
               {stat::HP_MAX_GROWTH, 12},
               {stat::MP_MAX_GROWTH, 4},
               {stat::ATK_GROWTH, 2},
               {stat::CRIT_CHANCE, 0.05},
               {stat::CRIT_MULTIPLIER, 1.5},
               {stat::EVADE_CHANCE, 0.03},
               {stat::PHYSICAL_BLOCK_FLAT, 2},
               {stat::MAGICAL_BLOCK_FLAT, 1},
               {stat::ROULETTE_CAPACITY, 3},
               {stat::LUCK, 1},
               {stat::TALENT_SLOTS, 4},
               {stat::INVENTORY_SLOTS, 3}},
     .loadout = {"action.soul_impact"},
     .n = {.a = num(1), .b = pct(90)},
     .opening_event = "story.arrogant_soul.prologue",
     .courtyard = {},
     .level = 100,
     .portrait = "assets/illustrations/characters/arrogant_soul.webp",
     .scaled = true,
     .unbodied = "action.soul_impact",
     .talent = "talent.arrogant_soul",
     .opening_talents = {"talent.arrogant_soul", "talent.arrogant_soul", "talent.arrogant_soul"},
     .boss_stories = {{"region.rift_border", "story.arrogant_soul.silver_chalice"}},
     .next_regions = {{"region.rift_border", "region.death_realm"}},
     .clear_stories = {{"region.old_kingroad", "story.arrogant_soul.trial1"},
                       {"region.thornwild", "story.arrogant_soul.trial2"},
                       {"region.ash_mountains", "story.arrogant_soul.trial3"}},
     .modifiers = soul_modifiers,
     .scale_exempt = soul_exempt},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::arrogant_soul_character
