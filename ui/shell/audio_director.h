// All sound of the program: the audio catalog, loaded and checked once, its
// sounds decoded in the background (the interface's after the first frame,
// the others when first played, or ahead when an event schedules them); one-shot cues on 16 voices with per-cue
// spacing and variant rotation; the timed cue lists of presentation events,
// whose delays follow the presentation clock; the one looping ambience; and
// the volume and mute settings on the five buses.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/id.h"
#include "platform/rng.h"
#include "platform/signal.h"
#include "platform/value.h"
#include "presentation/audio_catalog.h"
#include "shell/ambience_player.h"
#include "toolkit/node.h"
#include "toolkit/tween.h"

namespace wf::ui {
class AudioMixer;
class PresentationClock;
}  // namespace wf::ui

namespace wf {

class SettingsStore;

class AudioDirector : public ui::Node {
 public:
  static constexpr int VOICES = 16;
  static constexpr int64_t SPACING_MS = 60;
  static constexpr int64_t SLOW_SPACING_MS = 220;  // cues that come in bursts of one kind
  static constexpr int64_t NEVER_PLAYED_MS = -10000;

  struct Setup {
    std::string catalog_path = AudioCatalog::PATH;
    std::string resource_root;     // the one in force when empty
    const Clock* clock = nullptr;  // real time, for spacing; the steady clock when none
    std::optional<int64_t> seed;   // the variant picks; at random when none
  };

  AudioDirector(SettingsStore& settings, ui::PresentationClock& presentation, Setup setup);
  ~AudioDirector() override;

  // What stopped the catalog from loading whole, or a sound of the program's
  // own that it cannot play; the interface does not start with any.
  const std::vector<std::string>& problems() const { return problems_; }
  const AudioCatalog& catalog() const { return catalog_; }

  void play(Id id, Id role = Id(), double gain_db = 0.0);
  // The "sounds" of a sound-carrying event, on its "sound_channel" if it names one.
  void exhibit(const Value& event);
  // {"cue", "gain_db"}, or {} for silence.
  void set_ambience(const Value& cue);
  void cancel_sequence(Id channel);
  // Everything but interface sounds stops.
  void stop_all(bool keep_ambience = false);

  void set_volume(double value);
  void set_muted(bool value);
  double volume() const;
  bool muted() const;
  // The volume the buses get: within 0..1, the default when not a number.
  double bus_volume() const;

  // After a variant started: the cue, the variant's path and its role.
  Signal<Id, const std::string&, Id> played;

  ui::AudioMixer& mixer() { return *mixer_; }
  AmbiencePlayer& ambience() { return *ambience_; }
  bool has_sequence(Id channel) const { return sequences_.count(channel) != 0; }

  void process(double delta) override;
  bool wants_frames() const override;

 protected:
  void on_enter() override;

 private:
  void start();
  void prefetch_interface_sounds();
  void apply_buses();
  int free_voice() const;
  const AudioCatalog::Variant& pick(const AudioCatalog::Cue& cue, Id role);
  void play_cue(const Value& cue);
  // Decodes ahead the variants a cue due later may pick.
  void prefetch_cue(const Value& cue);

  SettingsStore& settings_;
  ui::PresentationClock& presentation_;
  Setup setup_;
  const Clock& clock_;
  bool started_ = false;
  bool prefetched_ = false;
  int frames_ = 0;
  std::vector<std::string> problems_;
  AudioCatalog catalog_;
  std::unique_ptr<ui::AudioMixer> mixer_;
  ui::TweenRunner tweens_;
  std::unique_ptr<AmbiencePlayer> ambience_;
  Rng generator_;
  std::map<std::string, std::string> last_variant_;  // "id/role" → path
  std::map<Id, int64_t> last_play_ms_;
  std::array<int64_t, VOICES> ages_ms_{};
  std::map<Id, ui::WeakRef<ui::Tween>> sequences_;
  int64_t sequence_counter_ = 0;
  uint64_t settings_link_ = 0;
};

}  // namespace wf
