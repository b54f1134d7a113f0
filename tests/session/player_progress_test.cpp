#include "session/player_progress.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "test_dir.h"

namespace wf {
namespace {

std::string read(const std::string& path) {
  std::string text;
  read_text_file(path, text);
  return text;
}

void write(const std::string& path, const std::string& text) {
  replace_file(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  remove_file(path + ".bak");
}

TEST(PlayerProgress, UnlocksWriteOnceAndKeepEveryKeysValue) {
  TestDir dir;
  const std::string path = dir.file("player_progress.cfg");
  PlayerProgress progress;
  ASSERT_EQ(progress.load_file(path), Err::OK);
  EXPECT_TRUE(progress.has_milestone(Id()));
  EXPECT_FALSE(progress.has_milestone(Id("campaign_completed")));
  ASSERT_EQ(progress.unlock({Id("campaign_completed"), Id("witch_defeated")}), Err::OK);
  EXPECT_FALSE(file_exists(path + ".bak"));  // one write for two keys
  remove_file(path);
  ASSERT_EQ(progress.unlock({Id("campaign_completed")}), Err::OK);
  EXPECT_FALSE(file_exists(path));

  // A key stored as false stays false when another one is unlocked.
  write(path, "[milestones]\nrival_completed=false\nwitch_defeated=true\n");
  ASSERT_EQ(progress.load_file(path), Err::OK);
  EXPECT_FALSE(progress.has_milestone(Id("rival_completed")));
  ASSERT_EQ(progress.unlock({Id("campaign_completed")}), Err::OK);
  PlayerProgress reread;
  ASSERT_EQ(reread.load_file(path), Err::OK);
  EXPECT_FALSE(reread.has_milestone(Id("rival_completed")));
  EXPECT_TRUE(reread.has_milestone(Id("witch_defeated")));
  EXPECT_TRUE(reread.has_milestone(Id("campaign_completed")));
}

TEST(PlayerProgress, ADamagedFileIsNeverOverwritten) {
  TestDir dir;
  const std::string path = dir.file("player_progress.cfg");
  const std::string damaged = "[milestones\nwitch_defeated=tr";

  // With a sound backup, its milestones are kept.
  write(path, damaged);
  {
    const std::string backup = "[milestones]\nwitch_defeated=true\n";
    replace_file(path + ".bak", std::span(reinterpret_cast<const uint8_t*>(backup.data()), backup.size()));
  }
  PlayerProgress progress;
  EXPECT_NE(progress.load_file(path), Err::OK);
  EXPECT_TRUE(progress.has_milestone(Id("witch_defeated")));
  EXPECT_TRUE(progress.write_pending());

  // Without one, the damaged file is moved aside before anything is written.
  remove_file(path + ".bak");
  write(path, damaged);
  PlayerProgress fresh;
  EXPECT_NE(fresh.load_file(path), Err::OK);
  ASSERT_FALSE(fresh.set_aside_path().empty());
  EXPECT_EQ(fresh.load_report(Err::PARSE_ERROR).rfind("Cannot load player progress: ", 0), 0u);
  EXPECT_EQ(read(fresh.set_aside_path()), damaged);
  ASSERT_EQ(fresh.unlock({Id("campaign_completed")}), Err::OK);
  ASSERT_EQ(fresh.unlock({Id("rival_completed")}), Err::OK);
  EXPECT_EQ(read(fresh.set_aside_path()), damaged);
}

TEST(PlayerProgress, AFailedWriteIsRetriedWithoutAFurtherMilestone) {
  TestDir dir;
  const std::string path = dir.file("player_progress.cfg");
  PlayerProgress progress;
  ASSERT_EQ(progress.load_file(path), Err::OK);
  progress.set_fault([](ReplaceStep step) { return step == ReplaceStep::WRITE_TMP; });
  EXPECT_NE(progress.unlock({Id("campaign_completed")}), Err::OK);
  EXPECT_TRUE(progress.has_milestone(Id("campaign_completed")));
  EXPECT_TRUE(progress.write_pending());
  progress.set_fault(nullptr);
  ASSERT_EQ(progress.unlock({}), Err::OK);
  EXPECT_FALSE(progress.write_pending());
  PlayerProgress reread;
  ASSERT_EQ(reread.load_file(path), Err::OK);
  EXPECT_TRUE(reread.has_milestone(Id("campaign_completed")));
}

}  // namespace
}  // namespace wf
