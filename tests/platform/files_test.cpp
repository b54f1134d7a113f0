#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "test_dir.h"

namespace wf {
namespace {

Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

std::string content(const std::string& path) {
  std::string out;
  if (read_text_file(path, out) != Err::OK) return "<missing>";
  return out;
}

TEST(ReplaceFile, KeepsOneBackupGeneration) {
  TestDir dir;
  std::string path = dir.file("nested/deeper/slot-1.save");
  ASSERT_EQ(replace_file(path, text("A")), Err::OK);
  EXPECT_EQ(content(path), "A");
  EXPECT_FALSE(file_exists(path + ".bak"));
  ASSERT_EQ(replace_file(path, text("B")), Err::OK);
  ASSERT_EQ(replace_file(path, text("C")), Err::OK);
  EXPECT_EQ(content(path), "C");
  EXPECT_EQ(content(path + ".bak"), "B");
  EXPECT_FALSE(file_exists(path + ".tmp"));
}

TEST(ReplaceFile, FirstWriteLeavesAnEarlierBackupAlone) {
  TestDir dir;
  std::string path = dir.file("resume.save");
  ASSERT_EQ(replace_file(path + ".bak", text("old backup")), Err::OK);
  ASSERT_EQ(replace_file(path, text("A")), Err::OK);
  EXPECT_EQ(content(path + ".bak"), "old backup");
}

TEST(ReplaceFile, AFailureAtAnyStepLeavesOldContentAndNoTmp) {
  struct Case {
    ReplaceStep step;
    std::string at_path, at_bak;
  };
  // Start: path holds B, .bak holds A; we try to write C.
  const Case cases[] = {
      {ReplaceStep::MAKE_DIRECTORY, "B", "A"}, {ReplaceStep::OPEN_TMP, "B", "A"},
      {ReplaceStep::WRITE_TMP, "B", "A"},      {ReplaceStep::SYNC_TMP, "B", "A"},
      {ReplaceStep::REMOVE_BAK, "B", "A"},     {ReplaceStep::BACKUP, "B", "<missing>"},
      {ReplaceStep::INSTALL, "B", "B"},
  };
  for (const Case& c : cases) {
    TestDir dir;
    std::string path = dir.file("slot.save");
    ASSERT_EQ(replace_file(path, text("A")), Err::OK);
    ASSERT_EQ(replace_file(path, text("B")), Err::OK);
    Err err = replace_file(path, text("C"), [&](ReplaceStep s) { return s == c.step; });
    EXPECT_NE(err, Err::OK) << static_cast<int>(c.step);
    EXPECT_EQ(content(path), c.at_path) << static_cast<int>(c.step);
    EXPECT_EQ(content(path + ".bak"), c.at_bak) << static_cast<int>(c.step);
    EXPECT_FALSE(file_exists(path + ".tmp")) << static_cast<int>(c.step);
  }
}

// A process killed between any two steps must still find a whole file at path.
TEST(ReplaceFile, PathHoldsTheOldContentUntilTheNewIsInPlace) {
  TestDir dir;
  std::string path = dir.file("slot.save");
  ASSERT_EQ(replace_file(path, text("A")), Err::OK);
  ASSERT_EQ(replace_file(path, text("B")), Err::OK);
  std::vector<std::string> seen;
  ASSERT_EQ(replace_file(path, text("C"),
                         [&](ReplaceStep) {
                           seen.push_back(content(path));
                           return false;
                         }),
            Err::OK);
  EXPECT_EQ(seen, std::vector<std::string>(7, "B"));
  EXPECT_EQ(content(path), "C");
  EXPECT_EQ(content(path + ".bak"), "B");
}

// A real short write: the file size limit stands in for a full disk.
TEST(ReplaceFile, AFailedWriteRemovesItsPartialTmp) {
  TestDir dir;
  std::string path = dir.file("slot.save");
  ASSERT_EQ(replace_file(path, text("B")), Err::OK);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  sighandler_t old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  Err err = replace_file(path, Bytes(1 << 16, 'x'));
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(err, Err::FILE_CANT_WRITE);
  EXPECT_FALSE(file_exists(path + ".tmp"));
  EXPECT_EQ(content(path), "B");
}

TEST(Files, ReadListAndErrors) {
  TestDir dir;
  Bytes out;
  EXPECT_EQ(read_file(dir.file("none"), out), Err::FILE_NOT_FOUND);
  ASSERT_EQ(replace_file(dir.file("b"), text("2")), Err::OK);
  ASSERT_EQ(replace_file(dir.file("a"), text("1")), Err::OK);
  std::vector<std::string> names;
  ASSERT_EQ(list_directory(dir.path(), names), Err::OK);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(rename_file(dir.file("a"), dir.file("c")), Err::OK);
  EXPECT_EQ(remove_file(dir.file("a")), Err::FILE_NOT_FOUND);
  EXPECT_EQ(parent_directory("x/y/z.save"), "x/y");
  EXPECT_EQ(parent_directory("z.save"), ".");
  EXPECT_EQ(join_path("x/", "y"), "x/y");
}

}  // namespace
}  // namespace wf
