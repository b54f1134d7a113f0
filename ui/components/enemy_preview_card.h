// What the player is about to fight: the nameplate, one line of the enemy's
// main stats and its actions.
#pragma once

#include <string>

#include "components/enemy_action_strip.h"
#include "components/enemy_nameplate.h"
#include "platform/id.h"

namespace wf {

class GameSession;
class ScreenNavigator;

class EnemyPreviewCard : public ui::VBoxContainer {
 public:
  explicit EnemyPreviewCard(std::string name = "EnemyPreviewCard");

  void configure(Id id, GameSession& session, ScreenNavigator* navigation);

  EnemyNameplate& nameplate() const { return *nameplate_; }
  ui::Label& stats() const { return *stats_; }
  EnemyActionStrip& actions() const { return *actions_; }

 private:
  EnemyNameplate* nameplate_;
  ui::Label* stats_;
  EnemyActionStrip* actions_;
};

}  // namespace wf
