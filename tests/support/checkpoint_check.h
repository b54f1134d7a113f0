// The checkpoint of a run, loaded into a fresh engine with the same rules,
// captures to the same bytes.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/game_engine.h"
#include "platform/value_codec.h"

namespace wf {

inline ::testing::AssertionResult checkpoint_round_trips(const GameEngine& engine) {
  const Bytes bytes = encode_value(engine.capture_checkpoint());
  Value decoded;
  if (decode_value(bytes, decoded) != Err::OK)
    return ::testing::AssertionFailure() << "the checkpoint does not decode";
  GameEngine copy(engine.registry, 1, engine.shared_rules());
  if (Err err = copy.load_checkpoint(decoded); err != Err::OK)
    return ::testing::AssertionFailure() << "the checkpoint does not load: " << err_text(err);
  if (encode_value(copy.capture_checkpoint()) != bytes)
    return ::testing::AssertionFailure() << "the loaded run captures other bytes";
  return ::testing::AssertionSuccess();
}

}  // namespace wf
