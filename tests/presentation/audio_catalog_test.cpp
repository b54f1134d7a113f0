/*
 * Feeds audio catalogs to the loader as text, as a file under a temporary resource root and as the
 * shipped file, and checks the messages that come back. Loading reports problems as a list of
 * strings, empty on success, rather than by throwing. Once loaded, a catalog is asked whether a
 * cue can be played once or as ambience, and an empty answer means that it can.
 */
#include "presentation/audio_catalog.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/resource_root.h"
#include "test_dir.h"

namespace wf {
namespace {

using Messages = std::vector<std::string>;

// Wraps the body unchecked, so it may be something other than an object, as in the case that
// passes a bare string.
std::string one_cue(const std::string& body) {
  return R"({"cues": [)" + body + "]}";
}

TEST(AudioCatalog, EveryMalformedCueIsNamedWithTheFile) {
  struct Case {
    std::string text;
    Messages messages;
  };
  // Each text up to the path cases lacks one thing more than the checks before it allow: id, then
  // loop, group, variants, path and role. Bad paths are reported one by one, four messages for
  // four variants. The looping cue has neither group nor role and draws only the file type
  // message, so those two are asked of one-shot cues alone. The backslash is escaped in the JSON
  // as well as in the expected literal, so both stand for a single one.
  const Case cases[] = {
      {"[]", {"Invalid audio catalog: a.json (no \"cues\" list)"}},
      {R"({"cues": {}})", {"Invalid audio catalog: a.json (no \"cues\" list)"}},
      {one_cue(R"("ui.confirm")"), {"a.json: cue 0 is not an object"}},
      {one_cue(R"({"loop": false})"), {"a.json: cue 0 needs an \"id\" string"}},
      {one_cue(R"({"id": "ui.x", "group": "ui", "variants": []})"),
       {"a.json: cue ui.x needs \"loop\" true or false"}},
      {one_cue(R"({"id": "ui.x", "loop": false, "group": "music", "variants": []})"),
       {"a.json: cue ui.x needs a \"group\" of ui, journey, combat, magic or ambience"}},
      {one_cue(R"({"id": "ui.x", "loop": false, "group": "ui"})"),
       {"a.json: cue ui.x needs a \"variants\" list"}},
      {one_cue(R"({"id": "ui.x", "loop": false, "group": "ui", "variants": [{"role": ""}]})"),
       {"a.json: cue ui.x has a variant without a \"path\" string"}},
      {one_cue(R"({"id": "ui.x", "loop": false, "group": "ui", "variants": [{"path": "assets/a.ogg"}]})"),
       {"a.json: cue ui.x needs a \"role\" string for assets/a.ogg"}},
      // The catalog names nothing of the machine outside assets/.
      {one_cue(R"({"id": "ui.x", "loop": false, "group": "ui", "variants": [
           {"path": "/etc/passwd", "role": ""}, {"path": "assets/../../secret.ogg", "role": ""},
           {"path": "assets\\a.ogg", "role": ""}, {"path": "content/a.ogg", "role": ""}]})"),
       {"a.json: cue ui.x names a sound outside assets/: /etc/passwd",
        "a.json: cue ui.x names a sound outside assets/: assets/../../secret.ogg",
        "a.json: cue ui.x names a sound outside assets/: assets\\a.ogg",
        "a.json: cue ui.x names a sound outside assets/: content/a.ogg"}},
      {one_cue(R"({"id": "loop.x", "loop": true, "variants": [{"path": "assets/a.wav"}]})"),
       {"a.json: cue loop.x loops a sound that is no Ogg file: assets/a.wav"}},
  };
  for (const Case& c : cases) {
    AudioCatalog catalog;
    EXPECT_EQ(catalog.load_text(c.text, "a.json"), c.messages) << c.text;
  }
  AudioCatalog catalog;
  // Text that does not parse is checked by its beginning only, since what follows the bracket is
  // the parser's own wording.
  Messages broken = catalog.load_text("{", "a.json");
  ASSERT_EQ(broken.size(), 1u);
  EXPECT_TRUE(broken[0].starts_with("Invalid audio catalog: a.json (")) << broken[0];
}

TEST(AudioCatalog, PlayableCuesAndTheReasonsOthersAreNot) {
  AudioCatalog catalog;
  // Two things load without complaint here: a one-shot cue with an empty variants list, which is
  // refused only when asked for, and a looping file whose extension is in capitals.
  ASSERT_EQ(catalog.load_text(R"({"cues": [
      {"id": "combat.hit", "loop": false, "group": "combat", "variants": [
        {"path": "assets/hit_a.ogg", "role": "metal"}, {"path": "assets/hit_b.ogg", "role": ""}]},
      {"id": "combat.hit", "loop": false, "group": "magic", "variants": [
        {"path": "assets/hit_c.ogg", "role": "metal"}]},
      {"id": "ui.silent", "loop": false, "group": "ui", "variants": []},
      {"id": "wind", "loop": true, "variants": [{"path": "assets/Wind.OGG"}]}]})",
                              "a.json"),
            Messages{});
  // A later cue of an id replaces the earlier in its place.
  ASSERT_EQ(catalog.cues().size(), 3u);
  EXPECT_EQ(catalog.find(Id("combat.hit"))->group, Id("magic"));
  // The later cue's variants take the place of the earlier ones and are not merged with them: 1
  // remains, not 3.
  EXPECT_EQ(catalog.find(Id("combat.hit"))->variants.size(), 1u);

  // With no role given, any variant will do: the only one left has the role metal, and the cue
  // still counts as playable.
  EXPECT_EQ(catalog.one_shot_problem(Id("combat.hit")), "");
  EXPECT_EQ(catalog.one_shot_problem(Id("combat.hit"), Id("metal")), "");
  EXPECT_EQ(catalog.one_shot_problem(Id("combat.hit"), Id("wood")),
            "Sound role is not configured: combat.hit / wood");
  // The message ends in a slash and a space because the role asked for is empty.
  EXPECT_EQ(catalog.one_shot_problem(Id("ui.silent")), "Sound role is not configured: ui.silent / ");
  EXPECT_EQ(catalog.one_shot_problem(Id("ui.none")), "Unknown sound cue: ui.none");
  EXPECT_EQ(catalog.one_shot_problem(Id("wind")), "Use set_ambience for persistent sounds: wind");
  EXPECT_EQ(catalog.ambience_problem(Id("wind")), "");
  // A known cue that does not loop gets the same answer as an id the catalog lacks.
  EXPECT_EQ(catalog.ambience_problem(Id("combat.hit")), "Unknown ambient sound: combat.hit");
  EXPECT_EQ(catalog.ambience_problem(Id("rain")), "Unknown ambient sound: rain");

  // Every sound of the program's own code but one is missing here.
  const Messages missing = catalog.check_program_cues();
  EXPECT_EQ(missing.size(), AudioCatalog::program_cues().size());
  // The text after the prefix has the same wording one_shot_problem gives for an unknown cue.
  EXPECT_EQ(missing.front(), "The program's own sound: Unknown sound cue: ui.confirm");
}

TEST(AudioCatalog, TheFileIsReadUnderTheResourceRoot) {
  TestDir root;
  ResourceRootScope scope(root.path());
  AudioCatalog catalog;
  // The message carries the relative name that was passed in, without the temporary directory.
  EXPECT_EQ(catalog.load("audio.json"), Messages{"Cannot read the audio catalog audio.json: file not found"});
  // The stream is a temporary, destroyed at the end of this statement, so the text is flushed and
  // the file closed before load reads it.
  std::ofstream(root.file("audio.json")) << one_cue(
      R"({"id": "ui.x", "loop": false, "group": "ui", "variants": [{"path": "assets/x.ogg", "role": ""}]})");
  EXPECT_EQ(catalog.load("audio.json"), Messages{});
  EXPECT_NE(catalog.find(Id("ui.x")), nullptr);
}

// The catalog the game ships holds every sound its own code plays.
TEST(AudioCatalog, TheShippedCatalogHoldsTheProgramsSounds) {
  ResourceRootScope scope(default_resource_root());
  AudioCatalog catalog;
  // Checked before the cue list, so that a catalog with broken entries shows its own messages as
  // well as the sounds missing because of them.
  EXPECT_EQ(catalog.load(), Messages{});
  EXPECT_EQ(catalog.check_program_cues(), Messages{});
}

}  // namespace
}  // namespace wf
