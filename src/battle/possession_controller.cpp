/*
 * Carries the offer of a defeated enemy's body from the victory to its acceptance or refusal, and
 * undoes a possession on revival. The offer is the id in pending_body; the commands and the settle
 * step read it, and each way of taking the body ends in take_body, which has install write level,
 * slots and base stats. With the possession talent, accepting may first open a choice of one old
 * action to keep, and the body is taken only once that is answered. The preview runs the same
 * install on a copy of the run, so the figures shown follow the rules applied.
 */
#include "battle/possession_controller.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "battle/loadout_controller.h"
#include "content/kit/names.h"
#include "engine/dormancy_rules.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "engine/state_copier.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/enemy_definition.h"
#include "model/records/resource_request.h"
#include "model/values/calculation_rules.h"
#include "model/values/numeric.h"
#include "platform/check.h"
#include "platform/printf_format.h"
#include "run/base_stat_defaults.h"
#include "run/inventory_rules.h"
#include "stats/stat_assembler.h"

namespace wf {
namespace {

using names::ENEMY;
using names::PLAYER;
// The first five are progress keys: UNBODIED_LEVEL lives on the character's own instance, the
// others on the possession talent. The two slot ids name base stats of the player's sheet.
const Id AFFINITY("affinity");
const Id ARROGANCE("arrogance");
const Id BODY_RECORD("body_record");
const Id SCORN_BONUS("scorn_bonus");
const Id UNBODIED_LEVEL("unbodied_level");
const Id TALENT_SLOTS("talent_slots");
const Id INVENTORY_SLOTS("inventory_slots");

const CharacterDefinition* run_character(const GameEngine& engine) {
  if (engine.state.character_id.empty()) return nullptr;
  return engine.registry.find_as<CharacterDefinition>(engine.state.character_id);
}

// Null both when nothing is on offer and when the id names no enemy definition, so callers need
// one test for either case.
const EnemyDefinition* offered_body(const GameEngine& engine) {
  const Id body = engine.state.battle.pending_body;
  return body.empty() ? nullptr : engine.registry.find_as<EnemyDefinition>(body);
}

// Integers and reals both count as numbers here; a missing key or a value of another type gives
// the fallback.
double progress_number(const ContentInstance& instance, Id key, double fallback) {
  const Value* found = instance.progress.find(key);
  return found && found->is_number() ? found->as_real() : fallback;
}

// Only what was earned in the current body is dropped. The level record and the arrogance factor
// stay, as they span all bodies.
void reset_talent_progress(ContentInstance& source) {
  source.edit_progress().set(AFFINITY, int64_t{0});
  source.edit_progress().erase(SCORN_BONUS);
}

// The defeated enemy's build level: its definition's level with the offset
// its actor carried in the battle, never below 0.
int64_t enemy_build_level(const GameEngine& engine, const EnemyDefinition& body) {
  int64_t offset = 0;
  // The offset counts only while the enemy actor still has this definition. Level 3 with offset 2
  // gives 5, and level 3 with offset -5 gives 0.
  if (const ActorState* enemy = engine.state.find_actor(ENEMY); enemy && enemy->definition_id == body.id)
    offset = enemy->level_offset;
  return std::max<int64_t>(0, body.level + offset);
}

// Full hit points, then full mana, free of every recovery adjustment.
void refill(GameEngine& engine, const ContentInstance& source) {
  EffectList effects;
  for (Id resource : {Id("hp"), Id("mp")}) {
    ResourceRequest request = ResourceRequest::fill(resource, PLAYER);
    request.skip_adjustments = true;
    request.actor_id = PLAYER;
    effects.push_back(RuleEffect::resource_change(std::move(request)));
  }
  GameEngine::assign_origin(effects, source.uid, PLAYER, {});
  engine.enqueue(effects);
}

// Callers have already checked the offer. The body comes as a reference to its definition because
// pending_body is cleared here before the body is installed.
void take_body(GameEngine& engine, const EnemyDefinition& body, Id imprint = Id()) {
  GameState& state = engine.state;
  if (!imprint.empty()) std::erase(state.loadout, imprint);
  state.battle.pending_body = Id();
  state.battle.choosing_imprint = false;
  const InstanceRef character = engine.owned_action(PLAYER, state.character_id);
  ActorState& player = state.player();
  // Must come before install, which overwrites state.level and body_id. Moving from one body to
  // another leaves the saved level alone, so release_body can still restore that of the soul form.
  if (player.body_id.empty()) character->edit_progress().set(UNBODIED_LEVEL, state.level);
  const InstanceRef talent = PossessionController::talent(engine);
  PossessionController::install(state, body, talent.get(), player.stats);
  if (talent) {
    DormancyRules::refit_slots(engine);
    refill(engine, *talent);
  } else {
    engine.rebuild(character->definition_id);
    refill(engine, *character);
  }
}

}  // namespace

const std::array<Id, 7>& PossessionController::body_stats() {
  static const std::array<Id, 7> stats = {Id("strength"), Id("agility"), Id("intelligence"), Id("hp_max"),
                                          Id("mp_max"),   Id("atk"),     Id("armor")};
  return stats;
}

// The figures are formatted from the same constants that choose and install use, so the text
// follows when a constant changes.
std::vector<std::string> PossessionController::talent_description() {
  return {printf_format("1. 击杀后可夺舍。选「不屑」则让当前躯体三围各增加 %d × 敌人等级。",
                        SCORN_BONUS_PER_LEVEL),
          printf_format("2. 换上等级刷新纪录的躯体时，永久继承旧躯体当前三围 ×%.1f，基础三围永久 ×%.1f。",
                        PRIMARY_CARRYOVER, ARROGANCE_GROWTH)};
}

void PossessionController::offer(GameEngine& engine, const EnemyDefinition& body) {
  const CharacterDefinition* character = run_character(engine);
  if (!body.possessable || !character || !character->possesses_bodies) return;
  engine.state.battle.pending_body = body.id;
}

bool PossessionController::has_pending(const GameEngine& engine) {
  return !engine.state.battle.pending_body.empty();
}

InstanceRef PossessionController::talent(const GameEngine& engine) {
  const CharacterDefinition* character = run_character(engine);
  if (!character || character->character_talent.empty()) return nullptr;
  return engine.state.find_owned(PLAYER, character->character_talent);
}

// Every refusal comes before start_command, so a failed call leaves the offer as it was. Refusing
// is not possible once the imprint choice is open or when the encounter requires acceptance.
Err PossessionController::choose(GameEngine& engine, bool accept) {
  if (engine.is_busy()) return Err::BUSY;
  BattleState& battle = engine.state.battle;
  const EnemyDefinition* body = offered_body(engine);
  if (!body || !engine.state.player().alive) return Err::UNAVAILABLE;
  // An open choice is answered by "body_imprint" only, unless every old action
  // became permanent meanwhile: then nothing is left to keep, and accepting
  // takes the body instead of leaving the run stuck on an empty choice.
  if (battle.choosing_imprint && !(accept && imprint_choices(engine).empty())) return Err::UNAVAILABLE;
  const bool required = battle.encounter.requires_body_acceptance;
  if (!accept && required) return Err::UNAVAILABLE;
  const InstanceRef held = talent(engine);
  // Room is demanded only without the talent, since with it take_body refits the slots through
  // DormancyRules. The preview build stands last in the condition because it copies the whole run.
  if (accept && !required && !held && !fits_body(engine, preview_build(engine, *body))) return Err::NO_ROOM;
  if (Err code = engine.start_command(Id("choose_body")); code != Err::OK) return code;

  if (accept) {
    // The body stays pending here: only the choice is opened, and choose_imprint takes the body
    // later. With nothing left to keep, it is taken at once.
    if (held && !imprint_choices(engine).empty()) {
      battle.choosing_imprint = true;
    } else {
      take_body(engine, *body);
    }
    return Err::OK;
  }
  battle.pending_body = Id();
  if (held) {
    // An enemy of build level 5 adds 10 * 5 = 50, and a second one brings the stored bonus to 100.
    // A stored real stays real; an integer or missing value is summed as an integer.
    const int64_t bonus = SCORN_BONUS_PER_LEVEL * enemy_build_level(engine, *body);
    const Value* previous = held->progress.find(SCORN_BONUS);
    if (previous && previous->is_real())
      held->edit_progress().set(SCORN_BONUS, Numeric::sum(previous->as_real(), static_cast<double>(bonus)));
    else
      held->edit_progress().set(SCORN_BONUS,
                                (previous && previous->is_int() ? previous->as_int() : 0) + bonus);
    engine.rebuild(held->definition_id);
  }
  return Err::OK;
}

// The action must be among the current choices, so one that became permanent since the choice
// opened is turned down.
Err PossessionController::choose_imprint(GameEngine& engine, Id action) {
  if (engine.is_busy()) return Err::BUSY;
  const EnemyDefinition* body = offered_body(engine);
  const std::vector<Id> choices = imprint_choices(engine);
  if (!body || !engine.state.battle.choosing_imprint ||
      std::find(choices.begin(), choices.end(), action) == choices.end())
    return Err::UNAVAILABLE;
  if (Err code = engine.start_command(Id("choose_imprint")); code != Err::OK) return code;
  // Last in, first out: the acquisition makes the kept action permanent
  // before the new body's grants withdraw the old body's actions.
  engine.push_task([&engine, body, action] { take_body(engine, *body, action); });
  EffectList keep = {RuleEffect::acquire(action)};
  GameEngine::assign_origin(keep, "", PLAYER, {});
  engine.enqueue(keep);
  return Err::OK;
}

// Takes the body without a command, a room check or an imprint choice. False tells that nothing
// was taken.
bool PossessionController::settle(GameEngine& engine) {
  const EnemyDefinition* body = offered_body(engine);
  if (!body || !engine.state.battle.encounter.possess_on_victory) return false;
  take_body(engine, *body);
  return true;
}

// Restores the level saved on leaving the soul form: saved at 5, it returns to 5 even from a body
// of level 12. Without a saved number the character's starting level is used. The body's stats and
// both slot counts go back to the character's table.
void PossessionController::release_body(GameEngine& engine, ActorState& actor,
                                        const std::string& source_uid) {
  const InstanceRef source = engine.state.find_instance(source_uid);
  WF_CHECK(source != nullptr, "A body is released without the revival's source: %s", source_uid);
  const auto* character = engine.registry.find_as<CharacterDefinition>(actor.definition_id);
  WF_CHECK(character != nullptr, "A body is released from an actor without a character: %s", actor.id.str());
  const StatMap table = BaseStatDefaults::stat_table(character->base_stats);
  const InstanceRef own = engine.state.find_owned(actor.id, character->id);
  engine.state.level =
      own ? static_cast<int64_t>(progress_number(*own, UNBODIED_LEVEL, character->starting_level))
          : character->starting_level;
  actor.body_id = Id();
  for (Id stat : body_stats()) actor.stats.base.set(stat, table.get(stat));
  for (Id stat : {TALENT_SLOTS, INVENTORY_SLOTS}) actor.stats.base.set(stat, table.get(stat));
  reset_talent_progress(*source);
  DormancyRules::refit_slots(engine);
}

// Works on whichever state it is given, live or copied. previous may be the very sheet being
// changed, and source is null without the talent, which skips all progress and growth.
void PossessionController::install(GameState& state, const EnemyDefinition& body, ContentInstance* source,
                                   const StatSheet& previous) {
  ActorState& player = state.player();
  if (source) {
    reset_talent_progress(*source);
    // Only a strictly higher level is a record: after 4, another 4 changes nothing, while 5 raises
    // arrogance from 1.0 to 1.2, and the next record to 1.44.
    if (static_cast<double>(body.level) > progress_number(*source, BODY_RECORD, 0)) {
      source->edit_progress().set(BODY_RECORD, body.level);
      source->edit_progress().set(
          ARROGANCE, Numeric::product(progress_number(*source, ARROGANCE, 1.0), ARROGANCE_GROWTH));
      // Tested before body_id is overwritten below, as the soul form passes nothing on.
      if (!player.body_id.empty()) {
        // The final values are copied before any growth is written, so growing one stat cannot
        // feed into the next. A strength of 50 grows by 50 * 0.6 = 30.
        const StatMap finals = previous.snapshot();
        for (Id stat : {Id("strength"), Id("agility"), Id("intelligence")})
          if (double growth = Numeric::product(finals.get(stat), PRIMARY_CARRYOVER); growth != 0)
            player.stats.grow(stat, growth);
      }
    }
  }
  state.level = body.level;
  player.body_id = body.id;
  const CalculationRules& rules = CalculationRules::standard();
  // A stat the body does not list takes its rule default, so no base value of the old body
  // remains.
  for (Id stat : body_stats()) {
    const double* own = body.base_stats.find(stat);
    player.stats.base.set(stat, own ? *own : rules.profile(stat).default_value);
  }
  player.stats.base.set(TALENT_SLOTS, static_cast<double>(talent_slots(body.level)));
  player.stats.base.set(INVENTORY_SLOTS, static_cast<double>(inventory_slots(body.level)));
}

StatSheet PossessionController::preview_build(const GameEngine& engine, const EnemyDefinition& body) {
  GameState copy = StateCopier::copy(engine.state);
  InstanceRef copied_talent;
  // The talent is looked up by uid in the copy, so that install writes its progress there and the
  // live run keeps its own.
  if (const InstanceRef held = talent(engine)) copied_talent = copy.find_instance(held->uid);
  install(copy, body, copied_talent.get(), engine.state.player().stats);
  StatAssembler::rebuild(copy, engine.registry, GameEngine::build_input(copy, engine.registry, PLAYER));
  return std::move(copy.player().stats);
}

// Integer division steps the count: level 3 gives 4 + 6 / 7 = 4, level 4 gives 5 and level 7 gives
// 6.
int64_t PossessionController::talent_slots(int64_t level) {
  return 4 + (2 * level) / 7;
}

// Level 1 gives 3, level 10 gives 3 + floor(1.95) = 4 and level 11 gives 5. The clamp keeps the
// square root from a negative argument at level 0.
int64_t PossessionController::inventory_slots(int64_t level) {
  return 3 + static_cast<int64_t>(
                 std::floor(0.65 * std::sqrt(static_cast<double>(std::max<int64_t>(0, level - 1)))));
}

// Sets what the player holds now against the slots of the given sheet, which may be a preview.
bool PossessionController::fits_body(const GameEngine& engine, const StatSheet& sheet) {
  const bool talents_fit =
      sheet.value("unlimited_talents") > 0 ||
      static_cast<double>(LoadoutController::talent_count(engine)) <= sheet.value(TALENT_SLOTS);
  return talents_fit && InventoryRules::used_space(engine, &sheet) <= sheet.value(INVENTORY_SLOTS);
}

// Reads the body worn now, not the one on offer. Actions the player does not own are left out.
std::vector<Id> PossessionController::imprint_choices(const GameEngine& engine) {
  std::vector<Id> choices;
  for (Id id : engine.state.player().body_actions(engine.registry))
    if (const InstanceRef owned = engine.state.find_owned(PLAYER, id); owned && !owned->permanent_action)
      choices.push_back(id);
  return choices;
}

Dict PossessionController::view(const GameEngine& engine) {
  const EnemyDefinition* body = offered_body(engine);
  if (!body) return Dict();
  const BattleState& battle = engine.state.battle;
  const StatSheet preview = preview_build(engine, *body);
  const bool required = battle.encounter.requires_body_acceptance;
  const bool advanced = talent(engine) != nullptr;
  auto name_of = [&](Id id) {
    const ContentDefinition* definition = engine.registry.find(id);
    return definition ? definition->display_name : std::string(id.str());
  };
  Array names;
  for (const std::vector<Id>* list : {&body->actions, &body->passive_actions})
    for (Id id : *list) names.push_back(name_of(id));
  Array imprints;
  if (battle.choosing_imprint)
    for (Id id : imprint_choices(engine)) imprints.push_back(Dict{{"id", id}, {"name", name_of(id)}});
  return Dict{{"name", body->display_name},
              {"level", body->level},
              {"action_names", std::move(names)},
              {"required", required},
              {"talent_slots", preview.value(TALENT_SLOTS)},
              {"inventory_slots", preview.value(INVENTORY_SLOTS)},
              {"roulette_capacity", Numeric::whole(std::floor(preview.value("roulette_capacity")))},
              {"hp_max", preview.value("hp_max")},
              {"atk", preview.value("atk")},
              {"armor", preview.value("armor")},
              {"available", required || advanced || fits_body(engine, preview)},
              {"advanced", advanced},
              {"choosing_imprint", battle.choosing_imprint},
              {"imprints", std::move(imprints)}};
}

void register_possession_rules(EngineRules& rules) {
  rules.settle_chain.set(SettleChain::Step::POSSESSION, PossessionController::settle);
}

}  // namespace wf
