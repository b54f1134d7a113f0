// The whole fixture run's content for the benchmarks that play it, with a plain
// keepsake the player can be made to carry by the thousand: never used, sold or
// worn, so the run's commands stay the same whatever it carries.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/game_engine.h"
#include "fixtures/content_fixture.h"
#include "fixtures/fixture_whole_run.h"
#include "model/definitions/consumable_definition.h"

namespace wf::bench {

constexpr int64_t WHOLE_RUN_SEED = 23;
inline const Id KEEPSAKE("item.bench.keepsake");

inline const ContentRegistry& whole_run_content() {
  static fixtures::ContentFixture* content = [] {
    auto* made = new fixtures::ContentFixture();
    fixtures::add_whole_run_fixtures(*made);
    auto& keepsake = made->define<ConsumableDefinition>(KEEPSAKE);
    keepsake.display_name = "石子";
    keepsake.stackable = false;
    return made;
  }();
  return content->registry();
}

// That many more keepsakes, each a carried item of its own, and the room for
// them; once the start has settled.
inline void carry_keepsakes(GameEngine& engine, int64_t count) {
  if (count == 0) return;
  GameState& run = engine.state;
  StatMap& base = run.player().stats.base;
  base.set(Id("inventory_slots"), base.get(Id("inventory_slots")) + static_cast<double>(count));
  for (int64_t i = 0; i < count; ++i) {
    InstanceRef keepsake = run.make_numbered(KEEPSAKE, Id("player"));
    run.item_order.push_back(keepsake->uid);
    run.instances.push_back(std::move(keepsake));
  }
  engine.rebuild();
}

}  // namespace wf::bench
