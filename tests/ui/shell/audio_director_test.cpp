/*
 * Plays cues, timed events and ambience loops through the AudioDirector of a running shell and
 * checks which files start, on which mixer voice and at which level. The fixture listens to the
 * director's played signal and keeps a list that take() hands over and empties, so each check sees
 * only what sounded since the last one. Time is simulated: later() moves the window clock alone,
 * for spacing between cues, while pass() runs frames, which carry delayed cues and fades forward.
 * What the list does not tell, such as decoding, voice reuse and bus state, is read from the mixer
 * directly.
 */
#include "shell/audio_director.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "platform/check.h"
#include "presentation/sound_cue.h"
#include "shell_rig.h"
#include "toolkit/audio_mixer.h"

namespace wf {
namespace {

using shell_testing::ShellRig;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

struct Director : ::testing::Test {
  ShellRig rig{"shell_audio"};
  // Initialised through start(), which uses rig, so rig has to stay declared above it. The
  // connection made there captures this before played is constructed, so no cue may sound until
  // the fixture is complete.
  ScreenNavigator& nav = start();
  std::vector<std::string> played;  // "cue path"

  ScreenNavigator& start() {
    ScreenNavigator& started = rig.start(false);
    started.audio().played.connect([this](Id id, const std::string& path, Id) {
      // Keeps only the file name. A path without a slash is kept whole, because rfind then gives
      // npos and npos + 1 wraps to 0.
      played.push_back(id.str() + " " + path.substr(path.rfind('/') + 1));
    });
    return started;
  }
  AudioDirector& audio() { return nav.audio(); }
  // Rounded to whole microseconds, since truncation could lose one when the product falls just
  // below a whole number.
  void later(double seconds) { rig.window.clock.advance(int64_t(std::llround(seconds * 1e6))); }
  // Frames of a tenth of a second each.
  void pass(double seconds) {
    // Time is rounded to whole tenths: pass(1.2) runs 12 frames and pass(0.25) runs 3. Anything
    // under 0.05 runs none, so shorter steps need later().
    for (int i = 0; i < int(std::lround(seconds * 10)); ++i) rig.wait(0.1);
  }
  std::vector<std::string> take() { return std::exchange(played, {}); }
  // Without a channel the key is left out altogether, and the director then files the sounds under
  // a name of its own, such as effect_1.
  static Value event(Array sounds, const char* channel = nullptr) {
    Dict made{{"kind", "sound"}, {"sounds", std::move(sounds)}};
    if (channel) made.set("sound_channel", channel);
    return made;
  }
  static Value cue(const char* id, double delay = 0.0) { return SoundCue::make(Id(id), delay); }
};

TEST_F(Director, TheCatalogLoadsWholeAndReportsTheProgramsMissingSounds) {
  EXPECT_EQ(audio().catalog().cues().size(), 8u);
  // The fixture catalog holds only a few of the program's own sounds.
  ASSERT_THAT(audio().problems(), Not(IsEmpty()));
  EXPECT_EQ(audio().problems().front(), "The program's own sound: Unknown sound cue: ui.item_pickup");
  // Nothing is decoded before the first frame; the interface's sounds follow it
  // in the background, the others wait until they are first played.
  EXPECT_EQ(audio().mixer().decoded(), 0u);
  rig.frame(2);
  // Decoding goes on in the background, so the count is read only after the pending loads are
  // done.
  audio().mixer().finish_loading();
  EXPECT_EQ(audio().mixer().decoded(), 2u);
  audio().play(Id("magic.restore"));
  EXPECT_TRUE(audio().mixer().voice(0).is_playing());  // waiting for its sound counts
  audio().mixer().finish_loading();
  EXPECT_EQ(audio().mixer().decoded(), 3u);
  EXPECT_FALSE(audio().mixer().voice(0).waiting());
  EXPECT_TRUE(audio().mixer().voice(0).is_playing());
  // Four refusals: an unknown cue, an ambience loop played as a single sound, a role the cue does
  // not have, and a single sound given as ambience.
  EXPECT_THROW(audio().play(Id("ui.none")), CheckFailure);
  EXPECT_THROW(audio().play(Id("ambience.wind")), CheckFailure);
  EXPECT_THROW(audio().play(Id("combat.knock"), Id("glass")), CheckFailure);
  EXPECT_THROW(audio().set_ambience(Dict{{"cue", "ui.confirm"}}), CheckFailure);
}

TEST_F(Director, SpacingKeepsBurstsOfOneCueFromStacking) {
  // The clock stands still through all five calls, so only the first one sounds.
  for (int i = 0; i < 5; ++i) audio().play(Id("combat.hurt"));
  audio().play(Id("magic.restore"));  // spacing is per cue
  later(0.07);
  audio().play(Id("combat.hurt"));
  EXPECT_THAT(take(),
              ElementsAre("combat.hurt hurt.wav", "magic.restore restore.wav", "combat.hurt hurt.wav"));
  // The slow cues wait 220 ms.
  audio().play(Id("ui.coins"));
  // The second call comes 200 ms after the first and is dropped. The third comes at 220 ms and
  // plays, which shows that the limit itself is enough and that a dropped call does not start the
  // wait again.
  later(0.2);
  audio().play(Id("ui.coins"));
  later(0.02);
  audio().play(Id("ui.coins"));
  EXPECT_EQ(take().size(), 2u);
}

TEST_F(Director, VariantsNeverRepeatInARowForOneRole) {
  std::set<std::string> seen;
  std::string previous;
  for (int i = 0; i < 30; ++i) {
    // Steps past the cue's spacing; otherwise the play would be dropped and the size check below
    // would fail.
    later(0.1);
    audio().play(Id("combat.blade_hit"));
    ASSERT_EQ(played.size(), 1u);
    EXPECT_NE(played.back(), previous);
    previous = played.back();
    seen.insert(take().back());
  }
  EXPECT_EQ(seen.size(), 3u);
  // A role picks its own subset; with two the turns alternate, with one it repeats.
  for (int i = 0; i < 4; ++i) {
    // Metal lands on the even entries and wood on the odd ones, so knocks[i - 2] is the previous
    // metal knock. The last variant has to be remembered per role: a memory shared by both would
    // hold the wood file in between and let the same metal file come twice.
    later(0.1);
    audio().play(Id("combat.knock"), Id("metal"));
    later(0.1);
    audio().play(Id("combat.knock"), Id("wood"));
  }
  std::vector<std::string> knocks = take();
  for (size_t i = 0; i < knocks.size(); i += 2) {
    EXPECT_THAT(knocks[i], ::testing::StartsWith("combat.knock knock_metal_"));
    EXPECT_EQ(knocks[i + 1], "combat.knock knock_wood.wav");
    if (i >= 2) {
      EXPECT_NE(knocks[i], knocks[i - 2]);
    }
  }
}

TEST_F(Director, WithEveryVoiceSoundingTheOldestIsCut) {
  ui::AudioMixer& mixer = audio().mixer();
  for (int i = 0; i < AudioDirector::VOICES; ++i) {
    // The gap gets each play past the spacing and gives every voice its own start time, so there
    // is exactly one oldest.
    later(0.1);
    audio().play(Id("combat.hurt"));
  }
  // A voice that had already finished could take the next cue without cutting anything, and the
  // rest of the test would prove nothing.
  for (int i = 0; i < AudioDirector::VOICES; ++i) ASSERT_TRUE(mixer.voice(i).is_playing()) << i;
  const int64_t second_start = mixer.voice(1).start_usec();
  later(0.1);
  audio().play(Id("ui.confirm"));
  EXPECT_EQ(mixer.voice(0).start_usec(), rig.window.clock.now_usec());
  EXPECT_EQ(mixer.voice(0).bus(), "SFX_ui");
  EXPECT_EQ(mixer.voice(1).start_usec(), second_start);
  // Now the second is the oldest.
  later(0.1);
  // Voice 0 was restarted a moment ago and is now the newest, so age is counted from the latest
  // start.
  audio().play(Id("magic.restore"));
  EXPECT_EQ(mixer.voice(1).bus(), "SFX_magic");
}

TEST_F(Director, DelayedCuesPlayInOrderOnThePresentationClock) {
  // Listed out of order on purpose: the delays 0, 0.5 and 0.2 must sound as hurt, coins, blade.
  // The sequence exists until its last cue has played.
  audio().exhibit(event({cue("combat.hurt"), cue("combat.blade_hit", 0.5), cue("ui.coins", 0.2)}));
  EXPECT_THAT(take(), ElementsAre("combat.hurt hurt.wav"));
  EXPECT_TRUE(audio().has_sequence(Id("effect_1")));
  pass(0.2);
  EXPECT_THAT(take(), ElementsAre("ui.coins coins.wav"));
  pass(0.3);
  EXPECT_EQ(take().size(), 1u);
  EXPECT_FALSE(audio().has_sequence(Id("effect_1")));

  // While a replay is paused they wait; at twice the speed they come twice as fast.
  nav.presentation_clock().configure(1.0, true);
  audio().exhibit(event({cue("magic.restore", 0.4)}));
  EXPECT_TRUE(audio().has_sequence(Id("effect_2")));
  pass(1.0);
  EXPECT_THAT(take(), IsEmpty());
  nav.presentation_clock().configure(2.0, false);
  // At double speed each 0.1 s frame counts for 0.2 s, so the 0.4 s delay is reached on the second
  // frame and not on the first.
  pass(0.1);
  EXPECT_THAT(take(), IsEmpty());
  pass(0.1);
  EXPECT_THAT(take(), ElementsAre("magic.restore restore.wav"));

  // An event without sounds is nothing.
  audio().exhibit(Dict{{"kind", "notice"}});
  audio().exhibit(Value());
  EXPECT_THAT(take(), IsEmpty());
}

TEST_F(Director, CuesDueLaterAreDecodedAheadSoTheyStartOnTime) {
  ui::AudioMixer& mixer = audio().mixer();
  audio().exhibit(event({cue("combat.blade_hit", 0.5)}));
  mixer.finish_loading();
  // No frame has run yet, so the interface's sounds are not in the count; the three are the
  // variants of combat.blade_hit.
  EXPECT_EQ(mixer.decoded(), 3u);  // whichever variant it picks
  pass(0.5);
  EXPECT_EQ(take().size(), 1u);
  EXPECT_FALSE(mixer.voice(0).waiting());
  EXPECT_TRUE(mixer.voice(0).is_playing());
  // One that cannot play is not decoded ahead; it is reported when it is due.
  mixer.finish_loading();
  // The frames above also set the interface's sounds loading. They are finished before this count
  // is taken, so that a later rise could only come from ui.none.
  const size_t decoded = mixer.decoded();
  audio().exhibit(event({cue("ui.none", 0.2)}));
  mixer.finish_loading();
  EXPECT_EQ(mixer.decoded(), decoded);
  // exhibit() accepts the unknown cue; the exception comes out of the frame in which the cue falls
  // due.
  EXPECT_THROW(pass(0.2), CheckFailure);
}

TEST_F(Director, ANewerEventOnAChannelReplacesWhatTheOlderHasStillToPlay) {
  audio().exhibit(event({cue("combat.hurt"), cue("combat.blade_hit", 0.3)}, "narrative"));
  audio().exhibit(event({cue("magic.restore", 0.3)}, "location"));
  pass(0.2);
  // At 0.2 s this drops the blade due at 0.3 s and sets ui.confirm for 0.5 s. The location channel
  // is separate, so its restore still comes at 0.3 s.
  audio().exhibit(event({cue("ui.coins"), cue("ui.confirm", 0.3)}, "narrative"));
  EXPECT_THAT(take(), ElementsAre("combat.hurt hurt.wav", "ui.coins coins.wav"));
  pass(0.1);
  EXPECT_THAT(take(), ElementsAre("magic.restore restore.wav"));
  pass(0.2);
  EXPECT_THAT(take(), ElementsAre("ui.confirm confirm.wav"));
  pass(0.5);
  EXPECT_THAT(take(), IsEmpty());  // the first narrative's blade never came
}

TEST_F(Director, TheAmbienceCrossfadesAndTakesBackALoopStillFadingOut) {
  AmbiencePlayer& ambience = audio().ambience();
  ui::AudioMixer& mixer = audio().mixer();
  audio().set_ambience(Dict{{"cue", "ambience.wind"}, {"gain_db", 0.0}});
  EXPECT_EQ(ambience.active(), 0);
  EXPECT_EQ(ambience.level(0), 0.0);
  pass(0.6);
  EXPECT_NEAR(ambience.level(0), 0.5, 1e-6);  // halfway on the sine curve
  pass(0.6);
  EXPECT_DOUBLE_EQ(ambience.level(0), 1.0);
  const int64_t wind_start = mixer.ambience(0).start_usec();

  // A new gain alone fades the same player, without a restart.
  later(1.0);
  audio().set_ambience(Dict{{"cue", "ambience.wind"}, {"gain_db", -6.0}});
  pass(1.2);
  EXPECT_EQ(ambience.active(), 0);
  // A gain in decibels becomes a factor of 10^(dB / 20), here about 0.501.
  EXPECT_NEAR(ambience.level(0), std::pow(10.0, -6.0 / 20), 1e-9);
  EXPECT_EQ(mixer.ambience(0).start_usec(), wind_start);

  // Rain comes in on the other player; back to the wind halfway, which was still fading out.
  audio().set_ambience(Dict{{"cue", "ambience.rain"}, {"gain_db", 0.0}});
  EXPECT_EQ(ambience.active(), 1);
  EXPECT_EQ(ambience.stream(1), "assets/rain.ogg");
  pass(0.6);
  const double rain_level = ambience.level(1);
  // Halfway, rain has reached about 0.5 and wind has fallen from 0.501 to about 0.25, hence the
  // two bounds.
  EXPECT_GT(rain_level, 0.4);
  EXPECT_LT(ambience.level(0), 0.3);
  audio().set_ambience(Dict{{"cue", "ambience.wind"}, {"gain_db", 0.0}});
  EXPECT_EQ(ambience.active(), 0);
  EXPECT_EQ(mixer.ambience(0).start_usec(), wind_start);
  // Exact equality holds because no frame has run since rain_level was read.
  EXPECT_EQ(ambience.level(1), rain_level);  // the fade starts where the last one stopped
  // The fades run at real speed, whatever the replay does.
  nav.presentation_clock().configure(1.0, true);
  pass(1.2);
  EXPECT_DOUBLE_EQ(ambience.level(0), 1.0);
  EXPECT_EQ(ambience.level(1), 0.0);
  EXPECT_FALSE(mixer.ambience(1).is_playing());
  EXPECT_EQ(ambience.stream(1), "");

  audio().set_ambience(Dict{});
  // The director forgets the ambience at once, while the player is checked for silence only after
  // the fade has had its 1.2 s.
  EXPECT_EQ(ambience.active(), -1);
  EXPECT_EQ(ambience.current(), Id());
  pass(1.2);
  EXPECT_FALSE(mixer.ambience(0).is_playing());
}

TEST_F(Director, MutingSilencesTheBusesWithoutStoppingAnything) {
  ui::AudioMixer& mixer = audio().mixer();
  audio().set_ambience(Dict{{"cue", "ambience.wind"}});
  audio().play(Id("combat.hurt"));
  take();
  audio().set_muted(true);
  EXPECT_TRUE(nav.settings().muted);
  for (std::string_view bus : ui::AudioMixer::BUSES) EXPECT_TRUE(mixer.bus_muted(bus)) << bus;
  EXPECT_TRUE(mixer.voice(0).is_playing());
  EXPECT_TRUE(mixer.ambience(0).is_playing());
  // Gets past the spacing of the first hurt. The muted call and the one after unmuting then share
  // one instant, so the latter sounds only if the muted call left no time behind.
  later(0.1);
  audio().play(Id("combat.hurt"));
  EXPECT_THAT(take(), IsEmpty());  // and records nothing: it plays at once after unmuting
  audio().set_muted(false);
  audio().play(Id("combat.hurt"));
  EXPECT_EQ(take().size(), 1u);
  EXPECT_FALSE(mixer.bus_muted("SFX_ambience"));
  EXPECT_EQ(audio().ambience().current(), Id("ambience.wind"));
}

TEST_F(Director, TheBusesTakeTheVolumeWithinZeroAndOne) {
  struct Case {
    double stored;
    double buses;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {{0.3, 0.3},
                        {5.0, 1.0},
                        {-1.0, 0.0},
                        {inf, SettingsStore::DEFAULT_VOLUME},
                        {std::nan(""), SettingsStore::DEFAULT_VOLUME},
                        {1.0, 1.0}};
  for (const Case& c : cases) {
    // As a hand-edited file or the settings modal hands it over.
    nav.settings().volume = c.stored;
    nav.settings().changed.emit(std::string("volume"));
    for (std::string_view bus : ui::AudioMixer::BUSES)
      EXPECT_EQ(audio().mixer().bus_volume(bus), c.buses) << c.stored << " " << bus;
  }
  // At volume 0 nothing plays.
  nav.settings().set_volume(-0.5);
  audio().play(Id("combat.hurt"));
  EXPECT_THAT(take(), IsEmpty());
}

TEST_F(Director, StopAllLeavesInterfaceSoundsPlaying) {
  ui::AudioMixer& mixer = audio().mixer();
  audio().play(Id("ui.confirm"));
  audio().play(Id("combat.hurt"));
  audio().set_ambience(Dict{{"cue", "ambience.wind"}});
  audio().exhibit(event({cue("magic.restore", 0.2)}, "narrative"));
  // The flag spares the ambience. The combat voice and the waiting restore go either way.
  audio().stop_all(true);
  EXPECT_EQ(audio().ambience().current(), Id("ambience.wind"));
  EXPECT_FALSE(audio().has_sequence(Id("narrative")));
  EXPECT_TRUE(mixer.voice(0).is_playing());
  EXPECT_FALSE(mixer.voice(1).is_playing());
  audio().stop_all();
  EXPECT_EQ(audio().ambience().current(), Id());
  EXPECT_TRUE(mixer.voice(0).is_playing());
  take();
  // Well past the 0.2 s at which the dropped restore would have sounded.
  pass(0.5);
  EXPECT_THAT(take(), IsEmpty());
}

}  // namespace
}  // namespace wf
