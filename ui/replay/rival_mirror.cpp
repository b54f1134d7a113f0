/*
 * Owns a session and the player that replays a document on it. Opening goes straight to the
 * player, while a frame reaches the session only if it wants one.
 */
#include "replay/rival_mirror.h"

#include "session/game_session.h"
#include "session/replay_player.h"

namespace wf {

RivalMirror::RivalMirror(std::unique_ptr<GameSession> session, const Clock* clock)
    : Node("RivalMirror"), session_(std::move(session)) {
  player_ = std::make_unique<ReplayPlayer>(*session_, nullptr, std::string(), clock);
}

// The player listens to the session: it goes first.
RivalMirror::~RivalMirror() {
  player_.reset();
  session_.reset();
}

Err RivalMirror::open(const Value& document) {
  return player_->open_rival(document);
}

// Either one is enough to keep frames coming, so playback goes on while the session is idle.
bool RivalMirror::wants_frames() const {
  return session_->wants_frames() || player_->wants_frames();
}

void RivalMirror::process(double delta) {
  if (session_->wants_frames()) session_->frame();
  player_->process(delta);
}

}  // namespace wf
