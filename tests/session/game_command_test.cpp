/*
 * Feeds command records to GameCommand::execute and checks what reaches the handlers and what is
 * refused on the way. The fixture replaces a few handlers of the standard table with stubs that
 * keep their converted arguments, so conversion is tested without any game rule running. Later
 * tests swap in a null handler or one that throws, to check how each is turned into a result.
 */
#include "session/game_command.h"

#include <gtest/gtest.h>

#include "fixtures/engine_fixture.h"
#include "platform/check.h"
#include "run/journey_state.h"

namespace wf {
namespace {

struct Commands : ::testing::Test {
  Commands() {
    // The members are initialized before this body runs, so the table already holds its standard
    // rows; ops not listed here keep their own handlers.
    for (const char* op : {"start", "select", "use", "rival_duel_result", "body"})
      table->set_handler(Id(op), [this](GameEngine&, const Array& args) {
        seen = Value(args);
        return CommandResult{};
      });
  }
  CommandResult run(const Value& record) { return GameCommand::execute(f.engine(), record, *table); }
  fixtures::EngineFixture f;
  std::shared_ptr<CommandTable> table = CommandTable::standard();
  Value seen;
};

TEST_F(Commands, ArgumentsConvertToWhatTheirHandlerTakes) {
  f.start();
  EXPECT_EQ(table->rows().size(), 31u);
  struct Case {
    Value record;
    Array args;
  };
  // The text "2" and the real 2.0 both arrive as the integer 2, an omitted trailing argument
  // arrives as an empty string, and 1 becomes true for "body".
  const std::vector<Case> cases = {
      {GameCommand::make("start", {"character.hero"}), {"character.hero", ""}},
      {GameCommand::make("start", {"character.hero", "T1"}), {"character.hero", "T1"}},
      {GameCommand::make("select", {"2", ""}), {2, ""}},
      {GameCommand::make("select", {2}), {2, ""}},
      {GameCommand::make("select", {2.0, "i1"}), {2, "i1"}},
      {GameCommand::make("use", {"i3"}), {"i3", ""}},
      {GameCommand::make("body", {1}), {true}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(run(c.record).error, Err::OK) << c.record.debug_text();
    EXPECT_EQ(seen, Value(c.args)) << c.record.debug_text();
  }
}

TEST_F(Commands, UntrustedRecordsAreRefusedBeforeAnyHandlerRuns) {
  f.start();
  // Conversion must lose nothing: 2.5 is refused where 2.0 passes. Missing required arguments,
  // surplus ones and unknown ops are refused with the same code.
  const std::vector<Value> bad = {
      Value("start"),
      Value(Dict{{"args", Array{"character.hero"}}}),
      Value(Dict{{"op", 3}}),
      Value(Dict{{"op", "select"}, {"args", Dict{}}}),
      GameCommand::make("select", {"two"}),
      GameCommand::make("select", {"2.5"}),
      GameCommand::make("select", {2.5}),
      GameCommand::make("select", {Array{}}),
      GameCommand::make("select", {1, "", "extra"}),
      GameCommand::make("start"),
      GameCommand::make("use", {7}),
      GameCommand::make("body", {"yes"}),
      GameCommand::make("loadout", {Array{"A1", 2}}),
      GameCommand::make("rival_duel_result", {"won"}),
      GameCommand::make("fly"),
  };
  for (const Value& record : bad) {
    // Reset for each record, so arguments kept from an earlier call cannot hide or fake a handler
    // run.
    seen = Value();
    EXPECT_EQ(run(record).error, Err::INVALID_PARAMETER) << record.debug_text();
    EXPECT_TRUE(seen.is_null());
  }
  EXPECT_FALSE(f.engine().is_busy());
}

TEST_F(Commands, AFinishedRunRefusesAllButTheDuelResult) {
  GameEngine& engine = f.start();
  engine.state.journey.phase = JourneyState::Phase::COMPLETE;
  CommandResult result = run(GameCommand::make("claim_all"));
  EXPECT_EQ(result.error, Err::UNAVAILABLE);
  EXPECT_EQ(result.details, "本局旅途已经结束");
  EXPECT_EQ(run(GameCommand::make("rival_duel_result", {Dict{}})).error, Err::OK);
  // An op whose rule is missing names the handler it lacks.
  engine.state.journey.phase = JourneyState::Phase::TRAVEL;
  // A null handler keeps the op known, so the answer is UNAVAILABLE with a name, not the
  // INVALID_PARAMETER an unknown op gets.
  table->set_handler(Id("leave"), nullptr);
  result = run(GameCommand::make("leave"));
  EXPECT_EQ(result.error, Err::UNAVAILABLE);
  EXPECT_EQ(result.details, "handler not built: EventController.leave");
}

// A content hook that raises while a handler checks its command refuses the
// command with the check's message and the definition, the run untouched;
// once the command has begun, the raise ends the resolution.
TEST_F(Commands, AHookRaisingInACommandsCheckRefusesItAndOneRaisingAfterItsStartFailsTheRun) {
  for (const bool begun : {false, true}) {
    GameEngine& engine = f.start();
    table->set_handler(Id("use"), [begun](GameEngine& used, const Array&) -> CommandResult {
      // start_command is the dividing line: before it a throw is a refusal, after it the engine
      // counts as failed.
      if (begun) used.start_command(Id("use"));
      CheckFailure failure("A price without its number", __FILE__, __LINE__);
      failure.name_definition(Id("T.sour"));
      throw failure;
    });
    Bytes before;
    engine.encode_checkpoint(before);
    const CommandResult result = run(GameCommand::make("use", {"i00000001"}));
    EXPECT_EQ(result.error, Err::UNAVAILABLE);
    EXPECT_EQ(result.details, "A price without its number (T.sour)");
    EXPECT_EQ(engine.is_failed(), begun);
    EXPECT_FALSE(engine.is_busy());
    // The state is compared only for the refusal, where the encoded checkpoint must match byte for
    // byte.
    if (begun) continue;
    Bytes after;
    engine.encode_checkpoint(after);
    EXPECT_EQ(after, before);
  }
}

}  // namespace
}  // namespace wf
