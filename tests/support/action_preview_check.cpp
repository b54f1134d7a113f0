#include "support/action_preview_check.h"

#include <cmath>
#include <cstdlib>

#include "battle/action_preview.h"
#include "engine/game_engine.h"
#include "presentation/number_format.h"
#include "support/content_harness.h"

namespace wf::fixtures {

namespace {

bool is_number_char(char c) {
  return (c >= '0' && c <= '9') || c == '.';
}

void add_number(std::vector<double>& out, const Value* value) {
  if (value != nullptr && value->is_number()) out.push_back(value->as_real());
}

// Every number of a dictionary's values, one level down.
void add_numbers(std::vector<double>& out, const Value* value) {
  if (value == nullptr || !value->is_dict()) return;
  for (const auto& [key, entry] : value->as_dict().entries()) add_number(out, &entry);
}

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
    if (percent && percent->is_number()) done.push_back(percent->as_real() / 100.0);
  }
  for (const FactRef& fact : h.facts(GameFact::ATTRIBUTES_TRANSFERRED))
    add_number(done, fact->data.find("fraction"));
  for (const FactRef& fact : h.facts(GameFact::STATUS_APPLIED)) {
    const Value* uid = fact->data.find("uid");
    if (uid == nullptr || !uid->is_string()) continue;
    InstanceRef instance = const_cast<ContentHarness&>(h).engine().state.find_instance(uid->as_string());
    if (!instance) continue;
    for (const auto& [key, entry] : instance->progress.entries()) add_number(done, &entry);
  }
  return done;
}

}  // namespace

std::vector<double> shown_numbers(const std::string& line) {
  std::vector<double> out;
  int depth = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (depth != 0 || c < '0' || c > '9' || (i > 0 && is_number_char(line[i - 1]))) continue;
    size_t end = i;
    while (end < line.size() && is_number_char(line[end])) ++end;
    // Only a figure with its formula after it was computed from the battle.
    if (end >= line.size() || line[end] != '(') continue;
    double value = std::strtod(line.substr(i, end - i).c_str(), nullptr);
    if (i > 0 && line[i - 1] == '-') value = -value;
    const size_t closed = line.find(')', end);
    if (closed != std::string::npos && line.compare(closed + 1, 1, "%") == 0) value /= 100.0;
    out.push_back(value);
    i = end - 1;
  }
  return out;
}

PreviewAndLanding preview_then_land(ContentHarness& h, Id action) {
  h.land(action);
  return preview_then(h, action, [&h] { h.spin(); });
}

PreviewAndLanding preview_then(ContentHarness& h, Id action, const std::function<void()>& act) {
  PreviewAndLanding seen;
  GameEngine& engine = h.engine();
  engine.combat_rules.continuation_chance = 1.0;
  engine.state.player().stats.base.set("player_chain_limit", 0);
  engine.rebuild();
  Bytes before, after;
  engine.encode_checkpoint(before);
  seen.lines = ActionPreview::effects(engine, action);
  engine.encode_checkpoint(after);
  seen.run_unchanged = before == after;
  for (const std::string& line : seen.lines)
    for (double number : shown_numbers(line)) seen.shown.push_back(number);
  act();
  seen.done = landing_numbers(h);
  return seen;
}

::testing::AssertionResult preview_agrees(const PreviewAndLanding& seen,
                                          const std::vector<double>& unrecorded) {
  std::string missing;
  for (double shown : seen.shown) {
    bool known = false;
    for (double figure : unrecorded) known = known || figure == shown;
    if (known) continue;
    bool found = false;
    for (double done : seen.done) {
      // A whole number as the preview rounds it, a share to the percent it shows.
      const bool whole = NumberFormat::whole(done) == shown;
      const bool share = std::fabs(done - shown) < 0.005;
      found = found || whole || share;
    }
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

}  // namespace wf::fixtures
