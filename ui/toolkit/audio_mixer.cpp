#include "toolkit/audio_mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/resource_root.h"

namespace wf::ui {

void AudioMixer::ChunkDeleter::operator()(Mix_Chunk* chunk) const {
  Mix_FreeChunk(chunk);
}

AudioMixer::AudioMixer(const Clock& clock) : clock_(clock) {
  for (std::string_view bus : BUSES) buses_.emplace(std::string(bus), Bus{});
  for (int channel = 0; channel < VOICES + AMBIENCE_PLAYERS; ++channel)
    players_.push_back(std::unique_ptr<AudioPlayer>(new AudioPlayer(*this, channel)));
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    SDL_Log("Audio is off: no audio system (%s)", SDL_GetError());
    return;
  }
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    SDL_Log("Audio is off: no audio device (%s)", Mix_GetError());
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  open_ = true;
  Mix_AllocateChannels(VOICES + AMBIENCE_PLAYERS);
  for (const auto& player : players_) apply(*player);
}

AudioMixer::~AudioMixer() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  chunks_.clear();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

AudioMixer::Bus* AudioMixer::find_bus(std::string_view bus) {
  auto it = buses_.find(bus);
  return it == buses_.end() ? nullptr : &it->second;
}
const AudioMixer::Bus* AudioMixer::find_bus(std::string_view bus) const {
  auto it = buses_.find(bus);
  return it == buses_.end() ? nullptr : &it->second;
}

bool AudioMixer::has_bus(std::string_view bus) const {
  return find_bus(bus) != nullptr;
}

template <class Change>
void AudioMixer::update_bus(std::string_view bus, Change change) {
  if (Bus* b = find_bus(bus)) {
    change(*b);
    apply_bus(bus);
  }
}

void AudioMixer::set_bus_volume(std::string_view bus, double linear) {
  update_bus(bus, [&](Bus& b) { b.volume = linear; });
}
void AudioMixer::set_bus_muted(std::string_view bus, bool muted) {
  update_bus(bus, [&](Bus& b) { b.muted = muted; });
}
double AudioMixer::bus_volume(std::string_view bus) const {
  const Bus* b = find_bus(bus);
  return b ? b->volume : 0.0;
}
bool AudioMixer::bus_muted(std::string_view bus) const {
  const Bus* b = find_bus(bus);
  return b && b->muted;
}

double AudioMixer::effective_gain(double bus_volume, bool muted, double gain_db) {
  if (muted) return 0.0;
  // Settings are stored unchecked, so anything may arrive here.
  double volume = std::isnan(bus_volume) ? 0.0 : std::clamp(bus_volume, 0.0, 1.0);
  // The mixer cannot amplify: gains above 0 dB play at full level.
  double gain =
      std::isnan(gain_db) ? 0.0 : std::clamp(std::pow(10.0, std::min(gain_db, 0.0) / 20.0), 0.0, 1.0);
  return volume * gain;
}

void AudioMixer::apply(const AudioPlayer& player) {
  if (!open_) return;
  // A player that never played has no bus yet and stays at full level until it does.
  const Bus* bus = find_bus(player.bus_);
  const double gain = bus                   ? effective_gain(bus->volume, bus->muted, player.gain_db_)
                      : player.bus_.empty() ? 1.0
                                            : 0.0;
  Mix_Volume(player.channel_, int(std::lround(gain * MIX_MAX_VOLUME)));
}

void AudioMixer::apply_bus(std::string_view bus) {
  for (const auto& player : players_)
    if (player->bus_ == bus) apply(*player);
}

int AudioMixer::channel_volume(int channel) const {
  return open_ ? Mix_Volume(channel, -1) : 0;
}

Mix_Chunk* AudioMixer::sound(const std::string& path) {
  auto it = chunks_.find(path);
  if (it != chunks_.end()) return it->second.get();
  Mix_Chunk* chunk = Mix_LoadWAV(resource_path(path).c_str());
  if (chunk)
    ++decoded_;
  else
    SDL_Log("Sound %s plays as silence: %s", path.c_str(), Mix_GetError());
  // A failure is kept too, so it is reported once.
  return chunks_.emplace(path, std::unique_ptr<Mix_Chunk, ChunkDeleter>(chunk)).first->second.get();
}

void AudioPlayer::play(const std::string& path, std::string_view bus, double gain_db, bool loop) {
  stop();
  bus_ = std::string(bus);
  gain_db_ = gain_db;
  start_usec_ = mixer_.clock_.now_usec();
  if (!mixer_.open_) return;
  if (!mixer_.has_bus(bus)) {
    SDL_Log("Sound %s not played: no bus %s", path.c_str(), bus_.c_str());
    return;
  }
  Mix_Chunk* chunk = mixer_.sound(path);
  if (!chunk) return;
  mixer_.apply(*this);
  Mix_PlayChannel(channel_, chunk, loop ? -1 : 0);
}

void AudioPlayer::stop() {
  if (mixer_.open_) Mix_HaltChannel(channel_);
}

bool AudioPlayer::is_playing() const {
  return mixer_.open_ && Mix_Playing(channel_) != 0;
}

void AudioPlayer::set_gain_db(double gain_db) {
  gain_db_ = gain_db;
  mixer_.apply(*this);
}

}  // namespace wf::ui
