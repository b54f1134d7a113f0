// The record that names one sound of the audio catalog with its delay, variant
// role and gain: {"cue", "delay", "role", "gain_db"}.
#pragma once

#include "platform/id.h"
#include "platform/value.h"
#include "presentation/event_record.h"

namespace wf {

struct SoundCue {
  static Value make(Id id, double delay = 0.0, Id role = Id(), double gain_db = 0.0) {
    return event_record::make("cue", id, "delay", delay, "role", role, "gain_db", gain_db);
  }
};

}  // namespace wf
