// Foreign bytes as a checkpoint: a load either fails cleanly (an error code, a
// failed engine, no crash) or gives a run that captures, loads and captures
// again to the same bytes.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "fixtures/engine_fixture.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/character_definition.h"
#include "platform/value_codec.h"

namespace {

using namespace wf;

// The shapes of run the seed corpus holds; BATTLE is also the run whose
// content and rules every input is loaded against.
enum class Shape { BATTLE, FRESH, IDLE, WAITING };
constexpr std::pair<Shape, const char*> SHAPES[] = {
    {Shape::BATTLE, "battle"}, {Shape::FRESH, "fresh"}, {Shape::IDLE, "idle"}, {Shape::WAITING, "waiting"}};

// BATTLE: instances, statuses, a duel talent to repair and a battle in
// progress. FRESH: a run just made. IDLE: the player's instances and statuses
// and no enemy. WAITING: an enemy with statuses and no battle yet.
struct Run {
  explicit Run(Shape shape = Shape::BATTLE) {
    CharacterDefinition& hero = f.content.define<CharacterDefinition>("character.hero");
    hero.duel_talent = "T.duel";
    f.scripted("T.duel");
    f.content.define<ActionDefinition>("A.new");
    f.acquire_directly();
    f.scripted("T1");
    f.scripted("T2");
    f.status("S1");
    GameEngine& engine = f.start(42);
    if (shape != Shape::FRESH) {
      GameState& state = engine.state;
      state.character_id = "character.hero";
      state.player().definition_id = "character.hero";
      state.player().stats.base = {{"hp_max", 100}, {"mp_max", 20}};
      state.player().hp = 64;
      state.player().initialized = true;
      f.own("character.hero");
      f.own("T1")->progress = {{"count", 2}};
    }
    if (shape == Shape::IDLE) {
      f.own("T2")->progress = {{"count", 1}, {"name", "旅人"}};
      f.apply_status("S1")->expires_at = 9;
    }
    if (shape == Shape::BATTLE || shape == Shape::WAITING) {
      f.add_enemy("enemy.none").hp = 30;
      f.apply_status("S1", "enemy")->expires_at = 4;
    }
    if (shape == Shape::WAITING) f.apply_status("S1")->expires_at = 2;
    if (shape == Shape::BATTLE) f.start_battle();
    engine.rebuild();
    f.command({});
  }
  fixtures::EngineFixture f;
};

Run& run() {
  static Run made;
  return made;
}

}  // namespace

// WF_WRITE_SEEDS=dir writes a checkpoint of each shape there: the seeds of
// fuzz/corpus/checkpoint, made anew when the checkpoint format changes.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* dir = std::getenv("WF_WRITE_SEEDS");
  if (!dir) return 0;
  for (const auto& [shape, name] : SHAPES) {
    Run made(shape);
    const Value checkpoint = made.f.engine().capture_checkpoint();
    GameEngine check(run().f.engine().registry, 1, run().f.rules);
    if (check.load_checkpoint(checkpoint) != Err::OK) {
      std::fprintf(stderr, "seed %s does not load: %s\n", name, check.error_message.c_str());
      std::abort();
    }
    const Bytes bytes = encode_value(checkpoint);
    std::ofstream(std::string(dir) + "/" + name + ".cbor", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Run& fixture = run();
  Value checkpoint;
  if (decode_value({data, size}, checkpoint) != Err::OK) return 0;
  GameEngine engine(fixture.f.engine().registry, 1, fixture.f.rules);
  static const Bytes untouched = encode_value(engine.capture_checkpoint());
  if (engine.load_checkpoint(checkpoint) != Err::OK) {
    // A refused load leaves the engine exactly as it was, and usable.
    if (engine.is_failed() || encode_value(engine.capture_checkpoint()) != untouched) __builtin_trap();
    return 0;
  }
  const Value first = engine.capture_checkpoint();
  GameEngine again(fixture.f.engine().registry, 1, fixture.f.rules);
  if (again.load_checkpoint(first) != Err::OK) __builtin_trap();
  const Bytes stored = encode_value(first);
  if (encode_value(again.capture_checkpoint()) != stored) __builtin_trap();
  // The stored form written straight must be the tree's bytes for any loadable run.
  Bytes written;
  engine.encode_checkpoint(written);
  if (written != stored) __builtin_trap();
  return 0;
}
