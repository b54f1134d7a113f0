// One command of a recorded run as the benchmarks play it: executed, pumped
// to idle, then the checkpoint captured, encoded and hashed with SHA-256.
#pragma once

#include <benchmark/benchmark.h>

#include "engine/game_engine.h"
#include "platform/digest.h"
#include "session/game_command.h"

namespace wf::bench {

// False when the command was refused.
inline bool play_recorded(GameEngine& engine, const Value& command, const CommandTable& table, Bytes& bytes) {
  if (GameCommand::execute(engine, command, table).error != Err::OK) return false;
  while (engine.is_busy()) engine.pump();
  bytes.clear();
  engine.encode_checkpoint(bytes);
  benchmark::DoNotOptimize(sha256_hex(bytes));
  return true;
}

}  // namespace wf::bench
