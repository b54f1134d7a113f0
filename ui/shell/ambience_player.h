// The one looping ambience, on two players of the ambience bus so that a new
// loop fades in while the old one fades out. A change of gain alone fades the
// same player; a loop still fading out is taken back without a restart. The
// fades run at real speed, replays or not.
#pragma once

#include <array>
#include <string>

#include "platform/id.h"
#include "toolkit/tween.h"

namespace wf::ui {
class AudioMixer;
class AudioPlayer;
}  // namespace wf::ui

namespace wf {

class AmbiencePlayer {
 public:
  static constexpr double FADE_SECONDS = 1.2;

  AmbiencePlayer(ui::AudioMixer& mixer, ui::TweenRunner& tweens) : mixer_(mixer), tweens_(tweens) {}

  // `path` is the loop's sound; an empty id fades to silence.
  void switch_to(Id id, const std::string& path = {}, double gain_db = 0.0);

  Id current() const { return current_; }
  double gain_db() const { return gain_db_; }
  // The player that is or becomes audible, or -1.
  int active() const { return active_; }
  // A player's linear level and the loop it plays (empty when stopped).
  double level(int player) const { return levels_.at(size_t(player)); }
  const std::string& stream(int player) const { return streams_.at(size_t(player)); }
  bool fading() const { return fade_ && fade_->is_valid(); }

 private:
  ui::AudioPlayer& player(int index);
  void set_level(int index, double linear);
  void fade();

  ui::AudioMixer& mixer_;
  ui::TweenRunner& tweens_;
  Id current_;
  double gain_db_ = 0.0;
  int active_ = -1;
  std::array<double, 2> levels_{0, 0};
  std::array<std::string, 2> streams_;
  ui::WeakRef<ui::Tween> fade_;
};

}  // namespace wf
