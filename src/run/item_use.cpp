/*
 * Binds the effects of one consumable use to its shared ItemUse and adds up what they restore. A
 * dose's effect list first takes in the base recovery, then the whole tree is attached; recorded
 * results later raise the totals that data() reports.
 */
#include "run/item_use.h"

#include "content/kit/names.h"
#include "model/records/resource_result.h"

namespace wf {

namespace {

using names::HP, names::MP;

// Calls back into attach for the children, so the whole effect tree is marked. Metadata fills only
// the keys the request lacks, while item_id and item_uid replace what was there.
void attach_one(const std::shared_ptr<ItemUse>& use, const EffectRef& effect) {
  static const Id CONSUMABLE("consumable");
  effect->item_use = use;
  if (ResourceRequest* request = effect->resource_request.get()) {
    request->reason = CONSUMABLE;
    for (const auto& [key, value] : use->metadata)
      if (!request->details.contains(key)) request->details.set(key, value);
    request->details.set("item_id", use->item_id);
    request->details.set("item_uid", use->item_uid);
  }
  ItemUse::attach(use, effect->children);
  ItemUse::attach(use, effect->failure_children);
}

bool recovers_user(const RuleEffect& effect, Id resource, Id user) {
  const ResourceRequest* request = effect.resource_request.get();
  return request && request->operation == ResourceRequest::Operation::RECOVER &&
         request->resource == resource && request->target_id == user;
}

}  // namespace

void ItemUse::record(const ResourceRequest& request, const ResourceResult& result) {
  if (request.operation != ResourceRequest::Operation::RECOVER) return;
  if (request.resource == HP) hp_recovered += result.actual;
  if (request.resource == MP) mp_recovered += result.actual;
}

Dict ItemUse::data() const {
  Dict out = metadata;
  out.set("target_uid", target_uid);
  out.set("actor_id", actor_id);
  // The user stands here as target_id too; a piece the item acts on is told by target_uid.
  out.set("target_id", actor_id);
  out.set("id", item_id);
  out.set("uid", item_uid);
  out.set("doses", doses);
  out.set("dose", dose);
  out.set("hp_recovered", hp_recovered);
  out.set("mp_recovered", mp_recovered);
  return out;
}

Query ItemUse::query() const {
  Query out;
  out.set("item_id", item_id.str());
  out.set("item_uid", item_uid);
  for (const char* key : {"recovery_resources", "base_price", "base_cooldown", "first_battle_use"})
    if (const Value* value = metadata.find(key)) out.set(key, *value);
  return out;
}

void ItemUse::attach(const std::shared_ptr<ItemUse>& use, const EffectList& effects) {
  if (!use) return;
  for (const EffectRef& effect : effects) attach_one(use, effect);
}

void ItemUse::prepare_effects(const std::shared_ptr<ItemUse>& use, EffectList& effects) {
  // Only the list itself is searched, not the children. With base_hp 5 and two recoveries of 20 hp
  // for the user, the first becomes 25 and the second stays 20.
  for (const auto& [resource, base] : {std::pair{HP, use->base_hp}, std::pair{MP, use->base_mp}}) {
    bool recovered = false;
    for (const EffectRef& effect : effects) {
      if (!recovers_user(*effect, resource, use->actor_id)) continue;
      effect->resource_request->amount += base;
      recovered = true;
      break;
    }
    // A negative base can lower a recovery found above but makes no request of its own.
    if (!recovered && base > 0)
      effects.push_back(RuleEffect::resource_change(ResourceRequest(base, resource, use->actor_id)));
  }
  // Last, so that a recovery added above is marked as well.
  attach(use, effects);
}

}  // namespace wf
