// The items, one file per family, each with one registration function;
// register_items calls them all. Prices, stock and stages come from the
// family's ladder; a row states only its own price and what differs.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content {

// The GC series: five sets of D to S, around strength, magic, guard, blood
// and criticals.
namespace items_series_gc {
void add(DefinitionTable& table);
}

// The GR series: four sets of five around evasion, the wheel, idle spins and
// growth, and one S blade that turns HP paid into block.
namespace items_series_gr {
void add(DefinitionTable& table);
}

// The GW series: travel, gold and trade, consumables and luck.
namespace items_series_gw {
void add(DefinitionTable& table);
}

// The GU series: accessories, armour and weapons around the loadout's
// categories, alternation, the enemy's actions and recovery.
namespace items_series_gu {
void add(DefinitionTable& table);
}

// The scrolls, each teaching one action; the grade follows the action's quality.
namespace items_scrolls {
void add(DefinitionTable& table);
}

// Potions that recover HP and MP, and battle consumables that apply a status,
// cleanse, cut cooldowns or call a merchant.
namespace items_potions {
void add(DefinitionTable& table);
}

// Growth materials, used on claim for permanent gains.
namespace items_growth {
void add(DefinitionTable& table);
}

// Mechanism weapons and armour: no plain stat terms, one special rule each.
namespace items_mechanism_weapons {
void add(DefinitionTable& table);
}

// The mechanism accessories: one rule each, no stat terms of their own.
namespace items_mechanism_accessories {
void add(DefinitionTable& table);
}

// What characters start with, two special pieces and the roadside rewards.
namespace items_loose_equipment {
void add(DefinitionTable& table);
}

// Mechanism consumables, the roadside gifts and the special consumables.
namespace items_mechanism_consumables {
void add(DefinitionTable& table);
}

void register_items(DefinitionTable& table);

}  // namespace wf::content
