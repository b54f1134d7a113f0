/*
 * Handles the check of an event choice in two separate ways: describe only reads the run to show
 * the odds or the stat asked for, while resolve settles the result at once and hands it on through
 * a pushed task. The luck branches of both use the same purpose and expect the key that luck_key
 * builds, so the odds shown and the roll made concern the same check. Probabilities are stored as
 * fractions and leave here as percentages.
 */
#include "run/choice_check_rules.h"

#include "content/kit/names.h"
#include "engine/game_engine.h"
#include "engine/luck_rules.h"
#include "run/event_instance.h"

namespace wf {
namespace {

using names::PLAYER;
const Id EVENT_PURPOSE("event");

}  // namespace

Id ChoiceCheckRules::luck_key(Id event_id, Id choice_id) {
  return Id(event_id.str() + ":" + choice_id.str());
}

Dict ChoiceCheckRules::describe(const ChoiceCheck* check, GameEngine& engine, Id key) {
  if (!check || check->concealed) return Dict();
  switch (check->kind) {
    case ChoiceCheck::Kind::ATTRIBUTE:
      return Dict{{"kind", "attribute"},
                  {"stat", check->stat},
                  {"required", check->threshold},
                  {"current", engine.state.player().stats.value(check->stat)}};
    case ChoiceCheck::Kind::LUCK: {
      const LuckResult preview =
          LuckRules::preview(check->probability * 100.0, key, engine, PLAYER, EVENT_PURPOSE);
      return Dict{{"kind", "luck"}, {"probability", preview.probability}};
    }
    case ChoiceCheck::Kind::RANDOM:
      break;
  }
  // RANDOM breaks out of the switch to this line; a stored 0.25 is shown as 25.
  return Dict{{"kind", "random"}, {"probability", check->probability * 100.0}};
}

void ChoiceCheckRules::resolve(GameEngine& engine, const std::shared_ptr<EventInstance>& instance,
                               const EventChoice& choice, std::function<void(bool)> completed) {
  // Read without a null test, so a choice that carries no check must not be passed in.
  const ChoiceCheck& check = *choice.check;
  switch (check.kind) {
    case ChoiceCheck::Kind::RANDOM: {
      const bool passed = engine.roll(check.probability);
      engine.push_task([completed, passed] { completed(passed); });
      return;
    }
    case ChoiceCheck::Kind::ATTRIBUTE: {
      const bool passed = engine.state.player().stats.value(check.stat) >= check.threshold;
      engine.push_task([completed, passed] { completed(passed); });
      return;
    }
    case ChoiceCheck::Kind::LUCK: {
      auto cause = std::make_shared<RuleEffect>();
      cause->source_uid = instance->uid;
      const Id key = luck_key(instance->definition_id, choice.id);
      const LuckResult result =
          LuckRules::evaluate(check.probability * 100.0, key, engine, PLAYER, EVENT_PURPOSE);
      instance->outcome_multiplier = result.outcome_multiplier;
      const bool passed = result.success;
      // Pushed before the luck fact is published, so that on the engine's stack the fact is
      // handled first and the continuation after it.
      engine.push_task([completed, passed] { completed(passed); });
      LuckRules::publish_luck_check(engine, PLAYER, key, result, cause,
                                    Dict{{"event_id", instance->definition_id},
                                         {"purpose", EVENT_PURPOSE},
                                         {"choice", choice.text},
                                         {"check_visible", !check.concealed}});
      return;
    }
  }
}

}  // namespace wf
