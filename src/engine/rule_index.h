// The engine's index of active sources: per actor and adjustment phase the
// sources whose before() is asked, per fact kind the sources whose react()
// hears a published fact, all in ascending instance order. It holds the live
// instances and statuses, so a change of progress shows at once, while a change
// of membership shows after the next rebuild; a rebuild whose activation key
// is unchanged does nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/active_source.h"
#include "engine/execution_frame.h"
#include "engine/status_list.h"
#include "model/records/query.h"
#include "model/records/rule_adjustment.h"

namespace wf {

class ActionDefinition;
class GameEngine;
class GameFact;

class RuleIndex {
 public:
  using Phase = RuleAdjustment::Phase;

  // Refreshes both maps when the activation key changed; true when it did.
  bool rebuild(const GameState& state, const ContentRegistry& registry);

  // The sources asked for a phase: the actor's indexed ones (only observers
  // when observing; next-item statuses only when they apply to the query), the
  // incoming statuses and the execution's unspent prepared statuses that
  // listen for the phase; by order.
  PhaseSources select_phase_sources(const ContentRegistry& registry, Id actor_id, Phase phase,
                                    const Query& query, const ExecutionFrame* execution,
                                    const std::vector<StatusRef>& incoming, bool observing = false) const;
  // The same, made in scratch; or, when nothing is added to the indexed list,
  // that list itself without a copy (valid until the next rebuild) and whole
  // set: then the asker leaves out the sources asks() does not take, which it
  // may do after cheaper tests of its own.
  const PhaseSources& phase_sources(const ContentRegistry& registry, Id actor_id, Phase phase,
                                    const Query& query, const ExecutionFrame* execution,
                                    const std::vector<StatusRef>& incoming, bool observing,
                                    PhaseSources& scratch, bool& whole) const;
  // Whether an indexed source is asked the query: only an observer when
  // observing, a status spent on the next item only when it applies.
  static bool asks(const PhaseSource& source, const Query& query, bool observing);
  // The actor's indexed sources for the phase, before any selection: valid until the next rebuild.
  // Inline: most questions end here, when the list is empty.
  const PhaseSources& indexed(Id actor_id, Phase phase) const {
    for (const ActorPhases& entry : phases_)
      if (entry.actor == actor_id) return entry.phases[static_cast<size_t>(phase)];
    return NO_SOURCES;
  }
  bool has_listener(Id kind, Id actor_id) const;
  // The sources that hear the fact now, by order: the index's own list, valid
  // until the next rebuild, when nothing is left out or added, else scratch.
  const ActiveSources& listeners(const GameEngine& engine, const GameFact& fact,
                                 const ExecutionFrame* execution, ActiveSources& scratch) const;

  // After a status the index sees came to or left the holder's list of a run
  // the index was made on, with nothing else written since: only the holder's
  // sources are taken again (the whole index when it was never made or the
  // battle or the actors changed). True when it changed.
  bool refresh_holder(const GameState& state, const ContentRegistry& registry, Id holder);
  // The same for a status the index sees appended last to its holder's
  // list: its entries join the end of the lists it listens in, when it is
  // the newest of them all; else the holder is taken again.
  bool append_status(const GameState& state, const ContentRegistry& registry, const EffectInstance& appended);
  // The same for a status the index saw taken off its holder's list: its
  // entries leave the lists; the holder is taken again when the list is
  // not the one seen but for it.
  bool drop_status(const GameState& state, const ContentRegistry& registry, const EffectInstance& removed);
  // Of a status the index does not hear, taken off its holder's list: the
  // holder's key follows the list where the statuses heard stand, as the
  // next rebuild would find, so that an append after it still joins alone.
  void follow_unheard(const GameState& state, const ContentRegistry& registry, const EffectInstance& removed);
  // The same phase lists of every actor of the run and the same fact lists: for the checks.
  bool same_lists(const GameState& state, const RuleIndex& other) const;

  // Counts the real rebuilds.
  uint64_t revision() const { return revision_; }
  // Whether the status gives the index an entry or takes one away.
  static bool sees_status(const ContentRegistry& registry, const ContentInstance& status);

 private:
  struct InstancePart {
    uint64_t serial;
    Id owner;
    Id definition;
    int64_t order;
    bool equipped;
    friend bool operator==(const InstancePart&, const InstancePart&) = default;
  };
  // Cheap fields and object identities of one actor's sources; progress and
  // quantities are not part of it. Statuses the index cannot see (they listen
  // to nothing and suspend nothing) are left out: they add no entry and
  // remove none.
  struct ActorKey {
    Id id;
    // The actor's holdings number its instances were last seen at: while it
    // holds, so do they.
    uint64_t holdings = 0;
    bool battle_active = false;  // counts only for an actor that owns an action of battle
    std::vector<Id> loadout;     // the player's wheel; empty for any other actor
    std::vector<Id> actions;
    std::vector<Id> passive_actions;
    std::vector<uint64_t> statuses;
    // Every status as last seen, those left out too: while they stand, the
    // statuses hold without a look at their definitions.
    std::vector<uint64_t> seen_statuses;
    StatusList::Mark seen_list;           // the list as seen_statuses was taken from it
    // The whole list taken as seen; or only the statuses appended after those seen.
    void see_all(const StatusList& effects);
    void see_appended(const StatusList& effects);
    std::vector<InstancePart> instances;  // its owned ones the index reads (see take_parts)
  };
  // A source of the fact lists as they were last made from it: the lists
  // are made of these alone, merged by order.
  struct Listening {
    const ContentInstance* instance;
    const ContentDefinition* definition;
    bool applied_status;
    int64_t order;
    friend bool operator==(const Listening&, const Listening&) = default;
  };
  // One actor's part of the index: what it was made from, its sources in
  // instance order, and whether each is its own (a status names its owner).
  struct ActorSources {
    ActorKey key;
    ActiveSources candidates;
    bool own = true;
    std::vector<Listening> listening;  // of candidates, as the fact lists were last made
  };
  struct ActorPhases {
    Id actor;
    std::array<PhaseSources, RuleAdjustment::PHASE_COUNT> phases;
  };

  // What a refresh found so far: the actors whose sources changed (empty
  // while none did), those whose key moved but whose sources came out as
  // they were (their phase lists stand), and whether the fact lists stand.
  struct Refresh {
    bool battle = false;
    bool facts_stand = false;
    std::vector<bool> changed;
    std::vector<size_t> stood;
  };
  // Collects the actor's sources again unless its key holds: true when it did.
  bool refresh_actor(const GameState& state, const ContentRegistry& registry, size_t i, Refresh& refresh);
  // The lists made again of the actors' sources after a refresh that collected some.
  void finish(Refresh& refresh);
  static size_t actor_at(const GameState& state, Id actor_id);  // the count when absent
  // Whether the index stands as made for the run as it is, the actor at at's
  // lists of its own sources: then one status may join or leave them in place.
  bool patchable(const GameState& state, size_t at) const;
  // Whether the status, last of the holder's list, may join the lists made at the end.
  bool appends_at_end(const GameState& state, const ContentRegistry& registry, size_t at,
                      const EffectInstance& status) const;
  // Whether the removed status was seen and the holder's list is the one seen but for it.
  bool drops_alone(const GameState& state, const ContentRegistry& registry, size_t at,
                   const EffectInstance& removed) const;

  // Made in place, so that their lists keep their room.
  static void take_key(const GameState& state, const ContentRegistry& registry, const ActorState& actor,
                       ActorKey& key);
  // Whether take_key would make key again, compared in place; parts found
  // as they were under a new holdings number take that number.
  static bool key_holds(const GameState& state, const ContentRegistry& registry, const ActorState& actor,
                        ActorKey& key);
  // The statuses the index sees are those of the key; the statuses seen are
  // taken over when they differ.
  static bool statuses_hold(const ContentRegistry& registry, const ActorState& actor, ActorKey& key);
  static bool instances_hold(const GameState& state, const ContentRegistry& registry, const ActorState& actor,
                             const ActorKey& key);
  static void take_parts(const OwnedSources& owned, std::vector<InstancePart>& parts);
  static bool listens_while_slotted(const ActionDefinition& action);
  static bool owns_battle_action(const GameState& state, const ContentRegistry& registry,
                                 const ActorState& actor);
  static InstancePart instance_part(const ContentInstance& instance);
  static void collect(const GameState& state, const ContentRegistry& registry, const ActorState& actor,
                      ActorSources& made);
  // The phase lists of the owner's sources among candidates.
  static void fill_phases(Id actor, const ActiveSources& candidates, ActorPhases& made);
  // The phases of every actor from its own sources, or, when some source is
  // not its holder's own, of every owner from the merged sources.
  void make_phases(const std::vector<bool>& changed);
  void make_facts(bool battle);
  static Listening listening(const ActiveSource& source);
  // Of the actor's candidates, those the fact lists take, in order.
  static void take_listening(const ActiveSources& candidates, bool battle, std::vector<Listening>& out);
  // Whether the actor's candidates give the fact lists what they were made of.
  static bool listening_stands(const ActorSources& actor, bool battle);
  // The fact lists are what make_facts would make them.
  bool facts_hold(bool battle);
  // The same sources, in the same order.
  static bool same_sources(const ActiveSources& a, const ActiveSources& b);
  // Whether a fresh collect of the actor gives the sources made hold: for the check of a key that holds.
  static bool sources_as_collected(const GameState& state, const ContentRegistry& registry,
                                   const ActorState& actor, const ActorSources& made);
  // The actor's phase lists, kept, are what its candidates give.
  bool phases_hold(size_t actor) const;

  static const PhaseSources NO_SOURCES;     // of an actor outside the index
  static const ActiveSources NO_LISTENERS;  // of a kind nobody listens to

  std::vector<ActorSources> actors_;  // in actor order
  bool built_ = false;
  bool battle_active_ = false;
  // Per actor in actor order while every source is its holder's own
  // (parallel_), else per owner.
  std::vector<ActorPhases> phases_;
  bool parallel_ = false;
  std::unordered_map<Id, ActiveSources> facts_;
  // The kinds of facts_ again, open-addressed over a power of two of slots
  // at least twice their number (none when no kind is): most facts are of a
  // kind nobody hears, told so here in a probe or two, without the table's search.
  std::vector<Id> heard_kinds_;
  void take_heard_kinds();
  static size_t kind_slot(Id kind, size_t mask) {
    return static_cast<size_t>((kind.hash() * 0x9E3779B97F4A7C15ull) >> 32) & mask;
  }
  bool heard(Id kind) const {
    // The empty id marks a free slot: a kind so named is searched for.
    if (heard_kinds_.empty() || kind.empty()) return !facts_.empty() && facts_.contains(kind);
    const size_t mask = heard_kinds_.size() - 1;
    for (size_t slot = kind_slot(kind, mask);; slot = (slot + 1) & mask) {
      if (heard_kinds_[slot] == kind) return true;
      if (heard_kinds_[slot].empty()) return false;
    }
  }
  // What of listeners() follows once something may be added or left out.
  struct Sifting {
    bool prepared;        // the execution holds prepared statuses
    bool owner_filtered;  // only the subject's sources hear it
    bool rival_filtered;  // only one side's sources hear it
  };
  const ActiveSources& sift(const GameEngine& engine, const GameFact& fact, const ExecutionFrame* execution,
                            Sifting sifting, const ActiveSources& listed, ActiveSources& scratch) const;
  uint64_t revision_ = 0;
};

}  // namespace wf
