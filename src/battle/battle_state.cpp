/*
 * Turns a battle into its record and back. One write template serves both ValueWriter and
 * ValueBuilder, and from_record reads the same keys into a fresh battle, leaning on small
 * validators for lists and nested dicts. Failures gather in the record reader, and the caller's
 * battle is replaced only when there were none. A new stored field therefore needs a line in
 * write, a matching share in its entry count, and a read in from_record whose fallback, if the
 * field is optional, equals the default in the class.
 */
#include "battle/battle_state.h"

#include <initializer_list>
#include <string_view>
#include <utility>

#include "battle/reward_summary.h"
#include "platform/record.h"
#include "platform/value_builder.h"
#include "platform/value_codec.h"
#include "run/reward_grant.h"

namespace wf {

namespace {

// Fills a local map and moves it out only at the end, so one bad key or count leaves the caller's
// map as it was. An empty dict is valid and gives an empty map.
bool read_counts(const Dict& record, CountMap& out) {
  CountMap counts;
  for (const auto& [key, count] : record) {
    int64_t number = 0;
    if (!key.is_string() || !read_whole_number(count, number)) return false;
    counts.set(Id(key.as_string()), number);
  }
  out = std::move(counts);
  return true;
}

// The shape a reader of the list entries relies on: each listed key present
// with its type.
using Check = bool (Value::*)() const;
// One row of a shape table: check points to a Value type test such as &Value::is_string, which
// has_fields calls on whatever the key holds.
struct Field {
  std::string_view key;
  Check check;
};

// Keys outside the list are ignored, so an entry with extra data still passes; a missing key or a
// wrong type fails. Where "start" is listed with is_number, a start given as text is refused.
bool has_fields(const Value& entry, std::initializer_list<Field> fields) {
  if (!entry.is_dict()) return false;
  for (const Field& field : fields) {
    const Value* value = entry.as_dict().find(field.key);
    if (value == nullptr || !(value->*field.check)()) return false;
  }
  return true;
}

// Call it only on an entry known to be a dict, since nothing here tests that before as_dict. An
// absent key passes, but a present one has to be a bool.
bool optional_bool(const Value& entry, std::string_view key) {
  const Value* value = entry.as_dict().find(key);
  return value == nullptr || value->is_bool();
}

// All or nothing: the output list changes only once each entry has passed. The validator runs
// after the dict test and may be null, in which case being a dict is enough.
bool read_dicts(const Array& list, std::vector<Dict>& out, bool (*valid)(const Value&)) {
  std::vector<Dict> dicts;
  dicts.reserve(list.size());
  for (const Value& entry : list) {
    if (!entry.is_dict() || (valid != nullptr && !valid(entry))) return false;
    dicts.push_back(entry.as_dict());
  }
  out = std::move(dicts);
  return true;
}

// Each grant as its unpacked effect packed again, so a grant that a claim
// could not unpack is refused here and not when the player claims it.
bool read_grants(const Array& list, std::vector<Dict>& out) {
  std::vector<Dict> grants;
  grants.reserve(list.size());
  for (const Value& entry : list) {
    EffectRef effect;
    if (!entry.is_dict() || RewardGrant::unpack(entry.as_dict(), effect) != Err::OK) return false;
    grants.push_back(RewardGrant::pack(*effect));
  }
  out = std::move(grants);
  return true;
}

// Vouches for the types of these keys only, not for the range of start and coverage or for the
// actor's existence.
bool valid_overlay(const Value& entry) {
  return has_fields(entry, {{"actor_id", &Value::is_string},
                            {"start", &Value::is_number},
                            {"coverage", &Value::is_number},
                            {"source_uid", &Value::is_string}});
}

// The order of the && matters: has_fields proves the entry is a dict before optional_bool opens
// it. A draw with just id, point and fraction passes.
bool valid_draw(const Value& entry) {
  return has_fields(
             entry,
             {{"id", &Value::is_string}, {"point", &Value::is_number}, {"fraction", &Value::is_number}}) &&
         optional_bool(entry, "inverted") && optional_bool(entry, "rejected");
}

bool valid_loans(const Dict& loans) {
  for (const auto& [uid, loan] : loans)
    if (!uid.is_string() || !has_fields(loan, {{"owner", &Value::is_string}, {"equipped", &Value::is_bool}}))
      return false;
  return true;
}

// Two levels deep, actor id to action id to label. An actor with an empty label dict passes, and
// so does an empty table.
bool valid_marks(const Dict& marks) {
  for (const auto& [actor, labels] : marks) {
    if (!actor.is_string() || !labels.is_dict()) return false;
    for (const auto& [action, label] : labels.as_dict())
      if (!action.is_string() || !label.is_string()) return false;
  }
  return true;
}

bool valid_uid_map(const Dict& uids) {
  for (const auto& [from, to] : uids)
    if (!from.is_string() || !to.is_string()) return false;
  return true;
}

}  // namespace

// Keep these keys in step with the ones BattleState::write puts under "wheel_batch", which are
// written field by field there and not through this method.
Value BattleState::WheelBatch::to_record() const {
  return Dict{
      {"draws", draws}, {"reject_duplicates", reject_duplicates}, {"duplicate_cooldown", duplicate_cooldown}};
}

Id BattleState::winner() const {
  if (outcome == Outcome::VICTORY) return Id("player");
  if (outcome == Outcome::DEFEAT) return Id("enemy");
  return Id();
}

// Runs the same template as a direct write, so the built Value and the written record cannot drift
// apart in their keys.
Value BattleState::to_record() const {
  ValueBuilder out;
  write(out);
  return out.take();
}

namespace {

// The entry count goes out before the entries, and end closes the dict. An empty map still writes
// its key with an empty dict, so the cooldown tables are present in each record.
template <class Out>
void write_counts(Out& out, std::string_view name, const CountMap& counts) {
  out.key(name);
  out.dict(counts.size());
  for (const auto& [id, count] : counts) out.field(id, count);
  out.end();
}

template <class Out>
void write_dicts(Out& out, std::string_view name, const std::vector<Dict>& dicts) {
  out.key(name);
  out.array(dicts.size());
  for (const Dict& dict : dicts) out.put(dict);
  out.end();
}

}  // namespace

template <class Out>
void BattleState::write(Out& out) const {
  // The size is announced before the entries, so it has to equal the number of keys written below.
  // 32 covers the unconditional ones, from phase to winner, with a nested dict or list counting as
  // one. Each further term repeats the condition of its if below and adds 1 when true; a history
  // adds 2 because its luck values go with it. A battle whose only optional field is
  // extra_enemy_actions at 2 announces 33; one with only the history announces 34.
  out.dict(32 + (rival_last_damage_round >= 0) + !pending_body.empty() + choosing_imprint +
           (player_revivals > 0) + rival_enemy_first + rival_awaiting_start + rival_potions_loaded +
           !rival_source_uids.empty() + (enemy_items_used > 0) + !enemy_item_ready_at.empty() +
           2 * rival_history.has_value() + rival_last_spin_idle + (rival_next_chain_spins > 0) +
           (extra_enemy_actions > 0));
  out.field("phase", static_cast<int64_t>(phase));
  out.field("outcome", static_cast<int64_t>(outcome));
  out.field("enemy_id", enemy_id);
  out.field("is_stage_boss", is_stage_boss);
  out.key("encounter");
  encounter.write(out);
  out.field("round_number", round_number);
  out.field("chain_spins", chain_spins);
  out.field("guaranteed_spins", guaranteed_spins);
  out.field("next_chain_spins", next_chain_spins);
  write_counts(out, "cooldowns", cooldowns);
  write_counts(out, "cooldown_revisions", cooldown_revisions);
  write_counts(out, "enemy_cooldowns", enemy_cooldowns);
  write_counts(out, "enemy_cooldown_revisions", enemy_cooldown_revisions);
  out.field("enemy_intent", enemy_intent);
  out.field("enemy_actions", enemy_actions);
  out.field("last_landing", last_landing);
  out.field("previous_spin_idle", previous_spin_idle);
  out.field("last_spin_idle", last_spin_idle);
  out.field("overflow_mp", overflow_mp);
  out.field("kill_critical", kill_critical);
  out.field("death_action_resolved", death_action_resolved);
  out.field("departing_actor", departing_actor);
  out.field("subdued_actor", subdued_actor);
  out.field("items_used", items_used);
  out.field("item_loans", item_loans);
  out.field("action_marks", action_marks);
  write_dicts(out, "wheel_overlays", wheel_overlays);
  out.key("wheel_batch");
  out.dict(3);
  out.field("draws", wheel_batch.draws);
  out.field("reject_duplicates", wheel_batch.reject_duplicates);
  out.field("duplicate_cooldown", wheel_batch.duplicate_cooldown);
  out.end();
  write_dicts(out, "last_draws", last_draws);
  write_dicts(out, "pending_rewards", pending_rewards);
  out.field("reward_summary", reward_summary);
  // Derived from outcome and not read by from_record, so after loading the outcome alone decides
  // the winner.
  out.field("winner", winner());
  // The default is -1, so 0 is a real value here and must be written; the counters below default
  // to 0 and test for > 0 instead.
  if (rival_last_damage_round >= 0) out.field("rival_last_damage_round", rival_last_damage_round);
  if (!pending_body.empty()) out.field("pending_body", pending_body);
  if (choosing_imprint) out.field("choosing_imprint", true);
  if (player_revivals > 0) out.field("player_revivals", player_revivals);
  if (rival_enemy_first) out.field("rival_enemy_first", true);
  if (rival_awaiting_start) out.field("rival_awaiting_start", true);
  if (rival_potions_loaded) out.field("rival_potions_loaded", true);
  if (!rival_source_uids.empty()) out.field("rival_source_uids", rival_source_uids);
  if (enemy_items_used > 0) out.field("enemy_items_used", enemy_items_used);
  if (!enemy_item_ready_at.empty()) write_counts(out, "enemy_item_ready_at", enemy_item_ready_at);
  // Luck values are written only beside a history, and then even when empty, because from_record
  // asks for them whenever it finds the history key.
  if (rival_history.has_value()) {
    out.key("rival_history");
    rival_history->write(out);
    out.field("rival_luck_values", rival_luck_values);
  }
  if (rival_last_spin_idle) out.field("rival_last_spin_idle", true);
  if (rival_next_chain_spins > 0) out.field("rival_next_chain_spins", rival_next_chain_spins);
  if (extra_enemy_actions > 0) out.field("extra_enemy_actions", extra_enemy_actions);
  out.end();
}

// The template's body is visible only in this source file, so other files can link against just
// these two instantiations; a further output type needs its own line here.
template void BattleState::write(ValueWriter&) const;
template void BattleState::write(ValueBuilder&) const;

// Fields are read into a fresh b, so the transient ones keep their defaults. Reading goes on after
// a failure, which r remembers until the check at the end.
Err BattleState::from_record(const Value& record, BattleState& out) {
  RecordReader r(record);
  BattleState b;
  b.phase = r.enumeration<Phase>("phase", PHASE_COUNT);
  b.outcome = r.enumeration<Outcome>("outcome", OUTCOME_COUNT);
  b.enemy_id = r.id("enemy_id");
  b.is_stage_boss = r.boolean("is_stage_boss");
  // A nested record reports through its own Err, which has to be passed on to r, or the final
  // check would not see it.
  if (EncounterRules::from_record(r.value("encounter"), b.encounter) != Err::OK) r.fail("bad encounter");
  b.round_number = r.whole("round_number");
  b.chain_spins = r.whole("chain_spins");
  b.guaranteed_spins = r.whole("guaranteed_spins");
  b.next_chain_spins = r.whole("next_chain_spins");
  // The || stops at the first bad table and leaves the later ones empty, which does not matter
  // because b is then thrown away.
  if (!read_counts(r.dict("cooldowns"), b.cooldowns) ||
      !read_counts(r.dict("cooldown_revisions"), b.cooldown_revisions) ||
      !read_counts(r.dict("enemy_cooldowns"), b.enemy_cooldowns) ||
      !read_counts(r.dict("enemy_cooldown_revisions"), b.enemy_cooldown_revisions))
    r.fail("bad cooldown table");
  b.enemy_intent = r.id("enemy_intent");
  b.enemy_actions = r.whole("enemy_actions");
  b.last_landing = r.id("last_landing");
  b.previous_spin_idle = r.boolean("previous_spin_idle");
  b.last_spin_idle = r.boolean("last_spin_idle");
  b.overflow_mp = r.real("overflow_mp");
  b.kill_critical = r.boolean("kill_critical");
  b.death_action_resolved = r.boolean("death_action_resolved");
  b.departing_actor = r.id("departing_actor");
  b.subdued_actor = r.id("subdued_actor");
  b.items_used = r.whole("items_used");
  b.item_loans = r.dict("item_loans");
  if (!valid_loans(b.item_loans)) r.fail("bad item loan");
  b.action_marks = r.dict("action_marks");
  if (!valid_marks(b.action_marks)) r.fail("bad action mark");
  if (!read_dicts(r.array("wheel_overlays"), b.wheel_overlays, valid_overlay)) r.fail("bad wheel overlay");
  {
    // The batch has a reader with its own failure state, so its result is handed to r explicitly.
    RecordReader batch(r.value("wheel_batch"));
    b.wheel_batch.draws = batch.whole("draws");
    b.wheel_batch.reject_duplicates = batch.boolean("reject_duplicates");
    b.wheel_batch.duplicate_cooldown = batch.whole("duplicate_cooldown");
    if (!batch.ok()) r.fail("bad wheel batch");
  }
  if (!read_dicts(r.array("last_draws"), b.last_draws, valid_draw)) r.fail("bad draw");
  if (!read_grants(r.array("pending_rewards"), b.pending_rewards)) r.fail("bad pending reward");
  if (RewardSummary::from_record(Value(r.dict("reward_summary")), b.reward_summary) != Err::OK)
    r.fail("bad reward summary");

  // From here on keys may be absent, because write leaves them out at their defaults. Each
  // fallback has to match the member's initialiser: with 0 here, a battle saved at -1 would come
  // back at 0.
  b.rival_last_damage_round = r.whole("rival_last_damage_round", -1);
  b.pending_body = r.id("pending_body", Id());
  b.choosing_imprint = r.boolean("choosing_imprint", false);
  b.player_revivals = r.whole("player_revivals", 0);
  b.rival_enemy_first = r.boolean("rival_enemy_first", false);
  b.rival_awaiting_start = r.boolean("rival_awaiting_start", false);
  b.rival_potions_loaded = r.boolean("rival_potions_loaded", false);
  b.rival_source_uids = r.dict_or_empty("rival_source_uids");
  if (!valid_uid_map(b.rival_source_uids)) r.fail("bad rival source uid");
  b.enemy_items_used = r.whole("enemy_items_used", 0);
  if (!read_counts(r.dict_or_empty("enemy_item_ready_at"), b.enemy_item_ready_at))
    r.fail("bad item ready time");
  // The key's presence decides whether the optional is set. Without it rival_history stays empty
  // and any rival_luck_values in the record go unread.
  if (r.has("rival_history")) {
    RunHistory history;
    if (RunHistory::from_record(r.value("rival_history"), history) != Err::OK) r.fail("bad rival history");
    b.rival_history = std::move(history);
    b.rival_luck_values = r.dict("rival_luck_values");
  }
  b.rival_last_spin_idle = r.boolean("rival_last_spin_idle", false);
  b.rival_next_chain_spins = r.whole("rival_next_chain_spins", 0);
  b.extra_enemy_actions = r.whole("extra_enemy_actions", 0);
  // The single gate for the checks above: on failure out is untouched, on success it is replaced
  // as a whole.
  if (!r.ok()) return Err::INVALID_DATA;
  out = std::move(b);
  return Err::OK;
}

}  // namespace wf
