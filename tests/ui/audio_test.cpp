#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "headless.h"
#include "platform/clock.h"
#include "platform/resource_root.h"
#include "toolkit/audio_mixer.h"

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
  for (int i = 0; i < 200 && mixer.voice(2).is_playing(); ++i) SDL_Delay(10);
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

}  // namespace
}  // namespace wf::ui
