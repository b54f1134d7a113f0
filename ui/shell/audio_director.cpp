/*
 * Plays catalog cues on the mixer's voices, times the delayed ones with tweens and hands the
 * looping sound to AmbiencePlayer. start must come first, as it makes the mixer and the ambience.
 * exhibit plays an event's cues through play_cue and play, now or from a tween; process steps
 * those tweens and the ambience fades. Volume and mute live in the settings, whose changed signal
 * brings them to the buses.
 */
#include "shell/audio_director.h"

#include <algorithm>
#include <cmath>

#include "platform/check.h"
#include "platform/record.h"
#include "platform/resource_root.h"
#include "presentation/settings_store.h"
#include "toolkit/audio_mixer.h"
#include "toolkit/presentation_clock.h"

namespace wf {
namespace {

// Cues that bursts of one fact repeat most (gains, reveals, coins).
bool slow_spaced(Id id) {
  static const std::array<Id, 5> SLOW{Id("magic.restore"), Id("ui.talent_reveal"), Id("ui.talent_combine"),
                                      Id("ui.coins"), Id("ui.item_pickup")};
  return std::find(SLOW.begin(), SLOW.end(), id) != SLOW.end();
}

// Anything but a non-empty string becomes the empty id, which callers read as "none given".
Id id_of(const Value& value) {
  return value.is_string() && !value.as_string().empty() ? value.as_id() : Id();
}

// A missing or non-finite number becomes 0, so a cue without a gain plays at 0 dB and one without
// a delay plays at once.
double real_of(const Value& value) {
  return value.is_number() && std::isfinite(value.as_real()) ? value.as_real() : 0.0;
}

// The group "ui" gives "SFX_ui", the name stop_all compares with.
std::string bus_of(Id group) {
  return "SFX_" + group.str();
}

}  // namespace

// clock_ is taken from setup_, not from the parameter, which has been moved from by then.
AudioDirector::AudioDirector(SettingsStore& settings, ui::PresentationClock& presentation, Setup setup)
    : Node("Audio"),
      settings_(settings),
      presentation_(presentation),
      setup_(std::move(setup)),
      clock_(setup_.clock ? *setup_.clock : SteadyClock::instance()) {
  // Holds the time each voice last started, despite its name, so a smaller value means an older
  // sound.
  ages_ms_.fill(NEVER_PLAYED_MS);
}

AudioDirector::~AudioDirector() {
  // The link is made in start, so there is none to drop before that.
  if (started_) settings_.changed.disconnect(settings_link_);
  // The sequences' tweens go with the runner; the clock must not keep them.
  for (auto& [channel, sequence] : sequences_)
    if (sequence) sequence->kill();
}

void AudioDirector::on_enter() {
  if (!started_) start();
}

void AudioDirector::start() {
  started_ = true;
  generator_.seed(setup_.seed ? *setup_.seed : SteadyClock::instance().now_usec());
  // Declared outside the condition so that, when made, the scope lasts to the end of start and
  // spans the catalog's load and check.
  std::optional<ResourceRootScope> scope;
  if (!setup_.resource_root.empty()) scope.emplace(setup_.resource_root);
  problems_ = catalog_.load(setup_.catalog_path);
  // A catalog that did not load at all is one problem, not one per sound.
  if (!catalog_.empty() || problems_.empty())
    for (std::string& problem : catalog_.check_program_cues()) problems_.push_back(std::move(problem));
  // Made before the ambience, which keeps a reference to it.
  mixer_ = std::make_unique<ui::AudioMixer>(clock_);
  ambience_ = std::make_unique<AmbiencePlayer>(*mixer_, tweens_);
  settings_link_ = settings_.changed.connect([this](const std::string& key) {
    if (key == "volume" || key == "muted") apply_buses();
  });
  apply_buses();
}

// The setting limited to 0 to 1. The finite test is needed because std::clamp would pass a NaN
// through.
double AudioDirector::bus_volume() const {
  const double volume = settings_.volume;
  return std::isfinite(volume) ? std::clamp(volume, 0.0, 1.0) : SettingsStore::DEFAULT_VOLUME;
}

void AudioDirector::apply_buses() {
  for (std::string_view group : AudioCatalog::GROUPS) {
    const std::string bus = "SFX_" + std::string(group);
    WF_CHECK(mixer_->has_bus(bus), "Missing sound bus: %s", bus);
    mixer_->set_bus_volume(bus, bus_volume());
    mixer_->set_bus_muted(bus, settings_.muted);
  }
}

// Only writes the setting; the buses follow through the changed signal connected in start.
void AudioDirector::set_volume(double value) {
  settings_.set_volume(value);
}
void AudioDirector::set_muted(bool value) {
  settings_.set_muted(value);
}
double AudioDirector::volume() const {
  return settings_.volume;
}
bool AudioDirector::muted() const {
  return settings_.muted;
}

// The cue is checked before the mute, so a bad one is reported even in silence. Calls dropped for
// mute or spacing return before any time is recorded, so they do not delay the next sound.
void AudioDirector::play(Id id, Id role, double gain_db) {
  WF_CHECK(started_, "The audio director plays only once it has started: %s", id.str());
  const std::string problem = catalog_.one_shot_problem(id, role);
  WF_CHECK(problem.empty(), "%s", problem);
  if (settings_.muted || bus_volume() <= 0) return;
  const int64_t now = clock_.now_usec() / 1000;
  // Spacing is kept per cue id, whatever the role.
  auto last = last_play_ms_.find(id);
  const int64_t previous = last == last_play_ms_.end() ? NEVER_PLAYED_MS : last->second;
  if (now - previous < (slow_spaced(id) ? SLOW_SPACING_MS : SPACING_MS)) return;

  const AudioCatalog::Cue& cue = *catalog_.find(id);
  const AudioCatalog::Variant& variant = pick(cue, role);
  const int voice = free_voice();
  ui::AudioPlayer& player = mixer_->voice(voice);
  // free_voice may hand back a voice that is still sounding.
  player.stop();
  player.play(variant.path, bus_of(cue.group), gain_db);
  ages_ms_[size_t(voice)] = now;
  last_play_ms_[id] = now;
  // The same key that pick looks up: "ui.coins" without a role gives "ui.coins/".
  last_variant_[id.str() + "/" + role.str()] = variant.path;
  // Emitted after the times are stored, so a listener that plays the same cue again meets the
  // spacing.
  played.emit(id, variant.path, variant.role);
}

// Chooses at random among the variants of the role, or among all of them when the role is empty.
// At least one must fit, since the list is indexed at the end.
const AudioCatalog::Variant& AudioDirector::pick(const AudioCatalog::Cue& cue, Id role) {
  std::vector<const AudioCatalog::Variant*> eligible;
  for (const AudioCatalog::Variant& variant : cue.variants)
    if (role.empty() || variant.role == role) eligible.push_back(&variant);
  // A single variant skips the filter, which would otherwise remove it and leave nothing to choose
  // from.
  if (eligible.size() > 1) {
    // Never the same recording twice in a row for one role.
    auto last = last_variant_.find(cue.id.str() + "/" + role.str());
    if (last != last_variant_.end())
      std::erase_if(eligible, [&](const AudioCatalog::Variant* v) { return v->path == last->second; });
  }
  return *eligible[generator_.random_index(eligible.size())];
}

// The first idle voice, else the one that started longest ago; on equal times the lower index
// wins.
int AudioDirector::free_voice() const {
  int oldest = 0;
  for (int i = 0; i < VOICES; ++i) {
    if (!mixer_->voice(i).is_playing()) return i;
    if (ages_ms_[size_t(i)] < ages_ms_[size_t(oldest)]) oldest = i;
  }
  return oldest;
}

void AudioDirector::play_cue(const Value& cue) {
  play(id_of(entry_or_null(cue, "cue")), id_of(entry_or_null(cue, "role")),
       real_of(entry_or_null(cue, "gain_db")));
}

void AudioDirector::prefetch_cue(const Value& record) {
  const Id id = id_of(entry_or_null(record, "cue"));
  const Id role = id_of(entry_or_null(record, "role"));
  // A cue that cannot play is reported when its turn comes.
  if (!catalog_.one_shot_problem(id, role).empty()) return;
  // Uses the same role filter as pick, so each take it could choose is fetched. The find is
  // dereferenced only after the check above.
  for (const AudioCatalog::Variant& variant : catalog_.find(id)->variants)
    if (role.empty() || variant.role == role) mixer_->prefetch(variant.path);
}

// Cues without a delay play here in their listed order; the others become one tween, kept under
// the channel so that it can be cancelled.
void AudioDirector::exhibit(const Value& event) {
  const Value& sounds = entry_or_null(event, "sounds");
  if (!sounds.is_array()) return;
  // An event without a sounds array has already returned and leaves its channel alone, while an
  // empty array still cancels what is pending.
  Id channel = id_of(entry_or_null(event, "sound_channel"));
  // A newer event on a channel replaces what the older one has still to play.
  if (!channel.empty()) cancel_sequence(channel);
  std::vector<std::pair<double, const Value*>> delayed;
  for (const Value& cue : sounds.as_array()) {
    const double delay = real_of(entry_or_null(cue, "delay"));
    if (delay > 0) {
      delayed.emplace_back(delay, &cue);
    } else {
      play_cue(cue);
    }
  }
  if (delayed.empty()) return;
  for (const auto& [delay, cue] : delayed) prefetch_cue(*cue);
  // A sequence without a channel gets a name of its own, so it replaces no other and stop_all can
  // still find it.
  if (channel.empty()) channel = Id("effect_" + std::to_string(++sequence_counter_));
  // The waits below are differences between neighbours, so the delays must ascend; equal delays
  // keep their listed order.
  std::stable_sort(delayed.begin(), delayed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  ui::Tween& sequence = tweens_.create();
  double at = 0;
  for (const auto& [delay, cue] : delayed) {
    // Delays of 0.2, 0.5 and 0.5 give waits of 0.2, 0.3 and 0.
    sequence.wait(delay - at);
    // Copies the record, because the pointer leads into the event, which may be gone when the
    // tween gets here.
    sequence.callback([this, record = *cue] { play_cue(record); });
    at = delay;
  }
  // Runs after the last cue and removes the finished sequence from the map.
  sequence.callback([this, channel] { sequences_.erase(channel); });
  presentation_.track(sequence);
  sequences_[channel] = sequence.ref();
}

void AudioDirector::cancel_sequence(Id channel) {
  auto it = sequences_.find(channel);
  if (it == sequences_.end()) return;
  // The tween may already be gone, so the reference is tested, but the entry is erased either way.
  if (it->second) it->second->kill();
  sequences_.erase(it);
}

// A cue without an id fades to silence. Otherwise the first variant is the loop; unlike in play,
// nothing is picked at random.
void AudioDirector::set_ambience(const Value& cue) {
  const Id id = id_of(entry_or_null(cue, "cue"));
  if (id.empty()) {
    ambience_->switch_to(Id());
    return;
  }
  const std::string problem = catalog_.ambience_problem(id);
  WF_CHECK(problem.empty(), "%s", problem);
  ambience_->switch_to(id, catalog_.find(id)->variants.front().path, real_of(entry_or_null(cue, "gain_db")));
}

// Drops all pending sequences, interface cues in them included, but lets interface sounds already
// playing finish. The ambience fades out rather than being cut.
void AudioDirector::stop_all(bool keep_ambience) {
  if (!keep_ambience) ambience_->switch_to(Id());
  for (auto& [channel, sequence] : sequences_)
    if (sequence) sequence->kill();
  sequences_.clear();
  for (int i = 0; i < VOICES; ++i)
    if (mixer_->voice(i).bus() != "SFX_ui") mixer_->voice(i).stop();
}

void AudioDirector::prefetch_interface_sounds() {
  prefetched_ = true;
  for (const AudioCatalog::Cue& cue : catalog_.cues())
    if (cue.group == Id("ui"))
      for (const AudioCatalog::Variant& variant : cue.variants) mixer_->prefetch(variant.path);
}

// frames_ is tested before it is raised, so the first call sees 0 and the second starts the
// prefetch.
void AudioDirector::process(double delta) {
  // The first frame shows before any sound is decoded; the interface's own,
  // which any press may play, follow in the background.
  if (!prefetched_ && frames_++ > 0) prefetch_interface_sounds();
  mixer_->poll();
  tweens_.step(delta);
}

// Stays true until the prefetch has begun, so that process gets its second call even when nothing
// is playing.
bool AudioDirector::wants_frames() const {
  return !prefetched_ || tweens_.running() || mixer_->waiting();
}

}  // namespace wf
