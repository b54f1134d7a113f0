// The window's path headless, on the shipped catalog: a new run of the first
// character through the prologue, its fight won by spins and its rewards
// claimed, into the first region; there a slot is saved, going home writes the
// autosave, and the start screen continues it, in the same session and in a
// new one as after a restart. The figures the journey screen and the save
// browser show come back as they were before the save.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/game_engine.h"
#include "fixtures/shipped_catalog.h"
#include "run/event_offers.h"
#include "run/reward_controller.h"
#include "session/game_command.h"
#include "support/session_harness.h"
#include "test_dir.h"

namespace wf {
namespace {

const Id FIRST_CHARACTER("character.apprentice");
const Id PROLOGUE("region.prologue");

// What the character panel and a save's listing show of the player.
struct Figures {
  double hp = 0, mp = 0, hp_max = 0, mp_max = 0;
  bool operator==(const Figures&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Figures& f) {
  return out << "hp " << f.hp << "/" << f.hp_max << " mp " << f.mp << "/" << f.mp_max;
}

Figures run_figures(GameSession& session) {
  const ActorState& player = session.engine()->state.player();
  return {player.hp, player.mp, player.stats.value(Id("hp_max")), player.stats.value(Id("mp_max"))};
}

Figures shown_figures(GameSession& session) {
  const Value view = session.snapshot();
  const Value& player = view["actors"]["player"];
  return {player["hp"].as_real(), player["mp"].as_real(), view["stats"]["hp_max"].as_real(),
          view["stats"]["mp_max"].as_real()};
}

Figures listed_figures(const Dict& entry) {
  const Value& m = entry.at("metadata");
  return {m["hp"].as_real(), m["mp"].as_real(), m["hp_max"].as_real(), m["mp_max"].as_real()};
}

Value command(const char* op, Array args = {}) {
  return GameCommand::make(op, std::move(args));
}

// The next press of the window's path: spin a running fight, claim what a won
// one left, else take the open page's first choice. Null once the run stands
// in the first region after the prologue.
Value next_press(GameEngine& engine) {
  if (engine.state.battle.is_active()) return command("spin");
  if (!engine.state.pending_battle.empty()) return command("confirm");
  if (!engine.state.battle.pending_rewards.empty()) return command("claim_battle");
  if (RewardController::has_pending(engine)) return command("claim_all");
  if (engine.state.draw.blocks_play()) return command("select", {0, ""});
  if (engine.state.journey.region_id != PROLOGUE) return Value();
  const Value current = EventOffers::view(engine)["current"];
  if (!current.is_dict() || !current.as_dict().contains("choices")) return Value();
  return command("choice", {current["choices"].as_array().front()["id"].as_string()});
}

struct ContinueFigures : ::testing::Test {
  // Plays the seed's run into the first region; false when it cannot get there.
  bool play_to_first_region(SessionHarness& h, int64_t seed) {
    if (h.new_run(FIRST_CHARACTER, seed) != Err::OK) return false;
    starting_mp = h.session.engine()->state.player().mp;
    for (int presses = 0; presses < 60; ++presses) {
      const Value press = next_press(*h.session.engine());
      if (press.is_null()) return h.session.engine()->state.journey.region_id != PROLOGUE;
      if (h.perform(press) != Err::OK || !h.failure().empty()) return false;
    }
    return false;
  }
  TestDir dir;
  double starting_mp = 0;
};

TEST_F(ContinueFigures, SaveHomeAndContinueShowTheFiguresOfBeforeTheSave) {
  // A fight that paid mana leaves MP below the full MP the run began with,
  // so a refill on the way would show; one that paid none is the other case.
  bool spent = false, unspent = false;
  for (int64_t seed = 1; seed <= 12 && !(spent && unspent); ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string data = dir.file("seed" + std::to_string(seed));
    auto h = std::make_unique<SessionHarness>(fixtures::shipped_catalog(), data);
    ASSERT_TRUE(play_to_first_region(*h, seed)) << h->failure();
    const Figures before = run_figures(h->session);
    (before.mp < starting_mp ? spent : unspent) = true;
    EXPECT_EQ(shown_figures(h->session), before);

    ASSERT_EQ(h->slots.save_slot(0), Err::OK);
    EXPECT_EQ(listed_figures(h->slots.entry(h->slots.slot_path(0))), before);
    h->slots.autosave_now();  // what going home does
    EXPECT_EQ(listed_figures(h->slots.entry(h->slots.resume_path())), before);

    ASSERT_EQ(h->slots.continue_run(), Err::OK);
    h->settle();
    EXPECT_EQ(run_figures(h->session), before) << "continued in the same session";
    EXPECT_EQ(shown_figures(h->session), before) << "continued in the same session";

    h = std::make_unique<SessionHarness>(fixtures::shipped_catalog(), data);
    ASSERT_EQ(h->slots.continue_run(), Err::OK);
    h->settle();
    EXPECT_EQ(shown_figures(h->session), before) << "continued after a restart";
    ASSERT_EQ(h->slots.load_slot(0), Err::OK);
    h->settle();
    EXPECT_EQ(shown_figures(h->session), before) << "the slot loaded";
  }
  EXPECT_TRUE(spent) << "no seed's prologue fight paid mana";
  EXPECT_TRUE(unspent) << "every seed's prologue fight paid mana";
}

}  // namespace
}  // namespace wf
