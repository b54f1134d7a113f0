// What an action would do now, without running it: whether it can be used, and
// a preview frame with its context, its priced costs and, in battle, the
// results of its resource and status steps played on a copy of the run. Asking
// never takes an execution id, pays nothing, moves no generator and delivers no
// fact: a run previewed any number of times is the run it was.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/action_projection.h"
#include "engine/game_engine.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class ActionExecution;
class ActionContext;

class ActionPreview {
 public:
  // Questions asked together while the run stands still, such as every action
  // of a loadout for one frame of the battle screen: one context snapshot of
  // the run serves them all, and an action asked for both its availability
  // and its preview is framed and priced once; the projections share one
  // copied engine. The run must not change while a batch lives.
  class Batch {
   public:
    explicit Batch(GameEngine& engine);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    Dict availability(Id action, Id actor_id = Id("player"));
    std::shared_ptr<ActionExecution> preview(Id action, Id actor_id = Id("player"));
    // The same, projected only when projects says so of the frame's context
    // (its costs taken off, its results still empty, as the steps are decided
    // before any of them runs); otherwise its results stay empty.
    std::shared_ptr<ActionExecution> preview(Id action, Id actor_id,
                                             const std::function<bool(const ActionContext&)>& projects);
    std::vector<std::string> effects(Id action, Id actor_id = Id("player"));

   private:
    struct Priced;
    Priced& priced(Id action, Id actor_id, Id target_id);
    // The parts of an actor's capture that every action shares; null until one is made.
    const ActionContext* shared_parts(Id actor_id);
    void keep_shared_parts(const ActionContext& captured);

    GameEngine& engine_;
    GameEngine::SnapshotHold hold_;
    std::vector<std::unique_ptr<Priced>> priced_;
    std::vector<std::unique_ptr<ActionContext>> shared_parts_;
    ActionProjection::Workspace workspace_;  // the copied engine of every projection
  };

  // {"available", "reason" ("", "cooldown", "prevented", "insufficient_resources"),
  // "unpaid_resources"}. It needs the actor's opponent.
  static Dict availability(GameEngine& engine, Id action, Id actor_id = Id("player"));
  // The preview frame: its context with the priced costs taken off the
  // actor's hit points and mana, `paid` the priced amounts.
  static std::shared_ptr<ActionExecution> preview(GameEngine& engine, Id action, Id actor_id = Id("player"));
  // The description lines: formulas outside battle, amounts of a fresh preview in it.
  static std::vector<std::string> effects(GameEngine& engine, Id action, Id actor_id = Id("player"));
};

}  // namespace wf
