/*
 * Reads an action's preview in two forms, the numbers printed in its lines and the figures
 * computed from its steps, then reads the same quantities back from the facts of the landing.
 * capture fixes the order both depend on: a checkpoint, the preview, a second checkpoint, the act,
 * and only then the facts. preview_agrees looks each printed number up in one unlabelled pool of
 * recorded numbers, while expect_preview_matches_execution compares amounts by resource, by step
 * key and by attack order. expect_same_preview stands apart: it compares two preview contexts with
 * each other and needs no landing.
 */
#include "support/action_preview_check.h"

#include <cmath>
#include <cstdlib>

#include "battle/action_execution.h"
#include "battle/action_preview.h"
#include "engine/game_engine.h"
#include "model/contexts/action_context.h"
#include "model/definitions/action_definition.h"
#include "model/records/resource_result.h"
#include "platform/value.h"
#include "presentation/number_format.h"
#include "support/content_harness.h"

namespace wf::fixtures {

namespace {

bool is_number_char(char c) {
  return (c >= '0' && c <= '9') || c == '.';
}

// A null or a value that is no number adds nothing, so callers can pass the result of find()
// directly and a fact without the field is passed over.
void add_number(std::vector<double>& out, const Value* value) {
  if (value != nullptr && value->is_number()) out.push_back(value->as_real());
}

// Every number of a dictionary's values, one level down.
void add_numbers(std::vector<double>& out, const Value* value) {
  if (value == nullptr || !value->is_dict()) return;
  for (const auto& [key, entry] : value->as_dict().entries()) add_number(out, &entry);
}

// Facts are taken whoever their subject is, and nothing in the result says which fact a number
// came from; executed_figures is the one that filters by player and action.
std::vector<double> landing_numbers(const ContentHarness& h) {
  std::vector<double> done;
  for (const FactRef& fact : h.facts(GameFact::ATTACK_RESOLVED)) done.push_back(fact->attack().base());
  // Settled damage is no attack: what it asked for is what stood before any defence.
  for (const FactRef& fact : h.facts(GameFact::DAMAGE_RESOLVED))
    add_number(done, fact->data.find("after_defense"));
  for (Id kind : {GameFact::RESOURCE_RECOVERED, GameFact::RESOURCE_LOST})
    for (const FactRef& fact : h.facts(kind)) add_number(done, fact->data.find("requested"));
  for (const FactRef& fact : h.facts(GameFact::COST_PAID)) add_numbers(done, fact->data.find("paid"));
  for (const FactRef& fact : h.facts(GameFact::CHANCE_CHECKED)) {
    const Value* percent = fact->data.find("probability");
    // The fact holds a percentage, while shown_numbers turns a printed percentage into a share, so
    // a recorded 35 has to become 0.35 to meet it.
    if (percent && percent->is_number()) done.push_back(percent->as_real() / 100.0);
  }
  for (const FactRef& fact : h.facts(GameFact::ATTRIBUTES_TRANSFERRED))
    add_number(done, fact->data.find("fraction"));
  for (const FactRef& fact : h.facts(GameFact::STATUS_APPLIED)) {
    const Value* uid = fact->data.find("uid");
    if (uid == nullptr || !uid->is_string()) continue;
    // The cast is there only to reach the engine's lookup from a const harness; the instance is
    // read and not changed. A status that is already gone by now yields no instance, and its
    // progress is missing from the pool.
    InstanceRef instance = const_cast<ContentHarness&>(h).engine().state.find_instance(uid->as_string());
    if (!instance) continue;
    for (const auto& [key, entry] : instance->progress.entries()) add_number(done, &entry);
  }
  return done;
}

bool used(const ContentHarness& h, Id action) {
  for (const FactRef& fact : h.facts(GameFact::ACTION_USED))
    if (fact->subject.is_from(PLAYER) && fact->subject.action_id() == action) return true;
  return false;
}

// The preview as the run stands, then act, then what the last command did.
PreviewAndLanding capture(ContentHarness& h, Id action, const std::function<void()>& act) {
  PreviewAndLanding seen;
  GameEngine& engine = h.engine();
  Bytes before, after;
  // The two checkpoints enclose both ways of previewing, the lines and the figures, so a change
  // made by either one shows as a difference in the bytes.
  engine.encode_checkpoint(before);
  seen.lines = ActionPreview::effects(engine, action);
  seen.previewed = previewed_figures(engine, action);
  engine.encode_checkpoint(after);
  seen.run_unchanged = before == after;
  for (const std::string& line : seen.lines)
    for (double number : shown_numbers(line)) seen.shown.push_back(number);
  // Everything previewed must be read before this call, as the act changes the balances that the
  // formulas read; everything recorded must be read after it.
  act();
  seen.done = landing_numbers(h);
  seen.executed = executed_figures(h, action);
  seen.action_used = used(h, action);
  return seen;
}

// A keyed attack is built in the frame the preview captured for it, after the
// earlier steps were projected; the others in the preview's own context.
const ActionContext& frame_of(const ActionExecution& preview, const ActionStep& step) {
  const auto& frames = preview.input->results->frames;
  // A step without a key goes straight to end(), and so does a key that no frame was captured for;
  // both then fall back to the preview's own input.
  const auto found = step.result_key.empty() ? frames.end() : frames.find(step.result_key);
  return found != frames.end() ? *found->second : *preview.input;
}

// A key missing on one side counts as 0, which takes two passes. With 20 previewed for a key and
// nothing done, the first pass never sees the key and the second fails on 20 against 0. A key that
// is 0 on one side and absent on the other passes.
void expect_same(const std::map<std::string, double>& previewed, const std::map<std::string, double>& done,
                 const char* what) {
  for (const auto& [key, amount] : done) {
    const auto found = previewed.find(key);
    const double shown = found == previewed.end() ? 0.0 : found->second;
    EXPECT_DOUBLE_EQ(shown, amount) << what << " " << key;
  }
  for (const auto& [key, amount] : previewed)
    if (!done.contains(key)) {
      EXPECT_DOUBLE_EQ(amount, 0.0) << what << " " << key << " never happened";
    }
}

}  // namespace

void expect_same_preview(const ActionContext& got, const ActionContext& alone) {
  EXPECT_EQ(Value(got.paid), Value(alone.paid));
  EXPECT_EQ(got.current_hp, alone.current_hp);
  EXPECT_EQ(got.current_mp, alone.current_mp);
  EXPECT_EQ(got.target_current_hp, alone.target_current_hp);
  EXPECT_EQ(got.target_current_mp, alone.target_current_mp);
  EXPECT_EQ(got.exact_gold, alone.exact_gold);
  EXPECT_EQ(got.actor_stats.to_record(), alone.actor_stats.to_record());
  EXPECT_EQ(got.target_stats.to_record(), alone.target_stats.to_record());
  ASSERT_TRUE(got.results && alone.results);
  const auto& projected = got.results->projected_resources;
  const auto& alone_projected = alone.results->projected_resources;
  // Equal sizes together with every key found on the other side prove the same set of keys, so one
  // loop is enough. The fatal checks also guard the at() calls below them.
  ASSERT_EQ(projected.size(), alone_projected.size());
  for (const auto& [key, result] : projected) {
    ASSERT_TRUE(alone_projected.contains(key)) << key.str();
    EXPECT_EQ(Value(result.to_record()), Value(alone_projected.at(key).to_record())) << key.str();
  }
  const auto& frames = got.results->frames;
  ASSERT_EQ(frames.size(), alone.results->frames.size());
  for (const auto& [key, frame] : frames) {
    SCOPED_TRACE(key.str());
    ASSERT_TRUE(alone.results->frames.contains(key));
    // Each frame is a context of its own and is compared in full, its nested frames included, so a
    // frame needs results too. The trace names the chain of keys that leads to a failure.
    expect_same_preview(*frame, *alone.results->frames.at(key));
  }
}

// Traced on "120(400%智力)": at depth 0 the scan reads 120, sees the bracket right after it and
// keeps the number; 400 lies at depth 1 and is skipped. Only ASCII digits and brackets count, and
// the bytes of a multibyte UTF-8 character never equal one.
std::vector<double> shown_numbers(const std::string& line) {
  std::vector<double> out;
  int depth = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '(') ++depth;
    if (c == ')') --depth;
    // A digit that follows a digit or a point belongs to a number already looked at, so it starts
    // no new one.
    if (depth != 0 || c < '0' || c > '9' || (i > 0 && is_number_char(line[i - 1]))) continue;
    size_t end = i;
    while (end < line.size() && is_number_char(line[end])) ++end;
    // Only a figure with its formula after it was computed from the battle.
    if (end >= line.size() || line[end] != '(') continue;
    double value = std::strtod(line.substr(i, end - i).c_str(), nullptr);
    if (i > 0 && line[i - 1] == '-') value = -value;
    const size_t closed = line.find(')', end);
    // A percent sign after the closing bracket makes the figure a share: "35(20%+15)%" gives 0.35.
    // When the bracket ends the line, closed + 1 equals the size, which compare accepts as an
    // empty piece that does not match.
    if (closed != std::string::npos && line.compare(closed + 1, 1, "%") == 0) value /= 100.0;
    out.push_back(value);
    // The loop's own increment then stops on the opening bracket, so that depth counts it. One
    // further and the formula would be read at depth 0, and its closing bracket would leave depth
    // at -1 for the rest of the line.
    i = end - 1;
  }
  return out;
}

PreviewAndLanding preview_then_land(ContentHarness& h, Id action) {
  h.land(action);
  return preview_then(h, action, [&h] { h.spin(); });
}

PreviewAndLanding preview_then(ContentHarness& h, Id action, const std::function<void()>& act) {
  // Done before capture takes its first checkpoint, so what it changes in the run is not held
  // against the preview.
  h.keep_chain_open();
  return capture(h, action, act);
}

::testing::AssertionResult preview_agrees(const PreviewAndLanding& seen,
                                          const std::vector<double>& unrecorded) {
  std::string missing;
  for (double shown : seen.shown) {
    bool known = false;
    // Compared exactly, with the value shown_numbers returns: a threshold printed as 35% has to be
    // listed as 0.35.
    for (double figure : unrecorded) known = known || figure == shown;
    if (known) continue;
    bool found = false;
    for (double done : seen.done) {
      // A whole number as the preview rounds it, a share to the percent it shows.
      const bool whole = NumberFormat::whole(done) == shown;
      // Half a percent either way: a recorded 0.347 matches a shown 0.35, while 0.34 does not.
      const bool share = std::fabs(done - shown) < 0.005;
      found = found || whole || share;
    }
    // A recorded number is not used up by a match and may answer several shown ones. Numbers
    // recorded but never shown are not reported, and when no figure is shown the outcome rests on
    // run_unchanged alone.
    if (!found) missing += " " + std::to_string(shown);
  }
  if (missing.empty() && seen.run_unchanged) return ::testing::AssertionSuccess();
  if (!seen.run_unchanged) missing += " (and the preview changed the run)";
  std::string lines;
  for (const std::string& line : seen.lines) lines += "\n  " + line;
  std::string done;
  for (double number : seen.done) done += " " + std::to_string(number);
  return ::testing::AssertionFailure()
         << "shown but not done:" << missing << "\npreview:" << lines << "\ndone:" << done;
}

void set_combat_stats(ContentHarness& h) {
  for (const auto& [stat, value] : StatMap{{"hp_max", 1000},
                                           {"mp_max", 500},
                                           {"atk", 100},
                                           {"strength", 10},
                                           {"agility", 30},
                                           {"intelligence", 20},
                                           {"armor", 10}})
    h.player_stats.set(stat, value);
}

void spin_action(ContentHarness& h, Id action, double hp) {
  h.loadout = {action};
  h.battle();
  // Set after the battle has begun and before the spin, so the landing reads it. Zero is a value
  // like any other here; only a negative hp leaves the player as the battle made them.
  if (hp >= 0) h.engine().state.player().hp = hp;
  h.spin();
}

// Without a preview, or when the id names no action definition, the figures come back empty.
// Otherwise the definition's steps are asked for again with the preview's input, and zero costs
// are dropped, as executed_figures drops them.
ActionFigures previewed_figures(GameEngine& engine, Id action) {
  ActionFigures figures;
  const std::shared_ptr<ActionExecution> preview = ActionPreview::preview(engine, action);
  const ActionDefinition* definition = engine.registry.find_as<ActionDefinition>(action);
  if (preview == nullptr || definition == nullptr) return figures;
  for (const auto& [resource, amount] : preview->paid)
    if (amount.as_real() != 0) figures.paid[std::string(resource.text())] = amount.as_real();
  for (const ActionStepPtr& step : definition->steps(*preview->input)) {
    if (step->kind == ActionStep::Kind::ATTACK) {
      figures.attacks.push_back(step->attack_request(frame_of(*preview, *step)).amount);
    } else if (step->kind == ActionStep::Kind::RESOURCE && !step->result_key.empty()) {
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
      const std::string key = fact->subject.effect_key().str();
      // A drain is passed over so that it cannot stand in for the amount of the step whose key it
      // carries.
      if (key.empty() || fact->resource_result().reason() == Id("drain")) continue;
      // The first fact of a key is kept, and recoveries are visited before losses, so a recovery
      // wins where a key has both.
      if (!figures.resources.contains(key)) figures.resources[key] = fact->resource_result().actual();
    }
  return figures;
}

void expect_preview_matches_execution(ContentHarness& h, Id action) {
  h.land(action);
  const PreviewAndLanding seen = capture(h, action, [&h] { h.spin(); });
  ASSERT_TRUE(seen.action_used) << "the action did not execute";
  EXPECT_TRUE(seen.run_unchanged) << "the preview changed the run";
  expect_same(seen.previewed.paid, seen.executed.paid, "cost");
  // Whole lists are compared, so the number of attacks and their order must agree as well as the
  // amounts, with no rounding allowed.
  EXPECT_EQ(seen.previewed.attacks, seen.executed.attacks) << "attack amounts";
  // Only the keyed steps of the action itself are projected; facts of other
  // keys (a completion's recovery) have no preview.
  std::map<std::string, double> keyed;
  // With heal previewed at 30 and both heal 30 and another key at 5 executed, only heal is kept. A
  // previewed key that never happened still fails, as expect_same takes it as 0.
  for (const auto& [key, amount] : seen.executed.resources)
    if (seen.previewed.resources.contains(key)) keyed[key] = amount;
  expect_same(seen.previewed.resources, keyed, "resource step");
}

}  // namespace wf::fixtures
