// A player of the content harness who holds travel talents and walks: the
// journey's cycles run as an advance runs them, at the cycle bonus given.
// The recipe products are there too.
#pragma once

#include <string>
#include <vector>

#include "content/talents_travel/talents_travel.h"
#include "engine/game_engine.h"
#include "model/definitions/content_texts.h"
#include "model/definitions/definition_table.h"
#include "model/records/content_instance.h"
#include "model/records/rule_effect.h"
#include "platform/check.h"
#include "support/content_harness.h"

namespace wf {

// The travel talents that only recipes make, with the texts that wait beside
// them until their recipes ship; before the harness starts.
inline void add_recipe_products(fixtures::ContentHarness& h) {
  static const ContentTexts texts = [] {
    ContentTexts read;
    std::vector<std::string> problems;
    read.read("content/text/recipe_products", problems);
    WF_CHECK(problems.empty(), "Recipe product texts: %s", problems.front());
    return read;
  }();
  DefinitionTable table;
  content::talents_travel::add_recipe_products(table);
  for (const std::string& name : table.names()) h.fixture().content.add(table.make(name, &texts));
}

struct Traveller {
  // In battle, against the harness's enemy, when asked.
  explicit Traveller(std::vector<Id> talents, double cycle_bonus = 0, StatMap stats = {},
                     bool battle = false) {
    h.player_stats.set("advance_cycle_bonus", cycle_bonus);
    for (const auto& [stat, value] : stats) h.player_stats.set(stat, value);
    add_recipe_products(h);
    if (battle)
      h.battle();
    else
      h.start();
    EffectList acquisitions;
    for (Id talent : talents) {
      acquisitions.push_back(RuleEffect::acquire(talent));
      acquisitions.back()->actor_id = fixtures::PLAYER;
    }
    h.run(acquisitions);
  }
  void walk(double steps) {
    EffectRef advance = RuleEffect::advance_journey_cycles(steps);
    advance->actor_id = fixtures::PLAYER;
    h.run({advance});
  }
  InstanceRef held(Id talent) { return h.engine().state.find_owned(fixtures::PLAYER, talent); }
  // A number of the talent's progress: 0 when absent, -1 without the talent.
  double progress(Id talent, Id key) {
    const InstanceRef instance = held(talent);
    if (!instance) return -1;
    const Value* value = instance->progress.find(key);
    return value && value->is_number() ? value->as_real() : 0.0;
  }
  double rest(Id talent) { return progress(talent, Id("steps")); }
  fixtures::ContentHarness h;
};

}  // namespace wf
