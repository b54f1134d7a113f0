/*
 * Compares what the engine says a player action will do with what the battle then records.
 * previewed_figures reads costs, attack amounts and keyed resource steps out of an ActionPreview,
 * while executed_figures reads the same three out of the last command's facts.
 * expect_preview_matches_execution ties them together: it lands the action, previews it, spins and
 * compares. The preview has to come before the spin, which changes the battle it is priced
 * against.
 */
#include "support/combat_preview_check.h"

#include <gtest/gtest.h>

#include "battle/action_execution.h"
#include "battle/action_preview.h"
#include "model/contexts/action_context.h"
#include "model/definitions/action_definition.h"
#include "support/content_harness.h"

namespace wf::fixtures {

namespace {

// A keyed attack is built in the frame the preview captured for it, after the
// earlier steps were projected; the others in the preview's own context.
const ActionContext& frame_of(const ActionExecution& preview, const ActionStep& step) {
  // A step with no key, or with a key the preview captured no frame for, falls back to the
  // preview's input. The result refers into the preview, so the caller must hold the preview while
  // using it.
  const auto& frames = preview.input->results->frames;
  const auto found = step.result_key.empty() ? frames.end() : frames.find(step.result_key);
  return found != frames.end() ? *found->second : *preview.input;
}

// A key missing on one side counts as 0 there, so {mp: 0} matches an empty map, but {mp: 5}
// against an empty map fails as a cost that never happened.
void expect_same(const std::map<std::string, double>& previewed, const std::map<std::string, double>& done,
                 const char* what) {
  for (const auto& [key, amount] : done) {
    const auto found = previewed.find(key);
    const double shown = found == previewed.end() ? 0.0 : found->second;
    EXPECT_DOUBLE_EQ(shown, amount) << what << " " << key;
  }
  // The first loop walks only what happened; without this one, a previewed amount with no
  // counterpart would pass unnoticed.
  for (const auto& [key, amount] : previewed)
    if (!done.contains(key)) {
      EXPECT_DOUBLE_EQ(amount, 0.0) << what << " " << key << " never happened";
    }
}

}  // namespace

// Call it before battle or start, which read player_stats when they build the player.
void set_combat_stats(ContentHarness& h) {
  for (const auto& [stat, value] : StatMap{{"hp_max", 1000}, {"mp_max", 500}, {"atk", 100}, {"strength", 10},
                                           {"agility", 30}, {"intelligence", 20}, {"armor", 10}})
    h.player_stats.set(stat, value);
}

void spin_action(ContentHarness& h, Id action, double hp) {
  h.loadout = {action};
  h.battle();
  // Comes after battle, because start stands the player at hp_max and would overwrite an earlier
  // value.
  if (hp >= 0) h.engine().state.player().hp = hp;
  h.spin();
}

std::vector<double> attack_bases(const ContentHarness& h) {
  std::vector<double> bases;
  for (const FactRef& fact : h.facts(GameFact::ATTACK_RESOLVED))
    if (fact->subject.is_from(PLAYER)) bases.push_back(fact->attack().base());
  return bases;
}

double restored(const ContentHarness& h, Id actor, Id resource) {
  double total = 0;
  for (const FactRef& fact : h.facts(GameFact::RESOURCE_RECOVERED)) {
    const ResourceFactView& view = fact->resource_result();
    if (fact->subject.is_to(actor) && view.resource() == resource && view.reason() != Id("spin_regeneration"))
      total += view.actual();
  }
  return total;
}

ActionFigures previewed_figures(GameEngine& engine, Id action) {
  ActionFigures figures;
  const std::shared_ptr<ActionExecution> preview = ActionPreview::preview(engine, action);
  for (const auto& [resource, amount] : preview->paid)
    if (amount.as_real() != 0) figures.paid[std::string(resource.text())] = amount.as_real();
  const ActionDefinition* definition = engine.registry.find_as<ActionDefinition>(action);
  // The steps are asked for with the preview's own input, so they are the ones that fit the battle
  // as previewed. Attacks are collected in step order, which the later comparison relies on.
  for (const ActionStepPtr& step : definition->steps(*preview->input)) {
    if (step->kind == ActionStep::Kind::ATTACK) {
      figures.attacks.push_back(step->attack_request(frame_of(*preview, *step)).amount);
    } else if (step->kind == ActionStep::Kind::RESOURCE && !step->result_key.empty()) {
      // A keyed step the preview did not project is left out instead of being shown as 0.
      const ActionResults& results = *preview->input->results;
      if (results.projected_resources.contains(step->result_key))
        figures.resources[step->result_key.str()] = results.resource(step->result_key).actual;
    }
  }
  return figures;
}

ActionFigures executed_figures(const ContentHarness& h, Id action) {
  ActionFigures figures;
  for (const FactRef& fact : h.facts(GameFact::COST_PAID)) {
    if (!fact->subject.is_from(PLAYER) || fact->subject.action_id() != action) continue;
    for (const auto& [resource, amount] : fact->data.at("paid").as_dict())
      if (amount.as_real() != 0) figures.paid[std::string(resource.text())] = amount.as_real();
  }
  for (const FactRef& fact : h.facts(GameFact::ATTACK_RESOLVED))
    if (fact->subject.is_from(PLAYER) && fact->subject.action_id() == action)
      figures.attacks.push_back(fact->attack().base());
  for (Id kind : {GameFact::RESOURCE_RECOVERED, GameFact::RESOURCE_LOST})
    for (const FactRef& fact : h.facts(kind)) {
      // The first fact of a key wins, and recoveries are read before losses: a key that recovered
      // 12 and then 3 keeps 12. Drains are skipped even when they carry a key.
      const std::string key = fact->subject.effect_key().str();
      if (key.empty() || fact->resource_result().reason() == Id("drain")) continue;
      if (!figures.resources.contains(key)) figures.resources[key] = fact->resource_result().actual();
    }
  return figures;
}

void expect_preview_matches_execution(ContentHarness& h, Id action) {
  h.land(action);
  const ActionFigures previewed = previewed_figures(h.engine(), action);
  h.spin();
  const ActionFigures done = executed_figures(h, action);
  bool executed = false;
  // Without this check, an action that never ran but previews no figures would compare empty with
  // empty and pass.
  for (const FactRef& fact : h.facts(GameFact::ACTION_USED))
    executed = executed || (fact->subject.is_from(PLAYER) && fact->subject.action_id() == action);
  ASSERT_TRUE(executed) << "the action did not execute";
  expect_same(previewed.paid, done.paid, "cost");
  // Compares count, order and exact values, while costs and resources allow the small rounding
  // difference of EXPECT_DOUBLE_EQ.
  EXPECT_EQ(previewed.attacks, done.attacks) << "attack amounts";
  // Only the keyed steps of the action itself are projected; facts of other
  // keys (a completion's recovery) have no preview.
  std::map<std::string, double> keyed;
  for (const auto& [key, amount] : done.resources)
    if (previewed.resources.contains(key)) keyed[key] = amount;
  expect_same(previewed.resources, keyed, "resource step");
}

}  // namespace wf::fixtures
