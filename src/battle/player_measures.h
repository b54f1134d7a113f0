// What every capture of the player reads of its wheel: the capacity its
// loadout leaves free and the weight of the action. Both come from the
// sheet's reads of three stats, the loadout and the build's body and unbodied
// actions alone, which a spell and its repeats mostly leave as they were: they
// are kept while those stand, and read anew beside in the verified mode.
#pragma once

#include "platform/id.h"

namespace wf {

class ActionDefinition;
class GameEngine;

struct PlayerMeasures {
  double free_capacity = 0;  // may be negative
  double weight = 0;
  bool kept = false;  // both taken over from earlier reads whose inputs stand
};

PlayerMeasures player_measures(const GameEngine& engine, const ActionDefinition& action);

}  // namespace wf
