// One row of an enemy's action slots, its active actions then its passive
// ones, with cooldowns, counters and the mark of the next action, shrunk as a
// whole to fit its width and centred in it.
#pragma once

#include <string>

#include "platform/id.h"
#include "platform/value.h"
#include "toolkit/container.h"

namespace wf {

class EnemyActionSlot;
class GameSession;
class ScreenNavigator;

class EnemyActionStrip : public ui::Container {
 public:
  static constexpr float SLOT_SIZE = 64;
  static constexpr float MAX_GAP = 16;
  static constexpr float MIN_GAP = 8;
  static constexpr float SIDE_MARGIN = 4;

  explicit EnemyActionStrip(std::string name = "EnemyActionStrip");

  // `enemy` as the session's enemy details give it; `intent` the action the
  // enemy uses next, or none.
  void show_actions(const Dict& enemy, Id intent, GameSession& session, ScreenNavigator* navigation);
  EnemyActionSlot* slot(size_t index) const;
  size_t slot_count() const { return child_count(); }

  ui::Vec2 content_minimum_size() const override { return {0, SLOT_SIZE}; }

 protected:
  void sort_children() override;

 private:
  void add_slot(Id action, Id enemy, bool passive, bool intent, const std::string& counter, int64_t cooldown,
                GameSession& session, ScreenNavigator* navigation);
};

}  // namespace wf
