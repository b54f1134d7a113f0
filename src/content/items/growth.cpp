// Growth materials: used the moment they are claimed, each a list of
// permanent gains for its user.
#include "content/items/items.h"
#include "content/kit/item_rows.h"

namespace wf::content::items_growth {

namespace {

using consumable::growth;

// Shared by the rows below as the role under which their use sound is registered.
constexpr Name WOOD = "wood";

// Takes the row by value and returns the changed copy, so it can wrap growth(...) inside the
// constexpr table. Rows left unwrapped, such as P044, keep the sound fields growth gave them.
constexpr ConsumableRow wooden(ConsumableRow row) {
  row.use_sound = "journey.object_contact";
  row.use_sound_role = WOOD;
  return row;
}

// One use applies every gain in a row's list: P049 adds 400 strength and 5000 maximum HP together.
// The table must stay constexpr at namespace scope, because add passes it as a template argument.
constexpr ConsumableRow ROWS[] = {
    wooden(growth("P037", Grade::D, {flat(stat::STRENGTH, 10)})),
    wooden(growth("P038", Grade::D, {flat(stat::AGILITY, 10)})),
    wooden(growth("P039", Grade::D, {flat(stat::INTELLIGENCE, 10)})),
    wooden(growth("P040", Grade::C, {flat(stat::HP_MAX, 400)}, 350)),
    wooden(growth("P041", Grade::C, {flat(stat::MP_MAX, 120)}, 350)),
    wooden(growth("P042", Grade::C, {flat(stat::ATK, 60)}, 400)),
    wooden(growth("P043", Grade::B,
                  {flat(stat::STRENGTH, 40).shown_as("each"), flat(stat::AGILITY, 40).shown_as("each"),
                   flat(stat::INTELLIGENCE, 40).shown_as("each")},
                  1100)),
    growth("P044", Grade::B, {flat(stat::ARMOR, 10)}, 900),
    wooden(growth("P045", Grade::B, {flat(stat::LUCK, 1)}, 1500)),
    growth("P046", Grade::A, {increase(stat::STRENGTH, 0.08, pool::ATTRIBUTE)}),
    growth("P047", Grade::A, {increase(stat::AGILITY, 0.08, pool::ATTRIBUTE)}),
    growth("P048", Grade::A, {increase(stat::INTELLIGENCE, 0.08, pool::ATTRIBUTE)}),
    growth("P049", Grade::S, {flat(stat::STRENGTH, 400), flat(stat::HP_MAX, 5000)}),
    growth("P050", Grade::S, {flat(stat::AGILITY, 400), flat(stat::CRIT_MULTIPLIER, 0.25)}),
    growth("P051", Grade::S, {flat(stat::INTELLIGENCE, 400), flat(stat::MP_MAX, 1500)}),
};

}  // namespace

void add(DefinitionTable& table) {
  // Rows that state no price of their own rely on this ladder.
  add_rows<ROWS>(table, Ladder::GROWTH);
}

}  // namespace wf::content::items_growth
