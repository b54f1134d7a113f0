// The event side of the journey's moves: the entry slots refreshed after a
// step and after a region change. A placeholder that does nothing until the
// event offers land.
#pragma once

namespace wf {

class GameEngine;

class EventOffers {
 public:
  static void after_step(GameEngine& engine);
  static void after_region_change(GameEngine& engine);
};

}  // namespace wf
