#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "headless.h"
#include "platform/clock.h"
#include "platform/resource_root.h"
#include "toolkit/audio_mixer.h"
#include "toolkit/sound_loader.h"
#include "toolkit/sound_stream.h"

namespace wf::ui {
namespace {

using testing::write_tone;

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = testing::scratch_directory("audio");
    std::filesystem::create_directories(root_ + "/assets/audio");
    write_tone(root_ + "/assets/audio/long.wav", 3000);
    write_tone(root_ + "/assets/audio/short.wav", 30);
    std::FILE* junk = std::fopen((root_ + "/assets/audio/junk.ogg").c_str(), "wb");
    std::fputs("not a sound", junk);
    std::fclose(junk);
  }
  std::string root_;
};

TEST_F(AudioTest, BusVolumeAndMuteReachTheMixerChannels) {
  ResourceRootScope scope(root_);
  AudioMixer mixer;
  ASSERT_TRUE(mixer.has_device());
  for (std::string_view bus : AudioMixer::BUSES) EXPECT_TRUE(mixer.has_bus(bus)) << bus;
  // One voice on each bus, and the ambience players on theirs.
  for (int i = 0; i < 5; ++i)
    mixer.voice(i).play("assets/audio/long.wav", AudioMixer::BUSES[size_t(i)], 0.0, true);
  mixer.ambience(1).play("assets/audio/long.wav", AudioMixer::AMBIENCE_BUS, 0.0, true);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(mixer.channel_volume(i), 128);

  for (size_t b = 0; b < AudioMixer::BUSES.size(); ++b) {
    std::string_view bus = AudioMixer::BUSES[b];
    mixer.set_bus_volume(bus, 0.5);
    EXPECT_EQ(mixer.channel_volume(int(b)), 64) << bus;
    mixer.set_bus_muted(bus, true);
    EXPECT_EQ(mixer.channel_volume(int(b)), 0) << bus;
    EXPECT_TRUE(mixer.bus_muted(bus));
    mixer.set_bus_muted(bus, false);
    EXPECT_EQ(mixer.channel_volume(int(b)), 64) << bus;
  }
  // Only its own bus moves a channel.
  mixer.set_bus_volume("SFX_ui", 0.25);
  EXPECT_EQ(mixer.channel_volume(0), 32);
  EXPECT_EQ(mixer.channel_volume(1), 64);
  EXPECT_EQ(mixer.channel_volume(mixer.ambience(1).channel()), 64);

  // Hand-edited values are kept as given but clamped on the way to the mixer.
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double volume;
    int channel_volume;
  } cases[] = {{2.0, 128}, {-1.0, 0}, {inf, 128}, {-inf, 0}, {std::nan(""), 0}, {1.0, 128}};
  for (const Case& c : cases) {
    mixer.set_bus_volume("SFX_combat", c.volume);
    EXPECT_EQ(mixer.channel_volume(2), c.channel_volume) << c.volume;
  }
  mixer.set_bus_volume("SFX_combat", 2.0);
  EXPECT_EQ(mixer.bus_volume("SFX_combat"), 2.0);

  // Gain in dB on top of the bus: -6.02 dB halves.
  mixer.set_bus_volume("SFX_magic", 1.0);
  mixer.voice(3).set_gain_db(-6.0206);
  EXPECT_EQ(mixer.channel_volume(3), 64);
  mixer.voice(3).set_gain_db(6.0);
  EXPECT_EQ(mixer.channel_volume(3), 128);
}

TEST_F(AudioTest, PlayersLoopStopAndDecodeEachFileOnce) {
  ResourceRootScope scope(root_);
  ManualClock clock(1000);
  AudioMixer mixer(clock);
  ASSERT_TRUE(mixer.has_device());
  EXPECT_EQ(mixer.voice(0).start_usec(), -1);
  mixer.voice(0).play("assets/audio/long.wav", "SFX_ui", 0.0, true);
  clock.advance(500);
  mixer.voice(1).play("assets/audio/long.wav", "SFX_journey");
  mixer.ambience(0).play("assets/audio/long.wav", AudioMixer::AMBIENCE_BUS, -3.0, true);
  mixer.finish_loading();
  EXPECT_EQ(mixer.decoded(), 1u);
  EXPECT_EQ(mixer.voice(0).start_usec(), 1000);
  EXPECT_EQ(mixer.voice(1).start_usec(), 1500);
  EXPECT_TRUE(mixer.voice(0).is_playing());
  EXPECT_TRUE(mixer.ambience(0).is_playing());
  EXPECT_EQ(mixer.voice(1).bus(), "SFX_journey");
  mixer.voice(0).stop();
  EXPECT_FALSE(mixer.voice(0).is_playing());
  EXPECT_TRUE(mixer.voice(1).is_playing());

  // A one-shot ends by itself.
  mixer.voice(2).play("assets/audio/short.wav", "SFX_ui");
  for (int i = 0; i < 200 && mixer.voice(2).is_playing(); ++i) {
    SDL_Delay(10);
    mixer.poll();
  }
  EXPECT_FALSE(mixer.voice(2).is_playing());
  EXPECT_EQ(mixer.decoded(), 2u);
}

TEST_F(AudioTest, UnreadableSoundsAreSilentWithOneLogLineEach) {
  ResourceRootScope scope(root_);
  AudioMixer mixer;
  testing::LogCapture log;
  for (int i = 0; i < 3; ++i) {
    mixer.voice(i).play("assets/audio/missing.ogg", "SFX_ui");
    mixer.voice(i + 3).play("assets/audio/junk.ogg", "SFX_ui");
  }
  mixer.finish_loading();
  for (int i = 0; i < 3; ++i) {
    mixer.voice(i).play("assets/audio/missing.ogg", "SFX_ui");
    mixer.voice(i + 3).play("assets/audio/junk.ogg", "SFX_ui");
  }
  EXPECT_FALSE(mixer.voice(0).is_playing());
  EXPECT_FALSE(mixer.voice(3).is_playing());
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_NE(log.lines[0].find("missing.ogg"), std::string::npos);
  EXPECT_NE(log.lines[1].find("junk.ogg"), std::string::npos);
  EXPECT_EQ(mixer.decoded(), 0u);
}

TEST_F(AudioTest, WithoutADeviceTheGameIsSilentAfterOneLogLine) {
  ResourceRootScope scope(root_);
  const char* driver = SDL_getenv("SDL_AUDIODRIVER");
  std::string saved = driver ? driver : "";
  SDL_setenv("SDL_AUDIODRIVER", "wayfarer_no_such_driver", 1);
  {
    testing::LogCapture log;
    AudioMixer mixer;
    EXPECT_FALSE(mixer.has_device());
    mixer.set_bus_volume("SFX_ui", 0.5);
    mixer.voice(0).play("assets/audio/long.wav", "SFX_ui", 0.0, true);
    EXPECT_FALSE(mixer.voice(0).is_playing());
    mixer.voice(0).stop();
    EXPECT_EQ(mixer.bus_volume("SFX_ui"), 0.5);
    EXPECT_EQ(log.lines.size(), 1u);
  }
  SDL_setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
}

TEST_F(AudioTest, APlayerWaitsForItsSoundAndDecodedSoundsStayWithinTheBudget) {
  ResourceRootScope scope(root_);
  AudioMixer mixer(SteadyClock::instance(), 64 * 1024);  // the long tone alone is over it
  mixer.voice(0).play("assets/audio/long.wav", "SFX_ui", 0.0, true);
  EXPECT_TRUE(mixer.voice(0).waiting());
  EXPECT_TRUE(mixer.voice(0).is_playing());
  // Stopped before its sound came, a player stays silent when it comes.
  mixer.voice(1).play("assets/audio/short.wav", "SFX_ui");
  mixer.voice(1).stop();
  mixer.finish_loading();
  EXPECT_FALSE(mixer.voice(0).waiting());
  EXPECT_TRUE(mixer.voice(0).is_playing());
  EXPECT_FALSE(mixer.voice(1).is_playing());
  EXPECT_EQ(mixer.decoded(), 2u);

  // What sounds is held beyond the budget and pushes no silent short tone out;
  // once silent, the long one goes at once, and comes back when played again.
  EXPECT_GT(mixer.decoded_bytes(), 64u * 1024);
  mixer.voice(1).play("assets/audio/short.wav", "SFX_ui");
  EXPECT_FALSE(mixer.voice(1).waiting());
  EXPECT_EQ(mixer.decoded(), 2u);
  mixer.voice(0).stop();
  mixer.poll();
  EXPECT_LT(mixer.decoded_bytes(), 64u * 1024);
  mixer.voice(0).play("assets/audio/long.wav", "SFX_ui", 0.0, true);
  EXPECT_TRUE(mixer.voice(0).waiting());
  mixer.finish_loading();
  EXPECT_EQ(mixer.decoded(), 3u);
  EXPECT_TRUE(mixer.voice(0).is_playing());
}

TEST_F(AudioTest, ShortSoundsStayWithinTheBudgetAndAnEvictedOnePlaysAgainWhole) {
  ResourceRootScope scope(root_);
  // Tones of 60 ms: six fit in the budget, and each is under the quarter of it
  // that makes a sound long.
  constexpr size_t BUDGET = 64 * 1024;
  for (int i = 0; i < 7; ++i) write_tone(root_ + "/assets/audio/cue_" + std::to_string(i) + ".wav", 60);
  auto cue = [](int i) { return "assets/audio/cue_" + std::to_string(i) + ".wav"; };
  AudioMixer mixer(SteadyClock::instance(), BUDGET);
  AudioPlayer& voice = mixer.voice(0);
  // Looping, so that exactly the one last played sounds.
  auto play = [&](int i) {
    voice.play(cue(i), "SFX_ui", 0.0, true);
    const bool waited = voice.waiting();
    mixer.finish_loading();
    EXPECT_LE(mixer.cue_bytes(), BUDGET) << cue(i);
    EXPECT_EQ(mixer.cue_bytes(), mixer.decoded_bytes());
    return waited;
  };
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(play(i)) << cue(i);
  const Mix_Chunk* first = Mix_GetChunk(voice.channel());
  ASSERT_NE(first, nullptr);
  const uint32_t tone_bytes = first->alen;
  EXPECT_GT(size_t(tone_bytes) * 7, BUDGET);
  EXPECT_LE(size_t(tone_bytes) * 6, BUDGET);
  EXPECT_EQ(mixer.decoded_bytes(), size_t(tone_bytes) * 6);

  // Played again, the first is the newest: the seventh pushes out the second.
  EXPECT_FALSE(play(0));
  EXPECT_TRUE(play(6));
  EXPECT_FALSE(play(0));
  EXPECT_TRUE(play(1));
  ASSERT_TRUE(voice.is_playing());
  const Mix_Chunk* again = Mix_GetChunk(voice.channel());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->alen, tone_bytes);
  EXPECT_EQ(mixer.decoded(), 8u);

  // What sounds stays, even past the budget: seven voices at once.
  for (int i = 0; i < 7; ++i) mixer.voice(i).play(cue(i), "SFX_ui", 0.0, true);
  mixer.finish_loading();
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(mixer.voice(i).is_playing()) << i;
  EXPECT_EQ(mixer.cue_bytes(), size_t(tone_bytes) * 7);
  for (int i = 0; i < 7; ++i) mixer.voice(i).stop();
  mixer.poll();
  EXPECT_LE(mixer.cue_bytes(), BUDGET);
}

TEST_F(AudioTest, ALongSoundDecodedAheadWaitsForItsPlayAndGoesOnceItIsSilent) {
  ResourceRootScope scope(root_);
  AudioMixer mixer(SteadyClock::instance(), 1024 * 1024);  // the long tone is over a quarter of it
  mixer.prefetch("assets/audio/long.wav");
  mixer.finish_loading();
  mixer.poll();
  const size_t held = mixer.decoded_bytes();
  EXPECT_GT(held, 128u * 1024);
  mixer.ambience(0).play("assets/audio/long.wav", AudioMixer::AMBIENCE_BUS, 0.0, true);
  EXPECT_FALSE(mixer.ambience(0).waiting());
  mixer.poll();
  EXPECT_EQ(mixer.decoded_bytes(), held);
  EXPECT_EQ(mixer.cue_bytes(), 0u);
  mixer.ambience(0).stop();
  mixer.poll();
  EXPECT_EQ(mixer.decoded_bytes(), 0u);
  EXPECT_EQ(mixer.decoded(), 1u);
}

// A shipped loop: the tests make no Ogg Vorbis of their own.
std::string shipped_loop() {
  const char* source = std::getenv("WF_SOURCE_DIR");
  return std::string(source ? source : ".") + "/assets/audio/ambience/cave.ogg";
}

TEST_F(AudioTest, AStreamedLoopReadsAsTheWholeDecodedSoundAndStartsAgainAtItsEnd) {
  AudioMixer mixer;  // the device, for the decoder's format
  ASSERT_TRUE(mixer.has_device());
  SoundLoader::Chunk whole(Mix_LoadWAV(shipped_loop().c_str()));
  ASSERT_NE(whole, nullptr) << Mix_GetError();
  int rate = 0, channels = 0;
  Uint16 format = 0;
  ASSERT_EQ(Mix_QuerySpec(&rate, &format, &channels), 1);
  std::string error;
  std::unique_ptr<SoundStream> stream = SoundStream::open(shipped_loop(), rate, channels, error);
  ASSERT_NE(stream, nullptr) << error;

  // Read in the mixer's pieces, filled as the feeder would, past one turn of the loop.
  const size_t turn = whole->alen;
  std::vector<uint8_t> heard(turn + 8192);
  for (size_t at = 0; at < heard.size(); at += 4096) {
    stream->fill();
    stream->read(heard.data() + at, std::min<size_t>(4096, heard.size() - at));
  }
  auto sample = [](const uint8_t* bytes, size_t i) {
    int16_t value;
    std::memcpy(&value, bytes + 2 * i, 2);
    return int(value);
  };
  // Another decoder of the same file: the samples agree within a step or two.
  int worst = 0;
  for (size_t i = 0; i < turn / 2; ++i)
    worst = std::max(worst, std::abs(sample(heard.data(), i) - sample(whole->abuf, i)));
  EXPECT_LE(worst, 2);
  int loud = 0;
  for (size_t i = 0; i < turn / 2; ++i) loud = std::max(loud, std::abs(sample(whole->abuf, i)));
  EXPECT_GT(loud, 1000);
  // And from the start again.
  EXPECT_TRUE(std::equal(heard.begin() + std::ptrdiff_t(turn), heard.end(), heard.begin()));

  // Where the feeder has fallen behind, silence.
  std::vector<uint8_t> behind(2 * SoundStream::RING_BYTES, 1);
  stream->read(behind.data(), behind.size());
  EXPECT_TRUE(std::all_of(behind.begin() + std::ptrdiff_t(SoundStream::RING_BYTES), behind.end(),
                          [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(stream->ready(), 0u);
  // What is not Ogg Vorbis, or not at the device's rate, is decoded whole instead.
  EXPECT_EQ(SoundStream::open(root_ + "/assets/audio/long.wav", rate, channels, error), nullptr);
  EXPECT_EQ(SoundStream::open(shipped_loop(), rate / 2, channels, error), nullptr);
}

TEST_F(AudioTest, AnAmbienceLoopPlaysStreamedHoldingNoDecodedSound) {
  AudioMixer mixer;
  ASSERT_TRUE(mixer.has_device());
  static std::atomic<int> loudest{0};
  loudest = 0;
  Mix_SetPostMix(
      [](void*, Uint8* stream, int len) {
        for (int i = 0; i + 1 < len; i += 2) {
          int16_t value;
          std::memcpy(&value, stream + i, 2);
          if (std::abs(int(value)) > loudest) loudest = std::abs(int(value));
        }
      },
      nullptr);
  AudioPlayer& loop = mixer.ambience(0);
  loop.play(shipped_loop(), AudioMixer::AMBIENCE_BUS, 0.0, true);
  EXPECT_TRUE(loop.streaming());
  EXPECT_TRUE(loop.is_playing());
  EXPECT_FALSE(loop.waiting());
  for (int i = 0; i < 100 && loudest < 1000; ++i) SDL_Delay(10);
  EXPECT_GT(loudest.load(), 1000);
  mixer.poll();
  EXPECT_EQ(mixer.decoded_bytes(), 0u);
  EXPECT_EQ(mixer.decoded(), 0u);
  // Muted, it is silent; stopped, it is gone.
  mixer.set_bus_muted(AudioMixer::AMBIENCE_BUS, true);
  SDL_Delay(100);
  loudest = 0;
  SDL_Delay(100);
  EXPECT_EQ(loudest.load(), 0);
  loop.stop();
  EXPECT_FALSE(loop.streaming());
  EXPECT_FALSE(loop.is_playing());
  Mix_SetPostMix(nullptr, nullptr);
}

// The loader's thread, with a decoder that holds the first file until told.
struct GatedDecoder {
  std::mutex mutex;
  std::condition_variable opened;
  bool open = false;
  bool entered = false;
  std::vector<std::string> files;
  std::thread::id thread;

  SoundLoader::Decode decode() {
    return [this](const std::string& file, std::string& error) {
      std::unique_lock lock(mutex);
      entered = true;
      opened.wait(lock, [this] { return open; });
      files.push_back(file);
      thread = std::this_thread::get_id();
      error = "no sound in " + file;
      return SoundLoader::Chunk();
    };
  }
  void release() {
    {
      std::lock_guard lock(mutex);
      open = true;
    }
    opened.notify_all();
  }
  // Waits until the loader's thread holds a file in the decoder.
  void until_entered() {
    for (int i = 0; i < 1000; ++i) {
      {
        std::lock_guard lock(mutex);
        if (entered) return;
      }
      SDL_Delay(2);
    }
  }
};

TEST(SoundLoader, DecodesOnItsOwnThreadUrgentFirstAndEachPathOnce) {
  GatedDecoder gate;
  SoundLoader loader(gate.decode());
  EXPECT_EQ(loader.outstanding(), 0u);
  loader.request("a", "/a", false);
  gate.until_entered();  // "a" is being decoded
  loader.request("b", "/b", false);
  loader.request("c", "/c", false);
  loader.request("c", "/c", true);  // someone waits for it: it goes first
  loader.request("d", "/d", true);  // and the next one waited for, after it
  loader.request("b", "/b", false);
  loader.request("a", "/a", true);  // under way already
  EXPECT_EQ(loader.outstanding(), 4u);
  EXPECT_TRUE(loader.take().empty());  // nothing done while the decoder holds the first
  gate.release();
  loader.wait_idle();
  EXPECT_EQ(gate.files, (std::vector<std::string>{"/a", "/c", "/d", "/b"}));
  EXPECT_NE(gate.thread, std::this_thread::get_id());
  std::vector<SoundLoader::Done> done = loader.take();
  ASSERT_EQ(done.size(), 4u);
  EXPECT_EQ(done[1].path, "c");
  EXPECT_EQ(done[1].chunk, nullptr);
  EXPECT_EQ(done[1].error, "no sound in /c");
  EXPECT_EQ(loader.outstanding(), 0u);
  EXPECT_TRUE(loader.take().empty());  // handed over once
}

TEST(SoundLoader, GoesWithoutDecodingWhatIsStillQueued) {
  GatedDecoder gate;
  std::thread release;
  {
    SoundLoader loader(gate.decode());
    loader.request("a", "/a", false);
    loader.request("b", "/b", false);
    gate.until_entered();
    release = std::thread([&] {
      SDL_Delay(20);
      gate.release();
    });
  }  // waits for "a", drops "b"
  release.join();
  EXPECT_EQ(gate.files, std::vector<std::string>{"/a"});
}

}  // namespace
}  // namespace wf::ui
