// Sound output on SDL2_mixer: 16 voices for one-shots and 2 ambience players,
// each a mixer channel of its own, playing on one of five named buses with a
// linear volume and a mute. A file is decoded once and shared. Without an audio
// device everything is silent; a sound that cannot be read plays as silence.
// Problems are logged once each through SDL_Log.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

struct Mix_Chunk;

namespace wf::ui {

class AudioMixer;

class AudioPlayer {
 public:
  // Plays the sound at `path` (under the resource root) on the bus, once or looping.
  void play(const std::string& path, std::string_view bus, double gain_db = 0.0, bool loop = false);
  void stop();
  bool is_playing() const;
  // When the latest play started, on the mixer's clock; -1 before any.
  int64_t start_usec() const { return start_usec_; }
  void set_gain_db(double gain_db);
  double gain_db() const { return gain_db_; }
  const std::string& bus() const { return bus_; }
  int channel() const { return channel_; }

 private:
  friend class AudioMixer;
  AudioPlayer(AudioMixer& mixer, int channel) : mixer_(mixer), channel_(channel) {}
  AudioMixer& mixer_;
  int channel_;
  std::string bus_;
  double gain_db_ = 0.0;
  int64_t start_usec_ = -1;
};

class AudioMixer {
 public:
  static constexpr int VOICES = 16;
  static constexpr int AMBIENCE_PLAYERS = 2;
  static constexpr std::array<std::string_view, 5> BUSES{"SFX_ui", "SFX_journey", "SFX_combat", "SFX_magic",
                                                         "SFX_ambience"};
  static constexpr std::string_view AMBIENCE_BUS = "SFX_ambience";

  // Opens the default audio device; without one the mixer stays silent.
  explicit AudioMixer(const Clock& clock = SteadyClock::instance());
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  bool has_device() const { return open_; }
  AudioPlayer& voice(int index) { return *players_.at(size_t(index)); }
  AudioPlayer& ambience(int index) { return *players_.at(size_t(VOICES + index)); }

  bool has_bus(std::string_view bus) const;
  // Kept as given; the mixer receives it clamped to 0..1 (0 when not a number).
  void set_bus_volume(std::string_view bus, double linear);
  double bus_volume(std::string_view bus) const;
  void set_bus_muted(std::string_view bus, bool muted);
  bool bus_muted(std::string_view bus) const;

  // Decodes the sound now, so that playing it later never loads; false when it
  // cannot be read (logged once) or there is no device.
  bool preload(const std::string& path) { return open_ && sound(path) != nullptr; }

  // The mixer's volume of a channel, 0..128 (for tests and diagnostics).
  int channel_volume(int channel) const;
  size_t decoded() const { return decoded_; }

  // The linear factor a bus volume and a gain give, as sent to the mixer.
  static double effective_gain(double bus_volume, bool muted, double gain_db);

 private:
  friend class AudioPlayer;
  struct Bus {
    double volume = 1.0;
    bool muted = false;
  };
  struct ChunkDeleter {
    void operator()(Mix_Chunk* chunk) const;
  };
  Bus* find_bus(std::string_view bus);
  const Bus* find_bus(std::string_view bus) const;
  template <class Change>
  void update_bus(std::string_view bus, Change change);
  Mix_Chunk* sound(const std::string& path);
  void apply(const AudioPlayer& player);
  void apply_bus(std::string_view bus);

  const Clock& clock_;
  bool open_ = false;
  std::map<std::string, Bus, std::less<>> buses_;
  std::vector<std::unique_ptr<AudioPlayer>> players_;
  std::map<std::string, std::unique_ptr<Mix_Chunk, ChunkDeleter>, std::less<>> chunks_;
  size_t decoded_ = 0;
};

}  // namespace wf::ui
