// Reads of an enemy in a content harness's battle: the lines its view shows,
// its passives' counters, the actions it starts, and a hit that no defence
// but the enemy's own mechanisms changes.
#pragma once

#include <string>
#include <vector>

#include "model/records/attack_request.h"
#include "platform/id.h"

namespace wf::fixtures {

class ContentHarness;

// A player who outlasts any enemy for a few turns and never hurts it.
void sturdy_player(ContentHarness& h);
// A sure true-damage attack: no evasion, critical, armour or block.
AttackRequest true_attack(double amount);
// The enemy's mechanism-state lines now.
std::vector<std::string> mechanism_lines(ContentHarness& h);
// The counter of one of the enemy's actions, read from the instance it names.
std::string enemy_counter(ContentHarness& h, Id action);
// The id of the action the enemy started in each of so many spins ("-" for none).
std::vector<std::string> enemy_intents(ContentHarness& h, int spins);

}  // namespace wf::fixtures
