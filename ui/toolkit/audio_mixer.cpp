#include "toolkit/audio_mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/resource_root.h"

namespace wf::ui {

AudioMixer::AudioMixer(const Clock& clock, size_t decoded_budget)
    : clock_(clock), resource_root_(resource_root()), decoded_budget_(decoded_budget) {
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
  loader_ = std::make_unique<SoundLoader>();
  int rate = 0, channels = 0;
  Uint16 format = 0;
  if (Mix_QuerySpec(&rate, &format, &channels) == 1 && format == AUDIO_S16SYS) {
    rate_ = rate;
    channels_ = channels;
    feeder_ = std::make_unique<StreamFeeder>();
    silence_bytes_.assign(4096, 0);
    silence_.reset(Mix_QuickLoad_RAW(silence_bytes_.data(), Uint32(silence_bytes_.size())));
  }
  Mix_AllocateChannels(VOICES + AMBIENCE_PLAYERS);
  for (const auto& player : players_) apply(*player);
}

AudioMixer::~AudioMixer() {
  if (!open_) return;
  loader_.reset();      // its thread decodes for the device that is about to close
  Mix_HaltChannel(-1);  // and no stream is read from here on
  chunks_.clear();
  silence_.reset();
  feeder_.reset();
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

void AudioMixer::request(const std::string& path, bool urgent) {
  // Resolved here: the loader's thread has a root of its own.
  if (loading_.insert(path).second || urgent) {
    ResourceRootScope scope(resource_root_);
    loader_->request(path, resource_path(path), urgent);
  }
}

void AudioMixer::prefetch(const std::string& path) {
  if (open_ && chunks_.find(path) == chunks_.end()) request(path, false);
}

AudioMixer::Decoded* AudioMixer::sound(const std::string& path) {
  auto it = chunks_.find(path);
  if (it != chunks_.end()) return &it->second;
  // Only now: trimming first would count the sound just stopped for this play
  // among the silent ones, and could let go the very sound asked for.
  poll();
  it = chunks_.find(path);
  if (it != chunks_.end()) return &it->second;
  request(path, true);
  return nullptr;
}

void AudioMixer::poll() {
  if (!open_) return;
  for (SoundLoader::Done& done : loader_->take()) {
    loading_.erase(done.path);
    if (chunks_.count(done.path)) continue;  // the one kept plays on
    if (done.chunk) {
      ++decoded_;
      decoded_bytes_ += done.chunk->alen;
    } else {
      SDL_Log("Sound %s plays as silence: %s", done.path.c_str(), done.error.c_str());
    }
    Decoded& decoded = chunks_[done.path];
    decoded.chunk = std::move(done.chunk);
    decoded.used = ++plays_;
    for (const auto& player : players_) {
      if (player->waiting_for_ != done.path) continue;
      player->waiting_for_.clear();
      decoded.played = true;
      if (decoded.chunk) player->start(decoded.chunk.get(), player->waiting_loop_);
    }
  }
  keep_within_budget();
}

bool AudioMixer::waiting() const {
  return std::any_of(players_.begin(), players_.end(), [](const auto& player) { return player->waiting(); });
}

void AudioMixer::finish_loading() {
  if (!open_) return;
  loader_->wait_idle();
  poll();
}

bool AudioMixer::sounding(const Mix_Chunk* chunk) const {
  for (int channel = 0; channel < VOICES + AMBIENCE_PLAYERS; ++channel)
    if (Mix_Playing(channel) && Mix_GetChunk(channel) == chunk) return true;
  return false;
}

size_t AudioMixer::cue_bytes() const {
  size_t bytes = 0;
  for (const auto& [path, decoded] : chunks_)
    if (decoded.chunk && !is_long(decoded)) bytes += decoded.chunk->alen;
  return bytes;
}

bool AudioMixer::is_long(const Decoded& decoded) const {
  // Decoded ahead, a long one counts as short until its play, so it stays for it.
  return decoded.played && decoded.chunk->alen > decoded_budget_ / 4;
}

void AudioMixer::drop(std::map<std::string, Decoded, std::less<>>::iterator it) {
  decoded_bytes_ -= it->second.chunk->alen;
  chunks_.erase(it);
}

void AudioMixer::keep_within_budget() {
  // A long sound is decoded again the next time rather than held between uses:
  // a few of them would fill the budget that keeps the short cues at hand.
  for (auto it = chunks_.begin(); it != chunks_.end();) {
    if (it->second.chunk && is_long(it->second) && !sounding(it->second.chunk.get()))
      drop(it++);
    else
      ++it;
  }
  size_t cues = cue_bytes();
  while (cues > decoded_budget_) {
    auto oldest = chunks_.end();
    for (auto it = chunks_.begin(); it != chunks_.end(); ++it)
      if (it->second.chunk && !sounding(it->second.chunk.get()) &&
          (oldest == chunks_.end() || it->second.used < oldest->second.used))
        oldest = it;
    if (oldest == chunks_.end()) return;  // all of them sound now
    cues -= oldest->second.chunk->alen;
    drop(oldest);
  }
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
  if (loop && start_stream(path)) return;
  AudioMixer::Decoded* decoded = mixer_.sound(path);
  if (!decoded) {
    waiting_for_ = path;
    waiting_loop_ = loop;
    return;
  }
  decoded->used = ++mixer_.plays_;
  decoded->played = true;
  if (decoded->chunk) start(decoded->chunk.get(), loop);
}

namespace {
// The mixer's thread: a streaming channel's silence becomes the stream.
void mix_stream(int, void* out, int len, void* stream) {
  static_cast<SoundStream*>(stream)->read(static_cast<uint8_t*>(out), size_t(len));
}
}  // namespace

bool AudioPlayer::start_stream(const std::string& path) {
  if (!mixer_.feeder_ || !mixer_.silence_) return false;
  std::string error;
  std::unique_ptr<SoundStream> opened;
  {
    ResourceRootScope scope(mixer_.resource_root_);
    opened = SoundStream::open(resource_path(path), mixer_.rate_, mixer_.channels_, error);
  }
  if (!opened) return false;  // decoded whole instead
  stream_ = std::move(opened);
  mixer_.feeder_->add(stream_);
  mixer_.apply(*this);
  Mix_PlayChannel(channel_, mixer_.silence_.get(), -1);
  // After the play, which clears a channel's effects.
  Mix_RegisterEffect(channel_, mix_stream, nullptr, stream_.get());
  return true;
}

void AudioPlayer::start(Mix_Chunk* chunk, bool loop) {
  mixer_.apply(*this);
  Mix_PlayChannel(channel_, chunk, loop ? -1 : 0);
}

void AudioPlayer::stop() {
  waiting_for_.clear();
  if (mixer_.open_) Mix_HaltChannel(channel_);  // its effects go with it
  if (stream_) {
    mixer_.feeder_->remove(stream_.get());
    stream_.reset();
  }
}

bool AudioPlayer::is_playing() const {
  return mixer_.open_ && (waiting() || Mix_Playing(channel_) != 0);
}

void AudioPlayer::set_gain_db(double gain_db) {
  gain_db_ = gain_db;
  mixer_.apply(*this);
}

}  // namespace wf::ui
