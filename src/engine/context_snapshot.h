// The values that hook contexts read about the run, taken from one engine at
// one moment and then handed to any number of rule and adjustment contexts.
// One snapshot serves every listener of a delivery and every source of an
// adjustment query, so all of them see the run as it was when it began.
// Values are frozen and shared: a context gets the same immutable dictionaries
// as every other context of the snapshot, never a deep copy.
//
// Taking a snapshot evaluates every calculation target of every actor. So that
// a delivery or query costs no such work when the run has not changed since the
// last snapshot, take() first compares the run with what the previous snapshot
// read, building nothing, and hands the previous snapshot itself back when
// nothing changed; otherwise it shares the parts of the previous snapshot whose
// inputs are unchanged (each part keyed on what it reads). A previous snapshot
// that nobody but the engine holds is brought up to date where it stands: no
// holder can see it change; an actor of it that did not change is passed over.
// With the holdings check on, every snapshot take() hands out is compared with
// one computed afresh.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/contexts/frozen.h"
#include "model/contexts/rule_context.h"
#include "model/values/count_map.h"
#include "model/values/game_clock.h"
#include "model/values/stat_map.h"
#include "platform/id.h"
#include "platform/object_serial.h"
#include "platform/value.h"
#include "run/journey_state.h"
#include "stats/stat_sheet.h"

namespace wf {

class ActionDefinition;
class ActorState;
class BuildSnapshot;
class CasterValues;
class ContentRegistry;
class ContentInstance;
class EffectInstance;
class GameEngine;
class GameState;

class ContextSnapshot {
 public:
  // Every value computed now from the engine's state, registry and builds.
  explicit ContextSnapshot(const GameEngine& engine) : ContextSnapshot(engine, nullptr, nullptr) {}
  // Makes latest (null for none yet) hold the same values, sharing its
  // unchanged parts; left as it is when nothing it holds has changed.
  static void take(const GameEngine& engine, std::shared_ptr<const ContextSnapshot>& latest);

  // The actor's stat values (empty for an actor the run does not have).
  const Frozen<StatMap>& stats(Id actor_id) const;
  // The actor's hp and mp as its entry holds them, read without a search of
  // the entries; false, with both left alone, for an actor the run does not have.
  bool vitals(Id actor_id, double& hp, double& mp) const;
  // Copies the snapshot into a context for one source instance; status is the
  // instance as an applied status, or null.
  void fill(RuleContext& context, const ContentInstance& instance,
            const EffectInstance* status = nullptr) const;
  // What fill() sets from the instance itself: after a context's rebind() to
  // another instance of the same owner, this makes it what fill() would.
  // owner_caster: this snapshot last filled the context for a source that is no
  // applied status, so its caster is the owner already.
  // Inline for the common rebind: no status, the caster kept and no travel
  // talent in the run, so only the cycle rate is set.
  void fill_source(RuleContext& context, const ContentInstance& instance,
                   const EffectInstance* status = nullptr, bool owner_caster = false) const {
    if (owner_caster && !status && instances_->travel_talent_uids.empty())
      context.cycle_rate = 1.0;
    else
      fill_any_source(context, instance, status, owner_caster);
  }

  // The clock counts the run's state gives, and those a context of the owner
  // reads of them: in a rival's duel the enemy's spins are its actions.
  static RuleContext::ClockTicks run_ticks(const GameState& state);
  static RuleContext::ClockTicks owner_ticks(RuleContext::ClockTicks ticks, Id owner_id, bool rival_duel);
  // The cooldown table as contexts read it: id -> remaining, none when empty.
  static Frozen<Dict> frozen_cooldowns(const CountMap& cooldowns);

  // What the snapshot holds, for tests and tools.
  const Dict& actor_entries() const { return actor_entries_.get(); }
  const Dict& journey() const { return journey_.get(); }
  int64_t draw_chances() const { return draw_chances_; }
  double free_capacity() const { return free_capacity_; }
  double attack_weight() const { return attack_weight_; }
  double cycle_rate() const { return cycle_rate_; }
  // How many snapshots this process has computed, shared or not.
  static uint64_t computed() { return computed_.load(std::memory_order_relaxed); }

 private:
  static inline std::atomic<uint64_t> computed_{0};
  // The maps one actor's sheet gives. A sheet reassembled to the same maps
  // keeps the previous values and entry; their records live in the entries.
  struct SheetValues {
    Frozen<StatMap> stats, rates, originals;
    // Read on every snapshot of the player: a search of the map once per sheet state.
    double cycle_bonus = 0, capacity = 0;
    // Values brought up to date from another's (patched_from, its serial)
    // keep the moves, so that a record made from that one is patched at the
    // moved places alone.
    ObjectSerial serial;
    uint64_t patched_from = 0;
    StatSheet::ReadMoves moves;

    void read_measures();
  };
  // What one actor's sheet gives, keyed on the sheet's identity, term
  // generation and persisted values.
  struct SheetPart {
    uint64_t serial = 0;
    uint64_t generation = 0;
    bool finished = false;  // the sheet stood at a finished build
    StatMap base;
    StatMap permanent;
    Frozen<Dict> source_values;
    std::shared_ptr<const SheetValues> values;
    // InventoryRules::slots() of the sheet: a sheet that matches reads it the same.
    double inventory_slots = 0;

    // Whether the sheet reads as it did when this part was made.
    bool matches(const StatSheet& sheet) const;
  };
  // What the run's owned instances give the snapshot: the action lists and
  // the travel talents. Two parts that hold the same serve alike, whatever
  // instances they were read from.
  struct InstancePart {
    // The run's holdings number the part was last found to hold at.
    mutable uint64_t holdings = 0;
    // Per actor, in actor order: its owned action instances in instance order.
    std::vector<std::pair<Id, std::vector<const ActionDefinition*>>> actions;
    std::vector<std::string> travel_talent_uids;
    // A bit of each of those uids: a uid whose bit is not set is none of
    // them, told without comparing it with each.
    uint64_t travel_filter = 0;

    static uint64_t filter_bit(const std::string& uid);
    void add_travel_talent(const std::string& uid) {
      travel_talent_uids.push_back(uid);
      travel_filter |= filter_bit(uid);
    }
    bool travel_talent(const std::string& uid) const;

    // Whether state has the actors and the run's instances give what this
    // part holds; read again only when the holdings number changed.
    // read, when given, receives what was read again.
    bool matches(const GameEngine& engine, std::optional<InstancePart>* read = nullptr) const;
    bool same_reads(const InstancePart& other) const {
      return actions == other.actions && travel_talent_uids == other.travel_talent_uids;
    }
  };
  // One actor's action entries, keyed on its action definitions and the wheel
  // and cooldown of each action.
  struct ActionPart {
    std::vector<const ActionDefinition*> definitions;  // what the entries were made of, with the key
    std::vector<std::pair<bool, int64_t>> key;         // on_wheel, cooldown
    Frozen<Array> entries;
    Frozen<Dict> cooldowns;  // id -> cooldown
    Id normal_attack_id;
    // What the wheel of each entry was read from, whole: while these hold,
    // every entry's key holds without a lookup per action. A cache on a
    // shared part, brought up to date when the keys are found to hold.
    struct WheelInputs {
      bool rival_duel = false;
      std::vector<Id> loadout;                   // the player's alone
      std::vector<Id> actions, passive_actions;  // a rival's alone
      CountMap cooldowns;                        // the actor's table

      static WheelInputs of(const GameState& state, const ActorState& actor, bool rival_duel);
      bool hold(const GameState& state, const ActorState& actor, bool rival_duel) const;
    };
    mutable WheelInputs wheel;

    // Whether these entries are what the actor's actions show now.
    bool matches(const GameState& state, const ActorState& actor,
                 const std::vector<const ActionDefinition*>& actions, bool rival_duel) const;
    // The same, asked of each action's entry.
    bool keys_hold(const GameState& state, const ActorState& actor, bool rival_duel) const;
  };
  // What an actor's entry holds besides its records: copied whole, in place
  // of a part, to compare a part with what it was.
  struct Scalars {
    double gold = 0, hp = 0, mp = 0;
    bool alive = true;
    int64_t level = 1;
    bool beast = false;
    double pending_damage = 0;
    bool has_debuff = false;
    int64_t original_level = 0;
    int64_t battle_revivals = 0;

    bool same_scalars(const Scalars& other) const;
    bool same_scalar_bits(const Scalars& other) const;
  };
  struct ActorPart : Scalars {
    Id id;
    std::shared_ptr<const SheetPart> sheet;
    std::shared_ptr<const ActionPart> actions;
    std::shared_ptr<const BuildSnapshot> build;
    Id body_id;
    // What has_debuff, the status categories and original_level were read from: the definitions of
    // the actor's statuses (null for none) and the actor's own definition.
    std::shared_ptr<const std::vector<Id>> status_definitions;
    // The categories of those statuses, each once (null for none), and
    // whether read() found them changed from old's.
    std::shared_ptr<const std::vector<Id>> status_categories;
    bool categories_changed = false;
    Id definition_id;
    bool entry_reused = false;  // its entry of `actors` is the previous snapshot's
    bool values_kept = false;   // its sheet values are those of the previous snapshot's part
    bool shape_kept = false;    // same_shape() as the previous snapshot's part of the actor
    bool exact_scalars = true;  // that entry holds exactly these scalars, as its values store them

    // Every field but the parts, read from the actor now; what old read from
    // the same inputs is taken from old instead of read again. old may be
    // this part itself, read again in place: a build and status definitions
    // that are unchanged are then left where they are.
    void read(const GameEngine& engine, const ActorState& actor, double pending, const ActorPart* old);
    // Whether read() with this part as old would give this part's build
    // equipment, body and scalars, compared in place with nothing copied.
    bool reads_as(const GameEngine& engine, const ActorState& actor, double pending) const;
    // Whether read() and its parts would leave this part exactly as it is,
    // its build and status definitions the very ones: then nothing of it, nor
    // its entry, needs reading again.
    bool stands(const GameEngine& engine, const ActorState& actor, double pending,
                const std::vector<const ActionDefinition*>& actions, bool rival_duel) const;
    // Equal in everything but the scalars of the entry.
    bool same_shape(const ActorPart& other) const;
  };

  // take()'s work: the latest snapshot kept, brought up to date or replaced.
  static void take_kept(const GameEngine& engine, std::shared_ptr<const ContextSnapshot>& latest);
  // donor, when given, is previous itself, held by nobody else: its entries
  // are moved from. checked_sheets: as make_sheet's checked.
  ContextSnapshot(const GameEngine& engine, const ContextSnapshot* previous, ContextSnapshot* donor,
                  bool checked_sheets = true);
  // With the holdings check on, what take() hands out, kept or brought up to
  // date, must give what a snapshot computed afresh gives.
  void verify_fresh(const GameEngine& engine) const;
  friend struct ContextSnapshotProbe;  // tests break a kept part to see the check fail
  // What the constructor would make of this snapshot as previous and donor,
  // made in place. Only for a snapshot nobody else holds, whose actors and
  // entries are those of the state, place by place.
  void refresh(const GameEngine& engine);
  // The battle's and run's flags and counts but the free inventory slots.
  void read_battle(const GameEngine& engine);
  // The free inventory slots, with the player's sheet read as this snapshot's part of it.
  int64_t free_slots(const GameEngine& engine) const;
  // The same, taken over from previous while the player's sheet part (player
  // is this snapshot's part of the player, or null) and the run's holdings
  // are those they were counted with.
  int64_t kept_free_slots(const GameEngine& engine, const ContextSnapshot* previous, const ActorPart* player);
  // The loadout, level requirement, journey, cooldowns and clock, sharing
  // previous's parts (previous may be this snapshot) whose inputs are
  // unchanged; false when the journey or the cooldowns changed.
  bool read_rest(const GameEngine& engine, const ContextSnapshot* previous);
  // What a matches() that failed read, else what the instances give now.
  static std::shared_ptr<const InstancePart> made_instances(const GameEngine& engine,
                                                            std::optional<InstancePart>& read);
  // What the instances give, read from the owner groups of a long list
  // (a walk of a short one); walked says to walk whatever the list.
  static InstancePart read_instances(const GameEngine& engine, bool walked = false);
  // The sheet's part, keeping old's values and source values where they are unchanged.
  // checked: with the holdings check on, the part's values are compared with
  // the sheet's read afresh (a capture that is itself the check needs none).
  static std::shared_ptr<const SheetPart> make_sheet(const StatSheet& sheet, const SheetPart* old,
                                                     bool checked = true);
  // old's values brought to what the sheet reads now, when the sheet can tell
  // what moved since old was read; else null.
  static std::shared_ptr<const SheetValues> advanced_values(const StatSheet& sheet, const SheetPart& old);
  // The actor's action entries, sharing old's (null for none) that are unchanged.
  static std::shared_ptr<const ActionPart> make_actions(const GameState& state, const ActorState& actor,
                                                        const std::vector<const ActionDefinition*>& actions,
                                                        bool rival_duel, const ActionPart* old);
  // What of an entry made from an actor's previous part stands for its part
  // now, beside the scalars and categories.
  struct EntryKept {
    const SheetValues* was_values = nullptr;  // what its records were made from, null when the part's
    bool actions = true, equipment = true, body = true;
  };
  // Brings entry, made from the part's previous state, to what part gives,
  // rewriting only what changed; written, when given, is the scalars the
  // entry holds exactly.
  static void patch_entry(Value& entry, const ContentRegistry& registry, const ActorState& actor,
                          const ActorPart& part, const Scalars* written, const EntryKept& kept);
  // The records of an entry made from was brought to those of now.
  static void patch_values(Dict& entry, const SheetValues& was, const SheetValues& now);
  static Array equipment_of(const ActorPart& part);
  // An entry made afresh from what the part gives.
  static Value actor_entry(const ContentRegistry& registry, const ActorState& actor, const ActorPart& part);
  // The scalars of part into entry; with written, the scalars the entry
  // holds exactly, only those that differ from them.
  static void write_scalars(Dict& entry, const ActorPart& part, const Scalars* written = nullptr);
  // The part's status categories into entry.
  static void write_categories(Dict& entry, const ActorPart& part);
  const ActorPart* find(Id actor_id) const;
  // Whether this snapshot's parts and entries are, place by place, those of
  // the actors of state, each actor once.
  bool holds_entries_of(const GameState& state) const;
  void fill_owner(RuleContext& context, Id owner_id) const;
  void fill_any_source(RuleContext& context, const ContentInstance& instance, const EffectInstance* status,
                       bool owner_caster) const;
  bool same_run(const ContextSnapshot& other) const;
  // Whether a snapshot taken now would be this one: every input compared in
  // place, nothing built.
  bool current(const GameEngine& engine) const;
  // The loadout's total capacity and the weight of its attacks.
  static std::pair<double, double> loadout_measures(const GameEngine& engine);
  // Those measures and the experience the next level requires, keyed on
  // what they read: the loadout, the run's level, the player's sheet's reads
  // of the stats they evaluate, and the body actions and unbodied action of
  // the player's build (the registry never changes). A rebuild makes a new
  // build, mostly with these as they were.
  struct LoadoutPart {
    std::vector<Id> loadout;
    int64_t level = 0;
    StatSheet::ReadKey reads;
    // Whether each of those stats read its base alone, and at what scales:
    // a sheet that reads them so again measures alike whatever its builds
    // renewed, the bases being the registry's and the level's.
    bool bases_alone = false;
    std::array<double, 3> scales{};
    static bool read_bases_alone(const StatSheet& sheet, std::array<double, 3>& scales);
    // A sheet part of the player found to read as reads: while the player's
    // part is this one, reads hold unasked. A cache on a shared part; the
    // rules run on one thread.
    mutable std::shared_ptr<const SheetPart> sheet;
    std::shared_ptr<const BuildSnapshot> build;  // what they were read from
    std::vector<Id> body_actions;                // none without a build, which reads as none
    Id unbodied_action;
    double capacity = 0, weight = 0, requirement = 0;

    // Whether the measures read now, with the player's sheet read as sheet, would be these.
    bool matches(const GameEngine& engine, const std::shared_ptr<const SheetPart>& player_sheet) const;
    bool same_measures(const LoadoutPart& other) const;
  };
  // The part read now, for a run with a player whose sheet reads as player_sheet.
  static std::shared_ptr<const LoadoutPart> make_loadout(const GameEngine& engine,
                                                         const std::shared_ptr<const SheetPart>& player_sheet);

  // The caster stats of snapshotting statuses, made once per distinct set of
  // caster values: the values are compared whole, so a changed status gets a
  // fresh map. Shared along the chain of snapshots from the first one that
  // needed it; the rules run on one thread.
  struct CasterStats {
    // The values as given. When every one is a real, as in a stat record,
    // only the keys and reals are kept: a lookup then reads one Value an entry.
    std::vector<std::pair<Key, double>> reals;
    Dict values;  // when some value is not a real
    bool all_real = false;
    Frozen<StatMap> stats;

    explicit CasterStats(const Dict& given);
    // Whether given is the values this was made from, reals bit for bit.
    bool holds(const Dict& given) const;
  };
  struct CasterCache {
    std::vector<CasterStats> entries;  // most recent last
  };
  // The map kept with the values, else the cache's, which the values then keep.
  const Frozen<StatMap>& caster_stats(const CasterValues& values) const;

  std::vector<ActorPart> actors_;
  std::shared_ptr<const InstancePart> instances_;
  std::shared_ptr<const LoadoutPart> loadout_;  // null without a player
  mutable std::shared_ptr<CasterCache> caster_cache_;
  Frozen<Dict> actor_entries_;
  int64_t draw_chances_ = 0;
  double free_capacity_ = 0;
  double attack_weight_ = 0;
  // What the journey and cooldown parts were made from, shared along the
  // chain of snapshots while unchanged.
  std::shared_ptr<const JourneyState> journey_source_;
  Frozen<Dict> journey_;
  std::shared_ptr<const CountMap> cooldowns_source_;
  Frozen<Dict> cooldowns_;
  RuleContext::ClockTicks clock_ticks_{};
  bool battle_active_ = false;
  int64_t battle_round_ = 0;
  bool boss_ = false;
  bool previous_spin_idle_ = false;
  bool rival_duel_ = false;
  bool rival_previous_spin_idle_ = false;
  int64_t completed_steps_ = 0;
  int64_t clears_ = 0;
  int64_t free_inventory_slots_ = 0;
  // What free_inventory_slots_ was counted with: the player's sheet part and
  // the run's holdings number (never reused, as the part held is never freed).
  std::shared_ptr<const SheetPart> slots_sheet_;
  uint64_t slots_holdings_ = 0;
  double next_level_experience_ = 0;
  int64_t level_ = 0;  // the run's level next_level_experience_ was read at, without a player
  double cycle_rate_ = 1;
  bool reused_all_ = false;
};

}  // namespace wf
