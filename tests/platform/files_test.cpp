/*
 * Checks that replacing a file swaps in whole contents and that file errors come back as the right
 * Err. The ReplaceFile tests drive replace_file, which writes path.tmp, keeps the former content
 * as path.bak and then installs the new file at path. Its optional callback is asked at each step
 * and can make that step fail, after which the tests read path, .bak and .tmp back. The Files
 * tests pin the errno mapping, the size caps, the refusal of a FIFO, a device and a directory, and
 * the listing and path helpers.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/ini_config.h"
#include "platform/stored_value_file.h"
#include "support/file_size_limit.h"
#include "test_dir.h"

namespace wf {
namespace {

Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Any read error gives "<missing>", not just an absent file, so a lost file shows up as an
// ordinary string mismatch.
std::string content(const std::string& path) {
  std::string out;
  if (read_text_file(path, out) != Err::OK) return "<missing>";
  return out;
}

TEST(ReplaceFile, KeepsOneBackupGeneration) {
  TestDir dir;
  // Neither parent directory exists yet, so the first replacement has to create both.
  std::string path = dir.file("nested/deeper/slot-1.save");
  ASSERT_EQ(replace_file(path, text("A")), Err::OK);
  EXPECT_EQ(content(path), "A");
  EXPECT_FALSE(file_exists(path + ".bak"));
  ASSERT_EQ(replace_file(path, text("B")), Err::OK);
  // The second write moved A to .bak and this one moves B there, so A is gone for good.
  ASSERT_EQ(replace_file(path, text("C")), Err::OK);
  EXPECT_EQ(content(path), "C");
  EXPECT_EQ(content(path + ".bak"), "B");
  EXPECT_FALSE(file_exists(path + ".tmp"));
}

// With nothing at path there is no former content to back up, so the step that removes .bak must
// not run for its own sake: that would lose the last good copy.
TEST(ReplaceFile, FirstWriteLeavesAnEarlierBackupAlone) {
  TestDir dir;
  std::string path = dir.file("resume.save");
  ASSERT_EQ(replace_file(path + ".bak", text("old backup")), Err::OK);
  ASSERT_EQ(replace_file(path, text("A")), Err::OK);
  EXPECT_EQ(content(path + ".bak"), "old backup");
}

TEST(ReplaceFile, AFailureAtAnyStepLeavesOldContentAndNoTmp) {
  // What path and .bak must hold after the given step was made to fail.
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
    // A fresh directory for each case, so the files one failure leaves cannot affect the next.
    TestDir dir;
    std::string path = dir.file("slot.save");
    ASSERT_EQ(replace_file(path, text("A")), Err::OK);
    ASSERT_EQ(replace_file(path, text("B")), Err::OK);
    // Returning true makes the step fail; returning false lets it go ahead.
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
  // One look per step, seven in all. The last is taken at INSTALL, after the backup was made, and
  // path still reads B.
  EXPECT_EQ(seen, std::vector<std::string>(7, "B"));
  EXPECT_EQ(content(path), "C");
  EXPECT_EQ(content(path + ".bak"), "B");
}

// A real short write: the file size limit stands in for a full disk.
TEST(ReplaceFile, AFailedWriteRemovesItsPartialTmp) {
  TestDir dir;
  std::string path = dir.file("slot.save");
  ASSERT_EQ(replace_file(path, text("B")), Err::OK);
  Err err;
  {
    // The limit covers just this write: 65536 bytes against 4096, so the data cannot all reach the
    // .tmp file.
    FileSizeLimit limit(4096);
    err = replace_file(path, Bytes(1 << 16, 'x'));
  }
  EXPECT_EQ(err, Err::FILE_CANT_WRITE);
  EXPECT_FALSE(file_exists(path + ".tmp"));
  EXPECT_EQ(content(path), "B");
}

// Under a file size limit a write fails as a write and the process goes on.
TEST(Files, TheFileSizeLimitFailsTheWriteInsteadOfEndingTheProcess) {
  TestDir dir;
  // The limit is lowered in a child because it holds for a whole process, and because SIGXFSZ ends
  // a process by default. The parent can then tell a signal from an exit.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    keep_file_size_limit_from_ending_the_process();
    rlimit small{};
    // Reading the limits first keeps the hard limit as it is; just the soft one is lowered.
    getrlimit(RLIMIT_FSIZE, &small);
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    // _exit skips the destructors and exit handlers the child copied from the test process. Status
    // 0 stands for the expected error.
    _exit(replace_file(dir.file("slot.save"), Bytes(1 << 16, 'x')) == Err::FILE_CANT_WRITE ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A full disk, a full quota, the size limit or no inodes left read as a
// failed write; a read-only file system as a refused one.
TEST(Files, WriteErrorsSayWhatStoppedTheWrite) {
  const struct {
    int error;
    Err expected;
  } cases[] = {{ENOSPC, Err::FILE_CANT_WRITE},
               {EDQUOT, Err::FILE_CANT_WRITE},
               {EFBIG, Err::FILE_CANT_WRITE},
               {EROFS, Err::FILE_NO_PERMISSION}};
  // The fallback, FILE_CANT_OPEN, is none of the expected values, so a code that is not mapped
  // fails here.
  for (const auto& c : cases) EXPECT_EQ(file_error(c.error, Err::FILE_CANT_OPEN), c.expected) << c.error;
  // A real full disk.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  StoredValueFile full;
  ASSERT_EQ(full.open("/dev/full"), Err::OK);
  full.store(Value("frame"));
  // The failure is read from error() after the store, since writes to /dev/full end in ENOSPC.
  EXPECT_EQ(full.error(), Err::FILE_CANT_WRITE);
}

// Only regular files are read, each within its cap: a FIFO would block the
// reader and a device never ends. An alarm ends the test should one block.
TEST(Files, OnlyRegularFilesWithinTheirCapAreRead) {
  TestDir dir;
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", dir.file("zero").c_str()), 0);
  ASSERT_EQ(replace_file(dir.file("long"), Bytes(100, 'x')), Err::OK);
  alarm(30);
  Bytes bytes;
  for (const char* name : {"fifo", "zero"}) {
    EXPECT_EQ(read_file(dir.file(name), bytes), Err::FILE_CANT_OPEN) << name;
    IniConfig settings;
    EXPECT_EQ(settings.load(dir.file(name)), Err::FILE_CANT_OPEN) << name;
    StoredValueFileReader values;
    EXPECT_EQ(values.open(dir.file(name), 1 << 20, 1 << 20), Err::FILE_CANT_OPEN) << name;
  }
  EXPECT_EQ(read_file(dir.path(), bytes), Err::FILE_CANT_OPEN);
  // The cap is inclusive: 100 bytes are refused at 99 and read at 100.
  EXPECT_EQ(read_file(dir.file("long"), bytes, 99), Err::INVALID_DATA);
  ASSERT_EQ(read_file(dir.file("long"), bytes, 100), Err::OK);
  EXPECT_EQ(bytes.size(), 100u);
  StoredValueFileReader values;
  EXPECT_EQ(values.open(dir.file("long"), 1 << 20, 99), Err::INVALID_DATA);
  // A pending alarm would outlive this test and end the process during a later one.
  alarm(0);
}

TEST(Files, ReadListAndErrors) {
  TestDir dir;
  Bytes out;
  EXPECT_EQ(read_file(dir.file("none"), out), Err::FILE_NOT_FOUND);
  ASSERT_EQ(replace_file(dir.file("b"), text("2")), Err::OK);
  ASSERT_EQ(replace_file(dir.file("a"), text("1")), Err::OK);
  std::vector<std::string> names;
  ASSERT_EQ(list_directory(dir.path(), names), Err::OK);
  // The names come back sorted, though b was written first, and without their directory.
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(rename_file(dir.file("a"), dir.file("c")), Err::OK);
  EXPECT_EQ(remove_file(dir.file("a")), Err::FILE_NOT_FOUND);
  EXPECT_EQ(parent_directory("x/y/z.save"), "x/y");
  EXPECT_EQ(parent_directory("z.save"), ".");
  EXPECT_EQ(join_path("x/", "y"), "x/y");
}

}  // namespace
}  // namespace wf
