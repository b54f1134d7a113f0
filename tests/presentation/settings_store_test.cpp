/*
 * Loads, changes and reloads player settings through real files in a test directory. load_file
 * fills the store's fields and fixes the path to which later setters write; an effective change
 * updates the field, saves the file and emits the name of the setting. A file that can't be fully
 * read is kept under another name while a usable one takes its place. Compact numbers also drive
 * the NumberFormat mode that lives outside the store, so tests have to set or check that as well.
 */
#include "presentation/settings_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/ini_config.h"
#include "presentation/compact_mode.h"
#include "test_dir.h"

namespace wf {
namespace {

// Records each change signal and log message, so that a test can tell what was announced and how
// often.
struct StoreFixture : ::testing::Test {
  StoreFixture() {
    store.changed.connect([this](const std::string& key) { signals.push_back(key); });
    store.log = [this](const std::string& message) { logged.push_back(message); };
  }
  // A failed ASSERT leaves this helper but not the test that called it.
  void write(const std::string& text) {
    ASSERT_EQ(replace_file(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())),
              Err::OK);
  }
  std::string read() {
    std::string text;
    EXPECT_EQ(read_text_file(path, text), Err::OK);
    return text;
  }

  // Starts each test with compact numbers off. As the first member it is destroyed last, after the
  // store.
  CompactMode restore{false};
  // Has to stay above path, whose initializer asks it for a file name.
  TestDir dir;
  std::string path = dir.file("settings.cfg");
  SettingsStore store;
  std::vector<std::string> signals;
  std::vector<std::string> logged;
};

TEST_F(StoreFixture, MissingFileGivesDefaultsAndWritesNothingUntilTheFirstChange) {
  // Turned on beforehand so that the check below shows the load itself switching the mode back to
  // the default.
  NumberFormat::set_compact(true);
  ASSERT_EQ(store.load_file(path), Err::OK);
  EXPECT_EQ(store.volume, 0.8);
  EXPECT_FALSE(store.muted);
  EXPECT_FALSE(store.compact_numbers);
  EXPECT_TRUE(store.initial_hints);
  EXPECT_FALSE(NumberFormat::compact());
  EXPECT_FALSE(file_exists(path));

  store.set_volume(0.8);  // no effective change
  EXPECT_FALSE(file_exists(path));
  EXPECT_TRUE(signals.empty());

  store.set_volume(0.35);
  EXPECT_EQ(signals, std::vector<std::string>{"volume"});
  // One change writes all four settings, the untouched ones with their defaults.
  IniConfig written;
  ASSERT_EQ(written.load(path), Err::OK);
  EXPECT_EQ(written.get("audio", "volume"), Value(0.35));
  EXPECT_EQ(written.get("audio", "muted"), Value(false));
  EXPECT_EQ(written.get("display", "compact_numbers"), Value(false));
  EXPECT_EQ(written.get("display", "initial_hints"), Value(true));
}

TEST_F(StoreFixture, PartialFileKeepsTheOtherDefaults) {
  write("[audio]\nmuted=true\n");
  ASSERT_EQ(store.load_file(path), Err::OK);
  EXPECT_TRUE(store.muted);
  EXPECT_EQ(store.volume, 0.8);
  EXPECT_FALSE(store.compact_numbers);
  EXPECT_TRUE(store.initial_hints);
}

TEST_F(StoreFixture, WrongTypesAndNonFiniteVolumesCountAsAbsent) {
  const char* files[] = {
      "[audio]\nvolume=\"loud\"\nmuted=1\n[display]\ncompact_numbers=\"yes\"\ninitial_hints=0\n",
      "[audio]\nvolume=inf\n",
  };
  for (const char* text : files) {
    write(text);
    // Set away from the defaults first, so finding the defaults afterwards proves that the load
    // put them there and didn't just leave the fields alone.
    store.volume = 0.1;
    store.muted = true;
    ASSERT_EQ(store.load_file(path), Err::OK);
    EXPECT_EQ(store.volume, 0.8) << text;
    EXPECT_FALSE(store.muted) << text;
    EXPECT_FALSE(store.compact_numbers) << text;
    EXPECT_TRUE(store.initial_hints) << text;
  }
  // An integer does pass as a volume and becomes 1.0.
  write("[audio]\nvolume=1\n");
  ASSERT_EQ(store.load_file(path), Err::OK);
  EXPECT_EQ(store.volume, 1.0);
}

TEST_F(StoreFixture, ADamagedFileKeepsEveryLineThatParsesAndIsSetAside) {
  const std::string original =
      "[audio]\nvolume=0.3\nstray line\nmuted=true\n"
      "[display]\ncompact_numbers=yes\ninitial_hints=false\nfuture_key=2\n";
  write(original);
  EXPECT_EQ(store.load_file(path), Err::PARSE_ERROR);
  EXPECT_EQ(store.volume, 0.3);
  EXPECT_TRUE(store.muted);
  EXPECT_FALSE(store.compact_numbers);  // its line was the damage: the default
  EXPECT_FALSE(store.initial_hints);
  // The two lines are "stray line" and "compact_numbers=yes".
  EXPECT_NE(store.load_notice().find("有 2 行无法读取"), std::string::npos) << store.load_notice();
  EXPECT_NE(store.load_notice().find(path + ".damaged"), std::string::npos) << store.load_notice();
  // What was recovered stands in the file at once, and the hand-edited
  // original survives any number of changes.
  EXPECT_EQ(read(),
            "[audio]\nvolume=0.3\nmuted=true\n\n[display]\ninitial_hints=false\nfuture_key=2\n"
            "compact_numbers=false\n");
  // Both changes write to the settings file again and must leave the .damaged copy as it was.
  store.set_muted(false);
  store.set_volume(0.6);
  std::string kept;
  ASSERT_EQ(read_text_file(path + ".damaged", kept), Err::OK);
  EXPECT_EQ(kept, original);
  // A fresh store shows that the repaired file now loads without an error or a notice.
  SettingsStore again;
  EXPECT_EQ(again.load_file(path), Err::OK);
  EXPECT_TRUE(again.load_notice().empty());
  EXPECT_EQ(again.volume, 0.6);
  // A second damage keeps the first one's copy too.
  write("[audio\n");
  // The name .damaged is taken, so this copy gets a number. Nothing could be recovered, so the
  // volume returns to 0.8 from the 0.6 loaded before.
  EXPECT_EQ(again.load_file(path), Err::PARSE_ERROR);
  EXPECT_TRUE(file_exists(path + ".damaged-1"));
  EXPECT_EQ(again.volume, 0.8);
}

TEST_F(StoreFixture, AFileThatCannotBeReadIsSetAsideForTheDefaults) {
  // The padding alone reaches the size limit, so the file exceeds it. It is refused as a whole,
  // and the readable muted=true at its start is not used.
  write("[audio]\nmuted=true\n" + std::string(IniConfig::MAX_FILE_SIZE, '#'));
  EXPECT_EQ(store.load_file(path), Err::INVALID_DATA);
  EXPECT_FALSE(store.muted);
  // rfind with position 0 tests for a prefix: it returns 0 when the notice starts with this text.
  EXPECT_EQ(store.load_notice().rfind("设置文件无法读取", 0), 0u) << store.load_notice();
  EXPECT_TRUE(file_exists(path + ".damaged"));
  EXPECT_EQ(read(),
            "[audio]\nvolume=0.8\nmuted=false\n\n[display]\ncompact_numbers=false\ninitial_hints=true\n");
}

TEST_F(StoreFixture, CompactNumbersDriveTheFormatBeforeTheSignal) {
  ASSERT_EQ(store.load_file(path), Err::OK);
  std::string seen;
  // Formats a number inside the handler. It would see "2500000" if the signal came before the
  // switch of mode.
  store.changed.connect([&](const std::string&) { seen = NumberFormat::number(2500000); });
  store.set_compact_numbers(true);
  EXPECT_TRUE(NumberFormat::compact());
  EXPECT_EQ(seen, "2500k");
  SettingsStore reloaded;
  ASSERT_EQ(reloaded.load_file(path), Err::OK);
  EXPECT_TRUE(reloaded.compact_numbers);
}

TEST_F(StoreFixture, FailedWriteIsLoggedAndTheValueStaysInForce) {
  // Creates settings.cfg as an ordinary file, which the next path then treats as a folder.
  write("");
  // A file stands where the folder must be: unreadable, and no write can succeed.
  EXPECT_NE(store.load_file(dir.file("settings.cfg/inside.cfg")), Err::OK);
  store.set_muted(true);
  EXPECT_TRUE(store.muted);
  // One message for the load and the change together. The failed save neither undoes the new value
  // nor holds back its signal.
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].rfind("无法保存设置：", 0), 0u);
  EXPECT_EQ(signals, std::vector<std::string>{"muted"});
}

}  // namespace
}  // namespace wf
