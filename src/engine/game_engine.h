// The rule engine of one run. It owns the run state, the run's one generator,
// the listener index, each actor's build and a single last-in-first-out stack
// of tasks. A command is one cycle: its handler starts the command and pushes
// work, the owner pumps a budget at a time until the stack is empty and no
// settle step has work, then the engine is idle again and emits `settled`.
// Order is meaning: lists are pushed in reverse so their first item runs
// first, and everything an item causes runs before the next one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "battle/combat_rules.h"
#include "battle/life_rules.h"
#include "battle/report_records.h"
#include "battle/status_sync_key.h"
#include "engine/action_grant_sync.h"
#include "engine/build_inputs.h"
#include "engine/engine_task.h"
#include "engine/execution_frame.h"
#include "engine/game_state.h"
#include "engine/rule_index.h"
#include "engine/sync_stamp.h"
#include "model/contexts/frozen.h"
#include "model/definitions/content_registry.h"
#include "model/records/ancestry.h"
#include "model/records/build_snapshot.h"
#include "model/records/game_fact.h"
#include "model/records/rule_adjustment.h"
#include "model/records/rule_effect.h"
#include "model/values/shared_stat_map.h"
#include "model/values/stat_map.h"
#include "platform/err.h"
#include "platform/rng.h"
#include "platform/signal.h"

namespace wf {

class ActionContext;
class ActionExecution;
class Clock;
class ContextSnapshot;
class RivalSimulator;
class RuleContext;
struct EngineRules;

class GameEngine {
 public:
  using Builds = std::vector<std::pair<Id, std::shared_ptr<const BuildSnapshot>>>;
  using ExecutionRef = std::shared_ptr<ActionExecution>;

  // Seeds the generator and rebuilds the empty run once; the standard rules
  // unless a rules table is given.
  explicit GameEngine(const ContentRegistry& registry, int64_t seed = 1);
  GameEngine(const ContentRegistry& registry, int64_t seed, std::shared_ptr<const EngineRules> rules);
  ~GameEngine();
  GameEngine(const GameEngine&) = delete;
  GameEngine& operator=(const GameEngine&) = delete;

  const ContentRegistry& registry;
  GameState state;
  Rng rng;
  RuleIndex rule_index;
  Builds builds;        // actor id -> the build of its last stat rebuild
  Value loadout_check;  // the record of the player's loadout check
  // Per actor, the initial stats of its last action execution and their shared
  // record, which its next one with the same stats bit for bit takes over.
  // Not run state.
  struct ExecutionStats {
    Id actor_id;
    SharedStatMap stats;
    Value record;
    // The context the actor's last execution captured. Its loadout, equipment
    // and counts are always those of its loadout_build, so the next capture
    // under the same build takes them over.
    std::shared_ptr<const ActionContext> context;
  };
  std::vector<ExecutionStats> last_execution_stats;
  // The records of kept stat reports that attacks put in their records. Not run state.
  mutable ReportRecords report_records;
  CombatRules combat_rules;
  ActionGrantSync grant_sync;
  // What the last status sync that dropped nothing saw. Not run state.
  StatusSyncKey status_sync;
  std::shared_ptr<RivalSimulator> rival_simulator;
  bool live = false;  // the run is being played (not replayed)
  // A projection copy, which nobody views: its rebuilds skip the loadout check.
  bool projection_copy = false;
  // The message of the engine's failure, or of a refused load until the next command.
  std::string error_message;

  // Where the engine's notes go, one line each; standard error when unset.
  std::function<void(const std::string&)> log;

  Signal<> settled;
  Signal<const std::string&> failed;
  Signal<Id, int64_t, Id> actor_build_changed;  // actor, gain depth, source id
  Signal<const FactRef&> fact_published;

  const EngineRules& rules() const { return *rules_; }
  const std::shared_ptr<const EngineRules>& shared_rules() const { return rules_; }
  // The microsecond clock of the pump's budget; the steady clock by default.
  void set_clock(const Clock& clock) { clock_ = &clock; }

  // Command cycle. The command's name, when given, names it in a failure.
  bool is_busy() const { return busy_; }
  // Failed engines refuse commands and captures until a load succeeds.
  bool is_failed() const { return failed_; }
  Err start_command(Id command = Id());
  Err begin(const EffectList& effects, Id command = Id());
  void push_task(std::function<void()> callback);
  void enqueue(const EffectList& effects);
  static void assign_origin(const EffectList& effects, const std::string& uid, Id actor_id,
                            const Ancestry& ancestry);
  // Runs at most max_tasks tasks; the clock is read only after a task, and a
  // budget of 0 or less means no time limit.
  void pump(int max_tasks = 128, int64_t budget_usec = 0);
  // Pushes the continuation behind the pending luck facts; false (and nothing
  // pushed) when none are pending.
  bool resume_after_checks(std::function<void()> callback);
  void fail(const std::string& message);
  // What content asked for cannot be done in this state: nothing is done but
  // one log line, which names the definition of the task's source (none on a
  // projection copy).
  void pass_over(const std::string& message);

  // Command forwards to the battle controller.
  Err start_battle(Id enemy);
  Err spin();

  // Facts. A null cause stands for a blank effect.
  void publish(FactRef fact, const EffectRef& cause = nullptr, const ExecutionRef& execution = nullptr);
  void publish_all(const std::vector<FactRef>& facts, const EffectRef& cause = nullptr,
                   const ExecutionRef& execution = nullptr);
  // Copies of the facts of the last cycle; empty while busy.
  std::vector<FactRef> last_facts() const;
  // The same facts as the engine holds them, for readers that only read: a
  // late spin's ten thousand facts would cost milliseconds to copy.
  const std::vector<FactRef>& settled_facts() const;
  // Forgets the facts of the last cycle, as a load does: an owner that resumes
  // runs from checkpoints calls it at each one, so that a run that went on and
  // one resumed there read the same.
  void forget_last_facts() {
    if (!busy_) facts_.clear();
  }

  // Queries and derived state.
  RuleAdjustments before(Id actor_id, AdjustmentPhase phase, const Query& query, double amount,
                         const ExecutionRef& execution = nullptr, const std::vector<StatusRef>& incoming = {},
                         bool estimated = false, bool observing = false);
  // Whether before() would ask anyone: some source indexed for the phase, or a
  // prepared status of the actor's execution. A caller whose query is costly
  // to make asks this first.
  bool has_askers(Id actor_id, AdjustmentPhase phase, const ExecutionRef& execution = nullptr) const;
  bool roll(double probability);
  // The rule context of one instance's hooks; rolls in it advance the run.
  RuleContext context(const ContentInstance& instance, const ContextSnapshot* snapshot = nullptr);
  // A context snapshot of the run now.
  std::shared_ptr<const ContextSnapshot> snapshot();
  // While a hold lives, every question to the rules shares the snapshot taken
  // first instead of taking an equal one each time: for read-only work on a
  // run that does not change meanwhile, such as previews.
  class SnapshotHold {
   public:
    explicit SnapshotHold(GameEngine& engine) : engine_(engine) { ++engine_.snapshot_holds_; }
    ~SnapshotHold() {
      if (--engine_.snapshot_holds_ == 0) engine_.held_snapshot_.reset();
    }
    SnapshotHold(const SnapshotHold&) = delete;
    SnapshotHold& operator=(const SnapshotHold&) = delete;

   private:
    GameEngine& engine_;
  };
  void rebuild(Id source_id = Id());
  // The rebuild after a stat growth; `changed` says whether the growth wrote
  // the sheet. On a run as the last growth's rebuild left it, a growth that
  // wrote nothing has nothing to rebuild, and one that did rebuilds its
  // actor's build alone (the checked mode rebuilds in full and fails the
  // engine if that changed more). `raised` names the stat the growth raised
  // alone, by a gain of at least 0, if it did.
  void rebuild_after_growth(const RuleEffect& growth, bool changed, Id raised = Id());
  // The same after a growth of a permanent term: at rest, the player's build
  // stands through it where the build read nothing the term moves; its
  // inputs take the term. Elsewhere the run rebuilds in full.
  void rebuild_after_term_growth(const RuleEffect& growth);
  // The rebuild after a write of one progress key of a listed instance (no
  // status). On a run as the last rebuild left it, a write that every kept
  // build reads as it read the instance before (the key unread, or kept in
  // its band), by syncs that asked no hook or whose kept reads of the
  // instance hold, leaves everything standing:
  // nothing is checked (the checked mode rebuilds in full and fails the
  // engine if that changed anything).
  void rebuild_after_progress(const RuleEffect& write, const ContentInstance& instance);
  // The rebuild after a status was applied as its own task: appended to its
  // holder's list, or stacked onto the one it held. On a run at rest before
  // the application, a status that no build, sync or the rule index reads
  // leaves everything standing: nothing is rebuilt (the checked mode rebuilds
  // in full and fails the engine if that changed anything). Whether it rebuilt.
  bool rebuild_after_status(const RuleEffect& request, const EffectInstance& status, bool appended);
  // Stacked onto at rest, a status the builds see, whose progress neither
  // the status sync nor the grant hooks read, moved for the run as a write
  // of its progress does: rebuilt as after one (only the builds that read it
  // assemble). Whether it could be.
  bool rebuild_after_restack(const EffectInstance& status);
  // Appended at rest, a status the builds see and the syncs keep, which
  // neither the rule index nor the grant hooks read, moved its holder's
  // build alone: rebuilt so (the holder's build adds its answer where it
  // can, see answer_appended).
  void rebuild_after_append(const EffectInstance& status);
  // The same after a status was taken off its holder's list as its own
  // task: on a run at rest, one that only the rule index reads (and that no
  // other status is bound to) moves the holder's index alone.
  bool rebuild_after_removal(const RuleEffect& request, const EffectInstance& removed);
  // The same after the actor's hit points or mana moved, by a change given as
  // its task's effect (or none): on a run at rest before it, a change that no
  // build reads and that leaves the resources where a clamp would rebuilds nothing.
  bool rebuild_after_resource(const RuleEffect* change, const ActorState& actor);
  // Said by a clock's expiry, run as its own task, of the statuses it took
  // off their holders' lists: on a run at rest before it, statuses that no
  // build, sync, grant hook or the rule index reads leave everything
  // standing, and nothing is rebuilt (the checked mode rebuilds in full and
  // fails the engine if that changed anything). The run is at rest after it
  // but for a clamp that moved a resource. Of statuses the syncs do not
  // read, the syncs' stamp follows their going, rebuilt after or not.
  void rebuild_after_expiry(const std::vector<StatusRef>& expired);
  // The same after consumption took statuses off their holders' lists, said
  // by a caller whose last write of the run before them was a full rebuild:
  // statuses no build, sync, grant hook or the rule index reads leave the run
  // as that rebuild left it, and nothing is rebuilt (the checked mode
  // rebuilds in full and fails the engine if that changed anything).
  void rebuild_after_consumed(const std::vector<StatusRef>& consumed);
  // How many rebuilds the run has had: a count moved by a call whose last
  // write was a rebuild tells its caller the run stands as rebuilt.
  uint64_t rebuild_count() const { return rebuilds_; }
  // Said at the end of a change applied as its own task: rebuilt, its last
  // write of the run was a full rebuild, which leaves the run at rest when
  // no clamp moved a resource; else it wrote nothing, and a rest noted
  // before it holds. Said of an effect that is not its task's, nothing.
  void rest_after_change(const RuleEffect& change, bool rebuilt);
  // Said by a task that wrote nothing of the run (it only read and pushed
  // tasks): a rest noted before it still holds after it.
  void keep_rest() {
    if (rest_held()) at_rest_ = stirs_;
  }
  // Said at the end of a task each of whose writes a rebuild reads was
  // followed by a full rebuild in it: the last one leaves the run at rest when
  // no clamp moved a resource. Without one in the task, nothing. The short
  // paths of a growth or a write at rest rebuild nothing and so leave the
  // count as it was: a task asking this rebuilt in full itself.
  void rest_after_rebuild() {
    if (busy_ && rebuilt_stirs_ == stirs_ && rebuild_clamps_held_) at_rest_ = stirs_;
  }
  InstanceRef owned_action(Id actor_id, Id id) const;
  // The second settle step: announces every actor whose build signature changed.
  bool publish_build_changes();

  std::shared_ptr<const BuildSnapshot> build(Id actor_id) const;  // null when none
  // The same build, looked up without taking a share of it.
  const BuildSnapshot* find_build(Id actor_id) const {
    for (const auto& [id, built] : builds)
      if (id == actor_id) return built.get();
    return nullptr;
  }
  // What a build snapshot of the actor reads of the run now.
  BuildSnapshot::Input build_input(Id actor_id) const {
    return build_input(state, registry, actor_id, rebuilding_ ? &owned_inputs_ : nullptr);
  }
  // The same, made in the place the actor's last one was made in (its lists
  // keep their room); valid until the next call for the actor.
  const BuildSnapshot::Input& kept_build_input(Id actor_id);
  // What take_owned gave of the last few actors' holdings, each under the
  // actor's holdings number: while the number stands its parts are taken over.
  struct OwnedInputs {
    struct Entry {
      bool made = false;
      Id actor;
      uint64_t holdings = 0;
      uint64_t registry = 0;
      CountMap owned_counts;
      std::vector<const ContentInstance*> talents;
      std::vector<BuildSnapshot::Item> items;
    };
    std::array<Entry, 4> entries{};
    size_t next = 0;
  };
  // The same of any run state, such as a projected copy. With kept owned
  // inputs, the caller vouches that the run's holdings numbers name its
  // holdings: the owned instances taken under the actor's number are taken over.
  static BuildSnapshot::Input build_input(const GameState& state, const ContentRegistry& registry,
                                          Id actor_id, OwnedInputs* owned_kept = nullptr);
  // build_input() into input, fresh or with its lists emptied.
  static void fill_build_input(const GameState& state, const ContentRegistry& registry, Id actor_id,
                               BuildSnapshot::Input& input, OwnedInputs* owned_kept = nullptr);
  ExecutionFrame read_execution(const ExecutionRef& execution) const;
  // The effect acts for the enemy of a duel in which the rival spins its own wheel.
  bool rival_enemy_effect(const RuleEffect& effect) const;
  // Ends resolution with the message for a kind whose handler is not registered.
  void fail_unhandled(RuleEffect::Kind kind);

  // The view dictionary of the whole run for the interface (EngineView).
  Value view();

  // Checkpoints: empty while busy or failed.
  Value capture_checkpoint() const;
  // Appends encode_value(capture_checkpoint()), written without building the
  // tree: what a command pays after every step.
  void encode_checkpoint(Bytes& out) const;
  // A refused load (invalid data) leaves the engine as it was, its message in
  // error_message; a successful one also ends the failed state.
  Err load_checkpoint(const Value& record);
  // Whether the last successful load changed the run it was given (a repair:
  // a courtyard reset, a restored talent, a rebuild's clamping), so that the
  // capture after the load, not the loaded record, is the run's reference.
  bool load_changed_run() const { return load_changed_run_; }

  // Read by tests and tools.
  int64_t gain_depth() const { return gain_depth_; }
  Id source_id() const { return source_id_; }
  size_t task_count() const { return tasks_.size(); }
  size_t pending_luck_count() const { return pending_luck_.size(); }
  // The facts delivered so far in this cycle, in order.
  const std::vector<FactRef>& facts() const { return facts_; }

 private:
  struct RunParts;
  // Whether the task running is that of effect, on a run at rest before it
  // with nothing run since but that task.
  bool at_rest_for(const RuleEffect* effect) const {
    return effect && task_effect_ == effect && busy_ && rest_held();
  }
  // Whether the rest was noted just before the task running, nothing run since.
  bool rest_held() const { return at_rest_ != NOT_AT_REST && at_rest_ + 1 == stirs_; }
  // Whether taking the status off its holder's list moves nothing the syncs read.
  bool removal_unsynced(const EffectInstance& status) const;
  // Whether taking the statuses off their lists moved nothing a rebuild
  // reads on a run at rest; of statuses the syncs do not read, the syncs'
  // stamp follows their going all the same.
  bool removals_unread(const std::vector<StatusRef>& removed, bool at_rest);
  // Of a status appended to its holder's list, what a rebuild reads: whether
  // the grants leave it and the syncs judge it alone and keep it, and then
  // whether the rule index and the builds see it. Only the index reading it,
  // it moves the index alone; only the builds, its holder's build alone.
  struct AppendedReads {
    bool kept = false;
    bool indexed = false;
    bool built = false;
  };
  AppendedReads appended_reads(const EffectInstance& status) const;
  // On a run at rest, a status only the index reads moves the index of its holder alone;
  // the rest stands (the checked mode rebuilds in full beside it and fails
  // the engine if that changed anything, or if the index is not a fresh
  // one). Whether it rebuilt.
  bool index_appended(const EffectInstance& status);
  // Whether the syncs, the builds and the grants read nothing of the removed status.
  bool removed_alone(const EffectInstance& removed) const;
  // Whether the sync drops the status with the source of the uid: it names it and is bound to it.
  bool bound_to(const EffectInstance& status, const std::string& uid) const;
  // The verified mode's full rebuild beside an index moved alone, held to it and to a fresh index.
  bool check_indexed_alone(const EffectInstance& status);
  template <class Out>
  void write_checkpoint(Out& out) const;

  struct PendingLuck {
    FactRef fact;
    ExecutionRef execution;
  };

  // A new task on top of the stack, of the gain depth and source now.
  template <class... Payload>
  void push(Payload&&... payload) {
    tasks_.emplace_back(gain_depth_, source_id_, std::forward<Payload>(payload)...);
  }
  // Takes the top task's payload off the stack and runs it.
  void run_top_task();
  void apply(const EffectRef& effect);
  void deliver(const FactRef& fact, const ExecutionRef& execution);
  // The rest of a delivery once some source hears the fact.
  void reach(const FactRef& fact, const ExecutionRef& execution, const ActiveSources& listeners);
  // Stamps one fact with its cause (whose source instance is given) and pushes its delivery.
  void push_delivery(FactRef fact, const ContentInstance* source, const EffectRef& cause,
                     const ExecutionRef& execution);
  void flush_pending_luck();
  // The body of before() once some source may answer.
  RuleAdjustments ask_sources(Id actor_id, AdjustmentPhase phase, const Query& query, double amount,
                              const ExecutionRef& execution, const std::vector<StatusRef>& incoming,
                              bool estimated, bool observing);
  // Ends a cycle past the rules' task limit naming the command and the top tasks.
  void fail_runaway();
  static size_t chain_length(const EngineTask& task);
  void set_build(Id actor_id, std::shared_ptr<const BuildSnapshot> build);
  std::shared_ptr<const ContextSnapshot> shared_snapshot();
  void exchange(RunParts& parts);
  // The loadout check, made again unless what it reads holds; the player's
  // build held in this rebuild vouches for the sheet, loadout and body actions;
  // held through a growth at rest, for all but the reads the growth reached.
  // True when it was made again.
  bool refresh_loadout_check(bool player_held, bool player_grown_at_rest = false);
  // The rebuild; of the one actor's build alone when the run is as a rebuild
  // left it but for that actor's growth.
  void rebuild_run(Id source_id, const ActorState* grown_only);
  // The actor's resources within the bounds of its sheet; passed over when
  // the bounds stand (its build held in this rebuild, or the sheet's reads
  // of them hold) and the resources stand as the last clamp left them. True
  // when the clamp changed nothing. Right after a growth the bounds are read
  // without keeping the whole key of what they read: the next reader of the
  // sheet would pay for them anyway; the bounds' own reads are kept, for the
  // next growth at rest (grown_at_rest: its build held through a growth, and
  // nothing else wrote the sheet since the last clamp).
  bool clamp_resources(ActorState& actor, bool build_held, bool grown = false, bool grown_at_rest = false);
  struct ClampedResources;
  // The kept bounds whose reads moved, read again; false when none moved.
  static bool refresh_moved_bounds(const StatSheet& stats, ClampedResources& kept);
  // The rebuild after a growth at rest of the player, when its kept inputs
  // hold through the growth and neither its clamp nor the loadout check
  // would change anything but the bounds the growth moved: the growth is
  // taken, the build announced and those bounds kept, without a rebuild's
  // count (the other actors' clamps and the check stand as the last left
  // them). False, with nothing done, where any of it would not hold.
  // With terms, the growth was of a permanent term, which the inputs take.
  bool rebuild_grown_at_rest(ActorState& grown, Id raised, bool terms = false);
  // Whether a rebuild reads nothing that a move of the actor's resources
  // wrote: its build reads them as it did, and a clamp by the last rebuild's
  // bounds leaves them.
  bool resources_unread(const ActorState& actor) const;
  // Whether the clamps of the last rebuild, where they moved resources,
  // moved only what no rebuild reads: it left the run at rest all the same.
  bool clamps_unread() const;
  // What that rebuild would keep of the grown actor's clamp: its entry, the
  // bounds with those the growth moved read again, and whether any moved.
  // A bound that only rose since it was read (a stat it rises with raised)
  // is not read again: its last value stays as a floor of it (`lower`),
  // enough where the resource is under it.
  struct RestClamp {
    ClampedResources* kept = nullptr;
    LifeRules::Bounds bounds;
    bool moved = false;
    std::array<bool, 2> lower{};
  };
  std::optional<RestClamp> rest_clamp(const ActorState& actor, ClampedResources* kept, Id raised);
  // What of that check only a rebuild or another task moves: the loadout
  // check as its inputs recorded it, the actor's kept inputs with no sync
  // pass of it, and its clamp's entry of this rebuild on this very sheet
  // (none for an actor not initialized).
  struct RestStand {
    BuildInputs* inputs = nullptr;
    ClampedResources* kept = nullptr;
  };
  std::optional<RestStand> rest_stand(const ActorState& grown);
  // The stand the last growth at rest found, kept with the count its rest was
  // noted at: the next growth at rest of that actor, the one task since, finds it again.
  struct RestChain {
    uint64_t at = ~uint64_t{0};
    uint64_t rebuild = 0;
    Id actor;
    RestStand stand;
  };
  RestChain rest_chain_;
  // Whether the growth raised a stat the bound rises with; kept with the
  // clamp's entry for the rebuild it was asked under (only growths wrote the
  // sheet since, and they leave its terms).
  bool rises_with_growth(ClampedResources& kept, const StatSheet& stats, size_t which, Id raised) const;
  // The grown actor's kept inputs where all of it holds, the clamp as it would be kept; else null.
  // With terms, of a growth of a permanent term, which moves what the checks through growth do not see.
  BuildInputs* rest_growth_holds(const ActorState& grown, std::optional<RestClamp>& clamp, Id raised,
                                 bool terms = false);
  // In the verified mode, after the whole rebuild of a growth that rebuild
  // would have taken: it left what that rebuild would keep.
  void check_rest_growth(const ActorState& grown, const RestClamp& clamp, const Value& loadout_before) const;
  // In the verified mode's rebuild after a growth at rest: the growth moved,
  // and the grown actor's kept inputs hold through it without their walk
  // (held_at_rest) as they do with it (held).
  void check_rest_held(bool grew, bool held_at_rest, bool held) const;
  // In the verified mode, a build held through band reads of moved progress:
  // the hooks of each source so held give on its progress now the terms they
  // gave on the progress kept.
  void check_band_held(const ActorState& actor, const BuildInputs& inputs) const;
  // Past a progress write at rest that only its own source's answer read,
  // the actor's build with that source asked again alone, the inputs left
  // as a whole assembly leaves them for keep_read_progress; null where the
  // whole assembly must run. In the verified mode it runs after all the
  // same, and kept receives the progress the shortcut kept, to agree with.
  std::shared_ptr<BuildSnapshot> reanswer(ActorState& actor, BuildInputs& inputs,
                                          const ContentInstance& written,
                                          std::vector<BuildInputs::KeptProgress>& kept);
  // Past a progress write at rest that only the build's tag contributions
  // read, the build with the one source that reads a moved tag count asked
  // again alone; as reanswer otherwise.
  std::shared_ptr<BuildSnapshot> reanswer_tag_reader(ActorState& actor, BuildInputs& inputs,
                                                     const ContentInstance& written,
                                                     std::vector<BuildInputs::KeptProgress>& kept);
  // Past an append at rest of a status the actor's build sees, the build
  // with the status's answer added to the held one, the inputs left as a
  // whole assembly leaves them; as reanswer otherwise.
  std::shared_ptr<BuildSnapshot> answer_appended(ActorState& actor, BuildInputs& inputs,
                                                 const EffectInstance& status,
                                                 std::vector<BuildInputs::KeptProgress>& kept);
  // The whole assembly after the shortcut, which must find the sheet holding
  // its build, the recipe's kept walk as it was left and the build the same.
  std::shared_ptr<BuildSnapshot> assembled_beside(ActorState& actor, BuildInputs& inputs,
                                                  const ContentInstance& written, const BuildSnapshot& made,
                                                  std::vector<BuildInputs::KeptProgress>& kept);
  void check_reanswered(const ActorState& actor, const BuildInputs& inputs,
                        const std::vector<BuildInputs::KeptProgress>& kept) const;
  // The player's build for the level now, where its kept inputs hold but for
  // the level and the assembly read none of it (else null).
  std::shared_ptr<const BuildSnapshot> relevel(const ActorState& actor, const BuildInputs& inputs);
  // In the verified mode, the assembly past a level-up that the build kept
  // through: it reads no level, gives the build made again and leaves the sheet's values.
  void check_releveled(const ActorState& actor, const BuildInputs& inputs, const BuildSnapshot& releveled,
                       const StatMap& kept_values) const;

  std::shared_ptr<const EngineRules> rules_;
  const Clock* clock_;
  std::vector<EngineTask> tasks_;
  int64_t gain_depth_ = 0;
  Id source_id_;
  bool busy_ = false;
  bool failed_ = false;
  Id command_;
  int64_t cycle_tasks_ = 0;  // tasks run in this command cycle
  std::vector<FactRef> facts_;
  // Per actor: the build last announced or compared, whose signature (ids,
  // tags, loadout, equipment) a new build is compared with.
  std::vector<std::pair<Id, std::shared_ptr<const BuildSnapshot>>> build_signatures_;
  std::vector<PendingLuck> pending_luck_;
  std::vector<std::pair<Id, BuildInputs>> build_inputs_;
  std::shared_ptr<const ContextSnapshot> last_snapshot_;
  int snapshot_holds_ = 0;
  std::shared_ptr<const ContextSnapshot> held_snapshot_;  // while a hold lives
  // What the loadout check was last made from, and the record made: while
  // all of it holds, the check would come out the same.
  struct LoadoutCheckInputs {
    StatSheet::ReadKey stats;
    std::vector<Id> loadout;
    std::vector<Id> body_actions;
    Value record;
  };
  std::optional<LoadoutCheckInputs> loadout_check_inputs_;
  // Rebuilds are numbered; per actor, what the clamp of one left, on which
  // sheet, with the bounds it read and what they read; and the last rebuild
  // whose loadout check was made or held. A build that held since the
  // rebuild before reads as it did then.
  uint64_t rebuilds_ = 0;
  struct ClampedResources {
    Id actor_id;
    uint64_t rebuild = 0;
    uint64_t sheet = 0;
    double hp = 0, mp = 0;
    LifeRules::Bounds bounds;
    StatSheet::ReadKey reads;
    bool keyed = false;  // reads names what bounds were read under
    StatSheet::TargetReads since;  // the bounds' own reads, kept with every read of them
    // Bounds kept as floors by growths at rest, with the stamp of their reads
    // then; their stamps in `since` stay those of their last read, so that a
    // clamp reads them again.
    std::array<bool, 2> lower{};
    std::array<uint64_t, 2> lower_since{};
    struct Rising {
      Id raised;
      size_t which = 0;
      uint64_t rebuild = 0;
      bool rises = false;
    };
    std::vector<Rising> rising;  // one per raised stat and bound
  };
  std::vector<ClampedResources> clamped_;
  uint64_t loadout_checked_ = 0;
  // Counted up by everything that may write the run in a command: its start,
  // each task but a delivery (reactions only read), each settle. Nobody writes
  // a busy run between pumps (the session refuses commands meanwhile). A
  // growth's or progress write's rebuild that left the run at rest (no clamp
  // moved a resource, so a second rebuild would find everything holding)
  // notes the count it ran under; the next growth or progress write on that
  // count plus its own task finds the run as that rebuild left it.
  static constexpr uint64_t NOT_AT_REST = ~uint64_t{0};
  uint64_t stirs_ = 0;
  uint64_t at_rest_ = NOT_AT_REST;
  uint64_t rebuilt_stirs_ = NOT_AT_REST;     // the count the last full rebuild ran under
  const RuleEffect* task_effect_ = nullptr;  // the effect of the APPLY task running
  // An execution's payment is read by question after question while it
  // stands: the frozen copy made last serves every one that finds the same.
  Frozen<Dict> paid_seen_;
  const Frozen<Dict>& frozen_paid(const Dict& paid);
  // The instance of the uid: listed, else an applied status.
  const ContentInstance* find_source(const std::string& uid);
  // The live instance that the cause came from, whose definition names its facts' source.
  const ContentInstance* cause_source(const EffectRef& cause);
  // Of the last rebuild: whether it changed anything, whether its clamps all
  // held; and, for the check of one after a growth at rest, whether a sync or
  // the rule index changed anything and whether the builds of the actors but
  // the grown one held.
  bool rebuild_changed_ = true;
  bool rebuild_clamps_held_ = false;
  bool rebuild_synced_ = false;
  bool rebuild_indexed_ = false;
  bool rebuild_others_held_ = true;
  // Within a rebuild, whose start renews the holdings numbers of a run set up by hand.
  bool rebuilding_ = false;
  mutable OwnedInputs owned_inputs_;  // of the builds made while rebuilding
  std::vector<std::pair<Id, BuildSnapshot::Input>> kept_inputs_;  // see kept_build_input
  // The run as the last syncs that changed nothing and left every actor
  // alone found it, and whether the rule index was last made or held on it.
  SyncStamp sync_stamp_;
  bool index_stamped_ = false;
  const ActorState* rebuild_grown_ = nullptr;
  // The same for a term's growth, whose actor's build assembles again.
  const ActorState* rebuild_term_grown_ = nullptr;
  // The instance of a progress write at rest that the syncs' reads hold
  // through, while its rebuild runs: only the builds that read it moved.
  const ContentInstance* rebuild_progressed_ = nullptr;
  // The status appended at rest whose rebuild runs: only its holder's build moved.
  const EffectInstance* rebuild_appended_ = nullptr;
  bool load_changed_run_ = false;
  // The last encoded checkpoint's size: the next one gets that room at once.
  mutable size_t checkpoint_size_ = 0;
};

}  // namespace wf
