#include "engine/game_engine.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>

#include "battle/action_execution.h"
#include "battle/battle_controller.h"
#include "battle/battle_start.h"
#include "battle/life_rules.h"
#include "battle/loadout_check.h"
#include "battle/loadout_planner.h"
#include "battle/reward_summary.h"
#include "battle/status_rules.h"
#include "content/kit/names.h"
#include "engine/active_source.h"
#include "engine/actor_state.h"
#include "engine/carried_items.h"
#include "engine/chain_cache.h"
#include "engine/chance.h"
#include "engine/context_snapshot.h"
#include "engine/effect_outcome.h"
#include "engine/engine_rules.h"
#include "engine/luck_rules.h"
#include "engine/same_effects.h"
#include "engine/same_uid.h"
#include "model/contexts/adjustment_context.h"
#include "model/contexts/modifier_context.h"
#include "model/contexts/rule_context.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/content_definition.h"
#include "model/definitions/enemy_definition.h"
#include "model/definitions/item_definition.h"
#include "model/definitions/status_definition.h"
#include "model/records/content_instance.h"
#include "model/values/calculation_rules.h"
#include "model/values/count_map.h"
#include "platform/check.h"
#include "platform/clock.h"
#include "platform/contains.h"
#include "platform/shared_dict.h"
#include "platform/value_builder.h"
#include "platform/value_codec.h"
#include "rival/rival_rules.h"
#include "run/run_controller.h"
#include "session/save_schema.h"
#include "stats/stat_assembler.h"
#include "stats/stat_sheet.h"

namespace wf {
namespace {

using Kind = RuleEffect::Kind;

using names::ENEMY;
using names::PLAYER;
using names::TARGET_ID;

// A flag raised for a scope, lowered again to what it was on every way out.
class Raised {
 public:
  explicit Raised(bool& flag) : flag_(flag), was_(flag) { flag = true; }
  ~Raised() { flag_ = was_; }
  Raised(const Raised&) = delete;
  Raised& operator=(const Raised&) = delete;

 private:
  bool& flag_;
  const bool was_;
};

// A pointer lent to the rebuild for a scope, cleared on every way out (a
// failed check inside the rebuild too).
template <class T>
class Lent {
 public:
  Lent(const T*& slot, const T* value) : slot_(slot) { slot = value; }
  ~Lent() { slot_ = nullptr; }
  Lent(const Lent&) = delete;
  Lent& operator=(const Lent&) = delete;

 private:
  const T*& slot_;
};

// Recomputes the actor's sheet, recording what the hooks read into the
// inputs' containers; from the prepared build when one is given (taking it over).
std::shared_ptr<BuildSnapshot> assemble(GameEngine& engine, Id actor, BuildInputs& inputs,
                                        PreparedBuild* prepared) {
  const StatAssembler::Tracking tracking{
      &inputs.resource_reads,    &inputs.progress_reads, &inputs.threshold_checks,
      &inputs.growth_read,       &inputs.growth_stats,   true,
      &inputs.growth_conditions, &inputs.reads_head,     &inputs.head_reads,
      // Only the player's build is of the run's level.
      actor == PLAYER ? &inputs.level_read : nullptr};
  if (!prepared)
    return StatAssembler::rebuild(engine.state, engine.registry, engine.kept_build_input(actor), tracking);
  inputs.progress_reads = std::move(prepared->snapshot_reads);
  return StatAssembler::rebuild(engine.state, engine.registry, prepared->input, tracking,
                                std::move(prepared->snapshot));
}

// Of a build input, the actor's active sources and status categories
// alone, in one list kept for every call: what the shortcuts that ask one
// source alone look among.
BuildSnapshot::Input& kept_active_input() {
  thread_local BuildSnapshot::Input sources;
  return sources;
}

std::function<const BuildSnapshot::Input&()> active_input(const GameState& state, const ContentRegistry& registry,
                                                          Id actor) {
  return [&state, &registry, actor]() -> const BuildSnapshot::Input& {
    BuildSnapshot::Input& sources = kept_active_input();
    sources.actor_id = actor;
    sources.active_sources.clear();
    sources.status_categories.clear();
    ActiveSource::collect_input(state, registry, actor, sources.active_sources, sources.status_categories);
    return sources;
  };
}

bool parse_state(const Value& text, int64_t& out) {
  if (!text.is_string()) return false;
  const std::string& digits = text.as_string();
  const char* end = digits.data() + digits.size();
  auto [last, error] = std::from_chars(digits.data(), end, out);
  return error == std::errc() && last == end && !digits.empty();
}

// A kept copy and the record it was copied from: one shared body is the same
// record, for a write to either would have given it a body of its own.
bool same_record(const Value& kept, const Value& record) {
  if (kept.is_shared() && record.is_shared() && kept.is_dict() && record.is_dict() &&
      &kept.as_dict() == &record.as_dict())
    return true;
  return identical(kept, record);
}

// The parts of a build whose change is announced.
bool same_signature(const BuildSnapshot& a, const BuildSnapshot& b) {
  return a.loadout == b.loadout && a.equipment == b.equipment && a.id_counts.same_counts(b.id_counts) &&
         a.tag_counts.same_counts(b.tag_counts);
}

}  // namespace

GameEngine::GameEngine(const ContentRegistry& registry_, int64_t seed)
    : GameEngine(registry_, seed, EngineRules::standard()) {}

GameEngine::GameEngine(const ContentRegistry& registry_, int64_t seed,
                       std::shared_ptr<const EngineRules> rules)
    : registry(registry_),
      rng(seed),
      loadout_check(LoadoutCheck().to_record()),
      rules_(std::move(rules)),
      clock_(&SteadyClock::instance()) {
  WF_CHECK(rules_ != nullptr, "An engine needs its rules");
  rival_simulator = rules_->new_rival_simulator();
  rebuild();
}

GameEngine::~GameEngine() = default;

// Command cycle.

Err GameEngine::start_command(Id command) {
  if (busy_) return Err::BUSY;
  if (failed_) return Err::UNAVAILABLE;
  error_message.clear();
  command_ = command;
  ++stirs_;
  cycle_tasks_ = 0;
  tasks_.clear();
  facts_.clear();
  pending_luck_.clear();
  state.renew_recheck_number();
  busy_ = true;
  return Err::OK;
}

Err GameEngine::begin(const EffectList& effects, Id command) {
  if (Err code = start_command(command); code != Err::OK) return code;
  assign_origin(effects, "", PLAYER, {});
  enqueue(effects);
  return Err::OK;
}

void GameEngine::push_task(std::function<void()> callback) {
  push(std::move(callback));
}

void GameEngine::enqueue(const EffectList& effects) {
  for (auto it = effects.rbegin(); it != effects.rend(); ++it) push(*it);
}

void GameEngine::assign_origin(const EffectList& effects, const std::string& uid, Id actor_id,
                               const Ancestry& ancestry) {
  if (effects.empty()) return;
  // One chain serves every effect: none copies a uid.
  const Ancestry chain = uid.empty() ? ancestry : kept_chain(ancestry, uid);
  for (const EffectRef& effect : effects) {
    effect->source_uid = uid;
    if (effect->caster_id.empty()) effect->caster_id = actor_id;
    if (effect->actor_id.empty()) effect->actor_id = actor_id;
    if (effect->resource_request) effect->resource_request->default_caster(effect->caster_id);
    effect->ancestry = chain;
  }
}

void GameEngine::run_top_task() {
  // Only the payload leaves the stack: the task itself is neither moved nor copied.
  EngineTask& top = tasks_.back();
  gain_depth_ = top.depth;
  source_id_ = top.source_id;
  if (top.type != EngineTask::Type::DELIVER) ++stirs_;
  try {
    switch (top.type) {
      case EngineTask::Type::CALL: {
        const std::function<void()> callback = std::move(top.callback);
        tasks_.pop_back();
        callback();
        break;
      }
      case EngineTask::Type::APPLY: {
        const EffectRef effect = std::move(top.effect);
        tasks_.pop_back();
        task_effect_ = effect.get();
        apply(effect);
        task_effect_ = nullptr;
        break;
      }
      case EngineTask::Type::DELIVER: {
        const FactRef fact = std::move(top.fact);
        const ExecutionRef execution = std::move(top.execution);
        tasks_.pop_back();
        deliver(fact, execution);
        break;
      }
    }
  } catch (const CheckFailure& failure) {
    fail(failure.what());
  }
  task_effect_ = nullptr;
  gain_depth_ = 0;
  source_id_ = Id();
}

void GameEngine::pump(int max_tasks, int64_t budget_usec) {
  const int64_t start = clock_->now_usec();
  int count = 0;
  while (busy_ && !tasks_.empty() && count < max_tasks) {
    if (cycle_tasks_ >= rules_->max_cycle_tasks || chain_length(tasks_.back()) > rules_->max_chain_length)
      return fail_runaway();
    ++count;
    ++cycle_tasks_;
    run_top_task();
    if (budget_usec > 0 && clock_->now_usec() - start >= budget_usec) return;
  }
  if (!busy_ || !tasks_.empty()) return;
  bool worked = false;
  ++stirs_;
  try {
    worked = rules_->settle_chain.settle(*this);
  } catch (const CheckFailure& failure) {
    fail(failure.what());
  }
  if (worked || !busy_) return;
  busy_ = false;
  RewardSummary::capture(*this, facts_);
  settled.emit();
}

bool GameEngine::resume_after_checks(std::function<void()> callback) {
  if (pending_luck_.empty()) return false;
  push_task(std::move(callback));
  flush_pending_luck();
  return true;
}

void GameEngine::flush_pending_luck() {
  // Most publications leave none: the pushes stay out of line, so that the
  // check costs them no frame.
  if (pending_luck_.empty()) return;
  [this]() __attribute__((noinline)) {
    for (auto it = pending_luck_.rbegin(); it != pending_luck_.rend(); ++it)
      push(std::move(it->fact), std::move(it->execution));
    pending_luck_.clear();
  }();
}

void GameEngine::fail(const std::string& message) {
  error_message = message;
  failed_ = true;
  busy_ = false;
  tasks_.clear();
  failed.emit(error_message);
}

void GameEngine::pass_over(const std::string& message) {
  if (projection_copy) return;  // what a preview plays out is not the run's
  const std::string line =
      "Passed over" + (source_id_.empty() ? std::string() : " (" + source_id_.str() + ")") + ": " + message;
  if (log) {
    log(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

size_t GameEngine::chain_length(const EngineTask& task) {
  if (task.effect) return task.effect->ancestry.size();
  if (task.fact) return task.fact->ancestry.size();
  return 0;
}

void GameEngine::fail_runaway() {
  std::string message = "Runaway command";
  if (!command_.empty()) message += " " + command_.str();
  if (cycle_tasks_ >= rules_->max_cycle_tasks)
    message += ": more than " + std::to_string(rules_->max_cycle_tasks) + " tasks; top tasks:";
  else
    message += ": a reaction chain through more than " + std::to_string(rules_->max_chain_length) +
               " sources; top tasks:";
  constexpr size_t SHOWN = 5;
  for (size_t i = 0; i < std::min(SHOWN, tasks_.size()); ++i) {
    const EngineTask& task = tasks_[tasks_.size() - 1 - i];
    message += i == 0 ? " " : ", ";
    switch (task.type) {
      case EngineTask::Type::CALL:
        message += "CALL";
        break;
      case EngineTask::Type::APPLY:
        message += std::string("APPLY ") + RuleEffect::kind_name(task.effect->kind);
        break;
      case EngineTask::Type::DELIVER:
        message += "DELIVER " + task.fact->kind.str();
        break;
    }
    if (!task.source_id.empty()) message += " (" + task.source_id.str() + ")";
  }
  fail(message);
}

void GameEngine::fail_unhandled(RuleEffect::Kind kind) {
  fail(wf::printf_format("No handler for effect operation: %s", RuleEffect::kind_name(kind)));
}

// Command forwards.

Err GameEngine::start_battle(Id enemy) {
  return BattleStart::request_battle(*this, enemy);
}

Err GameEngine::spin() {
  return BattleController::request_spin(*this);
}

// Effect dispatch.

namespace {

// An actor the effect names that the run does not have, such as the enemy
// outside a battle; empty when every named actor is there.
Id absent_actor(const GameState& state, const RuleEffect& effect) {
  const ResourceRequest* request = effect.resource_request.get();
  for (const Id actor : {effect.actor_id, effect.target_actor_id, effect.caster_id,
                         request ? request->actor_id : Id(), request ? request->target_id : Id()})
    if (!actor.empty() && !state.find_actor(actor)) return actor;
  return Id();
}

}  // namespace

bool GameEngine::rival_enemy_effect(const RuleEffect& effect) const {
  return effect.actor_id == ENEMY && state.battle.rival_history.has_value();
}

void GameEngine::apply(const EffectRef& effect) {
  const RuleEffect& e = *effect;
  if (rival_enemy_effect(e)) {
    if (RivalRules::suppressed(e.kind)) return;
    if (e.kind == Kind::ACQUIRE) {
      const ContentDefinition* definition = registry.find(e.definition_id);
      if (definition && dynamic_cast<const ItemDefinition*>(definition)) return;
    }
  }
  const ContentInstance* source = e.source_uid.empty() ? nullptr : find_source(e.source_uid);
  if (source) {
    source_id_ = source->definition_id;
  } else if (!e.definition_id.empty()) {
    source_id_ = e.definition_id;
  } else if (InstanceRef target = e.target_uid.empty() ? nullptr : state.find_instance(e.target_uid)) {
    source_id_ = target->definition_id;
  }
  if (const Id absent = absent_actor(state, e); !absent.empty())
    return pass_over(
        wf::printf_format("%s for %s, who is not in the run", RuleEffect::kind_name(e.kind), absent.str()));
  EffectOutcome::apply(*this, effect);
  if (static_cast<int>(e.kind) >= RuleEffect::KIND_COUNT) {
    fail(wf::printf_format("Unsupported effect operation: %d", static_cast<int>(e.kind)));
    return;
  }
  const EffectDispatch::Handler* handler = rules_->dispatch.find(e.kind);
  if (!handler) return fail_unhandled(e.kind);
  (*handler)(*this, effect);
}

// Facts.

namespace {

// A source's word whether it may answer a question (or react to a fact), or
// that it is not asked at all.
enum class Word : uint8_t { MAY, DECLINES, LEFT_OUT };

// The words of a list of sources, each taken before anything is set up for
// it. Checked, they are all taken at once, so that the sources that decline
// are asked all the same and held to their word; else one by one as the walk
// reaches them, from the first that may, and only those that may are asked.
template <class List, class WordOf>
class Words {
 public:
  using Iterator = typename List::const_iterator;
  Words(const List& list, const WordOf& word_of) : list_(list), word_of_(word_of), first_(list.end()) {
    if (!GameState::verify_holdings) {
      first_ = std::find_if(list.begin(), list.end(),
                            [&](const auto& source) { return word_of(source) == Word::MAY; });
      return;
    }
    for (const auto& source : list) words_.push_back(word_of(source));
    if (!std::all_of(words_.begin(), words_.end(), [](Word word) { return word == Word::LEFT_OUT; }))
      first_ = list.begin();
  }
  // Unchecked, the walk from a first that may, already found by the same words.
  Words(const List& list, const WordOf& word_of, Iterator first) : list_(list), word_of_(word_of), first_(first) {
    WF_CHECK(!GameState::verify_holdings, "A walk from a known first is left out while checked");
  }
  // Where the walk starts: the end when none is asked.
  Iterator first() const { return first_; }
  // Checked, whether every asked source declined.
  bool none_may() const { return !words_.empty() && !contains(words_, Word::MAY); }
  // The word of a source the walk reaches, in order; one that declines is
  // left out unless checked.
  Word at(Iterator source) const {
    if (!words_.empty()) return words_[static_cast<size_t>(source - list_.begin())];
    if (source == first_) return Word::MAY;
    const Word word = word_of_(*source);
    return word == Word::DECLINES ? Word::LEFT_OUT : word;
  }

 private:
  const List& list_;
  const WordOf& word_of_;
  Iterator first_;
  std::vector<Word> words_;
};

// A reaction reads its fact's data as it was when it reacted; reacting only
// reads the fact, and nobody writes a fact's data once it is delivered, so the
// reactions hold the fact's own body, lent at the first of them, with no copy.
const SharedDict& causal_of(GameFact& fact, SharedDict& kept) {
  if (kept.empty() && !fact.data.empty()) {
    // Checked, the lent body is what a copy would have held.
    const Dict copied = GameState::verify_holdings ? fact.data.get() : Dict();
    kept = SharedDict(fact.data.lend());
    WF_CHECK(!GameState::verify_holdings || same_bits(kept.get(), copied),
             "The lent data of a %s fact differs from a copy of it", fact.kind.str());
  }
  WF_CHECK(!GameState::verify_holdings || same_bits(kept.get(), fact.data.get()),
           "The kept data of a %s fact differs from the fact's", fact.kind.str());
  return kept;
}

// The caster a source's full context holds: an applied status's, else its owner.
Id caster_of(const ActiveSource& source) {
  return source.applied_status ? source.status().caster_id : source.instance->owner_id;
}

// A source's word on a question, taken before anything is set up for it. Of
// the index's whole list, the cheap part of its sifting comes first and the
// dearer after the source's word: one that declines is not asked either way,
// unless checked.
Word word_on(const PhaseSource& source, AdjustmentPhase phase, const Query& query, bool whole,
             bool observing) {
  if (whole && observing && !source.observes) return Word::LEFT_OUT;
  // The question as the source's hook would be asked it, with its live progress.
  const bool may = source.definition->may_answer(
      phase, AdjustmentQuestion{query, source.instance->owner_id, caster_of(source), source.instance->progress});
  if (whole && (may || GameState::verify_holdings) && !RuleIndex::asks(source, query, observing))
    return Word::LEFT_OUT;
  return may ? Word::MAY : Word::DECLINES;
}

// The actor's execution holds prepared statuses, which may listen to a phase.
bool holds_prepared(const GameEngine::ExecutionRef& execution, Id actor_id) {
  return execution && execution->actor_id == actor_id && !execution->prepared.empty();
}

// Whether any of the execution's prepared statuses may listen to the phase:
// most questions of an execution are of phases none of them listens to. The
// bits are kept on the execution while its list stands; checked, they are
// held to bits made afresh.
bool prepared_listen(ActionExecution& execution, AdjustmentPhase phase, const ContentRegistry& registry) {
  static_assert(ADJUSTMENT_PHASE_COUNT <= 64);
  auto bits_of = [&] {
    uint64_t bits = 0;
    for (const StatusRef& status : execution.prepared)
      if (const ContentDefinition* definition = registry.find(status->definition_id))
        for (AdjustmentPhase listened : definition->listened_phases)
          bits |= uint64_t{1} << static_cast<unsigned>(listened);
    return bits;
  };
  ActionExecution::PreparedPhases& kept = execution.prepared_phases;
  if (kept.size != execution.prepared.size() || kept.storage != execution.prepared.data())
    kept = {.bits = bits_of(), .size = execution.prepared.size(), .storage = execution.prepared.data()};
  WF_CHECK(!GameState::verify_holdings || kept.bits == bits_of(),
           "The phases kept for the prepared statuses of execution %d differ from theirs", execution.id);
  return (kept.bits >> static_cast<unsigned>(phase) & 1) != 0;
}

// What a context of the question alone holds beyond what it is made with:
// the caster a full context would hold, and the owner's resources as the run
// has them (as a snapshot taken now would).
void fill_question(AdjustmentContext& context, const PhaseSource& source, const GameState& state) {
  const ContentInstance& instance = *source.instance;
  context.caster_id = caster_of(source);
  if (const ActorState* owner = state.find_actor(instance.owner_id)) {
    context.hp = owner->hp;
    context.mp = owner->mp;
  }
}

// What a context of the fact alone holds beyond its instance and build, as a
// snapshot taken now would give it: the caster, the owner's resources, its
// opponent while the run has an enemy, and the owner's clock.
void fill_fact(RuleContext& context, const ActiveSource& source, const GameState& state,
               const RuleContext::ClockTicks& ticks) {
  const Id owner = source.instance->owner_id;
  context.caster_id = caster_of(source);
  if (const ActorState* actor = state.find_actor(owner)) {
    context.hp = actor->hp;
    context.mp = actor->mp;
  }
  if (state.find_actor(ENEMY)) context.opponent_id = owner == PLAYER ? ENEMY : PLAYER;
  context.clock_ticks = ContextSnapshot::owner_ticks(ticks, owner, state.battle.encounter.rival_duel);
}

// What a listener reads of its context, reacting to a fact: everything, the
// fact alone, that and its owner's values, or those and its owner's rates and
// its opponent's stats besides. Without a snapshot the cooldowns are the
// player's alone, so the owner's values are read only of the player's listeners.
enum class Reads : uint8_t { ALL, FACT, OWNER, SIDES };

// A light context serves every listener that reads no more of it; a full one
// serves only those that read everything.
bool serves(Reads made, Reads read) {
  return made == read || (made != Reads::ALL && read != Reads::ALL && made > read);
}

Reads reads_of(const ContentDefinition& definition, const GameFact& fact, Id owner) {
  if (definition.react_reads_fact(fact)) return Reads::FACT;
  if (owner != PLAYER) return Reads::ALL;
  if (definition.react_reads_owner()) return Reads::OWNER;
  return definition.react_reads_sides() ? Reads::SIDES : Reads::ALL;
}

// An actor's stats as such a context holds them, made once for each map its
// sheet keeps: most listeners of a battle read the same. A kept map is never
// written, so the same map gives the same copy. The sheet's identity and term
// state name what its reads return (its persisted values are written only
// before a reassembly), so while those stand the sheet is not asked again.
struct KeptStats {
  uint64_t serial = 0, generation = 0;
  std::shared_ptr<const StatMap> sheet;
  Frozen<StatMap> stats;

  const Frozen<StatMap>& of(const StatSheet& read) {
    const bool standing = serial == read.serial.value() && generation == read.generation() && serial != 0;
    if (standing && !GameState::verify_holdings) return stats;
    std::shared_ptr<const StatMap> now = read.shared_snapshot();
    WF_CHECK(!standing || same_bits(stats.get(), *now), "The stats kept for a sheet's term state moved");
    if (now != sheet) {
      stats = Frozen<StatMap>(*now);
      sheet = std::move(now);
    }
    serial = read.serial.value();
    generation = read.generation();
    return stats;
  }
};

// The player's stats and cooldowns, its rates and the enemy's stats, kept
// alike. The rates are kept for the sheet and the generation they were read
// in: a sheet reads its rates anew only in a new generation. One per thread,
// the rules running on one.
struct PlayerValues {
  KeptStats stats, enemy;
  CountMap counted;
  Frozen<Dict> cooldowns;
  uint64_t rates_serial = 0, rates_generation = 0;
  bool rates_at_finished = false;
  Frozen<StatMap> rates;
};
thread_local PlayerValues kept_player;

// Whether rates read in an earlier generation, at a finished build, read as
// they did: the sheet stands at a finished build whose reads of every rate
// target hold from then on.
bool rates_held_since(const StatSheet& sheet, uint64_t read_at) {
  static const std::vector<uint32_t> positions = [] {
    std::vector<uint32_t> out;
    for (Id stat : CalculationRules::rate_targets())
      out.push_back(static_cast<uint32_t>(CalculationRules::standard().index_of(stat)));
    return out;
  }();
  if (&sheet.rules() != &CalculationRules::standard() || !sheet.at_finished_build()) return false;
  return std::all_of(positions.begin(), positions.end(),
                     [&](uint32_t target) { return sheet.target_reads_stamp(target) <= read_at; });
}

// Beside those, the player's values as a snapshot taken now would give them:
// its stats as its sheet reads them, its build's level, its cooldowns and
// whether its previous spin was idle.
void fill_player(RuleContext& context, const GameState& state) {
  PlayerValues& kept = kept_player;
  if (const ActorState* player = state.find_actor(PLAYER)) context.stats = kept.stats.of(player->stats);
  context.level = context.build ? context.build->level : 1;
  if (!(kept.counted == state.battle.cooldowns)) {
    kept.counted = state.battle.cooldowns;
    kept.cooldowns = ContextSnapshot::frozen_cooldowns(kept.counted);
  }
  context.cooldowns = kept.cooldowns;
  context.previous_spin_idle = state.battle.previous_spin_idle;
}

// Beside those, the player's rates and the enemy's stats, as a snapshot taken
// now would give them.
void fill_sides(RuleContext& context, const GameState& state) {
  PlayerValues& kept = kept_player;
  if (const ActorState* player = state.find_actor(PLAYER)) {
    const StatSheet& sheet = player->stats;
    const bool same_sheet = kept.rates_serial == sheet.serial.value();
    if (!same_sheet || kept.rates_generation != sheet.generation()) {
      // Builds that left the rates' reads keep them.
      if (!(same_sheet && kept.rates_at_finished && rates_held_since(sheet, kept.rates_generation)))
        kept.rates = Frozen<StatMap>(sheet.base_rates());
      kept.rates_serial = sheet.serial.value();
      kept.rates_generation = sheet.generation();
      kept.rates_at_finished = sheet.at_finished_build();
    }
    WF_CHECK(!GameState::verify_holdings || same_bits(kept.rates.get(), sheet.base_rates()),
             "The player's rates kept for its sheet's generation moved");
    context.rates = kept.rates;
  }
  if (const ActorState* enemy = state.find_actor(ENEMY)) context.opponent_stats = kept.enemy.of(enemy->stats);
}

// A context of what the listener reads alone.
void fill_alone(RuleContext& context, const ActiveSource& source, const GameState& state,
                const RuleContext::ClockTicks& ticks, Reads reads) {
  fill_fact(context, source, state, ticks);
  if (reads == Reads::OWNER || reads == Reads::SIDES) fill_player(context, state);
  if (reads == Reads::SIDES) fill_sides(context, state);
}

// Checked, a listener that reads only the fact (and its owner's values)
// reacts to a context of those alone as it reacted to the full one, drawing
// the same from the same start.
void check_alone(const GameFact& fact, const ActiveSource& source, std::shared_ptr<const BuildSnapshot> build,
                 const GameState& state, const RuleContext::ClockTicks& ticks, Reads reads, const Rng& drawn_from,
                 const Rng& drawn_full, const EffectList& full) {
  Rng drawn = drawn_from;
  RuleContext alone(*source.instance, std::move(build), Frozen<StatMap>(), drawn);
  fill_alone(alone, source, state, ticks, reads);
  WF_CHECK(same_effects(source.definition->react(fact, alone), full) && drawn == drawn_full,
           "%s: its react() reads more than the fact%s", source.definition->id.str(),
           reads == Reads::OWNER   ? " and its owner"
           : reads == Reads::SIDES ? " and both sides"
                                   : "");
}

// The ids a fact's subject kept for its listeners must be what its data holds.
void check_kept_subject(const GameFact& fact) {
  WF_CHECK(!GameState::verify_holdings || fact.subject.kept_ids_hold(),
           "The ids kept of a %s fact differ from its data", fact.kind.str());
}

}  // namespace

const ContentInstance* GameEngine::find_source(const std::string& uid) {
  return state.find_held(uid);
}

const ContentInstance* GameEngine::cause_source(const EffectRef& cause) {
  return cause && !cause->source_uid.empty() ? find_source(cause->source_uid) : nullptr;
}

void GameEngine::publish(FactRef fact, const EffectRef& cause, const ExecutionRef& execution) {
  // One fact needs no list of its own.
  push_delivery(std::move(fact), cause_source(cause), cause, execution);
  flush_pending_luck();
}

void GameEngine::publish_all(const std::vector<FactRef>& facts, const EffectRef& cause,
                             const ExecutionRef& execution) {
  const ContentInstance* source = cause_source(cause);
  for (auto it = facts.rbegin(); it != facts.rend(); ++it) push_delivery(*it, source, cause, execution);
  flush_pending_luck();
}

void GameEngine::push_delivery(FactRef fact_ref, const ContentInstance* source, const EffectRef& cause,
                               const ExecutionRef& execution) {
  GameFact& fact = *fact_ref;
  if (execution && fact.kind == GameFact::REVIVED) {
    const ExecutionFrame frame = read_execution(execution);
    fact.data.set("action_id", frame.action_id);
    fact.data.set("execution_id", frame.id);
  }
  // Assigned in place: no temporary copy of the cause's uid and ancestry.
  if (cause) {
    fact.source_uid = cause->source_uid;
    fact.ancestry = cause->ancestry;
  } else {
    fact.source_uid.clear();
    fact.ancestry.clear();
  }
  if (cause && !cause->reward_origin.empty()) fact.data.set("reward_origin", cause->reward_origin);
  if (source) fact.source_definition_id = source->definition_id;
  push(std::move(fact_ref), execution);
}

void GameEngine::deliver(const FactRef& fact, const ExecutionRef& execution) {
  fact->depth = gain_depth_;
  facts_.push_back(fact);
  fact_published.emit(fact);
  ExecutionFrame frame;
  if (execution) frame = read_execution(execution);
  ActiveSources scratch;
  const ActiveSources& listeners = rule_index.listeners(*this, *fact, execution ? &frame : nullptr, scratch);
  if (!listeners.empty()) reach(fact, execution, listeners);
}

void GameEngine::reach(const FactRef& fact, const ExecutionRef& execution, const ActiveSources& listeners) {
  // Each listener that hears the fact is asked first whether it may react; a
  // fact none may react to is not set up, and only the listeners that may are
  // reached. With the caches checked every listener reacts all the same, and
  // one that declined must react with nothing and roll nothing (on a copy of
  // the generator when none may react).
  const RuleContext::ClockTicks ticks = ContextSnapshot::run_ticks(state);
  const bool duel = state.battle.encounter.rival_duel;
  // Only the enemy's clock may read otherwise: made once for all its questions.
  const RuleContext::ClockTicks enemy_ticks = ContextSnapshot::owner_ticks(ticks, ENEMY, duel);
  auto word_of = [&](const ActiveSource& source) {
    const ContentInstance& instance = *source.instance;
    if (fact->restricted && !contains(fact->audience, instance.uid)) return Word::LEFT_OUT;
    // Every list the index gives is of listeners of the kind.
    WF_CHECK(!GameState::verify_holdings || contains(source.definition->listened_facts, fact->kind),
             "%s is listed for a fact it does not listen to", source.definition->id.str());
    // The live progress: what a context would freeze of it, with nothing frozen for one that declines.
    const bool enemy = instance.owner_id == ENEMY;
    const FactQuestion question{instance.owner_id, instance.progress, enemy ? enemy_ticks : ticks,
                                enemy && duel ? state.battle.rival_previous_spin_idle
                                              : state.battle.previous_spin_idle};
    WF_CHECK(!GameState::verify_holdings ||
                 question.clock_ticks == ContextSnapshot::owner_ticks(ticks, instance.owner_id, duel),
             "The clock asked of %s is not its owner's", source.definition->id.str());
    return source.definition->may_react(*fact, question) ? Word::MAY : Word::DECLINES;
  };
  const Words words(listeners, word_of);
  check_kept_subject(*fact);
  if (words.first() == listeners.end()) return;
  // Only the reactions' tasks read the depth, and no word did: a fact none
  // may react to leaves it.
  if (fact->is_gain()) ++gain_depth_;
  // Listeners that read only the fact react with a context of it alone; the
  // snapshot is taken for the first that reads more, the run being as it was
  // when the fact arrived (reacting only reads). Checked, each reacts with a
  // full context and is held to what a context of the fact alone gives.
  std::shared_ptr<const ContextSnapshot> snapshot;
  // The list may be the index's own, which only a rebuild changes; reacting
  // only reads, and the check after each reaction keeps it so.
  const uint64_t revision = rule_index.revision();
  Rng unheard = rng;
  Rng& generator = words.none_may() ? unheard : rng;
  EffectList reactions;
  SharedDict causal;  // the fact's data, lent once to all its reactions
  // One context serves each run of listeners of one owner, rebound to the
  // next instance as ask_sources does: most listeners are the player's.
  std::optional<RuleContext> context;
  const ActiveSource* filled = nullptr;  // the listener the context was last made or rebound for
  Reads filled_reads = Reads::ALL;       // and of what it was made
  for (auto listener = words.first(); listener != listeners.end(); ++listener) {
    const Word word = words.at(listener);
    if (word == Word::LEFT_OUT) continue;
    const bool declined = word == Word::DECLINES;
    const ActiveSource& source = *listener;
    const ContentInstance& instance = *source.instance;
    const Id owner = instance.owner_id;
    const Reads declared = reads_of(*source.definition, *fact, owner);
    // Once taken, the snapshot serves the rest at no cost.
    const Reads reads = GameState::verify_holdings || snapshot ? Reads::ALL : declared;
    const bool checked_alone = GameState::verify_holdings && declared != Reads::ALL;
    const Rng rolled_before = declined || checked_alone ? generator : Rng();
    const EffectInstance* status = source.applied_status ? &source.status() : nullptr;
    const bool rebound = filled != nullptr && filled->instance->owner_id == owner && serves(filled_reads, reads);
    if (rebound) context->rebind(instance);
    if (reads != Reads::ALL) {
      // A context rebound to the same owner holds its values already (and
      // those of a listener that reads more): reacting only reads, so only
      // the caster can differ.
      if (rebound) {
        context->caster_id = caster_of(source);
      } else {
        context.emplace(instance, build(owner), Frozen<StatMap>(), generator);
        fill_alone(*context, source, state, ticks, reads);
      }
    } else {
      if (!snapshot) snapshot = shared_snapshot();
      if (rebound) {
        snapshot->fill_source(*context, instance, status, !filled->applied_status);
      } else {
        context.emplace(instance, build(owner), snapshot->stats(owner), generator);
        snapshot->fill(*context, instance, status);
      }
    }
    filled = &source;
    if (!rebound) filled_reads = reads;
    EffectList answer = source.definition->react(*fact, *context);
    if (checked_alone)
      check_alone(*fact, source, build(owner), state, ticks, declared, rolled_before, generator, answer);
    WF_CHECK(rule_index.revision() == revision, "Rule index rebuilt while reacting to a fact");
    WF_CHECK(!declined || (answer.empty() && rolled_before == generator),
             "%s reacted to a fact it said it may not react to", source.definition->id.str());
    for (const EffectRef& effect : answer) {
      WF_CHECK(effect != nullptr, "Reaction without an effect: %s", source.definition->id.str());
      effect->causal = causal_of(*fact, causal);
      effect->execution = execution;
    }
    assign_origin(answer, instance.uid, owner, fact->ancestry);
    // Most facts have one listener that answers: its list is taken whole.
    if (reactions.empty())
      reactions = std::move(answer);
    else
      reactions.insert(reactions.end(), std::make_move_iterator(answer.begin()),
                       std::make_move_iterator(answer.end()));
  }
  check_kept_subject(*fact);
  enqueue(reactions);
}

const std::vector<FactRef>& GameEngine::settled_facts() const {
  static const std::vector<FactRef> none;
  return busy_ ? none : facts_;
}

std::vector<FactRef> GameEngine::last_facts() const {
  std::vector<FactRef> copies;
  copies.reserve(settled_facts().size());
  for (const FactRef& fact : settled_facts()) {
    auto copy = std::make_shared<GameFact>(fact->kind, fact->data, fact->source_uid, fact->ancestry);
    copy->source_definition_id = fact->source_definition_id;
    copy->depth = fact->depth;
    copies.push_back(std::move(copy));
  }
  return copies;
}

// Queries.

ExecutionFrame GameEngine::read_execution(const ExecutionRef& execution) const {
  if (!execution) return ExecutionFrame();
  return ExecutionFrame{.id = execution->id,
                        .action_id = execution->action_id,
                        .actor_id = execution->actor_id,
                        .preview = execution->preview,
                        .paid = &execution->paid,
                        .prepared = &execution->prepared,
                        .used_prepared = &execution->used_prepared};
}

RuleAdjustments GameEngine::before(Id actor_id, AdjustmentPhase phase, const Query& query, double amount,
                                   const ExecutionRef& execution, const std::vector<StatusRef>& incoming,
                                   bool estimated, bool observing) {
  // Most questions have nobody to ask: no indexed source, no incoming status
  // and no prepared one of the actor's execution. They end here, without the
  // setting up that asking needs.
  // Whether a prepared status listens to the phase is left to ask_sources:
  // read here, it would cost every question more than the call it spares.
  if (incoming.empty() && rule_index.indexed(actor_id, phase).empty() && !holds_prepared(execution, actor_id))
    return RuleAdjustments();
  return ask_sources(actor_id, phase, query, amount, execution, incoming, estimated, observing);
}

bool GameEngine::has_askers(Id actor_id, AdjustmentPhase phase, const ExecutionRef& execution) const {
  // Most of an execution's questions are of phases none of its prepared statuses listens to.
  return !rule_index.indexed(actor_id, phase).empty() ||
         (holds_prepared(execution, actor_id) && prepared_listen(*execution, phase, registry));
}

const Frozen<Dict>& GameEngine::frozen_paid(const Dict& paid) {
  if (!same_bits(paid_seen_.get(), paid)) paid_seen_ = Frozen<Dict>(paid);
  return paid_seen_;
}

RuleAdjustments GameEngine::ask_sources(Id actor_id, AdjustmentPhase phase, const Query& query, double amount,
                                        const ExecutionRef& execution, const std::vector<StatusRef>& incoming,
                                        bool estimated, bool observing) {
  // Of the rest, most have only the actor's indexed sources to ask, as no
  // prepared status listens to the phase, and every one of them declines.
  // They end here, before the question is framed; checked, the declines are
  // asked all the same and held to their word. Once one source may answer,
  // the indexed list is the question's whole list and the walk starts at
  // that source; checked, the list is sifted in full and must come out as it.
  const PhaseSources* indexed_only = nullptr;
  PhaseSources::const_iterator first_may;
  if (incoming.empty() &&
      !(holds_prepared(execution, actor_id) && prepared_listen(*execution, phase, registry))) {
    const PhaseSources& listed = rule_index.indexed(actor_id, phase);
    if (listed.empty()) return RuleAdjustments();
    if (!GameState::verify_holdings) {
      first_may = std::find_if(listed.begin(), listed.end(), [&](const PhaseSource& source) {
        return word_on(source, phase, query, true, observing) == Word::MAY;
      });
      if (first_may == listed.end()) return RuleAdjustments();
    }
    indexed_only = &listed;
  }
  RuleAdjustments result;
  ExecutionFrame frame;
  if (execution) frame = read_execution(execution);
  const ExecutionFrame* frame_ptr = execution ? &frame : nullptr;
  PhaseSources scratch;
  bool whole = indexed_only != nullptr;
  const bool known = indexed_only != nullptr && !GameState::verify_holdings;
  const PhaseSources& sources =
      known ? *indexed_only
            : rule_index.phase_sources(registry, actor_id, phase, query, frame_ptr, incoming, observing, scratch,
                                       whole);
  WF_CHECK(indexed_only == nullptr || (&sources == indexed_only && whole),
           "The sources of a question no prepared status listens to differ from the indexed ones");
  // Each source's word is taken before anything is set up for it: a question
  // is set up at its first source that may answer, and only the sources that
  // may answer are asked. With the caches checked every source is asked all
  // the same (on a copy of the generator when none may answer) and must come
  // out as its word says: no answer, no fact, no roll.
  auto word_of = [&](const PhaseSource& source) { return word_on(source, phase, query, whole, observing); };
  const Words words = known ? Words(sources, word_of, first_may) : Words(sources, word_of);
  if (words.first() == sources.end()) return result;
  const bool unanswered = words.none_may();
  // Sources that read only the question are asked with a context of it
  // alone, without a snapshot; checked, they are asked with a full one and
  // held to what the question alone answers.
  const bool question_only = std::all_of(words.first(), sources.end(), [](const PhaseSource& source) {
    return source.definition->before_reads_question();
  });
  const bool light = question_only && !GameState::verify_holdings;
  const size_t luck_before = pending_luck_.size();
  // The list may be the index's own, which only a rebuild changes. Nothing
  // reached from here rebuilds; the check after each hook keeps it so.
  const uint64_t revision = rule_index.revision();
  result.reserve(sources.size());  // most sources answer once

  const std::shared_ptr<const ContextSnapshot> snapshot = light ? nullptr : shared_snapshot();
  const bool preview = estimated || frame.preview;
  Rng estimate = rng;  // rolls of an estimate leave the run's generator where it is
  Rng& generator = preview || unanswered ? estimate : rng;
  std::shared_ptr<const BuildSnapshot> actor_build = build(actor_id);
  const Frozen<StatMap> no_values;
  const Frozen<StatMap>& values = light ? no_values : snapshot->stats(actor_id);
  double target_hp = 0, target_mp = 0;
  // A context of the question alone holds no target vitals, so its target is
  // not read; the full context that checking asks instead reads and checks it.
  static const Value no_target;
  const Value& target = light ? no_target : query.get(TARGET_ID);
  if (!target.is_null()) {
    // By id: a target held as an id needs no lookup of its text.
    const bool actor = target.is_string() && snapshot->vitals(target.as_id(), target_hp, target_mp);
    WF_CHECK(actor, "Adjustment query for a target that is not an actor: %s", target.debug_text());
  }
  const Frozen<Dict> paid = frame.paid && !light ? frozen_paid(*frame.paid) : Frozen<Dict>();

  auto status_of = [](const PhaseSource& source) {
    return source.applied_status ? &source.status() : nullptr;
  };
  // One context serves each run of asked sources of one owner: rebinding it
  // to the next instance costs a fraction of making and filling a new one.
  std::optional<AdjustmentContext> context;
  const PhaseSource* filled = nullptr;  // the source the context was last made or rebound for
  auto context_for = [&](const PhaseSource& source) -> AdjustmentContext& {
    const ContentInstance& instance = *source.instance;
    const Id owner = instance.owner_id;
    if (filled != nullptr && filled->instance->owner_id == owner) {
      context->rebind(instance);
      if (light)
        fill_question(*context, source, state);
      else
        snapshot->fill_source(*context, instance, status_of(source), !filled->applied_status);
      filled = &source;
      return *context;
    }
    filled = &source;
    // The query outlives the context, so the context reads it in place.
    context.emplace(AdjustmentContext::BorrowQuery{}, query, instance, actor_build, values, generator,
                    amount);
    if (light)
      fill_question(*context, source, state);
    else
      snapshot->fill(*context, instance, status_of(source));
    context->preview = preview;
    if (!target.is_null()) {
      context->target_hp = target_hp;
      context->target_mp = target_mp;
    }
    if (execution && !light) context->paid = paid;
    // Every source this context serves has its owner, so the hook is set once.
    // Two captured words stay inside std::function's own storage: no allocation.
    // A source that reads only the question checks no luck.
    if (!light)
      context->luck_check_hook = [this, owner](double percent, Id key) {
        return LuckRules::evaluate(percent, key, *this, owner);
      };
    return *context;
  };
  // Checked, a source that reads only the question answers a context of it
  // alone as it answered the full one, drawing the same from the same start.
  auto check_question_only = [&](const PhaseSource& source, const Rng& drawn_from, size_t answers_from) {
    Rng drawn = drawn_from;
    AdjustmentContext alone(AdjustmentContext::BorrowQuery{}, query, *source.instance, actor_build, no_values,
                            drawn, amount);
    fill_question(alone, source, state);
    alone.preview = preview;
    RuleAdjustments answers;
    source.definition->before(phase, alone, answers);
    const auto full = result.begin() + static_cast<ptrdiff_t>(answers_from);
    WF_CHECK(
        drawn == generator && std::equal(answers.begin(), answers.end(), full, result.end(), same_answer),
        "%s: its before() reads more than the question", source.definition->id.str());
  };
  for (auto source = words.first(); source != sources.end(); ++source) {
    const Word word = words.at(source);
    if (word == Word::LEFT_OUT) continue;
    const bool silent = word == Word::DECLINES;
    const ContentInstance& instance = *source->instance;
    AdjustmentContext& asked = context_for(*source);
    const size_t answers_before = result.size();
    // When none may answer, the copy of the generator and the check at the end hold them to it.
    const bool checked_silence = silent && !unanswered;
    const bool checked_question = question_only && !light;
    const Rng rolled_before = checked_silence || checked_question ? generator : Rng();
    try {
      source->definition->before(phase, asked, result);
      if (checked_question) check_question_only(*source, rolled_before, answers_before);
    } catch (CheckFailure& failure) {
      failure.name_definition(source->definition->id);
      throw;
    }
    WF_CHECK(rule_index.revision() == revision, "Rule index rebuilt while asking sources");
    WF_CHECK(!checked_silence || (result.size() == answers_before && asked.pending_facts().empty() &&
                                  rolled_before == generator),
             "%s answered a question it said it may not answer", source->definition->id.str());
    // Walked by iterator: the answers' count is not worked out again.
    if (auto answer = result.begin() + static_cast<ptrdiff_t>(answers_before); answer != result.end()) {
      const Id uid = source->uid.empty() ? Id(instance.uid) : source->uid;
      const Id definition_id = source->definition->id;
      for (; answer != result.end(); ++answer) {
        answer->source_uid = uid;
        answer->source_definition_id = definition_id;
      }
    }
    if (asked.pending_facts().empty()) continue;
    for (FactRef& fact : asked.take_pending_facts()) {
      fact->source_uid = instance.uid;
      fact->source_definition_id = source->definition->id;
      fact->ancestry = {instance.uid};
      pending_luck_.push_back({std::move(fact), execution});
    }
  }
  WF_CHECK(!unanswered || (result.empty() && pending_luck_.size() == luck_before && estimate == rng),
           "A source answered a question it said it may not answer");
  return result;
}

bool GameEngine::roll(double probability) {
  return Chance::roll(rng, probability);
}

RuleContext GameEngine::context(const ContentInstance& instance, const ContextSnapshot* snapshot) {
  std::shared_ptr<const ContextSnapshot> own;
  if (!snapshot) {
    own = shared_snapshot();
    snapshot = own.get();
  }
  const Id owner = instance.owner_id;
  RuleContext made(instance, build(owner), snapshot->stats(owner), rng);
  const EffectInstance* status = nullptr;
  if (const ActorState* actor = state.find_actor(owner))
    for (const StatusRef& applied : actor->effects)
      if (applied.get() == &instance) status = applied.get();
  snapshot->fill(made, instance, status);
  return made;
}

std::shared_ptr<const ContextSnapshot> GameEngine::snapshot() {
  return shared_snapshot();
}

std::shared_ptr<const ContextSnapshot> GameEngine::shared_snapshot() {
  if (held_snapshot_) return held_snapshot_;
  ContextSnapshot::take(*this, last_snapshot_);
  if (snapshot_holds_ > 0) held_snapshot_ = last_snapshot_;
  return last_snapshot_;
}

// Rebuild.

std::shared_ptr<const BuildSnapshot> GameEngine::build(Id actor_id) const {
  for (const auto& [id, built] : builds)
    if (id == actor_id) return built;
  return nullptr;
}

void GameEngine::set_build(Id actor_id, std::shared_ptr<const BuildSnapshot> built) {
  for (auto& [id, held] : builds) {
    if (id == actor_id) {
      held = std::move(built);
      return;
    }
  }
  builds.emplace_back(actor_id, std::move(built));
}

void GameEngine::rebuild(Id source_id) {
  // Whatever asked for it wrote the run: a rest noted before holds no more.
  at_rest_ = NOT_AT_REST;
  rebuild_run(source_id, nullptr);
  rebuilt_stirs_ = stirs_;
}

void GameEngine::rebuild_run(Id source_id, const ActorState* grown_only) {
  // Outside a command the run may have been set up by hand, statuses written
  // in place among it.
  if (!busy_) state.recheck_holdings();
  const Raised rebuilding(rebuilding_);
  ++rebuilds_;
  bool player_held = false;
  bool player_grown_at_rest = false;
  bool changed = false;
  bool clamps_held = true;
  rebuild_synced_ = false;
  rebuild_others_held_ = true;
  // A run at rest but for one actor's growth: the syncs and the rule index read
  // no sheet, and the other actors' builds read none of this one's.
  // On a run that reads as syncs that changed nothing left it, they would
  // change nothing again: asked only to check that they agree.
  // Statuses appended since that the syncs do not read leave their answer, not the rule index's.
  // So is a run at rest but for a progress write whose reads by the syncs
  // hold: the index reads no progress, and only the builds that read the
  // write moved. In the verified mode the syncs and the index are asked all
  // the same, and the builds checked in full, to agree.
  const ContentInstance* progressed = grown_only ? nullptr : rebuild_progressed_;
  // Past a status appended at rest that the syncs keep, only its holder's build read it.
  const EffectInstance* appended = grown_only ? nullptr : rebuild_appended_;
  const bool past_syncs = grown_only || (progressed && !GameState::verify_holdings);
  const SyncStamp::Hold stamped = past_syncs ? SyncStamp::Hold::NONE : sync_stamp_.hold(state, registry);
  const bool synced_before = stamped != SyncStamp::Hold::NONE;
  if (synced_before || past_syncs) grant_sync.forget_pass();
  for (; !past_syncs && (!synced_before || GameState::verify_holdings);) {
    // What the grant sync leaves is used below only when it comes from the last pass.
    grant_sync.forget_pass();
    const bool statuses = StatusRules::sync(*this);
    const bool grants = grant_sync.sync(*this);
    WF_CHECK(!synced_before || (!statuses && !grants),
             "The syncs changed a run that reads as the last syncs that changed nothing left it");
    WF_CHECK(!progressed || (!statuses && !grants),
             "The syncs changed a run at rest but for a progress write");
    if (!statuses && !grants) break;
    changed = rebuild_synced_ = true;
  }
  if (stamped == SyncStamp::Hold::SYNCS) {
    sync_stamp_.take_appended(state, registry);
    index_stamped_ = false;
  }
  if (!past_syncs && !synced_before) {
    if (grant_sync.left_alone().size() == state.actors.size())
      sync_stamp_.take(state, registry);
    else
      sync_stamp_.forget();
    index_stamped_ = false;
  }
  // Nothing changes the run from the last pass to here, and an assembly
  // changes only its own actor's sheet, so the sync's inputs and builds hold.
  for (size_t i = 0; i < state.actors.size(); ++i) {
    ActorState& actor = *state.actors[i];
    // A clamp that moved the grown actor's resources may reach what the next actors' builds read.
    if (grown_only && &actor != grown_only && clamps_held) {
      if (actor.initialized && !clamp_resources(actor, true)) clamps_held = false;
      continue;
    }
    ActionGrantSync::Pass* pass = grant_sync.pass(actor.id);
    auto held = std::find_if(build_inputs_.begin(), build_inputs_.end(),
                             [&](const auto& entry) { return entry.first == actor.id; });
    // Past a progress write at rest, the kept inputs hold unless they read
    // it; those that did fail their check for it alone.
    const bool vouched = (progressed || appended) && !pass && clamps_held && held != build_inputs_.end();
    const bool moved = vouched && (progressed ? !held->second.progress_holds(*progressed)
                                              : appended->owner_id == actor.id);
    if (vouched && !moved && !GameState::verify_holdings) {
      if (actor.id == PLAYER) player_held = true;
      if (actor.initialized && !clamp_resources(actor, true)) clamps_held = false;
      continue;
    }
    // The kept inputs check the run in place unless the sync took fresh ones;
    // sources the sync found held need no second look.
    bool same = false;
    bool grown = false;
    std::shared_ptr<const BuildSnapshot> releveled;
    if (held != build_inputs_.end() && !(moved && !GameState::verify_holdings)) {
      const BuildInputs* checked = pass ? nullptr : grant_sync.checked(actor.id);
      // At rest but for this actor's growth, the growth moved and nothing else
      // the inputs walk was written since they last held.
      const bool rest_held = &actor == grown_only;
      // Grown, the actor fails the whole check: only the one through growth may pass.
      const bool grew = rest_held || (!pass && !held->second.same_growth(actor.stats.permanent));
      // The verified mode's growth at rest: what the rebuild without the walk would find.
      const bool verify_rest = &actor == rebuild_grown_ && !pass && !rebuild_synced_;
      const bool held_at_rest = verify_rest && held->second.holds_through_growth(state, actor.id, true);
      // Not grown, the growth was just compared: the checks pass over it.
      same = grew      ? false
             : pass    ? pass->inputs.matches(held->second)
             : checked ? held->second.holds_given_sources(state, actor.id, *checked, true)
                       : held->second.holds(state, actor.id, true);
      // With the growth as taken, the check through growth asks all the one above did and more.
      const bool through = pass || grew;
      if (!same && through)
        same = grown = pass ? pass->inputs.matches_through_growth(held->second)
                            : held->second.holds_through_growth(state, actor.id, rest_held);
      // Past a level-up, a build that read no level keeps its sheet, its
      // snapshot made again for the level. The verified mode assembles all
      // the same, to agree.
      if (!same && !pass) releveled = relevel(actor, held->second);
      // Held only when kept: the verified mode's assembly starts from the last build, as a miss would.
      if (releveled && !GameState::verify_holdings) {
        same = grown = true;
        StatAssembler::hold_build(actor.stats, releveled);
        set_build(actor.id, releveled);
      }
      if (verify_rest) check_rest_held(grew, held_at_rest, same);
      WF_CHECK(!vouched || (same != moved && !grown),
               "The build of %s holds otherwise than the %s at rest it read or not says", actor.id.str(),
               progressed ? "progress write" : "status appended");
      WF_CHECK(same || through || !GameState::verify_holdings ||
                   !held->second.holds_through_growth(state, actor.id),
               "The inputs of %s held through a growth they were taken with", actor.id.str());
      if (same && GameState::verify_holdings) check_band_held(actor, held->second);
      if (grown) held->second.take_growth(actor);
      if (grown && releveled) held->second.take_level(state);
      if (same && pass) held->second.share_sources(pass->inputs);
    }
    if (grown) actor_build_changed.emit(actor.id, gain_depth_, source_id.empty() ? source_id_ : source_id);
    if (!same) {
      // The sheet as the level-up left it, for the assembly to agree with.
      const std::optional<StatMap> kept_values =
          releveled ? std::optional<StatMap>(actor.stats.snapshot()) : std::nullopt;
      // The kept inputs become fresh ones in place, keeping what did not
      // change; past a progress write, the shortcut's way retakes them.
      std::optional<BuildInputs> own;
      if (!moved && !pass && held != build_inputs_.end()) held->second.retake(state, actor.id);
      BuildInputs& fresh = pass                           ? pass->inputs
                           : held != build_inputs_.end() ? held->second
                                                         : own.emplace(state, actor.id, &registry);
      PreparedBuild* prepared = pass && pass->build ? &*pass->build : nullptr;
      std::vector<BuildInputs::KeptProgress> reanswered;
      std::shared_ptr<BuildSnapshot> made = !moved     ? nullptr
                                            : progressed ? reanswer(actor, fresh, *progressed, reanswered)
                                                         : answer_appended(actor, fresh, *appended, reanswered);
      set_build(actor.id, made ? std::move(made) : assemble(*this, actor.id, fresh, prepared));
      if (kept_values) check_releveled(actor, fresh, *releveled, *kept_values);
      fresh.keep_read_progress();
      if (!reanswered.empty()) check_reanswered(actor, fresh, reanswered);
      if (!pass)
        if (const BuildInputs* checked = grant_sync.checked(actor.id)) fresh.share_sources(*checked);
      if (held == build_inputs_.end())
        build_inputs_.emplace_back(actor.id, std::move(fresh));
      else if (&fresh != &held->second)
        held->second = std::move(fresh);
      actor_build_changed.emit(actor.id, gain_depth_, source_id.empty() ? source_id_ : source_id);
    }
    const bool build_held = same && !grown;
    if (actor.id == PLAYER) player_held = build_held;
    changed = changed || !build_held;
    if (!build_held && grown_only == nullptr && &actor != rebuild_grown_ && &actor != rebuild_term_grown_)
      rebuild_others_held_ = false;
    // Held through a growth at rest, nothing but the growth wrote the actor's sheet since the last rebuild.
    const bool grown_at_rest = grown && (&actor == grown_only || &actor == rebuild_grown_);
    if (actor.id == PLAYER) player_grown_at_rest = grown_at_rest;
    if (actor.initialized && !clamp_resources(actor, build_held, grown, grown_at_rest)) clamps_held = false;
  }
  grant_sync.forget_pass();
  // Nothing since the syncs changed what the index reads: on the stamped run it holds.
  const bool index_held = synced_before && index_stamped_;
  rebuild_indexed_ =
      !past_syncs && (!index_held || GameState::verify_holdings) && rule_index.rebuild(state, registry);
  WF_CHECK((!index_held && !progressed) || !rebuild_indexed_,
           "The rule index changed on a run that reads as it was made on");
  if (!past_syncs) index_stamped_ = synced_before || sync_stamp_.taken();
  if (rebuild_indexed_) changed = true;
  if (!projection_copy && refresh_loadout_check(player_held, player_grown_at_rest)) changed = true;
  rebuild_changed_ = changed || !clamps_held;
  rebuild_clamps_held_ = clamps_held;
  // Whatever changed the holdings since the check above said so.
  if (!busy_) state.see_holdings();
}

void GameEngine::check_rest_held(bool grew, bool held_at_rest, bool held) const {
  const Id grown = rebuild_grown_->id;
  WF_CHECK(grew, "A growth at rest of %s left its growth as its kept inputs had it", grown.str());
  WF_CHECK(held_at_rest == held,
           "The build of %s through a growth at rest holds otherwise than its whole check says", grown.str());
}

std::shared_ptr<const BuildSnapshot> GameEngine::relevel(const ActorState& actor, const BuildInputs& inputs) {
  if (actor.id != PLAYER || inputs.level_read) return nullptr;
  const std::shared_ptr<const BuildSnapshot> last = build(actor.id);
  if (!last || last->level == state.level || !inputs.holds_through_level(state, actor.id)) return nullptr;
  // The progress its tag hooks read now, the kept inputs watch already.
  Dict reads;
  std::shared_ptr<const BuildSnapshot> made =
      StatAssembler::relevel(state, registry, build_input(actor.id), *last, reads);
  if (!made || !inputs.watches(reads)) return nullptr;
  return made;
}

void GameEngine::check_releveled(const ActorState& actor, const BuildInputs& inputs,
                                 const BuildSnapshot& releveled, const StatMap& kept_values) const {
  const std::shared_ptr<const BuildSnapshot> assembled = build(actor.id);
  WF_CHECK(!inputs.level_read && assembled && assembled->same_as(releveled) &&
               same_bits(actor.stats.snapshot(), kept_values),
           "The build of %s kept through a level-up differs from the one assembled", actor.id.str());
}

std::shared_ptr<BuildSnapshot> GameEngine::reanswer(ActorState& actor, BuildInputs& inputs,
                                                    const ContentInstance& written,
                                                    std::vector<BuildInputs::KeptProgress>& kept) {
  auto read_then =
      std::find_if(inputs.progress.begin(), inputs.progress.end(),
                   [&](const BuildInputs::KeptProgress& entry) { return entry.uid == written.uid; });
  Value read;
  // Only the player's build is of the run's level.
  bool level_read = inputs.level_read;
  // Its reads are found among the active sources alone: the rest of an input is not made.
  std::shared_ptr<BuildSnapshot> made =
      read_then == inputs.progress.end()
          ? nullptr
          : StatAssembler::reanswer(state, registry, actor.id, active_input(state, registry, actor.id), written,
                                    read_then->read, read, actor.id == PLAYER ? &level_read : nullptr,
                                    !inputs.growth_read);
  kept_active_input().active_sources.clear();  // holds no instance beyond the call
  if (!made) return reanswer_tag_reader(actor, inputs, written, kept);
  inputs.retake_keeping_reads(state, actor.id);
  inputs.level_read = level_read;
  // The progress reads as kept, in their order, the written source's its own now.
  inputs.progress_reads.reserve(inputs.progress.size());
  for (const BuildInputs::KeptProgress& entry : inputs.progress)
    inputs.progress_reads.append(Key(entry.uid), entry.uid == written.uid ? read : entry.read);
  return GameState::verify_holdings ? assembled_beside(actor, inputs, written, *made, kept) : made;
}

std::shared_ptr<BuildSnapshot> GameEngine::reanswer_tag_reader(ActorState& actor, BuildInputs& inputs,
                                                                const ContentInstance& written,
                                                                std::vector<BuildInputs::KeptProgress>& kept) {
  Dict reads;
  bool level_read = inputs.level_read;
  std::shared_ptr<BuildSnapshot> made = StatAssembler::reanswer_tag_reader(
      state, registry, actor.id, [this, &actor]() -> const BuildSnapshot::Input& { return kept_build_input(actor.id); },
      written, reads, actor.id == PLAYER ? &level_read : nullptr, !inputs.growth_read);
  if (!made) {
    inputs.retake_after_progress(state, actor.id);
    return nullptr;
  }
  inputs.retake_keeping_reads(state, actor.id);
  inputs.level_read = level_read;
  inputs.progress_reads = std::move(reads);
  return GameState::verify_holdings ? assembled_beside(actor, inputs, written, *made, kept) : made;
}

std::shared_ptr<BuildSnapshot> GameEngine::answer_appended(ActorState& actor, BuildInputs& inputs,
                                                           const EffectInstance& status,
                                                           std::vector<BuildInputs::KeptProgress>& kept) {
  Value read;
  bool level_read = inputs.level_read;
  std::shared_ptr<BuildSnapshot> made =
      StatAssembler::answer_appended(state, registry, actor.id, active_input(state, registry, actor.id), status,
                                     read, actor.id == PLAYER ? &level_read : nullptr);
  kept_active_input().active_sources.clear();  // holds no instance beyond the call
  if (!made) {
    inputs.retake(state, actor.id);
    return nullptr;
  }
  inputs.retake_after_append(state, actor.id, status.uid, read);
  inputs.level_read = level_read;
  return GameState::verify_holdings ? assembled_beside(actor, inputs, status, *made, kept) : made;
}

std::shared_ptr<BuildSnapshot> GameEngine::assembled_beside(ActorState& actor, BuildInputs& inputs,
                                                            const ContentInstance& written,
                                                            const BuildSnapshot& made,
                                                            std::vector<BuildInputs::KeptProgress>& kept) {
  inputs.keep_read_progress();
  kept = inputs.progress;
  const StatAssembler::Reanswered before = StatAssembler::reanswered(actor.stats);
  const bool level_read = inputs.level_read;
  inputs.retake_after_progress(state, actor.id);
  std::shared_ptr<BuildSnapshot> whole = assemble(*this, actor.id, inputs, nullptr);
  const StatAssembler::Reanswered after = StatAssembler::reanswered(actor.stats);
  // A late build is made anew: it must give the very values.
  const bool sheet_stands =
      before.late ? after.late && same_bits(before.values, after.values)
                  : before.generation == after.generation && before.recipe == after.recipe &&
                        before.kept == after.kept;
  WF_CHECK(before.recipe != nullptr && sheet_stands && whole->same_as(made) &&
               (actor.id != PLAYER || level_read == inputs.level_read),
           "The build of %s with %s asked again alone differs from the one assembled", actor.id.str(),
           written.uid);
  return whole;
}

void GameEngine::check_reanswered(const ActorState& actor, const BuildInputs& inputs,
                                  const std::vector<BuildInputs::KeptProgress>& kept) const {
  const bool same = std::equal(inputs.progress.begin(), inputs.progress.end(), kept.begin(), kept.end(),
                               [](const BuildInputs::KeptProgress& a, const BuildInputs::KeptProgress& b) {
                                 return a.uid == b.uid && identical(a.read, b.read) &&
                                        same_bits(a.values.get(), b.values.get());
                               });
  WF_CHECK(same, "The progress kept of %s with a source asked again alone differs from an assembly's",
           actor.id.str());
}

void GameEngine::check_band_held(const ActorState& actor, const BuildInputs& inputs) const {
  if (inputs.band_held().empty()) return;
  const std::shared_ptr<const BuildSnapshot> held_build = build(actor.id);
  const Frozen<StatMap> originals(actor.stats.originals());
  for (const BuildInputs::BandHeld& entry : inputs.band_held()) {
    const ContentDefinition* definition = registry.find(entry.instance->definition_id);
    if (definition == nullptr) continue;
    ContentInstance kept = *entry.instance;
    kept.progress = entry.kept.get();
    auto terms = [&](const ContentInstance& instance) {
      return definition->modifiers(ModifierContext(instance, held_build, originals, actor.hp, actor.mp,
                                                   actor.gold, held_build ? held_build->level : 1));
    };
    WF_CHECK(StatSheet::same_terms(terms(kept), terms(*entry.instance)),
             "A progress write kept in its band changed the terms of %s", entry.instance->uid);
  }
}

void GameEngine::rebuild_after_growth(const RuleEffect& growth, bool changed, Id raised) {
  // Only a growth applied as its own task, with nothing after its rebuild but
  // publishing, may note or find the run at rest; and only that task may have
  // run since the rest was noted (deliveries between do not count).
  const bool own_task = task_effect_ == &growth;
  const bool at_rest = at_rest_for(&growth);
  ActorState* grown = at_rest && changed ? state.find_actor(growth.actor_id) : nullptr;
  if (at_rest && !changed && !GameState::verify_holdings) {
    // Having written nothing, the growth leaves what the last one at rest found.
    if (rest_chain_.at == at_rest_) rest_chain_.at = stirs_;
    at_rest_ = stirs_;
    return;
  }
  if (grown && !GameState::verify_holdings) {
    if (!rebuild_grown_at_rest(*grown, raised)) rebuild_run(Id(), grown);
  } else {
    // What the rebuild without a count would have kept, held against the whole one.
    std::optional<RestClamp> clamp;
    const bool rest_held = grown && rest_growth_holds(*grown, clamp, raised) != nullptr;
    const Value loadout_before = rest_held ? loadout_check : Value();
    const Lent<ActorState> lent(rebuild_grown_, grown);
    rebuild();
    WF_CHECK(!at_rest || changed || !rebuild_changed_,
             "A growth that changed nothing found the run changed since the last growth's rebuild");
    WF_CHECK(!grown || (!rebuild_synced_ && !rebuild_indexed_ && rebuild_others_held_),
             "A growth found more of the run changed since the last growth's rebuild than its actor's sheet");
    if (rest_held) check_rest_growth(*grown, *clamp, loadout_before);
  }
  at_rest_ = own_task && rebuild_clamps_held_ ? stirs_ : NOT_AT_REST;
  // Growths rebuild in full here: what the rebuild leaves is what the next growth at rest holds its chain to.
  if (GameState::verify_holdings && at_rest && at_rest_ == stirs_ && growth.actor_id == PLAYER)
    if (const ActorState* actor = state.find_actor(growth.actor_id))
      if (const std::optional<RestStand> stand = rest_stand(*actor))
        rest_chain_ = {stirs_, rebuilds_, actor->id, *stand};
}

void GameEngine::rebuild_after_term_growth(const RuleEffect& growth) {
  ActorState* grown = at_rest_for(&growth) ? state.find_actor(growth.actor_id) : nullptr;
  if (grown && !GameState::verify_holdings) {
    if (!rebuild_grown_at_rest(*grown, Id(), true)) rebuild();
    rest_after_change(growth, true);
    return;
  }
  // What the build at rest would have kept, held against the whole rebuild.
  std::optional<RestClamp> clamp;
  BuildInputs* held = grown ? rest_growth_holds(*grown, clamp, Id(), true) : nullptr;
  const std::shared_ptr<const BuildSnapshot> build_before = held ? build(grown->id) : nullptr;
  const Value loadout_before = held ? loadout_check : Value();
  // Taken on a copy, the terms are held against fresh inputs; the sheet as the growth left it, against the
  // rebuilt.
  std::optional<BuildInputs> taken;
  std::optional<StatSheet> kept_sheet;
  if (held) {
    taken.emplace(*held).take_terms(state, *grown);
    kept_sheet.emplace(grown->stats);
  }
  {
    const Lent<ActorState> lent(rebuild_term_grown_, held ? grown : nullptr);
    rebuild();
  }
  if (held) {
    const std::shared_ptr<const BuildSnapshot> assembled = build(grown->id);
    WF_CHECK(!rebuild_synced_ && !rebuild_indexed_ && rebuild_others_held_ && build_before && assembled &&
                 assembled->same_as(*build_before) &&
                 same_bits(kept_sheet->snapshot(), grown->stats.snapshot()),
             "A term's growth at rest of %s changed more than its actor's sheet", grown->id.str());
    check_rest_growth(*grown, *clamp, loadout_before);
  }
  rest_after_change(growth, true);
  // What the rebuild leaves is what the next growth at rest holds its chain to.
  if (grown && at_rest_ == stirs_ && grown->id == PLAYER)
    if (const std::optional<RestStand> stand = rest_stand(*grown))
      rest_chain_ = {stirs_, rebuilds_, grown->id, *stand};
}

bool GameEngine::rebuild_grown_at_rest(ActorState& grown, Id raised, bool terms) {
  std::optional<RestClamp> clamp;
  BuildInputs* inputs = rest_growth_holds(grown, clamp, raised, terms);
  if (!inputs) return false;
  const Raised rebuilding(rebuilding_);
  if (terms)
    inputs->take_terms(state, grown);
  else
    inputs->take_growth(grown, raised);
  rest_chain_ = {stirs_, rebuilds_, grown.id, {inputs, clamp->kept}};
  actor_build_changed.emit(grown.id, gain_depth_, source_id_);
  if (clamp->moved) {
    ClampedResources& kept = *clamp->kept;
    for (size_t which = 0; which < kept.since.size(); ++which) {
      auto& [target, stamp] = kept.since[which];
      const uint64_t now = grown.stats.target_reads_stamp(target);
      const bool lower = which < 2 && clamp->lower[which];
      if (!lower) stamp = now;
      if (which < 2) {
        kept.lower[which] = lower;
        kept.lower_since[which] = lower ? now : 0;
      }
    }
    kept.keyed = false;
  }
  // The clamp found the resources under these bounds, as the rebuild's clamp would leave them.
  if (ClampedResources* kept = clamp->kept) {
    kept->bounds = clamp->bounds;
    kept->hp = grown.hp;
    kept->mp = grown.mp;
  }
  rebuild_changed_ = true;
  rebuild_clamps_held_ = true;
  rebuild_synced_ = rebuild_indexed_ = false;
  rebuild_others_held_ = true;
  return true;
}

BuildInputs* GameEngine::rest_growth_holds(const ActorState& grown, std::optional<RestClamp>& clamp,
                                           Id raised, bool terms) {
  // The loadout check reads the player's sheet, and of it only what the growth reached may have moved.
  if (grown.id != PLAYER) return nullptr;
  const bool chained =
      rest_chain_.at == at_rest_ && rest_chain_.rebuild == rebuilds_ && rest_chain_.actor == grown.id;
  std::optional<RestStand> stand;
  if (chained) stand = rest_chain_.stand;
  if (!chained || GameState::verify_holdings) {
    const std::optional<RestStand> found = rest_stand(grown);
    WF_CHECK(!chained || (found && found->inputs == stand->inputs && found->kept == stand->kept),
             "What the last growth at rest of %s found of its rebuild moved by the next", grown.id.str());
    stand = found;
  }
  if (!stand || (!projection_copy && !grown.stats.same_target_reads(loadout_check_inputs_->stats.since)) ||
      (terms && !stand->inputs->reads_no_terms()) ||
      !stand->inputs->holds_through_growth(state, grown.id, true))
    return nullptr;
  clamp = rest_clamp(grown, stand->kept, raised);
  return clamp ? stand->inputs : nullptr;
}

std::optional<GameEngine::RestStand> GameEngine::rest_stand(const ActorState& grown) {
  if (!projection_copy && !(loadout_check_inputs_ && loadout_checked_ == rebuilds_ &&
                            same_record(loadout_check_inputs_->record, loadout_check)))
    return std::nullopt;
  auto held = std::find_if(build_inputs_.begin(), build_inputs_.end(),
                           [&](const auto& entry) { return entry.first == grown.id; });
  if (held == build_inputs_.end() || grant_sync.pass(grown.id)) return std::nullopt;
  RestStand stand{&held->second};
  if (!grown.initialized) return stand;
  auto kept = std::find_if(clamped_.begin(), clamped_.end(),
                           [&](const ClampedResources& entry) { return entry.actor_id == grown.id; });
  // Kept by the last rebuild, on this sheet.
  if (kept == clamped_.end() || kept->rebuild != rebuilds_ || kept->sheet != grown.stats.serial.value() ||
      kept->sheet == 0)
    return std::nullopt;
  stand.kept = &*kept;
  return stand;
}

std::optional<GameEngine::RestClamp> GameEngine::rest_clamp(const ActorState& actor, ClampedResources* kept,
                                                            Id raised) {
  RestClamp rest;
  if (!actor.initialized) return rest;
  const StatSheet& stats = actor.stats;
  if (actor.hp > 0 && !actor.death_grace.empty()) return std::nullopt;
  // Resources moved since the entry's rebuild (by a change at rest) are
  // clamped again, as the rebuild would: the bounds and floors kept left
  // only those it clamped under them.
  const bool resources_moved = !same_bits(kept->hp, actor.hp) || !same_bits(kept->mp, actor.mp);
  rest.kept = kept;
  rest.bounds = kept->bounds;
  const bool keyed = kept->keyed && stats.same_reads(kept->reads);
  if (keyed && !resources_moved) return rest;
  if (!keyed && kept->since.empty()) return std::nullopt;
  bool read_again = false;
  for (size_t which = 0; !keyed && which < kept->since.size(); ++which) {
    const auto& [target, stamp] = kept->since[which];
    const uint64_t now = stats.target_reads_stamp(target);
    if (now == stamp) continue;
    if (which < 2 && kept->lower[which] && kept->lower_since[which] == now) {
      rest.lower[which] = true;
      continue;
    }
    rest.moved = true;
    if (which < 2 && rises_with_growth(*kept, stats, which, raised)) {
      rest.lower[which] = true;
      WF_CHECK(!GameState::verify_holdings || LifeRules::bound_of(stats, which) >= rest.bounds.at(which),
               "A bound of %s fell with a growth it rises with", actor.id.str());
      continue;
    }
    read_again = true;
    // The live floor is read when living hit points first ask for it.
    if (which < 2 || rest.bounds.floor_read) rest.bounds.at(which) = LifeRules::bound_of(stats, which);
  }
  // Bounds as the last clamp, or the last growth at rest, left the resources
  // under (the live floor read where it counts): they still are.
  if (!resources_moved && (!rest.moved || (!read_again && (rest.bounds.floor_read || actor.hp <= 0))))
    return rest;
  auto clamp_holds = [&] {
    const LifeRules::Clamped clamped = LifeRules::clamped_resources(actor, rest.bounds);
    return same_bits(clamped.hp, actor.hp) && same_bits(clamped.mp, actor.mp) && !clamped.ends_grace;
  };
  // Under the floors of their bounds the resources are under the bounds: else those are read.
  if (clamp_holds()) return rest;
  if (!rest.lower[0] && !rest.lower[1]) return std::nullopt;
  for (size_t which = 0; which < 2; ++which)
    if (std::exchange(rest.lower[which], false)) rest.bounds.at(which) = LifeRules::bound_of(stats, which);
  if (!clamp_holds()) return std::nullopt;
  return rest;
}

bool GameEngine::rises_with_growth(ClampedResources& kept, const StatSheet& stats, size_t which,
                                   Id raised) const {
  if (raised.empty()) return false;
  auto asked = std::find_if(kept.rising.begin(), kept.rising.end(), [&](const ClampedResources::Rising& entry) {
    return entry.raised == raised && entry.which == which;
  });
  if (asked != kept.rising.end() && asked->rebuild == rebuilds_) {
    WF_CHECK(!GameState::verify_holdings ||
                 asked->rises == stats.rises_with_growth(LifeRules::bound_stats()[which], raised),
             "Whether a bound rises with a growth changed under one rebuild");
    return asked->rises;
  }
  if (asked == kept.rising.end()) asked = kept.rising.insert(kept.rising.end(), {raised, which});
  asked->rebuild = rebuilds_;
  asked->rises = stats.rises_with_growth(LifeRules::bound_stats()[which], raised);
  return asked->rises;
}

void GameEngine::check_rest_growth(const ActorState& grown, const RestClamp& clamp,
                                   const Value& loadout_before) const {
  WF_CHECK(rebuild_clamps_held_,
           "A clamp moved a resource after a growth at rest that held every clamp of %s", grown.id.str());
  WF_CHECK(identical(loadout_before, loadout_check),
           "The loadout check changed after a growth at rest that held its reads");
  if (!clamp.kept) return;
  auto kept = std::find_if(clamped_.begin(), clamped_.end(),
                           [&](const ClampedResources& entry) { return entry.actor_id == grown.id; });
  // A floor kept of a bound is under it.
  auto kept_as = [&](size_t which, double bound) {
    const double read = which == 0 ? clamp.bounds.hp_max : clamp.bounds.mp_max;
    return clamp.lower[which] ? bound >= read : same_bits(bound, read);
  };
  WF_CHECK(kept != clamped_.end() && kept_as(0, kept->bounds.hp_max) && kept_as(1, kept->bounds.mp_max) &&
               kept->bounds.floor_read == clamp.bounds.floor_read &&
               (!clamp.bounds.floor_read || same_bits(kept->bounds.live_floor, clamp.bounds.live_floor)),
           "The bounds of %s after a growth at rest are not those its moved reads give", grown.id.str());
}

void GameEngine::rest_after_change(const RuleEffect& change, bool rebuilt) {
  if (task_effect_ != &change || !busy_) return;
  if (!rebuilt)
    keep_rest();
  else if (rebuild_clamps_held_)
    at_rest_ = stirs_;
}

void GameEngine::rebuild_after_progress(const RuleEffect& write, const ContentInstance& instance) {
  // As for a growth: only a write applied as its own task, with nothing after
  // its rebuild, may note or find the run at rest. Of an instance's progress,
  // neither the status sync nor the rule index, the loadout check or the
  // clamps read anything: only the builds and the grant hooks do, as far as
  // their kept reads say (the syncs' stamp taken, or the grant hooks' kept
  // reads of the instance holding). Those
  // hold through a write to a key they did not read, or one that keeps a
  // key read as a band in that band. Where the syncs' reads hold and only
  // some builds' do not, the rebuild passes over the syncs, the index and
  // the builds that hold: only those that read the write assemble.
  const bool own_task = task_effect_ == &write;
  const bool at_rest = at_rest_for(&write);
  const bool synced = at_rest && (sync_stamp_.taken() || grant_sync.progress_holds(instance));
  const bool held = synced && std::all_of(build_inputs_.begin(), build_inputs_.end(), [&](const auto& entry) {
                      return entry.second.progress_holds(instance);
                    });
  if (held && !GameState::verify_holdings) {
    at_rest_ = stirs_;
    return;
  }
  const Lent<ContentInstance> lent(rebuild_progressed_, synced ? &instance : nullptr);
  // A clamp that ends a deferred death writes more than resources.
  const bool graced = std::any_of(state.actors.begin(), state.actors.end(),
                                  [](const auto& actor) { return !actor->death_grace.empty(); });
  rebuild();
  WF_CHECK(
      !held || !rebuild_changed_,
      "A progress write its kept reads held through found the run changed since the last rebuild: %s of %s",
      write.entry_key.str(), instance.uid);
  at_rest_ = own_task && (rebuild_clamps_held_ || (!graced && clamps_unread())) ? stirs_ : NOT_AT_REST;
}

bool GameEngine::rebuild_after_status(const RuleEffect& request, const EffectInstance& status,
                                      bool appended) {
  const bool at_rest = at_rest_for(&request);
  // Appended, the syncs judge it alone and keep it; stacked onto, only a
  // status whose progress they read moved for them. The index hears it only
  // by its entry, which a stacking keeps. Stacked onto, its words stand (the
  // caller rebuilds when its terms moved): of a status the builds see, they
  // and the grant hooks read the progress alone. Of one they cannot see,
  // nothing.
  auto progress_held = [&] {
    return (sync_stamp_.taken() || grant_sync.progress_holds(status)) &&
           std::all_of(build_inputs_.begin(), build_inputs_.end(),
                       [&](const auto& entry) { return entry.second.progress_holds(status); });
  };
  const AppendedReads reads = at_rest && appended ? appended_reads(status) : AppendedReads();
  const bool unread = appended ? reads.kept && !reads.indexed && !reads.built
                               : at_rest && ActionGrantSync::leaves_grants(registry, status) &&
                                     !StatusSyncKey::progress_read(registry, status) &&
                                     (!BuildInputs::sees_status(registry, status) || progress_held());
  if (unread && !GameState::verify_holdings) return false;
  if (reads.indexed && !reads.built) return index_appended(status);
  if (!unread && !appended && at_rest && rebuild_after_restack(status)) return true;
  if (reads.built && !reads.indexed) {
    rebuild_after_append(status);
    return true;
  }
  rebuild();
  WF_CHECK(!unread || !rebuild_changed_, "A status no rebuild reads changed the run at rest: %s", status.uid);
  return true;
}

bool GameEngine::rebuild_after_restack(const EffectInstance& status) {
  // A stacking keeps the status's words (the caller rebuilds in full when
  // its terms moved) and its entry, which is all the index hears of it.
  if (!ActionGrantSync::leaves_grants(registry, status) || StatusSyncKey::progress_read(registry, status) ||
      !BuildInputs::sees_status(registry, status) ||
      !(sync_stamp_.taken() || grant_sync.progress_holds(status)))
    return false;
  const Lent<ContentInstance> lent(rebuild_progressed_, &status);
  rebuild();
  return true;
}

void GameEngine::rebuild_after_append(const EffectInstance& status) {
  const Lent<EffectInstance> lent(rebuild_appended_, &status);
  rebuild();
}

void GameEngine::rebuild_after_expiry(const std::vector<StatusRef>& expired) {
  // A task of calls, not of an effect: at rest when the rest was noted just before it.
  const bool at_rest = busy_ && rest_held();
  if (expired.empty()) return keep_rest();
  const bool unread = removals_unread(expired, at_rest);
  if (unread && !GameState::verify_holdings) return keep_rest();
  rebuild();
  WF_CHECK(!unread || !rebuild_changed_, "A status expiry no rebuild reads changed the run at rest: %s",
           expired.front()->uid);
  rest_after_rebuild();
}

void GameEngine::rebuild_after_consumed(const std::vector<StatusRef>& consumed) {
  // The caller vouches that the last rebuild was its last write; one that
  // moved a resource left the run short of its own fixed point.
  const bool unread = !consumed.empty() && removals_unread(consumed, busy_ && rebuild_clamps_held_);
  if (unread)
    for (const StatusRef& status : consumed) rule_index.follow_unheard(state, registry, *status);
  if (unread && !GameState::verify_holdings) return;
  rebuild();
  WF_CHECK(!unread || !rebuild_changed_, "A consumed status no rebuild reads changed the run as rebuilt: %s",
           consumed.front()->uid);
}

bool GameEngine::removals_unread(const std::vector<StatusRef>& removed, bool at_rest) {
  const bool unsynced = std::all_of(removed.begin(), removed.end(),
                                    [&](const StatusRef& status) { return removal_unsynced(*status); });
  const bool heard = std::any_of(removed.begin(), removed.end(), [&](const StatusRef& status) {
    return RuleIndex::sees_status(registry, *status);
  });
  const bool unread = at_rest && unsynced && !heard &&
                      std::none_of(removed.begin(), removed.end(), [&](const StatusRef& status) {
                        return BuildInputs::sees_status(registry, *status);
                      });
  // Of statuses the syncs do not read, the syncs' stamp follows their going:
  // the next rebuild passes over the syncs, and the index unless it heard one.
  if (unsynced) {
    std::vector<uint64_t> serials;
    serials.reserve(removed.size());
    for (const StatusRef& status : removed) serials.push_back(status->serial.value());
    if (sync_stamp_.follow_removed(state, registry, serials) && heard) index_stamped_ = false;
  }
  return unread;
}

bool GameEngine::removal_unsynced(const EffectInstance& status) const {
  // The mirror of an appended status: the grants see its going only if they
  // read it, and the status sync only through the sources it suspended
  // (which leaves_grants refuses) or the statuses bound to it as their
  // source, which would be dropped with it.
  if (!ActionGrantSync::leaves_grants(registry, status)) return false;
  return std::none_of(state.actors.begin(), state.actors.end(), [&](const auto& actor) {
    return std::any_of(actor->effects.begin(), actor->effects.end(),
                       [&](const StatusRef& held) { return bound_to(*held, status.uid); });
  });
}

GameEngine::AppendedReads GameEngine::appended_reads(const EffectInstance& status) const {
  AppendedReads reads;
  reads.kept =
      ActionGrantSync::leaves_grants(registry, status) && StatusSyncKey::stays_appended(state, registry, status);
  reads.indexed = reads.kept && RuleIndex::sees_status(registry, status);
  reads.built = reads.kept && BuildInputs::sees_status(registry, status);
  return reads;
}

bool GameEngine::index_appended(const EffectInstance& status) {
  // The syncs judge it alone and keep it, the builds and grants cannot see
  // it: of the whole rebuild only its holder's part of the index moves.
  rule_index.append_status(state, registry, status);
  return check_indexed_alone(status);
}

bool GameEngine::check_indexed_alone(const EffectInstance& status) {
  if (!GameState::verify_holdings) return false;
  rebuild();
  WF_CHECK(!rebuild_changed_, "A status only the rule index reads changed the run at rest: %s", status.uid);
  RuleIndex fresh;
  fresh.rebuild(state, registry);
  WF_CHECK(rule_index.same_lists(state, fresh),
           "The rule index after a status it alone reads is not a fresh one: %s", status.uid);
  return true;
}

bool GameEngine::rebuild_after_removal(const RuleEffect& request, const EffectInstance& removed) {
  if (!at_rest_for(&request) || !removed_alone(removed)) {
    rebuild();
    return true;
  }
  rule_index.drop_status(state, registry, removed);
  return check_indexed_alone(removed);
}

bool GameEngine::bound_to(const EffectInstance& status, const std::string& uid) const {
  if (status.bound_source_uid != uid) return false;
  const auto* definition = registry.find_as<StatusDefinition>(status.definition_id);
  return definition && StatusSyncKey::first_look(*definition, status).bound;
}

bool GameEngine::removed_alone(const EffectInstance& removed) const {
  // A status suspending others, or one another is bound to, moves the syncs when it goes.
  const auto* definition = registry.find_as<StatusDefinition>(removed.definition_id);
  return definition && !definition->overrides_suspension() && RuleIndex::sees_status(registry, removed) &&
         !BuildInputs::sees_status(registry, removed) && removal_unsynced(removed);
}

bool GameEngine::rebuild_after_resource(const RuleEffect* change, const ActorState& actor) {
  const bool at_rest = at_rest_for(change);
  const bool unread = at_rest && resources_unread(actor);
  if (unread && !GameState::verify_holdings) return false;
  rebuild();
  WF_CHECK(!unread || !rebuild_changed_, "A resource change no rebuild reads changed the run at rest: %s",
           actor.id.str());
  return true;
}

bool GameEngine::resources_unread(const ActorState& actor) const {
  // The syncs and the index read no resources; the grant sync passes over
  // actors whose sources hold.
  if (!actor.initialized) return false;
  auto held = std::find_if(build_inputs_.begin(), build_inputs_.end(),
                           [&](const auto& entry) { return entry.first == actor.id; });
  if (held == build_inputs_.end() || !held->second.resource_reads_hold(actor)) return false;
  auto kept = std::find_if(clamped_.begin(), clamped_.end(),
                           [&](const ClampedResources& entry) { return entry.actor_id == actor.id; });
  // Bounds the last rebuild read on this very sheet, which stands at rest.
  if (kept == clamped_.end() || kept->rebuild != rebuilds_ || kept->sheet != actor.stats.serial.value() ||
      kept->sheet == 0)
    return false;
  LifeRules::Bounds bounds = kept->bounds;
  const LifeRules::Clamped clamped = LifeRules::clamped_resources(actor, bounds);
  return same_bits(clamped.hp, actor.hp) && same_bits(clamped.mp, actor.mp) && !clamped.ends_grace;
}

bool GameEngine::clamps_unread() const {
  return std::all_of(state.actors.begin(), state.actors.end(),
                     [&](const auto& actor) { return !actor->initialized || resources_unread(*actor); });
}

bool GameEngine::clamp_resources(ActorState& actor, bool build_held, bool grown, bool grown_at_rest) {
  auto kept = std::find_if(clamped_.begin(), clamped_.end(),
                           [&](const ClampedResources& entry) { return entry.actor_id == actor.id; });
  if (kept == clamped_.end()) {
    ClampedResources first;
    first.actor_id = actor.id;
    kept = clamped_.insert(clamped_.end(), std::move(first));
  }
  const StatSheet& stats = actor.stats;
  // The bounds last read stand while the sheet reads as then: under a build
  // that held since, or through builds and growths that left their reads. A
  // growth at rest wrote nothing else since the last clamp: the bounds' own
  // reads tell it.
  const bool same_sheet = kept->sheet == stats.serial.value() && kept->sheet != 0;
  const bool clamped_before = kept->rebuild + 1 == rebuilds_;
  bool bounds_stand =
      same_sheet && ((build_held && clamped_before) || (kept->keyed && stats.same_reads(kept->reads)));
  // A clamp also ends a deferred death of the living: only without one is it
  // passed over. A clamp is its own fixed point, so resources it left stay.
  auto resources_kept = [&] {
    return same_bits(kept->hp, actor.hp) && same_bits(kept->mp, actor.mp) &&
           (actor.hp <= 0 || actor.death_grace.empty());
  };
  // Through a growth at rest only the bounds whose reads it reached are read
  // again. So are the floors growths at rest kept of bounds, their stamps
  // left as of their last read, once resources moved: those the last clamp
  // left are under them, so under the bounds.
  const bool floors = kept->lower[0] || kept->lower[1];
  bool refreshed = false;
  if (((!bounds_stand && grown_at_rest && clamped_before) || (bounds_stand && floors && !resources_kept())) &&
      same_sheet && !kept->since.empty()) {
    refreshed = refresh_moved_bounds(stats, *kept);
    bounds_stand = !refreshed;
  }
  const bool unchanged = bounds_stand && resources_kept();
  if ((bounds_stand || refreshed) && GameState::verify_holdings) {
    const LifeRules::Bounds fresh = LifeRules::bounds_of(stats, kept->bounds.floor_read);
    WF_CHECK(same_bits(fresh.hp_max, kept->bounds.hp_max) && same_bits(fresh.mp_max, kept->bounds.mp_max) &&
                 same_bits(fresh.live_floor, kept->bounds.live_floor),
             "The resource bounds of %s changed under a sheet that reads as it did", actor.id.str());
    if (unchanged) {
      const LifeRules::Clamped clamped = LifeRules::clamped_resources(actor);
      WF_CHECK(same_bits(clamped.hp, actor.hp) && same_bits(clamped.mp, actor.mp) && !clamped.ends_grace,
               "The resources of %s were left unclamped where a clamp changes them", actor.id.str());
    }
  }
  if (refreshed) kept->keyed = false;
  if ((!bounds_stand || refreshed) && floors) kept->lower = {};
  if (!bounds_stand && !refreshed) {
    kept->bounds = LifeRules::bounds_of(stats);
    kept->keyed = !grown;
    if (kept->keyed) kept->reads = stats.read_key(LifeRules::bound_stats());
    stats.take_target_reads(LifeRules::bound_stats(), kept->since);
    kept->sheet = stats.serial.value();
  }
  kept->rebuild = rebuilds_;
  bool held = true;
  if (!unchanged) {
    const LifeRules::Clamped clamped = LifeRules::clamped_resources(actor, kept->bounds);
    held = same_bits(clamped.hp, actor.hp) && same_bits(clamped.mp, actor.mp) && !clamped.ends_grace;
    actor.hp = clamped.hp;
    actor.mp = clamped.mp;
    if (clamped.ends_grace) actor.death_grace.clear();
  }
  kept->hp = actor.hp;
  kept->mp = actor.mp;
  return held;
}

bool GameEngine::refresh_moved_bounds(const StatSheet& stats, ClampedResources& kept) {
  bool moved = false;
  for (size_t which = 0; which < kept.since.size(); ++which) {
    auto& [target, stamp] = kept.since[which];
    const uint64_t now = stats.target_reads_stamp(target);
    if (now == stamp) continue;
    moved = true;
    stamp = now;
    // The live floor is read when living hit points first ask for it.
    if (which < 2 || kept.bounds.floor_read) kept.bounds.at(which) = LifeRules::bound_of(stats, which);
  }
  return moved;
}

bool GameEngine::refresh_loadout_check(bool player_held, bool player_grown_at_rest) {
  // The check reads the player's sheet (only the plan's stats), the loadout,
  // the build's body actions and the registry, which is the engine's for its lifetime.
  const StatSheet& stats = state.player().stats;
  // Looked up in place: asked after every rebuild, it keeps no share of the build.
  const BuildSnapshot* player_build = find_build(PLAYER);
  static const std::vector<Id> NO_ACTIONS;
  const std::vector<Id>& body_actions = player_build ? player_build->body_actions : NO_ACTIONS;
  const LoadoutCheckInputs* held = loadout_check_inputs_ ? &*loadout_check_inputs_ : nullptr;
  const bool checked_before = loadout_checked_ + 1 == rebuilds_;
  loadout_checked_ = rebuilds_;
  auto inputs_hold = [&] {
    return stats.same_reads(held->stats) && held->loadout == state.loadout && held->body_actions == body_actions;
  };
  if (held && same_record(held->record, loadout_check)) {
    if (player_held && checked_before) {
      WF_CHECK(!GameState::verify_holdings || inputs_hold(),
               "The loadout check's inputs changed under a player's build that held");
      return false;
    }
    // A growth at rest wrote nothing but the sheet, and its build (with the
    // body actions) held through it: only the plan's reads may have moved.
    if (player_grown_at_rest && checked_before && stats.same_target_reads(held->stats.since)) {
      WF_CHECK(!GameState::verify_holdings || inputs_hold(),
               "The loadout check's inputs changed under a growth at rest that left the plan's reads");
      return false;
    }
    if (inputs_hold()) return false;
  }
  loadout_check = LoadoutPlanner::current(*this).to_record();
  // Shared with the kept copy: while nobody writes the check, both hold one body.
  loadout_check.share();
  loadout_check_inputs_ = LoadoutCheckInputs{stats.read_key(LoadoutPlanner::plan_stats()), state.loadout,
                                             body_actions, loadout_check};
  return true;
}

InstanceRef GameEngine::owned_action(Id actor_id, Id id) const {
  InstanceRef instance = state.find_owned(actor_id, id);
  WF_CHECK(instance != nullptr, "Missing owned content: %s / %s", actor_id.str(), id.str());
  return instance;
}

bool GameEngine::publish_build_changes() {
  std::vector<FactRef> changes;
  for (const auto& entry : builds) {
    const Id actor_id = entry.first;  // a plain local: clang 14 cannot capture structured bindings
    if (!entry.second) continue;
    auto stored = std::find_if(build_signatures_.begin(), build_signatures_.end(),
                               [&](const auto& held) { return held.first == actor_id; });
    if (stored == build_signatures_.end()) {
      build_signatures_.emplace_back(actor_id, entry.second);
    } else {
      const bool same = stored->second == entry.second || same_signature(*stored->second, *entry.second);
      stored->second = entry.second;
      if (same) continue;
    }
    changes.push_back(std::make_shared<GameFact>(GameFact::BUILD_CHANGED, Dict{{"actor_id", actor_id}}));
  }
  // One publication, so the actors are announced in their order.
  if (!changes.empty()) publish_all(changes);
  return !changes.empty();
}

namespace {

// The actor's owned instances from the run's lookups: counted, its talents,
// and its equipment in item order, without a walk over every instance. False
// when they cannot tell it so (a uid listed twice, a talent held twice).
bool take_owned(const GameState& state, const ContentRegistry& registry, Id actor_id,
                BuildSnapshot::Input& input) {
  std::vector<GameState::OwnedGroup> groups;
  if (!state.order_unique() || !state.owned_groups(actor_id, groups)) return false;
  std::vector<std::pair<uint64_t, BuildSnapshot::Item>> equipment;
  ContentRegistry::LastEntry definitions(registry);
  for (const GameState::OwnedGroup& group : groups) {
    input.owned_counts.add(group.definition, group.count);
    const ContentRegistry::Entry* entry = definitions.find(group.definition);
    if (!entry) continue;
    const ContentDefinition::Kind kind = entry->definition().kind;
    if (kind == ContentDefinition::Kind::TALENT) {
      if (group.count != 1) return false;  // the talents' list order is not the groups' then
      input.talents.push_back(state.owned_of(actor_id, group.definition).front());
    } else if (kind == ContentDefinition::Kind::EQUIPMENT && group.in_order > 0) {
      const auto* item = entry->as<ItemDefinition>();
      if (!item) continue;
      for (const ContentInstance* instance : state.owned_of(actor_id, group.definition))
        if (const uint64_t place = state.order_place(instance->uid); place != GameState::NOT_IN_ORDER)
          equipment.push_back({place, {instance, item->category}});
    }
  }
  std::sort(equipment.begin(), equipment.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [place, item] : equipment) input.items.push_back(item);
  return true;
}

bool same_owned(const BuildSnapshot::Input& a, const BuildSnapshot::Input& b) {
  auto same_item = [](const BuildSnapshot::Item& x, const BuildSnapshot::Item& y) {
    return x.instance == y.instance && x.category == y.category;
  };
  return a.owned_counts == b.owned_counts && a.talents == b.talents &&
         std::equal(a.items.begin(), a.items.end(), b.items.begin(), b.items.end(), same_item);
}

// Where the actor's next kept owned inputs go: an empty place, else the
// actor's own oldest (numbers only grow), so that one actor's changing
// holdings do not push out another's that stand; else the places in turn.
size_t place_for(GameEngine::OwnedInputs& kept, Id actor) {
  const size_t none = kept.entries.size();
  size_t own = none;
  for (size_t i = 0; i < kept.entries.size(); ++i) {
    const GameEngine::OwnedInputs::Entry& entry = kept.entries[i];
    if (!entry.made) return i;
    if (entry.actor == actor && (own == none || entry.holdings < kept.entries[own].holdings)) own = i;
  }
  return own != none ? own : kept.next++ % kept.entries.size();
}

// take_owned, its parts taken over from the last one under the same number.
// The run's item order being unique, take_owned reads nothing else than the
// actor's holdings.
bool take_owned_kept(const GameState& state, const ContentRegistry& registry, Id actor_id,
                     BuildSnapshot::Input& input, GameEngine::OwnedInputs& kept) {
  if (!state.order_unique()) return false;
  const uint64_t holdings = state.holdings_of(actor_id);
  const uint64_t definitions = registry.serial.value();
  for (const GameEngine::OwnedInputs::Entry& entry : kept.entries) {
    if (!entry.made || entry.holdings != holdings || entry.actor != actor_id || entry.registry != definitions)
      continue;
    input.owned_counts = entry.owned_counts;
    input.talents = entry.talents;
    input.items = entry.items;
    if (GameState::verify_holdings) {
      BuildSnapshot::Input looked_up;
      WF_CHECK(take_owned(state, registry, actor_id, looked_up) && same_owned(looked_up, input),
               "The owned instances of %s kept for its build changed under an unchanged holdings number",
               actor_id.str());
    }
    return true;
  }
  if (!take_owned(state, registry, actor_id, input)) return false;
  GameEngine::OwnedInputs::Entry& entry = kept.entries[place_for(kept, actor_id)];
  entry = {.made = true,
           .actor = actor_id,
           .holdings = holdings,
           .registry = definitions,
           .owned_counts = input.owned_counts,
           .talents = input.talents,
           .items = input.items};
  return true;
}

// Every instance and the whole resolved item order, for the construction to sort.
void take_every_instance(const GameState& state, const ContentRegistry& registry, BuildSnapshot::Input& input) {
  input.owned_counts = CountMap();
  input.talents.clear();
  input.items.clear();
  input.instances.reserve(state.instances.size());
  for (const InstanceRef& instance : state.instances) input.instances.push_back(instance.get());
  if (state.item_order.empty()) return;
  const CarriedItems::List carried = CarriedItems::of(state, registry);
  input.items.reserve(carried->size());
  for (const CarriedItems::Entry& entry : *carried) input.items.push_back({entry.instance, entry.item->category});
}

}  // namespace

BuildSnapshot::Input GameEngine::build_input(const GameState& state, const ContentRegistry& registry,
                                             Id actor_id, OwnedInputs* owned_kept) {
  BuildSnapshot::Input input;
  fill_build_input(state, registry, actor_id, input, owned_kept);
  return input;
}

const BuildSnapshot::Input& GameEngine::kept_build_input(Id actor_id) {
  auto kept = std::find_if(kept_inputs_.begin(), kept_inputs_.end(),
                           [&](const auto& entry) { return entry.first == actor_id; });
  if (kept == kept_inputs_.end()) kept = kept_inputs_.insert(kept_inputs_.end(), {actor_id, {}});
  BuildSnapshot::Input& input = kept->second;
  // Every field as a fresh input has it: copied from an empty list, a list keeps its room.
  static const BuildSnapshot::Input FRESH;
  input = FRESH;
  fill_build_input(state, registry, actor_id, input, rebuilding_ ? &owned_inputs_ : nullptr);
  return input;
}

void GameEngine::fill_build_input(const GameState& state, const ContentRegistry& registry, Id actor_id,
                                  BuildSnapshot::Input& input, OwnedInputs* owned_kept) {
  input.actor_id = actor_id;
  // The player's alone: the inputs of another actor's build leave the run's level out.
  if (actor_id == PLAYER) input.run_level = state.level;
  const ActorState* actor = state.find_actor(actor_id);
  if (!actor) return;
  input.level_offset = actor->level_offset;
  if (actor_id != PLAYER) {
    const auto* enemy = registry.find_as<EnemyDefinition>(actor->definition_id);
    input.definition_level = enemy ? enemy->level : 0;
  }
  input.battle_active = state.battle.is_active();
  if (actor_id == PLAYER) {
    input.wears_body = !actor->body_id.empty();
    input.body_actions = actor->body_actions(registry);
    if (const auto* body = registry.find_as<EnemyDefinition>(actor->body_id)) input.body_level = body->level;
    if (const auto* character = registry.find_as<CharacterDefinition>(actor->definition_id))
      input.unbodied_action = character->unbodied_action;
    input.unbodied_evasion = state.battle.encounter.unbodied_evasion;
  }
  const bool owned = owned_kept ? take_owned_kept(state, registry, actor_id, input, *owned_kept)
                                : take_owned(state, registry, actor_id, input);
  if (!owned) take_every_instance(state, registry, input);
  ActiveSource::collect_input(state, registry, actor_id, input.active_sources, input.status_categories);
  auto slot = [&](Id id) {
    const auto* action = registry.find_as<ActionDefinition>(id);
    if (!action) return;
    input.loadout.push_back({.id = id,
                             .category = ActionDefinition::category_name(action->category),
                             .normal_attack = action->normal_attack,
                             .base_cooldown = action->cooldown_turns,
                             .base_capacity = action->base_capacity});
  };
  if (actor_id == PLAYER) {
    input.loadout.reserve(state.loadout.size());
    for (Id id : state.loadout) slot(id);
  } else {
    for (Id id : actor->actions) slot(id);
    for (Id id : actor->passive_actions) slot(id);
  }
}

// Checkpoints.

Value GameEngine::capture_checkpoint() const {
  ValueBuilder out;
  write_checkpoint(out);
  return out.take();
}

void GameEngine::encode_checkpoint(Bytes& out) const {
  ValueWriter writer(out, checkpoint_size_);
  write_checkpoint(writer);
  checkpoint_size_ = writer.size();
}

template <class Out>
void GameEngine::write_checkpoint(Out& out) const {
  if (busy_ || failed_) {
    out.dict(0);
    out.end();
    return;
  }
  out.dict(5);
  out.field("schema_version", SaveSchema::SCHEMA_VERSION);
  out.field("content_revision", SaveSchema::CONTENT_REVISION);
  out.field("rng_state", std::to_string(rng.state()));
  out.key("combat_rules");
  combat_rules.write(out);
  out.key("run");
  state.write(out);
  out.end();
}

// What a load replaces. A load reads the checkpoint into fresh parts, swaps
// them in for its repairs and rebuild, and swaps the previous parts back when
// anything fails, so a refused load leaves the engine exactly as it was. The
// derived parts start empty, so the rebuild recomputes everything.
struct GameEngine::RunParts {
  GameState state;
  Rng rng;
  CombatRules combat_rules;
  std::shared_ptr<RivalSimulator> rival_simulator;
  Builds builds;
  RuleIndex rule_index;
  Value loadout_check;
  ActionGrantSync grant_sync;
  std::vector<std::pair<Id, BuildInputs>> build_inputs;
  std::shared_ptr<const ContextSnapshot> last_snapshot;
};

void GameEngine::exchange(RunParts& parts) {
  using std::swap;
  swap(state, parts.state);
  swap(rng, parts.rng);
  swap(combat_rules, parts.combat_rules);
  swap(rival_simulator, parts.rival_simulator);
  swap(builds, parts.builds);
  swap(rule_index, parts.rule_index);
  swap(loadout_check, parts.loadout_check);
  swap(grant_sync, parts.grant_sync);
  swap(build_inputs_, parts.build_inputs);
  swap(last_snapshot_, parts.last_snapshot);
  // What the clamps, the syncs and the loadout check were last made of is of the run that left.
  clamped_.clear();
  rest_chain_ = RestChain();
  sync_stamp_.forget();
  index_stamped_ = false;
  loadout_checked_ = 0;
}

Err GameEngine::load_checkpoint(const Value& record) {
  if (busy_) return Err::BUSY;
  RunParts parts;
  bool installed = false;
  bool changed = false;
  // The problem that refuses the load; empty when it succeeded.
  auto install = [&]() -> std::string {
    std::vector<std::string> problems = SaveSchema::validate(record, registry);
    if (!problems.empty()) {
      std::string joined;
      for (const std::string& problem : problems) joined += (joined.empty() ? "" : "\n") + problem;
      return joined;
    }
    const Value* run = record.as_dict().find("run");
    const Value* rng_text = record.as_dict().find("rng_state");
    const Value* rules_record = record.as_dict().find("combat_rules");
    int64_t generator_state = 0;
    if (!run || GameState::from_record(*run, parts.state) != Err::OK) {
      std::string message = "Malformed checkpoint: run";
      const Value* actors = run && run->is_dict() ? run->as_dict().find("actors") : nullptr;
      if (actors && actors->is_array() && actors->as_array().size() > GameState::MAX_ACTORS)
        message +=
            wf::printf_format(" (%d actors, at most %d)", actors->as_array().size(), GameState::MAX_ACTORS);
      return message;
    }
    if (!rng_text || !parse_state(*rng_text, generator_state)) return "Malformed checkpoint: rng_state";
    if (!rules_record || CombatRules::from_record(*rules_record, parts.combat_rules) != Err::OK)
      return "Malformed checkpoint: combat_rules";
    parts.rng.set_state(generator_state);
    parts.rival_simulator = rules_->new_rival_simulator();
    const auto* character = registry.find_as<CharacterDefinition>(parts.state.player().definition_id);
    if (character && character->courtyard_id.empty()) parts.state.courtyard = CourtyardState();
    exchange(parts);
    installed = true;
    RunController::restore_rival_talent(*this);
    rebuild();
    changed = !identical(state.to_record(), *run);
    return {};
  };
  std::string problem;
  try {
    problem = install();
  } catch (const std::exception& error) {
    problem = error.what();
  } catch (...) {
    problem = "Checkpoint load failed";
  }
  if (!problem.empty()) {
    if (installed) exchange(parts);
    error_message = std::move(problem);
    return Err::INVALID_DATA;
  }
  facts_.clear();
  build_signatures_.clear();
  for (const auto& [actor_id, built] : builds)
    if (built) build_signatures_.emplace_back(actor_id, built);
  error_message.clear();
  failed_ = false;
  load_changed_run_ = changed;
  settled.emit();
  return Err::OK;
}

}  // namespace wf
