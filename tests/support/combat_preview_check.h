// A player action's preview against the battle as it stands, beside what the
// action then does when the wheel lands on it: the priced costs and what was
// paid, each attack's amount as built and as resolved, and the keyed resource
// steps as projected and as moved. Nothing random may differ between the two,
// so a test sets up a battle without evasion or criticals.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/id.h"

namespace wf {
class GameEngine;
}

namespace wf::fixtures {

class ContentHarness;

struct ActionFigures {
  std::map<std::string, double> paid;       // resource to amount
  std::vector<double> attacks;              // each attack's amount before defences
  std::map<std::string, double> resources;  // a keyed resource step's actual amount
};

// The series' tests fight with these: the player has every attribute the
// formulas read, the enemy neither armour nor block, and nobody evades or crits.
void set_combat_stats(ContentHarness& h);

// A battle with the action as the whole loadout, the player's HP set to hp
// (left full when negative), and one spin.
void spin_action(ContentHarness& h, Id action, double hp = -1);

// The last command's attacks by the player: each one's amount before
// defences (what its formula gave), in order.
std::vector<double> attack_bases(const ContentHarness& h);
// What the last command restored of the resource to the actor, the spin's
// regeneration left out.
double restored(const ContentHarness& h, Id actor, Id resource);

// The figures of a preview of the player's action.
ActionFigures previewed_figures(GameEngine& engine, Id action);
// The figures of the last command's execution of the player's action.
ActionFigures executed_figures(const ContentHarness& h, Id action);

// Previews the action, lands on it once and expects the same figures.
void expect_preview_matches_execution(ContentHarness& h, Id action);

}  // namespace wf::fixtures
