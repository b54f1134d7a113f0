/*
 * Holds a run's actors, instances and item order, answers queries about them through caches, and
 * turns the whole run into a record and back. The caches are tied to a holdings number: the note
 * methods renew it and journal the change, and the next query brings the lookup up to date from
 * the journal or builds it anew. Code that writes without noting is bracketed by see_holdings
 * before and recheck_holdings after, which compares and renews what differs. Records written once
 * are kept and shared by later ones while their contents stay equal. Reading goes the other way,
 * into a separate state that replaces the target only when the whole record was accepted.
 */
#include "engine/game_state.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include "engine/same_uid.h"
#include "model/values/numeric.h"
#include "platform/check.h"
#include "platform/contains.h"
#include "platform/record.h"
#include "platform/shared_list.h"
#include "platform/value_builder.h"
#include "platform/value_codec.h"
#include "stats/stat_sheet.h"

namespace wf {
namespace {

// Counters beyond this are no run's: refusing them keeps every later +1 defined.
constexpr int64_t MAX = int64_t{1} << 53;

// An empty list passes. from_record asks this before it copies the scheduled damage into the
// state.
bool dict_list(const Array& list) {
  for (const Value& entry : list)
    if (!entry.is_dict()) return false;
  return true;
}

// Keys must be texts, values integers.
bool read_counts(const Dict& in, Dict& out) {
  // Filled apart and moved out at the end, so a bad entry halfway through leaves out as it was.
  Dict counts;
  for (const auto& [key, value] : in) {
    if (!key.is_string() || !value.is_int()) return false;
    counts.set(key, value);
  }
  out = std::move(counts);
  return true;
}

// Only the outer shape is checked, each key a text and each value a dict, whatever those dicts
// hold. The copy comes after the last check, so a refusal leaves out untouched.
bool read_luck(const Dict& in, Dict& out) {
  for (const auto& [key, value] : in)
    if (!key.is_string() || !value.is_dict()) return false;
  out = in;
  return true;
}

}  // namespace

// A new run starts with its "player" actor, the one from_record insists on too.
GameState::GameState() {
  actors.push_back(std::make_unique<ActorState>(Id("player")));
}

// An owner without a number of its own answers with the number of the whole, which renew_numbers
// moves whatever the owner. Something kept by that number may be made again needlessly, but a
// noted change does not slip past it.
uint64_t GameState::holdings_of(Id owner) const {
  const uint64_t* own = owner_holdings_.find(owner);
  return own ? *own : holdings_number();
}

// The first change of its own ends a borrowed number. The number of the whole moves in either
// case; with an owner given, only that owner's number moves besides, so what is kept about other
// owners stays good. An empty owner stands for all of them.
void GameState::renew_numbers(Id owner) {
  borrowed_holdings_ = 0;
  holdings_.renew();
  if (!owner.empty()) return owner_holdings_.renew(owner);
  // Every owner's, those gone among them, and a number of its own for each actor.
  owner_holdings_.renew_all();
  for (const auto& actor : actors)
    if (!owner_holdings_.find(actor->id)) owner_holdings_.renew(actor->id);
}

// For a change that no note describes. The journal is emptied, so a lookup made under an older
// number finds nothing to follow and is built again. The numbers are renewed first because the
// journal takes the new one as its base.
void GameState::renew_holdings(Id owner) {
  renew_numbers(owner);
  journal_.forget(holdings_.value());
}

// Every field of every instance that the holdings numbers stand for, and
// the item order; the instances held, so that none of their addresses is
// taken by another while this compares them.
struct GameState::Sight {
  // Copies the fields and not just the pointer: instances are written in place, so a pointer alone
  // would look the same after a change.
  struct Held {
    explicit Held(const InstanceRef& held)
        : instance(held),
          location(held->location),
          uid(held->uid),
          definition(held->definition_id),
          order(held->order),
          owner(held->owner_id),
          equipped(held->equipped),
          permanent_action(held->permanent_action),
          enhancement(held->enhancement),
          item_growth(held->item_growth),
          accumulated(held->accumulated),
          action_sources(held->action_sources) {}
    // A template so that InstanceRef and StatusRef are both taken as they are, without making a
    // converted shared pointer for each comparison. Only the ContentInstance part is compared; a
    // status adds its progress and revision in Status::same.
    template <class Instance>
    bool same(const std::shared_ptr<Instance>& now) const {
      const ContentInstance& b = *now;
      // Another object in the same place counts as a change even when its fields are equal. The
      // cheap comparisons stand ahead of the uid's text.
      if (now != instance || b.location != location || b.definition_id != definition || b.order != order ||
          b.owner_id != owner || b.equipped != equipped || b.permanent_action != permanent_action ||
          !same_bits(b.enhancement, enhancement) || !same_uid(b.uid, uid))
        return false;
      // Mostly empty: compared only when they are not.
      return b.item_growth.size() == item_growth.size() && b.accumulated.size() == accumulated.size() &&
             b.action_sources.size() == action_sources.size() &&
             (item_growth.empty() || same_bits(b.item_growth, item_growth)) &&
             (accumulated.empty() || StatSheet::same_terms(b.accumulated, accumulated)) &&
             (action_sources.empty() || b.action_sources == action_sources);
    }
    InstanceRef instance;
    ContentInstance::Location location;
    std::string uid;
    Id definition;
    int64_t order;
    Id owner;
    bool equipped;
    bool permanent_action;
    double enhancement;
    Dict item_growth;
    std::vector<ValueModifier> accumulated;
    std::vector<std::string> action_sources;
  };

  // A status as seen, with what its revision vouches for beside the fields.
  struct Status {
    explicit Status(const StatusRef& status)
        : held(status), progress(status->progress), revision(status->revision.value()) {}
    // A status whose revision has moved since the sight is not the same, even if its fields are
    // back to what they were.
    bool same(const StatusRef& now) const {
      return now->revision.value() == revision && held.same(now) && now->progress.size() == progress.size() &&
             (progress.empty() || same_bits(now->progress, progress));
    }
    Held held;
    Dict progress;
    uint64_t revision;
  };

  explicit Sight(const GameState& state)
      : holdings(state.holdings_.value()),
        instances(state.instances.begin(), state.instances.end()),
        item_order(state.item_order.begin(), state.item_order.end()) {
    // Kept apart from the instances so that see_holdings can take the statuses again without
    // copying the instance list.
    see_statuses(state);
  }
  void see_statuses(const GameState& state) {
    statuses.clear();
    for (const auto& actor : state.actors)
      for (const StatusRef& status : actor->effects) statuses.emplace_back(status);
  }
  // Whether every status stands, in order, as seen.
  bool statuses_seen(const GameState& state) const {
    // The actors' status lists are walked as one sequence, with at counting through all of them:
    // if the first actor has two statuses, the second actor's first is compared with statuses[2].
    // Only pointers and revisions are compared here, not fields. The final comparison catches
    // statuses that are gone from the end.
    size_t at = 0;
    for (const auto& actor : state.actors)
      for (const StatusRef& status : actor->effects)
        if (at == statuses.size() || statuses[at].held.instance != status ||
            statuses[at++].revision != status->revision.value())
          return false;
    return at == statuses.size();
  }
  // Renews the revision of every status that is not, in its place, as seen.
  void recheck_statuses(const GameState& state) const {
    size_t at = 0;
    for (const auto& actor : state.actors)
      for (const StatusRef& status : actor->effects) {
        // The comparison is by place. If A, B and C were seen and A is gone, B now stands against
        // A and C against B, so both get a new revision although neither was written to.
        const bool seen = at < statuses.size() && statuses[at].same(status);
        ++at;
        if (!seen) status->revision.renew();
      }
  }
  // A sight vouches only for the number it was taken under. After a noted change, or under a
  // borrowed number, this is false and recheck_holdings renews once more.
  bool same(const GameState& state) const {
    return state.holdings_.value() == holdings && !state.borrowed_holdings_ &&
           std::equal(instances.begin(), instances.end(), state.instances.begin(), state.instances.end(),
                      [](const Held& held, const InstanceRef& now) { return held.same(now); }) &&
           std::equal(item_order.begin(), item_order.end(), state.item_order.begin(), state.item_order.end());
  }

  uint64_t holdings;
  std::vector<Held> instances;
  std::vector<std::string> item_order;
  std::vector<Status> statuses;  // of every actor, in order
};

// To be called after code that may have written to instances without a note; it compares with the
// sight taken before. Without a sight there is nothing to compare with, so the holdings and all
// statuses count as changed. The sight itself is not taken again here: see_holdings does that on
// its next call, when it finds the number or the revisions moved.
void GameState::recheck_holdings() {
  renew_recheck_number();
  if (!sight_) {
    renew_holdings();
    for (const auto& actor : actors)
      for (const StatusRef& status : actor->effects) status->revision.renew();
    return;
  }
  // Instances and statuses are judged apart: a changed status renews its own revision and leaves
  // the holdings number alone.
  if (!sight_->same(*this)) renew_holdings();
  sight_->recheck_statuses(*this);
}

// Copying the instances is the costly part, so a sight whose number still stands is kept, and only
// its statuses are taken again when one of them has moved.
void GameState::see_holdings() {
  if (!sight_ || sight_->holdings != holdings_.value() || borrowed_holdings_)
    sight_ = std::make_shared<Sight>(*this);
  else if (!sight_->statuses_seen(*this))
    sight_->see_statuses(*this);
}

// Must run after the numbers are renewed: an entry carries the number that holds once its change
// is made, and Journal::since counts on that.
void GameState::note(Change change, const InstanceRef& instance, std::string uid, const Place& before) {
  journal_.add({holdings_.value(), change, instance, std::move(uid), before});
}

// The owner must be set already, as it decides which number is renewed. The note takes a copy of
// the uid, so follow_named can forget the name under which the instance came even if it is written
// over later.
void GameState::note_added(const InstanceRef& instance) {
  renew_numbers(instance->owner_id);
  note(Change::ADDED, instance, instance->uid, Place());
}

void GameState::note_removed(const InstanceRef& instance) {
  renew_numbers(instance->owner_id);
  note(Change::REMOVED, instance, instance->uid, Place());
}

// Called when the instance already has its new place, with the old one in before. Both owners'
// numbers move, so what is kept about either is asked again. If the owner changed, the number of
// the whole is renewed twice and the note carries the second.
void GameState::note_moved(const InstanceRef& instance, const Place& before) {
  renew_numbers(before.owner);
  if (instance->owner_id != before.owner) renew_numbers(instance->owner_id);
  note(Change::MOVED, instance, {}, before);
}

// The lookup keeps nothing that a new value touches and passes this entry over. It is journaled
// all the same: a number that the journal does not know would force a new build.
void GameState::note_revalued(const InstanceRef& instance) {
  renew_numbers(instance->owner_id);
  note(Change::REVALUED, instance, {}, Place());
}

// The item order belongs to no single owner, so the empty Id renews the numbers of them all.
void GameState::note_order_appended(const std::string& uid) {
  renew_numbers(Id());
  note(Change::ORDER_APPENDED, nullptr, uid, Place());
}

void GameState::note_order_removed(const std::string& uid) {
  renew_numbers(Id());
  note(Change::ORDER_REMOVED, nullptr, uid, Place());
}

// A borrowed number comes from another state, and this state's journal cannot tell which changes
// led to it.
bool GameState::changes_since(uint64_t since, std::span<const Noted>& changes) const {
  return !borrowed_holdings_ && journal_.since(since, changes);
}

GameState::Journal& GameState::Journal::forget(uint64_t base) {
  base_ = base;
  entries_.clear();
  return *this;
}

void GameState::Journal::add(Noted noted) {
  // Who follows reads it after every few changes: what is older is dropped.
  constexpr size_t KEPT = 256;
  // The number of the last entry dropped becomes the base, since the entries left are exactly the
  // changes after it. At 256 entries, entry 127 gives the base, entries 0 to 127 go and 128 stay.
  // Dropping half at a time spares an erase at each add. A reader with an older number than the
  // base gets false from since and has to start over.
  if (entries_.size() == KEPT) {
    base_ = entries_[KEPT / 2 - 1].holdings;
    entries_.erase(entries_.begin(), entries_.begin() + KEPT / 2);
  }
  entries_.push_back(std::move(noted));
}

// The span points into entries_ and is good only until the next add or forget.
bool GameState::Journal::since(uint64_t number, std::span<const Noted>& changes) const {
  // Zero is the number of a lookup that was never brought up to date, and the base after
  // borrowing; neither is a point to follow from.
  if (number == 0) return false;
  size_t start = 0;
  if (number != base_) {
    auto at = std::find_if(entries_.rbegin(), entries_.rend(), [&](const Noted& n) { return n.holdings == number; });
    if (at == entries_.rend()) return false;
    // Turns the reverse iterator into the index after the match. With base 10 and entries 11, 12
    // and 13, asking since 12 matches index 1, the difference is 2, and the span holds only 13.
    // Asking since 13 gives an empty span and still true: nothing has changed.
    start = static_cast<size_t>(entries_.rend() - at);
  }
  changes = std::span<const Noted>(entries_).subspan(start);
  return true;
}

// Hands out the slot itself, adding an empty one when the pair is new. A null slot means that
// nothing is kept yet for this key and actor.
std::shared_ptr<void>& GameState::Kept::at(uint64_t key, Id actor) {
  for (Entry& entry : entries_)
    if (entry.key == key && entry.actor == actor) return entry.kept;
  return entries_.emplace_back(Entry{key, actor, nullptr}).kept;
}

// Null when the owner has no number yet. The pointer goes into owners_, so it must not be held
// across a renew, which may append.
const uint64_t* GameState::OwnerHoldings::find(Id owner) const {
  for (const auto& [id, number] : owners_)
    if (id == owner) return &number;
  return nullptr;
}

void GameState::OwnerHoldings::renew_all() {
  for (auto& [id, number] : owners_) number = ObjectSerial().value();
}

void GameState::OwnerHoldings::renew(Id owner) {
  for (auto& [id, number] : owners_)
    if (id == owner) {
      number = ObjectSerial().value();
      return;
    }
  owners_.emplace_back(owner, ObjectSerial().value());
}

// The instances by uid and by owner and definition, and the item order by
// uid. Ranks stand for places: every instance is appended or changed or
// taken out where it stands, and the item order grows only at its end, so a
// rank handed out in turn keeps its place among the others for good, and a
// noted change is followed without walking the rest.
struct GameState::Lookup {
  static constexpr uint64_t NONE = NOT_IN_ORDER;
  struct Uid;
  using Named = std::pair<const std::string, Uid>;
  // An instance as the lookup saw it.
  struct Seen {
    InstanceRef instance;
    // Points at the map's node. An unordered_map leaves its nodes in place when it rehashes, so
    // this pointer, and the Seen pointers held by the groups, stay good until the entry itself is
    // erased.
    Named* named;  // its uid's entry
    // The place fields are those the instance is grouped under, and may lag behind the instance
    // until its move is followed. leave needs the old values to find the groups it has to take the
    // instance out of.
    Id owner;
    Id definition;
    ContentInstance::Location location;
    uint64_t rank;  // increasing along the list

    bool owned() const { return location == ContentInstance::Location::OWNED; }
  };
  struct Uid {
    const Seen* first = nullptr;  // the first instance of the list with the uid
    uint32_t listed = 0;          // instances with it
    uint32_t in_order = 0;        // entries of the item order with it
    uint64_t order_rank = NONE;   // of its first entry, increasing along the order
  };
  struct Group {
    // Never empty in a group found in owned, because leave erases a group with its last member.
    // Callers therefore read members.front() unchecked.
    std::vector<const Seen*> members;  // by rank
    int64_t in_order = 0;              // the order's entries of those that are their uid's first
  };
  struct PairHash {
    size_t operator()(const std::pair<Id, Id>& key) const {
      return std::hash<Id>()(key.first) * 31 + std::hash<Id>()(key.second);
    }
  };
  uint64_t holdings = 0;
  bool sound = true;  // false when an instance is listed twice: callers scan
  size_t duplicates = 0;        // instances whose uid an earlier one has
  size_t order_duplicates = 0;  // entries of the order whose uid an earlier one has
  size_t order_entries = 0;
  std::unordered_map<const ContentInstance*, Seen> seen;
  std::unordered_map<std::string, Uid> by_uid;
  std::unordered_map<std::pair<Id, Id>, Group, PairHash> owned;  // the OWNED ones by owner, definition
  // How many of the others there are at each location, by owner, definition.
  using Counts = std::array<size_t, 4>;
  // The array is indexed by the location's value. The slot of OWNED stays zero, as join sends
  // those instances to owned instead.
  std::unordered_map<std::pair<Id, Id>, Counts, PairHash> unowned;
  std::unordered_map<Id, std::vector<const Seen*>> by_owner;  // wherever they are, by rank

  void build(const std::vector<InstanceRef>& instances, const std::vector<std::string>& item_order);
  // False when a change cannot be followed (the first of a uid listed twice
  // gone, an instance not as noted): then only a build serves.
  bool follow(std::span<const Noted> changes);
  const Group* group(Id owner, Id definition) const {
    auto found = owned.find(std::make_pair(owner, definition));
    return found == owned.end() ? nullptr : &found->second;
  }
  // The first instance listed with the uid, or null. An effect's source is
  // asked for again by each fact it publishes: the last one found is kept
  // until the entries change.
  const Seen* first_of(const std::string& uid) const {
    if (last_found_ != nullptr && last_uid_ == uid) return last_found_;
    auto found = by_uid.find(uid);
    const Seen* first = found != by_uid.end() ? found->second.first : nullptr;
    if (first != nullptr) {
      last_uid_ = uid;
      last_found_ = first;
    }
    return first;
  }
  bool same_as(const Lookup& fresh, const std::vector<InstanceRef>& instances) const;
  // A list or order grown or shrunk by a writer that said nothing shows here.
  bool covers(const std::vector<InstanceRef>& instances, const std::vector<std::string>& item_order) const {
    // Unsound never covers, so index builds again at each call while an instance stands in the
    // list twice. Equal sizes say nothing about contents, which is why listed and find_owned look
    // once more at the instance they are about to return.
    return sound && seen.size() == instances.size() && order_entries == item_order.size();
  }

 private:
  uint64_t next_rank_ = 0;
  uint64_t next_order_rank_ = 0;
  // Only hits are kept. The pointer goes into seen, so build and follow clear it before they touch
  // the entries.
  mutable std::string last_uid_;
  mutable const Seen* last_found_ = nullptr;
  bool add(const InstanceRef& instance);
  bool remove(const ContentInstance* instance);
  bool move(const ContentInstance* instance);
  void append_order(const std::string& uid);
  void remove_order(const std::string& uid);
  // Into and out of the groups of its place.
  void join(const Seen& seen);
  void leave(const Seen& seen);
  // The order's entries of a uid are credited to its first instance alone. With a uid twice in the
  // order and borne by two instances, the first has a share of 2 and the second of 0, so the sums
  // over the groups do not count an entry double.
  static int64_t order_share(const Seen& seen) {
    const Uid& uid = seen.named->second;
    return uid.first == &seen ? uid.in_order : 0;
  }
  // The entry has to outlive its instances while the order still names the uid, since it holds the
  // order's count and rank, and an instance with that uid may be added later.
  void drop_if_unused(Named* named) {
    if (!named->second.first && named->second.in_order == 0) by_uid.erase(named->first);
  }
};

namespace {

// Into and out of a list kept by rank.
template <class Seen>
void insert_ranked(std::vector<const Seen*>& members, const Seen& joining) {
  // Ranks are handed out increasing, so a build appends each time. The search serves a moved
  // instance, which keeps its old rank and has to land between its neighbours: rank 4 joining
  // ranks 1 and 7 gives 1, 4, 7.
  if (members.empty() || members.back()->rank < joining.rank)
    members.push_back(&joining);
  else
    members.insert(std::lower_bound(members.begin(), members.end(), joining.rank,
                                    [](const Seen* member, uint64_t rank) { return member->rank < rank; }),
                   &joining);
}

template <class Seen>
void erase_ranked(std::vector<const Seen*>& members, const Seen& leaving) {
  // No two entries of a lookup share a rank, so the first member not below the leaving rank is
  // either the leaving one or a sign that the lists are out of step.
  auto at = std::lower_bound(members.begin(), members.end(), leaving.rank,
                             [](const Seen* member, uint64_t rank) { return member->rank < rank; });
  WF_CHECK(at != members.end() && *at == &leaving, "An instance the lookup did not list");
  members.erase(at);
}

}  // namespace

// The owner's list takes instances at any location; only the grouping by definition splits the
// owned from the rest. The uid's first must be set before this runs, because order_share reads it.
void GameState::Lookup::join(const Seen& joining) {
  insert_ranked(by_owner[joining.owner], joining);
  if (!joining.owned()) {
    ++unowned[std::make_pair(joining.owner, joining.definition)][static_cast<size_t>(joining.location)];
    return;
  }
  Group& into = owned[std::make_pair(joining.owner, joining.definition)];
  insert_ranked(into.members, joining);
  into.in_order += order_share(joining);
}

// Undoes join from the place recorded in Seen. It must run before that place or the uid's first is
// written over; otherwise it would search the wrong group, or take off another order share than
// the one join added.
void GameState::Lookup::leave(const Seen& leaving) {
  auto listed = by_owner.find(leaving.owner);
  WF_CHECK(listed != by_owner.end(), "An instance the lookup did not list");
  erase_ranked(listed->second, leaving);
  if (listed->second.empty()) by_owner.erase(listed);
  if (!leaving.owned()) {
    auto counted = unowned.find(std::make_pair(leaving.owner, leaving.definition));
    --counted->second[static_cast<size_t>(leaving.location)];
    // holds_unowned asks only whether the entry exists, so one whose counts are all zero has to
    // go.
    if (counted->second == Counts{}) unowned.erase(counted);
    return;
  }
  auto found = owned.find(std::make_pair(leaving.owner, leaving.definition));
  WF_CHECK(found != owned.end(), "An owned instance the lookup did not group");
  erase_ranked(found->second.members, leaving);
  found->second.in_order -= order_share(leaving);
  if (found->second.members.empty()) owned.erase(found);
}

bool GameState::Lookup::add(const InstanceRef& instance) {
  auto [at, fresh] = seen.try_emplace(instance.get());
  // The pointer was listed already, so the same instance stands in the list twice. Nothing has
  // been changed at this point.
  if (!fresh) return false;
  // The uid may have an entry already, from an earlier instance or from the item order alone. In
  // the second case join passes its order count on to the instance's group.
  Named& named = *by_uid.try_emplace(instance->uid).first;
  Seen& now = at->second;
  // Ranks are not given out again after a removal, so gaps appear between them. Only their order
  // means anything, not their values.
  now = {instance, &named, instance->owner_id, instance->definition_id, instance->location, next_rank_++};
  Uid& uid = named.second;
  if (uid.first)
    ++duplicates;  // the last of the list: the first stays
  else
    uid.first = &now;
  ++uid.listed;
  join(now);
  return true;
}

bool GameState::Lookup::remove(const ContentInstance* instance) {
  auto at = seen.find(instance);
  if (at == seen.end()) return false;
  Seen& gone = at->second;
  Uid& uid = gone.named->second;
  // With a uid listed twice, removing the second leaves the first in place and takes one off
  // duplicates. Removing the first is refused before anything is changed, and index then builds
  // anew.
  if (uid.first == &gone && uid.listed > 1) return false;  // which one is first now is not known here
  leave(gone);
  --uid.listed;
  if (uid.first == &gone)
    uid.first = nullptr;
  else
    --duplicates;
  drop_if_unused(gone.named);
  seen.erase(at);
  return true;
}

bool GameState::Lookup::move(const ContentInstance* instance) {
  auto at = seen.find(instance);
  // The new place is read from the instance as it stands now, not from the note. If it moved twice
  // since the last query, the first note takes it all the way and the second finds nothing to do.
  // A uid written over in between cannot be followed, because the entry in by_uid is still under
  // the old one.
  if (at == seen.end() || at->second.named->first != instance->uid) return false;
  Seen& moved = at->second;
  if (moved.owner == instance->owner_id && moved.definition == instance->definition_id &&
      moved.location == instance->location)
    return true;
  // Out under the old place, then in under the new. The rank is kept, so among its new neighbours
  // the instance stands where the list has it.
  leave(moved);
  moved.owner = instance->owner_id;
  moved.definition = instance->definition_id;
  moved.location = instance->location;
  join(moved);
  return true;
}

void GameState::Lookup::append_order(const std::string& listed) {
  Uid& uid = by_uid.try_emplace(listed).first->second;
  // Only the first entry of a uid gives it a rank. The order a, b, a gives a the rank 0 and b the
  // rank 1, with order_entries at 3 and order_duplicates at 1.
  if (uid.in_order > 0)
    ++order_duplicates;
  else
    uid.order_rank = next_order_rank_++;
  ++uid.in_order;
  ++order_entries;
  // A uid that no instance bears yet is counted in its own entry only; when the instance is added,
  // join brings that count into its group.
  if (uid.first && uid.first->owned()) ++owned[std::make_pair(uid.first->owner, uid.first->definition)].in_order;
}

// Takes out all the entries of the uid at once: with three of them, order_duplicates falls by 2
// and order_entries by 3. A writer that notes the removal must have taken them all out of the
// order, or covers finds the totals apart.
void GameState::Lookup::remove_order(const std::string& listed) {
  auto found = by_uid.find(listed);
  if (found == by_uid.end() || found->second.in_order == 0) return;
  Uid& uid = found->second;
  order_duplicates -= uid.in_order - 1;
  order_entries -= uid.in_order;
  if (uid.first && uid.first->owned())
    owned[std::make_pair(uid.first->owner, uid.first->definition)].in_order -= uid.in_order;
  uid.in_order = 0;
  uid.order_rank = NONE;
  drop_if_unused(&*found);
}

// Starts from nothing, so it also serves a lookup that a failed follow left half changed.
void GameState::Lookup::build(const std::vector<InstanceRef>& instances,
                              const std::vector<std::string>& item_order) {
  last_found_ = nullptr;
  seen.clear();
  by_uid.clear();
  owned.clear();
  unowned.clear();
  by_owner.clear();
  duplicates = order_duplicates = order_entries = 0;
  next_rank_ = next_order_rank_ = 0;
  sound = true;
  seen.reserve(instances.size());
  by_uid.reserve(instances.size());
  for (const InstanceRef& instance : instances)
    if (!add(instance)) {
      sound = false;
      return;
    }
  for (const std::string& uid : item_order) append_order(uid);
}

// On false the changes before the failing one are already in, so the lookup must not be used until
// it is built again.
bool GameState::Lookup::follow(std::span<const Noted> changes) {
  last_found_ = nullptr;
  if (!sound) return false;
  for (const Noted& change : changes) {
    switch (change.change) {
      case Change::ADDED:
        if (!add(change.instance)) return false;
        break;
      case Change::REMOVED:
        if (!remove(change.instance.get())) return false;
        break;
      case Change::MOVED:
        if (!move(change.instance.get())) return false;
        break;
      case Change::REVALUED:
        break;
      case Change::ORDER_APPENDED:
        append_order(change.uid);
        break;
      case Change::ORDER_REMOVED:
        remove_order(change.uid);
        break;
    }
  }
  return true;
}

// What a fresh build gives: every answer the same, ranks in the same order.
bool GameState::Lookup::same_as(const Lookup& fresh, const std::vector<InstanceRef>& instances) const {
  if (sound != fresh.sound) return false;
  // An unsound build stops early, which leaves nothing further worth comparing.
  if (!sound) return true;
  if (duplicates != fresh.duplicates || order_duplicates != fresh.order_duplicates ||
      seen.size() != fresh.seen.size() || by_uid.size() != fresh.by_uid.size() ||
      owned.size() != fresh.owned.size() || unowned != fresh.unowned ||
      by_owner.size() != fresh.by_owner.size())
    return false;
  // After a removal the rank values differ from those of a fresh build, so only their increase
  // along the list is checked.
  for (size_t i = 1; i < instances.size(); ++i)
    if (seen.at(instances[i - 1].get()).rank >= seen.at(instances[i].get()).rank) return false;
  for (const auto& [instance, was] : fresh.seen) {
    auto mine = seen.find(instance);
    if (mine == seen.end() || mine->second.named->first != was.named->first || mine->second.owner != was.owner ||
        mine->second.definition != was.definition || mine->second.location != was.location)
      return false;
  }
  // Order ranks may have gaps as well: both sides are sorted by rank and then only the uids are
  // compared. Ranks 0, 2, 5 match ranks 0, 1, 2 when the uids agree in turn.
  std::vector<std::pair<uint64_t, std::string>> order, fresh_order;
  for (const auto& [key, uid] : fresh.by_uid) {
    auto mine = by_uid.find(key);
    if (mine == by_uid.end()) return false;
    const Uid& own = mine->second;
    if (own.listed != uid.listed || own.in_order != uid.in_order ||
        (own.first ? own.first->instance.get() : nullptr) != (uid.first ? uid.first->instance.get() : nullptr))
      return false;
    if (uid.in_order) {
      order.emplace_back(own.order_rank, key);
      fresh_order.emplace_back(uid.order_rank, key);
    }
  }
  std::sort(order.begin(), order.end());
  std::sort(fresh_order.begin(), fresh_order.end());
  for (size_t i = 0; i < order.size(); ++i)
    if (order[i].second != fresh_order[i].second) return false;
  for (const auto& [owner, listed] : fresh.by_owner) {
    auto mine = by_owner.find(owner);
    if (mine == by_owner.end() || mine->second.size() != listed.size()) return false;
    for (size_t i = 0; i < listed.size(); ++i)
      if (mine->second[i]->instance != listed[i]->instance) return false;
  }
  // The maps were found to be of equal size above, so walking the fresh side is enough to rule out
  // groups that only this side has.
  for (const auto& [key, group] : fresh.owned) {
    const Group* mine = this->group(key.first, key.second);
    if (!mine || mine->in_order != group.in_order || mine->members.size() != group.members.size()) return false;
    for (size_t i = 0; i < group.members.size(); ++i)
      if (mine->members[i]->instance != group.members[i]->instance) return false;
  }
  return true;
}

// For a state that shares the holdings of a run: it takes over the run's numbers and, if the run's
// lookup is up to date, the lookup too, which spares a build. The first change noted here clears
// the borrowed number. The run's number is then unknown to this journal, so index makes a lookup
// of this state's own.
void GameState::borrow_holdings_number(const GameState& run) {
  borrowed_holdings_ = run.holdings_number();
  owner_holdings_.borrow(run.owner_holdings_);
  journal_.forget(0);
  if (run.lookup_ && run.lookup_->holdings == borrowed_holdings_) lookup_ = run.lookup_;
}

const GameState::Lookup* GameState::index() const {
  const uint64_t now = holdings_number();
  // The quick way, for a number and sizes that have not moved since the last query.
  if (lookup_ && lookup_->holdings == now && lookup_->covers(instances, item_order)) return lookup_.get();
  std::span<const Noted> changes;
  // Tried in order: the journal must reach back to the lookup's number, each change must be
  // followed, and the sizes must agree afterwards. If one of these fails, the lookup is built
  // whole.
  if (!(lookup_ && changes_since(lookup_->holdings, changes) && lookup_->follow(changes) &&
        lookup_->covers(instances, item_order))) {
    // A projection's shared lookup stays its run's.
    if (!lookup_ || lookup_.use_count() > 1) lookup_ = std::make_shared<Lookup>();
    lookup_->build(instances, item_order);
  }
  // Set also after following. If a shared lookup was brought forward here, the state that borrowed
  // it sees a number other than its own and stops using it.
  lookup_->holdings = now;
  // Under this flag each lookup just followed or built is compared with a fresh one, which finds a
  // change that was noted wrongly.
  if (verify_holdings) {
    Lookup fresh;
    fresh.build(instances, item_order);
    WF_CHECK(lookup_->same_as(fresh, instances), "The lookup did not follow the noted changes");
  }
  return lookup_.get();
}

const GameState::Lookup* GameState::lookup() const {
  // A linear walk of a few instances beats hashing.
  constexpr size_t INDEXED_FROM = 24;
  // Null sends the caller to a scan, for a short list as well as for one with an instance listed
  // twice. Methods that need groups, counts or ranks call index instead, whatever the size.
  if (instances.size() < INDEXED_FROM) return nullptr;
  const Lookup* found = index();
  return found->sound ? found : nullptr;
}

std::vector<InstanceRef> GameState::owned_instances() const {
  std::vector<InstanceRef> owned;
  owned.reserve(instances.size());
  for (const InstanceRef& instance : instances)
    if (instance->location == ContentInstance::Location::OWNED) owned.push_back(instance);
  return owned;
}

namespace {

// Returns the first match in the list, as the lookup does, so both ways agree about a uid borne
// twice.
InstanceRef scan_uid(const std::vector<InstanceRef>& instances, const std::string& uid) {
  for (const InstanceRef& instance : instances)
    if (same_uid(instance->uid, uid)) return instance;
  return nullptr;
}

InstanceRef scan_owned(const std::vector<InstanceRef>& instances, Id actor_id, Id definition) {
  for (const InstanceRef& instance : instances)
    if (instance->owned_by(actor_id) &&
        instance->definition_id == definition)
      return instance;
  return nullptr;
}

// The item order resolved afresh, as the lookup would.
std::vector<const ContentInstance*> resolve_order(const std::vector<InstanceRef>& instances,
                                                  const std::vector<std::string>& item_order) {
  std::unordered_map<std::string_view, const ContentInstance*> first;
  // emplace keeps what is there, so the first instance with a uid wins. The keys are views into
  // the instances' uids, which outlive this map.
  for (const InstanceRef& instance : instances) first.emplace(instance->uid, instance.get());
  std::vector<const ContentInstance*> ordered;
  ordered.reserve(item_order.size());
  for (const std::string& uid : item_order) {
    auto found = first.find(uid);
    ordered.push_back(found == first.end() ? nullptr : found->second);
  }
  return ordered;
}

// The owner's groups as a walk finds them, for the holdings check.
std::vector<GameState::OwnedGroup> walk_groups(const std::vector<InstanceRef>& instances,
                                               const std::vector<std::string>& item_order, Id owner) {
  std::unordered_map<std::string_view, size_t> listed;
  // Say the order is a, b, a, and the owner holds a and b, both of one definition. Then listed has
  // a at 2 and b at 1, and the group ends with a count of 2 and in_order at 3.
  for (const std::string& uid : item_order) ++listed[uid];
  std::unordered_set<std::string_view> earlier;
  std::vector<GameState::OwnedGroup> groups;
  for (const InstanceRef& instance : instances) {
    // Marked before the owner is looked at: if another owner's instance bears the uid earlier in
    // the list, the entries of the order are not credited to this one.
    const bool first = earlier.insert(instance->uid).second;
    if (!instance->owned_by(owner)) continue;
    auto group = std::find_if(groups.begin(), groups.end(), [&](const GameState::OwnedGroup& g) {
      return g.definition == instance->definition_id;
    });
    if (group == groups.end()) group = groups.insert(groups.end(), {instance->definition_id, 0, 0});
    ++group->count;
    auto in_order = listed.find(instance->uid);
    if (first && in_order != listed.end()) group->in_order += static_cast<int64_t>(in_order->second);
  }
  return groups;
}

}  // namespace

// One result for each entry of the order, at the same index, and null where no instance bears the
// uid. Callers must expect nulls.
std::vector<const ContentInstance*> GameState::ordered_items() const {
  const Lookup* index = lookup();
  if (!index) return resolve_order(instances, item_order);
  std::vector<const ContentInstance*> ordered;
  ordered.reserve(item_order.size());
  for (const std::string& uid : item_order) {
    auto found = index->by_uid.find(uid);
    ordered.push_back(found != index->by_uid.end() && found->second.first
                          ? found->second.first->instance.get()
                          : nullptr);
  }
  WF_CHECK(!verify_holdings || ordered == resolve_order(instances, item_order),
           "The items changed under an unchanged holdings number");
  return ordered;
}

// False also means not known: for a short list or an unsound lookup there is no index to ask, and
// no scan is made.
bool GameState::uids_unique() const {
  const Lookup* index = lookup();
  return index && index->duplicates == 0;
}

bool GameState::owned_groups(Id owner, std::vector<OwnedGroup>& groups) const {
  const Lookup* lookup = index();
  // groups is left as it was; the caller has to walk the list itself, as owned_definitions does.
  if (!lookup->sound) return false;
  std::vector<std::pair<uint64_t, const Lookup::Group*>> of_owner;
  for (const auto& [key, group] : lookup->owned)
    if (key.first == owner) of_owner.emplace_back(group.members.front()->rank, &group);
  // The map yields its groups in no set order. Sorting by the rank of the first member gives the
  // order in which a walk of the list first meets each definition, and that is the order
  // walk_groups produces for the comparison below.
  std::sort(of_owner.begin(), of_owner.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  groups.clear();
  groups.reserve(of_owner.size());
  for (const auto& [rank, group] : of_owner)
    groups.push_back({group->members.front()->definition, static_cast<int64_t>(group->members.size()),
                      group->in_order});
  WF_CHECK(!verify_holdings || groups == walk_groups(instances, item_order, owner),
           "The instances changed under an unchanged holdings number");
  return true;
}

// Both ways give the instances in the order of the list, since a group keeps its members by rank.
std::vector<const ContentInstance*> GameState::owned_of(Id owner, Id definition) const {
  std::vector<const ContentInstance*> of;
  const Lookup* lookup = index();
  if (!lookup->sound) {
    for (const InstanceRef& instance : instances)
      if (instance->owned_by(owner) &&
          instance->definition_id == definition)
        of.push_back(instance.get());
    return of;
  }
  if (const Lookup::Group* group = lookup->group(owner, definition))
    for (const Lookup::Seen* member : group->members) of.push_back(member->instance.get());
  return of;
}

namespace {

// The definitions of the owner's instances at the location, each once, by a walk.
std::vector<Id> walk_definitions(const std::vector<InstanceRef>& instances, Id owner,
                                 ContentInstance::Location location) {
  std::vector<Id> definitions;
  for (const InstanceRef& instance : instances)
    if (instance->location == location && instance->owner_id == owner &&
        !contains(definitions, instance->definition_id))
      definitions.push_back(instance->definition_id);
  return definitions;
}

}  // namespace

// Definitions come in the order in which the list first shows them, by either way.
std::vector<Id> GameState::owned_definitions(Id owner) const {
  std::vector<OwnedGroup> groups;
  if (!owned_groups(owner, groups)) return walk_definitions(instances, owner, ContentInstance::Location::OWNED);
  std::vector<Id> owned;
  for (const OwnedGroup& group : groups) owned.push_back(group.definition);
  return owned;
}

// The order of the result is that of the hash map, or of the list when the lookup is unsound, so
// callers cannot build on it.
std::vector<Id> GameState::dormant_definitions(Id owner) const {
  const Lookup* lookup = index();
  if (!lookup->sound) return walk_definitions(instances, owner, ContentInstance::Location::DORMANT);
  std::vector<Id> asleep;
  for (const auto& [key, counts] : lookup->unowned)
    if (key.first == owner && counts[static_cast<size_t>(ContentInstance::Location::DORMANT)] > 0)
      asleep.push_back(key.second);
  return asleep;
}

// Takes instances at any location, in the order of the list.
std::vector<InstanceRef> GameState::instances_of(Id owner) const {
  std::vector<InstanceRef> of;
  const Lookup* lookup = index();
  if (!lookup->sound) {
    for (const InstanceRef& instance : instances)
      if (instance->owner_id == owner) of.push_back(instance);
    return of;
  }
  auto listed = lookup->by_owner.find(owner);
  if (listed == lookup->by_owner.end()) return of;
  of.reserve(listed->second.size());
  for (const Lookup::Seen* seen : listed->second) of.push_back(seen->instance);
  return of;
}

// keep is asked once for each pair of owner and definition, not for each instance, and again for
// the owned instances under verify_holdings. It must therefore depend on the definition alone and
// give the same answer each time. On false kept is unchanged.
bool GameState::owned_where(const std::function<bool(Id)>& keep,
                            std::vector<const ContentInstance*>& kept) const {
  const Lookup* lookup = index();
  if (!lookup->sound) return false;
  std::vector<const Lookup::Seen*> members;
  for (const auto& [key, group] : lookup->owned)
    if (keep(key.second)) members.insert(members.end(), group.members.begin(), group.members.end());
  // The groups were strung together one after another; sorting by rank puts the members back in
  // the order of the list.
  std::sort(members.begin(), members.end(),
            [](const Lookup::Seen* a, const Lookup::Seen* b) { return a->rank < b->rank; });
  kept.clear();
  kept.reserve(members.size());
  for (const Lookup::Seen* member : members) kept.push_back(member->instance.get());
  if (verify_holdings) {
    std::vector<const ContentInstance*> walked;
    for (const InstanceRef& instance : instances)
      if (instance->location == ContentInstance::Location::OWNED && keep(instance->definition_id))
        walked.push_back(instance.get());
    WF_CHECK(kept == walked, "The instances changed under an unchanged holdings number");
  }
  return true;
}

bool GameState::holds_unowned(Id owner, Id definition) const {
  const Lookup* lookup = index();
  // Whether the entry exists is answer enough, because leave erases it when its last count falls
  // to zero.
  if (lookup->sound) return lookup->unowned.contains(std::make_pair(owner, definition));
  return std::any_of(instances.begin(), instances.end(), [&](const InstanceRef& instance) {
    return instance->location != ContentInstance::Location::OWNED && instance->owner_id == owner &&
           instance->definition_id == definition;
  });
}

// Unlike uids_unique, this answers for short lists too, at the price of building the lookup.
bool GameState::order_unique() const {
  const Lookup* lookup = index();
  return lookup->sound && lookup->duplicates == 0 && lookup->order_duplicates == 0;
}

// The result is a rank, not an index: it may have gaps and serves only for comparing two places. A
// uid that is listed but not in the order still has the rank NONE, which is NOT_IN_ORDER as well.
uint64_t GameState::order_place(const std::string& uid) const {
  const Lookup* lookup = index();
  auto found = lookup->by_uid.find(uid);
  return found == lookup->by_uid.end() ? NOT_IN_ORDER : found->second.order_rank;
}

// A rank too, so only good for comparing. It is looked up by address: a copy of a listed instance
// is not listed.
uint64_t GameState::list_place(const ContentInstance& instance) const {
  const Lookup* lookup = index();
  if (!lookup->sound) return NOT_LISTED;
  auto found = lookup->seen.find(&instance);
  return found == lookup->seen.end() ? NOT_LISTED : found->second.rank;
}

namespace {

// What find_instance answers, by a walk of every list.
InstanceRef walk_every(const GameState& state, const std::string& uid, bool& in_list) {
  in_list = true;
  // The list goes before the statuses. walk_named keeps the same order, and the check there
  // depends on the two agreeing.
  if (InstanceRef held = scan_uid(state.instances, uid)) return held;
  in_list = false;
  for (const auto& actor : state.actors)
    for (const StatusRef& status : actor->effects)
      if (same_uid(status->uid, uid)) return status;
  return nullptr;
}

}  // namespace

void GameState::follow_named() const {
  const uint64_t now = holdings_number();
  std::span<const Noted> changes;
  // With nothing kept, or a number the journal no longer reaches, there is nothing to carry over:
  // all names are forgotten and counted from the present number and size.
  if (named_.empty() || !changes_since(named_.holdings(), changes)) {
    named_.forget().renumber(now, instances.size());
    return;
  }
  // Only an instance coming or going changes what a uid names (one that
  // comes goes before a status of its uid): its uid as it came or went is
  // asked afresh.
  size_t listed = named_.listed();
  for (const Noted& noted : changes) {
    if (noted.change != Change::ADDED && noted.change != Change::REMOVED) continue;
    // Keeps count of how long the list should be now. From 30 listed, two added and one removed
    // make 31; if the list then holds 32, some writer added one without a note, and all names are
    // forgotten below. Adding -1 to the unsigned count wraps around to one less.
    listed += noted.change == Change::ADDED ? 1 : -1;
    named_.forget(noted.uid);
  }
  // A writer that grew or shrank the list unsaid.
  if (listed != instances.size()) named_.forget();
  named_.renumber(now, instances.size());
}

InstanceRef GameState::walk_named(const std::string& uid, bool& in_list) const {
  // Must come first: names kept under an older number could stand for instances that have gone.
  if (!named_.current(holdings_number(), instances.size())) follow_named();
  if (verify_holdings)
    if (const InstanceRef* kept = named_.kept(uid, actors, in_list)) {
      bool walked_in_list = false;
      // Both halves of the answer are compared, the instance and whether it came from the list,
      // since a status and a listed instance may bear the same uid.
      WF_CHECK(walk_every(*this, uid, walked_in_list) == *kept && walked_in_list == in_list,
               "The instance %s changed under an unchanged holdings number or status lists", uid);
      return *kept;
    }
  in_list = false;
  // Each hit is kept with where it was found: LISTED for the list, or the actor's index and the
  // place in its statuses. A miss is not kept, so an unknown uid is searched for again at each
  // call.
  if (InstanceRef held = listed(uid)) {
    in_list = true;
    named_.keep(held, actors, NamedInstances::LISTED, 0);
    return held;
  }
  for (size_t a = 0; a < actors.size(); ++a) {
    const StatusList& statuses = actors[a]->effects;
    for (size_t place = 0; place < statuses.size(); ++place)
      if (same_uid(statuses[place]->uid, uid)) {
        named_.keep(statuses[place], actors, a, place);
        return statuses[place];
      }
  }
  return nullptr;
}

InstanceRef GameState::listed(const std::string& uid) const {
  const Lookup* index = lookup();
  if (!index) return scan_uid(instances, uid);
  // For a uid borne more than once this is the first in the list, the one scan_uid would find.
  const Lookup::Seen* first = index->first_of(uid);
  InstanceRef held = first ? first->instance : nullptr;
  WF_CHECK(!verify_holdings || held == scan_uid(instances, uid),
           "The instances changed under an unchanged holdings number");
  // A writer that forgot the number finds the instance still.
  if (held && held->uid != uid) [[unlikely]]
    held = scan_uid(instances, uid);
  return held;
}

InstanceRef GameState::find_owned(Id actor_id, Id definition) const {
  const Lookup* index = lookup();
  if (!index) return scan_owned(instances, actor_id, definition);
  const Lookup::Group* group = index->group(actor_id, definition);
  // Members stand by rank, so the front one is the first in the list, as scan_owned would return
  // it.
  InstanceRef held = group ? group->members.front()->instance : nullptr;
  WF_CHECK(!verify_holdings || held == scan_owned(instances, actor_id, definition),
           "The instances changed under an unchanged holdings number");
  // The group tells where the instance was when last noted. If it was moved without a note, the
  // list itself is asked.
  if (held && (held->owner_id != actor_id || held->definition_id != definition ||
               held->location != ContentInstance::Location::OWNED)) [[unlikely]]
    held = scan_owned(instances, actor_id, definition);
  return held;
}

// Pads to eight digits: 42 gives i00000042, while 123456789 has nine digits already and gives
// i123456789. The counter moves on before the text is made, so a number is not handed out twice.
std::string GameState::next_uid() {
  const int64_t number = next_instance++;
  if (number < 0) return wf::printf_format("i%08d", number);
  // Written directly: every new instance and status asks, and formatting costs twenty times more.
  char digits[20];
  // Twenty places are enough for the 19 digits of the largest int64_t, and negative numbers have
  // left above, so the result needs no check. to_chars writes no terminator, hence the count.
  const size_t count = static_cast<size_t>(std::to_chars(digits, std::end(digits), number).ptr - digits);
  std::string uid = "i";
  uid.append(count < 8 ? 8 - count : 0, '0');
  uid.append(digits, count);
  return uid;
}

ActorState* GameState::find_actor(Id actor_id) const {
  for (const auto& actor : actors)
    if (actor->id == actor_id) return actor.get();
  return nullptr;
}

// For ids that must exist; an unknown one fails the check. find_actor gives null instead.
ActorState& GameState::actor(Id actor_id) const {
  ActorState* found = find_actor(actor_id);
  WF_CHECK(found != nullptr, "Unknown actor: %s", actor_id.str());
  return *found;
}

ActorState& GameState::set_actor(ActorState actor) {
  // An actor already there is assigned in place, so pointers and references to it stay good. Each
  // actor lies in its own allocation, so adding one does not move the others either.
  if (ActorState* existing = find_actor(actor.id)) {
    *existing = std::move(actor);
    return *existing;
  }
  actors.push_back(std::make_unique<ActorState>(std::move(actor)));
  return *actors.back();
}

double GameState::gold() const {
  return player().gold;
}
void GameState::set_gold(double value) {
  player().gold = value;
}

// A shared record of each instance with a copy of the instance it was made
// of. While the holdings number stands, an instance whose progress, quantity
// and action sources are as they were writes the record it wrote last; after
// a change of the holdings, each instance still there and equal in every
// field does.
namespace {

// The parts of the record kept as shared copies.
enum class KeptPart {
  ENCOUNTER,
  ITEM_ORDER,
  HISTORY,
  LOADOUT,
  CLOCK,
  BATTLE,
  DRAW,
  JOURNEY,
  COURTYARD,
  MERCHANTS
};
// Counts the parts from the last enumerator. A new part has to go before MERCHANTS, or its index
// would lie past the end of the array.
constexpr size_t KEPT_PARTS = static_cast<size_t>(KeptPart::MERCHANTS) + 1;

}  // namespace

struct GameState::Written {
  struct Instance {
    uint64_t serial;
    ContentInstance made_of;
    Value record;

    // Keeps a copy of the instance beside the record, because the instance goes on being changed
    // in place and could not show later what the record was made of. The record is shared here,
    // once, before it is handed out.
    explicit Instance(const ContentInstance& instance)
        : serial(instance.serial.value()), made_of(instance.copy()), record(instance.to_record()) {
      record.share();
    }
    // What the holdings number does not stand for.
    bool same_beside_holdings(const ContentInstance& instance) const {
      return made_of.quantity == instance.quantity && same_bits(made_of.progress, instance.progress) &&
             made_of.action_sources == instance.action_sources;
    }
    bool same_record_fields(const ContentInstance& instance) const {
      const ContentInstance& a = made_of;
      const ContentInstance& b = instance;
      // The cheap fields decide first; the accumulated modifiers are compared as records, and only
      // when their numbers agree.
      if (!(a.location == b.location && a.uid == b.uid && a.definition_id == b.definition_id &&
            a.order == b.order && a.owner_id == b.owner_id && a.equipped == b.equipped &&
            a.permanent_action == b.permanent_action && same_bits(a.enhancement, b.enhancement) &&
            same_bits(a.item_growth, b.item_growth) && a.accumulated.size() == b.accumulated.size() &&
            same_beside_holdings(b)))
        return false;
      for (size_t i = 0; i < a.accumulated.size(); ++i)
        if (!identical(a.accumulated[i].to_record(), b.accumulated[i].to_record())) return false;
      return true;
    }
  };
  uint64_t holdings = 0;
  std::vector<Instance> instances;
  Value list;  // shared: the records, in order
  std::array<SharedValue, KEPT_PARTS> parts;
};

GameState::Written& GameState::written() const {
  // Made on the first asking, so a state that is never written into a Value carries none of it.
  if (!written_) written_.reset(new Written());
  return *written_;
}

// Takes a plain index, as KeptPart is local to this source while the method belongs to the class.
const SharedValue& GameState::kept_part(size_t part) const {
  return written().parts[part];
}

// Written is complete only here, so the deleter has to be defined here as well for the owning
// pointer to be usable where the type is only declared.
void GameState::DropWritten::operator()(Written* written) const {
  delete written;
}

// A checkpoint after every command writes the run into a Value: the records
// of the instances that did not change are the ones written before, shared,
// so neither they nor their checksum bytes are made again.
Value GameState::instance_records() const {
  Written& written = this->written();
  bool changed = false;
  // If the number or the size moved, places no longer correspond, and the old records are matched
  // by the serial of their instances instead.
  if (written.holdings != holdings_number() || written.instances.size() != instances.size()) {
    std::unordered_map<uint64_t, size_t> before;
    before.reserve(written.instances.size());
    for (size_t i = 0; i < written.instances.size(); ++i) before.emplace(written.instances[i].serial, i);
    std::vector<Written::Instance> now;
    now.reserve(instances.size());
    for (const InstanceRef& instance : instances) {
      auto kept = before.find(instance->serial.value());
      if (kept != before.end() && written.instances[kept->second].same_record_fields(*instance)) {
        // Moved out of the old list, so the slot is spent; erasing its key keeps it from being
        // taken a second time.
        now.push_back(std::move(written.instances[kept->second]));
        before.erase(kept);  // taken: an instance listed twice is written afresh
      } else {
        now.emplace_back(*instance);
      }
    }
    written.instances = std::move(now);
    written.holdings = holdings_number();
    changed = true;
  } else {
    // The number stands, so place i still holds the instance it held before. Only what the number
    // does not cover needs a look, and only the instances that differ there are written again.
    for (size_t i = 0; i < instances.size(); ++i) {
      const ContentInstance& instance = *instances[i];
      Written::Instance& kept = written.instances[i];
      if (kept.same_beside_holdings(instance)) {
        WF_CHECK(!verify_holdings || identical(kept.record, instance.to_record()),
                 "The instances changed under an unchanged holdings number");
        continue;
      }
      kept = Written::Instance(instance);
      changed = true;
    }
  }
  // The list is put together again only if a record changed or there is none yet. Otherwise the
  // very same shared list is returned, and two checkpoints in a row hold one copy.
  if (changed || written.list.is_null()) {
    Array list;
    list.reserve(written.instances.size());
    for (const Written::Instance& instance : written.instances) list.push_back(instance.record);
    written.list = Value(std::move(list));
    written.list.share();
  }
  return written.list;
}

Value GameState::to_record() const {
  ValueBuilder out;
  write(out);
  return out.take();
}

// A part of the run's record. Into a Value, most of the record is as it was
// after the command before: each part made is handed out as the shared copy
// kept of it while it is the same, so the checkpoint shares it with the one
// before and the checksum finds its bytes already made.
template <class Out, class Write>
void write_part(Out& out, std::string_view key, const SharedValue* kept, const Write& write) {
  // Into a builder the part is made in full each time; what is saved is the copy, as kept->of
  // decides which one goes out. Any other writer is given the part directly, and there kept is
  // null and must not be used.
  if constexpr (std::is_same_v<Out, ValueBuilder>) {
    ValueBuilder part;
    write(part);
    out.field(key, kept->of(part.take()));
  } else {
    out.key(key);
    write(out);
  }
}

template <class Out>
void GameState::write(Out& out) const {
  constexpr bool INTO_VALUE = std::is_same_v<Out, ValueBuilder>;
  const auto kept = [this](KeptPart part) {
    return INTO_VALUE ? &kept_part(static_cast<size_t>(part)) : nullptr;
  };
  // The inner lambda holds a reference to the list, so it may be used only while the list lives.
  // Here it is run within the same statement.
  const auto list = [](const auto& items) {
    return [&items](auto& part) {
      part.array(items.size());
      for (const auto& item : items) part.put(item);
      part.end();
    };
  };
  // The count is given before the fields and has to match them: 29 are written always, and the two
  // bools add one each for rival and rival_simulation, so a run with both has 31. Whoever adds a
  // field must raise it.
  out.dict(29 + !rival.empty() + rival_simulation);
  write_part(out, "pending_encounter", kept(KeptPart::ENCOUNTER),
             [this](auto& part) { pending_encounter.write(part); });
  out.field("scheduled_damage", scheduled_damage);
  out.field("character_id", character_id);
  out.key("actors");
  out.array(actors.size());
  for (const auto& actor : actors) actor->write(out);
  out.end();
  // Only a Value can share the records kept from before; a stream writer has each instance write
  // itself.
  if constexpr (std::is_same_v<Out, ValueBuilder>) {
    out.field("instances", instance_records());
  } else {
    out.key("instances");
    out.array(instances.size());
    for (const InstanceRef& instance : instances) instance->write(out);
    out.end();
  }
  out.field("next_instance", next_instance);
  out.field("next_execution", next_execution);
  out.field("completed_steps", completed_steps);
  out.field("luck_values", luck_values);
  out.field("luck_outcome", luck_outcome);
  write_part(out, "item_order", kept(KeptPart::ITEM_ORDER), list(item_order));
  out.field("item_ready_at", item_ready_at);
  write_part(out, "history", kept(KeptPart::HISTORY), [this](auto& part) { history.write(part); });
  write_part(out, "loadout", kept(KeptPart::LOADOUT), list(loadout));
  write_part(out, "clock", kept(KeptPart::CLOCK), [this](auto& part) { clock.write(part); });
  write_part(out, "battle", kept(KeptPart::BATTLE), [this](auto& part) { battle.write(part); });
  out.field("pending_battle", pending_battle);
  out.field("pending_battle_confirmed", pending_battle_confirmed);
  write_part(out, "draw", kept(KeptPart::DRAW), [this](auto& part) { draw.write(part); });
  write_part(out, "journey", kept(KeptPart::JOURNEY), [this](auto& part) { journey.write(part); });
  write_part(out, "courtyard", kept(KeptPart::COURTYARD), [this](auto& part) { courtyard.write(part); });
  out.key("events");
  events.write(out);
  write_part(out, "merchants", kept(KeptPart::MERCHANTS), [this](auto& part) {
    part.array(merchants.size());
    for (const MerchantInstance& merchant : merchants) part.put(merchant.to_record());
    part.end();
  });
  out.list("merchant_requests", merchant_requests);
  out.records("rewards", rewards);
  out.list("recipe_reservations", recipe_reservations);
  out.field("level", level);
  out.field("experience", experience);
  out.field("total_experience", total_experience);
  // Left out when empty or false. from_record reads the missing fields as an empty dict and false,
  // so nothing is lost.
  if (!rival.empty()) out.field("rival", rival.value());
  if (rival_simulation) out.field("rival_simulation", true);
  out.end();
}

// The template's body is in this source, so the two writers it serves are instantiated here; a
// further one needs a line of its own.
template void GameState::write(ValueWriter&) const;
template void GameState::write(ValueBuilder&) const;

Err GameState::from_record(const Value& record, GameState& out) {
  RecordReader reader(record);
  // Everything is read into this local state. The default constructor would put a "player" actor
  // ahead of the ones read below.
  GameState state{NoActors()};
  const Value& encounter = reader.value("pending_encounter");
  const Array& damage = reader.array("scheduled_damage");
  state.character_id = reader.id("character_id");
  const Array& actor_records = reader.array("actors");
  const Array& instance_records = reader.array("instances");
  // Bounded from below as well: next_uid counts on from here, and from 1 on it stays clear of its
  // branch for negative numbers.
  state.next_instance = reader.integer_in("next_instance", 1, MAX);
  state.next_execution = reader.integer_in("next_execution", 1, MAX);
  state.completed_steps = reader.integer_in("completed_steps", 0, MAX);
  const Dict& luck = reader.dict("luck_values");
  state.luck_outcome = reader.id("luck_outcome");
  const Value& item_order = reader.value("item_order");
  const Dict& ready_at = reader.dict("item_ready_at");
  const Value& history = reader.value("history");
  const Value& loadout = reader.value("loadout");
  const Value& clock = reader.value("clock");
  const Value& battle = reader.value("battle");
  state.pending_battle = reader.id("pending_battle");
  state.pending_battle_confirmed = reader.boolean("pending_battle_confirmed");
  const Value& draw = reader.value("draw");
  const Value& journey = reader.value("journey");
  const Value& courtyard = reader.value("courtyard");
  const Value& events = reader.value("events");
  const Array& merchants = reader.array("merchants");
  const Value& requests = reader.value("merchant_requests");
  const Array& rewards = reader.array("rewards");
  const Value& reservations = reader.value("recipe_reservations");
  state.level = reader.integer_in("level", 0, MAX);
  state.experience = Numeric::normalized(reader.real("experience"));
  state.total_experience = Numeric::normalized(reader.real("total_experience"));
  state.rival = reader.dict_or_empty("rival");
  state.rival_simulation = reader.boolean("rival_simulation", false);
  // The reads above do not stop at a missing or ill-typed field; the reader remembers it and this
  // one check refuses the record before the nested parts are parsed.
  if (!reader.ok()) return Err::INVALID_DATA;

  // The parts are tried in turn and the first failure ends the chain. What was already filled
  // belongs to the local state and goes with it.
  if (EncounterRules::from_record(encounter, state.pending_encounter) != Err::OK || !dict_list(damage) ||
      !read_luck(luck, state.luck_values) || !read_counts(ready_at, state.item_ready_at) ||
      !read_string_list(item_order, state.item_order.edit()) || !read_id_list(loadout, state.loadout) ||
      !read_id_list(requests, state.merchant_requests) ||
      !read_id_list(reservations, state.recipe_reservations) ||
      GameClock::from_record(clock, state.clock) != Err::OK ||
      BattleState::from_record(battle, state.battle) != Err::OK ||
      CourtyardState::from_record(courtyard, state.courtyard) != Err::OK ||
      DrawState::from_record(draw, state.draw) != Err::OK ||
      JourneyState::from_record(journey, state.journey) != Err::OK ||
      RunHistory::from_record(history, state.history) != Err::OK ||
      EventState::from_record(events, state.events) != Err::OK)
    return Err::INVALID_DATA;
  state.scheduled_damage = damage;
  // Keyed by uid. The views point into the reserved list, which never moves.
  state.merchants.reserve(merchants.size());
  std::unordered_set<std::string_view> merchant_uids;
  merchant_uids.reserve(merchants.size());
  for (const Value& merchant_record : merchants) {
    MerchantInstance merchant;
    if (MerchantInstance::from_record(merchant_record, merchant) != Err::OK) return Err::INVALID_DATA;
    if (merchant_uids.contains(merchant.uid)) return Err::INVALID_DATA;
    // The view is taken from the merchant in its final place, not from the local one that was
    // moved from. A short string lies inside its object, so without the reserve above a growing
    // list would leave the earlier views dangling.
    merchant_uids.insert(state.merchants.emplace_back(std::move(merchant)).uid);
  }
  for (const Value& reward_record : rewards) {
    PendingReward reward;
    if (PendingReward::from_record(reward_record, reward) != Err::OK) return Err::INVALID_DATA;
    state.rewards.push_back(std::move(reward));
  }

  // Checked before the first actor is parsed, so an oversized list costs nothing.
  if (actor_records.size() > MAX_ACTORS) return Err::INVALID_DATA;
  std::unordered_set<Id> actor_ids;
  actor_ids.reserve(actor_records.size());
  for (const Value& actor_record : actor_records) {
    ActorState actor;
    if (ActorState::from_record(actor_record, actor) != Err::OK) return Err::INVALID_DATA;
    if (!actor_ids.insert(actor.id).second) return Err::INVALID_DATA;  // one record per actor
    state.actors.push_back(std::make_unique<ActorState>(std::move(actor)));
  }
  // The rest of the run asks for the player without expecting it to be missing, as gold does.
  if (!actor_ids.contains(Id("player"))) return Err::INVALID_DATA;
  state.instances.reserve(instance_records.size());
  // Two records with the same uid are both accepted here; the lookup counts them as duplicates and
  // answers with the first.
  for (const Value& instance_record : instance_records) {
    auto instance = std::make_shared<ContentInstance>();
    if (ContentInstance::from_record(instance_record, *instance) != Err::OK) return Err::INVALID_DATA;
    state.instances.push_back(std::move(instance));
  }
  // The only write to out, reached when no check has failed: on an error the caller's state is as
  // it was.
  out = std::move(state);
  return Err::OK;
}

}  // namespace wf
