#include "engine/engine_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wf {
namespace {

using Kind = RuleEffect::Kind;
using Names = std::vector<std::string>;

constexpr const char* STEP_NAMES[] = {"DROP_WEIGHTLESS_ACTIONS",
                                      "PUBLISH_BUILD_CHANGES",
                                      "GRANT_RIVAL_TALENT",
                                      "FINISH_BATTLE",
                                      "POSSESSION",
                                      "EVENT",
                                      "COURTYARD",
                                      "RECIPES",
                                      "MERCHANTS",
                                      "FIXED_ENCOUNTERS",
                                      "JOURNEY",
                                      "BEGIN_BATTLE",
                                      "DRAW",
                                      "PREPARE_RIVAL",
                                      "ADVANCE_RIVAL",
                                      "RIVAL_RULES"};
static_assert(std::size(STEP_NAMES) == SettleChain::STEP_COUNT);

// An effect kind without a handler fails the engine once applied, but a settle
// step nobody registered answers "nothing pending" in silence: a command then
// settles without its battle end or journey step. These are the kinds and
// steps the standard rules still leave to subsystems not built yet. Every
// subsystem that lands shortens the lists; the entries of subsystems 1 to 6
// go once all of their pieces are built.
TEST(StandardRules, OnlyTheHandlersAndStepsOfSubsystemsNotBuiltYetAreMissing) {
  const EngineRules& rules = *EngineRules::standard();
  Names kinds;
  for (int i = 0; i < RuleEffect::KIND_COUNT; ++i)
    if (!rules.dispatch.find(static_cast<Kind>(i)))
      kinds.push_back(RuleEffect::kind_name(static_cast<Kind>(i)));
  Names steps;
  for (int i = 0; i < SettleChain::STEP_COUNT; ++i)
    if (!rules.settle_chain.has(static_cast<SettleChain::Step>(i))) steps.push_back(STEP_NAMES[i]);

  // Shortened by every subsystem that registers its handlers and steps.
  // clang-format off
  const Names missing_kinds = {};
  const Names missing_steps = {};
  // clang-format on
  EXPECT_EQ(kinds, missing_kinds);
  EXPECT_EQ(steps, missing_steps);
}

}  // namespace
}  // namespace wf
