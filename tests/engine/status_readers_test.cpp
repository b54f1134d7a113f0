#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "battle/status_sync_key.h"
#include "engine/active_source.h"
#include "engine/build_inputs.h"
#include "engine/game_engine.h"
#include "engine/game_state.h"
#include "fixtures/engine_fixture.h"
#include "support/check_message.h"

namespace wf {
namespace {

using fixtures::EngineFixture;

// Each reader of a status list takes the head its change number vouches for
// as the statuses it saw; a status changed behind the list's back breaks
// that, alone or with a later write near the end (which still vouches for
// the head before it), and the verified mode, walking beside the reader,
// says so.
TEST(StatusReaders, AStatusChangedBehindItsListFailsEachVerifiedReader) {
  ASSERT_TRUE(GameState::verify_holdings);
  using Read = std::function<void(GameEngine&, BuildInputs&)>;
  const auto collect = [](GameEngine& engine, BuildInputs&) {
    std::vector<BuildSnapshot::Source> sources;
    std::vector<Id> categories;
    ActiveSource::collect_input(engine.state, engine.registry, Id("player"), sources, categories);
  };
  struct Reader {
    const char* name;
    Read read;
    bool takes_a_kept_head;  // reads past a later write near the end
  };
  const std::vector<Reader> readers = {
      {"the rule index", [](GameEngine& e, BuildInputs&) { e.rule_index.rebuild(e.state, e.registry); },
       false},
      {"the grant sync", [](GameEngine& e, BuildInputs&) { e.grant_sync.sync(e); }, false},
      {"the build input", collect, true},
      {"the kept build inputs, retaken",
       [](GameEngine& e, BuildInputs& kept) { kept.retake(e.state, Id("player")); }, true},
      {"the status sync key, retaken",
       [](GameEngine& e, BuildInputs&) { e.status_sync.take(e.state, e.registry); }, true},
  };
  struct Break {
    const char* name;
    std::function<void(EffectInstance&)> write;
    const char* said;
  };
  const std::vector<Break> breaks = {
      {"its identity and revision",
       [](EffectInstance& status) {
         status.serial.renew();
         status.revision.watch(nullptr);
         status.revision.renew();
       },
       "changed under an unchanged list number"},
      {"its order", [](EffectInstance& status) { status.order += 1000; }, "kept as in order are not"},
  };
  for (const Reader& reader : readers)
    for (const Break& broken : breaks)
      for (const bool then_the_last_out : {false, true}) {
        // Only the build input reads the order of the statuses.
        if (std::string(broken.name) == "its order" && std::string(reader.name) != "the build input")
          continue;
        if (then_the_last_out && !reader.takes_a_kept_head) continue;
        SCOPED_TRACE(std::string(reader.name) + ", " + broken.name +
                     (then_the_last_out ? ", then the last out" : ""));
        EngineFixture f;
        f.status("S.calm");
        GameEngine& engine = f.start();
        for (int i = 0; i < 3; ++i) f.apply_status("S.calm");
        engine.rebuild();
        BuildInputs kept(engine.state, Id("player"), &engine.registry);
        reader.read(engine, kept);
        StatusList& effects = engine.state.player().effects;
        broken.write(*effects.front());
        if (then_the_last_out) effects.pop_back();
        const std::string said = check_message([&] { reader.read(engine, kept); });
        EXPECT_NE(said.find(broken.said), std::string::npos) << said;
      }
}

}  // namespace
}  // namespace wf
