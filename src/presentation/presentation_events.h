// Turns the facts of one settled command into the ordered presentation events
// that the interface plays back: notices, wheels and checks, phase changes,
// defeats and revivals, action and floating texts, and their sound cues. Reads
// the registry and the run state and changes nothing; every event is freshly
// built and shares nothing with the run.
#pragma once

#include <vector>

#include "model/records/game_fact.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class ActionDefinition;
class ContentRegistry;
class GameState;

class PresentationEvents {
 public:
  // The cues an action sounds: when used, when one of its attacks resolves and
  // when it deals damage; an empty id is no cue.
  struct SoundProfile {
    Id start;
    Id swing;
    Id hit;
  };

  // `starting` marks the command that started the run: its starting gold and
  // kit make no coin or pickup sounds.
  static Array from_facts(const std::vector<FactRef>& facts, const ContentRegistry& registry,
                          const GameState& state, bool starting);
  // {"cue", "gain_db"} of the ambience loop the run's place calls for; {} for silence.
  static Value ambience(const ContentRegistry& registry, const GameState& state);

  // The action's own profile, else its category's; an unknown key is a failed check.
  static const SoundProfile& action_profile(const ActionDefinition& action);
  // Of an attack fact: its direct action's, else "arcane" for magical damage, else "quiet".
  static const SoundProfile& attack_profile(const Dict& data, const ContentRegistry& registry);
  // For catalog validation: the action's profile key, when it names no profile.
  static bool has_profile(Id key);
  static Id profile_key(const ActionDefinition& action);

  // The plain sound event of one cue.
  static Value sound(Id id, double interval = 0.0, Id role = Id(), double gain_db = 0.0);
};

}  // namespace wf
