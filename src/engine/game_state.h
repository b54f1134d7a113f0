// The whole mutable state of one run: actors, every content instance, the
// counters that name new instances and executions, the clock, the battle, the
// journey and the other parts of the run flow, the level and the rival
// bookkeeping. It holds data and a few lookups; the engine and the controllers
// change its fields directly. Its record is the "run" entry of a checkpoint.
// A state is moved, never copied: StateCopier makes the one deep copy.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "battle/battle_state.h"
#include "engine/actor_state.h"
#include "engine/courtyard_state.h"
#include "engine/named_instances.h"
#include "model/records/content_instance.h"
#include "model/records/encounter_rules.h"
#include "model/values/game_clock.h"
#include "platform/err.h"
#include "platform/id.h"
#include "platform/lendable_vector.h"
#include "platform/object_serial.h"
#include "platform/shared_dict.h"
#include "platform/value.h"
#include "run/draw_state.h"
#include "run/event_state.h"
#include "run/journey_state.h"
#include "run/merchant_instance.h"
#include "run/pending_reward.h"
#include "run/run_history.h"

namespace wf {

class SharedValue;

using InstanceRef = std::shared_ptr<ContentInstance>;

class GameState {
 public:
  GameState();
  // No actors at all, not even the player a new run starts with: for a copy
  // or a record read back, which bring their own.
  struct NoActors {};
  explicit GameState(NoActors) {}
  GameState(GameState&&) = default;
  GameState& operator=(GameState&&) = default;
  GameState(const GameState&) = delete;
  GameState& operator=(const GameState&) = delete;

  // The instances whose location is OWNED, in list order; a fresh list, so
  // callers may change `instances` while walking it.
  std::vector<InstanceRef> owned_instances() const;
  // A content instance by uid, else an applied status of any actor; null when none.
  InstanceRef find_instance(const std::string& uid) const {
    bool listed = false;
    return find_instance(uid, listed);
  }
  // The same, saying whether it came from the instance list, which the
  // holdings number names (an applied status does not).
  InstanceRef find_instance(const std::string& uid, bool& listed) const {
    const InstanceRef* kept = kept_named(uid, listed);
    return kept ? *kept : walk_named(uid, listed);
  }
  // The same without a shared pointer: the list or an actor holds what it names.
  const ContentInstance* find_held(const std::string& uid) const {
    bool listed = false;
    const InstanceRef* kept = kept_named(uid, listed);
    return kept ? kept->get() : walk_named(uid, listed).get();
  }
  // Of each uid of the item order, the first instance of the list with it,
  // else null; made again only for what changed since it was last asked.
  std::vector<const ContentInstance*> ordered_items() const;
  // True when no two instances of the list share a uid, as in every run the
  // rules make; false also when it is not known cheaply (a short list).
  bool uids_unique() const;
  // The first owned instance of the definition that the actor owns; null when none.
  InstanceRef find_owned(Id actor_id, Id definition) const;
  // "i%08d" of next_instance, which then grows by one. A creator sets the new
  // object's order to next_instance before calling it.
  std::string next_uid();
  // A new instance or status of the run (made from a prepared one when given),
  // numbered from next_instance. The caller places it.
  template <class T = ContentInstance>
  std::shared_ptr<T> make_numbered(Id definition, Id owner, T prepared = T()) {
    auto made = std::make_shared<T>(std::move(prepared));
    made->order = next_instance;
    made->uid = next_uid();
    made->definition_id = definition;
    made->owner_id = owner;
    return made;
  }

  // Actors in insertion order, the player first.
  ActorState* find_actor(Id actor_id) const;
  ActorState& actor(Id actor_id) const;  // a missing actor is a programming error
  ActorState& player() const {
    static const Id PLAYER("player");  // interned once: asked all over the rules
    return actor(PLAYER);
  }
  // Replaces the actor of that id in its place, or appends it.
  ActorState& set_actor(ActorState actor);

  // The player's gold: the run keeps no gold of its own.
  double gold() const;
  void set_gold(double value);

  Value to_record() const;
  // The record straight into a ValueWriter or a ValueBuilder.
  template <class Out>
  void write(Out& out) const;
  // The record is untrusted: anything malformed gives INVALID_DATA with out untouched.
  static Err from_record(const Value& record, GameState& out);
  // A run holds the player and the enemy of a battle; many more actors is a
  // forged record, refused before the per-actor work of a load can grow.
  static constexpr size_t MAX_ACTORS = 64;

  Array scheduled_damage;  // delayed damage entries, made by the delayed-damage rules
  Id character_id;
  std::vector<std::unique_ptr<ActorState>> actors;
  LendableVector<InstanceRef> instances;  // creation order; statuses live in their actors
  int64_t next_instance = 1;
  int64_t next_execution = 1;
  int64_t completed_steps = 0;
  LendableVector<std::string> item_order;  // item uids of any owner, in order of receipt
  Dict item_ready_at;                   // consumable id -> spin count from which it may be used
  RunHistory history;
  Dict luck_values;  // definition id -> key -> rolled value
  Id luck_outcome = Id("ordinary");
  std::vector<Id> loadout;  // the player's wheel, in order
  GameClock clock;
  BattleState battle;
  Id pending_battle;
  bool pending_battle_confirmed = false;
  EncounterRules pending_encounter;
  DrawState draw;
  JourneyState journey;
  CourtyardState courtyard;
  EventState events;
  std::vector<MerchantInstance> merchants;  // in order of creation, each keyed by its uid
  std::vector<Id> merchant_requests;
  std::vector<PendingReward> rewards;  // in the order offered
  std::vector<Id> recipe_reservations;
  int64_t level = 1;
  double experience = 0.0;
  double total_experience = 0.0;
  // The rival's bookkeeping, its nested checkpoint among it: shared by every
  // checkpoint of the run instead of copied into each.
  SharedDict rival;
  bool rival_simulation = false;

  // Numbers naming the holdings as they stand: the instance list, and of each
  // instance what the rules index (uid, definition, order, owner, location,
  // wear, growth, enhancement, accumulated terms), and the item order; not
  // progress or quantities. The run's number changes with any of it; an
  // actor's with its own instances (its owned ones, in their order) and with
  // every change of the item order. An owner without a number of its own
  // reads the run's. Numbers are unique in the process, so no two states
  // share one, but a borrowed projection that holds its run's very holdings
  // (see borrow_holdings_number). The engine's caches of what the holdings give compare a
  // number instead of walking them. A rebuild asked while the engine is idle
  // renews them all first when the holdings differ from what it last saw
  // (recheck_holdings): tests and tools set up runs by hand.
  uint64_t holdings_number() const { return borrowed_holdings_ ? borrowed_holdings_ : holdings_.value(); }
  uint64_t holdings_of(Id owner) const;
  // Every writer of the holdings calls this: with the owner whose instances
  // changed (a change of owner names both), or with none for a change of the
  // item order or of instances of no known owner, which renews every number.
  void renew_holdings(Id owner = Id());
  // Outside a command, where the run may have been set up by hand: renews
  // every number as renew_holdings() does, unless the holdings are, field for
  // field, the very ones see_holdings() last saw under the number the run
  // still carries; and the revision of every status that is not, in its
  // place, as seen under the revision it still carries. An untouched run
  // keeps its numbers, and with them all that the engine keeps of it.
  // see_holdings() is called where the numbers and revisions are known to
  // name what they stand for (every writer since has renewed them).
  void recheck_holdings();
  void see_holdings();
  // Renewed by every recheck_holdings() and as every command begins:
  // progress written by hand between commands leaves an owned instance's
  // revision, so only a revision seen since then vouches for the progress.
  uint64_t recheck_number() const { return rechecks_.value(); }
  void renew_recheck_number() { rechecks_.renew(); }
  // While on (the tests turn it on), a cache that trusts an unchanged number
  // also walks what it saved walking and fails on a difference, so that a
  // writer who forgot to renew the number shows.
  static inline bool verify_holdings = false;
  // A projection over the very instances and item order of run (see
  // StateCopier::borrow) names them by the run's numbers, so that what the
  // run's holdings give serves the projection too; each until it is renewed.
  void borrow_holdings_number(const GameState& run);

  // What a writer changed, said instead of renew_holdings: each renews the
  // numbers as renew_holdings would, and notes the change, so that what is
  // derived from the holdings follows piece by piece instead of walking every
  // instance. A plain renew_holdings means "anything may have changed".
  void note_added(const InstanceRef& instance);    // pushed onto the end of instances
  void note_removed(const InstanceRef& instance);  // taken out of instances
  // Where an instance stood: whose, as what and where; a move says where it was.
  struct Place {
    Id owner;
    Id definition;
    ContentInstance::Location location = ContentInstance::Location::OWNED;
    static Place of(const ContentInstance& instance) {
      return {instance.owner_id, instance.definition_id, instance.location};
    }
  };
  // Changed in place: its owner, definition or location, and with them
  // perhaps what note_revalued names; with the place it had.
  void note_moved(const InstanceRef& instance, const Place& before);
  // Changed in place: what the lookups ignore (wear, growth, enhancement,
  // accumulated terms, permanence).
  void note_revalued(const InstanceRef& instance);
  void note_order_appended(const std::string& uid);  // pushed onto the end of item_order
  void note_order_removed(const std::string& uid);   // every entry of the uid taken out of item_order
  enum class Change : uint8_t { ADDED, REMOVED, MOVED, REVALUED, ORDER_APPENDED, ORDER_REMOVED };
  struct Noted {
    uint64_t holdings;     // the run's number the change left
    Change change;
    InstanceRef instance;  // null for a change of the item order
    std::string uid;       // of the item order's change; of an instance that came or went, as it did
    Place before;          // of a move: where the instance stood
  };
  // The changes since the run's number was `since`, oldest first; false when
  // the journal cannot tell (a writer said nothing, the number is another
  // state's or too old).
  bool changes_since(uint64_t since, std::span<const Noted>& changes) const;

  // The owner's OWNED instances by definition, in the order of each group's
  // first instance in the list; false when the lookup cannot tell (an
  // instance listed twice). in_order counts the group's instances whose uid
  // the item order lists.
  struct OwnedGroup {
    Id definition;
    int64_t count = 0;
    int64_t in_order = 0;
    bool operator==(const OwnedGroup&) const = default;
  };
  bool owned_groups(Id owner, std::vector<OwnedGroup>& groups) const;
  // The owner's OWNED instances of the definition, in list order.
  std::vector<const ContentInstance*> owned_of(Id owner, Id definition) const;
  // The definitions of the owner's OWNED instances, each once, in the order of their first.
  std::vector<Id> owned_definitions(Id owner) const;
  // The definitions of the owner's DORMANT instances, each once, in no particular order.
  std::vector<Id> dormant_definitions(Id owner) const;
  // The owner's instances wherever they are, in list order.
  std::vector<InstanceRef> instances_of(Id owner) const;
  // Of every owner, the OWNED instances whose definition keep accepts, in
  // list order, read from the groups (keep is asked once a group); false
  // when the lookup cannot tell (an instance listed twice).
  bool owned_where(const std::function<bool(Id)>& keep, std::vector<const ContentInstance*>& kept) const;
  // Whether the lookups were made for this state: then they follow its
  // changes, and what they answer costs no walk of every instance.
  bool has_lookups() const { return lookup_ != nullptr; }
  // Whether the owner has instances of the definition anywhere but OWNED.
  bool holds_unowned(Id owner, Id definition) const;
  // True when no uid is listed twice, neither by the instances nor by the
  // item order: then the item order's entries, each of one instance, follow
  // order_place.
  bool order_unique() const;
  // Increasing along the item order; NOT_IN_ORDER for a uid it does not list.
  static constexpr uint64_t NOT_IN_ORDER = UINT64_MAX;
  uint64_t order_place(const std::string& uid) const;
  // Increasing along the instance list; NOT_LISTED for an instance it does
  // not hold, and for every instance while one is listed twice.
  static constexpr uint64_t NOT_LISTED = UINT64_MAX;
  uint64_t list_place(const ContentInstance& instance) const;
  // What a cache of the holdings keeps beside this state for an actor under
  // a key of its own (the source index: its prints of each passive
  // instance, under the serial of the definitions they were made over), so
  // that it goes with the state rather than living on in a cache that
  // outlives states. A copied or moved state keeps none.
  std::shared_ptr<void>& kept_beside(uint64_t key, Id actor) const { return kept_.at(key, actor); }

 private:
  ObjectSerial holdings_;
  ObjectSerial rechecks_;
  uint64_t borrowed_holdings_ = 0;  // the run's number while borrowed, else 0
  // The owners' numbers; a copied or moved state takes fresh ones, as it does
  // the run's.
  class OwnerHoldings {
   public:
    OwnerHoldings() = default;
    OwnerHoldings(const OwnerHoldings& other) : owners_(other.owners_) { renew_all(); }
    OwnerHoldings(OwnerHoldings&& other) noexcept : owners_(other.owners_) { renew_all(); }
    OwnerHoldings& operator=(const OwnerHoldings& other) {
      owners_ = other.owners_;
      renew_all();
      return *this;
    }
    OwnerHoldings& operator=(OwnerHoldings&& other) noexcept {
      owners_ = other.owners_;
      renew_all();
      return *this;
    }
    const uint64_t* find(Id owner) const;
    void renew(Id owner);
    void renew_all();
    void borrow(const OwnerHoldings& other) { owners_ = other.owners_; }

   private:
    std::vector<std::pair<Id, uint64_t>> owners_;  // numbers taken from ObjectSerial's count
  };
  OwnerHoldings owner_holdings_;
  void renew_numbers(Id owner);
  void note(Change change, const InstanceRef& instance, std::string uid, const Place& before);
  // The changes since a base number; a copied or moved state starts without
  // one, its numbers being fresh.
  class Journal {
   public:
    Journal() = default;
    Journal(const Journal&) {}
    Journal(Journal&&) noexcept {}
    Journal& operator=(const Journal&) { return forget(0); }
    Journal& operator=(Journal&&) noexcept { return forget(0); }
    Journal& forget(uint64_t base);
    void add(Noted noted);
    bool since(uint64_t number, std::span<const Noted>& changes) const;

   private:
    uint64_t base_ = 0;  // the number the first entry followed; 0: none
    std::vector<Noted> entries_;
  };
  Journal journal_;
  class Kept {
   public:
    Kept() = default;
    Kept(const Kept&) {}
    Kept(Kept&&) noexcept {}
    Kept& operator=(const Kept&) { return clear(); }
    Kept& operator=(Kept&&) noexcept { return clear(); }
    std::shared_ptr<void>& at(uint64_t key, Id actor);

   private:
    Kept& clear() {
      entries_.clear();
      return *this;
    }
    struct Entry {
      uint64_t key;
      Id actor;
      std::shared_ptr<void> kept;
    };
    std::vector<Entry> entries_;
  };
  mutable Kept kept_;
  // The instance lookups by uid and by owner and definition, brought up to
  // the holdings number from the journal, or made again by a walk when the
  // journal cannot tell. A projection borrowing its run's holdings shares
  // the run's lookup until either changes it.
  struct Lookup;
  const Lookup* index() const;   // made whatever the list's size
  const Lookup* lookup() const;  // null for a short list, read by a walk
  mutable std::shared_ptr<Lookup> lookup_;
  // What see_holdings() saw, with the run's number it saw it under; a
  // moved state's number is fresh, so it never matches there.
  struct Sight;
  std::shared_ptr<Sight> sight_;
  // The first instance of the list with that uid; null when none.
  InstanceRef listed(const std::string& uid) const;
  // What find_instance answered of the uid, while it stands and unchecked;
  // else null, and walk_named answers (and checks what was kept).
  const InstanceRef* kept_named(const std::string& uid, bool& in_list) const {
    if (verify_holdings || named_.empty()) return nullptr;
    if (!named_.current(holdings_number(), instances.size())) follow_named();
    return named_.kept(uid, actors, in_list);
  }
  InstanceRef walk_named(const std::string& uid, bool& in_list) const;
  // Brings what named_ keeps up to the list by the journal, else drops it.
  void follow_named() const;
  mutable NamedInstances named_;
  // The instances' records as the last write into a Value made them, each
  // shared, and their list: see instance_records().
  struct Written;
  struct DropWritten {
    void operator()(Written* written) const;
  };
  Value instance_records() const;
  // The shared copy kept for a part of the record (see write()).
  const SharedValue& kept_part(size_t part) const;
  Written& written() const;
  mutable std::unique_ptr<Written, DropWritten> written_;
};

}  // namespace wf
