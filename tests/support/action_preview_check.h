// Whether a player action's preview says what its landing then does. The
// preview is read against the battle as it stands, then the action lands and
// the last command's facts are read back, two ways:
// - its lines: every figure they computed ("120(400%智力)") is among the
//   numbers the landing recorded (each attack's base amount, each recovery or
//   loss asked for, the costs paid, the odds of a chance, the parameters of
//   each status it applied), rounded as the preview rounds;
// - its figures: the priced costs are what was paid, each attack's amount as
//   built is its amount as resolved, and each keyed resource step moves what
//   was projected. Nothing random may differ between the two, so such a test
//   fights without evasion or criticals (set_combat_stats).
// Either way, asking for the preview changed nothing of the run, its generator
// included.
//
//   ContentHarness h;
//   h.battle();
//   EXPECT_TRUE(preview_agrees(preview_then_land(h, Id("A03"))));
//   expect_preview_matches_execution(h, Id("CB001"));
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/id.h"

namespace wf {
class ActionContext;
class GameEngine;
}

namespace wf::fixtures {

class ContentHarness;

struct ActionFigures {
  std::map<std::string, double> paid;       // resource to amount
  std::vector<double> attacks;              // each attack's amount before defences
  std::map<std::string, double> resources;  // a keyed resource step's actual amount
};

struct PreviewAndLanding {
  std::vector<std::string> lines;  // the preview's description
  std::vector<double> shown;       // the numbers it shows, formulas left out
  ActionFigures previewed;         // the figures the preview computed
  bool run_unchanged = true;       // the preview left the run's checkpoint as it was: nothing rolled
  std::vector<double> done;        // the numbers the landing recorded
  ActionFigures executed;          // the figures of the action's own execution
  bool action_used = false;        // the player's action executed at all
};

// The harness must be in a battle, the player to spin. The player's chain is
// kept open, so what the landing applied still stands when it is read.
PreviewAndLanding preview_then_land(ContentHarness& harness, Id action);
// The same for an action that acts by its hooks (an auxiliary on the wheel):
// the preview, then whatever act does to set them off.
PreviewAndLanding preview_then(ContentHarness& harness, Id action, const std::function<void()>& act);

// The figures a line computed from the battle: each number shown with its
// formula after it ("120(400%智力)"), one followed by "%" as a share.
std::vector<double> shown_numbers(const std::string& line);

// unrecorded: figures the test knows no fact records (a threshold checked
// and not crossed), passed over.
::testing::AssertionResult preview_agrees(const PreviewAndLanding& seen,
                                          const std::vector<double>& unrecorded = {});

// The series' tests fight with these: the player has every attribute the
// formulas read, the enemy neither armour nor block, and nobody evades or crits.
void set_combat_stats(ContentHarness& h);

// A battle with the action as the whole loadout, the player's HP set to hp
// (left full when negative), and one spin.
void spin_action(ContentHarness& h, Id action, double hp = -1);

// The figures of a preview of the player's action.
ActionFigures previewed_figures(GameEngine& engine, Id action);
// The figures of the last command's execution of the player's action.
ActionFigures executed_figures(const ContentHarness& h, Id action);

// Two previews of one action say the same: the context's balances, gold,
// stats and paid costs, every projected resource result, and each keyed
// attack's frame with what it read of the projection copy.
void expect_same_preview(const ActionContext& got, const ActionContext& alone);

// Previews the action, lands on it once (the chain as the harness set it) and
// expects the same figures.
void expect_preview_matches_execution(ContentHarness& h, Id action);

}  // namespace wf::fixtures
