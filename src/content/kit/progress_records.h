// What a talent remembers in its instance's progress, in the three forms that
// recur: a count toward a threshold, a timer on a clock, and a record that it
// acted once in the current battle, spin or enemy action. Each is a constant
// beside the row naming its key, so the key is written once and the save
// format stays what the row says.
#pragma once

#include <cstdint>

#include "content/kit/vocabulary.h"
#include "model/contexts/rule_context.h"
#include "model/records/rule_effect.h"
#include "model/values/game_clock.h"

namespace wf::content {

// The thresholds one fact crossed, and the progress write of what remains
// (none when the key holds exactly that already), which a hook returns first
// also when nothing was crossed.
struct Crossings {
  int64_t count = 0;
  EffectList effects;
};

// Counting toward a threshold under a progress key. One fact crosses at most
// MAX_PER_FACT thresholds and the rest of its amount stays stored for the
// next facts, so a huge or infinite amount cannot make a hook return
// endless effects; a NaN or negative amount adds nothing, and a threshold
// that is not a positive number crosses nothing.
struct Threshold {
  static constexpr int64_t MAX_PER_FACT = 64;
  Name key;

  Crossings add(const RuleContext& context, double amount, double threshold) const;
  // The amount first multiplied by the owner's cycle rate (the travel talents' count).
  Crossings add_cycle(const RuleContext& context, double amount, double threshold) const;
};

// A cooldown on a clock: ready while never started, or once the unit's count
// has reached the stored "ready_at"; a stored value that is no timer of its
// unit with a finite "ready_at" reads as ready.
struct Timer {
  Name key;
  GameClock::Unit unit = GameClock::Unit::SPIN;

  bool ready(const RuleContext& context) const;
  // The same read before the context is made.
  bool ready(const FactQuestion& question) const;
  // The progress write that starts it for a duration of at least 1.
  EffectRef start(const RuleContext& context, int64_t duration) const;
};

// Once per battle, spin or enemy action: the unit's count when the talent last
// acted. The count is one higher in each new battle (spin, action), so the
// record needs no reset.
struct OncePer {
  Name key;
  GameClock::Unit unit = GameClock::Unit::BATTLE;

  int64_t now(const RuleContext& context) const { return context.ticks(unit); }
  // The talent already acted in the current one.
  bool spent(const RuleContext& context) const;
  // The progress write that records acting now.
  EffectRef spend(const RuleContext& context) const;
};

}  // namespace wf::content
