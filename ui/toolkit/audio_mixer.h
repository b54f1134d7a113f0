// Sound output on SDL2_mixer: 16 voices for one-shots and 2 ambience players,
// each a mixer channel of its own, playing on one of five named buses with a
// linear volume and a mute. A file is decoded when first asked for, on the
// loader's thread, and shared; a player asked to play a sound still decoding
// starts it as soon as it arrives (at the next `poll`). A loop in Ogg Vorbis at
// the device's rate is streamed instead, decoded a little ahead as it plays.
// Short sounds are kept within a budget, the silent ones least recently played
// going first; a long one decoded whole is held only while it sounds.
// Without an audio device everything is silent; a sound that cannot be read
// plays as silence. Problems are logged once each through SDL_Log.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "toolkit/sound_loader.h"
#include "toolkit/sound_stream.h"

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
  // Asked to play a sound that is still being decoded (it counts as playing).
  bool waiting() const { return !waiting_for_.empty(); }
  // Plays a loop streamed.
  bool streaming() const { return stream_ != nullptr; }

 private:
  friend class AudioMixer;
  AudioPlayer(AudioMixer& mixer, int channel) : mixer_(mixer), channel_(channel) {}
  void start(Mix_Chunk* chunk, bool loop);
  bool start_stream(const std::string& path);
  AudioMixer& mixer_;
  int channel_;
  std::string bus_;
  double gain_db_ = 0.0;
  int64_t start_usec_ = -1;
  std::string waiting_for_;
  bool waiting_loop_ = false;
  std::shared_ptr<SoundStream> stream_;
};

class AudioMixer {
 public:
  static constexpr int VOICES = 16;
  static constexpr int AMBIENCE_PLAYERS = 2;
  static constexpr std::array<std::string_view, 5> BUSES{"SFX_ui", "SFX_journey", "SFX_combat", "SFX_magic",
                                                         "SFX_ambience"};
  static constexpr std::string_view AMBIENCE_BUS = "SFX_ambience";

  // Opens the default audio device; without one the mixer stays silent. Sounds
  // are read under the resource root in force now.
  explicit AudioMixer(const Clock& clock = SteadyClock::instance(), size_t decoded_budget = DECODED_BUDGET);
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

  // Short sounds are kept up to this many bytes, what sounds included: the
  // interface's cues and those of a battle or two. A sound over a quarter of it
  // counts as long.
  static constexpr size_t DECODED_BUDGET = 4u << 20;

  // Starts decoding the sound in the background, so that a later play finds it.
  void prefetch(const std::string& path);
  // Takes over what the loader decoded and starts the players waiting for it;
  // once a frame.
  void poll();
  // Some player waits for its sound.
  bool waiting() const;
  // Blocks until everything asked for is decoded, then polls.
  void finish_loading();

  // The mixer's volume of a channel, 0..128 (for tests and diagnostics).
  int channel_volume(int channel) const;
  // Files decoded so far, and the bytes of those held now (sounding or kept).
  size_t decoded() const { return decoded_; }
  size_t decoded_bytes() const { return decoded_bytes_; }
  // The bytes held of short sounds; within the budget after `poll`, unless
  // more than that sounds at once.
  size_t cue_bytes() const;
  size_t decoded_budget() const { return decoded_budget_; }

  // The linear factor a bus volume and a gain give, as sent to the mixer.
  static double effective_gain(double bus_volume, bool muted, double gain_db);

 private:
  friend class AudioPlayer;
  struct Bus {
    double volume = 1.0;
    bool muted = false;
  };
  // A decoded sound, or a null one that could not be read (kept, so it is
  // reported once).
  struct Decoded {
    SoundLoader::Chunk chunk;
    uint64_t used = 0;    // when last played, in plays
    bool played = false;  // decoded ahead and not yet played, a long one is kept for its play
  };
  Bus* find_bus(std::string_view bus);
  const Bus* find_bus(std::string_view bus) const;
  template <class Change>
  void update_bus(std::string_view bus, Change change);
  // The decoded entry of `path`; null while it is being decoded (it is then
  // asked for, urgently).
  Decoded* sound(const std::string& path);
  void request(const std::string& path, bool urgent);
  bool is_long(const Decoded& decoded) const;
  void keep_within_budget();
  void drop(std::map<std::string, Decoded, std::less<>>::iterator it);
  bool sounding(const Mix_Chunk* chunk) const;
  void apply(const AudioPlayer& player);
  void apply_bus(std::string_view bus);

  const Clock& clock_;
  const std::string resource_root_;
  size_t decoded_budget_;
  bool open_ = false;
  std::map<std::string, Bus, std::less<>> buses_;
  std::vector<std::unique_ptr<AudioPlayer>> players_;
  std::map<std::string, Decoded, std::less<>> chunks_;
  std::set<std::string, std::less<>> loading_;
  std::unique_ptr<SoundLoader> loader_;
  std::unique_ptr<StreamFeeder> feeder_;
  int rate_ = 0, channels_ = 0;  // the device's, when its samples are 16-bit
  std::vector<uint8_t> silence_bytes_;
  SoundLoader::Chunk silence_;  // what a streaming channel plays, the stream mixed over it
  size_t decoded_ = 0;
  size_t decoded_bytes_ = 0;
  uint64_t plays_ = 0;
};

}  // namespace wf::ui
