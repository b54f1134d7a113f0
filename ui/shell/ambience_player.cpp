/*
 * Crossfades loops between two players. switch_to chooses the player and starts a loop that
 * neither holds, then fade moves both levels to their targets and finally stops the player that is
 * not active. levels_ holds linear values, while callers and players use decibels.
 */
#include "shell/ambience_player.h"

#include <cmath>
#include <limits>

#include "toolkit/audio_mixer.h"

namespace wf {
namespace {

// 0 dB gives 1 and -20 dB gives 0.1; a gain that is not finite counts as silence.
double linear_of(double gain_db) {
  return std::isfinite(gain_db) ? std::pow(10.0, gain_db / 20.0) : 0.0;
}

double db_of(double linear) {
  return linear > 0 ? 20.0 * std::log10(linear) : -std::numeric_limits<double>::infinity();
}

}  // namespace

ui::AudioPlayer& AmbiencePlayer::player(int index) {
  return mixer_.ambience(index);
}

void AmbiencePlayer::set_level(int index, double linear) {
  levels_[size_t(index)] = linear;
  player(index).set_gain_db(db_of(linear));
}

void AmbiencePlayer::switch_to(Id id, const std::string& path, double gain_db) {
  // Compares only the id and the gain, so another path under the same id changes nothing.
  if (id == current_ && gain_db == gain_db_) return;
  current_ = id;
  gain_db_ = gain_db;
  if (fade_) fade_->kill();  // the levels stay where it left them
  // streams_ keeps its entries until the fade ends, so the loop can still be taken back.
  if (id.empty()) {
    active_ = -1;
  } else if (active_ < 0 || streams_[size_t(active_)] != path) {
    int incoming = active_ < 0 ? 0 : 1 - active_;
    for (int i = 0; i < 2; ++i)
      if (streams_[size_t(i)] == path) incoming = i;
    if (streams_[size_t(incoming)] != path) {
      // fade starts from levels_, so without this the new loop would begin at the player's
      // previous level.
      levels_[size_t(incoming)] = 0;
      player(incoming).play(path, ui::AudioMixer::AMBIENCE_BUS, db_of(0), true);
      streams_[size_t(incoming)] = path;
    }
    active_ = incoming;
  }
  fade();
}

void AmbiencePlayer::fade() {
  // Copied because set_level overwrites levels_ during the fade; from 1 to 0, a progress of 0.25
  // gives 0.75.
  std::array<double, 2> from = levels_;
  std::array<double, 2> to{0, 0};
  if (active_ >= 0) to[size_t(active_)] = linear_of(gain_db_);
  ui::Tween& tween = tweens_.create();
  // Both players move at once, along one eased progress.
  tween.property([] { return 0.0; },
                 [this, from, to](double t) {
                   for (int i = 0; i < 2; ++i)
                     set_level(i, from[size_t(i)] + (to[size_t(i)] - from[size_t(i)]) * t);
                 },
                 1.0, FADE_SECONDS, ui::Ease::SINE_IN_OUT);
  tween.callback([this] {
    for (int i = 0; i < 2; ++i) {
      if (i == active_) continue;
      player(i).stop();
      streams_[size_t(i)].clear();
    }
  });
  fade_ = tween.ref();
}

}  // namespace wf
