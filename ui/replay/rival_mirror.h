// The rival mirror view's engine room: a second session that watches the
// rival's run in replay mode and the player that drives it from the rival's
// document. As a node it gives both their frames, the session's step first.
#pragma once

#include <memory>

#include "platform/clock.h"
#include "platform/err.h"
#include "platform/value.h"
#include "toolkit/node.h"

namespace wf {

class GameSession;
class ReplayPlayer;

class RivalMirror : public ui::Node {
 public:
  RivalMirror(std::unique_ptr<GameSession> session, const Clock* clock);
  ~RivalMirror() override;

  // Loads the rival's document and shows its latest step.
  Err open(const Value& document);

  GameSession& session() const { return *session_; }
  ReplayPlayer& player() const { return *player_; }

  void process(double delta) override;
  bool wants_frames() const override;

 private:
  std::unique_ptr<GameSession> session_;
  std::unique_ptr<ReplayPlayer> player_;
};

}  // namespace wf
