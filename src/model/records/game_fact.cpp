/*
 * Keeps a fact's data, subject and typed views in step, and answers the questions asked of a fact
 * by its kind. Reads go through FactData::get(), which gives the shared body while one is set and
 * the private dictionary otherwise. lend() and edit() switch between the two and finish a switch
 * by calling GameFact::follow_data, which points the subject and the views built so far at the new
 * body. Views are built on first request, after a check of the kind.
 */
#include "model/records/game_fact.h"

#include <algorithm>

#include "content/kit/names.h"
#include "platform/check.h"

namespace wf {

namespace {

const Key AMOUNT("amount");
const Key ACTUAL("actual");
const Key ACTOR_ID("actor_id");
const Key TARGET_ID("target_id");
const Key RESOURCE("resource");
const Key PAID("paid");
using names::PLAYER;

// A gain whose number is absent or of another type fails the check here instead of passing as 0.
double required_amount(const GameFact& fact, const Key& key) {
  const Value* value = fact.data.find(key);
  WF_CHECK(value != nullptr && value->is_number(), "Gain fact lacks %s: %s", key.text(), fact.kind.str());
  return value->as_real();
}

// An absent key or a value that is not a string counts as no match.
bool holds_id(const Dict& data, const Key& key, Id id) {
  const Value* value = data.find(key);
  return value != nullptr && value->is_string() && value->as_string() == id.view();
}

void check_view(const GameFact& fact, std::initializer_list<Id> allowed, const char* view) {
  bool ok = std::find(allowed.begin(), allowed.end(), fact.kind) != allowed.end();
  WF_CHECK(ok, "Fact %s has no %s view", fact.kind.str(), view);
}

}  // namespace

// Expanded from the same macro list that declares the kinds, so a kind added there appears here
// too. The vector is built on the first call and then reused.
const std::vector<Id>& GameFact::kinds() {
#define WF_LIST_FACT_KIND(name, text) name,
  static const std::vector<Id> all = {WF_GAME_FACT_KINDS(WF_LIST_FACT_KIND)};
#undef WF_LIST_FACT_KIND
  return all;
}

const std::shared_ptr<const Dict>& FactData::lend() {
  if (!shared_) {
    shared_ = std::make_shared<const Dict>(std::move(own_));
    own_ = Dict();
    // The entries are the same but live in another dictionary now, so the subject and views must
    // be pointed at it while the kept ids stay valid.
    owner_.follow_data(true);
  }
  return shared_;
}

Dict& FactData::edit() {
  // The caller writes what it was given: the ids the subject kept may change.
  owner_.kept_ids_.known = 0;
  if (shared_) {
    // Copied, not moved: other facts may still be reading the shared body.
    own_ = *shared_;
    retired_ = std::move(shared_);  // leaves shared_ null
    // Must come after shared_ is null, so that get() already returns own_; any earlier and the
    // views would be bound to the retired body.
    owner_.follow_data();
  }
  return own_;
}

// Members initialise in declaration order, so data already holds its body when the subject is
// built over it.
GameFact::GameFact(Id fact_kind, Dict fact_data)
    : kind(fact_kind), data(*this, std::move(fact_data)), subject(data.get(), kept_ids_) {}

GameFact::GameFact(Id fact_kind, Dict fact_data, std::string uid, Ancestry chain)
    : kind(fact_kind),
      data(*this, std::move(fact_data)),
      subject(data.get(), kept_ids_),
      source_uid(std::move(uid)),
      ancestry(std::move(chain)) {}

GameFact::GameFact(Id fact_kind, std::shared_ptr<const Dict> fact_data)
    : kind(fact_kind), data(*this, std::move(fact_data)), subject(data.get(), kept_ids_) {}

void GameFact::follow_data(bool same_data) {
  const Dict& body = data.get();
  if (!same_data) kept_ids_.known = 0;
  subject = FactSubject(body, kept_ids_);
  // Assigned in place: a reference to a view stays good and reads the new body.
  if (attack_view_) *attack_view_ = AttackFactView(body);
  if (action_view_) *action_view_ = ActionFactView(body);
  if (cooldown_view_) *cooldown_view_ = CooldownFactView(body);
  if (resource_view_) *resource_view_ = ResourceFactView(body);
}

// Kinds that carry a number are gains only above 0: a recovery with "actual" 0 is none. The kinds
// in the last return count by kind alone.
bool GameFact::is_gain() const {
  if (kind == STAT_GAINED || kind == ITEM_STAT_GAINED || kind == GOLD_GAINED || kind == EXPERIENCE_GAINED)
    return required_amount(*this, AMOUNT) > 0;
  if (kind == RESOURCE_RECOVERED) return required_amount(*this, ACTUAL) > 0;
  return kind == LEVELED || kind == ACQUIRED || kind == COMBINED || kind == REVIVED ||
         kind == SEARCH_SUCCEEDED;
}

// Missing or mistyped entries give 0 here, unlike in is_gain. A paid cost is looked up by resource
// in the nested "paid" dictionary: with {"mp": 20} the payer gets 20 for "mp" and 0 for "hp". A
// loss names one resource and its target instead.
double GameFact::resource_spent(Id actor_id, Id resource) const {
  if (kind == COST_PAID) {
    if (!holds_id(data, ACTOR_ID, actor_id)) return 0;
    const Value* paid = data.find(PAID);
    if (paid == nullptr || !paid->is_dict()) return 0;
    const Value* amount = paid->as_dict().find(resource);
    return amount != nullptr && amount->is_number() ? amount->as_real() : 0;
  }
  if (kind == RESOURCE_LOST) {
    if (!holds_id(data, TARGET_ID, actor_id) || !holds_id(data, RESOURCE, resource)) return 0;
    const Value* actual = data.find(ACTUAL);
    return actual != nullptr && actual->is_number() ? actual->as_real() : 0;
  }
  return 0;
}

// The end of an enemy action counts whoever acted; a finished action counts only when the player
// is its actor.
bool GameFact::is_turn_end() const {
  return kind == ENEMY_ACTION_ENDED || (kind == ACTION_FINISHED && subject.actor_id() == PLAYER);
}

// The kind is checked only while no view exists; later calls return the same object, which
// follow_data refreshes in place.
const AttackFactView& GameFact::attack() const {
  if (!attack_view_) {
    check_view(
        *this,
        {ATTACK_RESOLVED, CRITICAL_RESOLVED, DAMAGE_RESOLVED, DAMAGE_DEALT, DAMAGE_PREVENTED, DAMAGE_BLOCKED},
        "attack");
    attack_view_.emplace(data.get());
  }
  return *attack_view_;
}

const ActionFactView& GameFact::action() const {
  if (!action_view_) {
    check_view(*this, {ACTION_USED, ACTION_FINISHED}, "action");
    action_view_.emplace(data.get());
  }
  return *action_view_;
}

const CooldownFactView& GameFact::cooldown() const {
  if (!cooldown_view_) {
    check_view(*this, {COOLDOWN_ENDED}, "cooldown");
    cooldown_view_.emplace(data.get());
  }
  return *cooldown_view_;
}

const ResourceFactView& GameFact::resource_result() const {
  if (!resource_view_) {
    check_view(*this, {RESOURCE_RECOVERED, RESOURCE_LOST}, "resource");
    resource_view_.emplace(data.get());
  }
  return *resource_view_;
}

}  // namespace wf
