#include "engine/game_state.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iterator>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include "model/values/numeric.h"
#include "platform/check.h"
#include "platform/record.h"
#include "platform/value_builder.h"
#include "platform/value_codec.h"

namespace wf {
namespace {

// Counters beyond this are no run's: refusing them keeps every later +1 defined.
constexpr int64_t MAX = int64_t{1} << 53;

bool dict_list(const Array& list) {
  for (const Value& entry : list)
    if (!entry.is_dict()) return false;
  return true;
}

// Keys must be texts, values integers.
bool read_counts(const Dict& in, Dict& out) {
  Dict counts;
  for (const auto& [key, value] : in) {
    if (!key.is_string() || !value.is_int()) return false;
    counts.set(key, value);
  }
  out = std::move(counts);
  return true;
}

bool read_luck(const Dict& in, Dict& out) {
  for (const auto& [key, value] : in)
    if (!key.is_string() || !value.is_dict()) return false;
  out = in;
  return true;
}

// The uids of a run share their length and their leading text, so most differ
// in their last digits: one compare of the last eight bytes settles nearly
// every other instance, and only a match reads the rest: for a uid of up to
// sixteen bytes (every uid the run makes), its leading eight, which may overlap.
bool same_uid(const std::string& uid, const std::string& wanted) {
  const size_t size = uid.size();
  if (size != wanted.size()) return false;
  if (size < sizeof(uint64_t)) return uid == wanted;
  const size_t head = size - sizeof(uint64_t);
  uint64_t tail = 0, wanted_tail = 0;
  std::memcpy(&tail, uid.data() + head, sizeof tail);
  std::memcpy(&wanted_tail, wanted.data() + head, sizeof wanted_tail);
  if (tail != wanted_tail) return false;
  if (head > sizeof(uint64_t)) return std::memcmp(uid.data(), wanted.data(), head) == 0;
  uint64_t lead = 0, wanted_lead = 0;
  std::memcpy(&lead, uid.data(), sizeof lead);
  std::memcpy(&wanted_lead, wanted.data(), sizeof wanted_lead);
  return lead == wanted_lead;
}

}  // namespace

GameState::GameState() {
  actors.push_back(std::make_unique<ActorState>(Id("player")));
}

uint64_t GameState::holdings_of(Id owner) const {
  const uint64_t* own = owner_holdings_.find(owner);
  return own ? *own : holdings_number();
}

void GameState::renew_holdings(Id owner) {
  borrowed_holdings_ = 0;
  holdings_.renew();
  if (!owner.empty()) return owner_holdings_.renew(owner);
  // Every owner's, those gone among them, and a number of its own for each actor.
  owner_holdings_.renew_all();
  for (const auto& actor : actors)
    if (!owner_holdings_.find(actor->id)) owner_holdings_.renew(actor->id);
}

void GameState::borrow_holdings_number(const GameState& run) {
  borrowed_holdings_ = run.holdings_number();
  owner_holdings_.borrow(run.owner_holdings_);
}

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

// Each name gives a place in the instance list, which holds while the
// holdings number does: a uid, an owner or a definition changed renews it.
// A new number makes again only what follows the longest start of the list
// whose instances are as the lookup saw them: most changes append or drop
// instances near the end, while what the run has long carried stands.
struct GameState::Lookup {
  struct PairHash {
    size_t operator()(const std::pair<Id, Id>& key) const {
      return std::hash<Id>()(key.first) * 31 + std::hash<Id>()(key.second);
    }
  };
  // An instance as the lookup saw it: what its places depend on. The uids
  // the places are keyed on are these copies, which stand where they are
  // while the instances may change or go.
  struct Seen {
    const ContentInstance* instance;
    std::string uid;
    Id owner;
    Id definition;
    ContentInstance::Location location;

    explicit Seen(const ContentInstance& seen)
        : instance(&seen),
          uid(seen.uid),
          owner(seen.owner_id),
          definition(seen.definition_id),
          location(seen.location) {}
    bool same(const ContentInstance& now) const {
      return instance == &now && owner == now.owner_id && definition == now.definition_id &&
             location == now.location && same_uid(uid, now.uid);
    }
  };
  uint64_t holdings = 0;
  size_t duplicates = 0;  // instances whose uid an earlier one has
  std::deque<Seen> seen;  // the list as last indexed
  std::unordered_map<std::string_view, size_t> by_uid;            // the first of each uid
  std::unordered_map<std::pair<Id, Id>, size_t, PairHash> owned;  // first owned of owner, definition

  // Of each uid of the item order, the place of the first instance of the
  // list with it, or NONE; made again for what changed since it was made.
  static constexpr size_t NONE = SIZE_MAX;
  uint64_t ordered_holdings = 0;
  size_t standing_since_ordered = 0;  // the instances unchanged since it was made
  std::vector<std::string> order_seen;
  std::vector<size_t> ordered_at;
  std::vector<const ContentInstance*> ordered;

  void index(const std::vector<InstanceRef>& instances);
  void order(const std::vector<InstanceRef>& instances, const std::vector<std::string>& item_order);

 private:
  size_t standing(const std::vector<InstanceRef>& instances) const;
  void drop_from(size_t start);
};

size_t GameState::Lookup::standing(const std::vector<InstanceRef>& instances) const {
  const size_t common = std::min(seen.size(), instances.size());
  size_t start = 0;
  while (start < common && seen[start].same(*instances[start])) ++start;
  return start;
}

// Forgets the places at and after start; an earlier instance of the same
// name keeps its place, as the first.
void GameState::Lookup::drop_from(size_t start) {
  for (size_t i = seen.size(); i-- > start;) {
    const Seen& gone = seen[i];
    auto uid = by_uid.find(gone.uid);
    if (uid != by_uid.end() && uid->second == i)
      by_uid.erase(uid);
    else
      --duplicates;
    if (gone.location == ContentInstance::Location::OWNED) {
      auto owner = owned.find(std::make_pair(gone.owner, gone.definition));
      if (owner != owned.end() && owner->second == i) owned.erase(owner);
    }
    seen.pop_back();
  }
}

void GameState::Lookup::index(const std::vector<InstanceRef>& instances) {
  const size_t start = standing(instances);
  standing_since_ordered = std::min(standing_since_ordered, start);
  drop_from(start);
  by_uid.reserve(instances.size());
  for (size_t i = start; i < instances.size(); ++i) {
    const ContentInstance& instance = *instances[i];
    const Seen& now = seen.emplace_back(instance);
    if (!by_uid.emplace(now.uid, i).second) ++duplicates;
    if (instance.location == ContentInstance::Location::OWNED)
      owned.emplace(std::make_pair(instance.owner_id, instance.definition_id), i);
  }
}

// An entry whose uid and instance stand keeps its place: an instance before
// it unchanged, no new one can have come first.
void GameState::Lookup::order(const std::vector<InstanceRef>& instances,
                              const std::vector<std::string>& item_order) {
  const size_t common = std::min(order_seen.size(), item_order.size());
  order_seen.resize(item_order.size());
  ordered_at.resize(item_order.size(), NONE);
  ordered.resize(item_order.size());
  for (size_t i = 0; i < item_order.size(); ++i) {
    if (i < common && ordered_at[i] < standing_since_ordered && same_uid(order_seen[i], item_order[i])) continue;
    order_seen[i] = item_order[i];
    auto found = by_uid.find(item_order[i]);
    ordered_at[i] = found == by_uid.end() ? NONE : found->second;
    ordered[i] = found == by_uid.end() ? nullptr : instances[found->second].get();
  }
  standing_since_ordered = NONE;
}

void GameState::DropLookup::operator()(Lookup* lookup) const {
  delete lookup;
}

const GameState::Lookup* GameState::lookup() const {
  // A linear walk of a few instances beats hashing.
  constexpr size_t INDEXED_FROM = 24;
  if (instances.size() < INDEXED_FROM) return nullptr;
  if (lookup_ && lookup_->holdings == holdings_number()) return lookup_.get();
  if (!lookup_) lookup_.reset(new Lookup());
  lookup_->holdings = holdings_number();
  lookup_->index(instances);
  return lookup_.get();
}

std::vector<InstanceRef> GameState::owned_instances() const {
  std::vector<InstanceRef> owned;
  owned.reserve(instances.size());
  for (const InstanceRef& instance : instances)
    if (instance->location == ContentInstance::Location::OWNED) owned.push_back(instance);
  return owned;
}

namespace {

const InstanceRef* scan_uid(const std::vector<InstanceRef>& instances, const std::string& uid) {
  for (const InstanceRef& instance : instances)
    if (same_uid(instance->uid, uid)) return &instance;
  return nullptr;
}

const InstanceRef* scan_owned(const std::vector<InstanceRef>& instances, Id actor_id, Id definition) {
  for (const InstanceRef& instance : instances)
    if (instance->location == ContentInstance::Location::OWNED && instance->owner_id == actor_id &&
        instance->definition_id == definition)
      return &instance;
  return nullptr;
}

// The item order resolved afresh, as the lookup would.
std::vector<const ContentInstance*> resolve_order(const std::vector<InstanceRef>& instances,
                                                  const std::vector<std::string>& item_order) {
  std::unordered_map<std::string_view, const ContentInstance*> first;
  for (const InstanceRef& instance : instances) first.emplace(instance->uid, instance.get());
  std::vector<const ContentInstance*> ordered;
  ordered.reserve(item_order.size());
  for (const std::string& uid : item_order) {
    auto found = first.find(uid);
    ordered.push_back(found == first.end() ? nullptr : found->second);
  }
  return ordered;
}

}  // namespace

std::vector<const ContentInstance*> GameState::ordered_items() const {
  const Lookup* index = lookup();
  if (!index) return resolve_order(instances, item_order);
  if (index->ordered_holdings != holdings_number()) {
    lookup_->order(instances, item_order);
    lookup_->ordered_holdings = holdings_number();
  }
  WF_CHECK(!verify_holdings || index->ordered == resolve_order(instances, item_order),
           "The items changed under an unchanged holdings number");
  return index->ordered;
}

bool GameState::uids_unique() const {
  const Lookup* index = lookup();
  return index && index->duplicates == 0;
}

InstanceRef GameState::find_instance(const std::string& uid) const {
  if (const InstanceRef* held = listed(uid)) return *held;
  for (const auto& actor : actors)
    for (const StatusRef& status : actor->effects)
      if (same_uid(status->uid, uid)) return status;
  return nullptr;
}

const InstanceRef* GameState::listed(const std::string& uid) const {
  const InstanceRef* held = nullptr;
  if (const Lookup* index = lookup()) {
    auto found = index->by_uid.find(uid);
    if (found != index->by_uid.end() && found->second < instances.size()) held = &instances[found->second];
    WF_CHECK(!verify_holdings || held == scan_uid(instances, uid),
             "The instances changed under an unchanged holdings number");
    // A writer that forgot the number finds the instance still.
    if (held && (*held)->uid != uid) [[unlikely]]
      held = scan_uid(instances, uid);
  } else {
    held = scan_uid(instances, uid);
  }
  return held;
}

InstanceRef GameState::find_owned(Id actor_id, Id definition) const {
  const InstanceRef* held = nullptr;
  if (const Lookup* index = lookup()) {
    auto found = index->owned.find(std::make_pair(actor_id, definition));
    if (found != index->owned.end() && found->second < instances.size()) held = &instances[found->second];
    WF_CHECK(!verify_holdings || held == scan_owned(instances, actor_id, definition),
             "The instances changed under an unchanged holdings number");
    if (held && ((*held)->owner_id != actor_id || (*held)->definition_id != definition ||
                 (*held)->location != ContentInstance::Location::OWNED)) [[unlikely]]
      held = scan_owned(instances, actor_id, definition);
  } else {
    held = scan_owned(instances, actor_id, definition);
  }
  return held ? *held : nullptr;
}

std::string GameState::next_uid() {
  const int64_t number = next_instance++;
  if (number < 0) return wf::printf_format("i%08d", number);
  // Written directly: every new instance and status asks, and formatting costs twenty times more.
  char digits[20];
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

ActorState& GameState::actor(Id actor_id) const {
  ActorState* found = find_actor(actor_id);
  WF_CHECK(found != nullptr, "Unknown actor: %s", actor_id.str());
  return *found;
}

ActorState& GameState::set_actor(ActorState actor) {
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
struct GameState::Written {
  struct Instance {
    uint64_t serial;
    ContentInstance made_of;
    Value record;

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
};

void GameState::DropWritten::operator()(Written* written) const {
  delete written;
}

// A checkpoint after every command writes the run into a Value: the records
// of the instances that did not change are the ones written before, shared,
// so neither they nor their checksum bytes are made again.
Value GameState::instance_records() const {
  if (!written_) written_.reset(new Written());
  Written& written = *written_;
  bool changed = false;
  if (written.holdings != holdings_number() || written.instances.size() != instances.size()) {
    std::unordered_map<uint64_t, size_t> before;
    before.reserve(written.instances.size());
    for (size_t i = 0; i < written.instances.size(); ++i) before.emplace(written.instances[i].serial, i);
    std::vector<Written::Instance> now;
    now.reserve(instances.size());
    for (const InstanceRef& instance : instances) {
      auto kept = before.find(instance->serial.value());
      if (kept != before.end() && written.instances[kept->second].same_record_fields(*instance)) {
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

template <class Out>
void GameState::write(Out& out) const {
  out.dict(29 + !rival.empty() + rival_simulation);
  out.key("pending_encounter");
  pending_encounter.write(out);
  out.field("scheduled_damage", scheduled_damage);
  out.field("character_id", character_id);
  out.key("actors");
  out.array(actors.size());
  for (const auto& actor : actors) actor->write(out);
  out.end();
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
  out.list("item_order", item_order);
  out.field("item_ready_at", item_ready_at);
  out.key("history");
  history.write(out);
  out.list("loadout", loadout);
  out.key("clock");
  clock.write(out);
  out.key("battle");
  battle.write(out);
  out.field("pending_battle", pending_battle);
  out.field("pending_battle_confirmed", pending_battle_confirmed);
  out.key("draw");
  draw.write(out);
  out.key("journey");
  journey.write(out);
  out.key("courtyard");
  courtyard.write(out);
  out.key("events");
  events.write(out);
  out.records("merchants", merchants);
  out.list("merchant_requests", merchant_requests);
  out.records("rewards", rewards);
  out.list("recipe_reservations", recipe_reservations);
  out.field("level", level);
  out.field("experience", experience);
  out.field("total_experience", total_experience);
  if (!rival.empty()) out.field("rival", rival.value());
  if (rival_simulation) out.field("rival_simulation", true);
  out.end();
}

template void GameState::write(ValueWriter&) const;
template void GameState::write(ValueBuilder&) const;

Err GameState::from_record(const Value& record, GameState& out) {
  RecordReader reader(record);
  GameState state{NoActors()};
  const Value& encounter = reader.value("pending_encounter");
  const Array& damage = reader.array("scheduled_damage");
  state.character_id = reader.id("character_id");
  const Array& actor_records = reader.array("actors");
  const Array& instance_records = reader.array("instances");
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
  if (!reader.ok()) return Err::INVALID_DATA;

  if (EncounterRules::from_record(encounter, state.pending_encounter) != Err::OK || !dict_list(damage) ||
      !read_luck(luck, state.luck_values) || !read_counts(ready_at, state.item_ready_at) ||
      !read_string_list(item_order, state.item_order) || !read_id_list(loadout, state.loadout) ||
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
    merchant_uids.insert(state.merchants.emplace_back(std::move(merchant)).uid);
  }
  for (const Value& reward_record : rewards) {
    PendingReward reward;
    if (PendingReward::from_record(reward_record, reward) != Err::OK) return Err::INVALID_DATA;
    state.rewards.push_back(std::move(reward));
  }

  if (actor_records.size() > MAX_ACTORS) return Err::INVALID_DATA;
  std::unordered_set<Id> actor_ids;
  actor_ids.reserve(actor_records.size());
  for (const Value& actor_record : actor_records) {
    ActorState actor;
    if (ActorState::from_record(actor_record, actor) != Err::OK) return Err::INVALID_DATA;
    if (!actor_ids.insert(actor.id).second) return Err::INVALID_DATA;  // one record per actor
    state.actors.push_back(std::make_unique<ActorState>(std::move(actor)));
  }
  if (!actor_ids.contains(Id("player"))) return Err::INVALID_DATA;
  state.instances.reserve(instance_records.size());
  for (const Value& instance_record : instance_records) {
    auto instance = std::make_shared<ContentInstance>();
    if (ContentInstance::from_record(instance_record, *instance) != Err::OK) return Err::INVALID_DATA;
    state.instances.push_back(std::move(instance));
  }
  out = std::move(state);
  return Err::OK;
}

}  // namespace wf
