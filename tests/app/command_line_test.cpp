/*
 * Checks how argument lists become a CommandLine: a run with its limits, a help or version
 * request, or a refusal with a message. The tests go through parse, which supplies the program
 * name, so the rows hold just the user's arguments.
 */
#include "command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wf {
namespace {

using ::testing::HasSubstr;

// Takes the list by value, so the inserted name leaves the caller's row as it was and c.args[0]
// still names the option under test.
CommandLine parse(std::vector<const char*> args) {
  args.insert(args.begin(), "wayfarer");
  return parse_command_line(int(args.size()), args.data());
}

TEST(CommandLine, ReadsFramesAndSize) {
  CommandLine line = parse({"--frames", "3", "--size", "1600x900"});
  EXPECT_EQ(line.action, CommandLine::Action::RUN);
  EXPECT_EQ(line.max_frames, 3u);
  EXPECT_EQ(line.width, 1600);
  EXPECT_EQ(line.height, 900);
  CommandLine bare = parse({});
  EXPECT_EQ(bare.action, CommandLine::Action::RUN);
  // Zero here means that the option was not given; it cannot be mistaken for a typed value, since
  // "--frames 0" is refused below.
  EXPECT_EQ(bare.max_frames, 0u);
  EXPECT_EQ(bare.width, 0);
}

TEST(CommandLine, HelpAndVersionWinWhereverTheyStand) {
  EXPECT_EQ(parse({"--help"}).action, CommandLine::Action::HELP);
  EXPECT_EQ(parse({"--frames", "3", "-h"}).action, CommandLine::Action::HELP);
  // The unknown option after --version does not turn the result into REFUSE.
  EXPECT_EQ(parse({"--version", "--bogus"}).action, CommandLine::Action::VERSION);
  EXPECT_THAT(usage_text("wayfarer"), HasSubstr("--size"));
  EXPECT_THAT(version_text(), HasSubstr("Wayfarer "));
}

TEST(CommandLine, RefusesWhatItCannotRead) {
  struct Case {
    std::vector<const char*> args;
    // A part of the refusal, not its whole text: some rows expect the quoted bad value, others
    // just the option's name.
    const char* says;
  };
  const std::vector<Case> cases = {
      {{"--fullscreen"}, "未知的选项：--fullscreen"},
      {{"frames"}, "未知的选项：frames"},
      {{"--frames"}, "--frames 后面缺少取值"},
      {{"--frames", "abc"}, "“abc”"},
      {{"--frames", "12abc"}, "“12abc”"},
      {{"--frames", "-1"}, "“-1”"},
      {{"--frames", "0"}, "“0”"},
      {{"--frames", "99999999999999999999999"}, "--frames"},
      {{"--size", "100000x100000"}, "“100000x100000”"},
      {{"--size", "1600"}, "“1600”"},
      {{"--size", "1600x"}, "--size"},
      {{"--size", "0x0"}, "--size"},
      {{"--size", "1600x900x2"}, "--size"},
      {{"--size"}, "--size 后面缺少取值"},
  };
  for (const Case& c : cases) {
    CommandLine line = parse(c.args);
    EXPECT_EQ(line.action, CommandLine::Action::REFUSE) << c.args[0];
    EXPECT_THAT(line.refusal, HasSubstr(c.says)) << c.args[0];
  }
}

}  // namespace
}  // namespace wf
