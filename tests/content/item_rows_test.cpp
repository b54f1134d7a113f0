// Consumable rows: a passive one answers the phases it lists; any other
// counts as overriding no phase hook, so it needs no phases.
#include "content/kit/item_rows.h"

#include <gtest/gtest.h>

#include "model/contexts/adjustment_context.h"
#include "model/records/content_instance.h"
#include "model/records/rule_adjustment.h"
#include "platform/rng.h"

namespace wf {
namespace {

using content::ConsumableRow;
using content::RowConsumable;

// No hook, no phases and no passive flag are set, so this row stands for the case where
// overrides_before() has to be false.
constexpr ConsumableRow PLAIN = {.id = "test.item.plain"};
// The hook captures nothing, which lets the lambda be a constant part of a constexpr row. It
// pushes exactly one adjustment, and the size check in the test counts on that single entry.
constexpr ConsumableRow WARD = {
    .id = "test.item.ward",
    .passive = true,
    .phases = {AdjustmentPhase::DEATH},
    .before = [](const ConsumableRow&, AdjustmentPhase, const AdjustmentContext&, RuleAdjustments& out) {
      out.push_back(RuleAdjustment::resurrect());
    }};

TEST(ConsumableRows, OnlyARowWithABeforeHookAnswersPhases) {
  const auto plain = DefinitionTable::make_row<RowConsumable>(PLAIN, nullptr);
  EXPECT_FALSE(plain->overrides_before());
  const auto ward = DefinitionTable::make_row<RowConsumable>(WARD, nullptr);
  EXPECT_TRUE(ward->overrides_before());
  EXPECT_EQ(ward->listened_phases, std::vector<AdjustmentPhase>{AdjustmentPhase::DEATH});
  ContentInstance instance;
  Rng generator(1);
  const AdjustmentContext context(instance, nullptr, StatMap(), generator, Frozen<Query>(Query()), 1.0);
  RuleAdjustments out;
  ward->before(AdjustmentPhase::DEATH, context, out);
  // An ASSERT rather than an EXPECT, because out[0] is read next and an empty list has no such
  // element.
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].kind, RuleAdjustment::Kind::RESURRECT);
}

}  // namespace
}  // namespace wf
